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
#include "tools/datagen/InstrumentArt.h"
#include "tools/datagen/PanelCanvas.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/RadioStackArt.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

using namespace panelart;
namespace wp = palette;
namespace geo = panel172r;

// ---- The panel bitmap ----

void DialRing(Canvas& c, geo::Spot at, int radius) {
  // The discs are painted largest first, each covering the middle of the one before. What stays
  // visible is a bezel three pixels wide, a white rim of one pixel and the black face. Marks have
  // to be drawn after this call, or the face would cover them.
  c.Disc(at.x, at.y, radius + 4, kBoardEdge);
  c.Disc(at.x, at.y, radius + 1, kMark);
  c.Disc(at.x, at.y, radius, kFace);
}

// Ticks and labels of a calibrated dial: each calibration point at its angle.
template <size_t N>
void CalibratedDial(Canvas& c, geo::Spot at, const geo::CalibrationPoint (&scale)[N],
                    int labelEvery, float labelDivisor, bool absolute) {
  for (size_t i = 0; i < N; ++i) {
    // The value is cut to a whole number before the test. With labelEvery 20, a point at 60 gets a
    // number and a long, thick tick, while one at 65 gets only a short, thin tick.
    const bool label = int(scale[i].value) % labelEvery == 0;
    c.Ray(at.x, at.y, scale[i].degrees, geo::kDialRadius - (label ? 9 : 5), geo::kDialRadius - 1,
          label ? 2 : 1, kMark);
    if (label) {
      // This is the angle convention of Canvas::Ray, 0 up and clockwise with y growing downwards,
      // so a number sits on the same radius as its tick, 16 pixels inside the dial's edge.
      const double a = scale[i].degrees * kPi / 180, r = geo::kDialRadius - 16;
      // Dropping the sign lets both halves of a dial read alike: with divisor 100, points at 500
      // and -500 are both lettered 5.
      const float v = absolute ? std::fabs(scale[i].value) : scale[i].value;
      CentredText(c, at.x + std::sin(a) * r, at.y - std::cos(a) * r,
                  std::to_string(int(v / labelDivisor)), kMark);
    }
  }
}

// Paints from back to front on one canvas. Nothing is blended, so the later call wins wherever two
// shapes meet, and each dial's ring must come before its own marks and windows.
Canvas PanelPicture() {
  Canvas c(geo::kPanelWidth, geo::kPanelHeight, kBoard);
  // Glare-shield edge and shadow lines.
  c.Fill(0, 0, geo::kPanelWidth - 1, 3, kDark);
  // Setting only every second pixel lets the board show through, which softens the edge to a
  // half-tone line.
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
  // The opening has to be cut after DialRing, which fills the whole face. The thin bank marks
  // start at radius 37, just outside the hole of radius 36, so they stay on the bezel.
  c.Disc(attitude.x, attitude.y, 36, kClear);
  for (int d : {-60, -30, -20, -10, 10, 20, 30, 60})
    c.Ray(attitude.x, attitude.y, d, 37, 42, 1, kMark);
  c.Ray(attitude.x, attitude.y, 0, 37, 43, 2, kYellow);

  // Altimeter: digits 0 .. 9 round the face, with the setting and low-altitude windows.
  DialRing(c, altimeter, geo::kDialRadius);
  // Fifty ticks of 7.2 degrees make a full turn. Every fifth one is longer and falls on a multiple
  // of 36 degrees, where the next loop puts its digits: tick 5 stands at 36 degrees, beside the 1.
  for (int i = 0; i < 50; ++i)
    c.Ray(altimeter.x, altimeter.y, i * 7.2, geo::kDialRadius - (i % 5 ? 4 : 8),
          geo::kDialRadius - 1, i % 5 ? 1 : 2, kMark);
  for (int i = 0; i < 10; ++i) {
    const double a = i * 36 * kPi / 180, r = geo::kDialRadius - 15;
    CentredText(c, altimeter.x + std::sin(a) * r, altimeter.y - std::cos(a) * r, std::to_string(i),
                kMark, 2);
  }
  // The dark box reaches one pixel past the window on each side. That leaves 13 columns inside,
  // the width of KollsmanStrip, and 15 rows. It comes after the ticks and digits so that it covers
  // any beneath it.
  c.Fill(altimeter.x + geo::kKollsmanWindow.x - 1, altimeter.y + geo::kKollsmanWindow.y - 1,
         altimeter.x + geo::kKollsmanWindow.x + 13, altimeter.y + geo::kKollsmanWindow.y + 15,
         kDark);

  // NAV1: a plain face; the course card and needles are the gauge's.
  DialRing(c, nav1, geo::kDialRadius);
  // Turn coordinator: the L and R marks and the tube's frame.
  DialRing(c, turn, geo::kDialRadius);
  c.Ray(turn.x, turn.y, 270, 28, 40, 2, kMark);
  c.Ray(turn.x, turn.y, 90, 28, 40, 2, kMark);
  // The lower pair of marks lies 15 degrees below level. The wings in TurnImages reach 28 pixels
  // out, where these marks begin, so frames 7 and 19, banked 15 degrees left and right, point a
  // wing at one of them.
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
  // This dial is built by hand because DialRing would add its white rim and wider bezel.
  c.Disc(tach.x, tach.y, 31, kFace);
  for (const auto& p : geo::kTachometerScale) {
    c.Ray(tach.x, tach.y, p.degrees, 24, 30, 2, kMark);
    const double a = p.degrees * kPi / 180;
    // The lettering is in hundreds: a point at 1500 gives 1500 / 500 * 5 = 15. Unlike
    // CalibratedDial, this loop gives every point a number and the same tick.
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
  // Drawn last, so these parts lie over anything already painted where they overlap.
  DrawInstrumentPanelParts(c);
  return c;
}

// ---- The small images ----

Canvas KollsmanStrip() {
  // One row stands for one hundredth of an inch, so the gauge's setting and the strip's row differ
  // only by kKollsmanFirst. Changing the row spacing here would break that relation.
  Canvas c(13, geo::kKollsmanRows, kFace);
  for (int k = 0; k < geo::kKollsmanRows; ++k) {
    const int setting = geo::kKollsmanFirst + k;
    if (setting % 2 == 0) c.Fill(10, k, 12, k, kMark);
    // Labels every tenth of an inch, centred on the row that shows them.
    if (setting % 10 == 0) {
      char text[4];
      // Only the last two digits of the tenths are shown: 2990 gives 299 and then "99", 3000 gives
      // 300 and then "00". Two digits and the terminator fit the buffer.
      std::snprintf(text, sizeof text, "%02d", setting / 10 % 100);
      // The letters are five rows high, so starting two rows up centres them on row k. Labels at
      // the strip's ends are clipped by Canvas::Set.
      Text(c, 1, k - 2, text, kMark);
    }
  }
  return c;
}

Canvas CompassStrip() {
  Canvas c(geo::kCompassStripWidth, 11, kFace);
  for (int x = 0; x < c.width; ++x) {
    // North stands at column 16, and headings fall towards the right by 1.6667 degrees a column,
    // three columns for 5 degrees. Column 34 is thus 330 degrees, lettered 33.
    const double h = 360 - 1.6667 * (x - 16);
    // fmod keeps the sign of its argument, so the second pass is needed to bring columns beyond a
    // full turn, where h is negative, back into 0 to 360: -30 becomes 330.
    const double wrapped = std::fmod(std::fmod(h, 360) + 360, 360);
    const double near5 = std::fabs(wrapped - 5 * std::round(wrapped / 5));
    // The limit of 0.84 is just over half a column's step, so a mark that falls between two
    // columns still finds one. Rounding before the test for 30 absorbs the small error of 1.6667:
    // 329.9994 counts as 330 and gets the long tick.
    if (near5 < 0.84) c.Fill(x, 0, x, std::fmod(std::round(wrapped), 30) == 0 ? 3 : 1, kMark);
  }
  static const char* const kLabels[12] = {"N", "3",  "6",  "E", "12", "15",
                                          "S", "21", "24", "W", "30", "33"};
  // Labels get a pass of their own after the ticks. Centred on row 7 they fill rows 5 to 9, clear
  // of the ticks in rows 0 to 3.
  for (int x = 0; x < c.width; ++x) {
    const double h = 360 - 1.6667 * (x - 16);
    const double wrapped = std::fmod(std::fmod(h, 360) + 360, 360);
    // The remainder by 12 matters just below 360 degrees, where the rounding gives 12; it becomes
    // 0, the N, instead of an index past the table.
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
  // The order counts: the frame is filled whole, this clears its inside to 35 by 11 pixels, the
  // height of CompassStrip, and the red line then goes over the cleared part at its middle column.
  c.Fill(geo::kCompassWindow.x, geo::kCompassWindow.y, geo::kCompassWindow.x + 34,
         geo::kCompassWindow.y + 10, kClear);
  c.Fill(geo::kCompassWindow.x + 17, geo::kCompassWindow.y - 2, geo::kCompassWindow.x + 17,
         geo::kCompassWindow.y + 12, kRed);
  return c;
}

Canvas Stripes(int w, int h) {
  // Pixels with equal x + y share a colour, which gives diagonal bands three pixels wide. The
  // first 18 columns stay plain; in row 0 columns 18 to 20 are white and 21 to 23 black.
  Canvas c(w, h, kFace);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((x + y) / 3) % 2 == 0 && x >= 18) c.Set(x, y, kMark);
  return c;
}

Canvas Blocks(int w, int h, int cellW, u8 on, u8 off) {
  Canvas c(w, h, kDark);
  // Only whole cells are drawn, and a remainder at the right stays dark. Cells alternate starting
  // with off, and each keeps a dark pixel at its border, so neighbours are two pixels apart.
  for (int x = 0; x + cellW <= w; x += cellW)
    c.Fill(x + 1, 1, x + cellW - 2, h - 2, (x / cellW) % 2 ? on : off);
  return c;
}

Canvas HobbsStrip() {
  Canvas c(10, 77, kFace);
  for (int d = 0; d < 10; ++d) {
    // Digits follow every seven rows from row 8, so the 9 ends at row 75 of 77. Both columns carry
    // the same digits.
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
    // This is the right wing's tip; the left is its mirror through the centre. At frame 7 the bank
    // is -15, so the right tip points to 75 degrees, above level, and the left one dips.
    const double dx = std::sin(a) * 28, dy = -std::cos(a) * 28;
    c.Line(30 - dx, 30 - dy, 30 + dx, 30 + dy, 2.5, kMark);
    c.Disc(30, 30, 4, kMark);
    c.Ray(30, 30, bank, 4, 9, 2, kMark);
    glyphs.push_back({k, std::move(c), 30, 30, true});
  }
  // The bars leave 13 free columns between them, one more on each side than the 11-pixel ball
  // needs.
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
  // The sum comes to half the width and half the height. "TO" is 7 pixels wide, so on an 11 by 7
  // tag it starts at column 2 and row 1 with equal margins all round.
  CentredText(c, (w - 1) / 2.0 + 0.5, (h - 1) / 2.0 + 0.5, text, ink);
  return c;
}

std::vector<PanelGlyph> NavCompassImages() {
  std::vector<PanelGlyph> glyphs;
  // The card takes codes 1 to 90, so the fixed pictures that follow need codes above those.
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
  // The hot-spot is near the bottom, not in the middle: the yellow mark begins 36 pixels above it,
  // two more than the rose's radius of 34.
  glyphs.push_back({145, std::move(lubber), 10, 36, true});
  return glyphs;
}

std::vector<PanelGlyph> DigitImages() {
  std::vector<PanelGlyph> glyphs;
  // The cells are opaque, with the face colour behind the ink, so a newly drawn cell fully covers
  // an old one of the same width.
  auto cell = [](const std::string& text, int w, u8 ink) {
    Canvas c(w, 8, kFace);
    Text(c, 1, 1, text, ink);
    return c;
  };
  // Characters use their own character code as the image code; the units and legends below use
  // small numbers that do not collide with them.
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
    // The lit legend and its dark twin differ by 10 in code, NAV being 10 and 20. DME, added after
    // the loop, keeps to the same rule with 14 and 24.
    glyphs.push_back({10 + i, cell(kLegends[i], 16, wp::kPanelLedAmber), 0, 0, false});
    glyphs.push_back({20 + i, cell(kLegends[i], 16, wp::kPanelDarkLamp), 0, 0, false});
  }
  glyphs.push_back({14, cell(kLegends[4], 16, wp::kPanelLedAmber), 0, 0, false});
  glyphs.push_back({24, cell(kLegends[4], 16, wp::kPanelDarkLamp), 0, 0, false});
  return glyphs;
}

std::vector<PanelGlyph> CoverImages() {
  std::vector<PanelGlyph> glyphs;
  Canvas cover(geo::kCoverSize, geo::kCoverSize);
  const int half = geo::kCoverSize / 2;
  // The corners outside the disc stay see-through, and the smaller disc leaves a dark ring three
  // pixels wide.
  cover.Disc(half, half, half, kDark);
  cover.Disc(half, half, half - 3, kBoard);
  glyphs.push_back({19, std::move(cover), half, half, true});
  return glyphs;
}

bool EmitPanelArt(Context& context) {
  bool ok = WriteBitmap(context, "172Rpnl.bmp", PanelPicture());
  // The chain stops at the first file that fails, and files already written stay where they are.
  // WriteBitmap also loads each one back and compares its size.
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
    // The style is captured by value because the returned function runs later, in the loop below,
    // when the parameter no longer exists.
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
      {"172Rmisc.pft", LeverAndTrimGlyphs},
      {"172_misc.pft", CoverImages},
  };
  for (const FontPlan& plan : plans) {
    if (!ok) break;
    // Each set is built only when its turn comes, and not at all once something has failed. It
    // needs a named vector because WriteFont sorts it by code in place, which also means the
    // makers may add images in any order.
    std::vector<PanelGlyph> glyphs = plan.make();
    ok = WriteFont(context, plan.name, glyphs);
  }
  if (!ok) std::fprintf(stderr, "panel art: the 172R's panel images could not be written\n");
  return ok;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("panel art", 42, datagen::EmitPanelArt);
