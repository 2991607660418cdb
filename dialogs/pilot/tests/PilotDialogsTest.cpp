// The pilot dialogs run for real on the headless platform: a hook plays the user in them
// and the program's message boxes are answered by the message-box driver.
#include <cstdlib>
#include <functional>

#include "app/World.h"
#include "app/services/UiServices.h"
#include "app/tests/MessageBoxDriver.h"
#include "dialogs/pilot/LogbooksDialog.h"
#include "dialogs/pilot/PilotDialogs.h"
#include "dialogs/pilot/PilotSetup.h"
#include "dialogs/pilot/tests/PilotTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/UpDown.h"
#include "resources/common/ids.h"

namespace {

// What the user does in the dialog under test each time it waits; message boxes over it are
// answered by the driver.
std::function<void(plat::Hwnd)> gUser;
// Points at a local of the running test and is not owned; TearDown clears it.
Dialog* gDialog = nullptr;

// Called by the platform when a modal loop waits for input. A message box raised by a button press
// opens its own loop inside gUser's call, so this function is entered again; the checks on loop
// kind and window send that inner wait to the driver. When no dialog was run, as in the service
// test, gDialog is null and boxes still get their answer.
void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && gDialog && window == gDialog->GetWindow() && gUser) {
    gUser(window);
    return;
  }
  msgbox::Answer(loop, window);
}

// Sends the command of a button click, with notification code 0 and the control's handle, straight
// to the dialog. It is handled before Press returns, so the effects can be checked on the next
// line. Nothing here looks at whether the button is enabled; tests that care ask IsWindowEnabled.
void Press(plat::Hwnd dialog, int id) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), 0),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

std::string Text(plat::Hwnd dialog, int id) {
  char text[256] = {};
  plat::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class PilotDialogsTest : public PilotTest {
 protected:
  void SetUp() override {
    // The base goes first, since it starts the platform that the calls below use.
    PilotTest::SetUp();
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    // The callback holds references to test locals that are already gone here, so it must not
    // outlive the test.
    gUser = nullptr;
    gDialog = nullptr;
    // The variable belongs to the process, so it would otherwise still be set for later tests.
    unsetenv(kPilotEnvironmentVariable);
    PilotTest::TearDown();
  }
  // Both globals are set before DoModal because that call returns only when the dialog ends, and
  // the hook plays the user inside it. The result is the dialog's own: the tests below expect 1
  // after OK and 0 after Cancel.
  intptr_t Run(Dialog& dialog, std::function<void(plat::Hwnd)> user) {
    gDialog = &dialog;
    gUser = std::move(user);
    return dialog.DoModal(nullptr);
  }
};

TEST_F(PilotDialogsTest, LogbookAddsAndWritesOnlyOnOk) {
  // The world's clock runs from the machine's uptime until a flight sets it: the new entry's
  // date must come from the clock as set, not from how long the machine has been up.
  CalendarTime now;
  // Years count from 1900 and months from 0, so 85, 6 and 4 give the key 19850704 in the saved
  // entry.
  now.year = 85;
  now.mon = 6;
  now.mday = 4;
  now.hour = 10;
  gWorld.GetClock().SetTime(now);
  WriteCurrent("Ann");
  // The file holds 2 January before 1 January 1998, so a first row of 19980101 shows that the
  // dialog sorts by date.
  const std::vector<uint8_t> original =
      PilotBytes({Entry(1, 2, 98, 1.0f, 0), Entry(1, 1, 98, 2.0f, 2)});
  WriteHost(PilotPath("Ann.PLT"), original);
  // The first press has hours that are no number and must add nothing; the second adds 1.5. One
  // call thus takes two rows to three and the total from 3.0 to 4.5.
  auto addOne = [](plat::Hwnd dialog) {
    plat::SetDlgItemText(dialog, IDC_LOGBOOK_FROM, "KSFO");
    plat::SetDlgItemText(dialog, IDC_LOGBOOK_HOURS, "abc");
    Press(dialog, IDC_LOGBOOK_ADD);
    plat::SetDlgItemText(dialog, IDC_LOGBOOK_HOURS, "1.5");
    Press(dialog, IDC_LOGBOOK_ADD);
  };
  {
    LogbooksDialog dialog;
    EXPECT_EQ(Run(dialog,
                  [&](plat::Hwnd window) {
                    EXPECT_EQ(Text(window, IDC_LOGBOOK_PILOT), "Ann");
                    EXPECT_EQ(Text(window, IDC_LOGBOOK_TOTAL_ALL), "3.0");
                    EXPECT_EQ(dialog.GetModel().Rows()[0].dateKey, 19980101u);
                    addOne(window);
                    EXPECT_EQ(dialog.GetModel().Rows().size(), 3u);
                    EXPECT_EQ(Text(window, IDC_LOGBOOK_TOTAL_ALL), "4.5");
                    Press(window, plat::kIdCancel);
                  }),
              0);
    // The new row lived only in the dialog's model, so after Cancel the file still has its old
    // bytes, unsorted order included.
    EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), original);
  }
  {
    // A write that fails keeps the old file and the dialog open, and says so.
    LogbooksDialog dialog;
    // The hook runs again when the dialog waits again, so the counter separates the failed OK from
    // the retry. The row added in the first turn is still in the model and must not be added
    // twice.
    int turn = 0;
    EXPECT_EQ(Run(dialog,
                  [&](plat::Hwnd window) {
                    if (turn++ == 0) {
                      addOne(window);
                      // Three entries need 106 + 3 * 536 = 1714 bytes, so a limit of 300 stops the
                      // write partway.
                      pilotfiles::SetWriteFaultAfter(300);
                      Press(window, plat::kIdOk);
                      // Boxes are recorded over the whole test, so this one, for the failed save,
                      // also shows that the refused hours raised none in either dialog.
                      ASSERT_EQ(msgbox::Recorded().size(), 1u);
                      EXPECT_NE(msgbox::Recorded()[0].text.find("Ann"), std::string::npos);
                      EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), original);
                      pilotfiles::SetWriteFaultAfter(-1);
                      return;
                    }
                    Press(window, plat::kIdOk);
                  }),
              1);
  }
  // A fresh record reads the file back, so these checks see what was saved and not the dialog's
  // model.
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  ASSERT_EQ(record.GetEntryCount(), 3);
  // 4 July 1985 sorts before the 1998 entries.
  EXPECT_STREQ(record.GetFrom(0), "KSFO");
  EXPECT_EQ(record.GetEntry(0)->dateKey, 19850704u);
  EXPECT_FLOAT_EQ(record.GetEntry(0)->hours, 1.5f);
  EXPECT_EQ(record.GetEntry(1)->dateKey, 19980101u);
}

// The date box sends the focus to the field under the click, the spin control steps the
// focused field within its range, and a chosen row fills the entry fields.
TEST_F(PilotDialogsTest, LogbookDateFieldsAndRows) {
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes({Entry(2, 29, 96, 1.0f, 2, "LFPO")}));
  LogbooksDialog dialog;
  // The control writes its limits through the two pointers; a -1 left over would show that it
  // wrote nothing.
  auto spinRange = [](plat::Hwnd window) {
    int low = -1, high = -1;
    plat::SendDlgItemMessage(window, IDC_LOGBOOK_SPIN, plat::kUdmGetRange32,
                             reinterpret_cast<plat::WParam>(&low),
                             reinterpret_cast<plat::LParam>(&high));
    return std::pair<int, int>(low, high);
  };
  // Sends the notice a spin control gives before it moves, with the current position and the
  // wanted change, so the dialog decides the new value.
  auto step = [](plat::Hwnd window, int position, int delta) {
    plat::NmUpDown change;
    change.hdr.hwndFrom = plat::GetDlgItem(window, IDC_LOGBOOK_SPIN);
    change.hdr.idFrom = IDC_LOGBOOK_SPIN;
    change.hdr.code = plat::kUdnDeltaPos;
    change.iPos = position;
    change.iDelta = delta;
    plat::SendMessage(window, plat::kWmNotify, IDC_LOGBOOK_SPIN,
                      reinterpret_cast<plat::LParam>(&change));
  };
  auto click = [](plat::Hwnd window, int x) {
    plat::SendDlgItemMessage(window, IDC_LOGBOOK_DATE_BOX, plat::kWmLButtonDown, 0,
                             plat::MakeLParam(static_cast<uint32_t>(x), 5));
  };
  EXPECT_EQ(Run(dialog,
                [&](plat::Hwnd window) {
                  // The horizontal place of the click picks the field: in this language 10 falls
                  // on the month, 40 on the day and 70 on the year.
                  click(window, 70);
                  EXPECT_EQ(plat::GetFocus(), plat::GetDlgItem(window, IDC_LOGBOOK_YEAR));
                  // The control's range is wider than what the dialog takes: 69 lies within it,
                  // yet the step below is undone.
                  EXPECT_EQ(spinRange(window), std::make_pair(0, 99));
                  step(window, 70, -1);  // 69 lies outside the years taken: back to 70
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_YEAR), "70");
                  step(window, 70, 1);
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_YEAR), "71");
                  click(window, 10);
                  EXPECT_EQ(plat::GetFocus(), plat::GetDlgItem(window, IDC_LOGBOOK_MONTH));
                  EXPECT_EQ(spinRange(window), std::make_pair(1, 12));
                  // 12 + 1 wraps to the first month instead of stopping, and the text keeps two
                  // digits.
                  step(window, 12, 1);
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_MONTH), "01");
                  click(window, 40);
                  EXPECT_EQ(plat::GetFocus(), plat::GetDlgItem(window, IDC_LOGBOOK_DAY));
                  EXPECT_EQ(spinRange(window), std::make_pair(1, 31));

                  // The user clicks the row: it takes the focus and the selection.
                  plat::LvItem state;
                  // Only the bits named in stateMask are changed, so both fields carry the same
                  // flags.
                  state.state = state.stateMask = plat::kLvisSelected | plat::kLvisFocused;
                  plat::SendDlgItemMessage(window, IDC_LOGBOOK_LIST, plat::kLvmSetItemState, 0,
                                           reinterpret_cast<plat::LParam>(&state));
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_FROM), "LFPO");
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_MONTH), "02");
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_DAY), "29");
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_YEAR), "96");
                  EXPECT_EQ(Text(window, IDC_LOGBOOK_HOURS), "1.0");
                  EXPECT_EQ(plat::SendDlgItemMessage(window, IDC_LOGBOOK_CONDITION,
                                                     plat::kCbGetCurSel, 0, 0),
                            2);
                  Press(window, IDC_LOGBOOK_REMOVE);
                  EXPECT_TRUE(dialog.GetModel().Rows().empty());
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(window, IDC_LOGBOOK_REMOVE)));
                  Press(window, plat::kIdOk);
                }),
            1);
  // An emptied logbook is still saved as a file: the 106-byte head with a count of 0.
  EXPECT_EQ(ReadHostBytes(PilotPath("Ann.PLT")), PilotBytes({}));
}

TEST_F(PilotDialogsTest, SelectionWithoutAPilotCannotBeCancelled) {
  SelectPilotDialog dialog;
  int turn = 0;
  EXPECT_EQ(Run(dialog,
                [&](plat::Hwnd window) {
                  // The whole script runs in the first wait; a later one does nothing.
                  if (turn++ > 0) return;
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(window, plat::kIdCancel)));
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(window, IDC_PILOT_DELETE)));
                  EXPECT_EQ(Text(window, IDC_PILOT_NAMES), "New Pilot");
                  // The close button does not end the dialog here: the steps after it still reach
                  // the window, and the result is the 1 of an accepted name.
                  Press(window, kIdcCloseButton);
                  plat::SetDlgItemText(window, IDC_PILOT_NAMES, "a:b");
                  Press(window, plat::kIdOk);
                  plat::SetDlgItemText(window, IDC_PILOT_NAMES, "Bob");
                  Press(window, plat::kIdOk);
                }),
            1);
  const std::string missing = svc::PackText(IDS_PILOT_NAME_MISSING);
  ASSERT_EQ(msgbox::Recorded().size(), 3u);
  EXPECT_EQ(msgbox::Recorded()[0].text, missing);
  EXPECT_EQ(msgbox::Recorded()[1].text, svc::PackText(IDS_PILOT_BAD_NAME));
  EXPECT_EQ(msgbox::Recorded()[2].text, missing);
  EXPECT_EQ(msgbox::Recorded()[0].title, svc::PackText(IDS_PILOT_TITLE));
  // The length of 4 takes in the terminating zero stored after the name.
  EXPECT_EQ(ReadHost(PilotPath("CURRENT")), std::string("Bob", 4));
  EXPECT_FALSE(ExistsHost(PilotPath("a:b.PLT")));
}

TEST_F(PilotDialogsTest, StatusListsTheTotalsWithTheirMarks) {
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes({Entry(1, 1, 98, 2.0f, 1)}));
  PilotStatusDialog dialog;
  EXPECT_EQ(
      Run(dialog,
          [&](plat::Hwnd window) {
            const plat::LResult rows =
                plat::SendDlgItemMessage(window, IDC_PILOT_STATUS_LIST, plat::kLbGetCount, 0, 0);
            ASSERT_EQ(rows, 4);
            const plat::LResult green =
                plat::SendDlgItemMessage(window, IDC_PILOT_STATUS_LIST, plat::kLbGetItemData, 0, 0);
            // The entry's 2 hours fall under conditions 1, so the total in row 0 has hours while
            // row 1, for conditions 0, has none. Their marks must differ, and neither may be 0.
            const plat::LResult none =
                plat::SendDlgItemMessage(window, IDC_PILOT_STATUS_LIST, plat::kLbGetItemData, 1, 0);
            EXPECT_NE(green, 0);
            EXPECT_NE(none, 0);
            EXPECT_NE(green, none);
            Press(window, plat::kIdOk);
          }),
      1);
}

TEST_F(PilotDialogsTest, TheServiceTellsOfADamagedFileAndTakesTheHarnessPilot) {
  PilotSetupService service(&svc::Setup());
  // No CURRENT file exists yet: the variable alone names the pilot, and loading then writes that
  // name to CURRENT.
  setenv(kPilotEnvironmentVariable, "Harness", 1);
  EXPECT_TRUE(service.LoadCurrentPilot());
  EXPECT_EQ(ReadHost(PilotPath("CURRENT")), std::string("Harness", 8));
  EXPECT_TRUE(msgbox::Recorded().empty());
  service.SetPilotCopilotMode(0);
  service.SavePilot();
  // Byte 96 starts the co-pilot level, which is 2 in a new file, so a 0 shows that SavePilot wrote
  // the change.
  EXPECT_EQ(ReadHostBytes(PilotPath("Harness.PLT"))[96], 0);

  // Five bytes cannot hold the 106-byte head. Loading still succeeds: the box names the copy that
  // was kept, and a fresh, empty file takes the pilot's name.
  WriteHost(PilotPath("Harness.PLT"), std::string("short"));
  EXPECT_TRUE(service.LoadCurrentPilot());
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_NE(msgbox::Recorded()[0].text.find("Harness.PLT.damaged-"), std::string::npos)
      << msgbox::Recorded()[0].text;
  EXPECT_EQ(HostSize(PilotPath("Harness.PLT")), 106u);
}

}  // namespace
