#include "app/services/ShellServices.h"

#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/services/AircraftServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/UiServices.h"
#include "resources/common/ids.h"
#include "platform/gdi/Gdi.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/Window.h"
#include "ui/MessageBox.h"

using svc::NoteCall;

// ---- Screen modes, window layout, placement and palette ----

namespace MainWindow {

int OnCreate(plat::Hwnd window) {
  // A window of the size that gives a 640 by 480 client area under the caption and menu.
  plat::Rect rect{0, 0, 640, 480};
  uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(window, plat::kGwlStyle));
  plat::AdjustWindowRect(&rect, style, plat::GetMenu(window) != nullptr);
  plat::SetWindowPos(window, nullptr, 20, 40, rect.Width(), rect.Height(),
                     plat::kSwpNoZOrder | plat::kSwpNoActivate);
  ConfigureMemoryPools(gSettings);
  svc::SpanList::Init(3000);
  svc::SetDisplayWindow(window, nullptr, 2, 1);
  svc::SetDisplayMode(640, 480, 8);
  if (!svc::SwitchDisplay(kDisplayWindowed, 1)) return 0;
  if (plat::SetTimer(window, 1, 250, nullptr) != 1) {
    ShowErrorBox(window, svc::PackText(IDS_TIMER_ERROR).c_str(),
                 svc::PackText(IDS_TIMER_ERROR_TITLE).c_str(), plat::kMbIconExclamation);
    return 0;
  }
  return 1;
}

void OnActivate(plat::Hwnd, int, plat::Hwnd, int) {}
void OnActivateApp(plat::Hwnd, int active) {
  // The user may have edited the key maps while the program was in the background.
  if (active) LoadKeyboardMap();
}

void OnPaint(plat::Hwnd window) {
  plat::PaintStruct paint;
  plat::Hdc dc = plat::BeginPaint(window, &paint);
  if (dc) {
    plat::Rect client;
    plat::GetClientRect(window, &client);
    plat::FillRect(dc, &client,
                   plat::HandleCast<plat::Hbrush>(plat::GetStockObject(plat::kBlackBrush)));
  }
  plat::EndPaint(window, &paint);
}

void Layout(plat::Hwnd) {}

plat::LResult OnWindowPosChanging(plat::Hwnd window, plat::LParam windowPos) {
  return plat::DefWindowProc(window, plat::kWmWindowPosChanging, 0, windowPos);
}

void OnGetMinMaxInfo(plat::Hwnd window, plat::LParam minMaxInfo) {
  plat::DefWindowProc(window, plat::kWmGetMinMaxInfo, 0, minMaxInfo);
}

void OnDisplayChange(plat::Hwnd) {}

plat::LResult OnSysCommand(plat::Hwnd window, plat::WParam command, plat::LParam lParam) {
  return plat::DefWindowProc(window, plat::kWmSysCommand, command, lParam);
}

void UpdateCursor(int) {}
plat::LResult OnQueryNewPalette(plat::Hwnd) { return 0; }
void OnPaletteChanged(plat::Hwnd, plat::Hwnd) {}

void EnterBestFullScreen(plat::Hwnd window) {
  NoteCall("MainWindow::EnterBestFullScreen()");
  svc::ShowNotInThisBuild(window, IDS_PART_FULL_SCREEN);
}

void SwitchToWindowed(plat::Hwnd) { NoteCall("MainWindow::SwitchToWindowed()"); }
void LoadPlacement(plat::Hwnd window) {
  NoteCall("MainWindow::LoadPlacement()");
  // No placement is stored yet: the window takes the top-left corner of the desktop,
  // which the host shows.
  plat::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     plat::kSwpNoSize | plat::kSwpNoZOrder | plat::kSwpNoActivate);
}
void SavePlacement(plat::Hwnd window) {
  NoteCall("MainWindow::SavePlacement()");
  // Until the screen modes land the program is always windowed with page flipping, and its
  // placement is where the window's picture (its client area) stands.
  plat::Rect frame{};
  plat::Rect client{};
  if (!window || !plat::GetWindowRect(window, &frame) || !plat::GetClientRect(window, &client))
    return;
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  const int frameWidth = origin.x - frame.left;
  const int aboveClient = origin.y - frame.top;
  gSettings.PutInt("Settings", "MainX", origin.x < frameWidth ? 2 * frameWidth : origin.x);
  gSettings.PutInt("Settings", "MainY", origin.y < aboveClient ? aboveClient : origin.y);
  gSettings.PutInt("Settings", "MainW", client.Width());
  gSettings.PutInt("Settings", "MainH", client.Height());
  gSettings.PutInt("Settings", "MainDD", 0);
  gSettings.PutString("Settings", "MainDDCheck", nullptr);
  gSettings.PutInt("Settings", "ScreenMode", 1);
}

}  // namespace MainWindow

// ---- Mouse cursor ----

plat::Hcursor GetProgramCursor(uint16_t id) {
  if (id == plat::kIdcArrow) id = 631;
  if (id == plat::kIdcWait) id = 741;
  // Loaded once per library: every load from a store makes a new cursor object.
  struct Entry {
    plat::Hinstance library;
    uint16_t id;
    plat::Hcursor cursor;
  };
  static std::vector<Entry> loaded;
  for (const Entry& e : loaded) {
    if (e.library == gApplication.resourceLibrary && e.id == id) return e.cursor;
  }
  plat::Hcursor cursor = plat::LoadCursor(gApplication.resourceLibrary, plat::MakeIntResource(id));
  if (cursor) loaded.push_back({gApplication.resourceLibrary, id, cursor});
  return cursor;
}

void SetMouseCursor(uint16_t id) {
  if (plat::Hcursor cursor = GetProgramCursor(id)) plat::SetCursor(cursor);
}

void MouseCursor::ShowWait() { SetMouseCursor(741); }
void MouseCursor::ShowArrow() { SetMouseCursor(631); }
void ShowMouseCursor() {}

// ---- Slew ----

namespace {
int gSlewActive = 0;
}

bool SlewControl::IsActive() { return gSlewActive != 0; }
void SlewControl::SetActive(int on) {
  gSlewActive = on ? 1 : 0;
  NoteCall("SlewControl::SetActive(%d)", gSlewActive);
}

// ---- Full-screen overlay ----

bool ScreenOverlay::IsActive() { return false; }
void ScreenOverlay::OnMouseMove(int, int) {}
void ScreenOverlay::OnLButtonDown(int, int) {}
void ScreenOverlay::OnLButtonUp(int, int) {}
void ScreenOverlay::OnRButtonDown(int, int) {}
void ScreenOverlay::OnRButtonUp(int, int) {}
bool ScreenOverlay::OnKey(uint32_t, int) { return false; }
bool ScreenOverlay::OnSysKey(uint32_t, int, int16_t, uint16_t) { return false; }
