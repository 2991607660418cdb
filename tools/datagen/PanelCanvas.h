// The drawing helpers of the generated panel art: an 8-bit canvas with discs, lines and rays,
// the small dial lettering, needle and card sets, and the writers of panel bitmaps and image
// arrays that read each file back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen::panelart {

namespace wp = palette;

constexpr double kPi = 3.14159265358979323846;

constexpr u8 kClear = wp::kTransparent;
constexpr u8 kBoard = 49;      // the panel's dark grey
constexpr u8 kBoardEdge = 66;  // bezels and slots
constexpr u8 kFace = wp::kPanelBlack;
constexpr u8 kMark = wp::kPanelTickWhite;
constexpr u8 kNeedle = wp::kPanelNeedleWhite;
constexpr u8 kHub = 17;
constexpr u8 kRed = 42;
constexpr u8 kGreen = 41;
constexpr u8 kYellow = 37;
constexpr u8 kDark = 65;

// An 8-bit picture being drawn.
struct Canvas {
  Canvas(int w, int h, u8 fill = kClear) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  int width, height;
  std::vector<u8> pixels;
  u8 At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : kClear;
  }
  void Set(int x, int y, u8 c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
  }
  void Fill(int l, int t, int r, int b, u8 c) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) Set(x, y, c);
  }
  void Disc(double cx, double cy, double r, u8 c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
  }
  // A line of a given thickness from (x0, y0) to (x1, y1).
  void Line(double x0, double y0, double x1, double y1, double thick, u8 c) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, int(length * 3));
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
      if (thick <= 1.0)
        Set(int(std::lround(x)), int(std::lround(y)), c);
      else
        Disc(x, y, thick / 2, c);
    }
  }
  // A ray from a centre in compass direction degrees (0 up, clockwise).
  void Ray(double cx, double cy, double degrees, double from, double to, double thick, u8 c) {
    const double a = degrees * kPi / 180;
    Line(cx + std::sin(a) * from, cy - std::cos(a) * from, cx + std::sin(a) * to,
         cy - std::cos(a) * to, thick, c);
  }
};

// 3 by 5 digits and the few letters the dials show, one row of three bits per line.
inline const u8* SmallGlyph(char c) {
  static const u8 kDigits[10][5] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  static const u8 kN[5] = {5, 7, 7, 7, 5}, kE[5] = {7, 4, 6, 4, 7}, kS[5] = {7, 4, 7, 1, 7},
                  kW[5] = {5, 5, 7, 7, 5}, kT[5] = {7, 2, 2, 2, 2}, kO[5] = {7, 5, 5, 5, 7},
                  kF[5] = {7, 4, 6, 4, 4}, kR[5] = {6, 5, 6, 5, 5}, kM[5] = {5, 7, 7, 5, 5},
                  kG[5] = {7, 4, 5, 5, 7}, kA[5] = {2, 5, 7, 5, 5}, kV[5] = {5, 5, 5, 5, 2},
                  kC[5] = {7, 4, 4, 4, 7}, kI[5] = {7, 2, 2, 2, 7}, kMinus[5] = {0, 0, 7, 0, 0},
                  kColon[5] = {0, 2, 0, 2, 0}, kDeg[5] = {2, 5, 2, 0, 0}, kP[5] = {6, 5, 6, 4, 4},
                  kD[5] = {6, 5, 5, 5, 6}, kH[5] = {5, 5, 7, 5, 5}, kL[5] = {4, 4, 4, 4, 7},
                  kU[5] = {5, 5, 5, 5, 7}, kB[5] = {6, 5, 6, 5, 6}, kX[5] = {5, 5, 2, 5, 5},
                  kK[5] = {5, 5, 6, 5, 5}, kY[5] = {5, 5, 2, 2, 2};
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  switch (c) {
    case 'N':
      return kN;
    case 'E':
      return kE;
    case 'S':
      return kS;
    case 'W':
      return kW;
    case 'T':
      return kT;
    case 'O':
      return kO;
    case 'F':
      return kF;
    case 'R':
      return kR;
    case 'M':
      return kM;
    case 'G':
      return kG;
    case 'A':
      return kA;
    case 'V':
      return kV;
    case 'C':
      return kC;
    case 'I':
      return kI;
    case 'P':
      return kP;
    case 'D':
      return kD;
    case 'H':
      return kH;
    case 'L':
      return kL;
    case 'U':
      return kU;
    case 'B':
      return kB;
    case 'X':
      return kX;
    case 'K':
      return kK;
    case 'Y':
      return kY;
    case '-':
      return kMinus;
    case ':':
      return kColon;
    case '^':
      return kDeg;
    default:
      return nullptr;
  }
}

// Text in the small letters, scale pixels per dot, its top-left at (x, y).
inline void Text(Canvas& canvas, int x, int y, const std::string& text, u8 c, int scale = 1) {
  for (char ch : text) {
    if (const u8* rows = SmallGlyph(ch))
      for (int r = 0; r < 5; ++r)
        for (int b = 0; b < 3; ++b)
          if (rows[r] & (4 >> b))
            canvas.Fill(x + b * scale, y + r * scale, x + b * scale + scale - 1,
                        y + r * scale + scale - 1, c);
    x += 4 * scale;
  }
}
inline int TextWidth(const std::string& text, int scale = 1) {
  return text.empty() ? 0 : int(text.size()) * 4 * scale - scale;
}
inline void CentredText(Canvas& canvas, double cx, double cy, const std::string& text, u8 c,
                        int scale = 1) {
  Text(canvas, int(std::lround(cx - TextWidth(text, scale) / 2.0)),
       int(std::lround(cy - 5 * scale / 2.0)), text, c, scale);
}

// ---- Files ----

inline GFXBitmap* ToBitmap(const Canvas& canvas, bool transparent) {
  GFXBitmap* bitmap = GFXBitmap::Create(canvas.width, canvas.height, 8);
  if (!bitmap) return nullptr;
  for (int y = 0; y < canvas.height; ++y)
    std::memcpy(bitmap->GetAddress(0, y), &canvas.pixels[size_t(y) * canvas.width],
                size_t(canvas.width));
  if (transparent) bitmap->flags |= kBitmapTransparent;
  return bitmap;
}

inline bool WriteBitmap(Context& context, const char* name, const Canvas& canvas) {
  std::unique_ptr<GFXBitmap> bitmap(ToBitmap(canvas, false));
  const std::string path = context.SetPath("Common", name);
  if (!bitmap ||
      !SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  return back && back->GetWidth() == canvas.width && back->GetHeight() == canvas.height;
}

// One image of a panel font: its code, picture, hot-spot and whether index 0 is see-through.
struct PanelGlyph {
  int code;
  Canvas picture;
  int hotX, hotY;
  bool transparent;
};

inline bool WriteFont(Context& context, const char* name, std::vector<PanelGlyph>& glyphs) {
  std::sort(glyphs.begin(), glyphs.end(),
            [](const PanelGlyph& a, const PanelGlyph& b) { return a.code < b.code; });
  GFXFont font;
  if (!font.Allocate(i32(glyphs.size()), 12, true)) return false;
  int tallest = 0, widest = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const PanelGlyph& g = glyphs[i];
    font.keys[i] = g.code;
    font.SetBitmap(i32(i), ToBitmap(g.picture, g.transparent));
    // Word 0 is the glyph's vertical offset; words 1 and 2 are the panel's hot-spot.
    const i32 record[3] = {0, g.hotX, g.hotY};
    std::memcpy(font.userData + i * 12, record, sizeof record);
    tallest = std::max(tallest, g.picture.height);
    widest = std::max(widest, g.picture.width);
  }
  font.flags = 0;
  font.height = tallest;
  font.width = widest;
  font.baseline = 0;
  font.scale.Set(0x10000, 0x10000);
  font.spacing = 0;
  font.backColor = kClear;
  const std::string path = context.SetPath("Common", name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXFont::SaveStream(&font, s); })) return false;
  std::unique_ptr<GFXFont> back(GFXFont::LoadFile(path.c_str()));
  if (!back || back->count != i32(glyphs.size())) {
    std::fprintf(stderr, "panel art: %s does not read back\n", name);
    return false;
  }
  return true;
}

// ---- Needles and cards ----

struct NeedleStyle {
  int length;
  double width;
  int tail;
  u8 colour;
  bool arrow;  // a widening point near the tip
};

// A needle set: image k (1 .. 90) turned k degrees clockwise, 91 straight up; the pivot at
// the centre of an odd square.
inline void AddNeedleSet(std::vector<PanelGlyph>& glyphs, const NeedleStyle& style) {
  const int half = style.length + 2, size = 2 * half + 1;
  for (int k = 1; k <= 91; ++k) {
    const double degrees = k == 91 ? 0 : k;
    Canvas c(size, size);
    c.Ray(half, half, degrees, -style.tail, style.length, style.width, style.colour);
    if (style.arrow)
      c.Ray(half, half, degrees, style.length - 8, style.length - 2, style.width + 1.5,
            style.colour);
    c.Disc(half, half, std::max(2.0, style.width), kHub);
    glyphs.push_back({k, std::move(c), half, half, true});
  }
}

// A card set: image k (1 .. 90) is the picture turned k degrees anticlockwise.
inline void AddCardSet(std::vector<PanelGlyph>& glyphs, const Canvas& picture) {
  const int size = picture.width;
  const double centre = (size - 1) / 2.0;
  for (int k = 1; k <= 90; ++k) {
    Canvas c(size, size);
    const double a = k * kPi / 180;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Turned anticlockwise by a on screen: the source lies a clockwise from here.
        const double dx = x - centre, dy = y - centre;
        const double sx = centre + dx * std::cos(a) - dy * std::sin(a);
        const double sy = centre + dx * std::sin(a) + dy * std::cos(a);
        c.Set(x, y, picture.At(int(std::lround(sx)), int(std::lround(sy))));
      }
    glyphs.push_back({k, std::move(c), int(centre), int(centre), true});
  }
}

// A compass rose: N up and the numbers clockwise, on an opaque disc.
inline Canvas CompassRose(int size, double radius, bool bigLetters) {
  Canvas c(size, size);
  const double centre = (size - 1) / 2.0;
  c.Disc(centre, centre, radius, kFace);
  for (int d = 0; d < 360; d += 5) {
    const double tick = d % 30 == 0 ? 6 : d % 10 == 0 ? 4 : 2;
    c.Ray(centre, centre, d, radius - tick, radius - 0.5, 1, kMark);
  }
  static const char* const kLabels[12] = {"N", "3",  "6",  "E", "12", "15",
                                          "S", "21", "24", "W", "30", "33"};
  const int scale = bigLetters ? 2 : 1;
  for (int i = 0; i < 12; ++i) {
    const double a = i * 30 * kPi / 180, r = radius - 12;
    CentredText(c, centre + std::sin(a) * r, centre - std::cos(a) * r, kLabels[i],
                i % 3 == 0 ? kYellow : kMark, scale);
  }
  return c;
}

}  // namespace datagen::panelart
