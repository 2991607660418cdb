/*
 * Adds the six rates of one file-wide state to the flight model's pose, once per Update while slew
 * is active. The keys step the rates by name through RunAction and the joystick sets five of them
 * directly; a rate lasts from tick to tick until changed, so a single key press starts a lasting
 * motion. Update works on a copy of the pose in a fixed order: attitude, then height and position,
 * then the ground and ceiling limits, then one write back. Angles are 16-bit, 65536 to the full
 * turn, and wrap around.
 */
#include "app/input/Slew.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "app/World.h"
#include "app/services/FlightInputServices.h"
#include "app/services/ServiceLog.h"

namespace {

struct SlewState {
  bool active = false;
  bool showText = true;
  // Only stored here: Update does not read it, so it takes effect through callers of
  // IsJoystickAltMode.
  bool joystickAltMode = false;
  SlewRates rates;
};
SlewState gSlew;

// Each limit is 32767 less its step (32767 - 64 = 32703, 32767 - 32 = 32735), so a step taken at
// the limit ends exactly at 32767. Change a step and its limit together, or the 16-bit rate can
// overflow.
constexpr int kBigStep = 64;
constexpr int kBigLimit = 32703;
constexpr int kSmallStep = 32;
constexpr int kSmallLimit = 32735;
constexpr int32_t kCeiling = 3511296;
constexpr int kDirectLimit = 32767;

void StepUp(int16_t& rate, int step, int limit) {
  if (rate <= limit) rate = static_cast<int16_t>(rate + step);
}
void StepDown(int16_t& rate, int step, int limit) {
  if (rate >= -limit) rate = static_cast<int16_t>(rate - step);
}
// A value out of range is ignored, not clamped, so the rate keeps what it had.
void SetDirect(int16_t& rate, int value) {
  if (value >= -kDirectLimit && value <= kDirectLimit) rate = static_cast<int16_t>(value);
}

// Unsigned arithmetic gives the wrap for either sign: 100 plus -200 becomes 65436.
uint16_t AddAngle(uint16_t angle, int delta) {
  return static_cast<uint16_t>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(delta));
}

int32_t Along(int rate, float angle, float (*f)(float)) {
  return static_cast<int32_t>(static_cast<float>(rate) * f(angle));
}

}  // namespace

bool SlewControl::IsActive() { return gSlew.active; }

void SlewControl::SetActive(int on) {
  gSlew.active = on != 0;
  gSlew.joystickAltMode = false;
  StopMotion();
  svc::NoteStep("SlewControl::SetActive(%d)", gSlew.active ? 1 : 0);
}

void SlewControl::StopMotion() { gSlew.rates = SlewRates{}; }
bool SlewControl::IsTextShown() { return gSlew.showText; }
void SlewControl::ToggleText() { gSlew.showText = !gSlew.showText; }

// Position and rates stay as they are, so a running bank or pitch rate tilts the aircraft again at
// the next Update.
void SlewControl::LevelAttitude() {
  svc::FlightInputService& fm = svc::FlightInput();
  svc::FlightPose pose = fm.GetPose();
  pose.pitch = 0;
  pose.bank = 0;
  // The magnetic heading becomes 0.
  pose.heading = fm.GetMagneticVariation();
  fm.SetPose(pose);
}

void SlewControl::FreezePitch() { gSlew.rates.pitch = 0; }

void SlewControl::MoveUp() { StepUp(gSlew.rates.vertical, kBigStep, kBigLimit); }
void SlewControl::MoveDown() { StepDown(gSlew.rates.vertical, kBigStep, kBigLimit); }
void SlewControl::MoveForwards() { StepUp(gSlew.rates.forward, kBigStep, kBigLimit); }
void SlewControl::MoveBackwards() { StepDown(gSlew.rates.forward, kBigStep, kBigLimit); }
void SlewControl::MoveRight() { StepUp(gSlew.rates.sideways, kBigStep, kBigLimit); }
void SlewControl::MoveLeft() { StepDown(gSlew.rates.sideways, kBigStep, kBigLimit); }
void SlewControl::BankLeft() { StepUp(gSlew.rates.bank, kBigStep, kBigLimit); }
void SlewControl::BankRight() { StepDown(gSlew.rates.bank, kBigStep, kBigLimit); }
// Pitch up is a falling pitch angle.
void SlewControl::PitchUp() { StepDown(gSlew.rates.pitch, kSmallStep, kSmallLimit); }
void SlewControl::PitchDown() { StepUp(gSlew.rates.pitch, kSmallStep, kSmallLimit); }
void SlewControl::YawRight() { StepUp(gSlew.rates.heading, kSmallStep, kSmallLimit); }
void SlewControl::YawLeft() { StepDown(gSlew.rates.heading, kSmallStep, kSmallLimit); }

void SlewControl::SetSidewaysRate(int value) { SetDirect(gSlew.rates.sideways, value); }
void SlewControl::SetForwardRate(int value) { SetDirect(gSlew.rates.forward, value); }
void SlewControl::SetHeadingRate(int value) { SetDirect(gSlew.rates.heading, value); }
void SlewControl::SetPitchRate(int value) { SetDirect(gSlew.rates.pitch, value); }
void SlewControl::SetBankRate(int value) { SetDirect(gSlew.rates.bank, value); }
void SlewControl::SetJoystickAltMode(int on) { gSlew.joystickAltMode = on != 0; }
bool SlewControl::IsJoystickAltMode() { return gSlew.joystickAltMode; }
SlewRates SlewControl::GetRates() { return gSlew.rates; }

void SlewControl::Update() {
  if (!gSlew.active) return;
  svc::FlightInputService& fm = svc::FlightInput();
  svc::FlightPose p = fm.GetPose();
  SlewRates& r = gSlew.rates;
  const int16_t bank = static_cast<int16_t>(p.bank);
  // Beyond a quarter turn (16384) of bank the aircraft is inverted and the pitch rate changes
  // sign, so that a loop carries on after the flip below. From 16370 with a rate of 32, pitch
  // reaches 16402 and flips to 16366; the next step, now inverted, gives 16334. Without the sign
  // change it would go back to the vertical and flip again.
  const bool upright = bank >= -16384 && bank <= 16384;
  p.pitch = AddAngle(p.pitch, upright ? r.pitch : -r.pitch);
  const int16_t pitch = static_cast<int16_t>(p.pitch);
  if (pitch < -16384 || pitch > 16384) {
    // Over the top: out upright on the reverse heading.
    p.pitch = static_cast<uint16_t>(32768 - p.pitch);
    p.bank = AddAngle(p.bank, 32768);
    p.heading = AddAngle(p.heading, 32768);
  }
  p.bank = AddAngle(p.bank, r.bank);
  p.heading = AddAngle(p.heading, r.heading);
  // A frozen world holds height and position but still lets the aircraft turn; the survey is told
  // the vertical rate either way.
  const bool frozen = gWorld.IsFrozen();
  if (!frozen) p.y += r.vertical;
  svc::GridSurvey().AddAltitude(r.vertical);
  // The copy read at the start is out of date once the survey has moved the aircraft, and the
  // SetPose below would undo the placement, hence the second read. Pitch and bank still come from
  // the slew.
  if (svc::GridSurvey().Poll(1) != 0) {
    // The survey placed the aircraft itself: its position, height and heading stand.
    const svc::FlightPose placed = fm.GetPose();
    p.x = placed.x;
    p.z = placed.z;
    p.y = placed.y;
    p.heading = placed.heading;
  } else if (!frozen) {
    // Uses the heading already turned in this step. At heading 0 a forward rate of 64 adds 64 to
    // z, and a sideways rate of 64, taken a quarter turn further, adds 64 to x.
    const float a = static_cast<float>(p.heading) * 2.0f * std::numbers::pi_v<float> / 65536.0f;
    const float side = a + std::numbers::pi_v<float> / 2.0f;
    p.x += Along(r.forward, a, std::sin);
    p.z += Along(r.forward, a, std::cos);
    p.x += Along(r.sideways, side, std::sin);
    p.z += Along(r.sideways, side, std::cos);
  }
  // Both limits also apply to a height set by the survey. They clear the shared vertical rate too:
  // left at -640 on the ground, it would take ten MoveUp steps just to cancel.
  const int32_t ground = fm.GetGroundHeight();
  if (p.y < ground) {
    p.y = ground;
    r.vertical = 0;
  }
  if (p.y > kCeiling) {
    p.y = kCeiling;
    r.vertical = 0;
  }
  fm.WrapToSceneryArea(&p.x, &p.z);
  fm.SetPose(p);
}

// Names match exactly, case included; null gives false.
bool SlewControl::RunAction(const char* name) {
  struct Action {
    const char* name;
    void (*run)();
  };
  static constexpr Action kActions[] = {
      {"SlewMoveUp", MoveUp},
      {"SlewMoveDown", MoveDown},
      {"SlewPitchUp", PitchUp},
      {"SlewPitchDown", PitchDown},
      {"SlewFreezePitch", FreezePitch},
      {"SlewLevel", LevelAttitude},
      {"SlewToggleText", ToggleText},
      {"SlewFreeze", StopMotion},
      {"SlewYawRight", YawRight},
      {"SlewYawLeft", YawLeft},
      {"SlewMoveForwards", MoveForwards},
      {"SlewMoveBackwards", MoveBackwards},
      {"SlewMoveRight", MoveRight},
      {"SlewMoveLeft", MoveLeft},
      {"SlewBankLeft", BankLeft},
      {"SlewBankRight", BankRight},
  };
  if (!name) return false;
  for (const Action& a : kActions) {
    if (std::strcmp(a.name, name) == 0) {
      a.run();
      return true;
    }
  }
  return false;
}
