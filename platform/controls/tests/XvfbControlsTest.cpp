// The controls in the real window under Xvfb: a program shows a list box, a trackbar and the
// other controls in its main window on the SDL back-end; xdotool clicks a list box row and
// drags the trackbar's thumb, the program writes down what its controls report, and
// screenshots show the result. Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls/CommonControls.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "platform/controls/UpDown.h"
#include "platform/base/Metrics.h"
#include "platform/kernel/Threads.h"
#include "platform/tests/XvfbSupport.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

using namespace xvfb;

constexpr const char* kTitle = "Kestro Controls Test";
constexpr int kListId = 40;
constexpr int kTrackbarId = 41;
constexpr Rect kListRect{20, 20, 220, 160};
constexpr Rect kTrackbarRect{20, 190, 331, 220};  // 300 pixels of travel for the thumb

// State of the program side, which runs in a process of its own. It is global because ProgramProc
// is handed no pointer to it; RunProgram fills in the handles as it creates the controls.
struct Program {
  std::string out;
  Hwnd list = nullptr;
  Hwnd trackbar = nullptr;
};
Program gProgram;

// Every change the user makes is written down as "selection position".
void WriteState() {
  // Both values are asked from the controls when the notification arrives, so the file holds the
  // pair as it stands at that moment, whichever control changed.
  LResult selection = SendMessage(gProgram.list, kLbGetCurSel, 0, 0);
  LResult position = SendMessage(gProgram.trackbar, kTbmGetPos, 0, 0);
  WriteFile(gProgram.out + "/state",
            std::to_string(selection) + " " + std::to_string(position) + "\n");
}

LResult ProgramProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmCommand:
      if (LoWord(wParam) == kListId && HiWord(wParam) == kLbnSelChange) WriteState();
      return 0;
    case kWmHScroll:
      // Only the end of tracking is written down, so a drag is recorded by its final position and
      // not by the steps on the way.
      if (LoWord(wParam) == kTbEndTrack) WriteState();
      return 0;
    case kWmDestroy:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// A child window has no menu, so the menu argument carries the control's id, which comes back in
// the low word of WM_COMMAND's wParam. The rectangle is in the parent's client coordinates and is
// passed on as a place and a size.
Hwnd Control(Hwnd parent, const char* cls, int id, Rect r, uint32_t style, uint32_t exStyle = 0) {
  return CreateWindowEx(exStyle, cls, "", kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                        r.Height(), parent, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                        nullptr, nullptr);
}

// Runs in the child process and gives its exit code: 2 to 4 for a failed start, 5 when the loop
// ends by a quit, 6 when it ends otherwise without Done, 0 after the orderly shutdown. The control
// classes are registered before Control creates windows of them.
int RunProgram(const std::string& out) {
  gProgram.out = out;
  if (!InitPlatform(0, nullptr)) return 2;
  RegisterListControls();
  InitCommonControls();
  WndClass wc;
  wc.lpfnWndProc = ProgramProc;
  // A class background may be a system colour index plus one; the one keeps index 0 apart from a
  // null brush.
  wc.hbrBackground = HandleFromValue<Hbrush>(kColor3dFace + 1);
  wc.lpszClassName = "KestroControlsTest";
  if (!RegisterClass(&wc)) return 3;
  Hwnd main = CreateWindowEx(0, "KestroControlsTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                             nullptr, nullptr, nullptr);
  if (!main) return 4;
  gProgram.list = Control(main, kListBoxClass, kListId, kListRect,
                          kWsBorder | kWsVScroll | kLbsNotify | kWsTabStop);
  // The list is created without a sort style, so the rows keep this order and row 3, counted from
  // 0, is Hayward.
  for (const char* name : {"Oakland", "San Carlos", "Palo Alto", "Hayward", "Livermore", "Concord",
                           "Napa", "Petaluma", "Half Moon Bay", "Watsonville", "Salinas"}) {
    SendMessage(gProgram.list, kLbAddString, 0, reinterpret_cast<LParam>(name));
  }
  gProgram.trackbar = Control(main, kTrackbarClass, kTrackbarId, kTrackbarRect, kTbsAutoTicks);
  // The low word is the minimum and the high word the maximum: positions run from 0 to 100, the
  // range on which the test works out its expected position.
  SendMessage(gProgram.trackbar, kTbmSetRange, 1, MakeLParam(0, 100));
  SendMessage(gProgram.trackbar, kTbmSetTicFreq, 10, 0);
  // The other controls, for the screenshot.
  Hwnd combo = Control(main, kComboBoxClass, 42, Rect{250, 20, 400, 140}, kCbsDropDownList);
  for (const char* word : {"Clear", "Scattered", "Overcast"})
    SendMessage(combo, kCbAddString, 0, reinterpret_cast<LParam>(word));
  SendMessage(combo, kCbSetCurSel, 1, 0);
  Control(main, kUpDownClass, 43, Rect{410, 20, 426, 42}, 0);
  Hwnd view =
      Control(main, kListViewClass, 44, Rect{20, 240, 400, 360}, kLvsReport, kWsExClientEdge);
  const char* headings[] = {"Altitude", "Direction", "Speed"};
  for (int i = 0; i < 3; ++i) {
    LvColumn c;
    c.mask = kLvcfWidth | kLvcfText;
    c.cx = 90;
    c.pszText = const_cast<char*>(headings[i]);
    SendMessage(view, kLvmInsertColumn, static_cast<WParam>(i), reinterpret_cast<LParam>(&c));
  }
  LvItem row;
  row.mask = kLvifText;
  row.pszText = const_cast<char*>("3000");
  SendMessage(view, kLvmInsertItem, 0, reinterpret_cast<LParam>(&row));
  ShowWindow(main, kSwShowNormal);
  UpdateWindow(main);
  // The window is drawn before the ready file is written, because the test takes that file as its
  // sign to find the window and photograph it.
  PresentDesktop();

  // Where the test should act, in host window pixels: the middle of row 3, the thumb's
  // middle and the thumb's travel.
  int rowHeight = static_cast<int>(SendMessage(gProgram.list, kLbGetItemHeight, 0, 0));
  // With rows 16 pixels high this would be 3 * 16 + 8 = 56 below the list's top. It holds only
  // while row 0 is the first row shown.
  Point row3{40, 3 * rowHeight + rowHeight / 2};
  ClientToScreen(gProgram.list, &row3);
  Rect thumb{};
  SendMessage(gProgram.trackbar, kTbmGetThumbRect, 0, reinterpret_cast<LParam>(&thumb));
  Point grip{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClientToScreen(gProgram.trackbar, &grip);
  // The thumb's own width is not part of the travel: 311 pixels of control less a thumb of 11
  // leave 300.
  int travel = kTrackbarRect.Width() - thumb.Width();
  // The test reads these five numbers back in the same order, so both places must change together.
  WriteFile(out + "/ready", std::to_string(row3.x) + " " + std::to_string(row3.y) + " " +
                                std::to_string(grip.x) + " " + std::to_string(grip.y) + " " +
                                std::to_string(travel) + "\n");
  LoopEnd end = RunUntilDone(out, 40);
  if (end != LoopEnd::Done) return end == LoopEnd::Quit ? 5 : 6;
  DestroyWindow(main);
  ShutdownWindowSystem();
  return 0;
}

// Waits for the program to write the state it is expected to reach.
bool WaitForState(const std::string& path, const std::string& expected, std::string* last) {
  // The steady clock keeps the ten seconds free of changes to the system time.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (Exists(path)) {
      *last = ReadFile(path);
      // The whole text must match, so an earlier state or a partly written file only leads to
      // another look. The text last read stays in *last for the failure message.
      if (*last == expected) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The same binary plays both parts. Without the environment variable it is the test, which starts
// itself again with the variable set; that second process is the program with the window. They
// talk through files in one directory: ready and state come from the program, done from the test.
TEST(XvfbControls, AClickSelectsAListRowAndADragMovesTheTrackbar) {
  // _exit ends the child at once with RunProgram's code, so it never goes on into the test's part
  // or the framework's own ending.
  if (const char* out = std::getenv("KESTRO_XVFB_CONTROLS")) ::_exit(RunProgram(out));
  if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-controls";
  // A ready or state file left from an earlier run would satisfy the waits below before the new
  // program has done anything.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  // /proc/self/exe is this test binary; the filter makes the second process run this suite alone,
  // and the last variable sends it into RunProgram.
  pid_t program = Spawn({"/proc/self/exe", "--gtest_filter=XvfbControls.*"},
                        {display, "KESTRO_PLATFORM=sdl", "SDL_RENDER_DRIVER=software",
                         "KESTRO_XVFB_CONTROLS=" + out});
  ASSERT_GT(program, 0);
  cleanup.pids.push_back(program);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not show its window";
  int rowX = 0, rowY = 0, gripX = 0, gripY = 0, travel = 0;
  std::istringstream(ReadFile(out + "/ready")) >> rowX >> rowY >> gripX >> gripY >> travel;
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The tool's status is not looked at here; the callers judge the picture by the pixel they read
  // from it.
  auto shoot = [&](const std::string& name) {
    int st = 0;
    RunTool({"/usr/bin/import", "-window", windowId, out + "/" + name + ".png"}, {display}, &st);
    return out + "/" + name + ".png";
  };
  std::string shot = shoot("1-controls");
  uint32_t pixel = 0;
  // The click point is at x 40 in the list, so this is x 160 of its 200 pixels: inside the row and
  // well to the right of where its text begins.
  ASSERT_TRUE(ScreenshotPixel(shot, rowX + 120, rowY, &pixel));
  EXPECT_EQ(pixel, 0xFFFFFFu) << "the row starts unselected, on the window colour";
  // Where the thumb's dark right edge will be after the drag, above the channel.
  int dx = 120;
  // For a thumb 11 pixels wide the centre less 5 is its left column, and 10 more is its right
  // column; dx carries that to the place after the drag. The same pixel is read before and after,
  // so the change of colour shows that the thumb arrived.
  int edgeX = gripX - 5 + dx + 10, edgeY = gripY - 6;
  ASSERT_TRUE(ScreenshotPixel(shot, edgeX, edgeY, &pixel));
  EXPECT_EQ(pixel, 0xC0C0C0u) << "the trackbar's face";

  // A click on the fourth row selects it.
  int status = 0;
  RunTool({"/usr/bin/xdotool", "mousemove", "--window", windowId, std::to_string(rowX),
           std::to_string(rowY), "click", "1"},
          {display}, &status);
  std::string state;
  // Row 3 is selected, counted from 0, and the trackbar still stands at its start.
  EXPECT_TRUE(WaitForState(out + "/state", "3 0\n", &state)) << state;

  // A drag of the thumb by 120 pixels moves the position by 120 / travel of the range.
  RunTool({"/usr/bin/xdotool",
           "mousemove",
           "--window",
           windowId,
           std::to_string(gripX),
           std::to_string(gripY),
           "mousedown",
           "1",
           "mousemove",
           "--window",
           windowId,
           std::to_string(gripX + dx / 2),
           std::to_string(gripY + 5),
           "mousemove",
           "--window",
           windowId,
           std::to_string(gripX + dx),
           std::to_string(gripY),
           "mouseup",
           "1"},
          {display}, &status);
  // Half the travel is added so that the division rounds to the nearest position: with a travel of
  // 300, (12000 + 150) / 300 gives 40. The selection must still be 3.
  int expected = (dx * 100 + travel / 2) / travel;
  EXPECT_TRUE(WaitForState(out + "/state", "3 " + std::to_string(expected) + "\n", &state))
      << state;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shot = shoot("2-after-drag");
  ASSERT_TRUE(ScreenshotPixel(shot, rowX + 120, rowY, &pixel));
  EXPECT_EQ(pixel, 0x000080u) << "the selected row shows in the highlight colour";
  // The thumb is now where the pointer left it.
  ASSERT_TRUE(ScreenshotPixel(shot, edgeX, edgeY, &pixel));
  EXPECT_EQ(pixel, 0x000000u) << "the thumb's edge";

  // This file ends RunUntilDone in the program, which then destroys its window and exits by
  // itself.
  WriteFile(out + "/done", "1\n");
  int programStatus = 0;
  EXPECT_TRUE(WaitForExit(&cleanup, 1, &programStatus)) << "the program did not end cleanly";
}

}  // namespace
}  // namespace plat
