// The moving parts of the aircraft's shape. Control-surface animations follow a control
// value of the flight model one frame step per tick toward the frame that matches it;
// animated parts (propellers, lights, gear) play fixed frame sequences forward or backward,
// once or in a loop, with a delay in ticks per step. Both set single node frames of the
// aircraft's shape instance; node numbers are those of the aircraft's shape file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Aircraft;

class AircraftAnimation {
 public:
  AircraftAnimation(Aircraft* owner, const int32_t* frames, int32_t count, int32_t node);
  virtual ~AircraftAnimation() = default;

  virtual void Step();
  // The control value the animation follows.
  virtual int32_t ReadInput() const = 0;
  virtual void ComputeTarget();

  int32_t GetTarget() const { return target_; }
  int32_t GetCurrent() const { return current_; }
  int32_t GetNode() const { return node_; }
  int32_t FrameAt(int32_t index) const { return frames_[index]; }

 protected:
  void ShowNode(int32_t node, int32_t frame) const;

  Aircraft* owner_;
  const int32_t* frames_;
  int32_t count_;
  int32_t target_;
  int32_t current_;
  float scale_;
  int32_t node_;
};

class AileronAnimation : public AircraftAnimation {
 public:
  explicit AileronAnimation(Aircraft* owner);
  void Step() override;
  int32_t ReadInput() const override;
};

class ElevatorAnimation : public AircraftAnimation {
 public:
  explicit ElevatorAnimation(Aircraft* owner);
  int32_t ReadInput() const override;
};

class RudderAnimation : public AircraftAnimation {
 public:
  explicit RudderAnimation(Aircraft* owner);
  void Step() override;
  int32_t ReadInput() const override;
};

class FlapsAnimation : public AircraftAnimation {
 public:
  explicit FlapsAnimation(Aircraft* owner);
  int32_t ReadInput() const override;
  void ComputeTarget() override;
};

// One animated part, written while it plays.
struct AnimatedPart {
  int16_t mode;   // 0 plays once and stops at the end, 1 loops
  int16_t state;  // 0 still, 1 stepping forward, 2 stepping backward
  int16_t countdown;
  int32_t index;
  int32_t node;
  int16_t delay;
  std::vector<int32_t> frames;

  int16_t Count() const { return static_cast<int16_t>(frames.size()); }
};

// The slots of an aircraft's part table.
enum AnimatedSlot {
  kSlotEngine1Start = 0,
  kSlotEngine1Run = 1,
  kSlotEngine2Start = 2,
  kSlotEngine2Run = 3,
  kSlotNavLights = 4,
  kSlotStrobes = 5,
  kSlotBeacon = 6,
  kSlotLandingLight = 7,
  kSlotTaxiLight = 8,
  kSlotFirstGear = 9,
  kSlotCount = 16
};
using AnimatedPartTable = std::array<AnimatedPart*, kSlotCount>;

// The part table of a type (the 172R plays the 172's); null for a negative type. The
// records are static and keep their state across aircraft loads.
AnimatedPartTable* PartTableOfType(int type);
// The table selected by the last aircraft load; null before any.
AnimatedPartTable* GetCurrentPartTable();
void SelectPartTable(AnimatedPartTable* table);
// Puts every record of every table back to its first state (for tests and a new world).
void ResetAnimatedParts();
