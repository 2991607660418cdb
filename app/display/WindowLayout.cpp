/*
 * Keeps the main window's place and outer size in step with the 640 by 480 picture in windowed,
 * DirectDraw and Glide modes. The shared ScreenState holds client rectangles, not outer ones:
 * saved is the windowed placement that goes to the settings, windowed the working copy that Layout
 * fits and grows by frame, caption and menu. LoadPlacement sets mainWindow, on which the handlers
 * depend, and SavePlacement clears it again. Moves arrive in OnWindowPosChanging, which records
 * them and has Layout correct the request. UpdateCursor flips menuRevealed, upon which Layout
 * lowers the window and OnPaint raises the picture by the same amount.
 */
#include "app/display/WindowLayout.h"

#include <algorithm>
#include <cstdlib>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/services/GraphicsServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/base/Metrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"
#include "ui/skin/Wpl.h"

namespace MainWindow {

namespace {

constexpr int32_t kClientWidth = 640;
constexpr int32_t kClientHeight = 480;
// How much of a window must stay on the screen.
constexpr int32_t kKeepOnScreen = 32;
constexpr uint32_t kMenuRevealDelayMs = 500;
// Added below the menu band before a revealed menu hides, so a cursor resting on the border does
// not make it flicker.
constexpr int32_t kMenuHideMargin = 2;
constexpr uint32_t kHelpTitleId = 66;
constexpr size_t kHelpTitleLength = 64;

int32_t ScreenWidth() { return plat::GetSystemMetrics(plat::kSmCxScreen); }
int32_t ScreenHeight() { return plat::GetSystemMetrics(plat::kSmCyScreen); }
int32_t FrameWidth() { return plat::GetSystemMetrics(plat::kSmCxFixedFrame); }
int32_t FrameHeight() { return plat::GetSystemMetrics(plat::kSmCyFixedFrame); }

int32_t CentredX(int32_t width) { return (ScreenWidth() - width) / 2; }
// Takes a client height and returns a client top. On a 1080-line screen with 40 for caption and
// menu, a height of 480 gives 320: the caption starts at 280 and 280 lines stay free below the
// picture.
int32_t CentredY(int32_t height) { return (ScreenHeight() + NonClientHeight() - height) / 2; }

// The client rectangle's place fitted to the screen as at loading: partly off the screen is
// pulled back, and on a large screen anything that does not fit whole is centred.
void FitPlacement(WindowRect& p) {
  // The lower bound is applied last and so wins. At width 640 the left edge can go down to -608,
  // which leaves 32 columns visible.
  p.x = std::max(std::min(p.x, ScreenWidth() + FrameWidth() - kKeepOnScreen),
                 kKeepOnScreen - p.width);
  p.y = std::max(std::min(p.y, ScreenHeight() + FrameHeight() + NonClientHeight() - kKeepOnScreen),
                 0);
  if (IsSmallScreen()) return;
  // One edge over the screen recentres both axes. At x 1500 and width 640 on a 1920 screen the
  // right edge would be 2140, so x becomes 640 and y is centred too.
  if (p.x < 0 || p.y < 0 || p.x + p.width > ScreenWidth() || p.y + p.height > ScreenHeight()) {
    p.x = CentredX(p.width);
    p.y = CentredY(p.height);
  }
}

// Unlike FitPlacement this lets a window hang partly off the screen and does not centre it. The
// 640 by 480 minimum is applied after the screen limit, so it holds even where the screen is too
// small for it.
void FitWindowed(WindowRect& r) {
  r.width = std::max(std::min(r.width, ScreenWidth() - 2 * FrameWidth()), kClientWidth);
  r.height = std::max(std::min(r.height, ScreenHeight() - 2 * FrameHeight() - NonClientHeight()),
                      kClientHeight);
  r.x = std::max(std::min(r.x, ScreenWidth() + FrameWidth() - kKeepOnScreen),
                 kKeepOnScreen - r.width);
  r.y = std::max(std::min(r.y, ScreenHeight() + FrameHeight() + NonClientHeight() - kKeepOnScreen),
                 0);
  if (!IsSmallScreen()) r.y = std::max(r.y, FrameHeight());
}

// The skin's palette takes precedence only while a modal box is open. The result can be null, and
// OnPaint then selects nothing.
plat::Hpalette PaintPalette() {
  if (plat::Hpalette skin = GetScreenState().modalCount > 0 ? wplGetPalette() : nullptr)
    return skin;
  return gCurrentGdiPalette;
}

// Accepts the main window, its direct children and the windows it owns, one level deep; a dialog
// owned by another dialog does not count.
bool ProgramWindowActive() {
  plat::Hwnd active = plat::GetActiveWindow();
  if (!active) return false;
  ScreenState& s = GetScreenState();
  return active == s.mainWindow || plat::GetParent(active) == s.mainWindow ||
         plat::GetWindow(active, plat::kGwOwner) == s.mainWindow;
}

void RedrawTree(plat::Hwnd window) {
  plat::RedrawWindow(window, nullptr, nullptr,
                     plat::kRdwInvalidate | plat::kRdwInternalPaint | plat::kRdwErase |
                         plat::kRdwAllChildren | plat::kRdwUpdateNow);
}

}  // namespace

// Leaves out the frame, which callers add themselves. The value grows when Layout finds a wrapped
// menu, so do not keep it across a call that lays out the window.
int32_t NonClientHeight() {
  return plat::GetSystemMetrics(plat::kSmCyCaption) + plat::GetSystemMetrics(plat::kSmCyMenu) +
         GetScreenState().extraMenuHeight;
}

int OnCreate(plat::Hwnd window) {
  // A window of the size that gives a 640 by 480 client area under the caption and menu;
  // the placement puts it where it was at the last exit.
  plat::Rect rect{0, 0, kClientWidth, kClientHeight};
  uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(window, plat::kGwlStyle));
  // The rectangle comes back with a negative left and top, so only its width and height are used
  // below.
  plat::AdjustWindowRect(&rect, style, plat::GetMenu(window) != nullptr);
  plat::SetWindowPos(window, nullptr, 20, 40, rect.Width(), rect.Height(),
                     plat::kSwpNoZOrder | plat::kSwpNoActivate);
  ConfigureMemoryPools(gSettings);
  svc::SpanList::Init(3000);
  svc::SetDisplayWindow(window, nullptr, 2, 1);
  svc::SetDisplayMode(kClientWidth, kClientHeight, 8);
  if (!svc::SwitchDisplay(kDisplayWindowed, 1)) return 0;
  // Timer 1 ticks every 250 ms. Creation fails without it, just as it does when the display cannot
  // be switched.
  if (plat::SetTimer(window, 1, 250, nullptr) != 1) {
    ShowErrorBox(window, svc::PackText(IDS_TIMER_ERROR).c_str(),
                 svc::PackText(IDS_TIMER_ERROR_TITLE).c_str(), plat::kMbIconExclamation);
    return 0;
  }
  return 1;
}

bool LoadPlacement(plat::Hwnd window) {
  ScreenState& s = GetScreenState();
  s.dualHead = std::getenv("SST_DUALHEAD") != nullptr;
  WindowRect p;
  p.width = gSettings.GetInt("Settings", "MainW", kClientWidth);
  p.height = gSettings.GetInt("Settings", "MainH", kClientHeight);
  p.x = gSettings.GetInt("Settings", "MainX", CentredX(p.width));
  p.y = gSettings.GetInt("Settings", "MainY", CentredY(p.height));
  const int32_t dd = gSettings.GetInt("Settings", "MainDD", 0);
  // Bit 1 of MainDD turns page flipping off. Bit 0 matters only when ScreenMode is out of range: a
  // value of 3 then means DirectDraw without flipping.
  s.pageFlipping = (dd & 2) == 0;
  s.pendingMode = gSettings.GetInt("Settings", "ScreenMode", -1);
  if (s.pendingMode < kModeWindowed || s.pendingMode > kModeGlide)
    s.pendingMode = (dd & 1) ? kModeDirectDraw : kModeWindowed;
  // The stored size only places the window; the picture is always 640 by 480.
  p.width = kClientWidth;
  p.height = kClientHeight;
  // Must follow the size reset above, because the fit depends on width and height.
  FitPlacement(p);
  // OnWindowPosChanging compares against these to notice a changed screen size.
  s.lastScreenWidth = ScreenWidth();
  s.lastScreenHeight = ScreenHeight();
  s.saved = s.windowed = p;
  // Set before a mode is entered, since Layout and OnWindowPosChanging treat any other window as
  // foreign.
  s.mainWindow = window;
  switch (s.pendingMode) {
    case kModeGlide:
      // A Glide board that fails at start leaves no picture at all: DirectDraw, and after it
      // the window, take its place.
      return EnterGlideMode() || EnterDirectDrawMode();
    case kModeDirectDraw:
      return EnterDirectDrawMode();
    default:
      SwitchToWindowed();
      return true;
  }
}

void SavePlacement() {
  ScreenState& s = GetScreenState();
  const int32_t aboveClient = FrameHeight() + NonClientHeight();
  // A left edge under one frame width is stored as two frame widths. The top is raised until the
  // caption is on the screen: with a frame of 3 and 38 for caption and menu, 20 is stored as 41,
  // an outer top of 0.
  gSettings.PutInt("Settings", "MainX", s.saved.x < FrameWidth() ? 2 * FrameWidth() : s.saved.x);
  gSettings.PutInt("Settings", "MainY", s.saved.y < aboveClient ? aboveClient : s.saved.y);
  gSettings.PutInt("Settings", "MainW", s.saved.width);
  gSettings.PutInt("Settings", "MainH", s.saved.height);
  gSettings.PutInt("Settings", "MainDD", s.pageFlipping ? 0 : 2);
  gSettings.PutString("Settings", "MainDDCheck", nullptr);
  s.ddCheckPending = false;
  gSettings.PutInt("Settings", "ScreenMode", s.pendingMode);
  RefreshFrame();
  if (plat::Hwnd tray = plat::FindWindow("Shell_TrayWnd", nullptr))
    plat::ShowWindow(tray, plat::kSwShowNoActivate);
  // From here UpdateCursor returns at once, and closing makes OnWindowPosChanging leave requests
  // alone.
  s.mainWindow = nullptr;
  s.closing = true;
}

// With out given, only the rectangle is computed and the window stays put, though the windowed
// state is still refitted. Without it the window is moved and a wrapped menu corrected.
void Layout(plat::Hwnd window, WindowRect* out) {
  if (!window) return;
  ScreenState& s = GetScreenState();
  WindowRect& result = out ? *out : s.scratch;
  if (s.mode == kModeWindowed) s.windowed = s.saved;
  FitWindowed(s.windowed);
  // The window's left edge is where its picture is: the composed desktop needs no alignment
  // of the picture to whole words.
  if (window == s.mainWindow) {
    result = s.windowed;
    if (s.mode == kModeDirectDraw || IsSmallScreen())
      result = {0, 0, ScreenWidth(), ScreenHeight()};
    result.width = std::max(result.width, kClientWidth);
    result.height = std::max(result.height, kClientHeight);
    // From client to outer rectangle. With a frame of 3 and 38 for caption and menu, 100, 100,
    // 640, 480 becomes 97, 59, 646, 524. A full-screen client at 0, 0 gets an outer top of -41,
    // which hides the menu above the screen; revealing it gives -3.
    result.x -= FrameWidth();
    result.y -= FrameHeight() + NonClientHeight();
    result.width += 2 * FrameWidth();
    result.height += 2 * FrameHeight() + NonClientHeight();
    if (s.menuRevealed) result.y += NonClientHeight();
  } else {
    plat::Rect r{};
    plat::GetWindowRect(window, &r);
    result = {r.left, r.top, r.Width(), r.Height()};
  }
  if (out) return;
  plat::SetWindowPos(
      window, nullptr, result.x, result.y, result.width, result.height,
      plat::kSwpNoZOrder | plat::kSwpNoActivate | (s.menuRevealed ? plat::kSwpNoRedraw : 0));
  // The client area the rectangle was made for: 480 high, or the screen's height where the
  // picture fills it (this desktop keeps its size when a full-screen mode is set).
  const int32_t expected = result.height - 2 * FrameHeight() - NonClientHeight();
  plat::Rect client{};
  plat::GetClientRect(window, &client);
  // Only a wrapped menu is corrected: a client area taller than asked for is a passing state
  // of the window (on its way out of a minimise or a maximise), not a menu line fewer.
  if (window != s.mainWindow || client.Height() >= expected || plat::IsIconic(window) ||
      s.layoutGuard)
    return;
  // The menu bar wrapped onto more lines: the window grows by what the picture lost.
  s.extraMenuHeight += expected - client.Height();
  // Limits the correction to one nested pass. If 480 lines were expected and 461 came back,
  // extraMenuHeight grows by 19 and the second pass makes the window that much taller.
  s.layoutGuard = true;
  Layout(window);
  s.layoutGuard = false;
}

void OnGetMinMaxInfo(plat::Hwnd window, plat::LParam minMaxInfo) {
  // The default handling runs first so that the limits set below are not overwritten.
  plat::DefWindowProc(window, plat::kWmGetMinMaxInfo, 0, minMaxInfo);
  auto* info = reinterpret_cast<plat::MinMaxInfo*>(minMaxInfo);
  if (!info || window != GetScreenState().mainWindow) return;
  info->ptMaxTrackSize = {ScreenWidth() + 2 * FrameWidth(),
                          ScreenHeight() + 2 * FrameHeight() + NonClientHeight()};
  if (!IsSmallScreen()) return;
  // Equal minimum and maximum fix the size on a small screen, and the negative position puts
  // frame, caption and menu outside it.
  info->ptMinTrackSize = info->ptMaxTrackSize;
  info->ptMaxPosition = {-FrameWidth(), -(FrameHeight() + NonClientHeight())};
}

plat::LResult OnWindowPosChanging(plat::Hwnd window, plat::LParam windowPos) {
  const plat::LResult result =
      plat::DefWindowProc(window, plat::kWmWindowPosChanging, 0, windowPos);
  ScreenState& s = GetScreenState();
  auto* pos = reinterpret_cast<plat::WindowPos*>(windowPos);
  if (!pos || window != s.mainWindow || s.closing || plat::IsIconic(window)) return result;
  bool restoring = s.restoring;
  if (s.mode == kModeWindowed &&
      (ScreenWidth() != s.lastScreenWidth || ScreenHeight() != s.lastScreenHeight)) {
    s.lastScreenWidth = ScreenWidth();
    s.lastScreenHeight = ScreenHeight();
    s.saved.x = CentredX(s.saved.width);
    s.saved.y = CentredY(s.saved.height);
    // Counts as a restore so that the incoming position, made for the old screen size, does not
    // replace the newly centred one.
    restoring = true;
  }
  // A change of order or state alone moves nothing.
  if ((pos->flags & plat::kSwpNoMove) && (pos->flags & plat::kSwpNoSize)) return result;
  if (pos->cx == 0 || pos->cy == 0) return result;
  // Only a plain move or resize is recorded. A revealed menu, a restore or a maximise gives
  // rectangles that are not the placement to remember.
  if (!s.menuRevealed && !restoring && !plat::IsZoomed(window)) {
    if (s.mode == kModeWindowed && !IsSmallScreen()) {
      s.windowed.x = pos->x + FrameWidth();
      s.windowed.y = pos->y + FrameHeight() + NonClientHeight();
    }
    s.windowed.width = pos->cx - 2 * FrameWidth();
    s.windowed.height = pos->cy - 2 * FrameHeight() - NonClientHeight();
    // Layout copies saved over windowed in this mode, so without this line it would undo the move.
    if (s.mode == kModeWindowed) s.saved = s.windowed;
  }
  WindowRect fitted{pos->x, pos->y, pos->cx, pos->cy};
  // Passing a rectangle keeps Layout from calling SetWindowPos, which would send this same message
  // again.
  Layout(window, &fitted);
  pos->x = fitted.x;
  pos->y = fitted.y;
  pos->cx = fitted.width;
  pos->cy = fitted.height;
  // The fitted rectangle may change both place and size even if the request asked for one, so
  // neither may be suppressed.
  pos->flags &= ~(plat::kSwpNoMove | plat::kSwpNoSize);
  return result;
}

void OnPaint(plat::Hwnd window) {
  ScreenState& s = GetScreenState();
  plat::PaintStruct paint;
  plat::Hdc dc = plat::BeginPaint(window, &paint);
  if (dc && s.mainWindow == window) {
    if (plat::Hpalette palette = PaintPalette()) {
      plat::SelectPalette(dc, palette, false);
      plat::RealizePalette(dc);
    }
    // A revealed menu moves the window down by this height; drawing the picture that much higher
    // keeps it still on the screen.
    const int offset = s.menuRevealed ? -NonClientHeight() : 0;
    GFXSurface* source =
        s.mode == kModeDirectDraw ? static_cast<GFXSurface*>(s.gdiCopy) : GetCurrentSurface();
    if (source) {
      source->AcquireDC();
      if (auto from = static_cast<plat::Hdc>(source->GetDCHandle()))
        plat::BitBlt(dc, 0, offset, source->GetWidth(), source->GetHeight(), from, 0, 0,
                     plat::kSrcCopy);
      // Balances AcquireDC even when no handle was obtained.
      source->ReleaseDCRef();
    }
  }
  plat::EndPaint(window, &paint);
}

plat::LResult OnQueryNewPalette(plat::Hwnd window) {
  if (!GetScreenState().applicationActive) RefreshChildWindows(1);
  RefreshChildWindows(6);
  // No palette display here: nothing needs redrawing for a new palette.
  (void)window;
  return 1;
}

void OnPaletteChanged(plat::Hwnd window, plat::Hwnd changer) {
  // The window's own palette change is ignored, or realizing it in OnPaint could set off another
  // round.
  if (!changer || changer == window) return;
  if (plat::GetParent(changer) == GetScreenState().mainWindow) {
    RefreshChildWindows(4);
  } else {
    OnQueryNewPalette(window);
  }
  if (plat::Hwnd help = plat::FindWindow("MS_WINHELP", LoadHelpTitle().c_str())) RedrawTree(help);
}

// A force of 1 or more hides the menu by placing the cursor far below it, a negative one reveals
// it at once by faking an expired timer at the top row, and 0 uses the real position.
void UpdateCursor(int force) {
  ScreenState& s = GetScreenState();
  if (ScreenOverlay::IsActive() || !s.mainWindow || !ProgramWindowActive() ||
      plat::IsIconic(s.mainWindow))
    return;
  plat::Point cursor{};
  plat::GetCursorPos(&cursor);
  const uint32_t now = plat::TimeGetTime();
  if (force >= 1) cursor.y = 99999;
  if (force < 0) {
    s.menuTimer = now - 1;
    cursor.y = 0;
  }
  const bool wasRevealed = s.menuRevealed;
  const int32_t band = NonClientHeight();
  if (!s.menuRevealed && (s.mode == kModeDirectDraw || IsSmallScreen()) && cursor.y < band) {
    // A menuTimer of 0 means no wait is running. Started at 1000 it is due at 1500: at 1400 the
    // difference is -100, at 1500 it is 0 and the menu opens. The signed difference also holds
    // when the millisecond clock wraps.
    if (s.menuTimer != 0 && static_cast<int32_t>(now - s.menuTimer) >= 0) {
      s.menuRevealed = true;
      s.menuTimer = 0;
    } else if (s.menuTimer == 0) {
      s.menuTimer = now + kMenuRevealDelayMs;
    }
  } else {
    if (s.menuRevealed && cursor.y > band + kMenuHideMargin) s.menuRevealed = false;
    s.menuTimer = 0;
  }
  if (s.menuRevealed == wasRevealed) return;
  SuspendFullScreenSurface(s.menuRevealed);
  WindowRect r;
  Layout(s.mainWindow, &r);
  plat::SetWindowPos(s.mainWindow, nullptr, r.x, r.y, r.width, r.height,
                     plat::kSwpNoZOrder | plat::kSwpNoActivate | plat::kSwpNoRedraw);
  plat::RedrawWindow(s.mainWindow, nullptr, nullptr,
                     plat::kRdwInvalidate | plat::kRdwFrame | plat::kRdwUpdateNow);
  if (s.menuRevealed) plat::SetCursorPos(cursor.x + 1, cursor.y);
}

// Copies the first and last ten program colours, which Windows reserves for its own use in a
// 256-colour palette, into the skin's palette. For i = 3, entries 3 and 249 pass through slots 3
// and 13. If either palette is missing, skinPaletteFixed stays as it was.
void FixSkinPalette() {
  ScreenState& s = GetScreenState();
  plat::Hpalette skin = wplGetPalette();
  GFXSurface* surface = GetCurrentSurface();
  GFXPalette* program = surface ? surface->GetPaletteObject() : nullptr;
  if (!skin || !program) return;
  plat::PaletteEntry entries[20];
  for (int i = 0; i < 10; ++i) {
    const GFXPaletteEntry& low = program->entries[i];
    const GFXPaletteEntry& high = program->entries[246 + i];
    entries[i] = {low.red, low.green, low.blue, 0};
    entries[10 + i] = {high.red, high.green, high.blue, 0};
  }
  plat::SetPaletteEntries(skin, 0, 10, entries);
  plat::SetPaletteEntries(skin, 246, 10, entries + 10);
  s.skinPaletteFixed = true;
}

const std::string& LoadHelpTitle() {
  static std::string title;
  static bool loaded = false;
  if (!loaded) {
    // Marks the attempt, not its success: a failed load leaves the title empty for good, so
    // resourceLibrary must be set before the first call.
    loaded = true;
    char text[kHelpTitleLength] = "";
    plat::LoadString(gApplication.resourceLibrary, kHelpTitleId, text, sizeof text);
    title = text;
  }
  return title;
}

}  // namespace MainWindow
