// The flight model's fast step: the force step in its fixed order, the airspeed, the
// heading changes from the rudder, the brakes and the bank, the position update, and the
// turbulence gusts. What loading an aircraft does for the flight model lives here too.
#pragma once

#include <cstdint>

struct Gust {
  uint16_t state = 0;  // 0 idle, 1 rising, 2 falling
  int16_t countdown = 0;
  float strength = 0, a = 0, b = 0, c = 0;
  float height = 0, roll = 0, pitch = 0;
};

extern uint16_t gBrakeSteerHeading;
extern int32_t gVerticalSpeedWindow;
extern int32_t gForceUpdateCount;
extern double gEngineLag1, gEngineLag2;
extern int32_t gTurbulenceLevel, gTurbulenceDuration;
extern float gTurbulenceGain;
extern Gust gGusts[4];
extern float gGustShakeVertical, gGustShakeRoll;
extern float gBrakePitchTarget;  // radians; the camera leans toward it while braking

namespace FlightModel {

// What loading an aircraft of type 0 to 5 does for the flight model: its parameter
// table, the record's constants, the vertical-speed window and the turbulence gain.
void LoadAircraft(int type);
int AircraftType();
// Altitude above sea level in scenery units (1.2890625 feet).
double AircraftAltitude();

void Step();
void Forces();
void ForceUpdate();
void ResetVerticalSpeed(int window);
void AverageVerticalSpeed();
void CoordinatedTurn();
void BrakeSteering();
void BankTurn();

void Turbulence();
void SelectTurbulence();
void StartGust(Gust& gust);
void ReverseGust(Gust& gust);
void StopGust(Gust& gust);
void StopAllGusts();

}  // namespace FlightModel

// Zeroes every value of the step, the integration, the aerodynamics, the engine model
// and the ground contact, as at start (the crash limits keep their values).
void ResetFlightModelMotion();
