/*
 * Turns the readings of one game controller into control-surface values, slew rates, throttle
 * lever positions and key codes. OpenDevice settles on a device and LoadSettings derives the
 * ranges, centres and sensitivities the polls use, so both come first. Step then polls while the
 * device is open and active: a stick or rudder position becomes a signed deflection outside the
 * dead zone, then passes through the sensitivity curve to the flight model, or becomes a slew rate
 * while slewing. The last deflections stay in globals, so a stick held still can be told from a
 * moved one while the autopilot flies.
 */
#include "app/input/JoystickInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/input/KeyBindings.h"
#include "app/input/Slew.h"
#include "app/services/AircraftServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/FlightInputServices.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"

int32_t gLastAileronDeflection = 0, gLastElevatorDeflection = 0, gLastRudderDeflection = 0;
int32_t gCurrentAileronDeflection = 0;
bool gJoystickPresent = false;

namespace {

constexpr char kSection[] = "Joysticks";
// These bounds are 0 and 100 percent of the dead-zone setting: 4096 units read as (4096 - 3072) *
// 100 / 5120 = 20 percent.
constexpr int32_t kDeadZoneMin = 3072;
constexpr int32_t kDeadZoneMax = 8192;
constexpr int32_t kDeadZoneSpan = kDeadZoneMax - kDeadZoneMin;
constexpr size_t kMaxNameLength = 64;
constexpr double kAileronGain = 80, kElevatorGain = 64, kElevatorHoldGain = 96, kRudderGain = 112;
// The reading's flags: every value for the open, the four axes, hat and buttons per poll.
constexpr uint32_t kPollFlags = 0xCF;
bool gControlPanelSkipNext = true;

// Clamps before the cast, because converting a double outside the target's range is undefined.
int16_t Saturate(double value) {
  return static_cast<int16_t>(std::clamp(std::trunc(value), -32767.0, 32767.0));
}
int16_t SaturateInt(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32767, 32767));
}

// A slew rate from a deflection: the integer quotient, then scaled by the magnitude.
int SlewRate(int32_t quotient, double m) { return static_cast<int16_t>(std::trunc(quotient * m)); }

}  // namespace

SettingsFile& JoystickIni() {
  static SettingsFile ini("joystick.ini");
  return ini;
}

JoystickInput::~JoystickInput() { Shutdown(); }

void JoystickInput::OpenDevice(plat::Hwnd mainWindow) {
  isOpen_ = 0;
  const uint32_t slots = plat::JoyGetNumDevs();
  const int32_t configured = gSettings.GetInt(kSection, "Device", -1);
  // Index -1 stands for the saved device, which is tried before the slots are scanned from 0. With
  // nothing saved, configured is -1 and that turn is skipped.
  for (int64_t i = -1; slots != 0 && !isOpen_ && i < static_cast<int64_t>(slots); ++i) {
    const int64_t candidate = i == -1 ? configured : i;
    if (candidate < 0) continue;
    deviceId_ = static_cast<uint32_t>(candidate);
    reading_.size = sizeof reading_;
    reading_.flags = plat::kJoyReturnAll;
    if (plat::JoyGetPosEx(deviceId_, &reading_) == plat::kJoyErrNoError &&
        plat::JoyGetDevCaps(deviceId_, &caps_) == plat::kJoyErrNoError)
      isOpen_ = 1;
  }
  if (isOpen_) {
    plat::DebugPrintf("Joystick: %u (%s) opened\n", deviceId_, caps_.name);
    LoadSettings();
    // InitForceFeedback returns at once unless this flag is set, so it has to be set first.
    gJoystickPresent = true;
    InitForceFeedback(mainWindow);
  }
  gSettings.PutInt(kSection, "Device", isOpen_ ? static_cast<int32_t>(deviceId_) : -1);
}

void JoystickInput::LoadSettings() {
  plat::JoyAxisMap map;
  const std::string axisMap = gSettings.GetString(kSection, "AxisMap", "");
  if (!axisMap.empty() && !plat::ParseJoystickAxisMap(axisMap.c_str(), &map))
    svc::NoteStep("[Joysticks] AxisMap is not four axis numbers; the raw order stays");
  plat::SetJoystickAxisMap(map);
  // Read again once the axis map is set, since the ranges and centres below come from this
  // reading.
  plat::JoyGetDevCaps(deviceId_, &caps_);
  LoadButtonMap();
  SaveButtonMap();
  xRange_ = static_cast<int32_t>(caps_.xMax - caps_.xMin);
  xCentre_ = static_cast<int32_t>(caps_.xMin) + xRange_ / 2;
  yRange_ = static_cast<int32_t>(caps_.yMax - caps_.yMin);
  yCentre_ = static_cast<int32_t>(caps_.yMin) + yRange_ / 2;
  rRange_ = static_cast<int32_t>(caps_.rMax - caps_.rMin);
  rCentre_ = static_cast<int32_t>(caps_.rMin) + rRange_ / 2;
  // The throttle wheel loses its top tenth.
  const int32_t zFull = static_cast<int32_t>(caps_.zMax - caps_.zMin);
  const int32_t cut = static_cast<int32_t>(zFull * 0.1);
  // With zMin 0 and zMax 65535 the cut is 6553, so zTop_ and zSpan_ both become 58982 and
  // positions above that mean lever 0.
  zTop_ = static_cast<int32_t>(caps_.zMax) - cut;
  zSpan_ = zFull - cut;
  for (Sensitivity* s : {&elevator_, &rudder_, &aileron_}) {
    const int32_t v = gSettings.GetInt(kSection, s->key, s->defaultValue);
    s->min = static_cast<int16_t>(gSettings.GetInt(kSection, s->minKey, 0));
    s->max = static_cast<int16_t>(gSettings.GetInt(kSection, s->maxKey, s->defaultMax));
    // The setting holds thousandths: 8000 becomes 8. A stored -1 leaves the value as it was.
    if (v != -1) s->value = v / 1000;
  }
  deadZone_ = static_cast<uint32_t>(gSettings.GetInt(kSection, "DZone", 4096));
  // A negative setting turns into a huge unsigned number above, so it ends at this cap too.
  if (deadZone_ > static_cast<uint32_t>(xRange_ / 4))
    deadZone_ = static_cast<uint32_t>(xRange_ / 4);
  svc::FlightInput().SetJoystickHasThrottle(HasThrottleAxis());
  deadZoneMin_ = kDeadZoneMin;
  deadZoneMax_ = kDeadZoneMax;
}

void JoystickInput::LoadButtonMap() {
  const std::string name = GetOemName(deviceId_);
  gJoystickButtonMap.ReadSection(JoystickIni(), name.c_str());
  gJoystickButtonMap.ReadSection(gSettings, name.c_str());
}

void JoystickInput::SaveButtonMap() {
  gJoystickButtonMap.WriteSection(gSettings, GetOemName(deviceId_).c_str());
}

std::string JoystickInput::GetOemName(uint32_t device) {
  plat::JoyCaps caps;
  if (plat::JoyGetDevCaps(device, &caps) != plat::kJoyErrNoError) return "Generic";
  std::string name;
  for (const char* p = caps.name; *p && name.size() < kMaxNameLength; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The name heads a section of the settings file.
    name += (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=' || c == ';') ? '_' : *p;
  }
  // True for an empty name as well as for one made of spaces alone.
  if (name.find_first_not_of(' ') == std::string::npos) {
    char generic[32];
    std::snprintf(generic, sizeof generic, "Generic %u-button", caps.numButtons);
    return generic;
  }
  return name;
}

// Goes back to thousandths before placing the value between its limits: 8 with limits 0 and 16000
// gives 8000 * 100 / 16000 = 50. Equal limits would divide by zero, so a span of 1000 stands in.
int32_t JoystickInput::Percent(const Sensitivity& s) {
  const int32_t v = static_cast<int32_t>(s.value * 1000);
  int32_t span = s.max - s.min;
  if (span == 0) span = 1000;
  return (v - s.min) * 100 / span;
}

void JoystickInput::SetPercent(Sensitivity& s, int32_t percent) {
  const int32_t stored = percent * (s.max - s.min) / 100 + s.min;
  s.value = stored / 1000;
  gSettings.PutInt(kSection, s.key, stored);
}

int32_t JoystickInput::GetAileronSensitivity() const { return Percent(aileron_); }
int32_t JoystickInput::GetElevatorSensitivity() const { return Percent(elevator_); }
int32_t JoystickInput::GetRudderSensitivity() const { return Percent(rudder_); }
void JoystickInput::SetAileronSensitivity(int32_t p) { SetPercent(aileron_, p); }
void JoystickInput::SetElevatorSensitivity(int32_t p) { SetPercent(elevator_, p); }
void JoystickInput::SetRudderSensitivity(int32_t p) { SetPercent(rudder_, p); }

int32_t JoystickInput::GetDeadZone() const {
  return (static_cast<int32_t>(deadZone_) - kDeadZoneMin) * 100 / kDeadZoneSpan;
}

void JoystickInput::SetDeadZone(int32_t percent) {
  // A dead zone wider than a quarter of the range would leave no travel to divide by.
  const int32_t p = std::clamp(percent, 0, 100);
  int32_t zone = p * kDeadZoneSpan / 100 + kDeadZoneMin;
  // Until a device is loaded xRange_ is 0 and the cap would shrink the zone to nothing, so it is
  // skipped.
  if (xRange_ > 0) zone = std::min(zone, xRange_ / 4);
  deadZone_ = static_cast<uint32_t>(zone);
  gSettings.PutInt(kSection, "DZone", zone);
}

void JoystickInput::OpenControlPanel(plat::Hwnd) { gControlPanelSkipNext = false; }

void JoystickInput::Step() {
  if (isOpen_ && isActive_) Poll();
}

// Measures from the edge of the dead zone rather than from the centre, so a control leaves zero
// without a jump. With range 65535, centre 32767 and zone 4096, position 40000 gives d = 40000 -
// 36863 = 3137 and m = 3137 / 28671, about 0.11; inside the zone both are 0. The sums are 64-bit
// because unsigned ones would wrap below the centre.
JoystickInput::Axis JoystickInput::Deflection(uint32_t position, int32_t centre,
                                              int32_t range) const {
  Axis a;
  const int64_t pos = position, c = centre, zone = deadZone_;
  if (pos > c + zone)
    a.d = static_cast<int32_t>(pos - (c + zone));
  else if (pos < c - zone)
    a.d = static_cast<int32_t>(pos - (c - zone));
  // When the zone leaves no travel, m stays 0 and Output returns 0 whatever d is.
  const int64_t divisor = range / 2 - zone;
  a.m = divisor > 0 ? std::abs(static_cast<double>(a.d)) / static_cast<double>(divisor) : 0.0;
  return a;
}

int16_t JoystickInput::Output(const Axis& a, int32_t percent, double k, bool rudder) const {
  // Outside 0..100 the exponent turns negative and the product leaves the control's range.
  const double p = std::clamp(percent, 0, 100);
  const double z = GetDeadZone();
  // The exponent runs from 1.5 at 0 percent to 0.5 at 100. Even at 50 percent, where it is 1, the
  // response is curved, because c is multiplied by a.d as well: half the travel gives a quarter of
  // the full output.
  const double e = (100.0 - p) / 100.0 + 0.5;
  const double c = std::pow(a.m * 100.0, e) * 100.0 / std::pow(100.0, e);
  // A wider dead zone lowers f and so raises the gain, making up for some of the lost travel.
  const double f = ((rudder ? 125.0 : 100.0) - z / 4.0) / 100.0;
  // For the ailerons at 50 percent with a 20 percent dead zone, f is 0.95 and g is 0.75 * 80 * 256
  // / (32768 * 0.95), about 0.493, so a full d of 28672 comes out near 14147.
  const double g = (p + 25.0) / 100.0 * k * 256.0 / (32768.0 * f);
  return Saturate(a.d * g * c / 100.0);
}

void JoystickInput::Poll() {
  reading_.flags = kPollFlags;
  if (plat::JoyGetPosEx(deviceId_, &reading_) != plat::kJoyErrNoError) return;
  // A button bit beyond the device's own count discards the whole reading, axes included. The test
  // against 32 comes first because shifting a 32-bit value by 32 is undefined.
  if (caps_.numButtons < 32 && (reading_.buttons >> caps_.numButtons) != 0) return;
  // Ailerons go before the rudder: PollRudder compares the deflection stored here and, when
  // coordinating, copies the aileron value set here.
  PollAileron();
  PollElevator();
  PollRudder();
  if (HasThrottleAxis()) PollThrottle();
  ApplyForces();
  // Cleared after the axes have used it and before the buttons run, so an alternate mode switched
  // on by a button lasts for the next poll's axes. Clearing it after PollButtons would cancel it
  // unseen.
  SlewControl::SetJoystickAltMode(0);
  PollButtons();
  if (HasPov()) PollHat();
}

void JoystickInput::PollAileron() {
  const Axis a = Deflection(reading_.xPos, xCentre_, xRange_);
  gCurrentAileronDeflection = a.d;
  if (SlewControl::IsActive()) {
    if (SlewControl::IsJoystickAltMode()) {
      SlewControl::SetBankRate(SlewRate(-a.d / 31, a.m));
    } else {
      SlewControl::SetSidewaysRate(SlewRate(a.d, a.m));
      // Stops a bank rate left over from the alternate mode.
      SlewControl::SetBankRate(0);
    }
    return;
  }
  svc::FlightInputService& fm = svc::FlightInput();
  const bool autopilot = fm.IsAutopilotEngaged();
  if (autopilot && a.d == gLastAileronDeflection) return;
  fm.SetAileron(Output(a, GetAileronSensitivity(), kAileronGain, false));
  // Storing 0 under the autopilot lets a moved stick keep overriding it until the stick is back in
  // the dead zone. If 500 was stored and the stick goes to 600, the ailerons are written at each
  // poll while it stays there; at 0 it matches again and the autopilot is left alone.
  gLastAileronDeflection = autopilot ? 0 : a.d;
}

void JoystickInput::PollElevator() {
  const Axis a = Deflection(reading_.yPos, yCentre_, yRange_);
  if (SlewControl::IsActive()) {
    if (SlewControl::IsJoystickAltMode()) {
      SlewControl::SetPitchRate(SlewRate(-a.d / 31, a.m));
    } else {
      SlewControl::SetForwardRate(SlewRate(-a.d, a.m));
      SlewControl::SetPitchRate(0);
    }
    return;
  }
  svc::FlightInputService& fm = svc::FlightInput();
  const int32_t percent = GetElevatorSensitivity();
  // An unchanged stick under the autopilot writes its output directly, with the larger hold gain
  // and without the easing used below.
  if (fm.IsAutopilotEngaged() && a.d == gLastElevatorDeflection) {
    fm.SetElevatorInput(Output(a, percent, kElevatorHoldGain, false));
    gLastElevatorDeflection = a.d;
    return;
  }
  const int16_t t = Output(a, percent, kElevatorGain, false);
  const int16_t input = fm.GetElevatorInput();
  if (fm.IsAutopilotAltitudeModeOn()) {
    const int32_t err = static_cast<int16_t>(fm.GetPitch()) - fm.GetAutopilotPitchGoal();
    int32_t next = input;
    // A pitch more than 1820 off the goal moves the input by 72 per poll, and the stick is ignored
    // until the input passes 528 on that side. Otherwise the input steps by 36 towards the stick's
    // value. With err -2000 and input 100, the next input is 28.
    if (err < -1820 && input > -528)
      next -= 72;
    else if (err > 1820 && input < 528)
      next += 72;
    else if (t < input)
      next -= 36;
    else if (t > input)
      next += 36;
    fm.SetElevatorInput(SaturateInt(next));
    // With 0 stored, the next poll takes the hold branch above only if the stick is in the dead
    // zone.
    gLastElevatorDeflection = 0;
    return;
  }
  // Closes a quarter of the gap per poll: from 0 towards 1000 the input goes 250, 437 and so on.
  // The shift rounds down, so a rise stops up to 3 short while a fall reaches the target.
  fm.SetElevatorInput(SaturateInt(input + ((t - input) >> 2)));
  gLastElevatorDeflection = a.d;
}

void JoystickInput::PollRudder() {
  svc::FlightInputService& fm = svc::FlightInput();
  const bool slewing = SlewControl::IsActive();
  // Tested before the rudder axis is looked for, so coordination also works on a stick without
  // one.
  if (!slewing && gWorld.GetAutoCoordination() && !fm.IsOnGround()) {
    if (!(fm.IsAutopilotEngaged() && gCurrentAileronDeflection == gLastAileronDeflection))
      fm.SetRudder(fm.GetAileron());
    return;
  }
  if (!HasRudderAxis()) return;
  const Axis a = Deflection(reading_.rPos, rCentre_, rRange_);
  if (slewing) {
    SlewControl::SetHeadingRate(SlewRate(a.d / 15, a.m));
  } else if (!(fm.IsAutopilotEngaged() && a.d == gLastRudderDeflection)) {
    int16_t value = Output(a, GetRudderSensitivity(), kRudderGain, true);
    const int type = svc::Aircraft().GetType();
    if (type >= 2 && type <= 4) value = static_cast<int16_t>(value + fm.GetRudderTrim());
    fm.SetRudder(value);
  }
  // Stored even under the autopilot, unlike the ailerons, so there the rudder is written only on
  // polls where its deflection changed.
  gLastRudderDeflection = a.d;
}

void JoystickInput::PollThrottle() {
  svc::CockpitService& panel = svc::Cockpit();
  const int64_t z = reading_.zPos;
  int lever = 0;
  bool applies = true;
  if (z <= zTop_ && zSpan_ > 0) {
    // Low positions mean high throttle, and position 0 in the example range gives 128, which the
    // clamp below brings to 127. With the lever at 64, v = 63.9 is ignored but v = 63.7 moves it
    // to 63.
    const double v = static_cast<double>(zTop_ - z) * 128.0 / zSpan_;
    lever = static_cast<int>(v);
    const int cur = panel.GetPosition(svc::PanelGaugeId::ThrottleLever1);
    // A wheel that hovers at a boundary would make the lever flicker.
    if ((lever > cur && v - cur < 0.2) || (lever < cur && cur - v < 0.2)) applies = false;
  }
  lever = std::clamp(lever, 0, 127);
  if (!applies) return;
  panel.SetPosition(svc::PanelGaugeId::ThrottleLever1, static_cast<int16_t>(lever));
  svc::FlightInput().ApplyThrottle1();
  if (gWorld.AreEnginesLinked()) {
    panel.SetPosition(svc::PanelGaugeId::ThrottleLever2, static_cast<int16_t>(lever));
    panel.ApplyThrottle2();
  }
}

void JoystickInput::PollButtons() {
  // Keeps only buttons that went down since the last poll: 0b0011 followed by 0b0110 leaves
  // 0b0100, which is button 3.
  const uint32_t fresh = reading_.buttons & ~previousButtons_;
  previousButtons_ = reading_.buttons;
  for (uint32_t n = 1; n <= 32; ++n) {
    const uint32_t bit = 1u << (n - 1);
    if (!(fresh & bit)) continue;
    KeyboardDispatch(key::kFirstButton + n);
    // A held button whose binding repeats fires again at the next poll.
    if (GetLastKeyRepeats()) previousButtons_ &= ~bit;
  }
}

void JoystickInput::PollHat() {
  povValue_ = reading_.pov;
  uint32_t modifiers = 0;
  if (plat::GetAsyncKeyState(plat::kVkControl) & 0x8000) modifiers |= key::kCtrl;
  if (plat::GetAsyncKeyState(plat::kVkShift) & 0x8000) modifiers |= key::kShift;
  if (plat::GetAsyncKeyState(plat::kVkMenu) & 0x8000) modifiers |= key::kAlt;
  // Forward, then clockwise in steps of 45 degrees.
  static constexpr uint32_t kCodes[8] = {0x201, 0x202, 0x204, 0x207, 0x206, 0x205, 0x203, 0x200};
  // Drops positions off the 45-degree grid or outside the circle, which also keeps the index
  // within 0 to 7. A hat at 9000 sends kCodes[2], 0x204, and sends it again at each poll while
  // held.
  if (povValue_ % 4500 != 0 || povValue_ >= 36000) return;
  KeyboardDispatch(modifiers | kCodes[povValue_ / 4500]);
}

void JoystickAltSlew() { SlewControl::SetJoystickAltMode(1); }
