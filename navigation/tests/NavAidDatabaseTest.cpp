/*
 * Builds navigation data files as byte vectors in memory, hands them to the database's parsers and
 * checks the resulting counts, lookups and tuned stations. Every image begins with a 4-byte count,
 * which the builders write as given, so a test can make it disagree with the records that follow.
 * Most tests use the fixture's own database and tune into a local station; the power test goes
 * through the global database and reads the global radios. The fake environment supplies the
 * aircraft position that decides the nearest station.
 */
#include "navigation/NavAidDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "navigation/tests/FakeNavEnvironment.h"

namespace {

// The count is independent of the records passed in: Image(3, two) claims three records but holds
// two. Extra bytes are zeros after the last record.
template <class Record>
std::vector<uint8_t> Image(int32_t count, const std::vector<Record>& records, int extraBytes = 0) {
  const size_t bytes = records.size() * sizeof(Record);
  std::vector<uint8_t> out(4 + bytes + static_cast<size_t>(extraBytes), 0);
  std::memcpy(out.data(), &count, 4);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (bytes) std::memcpy(out.data() + 4, records.data(), bytes);
  return out;
}

// The key is the frequency in hundredths, so 113.90 is 11390. An ident as long as its field is
// stored without a terminator, so readers must bound their copy.
VorRecord Vor(const char* ident, int16_t key, int32_t x, int32_t z) {
  VorRecord r{};
  std::memcpy(r.ident, ident, std::min<size_t>(std::strlen(ident), sizeof r.ident));
  r.key = key;
  r.x = x;
  r.z = z;
  r.flags = station::kVorType | station::kLowAltitude;
  return r;
}

class NavAidDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRadios(); }
  void TearDown() override { ResetRadios(); }
  NavAidDatabase db;
  FakeNavEnvironment env;
};

// A count that does not describe the file leaves the kind empty: nothing is allocated for a
// huge count and no record is read past the end.
TEST_F(NavAidDatabaseTest, DamagedPlainFilesLoadEmpty) {
  const std::vector<VorRecord> two = {Vor("SFO", 11580, 0, 0), Vor("OAK", 11680, 5, 5)};
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int32_t expected;
  };
  // One byte short of two records: the size check has to be exact, not rounded to whole records.
  std::vector<uint8_t> truncated = Image(2, two);
  truncated.pop_back();
  const Case cases[] = {
      {"whole", Image(2, two), 2},
      {"empty kind", Image<VorRecord>(0, {}), 0},
      {"truncated", truncated, 0},
      {"trailing bytes", Image(2, two, 1), 0},
      {"count larger than the records", Image(3, two), 0},
      {"negative count", Image(-1, two), 0},
      {"count beyond 16 bits", Image(32768, two), 0},
      {"no count", {1, 0}, 0},
  };
  for (const Case& c : cases) {
    // Loads two good records first, so an expected 0 shows that the bad image emptied the table
    // and did not just fail to fill it. The temporary vectors live until the end of the statement,
    // long enough for the parser to read them.
    db.ParseVors(Image(2, two).data(), Image(2, two).size());
    db.ParseVors(c.image.data(), c.image.size());
    EXPECT_EQ(db.GetVorCount(), c.expected) << c.what;
  }
}

TEST_F(NavAidDatabaseTest, AirportsAlwaysHaveOneRecord) {
  // Claims five airports but carries only three bytes after the count. The parser returns false
  // and still leaves one placeholder record.
  const uint8_t bad[] = {5, 0, 0, 0, 1, 2, 3};
  EXPECT_FALSE(db.ParseAirports(bad, sizeof bad));
  ASSERT_EQ(db.GetAirportCount(), 1);
  EXPECT_STREQ(db.GetAirports()[0].ident, "D'OH");
  // The record is packed: its fields are read by value.
  EXPECT_EQ(int32_t{db.GetAirports()[0].x}, 0);
  EXPECT_EQ(int32_t{db.GetAirports()[0].z}, 0);
  EXPECT_EQ(uint32_t{db.GetAirports()[0].directoryOffset}, 0u);
  // A well-formed file that lists no airport gives the placeholder too.
  const uint8_t none[] = {0, 0, 0, 0};
  EXPECT_FALSE(db.ParseAirports(none, sizeof none));
  ASSERT_EQ(db.GetAirportCount(), 1);
  EXPECT_STREQ(db.GetAirports()[0].ident, "D'OH");
}

// The layout is the count, then all the headers, then all the points in one run. Points carry no
// link to an airway; only the header counts divide them up, so pointRecords can be set to disagree
// with their sum.
std::vector<uint8_t> AirwayImage(const std::vector<int16_t>& counts, int pointRecords) {
  const int32_t n = static_cast<int32_t>(counts.size());
  std::vector<uint8_t> out(4 + counts.size() * sizeof(AirwayFileHeader) +
                           static_cast<size_t>(pointRecords) * sizeof(WaypointRecord));
  std::memcpy(out.data(), &n, 4);
  uint8_t* at = out.data() + 4;
  for (size_t i = 0; i < counts.size(); ++i, at += sizeof(AirwayFileHeader)) {
    AirwayFileHeader h{};
    h.designator = MakeAirwayDesignator(0, 0, static_cast<uint16_t>(25 + i));
    h.pointCount = counts[i];
    std::memcpy(at, &h, sizeof h);
  }
  for (int i = 0; i < pointRecords; ++i, at += sizeof(WaypointRecord)) {
    WaypointRecord w{};
    w.ident[0] = 'P';
    // The digit repeats after ten points, while x keeps the full index.
    w.ident[1] = static_cast<char>('0' + i % 10);
    w.x = i;
    std::memcpy(at, &w, sizeof w);
  }
  return out;
}

TEST_F(NavAidDatabaseTest, AirwaysCheckEveryPointCount) {
  const std::vector<uint8_t> good = AirwayImage({2, 0, 3}, 5);
  ASSERT_TRUE(db.ParseAirways(good.data(), good.size()));
  ASSERT_EQ(db.GetAirwayCount(), 3);
  EXPECT_EQ(db.GetAirways()[1].pointCount, 0);  // reads no point bytes
  EXPECT_EQ(db.GetAirways()[2].pointCount, 3);
  // The first airway takes P0 and P1 and the second takes none, so the third starts at P2.
  EXPECT_STREQ(db.GetAirways()[2].points[0].ident, "P2");

  const std::vector<uint8_t> bad[] = {
      AirwayImage({2, -1, 3}, 5),  // a negative point count
      AirwayImage({2, 0, 3}, 4),   // points missing
      AirwayImage({2, 0, 3}, 6),   // points left over
      {0xFF, 0xFF, 0xFF, 0x7F},    // a huge airway count
  };
  // The first bad image follows a good load, so its zero count also shows that the three earlier
  // airways are dropped. The last image claims 2147483647 airways in a file of four bytes.
  for (const std::vector<uint8_t>& image : bad) {
    EXPECT_FALSE(db.ParseAirways(image.data(), image.size()));
    EXPECT_EQ(db.GetAirwayCount(), 0);
  }
}

TEST_F(NavAidDatabaseTest, FreeingEmptiesEachKindCountAndAll) {
  const std::vector<uint8_t> vors = Image<VorRecord>(1, {Vor("SFO", 11580, 0, 0)});
  db.ParseVors(vors.data(), vors.size());
  const std::vector<uint8_t> airways = AirwayImage({2}, 2);
  db.ParseAirways(airways.data(), airways.size());
  db.FreeAll();
  EXPECT_EQ(db.GetVorCount(), 0);
  EXPECT_EQ(db.GetAirwayCount(), 0);
  // Loading airports never leaves fewer than one record, but freeing does.
  EXPECT_EQ(db.GetAirportCount(), 0);
  // The 100 claims more records than the emptied table has; the search must answer -1 and not read
  // them.
  EXPECT_EQ(db.FindVorByKey(100, 11580), -1);
}

TEST_F(NavAidDatabaseTest, RegionFileNames) {
  EXPECT_STREQ(db.GetFileName(NavAidKind::Vor), "");
  // Names are empty until a region is chosen, and each choice replaces them: 1 gives the "eu"
  // prefix, 0 the "na" one, with the extension set by the kind.
  db.SetRegion(1);
  EXPECT_STREQ(db.GetFileName(NavAidKind::Airway), "eu.vct");
  db.SetRegion(0);
  EXPECT_STREQ(db.GetFileName(NavAidKind::Ils), "na.ils");
  EXPECT_STREQ(db.GetFileName(NavAidKind::Airport), "na.apt");
}

// Two stations on 113.90, 40 and 80 NM away; the first-match search starts the run.
TEST_F(NavAidDatabaseTest, TuningTakesTheNearestOfAKey) {
  const int32_t nm40 = static_cast<int32_t>(40 * kWorldPerNm);
  const std::vector<VorRecord> vors = {Vor("AAA", 11390, 2 * nm40, 0), Vor("BBB", 11390, 0, nm40),
                                       Vor("CCC", 11580, 0, 0)};
  const std::vector<uint8_t> image = Image(3, vors);
  ASSERT_TRUE(db.ParseVors(image.data(), image.size()));
  TunedStation s;
  // AAA comes first in the run but is twice as far away, so the search has to go on past its first
  // match.
  EXPECT_EQ(db.TuneVorInto(11390, &s), 1);
  EXPECT_STREQ(s.ident, "BBB");
  EXPECT_EQ(s.distance, static_cast<uint32_t>(nm40));

  // At equal distances the earlier record wins.
  env.aircraft.x = nm40;
  env.aircraft.z = 0;
  // With the aircraft at 40 NM east, one station lies at 80 and the other at 0, so both are
  // exactly 40 away.
  const std::vector<VorRecord> tie = {Vor("EAST", 11390, 2 * nm40, 0), Vor("WEST", 11390, 0, 0)};
  const std::vector<uint8_t> tieImage = Image(2, tie);
  db.ParseVors(tieImage.data(), tieImage.size());
  EXPECT_EQ(db.TuneVorInto(11390, &s), 1);
  EXPECT_STREQ(s.ident, "EAST");

  // No station on the key: 0, and the receiver keeps the last station's fields.
  EXPECT_EQ(db.TuneVorInto(11000, &s), 0);
  EXPECT_STREQ(s.ident, "EAST");
  EXPECT_EQ(s.key, 11390);
}

TEST_F(NavAidDatabaseTest, AFileOutOfOrderStillTunes) {
  // The two stations on 11390 are split by one on 11580, so a run of equal keys exists only once
  // the records are put in order.
  const std::vector<VorRecord> vors = {Vor("AAA", 11390, 0, 100), Vor("BBB", 11580, 0, 0),
                                       Vor("CCC", 11390, 0, 50)};
  const std::vector<uint8_t> image = Image(3, vors);
  ASSERT_TRUE(db.ParseVors(image.data(), image.size()));
  TunedStation s;
  EXPECT_EQ(db.TuneVorInto(11390, &s), 1);
  EXPECT_STREQ(s.ident, "CCC");
  // BBB was at index 1 in the image and is found at 2, after both 11390 records: loading has
  // sorted the table by key.
  EXPECT_EQ(db.FindVorByKey(static_cast<int16_t>(db.GetVorCount()), 11580), 2);
}

TEST_F(NavAidDatabaseTest, AnIdentFillingItsFieldIsCopiedBounded) {
  const std::vector<uint8_t> image = Image<VorRecord>(1, {Vor("ABCD", 11580, 0, 0)});
  ASSERT_TRUE(db.ParseVors(image.data(), image.size()));
  TunedStation s;
  // The record's ident has no terminator of its own, so the tuned copy must add one.
  ASSERT_EQ(db.TuneVorInto(11580, &s), 1);
  EXPECT_STREQ(s.ident, "ABCD");
}

// The VOR search needs the panel powered; the ILS and NDB searches do not.
TEST_F(NavAidDatabaseTest, PowerGatesOnlyTheVorTuning) {
  gNavAidDatabase.ParseVors(Image<VorRecord>(1, {Vor("SFO", 11580, 0, 0)}).data(),
                            4 + sizeof(VorRecord));
  IlsRecord ils{};
  std::memcpy(ils.ident, "ISFO", 5);
  ils.key = 10955;
  ils.flags = station::kIls;
  const std::vector<uint8_t> ilsImage = Image<IlsRecord>(1, {ils});
  gNavAidDatabase.ParseIls(ilsImage.data(), ilsImage.size());
  NdbRecord ndb{};
  std::memcpy(ndb.ident, "AT", 3);
  ndb.key = 362;
  const std::vector<uint8_t> ndbImage = Image<NdbRecord>(1, {ndb});
  gNavAidDatabase.ParseNdbs(ndbImage.data(), ndbImage.size());

  // The digits leave out the leading 1 of the frequency: 15 and 80 give key 11580. The last
  // argument counts receivers from 0, while GetStation counts from 1.
  EXPECT_EQ(gNavAidDatabase.TuneVor(15, 80, 0), 1);
  EXPECT_STREQ(gNavRadios.GetStation(1).ident, "SFO");
  env.avionics = false;
  // The same frequency was found just above, so the 0 here comes from the lost power alone.
  EXPECT_EQ(gNavAidDatabase.TuneVor(15, 80, 1), 0);
  EXPECT_EQ(gNavAidDatabase.TuneIls(9, 55, 1), 1);
  EXPECT_STREQ(gNavRadios.GetStation(2).ident, "ISFO");
  // An NDB key is the first digit times 100 plus the rest: 3 and 62 give 362. The 363 tried below
  // matches no record.
  EXPECT_EQ(gNavAidDatabase.TuneNdb(3, 62), 1);
  EXPECT_STREQ(gNavRadios.GetAdfStation().ident, "AT");
  EXPECT_EQ(gNavAidDatabase.TuneNdb(3, 63), 0);
}

// With neither letter given the text starts with V. A single letter from either position replaces
// it, and two letters are written in argument order.
TEST(AirwayDesignator, FormsByLetters) {
  char text[12];
  const struct {
    uint32_t designator;
    const char* text;
  } cases[] = {{MakeAirwayDesignator(0, 0, 25), "V25"},
               {MakeAirwayDesignator('J', 0, 84), "J84"},
               {MakeAirwayDesignator(0, 'B', 3), "B3"},
               {MakeAirwayDesignator('U', 'N', 491), "UN491"}};
  for (const auto& c : cases) {
    FormatAirwayDesignator(c.designator, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
