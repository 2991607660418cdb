// The panel's levers, flap indicator, radio-stack lamps, engine bar gauges, tachometer,
// switches, selectors and trim wheel.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "aircraft/Aircraft.h"
#include "cockpit/NeedleRenderer.h"
#include "cockpit/Panel172RGeometry.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"

// Which radio the DME hold follows: with hold pressed, 1 lights the first mode legend in
// DrawRadioLamps and 2 lights both.
int32_t gDmeHoldSource = 1;

namespace {

GFXSurface* Screen() { return GetDisplaySurface(0); }

constexpr int kShadowColour = 73;
constexpr int kLitColour = 29;
constexpr int kDarkColour = 12;

void DrawGlyph(GFXFont* images, int index, int x, int y) {
  // The index travels as a one-character string, so it must fit a byte, and 0 would end the text
  // before it began. The point given is the glyph's bottom-left corner.
  if (!images || index < 1 || index > 255 || !images->GetBitmap(index)) return;
  const char text[2] = {static_cast<char>(index), 0};
  const Point2I at(x, y);
  DrawTextOnSurface(Screen(), images, &at, text);
}

int Toward(int from, int to) { return from < to ? from + 1 : from > to ? from - 1 : from; }

struct Frame {
  RectI on, off;
};

}  // namespace

// ---- Levers ----

void PanelGauge::DrawLever(GFXFont* images, int x, int y, int travel) {
  // p is the knob's height above its rest in pixels. Row 0 keeps the height actually drawn, not
  // the target, so a buffer goes on redrawing until the two agree.
  int p = displayValue;
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    const int last = lastDrawn[0][bufferIndex];
    if (last == displayValue) {
      // The force flag is dropped only when a buffer already shows the target, so the buffers
      // drawn before that jump straight to it too.
      forceRedraw = 0;
      return;
    }
    // After a reset (-1) an unforced lever slides in from its rest.
    if (!forceRedraw) p = last < 0 ? 0 : Toward(last, displayValue);
  }
  const int i = bufferIndex;
  Restore(bgRect[i], bgPos[i]);
  const int k = value & 0xFF;
  GFXBitmap* knob = images && k >= 1 ? images->GetBitmap(k) : nullptr;
  // Without a knob image nothing is recorded, so the buffer is tried again when its turn comes.
  if (!knob) return;
  const int w = knob->width, h = knob->height;
  // The knob is clipped to its slot, so a low knob is cut off at the slot's lower end. 479 is the
  // last row of a 480-line screen.
  RectI slot(x, y - p, x + w, std::min(y + travel, 479));
  if (slot.Top() > 479) return;
  GFXSurface* screen = Screen();
  // The clip rectangle is copied, not kept as a pointer, because the next call replaces it. It has
  // to be put back at the end or later draws would stay confined to the slot.
  const RectI saved = *screen->GetClipRectPtr();
  screen->SetClipRect(&slot);
  // The text draw wants the bottom edge, so the knob's height is added to reach the top at y - p.
  DrawGlyph(images, k, x, y + h - p);
  if (!alwaysRedraw) {
    bgPos[i].Set(x, y - p);
    SaveBackground(RectI(1, 1, w, h), &bgRect[i], bgPos[i]);
    lastDrawn[0][i] = p;
  }
  screen->SetClipRect(&saved);
}

// ---- Flap indicator ----

void PanelGauge::DrawFlapIndicator(GFXBitmap* bitmap, int x, int y) {
  const int notch = std::clamp<int>(value, 0, 3);
  if (!alwaysRedraw) {
    // The index moves on every call, in step with the page flips; the frame draw below
    // takes this same buffer.
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (lastDrawn[1][bufferIndex] == value && !dirty) return;
    // The raw value is stored, not the notch, because the test above compares the raw value.
    lastDrawn[1][bufferIndex] = value;
    StepBufferBack();
  }
  // Frames lie 40 columns apart: notch 2 shows columns 80 .. 119.
  DrawBitmapFrame(bitmap, RectI(notch * 40, 0, notch * 40 + 39, 38), Point2I(x, y));
  dirty = 0;
}

void PanelGauge::DrawBitmapFrame(GFXBitmap* bitmap, const RectI& source, const Point2I& at) {
  // Nothing is compared here, so each call repaints, and the caller decides whether a redraw is
  // due. The index steps on its own, which DrawFlapIndicator has to allow for.
  if (!alwaysRedraw && ++bufferIndex >= bufferCount) bufferIndex = 0;
  const int b = bufferIndex;
  Restore(bgRect[b], bgPos[b]);
  if (bitmap) DrawBitmapRectOnSurface(Screen(), bitmap, &source, &at, 0);
  if (!alwaysRedraw) {
    bgPos[b] = at;
    SaveBackground(source, &bgRect[b], bgPos[b]);
  }
}

void PanelGauge::DrawBitmapAt(GFXBitmap* bitmap, int x, int y) {
  if (!bitmap) return;
  const Point2I at(x, y);
  DrawBitmapOnSurface(Screen(), bitmap, &at, 0);
}

// ---- Radio-stack lamps ----

void PanelGauge::DrawRadioLamps(GFXFont* images, int base) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    // In row 0 a zero means the buffer is up to date. Dirty marks all the buffers at once because
    // the flag itself is cleared after this one draw, and the others still need their turn.
    if (dirty)
      for (int b = 0; b < kMaxBuffers; ++b) lastDrawn[0][b] = 1;
    else if (lastDrawn[0][bufferIndex] == 0)
      return;
  }
  const bool powered = IsAvionicsPowered();
  const u32 colour = powered ? kLitColour : kDarkColour;
  // The dark version of a legend sits ten images after the lit one: 10 .. 13 lit, 20 .. 23 dark,
  // and likewise 14 and 24 for the DME mode legends.
  const int firstLegend = powered ? 10 : 20;
  GFXSurface* screen = Screen();
  namespace geo = panel172r;
  if (!gSwapPanel)
    for (const geo::Spot& p : geo::kDecimalPoints) {
      const Point2I at(p.x, p.y + base);
      DrawPointOnSurface(screen, &at, colour);
    }
  // On the swapped panel the first legend is left out, as are the decimal points.
  for (int i = 0; i < 4; ++i)
    if (i != 0 || !gSwapPanel)
      DrawGlyph(images, firstLegend + i, geo::kLampLegends[i].x, geo::kLampLegends[i].y + base);
  int first = 24, second = 24;
  if (powered) {
    const int n1 = gDmeIndicator.GetButton(1), hold = gDmeIndicator.GetButton(2);
    const int n2 = gDmeIndicator.GetButton(3);
    // The mode buttons belong to gDmeIndicator, not to this gauge. Radio 2, chosen directly or
    // through hold, lights both legends; radio 1 lights only the first.
    if (n1 || (hold && gDmeHoldSource == 1)) first = 14;
    if (n2 || (hold && gDmeHoldSource == 2)) first = second = 14;
  }
  DrawGlyph(images, first, geo::kDmeModeLegends[0].x, base + geo::kDmeModeLegends[0].y);
  DrawGlyph(images, second, geo::kDmeModeLegends[1].x, base + geo::kDmeModeLegends[1].y);
  for (const geo::Spot& s : geo::kDigitStrokes) {
    const Point2I from(s.x, s.y + base), to(s.x, s.y + geo::kDigitStrokeLength + base);
    DrawLineOnSurface(screen, &from, &to, colour);
  }
  if (!alwaysRedraw) lastDrawn[0][bufferIndex] = 0;
  dirty = 0;
}

void PanelGauge::DrawNavStandbyPoint(int base, int index) {
  // Repaints one of the points laid down by DrawRadioLamps, so it has to come after that call. The
  // index is checked because it goes straight into the table.
  if (!IsAvionicsPowered() || gSwapPanel || index < 0 || index >= 9) return;
  const Point2I at(panel172r::kDecimalPoints[index].x, panel172r::kDecimalPoints[index].y + base);
  DrawPointOnSurface(Screen(), &at, showBearing > 0 ? kDarkColour : kLitColour);
}

// ---- Bar gauges ----

void PanelGauge::DrawBarGauge(int x, int y, int topLength, int bottomLength, int low, int high,
                              int scheme) {
  // This reads the buffer drawn last, before Unchanged steps on, so the bar moves one pixel per
  // frame and not one per buffer. If the last frame showed 10 and needle1 is 14, this frame draws
  // 11.
  int p = lastDrawn[0][std::clamp(bufferIndex, 0, kMaxBuffers - 1)];
  p = forceRedraw ? needle1 : Toward(p, needle1);
  const int rows[] = {0};
  const int32_t shown = p;
  // Once the bar arrives, the remaining buffers still differ and are each drawn once more before
  // the gauge rests.
  if (Unchanged(&shown, rows, 1)) return;
  struct Colours {
    int top, bottom, topIn, bottomIn;
  };
  static constexpr Colours kSchemes[5] = {
      {44, 40, 36, 60}, {44, 34, 35, 47}, {16, 46, 47, 33}, {29, 39, 27, 51}, {16, 44, 45, 41}};
  // Scheme 5 shares the colours of scheme 0; other values outside the table take its nearest row.
  const Colours& c = kSchemes[scheme == 5 ? 0 : std::clamp(scheme, 0, 4)];
  // Both limits are exclusive: with 10 and 20 the in-range colours show for 11 .. 19.
  const bool inRange = low < p && p < high;
  const int b = bufferIndex;
  Restore(bgRect[b], bgPos[b]);
  GFXSurface* screen = Screen();
  const int length = topLength + bottomLength;
  auto line = [&](int dx, int from, int to, int colour) {
    const Point2I a(x + p + dx, y + from), e(x + p + dx, y + to);
    DrawLineOnSurface(screen, &a, &e, static_cast<u32>(colour));
  };
  line(0, 0, topLength, inRange ? c.topIn : c.top);
  line(0, topLength + 1, length, inRange ? c.bottomIn : c.bottom);
  // The shadow runs one column to the right over the full length, so the saved rectangle has to
  // span both columns.
  line(1, 0, length, kShadowColour);
  if (!alwaysRedraw) {
    bgPos[b].Set(x + p, y);
    SaveBackground(RectI(0, 0, 1, length), &bgRect[b], bgPos[b]);
    lastDrawn[0][b] = p;
  }
  dirty = forceRedraw = 0;
}

// ---- Tachometer ----

void PanelGauge::DrawTachometer(GFXFont* needles, GFXBitmap* digits, int x, int y) {
  const int rows[] = {0};
  if (Unchanged(&value, rows, 1)) return;
  const int b = bufferIndex;
  Restore(bgRect[b], bgPos[b]);
  const Aircraft* aircraft = GetAircraft();
  const unsigned seconds = aircraft ? static_cast<unsigned>(aircraft->GetHobbs(0)) : 0u;
  char text[8];
  // Dividing by 360 turns seconds into tenths of an hour, and the remainder keeps five digits:
  // 45000 seconds gives 00125, read as 12.5 hours.
  std::snprintf(text, sizeof text, "%05u", seconds / 360u % 100000u);
  if (digits)
    for (int i = 0; i < 5; ++i) {
      const int d = text[i] - '0', l = i == 4 ? 5 : 0;
      // Digit cells are 5 by 6 pixels, stacked 7 rows apart, so a 3 comes from rows 29 .. 34. The
      // last digit, the tenths, uses a second column of cells.
      const RectI source(l, d * 7 + 8, l + 4, d * 7 + 13);
      const Point2I at(x + 5 + 6 * i - 18, y + 6);
      DrawBitmapRectOnSurface(Screen(), digits, &source, &at, 0);
    }
  // The needle follows the digits so that it passes over them, and this call also records its
  // rectangle and value.
  DrawSavedNeedle(needles, x, y);
  dirty = 0;
}

// ---- Switches ----

namespace {

// The on and off frames of a two-position switch by scheme and kind; false for none.
bool SplitFrame(int scheme, int kind, Frame* out) {
  // Scheme 5 uses the frames of scheme 0. A pair not listed below gives false and leaves the
  // output untouched.
  const int s = scheme == 5 ? 0 : scheme;
  if (s == 0 && kind == 0) return *out = {{24, 0, 30, 18}, {16, 0, 22, 18}}, true;
  if (s == 0 && kind == 1) return *out = {{8, 0, 14, 18}, {0, 0, 6, 18}}, true;
  if (s == 0 && kind == 3) return *out = {{52, 23, 64, 35}, {39, 23, 51, 35}}, true;
  if ((s == 1 || s == 2) && kind == 4) return *out = {{6, 6, 11, 11}, {0, 6, 5, 11}}, true;
  if ((s == 1 || s == 2) && kind == 5) return *out = {{6, 0, 11, 5}, {0, 0, 5, 5}}, true;
  if ((s == 3 || s == 4) && kind == 4) return *out = {{9, 9, 17, 17}, {0, 9, 8, 17}}, true;
  if ((s == 3 || s == 4) && kind == 5) return *out = {{9, 0, 17, 8}, {0, 0, 8, 8}}, true;
  return false;
}

// Each table is indexed by switch position. Edges are inclusive, so the first entry is 22 by 26
// pixels, and all frames within one table have the same size.
const RectI kKeyA[] = {
    {0, 0, 21, 25}, {23, 0, 44, 25}, {46, 0, 67, 25}, {69, 0, 90, 25}, {92, 0, 113, 25}};
const RectI kKeyB[] = {
    {0, 0, 26, 24}, {28, 0, 54, 24}, {56, 0, 82, 24}, {84, 0, 110, 24}, {112, 0, 138, 24}};
const RectI kFuelB[] = {{0, 35, 14, 54}, {16, 35, 30, 54}, {32, 35, 46, 54}};
const RectI kKeyC[] = {
    {0, 0, 34, 26}, {0, 28, 34, 54}, {0, 56, 34, 82}, {0, 84, 34, 110}, {0, 112, 34, 138}};
const RectI kFuelC[] = {{0, 0, 14, 19}, {16, 0, 30, 19}, {32, 0, 46, 19}};
const RectI kFuelA[] = {{32, 0, 46, 19}, {48, 0, 62, 19}, {64, 0, 78, 19}, {80, 0, 94, 19}};
const RectI kKeyD[] = {
    {0, 0, 29, 30}, {30, 0, 59, 30}, {60, 0, 89, 30}, {90, 0, 119, 30}, {120, 0, 149, 30}};

// The tables differ in length, from 3 to 5 frames, so the count travels with the pointer and the
// caller can clamp to it.
struct Table {
  const RectI* entries;
  int count;
};
template <size_t N>
Table Of(const RectI (&entries)[N]) {
  return {entries, static_cast<int>(N)};
}

Table SelectorTable(int scheme, int kind) {
  const bool key = kind == 2;
  // Kind 2 picks a key table and kind 7 a fuel table. Other kinds, and schemes without a table,
  // give a null pointer, which DrawSelectorSwitch takes as nothing to draw.
  if (kind != 2 && kind != 7) return {nullptr, 0};
  switch (scheme) {
    case 0:
      return key ? Of(kKeyA) : Of(kFuelA);
    case 1:
      return key ? Of(kKeyB) : Of(kFuelB);
    case 2:
      return key ? Of(kKeyC) : Of(kFuelC);
    case 5:
      return key ? Of(kKeyD) : Of(kFuelA);
    default:
      return {nullptr, 0};
  }
}

}  // namespace

void PanelGauge::DrawSplitSwitch(GFXBitmap* bitmap, int x, int y, int kind, int scheme) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    // After a reset the record is -1, which matches neither off nor on, so the first call for each
    // buffer draws.
    if (lastDrawn[0][bufferIndex] == switchState) return;
  }
  Frame frame;
  if (bitmap && SplitFrame(scheme, kind, &frame)) {
    // No background is restored, because the on and off frames of a pair are equal in size and
    // cover each other.
    const Point2I at(x, y);
    DrawBitmapRectOnSurface(Screen(), bitmap, switchState ? &frame.on : &frame.off, &at, 0);
  }
  if (!alwaysRedraw) lastDrawn[0][bufferIndex] = switchState;
}

void PanelGauge::DrawRockerSwitch(GFXBitmap* bitmap, int x, int y, int kind) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (lastDrawn[0][bufferIndex] == switchState) return;
  }
  struct Rocker {
    int kind;
    RectI on;
    // How many rows higher the on frame starts. For kind 0 at y 100 it covers rows 92 .. 113, the
    // off frame 100 .. 119.
    int shift;
    RectI off;
  };
  static const Rocker kRockers[] = {{0, {24, 0, 38, 21}, 8, {24, 22, 38, 41}},
                                    {1, {0, 0, 17, 27}, 12, {18, 12, 35, 34}},
                                    {5, {96, 0, 111, 23}, 13, {113, 0, 128, 18}}};
  const int b = bufferIndex;
  // The two rocker frames differ in height and position, so the old one has to be wiped first or
  // its overhang would stay visible.
  Restore(bgRect[b], bgPos[b]);
  const Rocker* rocker = nullptr;
  for (const Rocker& r : kRockers)
    if (r.kind == kind) rocker = &r;
  if (!rocker) return;
  const RectI& source = switchState ? rocker->on : rocker->off;
  const Point2I at(x, switchState ? y - rocker->shift : y);
  if (bitmap) DrawBitmapRectOnSurface(Screen(), bitmap, &source, &at, 0);
  if (!alwaysRedraw) {
    bgPos[b] = at;
    SaveBackground(source, &bgRect[b], bgPos[b]);
    lastDrawn[0][b] = switchState;
  }
}

void PanelGauge::DrawSelectorSwitch(GFXBitmap* bitmap, int x, int y, int kind, int scheme) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (lastDrawn[0][bufferIndex] == position) return;
  }
  const Table table = SelectorTable(scheme, kind);
  if (!table.entries) return;
  // A position from a saved flight may lie past the table: the nearest frame is shown.
  const RectI& source = table.entries[std::clamp<int>(position, 0, table.count - 1)];
  const Point2I at(x, y);
  if (bitmap) DrawBitmapRectOnSurface(Screen(), bitmap, &source, &at, 0);
  // The position is stored as it is, not clamped, to match the comparison at the top.
  if (!alwaysRedraw) lastDrawn[0][bufferIndex] = position;
}

// ---- Trim wheel ----

void PanelGauge::DrawTrimIndicator(GFXFont* images, int x, int y, int tickColour) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    bool same = lastDrawn[0][bufferIndex] == value;
    // Row 1 holds the tick height per buffer. Drawing goes on until the buffers agree on it, even
    // when this one already has the right value.
    for (int i = 1; same && i < bufferCount; ++i) same = lastDrawn[1][i] == lastDrawn[1][0];
    if (same) return;
  }
  // Three clicks move the tick one pixel, and it stops 11 pixels from the centre: value 7 gives 2,
  // -7 gives -2, and 40 is held at 11.
  const int t = std::clamp(value / 3, -11, 11);
  const int b = bufferIndex;
  Restore(bgRect[b], bgPos[b]);
  // The wheel's frame needs no comparison of its own, since StepWheelUp and StepWheelDown change
  // value along with position.
  DrawImage(images, position + 60, x, y);
  GFXSurface* screen = Screen();
  // Subtracting t makes a positive trim move the tick up the screen.
  const Point2I a(x + 7, y + 20 - t), e(x + 11, y + 20 - t);
  const Point2I a2(x + 7, y + 21 - t), e2(x + 11, y + 21 - t);
  DrawLineOnSurface(screen, &a, &e, static_cast<u32>(tickColour));
  DrawLineOnSurface(screen, &a2, &e2, kShadowColour);
  if (!alwaysRedraw) {
    bgPos[b].Set(x + 7, y + 20 - t);
    // SaveBackground adds one to each far edge, so 0 .. 3 becomes the tick's five columns, x + 7
    // .. x + 11.
    SaveBackground(RectI(0, 0, 3, 1), &bgRect[b], bgPos[b]);
    lastDrawn[0][b] = value;
    lastDrawn[1][b] = t;
  }
}
