#include "app/services/GraphicsServices.h"

#include "graphics/GFXDisplay.h"
#include "graphics/GFXSurface.h"
#include "graphics/raster/SpanList.h"

namespace svc {

void SetDisplayWindow(plat::Hwnd window, plat::Hwnd second, int bufferCount, int memoryBuffer) {
  // Every surface class draws through the software table; it must be in place before the
  // first display is built, and installing it again is harmless.
  InstallSoftwareDrawTables();
  ::SetDisplayWindow(window, second, bufferCount, memoryBuffer != 0);
}

void SetDisplayMode(int width, int height, int depth) { ::SetDisplayMode(width, height, depth); }

bool SwitchDisplay(int code, int flag) {
  return ::SwitchDisplay(code, flag) && gDisplayMode == code;
}

int GetDisplayMode() { return gDisplayMode; }

namespace SpanList {
void Init(int count) { GetSpanList()->Init(count); }
void Free() { GetSpanList()->Free(); }
}  // namespace SpanList

// No Glide back-end is built into this program: its probe finds no board, so a Glide
// display is never open.
bool IsGlideOpen() { return gGlideSurface != nullptr; }
void ShutdownGlide() {}
bool IsCurrentSurfaceGlide() { return gDisplayMode == kDisplayGlide && gGlideSurface != nullptr; }
void ReleaseGlideDisplay() {}

}  // namespace svc
