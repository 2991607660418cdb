// The facility lists in the real window under Xvfb: the program reads the region's generated
// "flp.sms" from its volume and fills the airport and VOR list boxes of a facility window
// over its main window. The rows it reports match the directory, and a screenshot shows
// their names drawn in the lists. Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include <string>

#include "app/resources/ResourceSet.h"
#include "navigation/FacilityDirectory.h"
#include "platform/base/Metrics.h"
#include "platform/controls/ListBox.h"
#include "platform/kernel/Paths.h"
#include "platform/tests/XvfbSupport.h"

namespace {

using namespace plat::xvfb;
using plat::Hwnd;
using plat::Rect;

constexpr const char* kTitle = "Kestro Facility List Test";

// The rows of one list that come from the directory, in the order the list shows them.
std::string DirectoryRows(const FacilityDirectory& dir, int list) {
  int count = 0;
  std::string first;
  for (uint32_t i = 0; i < dir.GetEntryCount(); ++i) {
    // Several kinds may share a list, so entries are picked by the list their kind belongs to.
    if (FacilityDirectory::ListOfKind(dir.GetEntry(i).kind) != list) continue;
    if (!count++) first = dir.GetEntry(i).name;
  }
  // Has the same form as ListRows, a count and the first name, so the two can be compared as plain
  // strings.
  return std::to_string(count) + " " + first;
}

// Asks the control itself what it holds, without going through the directory. For an empty list
// the name stays empty and the result is "0 ".
std::string ListRows(Hwnd list) {
  const auto count = plat::SendMessage(list, plat::kLbGetCount, 0, 0);
  char first[128] = "";
  if (count > 0)
    plat::SendMessage(list, plat::kLbGetText, 0, reinterpret_cast<plat::LParam>(first));
  return std::to_string(count) + " " + first;
}

// Gives screen coordinates. The main window is created at 0, 0, so they also serve as pixel
// positions in the screenshot.
std::string Box(Hwnd control) {
  Rect r;
  plat::GetWindowRect(control, &r);
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

plat::LResult MainProc(Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == plat::kWmPaint) {
    PaintMainWindow(hwnd, nullptr);
    return 0;
  }
  return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// Without the no-integral-height style a list box may shrink to a whole number of rows. For a
// child window the menu argument carries the control id, by which FillListBox can find the list in
// its parent.
Hwnd ListBox(Hwnd parent, int id, int x) {
  return plat::CreateWindowEx(0, plat::kListBoxClass, "",
                              plat::kWsChild | plat::kWsVisible | plat::kWsBorder |
                                  plat::kWsVScroll | plat::kLbsNoIntegralHeight,
                              x, 10, 200, 260, parent,
                              reinterpret_cast<plat::Hmenu>(static_cast<uintptr_t>(id)), nullptr,
                              nullptr);
}

// Runs in the child process. Each stage that can fail returns its own code from 2 to 7, which the
// parent sees as the exit status.
int RunProgram(const std::string& out) {
  if (!plat::InitPlatform(0, nullptr)) return 2;
  const std::string program = std::string(KESTRO_BINARY_DIR) + "/data";
  plat::SetProgramFolder(program);
  plat::SetUserFolder(out + "/home");
  // The volume is then mounted by its bare name, so the current directory has to be the data
  // folder first.
  if (!plat::SetCurrentDirectory(program.c_str())) return 3;
  if (!gRegionResources.Mount("USA.vol", "USA")) return 4;
  plat::WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "KestroFacilityListTest";
  plat::WndClass sheet;
  sheet.lpfnWndProc = plat::DefWindowProc;
  sheet.lpszClassName = "KestroFacilityWindow";
  sheet.hbrBackground =
      reinterpret_cast<plat::Hbrush>(static_cast<uintptr_t>(plat::kColorBtnFace + 1));
  if (!plat::RegisterClass(&wc) || !plat::RegisterClass(&sheet)) return 5;
  Hwnd main = plat::CreateWindowEx(0, wc.lpszClassName, kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                                   nullptr, nullptr, nullptr);
  Hwnd facilities = plat::CreateWindowEx(0, sheet.lpszClassName, "Facilities",
                                         plat::kWsPopup | plat::kWsCaption | plat::kWsVisible, 100,
                                         80, 440, 300, main, nullptr, nullptr, nullptr);
  if (!main || !facilities) return 6;
  Hwnd airports = ListBox(facilities, facility::kListControls[facility::kAirports], 10);
  Hwnd vors = ListBox(facilities, facility::kListControls[facility::kVors], 225);
  plat::ShowWindow(main, plat::kSwShowNormal);
  plat::UpdateWindow(main);
  // The directory is opened before either list is filled. Painting and presenting follow, so the
  // lists are on the desktop before the ready file appears.
  gFacilityDirectory.Open(main);
  gFacilityDirectory.FillListBox(facilities, facility::kAirports);
  gFacilityDirectory.FillListBox(facilities, facility::kVors);
  plat::UpdateWindow(facilities);
  plat::PresentDesktop();
  // Four lines in a fixed order: airports by the directory, airports by the control, then the same
  // for the VORs. The parent reads them back in this order.
  WriteFile(out + "/rows", DirectoryRows(gFacilityDirectory, facility::kAirports) + "\n" +
                               ListRows(airports) + "\n" +
                               DirectoryRows(gFacilityDirectory, facility::kVors) + "\n" +
                               ListRows(vors) + "\n");
  // Written last, because the parent takes this file as the sign that the rows are complete and
  // the windows drawn.
  WriteFile(out + "/ready", Box(airports) + " " + Box(vors) + "\n");
  // Keeps the windows up while the parent takes its screenshot. Any end other than the done file
  // gives exit code 7.
  LoopEnd end = RunUntilDone(out, 30);
  plat::DestroyWindow(main);
  gRegionResources.Unmount();
  plat::ShutdownWindowSystem();
  return end == LoopEnd::Done ? 0 : 7;
}

// Dark (text) and light (background) pixels inside a rectangle of the screenshot.
std::string InkAndPaper(const std::string& shot, int left, int top, int right, int bottom,
                        const std::string& display) {
  // Prints two counts. Black adds to the ink and white to the paper, while a middle grey such as
  // 192, 192, 192 adds to neither, so a grey window face can't pass for the list's background.
  static const char* kScript =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1]).convert('RGB')\n"
      "l, t, r, b = (int(v) for v in sys.argv[2:6])\n"
      "ink = paper = 0\n"
      "for y in range(t, b):\n"
      "    for x in range(l, r):\n"
      "        p = im.getpixel((x, y))\n"
      "        ink += sum(p) < 200\n"
      "        paper += min(p) > 220\n"
      "print(ink, paper)\n";
  int status = 0;
  return RunTool({"/usr/bin/python3", "-c", kScript, shot, std::to_string(left),
                  std::to_string(top), std::to_string(right), std::to_string(bottom)},
                 {display}, &status);
}

TEST(XvfbFacilityList, TheListsShowTheGeneratedDirectory) {
  // The test binary plays both parts. With this variable set it is the program under test, and
  // _exit leaves at once, without returning to the test framework or running exit handlers.
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) ::_exit(RunProgram(childOut));
  if (!ToolsPresent() || !Tool("/usr/bin/python3"))
    GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or Python is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/screenshots/facility-list";
  // A ready file left from an earlier run would end the wait below too soon, and an old done file
  // could end the child before the screenshot.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  pid_t child = SpawnProgram(&cleanup, display, "XvfbFacilityList.*", out);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not fill its lists";
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  // The ready file says that the child has drawn, not that the X server already shows it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::istringstream rows(ReadFile(out + "/rows"));
  std::string directoryAirports, listAirports, directoryVors, listVors;
  std::getline(rows, directoryAirports);
  std::getline(rows, listAirports);
  std::getline(rows, directoryVors);
  std::getline(rows, listVors);
  EXPECT_EQ(listAirports, directoryAirports);
  EXPECT_EQ(listVors, directoryVors);
  // Two empty lists would also match each other, so a minimum is needed. The conversion reads the
  // count and stops at the space before the name.
  EXPECT_GE(std::stoi(listAirports), 10) << listAirports;

  // Left, top, right and bottom of the airport list, then the same of the VOR list.
  int box[8];
  std::istringstream ready(ReadFile(out + "/ready"));
  for (int& v : box) ready >> v;
  std::string shot = Shoot(display, windowId, out, "facility-lists");
  for (int list = 0; list < 2; ++list) {
    const int* b = box + list * 4;
    // The first rows: names drawn in ink on the list's paper.
    int ink = 0, paper = 0;
    // The margins keep the border and the scroll bar out of the count. A list 200 wide leaves 177
    // by 58 pixels, about 10000, against which the limits of 100 and 1000 are low. If the tool
    // prints nothing, both counts stay 0 and the checks fail.
    std::istringstream(InkAndPaper(shot, b[0] + 3, b[1] + 2, b[2] - 20, b[1] + 60, display)) >>
        ink >> paper;
    EXPECT_GT(ink, 100) << "list " << list << " shows no names";
    EXPECT_GT(paper, 1000) << "list " << list << " has no background";
  }

  // Releases the child from its loop, so it must come after the last screenshot.
  WriteFile(out + "/done", "1\n");
  int status = 0;
  bool ended = WaitForEnd(&cleanup, child, &status);
  EXPECT_TRUE(ended) << "the program did not end";
  // The status is only filled in once the child has ended.
  if (ended) {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
