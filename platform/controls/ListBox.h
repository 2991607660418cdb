// List boxes and combo boxes: the "ListBox" class, the "ComboBox" class with its
// "ComboLBox" pop-up list, their messages, styles and notification codes. Class names
// match without regard to case.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"
#include "platform/window/Window.h"

namespace plat {

// Registers "ListBox", "ComboLBox" and "ComboBox" (once; later calls do nothing).
void RegisterListControls();

constexpr const char* kListBoxClass = "ListBox";
constexpr const char* kComboBoxClass = "ComboBox";
constexpr const char* kComboLBoxClass = "ComboLBox";

// What WM_DELETEITEM carries when an owner-drawn list or combo box lets go of an item.
struct DeleteItemStruct {
  // The field order is that of the Win32 DELETEITEMSTRUCT. A handler gets a pointer to it in
  // lParam and reads it through a cast, so moving or resizing a field would shift everything read
  // after it.
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  Hwnd hwndItem = nullptr;
  uintptr_t itemData = 0;
};

// ---- List box ----
constexpr uint32_t kLbAddString = 0x0180;
// The values are the Win32 message numbers, gaps such as 0x018D included. Closing a gap would
// change what a sender's raw number means.
constexpr uint32_t kLbInsertString = 0x0181;
constexpr uint32_t kLbDeleteString = 0x0182;
constexpr uint32_t kLbSelItemRangeEx = 0x0183;
constexpr uint32_t kLbResetContent = 0x0184;
constexpr uint32_t kLbSetSel = 0x0185;
constexpr uint32_t kLbSetCurSel = 0x0186;
constexpr uint32_t kLbGetSel = 0x0187;
constexpr uint32_t kLbGetCurSel = 0x0188;
constexpr uint32_t kLbGetText = 0x0189;
constexpr uint32_t kLbGetTextLen = 0x018A;
constexpr uint32_t kLbGetCount = 0x018B;
constexpr uint32_t kLbSelectString = 0x018C;
constexpr uint32_t kLbGetTopIndex = 0x018E;
constexpr uint32_t kLbFindString = 0x018F;
constexpr uint32_t kLbGetSelCount = 0x0190;
constexpr uint32_t kLbGetSelItems = 0x0191;
constexpr uint32_t kLbSetTabStops = 0x0192;
constexpr uint32_t kLbSetTopIndex = 0x0197;
constexpr uint32_t kLbGetItemRect = 0x0198;
constexpr uint32_t kLbGetItemData = 0x0199;
constexpr uint32_t kLbSetItemData = 0x019A;
constexpr uint32_t kLbSelItemRange = 0x019B;
constexpr uint32_t kLbSetAnchorIndex = 0x019C;
constexpr uint32_t kLbGetAnchorIndex = 0x019D;
constexpr uint32_t kLbSetCaretIndex = 0x019E;
constexpr uint32_t kLbGetCaretIndex = 0x019F;
constexpr uint32_t kLbSetItemHeight = 0x01A0;
constexpr uint32_t kLbGetItemHeight = 0x01A1;
constexpr uint32_t kLbFindStringExact = 0x01A2;
constexpr uint32_t kLbItemFromPoint = 0x01A9;

constexpr LResult kLbOkay = 0;
// The first index, 0, is the same number as kLbOkay, so a caller tells failure from the first item
// by comparing with -1, not by testing for zero.
constexpr LResult kLbErr = -1;
constexpr LResult kLbErrSpace = -2;

// Notification codes travel in the unsigned high word of WM_COMMAND's wParam, so -2 becomes 0xFFFE
// (65534) here. Comparing a received code with kLbErrSpace, which stays -2, would not match.
constexpr uint16_t kLbnErrSpace = static_cast<uint16_t>(-2);
constexpr uint16_t kLbnSelChange = 1;
constexpr uint16_t kLbnDblClk = 2;
constexpr uint16_t kLbnSelCancel = 3;
constexpr uint16_t kLbnSetFocus = 4;
constexpr uint16_t kLbnKillFocus = 5;

// Each list box style is a single bit in the low half of the window style, so styles combine with
// OR and are tested with AND.
constexpr uint32_t kLbsNotify = 0x0001;
constexpr uint32_t kLbsSort = 0x0002;
constexpr uint32_t kLbsNoRedraw = 0x0004;
constexpr uint32_t kLbsMultipleSel = 0x0008;
constexpr uint32_t kLbsOwnerDrawFixed = 0x0010;
constexpr uint32_t kLbsOwnerDrawVariable = 0x0020;
constexpr uint32_t kLbsHasStrings = 0x0040;
constexpr uint32_t kLbsUseTabStops = 0x0080;
constexpr uint32_t kLbsNoIntegralHeight = 0x0100;
constexpr uint32_t kLbsMultiColumn = 0x0200;
constexpr uint32_t kLbsWantKeyboardInput = 0x0400;
constexpr uint32_t kLbsExtendedSel = 0x0800;
constexpr uint32_t kLbsDisableNoScroll = 0x1000;
constexpr uint32_t kLbsNoData = 0x2000;
constexpr uint32_t kLbsNoSel = 0x4000;

// ---- Combo box ----
constexpr uint32_t kCbGetEditSel = 0x0140;
constexpr uint32_t kCbLimitText = 0x0141;
constexpr uint32_t kCbSetEditSel = 0x0142;
// No fixed offset leads from a combo box message to its list box counterpart: AddString differs by
// 0x3D (0x0180 - 0x0143), GetCount by 0x45 (0x018B - 0x0146). Translation has to go message by
// message.
constexpr uint32_t kCbAddString = 0x0143;
constexpr uint32_t kCbDeleteString = 0x0144;
constexpr uint32_t kCbGetCount = 0x0146;
constexpr uint32_t kCbGetCurSel = 0x0147;
constexpr uint32_t kCbGetLbText = 0x0148;
constexpr uint32_t kCbGetLbTextLen = 0x0149;
constexpr uint32_t kCbInsertString = 0x014A;
constexpr uint32_t kCbResetContent = 0x014B;
constexpr uint32_t kCbFindString = 0x014C;
constexpr uint32_t kCbSelectString = 0x014D;
constexpr uint32_t kCbSetCurSel = 0x014E;
constexpr uint32_t kCbShowDropDown = 0x014F;
constexpr uint32_t kCbGetItemData = 0x0150;
constexpr uint32_t kCbSetItemData = 0x0151;
constexpr uint32_t kCbGetDroppedControlRect = 0x0152;
constexpr uint32_t kCbSetItemHeight = 0x0153;
constexpr uint32_t kCbGetItemHeight = 0x0154;
constexpr uint32_t kCbGetDroppedState = 0x0157;
constexpr uint32_t kCbFindStringExact = 0x0158;

constexpr LResult kCbOkay = 0;
constexpr LResult kCbErr = -1;
constexpr LResult kCbErrSpace = -2;

constexpr uint16_t kCbnSelChange = 1;
constexpr uint16_t kCbnDblClk = 2;
// Code 3 means a gained focus here but a cancelled selection when a list box sends it, so a list's
// code cannot be passed on by number.
constexpr uint16_t kCbnSetFocus = 3;
constexpr uint16_t kCbnKillFocus = 4;
constexpr uint16_t kCbnEditChange = 5;
constexpr uint16_t kCbnEditUpdate = 6;
constexpr uint16_t kCbnDropDown = 7;
constexpr uint16_t kCbnCloseUp = 8;
constexpr uint16_t kCbnSelEndOk = 9;
constexpr uint16_t kCbnSelEndCancel = 10;

constexpr uint32_t kCbsSimple = 0x0001;
constexpr uint32_t kCbsDropDown = 0x0002;
// This is 1 | 2, not a bit of its own. The kind has to be masked with 3 and compared, because an
// AND with kCbsDropDown is nonzero for a drop-down list too.
constexpr uint32_t kCbsDropDownList = 0x0003;
constexpr uint32_t kCbsOwnerDrawFixed = 0x0010;
constexpr uint32_t kCbsOwnerDrawVariable = 0x0020;
constexpr uint32_t kCbsAutoHScroll = 0x0040;
// The bits differ from the list box styles: 0x0100 sorts here but is kLbsNoIntegralHeight there,
// so styles handed to a list need translating.
constexpr uint32_t kCbsSort = 0x0100;
constexpr uint32_t kCbsHasStrings = 0x0200;
constexpr uint32_t kCbsNoIntegralHeight = 0x0400;
constexpr uint32_t kCbsDisableNoScroll = 0x0800;

// The id of a combo box's edit field and of its list, as the system gives them.
constexpr int kComboEditId = 1001;
constexpr int kComboListId = 1000;

}  // namespace plat
