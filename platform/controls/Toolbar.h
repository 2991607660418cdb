// The tool bar ("ToolbarWindow32") and its tool tips ("tooltips_class32"): a row of image
// buttons, push or check (toggle) buttons and separators, with images from bitmaps the
// program adds; a click delivers WM_COMMAND with the button's command id to the parent.
// With TBSTYLE_TOOLTIPS a pointer resting on a button asks the parent for its tip
// (TTN_NEEDTEXT through WM_NOTIFY) and shows it in a tool-tip window.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

constexpr uint32_t kTbEnableButton = kWmUser + 1;
constexpr uint32_t kTbCheckButton = kWmUser + 2;
constexpr uint32_t kTbPressButton = kWmUser + 3;
constexpr uint32_t kTbHideButton = kWmUser + 4;
constexpr uint32_t kTbIndeterminate = kWmUser + 5;
constexpr uint32_t kTbIsButtonEnabled = kWmUser + 9;
constexpr uint32_t kTbIsButtonChecked = kWmUser + 10;
constexpr uint32_t kTbIsButtonPressed = kWmUser + 11;
constexpr uint32_t kTbIsButtonHidden = kWmUser + 12;
constexpr uint32_t kTbSetState = kWmUser + 17;
constexpr uint32_t kTbGetState = kWmUser + 18;
constexpr uint32_t kTbAddBitmap = kWmUser + 19;
constexpr uint32_t kTbAddButtons = kWmUser + 20;
constexpr uint32_t kTbInsertButton = kWmUser + 21;
constexpr uint32_t kTbDeleteButton = kWmUser + 22;
constexpr uint32_t kTbGetButton = kWmUser + 23;
constexpr uint32_t kTbButtonCount = kWmUser + 24;
constexpr uint32_t kTbCommandToIndex = kWmUser + 25;
constexpr uint32_t kTbGetItemRect = kWmUser + 29;
constexpr uint32_t kTbButtonStructSize = kWmUser + 30;
constexpr uint32_t kTbSetButtonSize = kWmUser + 31;
constexpr uint32_t kTbSetBitmapSize = kWmUser + 32;
constexpr uint32_t kTbAutoSize = kWmUser + 33;
constexpr uint32_t kTbGetToolTips = kWmUser + 35;
constexpr uint32_t kTbSetToolTips = kWmUser + 36;
constexpr uint32_t kTbGetRows = kWmUser + 40;

constexpr uint8_t kTbstateChecked = 0x01;
constexpr uint8_t kTbstatePressed = 0x02;
constexpr uint8_t kTbstateEnabled = 0x04;
constexpr uint8_t kTbstateHidden = 0x08;
constexpr uint8_t kTbstateIndeterminate = 0x10;
constexpr uint8_t kTbstateWrap = 0x20;

constexpr uint8_t kTbstyleButton = 0x00;
constexpr uint8_t kTbstyleSep = 0x01;
constexpr uint8_t kTbstyleCheck = 0x02;
constexpr uint8_t kTbstyleGroup = 0x04;
constexpr uint8_t kTbstyleCheckGroup = kTbstyleGroup | kTbstyleCheck;
// Window styles of the tool bar.
constexpr uint32_t kTbstyleToolTips = 0x0100;
constexpr uint32_t kTbstyleWrapable = 0x0200;
constexpr uint32_t kTbstyleFlat = 0x0800;

// A button as the program describes it. The program announces the record's size with
// TB_BUTTONSTRUCTSIZE; the records it passes are always this structure.
struct TbButton {
  int iBitmap = 0;  // the image, or a separator's width (0: the default)
  int idCommand = 0;
  uint8_t fsState = 0;
  uint8_t fsStyle = 0;
  uint8_t bReserved[6] = {};
  uintptr_t dwData = 0;
  intptr_t iString = 0;
};

// Images for TB_ADDBITMAP: a bitmap resource of a module, or (hInst null) a bitmap handle
// in nID.
struct TbAddBitmapRecord {
  Hinstance hInst = nullptr;
  uintptr_t nID = 0;
};

// ---- Tool tips ----
constexpr uint32_t kTtmActivate = kWmUser + 1;
constexpr uint32_t kTtmPop = kWmUser + 28;
constexpr uint32_t kTtnNeedText = 0u - 520u;

// The tip request: the parent fills szText, points lpszText at its own text, or names a
// string resource (hinst and an integer lpszText).
struct NmTtDispInfo {
  NmHdr hdr;
  char* lpszText = nullptr;
  char szText[80] = {};
  Hinstance hinst = nullptr;
  uint32_t uFlags = 0;
  LParam lParam = 0;
};

// How long the pointer rests on a button before its tip shows.
constexpr uint32_t kToolTipDelay = 500;

}  // namespace plat
