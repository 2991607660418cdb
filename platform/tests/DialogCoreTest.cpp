// The window core under dialogs: the dialog class's default procedure with its words and
// the keyboard handling of modeless dialogs; and the single-instance lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

class DialogCore : public WindowTest {
 protected:
  Hwnd MakeDialog(DlgProc proc) {
    Hwnd d = CreateWindowEx(0, MakeIntAtom(kDialogClassAtom), "Dialog",
                            kWsPopup | kWsCaption | kWsVisible | kDsModalFrame, 10, 10, 200, 150,
                            nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(d, kDwlpDlgProc, reinterpret_cast<intptr_t>(proc));
    return d;
  }
};

intptr_t DialogProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  Record(h, m, wp, lp);
  switch (m) {
    case kWmUser + 20:
      SetWindowLongPtr(h, kDwlpMsgResult, 77);
      return 1;
    case kWmCtlColorStatic:
      return 1234;  // brushes come back directly, not through the result word
    case kWmCommand:
      return 1;
    default:
      return 0;
  }
}

TEST_F(DialogCore, TheDialogProcedureAnswersThroughItsResultWord) {
  RegisterTestClass("Control");
  Hwnd d = MakeDialog(DialogProc);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SendMessage(d, kWmUser + 20, 0, 0), 77);
  EXPECT_EQ(SendMessage(d, kWmCtlColorStatic, 0, 0), 1234);
  EXPECT_EQ(SendMessage(d, kWmUser + 21, 0, 0), 0);
  // Closing a dialog asks for IDCANCEL.
  Log().clear();
  SendMessage(d, kWmClose, 0, 0);
  headless::PumpUntilIdle();
  std::vector<Logged> commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LoWord(commands[0].wParam), kIdCancel);
  EXPECT_TRUE(IsWindow(d));
  // The default button id.
  EXPECT_EQ(SendMessage(d, kDmGetDefId, 0, 0), MakeLResult(kIdOk, kDcHasDefId));
  SendMessage(d, kDmSetDefId, 5, 0);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(d, kDmGetDefId, 0, 0))), 5);
  // Controls hand their colour requests to the dialog, which gives the defaults.
  Hwnd control = Child(d, "Control", 1, Rect{0, 0, 20, 20});
  Hdc dc = GetDC(control);
  SetWindowLongPtr(d, kDwlpDlgProc, 0);
  EXPECT_EQ(SendMessage(d, kWmCtlColorEdit, reinterpret_cast<WParam>(dc),
                        reinterpret_cast<LParam>(control)),
            reinterpret_cast<LResult>(GetSysColorBrush(kColorWindow)));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(kColorWindow));
  ReleaseDC(control, dc);
}

TEST_F(DialogCore, ModelessDialogsMoveTheFocusAndAnswerEnterAndEscape) {
  RegisterTestClass("Control");
  Hwnd d = MakeDialog(DialogProc);
  Hwnd first = Child(d, "Control", 10, Rect{0, 0, 20, 20}, kWsTabStop | kWsGroup);
  Hwnd skipped = Child(d, "Control", 11, Rect{0, 30, 20, 50});
  Hwnd second = Child(d, "Control", 12, Rect{0, 60, 20, 80}, kWsTabStop);
  (void)skipped;
  SetFocus(first);
  auto pump = [&] {
    Msg msg;
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (IsDialogMessage(d, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  };
  headless::InjectKeyPress(kVkTab);
  pump();
  EXPECT_EQ(GetFocus(), second);
  headless::InjectKeyPress(kVkTab);
  pump();
  EXPECT_EQ(GetFocus(), first);  // round again
  headless::InjectKey(kVkShift, true);
  headless::InjectKeyPress(kVkTab);
  headless::InjectKey(kVkShift, false);
  pump();
  EXPECT_EQ(GetFocus(), second);
  Log().clear();
  headless::InjectKeyPress(kVkReturn);
  headless::InjectKeyPress(kVkEscape);
  pump();
  std::vector<Logged> commands = Entries(kWmCommand);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(LoWord(commands[0].wParam), kIdOk);
  EXPECT_EQ(LoWord(commands[1].wParam), kIdCancel);
  // A message for another window is not the dialog's.
  Hwnd other = Popup("Control", Rect{300, 300, 320, 320});
  Msg foreign{other, kWmKeyDown, kVkTab, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(d, &foreign));
  // Deactivated and activated again, the dialog gives the focus back to its control.
  SetActiveWindow(other);
  SetActiveWindow(d);
  EXPECT_EQ(GetFocus(), second);
  DestroyWindow(d);
  EXPECT_FALSE(IsDialogMessage(d, &foreign));
}

TEST_F(DialogCore, ASecondCopyFindsTheFirstThroughItsLockAndAsksItForward) {
  RegisterTestClass("Kestro");
  // The first copy looked for itself and found nothing, so it claims the lock with its window.
  EXPECT_EQ(FindWindow("Kestro", nullptr), nullptr);
  Hwnd main = CreateWindowEx(0, "Kestro", "Velantro 07 Demo", kWsOverlappedWindow | kWsVisible, 0,
                             0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(FindWindow("Kestro", nullptr), main);
  std::string lock = user_ + "/kestro.instance";
  ASSERT_TRUE(ExistsHost(lock));
  // Another process cannot take it (a second open of the file stands for one).
  int fd = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  // Asking the stand-in of another copy forward leaves a request that the owner serves.
  ShowWindow(main, kSwMinimize);
  ASSERT_TRUE(IsIconic(main));
  WriteHost(user_ + "/kestro.raise", "1\n");
  headless::AdvanceAndPump(1000);
  EXPECT_FALSE(IsIconic(main));
  EXPECT_FALSE(ExistsHost(user_ + "/kestro.raise"));
  DestroyWindow(main);
  // With the window gone the lock is free again.
  fd = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // Held by "another process" now: the search answers a stand-in window.
  Hwnd remote = FindWindow("Kestro", nullptr);
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(GetLastActivePopup(remote), remote);
  EXPECT_FALSE(IsIconic(remote));
  EXPECT_TRUE(SetForegroundWindow(remote));
  EXPECT_TRUE(ExistsHost(user_ + "/kestro.raise"));
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace
}  // namespace plat::testing
