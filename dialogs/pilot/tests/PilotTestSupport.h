// The pilot tests' folder: the English pack's tables loaded, pilot files prepared and read
// on the host, beside the code under test.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "dialogs/pilot/PilotFiles.h"
#include "dialogs/pilot/PilotRecord.h"
#include "platform/resources/Resources.h"
#include "platform/kernel/System.h"
#include "testsupport/ScratchFolder.h"

class PilotTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    savedLanguage_ = gApplication.language;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    gApplication.language = 0;
    PilotRecord::LoadStringTables();
  }
  void TearDown() override {
    pilotfiles::SetWriteFaultAfter(-1);
    gApplication.resourceLibrary = savedLibrary_;
    gApplication.language = savedLanguage_;
    ScratchTest::TearDown();
  }

  // The host path of a file in the pilot folder, where the program's writes land.
  std::string PilotPath(const std::string& name) const { return user_ + "/PILOT/" + name; }
  void ClearPilotFolder() { std::filesystem::remove_all(user_ + "/PILOT"); }
  void WriteCurrent(const std::string& name) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    WriteHost(PilotPath("CURRENT"), bytes);
  }

  static LogbookEntry Entry(int month, int day, int year, float hours, int conditions = 0,
                            const char* from = "KSFO") {
    LogbookEntry e;
    std::memset(&e, 0, sizeof e);
    e.month = static_cast<uint16_t>(month);
    e.day = static_cast<uint16_t>(day);
    e.year = static_cast<uint16_t>(year);
    e.dateKey = PilotRecord::DateKey(month, day, year);
    e.conditions = static_cast<uint16_t>(conditions);
    e.hours = hours;
    std::strcpy(e.from, from);
    std::strcpy(e.to, "KOAK");
    return e;
  }
  // A pilot file as the program lays it out: header with the co-pilot level, count, entries.
  static std::vector<uint8_t> PilotBytes(const std::vector<LogbookEntry>& entries,
                                         uint32_t copilot = 2) {
    std::vector<uint8_t> bytes(106 + entries.size() * sizeof(LogbookEntry), 0);
    bytes[94] = 1;
    std::memcpy(&bytes[96], &copilot, 4);
    const int16_t count = static_cast<int16_t>(entries.size());
    std::memcpy(&bytes[104], &count, 2);
    for (size_t i = 0; i < entries.size(); ++i)
      std::memcpy(bytes.data() + 106 + i * sizeof(LogbookEntry), &entries[i], sizeof(LogbookEntry));
    return bytes;
  }

 private:
  plat::Hinstance savedLibrary_ = nullptr;
  int32_t savedLanguage_ = 0;
};
