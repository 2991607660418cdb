// The flight-model record as the joystick and slew write it.
#pragma once

#include "app/services/FlightInputServices.h"

// Gives its callers access to gFlightModelState, the control-input globals, navigation and the
// autopilot, keeping no state of its own. Aileron and rudder writes go straight to the surfaces,
// while an elevator write is stored as input and recombined with the trim. SetPose changes
// position and attitude only.
class AircraftFlightInputs : public svc::FlightInputService {
 public:
  int16_t GetAileron() override;
  void SetAileron(int16_t value) override;
  int16_t GetRudder() override;
  void SetRudder(int16_t value) override;
  int16_t GetRudderTrim() override;
  int16_t GetElevatorInput() override;
  void SetElevatorInput(int16_t value) override;
  bool IsOnGround() override;
  uint16_t GetPitch() override;
  void ApplyThrottle1() override;
  void SetJoystickHasThrottle(bool has) override;
  svc::FlightForces GetForces() override;
  svc::FlightPose GetPose() override;
  void SetPose(const svc::FlightPose& pose) override;
  int32_t GetGroundHeight() override;
  uint16_t GetMagneticVariation() override;
  bool WrapToSceneryArea(int32_t* x, int32_t* z) override;
  bool IsAutopilotEngaged() override;
  bool IsAutopilotAltitudeModeOn() override;
  int32_t GetAutopilotPitchGoal() override;
};
