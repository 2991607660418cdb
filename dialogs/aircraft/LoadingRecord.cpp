#include "dialogs/aircraft/LoadingRecord.h"

#include <algorithm>

#include "aircraft/flightmodel/FlightModelState.h"

int32_t LoadingRecord::KilogramsToPounds(int32_t kg) { return static_cast<int32_t>(kg * 2.205); }

int32_t LoadingRecord::KilogramsToGallons(int32_t kg) {
  return static_cast<int32_t>(kg * 2.205 / 6.0);
}

int32_t LoadingRecord::PoundsToKilograms(uint32_t lb) {
  return static_cast<int32_t>(std::min(lb, 1000000u) / 2.205 + 0.99);
}

int32_t LoadingRecord::GallonsToKilograms(uint32_t gal) {
  return static_cast<int32_t>(std::min(gal, 1000000u) * 6.0 / 2.205 + 0.99);
}

void LoadingRecord::LoadFromFlightModel(const FlightModelState& state, int aircraftType) {
  maxGrossWeight = state.FMMXGW;
  emptyWeight = state.FMDWeight;
  tankCapacity = state.FMMXFW / 2;
  jet = aircraftType == 4 ? 1 : 0;
  leftFuel = state.FMFuel1;
  rightFuel = state.FMFuel2;
  payload = state.FMPLoad;
}

void LoadingRecord::StoreToFlightModel(FlightModelState& state) const {
  state.FMFuel1 = leftFuel;
  state.FMFuel2 = rightFuel;
  state.FMPLoad = payload;
}

void LoadingRecord::SetTankKilograms(Tank tank, int32_t kg) {
  (tank == kLeft ? leftFuel : rightFuel) = std::min(tankCapacity, kg) * 256;
  LimitPayload(tank);
}

void LoadingRecord::SetTankGallons(Tank tank, uint32_t gallons) {
  // Leaving the field untouched must not round the stored kilograms.
  if (gallons == static_cast<uint32_t>(TankGallons(tank))) return;
  SetTankKilograms(tank, GallonsToKilograms(gallons));
}

void LoadingRecord::SetTankPounds(Tank tank, uint32_t pounds) {
  SetTankKilograms(tank, PoundsToKilograms(pounds));
}

void LoadingRecord::SetPayloadPounds(uint32_t pounds) {
  payload = PoundsToKilograms(pounds);
  LimitPayload();
}

void LoadingRecord::FillTanks() {
  leftFuel = tankCapacity * 256;
  rightFuel = tankCapacity * 256;
  LimitPayload();
}

bool LoadingRecord::LimitPayload(int editedTank) {
  int32_t excess = GrossWeight() - maxGrossWeight;
  if (excess <= 0) return false;
  const int32_t fromPayload = std::min(excess, std::max(payload, 0));
  payload -= fromPayload;
  excess -= fromPayload;
  // The fuel alone is too heavy: the tank just edited gives up the rest.
  int32_t* order[2] = {&rightFuel, &leftFuel};
  if (editedTank == kLeft) std::swap(order[0], order[1]);
  for (int32_t* fuel : order) {
    if (excess <= 0) break;
    const int32_t kg = *fuel >> 8;
    const int32_t taken = std::min(excess, kg);
    *fuel = (kg - taken) * 256;
    excess = GrossWeight() - maxGrossWeight;
  }
  return true;
}
