/*
 * Flies the aircraft by one lateral and one vertical mode. Commands only change modes and goals;
 * Step then acts on them, the lateral half writing aileron and rudder and the vertical half moving
 * the trim toward a pitch goal. The lateral half runs first because tracking an approach can arm
 * the glideslope, which the vertical half then handles in the same step. AutopilotControl holds
 * the one instance and forwards calls to it, doing nothing or returning false or zero while there
 * is none.
 */
#include "aircraft/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "aircraft/Aircraft.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "foundation/FormatString.h"
#include "platform/kernel/System.h"

// The vertical modes act only while this is exactly 1. It starts at 0, so until it is set a
// vertical mode can be selected without moving the trim.
int16_t gAutopilotPitchEnabled = 0;

namespace {

constexpr char kSection[] = "Aircraft";
// Masks for the nav1Bits of the navigation outputs.
constexpr uint8_t kNearStationHold = 0x02, kLocalizer = 0x08, kGlideslopeValid = 0x10;
constexpr int16_t kPitchStep = 18;
// Bounds the goals that altitude hold computes; the pitch commands step without it.
constexpr int16_t kPitchGoalLimit = 900;

FlightModelState& Fm() { return gFlightModelState; }
const NavOutputs& Nav1() { return svc::Navigation().GetNavOutputs(); }
// Keeps the low 16 bits, so an angle wraps at a full turn of 65536: 40000 becomes -25536, the same
// direction.
int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// The only owner; a pointer from Get is dead after Destroy or another Create.
std::unique_ptr<Autopilot> gAutopilot;
AutopilotControl::IndicatorHook gGlideslopeArmedHook = nullptr;

}  // namespace

// ---- Commands ----

uint32_t Autopilot::CurrentAltitudeValue() {
  // Altitudes here are counted in units of 256 position steps, so a sum of 25600 gives 100. Goals
  // and errors use the same unit.
  return static_cast<uint32_t>(Fm().FMPosY + svc::Scenery().GetTerrainOffset()) >> 8;
}

void Autopilot::EngageFirst() {
  // From off this captures the present pitch and levels the wings; the calling command then
  // overrides the modes it cares about.
  if (!IsEngaged()) EngagePitchHold();
}

void Autopilot::Disengage() { headingMode_ = altitudeMode_ = kAltitudeOff; }

void Autopilot::EngagePitchHold() {
  altitudeMode_ = kPitchHold;
  headingMode_ = kWingLeveller;
  // Taking the current pitch as the goal avoids a jump in trim at the moment of engaging.
  pitchGoal_ = static_cast<int16_t>(Fm().FMPitch);
}

void Autopilot::Engage() {
  EngageFirst();
  headingMode_ = kWingLeveller;
  // An altitude hold already flying survives; any other vertical mode becomes pitch hold at the
  // current attitude.
  if (altitudeMode_ != kAltitudeHold) {
    altitudeMode_ = kPitchHold;
    pitchGoal_ = static_cast<int16_t>(Fm().FMPitch);
  }
}

void Autopilot::SelectHeading() {
  EngageFirst();
  headingMode_ = kHeadingBug;
  // Only altitude hold is kept. Selected from off, this also cancels the pitch hold that
  // EngageFirst has just started, leaving the autopilot lateral only.
  if (altitudeMode_ != kAltitudeHold) altitudeMode_ = kAltitudeOff;
}

void Autopilot::SelectNav() {
  EngageFirst();
  headingMode_ = kNavTrack;
  backCourse_ = 0;
  if (altitudeMode_ != kAltitudeHold) altitudeMode_ = kAltitudeOff;
}

void Autopilot::SelectApproachCourse(uint8_t backCourse) {
  EngageFirst();
  headingMode_ = kApproach;
  backCourse_ = backCourse;
  // Altitude hold and pitch hold carry on into the approach. Any other mode, a captured glideslope
  // included, goes back to pitch hold, and TrackNav arms the glideslope again once the needle is
  // near the centre.
  if (altitudeMode_ != kAltitudeHold && altitudeMode_ != kPitchHold) {
    altitudeMode_ = kPitchHold;
    altitudeGoal_ = CurrentAltitudeValue();
    pitchGoal_ = static_cast<int16_t>(Fm().FMPitch);
  }
}

void Autopilot::SelectApproach() { SelectApproachCourse(0); }
void Autopilot::SelectBackCourse() { SelectApproachCourse(1); }

void Autopilot::EngageAltitudeHold() {
  EngageFirst();
  // A captured glideslope is not given up for altitude hold.
  if (altitudeMode_ == kGlideslopeCaptured) return;
  altitudeMode_ = kAltitudeHold;
  // The stored errors were measured against the former goal and would distort the mean for the new
  // one.
  ResetAverages();
  // The goal leads the climb or descent by a tenth of its rate, so the level-off is smooth.
  const double feetPerMinute = (Fm().FMVVel >> 4) * 3.2808 / 60.0;
  // The two 3.2808 factors cancel, leaving the shifted speed divided by 600: FMVVel of 16000 gives
  // 1000, then 1.67, cut to 1 unit. In a descent the negative lead wraps as unsigned, and the
  // addition still lowers the goal.
  altitudeGoal_ =
      CurrentAltitudeValue() + static_cast<uint32_t>(Trunc(feetPerMinute * 0.1 / 3.2808));
  // Heading, navigation and approach modes keep steering, but a plain wing leveller is switched
  // off. Altitude hold selected from off therefore runs with no lateral mode.
  if (headingMode_ == kWingLeveller) headingMode_ = kHeadingOff;
}

void Autopilot::ReleaseAltitude() {
  // The lateral mode decides what replaces the altitude mode: pitch hold where nothing steers or
  // on an approach, no vertical mode under the heading bug or navigation.
  switch (headingMode_) {
    case kHeadingOff:
    case kWingLeveller:
      EngagePitchHold();
      break;
    case kHeadingBug:
    case kNavTrack:
      altitudeMode_ = kAltitudeOff;
      break;
    case kApproach:
      altitudeMode_ = kPitchHold;
      pitchGoal_ = static_cast<int16_t>(Fm().FMPitch);
      break;
    default:
      break;
  }
}

void Autopilot::DecreasePitchGoal() {
  // Confined to pitch hold, because altitude hold and the glideslope work out the goal themselves.
  if (IsEngaged() && altitudeMode_ == kPitchHold) pitchGoal_ = Wrap16(pitchGoal_ - kPitchStep);
}

void Autopilot::IncreasePitchGoal() {
  if (IsEngaged() && altitudeMode_ == kPitchHold) pitchGoal_ = Wrap16(pitchGoal_ + kPitchStep);
}

// Ring, sum, index and count must be cleared together: the sum has to equal the ring's contents,
// since AltitudeHold subtracts each old entry from it.
void Autopilot::ResetAverages() {
  std::fill(std::begin(errorRing_), std::end(errorRing_), 0);
  errorSum_ = 0;
  errorIndex_ = errorCount_ = 0;
}

// ---- Saved flights ----

bool Autopilot::Load(const SettingsFile& file) {
  altitudeMode_ = file.GetInt(kSection, "apAltitudeMode", 0);
  headingMode_ = file.GetInt(kSection, "apHeadingMode", 0);
  backCourse_ = file.GetInt(kSection, "apBackCourse", 0) != 0 ? 1 : 0;
  pitchGoal_ = Wrap16(file.GetInt(kSection, "apPitchGoal", 0));
  altitudeGoal_ = static_cast<uint32_t>(file.GetInt(kSection, "apAltitudeGoal", 0));
  headingGoal_ = Wrap16(file.GetInt(kSection, "apHeadingGoal", 0));
  headingBug_ = static_cast<uint16_t>(file.GetInt(kSection, "apHeadingBug", 0));
  // Gain and bias belong to the aircraft and are not in the saved flight, so they are fetched from
  // it again.
  altitudeGain_ = Aircraft::GetAltitudeGain();
  altitudeBias_ = Aircraft::GetAltitudeBias();
  return true;
}

bool Autopilot::Save(const SettingsFile& file) const {
  bool ok = file.PutInt(kSection, "apAltitudeMode", altitudeMode_);
  // The call stands before ok so that the remaining values are still written after one fails.
  ok = file.PutInt(kSection, "apHeadingMode", headingMode_) && ok;
  ok = file.PutInt(kSection, "apBackCourse", backCourse_) && ok;
  ok = file.PutInt(kSection, "apPitchGoal", pitchGoal_) && ok;
  ok = file.PutInt(kSection, "apAltitudeGoal", static_cast<int32_t>(altitudeGoal_)) && ok;
  ok = file.PutInt(kSection, "apHeadingGoal", headingGoal_) && ok;
  return file.PutInt(kSection, "apHeadingBug", headingBug_) && ok;
}

std::string Autopilot::Describe() const {
  const auto degrees = [](int32_t angle) {
    // The unsigned cast brings negative angles into 0 to 359: -16384 becomes 49152 and prints as
    // 270.
    return static_cast<int>(static_cast<uint16_t>(angle) * 360L / 65536);
  };
  return FormatString(
      "heading mode=%d altitude mode=%d heading=%d goal=%d bug=%d nav1 tofrom=%d nav1 deviation=%d",
      headingMode_, altitudeMode_, degrees(Fm().FMHead), degrees(headingGoal_),
      degrees(headingBug_), Nav1().nav1ToFrom, Nav1().nav1Deviation);
}

// ---- The step ----

void Autopilot::Step() {
  // While FMOTG is 1 neither the surfaces nor the trim are touched, though the modes stay
  // selected.
  if (Fm().FMOTG == 1) return;
  UpdateLateralMode();
  UpdateVerticalMode();
}

void Autopilot::UpdateLateralMode() {
  switch (headingMode_) {
    case kWingLeveller:
      WingLeveller();
      break;
    case kHeadingBug:
      HoldBugHeading();
      break;
    case kNavTrack:
    case kApproach:
      TrackNav();
      break;
    default:
      break;
  }
}

void Autopilot::WingLeveller() {
  FlightModelState& fm = Fm();
  // With 182 units to a degree, a bank within about half a degree counts as level and both
  // surfaces are centred.
  if (gBankGoal >= -91 && gBankGoal <= 91) {
    fm.FMAil = fm.FMRud = 0;
    return;
  }
  // Outside the level band the product always exceeds 64 (92 gives 103), so each step moves the
  // surfaces by a full 64. From neutral the limit of 640 is reached in ten steps.
  const int32_t a = std::clamp(Trunc(gBankGoal * 1.125), -64, 64);
  fm.FMAil = fm.FMRud = static_cast<int16_t>(std::clamp(a + fm.FMAil, -640, 640));
}

void Autopilot::HoldBugHeading() {
  // Recomputed each step, so turning the bug takes effect at once; the correction brings it into
  // the same reference as FMHead.
  headingGoal_ = Wrap16(int32_t{Nav1().magneticCorrection} + headingBug_);
  HeadingLoop();
}

// The wrapped error picks the shorter turn: from 10 degrees to a goal of 350 it is -20, not 340.
void Autopilot::HeadingLoop() {
  // Bank toward the goal up to 30 degrees, easing off as the error closes; the aileron
  // chases that bank and the rudder follows the aileron.
  const int32_t e = Wrap16(int32_t{headingGoal_} - Fm().FMHead);
  // An error of 1820, ten degrees, gives 0.632 of 5460, or 3451: about 19 degrees of bank.
  int32_t bankTarget = Trunc((1.0 - std::exp(-0.1 * std::abs(e) / 182.0)) * 5460.0);
  // Bank has the opposite sign to the heading error.
  if (e > 0) bankTarget = -bankTarget;
  const int32_t gap = std::abs(bankTarget - gBankGoal);
  // The same easing limits the surfaces to 1024; a bank gap of 1820 gives 973.
  int32_t c = Trunc((1.0 - std::exp(-0.3 * gap / 182.0)) * 1024.0);
  if (bankTarget >= gBankGoal) c = -c;
  Fm().FMAil = Fm().FMRud = static_cast<int16_t>(c);
}

void Autopilot::TrackNav() {
  const NavOutputs& nav = Nav1();
  // With this combined value at zero there is no fresh course to derive, so the last heading goal
  // is held.
  if (nav.ToFromAndDeviation() == 0) {
    HeadingLoop();
    return;
  }
  int32_t d = nav.nav1Deviation;
  // Subtracting 1 more keeps the mirrored needle within 8 bits: -128 becomes 127, and 5 becomes
  // -6.
  if (backCourse_) d = static_cast<int8_t>(-d - 1);
  if (std::abs(d) > 1) {
    const bool localizer = (nav.nav1Bits & kLocalizer) != 0;
    // A back course is flown the opposite way, hence the half turn of 32768. Other stations use
    // the selected course as it is.
    const int32_t course =
        localizer ? nav.localizerCourse + (backCourse_ ? 32768 : 0) : nav.obs1Angle;
    const int32_t nearLimit = localizer ? 16 : 0;
    const int32_t distance = nav.DistanceWord();
    if (distance < nearLimit) {
      d /= 2;
      // Close to the station the needle swings wildly; hold the first deviation seen there.
      if (!(nav.nav1Bits & kNearStationHold)) {
        // Zero means nothing is held, so the next pass close to a station captures afresh.
        frozenDeviation_ = 0;
      } else if (distance < 7) {
        if (frozenDeviation_ == 0) frozenDeviation_ = static_cast<int8_t>(d);
        if (frozenDeviation_ != 0) d = frozenDeviation_;
      }
    }
    // Past 22 the needle counts as fully deflected. The intercept is 42 units per step of
    // deviation, so 10 turns 420 units, about 2 degrees, off the course, and 127 turns 5334, about
    // 29.
    if (d > 22) d = 127;
    if (d < -22) d = -127;
    const int16_t intercept = Wrap16(course + 42 * d);
    int32_t goal =
        intercept + Trunc(WindCorrection(intercept * 3.14159 / 32768.0) * 10430.387160641587);
    if (!localizer) goal += nav.magneticCorrection;
    headingGoal_ = Wrap16(goal);
    HeadingLoop();
  }
  // Runs even when the needle is too near centre for a new heading. It replaces altitude hold as
  // well as pitch hold, and the hook is called on every step until capture, so it must tolerate
  // repeats.
  if (headingMode_ == kApproach && std::abs(d) < 10 && altitudeMode_ != kGlideslopeCaptured) {
    altitudeMode_ = kGlideslopeArmed;
    AutopilotControl::OnGlideslopeArmed();
  }
}

double Autopilot::WindCorrection(double course) {
  // Needed as a separate case: the added 0.5 terms would otherwise yield a small correction in
  // still air.
  if (gWindDriftX == 0 && gWindDriftZ == 0) return 0.0;
  const double wx = ((gWindDriftX / 100.584) * 1.2890625 + 0.5) * 0.5921052631578947;
  const double wz = ((gWindDriftZ / 100.584) * 1.2890625 + 0.5) * 0.5921052631578947;
  const double s = Fm().FMTAVel / 32768.0;
  // The difference, in radians, between the course and the track that results once drift is added.
  // It can be a full turn off, which the caller's Wrap16 removes.
  return course - std::atan2(std::sin(course) * s + wx, std::cos(course) * s + wz);
}

void Autopilot::UpdateVerticalMode() {
  if (gAutopilotPitchEnabled != 1) return;
  switch (altitudeMode_) {
    case kAltitudeHold:
      AltitudeHold();
      break;
    case kPitchHold:
      PitchLoop();
      break;
    case kGlideslopeArmed:
    case kGlideslopeCaptured:
      Glideslope();
      break;
    default:
      break;
  }
}

void Autopilot::PitchLoop() {
  const int32_t g = gPitchGoal;
  // Looks ten steps ahead at the present rate: 98 followed by 100 predicts 120. This damps the
  // trim before the goal is passed.
  const int32_t predicted = Trunc(g + (g - previousPitchGoal_) * 10.0);
  previousPitchGoal_ = g;
  const double err = static_cast<double>(predicted) - pitchGoal_;
  // The error is squared with its sign kept, then limited: 0 gives no trim, 1 gives 2, and 2 or
  // more gives 6 per step.
  const int32_t v = static_cast<int32_t>(std::clamp(err * std::abs(err) * 2.0, -6.0, 6.0));
  if (v > 0)
    FlightControls::TrimUpBy(static_cast<int16_t>(v));
  else
    FlightControls::TrimDownBy(static_cast<int16_t>(-v));
}

void Autopilot::AltitudeHold() {
  // The unsigned difference read as signed is positive above the goal and negative below it.
  const int32_t err = static_cast<int32_t>(CurrentAltitudeValue() - altitudeGoal_);
  // The oldest error leaves the sum before its slot is overwritten, so the mean needs no pass over
  // the ring. Unfilled slots hold 0 and subtract nothing.
  errorSum_ += int64_t{err} - errorRing_[errorIndex_];
  errorRing_[errorIndex_] = err;
  errorIndex_ = (errorIndex_ + 1) % kRingSize;
  errorCount_ = std::min(errorCount_ + 1, kRingSize);
  int32_t goal = pitchGoal_;
  // Near the goal the pitch goal creeps by 1 according to whether the error is above or below its
  // recent mean. The count was raised just before, so the division never meets zero.
  if (std::abs(err) <= 3) {
    const int64_t mean = errorSum_ / errorCount_;
    if (err > mean) ++goal;
    if (err < mean) --goal;
  } else {
    const int32_t bias = Trunc(altitudeBias_);
    // Farther away the goal is proportional, with the bias taking the error's sign: at gain 1 and
    // bias 20, an error of 5 gives 70 and -5 gives -70.
    goal = Trunc(err * 10.0 * altitudeGain_) + (err >= 1 ? bias : -bias);
  }
  pitchGoal_ = static_cast<int16_t>(std::clamp<int32_t>(goal, -kPitchGoalLimit, kPitchGoalLimit));
  PitchLoop();
}

void Autopilot::Glideslope() {
  const NavOutputs& nav = Nav1();
  const int32_t g = nav.glideslopeDeviation;
  // The value -128 is treated as no glideslope reading, so a capture falls back to armed.
  if (g == -128) {
    if (altitudeMode_ == kGlideslopeCaptured) altitudeMode_ = kGlideslopeArmed;
  } else if (nav.nav1Bits & kGlideslopeValid) {
    // Capture needs the localizer needle off both end stops; once captured, a needle at the stop
    // does not release it.
    if (nav.nav1Deviation != 127 && nav.nav1Deviation != -127) altitudeMode_ = kGlideslopeCaptured;
  } else if (altitudeMode_ == kGlideslopeCaptured) {
    altitudeMode_ = kGlideslopeArmed;
  }
  pitchGoal_ = static_cast<int16_t>(g >= 0 ? g * 16 + 455 : g * 8 + 637);
  PitchLoop();
}

// ---- The world's holder ----

void AutopilotControl::Create() { gAutopilot = std::make_unique<Autopilot>(); }
void AutopilotControl::Destroy() { gAutopilot.reset(); }
Autopilot* AutopilotControl::Get() { return gAutopilot.get(); }

void AutopilotControl::Step() {
  if (gAutopilot) gAutopilot->Step();
}
// False also when there is no autopilot to load into.
bool AutopilotControl::Load(const SettingsFile& file) {
  return gAutopilot && gAutopilot->Load(file);
}
bool AutopilotControl::Save(const SettingsFile& file) {
  return gAutopilot && gAutopilot->Save(file);
}
bool AutopilotControl::IsEngaged() { return gAutopilot && gAutopilot->IsEngaged(); }
bool AutopilotControl::IsPitchEngaged() { return gAutopilot && gAutopilot->IsPitchEngaged(); }
bool AutopilotControl::IsGlideslopeMode() { return gAutopilot && gAutopilot->IsGlideslopeMode(); }
int16_t AutopilotControl::GetPitchGoal() {
  return gAutopilot ? gAutopilot->GetPitchGoal() : int16_t{0};
}

namespace {
// Lets the commands below be called at any time; without an autopilot the call is dropped.
template <typename F>
void Forward(F f) {
  if (gAutopilot) f(*gAutopilot);
}
}  // namespace

void AutopilotControl::SetAltitudeGain(double gain) {
  Forward([=](Autopilot& a) { a.SetAltitudeGain(gain); });
}
void AutopilotControl::SetAltitudeBias(double bias) {
  Forward([=](Autopilot& a) { a.SetAltitudeBias(bias); });
}
void AutopilotControl::Disengage() {
  Forward([](Autopilot& a) { a.Disengage(); });
}
void AutopilotControl::EngagePitchHold() {
  Forward([](Autopilot& a) { a.EngagePitchHold(); });
}
void AutopilotControl::ReleaseAltitude() {
  Forward([](Autopilot& a) { a.ReleaseAltitude(); });
}
void AutopilotControl::Engage() {
  Forward([](Autopilot& a) { a.Engage(); });
}
void AutopilotControl::SelectHeading() {
  Forward([](Autopilot& a) {
    // Written before the command runs, so the line shows the modes being replaced.
    plat::DebugPrintf("AutopilotControl::SelectHeading: %s\n", a.Describe().c_str());
    a.SelectHeading();
  });
}
void AutopilotControl::EngageAltitudeHold() {
  Forward([](Autopilot& a) { a.EngageAltitudeHold(); });
}
void AutopilotControl::SelectApproach() {
  Forward([](Autopilot& a) {
    plat::DebugPrintf("AutopilotControl::SelectApproach: %s\n", a.Describe().c_str());
    a.SelectApproach();
  });
}
void AutopilotControl::SelectBackCourse() {
  Forward([](Autopilot& a) {
    plat::DebugPrintf("AutopilotControl::SelectBackCourse: %s\n", a.Describe().c_str());
    a.SelectBackCourse();
  });
}
void AutopilotControl::SelectNav() {
  Forward([](Autopilot& a) {
    plat::DebugPrintf("AutopilotControl::SelectNav: %s\n", a.Describe().c_str());
    a.SelectNav();
  });
}
void AutopilotControl::SetHeadingBug(uint16_t value) {
  Forward([=](Autopilot& a) { a.SetHeadingBug(value); });
}
void AutopilotControl::DecreasePitchGoal() {
  Forward([](Autopilot& a) { a.DecreasePitchGoal(); });
}
void AutopilotControl::IncreasePitchGoal() {
  Forward([](Autopilot& a) { a.IncreasePitchGoal(); });
}

// Passing null removes the hook; a new one replaces the former.
void AutopilotControl::SetGlideslopeArmedHook(IndicatorHook hook) { gGlideslopeArmedHook = hook; }
void AutopilotControl::OnGlideslopeArmed() {
  if (gGlideslopeArmedHook) gGlideslopeArmedHook();
}
