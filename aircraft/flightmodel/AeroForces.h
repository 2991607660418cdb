// The double-precision aerodynamics with hard-wired constants per aircraft type:
// temperatures, angle of attack and lift coefficient, lift, drag and the density and
// altitude corrections of the thrust.
#pragma once

#include <cstdint>

#include "aircraft/flightmodel/AirfoilTables.h"

extern const int32_t kAlphaDragTable[65];  // whole degrees -32 to 32
extern const int32_t kRamRiseTable[17];

extern double gAirDensity, gDynamicPressure, gLiftCoefficient, gLiftCoefficientWork;
extern double gAlphaDegrees, gIncidence, gParasiteDrag, gInducedDrag, gSpeedDrag;
extern int32_t gCowlFlapDragApplied, gSpeedBrakeDrag;

// The hard-wired aerodynamics of an aircraft type (types 0 and 5 share theirs).
struct AeroConstants {
  double dragFactor, efficiency, wingArea, span, topSpeed, stallSpeed, lowSpeedDrag, alphaGain;
};
const AeroConstants& AeroConstantsOf(int type);

namespace FlightModel {

void Temperatures();
void LiftCoefficient();
void AeroForces();
double AirDensity(double feet);
struct AirData {
  double mach, dynamicPressure;
};
AirData JetAirData(double speed, double feet);
int32_t Interpolate32(uint16_t x, const int32_t* table);
// The row LiftCoefficient takes for an angle of attack in degrees.
const AirfoilRow& AirfoilRowFor(const AirfoilTable& table, double alphaDegrees);

}  // namespace FlightModel
