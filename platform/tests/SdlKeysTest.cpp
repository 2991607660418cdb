// SDL key events as virtual keys: a table of keys, the keypad with and without the logical
// NumLock, and typed text in Windows-1252.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/backend/SdlKeys.h"
#include "platform/input/Input.h"

namespace plat {
namespace {

// One SDL key, given by position (scancode) and by layout (keycode), with the virtual key, scan
// code and extended flag expected for it.
struct KeyCase {
  int scancode;
  int keycode;
  uint8_t vk;
  uint16_t scan;
  bool extended;
};

// Letters take their virtual key from the layout and their scan code from the position, as the
// AZERTY row shows with 'A' at 0x10.
TEST(SdlKeys, KeysMapToVirtualKeysWithTheirScanCodes) {
  // Several rows share a virtual key and are told apart by the other two fields. Both Enter keys
  // are kVkReturn at 0x1C, the keypad one extended; the Shift keys differ by scan code, 0x2A and
  // 0x36; the Ctrl and Alt pairs differ by the flag. NumLock and Pause share 0x45 but not the
  // flag.
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 'A', 0x1E, false},
      {SDL_SCANCODE_Q, SDLK_a, 'A', 0x10, false},  // an AZERTY "A" key: the layout's letter
      {SDL_SCANCODE_Z, SDLK_z, 'Z', 0x2C, false},
      {SDL_SCANCODE_1, SDLK_1, '1', 0x02, false},
      {SDL_SCANCODE_0, SDLK_0, '0', 0x0B, false},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, kVkReturn, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kVkReturn, 0x1C, true},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kVkEscape, 0x01, false},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, kVkSpace, 0x39, false},
      {SDL_SCANCODE_F1, SDLK_F1, kVkF1, 0x3B, false},
      {SDL_SCANCODE_F10, SDLK_F10, kVkF10, 0x44, false},
      {SDL_SCANCODE_F12, SDLK_F12, kVkF12, 0x58, false},
      {SDL_SCANCODE_UP, SDLK_UP, kVkUp, 0x48, true},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, kVkLeft, 0x4B, true},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, kVkNext, 0x51, true},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, kVkDelete, 0x53, true},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kVkShift, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, kVkShift, 0x36, false},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, kVkControl, 0x1D, false},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, kVkControl, 0x1D, true},
      {SDL_SCANCODE_LALT, SDLK_LALT, kVkMenu, 0x38, false},
      {SDL_SCANCODE_RALT, SDLK_RALT, kVkMenu, 0x38, true},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, kVkOem3, 0x29, false},
      {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, kVkOem5, 0x2B, false},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, kVkOemPlus, 0x0D, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, kVkNumLock, 0x45, true},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, kVkDivide, 0x35, true},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, kVkMultiply, 0x37, false},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, kVkSubtract, 0x4A, false},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kVkAdd, 0x4E, false},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, kVkPause, 0x45, false},
  };
  for (const KeyCase& k : cases) {
    // None of these keys may depend on NumLock, not even the keypad's operators and Enter, so each
    // row has to give the same answer in both states.
    for (bool numLock : {false, true}) {
      HostKey key = TranslateSdlKey(k.scancode, k.keycode, numLock, false);
      EXPECT_EQ(key.vk, k.vk) << "scancode " << k.scancode;
      EXPECT_EQ(key.scan, k.scan) << "scancode " << k.scancode;
      EXPECT_EQ(key.extended, k.extended) << "scancode " << k.scancode;
    }
  }
  // A key without a counterpart gives virtual key 0, which a caller can test for.
  EXPECT_EQ(TranslateSdlKey(SDL_SCANCODE_MUTE, SDLK_MUTE, false, false).vk, 0);
}

// NumLock and Shift are passed in as arguments, so the keypad can follow a NumLock state that
// differs from the host keyboard's.
TEST(SdlKeys, TheKeypadFollowsTheLogicalNumLock) {
  // A keypad key with its virtual key in digit mode and in navigation mode; the scan code is the
  // same in both.
  struct Pad {
    int scancode;
    uint8_t digit;
    uint8_t navigation;
    uint16_t scan;
  } pads[] = {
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
  for (const Pad& p : pads) {
    // The keycode is 0 throughout, which shows that the keypad is translated from the scancode
    // alone.
    HostKey on = TranslateSdlKey(p.scancode, 0, true, false);
    HostKey off = TranslateSdlKey(p.scancode, 0, false, false);
    HostKey shifted = TranslateSdlKey(p.scancode, 0, true, true);
    EXPECT_EQ(on.vk, p.digit);
    EXPECT_EQ(off.vk, p.navigation);
    EXPECT_EQ(shifted.vk, p.navigation);  // Shift turns a digit key back into navigation
    // Keypad keys are never "extended", so they stay apart from the arrow block.
    EXPECT_FALSE(off.extended);
    EXPECT_EQ(on.scan, p.scan);
    EXPECT_EQ(off.scan, p.scan);
  }
}

// Each call converts the first character of a UTF-8 string and reports in "used" how many bytes it
// took, so a caller can walk through a longer text.
TEST(SdlKeys, TypedTextBecomesWindows1252) {
  int used = 0;
  EXPECT_EQ(Utf8ToCp1252("a", &used), 'a');
  EXPECT_EQ(used, 1);
  // The two bytes carry 3 and 0x29, and 3 * 64 + 0x29 = 0xE9, which is the same number in
  // Windows-1252.
  EXPECT_EQ(Utf8ToCp1252("\xC3\xA9", &used), 0xE9);  // é
  EXPECT_EQ(used, 2);
  // These bytes decode to U+20AC, which the code page keeps at 0x80, so the code point cannot
  // simply be cut to a byte.
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC", &used), 0x80);  // the euro sign
  EXPECT_EQ(used, 3);
  // A character outside the code page gives 0 but still reports its full length, so a caller can
  // skip it and go on with the next one. The four-byte case below works alike.
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD", &used), 0);  // no such character in the code page
  EXPECT_EQ(used, 3);
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80", &used), 0);
  EXPECT_EQ(used, 4);
  // At the end of the text both results are 0. A loop has to stop here, since it would not
  // advance.
  EXPECT_EQ(Utf8ToCp1252("", &used), 0);
  EXPECT_EQ(used, 0);
}

}  // namespace
}  // namespace plat
