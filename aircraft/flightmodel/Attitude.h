// Attitude and velocity integration: the control surfaces, the force balance along the
// flight path, and the integration of speeds, rates and angles in mixed arithmetic.
#pragma once

#include <cstdint>

extern int16_t gYawRecover;
extern int32_t gLiftWork;
extern int16_t gThrustYaw, gHeadStep, gRudderTrimYaw, gAlphaGoal;
extern int32_t gReverseThrustRef;

namespace FlightModel {

// goal when (goal - current) times factor truncates to 0, else current plus that step.
int16_t Approach(int16_t goal, int16_t current, double factor);
void ControlSurfaces();
void Attitude();

}  // namespace FlightModel
