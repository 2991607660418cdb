/*
 * Paints the instruments of the 2D cockpit panel and skips one when the current back buffer
 * already shows its readings. A typical draw method passes its inputs to Unchanged, which steps to
 * the next buffer and compares them with lastDrawn. On a difference the panel bitmap is copied
 * back over the old image, the new one is drawn, and the rectangle and readings are recorded for
 * that buffer. With alwaysRedraw set, no record is compared or written. Configure must run before
 * buffered drawing, since it sets the buffer count and clears the records. The magnetic compass
 * stands outside this scheme and paints on each call.
 */
#include "cockpit/PanelGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aircraft/Aircraft.h"
#include "cockpit/NeedleRenderer.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"

constinit uint16_t gMagneticVariation = 0;

GFXFont* gPanelCoverImages = nullptr;

// One list of names yields the objects here, the pointer table below and the extern declarations
// in the header, so a gauge added to the list appears in all three.
#define KESTRO_DEFINE_GAUGE(name) PanelGauge name;
KESTRO_PANEL_GAUGES(KESTRO_DEFINE_GAUGE)
#undef KESTRO_DEFINE_GAUGE
#define KESTRO_LIST_GAUGE(name) &name,
PanelGauge* const gPanelGauges[] = {KESTRO_PANEL_GAUGES(KESTRO_LIST_GAUGE)};
#undef KESTRO_LIST_GAUGE
const int gPanelGaugeCount = static_cast<int>(sizeof gPanelGauges / sizeof gPanelGauges[0]);

bool ClipPanelRect(RectI* source, Point2I* at, int width, int height) {
  // The saved rectangle is one pixel wider than the image and measured from the panel's top
  // edge, so near the edges of the bitmap it reaches past them.
  if (source->Left() < 0) at->x -= source->Left(), source->Left() = 0;
  // Rows cut off the top move the target down by the same number, so the rest lands where it
  // belongs: Top -5 with at.y 275 becomes Top 0 with at.y 280.
  if (source->Top() < 0) at->y -= source->Top(), source->Top() = 0;
  // Edges are inclusive, so the last usable column is width - 1. The target stays put because it
  // names the top-left corner.
  source->Right() = std::min(source->Right(), width - 1);
  source->Bottom() = std::min(source->Bottom(), height - 1);
  return source->Right() >= source->Left() && source->Bottom() >= source->Top();
}

namespace {

GFXSurface* Screen() { return GetDisplaySurface(0); }

int PanelTop() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop;
}

// Copies a panel-bitmap rectangle to the screen, the part outside the bitmap left out.
void BlitPanel(RectI source, Point2I at) {
  // Source and target come in by value, so clipping leaves the gauge's saved rectangle as it was.
  // Without an aircraft or a panel bitmap nothing is copied.
  Aircraft* aircraft = GetAircraft();
  GFXBitmap* panel = aircraft ? aircraft->GetPanelBitmap() : nullptr;
  if (panel && ClipPanelRect(&source, &at, panel->width, panel->height))
    aircraft->BlitPanelPart(Screen(), source, at, 0);
}

// The turn coordinator's ball path: the vertical offset of each ball index 0 .. 54.
int BallDrop(int i) {
  // Screen y grows downward, so a negative offset lifts the ball: the path is lowest over 12 .. 46
  // and climbs towards both ends.
  if (i <= 2) return -3;
  if (i <= 4) return -2;
  if (i <= 11) return -1;
  if (i <= 46) return 0;
  if (i <= 48) return -1;
  if (i == 49) return -2;
  if (i <= 51) return -3;
  if (i <= 53) return -4;
  return -5;
}

GFXBitmap* Glyph(GFXFont* images, int index) {
  Point2I hot;
  return NeedleRenderer::GetHotSpot(images, index, &hot) ? images->GetBitmap(index) : nullptr;
}

}  // namespace

PanelGauge::PanelGauge() {
  // The weather word is constant initialised, so this reads 29.92 before the program starts.
  const int32_t setting = ((static_cast<int32_t>(gPressureWord) * 800) >> 16) + 2800;
  // With the pressure word at 15729, 15729 x 800 >> 16 is 192, which gives 2992.
  altimeterSetting = static_cast<int16_t>(setting / 100 * 100 + setting % 100);
  // The polygon reaches its corners through these pointers, so DrawArrowNeedle only has to rewrite
  // needleVertex. They point into this very object, which is why a gauge must not be copied member
  // by member.
  for (int i = 0; i < 3; ++i) needleVertexList_[i] = &needleVertex[i];
  needlePolygon.vertices = needleVertexList_;
  needlePolygon.vertexCount = 3;
  needlePolygon.colour = 0;
  UpdateGearKnob();
  // bufferCount is still 0 at this point, so this clears no buffer; Configure does so once the
  // count is known.
  Reset();
}

void PanelGauge::Reset() {
  for (int b = 0; b < std::clamp(bufferCount, 0, kMaxBuffers); ++b) {
    // -1 marks a buffer with nothing drawn yet. It differs from the switch states 0 and 1, and
    // DrawLever takes it as the start of a slide.
    for (auto& row : lastDrawn) row[b] = -1;
    bgRect[b] = RectI(0, 0, 0, 0);
    bgRect2[b] = RectI(0, 0, 0, 0);
    bgPos[b] = Point2I(0, 0);
    bgPos2[b] = Point2I(0, 0);
    bgSaved[b] = 0;
  }
  bufferIndex = 0;
}

void PanelGauge::Configure(int count, int alwaysRedrawValue) {
  // The per-buffer arrays have kMaxBuffers columns, and at least one buffer is needed for the
  // index to wrap within them.
  bufferCount = std::clamp(count, 1, kMaxBuffers);
  alwaysRedraw = alwaysRedrawValue;
  Reset();
}

void PanelGauge::SaveBackground(const RectI& image, RectI* out, const Point2I& at) {
  bgSaved[bufferIndex] = 1;
  // No pixels are copied, only coordinates: the panel bitmap itself is the clean background. Its
  // columns match screen columns, while its rows start at the panel's top, so screen row 300 with
  // the panel at 280 is bitmap row 20.
  const int top = at.y - PanelTop();
  *out = RectI(at.x, top, at.x + image.Right() - image.Left() + 1,
               top + image.Bottom() - image.Top() + 1);
}

void PanelGauge::DrawImage(GFXFont* images, int index, int x, int y) {
  NeedleRenderer::DrawImageAt(images, index, x, y);
}

void PanelGauge::InvalidateBuffers() {
  for (int b = 0; b < kMaxBuffers; ++b) {
    bgSaved[b] = 1;
    // Row 3 is compared with a constant 0 by DrawCdi and DrawAdfIndicator and with the setting by
    // DrawAltimeter, so a 1 there makes each buffer of those gauges differ and redraw.
    lastDrawn[3][b] = 1;
  }
}

void PanelGauge::StepBufferBack() {
  // Undoes one step for a method that hands over to another that steps again. With no buffers
  // configured the index stays 0.
  if (--bufferIndex < 0) bufferIndex = std::max(bufferCount, 1) - 1;
}

bool PanelGauge::Unchanged(const int32_t* values, const int* rows, int count) {
  if (alwaysRedraw) return false;
  // The step comes before the dirty test because the index has to follow the page flips even when
  // a redraw is forced. From here on bufferIndex names the buffer being drawn.
  if (++bufferIndex >= bufferCount) bufferIndex = 0;
  if (dirty) return false;
  for (int i = 0; i < count; ++i)
    if (lastDrawn[rows[i]][bufferIndex] != values[i]) return false;
  return true;
}

void PanelGauge::Restore(const RectI& rect, const Point2I& at) const {
  // Before the first save the rectangle is empty, so bgSaved holds the copy back.
  if (!alwaysRedraw && bgSaved[bufferIndex]) BlitPanel(rect, at);
}

void PanelGauge::DrawCover(int x, int y) { DrawImage(gPanelCoverImages, 19, x, y); }

// ---- Airspeed and vertical speed ----

void PanelGauge::DrawNeedleGauge(GFXFont* needles, int x, int y) {
  const int rows[] = {0};
  if (Unchanged(&value, rows, 1)) return;
  if (hidden) {
    DrawCover(x, y);
    forceRedraw = dirty = 0;
    return;
  }
  Restore(bgRect[bufferIndex], bgPos[bufferIndex]);
  DrawSavedNeedle(needles, x, y);
  forceRedraw = dirty = 0;
}

void PanelGauge::DrawSavedNeedle(GFXFont* needles, int x, int y) {
  const int b = bufferIndex;
  Point2I size, hot;
  NeedleRenderer::DrawNeedle(needles, x, y, &size, &hot, value);
  // A needle without width leaves the records alone, so the buffer keeps its old rectangle and
  // value.
  if (!alwaysRedraw && size.x > 0) {
    // The hot spot is the needle's pivot within its image; subtracting it gives the image's
    // top-left corner on the screen.
    bgPos[b].Set(x - hot.x, y - hot.y);
    SaveBackground(RectI(0, 0, size.x, size.y), &bgRect[b], bgPos[b]);
    lastDrawn[0][b] = value;
  }
}

// ---- Altimeter ----

void PanelGauge::DrawAltimeter(GFXFont* tenThousands, GFXFont* thousands, GFXFont* hundreds,
                               GFXBitmap* settingStrip, GFXBitmap* lowAltitudeStrip, int x, int y) {
  const int32_t values[] = {value, value2, value3, altimeterSetting};
  const int rows[] = {0, 1, 2, 3};
  if (Unchanged(values, rows, 4)) return;
  if (hidden) {
    DrawCover(x, y);
    dirty = 0;
    return;
  }
  // The whole dial face is renewed, 88 by 88 pixels, because three pointers and two windows
  // overlap on it. No rectangle per pointer is kept.
  BlitPanel(RectI(286, 37, 373, 124), Point2I(x - 43, y - 44));
  // A setting below the strip's first row or a negative pointer would read before the strips.
  const int o = std::clamp(altimeterSetting - 2810, 0, 304);
  if (settingStrip) {
    const RectI window(0, o + 1, 12, o + 15);
    const Point2I at(x + 25, y - 7);
    DrawBitmapRectOnSurface(Screen(), settingStrip, &window, &at, 0);
  }
  // The low-altitude window slides one column for every two steps of value and stops at 18: value
  // 10 shows columns 5 .. 22.
  const int s = std::clamp(value / 2, 0, 18);
  if (lowAltitudeStrip) {
    const RectI window(s, 0, 17 + s, 10);
    const Point2I at(x - 8, y + 13);
    DrawBitmapRectOnSurface(Screen(), lowAltitudeStrip, &window, &at, 0);
  }
  Point2I size, hot;
  // The pointers go on after the strips and in this order, so the hundreds pointer lies on top.
  NeedleRenderer::DrawNeedle(tenThousands, x, y, &size, &hot, value);
  NeedleRenderer::DrawNeedle(thousands, x, y, &size, &hot, value2);
  NeedleRenderer::DrawNeedle(hundreds, x, y, &size, &hot, value3);
  if (!alwaysRedraw) {
    for (int i = 0; i < 4; ++i) lastDrawn[i][bufferIndex] = values[i];
    bgSaved[bufferIndex] = 1;
  }
  dirty = 0;
}

// ---- Turn coordinator ----

void PanelGauge::DrawTurnCoordinator(GFXFont* images, int x, int y, int drawSymbol) {
  const int32_t values[] = {value, value2};
  const int rows[] = {0, 1};
  if (Unchanged(values, rows, 2)) return;
  if (hidden) {
    DrawCover(x, y);
    forceRedraw = dirty = 0;
    return;
  }
  const int b = bufferIndex;
  const int last0 = lastDrawn[0][b], last1 = lastDrawn[1][b];
  // Unforced, symbol and ball move one image per draw from what this buffer last showed. The step
  // is written back into value and value2, so the caller has to set the targets again for the
  // movement to go on.
  if (!forceRedraw && drawSymbol) {
    auto walk = [&](int first, int last, int other) {
      if (value >= first && value <= last) {
        if (last0 < value)
          value = last0 + 1;
        else if (last0 > value)
          value = last0 - 1;
      } else {
        value = other;
      }
    };
    // Images 1 .. 13 and 14 .. 25 are separate runs. Within a run the symbol walks, from 5 towards
    // 9 by way of 6; a target outside it jumps to the start of the other run, so 5 with target 20
    // gives 14.
    if (last0 >= 1 && last0 <= 13)
      walk(1, 13, 14);
    else if (last0 >= 14 && last0 <= 25)
      walk(14, 25, 1);
    if (last1 < value2)
      value2 = static_cast<int16_t>(last1 + 1);
    else if (last1 > value2)
      value2 = static_cast<int16_t>(last1 - 1);
  }
  // After a reset the last ball index is -1, so the first step can give 0, which this raises to 2.
  value2 = static_cast<int16_t>(std::clamp<int>(value2, 2, 53));
  if (!alwaysRedraw && bgSaved[b]) {
    // Both old images are wiped before either new one is drawn; otherwise the second wipe could
    // cut into a fresh image.
    if (drawSymbol) BlitPanel(bgRect[b], bgPos[b]);
    BlitPanel(bgRect2[b], bgPos2[b]);
  }
  const int dx = value2, dy = BallDrop(value2);
  // Each image by its bottom-left corner, as the text draw places a glyph.
  auto drawAt = [&](int index, int left, int bottom) {
    if (!Glyph(images, index)) return;
    const char text[2] = {static_cast<char>(index), 0};
    const Point2I at(left, bottom);
    DrawTextOnSurface(Screen(), images, &at, text);
  };
  // The ball moves one pixel per index: 27 puts its left edge at x - 5 with no vertical offset.
  drawAt(51, x - 32 + dx, y + 24 + dy);
  if (value2 < 20) drawAt(52, x - 30, y + 25);
  if (value2 > 40) drawAt(53, x + 21, y + 25);
  Point2I marks;
  if (NeedleRenderer::GetHotSpot(images, 50, &marks)) drawAt(50, x - 8 - marks.x, y + 23 + marks.y);
  const int symbol = value & 0xFF;
  Point2I hot;
  GFXBitmap* symbolImage = drawSymbol ? Glyph(images, symbol) : nullptr;
  if (symbolImage) {
    NeedleRenderer::GetHotSpot(images, symbol, &hot);
    DrawImage(images, symbol, x, y);
  }
  if (!alwaysRedraw) {
    if (symbolImage) {
      bgPos[b].Set(x - hot.x, y - hot.y);
      SaveBackground(RectI(0, 0, symbolImage->width, symbolImage->height), &bgRect[b], bgPos[b]);
    }
    // The ball was drawn from its bottom edge at y + 24, but the saved rectangle starts at its
    // top, 12 rows higher.
    bgPos2[b].Set(x - 32 + dx, y + 12 + dy);
    SaveBackground(RectI(0, 0, 11, 12), &bgRect2[b], bgPos2[b]);
    lastDrawn[0][b] = value;
    lastDrawn[1][b] = value2;
  }
  forceRedraw = dirty = 0;
}

// ---- Course-deviation indicator ----

void PanelGauge::DrawCdi(GFXFont* images, int x, int y) {
  const int32_t values[] = {cardHeading, glideslopeDeflection, cdiDeflection,
                            0,           signalValid,          toFromFlag};
  const int rows[] = {0, 1, 2, 3, 4, 5};
  if (Unchanged(values, rows, 6)) return;
  // An out-of-range flag becomes 0, and row 5 later stores this corrected flag instead of the copy
  // taken in values.
  if (toFromFlag < 0 || toFromFlag > 2) toFromFlag = 0;
  const int gs = std::abs(glideslopeDeflection);
  // The horizontal bar shortens as it leaves the centre: half-length 24 up to a deflection of 16,
  // 20 at 20, and never below 15.
  const int g = gs <= 16 ? 24 : std::max(15, 24 - (gs - 16));
  const int c = std::abs(cdiDeflection) == 20 ? 23 : 24;
  const int b = bufferIndex;
  Restore(bgRect[b], bgPos[b]);
  if (adfNavToggle == 1) {
    // This part goes back to its own place, so the target is the source shifted down by the
    // panel's top. The coordinates are fixed and do not follow x and y.
    BlitPanel(RectI(394, 156, 482, 244), Point2I(394, PanelTop() + 156));
    DrawImage(images, 149, x, y);
  }
  // The card turns against the heading: 90 gives 270.
  NeedleRenderer::DrawCard(images, x, y, 360 - cardHeading);
  if (toFromFlag == 1) DrawImage(images, 152, x + 15, y - 11);
  if (toFromFlag == 2) DrawImage(images, 153, x + 15, y + 6);
  if (!signalValid) DrawImage(images, 154, x + 3, y - 19);
  if (!glideslopeValid) DrawImage(images, 155, x - 19, y - 11);
  const Point2I top(x + cdiDeflection, y - c), bottom(x + cdiDeflection, y + c);
  DrawLineOnSurface(Screen(), &top, &bottom, 39);
  const Point2I left(x - g, y + glideslopeDeflection), right(x + g, y + glideslopeDeflection);
  DrawLineOnSurface(Screen(), &left, &right, 39);
  const Point2I left2(left.x, left.y + 1), right2(right.x, right.y + 1);
  // A second line one row lower, in the colour the engine gauges use for shadows, gives the bar
  // depth.
  DrawLineOnSurface(Screen(), &left2, &right2, 73);
  DrawImage(images, 150, x - 5, y - 30);
  DrawImage(images, 151, x - 4, y + 25);
  if (!alwaysRedraw) {
    Point2I hot;
    if (GFXBitmap* card =
            NeedleRenderer::GetHotSpot(images, 1, &hot) ? images->GetBitmap(1) : nullptr) {
      bgPos[b].Set(x - hot.x, y - hot.y);
      SaveBackground(RectI(0, 0, card->width, card->height), &bgRect[b], bgPos[b]);
    }
    for (int i = 0; i < 6; ++i) lastDrawn[i][b] = i == 5 ? toFromFlag : values[i];
  }
  dirty = 0;
}

// ---- ADF indicator ----

void PanelGauge::DrawAdfIndicator(GFXFont* images, int x, int y) {
  const int32_t values[] = {cardHeading, needle1, 0};
  const int rows[] = {0, 1, 3};
  if (Unchanged(values, rows, 3)) return;
  const int b = bufferIndex;
  Point2I hot;
  GFXBitmap* cap = Glyph(images, 156);
  if (cap) NeedleRenderer::GetHotSpot(images, 156, &hot);
  if (!alwaysRedraw && bgSaved[b] && cap) {
    // InvalidateBuffers can set bgSaved without any rectangle on record, so the rectangle is
    // worked out again from image 156 before it is wiped.
    bgPos[b].Set(x - hot.x, y - hot.y);
    SaveBackground(RectI(0, 0, cap->width, cap->height), &bgRect[b], bgPos[b]);
    BlitPanel(bgRect[b], bgPos[b]);
  }
  NeedleRenderer::DrawCard(images, x, y, 360 - cardHeading);
  DrawArrowNeedle(x, y, 28, 62, needle1);
  DrawImage(images, 156, x, y);
  if (!alwaysRedraw) {
    if (cap) {
      bgPos[b].Set(x - hot.x, y - hot.y);
      SaveBackground(RectI(0, 0, cap->width, cap->height), &bgRect[b], bgPos[b]);
    }
    lastDrawn[0][b] = cardHeading;
    lastDrawn[1][b] = needle1;
    lastDrawn[3][b] = 0;
  }
  dirty = 0;
}

void PanelGauge::DrawArrowNeedle(int x, int y, int length, int colour, int angle) {
  // A dial angle runs clockwise from the top, the sine and cosine anticlockwise from the right. 0
  // becomes 450 and then 90, straight up; 90 becomes 360, to the right.
  int a = 450 - angle;
  if (a > 360) a -= 360;
  auto offset = [](double r, double degrees) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return Point2I(RoundHalfTowardZero(r * std::cos(radians)),
                   RoundHalfTowardZero(r * std::sin(radians)));
  };
  auto moved = [](Point2I from, Point2I by) { return Point2I(from.x + by.x, from.y - by.y); };
  const Point2I centre(x, y);
  const Point2I tip = moved(centre, offset(length, a));
  GFXSurface* screen = Screen();
  GaugeVertex from(centre.x, centre.y), to(tip.x, tip.y);
  DrawVertexLineOnSurface(screen, &from, &to, static_cast<u32>(colour), 1, 255);
  // The head's back corners lie 9.7 pixels behind the tip, 15 degrees to either side of the shaft,
  // which makes it about 5 pixels wide.
  const Point2I p1 = moved(tip, offset(9.7, a + 195)), p2 = moved(tip, offset(9.7, a + 165));
  needleVertex[0] = GaugeVertex(tip.x, tip.y);
  needleVertex[1] = GaugeVertex(p1.x, p1.y);
  needleVertex[2] = GaugeVertex(p2.x, p2.y);
  needlePolygon.flags = 0;
  DrawPolygonOnSurface(screen, &needlePolygon, static_cast<u32>(colour));
  DrawLineOnSurface(screen, &tip, &p1, static_cast<u32>(colour));
  DrawLineOnSurface(screen, &p1, &p2, static_cast<u32>(colour));
  DrawLineOnSurface(screen, &p2, &tip, static_cast<u32>(colour));
  const Point2I tail = moved(centre, offset(length, a + 180));
  DrawLineOnSurface(screen, &centre, &tail, static_cast<u32>(colour));
}

// ---- Magnetic compass ----

void PanelGauge::DrawMagneticCompass(GFXBitmap* strip, GFXBitmap* frame, int frameX, int frameY,
                                     int stripX, int stripY) {
  if (cardHeading < 1 || cardHeading > 360) cardHeading = 1;
  // One column covers 1.67 degrees, 216 columns the full circle. Heading 180 gives 108 and shows
  // columns 107 .. 141; heading 360 gives 0, which wraps to 216.
  int t = static_cast<int>((360.0f - cardHeading) / 1.6666666f + 0.5f);
  // The strip repeats every 216 columns, so north reads the same from either side.
  if (t < 1) t += 216;
  if (strip) {
    const RectI window(t - 1, 0, t + 33, 10);
    const Point2I at(stripX, stripY);
    DrawBitmapRectOnSurface(Screen(), strip, &window, &at, 0);
  }
  // The frame goes on last so that it covers the edges of the strip.
  if (frame) {
    const Point2I at(frameX, frameY);
    DrawBitmapOnSurface(Screen(), frame, &at, 0);
  }
}
