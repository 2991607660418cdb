// Inside the menu module: menu objects, the layouts of menu bars and pop-ups, and tracking.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/menu/Menu.h"

namespace plat::menus {

struct Item {
  uint32_t type = 0;   // kMft* bits
  uint32_t state = 0;  // kMfs* bits
  uint32_t id = 0;
  Hmenu sub = nullptr;
  std::string text;
  uintptr_t data = 0;
  bool IsSeparator() const { return (type & kMftSeparator) != 0; }
  bool IsDisabled() const { return (state & kMfsGrayed) != 0; }
};

struct MenuObject {
  std::vector<Item> items;
  bool popup = false;
  Hwnd window = nullptr;  // the window whose menu bar this is
  bool system = false;
};

MenuObject* Lookup(Hmenu menu);
// The item by position, or by command searched through pop-ups too.
MenuObject* FindItem(Hmenu menu, uint32_t item, uint32_t flags, size_t* index,
                     Hmenu* owner = nullptr);

// The menu font and text helpers.
Hfont MenuFont(bool bold = false);
// Text without its "&" markers, split at a tab into label and accelerator.
void SplitText(const std::string& text, std::string* label, std::string* accelerator);
char Mnemonic(const std::string& text);

// Menu bar items laid out in a bar of the given width (bar-relative rectangles).
std::vector<Rect> BarLayout(Hmenu menu, int width, int* lines);

// Pop-up layout: the window size and each item's rectangle in its client area.
struct PopupLayout {
  int width = 0;
  int height = 0;
  std::vector<Rect> items;
  int textLeft = 0;
  int acceleratorRight = 0;
};
PopupLayout LayoutPopup(Hmenu menu);
void DrawPopup(Hdc dc, Hmenu menu, const PopupLayout& layout, int selected, const Rect& client);

// Runs the menu loop for a window's menu bar (bar != null) or a pop-up menu at a point.
struct TrackRequest {
  Hwnd owner = nullptr;
  Hmenu bar = nullptr;
  Rect barRect;       // screen, for bar tracking
  int barStart = -1;  // bar item to open first
  bool keyboard = false;
  uint8_t mnemonic = 0;
  Hmenu popup = nullptr;  // pop-up tracking
  Point at;
  uint32_t flags = 0;
  const Rect* exclude = nullptr;
  bool system = false;
};
uint32_t Track(const TrackRequest& request);
bool EndTracking();

}  // namespace plat::menus
