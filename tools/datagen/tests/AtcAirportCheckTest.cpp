// ATC's airports against the scenery, on the region volumes the generator packed: every
// runway end ATC names is a drawn runway's end, heading the same way in the grid frame, on
// ground at the field's elevation; a facility directory whose runway is turned or whose
// field is raised is caught.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/VolReader.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/NavAidDatabase.h"
#include "testsupport/ScratchFolder.h"
#include "tools/datagen/AtcAirportCheck.h"

namespace datagen {
namespace {

class AtcAirportCheckTest : public ::testsupport::ScratchTest {
 protected:
  // A file of the region volume copied out to a work file; empty when the volume lacks it.
  std::string Extract(const char* volume, const std::string& name) {
    VolReader reader;
    const std::string path = std::string(KESTRO_BINARY_DIR) + "/data/" + volume;
    if (!reader.OpenVolume(path.c_str())) return {};
    VolFileStream* file = reader.OpenFile(name.c_str());
    if (!file) return {};
    std::vector<u8> bytes(file->GetSize());
    const bool read = file->Read(bytes.data(), static_cast<u32>(bytes.size()));
    file->Close();
    if (!read) return {};
    const std::string out = WorkFile(std::string(volume) + "-" + name);
    WriteHost(out, bytes);
    return out;
  }
  RegionFilePath From(const char* volume) {
    return [this, volume](const std::string& name) { return Extract(volume, name); };
  }
};

TEST_F(AtcAirportCheckTest, EveryAtcAirportAgreesWithTheScenery) {
  for (const auto& [region, volume] :
       {std::pair{Region::NorthAmerica, "USA.vol"}, std::pair{Region::Europe, "Europe.vol"}}) {
    SCOPED_TRACE(volume);
    const std::vector<std::string> faults = CheckAtcAirportsAgainstScenery(region, From(volume));
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
}

TEST_F(AtcAirportCheckTest, ATurnedRunwayAndARaisedFieldAreCaught) {
  const std::string flp = Extract("USA.vol", "flp.sms");
  const std::string apt = Extract("USA.vol", "na.apt");
  ASSERT_FALSE(flp.empty());
  std::vector<uint8_t> bytes = ReadHostBytes(flp), aptBytes = ReadHostBytes(apt);
  NavAidDatabase database;
  ASSERT_TRUE(database.ParseAirports(aptBytes.data(), aptBytes.size()));
  const AirportRecord* oakland = nullptr;
  for (int i = 0; i < database.GetAirportCount(); ++i)
    if (std::strncmp(database.GetAirports()[i].ident, "KOAK", 5) == 0)
      oakland = &database.GetAirports()[i];
  ASSERT_NE(oakland, nullptr);
  uint8_t kind = 0;
  uint32_t detail = 0;
  char name[100];
  ASSERT_TRUE(ReadDirectoryRecordAt(bytes.data(), bytes.size(), oakland->directoryOffset, &kind,
                                    &detail, name));
  AirportDetailHead head;
  std::memcpy(&head, bytes.data() + detail, sizeof head);
  head.elevation = static_cast<int16_t>(head.elevation + 60);
  std::memcpy(bytes.data() + detail, &head, sizeof head);
  RunwayRecord first;
  uint8_t* at = bytes.data() + detail + sizeof head;
  std::memcpy(&first, at, sizeof first);
  first.heading = static_cast<uint16_t>(first.heading + 182 * 2);  // two degrees
  std::memcpy(at, &first, sizeof first);
  const std::string tampered = WorkFile("tampered.sms");
  WriteHost(tampered, bytes);
  const RegionFilePath volume = From("USA.vol");
  const std::vector<std::string> faults = CheckAtcAirportsAgainstScenery(
      Region::NorthAmerica,
      [&](const std::string& n) { return n == "flp.sms" ? tampered : volume(n); });
  char designator[8];
  FormatRunwayId(first.id, designator, sizeof designator);
  bool turned = false;
  int raised = 0;
  for (const std::string& f : faults) {
    EXPECT_EQ(f.rfind("KOAK: ", 0), 0u) << f;
    if (f.find(std::string("runway ") + designator + " heads") != std::string::npos) turned = true;
    if (f.find("stands on ground") != std::string::npos) ++raised;
  }
  EXPECT_TRUE(turned) << ::testing::PrintToString(faults);
  EXPECT_EQ(raised, head.runwayCount) << ::testing::PrintToString(faults);
}

}  // namespace
}  // namespace datagen
