/*
 * Turns the weather, the clock and the controller's airport data into a spoken broadcast built
 * from numbered clips. Update drives it: it opens the player when there is no buffer, counts idle
 * calls, has the texts composed if the composed mark is clear, and then queues the whole message.
 * Composing fills the member texts and QueueAtis only reads them, so it must come first. The
 * heard, composed and tuned marks, the airport and the letter sit in gAtc, where the controller
 * shares them. ReadAtisFrequency separately matches a tuned frequency against the airports around
 * the aircraft.
 */
#include "atc/AtisBroadcast.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "atc/AirportData.h"
#include "atc/AtcContext.h"
#include "atc/AtcState.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/RadioGauges.h"

AtisBroadcast gAtisBroadcast;

namespace {

constexpr const char* kClipFolder = "snd\\toweratc\\";
// Half-widths of the square searched around the aircraft, in the units of the airport records' x
// and z. The airborne one is six times the ground one.
constexpr int32_t kGroundBox = 1029760;
constexpr int32_t kAirBox = 6178560;

using atc::gAtc;

void Lower(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

}  // namespace

// The airport, the heard and composed marks and the tuned flag live in the controller's
// state, which starts clear. The first letter is drawn when it is first needed, after the
// generator has been seeded from the command line.
AtisBroadcast::AtisBroadcast() = default;

// The letter index, the last observation hour and the idle count are left alone, so the letter
// sequence carries on across a reset.
void AtisBroadcast::Reset() {
  gAtc.atisAirport[0] = 0;
  gAtc.atisHeard = gAtc.atisComposed = gAtc.atisTuned = 0;
  voice = 0;
  speaking = 0;
}

bool AtisBroadcast::Open() {
  if (HasBuffer()) Close();
  if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
  Prepare(0);
  // With the composed mark clear, the next playing builds its texts afresh instead of repeating
  // the old ones.
  gAtc.atisHeard = 0;
  gAtc.atisComposed = 0;
  return true;
}

bool AtisBroadcast::Update() {
  if (!HasBuffer()) {
    if (!SpeechPlayer::Open(kClipFolder, "toweratc.dll")) return false;
    idleCount = 0;
  }
  // A busy player short-circuits the test, so only idle calls count. The fifth idle call starts
  // the next playing.
  if (!IsBusy() && ++idleCount > 4) {
    gAtc.atisHeard = 1;
    Prepare(0);
    // Repeats reuse the stored texts; new weather or a new hour is heard only after the composed
    // mark has been cleared.
    if (!gAtc.atisComposed) ComposeText();
    QueueAtis();
    speaking = 1;
    idleCount = 0;
  }
  return true;
}

void AtisBroadcast::ComposeText() {
  ComposeTime();
  ComposeSky();
  atc::CopyText(landingRunway, gAtc.lndRwy);
  atc::CopyText(departureRunway, gAtc.toRwy);
  const bool ground = atc::HasFrequency(gAtc.groundFreq);
  // A position without a frequency takes over the number of the one that stands in for it: ground,
  // or else the tower, for clearance, and the tower for the others.
  if (!atc::HasFrequency(gAtc.clearFreq)) gAtc.clearNum = ground ? gAtc.groundNum : gAtc.towerNum;
  if (!ground) gAtc.groundNum = gAtc.towerNum;
  if (!atc::HasFrequency(gAtc.approachFreq)) gAtc.approachNum = gAtc.towerNum;
  if (!atc::HasFrequency(gAtc.departFreq)) gAtc.departNum = gAtc.towerNum;
  gAtc.atisComposed = 1;
}

void AtisBroadcast::ComposeTime() {
  const atc::AtcClock now = atc::Context().GetZuluTime();
  int hour = std::clamp(now.hour, 0, 23);
  // Observations are stamped at minute 56, so before that minute the previous hour's still holds:
  // 14:20 gives "1356", 14:56 gives "1456" and 00:10 gives "2356".
  if (now.minute < 56) hour = hour == 0 ? 23 : hour - 1;
  std::snprintf(timeText, sizeof timeText, "%02d56", hour);
  if (letterIndex < 0) letterIndex = static_cast<int16_t>(atc::Context().Random() / 1424);
  // Setting the clock back would freeze a letter that only moves with a later hour.
  if (hour != lastObservationHour) {
    // Each change of observation hour moves the letter on by one, with z followed by a. The stored
    // hour starts at 0, so the first composition also advances the drawn letter unless its hour is
    // 0.
    letterIndex = static_cast<int16_t>(letterIndex >= 25 ? 0 : letterIndex + 1);
    lastObservationHour = static_cast<int16_t>(hour);
  }
  // Keeps the letter within a to z even when the index was drawn or set out of range.
  letterIndex = static_cast<int16_t>(std::clamp<int>(letterIndex, 0, 25));
  letter = static_cast<char>('a' + letterIndex);
  gAtc.atisLetter = static_cast<int8_t>(letter);
}

void AtisBroadcast::ComposeSky() {
  const atc::AtcWeather w = atc::Context().GetWeather();
  for (int i = 0; i < 3; ++i) {
    const int e = w.layers[i].eighths;
    // Five eighths gives "scattered", eight "overcast". QueueAtis and WordClip compare these exact
    // words, so a changed spelling here must be changed there too.
    const char* word = e < 2   ? "clear"
                       : e < 4 ? "few"
                       : e < 6 ? "scattered"
                       : e < 8 ? "broken"
                               : "overcast";
    layers[i].base = w.layers[i].baseFeet;
    atc::CopyText(layers[i].coverage, word);
  }
  std::snprintf(temperatureText, sizeof temperatureText, "%d", std::clamp(w.temperature, -99, 99));
  // The dew point is not measured but taken as four degrees below the temperature.
  std::snprintf(dewPointText, sizeof dewPointText, "%d", std::clamp(w.temperature - 4, -99, 99));
  // Rounds to the nearest ten: 5 is added here and the last digit is overwritten with 0 below. 274
  // becomes 279 and reads "270", 275 reads "280". Results under 10 or over 360 become 360, so
  // north is never spoken as zero.
  int direction = w.windDirection + 5;
  if (direction > 360 || direction < 10) direction = 360;
  std::snprintf(windDirectionText, sizeof windDirectionText, "%d", direction);
  windDirectionText[std::strlen(windDirectionText) - 1] = '0';
  std::snprintf(windSpeedText, sizeof windSpeedText, "%d", std::clamp(w.windSpeed, 0, 999));
  std::snprintf(altimeterText, sizeof altimeterText, "%d", std::clamp(w.altimeter, 0, 9999));
  // The numbers are kept beside the texts because QueueAtis decides on calm wind, gusts, haze and
  // fog from them.
  windSpeed = w.windSpeed;
  gustSpeed = w.gustSpeed;
  gusty = w.gusty;
  instrument = w.instrument;
  visibility = w.visibility;
}

// The argument must be writable, as it is lower-cased in place. "clear" and "few" yield 0 because
// QueueAtis handles them with phrases of their own.
int AtisBroadcast::WordClip(char* word) {
  Lower(word);
  static const struct {
    const char* word;
    int offset;
  } kWords[] = {
      {"overcast", kOvercast}, {"scattered", kScattered}, {"broken", kBroken}, {"calm", kCalm}};
  for (const auto& w : kWords)
    if (std::strcmp(word, w.word) == 0) return w.offset;
  return 0;
}

void AtisBroadcast::QueueWord(char* word, int base, int offset) {
  const int clip = WordClip(word);
  // With voice 0, "broken" gives 7000 + 0 + 23, clip 7023.
  if (clip) Enqueue(static_cast<int16_t>(base + offset + clip));
}

// A minus sign has a word of its own: the digits alone would say the opposite.
void AtisBroadcast::QueueSigned(const char* text) {
  // With voice 0, "-7" queues clip 7033 and then spells "7".
  if (text[0] == '-') {
    Enqueue(static_cast<int16_t>(kBase + voice + kMinus));
    ++text;
  }
  QueueSpelled(text, kChars, voice);
}

// Queues one complete playing in speaking order. The voice number is added to both the phrase base
// and the character base, so the whole message stays in one voice.
void AtisBroadcast::QueueAtis() {
  const int a = voice;
  auto say = [&](int offset) { Enqueue(static_cast<int16_t>(kBase + a + offset)); };
  say(kInformation);
  QueueCharacter(kChars + a, letter);
  say(kTime);
  QueueSpelled(timeText, kChars, a);
  say(kZulu);

  say(kWind);
  if (windSpeed == 0) {
    char calm[] = "calm";
    QueueWord(calm, kBase, a);
  } else {
    QueueSpelled(windDirectionText, kChars, a);
    say(kAt);
    QueueSpelled(windSpeedText, kChars, a);
    // Gusts are mentioned only when they exceed the steady wind.
    if (gusty && gustSpeed > windSpeed) {
      say(kGusts);
      say(kAt);
      char gust[12];
      std::snprintf(gust, sizeof gust, "%d", std::clamp(gustSpeed, 0, 999));
      QueueSpelled(gust, kChars, a);
    }
  }

  // Outside instrument weather the visibility is always given as 10. Otherwise the fraction is
  // dropped, so 3.9 is spoken as 3 with haze and 2.9 as 2 with fog.
  const int v = instrument ? std::clamp(static_cast<int>(visibility), 0, 10) : 10;
  say(kVisibility);
  char miles[4];
  std::snprintf(miles, sizeof miles, "%d", v);
  QueueSpelled(miles, kChars, a);
  if (v >= 3 && v <= 5) say(kHaze);
  if (v <= 2) say(kFog);

  bool allClear = true;
  for (const Layer& l : layers) allClear = allClear && std::strcmp(l.coverage, "clear") == 0;
  if (!instrument && allClear) {
    say(kSkyClear);
  } else {
    Enqueue(kSilenceClip);
  }
  for (Layer& l : layers) {
    // Bases are rounded down to whole hundreds: 2575 is spoken as 2500.
    const int32_t base = l.base / 100 * 100;
    if (std::strcmp(l.coverage, "clear") == 0) continue;
    // "Few" is a phrase spoken before its altitude, while the other coverage words follow theirs.
    if (std::strcmp(l.coverage, "few") == 0) {
      say(kFewClouds);
      QueueAltitude(base, kChars + a, false);
      continue;
    }
    if (std::strcmp(l.coverage, "broken") == 0 || std::strcmp(l.coverage, "overcast") == 0)
      say(kCeiling);
    QueueAltitude(base, kChars + a, false);
    QueueWord(l.coverage, kBase, a);
  }

  say(kTemperature);
  QueueSigned(temperatureText);
  say(kDewPoint);
  QueueSigned(dewPointText);
  say(kAltimeter);
  QueueSpelled(altimeterText, kChars, a);

  // Lower-casing both first makes "09L" and "09l" count as the same runway, which then gets the
  // combined landing and departing phrase.
  Lower(landingRunway);
  Lower(departureRunway);
  const int16_t runwayWord = static_cast<int16_t>(kChars + a + kRunwayWord);
  if (std::strcmp(landingRunway, departureRunway) == 0) {
    say(kLanding);
    say(kAndDeparting);
    Enqueue(runwayWord);
    QueueRunway(landingRunway, kChars, a);
  } else {
    say(kLanding);
    Enqueue(runwayWord);
    QueueRunway(landingRunway, kChars, a);
    say(kDeparting);
    Enqueue(runwayWord);
    QueueRunway(departureRunway, kChars, a);
  }

  const bool approach = atc::HasFrequency(gAtc.approachFreq);
  const bool ground = atc::HasFrequency(gAtc.groundFreq);
  const bool clearance = atc::HasFrequency(gAtc.clearFreq);
  const int freqBase = kChars + a;
  // One call to the tower serves everybody when there is neither approach nor ground and clearance
  // is of no use, for want of a flight plan or a frequency.
  if (!approach && !ground && (!atc::IsPlanActive() || !clearance)) {
    say(kAllAircraft);
    say(kContactTower);
    QueueFrequency(gAtc.towerFreq, freqBase);
  } else {
    say(kDepartingAircraft);
    if (atc::IsPlanActive() && clearance) {
      say(kContactClearance);
      QueueFrequency(gAtc.clearFreq, freqBase);
    } else if (!ground) {
      say(kContactTower);
      QueueFrequency(gAtc.towerFreq, freqBase);
    } else {
      say(kContactGround);
      QueueFrequency(gAtc.groundFreq, freqBase);
    }
    say(kArrivingAircraft);
    if (approach) {
      say(kContactApproach);
      QueueFrequency(gAtc.approachFreq, freqBase);
    } else {
      say(kContactTower);
      QueueFrequency(gAtc.towerFreq, freqBase);
    }
  }
  say(kAdvise);
  QueueCharacter(kChars + a, letter);
  // Update tests the busy state before it counts towards the next repeat.
  SetBusy(1);
}

// The first match in database order wins, not the nearest airport. On failure the airport kept
// earlier stays as it was.
bool AtisBroadcast::ReadAtisFrequency(const char* text) {
  NavEnvironment& env = NavEnv();
  const RadioGauge& audio = gRadioPanel.audioPanel;
  // A radio the panel does not let through reads "000.00", which no ATIS uses.
  if (!text || text[0] != '1' || !env.IsPowered() ||
      (!audio.GetButton(radio_button::kAudioCom1) && !audio.GetButton(radio_button::kAudioCom2)))
    return false;
  const atc::AtcAircraft a = atc::Context().GetAircraft();
  const int64_t half = a.onGround ? kGroundBox : kAirBox;
  const AirportRecord* airports = gNavAidDatabase.GetAirports();
  atc::FacilityImage image;
  bool loaded = false;
  for (int i = 0; i < gNavAidDatabase.GetAirportCount(); ++i) {
    const AirportRecord& r = airports[i];
    if (r.x < a.x - half || r.x > a.x + half || r.z < a.z - half || r.z > a.z + half) continue;
    // The facility image is loaded only once an airport lies inside the square, and then serves
    // the rest of the loop.
    if (!loaded) {
      if (!image.Load()) return false;
      loaded = true;
    }
    AirportDetailHead head{};
    std::vector<RunwayRecord> runways;
    if (!image.ReadAirport(r.directoryOffset, &head, &runways) || head.atis == 0) continue;
    char own[8];
    // The frequency is stored as four decimal digits in hex nibbles with the leading 1 left out:
    // 0x2775 prints as "127.75". Only these six characters are compared.
    std::snprintf(own, sizeof own, "1%02x.%02x", (head.atis >> 8) & 0xFF, head.atis & 0xFF);
    if (std::strncmp(own, text, 6) != 0) continue;
    char ident[6];
    // The five ident bytes are copied by count and terminated here, so the record need not hold a
    // terminator.
    std::memcpy(ident, r.ident, 5);
    ident[5] = 0;
    atc::CopyText(gAtc.atisAirport, ident);
    return true;
  }
  return false;
}

void AtisBroadcast::SetTuned(int on) { gAtc.atisTuned = on ? 1 : 0; }
bool AtisBroadcast::IsTuned() const { return gAtc.atisTuned != 0; }
