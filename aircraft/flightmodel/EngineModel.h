// The engine and fuel model: fuel flows from the throttles, mixtures and altitude, engine
// and propeller speeds, manifold pressures, the engine gauges' values, the thrust the
// force balance uses and the drain of the tanks; and the coupling to the engine voices.
#pragma once

#include <cstdint>

extern const int32_t kPropManifoldRise[28];
extern const int32_t kPropRpmDrop[28];
extern const int32_t kPropFlowChange[28];
extern const uint16_t kCoreSpeedTable[32];

extern int16_t gEngineAboveBase, gEngineAltFactorA;
extern int16_t gFuelFlowFull1, gFuelFlowLean1, gFuelFlowFull2, gFuelFlowLean2;
extern double gMixtureRatio, gFuelBurn;
extern int16_t gEnginePower1, gEnginePower2, gEngineRpm1, gEngineRpm2;
extern int16_t gManifoldPressure1, gManifoldPressure2, gPropSpeed1, gPropSpeed2;
extern int16_t gManifoldWork1, gManifoldWork2, gFlowWork1, gFlowWork2;

namespace FlightModel {

void EngineStep();
void Engines();
int16_t FuelFlow(int16_t throttle, int runningBit, int16_t altitudeFactor);
// The throttle lever 0 to 127 reaches FMThrot only while engine 1's running loop plays
// (or, on the 172R, while its boost pump runs), as the panel's lever applies it.
void ApplyThrottleLever(int position);
// One sound tick: a start that completed sets its engine's running bit.
void SoundTick();

}  // namespace FlightModel
