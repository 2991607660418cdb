// The standard button control ("Button"): push and default push buttons, check boxes,
// three-state boxes, radio buttons, group boxes and owner-drawn buttons, with the
// messages and notifications the system's code and the skinning hooks rely on.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

constexpr const char* kButtonClass = "Button";

// Types (the low four bits of the style) and the style bits.
constexpr uint32_t kBsPushButton = 0x0000;
constexpr uint32_t kBsDefPushButton = 0x0001;
constexpr uint32_t kBsCheckBox = 0x0002;
constexpr uint32_t kBsAutoCheckBox = 0x0003;
constexpr uint32_t kBsRadioButton = 0x0004;
constexpr uint32_t kBs3State = 0x0005;
constexpr uint32_t kBsAuto3State = 0x0006;
constexpr uint32_t kBsGroupBox = 0x0007;
constexpr uint32_t kBsUserButton = 0x0008;
constexpr uint32_t kBsAutoRadioButton = 0x0009;
constexpr uint32_t kBsOwnerDraw = 0x000B;
constexpr uint32_t kBsTypeMask = 0x000F;
constexpr uint32_t kBsLeftText = 0x0020;
constexpr uint32_t kBsIcon = 0x0040;
constexpr uint32_t kBsBitmap = 0x0080;
constexpr uint32_t kBsLeft = 0x0100;
constexpr uint32_t kBsRight = 0x0200;
constexpr uint32_t kBsCenter = 0x0300;
constexpr uint32_t kBsTop = 0x0400;
constexpr uint32_t kBsBottom = 0x0800;
constexpr uint32_t kBsVCenter = 0x0C00;
constexpr uint32_t kBsPushLike = 0x1000;
constexpr uint32_t kBsMultiLine = 0x2000;
constexpr uint32_t kBsNotify = 0x4000;
constexpr uint32_t kBsFlat = 0x8000;

// Messages.
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kBmSetCheck = 0x00F1;
constexpr uint32_t kBmGetState = 0x00F2;
constexpr uint32_t kBmSetState = 0x00F3;
constexpr uint32_t kBmSetStyle = 0x00F4;
constexpr uint32_t kBmClick = 0x00F5;
constexpr uint32_t kBmGetImage = 0x00F6;
constexpr uint32_t kBmSetImage = 0x00F7;

// Check and state values.
constexpr uint32_t kBstUnchecked = 0x0000;
constexpr uint32_t kBstChecked = 0x0001;
constexpr uint32_t kBstIndeterminate = 0x0002;
constexpr uint32_t kBstPushed = 0x0004;
constexpr uint32_t kBstFocus = 0x0008;

// Notifications (WM_COMMAND's high word). The double click and the focus notices need
// BS_NOTIFY.
constexpr uint16_t kBnClicked = 0;
constexpr uint16_t kBnPaint = 1;
constexpr uint16_t kBnHilite = 2;
constexpr uint16_t kBnUnhilite = 3;
constexpr uint16_t kBnDisable = 4;
constexpr uint16_t kBnDoubleClicked = 5;
constexpr uint16_t kBnSetFocus = 6;
constexpr uint16_t kBnKillFocus = 7;

}  // namespace plat
