// The program side of the skin's test in a real window (XvfbSkinTest.sh drives it): a main
// window made before the library keeps the platform's look, and a dialog made after it
// over the main window wears the default skin of the English store, as do a dialog of the
// program's templates and one with tabs and a tree view. The script reads the
// files this side writes, takes screenshots and drags the dialog by its caption. Without
// the script's folder the test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/CommonControls.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TreeView.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "platform/resources/ProgramResources.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "ui/Dialog.h"
#include "ui/skin/Wpl.h"

namespace {

using namespace plat;

void WriteFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp);
    out << text;
  }
  std::filesystem::rename(temp, path);
}

LResult MainProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmPaint) {
    PaintStruct ps;
    Hdc dc = BeginPaint(hwnd, &ps);
    Rect r;
    GetClientRect(hwnd, &r);
    Hbrush brush = CreateSolidBrush(Rgb(70, 96, 128));
    FillRect(dc, &r, brush);
    DeleteObject(HandleCast<Hgdiobj>(brush));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void PumpUntil(const std::string& file) {
  auto start = std::chrono::steady_clock::now();
  while (!std::filesystem::exists(file)) {
    Msg msg;
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string Hex(ColorRef c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// The template's OK button over the picture, as just opened: a point of the button that
// differs from the picture beneath it (read with the button hidden), in screen coordinates.
void ReportTemplateDialog(Hwnd main, const std::string& out) {
  Dialog traffic("Virtual_Airspace", 0);
  ASSERT_TRUE(traffic.Create(main));
  Hwnd d = traffic.GetWindow();
  ASSERT_NE(GetProp(d, "WPL"), nullptr);
  Hwnd ok = GetDlgItem(d, kIdOk);
  ASSERT_NE(ok, nullptr);
  PresentDesktop();
  Rect r;
  GetWindowRect(ok, &r);
  auto colours = [&]() {
    std::vector<ColorRef> seen;
    Rect inside = r;
    MapWindowPoints(nullptr, d, reinterpret_cast<Point*>(&inside), 2);
    Hdc dc = GetDC(d);
    for (int y = inside.top; y < inside.bottom; ++y)
      for (int x = inside.left; x < inside.right; ++x)
        seen.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    ReleaseDC(d, dc);
    return seen;
  };
  std::vector<ColorRef> shown = colours();
  ShowWindow(ok, kSwHide);
  UpdateWindow(d);
  std::vector<ColorRef> beneath = colours();
  ShowWindow(ok, kSwShow);
  UpdateWindow(d);
  PresentDesktop();
  size_t at = 0;
  while (at < shown.size() && shown[at] == beneath[at]) ++at;
  ASSERT_LT(at, shown.size()) << "the OK button does not show over the picture";
  int width = r.Width();
  int x = r.left + static_cast<int>(at) % width, y = r.top + static_cast<int>(at) / width;
  WriteFile(out + "/ready-controls", std::to_string(x) + " " + std::to_string(y) + " " +
                                         Hex(shown[at]) + " " + Hex(beneath[at]) + "\n");
  PumpUntil(out + "/done-controls");
  traffic.Destroy();
}

// The colour of a bitmap's pixel.
ColorRef BitmapPixel(Hbitmap bitmap, int x, int y) {
  Hdc screen = GetDC(nullptr);
  Hdc mem = CreateCompatibleDC(screen);
  Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(bitmap));
  ColorRef c = GetPixel(mem, x, y) & 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return c;
}

std::string ScreenRect(Hwnd w, Rect r) {
  Point p{r.left, r.top};
  ClientToScreen(w, &p);
  return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(r.Width()) + " " +
         std::to_string(r.Height());
}

// A dialog with tabs and a tree view in the skin: a point of the selected tab that shows
// the tab element's frame for its state, a row of the tree, the middle of the expanded box
// of its first item with the box's colour there, and the rectangles inside the selected
// tab's frame (clear of its edges and accent) and of the first item's text, in screen
// coordinates.
void ReportViewsDialog(Hwnd main, const std::string& out) {
  Hwnd d = CreateWindowEx(0, "#32770", "Aircraft systems",
                          kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kWsVisible, 150, 120,
                          340, 240, main, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  auto make = [&](const char* cls, int id, uint32_t style, Rect r) {
    return CreateWindowEx(0, cls, "", kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), d, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                          nullptr, nullptr);
  };
  Hwnd tabs = make(kTabControlClass, 30, 0, Rect{8, 8, 318, 200});
  const char* names[] = {"Engine", "Fuel", "Radio"};
  for (int i = 0; i < 3; ++i) {
    TcItem item;
    item.mask = kTcifText;
    item.pszText = const_cast<char*>(names[i]);
    SendMessage(tabs, kTcmInsertItem, static_cast<WParam>(i), reinterpret_cast<LParam>(&item));
  }
  Hwnd tree = make(kTreeViewClass, 40, kTvsHasButtons | kTvsLinesAtRoot, Rect{20, 50, 200, 190});
  auto add = [&](Htreeitem parent, const char* text) {
    TvInsertStruct in;
    in.hParent = parent;
    in.hInsertAfter = kTviLast;
    in.item.mask = kTvifText;
    in.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<Htreeitem>(
        SendMessage(tree, kTvmInsertItem, 0, reinterpret_cast<LParam>(&in)));
  };
  Htreeitem tank = add(nullptr, "Fuel tanks");
  add(tank, "Left main");
  add(tank, "Right main");
  Htreeitem pumps = add(nullptr, "Pumps");
  add(pumps, "Engine driven");
  SendMessage(tree, kTvmExpand, kTveExpand, reinterpret_cast<LParam>(tank));
  SendMessage(d, kWmInitDialog, 0, 0);
  ASSERT_NE(GetProp(tabs, "WPL"), nullptr);
  ASSERT_NE(GetProp(tree, "WPL"), nullptr);
  SendMessage(tabs, kTcmSetCurSel, 1, 0);
  SetActiveWindow(d);
  UpdateWindow(d);
  // The pointer may rest over the tabs from the caption drag; the focus tab is set after.
  Msg msg;
  while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) DispatchMessage(&msg);
  SendMessage(tabs, kTcmSetCurFocus, 1, 0);
  UpdateWindow(d);
  PresentDesktop();
  int frame = wplTabFrameIndex(kOdsSelected | kOdsFocus);

  // The selected tab's frame of the element: the first pixel of it that is not the key
  // colour, away from the centred text.
  Hbitmap element = wplGetElement(kWelTabImage);
  ASSERT_NE(element, nullptr);
  Size es = wplBitmapSize(element);
  int fw = es.cx / 5;
  Hdc screen = GetDC(nullptr);
  Hdc mem = CreateCompatibleDC(screen);
  Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(element));
  Point at{-1, -1};
  ColorRef want = 0;
  for (int y = es.cy - 3; y > 0 && at.x < 0; --y)
    for (int x = 2; x < 6 && at.x < 0; ++x) {
      ColorRef c = GetPixel(mem, frame * fw + x, y) & 0xFFFFFF;
      if (c != Rgb(255, 0, 255)) at = Point{x, y}, want = c;
    }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ASSERT_GE(at.x, 0);
  Rect tab;
  SendMessage(tabs, kTcmGetItemRect, 1, reinterpret_cast<LParam>(&tab));
  Point p{fw + at.x, at.y};
  ClientToScreen(tabs, &p);
  Rect row;
  Htreeitem first = tank;
  std::memcpy(static_cast<void*>(&row), &first, sizeof first);
  SendMessage(tree, kTvmGetItemRect, 1, reinterpret_cast<LParam>(&row));
  Point r{row.left, row.top};
  ClientToScreen(tree, &r);
  // The box sits at the text rectangle's left, centred on the row one pixel down; the text
  // follows it after a gap of 2.
  Hbitmap box = wplGetTreeBox(true);
  ASSERT_NE(box, nullptr) << "the program's module holds the tree boxes";
  Size bs = wplBitmapSize(box);
  Point b{row.left + bs.cx / 2, row.top + (row.Height() - bs.cy) / 2 + 1 + bs.cy / 2};
  ColorRef boxColour = BitmapPixel(box, bs.cx / 2, bs.cy / 2);
  ClientToScreen(tree, &b);
  Rect text{row.left + bs.cx + 2, row.top, row.right, row.bottom};
  WriteFile(out + "/ready-views", std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                      Hex(want) + " " + std::to_string(r.x) + " " +
                                      std::to_string(r.y) + " " + std::to_string(b.x) + " " +
                                      std::to_string(b.y) + " " + Hex(boxColour) + " " +
                                      ScreenRect(tabs, Rect{fw + 2, 4, 2 * fw - 2, es.cy - 1}) +
                                      " " + ScreenRect(tree, text) + "\n");
  PumpUntil(out + "/done-views");
  DestroyWindow(d);
}

TEST(XvfbSkin, ASkinnedDialogOverTheMainWindowMovesByItsCaption) {
  const char* outDir = std::getenv("KESTRO_SKIN_XVFB_OUT");
  if (!outDir) GTEST_SKIP() << "run by XvfbSkinTest.sh under Xvfb";
  const std::string out = outDir;
  ASSERT_TRUE(InitPlatform(0, nullptr));
  InitCommonControls();
  WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "KestroSkinTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  Hmenu bar = CreateMenu();
  Hmenu file = CreatePopupMenu();
  AppendMenu(file, kMfString, 168, "E&xit");
  AppendMenu(bar, kMfPopup, HandleValue(file), "&File");
  AppendMenu(bar, kMfString, 545, "&Help");
  Hwnd main = CreateWindowEx(0, "KestroSkinTest", "Kestro Skin Test", 0xB0000, 0, 0, 646, 524,
                             nullptr, bar, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  ShowWindow(main, kSwShowNormal);
  UpdateWindow(main);

  Hinstance store =
      LoadResourceLibrary((std::string(KESTRO_BINARY_DIR) + "/data/eResources.dll").c_str());
  ASSERT_NE(store, nullptr);
  // The tree boxes come from the program's own module, as in the program.
  RegisterBuiltinModule("kestro", nullptr, 0);
  Hinstance program = LoadLibrary("kestro");
  ASSERT_TRUE(AttachProgramResources(
      program, (std::string(KESTRO_BINARY_DIR) + "/data/kestroResources").c_str()));
  ASSERT_TRUE(wplInitPalette(0));
  WplOptions options;
  options.instance = program;
  options.size = kWplOptionsSize;
  options.flags = 0x25;
  options.skinModule = store;
  options.firstSkinNumber = 15000;
  options.palette = wplGetPalette();
  options.transparentColour = 0x02FF00FF;
  ASSERT_NE(wplInit(&options), 0u);
  ASSERT_EQ(wplSkinSetFaultCount(), 0);

  Hwnd dialog = CreateWindowEx(0, "#32770", "Skinned dialog",
                               kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kWsVisible, 150,
                               120, 340, 220, main, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(GetProp(dialog, "WPL_BORDER"), nullptr);
  SetActiveWindow(dialog);
  UpdateWindow(dialog);
  PresentDesktop();

  // A point of the caption clear of the title and the buttons, with the colour it shows.
  Rect caption;
  ASSERT_TRUE(wplCaptionRect(dialog, &caption, false));
  Point grab{caption.right - 90, caption.top + 3};
  Rect wr;
  GetWindowRect(dialog, &wr);
  Hdc dc = GetWindowDC(dialog);
  ColorRef shown = GetPixel(dc, grab.x - wr.left, grab.y - wr.top);
  ReleaseDC(dialog, dc);
  char line[96];
  std::snprintf(line, sizeof line, "%d %d %02x%02x%02x %d %d\n", grab.x, grab.y, GetRValue(shown),
                GetGValue(shown), GetBValue(shown), wr.left, wr.top);
  WriteFile(out + "/ready", line);

  bool moved = false;
  auto start = std::chrono::steady_clock::now();
  while (!std::filesystem::exists(out + "/done")) {
    Msg msg;
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    Rect now;
    GetWindowRect(dialog, &now);
    if (!moved && (now.left != wr.left || now.top != wr.top) && GetCapture() == nullptr) {
      moved = true;
      WriteFile(out + "/moved", std::to_string(now.left) + " " + std::to_string(now.top) + "\n");
    }
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(moved);
  DestroyWindow(dialog);
  ReportTemplateDialog(main, out);
  ReportViewsDialog(main, out);
  wplShutdown();
  DestroyWindow(main);
  ShutdownWindowSystem();
}

}  // namespace
