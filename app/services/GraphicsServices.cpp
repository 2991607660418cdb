#include "app/services/GraphicsServices.h"

#include "app/World.h"
#include "app/services/CockpitServices.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXSurface.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/raster/SpanList.h"
#include "platform/backend/Headless.h"

namespace svc {

void SetDisplayWindow(plat::Hwnd window, plat::Hwnd second, int bufferCount, int memoryBuffer) {
  // Every surface class draws through the software table; it must be in place before the
  // first display is built, and installing it again is harmless.
  InstallSoftwareDrawTables();
  InstallGlideDisplayBackEnd();
  ::SetDisplayWindow(window, second, bufferCount, memoryBuffer != 0);
  // The new display's pages hold no panel yet: it is drawn again, as after the menu bar.
  plat::headless::SetDisplaySwitchHandler([](int code) {
    if (!SwitchDisplay(code, 1)) return false;
    Cockpit().ResetFlags();
    gWorld.ClearPanelDrawn();
    return true;
  });
}

void SetDisplayMode(int width, int height, int depth) { ::SetDisplayMode(width, height, depth); }

bool SwitchDisplay(int code, int flag) {
  return ::SwitchDisplay(code, flag) && gDisplay.GetMode() == code;
}

int GetDisplayMode() { return gDisplay.GetMode(); }

namespace SpanList {
void Init(int count) { GetSpanList()->Init(count); }
void Free() { GetSpanList()->Free(); }
}  // namespace SpanList

bool IsGlideOpen() { return ::IsGlideOpen() || gDisplay.GetGlideSurface() != nullptr; }
// The Glide surface the display kept goes with Glide.
void ShutdownGlide() {
  ReleaseGlideSurface();
  ::ShutdownGlide();
}
bool IsCurrentSurfaceGlide() {
  return gDisplay.GetMode() == kDisplayGlide && gDisplay.GetGlideSurface() != nullptr;
}
void ReleaseGlideDisplay() {
  if (FXSurface* glide = FXSurface::From(gDisplay.GetGlideSurface()))
    glide->DeactivateGlideOutput();
}

}  // namespace svc
