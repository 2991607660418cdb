#include "app/services/GraphicsServices.h"

#include "app/services/ServiceLog.h"

namespace svc {

namespace {
plat::Hwnd gDisplayWindow = nullptr;
int gDisplayMode = 0;
}  // namespace

void SetDisplayWindow(plat::Hwnd window, plat::Hwnd second, int bufferCount, int memoryBuffer) {
  (void)second;
  gDisplayWindow = window;
  NoteCall("SetDisplayWindow(%d, %d)", bufferCount, memoryBuffer);
}

void SetDisplayMode(int width, int height, int depth) { NoteCall("SetDisplayMode(%d, %d, %d)", width, height, depth); }

bool SwitchDisplay(int code, int flag) {
  NoteCall("SwitchDisplay(%d, %d)", code, flag);
  if (code == kDisplayOff) {
    gDisplayMode = 0;
    return true;
  }
  if (code == kDisplayWindowed && gDisplayWindow) {
    gDisplayMode = code;
    return true;
  }
  return false;  // the full-screen back-ends are not in this build
}

int GetDisplayMode() { return gDisplayMode; }

namespace SpanList {
void Init(int count) { NoteCall("SpanList::Init(%d)", count); }
void Free() { NoteCall("SpanList::Free()"); }
}  // namespace SpanList

bool IsGlideOpen() { return false; }
void ShutdownGlide() { NoteCall("ShutdownGlide()"); }
bool IsCurrentSurfaceGlide() { return false; }
void ReleaseGlideDisplay() { NoteCall("FXSurface::ReleaseDisplay()"); }

}  // namespace svc
