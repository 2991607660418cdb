// What the shell uses of the graphics subsystem's display switching: the display
// back-ends, the span records of the software rasteriser and Glide's shutdown.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace svc {

// Display back-end codes as SwitchDisplay takes them.
constexpr int kDisplayWindowed = 1;
constexpr int kDisplayOff = 5;

void SetDisplayWindow(plat::Hwnd window, plat::Hwnd second, int bufferCount, int memoryBuffer);
void SetDisplayMode(int width, int height, int depth);
// True when the back-end is up. Switching to the windowed back-end needs a display window.
bool SwitchDisplay(int code, int flag);
// The code of the current back-end; 5 (none) before any was switched on.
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
