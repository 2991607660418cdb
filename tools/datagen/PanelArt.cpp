// The 172R's panel art, drawn by code: the panel bitmap with its dial faces, and the 23
// images the panel layout loads (needle and card sets, the turn coordinator's pictures, the
// digit font and the small bitmaps of the strips, lamps, switches and levers). Every place
// comes from the panel's geometry table, so that the dials read true under the gauges' code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/Panel172RGeometry.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/RadioStackArt.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

namespace wp = palette;
namespace geo = panel172r;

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
const u8* SmallGlyph(char c) {
  static const u8 kDigits[10][5] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  static const u8 kN[5] = {5, 7, 7, 7, 5}, kE[5] = {7, 4, 6, 4, 7}, kS[5] = {7, 4, 7, 1, 7},
                  kW[5] = {5, 5, 7, 7, 5}, kT[5] = {7, 2, 2, 2, 2}, kO[5] = {7, 5, 5, 5, 7},
                  kF[5] = {7, 4, 6, 4, 4}, kR[5] = {6, 5, 6, 5, 5}, kM[5] = {5, 7, 7, 5, 5},
                  kG[5] = {7, 4, 5, 5, 7}, kA[5] = {2, 5, 7, 5, 5}, kV[5] = {5, 5, 5, 5, 2},
                  kC[5] = {7, 4, 4, 4, 7}, kI[5] = {7, 2, 2, 2, 7}, kMinus[5] = {0, 0, 7, 0, 0},
                  kColon[5] = {0, 2, 0, 2, 0}, kDeg[5] = {2, 5, 2, 0, 0}, kP[5] = {6, 5, 6, 4, 4},
                  kD[5] = {6, 5, 5, 5, 6}, kH[5] = {5, 5, 7, 5, 5}, kL[5] = {4, 4, 4, 4, 7};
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
void Text(Canvas& canvas, int x, int y, const std::string& text, u8 c, int scale = 1) {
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
int TextWidth(const std::string& text, int scale = 1) {
  return text.empty() ? 0 : int(text.size()) * 4 * scale - scale;
}
void CentredText(Canvas& canvas, double cx, double cy, const std::string& text, u8 c,
                 int scale = 1) {
  Text(canvas, int(std::lround(cx - TextWidth(text, scale) / 2.0)),
       int(std::lround(cy - 5 * scale / 2.0)), text, c, scale);
}

// ---- Files ----

GFXBitmap* ToBitmap(const Canvas& canvas, bool transparent) {
  GFXBitmap* bitmap = GFXBitmap::Create(canvas.width, canvas.height, 8);
  if (!bitmap) return nullptr;
  for (int y = 0; y < canvas.height; ++y)
    std::memcpy(bitmap->GetAddress(0, y), &canvas.pixels[size_t(y) * canvas.width],
                size_t(canvas.width));
  if (transparent) bitmap->flags |= kBitmapTransparent;
  return bitmap;
}

bool WriteBitmap(Context& context, const char* name, const Canvas& canvas) {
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

bool WriteFont(Context& context, const char* name, std::vector<PanelGlyph>& glyphs) {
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
void AddNeedleSet(std::vector<PanelGlyph>& glyphs, const NeedleStyle& style) {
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
void AddCardSet(std::vector<PanelGlyph>& glyphs, const Canvas& picture) {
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
Canvas CompassRose(int size, double radius, bool bigLetters) {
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

// ---- The panel bitmap ----

void DialRing(Canvas& c, geo::Spot at, int radius) {
  c.Disc(at.x, at.y, radius + 4, kBoardEdge);
  c.Disc(at.x, at.y, radius + 1, kMark);
  c.Disc(at.x, at.y, radius, kFace);
}

// Ticks and labels of a calibrated dial: each calibration point at its angle.
template <size_t N>
void CalibratedDial(Canvas& c, geo::Spot at, const geo::CalibrationPoint (&scale)[N],
                    int labelEvery, float labelDivisor, bool absolute) {
  for (size_t i = 0; i < N; ++i) {
    const bool label = int(scale[i].value) % labelEvery == 0;
    c.Ray(at.x, at.y, scale[i].degrees, geo::kDialRadius - (label ? 9 : 5), geo::kDialRadius - 1,
          label ? 2 : 1, kMark);
    if (label) {
      const double a = scale[i].degrees * kPi / 180, r = geo::kDialRadius - 16;
      const float v = absolute ? std::fabs(scale[i].value) : scale[i].value;
      CentredText(c, at.x + std::sin(a) * r, at.y - std::cos(a) * r,
                  std::to_string(int(v / labelDivisor)), kMark);
    }
  }
}

Canvas PanelPicture() {
  Canvas c(geo::kPanelWidth, geo::kPanelHeight, kBoard);
  // Glare-shield edge and shadow lines.
  c.Fill(0, 0, geo::kPanelWidth - 1, 3, kDark);
  for (int x = 0; x < geo::kPanelWidth; x += 2) c.Set(x, 4, wp::kPanelAttitudeGround);
  const geo::Spot airspeed = geo::PanelSpot(geo::kAirspeed);
  const geo::Spot attitude = geo::PanelSpot(geo::kAttitude);
  const geo::Spot altimeter = geo::PanelSpot(geo::kAltimeter);
  const geo::Spot nav1 = geo::PanelSpot(geo::kNav1);
  const geo::Spot turn = geo::PanelSpot(geo::kTurnCoordinator);
  const geo::Spot heading = geo::PanelSpot(geo::kHeadingCard);
  const geo::Spot vsi = geo::PanelSpot(geo::kVerticalSpeed);
  const geo::Spot nav2 = geo::PanelSpot(geo::kNav2);
  const geo::Spot tach = geo::PanelSpot(geo::kTachometer);

  // Airspeed: the arcs, then ticks every 5 kt, numbers every 20.
  DialRing(c, airspeed, geo::kDialRadius);
  CalibratedDial(c, airspeed, geo::kAirspeedScale, 20, 1, false);
  CentredText(c, airspeed.x, airspeed.y + 14, "A", kMark);

  // Attitude: the bezel with the see-through opening the horizon is drawn in.
  DialRing(c, attitude, geo::kDialRadius);
  c.Disc(attitude.x, attitude.y, 36, kClear);
  for (int d : {-60, -30, -20, -10, 10, 20, 30, 60})
    c.Ray(attitude.x, attitude.y, d, 37, 42, 1, kMark);
  c.Ray(attitude.x, attitude.y, 0, 37, 43, 2, kYellow);

  // Altimeter: digits 0 .. 9 round the face, with the setting and low-altitude windows.
  DialRing(c, altimeter, geo::kDialRadius);
  for (int i = 0; i < 50; ++i)
    c.Ray(altimeter.x, altimeter.y, i * 7.2, geo::kDialRadius - (i % 5 ? 4 : 8),
          geo::kDialRadius - 1, i % 5 ? 1 : 2, kMark);
  for (int i = 0; i < 10; ++i) {
    const double a = i * 36 * kPi / 180, r = geo::kDialRadius - 15;
    CentredText(c, altimeter.x + std::sin(a) * r, altimeter.y - std::cos(a) * r, std::to_string(i),
                kMark, 2);
  }
  c.Fill(altimeter.x + geo::kKollsmanWindow.x - 1, altimeter.y + geo::kKollsmanWindow.y - 1,
         altimeter.x + geo::kKollsmanWindow.x + 13, altimeter.y + geo::kKollsmanWindow.y + 15,
         kDark);

  // NAV1: a plain face; the course card and needles are the gauge's.
  DialRing(c, nav1, geo::kDialRadius);
  // Turn coordinator: the L and R marks and the tube's frame.
  DialRing(c, turn, geo::kDialRadius);
  c.Ray(turn.x, turn.y, 270, 28, 40, 2, kMark);
  c.Ray(turn.x, turn.y, 90, 28, 40, 2, kMark);
  c.Ray(turn.x, turn.y, 270 - 15, 28, 40, 2, kMark);
  c.Ray(turn.x, turn.y, 90 + 15, 28, 40, 2, kMark);
  CentredText(c, turn.x - 30, turn.y - 12, "L", kMark);
  CentredText(c, turn.x + 30, turn.y - 12, "R", kMark);
  c.Fill(turn.x - 33, turn.y + 10, turn.x + 33, turn.y + 26, kDark);
  // Heading card: the face under the card.
  DialRing(c, heading, geo::kDialRadius);
  // Vertical speed: numbers in hundreds of feet a minute / 100, 0 at the left.
  DialRing(c, vsi, geo::kDialRadius);
  CalibratedDial(c, vsi, geo::kVerticalSpeedScale, 500, 100, true);
  CentredText(c, vsi.x + 8, vsi.y - 14, "V", kMark);
  // The ADF dial shown by default at the NAV2 place: a fixed rose of its own.
  DialRing(c, nav2, geo::kDialRadius);
  for (int d = 0; d < 360; d += 10)
    c.Ray(nav2.x, nav2.y, d, geo::kDialRadius - (d % 30 ? 3 : 6), geo::kDialRadius - 1, 1, kMark);
  CentredText(c, nav2.x, nav2.y - 38, "N", kYellow);
  // Tachometer: a small dial with its calibrations.
  c.Disc(tach.x, tach.y, 34, kBoardEdge);
  c.Disc(tach.x, tach.y, 31, kFace);
  for (const auto& p : geo::kTachometerScale) {
    c.Ray(tach.x, tach.y, p.degrees, 24, 30, 2, kMark);
    const double a = p.degrees * kPi / 180;
    CentredText(c, tach.x + std::sin(a) * 18, tach.y - std::cos(a) * 18,
                std::to_string(int(p.value / 500 * 5)), kMark);
  }
  // The engine bar gauges on the left.
  for (int y : geo::kBarGaugeY) {
    c.Fill(geo::kBarGaugeX, y, geo::kBarGaugeX + 42, y + 14, kDark);
    c.Fill(geo::kBarGaugeX + 5, y + 5, geo::kBarGaugeX + 37, y + 7, kFace);
    c.Fill(geo::kBarGaugeX + 10, y + 5, geo::kBarGaugeX + 30, y + 7, kGreen);
  }
  // The radio stack with its dark digit windows.
  DrawRadioStackFace(c.pixels, c.width, c.height);
  // The switch row and the lever slots.
  c.Fill(geo::kSwitchRow.left + 2, geo::kSwitchRow.top, geo::kSwitchRow.right,
         geo::kSwitchRow.top + 1, kBoardEdge);
  c.Fill(294, 270, 298, 300, kFace);
  c.Fill(354, 270, 358, 300, kFace);
  return c;
}

// ---- The small images ----

Canvas KollsmanStrip() {
  Canvas c(13, geo::kKollsmanRows, kFace);
  for (int k = 0; k < geo::kKollsmanRows; ++k) {
    const int setting = geo::kKollsmanFirst + k;
    if (setting % 2 == 0) c.Fill(10, k, 12, k, kMark);
    // Labels every tenth of an inch, centred on the row that shows them.
    if (setting % 10 == 0) {
      char text[4];
      std::snprintf(text, sizeof text, "%02d", setting / 10 % 100);
      Text(c, 1, k - 2, text, kMark);
    }
  }
  return c;
}

Canvas CompassStrip() {
  Canvas c(geo::kCompassStripWidth, 11, kFace);
  for (int x = 0; x < c.width; ++x) {
    const double h = 360 - 1.6667 * (x - 16);
    const double wrapped = std::fmod(std::fmod(h, 360) + 360, 360);
    const double near5 = std::fabs(wrapped - 5 * std::round(wrapped / 5));
    if (near5 < 0.84) c.Fill(x, 0, x, std::fmod(std::round(wrapped), 30) == 0 ? 3 : 1, kMark);
  }
  static const char* const kLabels[12] = {"N", "3",  "6",  "E", "12", "15",
                                          "S", "21", "24", "W", "30", "33"};
  for (int x = 0; x < c.width; ++x) {
    const double h = 360 - 1.6667 * (x - 16);
    const double wrapped = std::fmod(std::fmod(h, 360) + 360, 360);
    const int label = int(std::lround(wrapped / 30)) % 12;
    if (std::fabs(wrapped - 30 * std::round(wrapped / 30)) < 0.84)
      CentredText(c, x, 7, kLabels[label], label % 3 == 0 ? kYellow : kMark);
  }
  return c;
}

Canvas CompassHousing() {
  Canvas c(71, 39, kDark);
  c.Fill(0, 0, 70, 2, kBoardEdge);
  c.Fill(geo::kCompassWindow.x - 1, geo::kCompassWindow.y - 1, geo::kCompassWindow.x + 35,
         geo::kCompassWindow.y + 11, kBoardEdge);
  c.Fill(geo::kCompassWindow.x, geo::kCompassWindow.y, geo::kCompassWindow.x + 34,
         geo::kCompassWindow.y + 10, kClear);
  c.Fill(geo::kCompassWindow.x + 17, geo::kCompassWindow.y - 2, geo::kCompassWindow.x + 17,
         geo::kCompassWindow.y + 12, kRed);
  return c;
}

Canvas Stripes(int w, int h) {
  Canvas c(w, h, kFace);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((x + y) / 3) % 2 == 0 && x >= 18) c.Set(x, y, kMark);
  return c;
}

Canvas Blocks(int w, int h, int cellW, u8 on, u8 off) {
  Canvas c(w, h, kDark);
  for (int x = 0; x + cellW <= w; x += cellW)
    c.Fill(x + 1, 1, x + cellW - 2, h - 2, (x / cellW) % 2 ? on : off);
  return c;
}

Canvas HobbsStrip() {
  Canvas c(10, 77, kFace);
  for (int d = 0; d < 10; ++d) {
    Text(c, 1, d * 7 + 8, std::to_string(d), kMark);
    Text(c, 6, d * 7 + 8, std::to_string(d), kMark);
  }
  return c;
}

std::vector<PanelGlyph> TurnImages() {
  std::vector<PanelGlyph> glyphs;
  for (int k = 1; k <= 25; ++k) {
    // 1 wings level; 2 .. 13 left bank, 14 .. 25 right bank, 2.5 degrees a frame.
    const double bank = k == 1 ? 0 : k <= 13 ? -(k - 1) * 2.5 : (k - 13) * 2.5;
    Canvas c(61, 61);
    const double a = (90 + bank) * kPi / 180;
    const double dx = std::sin(a) * 28, dy = -std::cos(a) * 28;
    c.Line(30 - dx, 30 - dy, 30 + dx, 30 + dy, 2.5, kMark);
    c.Disc(30, 30, 4, kMark);
    c.Ray(30, 30, bank, 4, 9, 2, kMark);
    glyphs.push_back({k, std::move(c), 30, 30, true});
  }
  Canvas marks(17, 13);
  marks.Fill(0, 0, 1, 12, kMark);
  marks.Fill(15, 0, 16, 12, kMark);
  glyphs.push_back({50, std::move(marks), 0, 0, true});
  Canvas ball(11, 11);
  ball.Disc(5, 5, 5, kFace);
  ball.Disc(5, 5, 4, kMark);
  glyphs.push_back({51, std::move(ball), 5, 5, true});
  Canvas left(6, 13, kDark), right(6, 13, kDark);
  glyphs.push_back({52, std::move(left), 0, 0, true});
  glyphs.push_back({53, std::move(right), 0, 0, true});
  return glyphs;
}

Canvas Tag(int w, int h, u8 background, const std::string& text, u8 ink) {
  Canvas c(w, h, background);
  CentredText(c, (w - 1) / 2.0 + 0.5, (h - 1) / 2.0 + 0.5, text, ink);
  return c;
}

std::vector<PanelGlyph> NavCompassImages() {
  std::vector<PanelGlyph> glyphs;
  AddCardSet(glyphs, CompassRose(geo::kNavCardSize, 33, false));
  Canvas face(89, 89);
  face.Disc(44, 44, 44, kFace);
  for (int i = -5; i <= 5; ++i)
    if (i) face.Disc(44 + i * 4, 44, 1, kMark);
  glyphs.push_back({149, std::move(face), 44, 44, true});
  Canvas top(11, 6);
  top.Line(0, 0, 5, 5, 1, kYellow);
  top.Line(10, 0, 5, 5, 1, kYellow);
  glyphs.push_back({150, std::move(top), 0, 0, true});
  Canvas bottom(9, 5, kYellow);
  glyphs.push_back({151, std::move(bottom), 0, 0, true});
  glyphs.push_back({152, Tag(11, 7, kFace, "TO", kMark), 0, 0, true});
  glyphs.push_back({153, Tag(15, 7, kFace, "FR", kMark), 0, 0, true});
  glyphs.push_back({154, Tag(15, 7, kRed, "NAV", kMark), 0, 0, true});
  glyphs.push_back({155, Tag(11, 7, kRed, "GS", kMark), 0, 0, true});
  Canvas cap(9, 9);
  cap.Disc(4, 4, 4, kHub);
  glyphs.push_back({156, std::move(cap), 4, 4, true});
  return glyphs;
}

std::vector<PanelGlyph> HeadingCardImages() {
  std::vector<PanelGlyph> glyphs;
  AddCardSet(glyphs, CompassRose(geo::kHeadingCardSize, 34, true));
  Canvas lubber(21, 41);
  lubber.Fill(10, 0, 10, 5, kYellow);
  lubber.Line(3, 22, 17, 22, 2, kYellow);
  lubber.Line(10, 14, 10, 32, 2, kYellow);
  glyphs.push_back({145, std::move(lubber), 10, 36, true});
  return glyphs;
}

std::vector<PanelGlyph> DigitImages() {
  std::vector<PanelGlyph> glyphs;
  auto cell = [](const std::string& text, int w, u8 ink) {
    Canvas c(w, 8, kFace);
    Text(c, 1, 1, text, ink);
    return c;
  };
  for (char ch = '0'; ch <= '9'; ++ch)
    glyphs.push_back({ch, cell({ch}, 6, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({' ', cell("", 6, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({'-', cell("-", 6, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({':', cell(":", 6, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({7, cell("", 12, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({8, cell("^F", 12, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({9, cell("^C", 12, wp::kPanelLedAmber), 0, 0, false});
  static const char* const kLegends[5] = {"NAV", "COM", "ADF", "GPS", "DME"};
  for (int i = 0; i < 4; ++i) {
    glyphs.push_back({10 + i, cell(kLegends[i], 16, wp::kPanelLedAmber), 0, 0, false});
    glyphs.push_back({20 + i, cell(kLegends[i], 16, wp::kPanelDarkLamp), 0, 0, false});
  }
  glyphs.push_back({14, cell(kLegends[4], 16, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({24, cell(kLegends[4], 16, wp::kPanelDarkLamp), 0, 0, false});
  return glyphs;
}

std::vector<PanelGlyph> LeverImages() {
  std::vector<PanelGlyph> glyphs;
  Canvas throttle(13, 15);
  throttle.Disc(6, 7, 6, kFace);
  Canvas mixture(13, 15);
  mixture.Disc(6, 7, 6, kRed);
  glyphs.push_back({2, std::move(throttle), 6, 7, true});
  glyphs.push_back({3, std::move(mixture), 6, 7, true});
  for (int f = 0; f < 4; ++f) {
    Canvas wheel(11, 31, kFace);
    for (int y = f * 2; y < 31; y += 8) wheel.Fill(1, y, 9, y + 1, kMark);
    glyphs.push_back({60 + f, std::move(wheel), 0, 0, true});
  }
  return glyphs;
}

std::vector<PanelGlyph> CoverImages() {
  std::vector<PanelGlyph> glyphs;
  Canvas cover(geo::kCoverSize, geo::kCoverSize);
  const int half = geo::kCoverSize / 2;
  cover.Disc(half, half, half, kDark);
  cover.Disc(half, half, half - 3, kBoard);
  glyphs.push_back({19, std::move(cover), half, half, true});
  return glyphs;
}

bool EmitPanelArt(Context& context) {
  bool ok = WriteBitmap(context, "172Rpnl.bmp", PanelPicture());
  ok = ok && WriteBitmap(context, "172altba.bmp", KollsmanStrip()) &&
       WriteBitmap(context, "172les10.bmp", Stripes(36, 11)) &&
       WriteBitmap(context, "172num.bmp", CompassStrip()) &&
       WriteBitmap(context, "172mini.bmp", CompassHousing()) &&
       WriteBitmap(context, "172rpmnm.bmp", HobbsStrip()) &&
       WriteBitmap(context, "172Rtop.bmp", Canvas(geo::kPanelWidth, 8, kDark)) &&
       WriteBitmap(context, "172Rflap.bmp", Blocks(160, 39, 40, kMark, kFace)) &&
       WriteBitmap(context, "172Rswtc.bmp", Blocks(130, 24, 13, kMark, kFace)) &&
       WriteBitmap(context, "172Rkey.bmp", Blocks(150, 31, 30, kHub, kFace));
  struct FontPlan {
    const char* name;
    std::function<std::vector<PanelGlyph>()> make;
  };
  auto needles = [](NeedleStyle style) {
    return [style] {
      std::vector<PanelGlyph> glyphs;
      AddNeedleSet(glyphs, style);
      return glyphs;
    };
  };
  const FontPlan plans[] = {
      {"172needs.pft", needles({geo::kNeedleLength, 2.0, 6, kNeedle, true})},
      {"17210ndl.pft", needles({36, 1.0, 0, kNeedle, true})},
      {"172rfat.pft", needles({24, 4.0, 4, kNeedle, false})},
      {"172small.pft", needles({26, 2.0, 4, kNeedle, false})},
      {"172text.pft", needles({20, 1.0, 20, kMark, false})},
      {"172ring.pft", needles({40, 1.0, 0, kYellow, true})},
      {"172turn.pft", TurnImages},
      {"1_navcmp.pft", NavCompassImages},
      {"R_hsicmp.pft", HeadingCardImages},
      {"pan172R.pft", DigitImages},
      {"172Rmisc.pft", LeverImages},
      {"172_misc.pft", CoverImages},
  };
  for (const FontPlan& plan : plans) {
    if (!ok) break;
    std::vector<PanelGlyph> glyphs = plan.make();
    ok = WriteFont(context, plan.name, glyphs);
  }
  if (!ok) std::fprintf(stderr, "panel art: the 172R's panel images could not be written\n");
  return ok;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("panel art", 42, datagen::EmitPanelArt);
