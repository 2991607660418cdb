// Dialog tests: templates written in code, a language store built from them, and a script
// of steps that acts inside modal loops (each step runs when the loop has nothing to do).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/dialog/Dialog.h"
#include "platform/resources/ResourceStore.h"
#include "platform/resources/Resources.h"
#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {

inline DialogItemTemplate Item(const char* cls, const char* text, uint32_t id, uint32_t style,
                               Rect r) {
  return DialogItem(cls, text, id, style, r);
}

inline DialogTemplate Template(int x, int y, int cx, int cy, const char* title,
                               std::vector<DialogItemTemplate> items,
                               uint32_t style = kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame |
                                                kDsSetFont | kWsVisible) {
  DialogTemplate t;
  t.style = style;
  t.x = static_cast<int16_t>(x);
  t.y = static_cast<int16_t>(y);
  t.cx = static_cast<int16_t>(cx);
  t.cy = static_cast<int16_t>(cy);
  t.title = title;
  t.pointSize = 9;
  t.face = "Arial";
  t.items = std::move(items);
  return t;
}

// A 32-bit packed bitmap of one shade of red, as a store holds a picture.
inline std::vector<uint8_t> PackedDib(int width, int height, uint8_t red = 0xC0) {
  std::vector<uint8_t> dib(40 + static_cast<size_t>(width * height * 4), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      dib[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = 32;
  for (size_t p = 40; p < dib.size(); p += 4) dib[p + 2] = red;
  return dib;
}

// A picture static with the id, showing the store's bitmap of that number, as a template
// from a resource script has it (class and text by ordinal).
inline DialogItemTemplate PictureItem(uint32_t id, uint16_t picture, Rect r) {
  DialogItemTemplate item = Item("Static", "", id, kSsBitmap, r);
  item.windowClass.text.clear();
  item.windowClass.isOrdinal = true;
  item.windowClass.ordinal = 0x82;
  item.text.text.clear();
  item.text.isOrdinal = true;
  item.text.ordinal = picture;
  return item;
}

// Steps run one at a time whenever a modal loop waits; the loop's dialog is handed in.
struct ModalScript {
  std::vector<std::function<void(Hwnd)>> steps;
  size_t next = 0;
  int waits = 0;
  static void Hook(ModalLoop loop, Hwnd window, void* context) {
    auto* script = static_cast<ModalScript*>(context);
    ++script->waits;
    if (loop != ModalLoop::Dialog || script->next >= script->steps.size()) return;
    script->steps[script->next++](window);
  }
  void Install() { headless::SetModalHook(&ModalScript::Hook, this); }
};

// Screen point at the centre of a control.
inline Point CentreOf(Hwnd control) {
  Rect r;
  GetWindowRect(control, &r);
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void ClickControl(Hwnd control) {
  Point p = CentreOf(control);
  headless::InjectClick(p.x, p.y);
}

// Takes every message through the dialog's keyboard rules, as a modeless dialog's loop does.
inline void PumpDialog(Hwnd dialog) {
  Msg msg;
  while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
    if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

inline std::vector<Logged> Commands(Hwnd from = nullptr) {
  std::vector<Logged> out;
  for (const Logged& l : Entries(kWmCommand)) {
    if (!from || reinterpret_cast<Hwnd>(l.lParam) == from) out.push_back(l);
  }
  return out;
}

}  // namespace plat::testing
