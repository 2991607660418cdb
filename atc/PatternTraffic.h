// The two aircraft that fly the pattern of the controller's airport while ATC runs: they
// follow the step-target table's pattern points leg by leg, climb after take-off and descend
// on final, make their radio calls while the tower is tuned and take up legs, so that the
// controller holds the pilot's take-off or pattern entry while they are in the way. What the
// saved flight keeps of them is gAtc.traffic; heading, altitude, attitude and model live here.
#pragma once

#include <cstdint>

#include "atc/AtcState.h"

struct TrafficModel {
  char shape[9];
  float heightOffset;
  uint8_t performanceRow;
};

// Per movement step: distance, heading change, turn anticipation, bank change, maximum bank,
// climb distance, climb per step, climb pitch, descent distance, descent per step, pitch.
struct TrafficPerformance {
  float step, turnRate, turnDistance, bankRate, maxBank;
  float climbDistance, climbPerStep, climbPitch;
  float descentDistance, descentPerStep, descentPitch;
};

class VirtualPilot {
 public:
  static constexpr int kModels = 5;
  static const TrafficModel kTrafficModels[kModels];
  static const TrafficPerformance& Performance(int row);

  enum Vertical : int32_t { kLevel = 0, kClimbing = 1, kDescending = 2 };

  explicit VirtualPilot(int index) : index_(index) {}

  void Start();
  void Reset();
  void Advance();
  void PlaceOnDepartureLegs();
  void PlaceForStart(int startPos);
  void PickModel();
  void PickLeg();
  void Steer();
  void UpdateAttitude();
  // Removes the drawn aircraft from the scenery.
  void RemoveArtifact();

  atc::TrafficRecord& Record() const;
  const VirtualPilot& Other() const;
  const TrafficPerformance& Perf() const {
    return Performance(kTrafficModels[model].performanceRow);
  }

  float pitch = 0, bank = 0, heading = 0, altitude = 0;
  int32_t vertical = kLevel;
  int32_t model = 0;
  int artifact = -1;

 private:
  void PlaceOn(const int (&legs)[5]);
  void Place();
  int index_;
};

extern VirtualPilot gVirtualPilots[2];

namespace atc {

void MoveTraffic();
void ResetTraffic();
void StartTraffic();
// The leg logic of one traffic aircraft: one transition at most per call.
void UpdateVirtualPilot(int index);

}  // namespace atc
