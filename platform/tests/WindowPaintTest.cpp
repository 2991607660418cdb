// Painting: invalidation, erasing, the paint order with transparent windows, clipping
// between siblings and children, the frame, and the desktop the host shows.
#include <cstring>

#include "platform/gdi/Surface.h"
#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

class WindowPaint : public WindowTest {};

ColorRef ColorOf(Hwnd hwnd) { return static_cast<ColorRef>(GetWindowLongPtr(hwnd, kGwlpUserData)); }

// Erases nothing, paints its whole client area in the colour of its user-data word.
LResult FillProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  if (message == kWmEraseBkgnd) return 1;
  if (message == kWmPaint) {
    PaintStruct ps;
    Hdc dc = BeginPaint(hwnd, &ps);
    Rect r;
    GetClientRect(hwnd, &r);
    Hbrush brush = CreateSolidBrush(ColorOf(hwnd));
    FillRect(dc, &r, brush);
    DeleteObject(HandleCast<Hgdiobj>(brush));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Erases with the class brush (default processing) and paints nothing more.
LResult QuietProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  if (message == kWmPaint) {
    PaintStruct ps;
    BeginPaint(hwnd, &ps);
    Record(hwnd, 0xFFFF, ps.fErase ? 1 : 0, 0);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

Hwnd Colored(Hwnd parent, int id, Rect r, ColorRef color, uint32_t style = 0,
             uint32_t exStyle = 0) {
  Hwnd h = CreateWindowEx(exStyle, "Fill", "", kWsChild | kWsVisible | style, r.left, r.top,
                          r.Width(), r.Height(), parent,
                          HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  SetWindowLongPtr(h, kGwlpUserData, static_cast<intptr_t>(color));
  return h;
}

std::vector<Hwnd> PaintOrder() {
  std::vector<Hwnd> order;
  for (const Logged& l : Log()) {
    if (l.message == kWmPaint) order.push_back(l.hwnd);
  }
  return order;
}

TEST_F(WindowPaint, TransparentWindowsPaintAfterTheSiblingsBeneathThem) {
  RegisterTestClass("Fill", FillProc);
  Hwnd top = CreateWindowEx(0, "Fill", "", kWsPopup | kWsVisible, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  SetWindowLongPtr(top, kGwlpUserData, Rgb(128, 128, 128));
  // z order from the top: a, the transparent t, b (a background under both).
  Hwnd a = Colored(top, 1, Rect{0, 0, 40, 40}, Rgb(255, 0, 0));
  Hwnd t = Colored(top, 2, Rect{50, 0, 150, 60}, Rgb(0, 255, 0), 0, kWsExTransparent);
  Hwnd b = Colored(top, 3, Rect{0, 0, 200, 100}, Rgb(0, 0, 255), kWsClipSiblings);
  headless::PumpUntilIdle();
  Log().clear();
  RedrawWindow(top, nullptr, nullptr, kRdwInvalidate | kRdwErase | kRdwAllChildren);
  headless::PumpUntilIdle();
  // Parents first, siblings from the top, the transparent one after the sibling beneath it.
  EXPECT_EQ(PaintOrder(), (std::vector<Hwnd>{top, a, b, t}));
  // What shows: a over the background, the transparent window's own paint over b.
  EXPECT_EQ(headless::DesktopPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(headless::DesktopPixel(100, 30), 0x00FF00u);
  EXPECT_EQ(headless::DesktopPixel(100, 80), 0x0000FFu);
  // b clips out a (above it) but not the transparent window.
  Log().clear();
  InvalidateRect(b, nullptr, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(PaintOrder(), (std::vector<Hwnd>{b}));
  EXPECT_EQ(headless::DesktopPixel(10, 10), 0xFF0000u);
  EXPECT_EQ(headless::DesktopPixel(100, 30), 0x0000FFu);
}

TEST_F(WindowPaint, EraseOnlyWhenAskedAndBeginPaintReportsWhetherItHappened) {
  RegisterTestClass("Quiet", QuietProc);
  RegisterTestClass("Bare", QuietProc, 0, 0, nullptr);
  Hwnd w = Popup("Quiet", Rect{0, 0, 50, 50});
  Hwnd bare = Popup("Bare", Rect{60, 0, 110, 50});
  headless::PumpUntilIdle();
  Log().clear();
  InvalidateRect(w, nullptr, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {kWmEraseBkgnd, kWmPaint}), std::vector<uint32_t>{kWmPaint});
  Log().clear();
  InvalidateRect(w, nullptr, true);
  InvalidateRect(bare, nullptr, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {kWmEraseBkgnd, kWmPaint}),
            (std::vector<uint32_t>{kWmPaint, kWmEraseBkgnd}));
  // fErase: the class brush erased one; the other has no brush and is still to erase.
  std::vector<Logged> reports = Entries(0xFFFF);
  ASSERT_EQ(reports.size(), 2u);
  for (const Logged& l : reports) EXPECT_EQ(l.wParam, l.hwnd == w ? 0u : 1u);
  EXPECT_EQ(headless::DesktopPixel(10, 10), ColorRefToRgb(GetSysColor(kColorWindow)));
  // Validation takes the pending paint away; UpdateWindow paints at once.
  InvalidateRect(w, nullptr, true);
  ValidateRect(w, nullptr);
  Log().clear();
  headless::PumpUntilIdle();
  EXPECT_TRUE(Messages(w, {kWmPaint}).empty());
  InvalidateRect(w, nullptr, false);
  UpdateWindow(w);
  EXPECT_EQ(Messages(w, {kWmPaint}).size(), 1u);
  // An internal paint asks for WM_PAINT with nothing to paint.
  Log().clear();
  RedrawWindow(w, nullptr, nullptr, kRdwInternalPaint | kRdwInvalidate);
  headless::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {kWmPaint}).size(), 1u);
}

TEST_F(WindowPaint, RedrawOffHoldsPaintingAndFramesPaintFirst) {
  RegisterTestClass("Quiet", QuietProc);
  Hwnd w = CreateWindowEx(0, "Quiet", "Frame", kWsOverlappedWindow | kWsVisible, 0, 0, 200, 150,
                          nullptr, nullptr, nullptr, nullptr);
  headless::PumpUntilIdle();
  Log().clear();
  SendMessage(w, kWmSetRedraw, 0, 0);
  InvalidateRect(w, nullptr, true);
  headless::PumpUntilIdle();
  EXPECT_TRUE(Messages(w, {kWmPaint}).empty());
  SendMessage(w, kWmSetRedraw, 1, 0);
  RedrawWindow(w, nullptr, nullptr, kRdwInvalidate | kRdwErase | kRdwFrame | kRdwUpdateNow);
  EXPECT_EQ(Messages(w, {kWmNcPaint, kWmEraseBkgnd, kWmPaint}),
            (std::vector<uint32_t>{kWmPaint, kWmNcPaint, kWmEraseBkgnd}));
}

TEST_F(WindowPaint, ChildrenClipTheirParentWhenItAsks) {
  RegisterTestClass("Fill", FillProc);
  Hwnd plain = CreateWindowEx(0, "Fill", "", kWsPopup | kWsVisible, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  SetWindowLongPtr(plain, kGwlpUserData, Rgb(10, 10, 10));
  Hwnd clipping = CreateWindowEx(0, "Fill", "", kWsPopup | kWsVisible | kWsClipChildren, 200, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(clipping, kGwlpUserData, Rgb(10, 10, 10));
  Hwnd c1 = Colored(plain, 1, Rect{10, 10, 30, 30}, Rgb(200, 0, 0));
  Hwnd c2 = Colored(clipping, 1, Rect{10, 10, 30, 30}, Rgb(200, 0, 0));
  headless::PumpUntilIdle();
  // The parent paints alone now: without WS_CLIPCHILDREN it covers its child.
  Log().clear();
  RedrawWindow(plain, nullptr, nullptr, kRdwInvalidate | kRdwNoChildren | kRdwUpdateNow);
  RedrawWindow(clipping, nullptr, nullptr, kRdwInvalidate | kRdwNoChildren | kRdwUpdateNow);
  EXPECT_EQ(headless::DesktopPixel(15, 15), 0x0A0A0Au);
  EXPECT_EQ(headless::DesktopPixel(215, 15), 0xC80000u);
  (void)c1;
  (void)c2;
  // Invalidating a parent without WS_CLIPCHILDREN takes its children along.
  Log().clear();
  InvalidateRect(plain, nullptr, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(PaintOrder(), (std::vector<Hwnd>{plain, c1}));
  EXPECT_EQ(headless::DesktopPixel(15, 15), 0xC80000u);
}

TEST_F(WindowPaint, TheDesktopComposesTopLevelWindowsInZOrder) {
  RegisterTestClass("Fill", FillProc);
  Hwnd lower = CreateWindowEx(0, "Fill", "", kWsPopup | kWsVisible, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  SetWindowLongPtr(lower, kGwlpUserData, Rgb(0, 0, 200));
  Hwnd upper = CreateWindowEx(0, "Fill", "", kWsPopup | kWsVisible, 50, 50, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  SetWindowLongPtr(upper, kGwlpUserData, Rgb(200, 0, 0));
  headless::PumpUntilIdle();
  EXPECT_EQ(headless::DesktopPixel(75, 75), 0xC80000u);
  EXPECT_EQ(headless::DesktopPixel(25, 25), 0x0000C8u);
  EXPECT_EQ(headless::DesktopPixel(300, 300), ColorRefToRgb(GetSysColor(kColorDesktop)));
  SetWindowPos(lower, kHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize);
  EXPECT_EQ(headless::DesktopPixel(75, 75), 0x0000C8u);
  // Moving a top-level window needs no repaint: its pixels travel with it.
  Log().clear();
  SetWindowPos(upper, nullptr, 200, 200, 0, 0, kSwpNoSize | kSwpNoZOrder);
  headless::PumpUntilIdle();
  EXPECT_TRUE(Messages(upper, {kWmPaint}).empty());
  EXPECT_EQ(headless::DesktopPixel(250, 250), 0xC80000u);
  // A hidden window leaves the desktop.
  ShowWindow(upper, kSwHide);
  EXPECT_EQ(headless::DesktopPixel(250, 250), ColorRefToRgb(GetSysColor(kColorDesktop)));
}

TEST_F(WindowPaint, TheDefaultFrameShowsCaptionAndMenuBar) {
  RegisterTestClass("Quiet", QuietProc);
  Hmenu menu = CreateMenu();
  AppendMenu(menu, kMfString, 1, "&File");
  Hwnd w = CreateWindowEx(0, "Quiet", "Caption", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200,
                          nullptr, menu, nullptr, nullptr);
  headless::PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), w);
  // The caption's left end has the active caption colour; the menu bar the menu colour.
  int frame = GetSystemMetrics(kSmCxFrame);
  EXPECT_EQ(headless::DesktopPixel(frame, frame + 1),
            ColorRefToRgb(GetSysColor(kColorActiveCaption)));
  EXPECT_EQ(headless::DesktopPixel(250, frame + 19 + 10), ColorRefToRgb(GetSysColor(kColorMenu)));
  // Deactivated, the caption turns inactive.
  Hwnd other = CreateWindowEx(0, "Quiet", "Other", kWsPopup | kWsVisible, 400, 300, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  headless::PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(headless::DesktopPixel(frame, frame + 1),
            ColorRefToRgb(GetSysColor(kColorInactiveCaption)));
  // The host can be shown the desktop as a BMP file.
  std::string path = root_ + "/desktop.bmp";
  ASSERT_TRUE(headless::SaveDesktopBmp(path.c_str()));
  std::string data = ReadHost(path);
  ASSERT_GT(data.size(), 54u);
  Hbitmap back = LoadBitmapFromMemory(data.data(), static_cast<uint32_t>(data.size()), false);
  ASSERT_NE(back, nullptr);
  Bitmap bm;
  GetObject(HandleCast<Hgdiobj>(back), sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, GetDesktopSize().cx);
  DeleteObject(HandleCast<Hgdiobj>(back));
}

TEST_F(WindowPaint, WindowDcsDrawAtTheirWindowAndNowhereElse) {
  RegisterTestClass("Quiet", QuietProc);
  Hwnd top = Popup("Quiet", Rect{10, 10, 110, 110});
  Hwnd child = Child(top, "Quiet", 1, Rect{20, 20, 40, 40}, kWsBorder);
  headless::PumpUntilIdle();
  Hdc dc = GetDC(child);
  Rect big{-100, -100, 500, 500};
  Hbrush red = CreateSolidBrush(Rgb(255, 0, 0));
  FillRect(dc, &big, red);
  ReleaseDC(child, dc);
  // Only the child's client area (inside its one-pixel border) changed.
  EXPECT_EQ(headless::DesktopPixel(10 + 21, 10 + 21), 0xFF0000u);
  EXPECT_EQ(headless::DesktopPixel(10 + 38, 10 + 38), 0xFF0000u);
  EXPECT_NE(headless::DesktopPixel(10 + 20, 10 + 20), 0xFF0000u);
  EXPECT_NE(headless::DesktopPixel(10 + 41, 10 + 30), 0xFF0000u);
  Hdc windowDc = GetWindowDC(child);
  SetPixel(windowDc, 0, 0, Rgb(0, 255, 0));
  ReleaseDC(child, windowDc);
  EXPECT_EQ(headless::DesktopPixel(10 + 20, 10 + 20), 0x00FF00u);
  EXPECT_EQ(WindowFromDC(dc), nullptr);  // released
  DeleteObject(HandleCast<Hgdiobj>(red));
}

}  // namespace
}  // namespace plat::testing
