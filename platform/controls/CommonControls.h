// The common controls beyond the list and combo boxes: trackbars, up-down controls, list
// views with their headers, tool bars and tool tips. InitCommonControls registers their
// classes; class names match without regard to case. Every control draws a plain look of
// its own and reports to its parent through WM_NOTIFY, WM_COMMAND and the scroll messages,
// so that a skin can subclass it the way it would on the original system.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat {

// ---- Registration ----
struct InitCommonControlsExRecord {
  uint32_t dwSize = sizeof(InitCommonControlsExRecord);
  uint32_t dwICC = 0;
};
constexpr uint32_t kIccListViewClasses = 0x00000001;  // list view, header
constexpr uint32_t kIccTreeViewClasses = 0x00000002;
constexpr uint32_t kIccBarClasses = 0x00000004;  // tool bar, trackbar, tool tips
constexpr uint32_t kIccTabClasses = 0x00000008;
constexpr uint32_t kIccUpDownClass = 0x00000010;
constexpr uint32_t kIccProgressClass = 0x00000020;
constexpr uint32_t kIccAnimateClass = 0x00000080;
constexpr uint32_t kIccWin95Classes = 0x000000FF;

// Registers every common control class this platform has (once; later calls do nothing).
void InitCommonControls();
// Registers the classes of the asked groups; false when a group asked for is one this
// platform does not have (progress bars), the others registered anyway.
bool InitCommonControlsEx(const InitCommonControlsExRecord* record);

constexpr const char* kTrackbarClass = "msctls_trackbar32";
constexpr const char* kUpDownClass = "msctls_updown32";
constexpr const char* kListViewClass = "SysListView32";
constexpr const char* kHeaderClass = "SysHeader32";
constexpr const char* kToolbarClass = "ToolbarWindow32";
constexpr const char* kTooltipsClass = "tooltips_class32";

// ---- Shared notification codes (NMHDR code words, as 32-bit values) ----
constexpr uint32_t kNmClick = 0u - 2u;
constexpr uint32_t kNmDblClk = 0u - 3u;
constexpr uint32_t kNmReturn = 0u - 4u;
constexpr uint32_t kNmSetFocus = 0u - 7u;
constexpr uint32_t kNmKillFocus = 0u - 8u;

// Scroll-bar request codes of WM_VSCROLL and WM_HSCROLL.
constexpr uint16_t kSbLineUp = 0;
constexpr uint16_t kSbLineDown = 1;
constexpr uint16_t kSbPageUp = 2;
constexpr uint16_t kSbPageDown = 3;
constexpr uint16_t kSbThumbPosition = 4;
constexpr uint16_t kSbThumbTrack = 5;
constexpr uint16_t kSbTop = 6;
constexpr uint16_t kSbBottom = 7;
constexpr uint16_t kSbEndScroll = 8;

// The scroll state of a window's frame bars. A control that draws its own bars answers for
// them; the range and the page of a bar that follows the control's contents are the
// control's own, so such a control takes only a new position.
constexpr int kSbHorz = 0;
constexpr int kSbVert = 1;
constexpr uint32_t kSifRange = 0x0001;
constexpr uint32_t kSifPage = 0x0002;
constexpr uint32_t kSifPos = 0x0004;
constexpr uint32_t kSifTrackPos = 0x0010;
constexpr uint32_t kSifAll = kSifRange | kSifPage | kSifPos | kSifTrackPos;
constexpr uint32_t kSbmSetScrollInfo = 0x00E9;  // wParam: the bar, lParam: ScrollInfo*
constexpr uint32_t kSbmGetScrollInfo = 0x00EA;

struct ScrollInfo {
  uint32_t cbSize = sizeof(ScrollInfo);
  uint32_t fMask = 0;
  int nMin = 0;
  int nMax = 0;
  uint32_t nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// False when the window keeps no such bar.
bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info);
// The bar's position after the change (0 when the window keeps no such bar).
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo* info, bool redraw);

// Common control styles (tool bars, headers).
constexpr uint32_t kCcsTop = 0x0001;
constexpr uint32_t kCcsNoMoveY = 0x0002;
constexpr uint32_t kCcsBottom = 0x0003;
constexpr uint32_t kCcsNoResize = 0x0004;
constexpr uint32_t kCcsNoParentAlign = 0x0008;
constexpr uint32_t kCcsAdjustable = 0x0020;
constexpr uint32_t kCcsNoDivider = 0x0040;

}  // namespace plat
