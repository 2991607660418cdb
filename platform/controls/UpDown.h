// The up-down control ("msctls_updown32"): two arrow buttons that step a position within a
// range. Each step asks the parent first (UDN_DELTAPOS through WM_NOTIFY, which may refuse
// it), then moves, writes the position into a buddy window when asked to and reports
// WM_VSCROLL (WM_HSCROLL when horizontal) to the parent.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

constexpr uint32_t kUdmSetRange = kWmUser + 101;
constexpr uint32_t kUdmGetRange = kWmUser + 102;
constexpr uint32_t kUdmSetPos = kWmUser + 103;
constexpr uint32_t kUdmGetPos = kWmUser + 104;
constexpr uint32_t kUdmSetBuddy = kWmUser + 105;
constexpr uint32_t kUdmGetBuddy = kWmUser + 106;
constexpr uint32_t kUdmSetBase = kWmUser + 109;
constexpr uint32_t kUdmGetBase = kWmUser + 110;
constexpr uint32_t kUdmSetRange32 = kWmUser + 111;
constexpr uint32_t kUdmGetRange32 = kWmUser + 112;
constexpr uint32_t kUdmSetPos32 = kWmUser + 113;
constexpr uint32_t kUdmGetPos32 = kWmUser + 114;

constexpr uint32_t kUdsWrap = 0x0001;
constexpr uint32_t kUdsSetBuddyInt = 0x0002;
constexpr uint32_t kUdsAlignRight = 0x0004;
constexpr uint32_t kUdsAlignLeft = 0x0008;
constexpr uint32_t kUdsAutoBuddy = 0x0010;
constexpr uint32_t kUdsArrowKeys = 0x0020;
constexpr uint32_t kUdsHorz = 0x0040;
constexpr uint32_t kUdsNoThousands = 0x0080;

constexpr uint32_t kUdnDeltaPos = 0u - 722u;

struct NmUpDown {
  NmHdr hdr;
  int iPos = 0;
  int iDelta = 0;
};

}  // namespace plat
