// What the shell uses of the graphics subsystem's display switching: the display
// back-ends, the span records of the software rasteriser and Glide's shutdown.
#pragma once

#include <cstdint>

#include "graphics/GFXDisplay.h"  // the display codes
#include "platform/base/WinTypes.h"

namespace svc {

void SetDisplayWindow(plat::Hwnd window, plat::Hwnd second, int bufferCount, int memoryBuffer);
void SetDisplayMode(int width, int height, int depth);
// True when the back-end of code (kDisplayWindowed, kDisplayNone, ...) is up. Switching to
// the windowed back-end needs a display window. flag is passed on as it is (see
// ::SwitchDisplay).
bool SwitchDisplay(int code, int flag);
// The code of the current back-end; kDisplayNone before any was switched on.
int GetDisplayMode();

namespace SpanList {
void Init(int count);
void Free();
}  // namespace SpanList

bool IsGlideOpen();
void ShutdownGlide();
// The current surface is the Glide one (kind 32); hands its display back when it is.
bool IsCurrentSurfaceGlide();
void ReleaseGlideDisplay();

}  // namespace svc
