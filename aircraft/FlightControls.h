// The flight-control actions: the commands a pilot gives with keys, joystick buttons or the
// panel's levers (surfaces, trims, throttles, propeller and mixture levers, flaps, gear,
// brakes, simulation rate, rudder auto-coordination). Each changes the flight model's inputs
// and the panel's levers; the keyboard reaches them by name through the flight-control key
// table, and the panel mouse, the joystick and the autopilot call them directly.
#pragma once

#include <cstdint>

// The control inputs beside the flight model's surfaces: each surface is the clamped sum of
// its trim and its input.
extern int16_t gElevatorTrim, gElevatorInput;
extern int16_t gRudderTrim, gRudderInput;
extern int16_t gAileronTrim, gAileronInput;
// Whether the active joystick has a throttle axis; the joystick sets it.
extern bool gJoystickHasThrottleAxis;

namespace FlightControls {

void CombineElevatorAndTrim();
void CombineRudderAndTrim();
void CombineAileronAndTrim();

void ElevatorUp();
void ElevatorDown();
void RudderLeft();
void RudderRight();
void RudderCenter();
void AileronLeft();
void AileronRight();
void AileronCenter();

void TrimUp();
void TrimDown();
void TrimUpBy(int16_t amount);
void TrimDownBy(int16_t amount);
void AddElevatorTrim(int16_t amount);
void RudderTrimLeft();
void RudderTrimRight();
void AileronTrimLeft();
void AileronTrimRight();

void ThrottleMin();
void ThrottleMax();
void ThrottleUp();
void ThrottleDown();
void ThrottleMinRight();
void ThrottleMaxRight();
void ThrottleUpRight();
void ThrottleDownRight();
// False when no throttle was set (the joystick's throttle axis holds them).
bool SetThrottleLevers(int value);
bool SetThrottleLeversRight(int value);
void ThrottleLever1Up();
void ThrottleLever2Up();
void ThrottleLever1Down();
void ThrottleLever2Down();

void PropPitchUp();
void PropPitchDown();
void PropPitchUpRight();
void PropPitchDownRight();
void SetPropLevers(int value);
void SetPropLever1(int value);
void SetPropLever2(int value);
void PropLever1Up();
void PropLever2Up();
void PropLever1Down();
void PropLever2Down();

void MixtureUp();
void MixtureDown();
void MixtureUpRight();
void MixtureDownRight();
void SetMixtureLevers(int value);
void SetMixtureLever1(int value);
void SetMixtureLever2(int value);
void MixtureLever1Up();
void MixtureLever2Up();
void MixtureLever1Down();
void MixtureLever2Down();

void FlapsUp();
void FlapsDown();
void GearUp();
void GearDown();
void ToggleGear();

void ApplyBrakes();
void ApplyLeftBrake();
void ApplyRightBrake();
void ToggleBrakes();
void ToggleParkingBrakes();

void IncreaseSpeedup();
void ReduceSpeedup();
void AutoCoordination();

// The action of a key-table name; null for a name this table does not hold.
using Action = void (*)();
Action FindAction(const char* name);

// The lever positions as the actions see them.
int GetThrottleLever(int engine);
int GetPropLever(int engine);
int GetMixtureLever(int engine);

// Zeroes the inputs and trims (a new world).
void ResetInputs();

}  // namespace FlightControls
