/*
 * Turns SDL key codes into virtual keys with scan codes, and UTF-8 text into single Windows-1252
 * bytes. TranslateSdlKey tries the keypad table first, then the range of letters and digits, then
 * the general table, and the first match decides. Utf8ToCp1252 works apart from it, one character
 * per call. Neither keeps state: NumLock and Shift arrive as arguments.
 */
#include "platform/backend/SdlKeys.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "platform/input/Input.h"
#include "platform/kernel/System.h"

namespace plat {

namespace {

struct Entry {
  int scancode;
  uint8_t vk;
  uint16_t scan;
  // Tells apart keys that share a scan code: Return and keypad Enter are both kVkReturn with 0x1C,
  // and only this flag differs. The two Shift keys differ by scan code instead, 0x2A and 0x36.
  bool extended;
};

// Keys by position (the US layout's virtual keys for the punctuation keys).
const Entry kKeys[] = {
    {SDL_SCANCODE_RETURN, kVkReturn, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, kVkEscape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, kVkBack, 0x0E, false},
    {SDL_SCANCODE_TAB, kVkTab, 0x0F, false},
    {SDL_SCANCODE_SPACE, kVkSpace, 0x39, false},
    {SDL_SCANCODE_MINUS, kVkOemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kVkOemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, kVkOem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kVkOem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, kVkOem5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, kVkOem5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, kVkOem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, kVkOem3, 0x29, false},
    {SDL_SCANCODE_COMMA, kVkOemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, kVkOem2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital, 0x3A, false},
    {SDL_SCANCODE_F1, 0x70, 0x3B, false},
    {SDL_SCANCODE_F2, 0x71, 0x3C, false},
    {SDL_SCANCODE_F3, 0x72, 0x3D, false},
    {SDL_SCANCODE_F4, 0x73, 0x3E, false},
    {SDL_SCANCODE_F5, 0x74, 0x3F, false},
    {SDL_SCANCODE_F6, 0x75, 0x40, false},
    {SDL_SCANCODE_F7, 0x76, 0x41, false},
    {SDL_SCANCODE_F8, 0x77, 0x42, false},
    {SDL_SCANCODE_F9, 0x78, 0x43, false},
    {SDL_SCANCODE_F10, 0x79, 0x44, false},
    {SDL_SCANCODE_F11, 0x7A, 0x57, false},
    {SDL_SCANCODE_F12, 0x7B, 0x58, false},
    {SDL_SCANCODE_F13, 0x7C, 0x64, false},
    {SDL_SCANCODE_F14, 0x7D, 0x65, false},
    {SDL_SCANCODE_F15, 0x7E, 0x66, false},
    {SDL_SCANCODE_F16, 0x7F, 0x67, false},
    {SDL_SCANCODE_F17, 0x80, 0x68, false},
    {SDL_SCANCODE_F18, 0x81, 0x69, false},
    {SDL_SCANCODE_F19, 0x82, 0x6A, false},
    {SDL_SCANCODE_F20, 0x83, 0x6B, false},
    {SDL_SCANCODE_F21, 0x84, 0x6C, false},
    {SDL_SCANCODE_F22, 0x85, 0x6D, false},
    {SDL_SCANCODE_F23, 0x86, 0x6E, false},
    {SDL_SCANCODE_F24, 0x87, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, kVkPause, 0x45, false},
    {SDL_SCANCODE_INSERT, kVkInsert, 0x52, true},
    {SDL_SCANCODE_HOME, kVkHome, 0x47, true},
    {SDL_SCANCODE_PAGEUP, kVkPrior, 0x49, true},
    {SDL_SCANCODE_DELETE, kVkDelete, 0x53, true},
    {SDL_SCANCODE_END, kVkEnd, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, kVkNext, 0x51, true},
    {SDL_SCANCODE_RIGHT, kVkRight, 0x4D, true},
    {SDL_SCANCODE_LEFT, kVkLeft, 0x4B, true},
    {SDL_SCANCODE_DOWN, kVkDown, 0x50, true},
    {SDL_SCANCODE_UP, kVkUp, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, kVkAdd, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, kVkReturn, 0x1C, true},
    {SDL_SCANCODE_APPLICATION, kVkApps, 0x5D, true},
    {SDL_SCANCODE_LCTRL, kVkControl, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, kVkShift, 0x2A, false},
    {SDL_SCANCODE_LALT, kVkMenu, 0x38, false},
    {SDL_SCANCODE_LGUI, kVkLWin, 0x5B, true},
    {SDL_SCANCODE_RCTRL, kVkControl, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, kVkShift, 0x36, false},
    {SDL_SCANCODE_RALT, kVkMenu, 0x38, true},
    {SDL_SCANCODE_RGUI, kVkRWin, 0x5C, true},
};

// The keypad: its digit and, with NumLock off, the navigation key of the same key.
struct PadEntry {
  int scancode;
  uint8_t digit;
  uint8_t navigation;
  uint16_t scan;
};
// These scan codes also belong to the navigation keys in kKeys, but there they are extended and
// here they are not: 0x52 is keypad 0 without the flag and Insert with it.
const PadEntry kPad[] = {
    {SDL_SCANCODE_KP_0, kVkNumpad0, kVkInsert, 0x52},
    {SDL_SCANCODE_KP_1, kVkNumpad1, kVkEnd, 0x4F},
    {SDL_SCANCODE_KP_2, kVkNumpad2, kVkDown, 0x50},
    {SDL_SCANCODE_KP_3, kVkNumpad3, kVkNext, 0x51},
    {SDL_SCANCODE_KP_4, kVkNumpad4, kVkLeft, 0x4B},
    {SDL_SCANCODE_KP_5, kVkNumpad5, kVkClear, 0x4C},
    {SDL_SCANCODE_KP_6, kVkNumpad6, kVkRight, 0x4D},
    {SDL_SCANCODE_KP_7, kVkNumpad7, kVkHome, 0x47},
    {SDL_SCANCODE_KP_8, kVkNumpad8, kVkUp, 0x48},
    {SDL_SCANCODE_KP_9, kVkNumpad9, kVkPrior, 0x49},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete, 0x53},
};

// Positions of the letters and digits, for layouts whose symbols are not Latin.
const uint16_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

// Keypad 7 gives kVkNumpad7 with NumLock on and Shift up, and kVkHome in the other cases; the scan
// code is 0x47 either way.
HostKey TranslateSdlKey(int scancode, int keycode, bool numLock, bool shift) {
  for (const PadEntry& p : kPad) {
    if (p.scancode == scancode)
      return HostKey{(numLock && !shift) ? p.digit : p.navigation, p.scan, false};
  }
  // Letters and digits carry the host layout's character.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) {
    // The scan code follows the position whatever the symbol is. This relies on SDL's order of A
    // to Z, then 1 to 9, then 0: key 1 gives 0x02, key 9 gives 0x0A and key 0 gives 0x0B.
    uint16_t scan = scancode <= SDL_SCANCODE_Z
                        ? kLetterScans[scancode - SDL_SCANCODE_A]
                        : static_cast<uint16_t>(0x02 + (scancode - SDL_SCANCODE_1));
    // Virtual keys for letters are the upper-case ASCII codes. On a French layout the key at the
    // US Q position has the symbol 'a', so it gives 'A' with scan code 0x10.
    if (keycode >= 'a' && keycode <= 'z')
      return HostKey{static_cast<uint8_t>(keycode - 'a' + 'A'), scan, false};
    if (keycode >= '0' && keycode <= '9')
      return HostKey{static_cast<uint8_t>(keycode), scan, false};
    // The symbol is neither a Latin letter nor a digit, as on a Cyrillic layout, so the position
    // names the key.
    if (scancode <= SDL_SCANCODE_Z)
      return HostKey{static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A)), scan, false};
    // SDL puts 0 after 9, so it cannot be counted up from '1' like the others.
    uint8_t digit =
        scancode == SDL_SCANCODE_0 ? '0' : static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
    return HostKey{digit, scan, false};
  }
  for (const Entry& e : kKeys) {
    if (e.scancode == scancode) return HostKey{e.vk, e.scan, e.extended};
  }
  // A key in none of the tables gives the default HostKey.
  return HostKey{};
}

// Converts only the first character; bytesUsed, which may be null, tells the caller how far to
// move on. Null or empty text uses 0 bytes, so a loop over a string has to stop there.
uint8_t Utf8ToCp1252(const char* text, int* bytesUsed) {
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  int n = 0;
  uint32_t cp = 0;
  if (!s || !s[0]) {
    if (bytesUsed) *bytesUsed = 0;
    return 0;
  }
  if (s[0] < 0x80) {
    cp = s[0];
    n = 1;
  } else if ((s[0] & 0xE0) == 0xC0 && s[1]) {
    // For the bytes C3 A9 this gives 0xC0 | 0x29 = 0xE9. The tests for a zero byte keep the
    // decoder from reading past the end of the string.
    cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    n = 2;
  } else if ((s[0] & 0xF0) == 0xE0 && s[1] && s[2]) {
    // For E2 82 AC, the euro sign, this gives 0x2000 | 0x80 | 0x2C = 0x20AC, which the search
    // below finds at 0x80.
    cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    n = 3;
  } else {
    // Four-byte characters, stray bytes and cut-off sequences have no result, but their
    // continuation bytes are skipped too, so the next call starts on a new character. F0 9F 98 80
    // uses 4 bytes.
    n = 1;
    while (s[n] && (s[n] & 0xC0) == 0x80) ++n;
    if (bytesUsed) *bytesUsed = n;
    return 0;
  }
  if (bytesUsed) *bytesUsed = n;
  // Windows-1252 agrees with Unicode in these ranges; only 0x80 to 0x9F differ and need the
  // search.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (int c = 0x80; c < 0xA0; ++c) {
    if (Cp1252CodePoint(static_cast<uint8_t>(c)) == cp) return static_cast<uint8_t>(c);
  }
  return 0;
}

}  // namespace plat
