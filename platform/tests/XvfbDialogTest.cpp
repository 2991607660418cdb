// A modal dialog in the real window under Xvfb: the program opens a dialog from a template
// over its main window; synthetic clicks and keys (xdotool) check a box, fill an edit and
// give OK with Enter; the dialog's result and the controls' states come back, and screenshots show
// each step. Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"
#include "platform/tests/DialogTestSupport.h"
#include "platform/tests/XvfbSupport.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

using namespace xvfb;

// The program gives its main window this caption and the test finds the X window by it, so both
// sides must use the same text.
constexpr const char* kTitle = "Kestro Dialog Test";
constexpr int kCrashCheck = 101;
constexpr int kPilotEdit = 102;

// ---- The program side, on the SDL back-end ----

struct Program {
  // Folder of the files through which the two processes talk: the program writes "ready" and
  // "result", the test writes "done".
  std::string out;
  Hwnd main = nullptr;
  Hwnd dialog = nullptr;
  // Set at the first idle message, since kWmEnterIdle can come again each time the dialog's loop
  // runs dry.
  bool reported = false;
  uint32_t checked = 0;
  std::string pilot;
};
// Filled only in the spawned program. The test process has its own copy, which stays empty, so
// results have to travel through files.
Program gProgram;

// Gives "x y" in desktop pixels, halved as integers: edges 24 and 220 give 122.
std::string CentreText(Hwnd control) {
  Rect r;
  GetWindowRect(control, &r);
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// Where the check box's mark is drawn, and the controls' centres, in desktop pixels.
void ReportPlaces(Hwnd dialog) {
  Hwnd check = GetDlgItem(dialog, kCrashCheck);
  Rect r;
  GetWindowRect(check, &r);
  // A 13-pixel box is centred in the control's height and the probe sits 8 pixels below its top.
  // With a height of 22, (22 - 13) / 2 is 4, so markY is 12 below the control's top.
  int markX = r.left + 5, markY = r.top + (r.Height() - 13) / 2 + 8;
  // Eight numbers in the order check, edit, OK, mark. The test extracts them in this same order,
  // so change both together.
  WriteFile(gProgram.out + "/ready",
            CentreText(check) + " " + CentreText(GetDlgItem(dialog, kPilotEdit)) + " " +
                CentreText(GetDlgItem(dialog, kIdOk)) + " " + std::to_string(markX) + " " +
                std::to_string(markY) + "\n");
}

LResult MainProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmPaint:
      PaintMainWindow(hwnd, nullptr);
      return 0;
    // Sent to the dialog's owner when the modal loop has no messages left; lParam carries the
    // dialog's handle.
    case kWmEnterIdle:
      // The dialog is up and its first frame is out: tell the test where to click.
      if (!gProgram.reported) {
        gProgram.reported = true;
        // Comes before the report, because the test starts taking screenshots and clicking soon
        // after the file appears.
        PresentDesktop();
        ReportPlaces(reinterpret_cast<Hwnd>(lParam));
      }
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Returning 1 for kWmInitDialog leaves the initial focus to the dialog manager, and 0 leaves a
// message to its default handling.
intptr_t TestDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == kWmInitDialog) return 1;
  if (message != kWmCommand) return 0;
  if (LoWord(wParam) == kIdOk) {
    // The controls are read here because they no longer exist once DialogBoxIndirectParam has
    // returned.
    gProgram.checked = IsDlgButtonChecked(dialog, kCrashCheck);
    char text[64];
    GetDlgItemText(dialog, kPilotEdit, text, sizeof text);
    gProgram.pilot = text;
    // The offset keeps the outcomes apart: 501 is OK with the box checked, 500 OK without, and
    // kIdCancel a cancelled dialog.
    EndDialog(dialog, 500 + static_cast<intptr_t>(gProgram.checked));
    return 1;
  }
  if (LoWord(wParam) == kIdCancel) {
    EndDialog(dialog, kIdCancel);
    return 1;
  }
  return 0;
}

// The test's probes depend on these rectangles. 120 to the right of the check box's centre is 242,
// past its right edge at 220 but still inside the group box, where only the dialog's face shows.
DialogTemplate TestTemplate() {
  using testing::Item;
  return testing::Template(
      120, 100, 340, 190, "Realism",
      {Item("Button", "Options", 0xFFFF, kBsGroupBox, Rect{10, 6, 330, 130}),
       Item("Button", "&Crash detection", kCrashCheck, kBsAutoCheckBox | kWsTabStop | kWsGroup,
            Rect{24, 28, 220, 50}),
       Item("Static", "Pilot:", 0xFFFF, kSsLeft, Rect{24, 66, 80, 84}),
       Item("Edit", "", kPilotEdit, kWsBorder | kWsTabStop | kEsAutoHScroll, Rect{84, 62, 300, 86}),
       Item("Static", "C:\\Velantro\\Pilots\\Logbooks\\Current\\pilot.log", 0xFFFF,
            kSsLeftNoWordWrap | kSsPathEllipsis | kSsNoPrefix, Rect{24, 96, 300, 114}),
       Item("Button", "OK", kIdOk, kBsDefPushButton | kWsTabStop | kWsGroup,
            Rect{150, 148, 234, 174}),
       Item("Button", "Cancel", kIdCancel, kBsPushButton | kWsTabStop, Rect{244, 148, 328, 174})});
}

// The value returned becomes the process's exit status: 2, 3 and 4 for a failed start, 6 when the
// test never writes "done", 0 for a full run.
int RunProgram(const std::string& out) {
  gProgram.out = out;
  if (!InitPlatform(0, nullptr)) return 2;
  WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "KestroDialogTest";
  if (!RegisterClass(&wc)) return 3;
  Hwnd main = CreateWindowEx(0, "KestroDialogTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                             nullptr, nullptr, nullptr);
  if (!main) return 4;
  gProgram.main = main;
  ShowWindow(main, kSwShowNormal);
  UpdateWindow(main);
  DialogTemplate t = TestTemplate();
  // Blocks until EndDialog. Its message loop is what sends MainProc the idle message that leads to
  // "ready".
  intptr_t result = DialogBoxIndirectParam(nullptr, &t, main, TestDialogProc, 0);
  // One line such as "501 1 Kestro 1". The test splits it at white space, so the pilot's name must
  // be a single, non-empty word.
  WriteFile(out + "/result", std::to_string(result) + " " + std::to_string(gProgram.checked) + " " +
                                 gProgram.pilot + " " +
                                 std::to_string(IsWindowEnabled(main) ? 1 : 0) + "\n");
  auto start = std::chrono::steady_clock::now();
  Msg msg;
  // The window stays up and keeps handling messages, so that the test can photograph it without
  // the dialog. The time limit ends the program if the test gave up early.
  while (!Exists(out + "/done")) {
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return 6;
    Sleep(5);
  }
  DestroyWindow(main);
  ShutdownWindowSystem();
  return 0;
}

// ---- The test side ----

TEST(XvfbDialog, ClicksAndTypingDriveAModalDialogOverTheMainWindow) {
  // The same test runs in both processes, and the variable marks the program's side and names its
  // folder. This has to come first: further down, the folder is deleted and another program
  // spawned. _exit keeps the child from returning into the test runner.
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) ::_exit(RunProgram(childOut));
  if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-dialog";
  // A "ready" or "result" left from an earlier run would end the waits below too soon.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  pid_t child = SpawnProgram(&cleanup, display, "XvfbDialog.*", out);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not open its dialog";
  int checkX, checkY, editX, editY, okX, okY, markX, markY;
  std::istringstream(ReadFile(out + "/ready")) >> checkX >> checkY >> editX >> editY >> okX >>
      okY >> markX >> markY;
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Takes the program's desktop pixels unchanged as offsets within the X window. The pause gives
  // the program time to handle the click and redraw.
  auto click = [&](int x, int y) {
    int status = 0;
    RunTool({"/usr/bin/xdotool", "mousemove", "--window", windowId, std::to_string(x),
             std::to_string(y), "click", "1"},
            {display}, &status);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return WEXITSTATUS(status);
  };

  // The dialog's face lies over the main window's blue client area.
  std::string shot = Shoot(display, windowId, out, "1-dialog");
  uint32_t face = 0, mark = 0, outside = 0;
  ASSERT_TRUE(ScreenshotPixel(shot, checkX + 120, checkY, &face));
  EXPECT_EQ(face, 0xC0C0C0u) << std::hex << face;
  // This point is left of and below the dialog, so the main window's own colour shows.
  ASSERT_TRUE(ScreenshotPixel(shot, 20, 400, &outside));
  EXPECT_EQ(outside, 0x1E5AA0u) << std::hex << outside;
  ASSERT_TRUE(ScreenshotPixel(shot, markX, markY, &mark));
  EXPECT_EQ(mark, 0xFFFFFFu) << "the box starts unchecked";

  // Check the box, type a name into the edit, press OK.
  ASSERT_EQ(click(checkX, checkY), 0);
  shot = Shoot(display, windowId, out, "2-checked");
  ASSERT_TRUE(ScreenshotPixel(shot, markX, markY, &mark));
  EXPECT_EQ(mark, 0x000000u) << "the check mark shows";
  // The click gives the edit the focus, without which the typed keys would go elsewhere.
  ASSERT_EQ(click(editX, editY), 0);
  int status = 0;
  RunTool({"/usr/bin/xdotool", "type", "--delay", "30", "Kestro"}, {display}, &status);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  shot = Shoot(display, windowId, out, "3-typed");
  uint32_t frame = 0;
  // The OK rectangle runs from 150 to 234, so 42 left of its centre is its left edge, where the
  // default button's dark frame is drawn.
  ASSERT_TRUE(ScreenshotPixel(shot, okX - 42, okY, &frame));
  EXPECT_EQ(frame, 0x000000u) << "OK is drawn as the default button";
  // Enter in the edit gives the default button, OK.
  RunTool({"/usr/bin/xdotool", "key", "Return"}, {display}, &status);
  ASSERT_TRUE(WaitFor(out + "/result", 10)) << "the dialog did not end";
  int result = 0, checked = 0, enabled = 0;
  std::string pilot;
  std::istringstream(ReadFile(out + "/result")) >> result >> checked >> pilot >> enabled;
  EXPECT_EQ(result, 501);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(pilot, "Kestro");
  EXPECT_EQ(enabled, 1) << "the main window is enabled again";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shot = Shoot(display, windowId, out, "4-closed");
  // The same point that showed the dialog's face at the start.
  ASSERT_TRUE(ScreenshotPixel(shot, checkX + 120, checkY, &face));
  EXPECT_EQ(face, 0x1E5AA0u) << "the dialog is gone";

  // Lets the program leave its loop and shut down.
  WriteFile(out + "/done", "1\n");
  int childStatus = 0;
  bool ended = WaitForEnd(&cleanup, child, &childStatus);
  EXPECT_TRUE(ended) << "the program did not end";
  // The status means something only if the process has ended; WIFEXITED then tells a normal exit
  // from death by a signal.
  if (ended) {
    EXPECT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0);
  }
}

}  // namespace
}  // namespace plat
