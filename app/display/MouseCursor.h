// The one cursor through which every part shows, hides and shapes the mouse cursor: the
// window system's cursor and, in the Glide mode, the overlay's bitmap cursor, with the time
// it was last shown for the idle-hiding rules.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class MouseCursor {
 public:
  static void ShowWait();   // cursor 741
  static void ShowArrow();  // cursor 631
  // The clock value when the cursor was last shown, 0 while it is hidden; it counts as shown
  // from the start.
  static uint32_t GetShownTime();
  // Back to the start-up state (tests).
  static void Reset();
};

void ShowMouseCursor();
void HideMouseCursor();
// Sets the handle as the window system's cursor and shows the cursor.
void ShowCursorHandle(plat::Hcursor cursor);
// The system's cursor of the id, else the program's (32512 and 32514 stand for 631 and
// 741); made the window system's cursor when one was found. The previous cursor, or null.
plat::Hcursor SetWindowsCursor(uint32_t id);
// Both cursors by id (its low 16 bits).
void SetMouseCursor(uint32_t id);
// The program's cursor of that id from the resource library, loaded once; null when the
// library has none.
plat::Hcursor GetProgramCursor(uint16_t id);
