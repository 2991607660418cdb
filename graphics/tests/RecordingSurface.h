// A surface whose draw table records every polygon it is handed (with copies of the vertices,
// texture coordinates and shading records the request points at), and a material whose every
// field the test sets. For the tests of polygon submission and of the 3D drawing above it.
#pragma once

#include <vector>

#include "graphics/GFXSurface.h"
#include "graphics/MaterialView.h"

namespace gfxtest {

struct RecordedPolygon {
  i32 vertexCount = 0;
  u32 flags = 0;
  u32 colour = 0;
  GFXBitmap* texture = nullptr;
  i32 subpixelBits = 0;
  bool rectClip = false;  // the surface's rectangle clipping while it was drawn
  std::vector<GFXPolyVertex> vertices;
  std::vector<GFXPolyVertex*> vertexPointers;
  std::vector<GFXPolyTexCoord> texCoords;
  std::vector<GFXPolyShade> shades;  // as many as vertices, when the request has shades
};

class RecordingSurface : public GFXSurface {
 public:
  explicit RecordingSurface(i32 w = 640, i32 h = 480) {
    width = w;
    height = h;
    clipRect.Set(0, 0, w - 1, h - 1);
    kind = KindMemory;
  }
  void SetPalette(GFXPalette* p, i32, i32, u8) override { palette = p; }
  void SetPaletteDeferred(GFXPalette* p, i32, i32, u8) override { palette = p; }
  void Lock() override { ++locks; }
  void Unlock() override {}
  void GetDC() override {}
  void ReleaseDC() override {}
  const GFXDrawTable* GetDrawTable() const override { return &Table(); }
  void Flip() override {}
  void Blit(GFXSurface*, const RectI*, const Point2I*) override {}

  std::vector<RecordedPolygon> polygons;
  std::vector<std::pair<Point2I, Point2I>> lines;
  int locks = 0;

 private:
  static void Record(GFXSurface* surface, GFXPolygon* p) {
    auto* self = static_cast<RecordingSurface*>(surface);
    RecordedPolygon r;
    r.vertexCount = p->vertexCount;
    r.flags = p->flags;
    r.colour = p->colour;
    r.texture = p->texture;
    r.subpixelBits = p->subpixelBits;
    r.rectClip = surface->TestFlags(GFXSurface::RectClip) != 0;
    for (i32 i = 0; i < p->vertexCount; ++i) {
      r.vertices.push_back(*p->vertices[i]);
      r.vertexPointers.push_back(p->vertices[i]);
      if (p->texCoords && (p->flags & PolyTextured)) r.texCoords.push_back(*p->texCoords[i]);
      if (p->shades) r.shades.push_back(*p->shades[i]);
    }
    self->polygons.push_back(std::move(r));
  }
  static void Line(GFXSurface* surface, const Point2I* a, const Point2I* b, u32) {
    static_cast<RecordingSurface*>(surface)->lines.emplace_back(*a, *b);
  }
  static const GFXDrawTable& Table() {
    static const GFXDrawTable table = [] {
      GFXDrawTable t{};
      t.DrawPolygon = &Record;
      t.DrawLine = &Line;
      return t;
    }();
    return table;
  }
};

class TestMaterial : public MaterialView {
 public:
  u32 GetMaterialFlags() const override { return flags; }
  u32 GetRenderOptions() const override { return options; }
  f32 GetMaterialValue() const override { return value; }
  u32 GetColourIndex() const override { return colourIndex; }
  void GetColour(u8* r, u8* g, u8* b) const override {
    *r = rgb[0];
    *g = rgb[1];
    *b = rgb[2];
  }
  GFXBitmap* GetTexture() override { return texture; }

  u32 flags = 0;
  u32 options = 0;
  f32 value = 1.0f;
  u32 colourIndex = 0;
  u8 rgb[3] = {0, 0, 0};
  GFXBitmap* texture = nullptr;
};

}  // namespace gfxtest
