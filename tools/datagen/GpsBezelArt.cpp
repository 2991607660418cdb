/*
 * Draws the receiver's frame and symbols pixel by pixel into 8-bit bitmaps. PaintGpsBezel measures
 * the button column, refuses a style it would not fit, then paints the frame and each button
 * twice, unlit and lit, side by side. BuildGpsSymbolFont has SymbolGlyph draw one cell per key and
 * gathers them in a font. Both return a bare pointer that the caller must free, or null on
 * failure.
 */
#include "tools/datagen/GpsBezelArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

namespace wp = palette;

// A 3 by 5 pixel alphabet for the button labels, rows top to bottom, bit 2 the left column.
struct Letter {
  char c;
  u8 rows[5];
};
// Each row is a 3-bit number: in T, 7 fills all three columns and 2 only the middle one. Case
// matters: V is a letter, v the down arrow.
constexpr Letter kLetters[] = {
    {'W', {5, 5, 5, 7, 5}}, {'P', {6, 5, 6, 4, 4}}, {'T', {7, 2, 2, 2, 2}}, {'N', {5, 7, 7, 7, 5}},
    {'A', {2, 5, 7, 5, 5}}, {'V', {5, 5, 5, 5, 2}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}},
    {'M', {5, 7, 7, 5, 5}}, {'E', {7, 4, 6, 4, 7}}, {'U', {5, 5, 5, 5, 7}}, {'+', {0, 2, 7, 2, 0}},
    {'-', {0, 0, 7, 0, 0}}, {'^', {2, 7, 7, 2, 2}}, {'v', {2, 2, 7, 7, 2}}, {'<', {1, 3, 7, 3, 1}},
    {'>', {4, 6, 7, 6, 4}},
};

const u8* LetterRows(char c) {
  for (const Letter& l : kLetters)
    if (l.c == c) return l.rows;
  return nullptr;
}

constexpr i32 kButtonHeight = 13;
// Rows 0 to 2 are reserved and never shown; rows 3 to 12 the keys 6 to 24.
const char* const kLabels[13] = {"",  "",  "",  "WPT", "NAV", "NRST", "MENU",
                                 "^", "v", "<", ">",   "-",   "+"};

// Three pixels of margin on each side, 3 per letter and 1 between letters: 3 + (4n - 1) + 3 = 4n +
// 5, so WPT is 17 wide and MENU 21.
i32 ButtonWidth(const char* label) {
  const i32 n = static_cast<i32>(std::strlen(label));
  return n == 0 ? 6 : n * 4 + 5;
}

struct Canvas {
  std::unique_ptr<GFXBitmap> bitmap;
  void Put(i32 x, i32 y, u8 v) {
    if (x >= 0 && y >= 0 && x < bitmap->GetWidth() && y < bitmap->GetHeight())
      *bitmap->GetAddress(x, y) = v;
  }
  void Fill(i32 x, i32 y, i32 w, i32 h, u8 v) {
    for (i32 j = 0; j < h; ++j)
      for (i32 i = 0; i < w; ++i) Put(x + i, y + j, v);
  }
};

void PaintButton(Canvas& c, i32 x, i32 y, const char* label, bool lit) {
  const i32 w = ButtonWidth(label);
  const u8 face = lit ? wp::kGreyFirst + 13 : wp::kWorldBlack;
  const u8 ink = lit ? wp::kWorldBlack : wp::kWorldWhite;
  c.Fill(x, y, w, kButtonHeight, wp::kGreyFirst + 8);  // rim
  c.Fill(x + 1, y + 1, w - 2, kButtonHeight - 2, face);
  i32 cx = x + 3;
  for (const char* p = label; *p; ++p, cx += 4) {
    const u8* rows = LetterRows(*p);
    // An unknown character draws nothing but still takes its four columns.
    if (!rows) continue;
    for (i32 r = 0; r < 5; ++r)
      for (i32 b = 0; b < 3; ++b)
        if (rows[r] & (4 >> b)) c.Put(cx + b, y + 4 + r, ink);
  }
}

// One symbol glyph: a cell of (2 dx + 1) by (2 dy + 1) with the anchor in the middle.
GFXBitmap* SymbolGlyph(int code, int dx, int dy) {
  const i32 w = 2 * dx + 1, h = 2 * dy + 1;
  GFXBitmap* g = GFXBitmap::Create(w, h, 8);
  if (!g) return nullptr;
  g->flags |= kBitmapTransparent;
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x) *g->GetAddress(x, y) = 0;
  // Rounds to the nearest pixel and drops what falls outside the cell, so the strokes below need
  // no bounds checks of their own.
  auto put = [&](double fx, double fy) {
    const i32 x = static_cast<i32>(std::lround(fx)), y = static_cast<i32>(std::lround(fy));
    if (x >= 0 && y >= 0 && x < w && y < h) *g->GetAddress(x, y) = 255;
  };
  const double cx = dx, cy = dy;
  if (code >= 170 && code <= 177) {
    // An aircraft seen from above, nose along the octant's direction (0 up, clockwise).
    const double a = (code - 170) * M_PI / 4.0;
    // y grows downwards, hence the minus: code 172 gives 90 degrees and (ux, uy) = (1, 0), nose to
    // the right. (-uy, ux) is the direction across the fuselage.
    const double ux = std::sin(a), uy = -std::cos(a);
    const double r = std::min(dx, dy);
    // Half-pixel steps keep diagonal strokes free of gaps after rounding.
    for (double t = -r; t <= r; t += 0.5) put(cx + ux * t, cy + uy * t);  // fuselage
    for (double t = -r; t <= r; t += 0.5) put(cx - uy * t, cy + ux * t);  // wings
    // Centred r - 1 behind the middle and half the wings' length: for 172, r is 6, so the tail
    // lies 5 pixels to the left and spans 3 each way.
    for (double t = -r / 2; t <= r / 2; t += 0.5)
      put(cx - ux * (r - 1) - uy * t, cy - uy * (r - 1) + ux * t);  // tail
  } else if (code == 179) {
    // NDB: a dotted ring round a dot.
    for (int k = 0; k < 16; k += 2)
      put(cx + std::cos(k * M_PI / 8) * (dx - 0.5), cy + std::sin(k * M_PI / 8) * (dy - 0.5));
    put(cx, cy);
    put(cx + 1, cy);
    put(cx, cy + 1);
    put(cx - 1, cy);
    put(cx, cy - 1);
  } else if (code == 180) {
    // Airport: a ring with runway ticks.
    for (int k = 0; k < 64; ++k)
      put(cx + std::cos(k * M_PI / 32) * (dx - 2), cy + std::sin(k * M_PI / 32) * (dy - 2));
    // The ring's radius is 2 less than the half size, so each tick fills the two pixels beyond it:
    // with dx = 7 the ring is at 5, the ticks at 6 and 7.
    for (int k = 0; k < 4; ++k) {
      const double a = k * M_PI / 2;
      put(cx + std::cos(a) * dx, cy + std::sin(a) * dy);
      put(cx + std::cos(a) * (dx - 1), cy + std::sin(a) * (dy - 1));
    }
  } else if (code == 182) {
    // VOR: a hexagon with its centre.
    for (int k = 0; k < 6; ++k) {
      const double a0 = k * M_PI / 3, a1 = (k + 1) * M_PI / 3;
      for (double t = 0; t <= 1.0; t += 0.1)
        put(cx + ((1 - t) * std::cos(a0) + t * std::cos(a1)) * dx,
            cy + ((1 - t) * std::sin(a0) + t * std::sin(a1)) * dy);
    }
    put(cx, cy);
  } else if (code == 184) {
    // Intersection: a triangle.
    for (double t = 0; t <= 1.0; t += 0.05) {
      put(cx + (t - 0.5) * 2 * dx, h - 1);
      put(cx - t * dx, h - 1 - t * (h - 1));
      put(cx + t * dx, h - 1 - t * (h - 1));
    }
  }
  return g;
}

}  // namespace

GFXBitmap* PaintGpsBezel(const GpsBezelStyle& s) {
  i32 rowsHeight = 0, widest = 0;
  for (const char* label : kLabels) {
    rowsHeight += kButtonHeight + 1;
    widest = std::max(widest, ButtonWidth(label));
  }
  // Both copies of the widest button (21 pixels) and their gap must end left of the middle: 1 + 2
  // * 21 + 2 = 45 pixels beside the frame. The 13 rows, blank ones included, take 13 * 14 = 182
  // lines plus 1 between the top and bottom frame.
  if (s.left + 1 + 2 * widest + 2 >= s.width / 2 || s.top + 1 + rowsHeight + s.bottom > s.height)
    return nullptr;
  Canvas c{std::unique_ptr<GFXBitmap>(GFXBitmap::Create(s.width, s.height, 8))};
  if (!c.bitmap) return nullptr;
  c.Fill(0, 0, s.width, s.height, wp::kTransparent);
  // 0 means unset, so a style cannot ask for index 0 as a frame colour.
  const u8 outer = s.frameOuter ? s.frameOuter : wp::kGreyFirst + 9;
  const u8 inner = s.frameInner ? s.frameInner : wp::kGreyFirst + 4;
  // The frame's shading runs across its thickness only, so its edge pieces tile.
  for (i32 y = 0; y < s.height; ++y) {
    for (i32 x = 0; x < s.width; ++x) {
      // Distance to the nearest edge: 0 is the outline, 1 and 2 take the outer grey, 3 and more
      // the inner.
      const i32 d = std::min({x, y, s.width - 1 - x, s.height - 1 - y});
      const bool inFrame =
          x < s.left || x >= s.width - s.right || y < s.top || y >= s.height - s.bottom;
      if (!inFrame) continue;
      c.Put(x, y, d == 0 ? wp::kGreyFirst + 12 : d < 3 ? outer : inner);
    }
  }
  i32 y = s.top + 1;
  for (const char* label : kLabels) {
    const i32 x1 = s.left + 1;
    const i32 w = ButtonWidth(label);
    PaintButton(c, x1, y, label, false);
    // The lit copy follows this button's own width, so lit copies do not share a column: it starts
    // 19 pixels on for WPT but 11 for ^.
    PaintButton(c, x1 + w + 2, y, label, true);
    y += kButtonHeight + 1;
  }
  return c.bitmap.release();
}

GFXFont* BuildGpsSymbolFont() {
  struct Plan {
    int code, dx, dy;
  };
  // dx and dy are half sizes: 174 with 6 and 8 makes a cell of 13 by 17. A code added here needs a
  // branch in SymbolGlyph, or its glyph stays blank.
  static const Plan kPlans[] = {{170, 6, 5}, {171, 6, 4}, {172, 8, 6}, {173, 6, 6},
                                {174, 6, 8}, {175, 4, 6}, {176, 5, 6}, {177, 4, 4},
                                {179, 4, 4}, {180, 7, 7}, {182, 6, 5}, {184, 4, 5}};
  auto font = std::make_unique<GFXFont>();
  const i32 n = static_cast<i32>(sizeof kPlans / sizeof kPlans[0]);
  if (!font->Allocate(n, 4, true)) return nullptr;
  i32 tallest = 0, widest = 0;
  for (i32 i = 0; i < n; ++i) {
    GFXBitmap* g = SymbolGlyph(kPlans[i].code, kPlans[i].dx, kPlans[i].dy);
    if (!g) return nullptr;
    tallest = std::max(tallest, g->GetHeight());
    widest = std::max(widest, g->GetWidth());
    font->keys[i] = kPlans[i].code;
    font->SetBitmap(i, g);
    const i32 offset = 0;
    std::memcpy(font->userData + i * 4, &offset, 4);
  }
  font->flags = kFontRecolourable | kFontTransparentZero;
  font->height = tallest;
  font->width = widest;
  font->foreColor = 255;
  font->backColor = 0;
  font->baseline = 0;
  font->spacing = 0;
  return font.release();
}

}  // namespace datagen
