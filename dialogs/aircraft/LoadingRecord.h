// The loading dialog's working record: the fuel in the two tanks (kilograms x 256, the
// flight model's scale) and the cabin payload (kilograms), with the limits of the aircraft.
// It is read from the flight model on each opening and written back on OK only, so a
// cancelled run leaves the aircraft as it was.
#pragma once

#include <cstdint>

struct FlightModelState;

struct LoadingRecord {
  enum Tank { kLeft, kRight };

  static int32_t KilogramsToPounds(int32_t kg);
  static int32_t KilogramsToGallons(int32_t kg);
  static int32_t PoundsToKilograms(uint32_t lb);
  static int32_t GallonsToKilograms(uint32_t gal);
  // Pounds as the dialog shows a weight: rounded down to a multiple of ten.
  static int32_t ShownPounds(int32_t kg) { return KilogramsToPounds(kg) / 10 * 10; }

  void LoadFromFlightModel(const FlightModelState& state, int aircraftType);
  void StoreToFlightModel(FlightModelState& state) const;

  int32_t GrossWeight() const { return emptyWeight + payload + ((leftFuel + rightFuel) >> 8); }
  int32_t TankKilograms(Tank tank) const { return (tank == kLeft ? leftFuel : rightFuel) >> 8; }
  int32_t TankGallons(Tank tank) const { return KilogramsToGallons(TankKilograms(tank)); }
  int32_t TankPounds(Tank tank) const { return KilogramsToPounds(TankKilograms(tank)); }

  // A typed tank value: gallons for piston aircraft, pounds for the jet. An unchanged
  // gallon value keeps the stored kilograms exactly. The tank holds at most its capacity,
  // and no more than the maximum gross weight leaves room for with the payload at 0.
  void SetTankGallons(Tank tank, uint32_t gallons);
  void SetTankPounds(Tank tank, uint32_t pounds);
  void SetPayloadPounds(uint32_t pounds);
  void FillTanks();

  // Brings the gross weight within the maximum: the payload goes first, down to 0, then
  // the fuel of the tank named (the right tank first when both were filled). True when
  // anything was lowered.
  bool LimitPayload(int editedTank = -1);

  int32_t maxGrossWeight = 0;
  int32_t emptyWeight = 0;
  int32_t tankCapacity = 0;  // kilograms, one tank
  int32_t jet = 0;
  int32_t leftFuel = 0;
  int32_t rightFuel = 0;
  int32_t payload = 0;

 private:
  void SetTankKilograms(Tank tank, int32_t kg);
};
