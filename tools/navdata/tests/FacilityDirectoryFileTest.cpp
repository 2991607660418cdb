// The generated "flp.sms" of each region as the program reads it: lists in name order, both
// ends of a runway together, BCD words equal to the nav-aid keys, runway ILS idents those of
// the ILS file, and each airport record's offset at its own directory record.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "navigation/FacilityDirectory.h"
#include "tools/navdata/NavAidImages.h"

namespace {

// Puts back the leading 1 that the BCD word leaves out, giving a key in steps of 10 kHz: 0x1852
// becomes 10000 + 1852 = 11852.
int32_t KeyOfBcd(uint16_t bcd) {
  return 10000 + (bcd >> 12) * 1000 + (bcd >> 8 & 0xF) * 100 + (bcd >> 4 & 0xF) * 10 + (bcd & 0xF);
}

class FacilityDirectoryFile : public ::testing::TestWithParam<worlddesc::Region> {};

TEST_P(FacilityDirectoryFile, AgreesWithTheNavAidFiles) {
  navdata::NavAidImages images;
  ASSERT_TRUE(navdata::BuildNavAidImages(GetParam(), &images));
  NavAidDatabase db;
  ASSERT_TRUE(navdata::ParseNavAidImages(images, &db));
  const std::vector<uint8_t>& file = images.facilityDirectory;
  FacilityDirectory dir;
  // Has to succeed first, since the entry loop below walks what this call parsed.
  ASSERT_EQ(dir.Parse(file.data(), file.size(), file.size()), DirectoryError::kNone);
  EXPECT_EQ(navdata::SerialiseFacilityDirectory(file), file);

  // Sets, because the checks ask only whether a key or ident occurs; stations sharing a frequency
  // collapse into one element.
  std::set<int32_t> vorKeys, ilsKeys;
  std::set<std::string> ilsIdents;
  for (int i = 0; i < db.GetVorCount(); ++i) vorKeys.insert(db.GetVors()[i].key);
  for (int i = 0; i < db.GetIlsCount(); ++i) {
    ilsKeys.insert(db.GetIls()[i].key);
    char ident[8];
    CopyIdent(ident, sizeof ident, db.GetIls()[i].ident, sizeof db.GetIls()[i].ident);
    ilsIdents.insert(ident);
  }
  std::string previous[facility::kListCount];
  int counts[facility::kListCount] = {};
  for (uint32_t i = 0; i < dir.GetEntryCount(); ++i) {
    const FacilityEntry& e = dir.GetEntry(i);
    const int list = FacilityDirectory::ListOfKind(e.kind);
    // Asserted, not expected: the value indexes counts and previous next.
    ASSERT_GE(list, 0);
    ASSERT_LT(list, facility::kListCount);
    ++counts[list];
    // Each list has its own last name, initially empty so that its first entry passes; equal names
    // are allowed.
    EXPECT_LE(previous[list], e.name) << e.name;
    previous[list] = e.name;
    // The getters below take no entry index, so this read must come before them in each pass.
    ASSERT_EQ(dir.ReadDetailFrom(file.data(), file.size(), i, list), 0) << e.name;
    if (list == facility::kVors) {
      EXPECT_TRUE(vorKeys.count(KeyOfBcd(dir.GetVorFrequency()))) << e.name;
    }
    if (list == facility::kIls) {
      EXPECT_TRUE(ilsKeys.count(KeyOfBcd(dir.GetIlsFrequency()))) << e.name;
    }
    if (list != facility::kAirports) continue;
    const std::vector<RunwayRecord>& runways = dir.GetRunways();
    // An odd count would leave an end without its partner in the loop below, which steps by two.
    ASSERT_EQ(runways.size() % 2, 0u) << e.name;
    for (size_t r = 0; r + 1 < runways.size(); r += 2) {
      // Opposite ends: numbers 18 apart, headings half a circle apart.
      const int a = runways[r].id & 0x3F, b = runways[r + 1].id & 0x3F;
      // The shift by one keeps results in 1 to 36: 28 gives 45 % 36 + 1 = 10, and 18 gives 36, not
      // 0.
      EXPECT_EQ((a + 18 - 1) % 36 + 1, b) << e.name;
      // A full circle is 65536, so 400 allows about 2.2 degrees; the absolute difference works
      // whichever end comes first.
      EXPECT_NEAR(std::abs(int(runways[r].heading) - int(runways[r + 1].heading)), 32768, 400)
          << e.name;
    }
    for (const RunwayRecord& r : runways) {
      // An ident that does not start with a letter means there is no ILS to look up.
      if (!std::isalpha(static_cast<unsigned char>(r.ilsIdent[0]))) continue;
      char ident[8];
      CopyIdent(ident, sizeof ident, r.ilsIdent, sizeof r.ilsIdent);
      EXPECT_TRUE(ilsIdents.count(ident)) << e.name << " " << ident;
    }
  }
  // An empty list would pass the loop above without testing anything.
  for (int list = 0; list < facility::kListCount; ++list) EXPECT_GT(counts[list], 0) << list;

  // The airport file points at each airport's own record, whose name carries its ident.
  for (int i = 0; i < db.GetAirportCount(); ++i) {
    const AirportRecord& a = db.GetAirports()[i];
    uint8_t kind = 0;
    uint32_t detail = 0;
    char name[100];
    ASSERT_TRUE(
        ReadDirectoryRecordAt(file.data(), file.size(), a.directoryOffset, &kind, &detail, name));
    char ident[8];
    CopyIdent(ident, sizeof ident, a.ident, sizeof a.ident);
    EXPECT_EQ(kind & 0x0F, facility::kAirport);
    // The parentheses keep the ident from matching inside a longer word of the name.
    EXPECT_NE(std::strstr(name, (std::string("(") + ident + ")").c_str()), nullptr) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRegions, FacilityDirectoryFile,
                         ::testing::Values(worlddesc::Region::NorthAmerica,
                                           worlddesc::Region::Europe));

TEST(FacilityDirectoryFile, KilohertzAsBcd) {
  EXPECT_EQ(navdata::BcdOfKilohertz(118500), 0x1850);
  // The word keeps four digits, dropping the leading 1 and the last 5.
  EXPECT_EQ(navdata::BcdOfKilohertz(118525), 0x1852);
  EXPECT_EQ(navdata::BcdOfKilohertz(135275), 0x3527);
  EXPECT_EQ(navdata::BcdOfKilohertz(0), 0);
  FacilityDirectory dir;
  // Formatting restores both dropped digits: 0x3527 reads 135.275.
  EXPECT_STREQ(dir.FormatFrequency(navdata::BcdOfKilohertz(135275)), "135.275");
}

}  // namespace
