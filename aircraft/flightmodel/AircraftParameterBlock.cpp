// The five built-in aircraft tables. Table 0 flies the 172 and the 172R (fixed-pitch
// piston), tables 1 and 2 the Bonanza and the Baron (constant-speed pistons), tables 3 and
// 4 the King Air and the jet (turbines). Scalars are listed one row per word with the five
// tables' values side by side; curves are 17 words read by 16-segment lookups.
#include <initializer_list>

#include "aircraft/flightmodel/AircraftParameterBlock.h"

namespace {

namespace W = ParameterWord;
using Words = std::array<uint16_t, AircraftParameterBlock::kWordCount>;

struct ScalarRow {
  uint16_t word;
  uint16_t value[AircraftParameterBlock::kTableCount];
};

struct LongRow {
  uint16_t word;
  uint32_t value[AircraftParameterBlock::kTableCount];
};

// Words 206, 207 and 208 say which engine model a table uses; each table sets exactly one.
constexpr ScalarRow kScalars[] = {
    {W::kModelCode, {5, 2, 3, 4, 1}},
    {W::kGearHeight, {496, 496, 496, 496, 496}},
    {W::kBankAutoLevelRate, {9, 12, 18, 18, 15}},
    {W::kElevatorTrimFactor, {32, 32, 16, 16, 16}},
    {25, {6000, 6000, 5000, 4000, 4000}},
    {26, {25, 30, 40, 45, 45}},
    {27, {3000, 2000, 2000, 200, 200}},
    {W::kLandingSpeedTerm, {20, 30, 40, 45, 45}},
    {30, {1, 1, 0, 0, 0}},
    {32, {1, 1, 2, 2, 2}},
    {33, {0, 0, 0, 0, 0}},
    {34, {70, 200, 144, 100, 100}},
    {36, {0, 50, 90, 140, 120}},
    {W::kFlapDragRate, {2, 2, 2, 2, 2}},
    {42, {20, 32, 42, 114, 104}},
    {43, {2, 80, 96, 32, 32}},
    {44, {3, 3, 13, 24, 22}},
    {W::kFlapDragGoals + 1, {8, 8, 10, 15, 25}},
    {W::kFlapDragGoals + 2, {12, 12, 20, 30, 40}},
    {W::kFlapDragGoals + 3, {16, 0, 0, 0, 60}},
    {W::kFlapLiftRate, {4, 4, 4, 4, 4}},
    {142, {9, 9, 12, 12, 12}},
    {143, {6553, 6553, 6553, 6553, 6553}},
    {144, {28000, 24000, 20000, 16000, 20000}},
    {145, {1000, 1000, 1000, 1000, 1000}},
    {W::kMaxFlapNotch, {3, 2, 2, 2, 3}},
    {W::kFlapLiftGoals + 1, {8, 12, 10, 20, 20}},
    {W::kFlapLiftGoals + 2, {12, 16, 20, 40, 30}},
    {W::kFlapLiftGoals + 3, {16, 0, 0, 0, 0}},
    {W::kFlapAngleRate, {32, 64, 64, 64, 64}},
    {188, {473, 364, 473, 546, 0}},
    {W::kFlapAngleGoals + 1, {256, 128, 128, 128, 256}},
    {W::kFlapAngleGoals + 2, {512, 512, 512, 640, 1280}},
    {W::kFlapAngleGoals + 3, {768, 896, 896, 0, 0}},
    {W::kTurbine, {0, 0, 0, 1, 1}},
    {W::kFixedPitchPiston, {1, 0, 0, 0, 0}},
    {W::kConstantSpeedPiston, {0, 1, 1, 0, 0}},
    {W::kEngineCount, {1, 1, 2, 2, 2}},
    {213, {1, 1, 1, 1, 1}},
    {W::kFuelFlowPerThrottle, {546, 1094, 1152, 428, 676}},
    {W::kThrustPerFuelFlow, {590, 35000, 35010, 64170, 64170}},
    {W::kThrustMode, {1, 1, 1, 1, 1}},
    {W::kIdleFuelFlow, {25, 80, 86, 25, 46}},
    {W::kAfterburnerGain, {0, 0, 0, 0, 0}},
    {W::kGroundIdleSwitch, {0, 0, 0, 1, 1}},
    {W::kGroundIdleFactor, {18000, 18000, 18000, 18000, 18000}},
    {226, {0, 13107, 13107, 0, 0}},
    {227, {24576, 425, 425, 24576, 24576}},
    {W::kSpeedReductionFlowReference, {275, 520, 520, 474, 381}},
    {W::kIdleManifoldFactor, {26214, 21845, 26214, 26214, 0}},
    {W::kFullPowerThrottle, {10800, 20083, 10800, 10800, 0}},
    {W::kFullPowerSpeed, {2700, 2700, 2700, 2700, 0}},
    {W::kTurbineIdleThrottle, {0, 0, 0, 3277, 3277}},
    {W::kHighThrottleSwitch, {0, 0, 0, 0, 1}},
    {W::kHighThrottleThrottle, {29491, 29491, 29491, 29491, 29491}},
    {W::kHighThrottleAltitude, {6098, 6098, 6098, 6098, 6098}},
    {W::kHighThrottleGain, {9830, 9830, 9830, 9830, 9830}},
    {W::kSpeedReductionSwitch, {1, 1, 1, 1, 1}},
    {W::kSpeedReductionMode, {1, 1, 1, 1, 1}},
    {W::kSpeedReductionReference, {118, 118, 118, 203, 203}},
    {W::kThrottleCurveSwitch, {0, 0, 0, 1, 1}},
    {W::kLapseSwitch, {1, 1, 1, 0, 0}},
    {W::kFlowBySpeedSwitch, {0, 0, 0, 0, 0}},
    {W::kFlowBySpeedReference, {225, 225, 225, 225, 225}},
};

// Weights in kilograms, fuel per tank in 1/256 kilogram. The maximum fuel and gross weights
// of tables 1 to 4 are the published figures of their types, the fuel capacity at least
// what the full tanks hold.
constexpr LongRow kLongs[] = {
    {W::kEmptyWeight, {643, 968, 1293, 2815, 2815}},
    {W::kMaxFuelWeight, {117, 218, 546, 1484, 1460}},
    {W::kMaxGrossWeight, {1045, 1656, 2495, 5670, 4808}},
    {W::kPayload, {159, 159, 159, 1183, 263}},
    {W::kFuel1, {13963, 27904, 69888, 189952, 186880}},
    {W::kFuel2, {13963, 27904, 69888, 189952, 186880}},
    {W::kFuel3, {0, 0, 0, 0, 0}},
};

// ---- Curves shared by several tables ----

constexpr std::initializer_list<uint16_t> kAltitudeFuelFactor = {
    65535, 61241, 58856, 56589, 54561, 52653, 50983, 49253, 47702, 46032, 44541, 42991, 41619,
    40187, 38816, 37503, 36430, 35297, 34283, 33269, 30346, 26768, 20076, 13384, 6692,  0,
    0,     34636, 33491, 32347, 31202, 30058, 28914, 27769, 26625, 25480, 24336, 23192, 22047,
    20903, 19758, 18614, 17469, 16325, 15181, 14036, 12892, 11747, 10603, 8500,  8500,  8500,
    8500,  8500,  8500,  8500,  8500,  8500,  8500,  8500,  8500};
constexpr std::initializer_list<uint16_t> kSpeedReductionReferenceCurve = {
    0, 11, 29, 51, 66, 73, 77, 78, 80, 81, 82, 82, 83, 84, 85, 85, 86};
constexpr std::initializer_list<uint32_t> kSpeedReductionFactors = {
    64466, 60596, 56726, 52856, 48986, 45116, 41246, 37376, 33506,
    29636, 25766, 21896, 18026, 14156, 10286, 1,     1};
constexpr std::initializer_list<uint16_t> kLapseCurve = {65535, 61012, 56488, 51964, 47440, 42916,
                                                         38392, 33868, 29344, 24820, 20296, 15772,
                                                         11248, 6724,  2200,  0,     0};

// Table 0's fixed-pitch engine.
constexpr std::initializer_list<uint16_t> kFixedPitchSpeed = {650,  758,  866,  974,  1082, 1190,
                                                              1298, 1406, 1514, 1622, 1730, 1838,
                                                              1946, 2054, 2162, 2270, 2378};
constexpr std::initializer_list<uint16_t> kFixedPitchSpeedGain = {
    3054, 2696, 2444, 2258, 2092, 1951, 1840, 1729, 1633,
    1537, 1457, 1380, 1315, 1260, 1200, 1159, 1120};

// The constant-speed engines, manifold pressures in 1/100 inch of mercury: full manifold by
// altitude follows the standard atmosphere's pressure (1024 m a segment), the closed-throttle
// manifold is about a third of it.
constexpr std::initializer_list<uint16_t> kManifoldByAltitude = {
    2992, 2646, 2333, 2051, 1798, 1570, 1366, 1184, 1022, 879, 752, 641, 545, 464, 395, 336, 286};
constexpr std::initializer_list<uint16_t> kMinimumManifold = {
    1017, 900, 793, 697, 611, 534, 464, 403, 347, 299, 256, 218, 185, 158, 134, 114, 97};
constexpr std::initializer_list<uint16_t> kManifoldByThrottle = {
    21845, 24576, 27306, 30037, 32768, 35498, 38229, 40959, 43690,
    46421, 49151, 51882, 54612, 57343, 60074, 62804, 65535};
constexpr std::initializer_list<uint16_t> kSpeedByThrottle = {700,  818,  936,  1054, 1172, 1290,
                                                              1408, 1526, 1644, 1762, 1880, 1998,
                                                              2116, 2234, 2352, 2470, 2588};
constexpr std::initializer_list<uint16_t> kSpeedGainByAirspeed = {
    2000, 1912, 1825, 1738, 1650, 1562, 1475, 1388, 1300,
    1212, 1125, 1038, 950,  862,  775,  688,  600};

// The turbines: thrust factor by throttle, and the core speed (1/10 percent) of the six
// altitude bands by throttle; every value stays below the speed limit table's 1055.
constexpr std::initializer_list<uint16_t> kTurbineThrottleCurve = {
    0,     2048,  4096,  6144,  8192,  10240, 12288, 14336, 16384,
    18432, 20480, 22528, 24576, 26624, 28672, 30720, 32767};
constexpr int kBandCount = 6;
constexpr int kBandCurves = 498;  // 6 curves, up to word 599
constexpr uint16_t kBandAltitudes[kBandCount + 1] = {0, 1524, 4572, 7620, 10668, 12497, 65535};
constexpr std::initializer_list<uint16_t> kBandSpeeds[kBandCount] = {
    {520, 550, 580, 610, 640, 670, 700, 730, 760, 790, 820, 850, 880, 910, 940, 970, 1000},
    {528, 558, 588, 617, 647, 677, 706, 736, 766, 796, 826, 855, 885, 915, 944, 974, 1004},
    {536, 566, 595, 624, 654, 684, 713, 742, 772, 802, 831, 860, 890, 920, 949, 978, 1008},
    {544, 573, 602, 632, 661, 690, 720, 749, 778, 807, 836, 866, 895, 924, 954, 983, 1012},
    {552, 581, 610, 639, 668, 697, 726, 755, 784, 813, 842, 871, 900, 929, 958, 987, 1016},
    {560, 589, 618, 646, 675, 704, 732, 761, 790, 819, 848, 876, 905, 934, 962, 991, 1020},
};
constexpr uint16_t kTurbineSpeedLimit = 1055;
constexpr int kAdjustmentWords = 61;

constexpr void Put(Words& t, int word, std::initializer_list<uint16_t> values) {
  for (uint16_t v : values) t[word++] = v;
}
constexpr void PutLong(Words& t, int word, uint32_t value) {
  t[word] = static_cast<uint16_t>(value);
  t[word + 1] = static_cast<uint16_t>(value >> 16);
}

constexpr void PutCommon(Words& t, int index) {
  for (const ScalarRow& row : kScalars) t[row.word] = row.value[index];
  for (const LongRow& row : kLongs) PutLong(t, row.word, row.value[index]);
  Put(t, W::kAltitudeFuelFactor, kAltitudeFuelFactor);
  Put(t, W::kSpeedReductionReferenceCurve, kSpeedReductionReferenceCurve);
  int word = W::kSpeedReductionFactors;
  for (uint32_t v : kSpeedReductionFactors) {
    PutLong(t, word, v);
    word += 2;
  }
  Put(t, W::kLapseCurve, kLapseCurve);
}

constexpr void PutConstantSpeedEngine(Words& t) {
  Put(t, W::kManifoldByAltitudeCurve, kManifoldByAltitude);
  Put(t, W::kMinimumManifoldCurve, kMinimumManifold);
  Put(t, W::kManifoldByThrottleCurve, kManifoldByThrottle);
  Put(t, W::kSpeedByThrottleCurve, kSpeedByThrottle);
  Put(t, W::kSpeedGainCurve, kSpeedGainByAirspeed);
}

constexpr void PutTurbine(Words& t) {
  Put(t, W::kThrottleCurve, kTurbineThrottleCurve);
  for (int band = 0; band <= kBandCount; ++band) {
    // The closing row reads the top band's curve again, so that the top band stays flat.
    int curve = kBandCurves + 17 * (band < kBandCount ? band : kBandCount - 1);
    int row = W::kPowerBandRows + band * W::kPowerBandRowWords;
    PutLong(t, row, static_cast<uint32_t>(curve));
    t[row + 2] = kBandAltitudes[band];
  }
  for (int band = 0; band < kBandCount; ++band) Put(t, kBandCurves + 17 * band, kBandSpeeds[band]);
  for (int i = 0; i < kAdjustmentWords; ++i) t[W::kTurbineSpeedLimit + i] = kTurbineSpeedLimit;
}

constexpr Words MakeTable(int index) {
  Words t{};
  PutCommon(t, index);
  if (index == 0) {
    Put(t, W::kFixedPitchSpeedCurve, kFixedPitchSpeed);
    Put(t, W::kFixedPitchSpeedGainCurve, kFixedPitchSpeedGain);
  } else if (index <= 2) {
    PutConstantSpeedEngine(t);
  } else {
    PutTurbine(t);
  }
  return t;
}

// Built by the compiler, so that no start-up code runs and the tables are read-only data.
constexpr AircraftParameterBlock kTables[AircraftParameterBlock::kTableCount] = {
    {MakeTable(0)}, {MakeTable(1)}, {MakeTable(2)}, {MakeTable(3)}, {MakeTable(4)}};

}  // namespace

const AircraftParameterBlock& BuiltInParameterTable(int index) {
  if (index < 0 || index >= AircraftParameterBlock::kTableCount) index = 0;
  return kTables[index];
}

AircraftParameterBlock gAircraftParameters;
