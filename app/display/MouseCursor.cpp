/*
 * Moves the window system's cursor and the overlay's bitmap cursor together. gShownTime holds the
 * clock reading of the last change to shown, or 0 for hidden, and the show and hide functions
 * return early when the state already matches, so both cursors get one call per change. A shape is
 * looked up by id, first in the system and then in the program's resource library.
 */
#include "app/display/MouseCursor.h"

#include <vector>

#include "app/Application.h"
#include "app/display/ScreenOverlay.h"
#include "platform/kernel/System.h"
#include "platform/window/Icons.h"
#include "platform/window/Window.h"

namespace {
constexpr uint16_t kArrowCursor = 631;
constexpr uint16_t kWaitCursor = 741;
uint32_t gShownTime = 1;
}  // namespace

uint32_t MouseCursor::GetShownTime() { return gShownTime; }
void MouseCursor::Reset() { gShownTime = 1; }
void MouseCursor::ShowWait() { SetMouseCursor(kWaitCursor); }
void MouseCursor::ShowArrow() { SetMouseCursor(kArrowCursor); }

void ShowMouseCursor() {
  if (gShownTime != 0) return;
  // A clock reading of 0 would read as hidden.
  gShownTime = plat::TimeGetTime() | 1;
  plat::ShowCursor(true);
  ScreenOverlay::ShowCursor(true);
}

void HideMouseCursor() {
  if (gShownTime == 0) return;
  gShownTime = 0;
  plat::ShowCursor(false);
  ScreenOverlay::ShowCursor(false);
}

void ShowCursorHandle(plat::Hcursor cursor) {
  if (!cursor) return;
  plat::SetCursor(cursor);
  ShowMouseCursor();
}

plat::Hcursor GetProgramCursor(uint16_t id) {
  if (id == plat::kIdcArrow) id = kArrowCursor;
  if (id == plat::kIdcWait) id = kWaitCursor;
  // Loaded once per library: every load from a store makes a new cursor object.
  struct Entry {
    plat::Hinstance library;
    uint16_t id;
    plat::Hcursor cursor;
  };
  static std::vector<Entry> loaded;
  for (const Entry& e : loaded) {
    // The library is part of the key, so after a change of resource library the same id is loaded
    // anew instead of returning the old library's cursor.
    if (e.library == gApplication.resourceLibrary && e.id == id) return e.cursor;
  }
  plat::Hcursor cursor = plat::LoadCursor(gApplication.resourceLibrary, plat::MakeIntResource(id));
  // A failed load is not remembered, so the next request tries again.
  if (cursor) loaded.push_back({gApplication.resourceLibrary, id, cursor});
  return cursor;
}

plat::Hcursor SetWindowsCursor(uint32_t id) {
  auto shape = static_cast<uint16_t>(id);
  if (shape == plat::kIdcArrow) shape = kArrowCursor;
  if (shape == plat::kIdcWait) shape = kWaitCursor;
  // The ids are swapped before this lookup: 32512 asks the system for 631, then the program for
  // 631.
  plat::Hcursor cursor = plat::LoadCursor(nullptr, plat::MakeIntResource(shape));
  if (!cursor) cursor = GetProgramCursor(shape);
  return cursor ? plat::SetCursor(cursor) : nullptr;
}

void SetMouseCursor(uint32_t id) {
  ScreenOverlay::SetCursorBitmap(static_cast<uint16_t>(id));
  SetWindowsCursor(static_cast<uint16_t>(id));
}
