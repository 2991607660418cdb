/*
 * Paints the frames of a lesson clip as palette indices and computes its sound sample by sample,
 * with the clip number as the only choice of content. LessonFrame shows a title card for the first
 * second; after that Manoeuvre turns the elapsed time into an Attitude, and the landscape, the
 * aircraft and the dials are painted from it in that order, later shapes covering earlier ones.
 * LessonSound works apart from the pictures and shares only the rule that the number modulo 4
 * picks the manoeuvre. Nothing is kept between calls, so frames can be made in any order and the
 * same arguments give the same bytes.
 */
#include "tools/datagen/LessonFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/datagen/WorldPalette.h"

namespace datagen::lessons {

// The list must fill kLessonCount exactly: here 3 numbers from 99 down and then 1 to 28, 31 in
// all. A shorter list would compile and leave zeros at the end.
const int kLessonVideos[kLessonCount] = {99, 98, 97, 1,  2,  3,  4,  5,  6,  7,  8,
                                         9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 22, 23, 24, 25, 26, 27, 28};

namespace {

namespace pal = datagen::palette;
constexpr double kPi = 3.14159265358979;
constexpr int kTitleFrames = kFramesPerSecond;

// In pixels with y growing downwards; in an outline the point is an offset from the centre it
// turns about.
struct Pt {
  double x;
  double y;
};

class Canvas {
 public:
  Canvas() : px_(static_cast<size_t>(kWidth) * kHeight, pal::kWorldBlack) {}
  // Points off the picture are dropped here, so the shapes may run over the edges without clipping
  // of their own.
  void Set(int x, int y, u8 c) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) px_[static_cast<size_t>(y) * kWidth + x] = c;
  }
  // The right and bottom edges are left out: x from 30 to 44 paints 14 columns, 30 to 43.
  void Rect(int x0, int y0, int x1, int y1, u8 c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // A convex polygon, filled by pixel centres.
  void Polygon(const std::vector<Pt>& p, u8 c) {
    // Reads the first point unasked, so the outline must not be empty.
    double top = p[0].y, bottom = p[0].y;
    for (const Pt& q : p) {
      top = std::min(top, q.y);
      bottom = std::max(bottom, q.y);
    }
    for (int y = std::max(0, static_cast<int>(std::floor(top))); y <= bottom && y < kHeight; ++y) {
      const double cy = y + 0.5;
      double left = 1e9, right = -1e9;
      for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        // An edge counts only when its ends lie on different sides of the row's centre line. This
        // skips level edges, which would divide by zero below, and counts a corner on the line
        // once.
        if ((a.y <= cy) == (b.y <= cy)) continue;
        const double x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      // Starts at the first pixel whose centre is not left of the outline: left 10.2 gives column
      // 10, centre 10.5. A row that no edge crosses keeps left above right and paints nothing.
      for (int x = static_cast<int>(std::ceil(left - 0.5)); x + 0.5 <= right; ++x) Set(x, y, c);
    }
  }
  void Disc(double cx, double cy, double r, u8 c) {
    for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
      for (int x = static_cast<int>(cx - r); x <= cx + r; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
          Set(x, y, c);
  }
  std::vector<u8>& Pixels() { return px_; }

 private:
  std::vector<u8> px_;
};

// The body's outline points turned by the bank and placed at the centre.
std::vector<Pt> Turned(const std::vector<Pt>& shape, double bank, Pt at) {
  std::vector<Pt> out;
  const double c = std::cos(bank), s = std::sin(bank);
  // With y downwards a positive angle turns clockwise on the screen, so the right wing goes down
  // as Attitude's bank asks.
  for (const Pt& p : shape) out.push_back({at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c});
  return out;
}

// Seven-segment digits: segments a to g as rectangles in a 40 by 72 cell.
void Digit(Canvas& canvas, int digit, int left, int top, u8 c) {
  static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  static const int kRects[7][4] = {{6, 0, 34, 7},   {33, 5, 40, 35}, {33, 37, 40, 67},
                                   {6, 65, 34, 72}, {0, 37, 7, 67},  {0, 5, 7, 35},
                                   {6, 32, 34, 40}};
  for (int s = 0; s < 7; ++s) {
    // Bit s of the mask lights rectangle s, so both tables must keep the same order. The digit is
    // used as an index unchecked and must be 0 to 9.
    if (!(kSegments[digit] >> s & 1)) continue;
    canvas.Rect(left + kRects[s][0], top + kRects[s][1], left + kRects[s][2], top + kRects[s][3],
                c);
  }
}

void TitleCard(Canvas& canvas, int video, int frame) {
  canvas.Rect(0, 0, kWidth, kHeight, pal::kBlueFirst);
  // A band that grows under the number as the card stands.
  const int band = 40 + frame * 24;
  // Centred on column 160: 40 pixels wide on frame 0 and 256 on frame 9, the last of the card,
  // which still fits the picture.
  canvas.Rect(160 - band / 2, 170, 160 + band / 2, 176, pal::kWorldWhite);
  // The tens digit is drawn even when zero, so clip 7 shows 07. The two 40-pixel cells start at
  // 112 and 168, which centres the pair.
  Digit(canvas, video / 10 % 10, 112, 70, pal::kYellowFirst);
  Digit(canvas, video % 10, 168, 70, pal::kYellowFirst);
}

struct Attitude {
  double bank;     // radians, right wing down positive
  double pitch;    // pixels the horizon sinks
  double heading;  // radians
};

// The manoeuvre of a clip, by its number: a level turn, a climb, a descending turn, or
// rolls from side to side; t in seconds from the end of the title card.
Attitude Manoeuvre(int video, double t) {
  // Rises from 0 to 1 over 1.5 seconds, so the first frame after the card is level and the
  // attitude does not jump.
  const double ease = std::min(1.0, t / 1.5);
  // Clip 28 gives 0, a level turn; 97 gives 1, a climb; 98 gives 2, a descending turn; 99 gives 3,
  // the rolls. LessonSound tests the same remainder for the climb.
  switch (video % 4) {
    case 0:
      return {0.44 * ease, 0, 0.10 * t * ease};
    case 1:
      return {0, 34 * ease, 0.02 * t};
    case 2:
      return {-0.35 * ease, -22 * ease, -0.08 * t * ease};
    default:
      return {0.52 * std::sin(t * 1.6), 0, 0.03 * std::sin(t * 1.6)};
  }
}

void SkyAndFields(Canvas& canvas, const Attitude& a) {
  // Only the pitch moves the horizon; it stays level in a bank, and the aircraft's own outline
  // shows the roll.
  const double horizon = 100 + a.pitch;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double below = y + 0.5 - horizon;
      if (below < 0) {
        canvas.Set(x, y,
                   static_cast<u8>(pal::kSkyFirst + std::min(7, static_cast<int>(-below / 14))));
        continue;
      }
      // Fields in perspective: rows by depth, columns by the ground under the view, sliding
      // with the heading.
      const double depth = 900.0 / (below + 3);
      const double across = (x + 0.5 - 160) * depth / 160 + a.heading * 400;
      const int row = static_cast<int>(depth / 12);
      // Rounded down, not cut towards zero: across is negative on the left, and cutting would join
      // the columns on both sides of zero into one of double width.
      const int column = static_cast<int>(std::floor(across / 30));
      // The cap keeps the index inside the ramp: in a descent the horizon is at 78 and the bottom
      // row would otherwise reach 6 + 11 = 17.
      const int shade = std::min(15, 6 + static_cast<int>(below / 14));
      const bool earth = ((row + column) & 3) == 0;
      canvas.Set(x, y, static_cast<u8>((earth ? pal::kEarthFirst : pal::kGrassFirst) + shade));
    }
  }
}

void Aircraft(Canvas& canvas, double bank) {
  const Pt at{160, 132};
  const u8 white = pal::kWorldWhite;
  const u8 grey = static_cast<u8>(pal::kGreyFirst + 9);
  // Painted before the body, so the body covers its middle; it turns about a point ten pixels
  // higher than the other parts.
  canvas.Polygon(Turned({{-30, -5}, {30, -5}, {30, -1}, {-30, -1}}, bank, {at.x, at.y - 10}), grey);
  canvas.Polygon(Turned({{-3, -10}, {3, -10}, {2, -40}, {-2, -40}}, bank, at), white);
  canvas.Polygon(Turned({{-12, -8}, {12, -8}, {15, 0}, {12, 10}, {-12, 10}, {-15, 0}}, bank, at),
                 white);
  canvas.Polygon(Turned({{-80, -20}, {80, -20}, {80, -13}, {-80, -13}}, bank, at), white);
  // The red ends repeat the wing's own corners, so a change to the wing's outline must be made
  // here and in the next shape too.
  canvas.Polygon(Turned({{-80, -20}, {-68, -20}, {-68, -13}, {-80, -13}}, bank, at),
                 static_cast<u8>(pal::kRedFirst + 3));
  canvas.Polygon(Turned({{68, -20}, {80, -20}, {80, -13}, {68, -13}}, bank, at),
                 static_cast<u8>(pal::kRedFirst + 3));
  canvas.Polygon(Turned({{-40, -14}, {-37, -14}, {-11, 4}, {-14, 4}}, bank, at), grey);
  canvas.Polygon(Turned({{37, -14}, {40, -14}, {14, 4}, {11, 4}}, bank, at), grey);
}

void Instruments(Canvas& canvas, const Attitude& a) {
  canvas.Rect(0, 196, kWidth, kHeight, static_cast<u8>(pal::kGreyFirst + 3));
  // Attitude: the little horizon banks the other way from the aircraft and sinks with it.
  const Pt ai{50, 206};
  canvas.Disc(ai.x, ai.y, 30, pal::kWorldBlack);
  canvas.Disc(ai.x, ai.y, 26, static_cast<u8>(pal::kSkyFirst + 2));
  const double c = std::cos(-a.bank), s = std::sin(-a.bank);
  const double sink = a.pitch / 4;
  for (int y = -26; y <= 26; ++y)
    for (int x = -26; x <= 26; ++x) {
      if (x * x + y * y > 26 * 26) continue;
      // With a right bank of 0.44 the point 26 pixels right of the centre gives about 11, earth,
      // and its mirror point gives sky: the horizon rises on the right, as seen from the cockpit.
      const double below = -x * s + y * c - sink;
      if (below > 0)
        canvas.Set(static_cast<int>(ai.x) + x, static_cast<int>(ai.y) + y,
                   static_cast<u8>(pal::kEarthFirst + 8));
    }
  // The two marks come after the horizon and do not turn, so the bank is read against them.
  canvas.Rect(30, 205, 44, 208, pal::kYellowFirst);
  canvas.Rect(56, 205, 70, 208, pal::kYellowFirst);
  // Heading: a needle on a dark dial.
  const Pt hi{270, 206};
  canvas.Disc(hi.x, hi.y, 30, pal::kWorldBlack);
  canvas.Disc(hi.x, hi.y, 26, static_cast<u8>(pal::kGreyFirst + 1));
  const double h = a.heading;
  // Heading 0 points the needle straight up, and a growing heading turns it clockwise.
  canvas.Polygon({{hi.x + 24 * std::sin(h), hi.y - 24 * std::cos(h)},
                  {hi.x + 3 * std::cos(h), hi.y + 3 * std::sin(h)},
                  {hi.x - 3 * std::cos(h), hi.y - 3 * std::sin(h)}},
                 pal::kWorldWhite);
}

}  // namespace

std::string ClipFileName(int video) {
  char name[16];
  // Only the last two digits count, so clip numbers must stay distinct modulo 100: 107 would share
  // f07.avi with 7.
  std::snprintf(name, sizeof name, "f%02d.avi", video % 100);
  return name;
}

std::vector<u8> LessonFrame(int video, int frame) {
  Canvas canvas;
  if (frame < kTitleFrames) {
    TitleCard(canvas, video, frame);
  } else {
    const Attitude a =
        Manoeuvre(video, static_cast<double>(frame - kTitleFrames) / kFramesPerSecond);
    SkyAndFields(canvas, a);
    Aircraft(canvas, a.bank);
    Instruments(canvas, a);
  }
  // Moves the pixels out of the local canvas, which is not used again; without the move the
  // returned vector would be a copy.
  return std::move(canvas.Pixels());
}

std::vector<u8> LessonSound(int video) {
  const int count = kSoundRate * kSeconds;
  std::vector<u8> out(static_cast<size_t>(count));
  const double hum = video % 4 == 1 ? 104 : 92;  // a climb runs the engine harder
  // Seeded by the clip number, so each run makes the same bytes. The unsigned products are meant
  // to wrap at 32 bits.
  u32 noise = static_cast<u32>(video) * 2654435761u;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    noise = noise * 1664525u + 1013904223u;
    // Uses the upper 24 bits, as the low bits of such a generator repeat quickly; the result lies
    // within 0.03 of zero.
    const double grain = (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 0.06;
    const double engine = 0.22 * std::sin(2 * kPi * hum * t) + 0.12 * std::sin(4 * kPi * hum * t) +
                          0.06 * std::sin(6 * kPi * hum * t) + grain;
    // The engine is silent until 0.6 seconds and at full strength from 1.2, leaving the start to
    // the chime.
    const double fadeIn = std::clamp((t - 0.6) / 0.6, 0.0, 1.0);
    const double chime =
        t < 1.5 ? 0.4 * std::exp(-3 * t) *
                      (std::sin(2 * kPi * 880 * t) + 0.6 * std::sin(2 * kPi * 1320 * t))
                : 0.0;
    const double v = std::clamp(engine * fadeIn + chime, -1.0, 1.0);
    // Unsigned 8-bit sound rests at 128; the clamp keeps the result between 1 and 255, so the cast
    // cannot wrap.
    out[static_cast<size_t>(i)] = static_cast<u8>(std::lround(128 + 127 * v));
  }
  return out;
}

}  // namespace datagen::lessons
