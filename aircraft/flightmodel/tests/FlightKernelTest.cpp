/*
 * Checks the flight kernel's integer arithmetic against exact expected numbers: first the pure
 * lookups and angle functions, then the updates that read and write the shared record. Tests with
 * several cases walk a table of rows, setting a row's inputs, calling the kernel and comparing the
 * result. InitFromParameters and ComputeForces work on globals, so Reset has to come first, then
 * the row's own inputs, then the kernel call; a Reset after the inputs would discard them. Angles
 * count 65536 to a full turn, so 16384 is a quarter turn.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "aircraft/flightmodel/tests/FlightKernelTestFixture.h"

namespace {

// ---- Lookups and the fraction ----

TEST_F(FlightKernelTest, Interpolate16Cases) {
  // Seventeen entries bound sixteen segments of 4096. The last x, 65535, lies 4095 past entry 15;
  // scaled by 8 that is 32760 parts of 32768, which adds 99 to 2500 and gives 2599 rather than
  // 2600.
  uint16_t rising[17];
  for (int i = 0; i < 17; ++i) rising[i] = static_cast<uint16_t>(1000 + 100 * i);
  // Falling entries make the step between neighbours negative, which the rising table cannot
  // exercise. The cast supplies the unsigned element type the lookup is given.
  const uint16_t* falling = reinterpret_cast<const uint16_t*>(kIasFactorTable);
  struct Case {
    const uint16_t* table;
    uint16_t x;
    uint16_t expected;
  } cases[] = {
      {rising, 0, 1000},
      {rising, 4096, 1100},
      {rising, 2048, 1050},
      {rising, 65535, 2500 + (32760 * 100 >> 15)},  // t[16] itself is never reached
      {falling, 0, 32767},
      {falling, 2, 32765},  // the negative step rounds down, not toward zero
      {falling, 65535, 1966},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FlightKernel::Interpolate16(c.table, c.x), c.expected) << c.x;
}

TEST_F(FlightKernelTest, Interpolate64Cases) {
  // Here 65 entries bound 64 segments of 1024. The last x lies 1023 past entry 63; scaled by 32
  // that is 32736 parts of 32768, so 99 is added to 6300.
  uint16_t table[65];
  for (int i = 0; i < 65; ++i) table[i] = static_cast<uint16_t>(100 * i);
  struct Case {
    uint16_t x, expected;
  } cases[] = {{0, 0}, {1024, 100}, {512, 50}, {65535, 6300 + (32736 * 100 >> 15)}};
  for (const Case& c : cases) EXPECT_EQ(FlightKernel::Interpolate64(table, c.x), c.expected) << c.x;
}

TEST_F(FlightKernelTest, FractionOfSaturatesAndAnswersZeroForZero) {
  // The result is a 16-bit fraction in which 65536 would stand for one. A ratio of one or more
  // therefore holds at 65535, while 32767 / 65535 comes to about 32767.5 and is cut to 32767. A
  // zero divisor answers 0 instead of dividing.
  struct Case {
    uint16_t a, b, expected;
  } cases[] = {{1, 2, 32768}, {2, 1, 65535},         {1, 1, 65535},        {7, 0, 0},
               {0, 5, 0},     {32767, 65535, 32767}, {65535, 65535, 65535}};
  for (const Case& c : cases)
    EXPECT_EQ(FlightKernel::FractionOf(c.a, c.b), c.expected) << c.a << "/" << c.b;
}

// ---- Arctangent ----

TEST_F(FlightKernelTest, ArctangentTableIsTheFloorOfTheAngle) {
  // The loop stops before entry 128 because that one breaks the rule: the angle there is exactly
  // 8192, an eighth of a turn, but the table holds 8191.
  for (int i = 0; i < 128; ++i)
    EXPECT_EQ(kArctangentTable[i],
              static_cast<uint16_t>(std::floor(std::atan(i / 128.0) * 32768 / M_PI)))
        << i;
  EXPECT_EQ(kArctangentTable[64], 4836);
  EXPECT_EQ(kArctangentTable[128], 8191);
}

TEST_F(FlightKernelTest, FixedAtan2Cases) {
  // This value has no positive counterpart in 32 bits, so a signed negation of it would overflow.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t y, x;
    // firstQuadrant is the angle of the magnitudes alone, before the signs place it on the circle.
    // For y = -1, x = 2 it is 4836, while the full angle is 65536 - 4836 = 60700.
    uint16_t angle, firstQuadrant;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 0, 16384, 16384},
      {5, 5, 8192, 8192},
      {-1, 0, 49152, 16384},
      {0, -1, 32768, 0},
      {1, 2, 4836, 4836},
      {2, 1, 16384 - 4836, 16384 - 4836},
      {-1, 2, 65536 - 4836, 4836},
      {1, -2, 32768 - 4836, 4836},
      {-1, -2, 32768 + 4836, 4836},
      {-5, -5, 40960, 8192},
      // Magnitudes of the most negative value are taken unsigned.
      {kMin, 0, 49152, 16384},
      {kMin, kMin, 40960, 8192},
      {0, kMin, 32768, 0},
      // |y| just below |x|: the quotient saturates at the top of the table.
      {kMax, kMin, 32768 - 8190, 8190},
  };
  for (const Case& c : cases) {
    // No row expects 0xFFFF, so a call that fails to write the output shows up as a mismatch.
    uint16_t first = 0xFFFF;
    EXPECT_EQ(FixedAtan2(c.y, c.x, &first), c.angle) << c.y << ", " << c.x;
    EXPECT_EQ(first, c.firstQuadrant) << c.y << ", " << c.x;
  }
}

TEST_F(FlightKernelTest, FixedAtan2FollowsTheTrueAngleAroundTheCircle) {
  // The step shares no factor with 65536, so the samples fall at differing places in the four
  // quadrants. The largest radius, 2.0e9, still fits a signed 32-bit coordinate.
  for (int angle = 0; angle < 65536; angle += 331) {
    for (double radius : {1.0e5, 1.0e7, 2.0e9}) {
      double radians = angle * M_PI / 32768;
      auto y = static_cast<int32_t>(std::lround(radius * std::sin(radians)));
      auto x = static_cast<int32_t>(std::lround(radius * std::cos(radians)));
      // Narrowing the difference to signed 16 bits measures the error the short way round: an
      // answer of 65535 for angle 0 counts as -1, not 65535.
      int error = static_cast<int16_t>(static_cast<uint16_t>(FixedAtan2(y, x) - angle));
      EXPECT_LE(std::abs(error), 3) << angle << " at " << radius;
    }
  }
}

// The heading is a compass heading: 0 moves north (+z), a quarter turn east (+x), and the
// compass shows it as it stands. The position update moves x by sin and z by cos.
TEST_F(FlightKernelTest, HeadingAgreesWithThePositionUpdateAndTheCompass) {
  struct Case {
    uint16_t heading;
    int compassDegrees;
  } cases[] = {{0, 0}, {16384, 90}, {32768, 180}, {49152, 270}, {8192, 45}};
  for (const Case& c : cases) {
    double radians = c.heading * M_PI / 32768;
    // The eastward part is the sine and goes first in the call. Swapping the two arguments would
    // turn due east into due north.
    auto dx = static_cast<int32_t>(std::lround(100000 * std::sin(radians)));
    auto dz = static_cast<int32_t>(std::lround(100000 * std::cos(radians)));
    EXPECT_EQ(HeadingOfMotion(dx, dz), c.heading);
    // 182.04 is about 65536 / 360, the angle units in a degree, and the added 0.5 rounds to the
    // nearest degree.
    EXPECT_EQ(static_cast<int>(c.heading / 182.04 + 0.5), c.compassDegrees);
  }
  EXPECT_EQ(HeadingOfMotion(1000, 0), 16384);  // due east is +x
}

// ---- Initialisation from the parameter block ----

TEST_F(FlightKernelTest, InitFromParametersByTable) {
  struct Case {
    int table;
    // A notch above the table's maximum comes down to it (5 becomes 3), a negative one becomes 0,
    // and one within the range is kept.
    int8_t flapsBefore;
    int8_t gear, flaps, flapMax;
    // The 77 stored before the call survives with tables 0 and 1 and is cleared to 0 with tables 3
    // and 4.
    int16_t spoil;
    int16_t maxFuelFlow;
    // Fuel counts in 256ths of the weight unit. In table 1 a tank of 27904 is 109 units, and two
    // tanks make the capacity of 218; table 0 starts with 109 of its 117.
    int32_t fuel, grossWeight, fuelCapacity;
  } cases[] = {
      // (32767 * word 214) >> 16, plus word 217, plus 1.
      {0, 5, 1, 3, 3, 77, 272 + 25 + 1, 13963, 1045, 117},  // the 172R's gear is always down
      {0, -2, 1, 0, 3, 77, 298, 13963, 1045, 117},          // a bad notch is flaps up
      {1, 2, 0, 2, 2, 77, 546 + 80 + 1, 27904, 1656, 218},
      {3, 1, 1, 1, 2, 0, 213 + 25 + 1, 189952, 5670, 1484},  // model code 4
      {4, 3, 0, 3, 3, 0, 337 + 46 + 1, 186880, 4808, 1460},  // model code 1
  };
  for (const Case& c : cases) {
    Reset(c.table);
    Fm().FMFlaps = c.flapsBefore;
    Fm().FMSpoil = 77;
    FlightKernel::InitFromParameters();
    EXPECT_EQ(Fm().FMGear, c.gear) << c.table;
    EXPECT_EQ(Fm().FMFlaps, c.flaps) << c.table;
    EXPECT_EQ(Fm().FMFlpMax, c.flapMax) << c.table;
    EXPECT_EQ(Fm().FMSpoil, c.spoil) << c.table;
    EXPECT_EQ(Fm().FMMXFuelFlo, c.maxFuelFlow) << c.table;
    EXPECT_EQ(Fm().FMFuel1, c.fuel) << c.table;
    EXPECT_EQ(Fm().FMFuel2, c.fuel) << c.table;
    EXPECT_EQ(Fm().FMFuel3, 0) << c.table;
    EXPECT_EQ(Fm().FMMXGW, c.grossWeight) << c.table;
    EXPECT_EQ(Fm().FMMXFW, c.fuelCapacity) << c.table;
    EXPECT_EQ(Fm().FMPHgt, 496) << c.table;
  }
  // These values are read after the loop, so they belong to its last row, table 4.
  EXPECT_EQ(Fm().FMDoCtrlCnt, 11);
  EXPECT_EQ(Fm().FMDoCtrlBase, 11);
  EXPECT_EQ(Fm().FMElvLAdj, 192);
  EXPECT_EQ(Fm().FMElvSAdj, 32);
  EXPECT_EQ(Fm().FMTimeB, 1800);
  EXPECT_EQ(Fm().FMElvTrimFac, 16);
  EXPECT_EQ(Fm().FMDWeight, 2815);
  EXPECT_EQ(Fm().FMPLoad, 263);
}

// ---- Force update: indicated-speed factor and minimum control speed ----

TEST_F(FlightKernelTest, AltitudeArgumentIsClampedToTheAtmosphere) {
  struct Case {
    int table;
    // Each height drops to whole metres before the two are added: 255 and 255 both give 0, whereas
    // their sum, 510, would give 1 metre and A = 2. A is twice the height in metres, so 40000 m
    // would wrap in 16 bits without the hold at 32767 m.
    int32_t posY, terrainOffset;
    int16_t temperatureCorrection;
    int16_t iasFactor, minControlSpeed;
  } cases[] = {
      {0, 255, 255, 0, 32767, 20},          // A = 0: M[0] * (20 >> 1) >> 15
      {0, 496, 0, 0, 32765, 20},            // standing at sea level: A = 2
      {0, 496, -3 * kMetre, 0, 32767, 20},  // ground below sea level counts as sea level
      {0, -2000 * kMetre, 0, 0, 32767, 20},
      {0, 100 * kMetre, 0, -300, 32767, 20},   // a correction below sea level too
      {0, 4096 * kMetre, 0, 0, 26640, 29},     // A = 8192: the segment start, M[2]
      {0, 40000 * kMetre, 0, 0, 1966, 20794},  // held at 32767 m instead of wrapping
      {0, 30000 * kMetre, 10000 * kMetre, 0, 1966, 20794},
      {3, 40000 * kMetre, 0, 0, 1966, 32767},  // the steep top holds instead of wrapping
  };
  for (const Case& c : cases) {
    Reset(c.table);
    Fm().FMPosY = c.posY;
    Fm().FMAltTmpAdj = c.temperatureCorrection;
    svc::Scenery().SetTerrainOffset(c.terrainOffset);
    FlightKernel::ComputeForces();
    EXPECT_EQ(Fm().FMIASFact, c.iasFactor) << c.posY << " + " << c.terrainOffset;
    EXPECT_EQ(Fm().FMMinCtrlSP, c.minControlSpeed) << c.posY << " + " << c.terrainOffset;
  }
}

// ---- Flaps ----

TEST_F(FlightKernelTest, FlapsMoveTowardTheirGoalsAtTheirRates) {
  FlightKernel::InitFromParameters();
  Fm().FMFlaps = 2;
  int liftUpdates = 0, alphaUpdates = 0, dragUpdates = 0;
  // Twenty updates outlast the slowest movement. Lift goes 4 an update to 12, drag 2 an update to
  // 12, and alpha needs 16 updates to reach 512, or 32 at a time.
  for (int update = 1; update <= 20; ++update) {
    FlightKernel::ComputeForces();
    if (update <= 3) {
      EXPECT_EQ(Fm().FMFlpLift, 4 * update);
    }
    // The zero check keeps the first update that reached the goal; later ones would otherwise
    // overwrite it.
    if (Fm().FMFlpLift == 12 && !liftUpdates) liftUpdates = update;
    if (Fm().FMFAlpha == 512 && !alphaUpdates) alphaUpdates = update;
    if (Fm().FMFlpDrag == 12 && !dragUpdates) dragUpdates = update;
  }
  EXPECT_EQ(liftUpdates, 3);
  EXPECT_EQ(alphaUpdates, 16);
  EXPECT_EQ(dragUpdates, 6);
  EXPECT_EQ(Fm().FMFlpLiftGl, 12);
  EXPECT_EQ(Fm().FMFlpDragGl, 12);
  EXPECT_EQ(Fm().FMFlpALGl, 512);

  // Back up: each lands exactly on 0, the drag's last step down included.
  Fm().FMFlaps = 0;
  // An odd start makes the drag's step of 2 overshoot, to -1, unless it is stopped at 0.
  Fm().FMFlpDrag = 1;
  for (int update = 0; update < 20; ++update) FlightKernel::ComputeForces();
  EXPECT_EQ(Fm().FMFlpLift, 0);
  EXPECT_EQ(Fm().FMFAlpha, 0);
  EXPECT_EQ(Fm().FMFlpDrag, 0);
}

TEST_F(FlightKernelTest, ANegativeNotchReadsTheGoalsOfNotchZero) {
  // InitFromParameters is left out here because it would bring the notch into range before
  // ComputeForces could meet it.
  Fm().FMFlaps = -128;
  Fm().FMFlpLift = 8;
  FlightKernel::ComputeForces();
  EXPECT_EQ(Fm().FMFlpLiftGl, 0);
  EXPECT_EQ(Fm().FMFlpALGl, 0);
  EXPECT_EQ(Fm().FMFlpLift, 4);
}

// ---- Bank auto-level ----

TEST_F(FlightKernelTest, BankGoalLevelsOrSteepens) {
  // Below 5460, about 30 degrees, the goal moves 9 toward level and stops at 0; from 5460 on it
  // moves 72 outward. The 9 becomes 4 at shift 2 and 2 at shift 4, not the 2 and 0 of a plain
  // right shift. The last row adds 72 to 32760 and gets 32832, which is -32704 in 16 bits.
  struct Case {
    int16_t bank;
    uint8_t rateShift;
    int16_t expected;
  } cases[] = {
      {1000, 0, 991}, {-1000, 0, -991}, {6000, 0, 6072},    {-6000, 0, -6072}, {5, 0, 0},
      {-5, 0, 0},     {0, 0, 0},        {5459, 0, 5450},    {5460, 0, 5532},   {-5460, 0, -5532},
      {1000, 2, 996}, {1000, 4, 998},   {32760, 0, -32704},  // steepening wraps past a half turn
  };
  for (const Case& c : cases) {
    gBankGoal = c.bank;
    gSimRateShift = c.rateShift;
    FlightKernel::ComputeForces();
    EXPECT_EQ(gBankGoal, c.expected) << c.bank << " at shift " << int{c.rateShift};
  }
}

// ---- Weight and mass ----

TEST_F(FlightKernelTest, WeightAndMass) {
  struct Case {
    int table;
    // The tanks are summed before the division by 256: 13963 twice gives 27926, or 109, while
    // dividing tank by tank would give 54 + 54 = 108. The last row's sum also exceeds a signed
    // 32-bit value.
    int32_t fuel1, fuel2, fuel3;
    int32_t weight, mass;
  } cases[] = {
      {0, 13963, 13963, 0, 643 + 159 + 109, 92},
      {0, 0, 0, 0, 802, 81},
      {0, 13963, 13963, 256 * 10, 921, 93},
      {3, 189952, 189952, 0, 2815 + 1183 + 1484, 5482 * 3344 >> 15},
      // A weight whose mass product passes 32 bits.
      {0, 0x7FFFFF00, 0x7FFFFF00, 0, 802 + 0xFFFFFE,
       int32_t((int64_t{802 + 0xFFFFFE} * 3344) >> 15)},
  };
  for (const Case& c : cases) {
    Reset(c.table);
    FlightKernel::InitFromParameters();
    // The fuel is set after InitFromParameters, which fills the tanks itself and would overwrite
    // it.
    Fm().FMFuel1 = c.fuel1;
    Fm().FMFuel2 = c.fuel2;
    Fm().FMFuel3 = c.fuel3;
    FlightKernel::ComputeForces();
    EXPECT_EQ(Fm().FMWeight, c.weight) << c.table << " " << c.fuel1;
    EXPECT_EQ(Fm().FMMass, c.mass) << c.table << " " << c.fuel1;
  }
}

}  // namespace
