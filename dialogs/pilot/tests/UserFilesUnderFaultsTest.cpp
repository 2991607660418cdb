// Every writer of the user's own files under a failing disk: each either completes or leaves
// the file exactly as it was, and leaves no temporary file behind; a save killed midway
// leaves the old or the new file whole.
#include <filesystem>
#include <functional>
#include <random>

#include "app/SettingsFile.h"
#include "app/UserFileNotice.h"
#include "app/input/KeyMap.h"
#include "app/input/KeyTables.h"
#include "app/services/UiServices.h"
#include "app/tests/MessageBoxDriver.h"
#include "dialogs/pilot/tests/PilotTestSupport.h"
#include "graphics/GFXBitmap.h"
#include "navigation/FlightPlan.h"
#include "platform/kernel/FileFaults.h"
#include "resources/common/ids.h"

namespace {

struct UserFile {
  const char* name;
  const char* fileName;  // found wherever the program's name resolution put it
  // Writes the file's content for the given generation; true when the writer said it worked.
  bool (*write)(int generation);
};

// Settings files are named with a folder, as the program names them (a bare name lies
// beside the program, which in tests is the build folder).
std::string gProgramFolder;

SettingsFile InProgram(const char* name) {
  return SettingsFile((gProgramFolder + "\\" + name).c_str());
}

// One key written is one save of the settings file: each either lands whole or not at all.
bool WriteSettings(int generation) {
  char value[32];
  std::snprintf(value, sizeof value, "generation %d", generation);
  return InProgram("faults.ini").PutString("Display", "Mode", value);
}

bool WriteKeyMap(int generation) {
  KeyMap map;
  char section[16];
  std::snprintf(section, sizeof section, "G%d", generation);
  map.ReadSection(InProgram("keysource.ini"), section);
  return map.WriteSection(InProgram("keyboard.ini"), "Default");
}

bool WritePlan(int generation) {
  FlightPlan plan;
  plan.SetCruiseAltitude(3500 + generation * 1000);
  plan.SetPower(static_cast<int16_t>(60 + generation));
  return plan.SaveFile((gProgramFolder + "\\trip.pln").c_str());
}

bool WriteLogbook(int generation) {
  PilotRecord record;
  if (record.LoadCurrent() != 1) return false;
  std::vector<LogbookEntry> entries;
  for (int i = 0; i < 40 + generation; ++i) {
    LogbookEntry e{};
    e.month = 1 + static_cast<uint16_t>(i % 12);
    e.day = 1 + static_cast<uint16_t>(i % 28);
    e.year = 98;
    e.hours = static_cast<float>(generation) + 0.5f;
    std::snprintf(e.from, sizeof e.from, "K%03d", i);
    entries.push_back(e);
  }
  return record.ReplaceEntries(entries) == 1;
}

bool WriteScreenshot(int generation) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(64, 48, 8));
  if (!bitmap) return false;
  for (i32 y = 0; y < 48; ++y)
    for (i32 x = 0; x < 64; ++x)
      bitmap->GetAddress(x, y)[0] = static_cast<u8>(x + y + generation * 31);
  return GFXBitmap::SaveFile(bitmap.get(), "shot1.bmp", 0);
}

const UserFile kUserFiles[] = {
    {"settings", "faults.ini", WriteSettings},    {"key map", "keyboard.ini", WriteKeyMap},
    {"flight plan", "trip.pln", WritePlan},       {"logbook", "Ann.PLT", WriteLogbook},
    {"screenshot", "shot1.bmp", WriteScreenshot},
};

struct Fault {
  const char* name;
  plat::FileFaultPlan plan;
  bool alwaysFails;  // no writer can finish under it; the others may end before it strikes
};

// clang-format off
const Fault kFaults[] = {
    {"first write refused",       {1, -1, false},  true},
    {"second write refused",      {2, -1, false},  false},
    {"disk full from the start",  {0, 0, false},   true},
    {"disk full after 100 bytes", {0, 100, false}, false},
    {"rename refused",            {0, -1, true},   true},
};
// clang-format on

class UserFilesUnderFaultsTest : public PilotTest {
 protected:
  void SetUp() override {
    PilotTest::SetUp();
    WriteCurrent("Ann");
    RegisterKeyBindingTables(false);
    gProgramFolder = program_;
    WriteHost(program_ + "/keysource.ini",
              "[G1]\r\nF9=Freeze\r\n[G2]\r\nF9=Freeze\r\nCtrle=ThrottleUp\r\n"
              "[G3]\r\nCtrle=ThrottleUp\r\n");
  }
  void TearDown() override {
    plat::ClearFileFaults();
    EnableUserFileNotices(false);
    ResetUserFileNotices();
    plat::headless::SetModalHook(nullptr, nullptr);
    PilotTest::TearDown();
  }

  std::string HostPathOf(const char* fileName) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
      if (entry.path().filename() == fileName) return entry.path().string();
    return {};
  }

  // Files a failed write must not leave: the temporary names of every writer.
  std::vector<std::string> LeftOvers() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos || name.find("kestro-tmp") != std::string::npos)
        found.push_back(name);
    }
    return found;
  }
};

TEST_F(UserFilesUnderFaultsTest, EveryWriterCompletesOrLeavesTheOldFileAsItWas) {
  for (const UserFile& file : kUserFiles) {
    ASSERT_TRUE(file.write(1)) << file.name;
    const std::string path = HostPathOf(file.fileName);
    ASSERT_FALSE(path.empty()) << file.name;
    const std::vector<uint8_t> old = ReadHostBytes(path);
    ASSERT_FALSE(old.empty()) << file.name;
    for (const Fault& fault : kFaults) {
      plat::SetFileFaults(fault.plan);
      const bool said = file.write(2);
      plat::ClearFileFaults();
      const std::vector<uint8_t> now = ReadHostBytes(path);
      EXPECT_FALSE(said && fault.alwaysFails) << file.name << ", " << fault.name;
      if (said) {
        // Some writers finish before the fault's write comes (one write only).
        EXPECT_NE(now, old) << file.name << ", " << fault.name << ": success without the file";
        ASSERT_TRUE(file.write(1));
      } else {
        EXPECT_EQ(now, old) << file.name << ", " << fault.name;
      }
      EXPECT_TRUE(LeftOvers().empty())
          << file.name << ", " << fault.name << ": " << LeftOvers().front();
    }
    ASSERT_TRUE(file.write(3)) << file.name;
    EXPECT_NE(ReadHostBytes(path), old) << file.name;
  }
}

TEST_F(UserFilesUnderFaultsTest, TheUserIsToldOnceThatTheSettingsCannotBeSaved) {
  msgbox::Reset();
  msgbox::Install();
  EnableUserFileNotices(true);
  plat::SetFileFaults({0, 0, false});
  EXPECT_FALSE(gSettings.PutInt("Display", "Mode", 3));
  EXPECT_FALSE(gSettings.PutInt("Display", "Mode", 4));
  EXPECT_FALSE(SettingsFile("trip.pln").PutInt("Settings", "stCount", 2));
  EXPECT_FALSE(WriteScreenshot(1));
  plat::ClearFileFaults();
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_NE(msgbox::Recorded()[0].text.find(gSettings.GetPath()), std::string::npos);
  EXPECT_EQ(msgbox::Recorded()[0].title, svc::PackText(IDS_USER_FILE_TITLE));
}

// A child process writes a large logbook over and over and is killed at a random moment;
// the file left is always one whole generation.
TEST_F(UserFilesUnderFaultsTest, ASaveKilledMidwayLeavesAWholeLogbook) {
  ASSERT_TRUE(WriteLogbook(0));
  std::mt19937 random(20261227);
  for (int round = 0; round < 12; ++round) {
    const uint32_t after = 200 + random() % 20000;
    plat::RunChildKilledAfter(
        [] {
          for (int generation = 1;; generation = generation % 50 + 1) WriteLogbook(generation);
        },
        after);
    PilotRecord record;
    ASSERT_EQ(record.LoadCurrent(), 1) << "round " << round;
    EXPECT_TRUE(record.GetDamagedCopy().empty()) << "round " << round;
    const int count = record.GetEntryCount();
    ASSERT_GE(count, 40);
    ASSERT_LE(count, 90);
    const std::vector<uint8_t> bytes = ReadHostBytes(PilotPath("Ann.PLT"));
    EXPECT_EQ(bytes.size(),
              kPilotEntriesOffset + static_cast<size_t>(count) * sizeof(LogbookEntry));
  }
}

}  // namespace
