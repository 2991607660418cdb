// The standard edit control ("Edit"), single line: typing with a caret, selection by
// keys and mouse, a text limit and the notifications the dialogs clamp their values on.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

constexpr const char* kEditClass = "Edit";

// Styles.
constexpr uint32_t kEsLeft = 0x0000;
constexpr uint32_t kEsCenter = 0x0001;
constexpr uint32_t kEsRight = 0x0002;
constexpr uint32_t kEsMultiLine = 0x0004;
constexpr uint32_t kEsUpperCase = 0x0008;
constexpr uint32_t kEsLowerCase = 0x0010;
constexpr uint32_t kEsPassword = 0x0020;
constexpr uint32_t kEsAutoVScroll = 0x0040;
constexpr uint32_t kEsAutoHScroll = 0x0080;
constexpr uint32_t kEsNoHideSel = 0x0100;
constexpr uint32_t kEsReadOnly = 0x0800;
constexpr uint32_t kEsWantReturn = 0x1000;
constexpr uint32_t kEsNumber = 0x2000;

// Messages.
constexpr uint32_t kEmGetSel = 0x00B0;
constexpr uint32_t kEmSetSel = 0x00B1;
constexpr uint32_t kEmGetRect = 0x00B2;
constexpr uint32_t kEmGetModify = 0x00B8;
constexpr uint32_t kEmSetModify = 0x00B9;
constexpr uint32_t kEmGetLineCount = 0x00BA;
constexpr uint32_t kEmReplaceSel = 0x00C2;
constexpr uint32_t kEmLimitText = 0x00C5;
constexpr uint32_t kEmSetLimitText = kEmLimitText;
constexpr uint32_t kEmSetPasswordChar = 0x00CC;
constexpr uint32_t kEmSetReadOnly = 0x00CF;
constexpr uint32_t kEmGetPasswordChar = 0x00D2;
constexpr uint32_t kEmGetLimitText = 0x00D5;

// The limit of an edit that was never given one, and of EM_LIMITTEXT 0.
constexpr uint32_t kEditDefaultLimit = 30000;
constexpr uint32_t kEditMaxLimit = 0x7FFFFFFE;

// Notifications (WM_COMMAND's high word).
constexpr uint16_t kEnSetFocus = 0x0100;
constexpr uint16_t kEnKillFocus = 0x0200;
constexpr uint16_t kEnChange = 0x0300;
constexpr uint16_t kEnUpdate = 0x0400;
constexpr uint16_t kEnErrSpace = 0x0500;
constexpr uint16_t kEnMaxText = 0x0501;
constexpr uint16_t kEnHScroll = 0x0601;

}  // namespace plat
