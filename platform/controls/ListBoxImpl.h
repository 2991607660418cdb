// Between the list box and the combo box: the messages a combo box's pop-up list and its
// owner exchange, and the vertical scroll bar a list box draws in its frame.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat::controls {

// From a combo box to its pop-up list.
constexpr uint32_t kLbxStartTracking = kWmUser + 0x7F00;  // wParam 1: the opening click is down
// From the pop-up list to its combo box: the user picked an item (wParam 1) or cancelled (0).
constexpr uint32_t kCbxListDone = kWmUser + 0x7F01;

// A vertical scroll bar over a range of lines: top line `pos` of `lines`, `page` visible.
struct VScrollGeometry {
  Rect bar;  // the whole bar
  Rect up;
  Rect down;
  Rect track;
  Rect thumb;  // empty when nothing scrolls
};
enum class ScrollPart { None, Up, Down, PageUp, PageDown, Thumb };

VScrollGeometry LayoutVScroll(const Rect& bar, int pos, int lines, int page);
ScrollPart HitVScroll(const VScrollGeometry& g, Point p);
// The top line for a thumb whose top edge is at y.
int VScrollPosFromThumb(const VScrollGeometry& g, int thumbTop, int lines, int page);
void DrawVScroll(Hdc dc, const VScrollGeometry& g, ScrollPart pressed, bool enabled);

}  // namespace plat::controls
