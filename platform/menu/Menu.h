// Menus and accelerators: menu bars and pop-up menus built in code or loaded through the
// resource provider, read and changed by position or command, tracked with the mouse and
// the keyboard; accelerator tables that turn keys into commands.
#pragma once

#include <cstdint>

#include "platform/window/Messages.h"
#include "platform/window/ResourceProvider.h"
#include "platform/base/WinTypes.h"

namespace plat {

// Menu item flags (the MF_ values; the item type and state bits share them).
constexpr uint32_t kMfInsert = 0x0000;
constexpr uint32_t kMfChange = 0x0080;
constexpr uint32_t kMfAppend = 0x0100;
constexpr uint32_t kMfDelete = 0x0200;
constexpr uint32_t kMfRemove = 0x1000;
constexpr uint32_t kMfByCommand = 0x0000;
constexpr uint32_t kMfByPosition = 0x0400;
constexpr uint32_t kMfSeparator = 0x0800;
constexpr uint32_t kMfEnabled = 0x0000;
constexpr uint32_t kMfGrayed = 0x0001;
constexpr uint32_t kMfDisabled = 0x0002;
constexpr uint32_t kMfUnchecked = 0x0000;
constexpr uint32_t kMfChecked = 0x0008;
constexpr uint32_t kMfUseCheckBitmaps = 0x0200;
constexpr uint32_t kMfString = 0x0000;
constexpr uint32_t kMfBitmap = 0x0004;
constexpr uint32_t kMfOwnerDraw = 0x0100;
constexpr uint32_t kMfPopup = 0x0010;
constexpr uint32_t kMfMenuBarBreak = 0x0020;
constexpr uint32_t kMfMenuBreak = 0x0040;
constexpr uint32_t kMfUnhilite = 0x0000;
constexpr uint32_t kMfHilite = 0x0080;
constexpr uint32_t kMfDefault = 0x1000;
constexpr uint32_t kMfSysMenu = 0x2000;
constexpr uint32_t kMfHelp = 0x4000;
constexpr uint32_t kMfRightJustify = 0x4000;
constexpr uint32_t kMfMouseSelect = 0x8000;
constexpr uint32_t kMftString = kMfString;
constexpr uint32_t kMftBitmap = kMfBitmap;
constexpr uint32_t kMftMenuBarBreak = kMfMenuBarBreak;
constexpr uint32_t kMftMenuBreak = kMfMenuBreak;
constexpr uint32_t kMftOwnerDraw = kMfOwnerDraw;
constexpr uint32_t kMftRadioCheck = 0x0200;
constexpr uint32_t kMftSeparator = kMfSeparator;
constexpr uint32_t kMftRightJustify = kMfRightJustify;
constexpr uint32_t kMfsGrayed = 0x0003;
constexpr uint32_t kMfsDisabled = kMfsGrayed;
constexpr uint32_t kMfsChecked = kMfChecked;
constexpr uint32_t kMfsHilite = kMfHilite;
constexpr uint32_t kMfsEnabled = kMfEnabled;
constexpr uint32_t kMfsUnchecked = kMfUnchecked;
constexpr uint32_t kMfsDefault = kMfDefault;

constexpr uint32_t kMiimState = 0x0001;
constexpr uint32_t kMiimId = 0x0002;
constexpr uint32_t kMiimSubmenu = 0x0004;
constexpr uint32_t kMiimCheckmarks = 0x0008;
constexpr uint32_t kMiimType = 0x0010;
constexpr uint32_t kMiimData = 0x0020;
constexpr uint32_t kMiimString = 0x0040;
constexpr uint32_t kMiimBitmap = 0x0080;
constexpr uint32_t kMiimFType = 0x0100;

constexpr uint32_t kTpmLeftButton = 0x0000;
constexpr uint32_t kTpmRightButton = 0x0002;
constexpr uint32_t kTpmLeftAlign = 0x0000;
constexpr uint32_t kTpmCenterAlign = 0x0004;
constexpr uint32_t kTpmRightAlign = 0x0008;
constexpr uint32_t kTpmTopAlign = 0x0000;
constexpr uint32_t kTpmVCenterAlign = 0x0010;
constexpr uint32_t kTpmBottomAlign = 0x0020;
constexpr uint32_t kTpmNoNotify = 0x0080;
constexpr uint32_t kTpmReturnCmd = 0x0100;

// Accelerator flags.
constexpr uint8_t kFVirtKey = 0x01;
constexpr uint8_t kFNoInvert = 0x02;
constexpr uint8_t kFShift = 0x04;
constexpr uint8_t kFControl = 0x08;
constexpr uint8_t kFAlt = 0x10;

struct MenuItemInfo {
  uint32_t cbSize = sizeof(MenuItemInfo);
  uint32_t fMask = 0;
  uint32_t fType = 0;
  uint32_t fState = 0;
  uint32_t wID = 0;
  Hmenu hSubMenu = nullptr;
  Hbitmap hbmpChecked = nullptr;
  Hbitmap hbmpUnchecked = nullptr;
  uintptr_t dwItemData = 0;
  char* dwTypeData = nullptr;
  uint32_t cch = 0;
  Hbitmap hbmpItem = nullptr;
};

Hmenu CreateMenu();
Hmenu CreatePopupMenu();
bool DestroyMenu(Hmenu menu);  // pop-ups inside go with it
bool IsMenu(Hmenu menu);
// The item is an id, or a pop-up menu handle with kMfPopup.
bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t item, const char* text);
bool InsertMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char* text);
bool ModifyMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char* text);
bool DeleteMenu(Hmenu menu, uint32_t position, uint32_t flags);  // destroys a pop-up it holds
bool RemoveMenu(Hmenu menu, uint32_t position, uint32_t flags);  // keeps it
bool InsertMenuItem(Hmenu menu, uint32_t item, bool byPosition, const MenuItemInfo* info);
bool GetMenuItemInfo(Hmenu menu, uint32_t item, bool byPosition, MenuItemInfo* info);
bool SetMenuItemInfo(Hmenu menu, uint32_t item, bool byPosition, const MenuItemInfo* info);
int GetMenuItemCount(Hmenu menu);                  // -1 for a stale menu
uint32_t GetMenuItemID(Hmenu menu, int position);  // 0xFFFFFFFF for pop-ups and stale menus
Hmenu GetSubMenu(Hmenu menu, int position);
int GetMenuString(Hmenu menu, uint32_t item, char* text, int size, uint32_t flags);
uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags);  // 0xFFFFFFFF when missing
// The previous check state, or 0xFFFFFFFF when the item does not exist.
uint32_t CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
bool CheckMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
// The previous enable state, or -1 when the item does not exist.
int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
// Searches pop-ups too; commands are found in the first menu that holds them.
bool SetMenuDefaultItem(Hmenu menu, uint32_t item, bool byPosition);

bool SetMenu(Hwnd hwnd, Hmenu menu);
Hmenu GetMenu(Hwnd hwnd);
bool DrawMenuBar(Hwnd hwnd);
// The window menu with Restore, Move, Size, Minimize, Maximize and Close (SC_ ids).
Hmenu GetSystemMenu(Hwnd hwnd, bool revert);
// Shows a pop-up menu at a screen position and tracks it until a choice or a cancel. The
// choice arrives as WM_COMMAND at the owner (posted), or as the result with kTpmReturnCmd.
intptr_t TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, int reserved, Hwnd owner,
                        const Rect* rect);
bool EndMenu();

// Menus from templates: the resource provider's, or one given directly.
Hmenu LoadMenu(Hinstance module, const char* name);
Hmenu CreateMenuFromTemplate(const MenuTemplate& menuTemplate);

// ---- Accelerators ----
Haccel LoadAccelerators(Hinstance module, const char* name);
Haccel CreateAcceleratorTable(const Accel* entries, int count);
bool DestroyAcceleratorTable(Haccel table);
int CopyAcceleratorTable(Haccel table, Accel* entries, int count);
// On a key (or character) message matching an entry: sends WM_COMMAND (high word 1) or
// WM_SYSCOMMAND to the window and answers non-zero, so the loop takes the key as used.
int TranslateAccelerator(Hwnd hwnd, Haccel table, Msg* msg);

}  // namespace plat
