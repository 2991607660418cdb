// The one block of state the ATC controller works on: the dialogue record gAtcPilot, the
// controller's globals gAtc (frequencies, voices, runway and airport data, flags, the
// runway list and the step-target table) and the options. Saved flights keep all of it in
// [ATCComm].
#pragma once

#include <array>
#include <cstdint>

class SettingsFile;

namespace atc {

// Commands shared by the controller and the voice.
enum Command : int16_t {
  kCmdNone = 499,
  kCmdFirstContact = 500,
  kCmdTaxi = 501,
  kCmdContactTower = 502,
  kCmdReadyForDeparture = 503,
  kCmdClearedForTakeoff = 505,
  kCmdHoldForTraffic = 506,
  kCmdTurnOut = 507,
  kCmdContactDeparture = 508,
  kCmdLeaving = 509,
  kCmdTurnBase = 511,
  kCmdLandingClearance = 512,
  kCmdRollOut = 517,
  kCmdTaxiToParking = 518,
  kCmdDownwind = 519,
  kCmdJoinDownwind = 520,
  kCmdEnterBase = 521,
  kCmdSquawkCode = 523,
  kCmdClosedTraffic = 528,
  kCmdTouchAndGo = 529,
  kCmdSquawkReminder = 524,
  kCmdSquawkAgain = 525,
  kCmdGoAround = 527,
  kCmdHoldPosition = 532,
  kCmdTrafficAdvisory = 533,
  kCmdEnrouteStart = 534,
  kCmdNextWaypoint = 535,
  kCmdDestinationNear = 536,
  kCmdIfrClearance = 537,
  kCmdContactCenter = 538,
  kCmdCenterContact = 539,
};

enum Phase : int32_t { kDeparture = 0, kArrival = 1, kEnroute = 2 };

enum Facility : int16_t {
  kNoFacility = 0,
  kClearance = 1,
  kGround = 2,
  kTower = 3,
  kDepartureControl = 4,
  kCenter = 5,
  kApproach = 6
};

// Once-only markers of the co-pilot call-outs.
namespace flag {
constexpr uint32_t kCallout1 = 0x80, kCallout2 = 0x1000, kCallout3 = 0x4000, kCallout4 = 0x8000;
}

constexpr int kStepRows = 22;
constexpr int kRunwayEntries = 30;
constexpr int kFrequencyText = 8;
extern const char kNone[];

struct AtcPilotState {
  uint32_t flags = 0;
  int16_t spPos = 0;
  int16_t spCom = 0;
  int16_t spPCom = 0;
  int16_t spVoice = 0;
  uint32_t spWait = 0;
  uint32_t spTick = 0;
  int32_t spActive = 0;
  int16_t spROC = 300;
  int16_t spROD = 300;
  int32_t spPropAlt = 0;
  int16_t spPropAS = 0;
  char spPropHead[4] = "";
  int32_t spDestX = 0, spDestY = 0;
  uint16_t spPropRad = 0;
  uint32_t spDist = 0;
  uint32_t spD2D = 0;
  uint16_t spR2D = 0;
  uint16_t spHOff = 0;
  int32_t spVFlag = 0;
  uint32_t spAltWait = 0, spAltTick = 0;
  uint32_t spHdgWait = 0, spHsgTick = 0;
  uint32_t spAirWait = 0, spAirTick = 0;
  uint32_t spGenWait = 0, spGenTick = 0;
  int16_t lastAdvice = 0;
  int32_t spSeq = kDeparture;
  int32_t spTHand = 0;
  int32_t spTCon = 0;

  void ClearFlags() { flags = 0; }
  void SetFlags(uint32_t mask) { flags |= mask; }
  bool HasFlags(uint32_t mask) const { return (flags & mask) == mask; }
  void PutFlags(uint32_t value) { flags = value; }
  uint16_t GetFlags() const { return static_cast<uint16_t>(flags); }
};

struct RunwayEntry {
  uint16_t heading = 0;
  uint16_t length = 0;
  int16_t ils = 0;
  int32_t usable = 0;
};

struct StepTarget {
  double x = 0, z = 0;
  int32_t vectorFlag = 0;
  uint32_t radius = 0;
};

// One pattern-traffic record as the saved flight keeps it.
struct TrafficRecord {
  int16_t vpNum = 0, vpPos = 0, vpCom = 0, vpVoice = 0;
  int32_t vpDestX = 0, vpDestY = 0, vpPLocX = 0, vpPLocY = 0;
  int32_t vpD2D = 0;
  double vpAngle = 0;
  int32_t vpActive = 0;
};

struct AtcGlobals {
  int32_t atcOn = 0, atcCan = 0, repMsg = 0, missed = 0, tandgo = 0, reqClosed = 0;
  int32_t clearTuned = 0, groundTuned = 0, towerTuned = 0, departTuned = 0, approachTuned = 0,
          centerTuned = 0;
  int16_t fac = kNoFacility;
  char atisFreq[kFrequencyText] = "", clearFreq[kFrequencyText] = "",
       groundFreq[kFrequencyText] = "", towerFreq[kFrequencyText] = "",
       departFreq[kFrequencyText] = "", approachFreq[kFrequencyText] = "",
       centerFreq[kFrequencyText] = "";
  int8_t atisLetter = 'A';
  int16_t clearNum = 0, groundNum = 0, towerNum = 0, departNum = 0, approachNum = 0, centerNum = 0;
  int16_t pilotNum = 0;
  char squawk[5] = "";
  char toRwy[5] = "", lndRwy[5] = "";
  int32_t xRwy = 0, zRwy = 0, headRwy = 0, lenRwy = 0, elev = 0, patAlt = 0, ceilAlt = 0,
          finalLen = 0, initAlt = 0;
  int32_t vPilots = 0, nonTwrdDept = 0, airportIndex = 0;
  int32_t departureFlag = 1;  // the non-towered pass: airborne not yet seen since the ground
  int32_t selRwy = 0, numOfRwys = 0, pickedRwy = 0, takeRwyNum = 0, startPos = 0;
  double rwyAngle = 0, RwyLen = 0, RwyElev = 0;
  std::array<RunwayEntry, kRunwayEntries> runways{};
  std::array<StepTarget, kStepRows> targets{};
  std::array<TrafficRecord, 2> traffic{};
  int32_t altitudeWatchOff = 1;  // gAltitudeWatchOff, not saved

  // Options (all on at start); the first six are saved.
  int32_t lHand = 1, listen = 1, autoTaxi = 1, listenVP = 1, seeVP = 1, enabledATC = 1;
  int32_t presetCom = 1, presetNav = 1;  // gAtcPresetCom, gAtcPresetNav

  // What the ATIS keeps that the controller reads and clears.
  int32_t atisHeard = 0, atisComposed = 0, atisTuned = 0;
  char atisAirport[8] = "";
};

extern AtcPilotState gAtcPilot;
extern AtcGlobals gAtc;

// The fixed flag and radius of each step-target row.
StepTarget DefaultStepTarget(int row);
// The row a step aims at and its flag and radius (step 9 always vectors within 512).
StepTarget StepTargetFor(int step);
void ResetStepTargets();

// True when text is a frequency "ddd.dd"; "NONE", empty and damaged texts are not.
bool IsFrequencyText(const char* text);
bool HasFrequency(const char* text);
// Copies a text bounded to the field with a terminating zero.
void CopyText(char* field, int size, const char* text);
template <int N>
void CopyText(char (&field)[N], const char* text) {
  CopyText(field, N, text);
}

// [ATCComm]: keys missing from the file keep what the state holds for the options and fall
// back to usable values; indexes and facility numbers are clamped to their tables.
bool LoadState(const SettingsFile& file);
bool SaveState(const SettingsFile& file);

}  // namespace atc
