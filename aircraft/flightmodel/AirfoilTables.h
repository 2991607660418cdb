// The airfoil tables: lift and drag coefficients by angle of attack from -90 to 90 degrees,
// in whole degrees beyond 20 either way and tenths between.
#pragma once

#include <array>

struct AirfoilRow {
  double alpha, lift, drag;  // degrees, lift and drag coefficients
};
constexpr int kAirfoilRows = 541;
constexpr int kAirfoilZeroRow = 270;
using AirfoilTable = std::array<AirfoilRow, kAirfoilRows>;
extern const AirfoilTable kAirfoilTableA;  // types 0, 1, 2, 3 and 5
extern const AirfoilTable kAirfoilTableB;  // type 4
