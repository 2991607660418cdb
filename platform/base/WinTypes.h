// The value types and handles the window system, GDI, menus and input share. Handles are
// opaque and carry a generation: a handle whose object is gone never finds a newer object
// in the same slot, so every call rejects it. Handle values fit in 32 bits, as the system's
// code keeps some of them in 32-bit words.
#pragma once

#include <cstdint>

#include "platform/kernel/System.h"

namespace plat {

// Each handle type is a distinct pointer type, so a brush cannot be passed for a window.
struct HwndTag;
struct HdcTag;
struct HmenuTag;
struct HgdiTag;
struct HbitmapTag;
struct HbrushTag;
struct HpenTag;
struct HfontTag;
struct HpaletteTag;
struct HrgnTag;
struct HiconTag;
struct HaccelTag;
struct HhookTag;

using Hwnd = HwndTag*;
using Hdc = HdcTag*;
using Hmenu = HmenuTag*;
using Hgdiobj = HgdiTag*;  // any GDI object; the typed handles convert with HandleCast
using Hbitmap = HbitmapTag*;
using Hbrush = HbrushTag*;
using Hpen = HpenTag*;
using Hfont = HfontTag*;
using Hpalette = HpaletteTag*;
using Hrgn = HrgnTag*;
using Hicon = HiconTag*;
using Hcursor = Hicon;  // cursors and icons are one kind of object, as on the original system
using Haccel = HaccelTag*;
using Hhook = HhookTag*;
using Hinstance = ModuleHandle;
using Handle = void*;  // window property values and other untyped handles
using Atom = uint16_t;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using ColorRef = uint32_t;  // 0x00BBGGRR; 0x01 in the top byte: palette index, 0x02: palette RGB

using WndProc = LResult (*)(Hwnd, uint32_t message, WParam, LParam);
using DlgProc = intptr_t (*)(Hwnd, uint32_t message, WParam, LParam);
using HookProc = LResult (*)(int code, WParam, LParam);
using TimerProc = void (*)(Hwnd, uint32_t message, uintptr_t id, uint32_t time);

// Converts between handle types and to and from their raw 32-bit values.
template <class To, class From>
inline To HandleCast(From from) {
  return reinterpret_cast<To>(from);
}
template <class H>
inline uint32_t HandleValue(H handle) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}
template <class H>
inline H HandleFromValue(uintptr_t value) {
  return reinterpret_cast<H>(value);
}

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Packing helpers with the system's bit layouts.
constexpr uint16_t LoWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFFu); }
constexpr uint16_t HiWord(uintptr_t value) {
  return static_cast<uint16_t>((value >> 16) & 0xFFFFu);
}
constexpr uint8_t LoByte(uintptr_t value) { return static_cast<uint8_t>(value & 0xFFu); }
constexpr uint8_t HiByte(uintptr_t value) { return static_cast<uint8_t>((value >> 8) & 0xFFu); }
constexpr uint32_t MakeLong(uint32_t low, uint32_t high) {
  return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
constexpr WParam MakeWParam(uint32_t low, uint32_t high) { return MakeLong(low, high); }
// An LPARAM built from two words is a 32-bit value sign-extended, as the system's code
// reads it back with 16-bit or 32-bit casts.
constexpr LParam MakeLParam(uint32_t low, uint32_t high) {
  return static_cast<LParam>(static_cast<int32_t>(MakeLong(low, high)));
}
constexpr LResult MakeLResult(uint32_t low, uint32_t high) { return MakeLParam(low, high); }
// Signed coordinates of a mouse message.
constexpr int32_t GetXLParam(LParam lp) {
  return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lp)));
}
constexpr int32_t GetYLParam(LParam lp) {
  return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lp)));
}
inline LParam PointToLParam(Point p) {
  return MakeLParam(static_cast<uint32_t>(p.x) & 0xFFFFu, static_cast<uint32_t>(p.y) & 0xFFFFu);
}

// Integer resources and atoms travel in name pointers, as small values.
inline const char* MakeIntResource(uint32_t id) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(id & 0xFFFFu));
}
inline const char* MakeIntAtom(Atom atom) { return MakeIntResource(atom); }
inline bool IsIntResource(const char* name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
inline uint16_t IntResourceId(const char* name) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name) & 0xFFFFu);
}

// Rectangle and point helpers.
bool SetRect(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool SetRectEmpty(Rect* rect);
bool CopyRect(Rect* to, const Rect* from);
bool IsRectEmpty(const Rect* rect);
bool EqualRect(const Rect* a, const Rect* b);
bool PtInRect(const Rect* rect, Point point);
bool OffsetRect(Rect* rect, int32_t dx, int32_t dy);
bool InflateRect(Rect* rect, int32_t dx, int32_t dy);
// False (and an empty result) when the rectangles do not meet.
bool IntersectRect(Rect* result, const Rect* a, const Rect* b);
bool UnionRect(Rect* result, const Rect* a, const Rect* b);
bool SubtractRect(Rect* result, const Rect* a, const Rect* b);
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

}  // namespace plat
