// The main menu's states as a table: every item's check mark, radio mark or enable state
// follows its input, and the cockpit view mode is remembered while an outside view shows.
#include "dialogs/menus/MainMenuStates.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/menu/Menu.h"
#include "resources/common/ids.h"

namespace {

// The items that ApplyStates touches, so that each can be read back from the test menu. An item
// newly set there needs its id here before a row can test it. The radio groups are listed in full,
// which lets a test see the mark both arrive at one item and leave another.
constexpr uint32_t kItems[] = {CMD_PILOT_IN_COMMAND,
                               CMD_COPILOT,
                               CMD_CRASH_DETECTION,
                               CMD_AUTO_COORDINATION,
                               CMD_LINKED_ENGINES,
                               CMD_DIGITAL_READOUT,
                               CMD_MAGNETIC_COMPASS,
                               CMD_SPEECH_LANGUAGE,
                               CMD_PARTIAL_PANEL,
                               CMD_WEATHER_BRIEFING,
                               CMD_FLIGHT_LOG,
                               CMD_FULL_SCREEN,
                               CMD_GPS,
                               CMD_VIEW_FULL_PANEL,
                               CMD_VIEW_LOWER_PANEL,
                               CMD_VIEW_MINI_PANEL,
                               CMD_VIEW_NO_PANEL,
                               CMD_OUTSIDE_VIEW_1,
                               CMD_OUTSIDE_VIEW_2,
                               CMD_OUTSIDE_VIEW_3,
                               CMD_OUTSIDE_VIEW_4,
                               CMD_PAN_CAMERA,
                               CMD_ALTERNATE_GRAPHICS,
                               CMD_SLEW,
                               CMD_PAUSE,
                               CMD_FREEZE,
                               CMD_AUTO_DETAIL,
                               CMD_DAWN,
                               CMD_DAY,
                               CMD_DUSK,
                               CMD_NIGHT,
                               CMD_RATE_1,
                               CMD_RATE_2,
                               CMD_RATE_4,
                               CMD_RATE_8,
                               CMD_RATE_16,
                               CMD_GRAPHICS};

// Gives each test a real menu of its own, filled with plain items, and reads the marks back from
// that menu. No world or aircraft is needed, since the tests call ApplyStates with inputs they
// make themselves.
class MainMenuStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The remembered mode is a global in the code under test and would otherwise carry over from
    // the test that ran before.
    MainMenu::ResetRememberedCockpitMode();
    menu_ = plat::CreatePopupMenu();
    // The items start with no marks and the same text, as the tests find them by id alone.
    for (uint32_t id : kItems) plat::AppendMenu(menu_, plat::kMfString, id, "item");
  }
  void TearDown() override { plat::DestroyMenu(menu_); }
  // Radio marks are read this way too: the marked item of a group carries the same checked flag as
  // an ordinary check mark.
  bool IsChecked(uint32_t id) {
    return (plat::GetMenuState(menu_, id, plat::kMfByCommand) & plat::kMfChecked) != 0;
  }
  // Looks at the grayed bit alone, although Enable sets the grayed and disabled bits together.
  bool IsGrayed(uint32_t id) {
    return (plat::GetMenuState(menu_, id, plat::kMfByCommand) & plat::kMfGrayed) != 0;
  }
  plat::Hmenu menu_ = nullptr;
};

// One row of the table: a change to the default inputs, the item to watch, and its expected state
// before and after the change.
struct StateRow {
  const char* what;
  std::function<void(MenuStateInputs&)> set;
  uint32_t item;
  bool checkedBefore, checkedAfter;  // or grayed, for the enable rows
  // Chooses which bit the two expectations mean: grayed when true, checked when false. For enable
  // rows a true value therefore says the item cannot be chosen.
  bool enableRow;
};

// The "before" column follows from the defaults of MenuStateInputs. Co-pilot mode 0 checks pilot
// in command, phase 0 marks dawn, aircraft type 5 enables the partial panel, and the absent flight
// plan grays the briefing and the flight log. Changing a default there can therefore break rows
// here.
TEST_F(MainMenuStatesTest, EachItemFollowsItsInput) {
  const std::vector<StateRow> rows = {
      {"pilot in command", [](auto& in) { in.copilotMode = 2; }, CMD_PILOT_IN_COMMAND, true, false,
       false},
      {"co-pilot", [](auto& in) { in.copilotMode = 2; }, CMD_COPILOT, false, true, false},
      {"co-pilot mode 1 is neither", [](auto& in) { in.copilotMode = 1; }, CMD_COPILOT, false,
       false, false},
      {"crash detection", [](auto& in) { in.crashDetection = true; }, CMD_CRASH_DETECTION, false,
       true, false},
      {"auto rudder", [](auto& in) { in.autoCoordination = true; }, CMD_AUTO_COORDINATION, false,
       true, false},
      {"linked engines", [](auto& in) { in.enginesLinked = true; }, CMD_LINKED_ENGINES, false, true,
       false},
      {"digital readout", [](auto& in) { in.digitalReadout = true; }, CMD_DIGITAL_READOUT, false,
       true, false},
      {"compass", [](auto& in) { in.magneticCompass = true; }, CMD_MAGNETIC_COMPASS, false, true,
       false},
      {"speech language", [](auto& in) { in.speechLanguage = 3; }, CMD_SPEECH_LANGUAGE, false, true,
       false},
      {"full screen", [](auto& in) { in.displayMode = 4; }, CMD_FULL_SCREEN, false, true, false},
      {"GPS open but hidden", [](auto& in) { in.gpsOpen = true; }, CMD_GPS, false, false, false},
      {"GPS open and shown",
       [](auto& in) {
         // Both flags are needed for the mark; the row above sets only the first and expects no
         // mark.
         in.gpsOpen = true;
         in.gpsShown = true;
       },
       CMD_GPS, false, true, false},
      {"outside slot", [](auto& in) { in.cameraSlot = 2; }, CMD_OUTSIDE_VIEW_3, false, true, false},
      {"pan camera", [](auto& in) { in.panCamera = true; }, CMD_PAN_CAMERA, false, true, false},
      {"alternate graphics", [](auto& in) { in.alternateGraphics = true; }, CMD_ALTERNATE_GRAPHICS,
       false, true, false},
      {"slew", [](auto& in) { in.slewing = true; }, CMD_SLEW, false, true, false},
      {"pause", [](auto& in) { in.paused = true; }, CMD_PAUSE, false, true, false},
      {"freeze", [](auto& in) { in.frozen = true; }, CMD_FREEZE, false, true, false},
      {"auto detail", [](auto& in) { in.autoDetail = true; }, CMD_AUTO_DETAIL, false, true, false},
      {"night", [](auto& in) { in.timeOfDayPhase = 3; }, CMD_NIGHT, false, true, false},
      {"dawn leaves", [](auto& in) { in.timeOfDayPhase = 3; }, CMD_DAWN, true, false, false},
      {"rate 8", [](auto& in) { in.simRateExponent = 3; }, CMD_RATE_8, false, true, false},
      // Enable rows: grayed before and after.
      {"partial panel on the Baron", [](auto& in) { in.aircraftType = 2; }, CMD_PARTIAL_PANEL,
       false, true, true},
      {"partial panel on the 172P", [](auto& in) { in.aircraftType = 0; }, CMD_PARTIAL_PANEL, false,
       false, true},
      {"briefing with a plan", [](auto& in) { in.activeFlightPlan = true; }, CMD_WEATHER_BRIEFING,
       true, false, true},
      {"flight log with a plan", [](auto& in) { in.activeFlightPlan = true; }, CMD_FLIGHT_LOG, true,
       false, true},
      {"graphics under auto detail", [](auto& in) { in.autoDetail = true; }, CMD_GRAPHICS, false,
       true, true},
      {"alternate set under auto detail", [](auto& in) { in.autoDetail = true; },
       CMD_ALTERNATE_GRAPHICS, false, true, true},
  };
  for (const StateRow& row : rows) {
    // Each row starts from fresh defaults, while the menu is shared by all rows. The first
    // ApplyStates rewrites every item, so nothing set by an earlier row shows in the "before"
    // reading.
    MenuStateInputs in;
    MainMenu::ApplyStates(menu_, in);
    const bool before = row.enableRow ? IsGrayed(row.item) : IsChecked(row.item);
    // Only this row's change separates the two ApplyStates calls. For the night row the phase goes
    // from 0 to 3, and the mark moves from CMD_DAWN to CMD_NIGHT.
    row.set(in);
    MainMenu::ApplyStates(menu_, in);
    const bool after = row.enableRow ? IsGrayed(row.item) : IsChecked(row.item);
    // EXPECT lets the remaining rows run after a mismatch, and the row's text names the one that
    // failed.
    EXPECT_EQ(before, row.checkedBefore) << row.what;
    EXPECT_EQ(after, row.checkedAfter) << row.what;
  }
}

// Walks one menu through a cockpit mode, an outside mode and another cockpit mode, because the
// remembered value shows only across several ApplyStates calls.
TEST_F(MainMenuStatesTest, OutsideViewKeepsTheLastCockpitModeMarked) {
  MenuStateInputs in;
  // Mode 2 is below 4, so it is stored, and as an offset from CMD_VIEW_FULL_PANEL it lands on the
  // mini panel.
  in.cameraMode = 2;
  MainMenu::ApplyStates(menu_, in);
  EXPECT_TRUE(IsChecked(CMD_VIEW_MINI_PANEL));
  // Mode 4 is the lowest outside mode and so tests the boundary: it must not replace the stored 2.
  in.cameraMode = 4;
  MainMenu::ApplyStates(menu_, in);
  EXPECT_TRUE(IsChecked(CMD_VIEW_MINI_PANEL));
  EXPECT_FALSE(IsChecked(CMD_VIEW_FULL_PANEL));
  EXPECT_FALSE(IsGrayed(CMD_VIEW_LOWER_PANEL));
  // Mode 3 is the highest cockpit mode. It replaces the stored 2, so the mark moves to the last
  // item of the group and leaves the mini panel.
  in.cameraMode = 3;
  MainMenu::ApplyStates(menu_, in);
  EXPECT_TRUE(IsChecked(CMD_VIEW_NO_PANEL));
  EXPECT_FALSE(IsChecked(CMD_VIEW_MINI_PANEL));
}

}  // namespace
