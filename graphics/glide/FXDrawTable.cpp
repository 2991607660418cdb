// The Glide surface's draw table: points, lines and rectangles as Glide primitives in one
// constant colour, polygons as triangle fans coloured by their shades or the palette and
// textured from the cache, bitmaps and text through the frame buffer, and the light sprites
// queued during the frame.
#include <algorithm>
#include <cstring>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/raster/RectClip.h"
#include "graphics/raster/SoftDraw.h"

// Table entries turn the generic surface pointer into the Glide surface, drop calls with missing
// arguments, and pass the work to FXSurface methods. Geometry is clipped or clamped, turned into
// Glide vertices and drawn after its constant colour and combine mode are set, so each draw
// overwrites state left by the one before. Bitmaps and text instead lock the frame buffer, blit,
// and unlock it, with the surface palette swapped around the lock when the image brings its own.
// Lights are only stored when queued and appear when DrawQueuedLights runs.
GFXBitmap* gGlidePointTexture = nullptr;

void SetGlidePointTexture(GFXBitmap* bitmap) { gGlidePointTexture = bitmap; }

namespace {

// This bit marks a colour that carries its own RGB in the low 24 bits. Without it the low byte is
// a palette index: 0x80FF0000 resolves to 0xFF0000, while 5 resolves to palette entry 5.
constexpr u32 kDirectColour = 0x80000000u;
constexpr int kWriteOnly = 1;
constexpr int kAnyWriteMode = 0xFF;
// Translucent polygons whose shades carry no opacity of their own: about the software
// rasteriser's first translucency level.
constexpr f32 kDefaultTranslucentAlpha = 128.0f;

f32 ByteOf(f32 v) { return std::clamp(v, 0.0f, 255.0f); }
// The factor is 255/65536, so a 16.16 intensity of 0x10000 becomes 255 and 0x8000 becomes 127.5.
// Unlike ByteOf, it does not clamp.
f32 ChannelOf(i32 intensity) { return static_cast<f32>(intensity) * 0.0038909912109375f; }

void Snap(GlideVertex& v) {
  f32 xy[2] = {v.x, v.y};
  SnapToSubpixel(xy);
  v.x = xy[0];
  v.y = xy[1];
}

// ---- Entries ----

FXSurface* Fx(GFXSurface* s) { return FXSurface::From(s); }

void FxClear(GFXSurface* s, u32 colour) {
  FXSurface* fx = Fx(s);
  if (!fx) return;
  // Only the low byte is kept, so the clear colour is a palette index even if the direct bit is
  // set. With no palette the buffer clears to black.
  const u32 rgb = fx->GetPaletteObject() ? fx->ResolveColour(colour & 0xFF) : 0u;
  gGlideApi.grBufferClear(rgb, 0, 0xFFFF);
}

void FxDrawVertexPoint(GFXSurface* s, const GFXPolyVertex* v, u32 colour) {
  if (FXSurface* fx = Fx(s); fx && v) fx->DrawPointHw(*v, colour, false, 255);
}

void FxDrawPoint(GFXSurface* s, const Point2I* p, u32 colour) {
  if (!p) return;
  // Plain 2D points carry no depth, so they get a z and w of 1.
  const GFXPolyVertex v(p->x, p->y, 1, 1.0f);
  FxDrawVertexPoint(s, &v, colour);
}

void FxDrawLine(GFXSurface* s, const Point2I* a, const Point2I* b, u32 colour) {
  FXSurface* fx = Fx(s);
  if (!fx || !a || !b) return;
  fx->DrawLineHw(GFXPolyVertex(a->x, a->y, 1, 1.0f), GFXPolyVertex(b->x, b->y, 1, 1.0f), colour,
                 false, 0);
}

void FxDrawVertexLine(GFXSurface* s, const GFXPolyVertex* a, const GFXPolyVertex* b, u32 colour,
                      u8 antiAlias, u8 alpha) {
  if (FXSurface* fx = Fx(s); fx && a && b) fx->DrawLineHw(*a, *b, colour, antiAlias != 0, alpha);
}

// Only small ellipses are drawn, as a box with cut corners.
void FxDrawEllipse(GFXSurface* s, const RectI* r, u32 colour) {
  // Width decides: right minus left of 8 is still drawn, 9 is not.
  if (!r || r->Right() - r->Left() > 8) return;
  const i32 l = r->Left(), t = r->Top(), rt = r->Right(), b = r->Bottom();
  // For a rectangle from (0,0) to (8,8) the sides run (8,0)-(2,0), (9,1)-(9,7), (2,8)-(8,8) and
  // (1,1)-(1,7), so no two of them share a corner pixel.
  const i32 lines[4][4] = {{rt, t, l + 2, t},
                           {rt + 1, t + 1, rt + 1, b - 1},
                           {l + 2, b, rt, b},
                           {l + 1, t + 1, l + 1, b - 1}};
  for (const auto& line : lines) {
    const GFXPolyVertex from(line[0], line[1], 1, 1.0f), to(line[2], line[3], 1, 1.0f);
    FxDrawVertexLine(s, &from, &to, colour, 0, 0);
  }
}

// No caller fills an ellipse on this surface; it draws nothing rather than a stray point.
void FxFillEllipse(GFXSurface*, const RectI*, u32) {}

void FxDrawRect(GFXSurface* s, const RectI* r, u32 colour) {
  FXSurface* fx = Fx(s);
  if (!fx || !r) return;
  fx->DrawRectOutline(GFXPolyVertex(r->Left(), r->Top(), 1, 1.0f),
                      GFXPolyVertex(r->Right(), r->Bottom(), 1, 1.0f), colour, false, 255);
}

void FxFillRect(GFXSurface* s, const RectI* r, u32 colour) {
  FXSurface* fx = Fx(s);
  if (!fx || !r) return;
  fx->FillQuad(GFXPolyVertex(r->Left(), r->Top(), 1, 1.0f),
               GFXPolyVertex(r->Right(), r->Bottom(), 1, 1.0f), colour, false, 255);
}

void FxDrawBitmapRect(GFXSurface* s, GFXBitmap* bitmap, const RectI* source, const Point2I* at,
                      u32 flags) {
  FXSurface* fx = Fx(s);
  if (!fx || !bitmap || !source || !at) return;
  fx->DrawBitmapRectLfb(bitmap, *source, *at, flags);
}

void FxDrawBitmap(GFXSurface* s, GFXBitmap* bitmap, const Point2I* at, u32 flags) {
  if (!bitmap) return;
  // Rectangles are inclusive, so a 64 by 64 bitmap is 0 to 63 each way. The height can be
  // negative, and abs turns it into a row count.
  const RectI whole(0, 0, bitmap->width - 1, std::abs(bitmap->height) - 1);
  FxDrawBitmapRect(s, bitmap, &whole, at, flags);
}

// Stretching draws nothing here, but the table slot still holds a function that can be called.
void FxStretchBitmap(GFXSurface*, GFXBitmap*, const Point2I*, const Point2I*, u32) {}
void FxNothing(GFXSurface*) {}

void FxDrawPolygon(GFXSurface* s, GFXPolygon* polygon) {
  if (FXSurface* fx = Fx(s); fx && polygon) fx->DrawPolygonHw(*polygon);
}

i32 FxDrawText(GFXSurface* s, GFXFont* font, const Point2I* at, const char* text) {
  FXSurface* fx = Fx(s);
  if (!fx || !font || !at || !text) return 0;
  return fx->DrawTextLfb(font, *at, text);
}

i32 FxDrawTextInRect(GFXSurface* s, GFXFont* font, const RectI* rect, const char* text) {
  FXSurface* fx = Fx(s);
  if (!fx || !font || !rect || !text) return -1;
  // The font belongs to the caller, so its scale is put back after drawing. A change made while
  // the text is being placed lasts for this call only.
  const Point2I savedScale = font->scale;
  Point2I at;
  // This stays -1 if the text cannot be placed. Otherwise the result is the right edge that
  // DrawTextLfb returns.
  i32 result = -1;
  if (PlaceTextInRect(font, *rect, text, &at)) result = fx->DrawTextLfb(font, at, text);
  font->scale = savedScale;
  return result;
}

// Entries match the table's members by position, so their order must follow the declaration of
// GFXDrawTable. Four slots are null and must not be called through.
const GFXDrawTable kGlideDrawTable = {
    &FxClear,          &FxDrawPoint,   &FxDrawLine,   &FxDrawEllipse,    &FxFillEllipse,
    &FxDrawRect,       &FxFillRect,    &FxDrawBitmap, &FxDrawBitmapRect, &FxStretchBitmap,
    &FxNothing,        &FxDrawPolygon, &FxDrawText,   &FxDrawTextInRect, &FxDrawVertexPoint,
    &FxDrawVertexLine, nullptr,        nullptr,       nullptr,           nullptr,
    &FxNothing,        &FxNothing,
};

}  // namespace

void QueueGlideLight(GFXSurface* surface, const GFXPolyVertex& position, f32 size, u32 colour,
                     f32 intensity, u32 flags) {
  if (FXSurface* fx = Fx(surface))
    fx->QueueLight(&position, size, colour, intensity, static_cast<u8>(flags));
}

const GFXDrawTable* FXSurface::GetDrawTable() const { return &kGlideDrawTable; }

// The result is packed as 0x00RRGGBB with a zero top byte, which DrawPolygonHw relies on when it
// adds an alpha there. An indexed colour without a palette gives black.
u32 FXSurface::ResolveColour(u32 colour) const {
  if (colour & kDirectColour) return colour & 0x00FFFFFFu;
  if (!palette) return 0;
  const GFXPaletteEntry& e = palette->entries[colour & 0xFF];
  return (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
}

// One scaled w fills the depth and texture terms alike. Texture coordinates are left to the
// caller, as DrawLight does for its sprite.
GlideVertex FXSurface::MakeVertex(f32 x, f32 y, f32 w, u8 alpha) const {
  GlideVertex v;
  v.x = x;
  v.y = y;
  v.oow = v.ooz = w * gGlideWScale;
  v.tmu[0].oow = v.oow;
  v.a = alpha;
  Snap(v);
  return v;
}

// ---- Polygons ----

void FXSurface::SetVertexPositions(const GFXPolygon& polygon, i32 count) {
  // Subpixel polygons hold fixed-point coordinates: with 4 bits the scale is 1/16, so 168 becomes
  // 10.5. The clamp keeps the shift count valid for an int.
  const f32 s = (polygon.flags & PolySubpixel)
                    ? 1.0f / static_cast<f32>(1 << std::clamp(polygon.subpixelBits, 0, 16))
                    : 1.0f;
  for (i32 i = 0; i < count; ++i) {
    const GFXPolyVertex& p = *polygon.vertices[i];
    GlideVertex& v = vertexBuffer[i];
    // The half moves a whole coordinate from the pixel's corner to its centre.
    v.x = static_cast<f32>(p.x) * s + 0.5f;
    v.y = static_cast<f32>(p.y) * s + 0.5f;
    // A w of exactly 1 bypasses the scale and goes in as 1; other values are multiplied by
    // gGlideWScale.
    v.oow = p.w == 1.0f ? 1.0f : p.w * gGlideWScale;
    Snap(v);
  }
}

void FXSurface::SetVertexTexCoords(const GFXPolygon& polygon, i32 count,
                                   const GlideTexture* texture) {
  // The extents turn 0..1 coordinates into the texture's own units. With no texture record, 256 is
  // assumed.
  const f32 se = texture ? static_cast<f32>(texture->sExtent) : 256.0f;
  const f32 te = texture ? static_cast<f32>(texture->tExtent) : 256.0f;
  for (i32 i = 0; i < count; ++i) {
    const f32 q = polygon.vertices[i]->w * gGlideWScale;
    const GFXPolyTexCoord* uv = polygon.texCoords ? polygon.texCoords[i] : nullptr;
    GlideVertex& v = vertexBuffer[i];
    // Glide interpolates coordinates already multiplied by 1/w, so q goes into both of them and
    // into oow below. With an extent of 256, u of 0.5 and q of 0.25, sow is 32. A vertex without
    // coordinates gets zero.
    v.tmu[0].sow = uv ? se * uv->u * q : 0.0f;
    v.tmu[0].tow = uv ? te * uv->v * q : 0.0f;
    v.tmu[0].oow = q;
  }
}

// A polygon of more vertices than the vertex buffer holds goes as fans of at most 16 that
// share its first vertex.
void FXSurface::DrawPolygonHw(const GFXPolygon& polygon) {
  if (!polygon.vertices || polygon.vertexCount < 3) return;
  const u32 flags = polygon.flags;
  const bool textured = (flags & PolyTextured) != 0;
  // A texture that cannot be selected drops the whole polygon. A textured polygon with a null
  // texture carries on with the default extents.
  if (textured && polygon.texture && !SelectPolygonTexture(polygon.texture)) return;
  const GlideTexture* texture =
      textured && polygon.texture && polygon.texture->ownerLink
          ? reinterpret_cast<const GlideTexture*>(polygon.texture->ownerLink)
          : nullptr;
  const bool antiAlias = (flags & PolyHardware8000) != 0;
  if (textured) {
    // The order sets priority: PolyHardware4000 beats translucency, which beats antialiasing. A
    // polygon with the last two takes mode 7, though DrawFan is still told to antialias.
    SetCombineMode((flags & PolyHardware4000)  ? 9
                   : (flags & PolyTranslucent) ? 7
                   : antiAlias                 ? 6
                                               : 5);
    SetChromakeyEnable((flags & PolyTransparent) != 0);
  } else {
    // Chromakey is switched off explicitly, since an earlier textured polygon may have left it on.
    SetChromakeyEnable(false);
    SetConstantColor(ResolveColour(polygon.colour & 0xFF));
    // RGB wins over Gouraud. Antialiasing adds one to the base, so 14, 3 and 1 become 15, 4 and 2.
    const i32 mode = (flags & PolyRGB) ? 14 : (flags & PolyGouraud) ? 3 : 1;
    SetCombineMode(mode + (antiAlias ? 1 : 0));
    // This puts 0x40 in the top byte of the constant colour, which ResolveColour left at zero.
    if (flags & PolyTranslucent) SetConstantColor(constantColor | 0x40000000u);
  }
  const i32 n = polygon.vertexCount;
  // first is the next vertex after the shared one. With 20 vertices and room for 16, the first
  // piece takes 0 and 1 to 15, the second 0 and 15 to 19. That makes 14 + 4 = 18 triangles, the
  // same as one fan of 20.
  for (i32 first = 1; first + 1 < n;) {
    const i32 take = std::min(n - first, kVertexCapacity - 1);
    const GFXPolyVertex* picked[kVertexCapacity];
    const GFXPolyTexCoord* uvs[kVertexCapacity];
    GFXPolyShade* shades[kVertexCapacity];
    const auto pick = [&](i32 slot, i32 index) {
      picked[slot] = polygon.vertices[index];
      uvs[slot] = polygon.texCoords ? polygon.texCoords[index] : nullptr;
      shades[slot] = polygon.shades ? polygon.shades[index] : nullptr;
    };
    // Slot 0 holds the polygon's first vertex in each piece, which keeps the fans joined and gives
    // flat shading one colour throughout.
    pick(0, 0);
    for (i32 i = 0; i < take; ++i) pick(i + 1, first + i);
    // The copy keeps the flags and subpixel settings while its arrays point at the local ones
    // above, so it is valid only within this pass of the loop.
    GFXPolygon piece = polygon;
    piece.vertices = const_cast<GFXPolyVertex**>(picked);
    piece.texCoords = polygon.texCoords ? const_cast<GFXPolyTexCoord**>(uvs) : nullptr;
    piece.shades = polygon.shades ? shades : nullptr;
    piece.vertexCount = take + 1;
    SetVertexPositions(piece, piece.vertexCount);
    for (i32 i = 0; i < piece.vertexCount; ++i) {
      GlideVertex& v = vertexBuffer[i];
      const GFXPolyShade* own = piece.shades ? piece.shades[i] : nullptr;
      // Gouraud takes each vertex's own shade and flat shading takes the first vertex's. With
      // neither, or with no shade to read, the vertex is plain white.
      const GFXPolyShade* colourSource = (flags & PolyGouraud)                     ? own
                                         : (flags & PolyFlatShade) && piece.shades ? piece.shades[0]
                                                                                   : nullptr;
      if (colourSource) {
        v.r = ChannelOf(colourSource->red);
        v.g = ChannelOf(colourSource->green);
        v.b = ChannelOf(colourSource->blue);
        // Opacity comes from the vertex's own shade even when the colour comes from the first one.
        v.a = own ? ByteOf(own->alpha * 255.0f) : 255.0f;
      } else {
        v.r = v.g = v.b = v.a = 255.0f;
      }
      // A translucent polygon shows at its shade's opacity, or at the usual translucency
      // when the shade says fully opaque; never at alpha 0, which would hide it.
      if (flags & PolyTranslucent) {
        // A shade alpha of 0.25 gives 63.75, while 0 and 1 both end up as 128.
        const f32 alpha = own ? ByteOf(own->alpha * 255.0f) : 255.0f;
        v.a = alpha > 0.0f && alpha < 255.0f ? alpha : kDefaultTranslucentAlpha;
      }
    }
    if (textured) SetVertexTexCoords(piece, piece.vertexCount, texture);
    DrawFan(piece.vertexCount, TestFlags(RectClip) != 0, antiAlias);
    // Stepping by one less than was taken repeats the last vertex at the start of the next piece.
    // Stepping by the full count would leave out the triangle between the pieces.
    first += take - 1;
  }
}

// ---- Points, lines, rectangles ----

void FXSurface::DrawPointHw(const GFXPolyVertex& p, u32 colour, bool antiAlias, u8 alpha) {
  // The clip rectangle is inclusive, so a point on its right or bottom edge is drawn. A rejected
  // point leaves the colour and combine mode untouched.
  if (p.x < clipRect.Left() || p.x > clipRect.Right() || p.y < clipRect.Top() ||
      p.y > clipRect.Bottom())
    return;
  const GlideVertex v =
      MakeVertex(static_cast<f32>(p.x) + 0.5f, static_cast<f32>(p.y) + 0.5f, p.w, alpha);
  SetConstantColor(ResolveColour(colour));
  if (antiAlias) {
    SetCombineMode(2);
    gGlideApi.grAADrawPoint(&v);
  } else {
    SetCombineMode(1);
    gGlideApi.grDrawPoint(&v);
  }
}

void FXSurface::DrawLineHw(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour,
                           bool antiAlias, u8 alpha) {
  Point2I from(a.x, a.y), to(b.x, b.y);
  // Clipping works on whole pixels, before the half-pixel shift to their centres. A line wholly
  // outside draws nothing.
  if (!ClipLineToRect(&from, &to, clipRect)) return;
  GlideVertex va =
      MakeVertex(static_cast<f32>(from.x) + 0.5f, static_cast<f32>(from.y) + 0.5f, a.w, alpha);
  GlideVertex vb =
      MakeVertex(static_cast<f32>(to.x) + 0.5f, static_cast<f32>(to.y) + 0.5f, b.w, alpha);
  SetConstantColor(ResolveColour(colour));
  // Axis-aligned lines reach their last pixel.
  if (va.y == vb.y) (va.x > vb.x ? va : vb).x += 1.0f;
  // A vertical line from y 10 to 20 ends at 21.5 instead of 20.5. This test follows the horizontal
  // one, so a line of a single pixel has already had its x moved and is not stretched downwards
  // too.
  if (va.x == vb.x) (va.y > vb.y ? va : vb).y += 1.0f;
  if (antiAlias) {
    SetCombineMode(2);
    gGlideApi.grAADrawLine(&va, &vb);
  } else {
    SetCombineMode(1);
    gGlideApi.grDrawLine(&va, &vb);
  }
}

void FXSurface::DrawRectOutline(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour,
                                bool antiAlias, u8 alpha) {
  GFXPolyVertex p = a, q = b;
  // Corners are clamped, not clipped, so a side beyond the clip rectangle is drawn along its edge:
  // with a left limit of 0, a side at -5 appears at 0.
  p.x = std::clamp(p.x, clipRect.Left(), clipRect.Right());
  q.x = std::clamp(q.x, clipRect.Left(), clipRect.Right());
  p.y = std::clamp(p.y, clipRect.Top(), clipRect.Bottom());
  q.y = std::clamp(q.y, clipRect.Top(), clipRect.Bottom());
  // The two derived corners take their depth from the first corner.
  const GFXPolyVertex topRight(q.x, p.y, p.z, p.w), bottomLeft(p.x, q.y, p.z, p.w);
  DrawLineHw(p, topRight, colour, antiAlias, alpha);
  DrawLineHw(topRight, q, colour, antiAlias, alpha);
  DrawLineHw(q, bottomLeft, colour, antiAlias, alpha);
  DrawLineHw(bottomLeft, p, colour, antiAlias, alpha);
}

// The quad's corners lie on pixel edges and reach one past the right and bottom, so that it
// covers the rectangle's pixels inclusively, as the software FillRect does.
void FXSurface::FillQuad(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour, bool antiAlias,
                         u8 alpha) {
  const f32 left = static_cast<f32>(std::clamp(a.x, clipRect.Left(), clipRect.Right()));
  // The one is added after clamping, so a right edge held at 639 still becomes 640 and its last
  // column is filled.
  const f32 right = static_cast<f32>(std::clamp(b.x, clipRect.Left(), clipRect.Right())) + 1.0f;
  const f32 top = static_cast<f32>(std::clamp(a.y, clipRect.Top(), clipRect.Bottom()));
  const f32 bottom = static_cast<f32>(std::clamp(b.y, clipRect.Top(), clipRect.Bottom())) + 1.0f;
  SetConstantColor(ResolveColour(colour));
  // The corners share the first vertex's w, so the quad is flat in depth. Whatever the vertex
  // buffer held is overwritten.
  vertexBuffer[0] = MakeVertex(left, top, a.w, alpha);
  vertexBuffer[1] = MakeVertex(right, top, a.w, alpha);
  vertexBuffer[2] = MakeVertex(right, bottom, a.w, alpha);
  vertexBuffer[3] = MakeVertex(left, bottom, a.w, alpha);
  if (antiAlias) {
    SetCombineMode(2);
    gGlideApi.grAADrawPolygonVertexList(4, vertexBuffer);
  } else {
    SetCombineMode(1);
    gGlideApi.grDrawPolygonVertexList(4, vertexBuffer);
  }
}

// ---- Bitmaps and text ----

GFXPalette* FXSurface::UseOwnPalette(GFXPalette* own) {
  GFXPalette* kept = palette;
  if (own) SetWholePalette(own, 1);
  return kept;
}

void FXSurface::RestorePalette(GFXPalette* kept, GFXPalette* own) {
  if (own) SetWholePalette(kept, 1);
}

void FXSurface::DrawBitmapRectLfb(GFXBitmap* bitmap, const RectI& source, const Point2I& at,
                                  u32 flags) {
  if (!bitmap || !palette) return;
  GFXPalette* kept = UseOwnPalette(bitmap->palette);
  GlideLfbInfo info;
  // Glide expects the structure's size to be filled in before the lock call.
  info.size = 20;
  // The blit and the unlock happen only if the lock succeeded, while the palette is restored
  // either way.
  if (gGlideApi.grLfbLock(kWriteOnly, lfbBuffer, kAnyWriteMode, 0, false, &info)) {
    LfbBlitBitmapClipped(bitmap, source, at, info, (bitmap->flags & kBitmapTransparent) != 0,
                         flags);
    gGlideApi.grLfbUnlock(kWriteOnly, lfbBuffer);
  }
  RestorePalette(kept, bitmap->palette);
}

i32 FXSurface::DrawTextLfb(GFXFont* font, const Point2I& at, const char* text) {
  GFXPalette* own = font->palette;
  GFXPalette* kept = UseOwnPalette(own);
  GlideLfbInfo info;
  info.size = 20;
  // The palette is tested after the swap, so a font with its own palette can draw on a surface
  // that has none. If the test or the lock fails, only the palette needs undoing.
  if (!palette || !gGlideApi.grLfbLock(kWriteOnly, lfbBuffer, kAnyWriteMode, 0, false, &info)) {
    RestorePalette(kept, own);
    return 0;
  }
  i32 pen = at.x;
  // The bounds start inside out so that the first visible glyph sets all four sides. If none is
  // visible, the right edge stays -1 and is returned.
  RectI bounds(9999, 9999, -1, -1);
  const bool wide = (font->flags & kFontWideCharacters) != 0;
  // Scales are 16.16 fixed point, so 0x10000 means 1.
  const bool unscaled = font->scale.x == 0x10000 && font->scale.y == 0x10000;
  for (size_t i = 0;; ++i) {
    u32 c = 0;
    if (wide) {
      u16 unit = 0;
      // Wide text is read as 16-bit units ending in a zero unit. Copying the bytes works even if
      // the text is not aligned to two.
      std::memcpy(&unit, text + 2 * i, 2);
      c = unit;
    } else {
      // The cast keeps bytes above 127 positive: 0xE9 becomes 233, not a huge value from sign
      // extension.
      c = static_cast<u8>(text[i]);
    }
    if (c == 0) break;
    GFXBitmap* glyph = nullptr;
    const u8* record = nullptr;
    font->GetGlyph(c, &glyph, &record);
    // A character without a glyph is skipped and does not move the pen.
    if (!glyph) continue;
    i32 offset = 0;
    // The first four bytes of the record are a signed vertical offset, copied out so that
    // alignment does not matter. Without a record it is zero.
    if (record) std::memcpy(&offset, record, sizeof offset);
    const i32 glyphHeight = std::abs(glyph->height);
    // The glyph's bottom is set against the baseline: a baseline of 12, no offset and a height of
    // 10 put its top 2 rows below at.y. At a scale of 0x8000 that becomes 1. The scale affects
    // placement only, as the blit below gets the whole glyph and no scale.
    const i32 lift = font->baseline + offset - glyphHeight;
    const i32 y = unscaled
                      ? at.y + lift
                      : at.y + static_cast<i32>((static_cast<i64>(lift) * font->scale.y) / 65536);
    const RectI whole(0, 0, glyph->width - 1, glyphHeight - 1);
    // An image font marks its transparent glyphs one by one (a needle over its dial beside an
    // opaque drum digit): a glyph so marked keeps what lies under its index 0, as it does on
    // every other surface.
    const bool transparent =
        (font->flags & kFontTransparentZero) != 0 || (glyph->flags & kBitmapTransparent) != 0;
    LfbBlitBitmapClipped(glyph, whole, Point2I(pen, y), info, transparent, 0);
    RectI drawn(pen, y, pen + glyph->width - 1, y + glyphHeight - 1);
    // Only the part inside the clip rectangle counts towards the bounds.
    if (IntersectRect(&drawn, clipRect)) {
      bounds.Left() = std::min(bounds.Left(), drawn.Left());
      bounds.Top() = std::min(bounds.Top(), drawn.Top());
      bounds.Right() = std::max(bounds.Right(), drawn.Right());
      bounds.Bottom() = std::max(bounds.Bottom(), drawn.Bottom());
    }
    const i32 advance = (font->flags & kFontFixedWidth) ? font->width : glyph->width;
    // The advance is scaled but the spacing is not: a width of 8 at 0x18000 with a spacing of 1
    // moves the pen 12 + 1 = 13. The 64-bit product avoids overflow.
    pen += (unscaled ? advance
                     : static_cast<i32>((static_cast<i64>(advance) * font->scale.x) / 65536)) +
           font->spacing;
  }
  drawnBounds = bounds;
  gGlideApi.grLfbUnlock(kWriteOnly, lfbBuffer);
  RestorePalette(kept, own);
  return bounds.Right();
}

// ---- Lights ----

void FXSurface::QueueLight(const GFXPolyVertex* vertex, f32 size, u32 colour, f32 intensity,
                           u8 flag) {
  if (!vertex) return;
  // The vertex is stored by value, so the caller's need not outlive this call.
  lightQueue.push_back(GlideLight{*vertex, size, colour, intensity, flag});
}

void FXSurface::DrawQueuedLights() {
  for (const GlideLight& light : lightQueue)
    DrawLight(light.position, light.size, light.colour, light.intensity, light.flag);
  // Emptying the queue keeps these lights from being drawn again with the next batch.
  lightQueue.clear();
}

void FXSurface::DrawLight(const GFXPolyVertex& p, f32 size, u32 colour, f32 intensity, u8) {
  // Black adds nothing to draw, and returning here comes before any state has changed.
  if (colour == 0) return;
  const GlideApi& g = gGlideApi;
  // Depth writes and the depth bias are changed for this light and put back at the end, so a
  // return added in between would leave them altered for later drawing.
  SetDepthMask(false);
  SetCombineMode(1);
  g.grDepthBiasLevel(-2500);
  // Capping at 1 keeps each scaled byte within its channel: 200 at 1.5 would give 300 and spill
  // into the next one. At 0.5 it gives 100.
  intensity = std::min(intensity, 1.0f);
  const auto scaled = [intensity](u32 byte) {
    return static_cast<u32>(static_cast<f32>(byte) * intensity);
  };
  // The light's colour is taken as RGB directly and does not pass through ResolveColour.
  SetConstantColor((scaled((colour >> 16) & 0xFF) << 16) | (scaled((colour >> 8) & 0xFF) << 8) |
                   scaled(colour & 0xFF));
  bool visible = true;
  const f32 q = p.w * gGlideWScale;
  if (size > 1.0f) {
    // Light positions are in eighths of a pixel but the size is in whole pixels: an x of 2560 is
    // pixel 320, and a size of 16 spans 312 to 328.
    const f32 cx = static_cast<f32>(p.x) / 8.0f, cy = static_cast<f32>(p.y) / 8.0f;
    const f32 x0 = cx - size / 2, x1 = cx + size / 2, y0 = cy - size / 2, y1 = cy + size / 2;
    // A sprite crossing the edge of the 640 by 480 area is dropped, not cut, and its centre point
    // goes with it. A centre at 5 with a size of 16 starts at -3, so nothing shows.
    if (x0 < 0 || x1 > 639 || y0 < 0 || y1 > 479) {
      visible = false;
    } else if (gGlidePointTexture) {
      // Each row is x, y, s and t, with s and t already multiplied by q. t runs from 255 at the
      // top to 0 at the bottom.
      const f32 corners[4][4] = {
          {x0, y0, 0, 255 * q}, {x1, y0, 255 * q, 255 * q}, {x1, y1, 255 * q, 0}, {x0, y1, 0, 0}};
      GlideVertex quad[4];
      for (int i = 0; i < 4; ++i) {
        quad[i] = MakeVertex(corners[i][0], corners[i][1], p.w, 0);
        quad[i].tmu[0].sow = corners[i][2];
        quad[i].tmu[0].tow = corners[i][3];
        quad[i].tmu[0].oow = q;
      }
      // If the texture cannot be set, the sprite is left out but the centre point below is still
      // drawn.
      if (SetTexture(gGlidePointTexture)) {
        SetCombineMode(8);
        g.guDrawTriangleWithClip(&quad[0], &quad[1], &quad[2]);
        g.guDrawTriangleWithClip(&quad[0], &quad[2], &quad[3]);
      }
    }
  }
  // The sprite may have left mode 8 active, and the point needs the constant colour mode again.
  SetCombineMode(1);
  // The clip rectangle is scaled up by 8 to match the position's units. Lights of size 1 or less
  // skip the sprite and consist of this point alone.
  if (visible && p.x >= clipRect.Left() * 8 && p.x < clipRect.Right() * 8 &&
      p.y >= clipRect.Top() * 8 && p.y < clipRect.Bottom() * 8) {
    const GlideVertex centre =
        MakeVertex(static_cast<f32>(p.x) / 8.0f, static_cast<f32>(p.y) / 8.0f, p.w, 0);
    g.grDrawPoint(&centre);
  }
  g.grDepthBiasLevel(0);
  SetDepthMask(true);
}
