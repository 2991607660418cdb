// An airborne flight written in trim: the generator flies it level at its height until the
// speeds settle, so that the flight, once loaded, holds its height with the controls left
// alone (the 172R's autopilot has no pitch channel).
#pragma once

#include <cstdint>
#include <string>

namespace datagen {

struct LevelTrim {
  int throttleLever = 0;  // 0..127, the panel's lever
  int16_t elevator = 0;   // the elevator trim that holds the height at that power
  int32_t pitch = 0, horizontalSpeed = 0, verticalSpeed = 0, trueSpeed = 0, sideSpeed = 0;
  int32_t worldClimb = 0, elevatorNow = 0, throttle = 0, tach = 0;
};

// Flies the 172R from the flight-model state now set (in the air, engine running) with the
// given lever, holding the starting height, and returns the settled trim; scratchPath is a
// flight file it may write and removes. False when no trim holds the height.
bool TrimLevelFlight(const std::string& scratchPath, int throttleLever, LevelTrim* out);

// Puts a trim's attitude, speeds and controls into the flight-model state now set.
void ApplyLevelTrim(const LevelTrim& trim);

}  // namespace datagen
