/*
 * Checks how flight files are found, refused and reported. Each test writes small flight files
 * into a scratch folder, loads them through one FlightFile and then looks at the current flight
 * name and the last message box. A load that fails must leave the current name as it was, because
 * that name is what a restart loads again. The message texts come from the resource library, so it
 * has to be loaded before a test runs, and the message boxes are recorded instead of waiting for
 * an answer.
 */
#include "aircraft/FlightFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/Paths.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "testsupport/ScratchFolder.h"

namespace {

class FlightFileTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    gApplication.sceneryRegion = 0;
    gWorld.Reset();
    msgbox::Reset();
    msgbox::Install();
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    gWorld.Reset();
    gApplication.sceneryRegion = 0;
    gApplication.resourceLibrary = nullptr;
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    ScratchTest::TearDown();
  }
  // Writes the smallest file these tests need: the area number is what a load compares with the
  // scenery region in use, where 0 is North America and 1 is Europe.
  void WriteFlight(const std::string& name, int area) {
    WriteHost(program_ + "/" + name, "[World]\r\narea=" + std::to_string(area) + "\r\n");
  }
  std::string LastMessage() const {
    return msgbox::Recorded().empty() ? "" : msgbox::Recorded().back().text;
  }

  // A new object for each test, so the current name starts out as StartUp.Flt.
  FlightFile flights;
};

TEST_F(FlightFileTest, AFlightOfAnotherRegionNamesBothAndLoadsNothing) {
  gApplication.sceneryRegion = 1;
  // No region has the number 7, so the message falls back to a general wording instead of a name.
  WriteFlight("Flights/Europe/odd.flt", 7);
  EXPECT_FALSE(flights.Load("Flights\\Europe\\odd.flt", 1));
  EXPECT_EQ(LastMessage(),
            "This flight was made for Unknown region. The scenery in use is Europe.");
  EXPECT_EQ(flights.GetCurrentFlightName(), "StartUp.Flt");
  WriteFlight("Flights/Europe/usa.flt", 0);
  EXPECT_FALSE(flights.Load("Flights\\Europe\\usa.flt", 1));
  EXPECT_EQ(LastMessage(), "This flight was made for North America. The scenery in use is Europe.");
}

TEST_F(FlightFileTest, AMissingFileIsReportedAndChangesNothing) {
  EXPECT_EQ(flights.LoadByName("gone.flt", 1), 0);
  EXPECT_EQ(LastMessage(), "The flight file Flights\\gone.flt could not be found.");
  EXPECT_EQ(flights.GetCurrentFlightName(), "StartUp.Flt");
}

TEST_F(FlightFileTest, NamesResolveInTheFlightsTreeOnly) {
  WriteFlight("Flights/x.flt", 0);
  WriteFlight("Flights/USA/x.flt", 0);
  WriteFlight("Flights/USA/startup.flt", 0);
  // This file does exist, so the refusals below cannot be explained by a missing file.
  WriteFlight("outside.flt", 0);
  // A bare name gets the Flights folder in front, and LoadFromFolder adds the region's folder too,
  // USA for region 0. The name keeps the caller's upper and lower case although the file on disk
  // is x.flt.
  EXPECT_EQ(flights.LoadByName("x.Flt", 0), 1);
  EXPECT_EQ(flights.GetCurrentFlightName(), "Flights\\x.Flt");
  EXPECT_EQ(flights.LoadFromFolder("x.Flt", 0), 1);
  EXPECT_EQ(flights.GetCurrentFlightName(), "Flights\\USA\\x.Flt");
  // A name that already starts with the Flights folder, in whatever case, gets no second prefix,
  // and its slashes become backslashes.
  EXPECT_EQ(flights.LoadByName("flights/usa/STARTUP.FLT", 1), 1);
  EXPECT_EQ(flights.GetCurrentFlightName(), "flights\\usa\\STARTUP.FLT");
  // Names from data may not leave the tree; the last good name stays.
  for (const char* name : {"..\\outside.flt", "Flights\\..\\outside.flt", "/etc/passwd",
                           "\\outside.flt", "C:\\outside.flt", "USA\\x.flt", ""}) {
    msgbox::Reset();
    // USA\x.flt is refused as well, although Flights\USA\x.flt exists: a name with a folder in it
    // has to start at Flights.
    EXPECT_EQ(flights.LoadByName(name, 1), 0) << name;
    EXPECT_EQ(flights.LoadFromFolder(name, 1), 0) << name;
    EXPECT_EQ(flights.GetCurrentFlightName(), "flights\\usa\\STARTUP.FLT");
  }
}

TEST_F(FlightFileTest, ALongPathIsKeptWhole) {
  // Each round adds 26 characters to the first 11, so the folder ends at 323 and the whole name at
  // 332, well past the classic Windows limit of 260.
  std::string folder = "Flights/USA";
  while (folder.size() < 300) folder += "/a-rather-long-folder-name";
  WriteFlight(folder + "/deep.flt", 0);
  std::string name = folder + "/deep.flt";
  for (char& c : name)
    if (c == '/') c = '\\';
  EXPECT_EQ(flights.LoadByName(name.c_str(), 1), 1);
  EXPECT_EQ(flights.GetCurrentFlightName(), name);
  // The restart reloads exactly that.
  EXPECT_EQ(flights.LoadByName(flights.GetCurrentFlightName().c_str(), 1), 1);
}

// The text is filled when it has exactly one %s for each value and no other conversion; %% becomes
// a single percent sign. Otherwise it stays unformatted and the values follow it after blanks, so
// nothing is lost: "%s" with x and y gives "%s x y".
TEST_F(FlightFileTest, TheFormatterFillsOnlyWhatTheTextTakes) {
  struct Case {
    const char* format;
    std::initializer_list<std::string> values;
    const char* text;
  } cases[] = {{"A %s b %s.", {"x", "y"}, "A x b y."},
               {"100%% %s", {"x"}, "100% x"},
               {"%d %s", {"x"}, "%d %s x"},
               {"%s %s %s", {"x", "y"}, "%s %s %s x y"},
               {"%s", {"x", "y"}, "%s x y"},
               {"%n%s", {"x"}, "%n%s x"}};
  for (const Case& c : cases)
    EXPECT_EQ(FlightFile::FillFormat(c.format, c.values), c.text) << c.format;
}

}  // namespace
