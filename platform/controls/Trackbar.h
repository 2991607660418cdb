// The trackbar ("msctls_trackbar32"): a thumb over a range, moved by the mouse, the arrows
// and the page keys; every move is reported to the parent as WM_HSCROLL (WM_VSCROLL when
// vertical) with a TB_ code, the position and the control as lParam.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

constexpr uint32_t kTbmGetPos = kWmUser + 0;
constexpr uint32_t kTbmGetRangeMin = kWmUser + 1;
constexpr uint32_t kTbmGetRangeMax = kWmUser + 2;
constexpr uint32_t kTbmGetTic = kWmUser + 3;
constexpr uint32_t kTbmSetTic = kWmUser + 4;
constexpr uint32_t kTbmSetPos = kWmUser + 5;
constexpr uint32_t kTbmSetRange = kWmUser + 6;
constexpr uint32_t kTbmSetRangeMin = kWmUser + 7;
constexpr uint32_t kTbmSetRangeMax = kWmUser + 8;
constexpr uint32_t kTbmClearTics = kWmUser + 9;
constexpr uint32_t kTbmGetNumTics = kWmUser + 16;
constexpr uint32_t kTbmSetTicFreq = kWmUser + 20;
constexpr uint32_t kTbmSetPageSize = kWmUser + 21;
constexpr uint32_t kTbmGetPageSize = kWmUser + 22;
constexpr uint32_t kTbmSetLineSize = kWmUser + 23;
constexpr uint32_t kTbmGetLineSize = kWmUser + 24;
constexpr uint32_t kTbmGetThumbRect = kWmUser + 25;
constexpr uint32_t kTbmGetChannelRect = kWmUser + 26;

constexpr uint32_t kTbsAutoTicks = 0x0001;
constexpr uint32_t kTbsVert = 0x0002;
constexpr uint32_t kTbsHorz = 0x0000;
constexpr uint32_t kTbsTop = 0x0004;
constexpr uint32_t kTbsBottom = 0x0000;
constexpr uint32_t kTbsLeft = 0x0004;
constexpr uint32_t kTbsRight = 0x0000;
constexpr uint32_t kTbsBoth = 0x0008;
constexpr uint32_t kTbsNoTicks = 0x0010;
constexpr uint32_t kTbsEnableSelRange = 0x0020;
constexpr uint32_t kTbsFixedLength = 0x0040;
constexpr uint32_t kTbsNoThumb = 0x0080;

// The request codes in the low word of the scroll messages.
constexpr uint16_t kTbLineUp = 0;
constexpr uint16_t kTbLineDown = 1;
constexpr uint16_t kTbPageUp = 2;
constexpr uint16_t kTbPageDown = 3;
constexpr uint16_t kTbThumbPosition = 4;
constexpr uint16_t kTbThumbTrack = 5;
constexpr uint16_t kTbTop = 6;
constexpr uint16_t kTbBottom = 7;
constexpr uint16_t kTbEndTrack = 8;

}  // namespace plat
