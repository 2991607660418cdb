/*
 * Runs key codes, key texts and key maps through the binding code and checks which action comes
 * out at the far end. A code goes to DispatchKeyCommand, which searches a list of tables ordered
 * by priority, or to KeyboardDispatch, which asks gKeyboardMap first. Actions that the input code
 * does not run itself land in ActionRecorder through a service slot, while tables built inside a
 * test report to gLocalRuns. The tables, the maps, the slew state and the slot are process-wide,
 * so the fixture puts them back after each test. A map turns names into entries while it is read,
 * so the tables must be registered before ReadSection.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyMap.h"
#include "app/input/KeyNames.h"
#include "app/input/KeyTables.h"
#include "app/services/KeyActionServices.h"
#include "app/services/KeyCommandServices.h"
#include "app/services/ShellServices.h"
#include "platform/backend/Headless.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/profile/Profile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"

namespace {

using key::kAlt;
using key::kCtrl;
using key::kRepeat;
using key::kShift;
using key::kSlew;

// Stands in for the owners of forwarded actions: it keeps the names in the order they arrive, so a
// test can check both what was sent and that nothing was.
struct ActionRecorder : svc::KeyActionService {
  void Run(const char* action) override { runs.emplace_back(action); }
  std::vector<std::string> runs;
};

// Handlers are plain functions with no context argument, so their record has to be a global. SetUp
// empties it because the tests share one process.
std::vector<std::string> gLocalRuns;
void Note(const KeyBinding& entry) { gLocalRuns.emplace_back(entry.name); }

class KeyBindingsTest : public testsupport::ScratchTest {
 protected:
  // The slot keeps a pointer to recorder_, which lives as long as the test object, so TearDown
  // must empty the slot before that object goes.
  void SetUp() override {
    ScratchTest::SetUp();
    svc::ServiceSlot<svc::KeyActionService>::Set(&recorder_);
    gLocalRuns.clear();
  }
  // Clears the maps as well as the tables, because both outlive the fixture. A line mapped in one
  // test would otherwise hide the default key in the next.
  void TearDown() override {
    gKeyboardMap.Clear();
    gJoystickButtonMap.Clear();
    UnregisterKeyBindingTables();
    SlewControl::SetActive(0);
    svc::ServiceSlot<svc::KeyActionService>::Set(nullptr);
    ScratchTest::TearDown();
  }
  // Writes the text through a host path with "/" and opens the same file through a program path
  // with "\\", so path translation takes part in each test that uses a fixture file.
  SettingsFile Fixture(const char* name, const std::string& text) {
    WriteHost(program_ + "/" + name, text);
    return SettingsFile((program_ + "\\" + name).c_str());
  }
  ActionRecorder recorder_;
};

TEST_F(KeyBindingsTest, TablesRegisterInTheirListedOrder) {
  struct Case {
    bool developer;
    std::vector<std::pair<int, const char*>> order;  // priority and first entry's name
  };
  // Without the developer keys their two tables are not there; the rest stays.
  const std::vector<std::pair<int, const char*>> user = {
      {10, "SlewMoveUp"}, {8, "AltJoySlew"},    {0, "CockpitView"},
      {0, "Freeze"},      {0, "ReverseThrust"}, {0, "AutoPilotMaster"},
      {0, "GPSZoomIn"},   {0, "ThrottleMin"},   {0, "AtcCloseTraffic"},
  };
  // The first insert counts positions in the user list: index 2 lies between priorities 8 and 0.
  // The second insert then pushes everything back by one, which gives 450, 10, 8, 5 and then the
  // zeros. Swapping the two inserts would put the 5 ahead of the 8.
  std::vector<std::pair<int, const char*>> developer = user;
  developer.insert(developer.begin() + 2, {5, "DebugToggleDisplay"});
  developer.insert(developer.begin(), {450, "ResumeSearch"});
  const Case cases[] = {{true, developer}, {false, user}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.developer ? "developer" : "user");
    RegisterKeyBindingTables(c.developer);
    RegisterKeyBindingTables(c.developer);  // again: replaced, not doubled
    std::vector<std::pair<int, const char*>> seen;
    // Walks the linked list from its head, which is the order a search takes. The name of the
    // first entry serves to tell tables of equal priority apart.
    for (const KeyBindingTable* t = GetKeyBindingTables(); t; t = t->GetNext())
      seen.emplace_back(t->GetPriority(), t->GetEntries()[0].name);
    // Has to stop the test on a mismatch, since the loop below indexes c.order with positions
    // taken from seen.
    ASSERT_EQ(seen.size(), c.order.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, c.order[i].first) << i;
      EXPECT_STREQ(seen[i].second, c.order[i].second) << i;
    }
  }
}

// Each code is looked up twice, by name and by dispatch, and both must settle on the same entry.
// With Alt and 0xC0 the user gets AtcAutoTaxi from a table of priority 0, but the developer's
// debug table has priority 5 and is asked first, so DebugToggleDisplay takes the key.
TEST_F(KeyBindingsTest, DeveloperTablesDecideWhoTakesSharedKeys) {
  struct Case {
    bool developer;
    uint32_t code;
    const char* name;       // the name dispatch finds for the code
    const char* forwarded;  // what reaches the owners, or null
  };
  // A null in the last column means the action ran inside the input code, so the recorder stays
  // empty although dispatch still returns 1. The last two rows show that one name may belong to
  // several codes, so a name does not lead back to a single key. The slew row carries kSlew in the
  // code itself and needs no active slew mode.
  const Case cases[] = {
      {false, kAlt | 0x71, "Restart", nullptr},  // Restart posts its command itself
      {true, kAlt | 0x71, "SearchPattern2", "SearchPattern2"},
      {false, kAlt | 0xC0, "AtcAutoTaxi", nullptr},  // the key commands' own
      {true, kAlt | 0xC0, "DebugToggleDisplay", "DebugToggleDisplay"},
      {false, kAlt | 0xDC, "ReverseThrustRight", "ReverseThrustRight"},
      {true, kAlt | 0xDC, "DebugReReadOptions", "DebugReReadOptions"},
      {false, kSlew | 0x26, "SlewMoveForwards", nullptr},  // slew runs its own
      {false, 0x101, "CockpitView", "CockpitView"},
      {false, 0x76, "CockpitView", "CockpitView"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering again replaces the tables of the previous row, so the rows may switch between
    // user and developer in any order.
    RegisterKeyBindingTables(c.developer);
    recorder_.runs.clear();
    EXPECT_STREQ(FindKeyNameByCode(c.code), c.name);
    EXPECT_EQ(DispatchKeyCommand(c.code), 1);
    if (c.forwarded) {
      ASSERT_EQ(recorder_.runs.size(), 1u);
      EXPECT_EQ(recorder_.runs[0], c.forwarded);
    } else {
      EXPECT_TRUE(recorder_.runs.empty());
    }
  }
  EXPECT_EQ(DispatchKeyCommand(kCtrl | kAlt | 0x4A), 0);  // nobody's key
}

// A table links itself into the list when constructed and unlinks itself when destroyed. No
// built-in tables are registered here, so the list holds just the local ones and its head can be
// compared by address.
TEST_F(KeyBindingsTest, EqualPrioritiesSearchTheLatestFirstAndEmptyEntriesPassOn) {
  // The tables are given these arrays by pointer and count, so the arrays are declared first and
  // are destroyed after the tables that use them.
  const KeyBinding first[] = {{0x41, Note, "First"}, {0x42 | kRepeat, Note, "Held"}};
  const KeyBinding second[] = {{0x41, nullptr, "Silent"}, {0x43, Note, "Second"}};
  const KeyBinding low[] = {{0x41, Note, "Low"}};
  KeyBindingTable lowTable(low, 1, -1);
  KeyBindingTable firstTable(first, 2, 0);
  KeyBindingTable secondTable(second, 2, 0);
  // A table without entries stays out of the list: with priority 99 it would otherwise be the head
  // in the next check.
  KeyBindingTable unlinked(nullptr, 5, 99);
  ASSERT_EQ(GetKeyBindingTables(), &secondTable);
  EXPECT_EQ(GetKeyBindingTables()->GetNext(), &firstTable);

  EXPECT_EQ(DispatchKeyCommand(0x41), 1);  // the later table's entry has no handler
  // The search for 0x41 meets Silent, passes on because it has no handler, runs First and stops
  // there. Low holds the same key at priority -1 and is not reached.
  EXPECT_EQ(gLocalRuns, std::vector<std::string>{"First"});
  EXPECT_EQ(GetLastKeyRepeats(), 0);
  EXPECT_EQ(DispatchKeyCommand(0x42), 1);  // the repeat bit is not part of the key
  // The flag comes from the entry that matched, not from the code passed in: 0x42 was sent without
  // the repeat bit, yet Held carries it.
  EXPECT_EQ(GetLastKeyRepeats(), 1);
  EXPECT_EQ(DispatchKeyCommand(0x42 | kRepeat), 1);
  // A miss also resets the repeat flag. Without that, the 1 left by Held would be taken for the
  // answer to this key.
  EXPECT_EQ(DispatchKeyCommand(0x44), 0);
  EXPECT_EQ(GetLastKeyRepeats(), 0);

  // Names are compared without regard to case, and the result is the code as the entry stores it.
  // An unknown or null name gives 0, which therefore cannot stand for a key.
  EXPECT_EQ(FindKeyCodeByName("held"), 0x42 | kRepeat);  // with its repeat bit
  EXPECT_EQ(FindKeyCodeByName("nothing"), 0u);
  EXPECT_EQ(FindKeyCodeByName(nullptr), 0u);
  // Unlike dispatch, the name lookup does not skip an entry without a handler, so for 0x41 it
  // stops at Silent.
  EXPECT_STREQ(FindKeyNameByCode(0x41), "Silent");
  EXPECT_EQ(FindKeyNameByCode(0), nullptr);
  {
    // The inner scope ends the table's life early, to show that destroying the head puts the
    // former head back. Two tables may share one entry array, as here with low.
    KeyBindingTable top(low, 1, 7);
    EXPECT_EQ(GetKeyBindingTables(), &top);
  }
  EXPECT_EQ(GetKeyBindingTables(), &secondTable);  // unlinked again
}

// Parsing accepts more spellings than formatting produces, so each row is checked from text to
// code, and back only where the text is the formatter's own.
TEST_F(KeyBindingsTest, KeyTextsParseAndFormat) {
  struct Case {
    const char* text;
    uint32_t code;
    const char* formatted;  // null: not the formatter's own spelling
  };
  // Names match in any case, as "shiftf10" shows, but a single letter does not: "a" is 0x41 alone
  // and "A" adds kShift. A longer name has to win over its own beginning, or "PrintScreen" would
  // be read as "Print", 0x2A instead of 0x2C. A key with no name is written as "#" and hex digits.
  // The row "\351ab" skips the first byte together with the "a" and yields "b", 0x42; it uses an
  // octal escape because a hex one would swallow the letters after it.
  const Case cases[] = {
      {"ShiftButton1", kShift | 0x101, "ShiftButton1"},
      {"Ctrla", kCtrl | 0x41, "Ctrla"},
      {"Ctrl+a", kCtrl | kShift | 0x41, nullptr},  // "+" is Shift with the = key
      {"A", kShift | 0x41, nullptr},
      {"==", 0xBB, "=="},
      {"Ctrl==", kCtrl | 0xBB, "Ctrl=="},
      {"ControlAltDelete", kCtrl | kAlt | 0x2E, "CtrlAltDelete"},
      {"shiftf10", kShift | 0x79, "ShiftF10"},
      {"F1", 0x70, "F1"},
      {"PrintScreen", 0x2C, "PrintScreen"},
      {"Print", 0x2A, "Print"},
      {"Snapshot", 0x2C, nullptr},
      {"PovLeftForward", 0x200, nullptr},
      {"PovForward", 0x201, "PovForward"},
      {"KeypadEnter", 0x6C, nullptr},
      {"Numpad*", 0x6A, "Numpad*"},
      {"SlewLeft", kSlew | 0x25, "SlewLeft"},
      {"Alt`", kAlt | 0xC0, "Alt`"},
      {"Alt\\", kAlt | 0xDC, "Alt\\"},
      {"#BA", 0xBA, "#BA"},
      {"Shift#10", kShift | 0x10, "Shift#10"},
      {"Ctrl a", kCtrl | 0x41, nullptr},  // blanks are no key
      {"Ctrla = Pause", kCtrl | 0x41, nullptr},
      {"Shift", kShift, "Shift"},
      {"", 0, ""},
      {"\xE9", 0, nullptr},  // no key gives it: skipped with what follows
      {"\351ab", 0x42, nullptr},
      {"\x01", kCtrl | kAlt | 0x41, nullptr},  // a control character: Ctrl with a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseKeyName(c.text), c.code);
    if (c.formatted) {
      EXPECT_EQ(FormatKeyName(c.code), c.formatted);
    }
  }
  // The repeat bit is dropped in formatting, so a held and a single press of one key have the same
  // text.
  EXPECT_EQ(FormatKeyName(kRepeat | 0x101), "Button1");
  EXPECT_STREQ(LookupKeyName(0x20000), "Ctrl");
  // A code without a listed name gives an empty string, not null. The "a" in "Ctrla" therefore
  // does not come from this lookup.
  EXPECT_STREQ(LookupKeyName(0x41), "");
  EXPECT_STREQ(LookupKeyName(0), "");
  EXPECT_EQ(ParseKeyName(nullptr), 0u);
}

// Key code 0 is left out without modifiers because it means no key, but kept with them, since a
// modifier alone has a text. That makes 8 * 65536 - 1 = 524287 codes. The repeat bit is not among
// the modifiers because formatting loses it.
TEST_F(KeyBindingsTest, EveryCodeReadsBackAsItself) {
  const uint32_t modifiers[] = {0,     kShift,        kCtrl,        kAlt,
                                kSlew, kShift | kAlt, kCtrl | kAlt, kShift | kCtrl | kAlt | kSlew};
  int checked = 0;
  for (uint32_t mods : modifiers) {
    // keyPart is wider than 16 bits on purpose: a uint16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (uint32_t keyPart = mods ? 0 : 1; keyPart <= 0xFFFF; ++keyPart) {
      const uint32_t code = mods | keyPart;
      const std::string text = FormatKeyName(code);
      ASSERT_FALSE(text.empty()) << std::hex << code;
      // The "=" key is the hard case. It is written "==", so "===Pause" still gives 0xBB, while
      // "Shift=Pause" must give kShift alone and not Shift with the "=" key. A fatal check ends
      // the run at the first bad code instead of printing a failure for thousands.
      ASSERT_EQ(ParseKeyName(text.c_str()), code) << text;
      // A key-map line holds the text before its "=".
      ASSERT_EQ(ParseKeyName((text + "=Pause").c_str()), code) << text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(FormatKeyName(0), "");
}

// The fixture mixes valid lines with ones to be passed over. "#BA" is a key while "#Delete" and "#
// F1" are comments, so "#" by itself does not decide. Section and action names match in any case,
// and a comma, blank or tab separates actions, with empty places between commas skipped.
TEST_F(KeyBindingsTest, KeyMapsReadFromFixtureFiles) {
  RegisterKeyBindingTables(false);
  SettingsFile file = Fixture("keys.ini",
                              "[Other]\r\n"
                              "p=Freeze\r\n"
                              "[keyboard]\r\n"
                              "; a comment that names keys: Ctrla=GearUp\r\n"
                              "#Delete=GearUp\r\n"
                              "# F1=GearUp\r\n"
                              "Ctrla=ThrottleUp, ToggleGear\r\n"
                              "==Pause\r\n"
                              "F11=throttleup\r\n"
                              "F12=NoSuchAction, AlsoNone\r\n"
                              "Just some words\r\n"
                              "#BA=GearDown\r\n"
                              "F10=" +
                                  std::string(64, 'X') +
                                  " GearDown\r\n"
                                  "Shiftb=GearDown,,GearUp\tFlapsUp\n"
                                  "[Next]\r\n"
                                  "F9=Freeze\r\n");
  KeyMap map;
  map.ReadSection(file, "Keyboard");
  std::vector<const KeyBinding*> actions;
  struct Case {
    uint32_t code;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {kCtrl | 0x41, {"ThrottleUp", "ToggleGear"}},
      {0xBB, {"Pause"}},
      {0x7A, {"ThrottleUp"}},
      {0x7B, {}},  // no name was found: no record
      {0xBA, {"GearDown"}},
      {0x79, {}},  // the over-long name ends the line
      {kShift | 0x42, {"GearDown", "GearUp", "FlapsUp"}},
      {0x70, {}},  // the comment line
      {0x50, {}},  // another section's
      {0x78, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatKeyName(c.code));
    // One vector serves every row, so GetActions has to replace its contents: if it appended,
    // index 0 would still hold ThrottleUp when the row for Pause is checked.
    ASSERT_EQ(map.GetActions(c.code, &actions), static_cast<int>(c.names.size()));
    // Asking with the repeat bit finds the same record, so holding a mapped key does not fall back
    // to its default.
    EXPECT_EQ(map.GetActionCount(c.code | kRepeat), static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(actions[i]->name, c.names[i]);
  }

  // A missing section or file leaves the map as it is; a present one replaces it whole.
  map.ReadSection(file, "Absent");
  map.ReadSection(SettingsFile((program_ + "\\none.ini").c_str()), "Keyboard");
  // The five are Ctrla, "==", F11, "#BA" and Shiftb. F12 and F10 found no action and made no
  // record, and a comment line read as a key would make a sixth.
  EXPECT_EQ(map.GetRecords().size(), 5u);
  map.ReadSection(file, "next");
  ASSERT_EQ(map.GetRecords().size(), 1u);
  EXPECT_EQ(map.GetRecords()[0].code, 0x78u);
}

// Runs the same file against both sets of tables, because a mapped name must reach its own entry
// even where another table answers first for that entry's default code.
TEST_F(KeyBindingsTest, MappedActionsRunTheActionTheyName) {
  SettingsFile file = Fixture("keyboard.ini",
                              "[Default]\r\n"
                              "Ctrlq=AtcAutoTaxi\r\n"
                              "Ctrlw=Restart, NoFunction\r\n"
                              "Ctrle=ThrottleUp, ToggleGear\r\n"
                              "x=NoFunction\r\n");
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer" : "user");
    RegisterKeyBindingTables(developer);
    // Read again on each pass, after registering, so that the names resolve to entries of the
    // tables now in the list.
    gKeyboardMap.ReadSection(file, "Default");
    recorder_.runs.clear();
    // The debug table holds AtcAutoTaxi's code first; the map still runs AtcAutoTaxi.
    const int autoTaxi = svc::AtcKeys().GetAutoTaxi();
    // The service keeps its setting from one pass to the next, so the check compares with the
    // value read just before instead of a fixed one.
    EXPECT_EQ(KeyboardDispatch(kCtrl | 0x51), 1);
    EXPECT_NE(svc::AtcKeys().GetAutoTaxi(), autoTaxi);
    EXPECT_EQ(KeyboardDispatch(kCtrl | 0x45), 1);
    const std::vector<std::string> expected = {"ThrottleUp", "ToggleGear"};
    EXPECT_EQ(recorder_.runs, expected);
    // A mapped key hides its default: x no longer toggles the avionics, and says so.
    std::vector<std::string> lines;
    plat::SetDebugSink(
        [](const char* text, void* context) {
          static_cast<std::vector<std::string>*>(context)->emplace_back(text);
        },
        &lines);
    // Dispatch reports the key as handled, which is what stops the search before the default
    // binding of x. The run count stays at the two actions from Ctrle.
    EXPECT_EQ(KeyboardDispatch(0x58), 1);
    // Removed before lines goes out of scope at the end of the pass, since the sink holds a
    // pointer to it.
    plat::SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(recorder_.runs.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "that key has been disabled\n");
  }
  // The names resolve to their own entries, not to whichever entry holds their code.
  std::vector<const KeyBinding*> actions;
  // The developer tables are still registered from the last pass. There SearchPattern2 answers for
  // the default code of Restart, so looking the action up by code would give the wrong name.
  ASSERT_EQ(gKeyboardMap.GetActions(kCtrl | 0x57, &actions), 2);
  EXPECT_STREQ(actions[0]->name, "Restart");
  EXPECT_STREQ(actions[1]->name, "NoFunction");
}

// Uses keys whose text could be mistaken for file syntax: "=", "#", "," and both brackets. What is
// written must come back with the same codes and actions in the same order.
TEST_F(KeyBindingsTest, WrittenMapsReadBackTheSame) {
  RegisterKeyBindingTables(true);
  SettingsFile source = Fixture("source.ini",
                                "[Stick]\r\n"
                                "Button1=CockpitView, Gear\r\n"
                                "ShiftPovForward=MoveSkyCamUp\r\n"
                                "Ctrla=ThrottleUp, ToggleGear\r\n"
                                "==Pause\r\n"
                                "#BA=GearDown\r\n"
                                "Shift,=AltimeterDown\r\n"
                                "Alt`=AtcAutoTaxi\r\n"
                                "Alt\\=ReverseThrustRight\r\n"
                                "Shift'=Freeze\r\n"
                                "SlewNumpad5=SlewFreeze\r\n"
                                "Shift#10=Pause\r\n"
                                "7=ToggleSpeedBrake\r\n"
                                "[=GearDown\r\n"
                                "]=GearUp\r\n");
  KeyMap map;
  map.ReadSection(source, "Stick");
  // Also proves that "[=GearDown" is a key line. Taken for a section header, it would end the
  // section and lose itself and the "]" line, leaving 12.
  ASSERT_EQ(map.GetRecords().size(), 14u);
  SettingsFile target =
      Fixture("target.ini", "; the user's notes\r\n[Stick]\r\nold=Pause\r\n[Keep]\r\na=b\r\n");
  ASSERT_TRUE(map.WriteSection(target, "Stick"));
  KeyMap back;
  back.ReadSection(target, "Stick");
  // Equal counts also show that the "old" line was replaced and not kept beside the new ones.
  ASSERT_EQ(back.GetRecords().size(), map.GetRecords().size());
  for (size_t i = 0; i < map.GetRecords().size(); ++i) {
    EXPECT_EQ(back.GetRecords()[i].code, map.GetRecords()[i].code) << i;
    EXPECT_EQ(back.GetRecords()[i].actions, map.GetRecords()[i].actions) << i;
  }
  // The neighbouring section must survive the rewrite, since only the named one belongs to the
  // map.
  EXPECT_EQ(plat::GetPrivateProfileString("Keep", "a", "", target.GetPath().c_str()), "b");
  // Writing it once more changes nothing: a map written at every activation stays whole.
  const std::string once = ReadHost(user_ + "/target.ini");
  // Writes the map that was read back, not the first one, so each round would have a chance to add
  // or lose text. The result is read from user_, although Fixture placed the file under program_:
  // the written copy lands in the user's folder.
  ASSERT_TRUE(back.WriteSection(target, "Stick"));
  EXPECT_EQ(ReadHost(user_ + "/target.ini"), once);
}

// While slewing, KeyboardDispatch tries the code with kSlew first and the plain code after it. The
// map and the tables both follow this order.
TEST_F(KeyBindingsTest, SlewVariantsComeFirstAndUnmatchedKeysFallThrough) {
  RegisterKeyBindingTables(false);
  SettingsFile file = Fixture("k.ini", "[Default]\r\nSlewF11=Freeze\r\nF11=Pause\r\n");
  gKeyboardMap.ReadSection(file, "Default");
  SlewControl::SetActive(1);
  recorder_.runs.clear();
  EXPECT_EQ(KeyboardDispatch(0x26), 1);           // Up: the slew table's
  EXPECT_EQ(KeyboardDispatch(kShift | 0x76), 1);  // no slew variant: the plain binding
  // The rate moved and the recorder saw only TowerCamView, so the Up key ran the slew entry alone
  // and did not send ElevatorDown as well.
  EXPECT_EQ(SlewControl::GetRates().forward, 64);
  EXPECT_EQ(recorder_.runs, std::vector<std::string>{"TowerCamView"});
  EXPECT_EQ(KeyboardDispatch(0x7A), 1);  // the map's slew line
  // The frozen world shows that the map's SlewF11 line won over its plain F11 line, which would
  // have run Pause.
  EXPECT_TRUE(gWorld.IsFrozen());
  SlewControl::SetActive(0);
  recorder_.runs.clear();
  EXPECT_EQ(KeyboardDispatch(0x26), 1);
  EXPECT_EQ(recorder_.runs, std::vector<std::string>{"ElevatorDown"});
  // Dispatch also clears the handled flag on a miss, so the 1 from the key before does not linger.
  EXPECT_EQ(KeyboardDispatch(kCtrl | kShift | 0x7F), 0);
  EXPECT_EQ(GetKeyHandled(), 0);
  // The fixture does not reset the world, and the freeze set above would carry over into later
  // tests.
  gWorld.Reset();
}

// The platform variable is set before InitPlatform, which takes its backend from there. The test
// feeds the message handlers directly and needs no window, hence the null handles.
TEST_F(KeyBindingsTest, KeyMessagesKeepNumLockOffAndDispatchOnlyKeyDowns) {
  setenv("KESTRO_PLATFORM", "headless", 1);
  ASSERT_TRUE(plat::InitPlatform(0, nullptr));
  plat::headless::Reset();
  RegisterKeyBindingTables(false);
  uint8_t state[256];
  ASSERT_TRUE(plat::GetKeyboardState(state));
  // The low bit of a key's state byte is its toggle, so this turns Num Lock on. The key message
  // must turn it off again without dispatching anything.
  state[plat::kVkNumLock] = 0x01;
  plat::SetKeyboardState(state);
  EXPECT_EQ(OnKeyMessage(nullptr, plat::kVkNumLock, 1, 1, 0), 0);
  EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock) & 1, 0);
  EXPECT_TRUE(recorder_.runs.empty());

  struct Case {
    uint32_t virtualKey;
    int down;
    bool system;
    int handled;
  };
  const Case cases[] = {
      {'G', 1, false, 1},             // ToggleGear
      {'G', 0, false, 0},             // key-ups never dispatch
      {plat::kVkShift, 1, false, 0},  // nor the modifier keys themselves
      {plat::kVkMenu, 1, true, 0},
      {plat::kVkF12, 1, false, 0},  // nobody's key
      {'L', 1, true, 1},            // a system key message dispatches the same way
  };
  // The result is read through GetKeyHandled because that works for both handlers. The order of
  // the rows matters: the release of G follows its press, so it also shows that the flag is
  // cleared when nothing is dispatched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.virtualKey);
    if (c.system) {
      OnSysKeyMessage(nullptr, c.virtualKey, c.down, 1, 0);
    } else {
      OnKeyMessage(nullptr, c.virtualKey, c.down, 1, 0);
    }
    EXPECT_EQ(GetKeyHandled(), c.handled);
  }
  // Exactly one action per handled row, in order: ToggleGear from G and RudderCenter from L.
  EXPECT_EQ(recorder_.runs, (std::vector<std::string>{"ToggleGear", "RudderCenter"}));
  plat::headless::Reset();
}

}  // namespace
