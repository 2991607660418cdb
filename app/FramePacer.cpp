#include "app/FramePacer.h"

#include "app/SettingsFile.h"
#include "app/World.h"

int32_t gCatchUpFrames = 0;

FramePacer::FramePacer(World& owner) : world(owner) {
  lastTime = currentTime = world.GetTimeMs();
  gCatchUpFrames = gSettings.GetInt("Aircraft", "CatchUpFrames", 0);
}

uint32_t FramePacer::GetTickCap() const {
  uint32_t perUnit = kMaxTicksPerRateUnit;
  if (gCatchUpFrames > 0 && static_cast<uint32_t>(gCatchUpFrames) < perUnit)
    perUnit = static_cast<uint32_t>(gCatchUpFrames);
  return perUnit << world.GetSimRateExponent();
}

uint32_t FramePacer::TakeDueTicks() {
  currentTime = world.GetTimeMs();
  const uint32_t elapsed = currentTime - lastTime;
  uint32_t due =
      static_cast<uint32_t>(static_cast<double>(elapsed) * kTicksPerSecond / 1000.0 + 0.5);
  if (restart) {
    restart = 0;
    due = 0;
    lastTime = currentTime;
  }
  // Below one tick the time keeps accumulating; above, the fraction is dropped.
  if (due != 0) lastTime = currentTime;
  const uint32_t cap = GetTickCap();
  return due > cap ? cap : due;
}

void FramePacer::Update() { RunSteps(TakeDueTicks()); }

void FramePacer::RunSteps(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    ++tickCount;
    world.StepFast();
    if (tickCount % 2 == 0) world.Step2();
    if (tickCount % 3 == 0) world.Step3();
    if (tickCount % 6 == 0) world.Step6();
    if (tickCount % 18 == 0) world.Step18();
  }
}
