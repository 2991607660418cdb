// The program's message box and a two-page wizard in the real window under Xvfb: the
// program asks a yes/no question over its main window, then runs a wizard; synthetic
// clicks and typing (xdotool) answer the question, fill the first page, go forward, back
// and forward again and finish. What the program reports and the screenshots of each step
// show the box and the pages. Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/XvfbSupport.h"
#include "ui/PropertySheet.h"
#include "ui/tests/UiTestSupport.h"

namespace uitest {
namespace {

using namespace plat::xvfb;
using plat::LParam;
using plat::LResult;
using plat::WParam;

// The program gives its window this caption and the test finds the X window by it.
constexpr const char* kTitle = "Kestro Dialogs Test";
// The page colours are those LoadTestStore gives the pictures of PAGE1 and PAGE2.
constexpr uint32_t kPageRed = 0x700000;
constexpr uint32_t kSecondPageRed = 0xA00000;
constexpr uint32_t kMainBlue = 0x1E5AA0;

// ---- The program side, on the SDL back-end ----

struct Program {
  // Filled only in the child process. The test process has its own, untouched copy, so the two
  // sides talk through files in the out folder.
  std::string out;
  Hwnd reported = nullptr;
  std::string firstPageText;
};
Program gProgram;

// Gives "x y": edges 100 to 180 and 260 to 284 make "140 272".
std::string Centre(Hwnd control) {
  Rect r;
  plat::GetWindowRect(control, &r);
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

class Page : public FakePropertyPage {
 public:
  using FakePropertyPage::FakePropertyPage;
  LResult OnCommand(int code, int id, Hwnd control) override {
    // Each page adds its field when the OK command reaches it, before the base handles it. The
    // expected result names each page once although the first is left twice, so this happens at
    // the finish and not at each Next.
    if (id == plat::kIdOk) {
      char text[64] = {};
      plat::GetDlgItemText(GetWindow(), kPageEdit, text, sizeof text);
      // An empty field is written as "-", so it can't be mistaken for a missing one. Both pages
      // add to this string, in the order they get the command.
      gProgram.firstPageText += std::string(GetTitle()) + "=" + (text[0] ? text : "-") + " ";
    }
    return FakePropertyPage::OnCommand(code, id, control);
  }
};

class Wizard : public FakePropertySheet {
 public:
  Wizard() : FakePropertySheet("WIZARD", 0) {}
  LResult OnPageShown(Hwnd sheet) override {
    char caption[64] = {};
    plat::GetWindowText(sheet, caption, sizeof caption);
    // Caption, page index and whether Back is enabled, as in "First 0 0" or "Second 1 1". The file
    // is overwritten at each page, so the test reads the latest one.
    WriteFile(gProgram.out + "/state",
              std::string(caption) + " " + std::to_string(GetCurrentPage()) + " " +
                  std::to_string(plat::IsWindowEnabled(plat::GetDlgItem(sheet, kIdcWizardBack))) +
                  "\n");
    return FakePropertySheet::OnPageShown(sheet);
  }
};

// Set before the wizard runs, because Report needs the page's window to find the edit field and
// the sample point.
Page* gFirstPage = nullptr;

// The first time each dialog waits, the test learns where to click.
void Report(Hwnd dialog) {
  // The idle message comes again and again while a dialog waits; only a new window handle gets
  // past here.
  if (gProgram.reported == dialog) return;
  gProgram.reported = dialog;
  // The picture goes to the screen before the ready file exists, because the test takes that file
  // as leave to shoot and click.
  plat::PresentDesktop();
  // Only the message box has this control, which tells it from the wizard.
  if (plat::GetDlgItem(dialog, kIdcMessageText)) {
    WriteFile(gProgram.out + "/ready-box", Centre(plat::GetDlgItem(dialog, kFirstButton)) + " " +
                                               Centre(plat::GetDlgItem(dialog, kSecondButton)) +
                                               "\n");
    return;
  }
  Rect page;
  plat::GetWindowRect(gFirstPage->GetWindow(), &page);
  WriteFile(gProgram.out + "/ready-wizard",
            Centre(plat::GetDlgItem(dialog, kIdcWizardBack)) + " " +
                Centre(plat::GetDlgItem(dialog, kIdcWizardNext)) + " " +
                Centre(plat::GetDlgItem(gFirstPage->GetWindow(), kPageEdit)) + " " +
                std::to_string(page.left + 300) + " " + std::to_string(page.top + 150) + "\n");
}

LResult MainProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case plat::kWmPaint:
      PaintMainWindow(hwnd, nullptr);
      return 0;
    // A waiting modal dialog sends this to its owner, with its own handle in lParam. That makes
    // the main window the place to learn that a dialog is ready.
    case plat::kWmEnterIdle:
      Report(reinterpret_cast<Hwnd>(lParam));
      return 0;
    default:
      return plat::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Runs in the child process. Results 2 to 5 tell which step of the start failed, 6 that the
// closing loop ended other than by the done file, and 0 is success; the test sees it as the exit
// status.
int RunProgram(const std::string& out) {
  gProgram.out = out;
  if (!plat::InitPlatform(0, nullptr)) return 2;
  if (!LoadTestStore(out + "/tResources", {})) return 3;
  plat::WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "KestroDialogsTest";
  if (!plat::RegisterClass(&wc)) return 4;
  Hwnd main = plat::CreateWindowEx(0, "KestroDialogsTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                                   nullptr, nullptr, nullptr);
  if (!main) return 5;
  plat::ShowWindow(main, plat::kSwShowNormal);
  plat::UpdateWindow(main);
  // Blocks until the question is answered, so the box file also means that the box has ended.
  int answer =
      ShowMessageBox(main, "Fly the traffic pattern once more before landing?", plat::kMbYesNo);
  WriteFile(out + "/box", std::to_string(answer) + "\n");
  // The wizard is given pointers, so both pages must live until DoModal returns.
  Page first("PAGE1", "First"), second("PAGE2", "Second");
  gFirstPage = &first;
  Wizard wizard;
  wizard.AddPage(&first);
  wizard.AddPage(&second);
  intptr_t result = wizard.DoModal(main);
  WriteFile(out + "/wizard", std::to_string(result) + " " + gProgram.firstPageText + "\n");
  // Keeps the main window alive after the wizard, so that the last screenshot can show it
  // uncovered.
  LoopEnd end = RunUntilDone(out, 30);
  plat::DestroyWindow(main);
  plat::ShutdownWindowSystem();
  return end == LoopEnd::Done ? 0 : 6;
}

// ---- The test side ----

TEST(XvfbDialogs, TheMessageBoxAndATwoPageWizardAnswerClicksAndTyping) {
  // The child is this same test program, started again with the variable set. It enters this test,
  // plays the program and leaves by _exit, so it never goes on to the test side or to gtest's own
  // ending.
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) ::_exit(RunProgram(childOut));
  if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/screenshots/dialogs";
  // Ready files of an earlier run would let the waits below pass at once, so the folder is emptied
  // before the child starts.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  pid_t child = SpawnProgram(&cleanup, display, "XvfbDialogs.*", out);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(out + "/ready-box", 20)) << "the program did not ask its question";
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    int status = 0;
    RunTool(args, {display}, &status);
    // The pause gives the program time to act on the input. The state file and the screenshots are
    // read right after a click and rely on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return WEXITSTATUS(status);
  };
  auto click = [&](int x, int y) {
    return run(
        {"mousemove", "--window", windowId, std::to_string(x), std::to_string(y), "click", "1"});
  };
  auto pixel = [&](const std::string& shot, int x, int y) {
    // This start value has bits above the 24 of a colour, so a failed read can't match an expected
    // one.
    uint32_t rgb = 0xFFFFFFFF;
    EXPECT_TRUE(ScreenshotPixel(shot, x, y, &rgb));
    return rgb;
  };

  int yesX, yesY, noX, noY;
  // The order is the one Report writes: the first button, then the second.
  std::istringstream(ReadFile(out + "/ready-box")) >> yesX >> yesY >> noX >> noY;
  std::string shot = Shoot(display, windowId, out, "1-message-box");
  // Halfway between the buttons and 60 above them lies inside the box, so the main window's blue
  // must not show.
  EXPECT_NE(pixel(shot, (yesX + noX) / 2, yesY - 60), kMainBlue) << "the box covers the window";
  EXPECT_EQ(pixel(shot, 20, 500), kMainBlue);
  ASSERT_EQ(click(noX, noY), 0);
  ASSERT_TRUE(WaitFor(out + "/box", 10)) << "the box did not end";
  // 7 is the standard result for No.
  EXPECT_EQ(ReadFile(out + "/box"), "7\n");

  ASSERT_TRUE(WaitFor(out + "/ready-wizard", 20)) << "the wizard did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int backX, backY, nextX, nextY, editX, editY, sampleX, sampleY;
  std::istringstream(ReadFile(out + "/ready-wizard")) >> backX >> backY >> nextX >> nextY >>
      editX >> editY >> sampleX >> sampleY;
  EXPECT_EQ(ReadFile(out + "/state"), "First 0 0\n");
  shot = Shoot(display, windowId, out, "2-first-page");
  EXPECT_EQ(pixel(shot, sampleX, sampleY), kPageRed);
  // The click puts the focus into the field, which already holds "one"; the typing lands behind
  // it.
  ASSERT_EQ(click(editX, editY), 0);
  run({"type", "--delay", "30", "KSFO"});
  ASSERT_EQ(click(nextX, nextY), 0);
  EXPECT_EQ(ReadFile(out + "/state"), "Second 1 1\n");
  shot = Shoot(display, windowId, out, "3-second-page");
  EXPECT_EQ(pixel(shot, sampleX, sampleY), kSecondPageRed);
  ASSERT_EQ(click(backX, backY), 0);
  EXPECT_EQ(ReadFile(out + "/state"), "First 0 0\n");
  shot = Shoot(display, windowId, out, "4-back-on-first");
  EXPECT_EQ(pixel(shot, sampleX, sampleY), kPageRed);
  // The first click goes forward to the second page; there Next acts as Finish, and the second
  // click ends the wizard.
  ASSERT_EQ(click(nextX, nextY), 0);
  ASSERT_EQ(click(nextX, nextY), 0);  // Finish
  ASSERT_TRUE(WaitFor(out + "/wizard", 10)) << "the wizard did not finish";
  // "oneKSFO" shows that the typed text survived leaving the first page and coming back to it; the
  // second page kept the text of its template.
  EXPECT_EQ(ReadFile(out + "/wizard"), "0 First=oneKSFO Second=two \n");
  shot = Shoot(display, windowId, out, "5-finished");
  EXPECT_EQ(pixel(shot, sampleX, sampleY), kMainBlue) << "the wizard is gone";

  // Lets the child's RunUntilDone return, so it must be written before the wait for its end.
  WriteFile(out + "/done", "1\n");
  int status = 0;
  bool ended = WaitForEnd(&cleanup, child, &status);
  EXPECT_TRUE(ended) << "the program did not end";
  // The status is only filled in when the child has ended.
  if (ended) {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace uitest
