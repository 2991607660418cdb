/*
 * Checks the built-in aircraft parameter tables in two ways. The first tests compare words, word
 * pairs and the curves of table 0 with literal copies kept here. The others check relations that
 * must hold for whatever values a table has, such as fuel within capacity and curves within the
 * block, and the fallback for a bad index. A deliberate change to a table value therefore needs
 * the same change in these lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "aircraft/flightmodel/AircraftParameterBlock.h"

namespace {

// The published values, written out again here word by word so that a slip in either
// list shows.
struct Row {
  // Index of the word in the block; for the long rows it is the first of two words.
  int word;
  // One column for each table, indexed by table number, so a further table needs a further column
  // in every row.
  int value[5];
};

// Words compare as unsigned 16-bit values: 64170 in word 215 would read as -1366 if it were taken
// as signed.
const Row kScalarWords[] = {
    {1, {5, 2, 3, 4, 1}},
    {3, {496, 496, 496, 496, 496}},
    {5, {9, 12, 18, 18, 15}},
    {23, {32, 32, 16, 16, 16}},
    {25, {6000, 6000, 5000, 4000, 4000}},
    {26, {25, 30, 40, 45, 45}},
    {27, {3000, 2000, 2000, 200, 200}},
    {28, {20, 30, 40, 45, 45}},
    {30, {1, 1, 0, 0, 0}},
    {32, {1, 1, 2, 2, 2}},
    {33, {0, 0, 0, 0, 0}},
    {34, {70, 200, 144, 100, 100}},
    {36, {0, 50, 90, 140, 120}},
    {40, {2, 2, 2, 2, 2}},
    {42, {20, 32, 42, 114, 104}},
    {43, {2, 80, 96, 32, 32}},
    {44, {3, 3, 13, 24, 22}},
    {45, {0, 0, 0, 0, 0}},
    {46, {8, 8, 10, 15, 25}},
    {47, {12, 12, 20, 30, 40}},
    {48, {16, 0, 0, 0, 60}},
    {140, {4, 4, 4, 4, 4}},
    {142, {9, 9, 12, 12, 12}},
    {143, {6553, 6553, 6553, 6553, 6553}},
    {144, {28000, 24000, 20000, 16000, 20000}},
    {145, {1000, 1000, 1000, 1000, 1000}},
    {146, {3, 2, 2, 2, 3}},
    {147, {0, 0, 0, 0, 0}},
    {148, {8, 12, 10, 20, 20}},
    {149, {12, 16, 20, 40, 30}},
    {150, {16, 0, 0, 0, 0}},
    {185, {32, 64, 64, 64, 64}},
    {188, {473, 364, 473, 546, 0}},
    {196, {0, 0, 0, 0, 0}},
    {197, {256, 128, 128, 128, 256}},
    {198, {512, 512, 512, 640, 1280}},
    {199, {768, 896, 896, 0, 0}},
    {212, {1, 1, 2, 2, 2}},
    {213, {1, 1, 1, 1, 1}},
    {214, {546, 1094, 1152, 428, 676}},
    {215, {590, 35000, 35010, 64170, 64170}},
    {216, {1, 1, 1, 1, 1}},
    {217, {25, 80, 86, 25, 46}},
    {221, {0, 0, 0, 0, 0}},
    {224, {0, 0, 0, 1, 1}},
    {225, {18000, 18000, 18000, 18000, 18000}},
    {226, {0, 13107, 13107, 0, 0}},
    {227, {24576, 425, 425, 24576, 24576}},
    {228, {275, 520, 520, 474, 381}},
    {384, {26214, 21845, 26214, 26214, 0}},
    {385, {10800, 20083, 10800, 10800, 0}},
    {388, {2700, 2700, 2700, 2700, 0}},
    {600, {0, 0, 0, 3277, 3277}},
    {723, {0, 0, 0, 0, 1}},
    {724, {29491, 29491, 29491, 29491, 29491}},
    {725, {6098, 6098, 6098, 6098, 6098}},
    {726, {9830, 9830, 9830, 9830, 9830}},
    {763, {1, 1, 1, 1, 1}},
    {764, {1, 1, 1, 1, 1}},
    {782, {118, 118, 118, 203, 203}},
    {817, {0, 0, 0, 1, 1}},
    {835, {1, 1, 1, 0, 0}},
    {853, {0, 0, 0, 0, 0}},
    {854, {225, 225, 225, 225, 225}},
    // The engine model: turbine, fixed-pitch piston, constant-speed piston.
    {206, {0, 0, 0, 1, 1}},
    {207, {1, 0, 0, 0, 0}},
    {208, {0, 1, 1, 0, 0}},
};

// These values take two words each, which is why the indexes from 12 on go up by two; 189952 would
// not fit in one word.
const Row kLongWords[] = {
    {6, {643, 968, 1293, 2815, 2815}},
    {12, {159, 159, 159, 1183, 263}},
    {14, {13963, 27904, 69888, 189952, 186880}},
    {16, {13963, 27904, 69888, 189952, 186880}},
    {18, {0, 0, 0, 0, 0}},
};

// A run of consecutive words starting at the given index, as long as its list.
struct Curve {
  int word;
  std::vector<int> values;
};

// The runs must keep their exact length, since some adjoin: word 289 has 61 values and ends at
// 349, and word 350 has 17 and ends at 366, just before 367. The long run is not monotonic: it
// falls to 0 and starts again at 34636.
const Curve kTable0Curves[] = {
    {350,
     {650, 758, 866, 974, 1082, 1190, 1298, 1406, 1514, 1622, 1730, 1838, 1946, 2054, 2162, 2270,
      2378}},
    {367,
     {3054, 2696, 2444, 2258, 2092, 1951, 1840, 1729, 1633, 1537, 1457, 1380, 1315, 1260, 1200,
      1159, 1120}},
    {765, {0, 11, 29, 51, 66, 73, 77, 78, 80, 81, 82, 82, 83, 84, 85, 85, 86}},
    {836,
     {65535, 61012, 56488, 51964, 47440, 42916, 38392, 33868, 29344, 24820, 20296, 15772, 11248,
      6724, 2200, 0, 0}},
    {289,
     {65535, 61241, 58856, 56589, 54561, 52653, 50983, 49253, 47702, 46032, 44541, 42991, 41619,
      40187, 38816, 37503, 36430, 35297, 34283, 33269, 30346, 26768, 20076, 13384, 6692,  0,
      0,     34636, 33491, 32347, 31202, 30058, 28914, 27769, 26625, 25480, 24336, 23192, 22047,
      20903, 19758, 18614, 17469, 16325, 15181, 14036, 12892, 11747, 10603, 8500,  8500,  8500,
      8500,  8500,  8500,  8500,  8500,  8500,  8500,  8500,  8500}},
};

// Stored as word pairs from 783, so the 17 entries fill words 783 to 816, right up to the scalar
// at 817.
const int kTable0SpeedFactors[17] = {64466, 60596, 56726, 52856, 48986, 45116, 41246, 37376, 33506,
                                     29636, 25766, 21896, 18026, 14156, 10286, 1,     1};

TEST(AircraftParameterTablesTest, ScalarWordsOfEveryTable) {
  for (int t = 0; t < AircraftParameterBlock::kTableCount; ++t) {
    const AircraftParameterBlock& block = BuiltInParameterTable(t);
    // EXPECT lets the loop go on, so one run lists all the words that differ.
    for (const Row& row : kScalarWords)
      EXPECT_EQ(block.Word(row.word), row.value[t]) << "table " << t << " word " << row.word;
    for (const Row& row : kLongWords)
      EXPECT_EQ(block.Long(row.word), row.value[t]) << "table " << t << " words " << row.word;
  }
}

TEST(AircraftParameterTablesTest, CurvesOfTableZero) {
  const AircraftParameterBlock& block = BuiltInParameterTable(0);
  for (const Curve& curve : kTable0Curves)
    for (size_t i = 0; i < curve.values.size(); ++i)
      EXPECT_EQ(block.Word(curve.word + static_cast<int>(i)), curve.values[i])
          << "word " << curve.word + i;
  for (int i = 0; i < 17; ++i) EXPECT_EQ(block.Long(783 + 2 * i), kTable0SpeedFactors[i]) << i;
  // The weights the flight model leaves to the panel and the planner.
  EXPECT_EQ(block.Long(8), 117);
  EXPECT_EQ(block.Long(10), 1045);
}

// What the readers of the other tables rely on, whatever values a table carries.
TEST(AircraftParameterTablesTest, EveryTableIsReadable) {
  for (int t = 0; t < AircraftParameterBlock::kTableCount; ++t) {
    const AircraftParameterBlock& block = BuiltInParameterTable(t);
    // Full tanks fit the fuel capacity, and a loaded aircraft its gross weight.
    int fuel = (block.Long(14) + block.Long(16) + block.Long(18)) / 256;
    // The tank values are in 256ths and are summed before the division. For table 0, 27926 / 256
    // gives 109, within the capacity of 117; empty weight, load and fuel make 643 + 159 + 109 =
    // 911, under the gross weight of 1045.
    EXPECT_LE(fuel, block.Long(8)) << t;
    EXPECT_LE(block.Long(6) + block.Long(12) + fuel, block.Long(10)) << t;
    // Word 206 marks a turbine, so only tables 3 and 4 go on to the band checks.
    if (block.Word(206) == 0) continue;
    // Turbine bands: ascending altitudes closed by 65535, each row naming a whole curve
    // whose values stay below the speed limit.
    const int altitudes[] = {0, 1524, 4572, 7620, 10668, 12497, 65535};
    for (int row = 0; row < 7; ++row) {
      // A row is three words, a pair for the start of the curve and then the altitude: row 1 has
      // its curve in 480 and 481 and its altitude in 482.
      int curve = block.Long(477 + 3 * row);
      EXPECT_EQ(block.Word(477 + 3 * row + 2), altitudes[row]) << t << " row " << row;
      // ASSERT, not EXPECT, because the start is used as an index just below and a bad one would
      // read outside the block.
      ASSERT_GE(curve, 0);
      ASSERT_LE(curve + 17, AircraftParameterBlock::kWordCount);
      for (int i = 0; i < 17; ++i) EXPECT_LT(block.Word(curve + i), 1055) << t << " row " << row;
    }
    // Two adjacent runs of 61 words, 601 to 661 and 662 to 722. The adjustments are all 0, and the
    // limit of 1055 lies above every curve value checked above.
    for (int i = 0; i < 61; ++i) {
      EXPECT_EQ(block.Word(601 + i), 0) << t;
      EXPECT_EQ(block.Word(662 + i), 1055) << t;
    }
  }
}

// 7 and -1 lie beyond either end of the valid indexes 0 to 4.
TEST(AircraftParameterTablesTest, AnOutOfRangeIndexGivesTableZero) {
  EXPECT_EQ(BuiltInParameterTable(7).words, BuiltInParameterTable(0).words);
  EXPECT_EQ(BuiltInParameterTable(-1).words, BuiltInParameterTable(0).words);
}

}  // namespace
