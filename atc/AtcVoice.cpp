/*
 * Turns command and advice numbers into sequences of clip numbers for the speech player's queue. A
 * Speak method opens the player if needed, picks the speakers and hands lists of words to Say,
 * which expands them into clips; the speaking flag is set afterwards so that the pump starts
 * feeding. Texts, voices and options come from gAtc and gAtcPilot, and repMsg and listen decide
 * whether the pilot's opening call and read-back are heard. Several phrases also act on the
 * aircraft or the controller: they preset the standby radio, set the transponder, start co-pilot
 * timers or switch the altitude watch.
 */
#include "atc/AtcVoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/services/AircraftServices.h"
#include "atc/AtcContext.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"

AtcVoice gAtcVoice;

using atc::gAtc;
using atc::gAtcPilot;
using atc::HasFrequency;

namespace {

constexpr const char* kClipFolder = "snd\\toweratc\\";

// The node count is tested as well, so that Destination can take the last node as count - 1
// without going below zero.
bool PlanActive() { return gFlightPlan.IsActive() && gFlightPlan.GetNodeCount() > 0; }
bool IfrPlan() { return PlanActive() && gFlightPlan.IsIfr(); }

const char* NodeIdent(int index) {
  // An index outside the plan gives an empty text, which NextWaypoint relies on when the current
  // node is already the last one.
  if (index < 0 || index >= gFlightPlan.GetNodeCount()) return "";
  return gFlightPlan.GetNode(index).ident;
}
const char* Destination() { return PlanActive() ? NodeIdent(gFlightPlan.GetNodeCount() - 1) : ""; }
const char* NextWaypoint() {
  return PlanActive() ? NodeIdent(static_cast<int>(gFlightPlan.GetCurrentNode()) + 1) : "";
}

}  // namespace

// One speaker of an exchange: clip numbers offset by his voice, characters from his block.
struct AtcVoice::Speaker {
  // Added to each clip number given with W.
  int voice;
  // Base from which letters, digits and aircraft type clips are counted.
  int chars;
};

namespace {

using Word = AtcVoice::Word;
// These helpers build the word lists for Say. A clip number is written here without the voice
// offset, which Say adds.
constexpr Word W(int n) { return {Word::kClip, n}; }
constexpr Word kType{Word::kShort};
constexpr Word kTypeLong{Word::kLong};
constexpr Word Rwy(const char* text) { return {Word::kRunway, 0, text}; }
constexpr Word Freq(const char* text) { return {Word::kFrequency, 0, text}; }
constexpr Word Spell(const char* text) { return {Word::kSpelled, 0, text}; }
// The character travels in the numeric field and is cast back to char in Say.
constexpr Word Letter(char c) { return {Word::kLetter, c}; }
constexpr Word Feet(int32_t feet) { return {Word::kFeet, feet}; }

}  // namespace

// The voice number shifts both kinds of clips alike: with a voice of 100, clip 2001 is queued as
// 2101 and the characters start at kControllerChars + 100.
AtcVoice::Speaker AtcVoice::Controller(int16_t voice) { return {voice, kControllerChars + voice}; }
AtcVoice::Speaker AtcVoice::Pilot() { return {gAtc.pilotNum, kPilotChars + gAtc.pilotNum}; }

// Queues the words in the order given. Passing false for click keeps a turn open, so that further
// Say calls can continue the sentence; the last one, or a separate SpeakClicks, closes it.
void AtcVoice::Say(const Speaker& s, std::initializer_list<Word> words, bool click) {
  for (const Word& w : words) {
    switch (w.kind) {
      case Word::kClip:
        Enqueue(static_cast<int16_t>(w.n + s.voice));
        break;
      case Word::kShort:
        SpeakAircraftType(s.chars, false);
        break;
      case Word::kLong:
        SpeakAircraftType(s.chars, true);
        break;
      case Word::kRunway:
        QueueRunway(w.text, s.chars, 0);
        break;
      case Word::kFrequency:
        QueueFrequency(w.text, s.chars);
        break;
      case Word::kSpelled:
        QueueSpelled(w.text, s.chars, 0);
        break;
      case Word::kLetter:
        QueueCharacter(s.chars, static_cast<char>(w.n));
        break;
      case Word::kFeet:
        QueueAltitude(w.n, s.chars, true);
        break;
    }
  }
  if (click) SpeakClicks();
}

AtcVoice::AtcVoice() { speaking = 0; }

bool AtcVoice::Open() {
  // An existing buffer is given up first, so this call starts over even when the player looks
  // open. PumpSpeech needs that to recover from a lost buffer; the Speak methods use EnsureOpen
  // instead, which keeps the buffer they already have.
  if (HasBuffer()) Close();
  if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
  Prepare(0);
  return true;
}

bool AtcVoice::EnsureOpen() {
  // Returning early keeps phrases that are already queued, so several commands can follow one
  // another.
  if (HasBuffer()) return true;
  if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
  Prepare(0);
  return true;
}

void AtcVoice::SpeakClicks() {
  // Both clips are queued without a voice offset, so they are the same for all speakers.
  Enqueue(kClickHigh);
  Enqueue(kPause);
}

void AtcVoice::SpeakAircraftType(int base, bool longForm) {
  // The tables are indexed by aircraft type, and type 5 shares the clips of type 0. A type outside
  // 0 to 5 is treated as 0: type 7 in the long form gives base + 44.
  static const int kLong[6] = {44, 45, 46, 47, 48, 44};
  static const int kShort[6] = {49, 50, 51, 52, 53, 49};
  int type = svc::Aircraft().GetType();
  if (type < 0 || type > 5) type = 0;
  Enqueue(static_cast<int16_t>(base + (longForm ? kLong[type] : kShort[type])));
}

int32_t AtcVoice::LimitDepartureAltitude(int32_t feet) {
  const int type = svc::Aircraft().GetType();
  // Types 3 and 4 may be cleared to 10000 feet at first, the others to 5000. A cruise altitude of
  // 12000 gives 10000 for type 3 and 5000 for type 0, while 4000 stays 4000.
  const int32_t cap = type == 3 || type == 4 ? 10000 : 5000;
  return feet < cap ? feet : cap;
}

void AtcVoice::PresetComStandby(const char* text) {
  // "NONE" and other non-frequencies (a facility the airport lacks) leave the radio alone.
  if (!gAtc.presetCom || !atc::IsFrequencyText(text) || text[0] != '1') return;
  // The test above guarantees the form ddd.dd, so these fixed positions exist. The leading 1 is
  // left out of the gauge's whole part: "124.35" is set as 24 and 35.
  const char whole[3] = {text[1], text[2], 0};
  const char hundredths[3] = {text[4], text[5], 0};
  RadioGauge& com1 = gRadioPanel.com1Radio;
  com1.SetStandbyWhole(static_cast<int16_t>(std::atoi(whole)));
  com1.SetStandbyFraction(static_cast<int16_t>(std::atoi(hundredths)));
  com1.SetFrequencyChanged(1);
}

void AtcVoice::SetTransponderToSquawk() {
  // The code is split as a decimal number into two pairs of digits: "4321" becomes 43 and 21.
  // Leading zeros vanish in atoi without harm, as "0421" still gives 4 and 21.
  const int code = std::atoi(gAtc.squawk);
  gRadioPanel.transponder.SetActiveWhole(static_cast<int16_t>(code / 100));
  gRadioPanel.transponder.SetActiveFraction(static_cast<int16_t>(code % 100));
}

bool AtcVoice::HeadingOff(uint16_t reference, uint16_t low, uint16_t high) const {
  // A full circle is 65536 units, so the 16-bit difference wraps correctly through north: heading
  // 1000 against reference 65000 gives 1536. The result is true when the difference lies strictly
  // between low and high. With 5461 and 60076 that means more than about 30 degrees away on either
  // side, so 1536 counts as already on the heading.
  const uint16_t off = static_cast<uint16_t>(NavEnv().GetAircraft().heading - reference);
  return off > low && off < high;
}

// ---- Co-pilot ----

void AtcVoice::SpeakAdvice(int16_t number) {
  // The numbers 700 to 708 form three groups of three, for heading, altitude and airspeed. The
  // first two of a group differ only in their lead clip, 5300 or 5301, and the third reads out the
  // proposed value from gAtcPilot.
  if (!gCoPilot.IsEnabled() || !EnsureOpen()) return;
  atc::AtcPilotState& p = gAtcPilot;
  const atc::AtcAircraft a = atc::Context().GetAircraft();
  const Speaker co{0, kCoPilotChars};
  switch (number) {
    case 700:
    case 701:
      Say(co, {W(number == 700 ? 5300 : 5301), W(5303), W(kPause)}, false);
      break;
    case 702:
      Say(co, {W(5302), W(5303), W(5307), Spell(p.spPropHead), W(kPause)}, false);
      break;
    case 703:
    case 704:
      Say(co, {W(number == 703 ? 5300 : 5301), W(5304), W(kPause)}, false);
      break;
    case 705:
      Say(co, {W(5302), W(5304), W(5307), Feet(p.spPropAlt), W(kPause)}, false);
      break;
    case 706:
    case 707:
      Say(co, {W(number == 706 ? 5300 : 5301), W(5305), W(kPause)}, false);
      break;
    case 708: {
      // Eight characters hold the longest 16-bit value, "-32768", with its terminating zero.
      char knots[8];
      std::snprintf(knots, sizeof knots, "%d", p.spPropAS);
      Say(co, {W(5302), W(5305), W(5307), Spell(knots), W(5306), W(kPause)}, false);
      break;
    }
    case 709:
      Say(co, {W(5308), W(kPause)}, false);
      // The mark is only set here; this method does not test it, so a caller that wants the advice
      // once must look at it first.
      gCoPilot.taxiAdviceSaid = 1;
      break;
    case 710:
      Say(co, {W(5309), W(kPause)}, false);
      gCoPilot.lineUpAdviceSaid = 1;
      break;
    case 711:
      // The first two parts depend on the aircraft and the last is always said. With the brake set
      // and a throttle of 20000 the queue gets 5329, 5331, a pause, 5310, 5336 and a pause.
      if (a.brakeSet) Say(co, {W(5329), W(5331), W(kPause)}, false);
      if (a.throttle < 30000) Enqueue(5310);
      Say(co, {W(5336), W(kPause)}, false);
      break;
    case 712:
      Say(co, {W(kPause), W(5311), W(kPause)}, false);
      gCoPilot.patternAdviceSaid = 1;
      // The advice also becomes the new proposed airspeed. Restarting the airspeed timer together
      // with it gives the pilot 30000 ticks to reach 70; case 713 does the same with 65 and 25000.
      p.spPropAS = 70;
      p.spAirWait = 30000;
      p.spAirTick = atc::Now();
      break;
    case 713:
      Say(co, {W(kPause), W(5312), W(kPause)}, false);
      p.spPropAS = 65;
      p.spAirWait = 25000;
      p.spAirTick = atc::Now();
      break;
    case 714:
      Say(co, {W(5333), W(a.throttle < 15000 ? 5339 : 5335), W(kPause)}, false);
      // A speed is proposed only where none is set yet, so an earlier proposal survives. The
      // departure phrase has the frame of 708 but uses the fixed clip 5334 where 708 spells the
      // number, so changing the 75 below does not change what is said.
      if (!p.spPropAS && p.spSeq == atc::kDeparture) {
        Say(co, {W(5302), W(5305), W(5307), W(5334), W(5306)}, false);
        p.spPropAS = 75;
      } else if (!p.spPropAS && p.spSeq == atc::kArrival && p.spPos == 9) {
        Enqueue(5312);
        p.spPropAS = 65;
      }
      Enqueue(kPause);
      // The general timer is the one SpeakCallout checks, so call-outs are held back for 15000
      // ticks after this advice. The airspeed timer restarts with the same wait.
      p.spGenWait = p.spAirWait = 15000;
      p.spGenTick = p.spAirTick = atc::Now();
      p.lastAdvice = 714;
      break;
    case 715:
      Say(co, {W(5301), W(5337), W(kPause)}, false);
      p.spGenWait = 15000;
      p.spGenTick = atc::Now();
      p.lastAdvice = 715;
      break;
    default:
      break;
  }
  speaking = 1;
}

void AtcVoice::SpeakCallout(int16_t number, uint32_t wait) {
  atc::AtcPilotState& p = gAtcPilot;
  // A call-out that comes before the general wait is over is dropped, not kept for later. The wait
  // was set by the previous call-out or by advice 714 or 715.
  if (!gCoPilot.IsEnabled() || !atc::HasElapsed(p.spGenTick, p.spGenWait)) return;
  if (!EnsureOpen()) return;
  Enqueue(static_cast<int16_t>(5300 + number));
  Enqueue(kPause);
  // The timer starts only after the player has opened, so a failed opening does not use up the
  // wait. The caller's wait holds back the next call-out, not this one.
  p.spGenWait = wait;
  p.spGenTick = atc::Now();
  p.lastAdvice = number;
  speaking = 1;
}

// ---- Pattern traffic ----

void AtcVoice::SpeakTrafficCall(const atc::TrafficRecord& record, int model) {
  if (!gAtc.listenVP || !EnsureOpen()) return;
  // Each traffic voice has its own block of 100 clips. Voice 2 with model 3 gives call sign clip
  // 9203, and the tower names the same aircraft with 4053 plus its own voice offset.
  const int v = 100 * record.vpVoice;
  const Speaker tower = Controller(gAtc.towerNum);
  // The traffic pilot's clips are absolute, offset only by his own voice.
  const Speaker traffic{0, 0};
  const int callSign = 9000 + v + model;
  const int named = 4050 + model;
  const bool left = gAtc.lHand != 0;
  const char* rwy = gAtc.toRwy;
  // In case 7 the traffic pilot calls first and the tower answers. In the other cases the tower
  // speaks first and the pilot replies with nothing but his call sign.
  switch (record.vpCom) {
    case 7:
      Say(traffic, {W(9050 + v), W(callSign), W(9051 + v)});
      Say(tower, {W(named), W(2018)});
      break;
    case 10:
      Say(tower, {W(named), W(left ? 2015 : 2019), Rwy(rwy)});
      Say(traffic, {W(callSign)});
      break;
    case 11:
      Say(tower, {W(named), W(left ? 2016 : 2009), Rwy(rwy), W(2017)});
      Say(traffic, {W(callSign)});
      break;
    case 12:
      Say(tower, {W(named), W(left ? 2011 : 2008), W(2026), Rwy(rwy)});
      Say(traffic, {W(callSign)});
      break;
    case 13:
      Say(tower, {W(named), W(2021), Rwy(rwy)});
      Say(traffic, {W(callSign)});
      break;
    case 16:
      Say(tower, {W(named), W(2020)});
      Say(traffic, {W(callSign)});
      break;
    default:
      break;
  }
  speaking = 1;
}

// ---- Departure ----

void AtcVoice::SpeakDepartureCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool plan = PlanActive();
  // When a message is repeated, the pilot's opening call is left out and the controller's part is
  // queued again.
  const bool call = !gAtc.repMsg;
  const bool readBack = gAtc.listen != 0;
  const Speaker p = Pilot();
  const Speaker ground = Controller(gAtc.groundNum);
  const Speaker tower = Controller(gAtc.towerNum);
  const char* toRwy = gAtc.toRwy;
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case atc::kCmdTaxi:
      if (call) {
        // Without a ground frequency the pilot opens with 5003, the clip that goes with the tower
        // frequency in the hand-offs.
        Say(p, {W(HasFrequency(gAtc.groundFreq) ? 5002 : 5003), kTypeLong}, false);
        // With an active plan the ATIS letter is left out here, and so is the squawk code below;
        // SpeakIfrClearance has both.
        if (HasFrequency(gAtc.atisFreq) && !plan)
          Say(p, {W(5008), Letter(static_cast<char>(gAtc.atisLetter))}, false);
        Say(p, {W(5009)}, false);
        Enqueue(kPause);
      }
      Say(ground, {kTypeLong, W(501), Rwy(toRwy), W(507)}, false);
      if (!plan) Say(ground, {W(4578), Spell(gAtc.squawk)}, false);
      SpeakClicks();
      if (readBack) {
        Say(p, {W(5010), W(6043), Rwy(toRwy), W(5041)}, false);
        if (!plan) Say(p, {W(5035), Spell(gAtc.squawk)}, false);
        Say(p, {kType});
      }
      break;
    case atc::kCmdContactTower:
      // An airport without a ground frequency has nobody to hand over from, so nothing is said and
      // the radio is left alone.
      if (!HasFrequency(gAtc.groundFreq)) break;
      SpeakHandOff(ground, 502, gAtc.towerFreq, 5003);
      PresetComStandby(gAtc.towerFreq);
      break;
    case atc::kCmdReadyForDeparture:
      // The whole phrase is the pilot's own call, so a repeat queues nothing.
      if (call) Say(p, {W(5003), kTypeLong, W(5013), Rwy(toRwy)});
      break;
    case atc::kCmdClearedForTakeoff:
      Say(tower, {kTypeLong, W(2001), W(2006), Rwy(toRwy)});
      if (readBack) Say(p, {W(5014), W(6043), Rwy(toRwy), kType});
      break;
    case atc::kCmdHoldForTraffic:
      Say(tower, {kType, W(2007)});
      if (readBack) Say(p, {kType});
      break;
    case atc::kCmdTurnOut:
      Say(tower, {kType, W(2002), Rwy(toRwy)});
      if (readBack) Say(p, {W(5015), W(6043), Rwy(toRwy), kType});
      break;
    case atc::kCmdContactDeparture:
      if (!HasFrequency(gAtc.departFreq)) break;
      SpeakHandOff(tower, 2003, gAtc.departFreq, 5004);
      PresetComStandby(gAtc.departFreq);
      break;
    case atc::kCmdLeaving:
      if (call && HasFrequency(gAtc.departFreq)) Say(p, {W(5004), kTypeLong}, false);
      // The spoken code is the fixed VFR code 1200 instead of the assigned squawk, and the
      // transponder is not touched. The pilot's answer does not depend on the listen option.
      Say(Controller(gAtc.departNum),
          {kTypeLong, W(1002), W(4586), W(4578), Spell("1200"), W(4554)});
      Say(p, {kType, W(6054)});
      break;
    case atc::kCmdSquawkReminder:
      Say(ground, {kType, W(504), Spell(gAtc.squawk), W(505)});
      // The co-pilot option plays no part here: the gauge is set to the assigned code while the
      // phrase is queued, and the pilot confirms it even with read-backs turned off.
      SetTransponderToSquawk();
      Say(p, {W(5036), Spell(gAtc.squawk), kType}, false);
      break;
    // Unlike the take-off phrases, this one names the landing runway.
    case 529:
      Say(tower, {kType, W(2021), Rwy(gAtc.lndRwy)});
      if (readBack) Say(p, {W(5040), W(6043), Rwy(gAtc.lndRwy), kType});
      break;
    case atc::kCmdHoldPosition:
      Say(tower, {kType, W(2022)});
      if (readBack) Say(p, {W(5042), kType});
      break;
    case atc::kCmdTrafficAdvisory:
      Say(tower, {kType, W(2023)});
      if (readBack) Say(p, {W(6080), kType});
      break;
    case atc::kCmdIfrClearance:
      SpeakIfrClearance();
      break;
    default:
      break;
  }
  speaking = 1;
}

// A controller sends the aircraft to the next frequency; the pilot reads it back.
void AtcVoice::SpeakHandOff(const Speaker& controller, int word, const char* frequency,
                            int pilotWord) {
  // The radio is not preset here; callers that want the new frequency on standby do that
  // themselves. pilotWord goes with the station called: 5003 with the tower frequency, 5004 with
  // departure, 5006 with center.
  Say(controller, {kType, W(word), Freq(frequency), W(4554)});
  if (gAtc.listen) Say(Pilot(), {W(5011), W(pilotWord), Freq(frequency), kType, W(6054)});
}

void AtcVoice::SpeakIfrClearance() {
  const Speaker p = Pilot();
  const Speaker clearance = Controller(gAtc.clearNum);
  const char* destination = Destination();
  if (!gAtc.repMsg) {
    if (HasFrequency(gAtc.clearFreq)) {
      Say(p, {W(5001)}, false);
      // The standby radio gets the frequency needed after the clearance, ground or else tower.
      // This happens with the pilot's first call only, so a repeat does not overwrite what he has
      // tuned since.
      PresetComStandby(HasFrequency(gAtc.groundFreq) ? gAtc.groundFreq : gAtc.towerFreq);
    } else {
      Say(p, {W(HasFrequency(gAtc.groundFreq) ? 5002 : 5003)}, false);
    }
    Say(p, {kTypeLong}, false);
    if (HasFrequency(gAtc.atisFreq))
      Say(p, {W(5008), Letter(static_cast<char>(gAtc.atisLetter))}, false);
    Say(p, {W(5043), Spell(destination)}, false);
  }
  Say(clearance, {kTypeLong, W(1515), Spell(destination), W(1516)}, false);
  const int nodes = gFlightPlan.GetNodeCount();
  // The first node and the destination are left out, so a plan of four nodes reads out nodes 1 and
  // 2. With two nodes the loop does not run, and the closing clip 1517 is skipped as well.
  for (int i = 1; i + 1 < nodes; ++i) {
    Say(clearance, {Spell(NodeIdent(i))}, false);
    Enqueue(kPause);
  }
  if (nodes > 2) Say(clearance, {W(1517)}, false);
  const int32_t cruise = gFlightPlan.GetCruiseAltitude();
  const int32_t initial = LimitDepartureAltitude(cruise);
  Say(clearance, {Spell(destination), W(4582), W(4584)}, false);
  // Both altitudes are spoken only when they are at least 2000 feet apart. A cruise altitude of
  // 8000 with aircraft type 0 is limited to 5000, which leaves 3000, so the initial altitude comes
  // first and the cruise altitude after it.
  if (cruise - initial > 1999) {
    Say(clearance, {Feet(initial), W(1519), Feet(cruise), W(1518)}, false);
  } else {
    Say(clearance, {Feet(cruise)}, false);
  }
  // The departure frequency character by character, a last '0' of the hundredths unsaid.
  const char* source = HasFrequency(gAtc.departFreq) ? gAtc.departFreq : gAtc.towerFreq;
  char frequency[atc::kFrequencyText] = "";
  // If the tower frequency is not usable either, the text stays empty.
  if (HasFrequency(source)) atc::CopyText(frequency, source);
  // Works on the local copy, so the frequency in gAtc keeps its form: "124.50" is read as "124.5".
  // The length test keeps the index inside shorter texts.
  if (std::strlen(frequency) >= 6 && frequency[5] == '0') frequency[5] = 0;
  Say(clearance, {W(1521), Spell(frequency), W(4578), Spell(gAtc.squawk)});
  if (gAtc.listen) Say(p, {W(6082), W(6084), Feet(initial), W(5035), Spell(gAtc.squawk), kType});
}

// ---- Arrival ----

void AtcVoice::SpeakArrivalCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool call = !gAtc.repMsg;
  const bool readBack = gAtc.listen != 0;
  const bool left = gAtc.lHand != 0;
  const uint16_t runway = static_cast<uint16_t>(gAtc.headRwy);
  const Speaker p = Pilot();
  const Speaker tower = Controller(gAtc.towerNum);
  const Speaker approach = Controller(gAtc.approachNum);
  // The pattern instructions come from approach until both fields are 1, and from the tower after
  // that.
  const Speaker approachOrTower =
      gAtcPilot.spTHand == 1 && gAtcPilot.spTCon == 1 ? tower : approach;
  // The base leg lies a quarter circle, 16384 units, from the runway heading. The cast wraps the
  // sum: a left pattern on runway heading 57344 gives 8192.
  const uint16_t baseLeg = static_cast<uint16_t>(runway + (left ? 16384 : -16384));
  const char* lndRwy = gAtc.lndRwy;
  // The pattern instructions: controller words and the runway, the pilot's words back.
  auto pattern = [&](const Speaker& c, int word, int readWord) {
    Say(c, {kType, W(word), Rwy(lndRwy)});
    if (readBack) Say(p, {W(readWord), Rwy(lndRwy), kType});
  };
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case atc::kCmdContactTower:
      SpeakHandOff(approach, 1512, gAtc.towerFreq, 5003);
      PresetComStandby(gAtc.towerFreq);
      // The watch stays off between the two controllers; the pilot's call to the tower in the next
      // case turns it on again.
      gAtc.altitudeWatchOff = 1;
      break;
    case atc::kCmdReadyForDeparture:
      if (call) Say(p, {W(5003), kTypeLong});
      Say(tower, {kTypeLong, W(2010)});
      gAtc.altitudeWatchOff = 0;
      // Clearing the wait along with the switch keeps a delay set under the previous controller
      // from carrying over.
      gAtcPilot.spAltWait = 0;
      break;
    case 511:
    case 540:
      // The turn is not called when the aircraft is already within about 30 degrees of the base
      // leg. Command 540 has no such test and uses 2024 where 511 uses 2026.
      if (command == 511 && !HeadingOff(baseLeg, 5461, 60076)) break;
      Say(tower, {kType, W(left ? 2011 : 2008), W(command == 511 ? 2026 : 2024), Rwy(lndRwy)});
      if (readBack) Say(p, {W(left ? 5019 : 5022), Rwy(lndRwy), kType});
      break;
    case atc::kCmdLandingClearance:
      // Under an IFR plan the pilot answers with his aircraft type alone; otherwise the runway is
      // read back as in the pattern calls.
      if (IfrPlan()) {
        Say(tower, {kType, W(2025), Rwy(lndRwy)});
        if (readBack) Say(p, {kType});
      } else {
        pattern(tower, 2012, 5020);
      }
      break;
    case 517: {
      const bool ground = HasFrequency(gAtc.groundFreq);
      Say(tower, {kType, W(2013)}, false);
      // The ground frequency goes into both the tower's sentence and the read-back, or into
      // neither. Both start with click off so that the optional part can be joined before the turn
      // is closed.
      if (ground) {
        Say(tower, {W(2014), Freq(gAtc.groundFreq)}, false);
        PresetComStandby(gAtc.groundFreq);
      }
      Say(tower, {W(4554)});
      if (readBack) {
        if (ground) Say(p, {W(5011), W(5002), Freq(gAtc.groundFreq)}, false);
        Say(p, {kType, W(6054)});
      }
      break;
    }
    case 518:
      if (!HasFrequency(gAtc.groundFreq)) break;
      if (call) Say(p, {W(5002), kTypeLong}, false);
      SpeakClicks();
      Say(Controller(gAtc.groundNum), {kType, W(503), W(4554)});
      if (readBack) Say(p, {W(5023), W(6054), kType});
      break;
    case 519:
      // The downwind heading is the opposite of the runway heading. The instruction is skipped
      // once the aircraft is within about 20 degrees of it.
      if (!HeadingOff(static_cast<uint16_t>(runway + 32768), 3640, 61896)) break;
      pattern(approachOrTower, left ? 2015 : 2019, left ? 5018 : 5021);
      break;
    case 520:
      // As with 511, an aircraft already within about 30 degrees of the base leg is not told
      // again.
      if (!HeadingOff(baseLeg, 5461, 60076)) break;
      pattern(approachOrTower, left ? 1510 : 1502, left ? 5024 : 5033);
      break;
    case 521:
      pattern(approachOrTower, 1511, 5025);
      break;
    case 522:
      Say(tower, {kType, W(left ? 2016 : 2009), Rwy(lndRwy), W(2017)});
      if (readBack) Say(p, {W(left ? 5026 : 5034), Rwy(lndRwy), kType});
      break;
    case 523:
      SpeakFirstApproachCall();
      break;
    case 525:
      Say(approach, {kType, W(1503), Spell(gAtc.squawk), W(1504)});
      // The gauge takes the code at once, as for the ground controller's reminder, and the
      // confirmation is again independent of listen.
      SetTransponderToSquawk();
      Say(p, {W(5036), Spell(gAtc.squawk), kType}, false);
      break;
    // Both requests get the same tower answer. They differ in the pilot's call, 5037 or 5038, and
    // only 528 has a read-back.
    case 527:
    case 528:
      if (call) Say(p, {W(5003), kType, W(command == 527 ? 5037 : 5038)});
      Say(tower, {W(4580), kType, W(2020)});
      if (command == 528 && readBack) Say(p, {W(5039), kType});
      break;
    default:
      break;
  }
  speaking = 1;
}

void AtcVoice::SpeakFirstApproachCall() {
  const Speaker p = Pilot();
  const Speaker approach = Controller(gAtc.approachNum);
  Enqueue(kPause);
  Enqueue(kPause);
  if (!gAtc.repMsg) {
    Say(p, {W(HasFrequency(gAtc.approachFreq) ? 5005 : 5003), kTypeLong, W(5012)}, false);
    if (HasFrequency(gAtc.atisFreq))
      Say(p, {W(6081), Letter(static_cast<char>(gAtc.atisLetter))}, false);
  }
  SpeakClicks();
  // At a destination without a tower frequency there is no runway or squawk to assign. The early
  // return also leaves the altitude watch as it was.
  if (PlanActive() && !HasFrequency(gAtc.towerFreq)) {
    Say(approach, {kTypeLong, W(4585), Spell(Destination()), W(4586), W(4554)});
    Say(p, {kType, W(6054)});
    return;
  }
  Say(approach,
      {kTypeLong, W(IfrPlan() ? 1508 : 1507), Rwy(gAtc.lndRwy), W(4578), Spell(gAtc.squawk)},
      false);
  if (gAtc.listen) Say(p, {W(5027), Rwy(gAtc.lndRwy), W(5035), Spell(gAtc.squawk), kType});
  // Contact with approach is made, so the watch that the hand-off turned off runs again without an
  // old delay.
  gAtc.altitudeWatchOff = 0;
  gAtcPilot.spAltWait = 0;
}

// ---- En route ----

void AtcVoice::SpeakEnrouteCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool readBack = gAtc.listen != 0;
  const Speaker p = Pilot();
  const Speaker departure = Controller(gAtc.departNum);
  const Speaker center = Controller(gAtc.centerNum);
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case 534:
      if (!gAtc.repMsg && HasFrequency(gAtc.departFreq)) Say(p, {W(5004), kTypeLong}, false);
      Say(departure, {kTypeLong, W(1001), W(4585), Spell(NextWaypoint())}, false);
      Say(p, {kType});
      // The center frequency goes on standby now, well before command 538 sends the pilot there;
      // that hand-off does not preset it again.
      PresetComStandby(gAtc.centerFreq);
      break;
    case 535:
      // The controller in contact gives the next waypoint. With another facility only the clicks
      // and the optional reply are queued.
      if (gAtc.fac == atc::kCenter || gAtc.fac == atc::kDepartureControl)
        Say(gAtc.fac == atc::kCenter ? center : departure, {kType, W(4585), Spell(NextWaypoint())},
            false);
      SpeakClicks();
      if (readBack) Say(p, {kType});
      break;
    case 536: {
      const Speaker c = gAtc.fac == atc::kDepartureControl ? departure : center;
      const bool approach = HasFrequency(gAtc.approachFreq);
      // With neither approach nor tower there is no frequency to hand over to, so the controller
      // gives only the destination and the altitude watch stays as it is.
      if (!approach && !HasFrequency(gAtc.towerFreq)) {
        Say(c, {kType, W(4585), Spell(Destination()), W(4586), W(4554)});
        if (readBack) Say(p, {kType, W(6054)});
        break;
      }
      // Approach is preferred and the tower is the substitute. The same choice picks the station
      // clips on both sides, so words and frequency agree.
      const char* frequency = approach ? gAtc.approachFreq : gAtc.towerFreq;
      Say(c, {kType, W(approach ? 3001 : 3002), Freq(frequency), W(4554)});
      if (readBack) Say(p, {W(5011), W(approach ? 5005 : 5003), Freq(frequency), kType, W(6054)});
      gAtc.altitudeWatchOff = 1;
      break;
    }
    case 538:
      SpeakHandOff(departure, 1006, gAtc.centerFreq, 5006);
      // Off until command 539, the first call to center, turns it on again.
      gAtc.altitudeWatchOff = 1;
      break;
    case 539:
      // This opening call does not look at repMsg, so it is heard on a repeat too.
      Say(p, {W(5006), kTypeLong});
      Say(center, {kTypeLong, W(4585), Spell(NextWaypoint())});
      if (readBack) Say(p, {kTypeLong});
      gAtc.altitudeWatchOff = 0;
      gAtcPilot.spAltWait = 0;
      break;
    default:
      break;
  }
  speaking = 1;
}

// ---- Instructions ----

void AtcVoice::SpeakInstruction(int16_t command) {
  if (!EnsureOpen()) return;
  // The tower voice stands for the facilities not listed in the switch, including no facility.
  int16_t voice = gAtc.towerNum;
  switch (gAtc.fac) {
    case atc::kGround:
      voice = gAtc.groundNum;
      break;
    case atc::kDepartureControl:
      voice = gAtc.departNum;
      break;
    case atc::kCenter:
      voice = gAtc.centerNum;
      break;
    case atc::kApproach:
      voice = gAtc.approachNum;
      break;
    default:
      break;
  }
  // One number serves several speakers, whose clips lie at a fixed distance: for command 515 the
  // word is 76, spoken by the controller as 4576 and by the pilot as 6076.
  int word = 0;
  switch (command) {
    case 515:
      word = 76;
      break;
    case 516:
      word = 77;
      break;
    case 526:
      word = 79;
      break;
    case 530:
      word = 82;
      break;
    case 531:
      word = 83;
      break;
    default:
      // An unknown command leaves before anything is queued and does not set the speaking flag.
      return;
  }
  const bool altitude = command == 530 || command == 531;
  // Between the waypoints of a VFR plan the co-pilot reads the headings out.
  const int node = static_cast<int>(gFlightPlan.GetCurrentNode());
  // Only nodes strictly between the first and the last count: in a plan of four nodes, nodes 1 and
  // 2. Altitude commands, IFR plans and a co-pilot without the advice option fall through to the
  // controller below.
  if (!altitude && PlanActive() && !gFlightPlan.IsIfr() && node > 0 &&
      node < gFlightPlan.GetNodeCount() - 1 && gCoPilot.IsEnabled() && gCoPilot.advice) {
    const Speaker co{0, kCoPilotChars};
    const int lead = command == 515 ? 5338 : command == 516 ? 5343 : 5342;
    Say(co, {W(lead), W(kCoPilotChars + word), Spell(gAtcPilot.spPropHead)}, false);
    Enqueue(kPause);
    speaking = 1;
    // The co-pilot replaces the controller here, so there is no pilot read-back either.
    return;
  }
  const Speaker c = Controller(voice);
  const Speaker p = Pilot();
  // Each turn ends in a single pause, not the click pair.
  if (altitude) {
    Say(c, {kType, W(4500 + word), W(4584), Feet(gAtcPilot.spPropAlt)}, false);
  } else {
    Say(c, {kType, W(4500 + word), Spell(gAtcPilot.spPropHead)}, false);
  }
  Enqueue(kPause);
  if (gAtc.listen) {
    if (altitude) {
      Say(p, {W(6000 + word), W(6084), Feet(gAtcPilot.spPropAlt), kType}, false);
    } else {
      Say(p, {W(6000 + word), Spell(gAtcPilot.spPropHead), kType}, false);
    }
    Enqueue(kPause);
  }
  speaking = 1;
}
