/*
 * Draws the heading card with its bug and overlay, and repairs the panel under it first. Draw
 * steps to the next back buffer and returns early if that buffer already shows the same angle and
 * bug. Otherwise it blits the panel bitmap over the rectangle noted at that buffer's last draw,
 * draws card, bug and overlay in that order, and notes the rectangle and values again. Only
 * positions are kept per buffer, no pixels.
 */
#include "cockpit/CardGauge.h"

#include <algorithm>

#include "aircraft/Aircraft.h"
#include "cockpit/NeedleRenderer.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXSurface.h"

CardGauge gHeadingCard;

namespace {

constexpr int kBugRadius = 36;
constexpr int kBugColour = 20;
constexpr int kOverlayImage = 145;
constexpr int kCoverImage = 19;
// The saved rectangle reaches this far beyond the card on every side, over the bug.
constexpr int kBugMargin = 3;

}  // namespace

CardGauge::CardGauge() {
  for (int i = 0; i < 3; ++i) vertexList_[i] = &needleVertex[i];
  needlePolygon.vertices = vertexList_;
  needlePolygon.vertexCount = 3;
  needlePolygon.colour = 0;
  Reset();
}

// While bufferCount is still 0, as in the constructor, the loop does nothing. The -1 lies outside
// the 1 to 360 that Draw records for the angle, so a reset buffer does not pass for up to date.
void CardGauge::Reset() {
  for (int b = 0; b < std::clamp(bufferCount, 0, kMaxBuffers); ++b) {
    lastDrawn[0][b] = lastDrawn[1][b] = -1;
    bgRect[b] = RectI(0, 0, 0, 0);
    bgPos[b] = points2[b] = points3[b] = Point2I(0, 0);
    bgSaved[b] = 0;
  }
  bufferIndex = 0;
}

void CardGauge::Configure(int count, int alwaysRedrawValue) {
  bufferCount = std::clamp(count, 1, kMaxBuffers);
  alwaysRedraw = alwaysRedrawValue;
  // Has to follow the new count, which decides how many buffers are cleared.
  Reset();
}

void CardGauge::DrawImage(GFXFont* images, int index, int x, int y) {
  NeedleRenderer::DrawImageAt(images, index, x, y);
}

void CardGauge::SaveBackground(const RectI& image, RectI* out, const Point2I& at) {
  bgSaved[bufferIndex] = 1;
  const Aircraft* aircraft = GetAircraft();
  // The position comes in screen rows but the panel bitmap is read in its own: at.y 300 with the
  // panel top at 200 gives row 100.
  const int top = at.y - (aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop);
  *out = RectI(at.x, top, at.x + image.Right() - image.Left() + 1,
               top + image.Bottom() - image.Top() + 1);
}

void CardGauge::PolarPoint(Point2I* out, int angle, double radius) {
  NeedleRenderer::PolarOffset(radius, angle, out);
}

// The leading :: picks the free function; without it this method would call itself.
int CardGauge::RoundHalfTowardZero(double value) { return ::RoundHalfTowardZero(value); }

void CardGauge::Draw(GFXFont* images, int x, int y) {
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (!dirty && lastDrawn[0][bufferIndex] == displayAngle &&
        lastDrawn[1][bufferIndex] == headingBug)
      return;
  }
  if (hidden) {
    DrawImage(gPanelCoverImages, kCoverImage, x, y);
    dirty = 0;
    return;
  }
  // Out-of-range angles are not wrapped: 0, 361 and 500 all become 1.
  if (displayAngle < 1 || displayAngle > 360) displayAngle = 1;
  const int b = bufferIndex;
  Aircraft* aircraft = GetAircraft();
  GFXSurface* screen = GetDisplaySurface(0);
  if (!alwaysRedraw && bgSaved[b] && aircraft && aircraft->GetPanelBitmap()) {
    // ClipPanelRect takes both by pointer, so it gets copies and the kept rectangle and position
    // stay whole.
    RectI source = bgRect[b];
    Point2I at = bgPos[b];
    GFXBitmap* panel = aircraft->GetPanelBitmap();
    if (ClipPanelRect(&source, &at, panel->width, panel->height))
      aircraft->BlitPanelPart(screen, source, at, 0);
  }
  NeedleRenderer::DrawCard(images, x, y, displayAngle);
  DrawHeadingBug(x, y, kBugRadius, kBugColour);
  DrawImage(images, kOverlayImage, x, y);
  Point2I hot;
  // Without a hot spot for image 1 nothing is noted, and this buffer's earlier rectangle and
  // values stay in force.
  if (!alwaysRedraw && NeedleRenderer::GetHotSpot(images, 1, &hot)) {
    GFXBitmap* card = images->GetBitmap(1);
    bgPos[b].Set(x - (hot.x + kBugMargin), y - (hot.y + kBugMargin));
    SaveBackground(RectI(0, 0, card->width + 2 * kBugMargin, card->height + 2 * kBugMargin),
                   &bgRect[b], bgPos[b]);
    lastDrawn[0][b] = displayAngle;
    lastDrawn[1][b] = headingBug;
  }
  dirty = 0;
}

void CardGauge::DrawHeadingBug(int x, int y, int radius, int colour) {
  // With cardHeading 90 and the bug at 120 this is 390, the same direction as 30. Adding 360 keeps
  // the angle from going negative while both headings are within 0 to 360.
  const int a = 360 - cardHeading + headingBug;
  Point2I t, b1, b2;
  PolarPoint(&t, a, radius);
  // The base corners lie 7 pixels from the tip, 28 degrees either side of the outward direction,
  // so the tip points at the card's centre and the base is about 6 pixels further out.
  PolarPoint(&b1, a - 28, 7);
  PolarPoint(&b2, a + 28, 7);
  const Point2I tip(x + t.x, y - t.y);
  const Point2I p1(tip.x + b1.x, tip.y - b1.y), p2(tip.x + b2.x, tip.y - b2.y);
  needleVertex[0] = GaugeVertex(tip.x, tip.y);
  needleVertex[1] = GaugeVertex(p1.x, p1.y);
  needleVertex[2] = GaugeVertex(p2.x, p2.y);
  GFXSurface* screen = GetDisplaySurface(0);
  needlePolygon.flags = 0;
  const u32 c = static_cast<u32>(colour);
  DrawPolygonOnSurface(screen, &needlePolygon, c);
  DrawVertexLineOnSurface(screen, &needleVertex[0], &needleVertex[1], c, 1, 255);
  DrawVertexLineOnSurface(screen, &needleVertex[1], &needleVertex[2], c, 1, 255);
  DrawVertexLineOnSurface(screen, &needleVertex[2], &needleVertex[0], c, 1, 255);
}
