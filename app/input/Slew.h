// Slew: the aircraft moved freely through the world by six rates (up, forward, sideways,
// bank, pitch, heading) in place of the flight model, set by the slew keys or the joystick.
// One state for the program; every tick's Update applies the rates to the flight-model
// position and attitude.
#pragma once

#include <cstdint>

struct SlewRates {
  int16_t vertical = 0, forward = 0, sideways = 0, bank = 0, pitch = 0, heading = 0;
};

class SlewControl {
 public:
  static bool IsActive();
  // Switching on or off always stops all motion and leaves the joystick's alternate mode.
  static void SetActive(int on);
  static void StopMotion();
  static bool IsTextShown();
  static void ToggleText();
  static void LevelAttitude();
  static void FreezePitch();

  // The key steps: each stops at its limit, so a rate never overflows.
  static void MoveUp();
  static void MoveDown();
  static void MoveForwards();
  static void MoveBackwards();
  static void MoveRight();
  static void MoveLeft();
  static void BankLeft();
  static void BankRight();
  static void PitchUp();
  static void PitchDown();
  static void YawRight();
  static void YawLeft();

  // The joystick's direct values, taken only within -32767 to 32767.
  static void SetSidewaysRate(int value);
  static void SetForwardRate(int value);
  static void SetHeadingRate(int value);
  static void SetPitchRate(int value);
  static void SetBankRate(int value);
  // While set, the stick's axes drive bank and pitch in place of sideways and forward.
  static void SetJoystickAltMode(int on);
  static bool IsJoystickAltMode();

  static SlewRates GetRates();
  // One fast simulation step while active.
  static void Update();
  // The slew key actions by name; false for a name that is not one.
  static bool RunAction(const char* name);
};
