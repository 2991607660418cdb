// The animation control ("SysAnimate32"): plays a silent clip in its client area through
// a media device of its own. ACM_OPEN opens a clip file by name (null closes it), ACM_PLAY
// plays frames (from in the low word and to in the high word of lParam, 0xFFFF the last;
// wParam the repeat count, -1 for ever), ACM_STOP stops. The parent hears WM_COMMAND with
// ACN_START and ACN_STOP.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

constexpr const char* kAnimateClass = "SysAnimate32";

constexpr uint32_t kAcsCenter = 0x0001;
constexpr uint32_t kAcsTransparent = 0x0002;
constexpr uint32_t kAcsAutoPlay = 0x0004;

constexpr uint32_t kAcmOpen = kWmUser + 100;  // lParam: the file name
constexpr uint32_t kAcmPlay = kWmUser + 101;
constexpr uint32_t kAcmStop = kWmUser + 102;
constexpr uint32_t kAcmOpenW = kWmUser + 103;  // the same; names are 8-bit here

constexpr uint16_t kAcnStart = 1;
constexpr uint16_t kAcnStop = 2;

}  // namespace plat
