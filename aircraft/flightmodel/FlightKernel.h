// The flight model's fixed-point kernel: aerodynamics and propulsion on 16- and 32-bit
// integers over the flight-model record and the aircraft's parameter block.
//
// 16-bit values wrap modulo 65536 except where a saturation is named; products that can
// pass 32 bits are formed in 64 bits. Altitudes reach the kernel's unsigned arguments only
// clamped: below sea level counts as sea level, and the top of each argument's range holds
// for everything above it, so that neither ever wraps to the other end of a curve.
#pragma once

#include <cstdint>

#include "aircraft/flightmodel/AircraftParameterBlock.h"

// The kernel's fixed constant tables.
extern const int16_t kIasFactorTable[17];
extern const int32_t kMinControlSpeedTable[17];
extern const uint16_t kArctangentTable[129];

// The 16-bit angle of (x, y) from the positive x axis toward the positive y axis. The
// first-quadrant angle of |y| over |x| goes to firstQuadrant when it is given.
uint16_t FixedAtan2(int32_t y, int32_t x, uint16_t* firstQuadrant = nullptr);

// The flight-model heading whose position update moves the aircraft by (deltaX, deltaZ).
uint16_t HeadingOfMotion(int32_t deltaX, int32_t deltaZ);

// The kernel's values beside the record.
extern int16_t gThrottleFactor1, gThrottleFactor2;  // 32767 without a throttle curve
extern int32_t gEngineThrust1, gEngineThrust2;
extern uint16_t gFuelFlowFraction;  // of the last turbine power call
extern int16_t gTachOffset;         // fixed-pitch propeller speed from airspeed
extern int16_t gEngine2Throttle;    // written by the panel's engine levers

// The engine speed and the second result of a power call: the manifold pressure of a
// constant-speed engine, otherwise the fuel flow it was given.
struct EnginePower {
  int16_t speed = 0;
  int16_t second = 0;
};

class FlightKernel {
 public:
  // Copies built-in table 0 to 4 into gAircraftParameters.
  static void LoadParameterTable(int tableIndex);
  // Sets the record's constants and the values it takes from the parameter block.
  static void InitFromParameters();

  // 17-word and 65-word piecewise-linear lookups over an unsigned argument.
  static uint16_t Interpolate16(const uint16_t* table, uint16_t x);
  static uint16_t Interpolate64(const uint16_t* table, uint16_t x);
  // (a << 16) / b saturated to 65535; 0 when b is 0.
  static uint16_t FractionOf(uint16_t a, uint16_t b);

  // The force update: thrust, indicated-speed factor, minimum control speed, flaps, bank
  // auto-level, weight and mass.
  static void ComputeForces();
  static void ComputeThrust();
  // engine 0 runs on FMThrot, engine 1 on gEngine2Throttle.
  static EnginePower ComputeEnginePower(int16_t fuelFlow, int engine);
  static void UpdateHeightAboveGround();
  static void GroundClamp();

  // The altitude arguments of the lookups, clamped to their ranges.
  // Metres above sea level, 0 to 65535.
  static uint16_t AltitudeMetres();
  // Quarter metres above sea level, 0 to 65535 (the lapse and manifold curves).
  static uint16_t AltitudeQuarterMetres();
  // The indicated-speed argument: twice the temperature-corrected altitude in metres,
  // the altitude held to 0..32767.
  static uint16_t IndicatedSpeedArgument();
};
