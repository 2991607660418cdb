// Ground contact: once per step, after the kernel's ground clamp, a touchdown settles,
// bounces or crashes; a crash stops engines and sounds and the wreck slides to rest.
#pragma once

#include <cstdint>

class SettingsFile;

// The [Feq] limits of the main settings file, kept for the whole run.
struct CrashLimits {
  int32_t bouncePct = 90;
  int32_t maxBounceVSpeed = 98304;
  int32_t maxCrashVSpeed = 983040;
  int32_t maxCrashPitch = 1820;
  int32_t maxCrashBank = 2276;
  int32_t showWhyCrash = 0;
};
extern CrashLimits gCrashLimits;
extern int32_t gCrashViewFlag;
// The upward speed a bounce may leave the ground with.
constexpr int32_t kMaxBounceSpeed = 400000;

namespace FlightModel {

void LoadCrashLimits(const SettingsFile& settings);
void GroundContact();
void CrashEffects();

}  // namespace FlightModel
