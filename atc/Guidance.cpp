/*
 * Works out what the controller tells the pilot about heading and altitude, and speaks it through
 * gAtcVoice. IsTargetReached refreshes bearing and distance to the step's target, then reports
 * arrival or may call Revector. MonitorAltitude checks the terrain, takes a new proposal if that
 * raises nothing, and calls for a climb or descent when the aircraft is more than 500 ft off. The
 * results live in gAtcPilot and gAtc, where pairs of tick and wait space out the calls. Angles in
 * uint16_t run 65536 to the circle, about 182 a degree, so their differences wrap by themselves.
 */
#include "atc/Guidance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atc/AirportData.h"
#include "atc/AtcContext.h"
#include "atc/AtcController.h"
#include "atc/AtcState.h"
#include "atc/AtcVoice.h"
#include "atc/AtisBroadcast.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/kernel/System.h"

namespace atc {

namespace {

bool InPattern() { return gAtcPilot.spPos >= 5 && gAtcPilot.spPos <= 9; }

uint16_t Bearing(double fromX, double fromZ, double toX, double toZ) {
  const int32_t delta[2] = {static_cast<int32_t>(toX - fromX), static_cast<int32_t>(toZ - fromZ)};
  return gNavRadios.BearingFromDelta(delta);
}

// There is no wrap-around here, so callers test the sector away from zero: 16384 to 49149 is
// roughly everything more than 90 degrees off to either side.
bool Between(uint16_t angle, uint16_t low, uint16_t high) { return angle >= low && angle <= high; }

// TerrainCheck and PatternAltitudeProposal both give way here, since a landing aircraft has to go
// below the margins they keep.
bool NearFinal() {
  const StepTarget& r = gAtc.targets[0];
  return (gAtcPilot.spPos == 8 || gAtcPilot.spPos == 9) &&
         IsWithinDistance(r.x, r.z, gAtc.finalLen + 4100);
}

double NodeX(int i) { return gFlightPlan.GetNode(i).x / kGridUnit + kWorldOffsetX; }
double NodeZ(int i) { return gFlightPlan.GetNode(i).z / kGridUnit + kWorldOffsetZ; }

// The approach's altitude from the ceiling: stepped down from high above it, never below
// the terrain's margin, and whole thousands when it is not the ceiling itself.
int FromCeiling() {
  const int a = Context().GetAircraft().altitudeFeet;
  const int c = gAtc.ceilAlt;
  // At 16500 ft over a ceiling of 4000 the gap is 12500, so 7500 comes out and is cut to 7000; at
  // 9000 ft the ceiling itself is proposed, if the terrain asks for no more.
  int v = a - c > 10000 ? a - 9000 : a - c > 5000 ? a - 4000 : c;
  v = std::max(v, MinimumSafeAltitude());
  if (v != c) v = v / 1000 * 1000;
  return v;
}

// The third character of the decimal text of v.
char ThirdDigit(int v) {
  // In a five-digit altitude this is the hundreds digit. Taken of half the altitude it tells even
  // thousands from odd: 30000 halves to 15000 and gives '0', 29000 to 14500 and gives '5'.
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return std::strlen(text) > 2 ? text[2] : 0;
}

// The rates of the aircraft type stand in for a climb or descent rate a loaded flight
// left at 0.
double Rate(int16_t own, bool climb) {
  if (own > 0) return own;
  // SetAircraftPerformance writes into the live flight, so these three values are put back once
  // the wanted rate is read.
  const int16_t saveC = gAtcPilot.spROC, saveD = gAtcPilot.spROD;
  const int32_t saveF = gAtc.finalLen;
  SetAircraftPerformance();
  const double rate = climb ? gAtcPilot.spROC : gAtcPilot.spROD;
  gAtcPilot.spROC = saveC;
  gAtcPilot.spROD = saveD;
  gAtc.finalLen = saveF;
  return rate > 0 ? rate : 500;
}

}  // namespace

double AircraftWorldX() { return Context().GetAircraft().x / kGridUnit + kWorldOffsetX; }
double AircraftWorldZ() { return Context().GetAircraft().z / kGridUnit + kWorldOffsetZ; }

uint16_t MagneticHeading() {
  return static_cast<uint16_t>(Context().GetAircraft().heading - Context().GetMagneticVariation());
}

// Points from the target back to the aircraft, the reverse of the way to fly, and refreshes spD2D
// on the way.
uint16_t BearingToTarget() {
  AtcPilotState& p = gAtcPilot;
  const int32_t delta[2] = {static_cast<int32_t>(AircraftWorldX() - p.spDestX),
                            static_cast<int32_t>(AircraftWorldZ() - p.spDestY)};
  const double dx = delta[0], dz = delta[1];
  p.spD2D = static_cast<uint32_t>(std::sqrt(dx * dx + dz * dz));
  return gNavRadios.BearingFromDelta(delta);
}

void UpdateTargetBearing() {
  AtcPilotState& p = gAtcPilot;
  const uint16_t b = BearingToTarget();
  // Half a circle turns the bearing round, leaving the clockwise turn still needed: b of 49152 on
  // heading 0 wraps to 16384, a quarter turn right.
  p.spHOff = static_cast<uint16_t>(b - Context().GetAircraft().heading + 32768);
  p.spR2D = static_cast<uint16_t>(b - Context().GetMagneticVariation());
}

bool IsTargetReached() {
  AtcPilotState& p = gAtcPilot;
  UpdateTargetBearing();
  if (p.spD2D < p.spDist) return true;
  if (!HasElapsed(p.spTick, p.spWait)) return false;
  if (!p.spVFlag) return false;
  uint16_t course;
  const int node = gFlightPlan.GetCurrentNode();
  // Enroute the course is the plan's current leg; otherwise it runs from the step's own row to the
  // destination.
  if (p.spSeq == kEnroute && IsPlanActive() && node >= 0 && node + 1 < gFlightPlan.GetNodeCount()) {
    course = Bearing(NodeX(node), NodeZ(node), NodeX(node + 1), NodeZ(node + 1));
  } else {
    const StepTarget& from =
        gAtc.targets[static_cast<size_t>(std::clamp<int>(p.spPos, 0, kStepRows - 1))];
    course = Bearing(from.x, from.z, p.spDestX, p.spDestY);
  }
  const uint16_t toTarget = Bearing(AircraftWorldX(), AircraftWorldZ(), p.spDestX, p.spDestY);
  // More than 90 degrees off the course, the target lies behind. The step then counts as reached
  // although the aircraft missed the spDist circle.
  if (Between(static_cast<uint16_t>(course - toTarget), 16384, 49149)) return true;
  // The bearings are grid directions: the heading they are held against is too.
  const uint16_t m = Context().GetAircraft().heading;
  // A vector needs the nose over 45 degrees off the target. Beyond 41000 units that is enough;
  // nearer, the heading must also be some 30 degrees off the course and the target not already
  // close.
  if (Between(static_cast<uint16_t>(m - toTarget), 8192, 57341)) {
    if (p.spD2D > 41000) {
      Revector();
    } else if (Between(static_cast<uint16_t>(m - course), 5462, 60075)) {
      if (p.spD2D > (InPattern() ? 2500u : 12300u)) Revector();
    }
  }
  return false;
}

// Relies on spHOff and spR2D, so UpdateTargetBearing has to run first. Unless repMsg is set, turns
// under 20 degrees and a repeat of the last heading are not spoken.
void Revector() {
  AtcPilotState& p = gAtcPilot;
  const uint16_t m = MagneticHeading();
  uint16_t h = static_cast<uint16_t>(m + p.spHOff);
  uint16_t d = static_cast<uint16_t>(h - m);
  const uint16_t q = d / 546;
  h = static_cast<uint16_t>(h + q);
  d = static_cast<uint16_t>(d + q);
  int degrees = h / 182;
  if (!gAtc.repMsg && (d < 3640 || d > 61896)) return;
  // Snaps to the nearest ten: 87 becomes 90, 84 becomes 80, and 4 drops to 0, which is given as
  // 360.
  const int r = degrees > 9 ? degrees % 10 : degrees;
  degrees -= r;
  if (r >= 5) degrees += 10;
  if (degrees == 370) degrees = 10;
  if (degrees == 0) degrees = 360;
  if (!gAtc.repMsg && degrees == std::atoi(p.spPropHead)) return;
  // Three digits: the snapped heading is 10 to 360.
  p.spPropHead[0] = static_cast<char>('0' + degrees / 100 % 10);
  p.spPropHead[1] = static_cast<char>('0' + degrees / 10 % 10);
  p.spPropHead[2] = static_cast<char>('0' + degrees % 10);
  p.spPropHead[3] = 0;
  plat::DebugPrintf("Revector - nHeadingDiff: %u\n", static_cast<unsigned>(d));
  // Within about 30 degrees either way a plain heading will do; beyond that the side is named,
  // less than half a circle being a right turn.
  const int16_t command = (d <= 5450 || d >= 60086) ? kCmdFlyHeading
                          : d < 32760               ? kCmdTurnRight
                                                    : kCmdTurnLeft;
  gAtcVoice.SpeakInstruction(command);
  p.spPCom = command;
  p.spPropRad = p.spR2D;
  // 0.6 s a degree, at least 20 s; counted in whole milliseconds, so that 89 degrees wait
  // 53400 ms and not a binary fraction below it.
  const int w = d > 32768 ? 65536 - d : d;
  p.spWait = static_cast<uint32_t>(std::max(w / 182 * 600, 20000));
  p.spTick = Now();
  p.spHdgWait = p.spWait;
  p.spHsgTick = p.spTick;
}

int DistanceTo(double x, double z) {
  const double dx = AircraftWorldX() - x, dz = AircraftWorldZ() - z;
  return static_cast<int>(std::sqrt(dx * dx + dz * dz));
}

int IsWithinDistance(double x, double z, double d) {
  const double dx = AircraftWorldX() - x, dz = AircraftWorldZ() - z;
  return std::sqrt(dx * dx + dz * dz) < d;
}

void MonitorAltitude() {
  AtcPilotState& p = gAtcPilot;
  if (!IsFacilityTuned() || gAtc.altitudeWatchOff != 0 || gAtcVoice.IsTalking() ||
      gAtisBroadcast.IsTalking())
    return;
  if (TerrainCheck() == 0) ProposeAltitude();
  // A proposal of 0 means that no altitude is assigned.
  if (!p.spPropAlt || !HasElapsed(p.spAltTick, p.spAltWait)) return;
  const int d = Context().GetAircraft().altitudeFeet - p.spPropAlt;
  if (d <= 500 && d >= -500) return;
  const bool descend = d > 500;
  const int16_t command = descend ? kCmdDescend : kCmdClimb;
  gAtcVoice.SpeakInstruction(command);
  p.spPCom = command;
  const double rate = descend ? Rate(p.spROD, false) : Rate(p.spROC, true);
  // One minute plus the time the change takes: 1500 ft at 500 ft a minute gives 60000 + 180000 =
  // 240000 ms.
  p.spAltWait = 60000 + static_cast<uint32_t>(std::abs(d) * 60000.0 / rate);
  p.spAltTick = Now();
}

// A result of 1 makes MonitorAltitude skip ProposeAltitude for this pass. Banks beyond about 10
// degrees are not judged.
int TerrainCheck() {
  AtcPilotState& p = gAtcPilot;
  if (Between(Context().GetAircraft().bank, 1821, 63714)) return 0;
  if (NearFinal()) return 0;
  const int m = MinimumSafeAltitude();
  if (m == 0) return 0;
  if (Context().GetAircraft().altitudeFeet >= m) return 0;
  if (!HasElapsed(p.spAltTick, p.spAltWait)) {
    p.spPropAlt = RoundAltitude(m);
  } else if (p.spAltWait > 3000) {
    p.spAltWait = 3000;
  }
  return 1;
}

// Takes the higher of the ground below and the ground 4096 units ahead, so that rising terrain
// counts before it is reached. The result is 0 outside the pattern when neither height is
// available.
int MinimumSafeAltitude() {
  const StepTarget& r = gAtc.targets[0];
  const int margin = InPattern() && IsWithinDistance(r.x, r.z, 32800) ? 800 : 2000;
  const double x = AircraftWorldX(), z = AircraftWorldZ();
  int m = 0;
  int32_t feet = 0;
  if (Context().TerrainHeightFeet(x, z, &feet)) m = feet + margin;
  double ax, az;
  OffsetByHeading(x, z, Context().GetAircraft().heading / 182.04, 4096, &ax, &az);
  if (Context().TerrainHeightFeet(ax, az, &feet)) m = std::max(m, feet + margin);
  if (InPattern()) m = std::max(m, gAtc.patAlt);
  return m;
}

// Gives whole or half thousands: 2050 becomes 2000, 2130 and 2570 become 2500, and 2640 becomes
// 3000.
int RoundAltitude(int v) {
  if (v < 1000) return 500;
  const int hundreds = v / 100 % 10;
  if (hundreds == 0 || hundreds == 5) return v - v % 100;
  if (hundreds >= 6) return (v + 500) - (v + 500) % 1000;
  return v - v % 1000 + 500;
}

void ProposeAltitude() {
  AtcPilotState& p = gAtcPilot;
  if (Context().GetAircraft().onGround || !HasElapsed(p.spAltTick, p.spAltWait)) return;
  const int step = p.spPos;
  int v;
  if (step == 0 || (step >= 12 && step <= 19)) {
    v = ApproachAltitudeProposal();
  } else if (step >= 5 && step <= 9) {
    // Stored even when it is 0: near the landing this withdraws the altitude, and MonitorAltitude
    // stops calling for one.
    p.spPropAlt = PatternAltitudeProposal();
    return;
  } else {
    v = EnrouteAltitudeProposal();
  }
  if (v == 0) return;
  // A higher value is taken at once, a lower one only if it is more than 2000 ft down: 5000 stands
  // against 3500 but yields to 2500.
  if (p.spPropAlt <= v || p.spPropAlt - v > 2000) p.spPropAlt = RoundAltitude(v);
}

int PatternAltitudeProposal() {
  if (NearFinal()) return 0;
  const int a = Context().GetAircraft().altitudeFeet;
  const int pat = gAtc.patAlt;
  int v = a - pat > 10000 ? a - 10000 : a - pat > 5000 ? a - 5000 : pat;
  v = std::max(v, MinimumSafeAltitude());
  return RoundAltitude(v);
}

int ApproachAltitudeProposal() { return FromCeiling(); }

// The cruise altitude holds until the aircraft is within 123000 units of the plan's last node and
// not below the ceiling; then the stepped descent takes over.
int DescentAltitude() {
  int v = gAtc.initAlt;
  if (IsPlanActive()) {
    const int last = gFlightPlan.GetNodeCount() - 1;
    if (IsWithinDistance(NodeX(last), NodeZ(last), 123000) &&
        Context().GetAircraft().altitudeFeet >= gAtc.ceilAlt)
      v = FromCeiling();
  }
  return v;
}

int EnrouteAltitudeProposal() {
  if (!gAtc.initAlt || !IsPlanActive()) return 0;
  int v = DescentAltitude();
  const int diff = Context().GetAircraft().altitudeFeet - v;
  if (diff > -1100 && diff < 1100) return 0;
  // The heading last assigned picks the half of the compass; if it reads as 0, the heading being
  // flown does.
  int k = std::atoi(gAtcPilot.spPropHead);
  if (k == 0) k = static_cast<int>(MagneticHeading() / 182.04 + 0.5);
  if (k == 360) k = 0;
  const bool east = k >= 0 && k < 180;
  const bool even = (v / 1000) % 2 == 0;
  if (gFlightPlan.IsIfr()) {
    if (v < 18000) {
      // Headings 0 to 179 take odd thousands, the others even ones, and a wrong altitude moves up:
      // 6000 eastbound becomes 7000.
      if (east && even) {
        v += 1000;
        if (v > 18000) v = 17000;
      } else if (!east && !even) {
        v += 1000;
        if (v > 18000) v = 16000;
      }
    }
    if (v > 28000 && ThirdDigit(v / 2) == '0') v += 1000;
  } else if (v > 3000 && v < 18000) {
    if (east && even) {
      v += 1000;
      if (v > 18000) v = 17500;
    } else if (!east && !even) {
      v += 1000;
      if (v > 18000) v = 16500;
    }
  }
  return v;
}

void SetInitialAltitude() {
  int v = gFlightPlan.GetCruiseAltitude();
  // High ground lifts the whole cruise: a node at 9000 ft asks for at least 11000.
  for (int i = 0; i < gFlightPlan.GetNodeCount(); ++i)
    v = std::max(v, gFlightPlan.GetNode(i).elevation + 2000);
  gAtc.initAlt = CruisingAltitude(v);
}

int CruisingAltitude(int v) {
  const bool ifr = IsPlanActive() && gFlightPlan.IsIfr();
  const int step = ifr ? 1000 : 500;
  // Moves strictly up, even from a value already on a step: IFR 5000 gives 6000. Without IFR 5200
  // gives 5500, while 5600 gives 6000 and then 6500.
  v = v + step - v % step;
  if (!ifr && v < 18000 && v % 1000 == 0) v += 500;
  if (v > 18000 && ThirdDigit(v) == '5') v += 500;
  if (v > 28000 && ThirdDigit(v / 2) == '0') v += 1000;
  return v;
}

void RequestAltitude(int v) {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  if (!g.atcOn) return;
  const int step = p.spPos;
  if (p.spSeq == kDeparture) {
    g.ceilAlt = v;
  } else if (p.spSeq == kArrival) {
    if ((step >= 12 && step <= 19) || step == 25) g.ceilAlt = v;
    if (step >= 5 && step <= 7) g.patAlt = v;
  } else {
    // The 10 ft offset that strict step up, so an IFR request for 7000 stays 7000 and does not
    // become 8000.
    g.initAlt = CruisingAltitude(v - 10);
  }
  // Clearing the timer lets the new value act without serving out the last call's wait.
  p.spAltTick = p.spAltWait = 0;
}

int CanRequestAltitude() {
  if (!gAtc.atcOn) return 0;
  const int step = gAtcPilot.spPos;
  switch (gAtcPilot.spSeq) {
    case kDeparture:
      return step == 4;
    case kArrival:
      return step == 25 || (step >= 12 && step <= 19) || (step >= 5 && step <= 7);
    default:
      return 1;
  }
}

void NewAltitude() {
  if (!gAtc.atcOn) return;
  const int base = gAtcPilot.spPropAlt ? gAtcPilot.spPropAlt : gAtc.ceilAlt;
  int v = CruisingAltitude(base + 1000);
  if (v >= 18000) v = IsPlanActive() && gFlightPlan.IsIfr() ? 17000 : 17500;
  RequestAltitude(v);
}

int LimitDepartureAltitude(int feet) { return AtcVoice::LimitDepartureAltitude(feet); }

void AssignSquawk() {
  char code[5];
  for (int i = 0; i < 4; ++i) code[i] = static_cast<char>('0' + Context().Random() / 4681);
  code[4] = 0;
  if (code[0] == '7') code[0] = '3';
  // IsSquawkSet prints the dialled code without leading zeros, so a code starting with 0 could not
  // match there.
  if (code[0] == '0') code[0] = '2';
  if (std::strcmp(code, "1200") == 0) code[1] = '4';
  CopyText(gAtc.squawk, code);
}

bool IsSquawkSet() {
  const RadioGauge& t = gRadioPanel.transponder;
  char code[16];
  // The gauge holds the code in two halves: 45 and 21 make 4521.
  std::snprintf(code, sizeof code, "%d", t.GetActiveWhole() * 100 + t.GetActiveFraction());
  return std::strcmp(code, gAtc.squawk) == 0;
}

namespace {

// Indexes straight into the text, so callers must test its length first.
bool Digits(const char* text, std::initializer_list<int> at) {
  for (int i : at)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

int Pair(const char* text, int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

}  // namespace

void PresetNavStandby(const char* text) {
  if (!gAtc.presetNav || !text || std::strlen(text) != 6) return;
  if (text[0] != '1' || text[3] != '.' || !Digits(text, {1, 2, 4, 5})) return;
  RadioGauge& nav1 = gRadioPanel.nav1Radio;
  // The leading 1 is not passed on: "113.90" sets 13 and 90.
  nav1.SetStandbyWhole(static_cast<int16_t>(Pair(text, 1)));
  nav1.SetStandbyFraction(static_cast<int16_t>(Pair(text, 4)));
  nav1.SetFrequencyChanged(1);
}

void PresetAdfStandby(const char* text) {
  if (!gAtc.presetNav || !text || std::strlen(text) != 4 || !Digits(text, {0, 1, 2, 3})) return;
  RadioGauge& adf = gRadioPanel.adfRadio;
  adf.SetStandbyWhole(static_cast<int16_t>(Pair(text, 0)));
  adf.SetStandbyFraction(static_cast<int16_t>(Pair(text, 2)));
  adf.SetFrequencyChanged(1);
}

}  // namespace atc
