// The default skin's elements, drawn in the look of an instrument panel: matt dark-grey
// paint with a fine crinkle, bevelled bezels, ivory markings and an amber accent, like the
// panel the program's gauges sit in. Pixels that are not part of an element are exact
// magenta (255, 0, 255), the key colour the skinning library leaves out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rescomp/DibWriter.h"
#include "tools/rescomp/Painters.h"

namespace rescomp {
namespace {

// Draws the skin's numbered elements and the two tree-view boxes and returns each as the bytes of
// a 24-bit DIB. PaintSkinBitmap checks its one argument and picks a painter by element number; the
// painter returns a finished Canvas, and Dib turns that into bytes as the last step. Painters use
// top-down coordinates. Elements with several states hold them as equal frames side by side, found
// by an x offset. Calls share no state, and the grain depends on the pixel position alone, so a
// number gives the same picture each time.
struct Colour {
  int r, g, b;
};
constexpr Colour kKey{255, 0, 255};
constexpr Colour kPaint{46, 50, 55};
constexpr Colour kPaintDark{26, 29, 32};
constexpr Colour kPaintLight{84, 90, 97};
constexpr Colour kHighlight{128, 134, 140};
constexpr Colour kShadow{14, 16, 18};
constexpr Colour kIvory{232, 228, 212};
constexpr Colour kAmber{222, 158, 56};
constexpr Colour kGreen{110, 190, 130};

// Blends each channel separately and rounds to the nearest step: 64 towards 34 at t = 0.5 gives
// 49. Clamping t keeps the result between the two colours even when a caller's position runs
// slightly past either end.
Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
          static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}
// The clamp matters because Dib later cuts each channel to a byte, where 260 would wrap round to
// 4.
Colour Shade(Colour c, int d) {
  return {std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
}
// A few levels of deterministic grain: the crinkle of panel paint.
int Grain(int x, int y) {
  // The products overflow for larger coordinates, which wraps for uint32_t but would be undefined
  // for int. The remainder by 5 is 0 to 4, so the result lies between -2 and 2.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 5) - 2;
}

// One Colour per pixel, stored row after row from the top, with pixel (x, y) at index y * w_ + x.
// Whatever a painter leaves untouched keeps the fill colour, which is how shapes filled with kKey
// get their cut-out corners.
class Canvas {
 public:
  Canvas(int width, int height, Colour fill) : w_(width), h_(height), px_(width * height, fill) {}
  int W() const { return w_; }
  int H() const { return h_; }
  // Drops pixels outside the picture, so glyphs and fills need no clipping of their own. It knows
  // nothing of frames: a drawing that runs over its frame lands in the next one.
  void Set(int x, int y, Colour c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y * w_ + x)] = c;
  }
  // Does no range check, unlike Set; x and y must lie inside the picture, as they do in Dib's
  // loops.
  Colour Get(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
  // x1 and y1 are exclusive, so Fill(0, y, W(), y + 1, c) paints exactly one row.
  void Fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // A 24-bit bottom-up packed DIB.
  std::vector<uint8_t> Dib() const {
    std::vector<uint8_t> out;
    // DIB rows are padded to a multiple of four bytes: 11 pixels make 33 bytes of colour and a
    // stride of 36.
    const int stride = (w_ * 3 + 3) & ~3;
    PutDibHeader(&out, w_, h_, 24, 0);
    // The bottom row has to come first in a bottom-up DIB, and each pixel is stored as blue,
    // green, red.
    for (int y = h_ - 1; y >= 0; --y) {
      int row = 0;
      for (int x = 0; x < w_; ++x, row += 3) {
        Colour c = Get(x, y);
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.r));
      }
      for (; row < stride; ++row) out.push_back(0);
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<Colour> px_;
};

// ---- Frames ----

// A bevelled frame band t pixels thick: light outside on the top and left, a painted
// middle, and a dark inner line where the band meets the window's inside.
Colour BandPixel(int dLeft, int dTop, int dRight, int dBottom, int t) {
  // The nearest side decides the pixel, and its distance is the depth into the band.
  int d = std::min({dLeft, dTop, dRight, dBottom});
  const bool nearLitSide = d == dLeft || d == dTop, nearDarkSide = d == dRight || d == dBottom;
  // Where a lit and a dark side meet (the top-right and bottom-left corners) the dark wins.
  const bool lit = nearLitSide && (!nearDarkSide || (dLeft == d && dTop == d));
  if (d == 0) return lit ? kHighlight : kShadow;
  // The inner line reverses the outer one: dark on the lit sides, light on the others. With t = 2
  // the band is just these two lines. With t = 4, depths 1 and 2 go on to the shaded paint, +5 and
  // +4 on a lit side, -5 and -6 on a dark one.
  if (d == t - 1) return lit ? kPaintDark : kPaintLight;
  return Shade(kPaint, (lit ? 6 : -4) - d);
}

// The distance to a side that a piece does not have. It must stay larger than the band thickness
// so that it never wins the minimum in BandPixel.
constexpr int kFar = 1000;

// Pieces run clockwise from the top-left corner: the even ones are corners of t by t pixels, the
// odd ones the edges between them. An edge's colour changes only with depth, so its 16-pixel
// length repeats without a seam.
Canvas BorderPiece(int piece, int t) {
  const int edge = 16;
  int w = t, h = t;
  if (piece == 1 || piece == 5) w = edge;  // top and bottom edges
  if (piece == 3 || piece == 7) h = edge;  // right and left edges
  Canvas c(w, h, kPaint);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int l = kFar, tp = kFar, r = kFar, b = kFar;
      switch (piece) {
        case 0:
          l = x;
          tp = y;
          break;
        case 1:
          tp = y;
          break;
        case 2:
          r = t - 1 - x;
          tp = y;
          break;
        case 3:
          r = t - 1 - x;
          break;
        case 4:
          r = t - 1 - x;
          b = t - 1 - y;
          break;
        case 5:
          b = t - 1 - y;
          break;
        case 6:
          l = x;
          b = t - 1 - y;
          break;
        default:
          l = x;
          break;
      }
      c.Set(x, y, BandPixel(l, tp, r, b, t));
    }
  }
  return c;
}

// Each row has a single colour, so the strip repeats sideways without a seam. The fixed rows
// replace the gradient: row 0 is a light line, row 18 the accent (amber when active) and row 19
// the shadow.
Canvas Caption(bool active) {
  const int h = 20;
  Canvas c(32, h, kPaint);
  const Colour top = active ? Colour{64, 72, 82} : Colour{58, 60, 63};
  const Colour bottom = active ? Colour{34, 39, 46} : Colour{40, 42, 45};
  for (int y = 0; y < h; ++y) {
    Colour row = Mix(top, bottom, y / double(h - 1));
    if (y == 0) row = active ? Colour{104, 112, 122} : Colour{84, 86, 89};
    if (y == h - 2) row = active ? kAmber : Colour{70, 72, 74};
    if (y == h - 1) row = kShadow;
    c.Fill(0, y, c.W(), y + 1, row);
  }
  return c;
}

// ---- Round knobs with engraved marks: the caption buttons ----

enum class Glyph { Minimise, Maximise, Restore, Close, Help, None };

void DrawGlyph(Canvas& c, int ox, int cx, int cy, Glyph g, Colour ink) {
  auto p = [&](int x, int y) { c.Set(ox + cx + x, cy + y, ink); };
  switch (g) {
    case Glyph::Minimise:
      for (int x = -3; x <= 3; ++x) p(x, 3), p(x, 2);
      break;
    case Glyph::Maximise:
      for (int i = -3; i <= 3; ++i) p(i, -3), p(i, -2), p(i, 3), p(-3, i), p(3, i);
      break;
    case Glyph::Restore:
      // The window behind shows only its top and right sides; the front one, two pixels lower and
      // further left, is drawn whole.
      for (int i = -1; i <= 3; ++i) p(i, -3), p(3, i - 2);
      for (int i = -3; i <= 1; ++i) p(i, -1), p(i, 3), p(-3, i + 2), p(1, i + 2);
      break;
    case Glyph::Close:
      // Each diagonal is two pixels wide, so the cross spans -3 to 4. Around column 7 that is
      // columns 4 to 11, the middle of a 16-pixel frame.
      for (int i = -3; i <= 3; ++i) p(i, i), p(i + 1, i), p(-i, i), p(-i + 1, i);
      break;
    case Glyph::Help: {
      const int pts[][2] = {{-2, -3}, {-1, -4}, {0, -4}, {1, -4}, {2, -3},
                            {2, -2},  {1, -1},  {0, 0},  {0, 1},  {0, 3}};
      for (auto& q : pts) p(q[0], q[1]), p(q[0] + 1, q[1]);
      break;
    }
    case Glyph::None:
      break;
  }
}

Canvas Knobs(Glyph glyph) {
  const int s = 16;
  Canvas c(3 * s, s, kKey);
  for (int frame = 0; frame < 3; ++frame) {
    const int ox = frame * s;
    const bool pressed = frame == 2;
    for (int y = 0; y < s; ++y) {
      for (int x = 0; x < s; ++x) {
        // The middle of 16 pixels lies between columns 7 and 8, hence 7.5. Pixels more than 7.6
        // away keep the key colour.
        double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
        if (r > 7.6) continue;
        Colour col;
        if (r > 6.6) {
          col = kShadow;  // the bezel's outer edge
        } else if (r > 5.6) {
          // The bezel ring, lit from the top left.
          double light = (-dx - dy) / (r * 1.414);
          // light is the cosine of the angle to the top-left direction, 1 there and -1 at the
          // bottom right, mapped here to 0..1. At dx = dy = -4.5 it comes out a hair above 1,
          // because 1.414 is rounded down, and Mix clamps it. Pressing swaps the lit side.
          col = Mix(kPaintDark, kHighlight, 0.5 + 0.5 * (pressed ? -light : light));
        } else {
          // The face reaches 5.6 pixels from the centre, which is rows 2 to 13, so t runs from 0
          // to 1.
          double t = (y - 2) / 11.0;
          col = pressed ? Mix(Colour{30, 33, 37}, Colour{52, 57, 63}, t)
                        : Mix(Colour{78, 85, 93}, Colour{44, 48, 53}, t);
          if (frame == 1) col = Shade(col, 12);
        }
        c.Set(ox + x, y, col);
      }
    }
    // Drawn after the face so the mark lies on top. A pressed knob moves it one pixel right and
    // down.
    DrawGlyph(c, ox + (pressed ? 1 : 0), 7, 8 + (pressed ? 1 : 0), glyph,
              pressed ? kAmber : kIvory);
  }
  return c;
}

// ---- Panels ----

Canvas PaintedTile(int w, int h, Colour base) {
  Canvas c(w, h, base);
  // Grain shifts the three channels together by at most 2, so the tile keeps the hue of its base
  // colour.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Set(x, y, Shade(base, Grain(x, y)));
  return c;
}

Canvas MenuStrip() {
  const int h = 19;
  Canvas c(32, h, kPaint);
  for (int y = 0; y < h; ++y) {
    Colour row = Mix(Colour{52, 57, 62}, Colour{40, 44, 48}, y / double(h - 1));
    if (y == 0) row = Colour{72, 78, 84};
    if (y == h - 1) row = kPaintDark;
    c.Fill(0, y, c.W(), y + 1, row);
  }
  return c;
}

// ---- Buttons: five frames side by side (up, disabled, focused, pressed, pressed and
// focused), rounded bezels on the key colour ----

bool InRounded(int x, int y, int w, int h, int radius) {
  // Takes the nearest point of the rectangle inset by radius and asks whether the pixel is within
  // radius of it. With radius 3, pixel (0, 0) measures 9 + 9 = 18 > 9 and is cut, while (1, 1)
  // measures 8 and stays. Both w and h must be at least 2 * radius + 1, or std::clamp gets a lower
  // bound above its upper one.
  int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

void ButtonFace(Canvas& c, int ox, int w, int h, int frame) {
  const bool pressed = frame >= 3, focused = frame == 2 || frame == 4, disabled = frame == 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!InRounded(x, y, w, h, 3)) continue;
      Colour col;
      // Testing against a shape one pixel narrower on each side finds the outline where it steps
      // round a corner. Pixel (1, 1) is inside the button, but 9 + 4 = 13 > 9 puts it outside the
      // narrower shape, so it becomes outline.
      bool outer = !InRounded(x, y, w, h, 3) || !InRounded(x - 1, y, w - 2, h, 3) || x == 0 ||
                   y == 0 || x == w - 1 || y == h - 1;
      if (outer) {
        col = kShadow;
      } else if (x == 1 || y == 1) {
        // Top and left are tested before right and bottom, so they own the corners where the two
        // meet. Pressing swaps light and dark, which makes the button look sunk.
        col = pressed ? kPaintDark : kHighlight;
      } else if (x == w - 2 || y == h - 2) {
        col = pressed ? kPaintLight : kPaintDark;
      } else {
        // Runs from 0 at row 2 to 1 at row h - 3; for h = 23 that is 18 steps. The max avoids
        // dividing by zero on a very low button.
        double t = (y - 2) / double(std::max(1, h - 5));
        col = pressed ? Mix(Colour{36, 40, 45}, Colour{56, 61, 67}, t)
                      : Mix(Colour{82, 89, 97}, Colour{50, 55, 61}, t);
        if (disabled) col = Mix(col, kPaint, 0.7);
        // The first half picks the lines three pixels in from each side; the second trims their
        // ends so that they form a closed rectangle.
        if (focused && (x == 3 || y == 3 || x == w - 4 || y == h - 4) && x >= 3 && y >= 3 &&
            x <= w - 4 && y <= h - 4)
          col = kAmber;
      }
      c.Set(ox + x, y, col);
    }
  }
}

Canvas PushButton(int w, int h) {
  Canvas c(5 * w, h, kKey);
  for (int f = 0; f < 5; ++f) ButtonFace(c, f * w, w, h, f);
  return c;
}

// Radio buttons and check boxes: a recessed well, a green lamp or an ivory tick when set.
Canvas Indicator(bool radio) {
  const int s = 16;
  Canvas c(5 * s, s, kKey);
  for (int f = 0; f < 5; ++f) {
    const int ox = f * s;
    const bool set = f >= 3, focused = f == 2 || f == 4, disabled = f == 1;
    // Starting at 1 and stopping before s - 1 leaves a one-pixel margin in the key colour round
    // each frame.
    for (int y = 1; y < s - 1; ++y) {
      for (int x = 1; x < s - 1; ++x) {
        double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
        bool inside = radio ? r <= 6.6 : true;
        if (!inside) continue;
        bool edge = radio ? r > 5.6 : (x == 1 || y == 1 || x == s - 2 || y == s - 2);
        // The light falls on the lower right rim, opposite to the knobs, so the well looks
        // recessed.
        bool lit = radio ? (dx + dy > 0) : (x == s - 2 || y == s - 2);
        Colour col = edge ? (lit ? kHighlight : kShadow) : Colour{22, 25, 28};
        if (edge && focused) col = kAmber;
        if (!edge && set) {
          if (radio && r <= 3.2) col = disabled ? Colour{70, 90, 76} : kGreen;
        }
        c.Set(ox + x, y, col);
      }
    }
    if (set && !radio) {
      const Colour ink = disabled ? Colour{120, 120, 112} : kIvory;
      // Each point is drawn again one row higher, which makes the stroke two pixels thick.
      const int tick[][2] = {{4, 8}, {5, 9}, {6, 10}, {7, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 5}};
      for (auto& t : tick) c.Set(ox + t[0], t[1], ink), c.Set(ox + t[0], t[1] - 1, ink);
    }
  }
  return c;
}

// ---- Trackbars: a slot in a scale with ticks, and a lever knob ----

Canvas TrackBack(bool vertical) {
  const int len = 160, across = 26;
  Canvas c(vertical ? across : len, vertical ? len : across, kPaint);
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) c.Set(x, y, Shade(kPaint, Grain(x, y)));
  // Swaps the axes for the vertical bar, so the slot and the ticks below are written once, along
  // and across the track.
  auto set = [&](int along, int acr, Colour col) {
    if (vertical)
      c.Set(acr, along, col);
    else
      c.Set(along, acr, col);
  };
  for (int a = 6; a < len - 6; ++a) {
    set(a, 11, kShadow);
    set(a, 12, Colour{18, 20, 22});
    set(a, 13, Colour{18, 20, 22});
    set(a, 14, kPaintLight);
  }
  // Ticks stand every 10 pixels from 6 to 146, with a long one every fifth: at 6, 56 and 106. The
  // long ones cover 20 to 24 of the 26 pixels across.
  for (int a = 6; a < len - 6; a += 10) {
    int tick = ((a - 6) % 50 == 0) ? 5 : 3;
    for (int k = 0; k < tick; ++k) set(a, 20 + k, kIvory);
  }
  return c;
}

Canvas TrackThumb(bool vertical) {
  const int along = 11, across = 21;
  Canvas c(vertical ? across : along, vertical ? along : across, kKey);
  for (int y = 0; y < c.H(); ++y) {
    for (int x = 0; x < c.W(); ++x) {
      if (!InRounded(x, y, c.W(), c.H(), 2)) continue;
      int a = vertical ? y : x, b = vertical ? x : y;
      int al = vertical ? c.H() : c.W(), bl = vertical ? c.W() : c.H();
      Colour col;
      if (a == 0 || b == 0 || a == al - 1 || b == bl - 1)
        col = kShadow;
      else if (a == 1 || b == 1)
        col = kHighlight;
      else if (a == al - 2 || b == bl - 2)
        col = kPaintDark;
      else
        col = Mix(Colour{88, 95, 103}, Colour{56, 61, 67}, b / double(bl));
      // Painted over the face last: the lever's centre line, at 5 of the 11 pixels along and from
      // 3 to 17 across.
      if (a == al / 2 && b > 2 && b < bl - 3) col = kAmber;
      c.Set(x, y, col);
    }
  }
  return c;
}

// ---- Tabs: five frames (up, disabled, focused, selected, selected and focused), the
// strip beside them and the page ----

constexpr int kTabHeight = 22;
// Used both for the selected tab and for the page tile (element 44), so the two join in one
// colour.
constexpr Colour kPage{52, 57, 62};

Canvas Tabs() {
  const int w = 84, h = kTabHeight;
  Canvas c(5 * w, h, kKey);
  for (int f = 0; f < 5; ++f) {
    const int ox = f * w;
    const bool selected = f >= 3, focused = f == 2 || f == 4, disabled = f == 1;
    // Unselected tabs start two rows lower, so the selected one stands higher than its neighbours.
    const int top = selected ? 0 : 2;
    for (int y = top; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Passing twice the height moves the lower rounded corners out of the picture, so only the
        // top corners are rounded.
        bool corner = (y - top < 3) && !InRounded(x, y - top, w, 2 * h, 3);
        if (corner) {
          c.Set(ox + x, y, y == h - 1 ? kHighlight : kPaint);
          continue;
        }
        Colour col = selected ? kPage : Mix(Colour{62, 68, 75}, Colour{42, 46, 51}, y / double(h));
        if (disabled) col = Mix(col, kPaint, 0.6);
        if (x == 0 || y == top) col = kHighlight;
        if (x == w - 1) col = kShadow;
        // The line under the tabs is left out below the selected one, which therefore opens onto
        // the page. TabVoid continues the line at the same row.
        if (y == h - 1 && !selected) col = kHighlight;
        if (focused && y == top + 2 && x > 3 && x < w - 4) col = kAmber;
        c.Set(ox + x, y, col);
      }
    }
    // Outside the tab's rounded top the panel shows, never the key: the strip beside the
    // tabs tiles the same way.
    for (int y = 0; y < top; ++y) c.Fill(ox, y, ox + w, y + 1, kPaint);
  }
  return c;
}

Canvas TabVoid() {
  Canvas c(8, kTabHeight, kPaint);
  c.Fill(0, kTabHeight - 1, 8, kTabHeight, kHighlight);
  return c;
}

// ---- Tree-view boxes: a small bezel with a plus (collapsed) or a minus (expanded) ----

Canvas TreeBox(bool expanded) {
  const int s = 11;
  Canvas c(s, s, kKey);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const bool edge = x == 0 || y == 0 || x == s - 1 || y == s - 1;
      const bool lit = x == 0 || y == 0;
      c.Set(x, y, edge ? (lit ? kHighlight : kShadow) : Colour{22, 25, 28});
    }
  // The odd side of 11 gives a single middle row and column at 5; the strokes run from 2 to 8,
  // clear of the bezel.
  for (int x = 2; x < s - 2; ++x) c.Set(x, s / 2, kIvory);
  if (!expanded)
    for (int y = 2; y < s - 2; ++y) c.Set(s / 2, y, kIvory);
  return c;
}

}  // namespace

// On a wrong argument it sets *error and returns false without touching *dib; on success *dib is
// replaced as a whole.
bool PaintSkinBitmap(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                     std::string* error) {
  if (args.size() != 1 || args[0] < 1 || args[0] > 59) {
    *error = "skin takes an element number from 1 to 59";
    return false;
  }
  const int e = static_cast<int>(args[0]);
  // Turns an element number into a piece from 0 to 7: element 12 of the group starting at 9 is
  // piece 3, a right edge 4 pixels wide.
  auto border = [](int element, int first, int thickness) {
    return BorderPiece(element - first, thickness);
  };
  Canvas out(1, 1, kPaint);
  if (e >= 1 && e <= 8)
    out = border(e, 1, 2);
  else if (e >= 9 && e <= 16)
    out = border(e, 9, 4);
  else if (e >= 26 && e <= 33)
    out = border(e, 26, 4);
  else if (e >= 51 && e <= 58)
    out = border(e, 51, 2);
  else {
    // The range check and the four border groups leave 17 to 25, 34 to 50 and 59, so the default
    // case is reached by 59 alone. A wider range check needs new cases here, or the new numbers
    // would be drawn as TabVoid.
    switch (e) {
      case 17:
        out = Caption(true);
        break;
      case 18:
        out = Caption(false);
        break;
      case 19:
        out = Knobs(Glyph::Minimise);
        break;
      case 20:
        out = Knobs(Glyph::Maximise);
        break;
      case 21:
        out = Knobs(Glyph::Restore);
        break;
      case 22:
        out = Knobs(Glyph::Close);
        break;
      case 23:
        out = Knobs(Glyph::Help);
        break;
      case 24:
        out = Knobs(Glyph::None);
        break;
      case 25:
        out = PaintedTile(64, 64, Colour{38, 42, 46});
        break;
      case 34:
        out = MenuStrip();
        break;
      case 35:
        out = PushButton(75, 23);
        break;
      case 36:
        out = PushButton(90, 25);
        break;
      case 37:
        out = PushButton(60, 21);
        break;
      case 38:
        out = PushButton(120, 27);
        break;
      case 39:
        out = PushButton(40, 21);
        break;
      case 40:
        out = PushButton(100, 23);
        break;
      case 41:
        out = Tabs();
        break;
      case 42:
        out = Indicator(true);
        break;
      case 43:
        out = Indicator(false);
        break;
      case 44:
        out = PaintedTile(64, 64, kPage);
        break;
      case 45:
        out = TrackThumb(false);
        break;
      case 46:
        out = TrackThumb(true);
        break;
      case 47:
        out = TrackBack(false);
        break;
      case 48:
        out = TrackBack(true);
        break;
      // Elements 49 and 50 are the same pictures as 45 and 46.
      case 49:
        out = TrackThumb(false);
        break;
      case 50:
        out = TrackThumb(true);
        break;
      default:
        out = TabVoid();
        break;  // 59
    }
  }
  *dib = out.Dib();
  return true;
}

bool PaintTreeBoxBitmap(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                        std::string* error) {
  if (args.size() != 1 || args[0] < 0 || args[0] > 1) {
    *error = "treebox takes 0 (collapsed) or 1 (expanded)";
    return false;
  }
  *dib = TreeBox(args[0] == 1).Dib();
  return true;
}

}  // namespace rescomp
