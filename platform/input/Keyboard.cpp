// The keyboard state the message loop keeps, the US layout's characters and scan codes,
// and the mouse position.
#include <algorithm>
#include <cstring>

#include "platform/backend/Host.h"
#include "platform/input/Input.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowInternal.h"

namespace plat {
namespace win {

namespace {

// One key: its virtual code, its scan code and the flag that tells apart keys sharing a scan code,
// such as keypad 7 and Home, both 0x47. Table order matters, because lookups take the first match:
// the generic Shift, Ctrl and Alt must stay ahead of their left and right forms, and keypad 5
// ahead of Clear.
struct ScanEntry {
  uint8_t vk;
  uint8_t scan;
  bool extended;
};

// Set-1 scan codes of a standard 102-key keyboard.
const ScanEntry kScans[] = {
    {kVkEscape, 0x01, false},    {'1', 0x02, false},        {'2', 0x03, false},
    {'3', 0x04, false},          {'4', 0x05, false},        {'5', 0x06, false},
    {'6', 0x07, false},          {'7', 0x08, false},        {'8', 0x09, false},
    {'9', 0x0A, false},          {'0', 0x0B, false},        {kVkOemMinus, 0x0C, false},
    {kVkOemPlus, 0x0D, false},   {kVkBack, 0x0E, false},    {kVkTab, 0x0F, false},
    {'Q', 0x10, false},          {'W', 0x11, false},        {'E', 0x12, false},
    {'R', 0x13, false},          {'T', 0x14, false},        {'Y', 0x15, false},
    {'U', 0x16, false},          {'I', 0x17, false},        {'O', 0x18, false},
    {'P', 0x19, false},          {kVkOem4, 0x1A, false},    {kVkOem6, 0x1B, false},
    {kVkReturn, 0x1C, false},    {kVkControl, 0x1D, false}, {'A', 0x1E, false},
    {'S', 0x1F, false},          {'D', 0x20, false},        {'F', 0x21, false},
    {'G', 0x22, false},          {'H', 0x23, false},        {'J', 0x24, false},
    {'K', 0x25, false},          {'L', 0x26, false},        {kVkOem1, 0x27, false},
    {kVkOem7, 0x28, false},      {kVkOem3, 0x29, false},    {kVkShift, 0x2A, false},
    {kVkOem5, 0x2B, false},      {'Z', 0x2C, false},        {'X', 0x2D, false},
    {'C', 0x2E, false},          {'V', 0x2F, false},        {'B', 0x30, false},
    {'N', 0x31, false},          {'M', 0x32, false},        {kVkOemComma, 0x33, false},
    {kVkOemPeriod, 0x34, false}, {kVkOem2, 0x35, false},    {kVkMultiply, 0x37, false},
    {kVkMenu, 0x38, false},      {kVkSpace, 0x39, false},   {kVkCapital, 0x3A, false},
    {0x70, 0x3B, false},         {0x71, 0x3C, false},       {0x72, 0x3D, false},
    {0x73, 0x3E, false},         {0x74, 0x3F, false},       {0x75, 0x40, false},
    {0x76, 0x41, false},         {0x77, 0x42, false},       {0x78, 0x43, false},
    {0x79, 0x44, false},         {kVkNumLock, 0x45, true},  {kVkScroll, 0x46, false},
    {kVkNumpad7, 0x47, false},   {kVkNumpad8, 0x48, false}, {kVkNumpad9, 0x49, false},
    {kVkSubtract, 0x4A, false},  {kVkNumpad4, 0x4B, false}, {kVkNumpad5, 0x4C, false},
    {kVkNumpad6, 0x4D, false},   {kVkAdd, 0x4E, false},     {kVkNumpad1, 0x4F, false},
    {kVkNumpad2, 0x50, false},   {kVkNumpad3, 0x51, false}, {kVkNumpad0, 0x52, false},
    {kVkDecimal, 0x53, false},   {kVkOem102, 0x56, false},  {0x7A, 0x57, false},
    {0x7B, 0x58, false},         {kVkHome, 0x47, true},     {kVkUp, 0x48, true},
    {kVkPrior, 0x49, true},      {kVkLeft, 0x4B, true},     {kVkRight, 0x4D, true},
    {kVkEnd, 0x4F, true},        {kVkDown, 0x50, true},     {kVkNext, 0x51, true},
    {kVkInsert, 0x52, true},     {kVkDelete, 0x53, true},   {kVkDivide, 0x35, true},
    {kVkLWin, 0x5B, true},       {kVkRWin, 0x5C, true},     {kVkApps, 0x5D, true},
    {kVkSnapshot, 0x37, true},   {kVkPause, 0x45, false},   {kVkClear, 0x4C, false},
    {kVkLShift, 0x2A, false},    {kVkRShift, 0x36, false},  {kVkLControl, 0x1D, false},
    {kVkRControl, 0x1D, true},   {kVkLMenu, 0x38, false},   {kVkRMenu, 0x38, true},
};

// The US layout: unshifted and shifted characters of the keys that type.
struct CharEntry {
  uint8_t vk;
  char plain;
  char shifted;
};
// Letters are missing because KeyToCharacter and VkKeyScan work them out by arithmetic. Order
// matters to VkKeyScan: a backslash is found on kVkOem5 before kVkOem102.
const CharEntry kChars[] = {
    {'0', '0', ')'},         {'1', '1', '!'},         {'2', '2', '@'},
    {'3', '3', '#'},         {'4', '4', '$'},         {'5', '5', '%'},
    {'6', '6', '^'},         {'7', '7', '&'},         {'8', '8', '*'},
    {'9', '9', '('},         {kVkOem1, ';', ':'},     {kVkOemPlus, '=', '+'},
    {kVkOemComma, ',', '<'}, {kVkOemMinus, '-', '_'}, {kVkOemPeriod, '.', '>'},
    {kVkOem2, '/', '?'},     {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},
    {kVkOem5, '\\', '|'},    {kVkOem6, ']', '}'},     {kVkOem7, '\'', '"'},
    {kVkSpace, ' ', ' '},    {kVkMultiply, '*', '*'}, {kVkAdd, '+', '+'},
    {kVkSubtract, '-', '-'}, {kVkDecimal, '.', '.'},  {kVkDivide, '/', '/'},
    {kVkOem102, '\\', '|'},
};

// Bit 7 says the key is down, bit 0 is its toggle. The toggle flips only on the change from up to
// down, so auto-repeat does not disturb it: from 0x00 a press gives 0x81, a repeat 0x81, the
// release 0x01, and the next press 0x80.
void SetKeyBit(uint8_t* keys, uint8_t vk, bool down, bool toggle) {
  if (down && toggle && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;
  keys[vk] = static_cast<uint8_t>((keys[vk] & 0x01) | (down ? 0x80 : 0x00));
}

// Generic Shift, Ctrl and Alt follow the two keys of each.
void SetKey(uint8_t* keys, uint8_t vk, uint16_t scan, bool extended, bool down, bool toggle) {
  uint8_t side = 0, other = 0;
  if (vk == kVkShift) {
    // The two Shift keys differ by scan code, while Ctrl and Alt below differ by the extended
    // flag.
    side = (scan & 0xFF) == 0x36 ? kVkRShift : kVkLShift;
    other = side == kVkRShift ? kVkLShift : kVkRShift;
  } else if (vk == kVkControl) {
    side = extended ? kVkRControl : kVkLControl;
    other = extended ? kVkLControl : kVkRControl;
  } else if (vk == kVkMenu) {
    side = extended ? kVkRMenu : kVkLMenu;
    other = extended ? kVkLMenu : kVkRMenu;
  }
  if (side) {
    SetKeyBit(keys, side, down, toggle);
    // The side key must be updated first. Releasing left Shift while right Shift is held then
    // leaves the generic key down.
    bool either = (keys[side] & 0x80) || (keys[other] & 0x80);
    SetKeyBit(keys, vk, either, toggle && down);
    return;
  }
  // Codes other than the three generic ones change just their own byte; a left or right code
  // passed in directly does not touch its generic key.
  SetKeyBit(keys, vk, down, toggle);
}

}  // namespace

// A key outside the table comes back with scan code 0 and no extended flag, which MapVirtualKey
// passes on as "no scan code".
HostKey KeyForVirtualKey(uint8_t vk) {
  for (const ScanEntry& e : kScans) {
    if (e.vk == vk) return HostKey{vk, e.scan, e.extended};
  }
  return HostKey{vk, 0, false};
}

void UpdateAsyncKey(const HostKey& key, bool down) {
  // This array is separate from the one ApplyKeyMessage changes, so the physical state can run
  // ahead of the state seen by code that is still working through its messages.
  SetKey(AsyncKeyStates(), key.vk, key.scan, key.extended, down, true);
}

// Brings the message-based key state up to date with one message. GetKeyState and GetKeyboardState
// read the result, so they describe the keyboard as of the messages applied, not as of now.
void ApplyKeyMessage(const Msg& msg) {
  uint8_t* keys = KeyStates();
  switch (msg.message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
    case kWmKeyUp:
    case kWmSysKeyUp: {
      uint32_t lp = static_cast<uint32_t>(msg.lParam);
      // In lParam, bit 31 is set for a release, bit 24 is the extended flag and bits 16 to 23 hold
      // the scan code. With wParam kVkShift, 0xC0360001 is therefore a release of right Shift:
      // scan code 0x36, not extended.
      bool down = !(lp & (1u << 31));
      SetKey(keys, static_cast<uint8_t>(msg.wParam), static_cast<uint16_t>((lp >> 16) & 0xFF),
             (lp & (1u << 24)) != 0, down, true);
      break;
    }
    case kWmLButtonDown:
    case kWmLButtonDblClk:
    case kWmNcLButtonDown:
    case kWmNcLButtonDblClk:
      // A double-click message takes the place of the second press, so it must count as down.
      // Clicks on the window frame count too. Mouse buttons change bit 7 alone and leave the low
      // bit as it was.
      keys[kVkLButton] |= 0x80;
      break;
    case kWmLButtonUp:
    case kWmNcLButtonUp:
      keys[kVkLButton] &= 0x7F;
      break;
    case kWmRButtonDown:
    case kWmRButtonDblClk:
    case kWmNcRButtonDown:
    case kWmNcRButtonDblClk:
      keys[kVkRButton] |= 0x80;
      break;
    case kWmRButtonUp:
    case kWmNcRButtonUp:
      keys[kVkRButton] &= 0x7F;
      break;
    case kWmMButtonDown:
    case kWmMButtonDblClk:
    case kWmNcMButtonDown:
    case kWmNcMButtonDblClk:
      keys[kVkMButton] |= 0x80;
      break;
    case kWmMButtonUp:
    case kWmNcMButtonUp:
      keys[kVkMButton] &= 0x7F;
      break;
    default:
      break;
  }
}

// Turns a key and its modifiers into one byte. The order of tests matters: letters and keypad
// digits come first, then keys with their own control codes, then the other Ctrl combinations, and
// the layout table last, when Ctrl is known to be up.
uint8_t KeyToCharacter(uint8_t vk, bool shift, bool ctrl, bool capsLock) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives 1 to 26, whatever Shift and Caps Lock say: Ctrl+C is 3.
    if (ctrl) return static_cast<uint8_t>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, so both together give a small letter.
    bool upper = shift != capsLock;
    return static_cast<uint8_t>(upper ? vk : vk - 'A' + 'a');
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9)
    return ctrl ? 0 : static_cast<uint8_t>('0' + (vk - kVkNumpad0));
  switch (vk) {
    case kVkBack:
      return ctrl ? 0x7F : 0x08;
    case kVkTab:
      return ctrl ? 0 : 0x09;
    case kVkReturn:
      return ctrl ? 0x0A : 0x0D;
    case kVkEscape:
      return 0x1B;
    case kVkSpace:
      return ' ';
    case kVkCancel:
      return ctrl ? 0x03 : 0;
    default:
      break;
  }
  // These are the characters' ASCII codes cut to five bits: '[' is 0x5B and gives 0x1B, '^' is
  // 0x5E and gives 0x1E. The last three need Shift, as the characters do on this layout. Other
  // keys give nothing with Ctrl.
  if (ctrl) {
    if (vk == kVkOem4) return 0x1B;
    if (vk == kVkOem5) return 0x1C;
    if (vk == kVkOem6) return 0x1D;
    if (vk == '2' && shift) return 0x00;
    if (vk == '6' && shift) return 0x1E;
    if (vk == kVkOemMinus && shift) return 0x1F;
    return 0;
  }
  for (const CharEntry& e : kChars) {
    // Caps Lock plays no part here; it affects letters only.
    if (e.vk == vk) return static_cast<uint8_t>(shift ? e.shifted : e.plain);
  }
  return 0;
}

}  // namespace win

using namespace win;

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  uint8_t k = KeyStates()[virtualKey];
  // A key that is down gives a negative result, so callers may test the sign, 0x8000 or 0x80. Down
  // with the toggle on is 0xFF81, or -127; up with the toggle on is 1.
  return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // The low bit is never set here, so no toggle or earlier press can be read from the result.
  return (AsyncKeyStates()[virtualKey] & 0x80) ? static_cast<int16_t>(0x8000) : 0;
}

bool GetKeyboardState(uint8_t state[256]) {
  if (!state) return false;
  // The caller's array must hold all 256 bytes, one for each virtual key, in the bit layout
  // SetKeyBit keeps.
  std::memcpy(state, KeyStates(), 256);
  return true;
}

bool SetKeyboardState(const uint8_t state[256]) {
  if (!state) return false;
  // Replaces toggles as well as down bits. The physical state behind GetAsyncKeyState is not
  // changed.
  std::memcpy(KeyStates(), state, 256);
  return true;
}

// The low byte of the result is the virtual key, with 0x100 added for Shift and 0x200 for Ctrl:
// 'a' gives 0x41 and 'A' gives 0x141.
int16_t VkKeyScan(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  if (u >= 'a' && u <= 'z') return static_cast<int16_t>(u - 'a' + 'A');
  if (u >= 'A' && u <= 'Z') return static_cast<int16_t>(0x100 | u);
  if (u >= 1 && u <= 26) return static_cast<int16_t>(0x200 | (u - 1 + 'A'));
  switch (u) {
    case 0x08:
      return kVkBack;
    case 0x09:
      return kVkTab;
    case 0x0D:
      return kVkReturn;
    case 0x1B:
      return kVkEscape;
    default:
      break;
  }
  // Prefer the main keys over the keypad's.
  for (const CharEntry& e : kChars) {
    // Relies on the keypad operators having codes between kVkMultiply and kVkDivide. Without the
    // skip a character found on no main key could match the keypad; '*' is found as Shift+8,
    // 0x138.
    if (e.vk >= kVkMultiply && e.vk <= kVkDivide) continue;
    if (e.plain == c) return e.vk;
    if (e.shifted == c) return static_cast<int16_t>(0x100 | e.vk);
  }
  return -1;
}

uint32_t MapVirtualKey(uint32_t code, uint32_t mapType) {
  switch (mapType) {
    case kMapVkToVsc:
      // The range test comes before the cast, which would otherwise fold 256 onto key 0.
      return code < 256 ? KeyForVirtualKey(static_cast<uint8_t>(code)).scan : 0;
    case kMapVscToVk:
      for (const auto& e : kScans) {
        // Extended keys are passed over, so 0x47 gives keypad 7 and not Home, and 0x2A gives the
        // generic Shift, first in the table.
        if (!e.extended && e.scan == code) return e.vk;
      }
      return 0;
    case kMapVkToChar: {
      uint8_t c = code < 256 ? KeyToCharacter(static_cast<uint8_t>(code), false, false, false) : 0;
      // KeyToCharacter gives a small letter without Shift, but this mapping answers with the
      // capital.
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      return c;
    }
    default:
      return 0;
  }
}

bool GetCursorPos(Point* point) {
  if (!point) return false;
  *point = PointerPosition();
  return true;
}

bool SetCursorPos(int x, int y) {
  EnsureStarted();
  Size desktop = GetDesktopSize();
  // Keeps the point on the desktop: on one 1024 wide, x = 5000 becomes 1023. The desktop must be
  // at least one pixel each way, since std::clamp needs its upper bound no lower than 0.
  x = std::clamp(x, 0, desktop.cx - 1);
  y = std::clamp(y, 0, desktop.cy - 1);
  // The host is moved in its own coordinates, while the queued move below carries desktop
  // coordinates.
  const Point host = DesktopToHost(Point{x, y});
  GetHost()->WarpMouse(host.x, host.y);
  // The windows see the pointer arrive, as on the original.
  QueuePointerMove(Point{x, y}, TimeGetTime());
  return true;
}

uint32_t GetDoubleClickTime() { return 500; }

bool SwapMouseButton(bool swap) {
  (void)swap;
  // The request is ignored. On Windows false means the buttons were not swapped before the call.
  return false;
}

}  // namespace plat
