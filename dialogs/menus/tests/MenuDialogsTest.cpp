// The main menu's dialogs run for real on the headless platform, a hook playing the user:
// the co-pilot options and their mapping, exit Yes and No, the about box's lines, and the
// lessons with a fake clip player.
#include "dialogs/menus/MenuDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "app/services/AircraftServices.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "dialogs/menus/MenuSetup.h"
#include "dialogs/options/tests/DialogUser.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/Files.h"
#include "platform/video/VideoWindow.h"
#include "resources/common/ids.h"
#include "testsupport/ScopedService.h"
#include "ui/VideoWindow.h"

namespace {

using dialoguser::Check;
using dialoguser::Press;

// Stands in for the aircraft service with nothing but a type number, which a test sets before it
// runs the dialog.
class FakeAircraft : public svc::AircraftService {
 public:
  int GetType() override { return type; }
  int type = 5;
};

bool IsChecked(plat::Hwnd d, int id) {
  return plat::IsDlgButtonChecked(d, id) == plat::kBstChecked;
}

// Fixture that puts the world, the co-pilot and the ATC globals into a known state before a test,
// since the dialogs read and write them directly. The fake aircraft is declared before the slot
// that holds its address: members are destroyed in reverse order, so the slot lets go of the fake
// while it still exists.
class MenuDialogsTest : public dialoguser::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gWorld.Reset();
    gCoPilot = CoPilot();
    // These start values differ from what the co-pilot test later expects, 0 for pilotNum and 1
    // for presetCom, so a dialog that wrote nothing would fail there.
    atc::gAtc.presetCom = 0;
    atc::gAtc.pilotNum = 3;
  }
  void TearDown() override {
    gWorld.Reset();
    DialogTest::TearDown();
  }
  // Runs one dialog to its end and returns its result. The user hook has to be in place first,
  // because RunDialog comes back only after the hook has pressed a button that closes the dialog.
  intptr_t Run(svc::SetupDialog dialog, std::function<void(plat::Hwnd)> user) {
    dialoguser::Next() = std::move(user);
    MenuSetupService service(&fallback_);
    return service.RunDialog(dialog, nullptr);
  }
  svc::SetupService fallback_;
  FakeAircraft aircraft_;
  testsupport::ScopedService<svc::AircraftService> aircraftSlot_{&aircraft_};
};

// With aircraft type 2 the advice, altitude and heading flags are cleared while the dialog opens,
// so Cancel does not bring them back. The takeoff flag is set as well, to show that the clearing
// stops at those three.
TEST_F(MenuDialogsTest, CopilotOnTheBaronClearsTheSingleEngineOptionsEvenOnCancel) {
  aircraft_.type = 2;
  gCoPilot.advice = gCoPilot.altitude = gCoPilot.heading = 1;
  gCoPilot.takeoff = 1;
  EXPECT_EQ(Run(svc::SetupDialog::CopilotAssitanceDialog,
                [](plat::Hwnd d) {
                  EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(d, IDC_COPILOT_ADVICE)));
                  EXPECT_FALSE(IsChecked(d, IDC_COPILOT_HEADING));
                  EXPECT_TRUE(IsChecked(d, IDC_COPILOT_TAKEOFF));
                  Press(d, plat::kIdCancel);
                }),
            0);
  EXPECT_EQ(gCoPilot.advice + gCoPilot.altitude + gCoPilot.heading, 0);
  EXPECT_EQ(gCoPilot.takeoff, 1);
}

// Runs the dialog twice on the same globals: the first run must switch the co-pilot off, and the
// second starts from that state and switches it on again.
TEST_F(MenuDialogsTest, CopilotOkWritesTheOptionsAndTheLastUncheckTurnsItOff) {
  gWorld.SetCopilotMode(2);
  gCoPilot.SetEnabled(1);
  gCoPilot.heading = 1;
  EXPECT_EQ(Run(svc::SetupDialog::CopilotAssitanceDialog,
                [](plat::Hwnd d) {
                  EXPECT_TRUE(IsChecked(d, IDC_COPILOT_ON));
                  // The box is given its new state first and the press then makes the dialog react
                  // to it. Heading was the one option set, so clearing it must also clear the on
                  // box.
                  Check(d, IDC_COPILOT_HEADING, false);
                  Press(d, IDC_COPILOT_HEADING);
                  EXPECT_FALSE(IsChecked(d, IDC_COPILOT_ON));
                  Press(d, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(gWorld.GetCopilotMode(), 0);
  EXPECT_EQ(gCoPilot.heading, 0);
  // SetUp left 3 here, so the 0 shows that OK with the co-pilot off wrote the pilot number.
  EXPECT_EQ(atc::gAtc.pilotNum, 0);
  EXPECT_EQ(atc::gAtc.presetCom, 0);

  // This run opens with mode 0 and no heading option, as the run above left them.
  EXPECT_EQ(Run(svc::SetupDialog::CopilotAssitanceDialog,
                [](plat::Hwnd d) {
                  Check(d, IDC_COPILOT_ON, true);
                  Check(d, IDC_COPILOT_RADIOS, true);
                  Press(d, IDC_COPILOT_RADIOS);
                  Check(d, IDC_COPILOT_ADVICE, true);
                  Press(d, plat::kIdOk);
                }),
            1);
  EXPECT_EQ(gWorld.GetCopilotMode(), 2);
  EXPECT_EQ(gCoPilot.radios, 1);
  EXPECT_EQ(gCoPilot.advice, 1);
  // presetCom follows the radios box: it stayed 0 in the first run, where radios was off, and
  // becomes 1 now that it is checked.
  EXPECT_EQ(atc::gAtc.presetCom, 1);
}

TEST_F(MenuDialogsTest, ExitYesClosesAndNoOrCancelKeepsRunning) {
  EXPECT_EQ(Run(svc::SetupDialog::ExitDialog, [](plat::Hwnd d) { Press(d, plat::kIdYes); }), 1);
  EXPECT_EQ(Run(svc::SetupDialog::ExitDialog, [](plat::Hwnd d) { Press(d, plat::kIdNo); }), 0);
  EXPECT_EQ(Run(svc::SetupDialog::ExitDialog, [](plat::Hwnd d) { Press(d, plat::kIdCancel); }), 0);
}

// The list in the about box holds the credits followed by the four build lines, so its row count
// is the number of credits plus 4. The rows count from 0, so the expected selection of 1 is the
// second row.
TEST_F(MenuDialogsTest, AboutShowsTheCreditsThenTheBuildLines) {
  const std::vector<std::string> build = AboutDialog::BuildLines();
  ASSERT_EQ(build.size(), 4u);
  // The literal is split after \xA0 because a hex escape takes in every hex digit that follows it.
  // Written in one piece, the 0 and 7 would become part of the escape instead of two characters of
  // text.
  EXPECT_EQ(build[0],
            "Velantro\xA0"
            "07 Build # 1");
  // No volume is mounted here: each volume's line says build 0.
  EXPECT_EQ(build[1], "Common Volume Build # 0");
  EXPECT_EQ(build[3], "Area Volume Build # 0");
  EXPECT_EQ(
      Run(svc::SetupDialog::AboutDialog,
          [&](plat::Hwnd d) {
            const auto count = plat::SendDlgItemMessage(d, IDC_ABOUT_LIST, plat::kLbGetCount, 0, 0);
            EXPECT_EQ(count, static_cast<plat::LResult>(AboutDialog::LoadCredits().size() + 4));
            EXPECT_EQ(plat::SendDlgItemMessage(d, IDC_ABOUT_LIST, plat::kLbGetCurSel, 0, 0), 1);
            Press(d, plat::kIdOk);
          }),
      1);
}

// ---- Lessons ----

struct FakeClips {
  int creates = 0;
  int plays = 0;
  std::string opened;
};
// The window procedure and the factory below are plain functions with no room for a context, so
// they reach the running test's counters through this pointer. It must be set for as long as a
// fake clip can be created or opened.
FakeClips* gClips = nullptr;

// Plays the part of the clip window: open and play are recorded and report success, the palette,
// stop and realize messages get a plain 0, and the rest goes to the default procedure so that
// creating, showing and destroying the window work as usual.
plat::LResult FakeClipProc(plat::Hwnd w, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
  switch (message) {
    case plat::kMciWndmOpen:
      // The file name arrives as a pointer in lParam; assigning it to the string keeps a copy for
      // the checks made after the message returns.
      gClips->opened = reinterpret_cast<const char*>(lParam);
      return plat::kMciNoError;
    case plat::kMciPlay:
      ++gClips->plays;
      return plat::kMciNoError;
    case plat::kMciWndmGetPalette:
    case plat::kMciWndmSetPalette:
    case plat::kMciStop:
    case plat::kMciWndmRealize:
      return 0;
    default:
      return plat::DefWindowProc(w, message, wParam, lParam);
  }
}

// Replaces the real clip window factory. It keeps the high 16 bits of the style, where the general
// window styles are, and drops the low 16, which belong to the window class. The file name goes
// unused here because FakeClipProc gets it with the open message.
plat::Hwnd MakeFakeClip(plat::Hwnd parent, plat::Hinstance, uint32_t style, const char*) {
  ++gClips->creates;
  return plat::CreateWindowEx(0, "FakeLessonClip", "", (style & 0xFFFF0000u) | plat::kWsChild, 0, 0,
                              320, 240, parent, nullptr, nullptr, nullptr);
}

// Adds a fake clip player and a scratch lesson folder to the menu fixture. The folder starts
// without clips, and a test adds the ones it needs.
class LessonTest : public MenuDialogsTest {
 protected:
  void SetUp() override {
    MenuDialogsTest::SetUp();
    // The counters and the window class come before the factory is installed, as MakeFakeClip uses
    // both.
    gClips = &clips_;
    plat::WndClass wc;
    wc.lpfnWndProc = FakeClipProc;
    wc.lpszClassName = "FakeLessonClip";
    plat::RegisterClass(&wc);
    SetVideoWindowFactory(MakeFakeClip);
    folder_ = WorkFile("train");
    plat::CreateDirectory(folder_.c_str());
  }
  void TearDown() override {
    // A clip still open is closed while gClips is valid, since its window procedure writes through
    // that pointer.
    gVideoWindow.Close();
    SetVideoWindowFactory(nullptr);
    gClips = nullptr;
    gSoundSystem.Shutdown();  // the closed clip gives the sound back
    MenuDialogsTest::TearDown();
  }
  // Writes a four-byte file under the lesson's clip name. That is enough because the fake player
  // notes the name and does not read the file.
  void AddClip(int lesson) {
    WriteHost(folder_ + "/" + LessonFileName(lesson), std::string("RIFF"));
  }
  // Builds the dialog on the scratch folder directly, so these tests do not depend on the folder
  // search.
  intptr_t RunLessons(std::function<void(plat::Hwnd)> user) {
    dialoguser::Next() = std::move(user);
    GroundLessonDialog dialog(folder_);
    return dialog.DoModal(nullptr);
  }
  // Setting the selection by message does not notify the dialog as a user's click would, so the
  // press sends the notification code. A code of 0 leaves the lesson merely selected, while
  // kLbnDblClk also starts it. The lesson number doubles as the list row.
  static void Choose(plat::Hwnd d, int lesson, uint16_t code) {
    plat::SendDlgItemMessage(d, IDC_LESSON_LIST, plat::kLbSetCurSel,
                             static_cast<plat::WParam>(lesson), 0);
    Press(d, IDC_LESSON_LIST, code);
  }
  // Top left corner of the clip window in the dialog's client coordinates; GetWindowRect gives
  // screen coordinates, which would change with the dialog's place on the screen.
  static plat::Point VideoPlace(plat::Hwnd d) {
    plat::Rect r;
    plat::GetWindowRect(gVideoWindow.GetWindow(), &r);
    plat::Point p{r.left, r.top};
    plat::ScreenToClient(d, &p);
    return p;
  }
  FakeClips clips_;
  std::string folder_;
};

// Lessons 0 to 2 count down from 99, and lessons 3 to 30 use their number less 2, so 3 gives 1 and
// 30 gives 28. Numbers outside 0 to 30 give 0.
TEST_F(LessonTest, ClipNumbersAndTheFolderSearch) {
  const int expected[][2] = {{0, 99}, {1, 98}, {2, 97}, {3, 1}, {30, 28}, {31, 0}, {-1, 0}};
  for (const auto& row : expected) EXPECT_EQ(LessonVideoNumber(row[0]), row[1]) << row[0];
  EXPECT_EQ(LessonFileName(3), "f01.avi");

  // SetUp has already made the train folder, so the empty result for the second search shows that
  // a folder without clips does not count.
  EXPECT_EQ(FindLessonFolder(WorkFile("none"), ""), "");
  EXPECT_EQ(FindLessonFolder(WorkFile("none"), WorkFile("")), "");
  AddClip(3);
  EXPECT_EQ(FindLessonFolder(WorkFile(""), ""), folder_);
  // The first place has no lessons, so the search has to go on to the second.
  EXPECT_EQ(FindLessonFolder(WorkFile("none"), WorkFile("")), folder_);
}

// Plays one clip by double click and stops it with OK, then plays another with OK and lets it end
// by itself. The dialog stays open throughout, until Cancel.
TEST_F(LessonTest, DoubleClickPlaysAndThePlayButtonStopsIt) {
  AddClip(0);
  AddClip(5);
  EXPECT_EQ(RunLessons([&](plat::Hwnd d) {
              Choose(d, 0, plat::kLbnDblClk);
              plat::Msg m;
              // The clip may open from a queued message, so the queue is pumped until it does.
              // PeekMessage does not wait, so an empty queue ends the loop, and the limit of 100
              // stops it if messages keep coming.
              for (int i = 0; i < 100 && !gVideoWindow.IsOpen() &&
                              plat::PeekMessage(&m, nullptr, 0, 0, plat::kPmRemove);
                   ++i)
                plat::DispatchMessage(&m);
              ASSERT_TRUE(gVideoWindow.IsOpen());
              EXPECT_EQ(clips_.opened, folder_ + "/f99.avi");
              // The place depends on the lesson: lesson 0 is expected at 15, 21 and lesson 5 below
              // at 62, 80.
              EXPECT_EQ(VideoPlace(d).x, 15);
              EXPECT_EQ(VideoPlace(d).y, 21);
              EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(d, plat::kIdCancel)));
              EXPECT_FALSE(plat::IsWindowVisible(plat::GetDlgItem(d, IDC_LESSON_LIST)));
              Press(d, plat::kIdOk);  // stops it
              EXPECT_FALSE(gVideoWindow.IsOpen());
              EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(d, IDC_LESSON_LIST)));

              // Code 0 just selects, so it is the OK press that has to start this clip.
              Choose(d, 5, 0);
              Press(d, plat::kIdOk);
              ASSERT_TRUE(gVideoWindow.IsOpen());
              EXPECT_EQ(VideoPlace(d).x, 62);
              EXPECT_EQ(VideoPlace(d).y, 80);
              // The clip ends by itself: the list and Cancel come back.
              plat::SendMessage(d, kMsgVideoMode,
                                reinterpret_cast<plat::WParam>(gVideoWindow.GetWindow()),
                                plat::kMciModeStop);
              EXPECT_FALSE(gVideoWindow.IsOpen());
              EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(d, plat::kIdCancel)));
              Press(d, plat::kIdCancel);
            }),
            0);
  EXPECT_EQ(clips_.plays, 2);
}

// Lesson 7 maps to clip 5, so the message must name f05.avi. The creation count of 0 shows that
// the missing file is noticed before a clip window is made.
TEST_F(LessonTest, AMissingClipIsSaidAndTheListStays) {
  EXPECT_EQ(RunLessons([&](plat::Hwnd d) {
              Choose(d, 7, 0);
              Press(d, plat::kIdOk);
              EXPECT_FALSE(gVideoWindow.IsOpen());
              EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(d, IDC_LESSON_LIST)));
              Press(d, plat::kIdCancel);
            }),
            0);
  EXPECT_EQ(clips_.creates, 0);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_NE(msgbox::Recorded()[0].text.find("f05.avi"), std::string::npos);
}

}  // namespace
