// The loading record: the unit conversions both ways, an untouched gallon field keeping
// its kilograms, the capacity of a tank, the payload lowered but never below 0, fuel
// limited once the payload is gone, and the weights shown in tens of pounds.
#include <gtest/gtest.h>

#include "aircraft/flightmodel/FlightModelState.h"
#include "dialogs/aircraft/LoadingRecord.h"

namespace {

using L = LoadingRecord;

// A light single: 767 kg empty, 1,111 kg maximum, two tanks of 78 kg.
FlightModelState Single(int32_t leftKg256, int32_t rightKg256, int32_t payload) {
  FlightModelState s;
  s.FMDWeight = 767;
  s.FMMXGW = 1111;
  s.FMMXFW = 157;
  s.FMFuel1 = leftKg256;
  s.FMFuel2 = rightKg256;
  s.FMPLoad = payload;
  return s;
}

TEST(LoadingRecord, ConversionsTruncateAndRoundUpBack) {
  struct Case {
    int32_t kg, lb, gal;
  } const cases[] = {{0, 0, 0}, {100, 220, 36}, {78, 171, 28}, {1064, 2346, 391}};
  for (const Case& c : cases) {
    EXPECT_EQ(L::KilogramsToPounds(c.kg), c.lb) << c.kg;
    EXPECT_EQ(L::KilogramsToGallons(c.kg), c.gal) << c.kg;
  }
  EXPECT_EQ(L::PoundsToKilograms(220), 100);  // 99.77 + 0.99
  EXPECT_EQ(L::GallonsToKilograms(26), 71);   // 70.75 + 0.99
  EXPECT_EQ(L::PoundsToKilograms(0), 0);
  EXPECT_EQ(L::ShownPounds(1064), 2340);            // 2,346 lb shown as 2,340
  EXPECT_GT(L::PoundsToKilograms(0xFFFFFFFFu), 0);  // no overflow on a wild entry
}

TEST(LoadingRecord, UntouchedGallonsKeepTheKilogramsAndTanksHoldTheirCapacity) {
  LoadingRecord r;
  r.LoadFromFlightModel(Single(50 * 256 + 77, 40 * 256, 100), 0);
  EXPECT_EQ(r.tankCapacity, 78);
  EXPECT_EQ(r.jet, 0);
  r.SetTankGallons(L::kLeft, static_cast<uint32_t>(r.TankGallons(L::kLeft)));
  EXPECT_EQ(r.leftFuel, 50 * 256 + 77);
  r.SetTankGallons(L::kLeft, 500);
  EXPECT_EQ(r.leftFuel, 78 * 256);
  r.SetTankPounds(L::kRight, 22);
  EXPECT_EQ(r.rightFuel, 10 * 256);
}

TEST(LoadingRecord, OverweightLowersThePayloadThenTheFuel) {
  LoadingRecord r;
  r.LoadFromFlightModel(Single(10 * 256, 10 * 256, 300), 0);
  r.FillTanks();  // 767 + 300 + 156 = 1,223: the payload gives up 112 kg
  EXPECT_EQ(r.payload, 188);
  EXPECT_EQ(r.GrossWeight(), 1111);

  // A heavier aircraft on paper: the fuel alone is over, the payload stops at 0 and the
  // tank just edited gives up the rest.
  r.maxGrossWeight = 800;
  r.payload = 0;
  r.leftFuel = 0;
  r.rightFuel = 20 * 256;
  r.SetTankGallons(L::kLeft, 28);
  EXPECT_EQ(r.payload, 0);
  EXPECT_EQ(r.rightFuel, 20 * 256);
  EXPECT_EQ(r.TankKilograms(L::kLeft), 13);
  EXPECT_EQ(r.GrossWeight(), 800);

  r.SetPayloadPounds(1000);
  EXPECT_EQ(r.payload, 0);
}

TEST(LoadingRecord, StoreWritesTheTanksAndPayloadOnly) {
  FlightModelState s = Single(10 * 256, 20 * 256, 90);
  s.FMFuel3 = 1234;
  LoadingRecord r;
  r.LoadFromFlightModel(s, 4);
  EXPECT_EQ(r.jet, 1);
  r.SetTankPounds(L::kLeft, 44);
  r.StoreToFlightModel(s);
  EXPECT_EQ(s.FMFuel1, 20 * 256);
  EXPECT_EQ(s.FMFuel2, 20 * 256);
  EXPECT_EQ(s.FMPLoad, 90);
  EXPECT_EQ(s.FMFuel3, 1234);
}

}  // namespace
