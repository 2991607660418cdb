// The tab control ("SysTabControl32"): a row of tabs across the top of a page, one of them
// selected. A click selects the tab under the pointer, asking the parent first
// (TCN_SELCHANGING, non-zero refuses) and telling it after (TCN_SELCHANGE); TCM_SETCURSEL
// selects without asking. With TCS_OWNERDRAWFIXED the parent draws each tab (WM_DRAWITEM of
// type ODT_TAB) at the fixed tab size.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

constexpr const char* kTabControlClass = "SysTabControl32";

constexpr uint32_t kOdtTab = 101;

constexpr uint32_t kTcsRaggedRight = 0x0800;
constexpr uint32_t kTcsFixedWidth = 0x0400;
constexpr uint32_t kTcsOwnerDrawFixed = 0x2000;

constexpr uint32_t kTcmFirst = 0x1300;
constexpr uint32_t kTcmGetItemCount = kTcmFirst + 4;
constexpr uint32_t kTcmGetItem = kTcmFirst + 5;
constexpr uint32_t kTcmSetItem = kTcmFirst + 6;
constexpr uint32_t kTcmInsertItem = kTcmFirst + 7;
constexpr uint32_t kTcmDeleteItem = kTcmFirst + 8;
constexpr uint32_t kTcmDeleteAllItems = kTcmFirst + 9;
constexpr uint32_t kTcmGetItemRect = kTcmFirst + 10;  // lParam: Rect*
constexpr uint32_t kTcmGetCurSel = kTcmFirst + 11;
constexpr uint32_t kTcmSetCurSel = kTcmFirst + 12;    // answers the previous selection
constexpr uint32_t kTcmHitTest = kTcmFirst + 13;      // lParam: TcHitTestInfo*
constexpr uint32_t kTcmAdjustRect = kTcmFirst + 40;   // wParam true: page to window
constexpr uint32_t kTcmSetItemSize = kTcmFirst + 41;  // lParam: width | height << 16
constexpr uint32_t kTcmGetCurFocus = kTcmFirst + 47;
constexpr uint32_t kTcmSetCurFocus = kTcmFirst + 48;

constexpr uint32_t kTcifText = 0x0001;
constexpr uint32_t kTcifImage = 0x0002;
constexpr uint32_t kTcifParam = 0x0008;

constexpr uint32_t kTcnSelChange = 0u - 551u;
constexpr uint32_t kTcnSelChanging = 0u - 552u;

struct TcItem {
  uint32_t mask = 0;
  uint32_t dwState = 0;
  uint32_t dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LParam lParam = 0;
};

constexpr uint32_t kTchtNowhere = 0x0001;
constexpr uint32_t kTchtOnItem = 0x0006;
struct TcHitTestInfo {
  Point pt;
  uint32_t flags = 0;
};

}  // namespace plat
