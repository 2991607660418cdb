// Keyboard and mouse state: virtual-key codes with the system's values, the keyboard
// state the message loop keeps (with NumLock as a logical toggle that decides whether the
// keypad gives digits or navigation keys), the cursor position and capture.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

// ---- Virtual keys ----
constexpr uint8_t kVkLButton = 0x01;
constexpr uint8_t kVkRButton = 0x02;
constexpr uint8_t kVkCancel = 0x03;
constexpr uint8_t kVkMButton = 0x04;
constexpr uint8_t kVkBack = 0x08;
constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkClear = 0x0C;
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkMenu = 0x12;
constexpr uint8_t kVkPause = 0x13;
constexpr uint8_t kVkCapital = 0x14;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkSpace = 0x20;
constexpr uint8_t kVkPrior = 0x21;
constexpr uint8_t kVkNext = 0x22;
constexpr uint8_t kVkEnd = 0x23;
constexpr uint8_t kVkHome = 0x24;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkSelect = 0x29;
constexpr uint8_t kVkPrint = 0x2A;
constexpr uint8_t kVkExecute = 0x2B;
constexpr uint8_t kVkSnapshot = 0x2C;
constexpr uint8_t kVkInsert = 0x2D;
constexpr uint8_t kVkDelete = 0x2E;
constexpr uint8_t kVkHelp = 0x2F;
// '0' to '9' and 'A' to 'Z' are their ASCII codes.
constexpr uint8_t kVkLWin = 0x5B;
constexpr uint8_t kVkRWin = 0x5C;
constexpr uint8_t kVkApps = 0x5D;
constexpr uint8_t kVkNumpad0 = 0x60;
constexpr uint8_t kVkNumpad1 = 0x61;
constexpr uint8_t kVkNumpad2 = 0x62;
constexpr uint8_t kVkNumpad3 = 0x63;
constexpr uint8_t kVkNumpad4 = 0x64;
constexpr uint8_t kVkNumpad5 = 0x65;
constexpr uint8_t kVkNumpad6 = 0x66;
constexpr uint8_t kVkNumpad7 = 0x67;
constexpr uint8_t kVkNumpad8 = 0x68;
constexpr uint8_t kVkNumpad9 = 0x69;
constexpr uint8_t kVkMultiply = 0x6A;
constexpr uint8_t kVkAdd = 0x6B;
constexpr uint8_t kVkSeparator = 0x6C;
constexpr uint8_t kVkSubtract = 0x6D;
constexpr uint8_t kVkDecimal = 0x6E;
constexpr uint8_t kVkDivide = 0x6F;
constexpr uint8_t kVkF1 = 0x70;
constexpr uint8_t kVkF2 = 0x71;
constexpr uint8_t kVkF4 = 0x73;
constexpr uint8_t kVkF10 = 0x79;
constexpr uint8_t kVkF12 = 0x7B;
constexpr uint8_t kVkF24 = 0x87;
constexpr uint8_t kVkNumLock = 0x90;
constexpr uint8_t kVkScroll = 0x91;
constexpr uint8_t kVkLShift = 0xA0;
constexpr uint8_t kVkRShift = 0xA1;
constexpr uint8_t kVkLControl = 0xA2;
constexpr uint8_t kVkRControl = 0xA3;
constexpr uint8_t kVkLMenu = 0xA4;
constexpr uint8_t kVkRMenu = 0xA5;
constexpr uint8_t kVkOem1 = 0xBA;       // ;:
constexpr uint8_t kVkOemPlus = 0xBB;    // =+
constexpr uint8_t kVkOemComma = 0xBC;   // ,<
constexpr uint8_t kVkOemMinus = 0xBD;   // -_
constexpr uint8_t kVkOemPeriod = 0xBE;  // .>
constexpr uint8_t kVkOem2 = 0xBF;       // /?
constexpr uint8_t kVkOem3 = 0xC0;       // `~
constexpr uint8_t kVkOem4 = 0xDB;       // [{
constexpr uint8_t kVkOem5 = 0xDC;       // backslash |
constexpr uint8_t kVkOem6 = 0xDD;       // ]}
constexpr uint8_t kVkOem7 = 0xDE;       // '"
constexpr uint8_t kVkOem102 = 0xE2;     // the extra key of 102-key keyboards

// ---- Keyboard state ----
// Bit 0x80: down; bit 0x01: toggled (Caps Lock, NumLock, Scroll Lock). The state follows
// the messages the loop has taken from the queue.
int16_t GetKeyState(int virtualKey);
// The physical state now: 0x8000 while down.
int16_t GetAsyncKeyState(int virtualKey);
bool GetKeyboardState(uint8_t state[256]);
// Sets the state the loop sees; NumLock's toggle bit here decides the keypad's keys.
bool SetKeyboardState(const uint8_t state[256]);
// The character a key gives on the US layout with the given Shift/Ctrl/Alt bits
// (bit 0 Shift, bit 1 Ctrl, bit 2 Alt) in the low and high byte, as the original's
// VkKeyScan reports it; -1 when no key gives it.
int16_t VkKeyScan(char c);
// Scan code of a virtual key (and back) on a standard keyboard.
uint32_t MapVirtualKey(uint32_t code, uint32_t mapType);
constexpr uint32_t kMapVkToVsc = 0;
constexpr uint32_t kMapVscToVk = 1;
constexpr uint32_t kMapVkToChar = 2;

// ---- Mouse ----
bool GetCursorPos(Point* point);
// Moves the pointer in desktop coordinates (the host moves its own pointer too).
bool SetCursorPos(int x, int y);
uint32_t GetDoubleClickTime();
bool SwapMouseButton(bool swap);

}  // namespace plat
