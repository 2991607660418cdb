#include "platform/display/Exclusive.h"

#include "platform/backend/Host.h"
#include "platform/display/DisplayDriver.h"
#include "platform/window/WindowInternal.h"

namespace plat::display {

namespace {
bool gActive = false;
bool gFullScreenBefore = false;
// The desktop's count when the display last showed a frame of its own, and when the
// desktop was last shown over the display.
uint64_t gFrameGeneration = 0;
uint64_t gDesktopShownGeneration = 0;

// Runs in the window system's place whenever it would present the desktop. While the memory
// GDI draws into is the one shown, what the windows drew is on the screen, as the window
// system's drawing would be in that memory; any other page shows the display's own frame.
void ShowExclusiveInstead() {
  const uint64_t now = win::DesktopGeneration();
  if (IsGdiSurfaceShown() && now != gFrameGeneration) {
    if (now != gDesktopShownGeneration) win::PresentComposedDesktop();
    gDesktopShownGeneration = now;
    return;
  }
  PresentPendingFront();
}
}  // namespace

void BeginExclusive() {
  win::EnsureStarted();
  // The host opens with the first visible top-level window; give it the chance first.
  if (!win::HostOpen()) PresentDesktop();
  gFullScreenBefore = IsHostFullScreen();
  win::SetHostPresenter(ShowExclusiveInstead);
  if (win::HostOpen()) GetHost()->SetFullScreen(true);
  gActive = true;
}

void PresentExclusive(const ExclusiveFrame& frame) {
  if (!gActive || !win::HostOpen() || !frame.pixels) return;
  HostFrame out;
  out.width = frame.width;
  out.height = frame.height;
  out.bpp = frame.bpp;
  out.rgb565 = frame.rgb565;
  out.pitch = frame.pitch;
  out.pixels = frame.pixels;
  out.colors = frame.colors;
  GetHost()->Present(out);
  win::SetHostShowsMainClient(frame.clientArea);
  gFrameGeneration = win::DesktopGeneration();
  gDesktopShownGeneration = 0;
}

void EndExclusive() {
  if (!gActive) return;
  gActive = false;
  win::SetHostPresenter(nullptr);
  win::SetHostShowsMainClient(false);
  if (win::HostOpen()) GetHost()->SetFullScreen(gFullScreenBefore);
  PresentDesktop();
}

}  // namespace plat::display
