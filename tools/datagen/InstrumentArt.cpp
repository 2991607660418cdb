// The 172R's attitude indicator, heading card, engine-lever knobs and trim wheel, flap
// indicator, switches, ignition key, Hobbs strip and glare shield, drawn by code in the
// shapes of a light aircraft's panel. Each frame lies where the gauges' tables look for it
// and each place on the panel comes from the shared geometry table.
#include "tools/datagen/InstrumentArt.h"

#include <cmath>
#include <string>
#include <vector>

#include "cockpit/Panel172RGeometry.h"
#include "tools/datagen/PanelCanvas.h"

namespace datagen {

namespace panelart {

namespace {

namespace geo = panel172r;

constexpr u8 kSilver = 66;
constexpr u8 kGrey = 49;

// A filled triangle.
void Triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, u8 ink) {
  const int left = int(std::floor(std::min({x0, x1, x2}))),
            right = int(std::ceil(std::max({x0, x1, x2})));
  const int top = int(std::floor(std::min({y0, y1, y2}))),
            bottom = int(std::ceil(std::max({y0, y1, y2})));
  auto side = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y),
                   d = side(x2, y2, x0, y0, x, y);
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) c.Set(x, y, ink);
    }
}

// Turns a picture about its centre: image k of a needle set is the upright picture k degrees
// clockwise, 91 the picture itself.
void AddTurnedSet(std::vector<PanelGlyph>& glyphs, const Canvas& upright) {
  const int size = upright.width;
  const double centre = (size - 1) / 2.0;
  for (int k = 1; k <= 91; ++k) {
    const double a = (k == 91 ? 0 : k) * kPi / 180;
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = x - centre, dy = y - centre;
        const double sx = centre + dx * std::cos(a) + dy * std::sin(a);
        const double sy = centre - dx * std::sin(a) + dy * std::cos(a);
        c.Set(x, y, upright.At(int(std::lround(sx)), int(std::lround(sy))));
      }
    glyphs.push_back({k, std::move(c), int(centre), int(centre), true});
  }
}

// The pitch ladder, one pixel a degree: long bars every ten degrees, short ones between,
// with the aircraft's level bar left clear for the horizon. Symmetric both ways, so the
// renderer's mirrored quadrants show it turned.
std::vector<PanelGlyph> PitchLadder() {
  Canvas c(61, 61);
  const int m = 30;
  for (int d : {-25, -20, -15, -10, -5, 5, 10, 15, 20, 25}) {
    const int half = d % 10 == 0 ? 11 : 5;
    c.Fill(m - half, m + d, m + half, m + d, kMark);
    if (d % 10 == 0) {
      c.Set(m - half, m + d + (d < 0 ? 1 : -1), kMark);
      c.Set(m + half, m + d + (d < 0 ? 1 : -1), kMark);
    }
  }
  std::vector<PanelGlyph> glyphs;
  AddTurnedSet(glyphs, c);
  return glyphs;
}

// The bank ring's moving part: the sky pointer at the top and the 10, 20, 30 and 60 degree
// marks either side of it, which turn with the horizon against the bezel's fixed index.
std::vector<PanelGlyph> BankRing() {
  Canvas c(91, 91);
  const double m = 45;
  for (int d : {-60, -30, -20, -10, 10, 20, 30, 60}) {
    const double thick = std::abs(d) % 30 == 0 ? 2 : 1;
    c.Ray(m, m, d, 40, 44, thick, kMark);
  }
  Triangle(c, m, m - 40, m - 4, m - 33, m + 4, m - 33, kYellow);
  c.Ray(m, m, 0, 40, 43, 1, kYellow);
  std::vector<PanelGlyph> glyphs;
  AddTurnedSet(glyphs, c);
  return glyphs;
}

// The heading card: every five degrees a tick, every ten a longer one, the numbers every
// thirty and the cardinal letters; over it the fixed lubber line, the 45-degree marks and
// a small aircraft.
std::vector<PanelGlyph> HeadingCard() {
  const int size = geo::kHeadingCardSize;
  const double centre = (size - 1) / 2.0, radius = size / 2.0 - 1;
  Canvas rose(size, size);
  rose.Disc(centre, centre, radius, kFace);
  for (int d = 0; d < 360; d += 5)
    rose.Ray(centre, centre, d, radius - (d % 10 == 0 ? 6 : 3), radius - 0.5, 1, kMark);
  static const char* const kLabels[12] = {"N", "3",  "6",  "E", "12", "15",
                                          "S", "21", "24", "W", "30", "33"};
  for (int i = 0; i < 12; ++i) {
    const double a = i * 30 * kPi / 180, r = radius - 13;
    CentredText(rose, centre + std::sin(a) * r, centre - std::cos(a) * r, kLabels[i],
                i % 3 == 0 ? kYellow : kMark, i % 3 == 0 ? 2 : 1);
  }
  std::vector<PanelGlyph> glyphs;
  AddCardSet(glyphs, rose);
  Canvas over(size, size);
  Triangle(over, centre, centre - radius + 7, centre - 3, centre - radius - 1, centre + 3,
           centre - radius - 1, kYellow);
  for (int d : {45, 135, 225, 315}) over.Ray(centre, centre, d, radius - 4, radius + 1, 1, kMark);
  // The aircraft: fuselage, wings, tail plane.
  over.Line(centre, centre - 10, centre, centre + 9, 2, kYellow);
  over.Line(centre - 10, centre - 2, centre + 10, centre - 2, 2, kYellow);
  over.Line(centre - 4, centre + 8, centre + 4, centre + 8, 1.5, kYellow);
  glyphs.push_back({145, std::move(over), int(centre), int(centre), true});
  return glyphs;
}

}  // namespace

std::vector<PanelGlyph> LeverAndTrimGlyphs() {
  std::vector<PanelGlyph> glyphs;
  // The throttle: a black knob with a light rim; the mixture: a red knob with ridges.
  Canvas throttle(13, 15);
  throttle.Disc(6, 7, 6, kSilver);
  throttle.Disc(6, 7, 5, kFace);
  throttle.Fill(5, 3, 7, 3, kMark);
  Canvas mixture(13, 15);
  mixture.Disc(6, 7, 6, kFace);
  mixture.Disc(6, 7, 5, kRed);
  for (int y = 4; y <= 10; y += 3) mixture.Fill(2, y, 10, y, kFace);
  glyphs.push_back({2, std::move(throttle), 6, 7, true});
  glyphs.push_back({3, std::move(mixture), 6, 7, true});
  // The trim wheel seen edge on: dark with ridges that move a pixel each frame.
  for (int f = 0; f < 4; ++f) {
    Canvas wheel(11, 41, kFace);
    wheel.Fill(0, 0, 10, 0, kSilver);
    wheel.Fill(0, 40, 10, 40, kSilver);
    for (int y = 2 + f; y < 40; y += 4) wheel.Fill(1, y, 5, y, kGrey);
    glyphs.push_back({60 + f, std::move(wheel), 0, 0, true});
  }
  return glyphs;
}

namespace {

// Four frames of the flap indicator: the scale UP 10 20 FULL and a pointer at the notch.
Canvas FlapFrames() {
  Canvas c(4 * geo::kFlapFrameWidth, geo::kFlapFrameHeight, kFace);
  static const char* const kMarks[4] = {"UP", "10", "20", "F"};
  for (int f = 0; f < 4; ++f) {
    const int left = f * geo::kFlapFrameWidth;
    c.Fill(left, 0, left + geo::kFlapFrameWidth - 1, 0, kSilver);
    c.Fill(left, geo::kFlapFrameHeight - 1, left + geo::kFlapFrameWidth - 1,
           geo::kFlapFrameHeight - 1, kSilver);
    for (int n = 0; n < 4; ++n) {
      const int y = 5 + n * 9;
      Text(c, left + 22, y - 2, kMarks[n], kMark);
      c.Fill(left + 16, y, left + 19, y, kMark);
    }
    const int y = 5 + f * 9;
    Triangle(c, left + 14, y, left + 4, y - 4, left + 4, y + 4, kMark);
    c.Fill(left + 2, y - 1, left + 4, y + 1, kMark);
  }
  return c;
}

// The switch bitmap: the master (battery and alternator halves), the avionics switch, the
// rocker switches and the fuel selector's four positions.
Canvas SwitchFrames() {
  Canvas c(geo::kSwitchBitmapWidth, geo::kSwitchBitmapHeight, kClear);
  auto toggle = [&](int left, bool on, u8 paddle) {
    c.Fill(left, 0, left + 6, 18, kFace);
    if (on)
      c.Fill(left + 1, 1, left + 5, 8, paddle);
    else
      c.Fill(left + 1, 10, left + 5, 17, paddle);
    c.Fill(left + 1, on ? 9 : 9, left + 5, 9, kGrey);
  };
  toggle(0, false, kRed);    // master off
  toggle(8, true, kRed);     // master on
  toggle(16, false, kMark);  // avionics off
  toggle(24, true, kMark);   // avionics on
  // The fuel selector: a pointer knob on a small plate, OFF down, L left, BOTH up, R right.
  const int directions[4] = {180, 270, 0, 90};
  for (int p = 0; p < 4; ++p) {
    const int left = 32 + 16 * p;
    c.Fill(left, 0, left + 14, 19, kGrey);
    c.Disc(left + 7, 10, 6, kFace);
    c.Ray(left + 7, 10, directions[p], 0, 7, 2.5, kMark);
  }
  // Kind 3 (the other panels' small toggle) on and off.
  c.Fill(39, 23, 51, 35, kFace);
  c.Fill(43, 29, 47, 34, kMark);
  c.Fill(52, 23, 64, 35, kFace);
  c.Fill(56, 24, 60, 29, kMark);
  // Rockers: on, pushed in at the top and standing 13 pixels higher; off, the bottom in.
  c.Fill(96, 0, 111, 23, kFace);
  c.Fill(97, 1, 110, 9, kMark);
  c.Fill(97, 10, 110, 22, kGrey);
  c.Fill(113, 0, 128, 18, kFace);
  c.Fill(114, 1, 127, 10, kGrey);
  c.Fill(114, 11, 127, 17, kSilver);
  return c;
}

// The ignition key in its lock: OFF, R, L, BOTH and START, the key turned a step each.
Canvas KeyFrames() {
  Canvas c(geo::kKeyFrames * geo::kKeyFrameWidth, geo::kKeyHeight, kGrey);
  const int angles[geo::kKeyFrames] = {-60, -30, 0, 30, 60};
  for (int f = 0; f < geo::kKeyFrames; ++f) {
    const double cx = f * geo::kKeyFrameWidth + 14.5, cy = 15;
    c.Disc(cx, cy, 13, kSilver);
    c.Disc(cx, cy, 11, kFace);
    c.Ray(cx, cy, angles[f], -9, 9, 3, kSilver);
    c.Disc(cx, cy, 3, kSilver);
    const double a = angles[f] * kPi / 180;
    c.Disc(cx + std::sin(a) * 9, cy - std::cos(a) * 9, 2, kMark);
  }
  return c;
}

// The Hobbs strip: whole hours in light digits on black, the tenths in dark digits on white.
Canvas HobbsDigits() {
  Canvas c(10, 77, kFace);
  c.Fill(5, 0, 9, 76, kMark);
  for (int d = 0; d < 10; ++d) {
    Text(c, 1, d * 7 + 8, std::to_string(d), kMark);
    Text(c, 6, d * 7 + 8, std::to_string(d), kFace);
  }
  return c;
}

// The glare shield's lower edge over the scene: its padded lip and the shadow line.
Canvas GlareShield() {
  Canvas c(geo::kPanelWidth, 8, kDark);
  for (int x = 0; x < c.width; ++x) {
    c.Set(x, 0, kClear);
    if (x % 3 == 0) c.Set(x, 1, kGrey);
  }
  c.Fill(0, 7, c.width - 1, 7, kFace);
  return c;
}

}  // namespace

void DrawInstrumentPanelParts(Canvas& c) {
  const int top = geo::kBaseToPanel;
  // The bar gauges' legends and scale ends.
  static const char* const kBars[6] = {"FUEL L", "FUEL R", "EGT", "FF", "OIL T", "OIL P"};
  for (int i = 0; i < 6; ++i) {
    const int y = geo::kBarGaugeDy[i] - top;
    Text(c, geo::kBarGaugeX + 2, y - 7, kBars[i], kMark);
    c.Fill(geo::kBarGaugeX + geo::kBarLow, y + 14, geo::kBarGaugeX + geo::kBarLow, y + 16, kMark);
    c.Fill(geo::kBarGaugeX + geo::kBarHigh, y + 14, geo::kBarGaugeX + geo::kBarHigh, y + 16, kMark);
  }
  // The lever slots the knobs slide in, with their names.
  for (geo::Spot lever : {geo::kThrottleLever, geo::kMixtureLever}) {
    const int y = lever.y - top;
    c.Fill(lever.x + 5, y - 16, lever.x + 7, y + geo::kLeverTravel, kFace);
  }
  Text(c, geo::kThrottleLever.x - 4, geo::kThrottleLever.y - top + 20, "THR", kMark);
  Text(c, geo::kMixtureLever.x - 4, geo::kMixtureLever.y - top + 20, "MIX", kRed);
  // The trim wheel's slot and its nose-down and nose-up ends.
  const int trimY = geo::kElevatorTrim.y - top;
  c.Fill(geo::kElevatorTrim.x - 1, trimY - 1, geo::kElevatorTrim.x + 12, trimY + 41, kFace);
  Text(c, geo::kElevatorTrim.x + 14, trimY, "DN", kMark);
  Text(c, geo::kElevatorTrim.x + 14, trimY + 36, "UP", kMark);
  Text(c, geo::kFlapIndicator.x, geo::kFlapIndicator.y - top - 8, "FLAPS", kMark);
  // Labels of the switch row and the key.
  Text(c, geo::kMasterSwitch.x - 2, geo::kMasterSwitch.y - top - 8, "BAT", kRed);
  Text(c, geo::kAvionicsSwitch.x - 6, geo::kAvionicsSwitch.y - top - 8, "AVN", kMark);
  static const char* const kRockers[7] = {"PH", "ST", "BC", "NV", "TX", "LD", "FP"};
  for (int i = 0; i < 7; ++i)
    Text(c, geo::kRockerX[i] + 1, geo::kRockerY - top + 26, kRockers[i], kMark);
  Text(c, geo::kIgnitionKey.x, geo::kIgnitionKey.y - top - 8, "MAG", kMark);
  Text(c, geo::kFuelSelector.x - 2, geo::kFuelSelector.y - top - 8, "FUEL", kMark);
}

bool EmitInstrumentArt(Context& context) {
  bool ok = WriteBitmap(context, "172Rflap.bmp", FlapFrames()) &&
            WriteBitmap(context, "172Rswtc.bmp", SwitchFrames()) &&
            WriteBitmap(context, "172Rkey.bmp", KeyFrames()) &&
            WriteBitmap(context, "172rpmnm.bmp", HobbsDigits()) &&
            WriteBitmap(context, "172Rtop.bmp", GlareShield());
  std::vector<PanelGlyph> ladder = PitchLadder(), ring = BankRing(), card = HeadingCard();
  ok = ok && WriteFont(context, "172text.pft", ladder) && WriteFont(context, "172ring.pft", ring) &&
       WriteFont(context, "R_hsicmp.pft", card);
  if (!ok)
    std::fprintf(stderr, "instrument art: the 172R's instrument images could not be written\n");
  return ok;
}

}  // namespace panelart

}  // namespace datagen

// After the panel art, whose first drafts of these images it replaces.
KESTRO_DATAGEN_EMITTER("instrument art", 43, datagen::panelart::EmitInstrumentArt);
