// The window-system tests run on the headless back-end with a manual clock and fresh
// folders, and record the messages their windows receive.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "testsupport/ScratchFolder.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/Window.h"

namespace plat::testing {

struct Logged {
  Hwnd hwnd;
  uint32_t message;
  WParam wParam;
  LParam lParam;
  std::string tag;
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

inline void Record(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam,
                   const std::string& tag = "") {
  Log().push_back(Logged{hwnd, message, wParam, lParam, tag});
}

// Messages of the log, in order, for one window (or all) and a set of messages (or all).
inline std::vector<uint32_t> Messages(Hwnd hwnd = nullptr, const std::vector<uint32_t>& only = {}) {
  std::vector<uint32_t> out;
  for (const Logged& l : Log()) {
    if (hwnd && l.hwnd != hwnd) continue;
    bool wanted = only.empty();
    for (uint32_t m : only) wanted |= m == l.message;
    if (wanted) out.push_back(l.message);
  }
  return out;
}

inline std::vector<Logged> Entries(uint32_t message) {
  std::vector<Logged> out;
  for (const Logged& l : Log()) {
    if (l.message == message) out.push_back(l);
  }
  return out;
}

inline LResult LoggingProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A class whose statics answer HTTRANSPARENT, as the standard statics do.
inline LResult TransparentProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  if (message == kWmNcHitTest) return kHtTransparent;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

inline Atom RegisterTestClass(const char* name, WndProc proc = LoggingProc, uint32_t style = 0,
                              int extra = 0,
                              Hbrush background = HandleFromValue<Hbrush>(kColorWindow + 1)) {
  WndClass wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

// What a test does inside a window-system loop, one step each time the loop waits:
// headless::SetModalHook(Drive, &steps).
struct Steps {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
};

inline void Drive(ModalLoop, Hwnd, void* context) {
  auto* s = static_cast<Steps*>(context);
  if (s->next < s->steps.size()) s->steps[s->next++]();
}

class WindowTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    headless::Reset();
    ASSERT_TRUE(headless::IsActive());
    headless::UseManualClock(100000);
    Log().clear();
  }
  void TearDown() override {
    headless::Reset();
    Log().clear();
    ScratchTest::TearDown();
  }

  // A visible child of the given rectangle (parent client coordinates).
  static Hwnd Child(Hwnd parent, const char* cls, int id, Rect r, uint32_t style = 0,
                    uint32_t exStyle = 0) {
    return CreateWindowEx(exStyle, cls, "", kWsChild | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), parent, HandleFromValue<Hmenu>(static_cast<uintptr_t>(id)),
                          nullptr, nullptr);
  }
  // A visible pop-up top-level window without a frame.
  static Hwnd Popup(const char* cls, Rect r, uint32_t style = 0, Hwnd owner = nullptr) {
    return CreateWindowEx(0, cls, "", kWsPopup | kWsVisible | style, r.left, r.top, r.Width(),
                          r.Height(), owner, nullptr, nullptr, nullptr);
  }
  static Point ScreenPoint(Hwnd hwnd, int x, int y) {
    Point p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
};

// A screen-compatible bitmap of images side by side, each filled with its colour and its
// top left pixel in `key`, and `rest` columns after them.
inline Hbitmap ImageStrip(int cx, int cy, std::initializer_list<ColorRef> colours, ColorRef key,
                          int rest = 0) {
  Hdc screen = GetDC(nullptr);
  Hbitmap strip =
      CreateCompatibleBitmap(screen, cx * static_cast<int>(colours.size()) + rest, cy);
  ReleaseDC(nullptr, screen);
  Hdc mem = CreateCompatibleDC(nullptr);
  Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(strip));
  int x = 0;
  for (ColorRef c : colours) {
    Rect r{x, 0, x + cx, cy};
    Hbrush b = CreateSolidBrush(c);
    FillRect(mem, &r, b);
    DeleteObject(HandleCast<Hgdiobj>(b));
    SetPixelV(mem, x, 0, key);
    x += cx;
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return strip;
}

}  // namespace plat::testing
