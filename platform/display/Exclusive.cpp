#include "platform/display/Exclusive.h"

#include "platform/backend/Host.h"
#include "platform/window/WindowInternal.h"

namespace plat::display {

namespace {
bool gActive = false;
bool gFullScreenBefore = false;

// Runs in the window system's place whenever it would present the desktop.
void ShowExclusiveInstead() { PresentPendingFront(); }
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
}

void EndExclusive() {
  if (!gActive) return;
  gActive = false;
  win::SetHostPresenter(nullptr);
  if (win::HostOpen()) GetHost()->SetFullScreen(gFullScreenBefore);
  PresentDesktop();
}

}  // namespace plat::display
