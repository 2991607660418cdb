// The application object's own rules: the command line, the modeless dialog list.
#include "app/Application.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/System.h"

namespace {

uint32_t gFakeNow = 0;
uint32_t FakeClock() { return gFakeNow; }

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetClockSource(&FakeClock); }
  void TearDown() override { plat::SetClockSource(nullptr); }
  // The generator's next values, to compare seeds.
  static std::string Sequence() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += std::to_string(plat::Random()) + " ";
    return s;
  }
  static std::string SequenceAfterSeed(uint32_t seed) {
    plat::SeedRandom(seed);
    return Sequence();
  }
  Application app;
};

TEST_F(CommandLineTest, LanguageAndRegionOptions) {
  struct Case {
    const char* line;
    int language;
    int region;
  };
  const Case cases[] = {
      {"\\usr\\games\\kestro -Lg -Te", 2, 1},
      {"kestro -lf -tE", 1, 1},
      {"kestro -LI", 3, 0},
      {"kestro -Ls -Tu", 4, 0},
      {"kestro -Lu", 5, 0},
      {"kestro -Le", 0, 0},
      {"kestro -Lx", 0, 0},     // a letter outside the list is English
      {"kestro -L", 0, 0},      // and so is no letter
      {"kestro -Te -T", 0, 0},  // T without a letter is North America
      {"kestro -Te -Tq", 0, 0},
      {"kestro Lg Te", 0, 0},  // pieces without "-" are ignored
      {"/opt/my games/kestro -Lg", 2, 0},
      {"kestro\t-Lg   -Te  ", 2, 1},
      {"kestro -X -Lg -Zq", 2, 0},  // other options are ignored
      // A value may be the next piece, but never one that is an option itself.
      {"kestro -T E -L g", 2, 1},
      {"kestro -t e", 0, 1},
      {"kestro -L -Te", 0, 1},
      {"kestro -T", 0, 0},
      {"kestro -Lg E", 2, 0},  // a letter with its value takes no other
      {"kestro -X E", 0, 0},   // only L, T and R take values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Application a;
    a.commandLine = c.line;
    a.ParseCommandLine();
    EXPECT_EQ(a.language, c.language);
    EXPECT_EQ(a.sceneryRegion, c.region);
  }
}

TEST_F(CommandLineTest, LongLinesAreReadWhole) {
  app.commandLine = "kestro " + std::string(400, 'x') + " -Lg -Te";
  app.ParseCommandLine();
  EXPECT_EQ(app.language, 2);
  EXPECT_EQ(app.sceneryRegion, 1);
}

TEST_F(CommandLineTest, EveryOptionReseedsFromTheClock) {
  gFakeNow = 777;
  const std::string fromClock = SequenceAfterSeed(777);
  const std::string fromOption = SequenceAfterSeed(123);

  app.commandLine = "kestro -R123 -Lg";
  app.ParseCommandLine();
  EXPECT_EQ(Sequence(), fromClock);  // the language option reseeded from the clock

  app.commandLine = "kestro -Lg -R123";
  app.ParseCommandLine();
  EXPECT_EQ(Sequence(), fromOption);

  app.commandLine = "kestro -R00123xyz";
  app.ParseCommandLine();
  EXPECT_EQ(Sequence(), fromOption);  // converted as atoi does

  app.commandLine = "kestro -Lg -R 123";
  app.ParseCommandLine();
  EXPECT_EQ(Sequence(), fromOption);

  app.commandLine = "kestro -Q";
  app.ParseCommandLine();
  EXPECT_EQ(Sequence(), fromClock);  // even an option that does nothing else
}

TEST(CommandLineHelpTest, OnlyTheWholePieceAsksForHelp) {
  EXPECT_TRUE(Application::AsksForHelp("kestro --help"));
  EXPECT_TRUE(Application::AsksForHelp("kestro -Lg\t--help -Te"));
  EXPECT_FALSE(Application::AsksForHelp("kestro --helper"));
  EXPECT_FALSE(Application::AsksForHelp("kestro x--help"));
  EXPECT_FALSE(Application::AsksForHelp("kestro -help"));
}

TEST(ModelessDialogsTest, RemovalMovesTheLastIntoTheGap) {
  Application app;
  plat::Hwnd a = plat::HandleFromValue<plat::Hwnd>(0x10001),
             b = plat::HandleFromValue<plat::Hwnd>(0x10002),
             c = plat::HandleFromValue<plat::Hwnd>(0x10003);
  app.AddModelessDialog(a);
  app.AddModelessDialog(b);
  app.AddModelessDialog(c);
  app.RemoveModelessDialog(a);
  ASSERT_EQ(app.modelessDialogs.Size(), 2);
  EXPECT_EQ(app.modelessDialogs[0], c);
  EXPECT_EQ(app.modelessDialogs[1], b);
  app.RemoveModelessDialog(a);  // not in the list: nothing changes
  EXPECT_EQ(app.modelessDialogs.Size(), 2);
  app.RemoveModelessDialog(b);
  app.RemoveModelessDialog(c);
  EXPECT_EQ(app.modelessDialogs.Size(), 0);
  for (int i = 0; i < 12; ++i) app.AddModelessDialog(a);  // grows in steps of 5
  EXPECT_EQ(app.modelessDialogs.Capacity(), 15);
}

}  // namespace
