/*
 * Converts between key codes and the texts used in the key maps. Reading takes the text piece by
 * piece, trying the name table, then the "#" code form, then the keyboard layout's translation of
 * a single character, and merges each piece into one code. Writing emits the modifier names from
 * the lowest bit up and then one text for the key. Both directions share the name table, whose
 * order matters: reading takes the first name that fits, writing the first name of a code.
 */
#include "app/input/KeyNames.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/input/KeyBindings.h"
#include "platform/input/Input.h"

namespace {

// Several names may share a code. All of them are read, but only the first is written: "Enter"
// reads as 0x0D and is written back as "Return".
struct KeyName {
  uint32_t code;
  const char* name;
};

// Searched in order with names as prefixes, so where one name begins another the longer
// comes first.
constexpr KeyName kKeyNames[] = {
    {0x10000, "Shift"},
    {0x40000, "Alt"},
    {0x20000, "Ctrl"},
    {0x20000, "Control"},
    {0x100000, "Slew"},
    {0x01, "LeftButton"},
    {0x02, "RightButton"},
    {0x04, "MiddleButton"},
    {0x01, "LButton"},
    {0x02, "RButton"},
    {0x04, "MButton"},
    {0x03, "Cancel"},
    {0x08, "Back"},
    {0x09, "Tab"},
    {0x0C, "Clear"},
    {0x0D, "Return"},
    {0x0D, "Enter"},
    {0x13, "Pause"},
    {0x14, "Capital"},
    {0x1B, "Escape"},
    {0x20, "Space"},
    {0x21, "Prior"},
    {0x22, "Next"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x29, "Select"},
    {0x2C, "PrintScreen"},
    {0x2A, "Print"},
    {0x2B, "Execute"},
    {0x2C, "Snapshot"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x2F, "Help"},
    {0x5B, "LWin"},
    {0x5B, "LeftWin"},
    {0x5C, "RWin"},
    {0x5C, "RightWin"},
    {0x5D, "Apps"},
    {0x90, "Numlock"},
    {0x91, "Scroll"},
    {0x60, "Numpad0"},
    {0x61, "Numpad1"},
    {0x62, "Numpad2"},
    {0x63, "Numpad3"},
    {0x64, "Numpad4"},
    {0x65, "Numpad5"},
    {0x66, "Numpad6"},
    {0x67, "Numpad7"},
    {0x68, "Numpad8"},
    {0x69, "Numpad9"},
    {0x6A, "Numpad*"},
    {0x6B, "Numpad+"},
    {0x6D, "Numpad-"},
    {0x6E, "Numpad."},
    {0x6F, "Numpad/"},
    {0x6C, "NumpadEnter"},
    {0x6C, "NumpadReturn"},
    {0x60, "Keypad0"},
    {0x61, "Keypad1"},
    {0x62, "Keypad2"},
    {0x63, "Keypad3"},
    {0x64, "Keypad4"},
    {0x65, "Keypad5"},
    {0x66, "Keypad6"},
    {0x67, "Keypad7"},
    {0x68, "Keypad8"},
    {0x69, "Keypad9"},
    {0x6A, "Keypad*"},
    {0x6B, "Keypad+"},
    {0x6D, "Keypad-"},
    {0x6E, "Keypad."},
    {0x6F, "Keypad/"},
    {0x6C, "KeypadEnter"},
    {0x6C, "KeypadReturn"},
    {0x6A, "Multiply"},
    {0x6B, "Add"},
    {0x6C, "Separator"},
    {0x6D, "Subtract"},
    {0x6E, "Decimal"},
    {0x6F, "Divide"},
    {0x87, "F24"},
    {0x86, "F23"},
    {0x85, "F22"},
    {0x84, "F21"},
    {0x83, "F20"},
    {0x82, "F19"},
    {0x81, "F18"},
    {0x80, "F17"},
    {0x7F, "F16"},
    {0x7E, "F15"},
    {0x7D, "F14"},
    {0x7C, "F13"},
    {0x7B, "F12"},
    {0x7A, "F11"},
    {0x79, "F10"},
    {0x78, "F9"},
    {0x77, "F8"},
    {0x76, "F7"},
    {0x75, "F6"},
    {0x74, "F5"},
    {0x73, "F4"},
    {0x72, "F3"},
    {0x71, "F2"},
    {0x70, "F1"},
    {0x120, "Button32"},
    {0x11F, "Button31"},
    {0x11E, "Button30"},
    {0x11D, "Button29"},
    {0x11C, "Button28"},
    {0x11B, "Button27"},
    {0x11A, "Button26"},
    {0x119, "Button25"},
    {0x118, "Button24"},
    {0x117, "Button23"},
    {0x116, "Button22"},
    {0x115, "Button21"},
    {0x114, "Button20"},
    {0x113, "Button19"},
    {0x112, "Button18"},
    {0x111, "Button17"},
    {0x110, "Button16"},
    {0x10F, "Button15"},
    {0x10E, "Button14"},
    {0x10D, "Button13"},
    {0x10C, "Button12"},
    {0x10B, "Button11"},
    {0x10A, "Button10"},
    {0x109, "Button9"},
    {0x108, "Button8"},
    {0x107, "Button7"},
    {0x106, "Button6"},
    {0x105, "Button5"},
    {0x104, "Button4"},
    {0x103, "Button3"},
    {0x102, "Button2"},
    {0x101, "Button1"},
    {0x200, "PovForwardLeft"},
    {0x202, "PovForwardRight"},
    {0x201, "PovForward"},
    {0x205, "PovBackLeft"},
    {0x207, "PovBackRight"},
    {0x206, "PovBack"},
    {0x200, "PovLeftForward"},
    {0x205, "PovLeftBack"},
    {0x203, "PovLeft"},
    {0x202, "PovRightForward"},
    {0x207, "PovRightBack"},
    {0x204, "PovRight"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
};
// Adding or removing a name means changing this number too.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 152, "the key-name table has 152 names");

// The punctuation keys as their unshifted US-layout characters. The semicolon key is left
// to the "#" form: a line that began with it would read as a comment.
constexpr struct {
  uint8_t virtualKey;
  // The = key is doubled because a single "=" ends the key text.
  const char* text;
} kPunctuation[] = {
    {0xBB, "=="}, {0xBC, ","}, {0xBD, "-"},  {0xBE, "."}, {0xBF, "/"},
    {0xC0, "`"},  {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"},
};

// Gives -1 for anything that is no hex digit, the string's terminator included, which is what
// stops ParseCodeForm at the end of a short text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#" with two to four hex digits: a virtual-key code by number. The length taken, or 0.
size_t ParseCodeForm(const char* p, uint32_t* key) {
  if (p[0] != '#' || HexValue(p[1]) < 0 || HexValue(p[2]) < 0) return 0;
  uint32_t value = 0;
  size_t i = 1;
  for (; i <= 4 && HexValue(p[i]) >= 0; ++i)
    value = value * 16 + static_cast<uint32_t>(HexValue(p[i]));
  *key = value;
  // The length counts the "#": "#BA" gives the key 0xBA and 3.
  return i;
}

// Replaces the key and keeps the modifiers, so when a text names two keys the last one counts.
uint32_t WithKey(uint32_t code, uint32_t key) {
  return (code & ~key::kKeyMask) | (key & key::kKeyMask);
}

std::string KeyPartText(uint32_t key) {
  const char* name = LookupKeyName(key);
  if (*name) return name;
  // Lower case matters: an upper-case letter translates with the Shift state, so "CtrlA" would
  // read back as Ctrl+Shift+A.
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  for (const auto& p : kPunctuation) {
    if (p.virtualKey == key) return p.text;
  }
  char text[8];
  // Two digits or four, never three, because IsKeyCodeForm accepts only those as a key line: 0xBA
  // becomes "#BA".
  std::snprintf(text, sizeof text, key <= 0xFF ? "#%02X" : "#%04X", key);
  return text;
}

}  // namespace

// A text shorter than the prefix fails at its own terminator. An empty prefix also gives 0, so
// callers cannot tell it from a mismatch.
size_t MatchesPrefixNoCase(const char* text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return 0;
    }
  }
  return i;
}

bool SameNameNoCase(const char* a, const char* b) {
  const size_t length = MatchesPrefixNoCase(a, b);
  // The prefix must use up all of a: "GearUp" against "Gear" matches 4 characters but leaves "U".
  // A length of 0 is equality only when both names are empty.
  return a[length] == '\0' && (length > 0 || b[0] == '\0');
}

bool IsKeyCodeForm(const char* text) {
  uint32_t ignored = 0;
  const size_t length = text ? ParseCodeForm(text, &ignored) : 0;
  // Lengths 3 and 5 are "#" with two or four digits. "#Add" has three, so a line beginning with it
  // is a comment.
  if (length != 3 && length != 5) return false;
  const char next = text[length];
  return next == '\0' || next == '=' || next == ' ' || next == '\t';
}

// Compares the full code, so it names a key or a single modifier bit; a combination such as Ctrl
// with F7 gives empty text.
const char* LookupKeyName(uint32_t code) {
  if (code == 0) return "";
  for (const KeyName& k : kKeyNames) {
    if (k.code == code) return k.name;
  }
  return "";
}

// Builds the code from left to right: "CtrlF7" gives 0x20000, then 0x20076. Null, an empty text or
// one that starts with a single "=" gives 0.
uint32_t ParseKeyName(const char* text) {
  if (!text) return 0;
  uint32_t code = 0;
  const char* p = text;
  while (*p && !(p[0] == '=' && p[1] != '=')) {
    if (*p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    size_t length = 0;
    for (const KeyName& k : kKeyNames) {
      length = MatchesPrefixNoCase(p, k.name);
      if (!length) continue;
      // A modifier name has no key bits and is added to the code; a key name replaces the key read
      // so far.
      code = (k.code & key::kKeyMask) ? WithKey(code, k.code) : (code | k.code);
      break;
    }
    if (length) {
      p += length;
      continue;
    }
    uint32_t number = 0;
    if (size_t taken = ParseCodeForm(p, &number)) {
      code = WithKey(code, number);
      p += taken;
      continue;
    }
    // The low byte of the result is the virtual key and the high byte the shift state; -1 means
    // the layout has no key for the character.
    const int16_t scan = plat::VkKeyScan(*p);
    if (scan == -1) {
      // An untranslatable character goes with the one after it, never past the end.
      p += p[1] ? 2 : 1;
      continue;
    }
    code = WithKey(code, static_cast<uint32_t>(scan) & 0xFF);
    const uint32_t state = (static_cast<uint32_t>(scan) >> 8) & 0xFF;
    if (state & 1) code |= key::kShift;
    // Bit 2 is Ctrl and bit 4 Alt. Either one sets both modifiers, as for characters typed with
    // AltGr.
    if (state & 6) code |= key::kCtrl | key::kAlt;
    ++p;
  }
  return code;
}

std::string FormatKeyName(uint32_t code) {
  std::string text;
  // The counter is 64 bits wide so that it can pass 0x80000000 and end the loop; in 32 bits it
  // would wrap to 0 and never stop. Bits without a name, such as the repeat bit, add nothing.
  for (uint64_t bit = 0x10000; bit <= 0x80000000u; bit <<= 1) {
    if (code & bit) text += LookupKeyName(static_cast<uint32_t>(bit));
  }
  if (const uint32_t key = code & key::kKeyMask) text += KeyPartText(key);
  return text;
}
