// The joystick as flight input: its X, Y and rudder axes drive the ailerons, elevator and
// rudder (or, while slewing, the slew rates), its throttle wheel the engine throttle levers,
// and its buttons and hat enter keyboard dispatch as key codes 0x101-0x120 and 0x200-0x207.
// The world owns the one object and polls it at every fast simulation step while it is the
// selected flight input. Its settings live in [Joysticks] of the main settings file; its
// button map in a section named after the device ("joystick.ini" holds the defaults).
#pragma once

#include <cstdint>
#include <string>

#include "app/input/KeyMap.h"
#include "platform/base/WinTypes.h"
#include "platform/input/Joystick.h"

class SettingsFile;

// The deflection of the last poll for each control, which lets a stick held still leave
// the autopilot alone.
extern int32_t gLastAileronDeflection, gLastElevatorDeflection, gLastRudderDeflection;
extern int32_t gCurrentAileronDeflection;
extern bool gJoystickPresent;
// The joystick button defaults beside the program.
SettingsFile& JoystickIni();

class JoystickInput {
 public:
  JoystickInput() = default;
  ~JoystickInput();
  JoystickInput(const JoystickInput&) = delete;
  JoystickInput& operator=(const JoystickInput&) = delete;

  void OpenDevice(plat::Hwnd mainWindow);
  void LoadSettings();
  void LoadButtonMap();
  void SaveButtonMap();
  // The device's name as a settings section: characters a section name cannot hold
  // replaced, at most 64 characters; "Generic %d-button" for a device without one and
  // "Generic" when the device does not answer.
  std::string GetOemName(uint32_t device);

  void Step();
  void Poll();
  bool IsOpen() const { return isOpen_ != 0; }
  bool IsActive() const { return isActive_ != 0; }
  void Activate() { isActive_ = 1; }
  void Deactivate() { isActive_ = 0; }
  uint32_t GetDeviceId() const { return deviceId_; }
  bool HasThrottleAxis() const { return (caps_.caps & plat::kJoyCapsHasZ) != 0; }
  bool HasRudderAxis() const { return (caps_.caps & plat::kJoyCapsHasR) != 0; }
  bool HasPov() const { return (caps_.caps & plat::kJoyCapsHasPov) != 0; }

  // Percent, 0 to 100; the setters write the setting at once.
  int32_t GetAileronSensitivity() const;
  int32_t GetElevatorSensitivity() const;
  int32_t GetRudderSensitivity() const;
  int32_t GetDeadZone() const;
  void SetAileronSensitivity(int32_t percent);
  void SetElevatorSensitivity(int32_t percent);
  void SetRudderSensitivity(int32_t percent);
  void SetDeadZone(int32_t percent);
  uint32_t GetDeadZoneUnits() const { return deadZone_; }
  double GetAileronSensitivityValue() const { return aileron_.value; }

  // The system's game-controller panel is not run here; the first call after start-up is
  // skipped in any case.
  void OpenControlPanel(plat::Hwnd mainWindow);
  // Force feedback (JoystickForces.cpp): started once a stick opened and at every
  // activation until a start succeeds for this stick, stopped at shutdown, and at every poll
  // the springs, the stall buffet and the turbulence from the flight model.
  void InitForceFeedback(plat::Hwnd mainWindow);
  void Shutdown();
  void ApplyForces();

 private:
  struct Sensitivity {
    const char* key;
    const char* minKey;
    const char* maxKey;
    int32_t defaultValue, defaultMax;
    double value = 0;
    int16_t min = 0, max = 0;
  };
  struct Axis {
    int32_t d = 0;
    double m = 0;
  };
  static int32_t Percent(const Sensitivity& s);
  void SetPercent(Sensitivity& s, int32_t percent);
  Axis Deflection(uint32_t position, int32_t centre, int32_t range) const;
  int16_t Output(const Axis& a, int32_t percent, double k, bool rudder) const;
  void PollAileron();
  void PollElevator();
  void PollRudder();
  void PollThrottle();
  void PollButtons();
  void PollHat();

  plat::JoyInfoEx reading_;
  plat::JoyCaps caps_;
  uint32_t isOpen_ = 0;
  uint32_t isActive_ = 0;
  uint32_t deviceId_ = 0;
  Sensitivity aileron_{"AilSens", "AilSensMin", "AilSensMax", 8000, 16000};
  Sensitivity elevator_{"ElvSens", "ElvSensMin", "ElvSensMax", 7000, 14000};
  Sensitivity rudder_{"RudSend", "RudSendMin", "RudSendMax", 6000, 12000};
  int16_t deadZoneMin_ = 0, deadZoneMax_ = 0;
  uint32_t deadZone_ = 0;
  uint32_t previousButtons_ = 0;
  uint32_t povValue_ = 0;
  int32_t xCentre_ = 0, xRange_ = 0, yCentre_ = 0, yRange_ = 0;
  int32_t zSpan_ = 0, zTop_ = 0;
  int32_t rCentre_ = 0, rRange_ = 0;
};

// What the forces last sent were, and whether they go out again at the next poll.
struct JoystickForceState {
  bool active = false;   // the manager reported a device
  bool started = false;  // a start succeeded for stickName
  std::string stickName;
  bool resend = false;
  // Each as the integer part of value x 100; axis 0 the ailerons, 1 the elevator.
  int32_t springStrength[2] = {}, springOffset[2] = {};
  int32_t buffetLow = 0, buffetHigh = 0, buffetFrequency = 0;
  int32_t turbulenceX = 0, turbulenceY = 0;
};
extern JoystickForceState gJoystickForces;

// Called when the application is deactivated and at shutdown: the stick needs nothing then.
void ReleaseJoystick();

// The "AltJoySlew" action: the axes drive bank and pitch until the next poll.
void JoystickAltSlew();
