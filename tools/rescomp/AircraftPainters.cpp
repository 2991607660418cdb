/*
 * Draws each picture by asking a function for the colour of every pixel, with no canvas in
 * between. PaintAircraftPicture checks its argument and hands PutImage a size and either
 * AircraftPixel or NamePixel. PutImage writes the header and calls that function in storage order.
 * The two functions keep no state between pixels, so what lies in front is decided by the order of
 * their tests. Their coordinates are literals fitted to the sizes in the header and do not scale
 * with them.
 */
#include "tools/rescomp/AircraftPainters.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "tools/rescomp/DibWriter.h"

namespace rescomp {

namespace {

struct Colour {
  uint8_t r, g, b;
};

using PixelFn = std::function<Colour(int x, int y)>;

// Rows go out bottom first, as a DIB stores them, while pixel() still sees y growing downward.
// Each row is filled up to a multiple of 4 bytes to match the stride in the header: 466 pixels
// take 1398 bytes and 2 of padding, 263 take 789 and 3.
void PutImage(std::vector<uint8_t>* dib, int width, int height, const PixelFn& pixel) {
  dib->clear();
  PutDibHeader(dib, width, height, 24, 0);
  const int pad = (4 - (width * 3) % 4) % 4;
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const Colour c = pixel(x, row);
      dib->push_back(c.b);
      dib->push_back(c.g);
      dib->push_back(c.r);
    }
    for (int i = 0; i < pad; ++i) dib->push_back(0);
  }
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// The high-wing single from the left: fuselage, wing strut, tail, wheels and propeller.
Colour AircraftPixel(int x, int y) {
  const Colour white{238, 238, 232}, stripe{40, 70, 140}, glass{70, 90, 110}, dark{40, 40, 44};
  const double fx = x, fy = y;
  // The fuselage tapers to the right: its half height falls from 26 at x = 70 to about 9 at x =
  // 380, while its centre line rises from 100 to about 81. The ellipse rounds off the nose.
  const bool body =
      (fx >= 70 && fx <= 380 && std::abs(fy - 100 + (fx - 70) * 0.06) <= 26 - (fx - 70) * 0.055) ||
      InEllipse(fx, fy, 95, 100, 34, 26);
  const bool fin = fx >= 330 && fx <= 395 && fy >= 30 && fy <= 90 && fx - 330 >= (90 - fy) * 0.8;
  const bool wing = fy >= 64 && fy <= 74 && fx >= 130 && fx <= 290;
  const bool strut = std::abs((fy - 74) - (fx - 200) * 1.3) <= 2 && fy >= 74 && fy <= 100;
  const bool wheel = InEllipse(fx, fy, 130, 150, 12, 12) || InEllipse(fx, fy, 240, 150, 12, 12);
  const bool leg = (std::abs(fx - 130) <= 2 && fy >= 120 && fy <= 150) ||
                   (std::abs(fx - 240) <= 2 && fy >= 118 && fy <= 150);
  const bool prop = fx >= 56 && fx <= 62 && fy >= 52 && fy <= 148;
  const bool window = fx >= 150 && fx <= 235 && fy >= 78 && fy <= 92;
  // The first match wins, so the nearest parts come first; with the body tested earlier, the
  // window would vanish behind it.
  if (wheel) return dark;
  if (prop) return dark;
  if (window) return glass;
  if (wing || fin) return white;
  if (body) return std::abs(fy - 110 + (fx - 70) * 0.06) <= 3 ? stripe : white;
  if (strut || leg) return dark;
  if (fy > 165) return {96, 140, 70};  // the grass
  // The grass has taken every row below 165, so t stays within 0 to 1 and the channels end at 210
  // and 220, inside a byte.
  const double t = fy / 165.0;
  return {static_cast<uint8_t>(120 + 90 * t), static_cast<uint8_t>(160 + 60 * t), 235};
}

// "172R" in block segments on the dialog's dark panel colour.
Colour NamePixel(int x, int y) {
  const Colour back{30, 44, 66}, ink{240, 220, 120};
  // Bit s of a mask switches on seg[s] below; 0x06 sets bits 1 and 2, the two right-hand bars,
  // which make a 1.
  static const int kSegments[4] = {0x06, 0x07, 0x5B, 0x77};  // 1, 7, 2, and an R-like A
  const int cellWidth = 44, cellHeight = 52, top = 8, left = 30, gap = 12, t = 7;
  for (int c = 0; c < 4; ++c) {
    const int cx = x - (left + c * (cellWidth + gap)), cy = y - top;
    if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= cellHeight) continue;
    const int half = cellHeight / 2;
    const bool seg[7] = {cy < t && cx >= t / 2 && cx < cellWidth - t / 2,
                         cx >= cellWidth - t && cy < half,
                         cx >= cellWidth - t && cy >= half,
                         cy >= cellHeight - t && cx >= t / 2 && cx < cellWidth - t / 2,
                         cx < t && cy >= half,
                         cx < t && cy < half,
                         std::abs(cy - half) <= t / 2};
    for (int s = 0; s < 7; ++s)
      if ((kSegments[c] >> s & 1) && seg[s]) return ink;
    // The R's leg.
    if (c == 3 && cy >= half &&
        std::abs((cx - t) - (cy - half) * (cellWidth - 2 * t) / half) <= t / 2)
      return ink;
  }
  return back;
}

}  // namespace

bool PaintAircraftPicture(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                          std::string* error) {
  if (args.size() != 1 || (args[0] != 0 && args[0] != 1)) {
    *error = "aircraft takes 0 for the picture or 1 for the name";
    return false;
  }
  if (args[0] == 0)
    PutImage(dib, kAircraftPictureWidth, kAircraftPictureHeight, AircraftPixel);
  else
    PutImage(dib, kAircraftNameWidth, kAircraftNameHeight, NamePixel);
  return true;
}

}  // namespace rescomp
