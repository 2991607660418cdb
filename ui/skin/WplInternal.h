// The skinning library's shared state and helpers between its source files.
#pragma once

#include <cstdint>

#include "platform/base/Metrics.h"
#include "platform/window/Window.h"
#include "ui/skin/Wpl.h"

namespace wplint {

struct State {
  WplOptions options;
  bool enabled = false;
  plat::Hhook hook = nullptr;
  uint64_t thread = 0;
  int screenDpi = plat::kScreenDpi;
  plat::Hbrush tooltipBrush = nullptr;
  bool atomsAdded = false;
};
State& S();

// Window properties.
constexpr const char* kPropWpl = "WPL";
constexpr const char* kPropBorder = "WPL_BORDER";
constexpr const char* kPropExtra = "WPL_EXTRA";
constexpr const char* kPropImage = "IMAGE";
constexpr const char* kPropCheck = "CHECK";
constexpr const char* kPropStyle = "STYLE";
constexpr const char* kPropFixedFont = "FixedupFont";
constexpr const char* kPropMenuWasUp = "MENUWASUP";

// Replaces the window procedure, keeping the old one in the property; true when the
// window already had it or the replacement was made.
bool SetProc(plat::Hwnd window, const char* property, plat::WndProc proc);
// Puts the stored procedure back and removes the property (WM_NCDESTROY).
void RestoreProc(plat::Hwnd window, const char* property);
plat::LResult CallStored(const char* property, plat::Hwnd window, uint32_t message,
                         plat::WParam wParam, plat::LParam lParam);

bool SameText(const char* a, const char* b);  // without regard to case
// The window's class name compared without regard to case.
bool ClassIs(plat::Hwnd window, const char* name);
bool IsDialogClass(plat::Hwnd window);
// A device context for the screen with the drawing palette in it.
void SelectDrawingPalette(plat::Hdc dc);
// The window rectangle of a window in its own window coordinates.
plat::Rect ToWindowCoords(plat::Hwnd window, const plat::Rect& screen);

// Tooltip plumbing the core needs.
void DestroyTooltipClass();

}  // namespace wplint
