#include "app/FramePacer.h"

#include "app/SettingsFile.h"
#include "app/World.h"
#include "platform/kernel/System.h"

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

namespace {

constexpr double kMsPerTick = 1000.0 / FramePacer::kTicksPerSecond;

// The ticks the time from last to now stands for, at most cap.
uint32_t RoundedTicks(uint32_t now, uint32_t& last, double& carryMs, uint32_t cap) {
  // The time the ticks run so far have not stood for yet (negative when they ran ahead).
  const double pending = static_cast<double>(now - last) - carryMs;
  const uint32_t due = pending > 0 ? static_cast<uint32_t>(pending / kMsPerTick + 0.5) : 0;
  // Below one tick the time keeps accumulating.
  if (due == 0) return 0;
  last = now;
  if (due > cap) {
    // A slow frame slows the simulation down: the backlog is dropped, not caught up.
    carryMs = 0;
    return cap;
  }
  // The ticks rounded to the nearest stand for a little more or less than the time that
  // passed; the difference is carried, so that over many frames the count is exact.
  carryMs = due * kMsPerTick - pending;
  return due;
}

}  // namespace

uint32_t FramePacer::TakePausedTicks() {
  // The user's pause stands the simulation clock still, yet the paused duties (the blinking
  // "PAUSED", the sound's slow step) go on in real time, at any rate.
  const uint32_t now = plat::TimeGetTime();
  if (!pausedTicking) {
    pausedTicking = true;
    pausedLast = now;
    pausedCarryMs = 0;
    return 0;
  }
  return RoundedTicks(now, pausedLast, pausedCarryMs, kMaxTicksPerRateUnit);
}

uint32_t FramePacer::TakeDueTicks() {
  if (world.IsPaused()) return TakePausedTicks();
  pausedTicking = false;
  currentTime = world.GetTimeMs();
  if (restart) {
    restart = 0;
    lastTime = currentTime;
    carryMs = 0;
    return 0;
  }
  return RoundedTicks(currentTime, lastTime, carryMs, GetTickCap());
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
