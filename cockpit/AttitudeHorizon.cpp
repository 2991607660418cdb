/*
 * Draws the attitude indicator. PanelGauge::DrawAttitude turns the layout's pitch and bank into
 * degrees, narrows the screen's clip rectangle to the instrument opening and calls
 * AttitudeHorizon::Draw, which fills the sky and then the moved ground through one shared
 * four-corner polygon. The ladder and ring images go on top, the panel bitmap is blitted over the
 * edges, and the old clip rectangle is put back last.
 */
#include "cockpit/AttitudeHorizon.h"

#include <algorithm>
#include <cmath>

#include "aircraft/Aircraft.h"
#include "cockpit/NeedleRenderer.h"
#include "cockpit/Panel172R.h"
#include "cockpit/PanelController.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"

AttitudeHorizon gAttitudeHorizon;

AttitudeHorizon::AttitudeHorizon() {
  // The polygon keeps pointers into this object's own vertex array, so Draw only has to rewrite
  // vertex[] between the sky and the ground.
  for (int i = 0; i < 4; ++i) vertexList_[i] = &vertex[i];
  polygon.vertices = vertexList_;
  polygon.vertexCount = 4;
}

void AttitudeHorizon::Draw(int pitch, int bank, int left, int top, int height, int width, int sky,
                           int ground, int, int) {
  GFXSurface* screen = GetDisplaySurface(0);
  vertex[0] = GaugeVertex(left, top + height);
  vertex[1] = GaugeVertex(left, top);
  vertex[2] = GaugeVertex(left + width, top);
  vertex[3] = GaugeVertex(left + width, top + height);
  polygon.flags = 0;
  DrawPolygonOnSurface(screen, &polygon, static_cast<u32>(sky));
  Point2I o;
  NeedleRenderer::PolarOffset(pitch, bank, &o);
  // The sky is already drawn, so this moves only the ground. Past 90 degrees either way the shift
  // is reversed, which pairs with the negated pitch DrawAttitude passes for the same banks.
  if (bank > 90 || bank < -90)
    left -= o.x, top += o.y;
  else
    left += o.x, top -= o.y;
  const float r = static_cast<float>(bank) * 0.017453292f;
  if (!haveCorners_) {
    const int w = width, h = height;
    const int corners[4][2] = {{-w, 0}, {w, 0}, {w, h}, {-w, h}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &corners_[0][0]);
    haveCorners_ = true;
  }
  const float c = std::cos(r), s = std::sin(r);
  for (int i = 0; i < 4; ++i) {
    const float cx = static_cast<float>(corners_[i][0]), cy = static_cast<float>(corners_[i][1]);
    // With a 100 by 100 size and bank 90, corner (100, 0) turns to (0, 100), so the horizon edge
    // stands upright through the shifted centre.
    vertex[i] = GaugeVertex(static_cast<int>(cx * c - cy * s) + left + width / 2,
                            static_cast<int>(cx * s + cy * c) + top + height / 2);
  }
  DrawPolygonOnSurface(screen, &polygon, static_cast<u32>(ground));
}

void PanelGauge::DrawAttitude(GFXFont* ladder, GFXFont* ring, const AttitudeLayout& layout) {
  const int32_t values[] = {layout.pitch, layout.bank};
  if (!alwaysRedraw) {
    if (++bufferIndex >= bufferCount) bufferIndex = 0;
    if (!dirty && lastDrawn[6][bufferIndex] == values[0] && lastDrawn[7][bufferIndex] == values[1])
      return;
  }
  const int cx = layout.centreX, cy = layout.centreY + gPanelBaseY;
  if (hidden) {
    DrawImage(gPanelCoverImages, 19, cx, cy);
    dirty = 0;
    return;
  }
  lastDrawn[6][bufferIndex] = values[0];
  lastDrawn[7][bufferIndex] = values[1];
  // 182 units make a degree: 1820 gives 10, while 9100 gives 50 and is held at 35.
  int p = std::clamp(static_cast<int16_t>(layout.pitch) / 182, -35, 35);
  // A bank of 200 becomes -160 and counts as inverted; 270 becomes -90 and does not.
  const int b = layout.bank > 180 ? layout.bank - 360 : layout.bank;
  const bool inverted = b > 90 || b < -90;
  if (inverted) p = -p;
  Aircraft* aircraft = GetAircraft();
  const int panelTop = aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop;
  GFXSurface* screen = GetDisplaySurface(0);
  if (!screen) return;
  // Kept as a copy because SetClipRect replaces the surface's rectangle; without the narrower
  // window the double-width ground would spill over the panel.
  const RectI saved = *screen->GetClipRectPtr();
  const RectI window(layout.clipLeft, layout.clipTop + panelTop, layout.clipRight,
                     layout.clipBottom + panelTop);
  screen->SetClipRect(&window);
  gAttitudeHorizon.Draw(p, b, cx - layout.size / 2, cy - layout.size / 2, layout.size, layout.size,
                        layout.skyColour, layout.groundColour);
  Point2I o;
  NeedleRenderer::PolarOffset(p, layout.bank, &o);
  if (inverted) o.x = -o.x, o.y = -o.y;
  NeedleRenderer::DrawNeedle(ladder, cx + o.x, cy - o.y, nullptr, nullptr, layout.bank);
  NeedleRenderer::DrawNeedle(ring, cx, cy, nullptr, nullptr, layout.bank);
  // The panel bitmap's opaque pixels round the opening cover the edges of what was drawn.
  if (GFXBitmap* panel = aircraft ? aircraft->GetPanelBitmap() : nullptr) {
    // The source ends one past the clip edges, so clipRight 199 gives 200. It is in panel rows;
    // panelTop is added only to the screen position.
    RectI source(layout.clipLeft, layout.clipTop, layout.clipRight + 1, layout.clipBottom + 1);
    Point2I at(layout.clipLeft, layout.clipTop + panelTop);
    if (ClipPanelRect(&source, &at, panel->width, panel->height))
      aircraft->BlitPanelPart(screen, source, at, 0);
  }
  screen->SetClipRect(&saved);
  dirty = 0;
}
