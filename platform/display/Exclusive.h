// Between the exclusive display and the host: taking the host over from the desktop, showing
// one frame, giving the host back. Inside the display module.
#pragma once

#include <cstdint>

namespace plat::display {

struct ExclusiveFrame {
  int width = 0;
  int height = 0;
  int bpp = 8;  // 8 (with colors), 16, 32
  bool rgb565 = true;
  int pitch = 0;
  const void* pixels = nullptr;
  const uint32_t* colors = nullptr;  // 256 entries 0x00RRGGBB for 8-bit frames
  // The frame is the main window's client area (a Glide board's screen), not the screen (a
  // DirectDraw primary): the pointer over it is that area's.
  bool clientArea = false;
};

// The desktop stops being shown and the host goes full screen; the frame size is the mode's.
void BeginExclusive();
// Shows the frame; the host's present waits for its vertical blank where it has one.
void PresentExclusive(const ExclusiveFrame& frame);
// The host's full-screen state from before BeginExclusive comes back, and the desktop is
// shown again at once.
void EndExclusive();

// Inside DirectDraw: shows the primary again when something was written into it since it was
// last shown. Writes into the shown surface (an unlock, a blit, a device context given back,
// a palette change) wait for this, which runs when the window system would present the
// desktop; a flip shows its frame at once.
void PresentPendingFront();

}  // namespace plat::display
