/*
 * Turns a painter's name and its integer arguments into the pixels of a cursor or icon, the bytes
 * of a DIB, or a RIFF palette. The four entry points at the end check the arguments, pass some
 * names on to other painters and draw the rest here. Cursors and the icon are built as Figure
 * shapes on a Blank image, which PaintFigure fills and outlines. The panel bitmap and the palette
 * both take their colours from Ramp, so an index between the static colours means the same shade
 * in both for the same base colour. A refused request returns false.
 */
#include "tools/rescomp/Painters.h"

#include "tools/rescomp/AircraftPainters.h"
#include "tools/rescomp/ChartPainters.h"
#include "tools/rescomp/DibWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace rescomp {

namespace {

// Image pixels are 0xAARRGGBB; an alpha of 0 leaves the pixel transparent.
constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Pt {
  double x, y;
};

// A figure made of polygons and discs; a pixel belongs to it when its centre does.
class Figure {
 public:
  // The outline closes itself from the last point back to the first. The shape methods return the
  // figure so that calls can be chained.
  Figure& Polygon(std::vector<Pt> points) {
    polygons_.push_back(std::move(points));
    return *this;
  }
  Figure& Rect(double left, double top, double right, double bottom) {
    return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  Figure& Disc(double cx, double cy, double r) {
    discs_.push_back({cx, cy, r});
    return *this;
  }
  // The shapes form a union: a point in any one of them is inside. Each polygon is tested
  // separately, so overlapping polygons merge instead of cancelling out.
  bool Contains(double x, double y) const {
    for (const Disc_& d : discs_) {
      if ((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) <= d.r * d.r) return true;
    }
    for (const auto& poly : polygons_) {
      bool inside = false;
      // Even-odd rule: each edge crossed by a ray to the right of the point flips the result. For
      // a square from 0 to 4, the point (1, 1) crosses only the right edge and is inside, while
      // (-1, 1) crosses two and is outside.
      for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        // Comparing > on both ends counts a shared corner once and skips horizontal edges, so b.y
        // - a.y is never zero in the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
          inside = !inside;
      }
      if (inside) return true;
    }
    return false;
  }
  // Sampling at the centre makes whole-number edges exact: a rectangle from 5 to 10 covers pixels
  // 5 to 9.
  bool ContainsPixel(int x, int y) const { return Contains(x + 0.5, y + 0.5); }

 private:
  struct Disc_ {
    double cx, cy, r;
  };
  std::vector<std::vector<Pt>> polygons_;
  std::vector<Disc_> discs_;
};

plat::StoreImage Blank(int size, int hotX, int hotY) {
  plat::StoreImage image;
  image.width = size;
  image.height = size;
  image.hotX = hotX;
  image.hotY = hotY;
  image.pixels.assign(static_cast<size_t>(size) * size, kClear);
  return image;
}

// Paints the figure: edge pixels (a neighbour outside) in the outline colour, the rest
// with fill(x, y).
void PaintFigure(plat::StoreImage* image, const Figure& figure, uint32_t outline,
                 const std::function<uint32_t(int, int)>& fill) {
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (!figure.ContainsPixel(x, y)) continue;
      bool edge = false;
      // All eight neighbours count, diagonals included, and so does the image border, so a figure
      // cut off by the border still gets an outline there. Pixels outside the figure keep what
      // they had, which lets figures be layered.
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          int nx = x + dx, ny = y + dy;
          edge = nx < 0 || ny < 0 || nx >= image->width || ny >= image->height ||
                 !figure.ContainsPixel(nx, ny);
        }
      }
      image->pixels[static_cast<size_t>(y) * image->width + x] = edge ? outline : fill(x, y);
    }
  }
}

void SetPixel(plat::StoreImage* image, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < image->width && y < image->height) {
    image->pixels[static_cast<size_t>(y) * image->width + x] = colour;
  }
}

// The points are relative to (0, 0), turned about it and then moved to centre. As y grows
// downward, positive degrees turn clockwise on screen: (1, 0) at 90 degrees becomes (0, 1), which
// points down.
std::vector<Pt> Rotated(const std::vector<Pt>& points, double degrees, Pt centre) {
  double a = degrees * 3.14159265358979323846 / 180.0;
  double c = std::cos(a), s = std::sin(a);
  std::vector<Pt> out;
  for (const Pt& p : points)
    out.push_back({centre.x + p.x * c - p.y * s, centre.y + p.x * s + p.y * c});
  return out;
}

plat::StoreImage SizeCursor(double degrees) {
  // A double-headed arrow through the hot spot, drawn along x and turned into place.
  const std::vector<Pt> arrow = {{-12, 0}, {-6, -6}, {-6, -2}, {6, -2}, {6, -6},
                                 {12, 0},  {6, 6},   {6, 2},   {-6, 2}, {-6, 6}};
  plat::StoreImage image = Blank(32, 15, 15);
  Figure f;
  // (15.5, 15.5) is the centre of pixel (15, 15), the hot spot, so the arrow turns about the point
  // it marks.
  f.Polygon(Rotated(arrow, degrees, {15.5, 15.5}));
  PaintFigure(&image, f, kBlack, [](int, int) { return kWhite; });
  return image;
}

plat::StoreImage ArrowCursor() {
  plat::StoreImage image = Blank(32, 0, 0);
  Figure f;
  // The tip lies one unit above the image so that the hot spot pixel belongs to the arrow. At y =
  // 0.5 the slanted edge is at x = 1.375, beyond the pixel centre 0.5; with the tip at (0, 0) it
  // would be at 0.485 and miss it.
  f.Polygon({{0, -1}, {0, 23}, {5.5, 18}, {9.5, 27}, {13, 25.5}, {9, 17}, {16.5, 17}});
  PaintFigure(&image, f, kBlack, [](int, int) { return kWhite; });
  return image;
}

plat::StoreImage WaitCursor() {
  plat::StoreImage image = Blank(32, 15, 15);
  Figure glass;
  glass.Polygon({{9, 5},
                 {23, 5},
                 {23, 9},
                 {17.5, 16},
                 {23, 23},
                 {23, 27},
                 {9, 27},
                 {9, 23},
                 {14.5, 16},
                 {9, 9}});
  const uint32_t sand = 0xFFD8B050u;
  PaintFigure(&image, glass, kBlack, [&](int x, int y) {
    (void)x;
    // Rows 7 to 10 are the sand left in the upper bulb, rows from 22 down the heap in the lower
    // one. The black outline is not affected, since PaintFigure asks for a fill colour only inside
    // it.
    return (y >= 22 || (y >= 7 && y <= 10)) ? sand : kWhite;
  });
  Figure bars;
  bars.Rect(6, 2, 26, 5).Rect(6, 27, 26, 30);
  PaintFigure(&image, bars, kBlack, [](int, int) { return 0xFF404040u; });
  return image;
}

// All parts go into one figure, so they share a single outline and no line shows where they
// overlap. The hot spot (7, 1) lies within the index finger's rounded tip.
plat::StoreImage HandCursor() {
  plat::StoreImage image = Blank(32, 7, 1);
  Figure f;
  f.Rect(5, 2.5, 10, 16).Disc(7.5, 2.5, 2.5);                    // index finger, pointing up
  f.Rect(10, 8.5, 14.5, 16).Disc(12.25, 8.5, 2.25);              // middle
  f.Rect(14.5, 10, 19, 17).Disc(16.75, 10, 2.25);                // ring
  f.Rect(19, 12, 23, 18).Disc(21, 12, 2);                        // little
  f.Rect(5, 15, 23, 25).Disc(14, 24, 9);                         // palm
  f.Polygon({{5, 16}, {1.5, 11.5}, {0, 13}, {2, 19}, {5, 23}});  // thumb
  f.Rect(8, 25, 21, 31);                                         // wrist
  PaintFigure(&image, f, kBlack, [](int, int) { return kWhite; });
  // Adjoining fingers have no edge between them in the union, so their gaps are drawn by hand,
  // after the fill that would cover them.
  for (int y = 12; y <= 16; ++y) SetPixel(&image, 10, y, kBlack);  // gaps between the fingers
  for (int y = 14; y <= 17; ++y) SetPixel(&image, 14, y, kBlack);
  for (int y = 15; y <= 18; ++y) SetPixel(&image, 19, y, kBlack);
  return image;
}

plat::StoreImage KestroIcon() {
  plat::StoreImage image = Blank(32, 0, 0);
  Figure sky;
  sky.Disc(15.5, 15.5, 15.5);
  // Over rows 0 to 31 red runs from 48 to 141 and green from 104 to 197, so neither overflows into
  // the channel above it. A taller icon would need gentler steps.
  PaintFigure(&image, sky, 0xFF183C70u, [](int, int y) {
    // A sky that pales toward the horizon.
    int r = 0x30 + y * 3, g = 0x68 + y * 3, b = 0xC0 + y;
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b > 255 ? 255 : b);
  });
  Figure plane;
  plane.Rect(14.5, 5, 17.5, 27).Disc(16, 5, 1.6);
  plane.Polygon({{16, 11.5}, {29, 15}, {29, 17.5}, {16, 16.5}, {3, 17.5}, {3, 15}});
  plane.Polygon({{16, 22.5}, {22, 25}, {22, 27}, {16, 26.5}, {10, 27}, {10, 25}});
  // Painted after the sky, whose pixels it replaces.
  PaintFigure(&image, plane, 0xFF303840u, [](int, int) { return 0xFFF4F6F8u; });
  return image;
}

bool NoArguments(const std::vector<int64_t>& args, const std::string& painter, std::string* error) {
  if (args.empty()) return true;
  *error = "painter " + painter + " takes no arguments";
  return false;
}

struct Rgb {
  uint8_t r, g, b;
};

// The system's twenty static colours, as the first and last ten entries of a palette.
const Rgb kStaticLow[10] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                            {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                            {192, 220, 192}, {166, 202, 240}};
const Rgb kStaticHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                             {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                             {0, 255, 255},   {255, 255, 255}};

// Builds 256 entries from a base colour 0xRRGGBB: the static colours at both ends and, at 10 to
// 245, a ramp from black through the base at index 127 to white.
std::vector<Rgb> Ramp(uint32_t base) {
  std::vector<Rgb> entries(256);
  for (int i = 0; i < 10; ++i) {
    entries[i] = kStaticLow[i];
    entries[246 + i] = kStaticHigh[i];
  }
  const int br = (base >> 16) & 0xFF, bg = (base >> 8) & 0xFF, bb = base & 0xFF;
  for (int i = 10; i < 246; ++i) {
    // 0 black, 117 the base colour, 235 white.
    int t = i - 10;
    auto channel = [t](int c) {
      // Two straight pieces in integer arithmetic. A channel of 64 gives 31 at t = 58, 64 at t =
      // 117, 117 at t = 150 and 255 at t = 235.
      if (t <= 117) return c * t / 117;
      return c + (255 - c) * (t - 117) / 118;
    };
    entries[i] = {static_cast<uint8_t>(channel(br)), static_cast<uint8_t>(channel(bg)),
                  static_cast<uint8_t>(channel(bb))};
  }
  return entries;
}

bool BaseColour(const std::vector<int64_t>& args, size_t index, uint32_t* colour,
                std::string* error) {
  // The size is tested before the element is read, and the range before the 64-bit value is
  // narrowed. A failure leaves colour unchanged.
  if (args.size() <= index || args[index] < 0 || args[index] > 0xFFFFFF) {
    *error = "expected a base colour 0xRRGGBB";
    return false;
  }
  *colour = static_cast<uint32_t>(args[index]);
  return true;
}

// The pilot status list's marks, 16 by 16 on white: 0 a green check, 1 a grey check, 2 a
// red cross, 3 an empty box.
bool PaintStatusMark(const std::vector<int64_t>& args, std::vector<uint8_t>* dib,
                     std::string* error) {
  if (args.size() != 1 || args[0] < 0 || args[0] > 3) {
    *error = "mark takes a kind 0 to 3";
    return false;
  }
  const int kind = static_cast<int>(args[0]);
  constexpr int kSize = 16;
  const Rgb colours[4] = {{255, 255, 255}, {70, 70, 70}, {0, 150, 40}, {150, 150, 150}};
  // Kind 0 takes the green and kind 1 the light grey; kind 3 draws no ink, so its value here does
  // not matter.
  const Rgb ink = kind == 2 ? Rgb{200, 30, 30} : colours[kind == 0 ? 2 : 3];
  dib->clear();
  PutDibHeader(dib, kSize, kSize, 8, 256);
  for (int i = 0; i < 256; ++i) {
    // The pixels below use entries 0 for white, 1 for the border and 4 for the ink. The rest of
    // the table still has to be written, because the header announces 256 colours.
    const Rgb c = i < 4 ? colours[i] : i == 4 ? ink : Rgb{0, 0, 0};
    dib->push_back(c.b);
    dib->push_back(c.g);
    dib->push_back(c.r);
    dib->push_back(0);
  }
  auto inked = [kind](int x, int y) {
    // Both diagonals of the square, where x equals y or the two add up to 15, with one pixel of
    // slack on each side.
    if (kind == 2) return std::abs(x - y) <= 1 || std::abs(x + y - 15) <= 1;
    if (kind == 3) return false;
    // A check: a short stroke down to (6, 12) and a long one up to (13, 3).
    const bool shortStroke = x >= 3 && x <= 6 && std::abs(y - (x + 6)) <= 1;
    const bool longStroke = x >= 6 && x <= 13 && std::abs(y - (12 - (x - 6) * 9 / 7)) <= 1;
    return shortStroke || longStroke;
  };
  // Bottom row first; 16 bytes a row is already a multiple of 4, so no padding is needed.
  for (int row = kSize - 1; row >= 0; --row) {
    for (int x = 0; x < kSize; ++x) {
      const bool border = x == 1 || x == 14 || row == 1 || row == 14;
      const bool inside = x >= 1 && x <= 14 && row >= 1 && row <= 14;
      // Ink goes over the border. The inside test stops the border lines at their corners: (1, 0)
      // is in a border column but outside the box, and stays white.
      dib->push_back(inked(x, row) ? 4 : inside && border ? 1 : 0);
    }
  }
  return true;
}

}  // namespace

bool PaintCursor(const std::string& painter, const std::vector<int64_t>& args,
                 plat::StoreImage* out, std::string* error) {
  // Checked before the name is looked at, so the chart cursors refuse arguments too.
  if (!NoArguments(args, painter, error)) return false;
  // False only means the name is not a chart cursor, so the search goes on below.
  if (PaintChartCursor(painter, out)) return true;
  if (painter == "arrow")
    *out = ArrowCursor();
  else if (painter == "wait")
    *out = WaitCursor();
  else if (painter == "hand")
    *out = HandCursor();
  else if (painter == "size_ew")
    *out = SizeCursor(0);
  else if (painter == "size_ns")
    *out = SizeCursor(90);
  else if (painter == "size_nesw")
    *out = SizeCursor(-45);
  else if (painter == "size_nwse")
    *out = SizeCursor(45);
  else {
    *error = "no cursor painter " + painter;
    return false;
  }
  return true;
}

bool PaintIcon(const std::string& painter, const std::vector<int64_t>& args, plat::StoreImage* out,
               std::string* error) {
  if (!NoArguments(args, painter, error)) return false;
  if (painter != "kestro") {
    *error = "no icon painter " + painter;
    return false;
  }
  *out = KestroIcon();
  return true;
}

bool PaintBitmap(const std::string& painter, const std::vector<int64_t>& args,
                 std::vector<uint8_t>* dib, std::string* error) {
  // These painters check their own arguments and set their own messages; the code after them deals
  // with the panel alone.
  if (painter == "skin") return PaintSkinBitmap(args, dib, error);
  if (painter == "treebox") return PaintTreeBoxBitmap(args, dib, error);
  if (painter == "mark") return PaintStatusMark(args, dib, error);
  if (painter == "maptools") return PaintMapToolbar(args, dib, error);
  if (painter == "aircraft") return PaintAircraftPicture(args, dib, error);
  if (painter != "panel") {
    *error = "no bitmap painter " + painter;
    return false;
  }
  uint32_t base = 0;
  // The count comes first because the later tests read args[0] and args[1]; BaseColour runs only
  // once both sizes are in range.
  if (args.size() != 3 || args[0] < 8 || args[0] > 2048 || args[1] < 8 || args[1] > 2048 ||
      !BaseColour(args, 2, &base, error)) {
    // BaseColour may have given its own reason, which is kept. The general text appears only if
    // error is still empty, so callers should pass it in empty.
    if (error->empty()) *error = "panel takes width, height (8 to 2048) and a base colour";
    return false;
  }
  const int width = static_cast<int>(args[0]);
  const int height = static_cast<int>(args[1]);
  // One byte a pixel, rounded up to a multiple of 4 as in the header: a width of 10 gives 12. The
  // extra columns are written as index 0.
  const int stride = (width + 3) & ~3;
  dib->clear();
  PutDibHeader(dib, width, height, 8, 256);
  for (const Rgb& c : Ramp(base)) {
    dib->push_back(c.b);
    dib->push_back(c.g);
    dib->push_back(c.r);
    dib->push_back(0);
  }
  // Rows bottom-up: a face that darkens downward inside a two-pixel bevel.
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < stride; ++x) {
      uint8_t index = 0;
      if (x < width) {
        int y = row;
        // The light edge is tested first, so it also takes the top right and bottom left corners.
        // Index 225 is close to white and 50 is about a third of the base colour.
        if (y < 2 || x < 2)
          index = 225;
        else if (y >= height - 2 || x >= width - 2)
          index = 50;
        else
          index = static_cast<uint8_t>(160 - (60 * y) / height);
      }
      dib->push_back(index);
    }
  }
  return true;
}

bool PaintPalette(const std::string& painter, const std::vector<int64_t>& args,
                  std::vector<uint8_t>* riff, std::string* error) {
  if (painter != "ramp") {
    *error = "no palette painter " + painter;
    return false;
  }
  uint32_t base = 0;
  // A base colour plus whole pairs makes an odd count, which also guarantees that args[i + 1]
  // exists in the loop below.
  if (args.empty() || args.size() % 2 != 1 || !BaseColour(args, 0, &base, error)) {
    if (error->empty()) *error = "ramp takes a base colour and pairs of an index and a colour";
    return false;
  }
  std::vector<Rgb> entries = Ramp(base);
  for (size_t i = 1; i < args.size(); i += 2) {
    uint32_t colour = 0;
    // The static colours at both ends cannot be replaced. If an index appears twice, the later
    // pair wins.
    if (args[i] < 10 || args[i] > 245 || !BaseColour(args, i + 1, &colour, error)) {
      if (error->empty()) *error = "a ramp's own colours are at indexes 10 to 245";
      return false;
    }
    entries[static_cast<size_t>(args[i])] = {static_cast<uint8_t>(colour >> 16),
                                             static_cast<uint8_t>(colour >> 8),
                                             static_cast<uint8_t>(colour)};
  }
  // The output is cleared only after every argument has passed, so a refused call leaves it as it
  // was.
  riff->clear();
  const uint32_t count = 256;
  PutTag(riff, "RIFF");
  // Counts everything after this field: 4 bytes of form type, 8 of chunk header, 4 of version and
  // count, and 1024 of entries, 1040 in all.
  Put32(riff, 4 + 8 + 4 + count * 4);
  PutTag(riff, "PAL data");
  // The chunk's own size, 1028, leaves out its 8-byte header.
  Put32(riff, 4 + count * 4);
  Put16(riff, 0x300);
  Put16(riff, static_cast<uint16_t>(count));
  for (const Rgb& c : entries) {
    // Palette entries are stored red first with a flags byte last, the reverse of the blue-first
    // colour table in a DIB.
    riff->push_back(c.r);
    riff->push_back(c.g);
    riff->push_back(c.b);
    riff->push_back(0);
  }
  return true;
}

}  // namespace rescomp
