/*
 * Draws small pictures with lines, rings and boxes on a Pixels canvas that starts out filled with
 * kFace. PaintMapToolbar has PaintImage draw each button on its own canvas, copies them into one
 * strip and writes that as a 24-bit DIB. PaintChartCursor draws on a 32 by 32 canvas, and CursorOf
 * turns it into an image with alpha, where whatever is still kFace becomes transparent. Later
 * drawing covers earlier drawing, so the order of calls within a picture matters.
 */
#include "tools/rescomp/ChartPainters.h"

#include <cmath>
#include <cstdlib>

#include "tools/rescomp/DibWriter.h"

namespace rescomp {

namespace {

// Colours are 0xRRGGBB. This one is both the button background and the transparent key for
// cursors, so a cursor cannot show this exact grey.
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kBlue = 0x1840B0;
constexpr uint32_t kGreen = 0x108030;
constexpr uint32_t kRed = 0xB02020;
constexpr uint32_t kMagenta = 0xA020A0;
constexpr uint32_t kBrown = 0x805020;

// A small RGB canvas; points outside are dropped.
class Pixels {
 public:
  Pixels(int width, int height, uint32_t fill)
      : width_(width), height_(height), rgb_(static_cast<size_t>(width * height), fill) {}
  // Every drawing method ends here, so shapes may run over the edge and are simply cut off.
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
      rgb_[static_cast<size_t>(y * width_ + x)] = c;
  }
  // Bresenham's line, with both end points drawn. dy is kept negative, so error balances the two
  // axes. From (0, 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
  void Line(int x0, int y0, int x1, int y1, uint32_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      // Both tests below must see the same doubled error, so it is taken before either of them
      // changes error.
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }
  // Scans the whole canvas and keeps the points within 0.6 of the radius, a band just wide enough
  // to leave a closed outline.
  void Ring(double cx, double cy, double r, uint32_t c) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        if (d >= r - 0.6 && d <= r + 0.6) Set(x, y, c);
      }
  }
  void Disc(double cx, double cy, double r, uint32_t c) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (std::hypot(x - cx, y - cy) <= r) Set(x, y, c);
  }
  // Both corners are included: (4, 4) to (11, 10) fills 8 by 7 pixels.
  void Box(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  // Unlike Set, this does not check its range; x and y must lie on the canvas.
  uint32_t At(int x, int y) const { return rgb_[static_cast<size_t>(y * width_ + x)]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint32_t> rgb_;
};

// (dx, dy) must be a unit step along one axis, since (dy, dx) serves as the direction across the
// arrow.
void Arrow(Pixels& p, int dx, int dy) {
  // A solid arrow head pointing along (dx, dy) with a short shaft.
  const int cx = 7, cy = 7;
  for (int i = -4; i <= 4; ++i) {
    // The head narrows by one pixel on each side per step. For (0, -1) its base is 9 pixels wide
    // at y = 8, its tip is at (7, 4), and the shaft runs from y = 12 up to 8.
    const int reach = 4 - std::abs(i);
    for (int k = 0; k <= reach; ++k) {
      const int along = k - 1;
      p.Set(cx + dx * along + dy * i, cy + dy * along + dx * i, kInk);
    }
  }
  p.Line(cx - dx * 5, cy - dy * 5, cx - dx, cy - dy, kInk);
}

void Magnifier(Pixels& p, int ox, int oy, double r, bool plus) {
  p.Ring(ox + r, oy + r, r, kInk);
  const int cx = static_cast<int>(ox + r), cy = static_cast<int>(oy + r);
  const int arm = static_cast<int>(r / 2);
  p.Line(cx - arm, cy, cx + arm, cy, kInk);
  if (plus) p.Line(cx, cy - arm, cx, cy + arm, kInk);
  const int hx = static_cast<int>(ox + 2 * r * 0.85), hy = static_cast<int>(oy + 2 * r * 0.85);
  p.Line(hx, hy, hx + static_cast<int>(r * 0.8), hy + static_cast<int>(r * 0.8), kInk);
  p.Line(hx + 1, hy, hx + 1 + static_cast<int>(r * 0.8), hy + static_cast<int>(r * 0.8), kInk);
}

// The case number is the image's position in the strip, so reordering cases changes which picture
// each button index gets.
void PaintImage(Pixels& p, int image) {
  switch (image) {
    case 0:  // airports
      p.Ring(7.5, 7, 4, kMagenta);
      p.Line(7, 1, 8, 1, kMagenta);
      p.Line(7, 13, 8, 13, kMagenta);
      p.Line(1, 7, 1, 7, kMagenta);
      p.Line(14, 7, 14, 7, kMagenta);
      break;
    case 1:  // VORs
      p.Line(5, 2, 10, 2, kBlue);
      p.Line(5, 12, 10, 12, kBlue);
      p.Line(5, 2, 2, 7, kBlue);
      p.Line(2, 7, 5, 12, kBlue);
      p.Line(10, 2, 13, 7, kBlue);
      p.Line(13, 7, 10, 12, kBlue);
      p.Set(7, 7, kBlue);
      break;
    case 2:  // NDBs
      p.Ring(7.5, 7, 5, kBrown);
      p.Disc(7.5, 7, 1.2, kBrown);
      break;
    case 3:  // ILS
      p.Line(2, 12, 13, 2, kGreen);
      p.Line(2, 12, 9, 1, kGreen);
      p.Line(2, 12, 14, 6, kGreen);
      break;
    case 4:  // intersections
      p.Line(2, 12, 13, 12, kInk);
      p.Line(2, 12, 7, 2, kInk);
      p.Line(13, 12, 8, 2, kInk);
      break;
    case 5:  // airways
      p.Line(1, 12, 7, 3, kBlue);
      p.Line(7, 3, 14, 10, kBlue);
      break;
    case 6:  // reserved layer
      p.Box(4, 4, 11, 10, kRed);
      break;
    case 7:
      Magnifier(p, 1, 1, 5, true);
      break;
    case 8:
      Magnifier(p, 1, 1, 5, false);
      break;
    case 9:
      Arrow(p, 0, -1);
      break;
    case 10:
      Arrow(p, 0, 1);
      break;
    case 11:
      Arrow(p, -1, 0);
      break;
    case 12:
      Arrow(p, 1, 0);
      break;
    case 13:  // runway tool
      p.Box(6, 1, 9, 13, kInk);
      p.Line(7, 3, 7, 5, kFace);
      p.Line(7, 8, 7, 10, kFace);
      break;
    case 14:  // en-route tool: a VOR with a radial
      p.Ring(5, 9, 3, kBlue);
      p.Line(5, 9, 14, 1, kRed);
      break;
    case 15:  // approach tool: a course into a runway
      p.Box(11, 2, 13, 12, kInk);
      p.Line(1, 7, 10, 7, kGreen);
      p.Line(1, 4, 10, 7, kGreen);
      p.Line(1, 10, 10, 7, kGreen);
      break;
    case 16:  // add waypoint
      p.Line(2, 12, 7, 2, kInk);
      p.Line(7, 2, 12, 12, kInk);
      p.Line(9, 3, 15, 3, kGreen);
      p.Line(12, 0, 12, 6, kGreen);
      break;
    case 17:  // delete waypoint
      p.Line(2, 12, 7, 2, kInk);
      p.Line(7, 2, 12, 12, kInk);
      p.Line(9, 0, 15, 6, kRed);
      p.Line(15, 0, 9, 6, kRed);
      break;
    default:  // frequencies: a wave under a mast
      p.Line(7, 2, 7, 12, kInk);
      p.Ring(7, 4, 3, kBlue);
      // Painting in the face colour cuts the ring open on both sides of the mast, which is then
      // drawn again over the gap.
      p.Box(6, 2, 8, 12, kFace);
      p.Line(7, 2, 7, 12, kInk);
      p.Line(3, 13, 11, 13, kInk);
      break;
  }
}

plat::StoreImage CursorOf(const Pixels& p, int hotX, int hotY) {
  plat::StoreImage image;
  image.width = p.Width();
  image.height = p.Height();
  image.hotX = hotX;
  image.hotY = hotY;
  image.pixels.resize(static_cast<size_t>(p.Width() * p.Height()));
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const uint32_t c = p.At(x, y);
      // Any other colour gets full alpha, so black ink becomes 0xFF000000 and stays distinct from
      // the transparent 0.
      image.pixels[static_cast<size_t>(y * p.Width() + x)] = c == kFace ? 0u : 0xFF000000u | c;
    }
  return image;
}

}  // namespace

bool PaintMapToolbar(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                     std::string* error) {
  if (!args.empty()) {
    *error = "maptools takes no arguments";
    return false;
  }
  const int width = kMapToolImages * kMapToolWidth, height = kMapToolHeight;
  Pixels strip(width, height, kFace);
  for (int i = 0; i < kMapToolImages; ++i) {
    // A canvas of its own clips each picture to its cell, so a line that runs too far cannot spill
    // into the neighbouring button.
    Pixels one(kMapToolWidth, kMapToolHeight, kFace);
    PaintImage(one, i);
    for (int y = 0; y < kMapToolHeight; ++y)
      for (int x = 0; x < kMapToolWidth; ++x) strip.Set(i * kMapToolWidth + x, y, one.At(x, y));
  }
  dib->clear();
  PutDibHeader(dib, width, height, 24, 0);
  // At the present 304 pixels a row is 912 bytes, already a multiple of 4, so the padding loop
  // adds nothing; it matters once the image count or width changes.
  const int stride = ((width * 24 + 31) / 32) * 4;
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = strip.At(x, row);
      dib->push_back(static_cast<uint8_t>(c & 0xFF));
      dib->push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
      dib->push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
    }
    for (int pad = width * 3; pad < stride; ++pad) dib->push_back(0);
  }
  return true;
}

// An unknown name returns false and leaves out untouched, with no message, so that the caller can
// go on to try its own names.
bool PaintChartCursor(const std::string& painter, plat::StoreImage* out) {
  Pixels p(32, 32, kFace);
  if (painter == "zoom_in" || painter == "zoom_out") {
    // The white glass goes down first, so the ring and the bars stay visible on it. Both circles
    // are centred on 10.5, which puts the hot spot (10, 10) where the bars cross.
    p.Disc(10.5, 10.5, 8, 0xFFFFFF);
    Magnifier(p, 2, 2, 8.5, painter == "zoom_in");
    *out = CursorOf(p, 10, 10);
    return true;
  }
  if (painter == "add_point" || painter == "delete_point") {
    // Each hair is a white line beside a black one, so it shows on dark and light ground alike.
    // The hot spot (16, 16) is where the black lines cross.
    p.Line(0, 15, 31, 15, 0xFFFFFF);
    p.Line(15, 0, 15, 31, 0xFFFFFF);
    p.Line(0, 16, 31, 16, kInk);
    p.Line(16, 0, 16, 31, kInk);
    if (painter == "add_point") {
      p.Box(22, 21, 30, 23, kGreen);
      p.Box(25, 18, 27, 26, kGreen);
    } else {
      p.Line(21, 18, 29, 26, kRed);
      p.Line(29, 18, 21, 26, kRed);
    }
    *out = CursorOf(p, 16, 16);
    return true;
  }
  return false;
}

}  // namespace rescomp
