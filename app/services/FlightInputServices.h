// What the joystick and slew write into the flight: the surfaces and the elevator input of
// the flight-model record, the autopilot's state they must respect, the engine-1 throttle,
// and the position and attitude slew moves. The aircraft subsystem derives from this class
// and installs its own; the default keeps the values in itself, a parked aircraft with no
// autopilot.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

namespace svc {

// The flight-model state slew moves: 1/256 metre positions (y the altitude), 16-bit angles.
struct FlightPose {
  int32_t x = 0, y = 0, z = 0;
  uint16_t pitch = 0, bank = 0, heading = 0;
};

// What the stick's forces are made of, in the flight model's own units: the indicated
// airspeed (16.16 fixed point), the aircraft's maximum-speed word, the aileron and
// elevator values (fmAil, fmElv) with their trims, the angle of attack (a 16-bit angle) and
// the two turbulence force components.
struct FlightForces {
  int32_t indicatedAirspeed = 0;
  int16_t maximumSpeed = 0;
  int16_t aileron = 0, aileronTrim = 0;
  int16_t elevator = 0, elevatorTrim = 0;
  int16_t angleOfAttack = 0;
  float turbulenceX = 0, turbulenceY = 0;
};

class FlightInputService {
 public:
  virtual ~FlightInputService() = default;
  // fmAil and fmRud, written directly.
  virtual int16_t GetAileron() { return aileron_; }
  virtual void SetAileron(int16_t value) { aileron_ = value; }
  virtual int16_t GetRudder() { return rudder_; }
  virtual void SetRudder(int16_t value) { rudder_ = value; }
  virtual int16_t GetRudderTrim() { return 0; }
  // The elevator input; setting it combines it with the trim into fmElv.
  virtual int16_t GetElevatorInput() { return elevatorInput_; }
  virtual void SetElevatorInput(int16_t value) { elevatorInput_ = value; }
  virtual bool IsOnGround() { return onGround_; }
  virtual uint16_t GetPitch() { return pose_.pitch; }
  // The autopilot: engaged; its vertical mode on (on an aircraft that has vertical modes)
  // and the pitch it aims at.
  virtual bool IsAutopilotEngaged() { return false; }
  virtual bool IsAutopilotAltitudeModeOn() { return false; }
  virtual int32_t GetAutopilotPitchGoal() { return 0; }
  // The engine-1 throttle lever's position taken by the engine.
  virtual void ApplyThrottle1() { NoteCall("PanelController::ApplyThrottle1()"); }
  // Whether the joystick's throttle wheel moves the levers (the throttle keys then leave
  // them alone).
  virtual void SetJoystickHasThrottle(bool has) { (void)has; }
  // The forces' inputs: a parked aircraft, no speed, no deflection, no gusts.
  virtual FlightForces GetForces() { return {}; }

  // ---- Slew ----
  virtual FlightPose GetPose() { return pose_; }
  virtual void SetPose(const FlightPose& pose) { pose_ = pose; }
  // The ground height under the aircraft in the record's altitude units.
  virtual int32_t GetGroundHeight() { return 0; }
  // The parameter block's magnetic variation, a 16-bit angle.
  virtual uint16_t GetMagneticVariation() { return 0; }
  // Moves a position that left the scenery area inside it; true when it moved.
  virtual bool WrapToSceneryArea(int32_t* x, int32_t* z) {
    (void)x;
    (void)z;
    return false;
  }

 protected:
  int16_t aileron_ = 0, rudder_ = 0, elevatorInput_ = 0;
  bool onGround_ = true;
  FlightPose pose_;
};

// The grid-survey state slew is built on. The default is a survey that never runs: it never
// steps the position and keeps the altitude it is given.
class GridSurveyService {
 public:
  virtual ~GridSurveyService() = default;
  // The survey's poll; command 1 asks whether it steps the position (non-zero when it does).
  virtual int Poll(int command) {
    (void)command;
    return 0;
  }
  virtual void AddAltitude(int32_t delta) { altitude_ += delta; }
  virtual int32_t GetAltitude() { return altitude_; }
  // 0 while no search runs.
  virtual int State() { return 0; }

 private:
  int32_t altitude_ = 0;
};

inline FlightInputService& FlightInput() { return ServiceSlot<FlightInputService>::Get(); }
inline GridSurveyService& GridSurvey() { return ServiceSlot<GridSurveyService>::Get(); }

}  // namespace svc
