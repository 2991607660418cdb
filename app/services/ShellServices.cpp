/*
 * Supplies the program's mouse cursors from the current resource library and the idle answers of
 * the full-screen overlay. ShowWait and ShowArrow go through SetMouseCursor to GetProgramCursor,
 * which loads a cursor on first use and hands out the same handle afterwards. The overlay reports
 * itself inactive, ignores the mouse and takes no key.
 */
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

// ---- Mouse cursor ----

plat::Hcursor GetProgramCursor(uint16_t id) {
  // The two system ids are mapped before the lookup, so kIdcArrow and 631 share one cache entry,
  // as do kIdcWait and 741.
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
    // The library is part of the key: after a change of resource library the same id is loaded
    // again, and the earlier library's entries stay.
    if (e.library == gApplication.resourceLibrary && e.id == id) return e.cursor;
  }
  plat::Hcursor cursor = plat::LoadCursor(gApplication.resourceLibrary, plat::MakeIntResource(id));
  // A failed load is not kept, so the next request tries again.
  if (cursor) loaded.push_back({gApplication.resourceLibrary, id, cursor});
  return cursor;
}

void SetMouseCursor(uint16_t id) {
  // With no cursor to show, the current one stays.
  if (plat::Hcursor cursor = GetProgramCursor(id)) plat::SetCursor(cursor);
}

void MouseCursor::ShowWait() { SetMouseCursor(741); }
void MouseCursor::ShowArrow() { SetMouseCursor(631); }
void ShowMouseCursor() {}

// ---- Full-screen overlay ----

bool ScreenOverlay::IsActive() { return false; }
void ScreenOverlay::OnMouseMove(int, int) {}
void ScreenOverlay::OnLButtonDown(int, int) {}
void ScreenOverlay::OnLButtonUp(int, int) {}
void ScreenOverlay::OnRButtonDown(int, int) {}
void ScreenOverlay::OnRButtonUp(int, int) {}
bool ScreenOverlay::OnKey(uint32_t, int) { return false; }
bool ScreenOverlay::OnSysKey(uint32_t, int, int16_t, uint16_t) { return false; }
