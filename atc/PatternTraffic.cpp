/*
 * Flies the two virtual aircraft that share the airport's pattern. StartTraffic gives each a model
 * and a leg that differ from the other's; MoveTraffic then steers, moves and banks them, while
 * UpdateVirtualPilot passes one on to its next leg once its target is near enough. Leg, position,
 * destination and distance sit in gAtc.traffic, altitude and attitude in the VirtualPilot. Steer
 * refreshes the distance, so MoveTraffic has to run between two leg changes. Shapes are added and
 * moved only while gAtc.seeVP is set.
 */
#include "atc/PatternTraffic.h"

#include <array>
#include <cmath>

#include "atc/AirportData.h"
#include "atc/AtcContext.h"
#include "atc/AtcVoice.h"
#include "navigation/NavRadios.h"
#include "platform/kernel/System.h"

using atc::gAtc;

const TrafficModel VirtualPilot::kTrafficModels[kModels] = {{"172r", 3.8787880f, 0},
                                                            {"172r", 4.6545453f, 2},
                                                            {"172r", 4.6545453f, 0},
                                                            {"172r", 4.6545453f, 1},
                                                            {"172r", 5.4303031f, 4}};

VirtualPilot gVirtualPilots[2] = {VirtualPilot(0), VirtualPilot(1)};

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadian = 57.29578;

TrafficPerformance Row(int row) {
  TrafficPerformance p{};
  p.step = 17.468912f;
  p.turnRate = row == 3 ? 0.8333333f : 0.5f;
  p.turnDistance = row == 3 ? 1201.0739f : 2001.7897f;
  p.bankRate = 1.6666666f;
  p.maxBank = 30.0f;
  const double climb = row == 4 ? 10.0 : 7.0;
  // 775.7576 is 1000 / 1.2890625, that is 1000 ft in the units of the ground position. The result
  // is the ground run of a 1000 ft climb: about 6318 units at 7 degrees, 4400 at 10.
  p.climbDistance = static_cast<float>(775.7575757575758 / std::fabs(std::tan(climb * kDegToRad)));
  // Altitude is kept in feet. A step of 17.468912 units is about 22.52 ft, which at 7 degrees
  // gains some 2.74 ft.
  p.climbPerStep = static_cast<float>(std::sin(climb * kDegToRad) * 135.11111111111111 / 6);
  p.climbPitch = static_cast<float>(climb);
  p.descentDistance = static_cast<float>(775.7575757575758 / std::fabs(std::tan(4 * kDegToRad)));
  p.descentPerStep = static_cast<float>(std::sin(4 * kDegToRad) * 135.11111111111111 / 6);
  p.descentPitch = 4.0f;
  return p;
}

const std::array<TrafficPerformance, 5> kPerformance = {Row(0), Row(1), Row(2), Row(3), Row(4)};

double To360(double a) {
  while (a < 0) a += 360.0;
  while (a >= 360.0) a -= 360.0;
  return a;
}

// Turns a difference of headings into the shorter way round: 350 becomes -10.
double To180(double a) {
  while (a > 180.0) a -= 360.0;
  while (a < -180.0) a += 360.0;
  return a;
}

bool Drawn() { return gAtc.seeVP != 0; }

// The heading each leg is flown on: the runway's, the pattern side's, the reciprocal, the
// other side's.
double LegHeading(int leg) {
  // The result may fall outside 0 to 360; Steer wraps it.
  const double h = gAtc.rwyAngle;
  const double side = gAtc.lHand ? h - 90.0 : h + 90.0;
  const double other = gAtc.lHand ? h + 90.0 : h - 90.0;
  switch (leg) {
    case 5:
      return side;
    case 6:
    case 7:
      return h + 180.0;
    case 8:
      return other;
    default:
      return h;
  }
}

const atc::StepTarget& Target(int row) {
  return gAtc.targets[static_cast<size_t>(row < 0 || row >= atc::kStepRows ? 0 : row)];
}

}  // namespace

const TrafficPerformance& VirtualPilot::Performance(int row) {
  return kPerformance[static_cast<size_t>(row < 0 || row > 4 ? 0 : row)];
}

atc::TrafficRecord& VirtualPilot::Record() const {
  return gAtc.traffic[static_cast<size_t>(index_)];
}

const VirtualPilot& VirtualPilot::Other() const { return gVirtualPilots[index_ ^ 1]; }

void VirtualPilot::PickModel() {
  // A draw of 0 to 32767 gives 0 to 5, and the rare 5 is folded back to 0.
  model = atc::Context().Random() / 6553;
  if (model > 4) model = 0;
  while (model == Other().model) model = (model + 1) % kModels;
  if (Drawn()) {
    // The old shape has to go first, because its number is overwritten next and is needed to
    // remove it.
    RemoveArtifact();
    artifact = atc::Context().AddTrafficAircraft(kTrafficModels[model].shape);
  }
}

// Draws one of legs 4 to 8 and moves on while the other pilot holds it. With five legs and two
// pilots the search ends.
void VirtualPilot::PickLeg() {
  atc::TrafficRecord& r = Record();
  int leg = atc::Context().Random() / 8191 + 4;
  if (leg > 8) leg = 4;
  while (leg == Other().Record().vpPos) leg = leg == 8 ? 4 : leg + 1;
  r.vpPos = static_cast<int16_t>(leg);
  Place();
  altitude = static_cast<float>(gAtc.patAlt);
  r.vpCom = 0;
  r.vpActive = 1;
}

void VirtualPilot::PlaceOn(const int (&legs)[5]) {
  int i = atc::Context().Random() / 8191;
  if (i > 4) i = 4;
  while (legs[i] == Other().Record().vpPos) i = (i + 1) % 5;
  Record().vpPos = static_cast<int16_t>(legs[i]);
  Place();
  altitude = static_cast<float>(gAtc.patAlt);
}

void VirtualPilot::PlaceOnDepartureLegs() {
  static const int kLegs[5] = {4, 5, 6, 7, 8};
  PlaceOn(kLegs);
}

// Start position 6 keeps the traffic off legs 6 and 7, position 8 off leg 8, and other positions
// off legs 3 and 9.
void VirtualPilot::PlaceForStart(int startPos) {
  static const int kDownwind[5] = {3, 4, 5, 8, 9};
  static const int kBase[5] = {4, 5, 6, 7, 9};
  static const int kOther[5] = {4, 5, 6, 7, 8};
  PlaceOn(startPos == 6 ? kDownwind : startPos == 8 ? kBase : kOther);
}

// Sets the aircraft at the start of its leg, already on the heading Steer wants, so that it does
// not begin with a turn. Leg 9 leads back to 3.
void VirtualPilot::Place() {
  atc::TrafficRecord& r = Record();
  const atc::StepTarget& at = Target(r.vpPos);
  r.vpPLocX = static_cast<int32_t>(at.x);
  r.vpPLocY = static_cast<int32_t>(at.z);
  const atc::StepTarget& to = Target(r.vpPos == 9 ? 3 : r.vpPos + 1);
  r.vpDestX = static_cast<int32_t>(to.x);
  r.vpDestY = static_cast<int32_t>(to.z);
  Steer();
  heading = static_cast<float>(r.vpAngle);
}

void VirtualPilot::Steer() {
  atc::TrafficRecord& r = Record();
  const int32_t delta[2] = {r.vpPLocX - r.vpDestX, r.vpPLocY - r.vpDestY};
  const double dx = delta[0], dz = delta[1];
  r.vpD2D = static_cast<int32_t>(std::sqrt(dx * dx + dz * dz));
  // The delta runs from the destination to the aircraft, so half a circle is added to face the
  // destination.
  double b = gNavRadios.BearingFromDelta(delta) / 182.0 + 180.0;
  if (b > 360.0) b -= 360.0;
  const double leg = To360(LegHeading(r.vpPos));
  // Steers past the bearing to regain the leg's line: with a leg of 90 and a bearing of 93, c is
  // -24 and the angle becomes 117. The cap keeps the cut to 45 degrees.
  double c = To180(leg - b) * 8.0;
  if (c > 45.0) c = 45.0;
  if (c < -45.0) c = -45.0;
  r.vpAngle = To360(b - c);
}

void VirtualPilot::Start() {
  PickModel();
  Record().vpVoice = 0;
  PickLeg();
  UpdateAttitude();
}

// Changes the model while leg, position and altitude stay as they are.
void VirtualPilot::Reset() {
  PickModel();
  UpdateAttitude();
}

void VirtualPilot::Advance() {
  atc::TrafficRecord& r = Record();
  const TrafficPerformance& p = Perf();
  Steer();
  double x, z;
  // Moves along the heading being flown, not the wanted vpAngle, so that leg changes come out as
  // curves. The distance used below was measured before this move.
  atc::OffsetByHeading(r.vpPLocX, r.vpPLocY, heading, p.step, &x, &z);
  r.vpPLocX = static_cast<int32_t>(x);
  r.vpPLocY = static_cast<int32_t>(z);
  const double d = static_cast<double>(r.vpD2D);
  if (vertical == kLevel && r.vpPos == 3 && d < p.climbDistance) vertical = kClimbing;
  if (vertical == kLevel && r.vpPos == 9 && d < p.descentDistance) vertical = kDescending;
  if (vertical == kClimbing) {
    if (altitude < gAtc.patAlt) {
      altitude += p.climbPerStep;
    }
    // Tested again after the step, so an overshoot is cut to the exact altitude and the aircraft
    // levels off in the same call.
    if (altitude >= gAtc.patAlt) {
      altitude = static_cast<float>(gAtc.patAlt);
      vertical = kLevel;
    }
  } else if (vertical == kDescending) {
    if (altitude > gAtc.RwyElev) {
      altitude -= p.descentPerStep;
    }
    if (altitude <= gAtc.RwyElev) {
      altitude = static_cast<float>(gAtc.RwyElev);
      vertical = kLevel;
    }
  }
  UpdateAttitude();
}

void VirtualPilot::UpdateAttitude() {
  const atc::TrafficRecord& r = Record();
  const TrafficPerformance& p = Perf();
  const double d = r.vpAngle - heading;
  if (std::fabs(d) > p.turnRate) {
    // Picks the shorter way round: on heading 350 with 10 wanted, d is -340 and the turn is to the
    // right.
    const bool right = (d >= 0 && d <= 180.0) || d < -180.0;
    if (right) {
      heading += p.turnRate;
      if (bank < p.maxBank) bank += p.bankRate;
    } else {
      heading -= p.turnRate;
      if (bank > -p.maxBank) bank -= p.bankRate;
    }
    heading = static_cast<float>(To360(heading));
  } else {
    heading = static_cast<float>(r.vpAngle);
    // A remainder smaller than one step is set to 0; otherwise the bank would keep swinging from
    // side to side.
    if (std::fabs(bank) < p.bankRate) {
      bank = 0;
    } else {
      bank += bank > 0 ? -p.bankRate : p.bankRate;
    }
  }
  const float target = vertical == kClimbing     ? p.climbPitch
                       : vertical == kDescending ? p.descentPitch
                                                 : 0.0f;
  if (std::fabs(pitch - target) > 1.0f) {
    pitch += pitch < target ? 1.0f : -1.0f;
  } else {
    pitch = target;
  }
  if (Drawn() && artifact >= 0)
    atc::Context().MoveTrafficAircraft(artifact, r.vpPLocX, r.vpPLocY,
                                       altitude / 1.2890625 + kTrafficModels[model].heightOffset,
                                       pitch / kRadian, bank / kRadian, -heading / kRadian);
}

void VirtualPilot::RemoveArtifact() {
  if (artifact >= 0) atc::Context().RemoveTrafficAircraft(artifact);
  // -1 marks that there is no shape, so a second call does nothing.
  artifact = -1;
}

namespace atc {

void StartTraffic() {
  // The second record's model and leg are chosen against the first one's.
  gVirtualPilots[1].model = -1;
  // 0 is not among the legs drawn, so an old leg cannot restrict the first pilot's choice.
  gAtc.traffic[1].vpPos = 0;
  for (VirtualPilot& v : gVirtualPilots) v.Start();
}

void MoveTraffic() {
  for (VirtualPilot& v : gVirtualPilots) v.Advance();
}

void ResetTraffic() {
  for (VirtualPilot& v : gVirtualPilots) v.Reset();
}

void UpdateVirtualPilot(int index) {
  VirtualPilot& v = gVirtualPilots[index & 1];
  TrafficRecord& r = v.Record();
  const TrafficPerformance& p = v.Perf();
  struct Transition {
    int16_t leg;
    double below;
    int16_t next, call;
    int row;
    bool spoken;
  };
  // Distances are to the leg's target: with a 7 degree climb, leg 3 ends about 4739 units out,
  // 0.75 of 6318. The last number is the row of the next destination.
  const Transition table[] = {
      {3, p.climbDistance * 0.75, 10, 16, 5, true}, {10, 512, 4, 7, 6, false},
      {4, p.turnDistance, 5, 10, 6, false},         {5, p.turnDistance, 6, 11, 8, true},
      {6, p.turnDistance, 8, 12, 9, true},          {8, p.turnDistance, 9, 0, 3, true},
      {9, p.descentDistance * 0.25, 3, 13, 4, true}};
  for (const Transition& t : table) {
    if (r.vpPos != t.leg || !(r.vpD2D < t.below)) continue;
    r.vpPos = t.next;
    r.vpCom = t.call;
    const StepTarget& to = gAtc.targets[static_cast<size_t>(t.row)];
    r.vpDestX = static_cast<int32_t>(to.x);
    r.vpDestY = static_cast<int32_t>(to.z);
    if (t.spoken && gAtc.towerTuned) {
      plat::DebugPrintf("ATC: traffic %d calls leg %d\n", index & 1, r.vpPos);
      gAtcVoice.SpeakTrafficCall(r, v.model);
    }
    // One change a call: vpD2D still measures the old target, and the row for leg 5 would at once
    // match the distance that ended leg 4.
    break;
  }
}

}  // namespace atc
