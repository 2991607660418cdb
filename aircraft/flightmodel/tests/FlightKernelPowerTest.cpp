/*
 * Tests thrust, engine speed, height above ground and the ground clamp of the flight kernel. Each
 * case resets to a parameter table, overrides single words or state fields, calls the kernel and
 * compares the globals or the returned pair. Overrides must follow the reset. The expected numbers
 * are exact integers that include the truncation of the fixed-point products, so merely reordering
 * a multiplication and a shift in the kernel can make a case fail.
 */
#include <cstdint>
#include <limits>

#include "aircraft/flightmodel/tests/FlightKernelTestFixture.h"

namespace {

namespace W = ParameterWord;
constexpr int32_t kKnot = 65536;

// ---- Thrust ----

TEST_F(FlightKernelTest, ThrottleFactorsFollowTheCurveOnlyWhereATableHasOne) {
  // Without a curve both factors stay at full scale, 32767, even with the throttle closed.
  for (int16_t throttle : {int16_t{0}, int16_t{16000}, int16_t{32767}}) {
    Fm().FMThrot = throttle;
    gEngine2Throttle = throttle;
    FlightKernel::ComputeThrust();
    EXPECT_EQ(gThrottleFactor1, 32767) << throttle;
    EXPECT_EQ(gThrottleFactor2, 32767) << throttle;
  }
  Reset(3);
  Fm().FMThrot = 16384;
  gEngine2Throttle = 32767;
  FlightKernel::ComputeThrust();
  EXPECT_EQ(gThrottleFactor1, 16384);
  // The curve has 16 segments of 2048. Throttle 32767 lies 2047 into the last one, which starts at
  // 30720; that position times 16 is the fraction 32752, and the sum is 32766, one short of full
  // scale.
  EXPECT_EQ(gThrottleFactor2, 30720 + (2047 * 32752 >> 15));
}

// Table 0: raw thrust 299 from a flow of 298, then the lapse and the speed reduction,
// whose reference speed is about 85 at that flow.
TEST_F(FlightKernelTest, ThrustOfTheFixedPitchEngine) {
  // Even standing still the engine loses a little: the lapse takes 299 to 298, and the first speed
  // factor, 64466 of 65536, leaves 293. At the reference speed the last factor, 1, leaves 0. A
  // flow of 1 gives a reference speed of 0, which must yield no thrust rather than a division by
  // zero.
  struct Case {
    const char* what;
    int16_t fuelFlow;
    int8_t engines;
    int32_t posY;
    int32_t ias;
    int32_t thrust;
  } cases[] = {
      {"sea level, standing", 298, 1, 0, 0, 293},
      {"sea level, 40 kt", 298, 1, 0, 40 * kKnot, 160},
      {"at the reference speed", 298, 1, 0, 85 * kKnot, 0},
      {"engine stopped", 298, 0, 0, 0, 0},
      {"5000 m", 298, 1, 5000 * kMetre, 0, 194},
      {"below sea level reads the full-power end", 298, 1, -500 * kMetre, 0, 293},
      {"above the curve's range stays at its top", 298, 1, 20000 * kMetre, 0, 0},
      {"a reference of 0 standing", 1, 1, 0, 0, 0},
      {"a reference of 0 moving", 1, 1, 0, 100 * kKnot, 0},
  };
  for (const Case& c : cases) {
    Reset(0);
    Fm().FME1ff = c.fuelFlow;
    Fm().FMEngines = c.engines;
    Fm().FMPosY = c.posY;
    Fm().FMIAS = c.ias;
    FlightKernel::ComputeThrust();
    EXPECT_EQ(Fm().FMThrust, c.thrust) << c.what;
    EXPECT_EQ(gEngineThrust1, c.thrust) << c.what;
  }
}

// With the reduction by true airspeed (mode 0) the reference is word 782.
TEST_F(FlightKernelTest, SpeedReductionByTrueAirspeed) {
  // Half the reference reads the middle one of the 17 speed factors, 33506, which is 16753 on the
  // 15-bit scale and gives 152. In the last case 40000 * 65536 is 2621440000, too large for a
  // signed 32-bit value; the airspeed is then about 0.82 of the reference and leaves 62.
  struct Case {
    uint16_t reference;
    int32_t trueAirspeed;
    int32_t thrust;
  } cases[] = {
      {118, 0, 293},
      {118, 59 * kKnot, 298 * 16753 >> 15},  // half the reference
      {118, 118 * kKnot, 0},
      {40000, std::numeric_limits<int32_t>::max(), 62},  // reference * 65536 passes 32 bits
  };
  for (const Case& c : cases) {
    Reset(0);
    SetWord(W::kSpeedReductionMode, 0);
    SetWord(W::kSpeedReductionReference, c.reference);
    Fm().FME1ff = 298;
    Fm().FMEngines = 1;
    Fm().FMTAVel = c.trueAirspeed;
    FlightKernel::ComputeThrust();
    EXPECT_EQ(Fm().FMThrust, c.thrust) << c.reference << " at " << c.trueAirspeed;
  }
}

// Table 4 without its throttle curve and speed reduction: two engines of 196 each.
TEST_F(FlightKernelTest, HighThrottleReductionAboveItsAltitude) {
  // The reduction needs a throttle of at least 29491 and an altitude above 6098 metres, and grows
  // with both. At full throttle 1000 metres above that takes 8 of the 392, and 7622 metres takes
  // 59, which is also the most it takes. At throttle 29491 just 1 is lost.
  struct Case {
    int16_t throttle;
    int32_t metres;
    int32_t thrust;
  } cases[] = {
      {32767, 6098 + 7622, 333}, {32767, 6098 + 1000, 384}, {32767, 6097, 392},
      {29490, 6098 + 7622, 392}, {29491, 6098 + 7622, 391}, {32767, -100, 392},
      {32767, 70000, 333},  // far above: the full reduction, not a wrap back to low air
  };
  for (const Case& c : cases) {
    Reset(4);
    // With the curve and the speed reduction off, nothing else that depends on throttle or
    // airspeed changes the thrust.
    SetWord(W::kThrottleCurveSwitch, 0);
    SetWord(W::kSpeedReductionSwitch, 0);
    Fm().FME1ff = Fm().FME2ff = 100;
    Fm().FMEngines = 3;
    Fm().FMThrot = c.throttle;
    Fm().FMPosY = c.metres * kMetre;
    FlightKernel::ComputeThrust();
    EXPECT_EQ(Fm().FMThrust, c.thrust) << c.throttle << " at " << c.metres;
  }
}

// Afterburner and ground idle change the total alone: 16384 adds half of 299, or 149, while engine
// 1 still reads 299, and idle scales 392 by 18000 / 32768 to 215 while each engine keeps 196.
TEST_F(FlightKernelTest, ThrustSwitchesAndModes) {
  struct Case {
    const char* what;
    int table;
    int word;
    uint16_t value;
    int8_t afterburner, groundIdle, engines;
    int32_t thrust, engine1, engine2;
  } cases[] = {
      {"plain", 0, W::kAfterburnerGain, 0, 1, 0, 1, 299, 299, 0},
      {"afterburner lit", 0, W::kAfterburnerGain, 16384, 1, 0, 1, 299 + 149, 299, 0},
      {"afterburner off", 0, W::kAfterburnerGain, 16384, 0, 0, 1, 299, 299, 0},
      {"flow doubled", 0, W::kThrustMode, 2, 0, 0, 1, (32767 * (596 + 2)) >> 15, 597, 0},
      {"ground idle", 3, W::kGroundIdleSwitch, 1, 0, 1, 3, 18000 * 392 >> 15, 196, 196},
      {"no ground idle", 3, W::kGroundIdleSwitch, 1, 0, 0, 3, 392, 196, 196},
      {"only the right engine", 3, W::kGroundIdleSwitch, 1, 0, 0, 2, 196, 0, 196},
      // Without the running test the engines' own thrusts keep their last values.
      {"thrust mode 0", 3, W::kThrustMode, 0, 0, 0, 0, 2 * ((32767 * 97) >> 15), -1, -1},
  };
  for (const Case& c : cases) {
    Reset(c.table);
    SetWord(W::kThrottleCurveSwitch, 0);
    SetWord(W::kSpeedReductionSwitch, 0);
    SetWord(W::kLapseSwitch, 0);
    SetWord(c.word, c.value);
    Fm().FME1ff = c.table == 0 ? 298 : 100;
    Fm().FME2ff = 100;
    Fm().FMEngines = c.engines;
    Fm().FMAfter = c.afterburner;
    gGroundIdle = c.groundIdle;
    // -1 is a marker no case computes, so finding it afterwards proves that the thrusts were not
    // written.
    gEngineThrust1 = gEngineThrust2 = -1;
    FlightKernel::ComputeThrust();
    EXPECT_EQ(Fm().FMThrust, c.thrust) << c.what;
    EXPECT_EQ(gEngineThrust1, c.engine1) << c.what;
    // Table 0 cases skip this check, so their last column is not read.
    if (c.table != 0) {
      EXPECT_EQ(gEngineThrust2, c.engine2) << c.what;
    }
  }
}

// ---- Engine power ----

TEST_F(FlightKernelTest, FixedPitchEngineSpeed) {
  // The airspeed term is 3054 * 3300000 / 2^24 = 600. With the engine stopped it is the speed
  // itself; with it running the speed comes from the throttle and the term goes to the tachometer
  // offset. At full throttle the factor is 1120 and the offset 220.
  struct Case {
    int8_t engines;
    int16_t throttle;
    int32_t trueAirspeed;
    int16_t speed, tachOffset;
  } cases[] = {
      {0, 16384, 0, 0, 0},          // windmilling follows the airspeed only
      {0, 16384, 3300000, 600, 0},  // 3054 * 3.3e6 passes 32 bits
      {1, 0, 0, 650, 0},           {1, 0, 3300000, 650, 600}, {1, 32767, 3300000, 2377, 220},
  };
  for (const Case& c : cases) {
    Reset(0);
    Fm().FMEngines = c.engines;
    Fm().FMThrot = c.throttle;
    Fm().FMTAVel = c.trueAirspeed;
    EnginePower power = FlightKernel::ComputeEnginePower(123, 0);
    EXPECT_EQ(power.speed, c.speed) << int{c.engines} << " " << c.throttle;
    // A fixed-pitch engine hands its first argument back unchanged.
    EXPECT_EQ(power.second, 123);
    EXPECT_EQ(gTachOffset, c.tachOffset) << int{c.engines} << " " << c.throttle;
  }
}

// At part throttle more airspeed raises the speed, from 1640 to 1896, but from throttle 20083 on
// it stays at 2700 and only the manifold value still rises. A stopped engine reads 2992 whatever
// its throttle.
TEST_F(FlightKernelTest, ConstantSpeedEngineSpeedAndManifold) {
  struct Case {
    int8_t engines;
    int16_t throttle;
    int32_t trueAirspeed, metres;
    int16_t speed, manifold;
  } cases[] = {
      {0, 10000, 0, 0, 0, 2992},
      {0, 10000, 3300000, 0, 393, 2992},
      {1, 20083, 0, 0, 2700, 2219},  // full power whatever the airspeed
      {1, 32767, 5000000, 0, 2700, 2991},
      {1, 0, 0, 0, 700, 1017},  // closed throttle: the minimum manifold
      {1, 10000, 0, 0, 1640, 1606},
      {1, 10000, 3300000, 0, 1896, 1606},
      {1, 10000, 0, -500, 1640, 1606},  // below sea level: sea-level manifold
      {1, 10000, 0, 20000, 1640, 153},  // above the curve's range: its top
  };
  for (const Case& c : cases) {
    Reset(1);
    Fm().FMEngines = c.engines;
    // The call below asks for engine 1, the second one, which takes its throttle from here and not
    // from FMThrot.
    gEngine2Throttle = c.throttle;
    Fm().FMTAVel = c.trueAirspeed;
    Fm().FMPosY = c.metres * kMetre;
    // The 77 must not come back: this engine type replaces it with the manifold value.
    EnginePower power = FlightKernel::ComputeEnginePower(77, 1);
    EXPECT_EQ(power.speed, c.speed) << c.throttle << " at " << c.metres;
    EXPECT_EQ(power.second, c.manifold) << c.throttle << " at " << c.metres;
  }
}

// The fraction is flow over maximum flow on a 65535 scale: 100 * 65535 / 239 gives 27420. No flow
// means speed 0 even at full throttle. Altitudes below the first band or above the last read the
// nearest end.
TEST_F(FlightKernelTest, TurbineSpeedByBandAndFuelFlowFraction) {
  struct Case {
    int32_t metres;
    int16_t throttle, fuelFlow;
    int16_t speed;
    uint16_t fraction;
  } cases[] = {
      {0, 32767, 0, 0, 0},
      {0, 32767, 239, 999, 65535},  // FMMXFuelFlo of table 3 is 239
      {0, 32767, 100, 999, 27420},
      {1524, 32767, 100, 1002, 27420},  // at a row's altitude: the row below, nearly all the way
      {-300, 32767, 100, 999, 27420},
      {100000, 32767, 100, 1019, 27420},
      {0, 0, 100, 520, 27420},  // below idle throttle with zero adjustments
  };
  for (const Case& c : cases) {
    Reset(3);
    FlightKernel::InitFromParameters();
    Fm().FMThrot = c.throttle;
    Fm().FMPosY = c.metres * kMetre;
    EnginePower power = FlightKernel::ComputeEnginePower(c.fuelFlow, 0);
    EXPECT_EQ(power.speed, c.speed) << c.metres << " " << c.fuelFlow;
    EXPECT_EQ(power.second, c.fuelFlow);
    EXPECT_EQ(gFuelFlowFraction, c.fraction) << c.metres << " " << c.fuelFlow;
  }
}

TEST_F(FlightKernelTest, TurbineIdleAdjustmentAndLimit) {
  // The adjustment of 200 is full at closed throttle and fades to nothing at 3277, the idle
  // throttle: halfway, at 1638, it adds 100 to 543. Closed, 520 + 199 makes 719, which the limit
  // cuts to 700.
  struct Case {
    int16_t throttle;
    uint16_t segment;
    int16_t speed;
  } cases[] = {
      {0, 0, 700},      // 520 + 199, held at the limit
      {1638, 0, 643},   // 543 + 100
      {3277, 0, 568},   // at idle throttle: no adjustment (band curve at 6554)
      {0, 65535, 700},  // a segment past the table reads its last entry
  };
  for (const Case& c : cases) {
    Reset(3);
    FlightKernel::InitFromParameters();
    // Filled after the initialisation, so the kernel has to read these words at the time of the
    // call. All 61 entries are equal, which leaves the segment free to test the index range alone.
    for (int i = 0; i < 61; ++i) {
      SetWord(W::kTurbineIdleAdjustment + i, 200);
      SetWord(W::kTurbineSpeedLimit + i, 700);
    }
    Fm().FMThrot = c.throttle;
    Fm().FMEAdjPtr = c.segment;
    EXPECT_EQ(FlightKernel::ComputeEnginePower(100, 0).speed, c.speed) << c.throttle;
  }
}

// ---- Height above ground and the ground clamp ----

TEST_F(FlightKernelTest, HeightAboveGroundAndIndicatedSpeed) {
  // 496 is the gear height of the table, so this position counts as 0 above ground.
  Fm().FMPosY = 496;
  Fm().FMIASFact = 32767;
  Fm().FMTAVel = 1000000000;
  FlightKernel::UpdateHeightAboveGround();
  EXPECT_EQ(Fm().FMAltAGL, 0);
  EXPECT_EQ(Fm().FMIAS, 999969482);  // the product passes 32 bits
  Fm().FMPosY = 496 + 1000 * kMetre;
  FlightKernel::UpdateHeightAboveGround();
  EXPECT_EQ(Fm().FMAltAGL, 1000 * kMetre);
}

TEST_F(FlightKernelTest, GroundClampAndStallWarning) {
  // The lowest 32-bit position is included because subtracting a height from it would overflow. An
  // alpha of 2184 raises the warning on the ground as well as in the air, and 2183 does not.
  struct Case {
    int table;
    int32_t posY;
    int16_t alpha;
    int32_t posYAfter;
    int8_t onGround;
    uint8_t stall;
  } cases[] = {
      {0, 497, 0, 497, 0, 0},  // one unit above the gear height is airborne
      {0, 496, 0, 496, 1, 0},        {0, 0, 0, 496, 1, 0},
      {0, -100000, 2184, 496, 1, 1}, {0, std::numeric_limits<int32_t>::min(), 2183, 496, 1, 0},
      {0, 5000, 2184, 5000, 0, 1},  // 12 degrees
      {4, 5000, 2184, 5000, 0, 7},  // model code 1 leaves the warning alone
  };
  for (const Case& c : cases) {
    Reset(c.table);
    // 7 is neither value the clamp writes, so a warning left alone can be told from one that was
    // cleared.
    gStallWarning = 7;
    Fm().FMPosY = c.posY;
    Fm().FMAlpha = c.alpha;
    FlightKernel::GroundClamp();
    EXPECT_EQ(Fm().FMPosY, c.posYAfter) << c.posY;
    EXPECT_EQ(Fm().FMOTG, c.onGround) << c.posY;
    EXPECT_EQ(gStallWarning, c.stall) << c.posY;
  }
  // Just after a touchdown the height above ground is 0.
  Reset(0);
  Fm().FMPosY = 400;
  // The clamp has to run first: it lifts 400 to 496, while the height taken before it would be
  // -96.
  FlightKernel::GroundClamp();
  FlightKernel::UpdateHeightAboveGround();
  EXPECT_EQ(Fm().FMAltAGL, 0);
}

}  // namespace
