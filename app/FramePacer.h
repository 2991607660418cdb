// Turns the simulation clock's time into ticks of 18.2 per second and hands each tick to
// the world's duties: the fast step on every tick, slower duties on every 2nd, 3rd, 6th and
// 18th.
//
// The clock already runs at the simulation rate (1, 2, 4, 8 or 16 times real time), so the
// ticks it gives stand for simulated time: each tick runs one fast step, and the slower
// duties keep their cadence in simulated time. A frame may run up to three ticks per rate
// unit, so that a slow frame slows the simulation down rather than piling work up, while a
// quick one keeps the selected rate. The ticks of a frame are the elapsed time rounded to
// the nearest tick; what the rounding gave or took is carried into the next frame.
#pragma once

#include <cstdint>

class World;

// [Aircraft] "CatchUpFrames": the cap on ticks per frame at rate 1 (0 = no cap of its own).
extern int32_t gCatchUpFrames;

class FramePacer {
 public:
  static constexpr double kTicksPerSecond = 18.2;
  static constexpr uint32_t kMaxTicksPerRateUnit = 3;

  // Reads "CatchUpFrames" from the main settings file.
  explicit FramePacer(World& world);

  // The ticks the time since the last frame asks for, then runs them.
  void Update();
  // The ticks Update would run now, and the new base; no duty runs.
  uint32_t TakeDueTicks();
  void RunSteps(uint32_t count);
  // The next update runs no tick and takes its time as the new base.
  void Restart() { restart = 1; }

  uint32_t GetTickCount() const { return tickCount; }
  // The per-frame cap at the world's rate.
  uint32_t GetTickCap() const;

 private:
  // The ticks of real time while the user has paused the simulation.
  uint32_t TakePausedTicks();

  uint32_t lastTime = 0;
  uint32_t currentTime = 0;
  uint32_t tickCount = 0;
  double carryMs = 0;
  int32_t restart = 1;
  bool pausedTicking = false;
  uint32_t pausedLast = 0;
  double pausedCarryMs = 0;
  World& world;
};
