#include "platform/display/Exclusive.h"

#include "platform/backend/Host.h"
#include "platform/window/WindowImpl.h"

namespace plat::display {

namespace {
bool gActive = false;
bool gFullScreenBefore = false;

// Runs in the window system's place whenever it would present the desktop.
void ShowExclusiveInstead() { PresentPendingFront(); }
}  // namespace

void BeginExclusive() {
  win::EnsureStarted();
  win::State& s = win::S();
  // The host opens with the first visible top-level window; give it the chance first.
  if (!s.hostOpen) PresentDesktop();
  gFullScreenBefore = IsHostFullScreen();
  s.hostOwner = ShowExclusiveInstead;
  if (s.hostOpen) GetHost()->SetFullScreen(true);
  gActive = true;
}

void PresentExclusive(const ExclusiveFrame& frame) {
  if (!gActive || !win::S().hostOpen || !frame.pixels) return;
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
  win::State& s = win::S();
  s.hostOwner = nullptr;
  if (s.hostOpen) GetHost()->SetFullScreen(gFullScreenBefore);
  PresentDesktop();
}

}  // namespace plat::display
