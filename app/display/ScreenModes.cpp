#include "app/display/ScreenModes.h"

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/input/JoystickInput.h"
#include "app/display/WindowLayout.h"
#include "app/input/KeyMap.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/ShellServices.h"
#include "app/sound/SoundSystem.h"
#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXDDSurface.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/base/Metrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "ui/skin/Wpl.h"

namespace MainWindow {

namespace {

ScreenState gState;

// The terrain texture cache's setting for a Glide board and for the software rasteriser.
constexpr int32_t kGlideTextureCache = 64;
constexpr int32_t kSoftwareTextureCache = 256;
// The 16-bit layout of the GDI copy of a full-screen picture.
constexpr GFXPixelFormat kGdiCopyFormat = {5, 11, 6, 5, 5, 0, 0, 0};
constexpr uint32_t kGdiCopyFlag = 256;
constexpr uint32_t kNoMoveSize =
    plat::kSwpNoMove | plat::kSwpNoSize | plat::kSwpNoRedraw | plat::kSwpNoActivate;

bool IsGlideAvailable() { return (GetHardwareDisplayKinds() & GFXSurface::KindGlide) != 0; }

void ShowTaskBar(bool show) {
  if (plat::Hwnd tray = plat::FindWindow("Shell_TrayWnd", nullptr))
    plat::ShowWindow(tray, show ? plat::kSwShowNoActivate : plat::kSwHide);
}

void SetTopMost(bool topMost) {
  if (!gState.mainWindow) return;
  plat::SetWindowPos(gState.mainWindow, topMost ? plat::kHwndTopmost : plat::kHwndNoTopmost, 0, 0,
                     0, 0, kNoMoveSize);
}

// The maximised style marks the full-screen modes. It is the style alone: the platform's own
// maximising would also maximise its host window, which the full screen already covers and
// which must come back from it at the place it had.
void SetMaximised(bool maximised) {
  plat::Hwnd w = gState.mainWindow;
  if (!w) return;
  const auto style = static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlStyle));
  const uint32_t wanted = maximised ? style | plat::kWsMaximize : style & ~plat::kWsMaximize;
  if (wanted != style) plat::SetWindowLong(w, plat::kGwlStyle, static_cast<int32_t>(wanted));
}

void Redraw(plat::Hwnd window, uint32_t extra = 0) {
  if (window)
    plat::RedrawWindow(window, nullptr, nullptr,
                       plat::kRdwInvalidate | plat::kRdwFrame | plat::kRdwUpdateNow | extra);
}

// What every switch that changes the back-end does after it: the world draws on the new
// surface, the skins follow the palette, the terrain caches suit the renderer.
void AfterBackEndChange(int32_t textureCache) {
  gWorld.OnDisplaySwitched();
  gWorld.SetTextureCacheSetting(textureCache);
}

bool SwitchBackEnd(int code, int backBuffers) {
  svc::SetDisplayWindow(gState.mainWindow, nullptr, backBuffers, 1);
  return svc::SwitchDisplay(code, 1);
}

void DestroyGdiCopy() {
  delete gState.gdiCopy;
  gState.gdiCopy = nullptr;
}

// A GDI-drawable copy of the full-screen picture, which painting shows while window-system
// windows are up over the full screen.
void CopyPictureToGdi() {
  GFXSurface* current = GetCurrentSurface();
  if (!current) return;
  if (!gState.gdiCopy) {
    GFXCDSSurface* copy = nullptr;
    if (!GFXCDSSurface::Create(&copy, false, current->GetWidth(), current->GetHeight(),
                               gState.mainWindow, nullptr, current->GetBitDepth(),
                               &kGdiCopyFormat)) {
      plat::DebugPrintf("MainWindow: no GDI copy of the full-screen picture\n");
      return;
    }
    gState.gdiCopy = copy;
  }
  GFXCDSSurface* copy = gState.gdiCopy;
  copy->AddFlags(kGdiCopyFlag);
  if (current->GetPaletteObject()) copy->SetPalette(current->GetPaletteObject(), 0, 256, 1);
  copy->AcquireDC();
  current->AcquireDC();
  auto to = static_cast<plat::Hdc>(copy->GetDCHandle());
  auto from = static_cast<plat::Hdc>(current->GetDCHandle());
  if (to && from) {
    if (gCurrentGdiPalette) plat::SelectPalette(to, gCurrentGdiPalette, false);
    plat::BitBlt(to, 0, 0, current->GetWidth(), current->GetHeight(), from, 0, 0, plat::kSrcCopy);
  }
  current->ReleaseDCRef();
  copy->ReleaseDCRef();
  // The window shows the copy from now on.
  if (gState.mainWindow) plat::InvalidateRect(gState.mainWindow, nullptr, false);
}

}  // namespace

ScreenState& GetScreenState() { return gState; }

void ResetScreenState() {
  DestroyGdiCopy();
  gState = ScreenState{};
}

int32_t GetScreenMode() { return gState.mode; }
int32_t GetPendingMode() { return gState.pendingMode; }
bool IsMenuRevealed() { return gState.menuRevealed; }
bool IsDualHead() { return gState.dualHead; }

bool IsSmallScreen() {
  return plat::GetSystemMetrics(plat::kSmCxScreen) <= 640 ||
         plat::GetSystemMetrics(plat::kSmCyScreen) <= 480;
}

GFXSurface* GetCurrentSurface() {
  switch (svc::GetDisplayMode()) {
    case kDisplayWindowed:
      return gDisplay.GetWindowedSurface();
    case kDisplayDirectDraw:
      return gDisplay.GetDDPage(0);  // the page shown, whose present flips the chain
    case kDisplayGlide:
      return gDisplay.GetGlideSurface();
    case kDisplayNone:
      return nullptr;
    default:
      return GetDisplaySurface(0);
  }
}

// ---- Switches ----

bool EnterGlideMode() {
  if (!gState.ddEnteredOnce && !IsGlideAvailable()) {
    EnterDirectDrawMode();
    SetTopMost(false);
  }
  if (!gState.dualHead) ShowTaskBar(false);
  if (gState.mode != kModeGlide) {
    gWorld.PauseClock();
    gState.pageFlipping = true;
    if (!SwitchBackEnd(kDisplayGlide, 2)) {
      gWorld.ResumeClock();
      return false;
    }
    ScreenOverlay::LoadSettings();
    gState.mode = gState.pendingMode = kModeGlide;
    AfterBackEndChange(kGlideTextureCache);
    wplReloadSkins();
    gWorld.ResumeClock();
  }
  SuspendFullScreenSurface(false);
  SetMaximised(true);
  Layout(gState.mainWindow);
  gWorld.SetPanelBufferCount(2);
  ScreenOverlay::SetCursorBitmap(0);
  return true;
}

bool EnterDirectDrawMode() {
  if (ScreenOverlay::IsActive()) ScreenOverlay::HideMenuBar();
  gState.pendingMode = kModeDirectDraw;
  if (!gState.dualHead) ShowTaskBar(false);
  if (gState.mode != kModeDirectDraw) {
    // A key left from the previous switch: that one never reached a finished frame.
    if (gState.pageFlipping && gSettings.GetInt("Settings", "MainDDCheck", 0) != 0)
      gState.pageFlipping = false;
    gSettings.PutInt("Settings", "MainDDCheck", 1);
    gState.ddCheckPending = true;
    gWorld.PauseClock();
    plat::ShowCursor(false);
    if (!SwitchBackEnd(kDisplayDirectDraw, gState.pageFlipping ? 2 : 1)) {
      // The display stays what it was; the program goes on in a window and says so.
      plat::DebugPrintf("MainWindow: the DirectDraw full screen could not be built\n");
      plat::ShowCursor(true);
      ClearDirectDrawCheck();
      gWorld.ResumeClock();
      SwitchToWindowed();
      return false;
    }
    gState.mode = kModeDirectDraw;
    plat::DebugPrintf("MainWindow: full screen through DirectDraw\n");
    AfterBackEndChange(kSoftwareTextureCache);
    RefreshFrame();
    FixSkinPalette();
    wplReloadSkins();
    plat::ShowCursor(true);
    gWorld.ResumeClock();
  }
  SuspendFullScreenSurface(true);
  SuspendFullScreenSurface(false);
  UpdateCursor(0);
  SetMaximised(true);
  Layout(gState.mainWindow);
  SetTopMost(true);
  Redraw(gState.mainWindow);
  gWorld.SetPanelBufferCount(gState.pageFlipping ? 3 : 1);
  gState.ddEnteredOnce = true;
  return true;
}

void SwitchToWindowed() {
  if (ScreenOverlay::IsActive()) ScreenOverlay::HideMenuBar();
  // The menu bar revealed over the full-screen picture belongs to that picture; the window
  // shows its own.
  if (gState.menuRevealed) {
    gState.menuRevealed = false;
    SuspendFullScreenSurface(false);
  }
  gState.pendingMode = kModeWindowed;
  if (gState.mode != kModeWindowed) {
    gWorld.PauseClock();
    gState.mode = kModeWindowed;
    plat::DebugPrintf("MainWindow: windowed\n");
    // The window takes its place again while the full screen still covers the desktop, so
    // that the desktop comes back with the window where it was.
    SetMaximised(false);
    Layout(gState.mainWindow);
    svc::SwitchDisplay(kDisplayWindowed, 1);
    AfterBackEndChange(kSoftwareTextureCache);
    FixSkinPalette();
    wplReloadSkins();
    RefreshChildWindows(6);
    gWorld.ResumeClock();
    if (gState.minimised && gState.mainWindow) {
      plat::ShowWindow(gState.mainWindow, plat::kSwShowMinimized);
      gState.pendingMode = kModeDirectDraw;
    }
  }
  ShowTaskBar(true);
  UpdateCursor(0);
  SetMaximised(false);
  Layout(gState.mainWindow);
  SetTopMost(false);
  Redraw(plat::GetDesktopWindow(), plat::kRdwErase | plat::kRdwAllChildren);
  Redraw(gState.mainWindow);
  gWorld.SetPanelBufferCount(1);
}

bool EnterBestFullScreen() {
  if (gSettings.GetInt("Settings", "ForceDirectDraw", 0) == 0) {
    if (gState.glideCapability == -1) gState.glideCapability = IsGlideAvailable() ? 32 : 0;
    const bool tryGlide =
        gState.lastFullScreenKind == kKindGlide ||
        (gState.lastFullScreenKind == kKindNotChosen && (gState.glideCapability & 32) != 0);
    if (tryGlide && EnterGlideMode()) {
      gState.lastFullScreenKind = kKindGlide;
      return true;
    }
  }
  gState.lastFullScreenKind = kKindDirectDraw;
  return EnterDirectDrawMode();
}

void SetPageFlipping(bool on) {
  if (on == gState.pageFlipping) return;
  gState.pageFlipping = on;
  if (gState.mode != kModeDirectDraw) return;
  SwitchToWindowed();
  EnterDirectDrawMode();
}

void TogglePageFlipping() { SetPageFlipping(!gState.pageFlipping); }

void ClearDirectDrawCheck() {
  if (!gState.ddCheckPending) return;
  gSettings.PutString("Settings", "MainDDCheck", nullptr);
  gState.ddCheckPending = false;
}

// ---- Dialog brackets ----

void SuspendFullScreenSurface(bool enter) {
  if (!enter) {
    if (gState.gdiCopyNesting > 0 && --gState.gdiCopyNesting == 0) DestroyGdiCopy();
    return;
  }
  const bool outermost = gState.gdiCopyNesting++ == 0;
  if ((!outermost && gState.gdiCopy) || gState.mode != kModeDirectDraw) return;
  CopyPictureToGdi();
  RefreshFrame();
}

void RefreshChildWindows(uint32_t flags) {
  // The desktop is true colour: clearing to black, redrawing for a new palette and
  // UpdateColors are for palette displays only, so only the selection is left to do.
  if (!(flags & 2) || !gState.mainWindow) return;
  plat::Hpalette palette = gState.modalCount > 0 ? wplGetPalette() : gCurrentGdiPalette;
  if (!palette) palette = gCurrentGdiPalette;
  if (!palette) return;
  plat::Hdc dc = plat::GetDC(gState.mainWindow);
  if (!dc) return;
  plat::SelectPalette(dc, palette, false);
  plat::RealizePalette(dc);
  plat::ReleaseDC(gState.mainWindow, dc);
}

void RefreshFrame() {
  Layout(gState.mainWindow);
  ShowMouseCursor();
  if (gState.mode != kModeDirectDraw) return;
  // The page the window system draws on must be the one shown while its windows are up.
  GFXSurface* shown = gDisplay.GetDDPage(0);
  if (shown && shown->GetKind() == GFXSurface::KindDirectDraw)
    GFXDDSurface::ShowGDISurface(static_cast<GFXDDSurface*>(shown));
  SetTopMost(true);
}

void BeginModal(bool begin) {
  // The clock is held once per call, so it stays held for the whole dialog.
  if (begin) {
    gWorld.PauseClock();
  } else {
    gWorld.ResumeClock();
  }
  if (begin) {
    if (gState.modalCount++ != 0) return;
    if (gState.minimised && gState.mainWindow) {
      gState.pendingMode = kModeWindowed;
      plat::SendMessage(gState.mainWindow, plat::kWmSysCommand, plat::kScRestore, 0);
    }
    SuspendFullScreenSurface(true);
    if (!gState.skinPaletteFixed) FixSkinPalette();
    if (gState.menuRevealed) {
      --gState.modalCount;
      UpdateCursor(1);
      ++gState.modalCount;
    }
    RefreshChildWindows(7);
    return;
  }
  if (gState.modalCount <= 0 || --gState.modalCount != 0) return;
  RefreshChildWindows(7);
  SuspendFullScreenSurface(false);
  if (!gState.dialogCancelled && gState.pendingMode == kModeGlide && gState.mode != kModeGlide)
    EnterGlideMode();
}

void PrepareForDialog() {
  if (gState.mode != kModeGlide) return;
  if (IsGlideAvailable() || !gState.dualHead) SwitchToWindowed();
  gState.pendingMode = kModeGlide;
}

void SetDialogCancelled(bool cancelled) { gState.dialogCancelled = cancelled; }

bool GetOpenFileName(plat::OpenFileName& ofn) {
  PrepareForDialog();
  BeginModal(true);
  const bool chosen = plat::GetOpenFileName(&ofn);
  BeginModal(false);
  return chosen;
}

bool GetSaveFileName(plat::OpenFileName& ofn) {
  PrepareForDialog();
  BeginModal(true);
  const bool chosen = plat::GetSaveFileName(&ofn);
  if (!chosen) SetDialogCancelled(false);
  BeginModal(false);
  return chosen;
}

// ---- Window messages ----

plat::LResult OnSysCommand(plat::Hwnd window, plat::WParam command, plat::LParam lParam) {
  auto byDefault = [&] {
    return plat::DefWindowProc(window, plat::kWmSysCommand, command, lParam);
  };
  if (window != gState.mainWindow) return byDefault();
  switch (static_cast<uint32_t>(command) & 0xFFF0) {
    case plat::kScMinimize: {
      gState.minimised = true;
      if (gState.menuRevealed) UpdateCursor(1);
      if (gState.mode != kModeWindowed) {
        const int32_t remembered = gState.mode;
        SwitchToWindowed();
        gState.pendingMode = remembered;
      }
      byDefault();
      if (gState.applicationActive) OnActivateApp(window, 0, 0);
      return 0;
    }
    case plat::kScMaximize:
      // The full screen is the maximised window: the platform's default maximise is not
      // wanted on top of it (see SetMaximised).
      gState.minimised = false;
      EnterBestFullScreen();
      if (!gState.applicationActive) OnActivateApp(window, 1, 0);
      return 0;
    case plat::kScRestore:
      gState.restoring = true;
      if (gState.menuRevealed) {
        gState.menuRevealed = false;
        SuspendFullScreenSurface(false);
      }
      if (gState.mode == kModeWindowed && gState.minimised) byDefault();
      if (!gState.minimised) gState.pendingMode = kModeWindowed;
      if (gState.pendingMode == kModeGlide) {
        EnterGlideMode();
      } else if (gState.pendingMode == kModeDirectDraw) {
        EnterDirectDrawMode();
      } else {
        SwitchToWindowed();
      }
      gState.minimised = false;
      gState.restoring = false;
      if (!gState.applicationActive) OnActivateApp(window, 1, 0);
      return 0;
    case plat::kScScreenSave:
    case plat::kScMonitorPower:
      // Flying keeps the screen on; a paused program lets the screen saver come.
      if (!gWorld.IsPaused() && !gWorld.IsClockPaused() && gState.applicationActive) return 0;
      return byDefault();
    default:
      return byDefault();
  }
}

void OnActivateApp(plat::Hwnd window, int active, uint32_t thread) {
  if (active && gState.minimised && thread != 0) return;
  plat::DebugPrintf("MainWindow: the program %s\n",
                    active ? "is active" : "went to the background");
  const bool wasActive = gState.applicationActive;
  // Known at once: the minimise and restore commands sent below come back here, and must
  // find the change already taken.
  gState.applicationActive = active != 0;
  if (!active) {
    if (wasActive) gWorld.PauseClock();
    ShowMouseCursor();
    const bool fullScreen =
        gState.mode == kModeDirectDraw || (gState.mode == kModeGlide && !gState.dualHead);
    if (fullScreen && !gState.closing) {
      if (gState.modalCount == 0 && gState.mainWindow)
        plat::SendMessage(gState.mainWindow, plat::kWmSysCommand, plat::kScMinimize, 0);
      // The minimise went windowed already and remembered the mode to come back to; a second
      // switch would forget it.
      if (gState.mode != kModeWindowed) SwitchToWindowed();
    } else if (IsSmallScreen() && !gState.closing && gState.mainWindow) {
      plat::ShowWindow(gState.mainWindow, plat::kSwMinimize);
    }
    gSoundSystem.Shutdown();
  } else if (!gState.closing) {
    // The user may have edited the key maps while the program was in the background.
    LoadKeyboardMap();
    if (JoystickInput* joystick = gWorld.GetJoystick()) {
      joystick->LoadSettings();
      joystick->InitForceFeedback(gState.mainWindow);
    }
    if (gState.minimised && gState.mainWindow) {
      plat::SendMessage(gState.mainWindow, plat::kWmSysCommand, plat::kScRestore, 0);
    } else if (gState.pendingMode > kModeWindowed && gState.mode <= kModeWindowed) {
      if (gState.pendingMode == kModeGlide && gState.modalCount == 0) {
        EnterGlideMode();
      } else if (gState.pendingMode == kModeDirectDraw) {
        EnterDirectDrawMode();
      }
    }
    if (gState.mainWindow) gSoundSystem.Init(gState.mainWindow);
    if (!wasActive) gWorld.ResumeClock();
    svc::Navigation().GpsReloadColours();
  }
  (void)window;
}

void OnActivate(plat::Hwnd window, int state, plat::Hwnd, int minimised) {
  if (state == 0 && gState.mode == kModeGlide && !gState.dualHead && IsGlideAvailable())
    SwitchToWindowed();
  if (state != 0 && !minimised && !gState.applicationActive) OnActivateApp(window, 1, 0);
  if (state == 0) ShowMouseCursor();
}

void OnDisplayChange(plat::Hwnd) {
  FixSkinPalette();
  wplReloadSkins();
  if (gState.mode == kModeWindowed && !gState.minimised && IsSmallScreen() && gState.mainWindow) {
    plat::ShowWindow(gState.mainWindow, plat::kSwShowMinNoActive);
    plat::ShowWindow(gState.mainWindow, plat::kSwShowNoActivate);
  }
}

}  // namespace MainWindow
