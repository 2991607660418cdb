#include "atc/AtcVoice.h"

#include <cstdlib>
#include <cstring>

#include "app/services/AircraftServices.h"
#include "atc/AtcState.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"

AtcVoice gAtcVoice;

using atc::gAtc;
using atc::gAtcPilot;
using atc::HasFrequency;

namespace {

constexpr const char* kClipFolder = "snd\\toweratc\\";

bool PlanActive() { return gFlightPlan.IsActive() && gFlightPlan.GetNodeCount() > 0; }
bool IfrPlan() { return PlanActive() && gFlightPlan.IsIfr(); }

const char* NodeIdent(int index) {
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
  AtcVoice& v;
  int voice;
  int chars;
  void C(int n) const { v.Enqueue(static_cast<int16_t>(n + voice)); }
  void Type(bool longForm) const { v.SpeakAircraftType(chars, longForm); }
  void Rwy(const char* t) const { v.QueueRunway(t, chars, 0); }
  void Freq(const char* t) const { v.QueueFrequency(t, chars); }
  void Spell(const char* t) const { v.QueueSpelled(t, chars, 0); }
  void Letter(char c) const { v.QueueCharacter(chars, c); }
  void Altitude(int32_t feet) const { v.QueueAltitude(feet, chars, true); }
};

AtcVoice::AtcVoice() { speaking = 0; }

bool AtcVoice::Open() {
  if (HasBuffer()) Close();
  if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
  Prepare(0);
  return true;
}

bool AtcVoice::EnsureOpen() {
  if (HasBuffer()) return true;
  if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
  Prepare(0);
  return true;
}

void AtcVoice::SpeakClicks() {
  Enqueue(kClickHigh);
  Enqueue(kPause);
}

void AtcVoice::SpeakAircraftType(int base, bool longForm) {
  static const int kLong[6] = {44, 45, 46, 47, 48, 44};
  static const int kShort[6] = {49, 50, 51, 52, 53, 49};
  int type = svc::Aircraft().GetType();
  if (type < 0 || type > 5) type = 0;
  Enqueue(static_cast<int16_t>(base + (longForm ? kLong[type] : kShort[type])));
}

int32_t AtcVoice::LimitDepartureAltitude(int32_t feet) {
  const int type = svc::Aircraft().GetType();
  const int32_t cap = type == 3 || type == 4 ? 10000 : 5000;
  return feet < cap ? feet : cap;
}

void AtcVoice::PresetComStandby(const char* text) {
  // "NONE" and other non-frequencies (a facility the airport lacks) leave the radio alone.
  if (!gAtc.presetCom || !atc::IsFrequencyText(text) || text[0] != '1') return;
  const char whole[3] = {text[1], text[2], 0};
  const char hundredths[3] = {text[4], text[5], 0};
  RadioGauge& com1 = gRadioPanel.com1Radio;
  com1.SetStandbyWhole(static_cast<int16_t>(std::atoi(whole)));
  com1.SetStandbyFraction(static_cast<int16_t>(std::atoi(hundredths)));
  com1.SetFrequencyChanged(1);
}

void AtcVoice::SetTransponderToSquawk() {
  const int code = std::atoi(gAtc.squawk);
  gRadioPanel.transponder.SetActiveWhole(static_cast<int16_t>(code / 100));
  gRadioPanel.transponder.SetActiveFraction(static_cast<int16_t>(code % 100));
}

bool AtcVoice::HeadingOff(uint16_t reference, uint16_t low, uint16_t high) const {
  const uint16_t off = static_cast<uint16_t>(NavEnv().GetAircraft().heading - reference);
  return off > low && off < high;
}

// ---- Departure ----

void AtcVoice::SpeakDepartureCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool plan = PlanActive();
  const bool call = !gAtc.repMsg;
  const bool readBack = gAtc.listen != 0;
  const Speaker p{*this, gAtc.pilotNum, kPilotChars + gAtc.pilotNum};
  const Speaker ground{*this, gAtc.groundNum, kControllerChars + gAtc.groundNum};
  const Speaker tower{*this, gAtc.towerNum, kControllerChars + gAtc.towerNum};
  const Speaker departure{*this, gAtc.departNum, kControllerChars + gAtc.departNum};
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case atc::kCmdTaxi:
      if (call) {
        p.C(HasFrequency(gAtc.groundFreq) ? 5002 : 5003);
        p.Type(true);
        if (HasFrequency(gAtc.atisFreq) && !plan) {
          p.C(5008);
          p.Letter(static_cast<char>(gAtc.atisLetter));
        }
        p.C(5009);
        Enqueue(kPause);
      }
      ground.Type(true);
      ground.C(501);
      ground.Rwy(gAtc.toRwy);
      ground.C(507);
      if (!plan) {
        ground.C(4578);
        ground.Spell(gAtc.squawk);
      }
      SpeakClicks();
      if (readBack) {
        p.C(5010);
        p.C(6043);
        p.Rwy(gAtc.toRwy);
        p.C(5041);
        if (!plan) {
          p.C(5035);
          p.Spell(gAtc.squawk);
        }
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdContactTower:
      if (!HasFrequency(gAtc.groundFreq)) break;
      ground.Type(false);
      ground.C(502);
      ground.Freq(gAtc.towerFreq);
      ground.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5011);
        p.C(5003);
        p.Freq(gAtc.towerFreq);
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      PresetComStandby(gAtc.towerFreq);
      break;
    case atc::kCmdReadyForDeparture:
      if (!call) break;
      p.C(5003);
      p.Type(true);
      p.C(5013);
      p.Rwy(gAtc.toRwy);
      SpeakClicks();
      break;
    case atc::kCmdClearedForTakeoff:
      tower.Type(true);
      tower.C(2001);
      tower.C(2006);
      tower.Rwy(gAtc.toRwy);
      SpeakClicks();
      if (readBack) {
        p.C(5014);
        p.C(6043);
        p.Rwy(gAtc.toRwy);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdHoldForTraffic:
      tower.Type(false);
      tower.C(2007);
      SpeakClicks();
      if (readBack) {
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdTurnOut:
      tower.Type(false);
      tower.C(2002);
      tower.Rwy(gAtc.toRwy);
      SpeakClicks();
      if (readBack) {
        p.C(5015);
        p.C(6043);
        p.Rwy(gAtc.toRwy);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdContactDeparture:
      if (!HasFrequency(gAtc.departFreq)) break;
      tower.Type(false);
      tower.C(2003);
      tower.Freq(gAtc.departFreq);
      tower.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5011);
        p.C(5004);
        p.Freq(gAtc.departFreq);
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      PresetComStandby(gAtc.departFreq);
      break;
    case atc::kCmdLeaving:
      if (call && HasFrequency(gAtc.departFreq)) {
        p.C(5004);
        p.Type(true);
      }
      departure.Type(true);
      departure.C(1002);
      departure.C(4586);
      departure.C(4578);
      departure.Spell("1200");
      departure.C(4554);
      SpeakClicks();
      p.Type(false);
      p.C(6054);
      SpeakClicks();
      break;
    case atc::kCmdSquawkReminder:
      ground.Type(false);
      ground.C(504);
      ground.Spell(gAtc.squawk);
      ground.C(505);
      SpeakClicks();
      SetTransponderToSquawk();
      p.C(5036);
      p.Spell(gAtc.squawk);
      p.Type(false);
      break;
    case 529:
      tower.Type(false);
      tower.C(2021);
      tower.Rwy(gAtc.lndRwy);
      SpeakClicks();
      if (readBack) {
        p.C(5040);
        p.C(6043);
        p.Rwy(gAtc.lndRwy);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdHoldPosition:
    case atc::kCmdTrafficAdvisory: {
      const bool hold = command == atc::kCmdHoldPosition;
      tower.Type(false);
      tower.C(hold ? 2022 : 2023);
      SpeakClicks();
      if (readBack) {
        p.C(hold ? 5042 : 6080);
        p.Type(false);
        SpeakClicks();
      }
      break;
    }
    case atc::kCmdIfrClearance:
      SpeakIfrClearance(p);
      break;
    default:
      break;
  }
  speaking = 1;
}

void AtcVoice::SpeakIfrClearance(const Speaker& p) {
  const Speaker clearance{*this, gAtc.clearNum, kControllerChars + gAtc.clearNum};
  const char* destination = Destination();
  if (!gAtc.repMsg) {
    if (HasFrequency(gAtc.clearFreq)) {
      p.C(5001);
      PresetComStandby(HasFrequency(gAtc.groundFreq) ? gAtc.groundFreq : gAtc.towerFreq);
    } else {
      p.C(HasFrequency(gAtc.groundFreq) ? 5002 : 5003);
    }
    p.Type(true);
    if (HasFrequency(gAtc.atisFreq)) {
      p.C(5008);
      p.Letter(static_cast<char>(gAtc.atisLetter));
    }
    p.C(5043);
    p.Spell(destination);
  }
  clearance.Type(true);
  clearance.C(1515);
  clearance.Spell(destination);
  clearance.C(1516);
  const int nodes = gFlightPlan.GetNodeCount();
  for (int i = 1; i + 1 < nodes; ++i) {
    clearance.Spell(NodeIdent(i));
    Enqueue(kPause);
  }
  if (nodes > 2) clearance.C(1517);
  clearance.Spell(destination);
  const int32_t cruise = gFlightPlan.GetCruiseAltitude();
  const int32_t initial = LimitDepartureAltitude(cruise);
  clearance.C(4582);
  clearance.C(4584);
  if (cruise - initial > 1999) {
    clearance.Altitude(initial);
    clearance.C(1519);
    clearance.Altitude(cruise);
    clearance.C(1518);
  } else {
    clearance.Altitude(cruise);
  }
  clearance.C(1521);
  // The departure frequency character by character, a last '0' of the hundredths unsaid.
  char frequency[atc::kFrequencyText];
  atc::CopyText(frequency,
                HasFrequency(gAtc.departFreq) ? gAtc.departFreq : gAtc.towerFreq);
  if (std::strlen(frequency) >= 6 && frequency[5] == '0') frequency[5] = 0;
  if (HasFrequency(gAtc.departFreq) || HasFrequency(gAtc.towerFreq)) clearance.Spell(frequency);
  clearance.C(4578);
  clearance.Spell(gAtc.squawk);
  SpeakClicks();
  if (gAtc.listen) {
    p.C(6082);
    p.C(6084);
    p.Altitude(initial);
    p.C(5035);
    p.Spell(gAtc.squawk);
    p.Type(false);
    SpeakClicks();
  }
}

// ---- Arrival ----

void AtcVoice::SpeakArrivalCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool call = !gAtc.repMsg;
  const bool readBack = gAtc.listen != 0;
  const bool left = gAtc.lHand != 0;
  const uint16_t runway = static_cast<uint16_t>(gAtc.headRwy);
  const Speaker p{*this, gAtc.pilotNum, kPilotChars + gAtc.pilotNum};
  const Speaker tower{*this, gAtc.towerNum, kControllerChars + gAtc.towerNum};
  const Speaker ground{*this, gAtc.groundNum, kControllerChars + gAtc.groundNum};
  const Speaker approach{*this, gAtc.approachNum, kControllerChars + gAtc.approachNum};
  const Speaker& approachOrTower = gAtcPilot.spTHand == 1 && gAtcPilot.spTCon == 1 ? tower : approach;
  const uint16_t baseLeg = static_cast<uint16_t>(runway + (left ? 16384 : -16384));
  // The common frame of the pattern instructions: controller words around the runway,
  // then the pilot's read-back of it.
  auto runwayCall = [&](const Speaker& c, int word, int after, int readWord) {
    c.Type(false);
    c.C(word);
    if (after) c.C(after);
    c.Rwy(gAtc.lndRwy);
    SpeakClicks();
    if (readBack) {
      if (readWord) p.C(readWord);
      p.Rwy(gAtc.lndRwy);
      p.Type(false);
      SpeakClicks();
    }
  };
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case atc::kCmdContactTower:
      approach.Type(false);
      approach.C(1512);
      approach.Freq(gAtc.towerFreq);
      approach.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5011);
        p.C(5003);
        p.Freq(gAtc.towerFreq);
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      PresetComStandby(gAtc.towerFreq);
      gAtc.altitudeWatchOff = 1;
      break;
    case atc::kCmdReadyForDeparture:
      if (call) {
        p.C(5003);
        p.Type(true);
        SpeakClicks();
      }
      tower.Type(true);
      tower.C(2010);
      SpeakClicks();
      gAtc.altitudeWatchOff = 0;
      gAtcPilot.spAltWait = 0;
      break;
    case 511:
    case 540:
      if (command == 511 && !HeadingOff(baseLeg, 5461, 60076)) break;
      tower.Type(false);
      tower.C(left ? 2011 : 2008);
      tower.C(command == 511 ? 2026 : 2024);
      tower.Rwy(gAtc.lndRwy);
      SpeakClicks();
      if (readBack) {
        p.C(left ? 5019 : 5022);
        p.Rwy(gAtc.lndRwy);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case atc::kCmdLandingClearance:
      if (IfrPlan()) {
        tower.Type(false);
        tower.C(2025);
        tower.Rwy(gAtc.lndRwy);
        SpeakClicks();
        if (readBack) {
          p.Type(false);
          SpeakClicks();
        }
      } else {
        runwayCall(tower, 2012, 0, 5020);
      }
      break;
    case 517:
      tower.Type(false);
      tower.C(2013);
      if (HasFrequency(gAtc.groundFreq)) {
        tower.C(2014);
        tower.Freq(gAtc.groundFreq);
        PresetComStandby(gAtc.groundFreq);
      }
      tower.C(4554);
      SpeakClicks();
      if (readBack) {
        if (HasFrequency(gAtc.groundFreq)) {
          p.C(5011);
          p.C(5002);
          p.Freq(gAtc.groundFreq);
        }
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      break;
    case 518:
      if (!HasFrequency(gAtc.groundFreq)) break;
      if (call) {
        p.C(5002);
        p.Type(true);
      }
      SpeakClicks();
      ground.Type(false);
      ground.C(503);
      ground.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5023);
        p.C(6054);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case 519:
      if (!HeadingOff(static_cast<uint16_t>(runway + 32768), 3640, 61896)) break;
      runwayCall(approachOrTower, left ? 2015 : 2019, 0, left ? 5018 : 5021);
      break;
    case 520:
      if (!HeadingOff(baseLeg, 5461, 60076)) break;
      runwayCall(approachOrTower, left ? 1510 : 1502, 0, left ? 5024 : 5033);
      break;
    case 521:
      runwayCall(approachOrTower, 1511, 0, 5025);
      break;
    case 522:
      tower.Type(false);
      tower.C(left ? 2016 : 2009);
      tower.Rwy(gAtc.lndRwy);
      tower.C(2017);
      SpeakClicks();
      if (readBack) {
        p.C(left ? 5026 : 5034);
        p.Rwy(gAtc.lndRwy);
        p.Type(false);
        SpeakClicks();
      }
      break;
    case 523:
      SpeakFirstApproachCall(p);
      break;
    case 525:
      approach.Type(false);
      approach.C(1503);
      approach.Spell(gAtc.squawk);
      approach.C(1504);
      SpeakClicks();
      SetTransponderToSquawk();
      p.C(5036);
      p.Spell(gAtc.squawk);
      p.Type(false);
      break;
    case 527:
    case 528:
      if (call) {
        p.C(5003);
        p.Type(false);
        p.C(command == 527 ? 5037 : 5038);
        SpeakClicks();
      }
      tower.C(4580);
      tower.Type(false);
      tower.C(2020);
      SpeakClicks();
      if (command == 528 && readBack) {
        p.C(5039);
        p.Type(false);
        SpeakClicks();
      }
      break;
    default:
      break;
  }
  speaking = 1;
}

void AtcVoice::SpeakFirstApproachCall(const Speaker& p) {
  const Speaker approach{*this, gAtc.approachNum, kControllerChars + gAtc.approachNum};
  Enqueue(kPause);
  Enqueue(kPause);
  if (!gAtc.repMsg) {
    p.C(HasFrequency(gAtc.approachFreq) ? 5005 : 5003);
    p.Type(true);
    p.C(5012);
    if (HasFrequency(gAtc.atisFreq)) {
      p.C(6081);
      p.Letter(static_cast<char>(gAtc.atisLetter));
    }
  }
  SpeakClicks();
  if (PlanActive() && !HasFrequency(gAtc.towerFreq)) {
    approach.Type(true);
    approach.C(4585);
    approach.Spell(Destination());
    approach.C(4586);
    approach.C(4554);
    SpeakClicks();
    p.Type(false);
    p.C(6054);
    SpeakClicks();
    return;
  }
  approach.Type(true);
  approach.C(IfrPlan() ? 1508 : 1507);
  approach.Rwy(gAtc.lndRwy);
  approach.C(4578);
  approach.Spell(gAtc.squawk);
  if (gAtc.listen) {
    p.C(5027);
    p.Rwy(gAtc.lndRwy);
    p.C(5035);
    p.Spell(gAtc.squawk);
    p.Type(false);
    SpeakClicks();
  }
  gAtc.altitudeWatchOff = 0;
  gAtcPilot.spAltWait = 0;
}

// ---- En route ----

void AtcVoice::SpeakEnrouteCommand(int16_t command) {
  if (!EnsureOpen()) return;
  const bool readBack = gAtc.listen != 0;
  const Speaker p{*this, gAtc.pilotNum, kPilotChars + gAtc.pilotNum};
  const Speaker departure{*this, gAtc.departNum, kControllerChars + gAtc.departNum};
  const Speaker center{*this, gAtc.centerNum, kControllerChars + gAtc.centerNum};
  switch (command) {
    case atc::kCmdNone:
      SpeakClicks();
      break;
    case 534:
      if (!gAtc.repMsg && HasFrequency(gAtc.departFreq)) {
        p.C(5004);
        p.Type(true);
      }
      departure.Type(true);
      departure.C(1001);
      departure.C(4585);
      departure.Spell(NextWaypoint());
      p.Type(false);
      SpeakClicks();
      PresetComStandby(gAtc.centerFreq);
      break;
    case 535:
      if (gAtc.fac == atc::kCenter || gAtc.fac == atc::kDepartureControl) {
        const Speaker& c = gAtc.fac == atc::kCenter ? center : departure;
        c.Type(false);
        c.C(4585);
        c.Spell(NextWaypoint());
      }
      SpeakClicks();
      if (readBack) {
        p.Type(false);
        SpeakClicks();
      }
      break;
    case 536: {
      const Speaker& c = gAtc.fac == atc::kDepartureControl ? departure : center;
      c.Type(false);
      const bool approachFreq = HasFrequency(gAtc.approachFreq);
      if (!approachFreq && !HasFrequency(gAtc.towerFreq)) {
        c.C(4585);
        c.Spell(Destination());
        c.C(4586);
        c.C(4554);
        SpeakClicks();
        if (readBack) {
          p.Type(false);
          p.C(6054);
          SpeakClicks();
        }
        break;
      }
      c.C(approachFreq ? 3001 : 3002);
      c.Freq(approachFreq ? gAtc.approachFreq : gAtc.towerFreq);
      c.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5011);
        p.C(approachFreq ? 5005 : 5003);
        p.Freq(approachFreq ? gAtc.approachFreq : gAtc.towerFreq);
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      gAtc.altitudeWatchOff = 1;
      break;
    }
    case 538:
      departure.Type(false);
      departure.C(1006);
      departure.Freq(gAtc.centerFreq);
      departure.C(4554);
      SpeakClicks();
      if (readBack) {
        p.C(5011);
        p.C(5006);
        p.Freq(gAtc.centerFreq);
        p.Type(false);
        p.C(6054);
        SpeakClicks();
      }
      gAtc.altitudeWatchOff = 1;
      break;
    case 539:
      p.C(5006);
      p.Type(true);
      SpeakClicks();
      center.Type(true);
      center.C(4585);
      center.Spell(NextWaypoint());
      SpeakClicks();
      if (readBack) {
        p.Type(true);
        SpeakClicks();
      }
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
  int16_t voice = gAtc.towerNum;
  switch (gAtc.fac) {
    case atc::kGround: voice = gAtc.groundNum; break;
    case atc::kDepartureControl: voice = gAtc.departNum; break;
    case atc::kCenter: voice = gAtc.centerNum; break;
    case atc::kApproach: voice = gAtc.approachNum; break;
    default: break;
  }
  const Speaker c{*this, voice, kControllerChars + voice};
  const Speaker p{*this, gAtc.pilotNum, kPilotChars + gAtc.pilotNum};
  const bool readBack = gAtc.listen != 0;
  int word = 0;
  switch (command) {
    case 515: word = 76; break;
    case 516: word = 77; break;
    case 526: word = 79; break;
    case 530: word = 82; break;
    case 531: word = 83; break;
    default: return;
  }
  const bool altitude = command == 530 || command == 531;
  c.Type(false);
  c.C(4500 + word);
  if (altitude) {
    c.C(4584);
    c.Altitude(gAtcPilot.spPropAlt);
  } else {
    c.Spell(gAtcPilot.spPropHead);
  }
  Enqueue(kPause);
  if (readBack) {
    p.C(6000 + word);
    if (altitude) {
      p.C(6084);
      p.Altitude(gAtcPilot.spPropAlt);
    } else {
      p.Spell(gAtcPilot.spPropHead);
    }
    p.Type(false);
    Enqueue(kPause);
  }
  speaking = 1;
}
