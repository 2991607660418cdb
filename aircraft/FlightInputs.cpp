#include "aircraft/FlightInputs.h"

#include "aircraft/Autopilot.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/CockpitServices.h"
#include "app/services/NavigationServices.h"

namespace {
FlightModelState& State() { return gFlightModelState; }
}  // namespace

int16_t AircraftFlightInputs::GetAileron() { return State().FMAil; }
void AircraftFlightInputs::SetAileron(int16_t value) { State().FMAil = value; }
int16_t AircraftFlightInputs::GetRudder() { return State().FMRud; }
void AircraftFlightInputs::SetRudder(int16_t value) { State().FMRud = value; }
int16_t AircraftFlightInputs::GetRudderTrim() { return gRudderTrim; }
int16_t AircraftFlightInputs::GetElevatorInput() { return gElevatorInput; }
void AircraftFlightInputs::SetElevatorInput(int16_t value) {
  gElevatorInput = value;
  FlightControls::CombineElevatorAndTrim();
}
bool AircraftFlightInputs::IsOnGround() { return State().FMOTG != 0; }
uint16_t AircraftFlightInputs::GetPitch() { return State().FMPitch; }
void AircraftFlightInputs::ApplyThrottle1() {
  FlightModel::ApplyThrottleLever(svc::Cockpit().GetPosition(svc::PanelGaugeId::ThrottleLever1));
}

void AircraftFlightInputs::SetJoystickHasThrottle(bool has) { gJoystickHasThrottleAxis = has; }

// The stick's forces: the speed ratio is taken against the speed the crash test also uses,
// the gusts are the turbulence step's roll and vertical shakes.
svc::FlightForces AircraftFlightInputs::GetForces() {
  const FlightModelState& fm = State();
  svc::FlightForces f;
  f.indicatedAirspeed = fm.FMIAS;
  f.maximumSpeed = gAircraftParameters.Signed(ParameterWord::kLandingSpeedTerm);
  f.aileron = fm.FMAil;
  f.aileronTrim = gAileronTrim;
  f.elevator = fm.FMElv;
  f.elevatorTrim = gElevatorTrim;
  f.angleOfAttack = fm.FMAlpha;
  f.turbulenceX = gGustShakeRoll;
  f.turbulenceY = gGustShakeVertical;
  return f;
}

svc::FlightPose AircraftFlightInputs::GetPose() {
  const FlightModelState& fm = State();
  return {fm.FMPosX, fm.FMPosY, fm.FMPosZ, fm.FMPitch, fm.FMBank, fm.FMHead};
}

void AircraftFlightInputs::SetPose(const svc::FlightPose& pose) {
  FlightModelState& fm = State();
  fm.FMPosX = pose.x;
  fm.FMPosY = pose.y;
  fm.FMPosZ = pose.z;
  fm.FMPitch = pose.pitch;
  fm.FMBank = pose.bank;
  fm.FMHead = pose.heading;
}

// The record's altitude is above the ground plane; the aircraft stands on it at its gear's
// height.
int32_t AircraftFlightInputs::GetGroundHeight() { return State().FMPHgt; }

// What the compass takes off the heading, so that slew's level attitude points it at 0.
uint16_t AircraftFlightInputs::GetMagneticVariation() {
  return static_cast<uint16_t>(svc::Navigation().GetNavOutputs().magneticCorrection);
}

bool AircraftFlightInputs::WrapToSceneryArea(int32_t* x, int32_t* z) {
  return svc::Navigation().WrapToSceneryArea(x, z);
}

// A stick held still leaves the controls to the autopilot, and its pitch hold to the goal.
bool AircraftFlightInputs::IsAutopilotEngaged() { return AutopilotControl::IsEngaged(); }
bool AircraftFlightInputs::IsAutopilotAltitudeModeOn() {
  return AutopilotControl::IsAltitudeModeOn();
}
int32_t AircraftFlightInputs::GetAutopilotPitchGoal() { return AutopilotControl::GetPitchGoal(); }
