// The main window's placement, layout and painting: the saved placement in [Settings], the
// window rectangle for each screen mode around a client area of at least 640 by 480, the copy
// of the current surface into the client area, the palettes selected into the program's
// windows, and the Windows menu bar revealed over the DirectDraw picture when the mouse rests
// at the top of the screen. The state is the screen modes' (ScreenModes.h).
#pragma once

#include <cstdint>
#include <string>

#include "app/display/ScreenModes.h"
#include "platform/base/WinTypes.h"

namespace MainWindow {

// The creation handler: pool sizes, span records, the first (windowed) display and the
// 250 ms timer; 1 when creation may go on.
int OnCreate(plat::Hwnd window);
// Reads and fits the placement, records the window and switches to the pending mode; the
// switch's result.
bool LoadPlacement(plat::Hwnd window);
// Writes the placement and the mode at close and forgets the window.
void SavePlacement();
// Fits the windowed rectangle and computes the window rectangle into out; with no out the
// window is moved there.
void Layout(plat::Hwnd window, WindowRect* out = nullptr);
// The non-client height above the client area: caption, menu and the extra menu lines.
int32_t NonClientHeight();

void OnPaint(plat::Hwnd window);
plat::LResult OnWindowPosChanging(plat::Hwnd window, plat::LParam windowPos);
void OnGetMinMaxInfo(plat::Hwnd window, plat::LParam minMaxInfo);
plat::LResult OnQueryNewPalette(plat::Hwnd window);
void OnPaletteChanged(plat::Hwnd window, plat::Hwnd changer);
// Once per idle step with 0; 1 or more hides a revealed menu at once, below 0 reveals it.
void UpdateCursor(int force);
void FixSkinPalette();
const std::string& LoadHelpTitle();

}  // namespace MainWindow
