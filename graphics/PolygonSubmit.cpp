/*
 * Each public submit function makes one call to Submit with a constant FaceKind, which says which
 * arrays are read, which flags are added and which wrapper draws. Submit checks the arrays and
 * cuts long faces into pieces, SubmitPiece fills gPolygonRequest and the shading records, and Draw
 * hands the request to the surface. The request and the records are shared by all submissions
 * without a lock, so submissions must not overlap. Record fields that a kind does not write keep
 * what an earlier face left there.
 */
#include "graphics/PolygonSubmit.h"

#include <atomic>

#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

// Its vertex and texture-coordinate pointers refer to the caller's arrays, or to Submit's local
// ones for a cut face, so they are good only during the draw.
GFXPolygon gPolygonRequest;

namespace {

GFXPolyShade gShadeRecords[kPolygonShadeRecords];
// The request takes shading as an array of pointers. Entry i points at record i, which belongs to
// vertex i of the piece.
GFXPolyShade* gShadePointers[kPolygonShadeRecords] = {
    &gShadeRecords[0],  &gShadeRecords[1],  &gShadeRecords[2],  &gShadeRecords[3],
    &gShadeRecords[4],  &gShadeRecords[5],  &gShadeRecords[6],  &gShadeRecords[7],
    &gShadeRecords[8],  &gShadeRecords[9],  &gShadeRecords[10], &gShadeRecords[11],
    &gShadeRecords[12], &gShadeRecords[13], &gShadeRecords[14], &gShadeRecords[15],
    &gShadeRecords[16], &gShadeRecords[17], &gShadeRecords[18], &gShadeRecords[19],
};
static_assert(kMaxSubmitVertices <= kPolygonShadeRecords,
              "a piece never needs more shading records than there are");

// While this is null, translucent quads are drawn as polygons on Glide surfaces too.
PolygonLightQueue gLightQueue = nullptr;
// Set by the first skipped submission and not cleared here, so the message is printed once however
// many faces are skipped.
std::atomic<bool> gWarnedOutside{false};

// The wrapper a kind of face is drawn through.
enum class Wrapper : u8 { Plain, Flags1, Ex, Flags3, Flags6, Flags7, Flags18, Flags22 };

// Which shading records take colours: none, record 0 (the face's one shade), or one per vertex.
enum class Colours : u8 { None, First, Every };

struct FaceKind {
  u32 added;  // flags added before the wrapper's own
  bool textured;
  Colours colours;
  // The kinds that set this also add PolyHaze, so the flag and the haze values in the records go
  // together.
  bool haze;
  Wrapper wrapper;
  bool lightSprite;  // may become a light on a Glide surface
};

constexpr FaceKind kFlat{0, false, Colours::None, false, Wrapper::Plain, false};
// PolyFlatShade is added here because the Plain wrapper also serves kFlat, which has no shade.
constexpr FaceKind kFlatShaded{PolyFlatShade, false, Colours::First, false, Wrapper::Plain, false};
constexpr FaceKind kFlatShadedHazed{PolyFlatShade | PolyHaze, false, Colours::First, true,
                                    Wrapper::Plain,           false};
constexpr FaceKind kGouraud{0, false, Colours::Every, false, Wrapper::Flags1, false};
constexpr FaceKind kGouraudHazed{PolyHaze, false, Colours::Every, true, Wrapper::Flags1, false};
constexpr FaceKind kTexture{0, true, Colours::None, false, Wrapper::Ex, false};
constexpr FaceKind kTexture6{0, true, Colours::None, false, Wrapper::Flags6, false};
constexpr FaceKind kTexture18{0, true, Colours::First, false, Wrapper::Flags18, false};
constexpr FaceKind kTexture22{0, true, Colours::First, false, Wrapper::Flags22, false};
constexpr FaceKind kTexture22Hazed{PolyHaze, true, Colours::First, true, Wrapper::Flags22, false};
// Differs from kTexture22 only in the light. Only the quad function uses it, since QueueQuadLight
// reads exactly four corners.
constexpr FaceKind kTexture22Light{0, true, Colours::First, false, Wrapper::Flags22, true};
constexpr FaceKind kTexture3{0, true, Colours::Every, false, Wrapper::Flags3, false};
constexpr FaceKind kTexture7{0, true, Colours::Every, false, Wrapper::Flags7, false};
constexpr FaceKind kTexture7Hazed{PolyHaze, true, Colours::Every, true, Wrapper::Flags7, false};

// Material bits the hardware back-ends read from the polygon flags.
constexpr u32 kMaterialHardwareBit6 = 0x40;
// These two bits have the values of MaterialView's kClamp (0x40) and kFilter (0x80). SubmitPiece
// turns them into PolyHardware1000 and PolyHardware2000.
constexpr u32 kMaterialHardwareBit7 = 0x80;

// Leaves alpha, alphaLevel and haze alone, because SubmitPiece has already set the first two for a
// textured face.
void CopyColour(GFXPolyShade& record, const i32* colour) {
  record.red = colour[0];
  record.green = colour[1];
  record.blue = colour[2];
}

// Colour and haze are independent: a flat-shaded hazed triangle writes one colour into record 0
// but a haze into each of its three records.
void WriteShading(const FaceKind& kind, i32 n, SubmitColours colours, SubmitHazes hazes) {
  if (kind.colours == Colours::First) {
    CopyColour(gShadeRecords[0], colours[0]);
  } else if (kind.colours == Colours::Every) {
    for (i32 i = 0; i < n; ++i) CopyColour(gShadeRecords[i], colours[i]);
  }
  if (kind.haze) {
    // The hazed kinds are submitted only as triangles, so hazes needs three values.
    for (i32 i = 0; i < n; ++i) gShadeRecords[i].haze = hazes[i];
  }
}

// The limits themselves count as outside: 0.5 is inside, while 0.3f, 0.7f, 0.0 and 1.0 are not.
bool StrictlyInside(f32 value) { return value > 0.3f && value < 0.7f; }

// The light a translucent quad stands for on a Glide surface.
void QueueQuadLight(GFXSurface* surface, MaterialView* material, SubmitVertices vertices,
                    SubmitTexCoords texCoords) {
  // One coordinate is enough to drop the light: a corner with u 0.0 and v 0.5 ends here.
  // SubmitPiece returns afterwards as well, so such a quad leaves nothing on the surface.
  for (i32 i = 0; i < 4; ++i) {
    if (StrictlyInside(texCoords[i]->u) || StrictlyInside(texCoords[i]->v)) return;
  }
  // Four i32 coordinates can add up to more than an i32 holds, so the sums are 64 bits wide. Their
  // mean fits an i32 again.
  i64 x = 0, y = 0, z = 0;
  f32 w = 0.0f;
  for (i32 i = 0; i < 4; ++i) {
    x += vertices[i]->x;
    y += vertices[i]->y;
    z += vertices[i]->z;
    w += vertices[i]->w;
  }
  // The integer division drops the fraction towards zero, so a sum of 7 gives 1 and a sum of -7
  // gives -1.
  const GFXPolyVertex position(static_cast<i32>(x / 4), static_cast<i32>(y / 4),
                               static_cast<i32>(z / 4), w / 4.0f);
  u8 red = 0, green = 0, blue = 0;
  material->GetColour(&red, &green, &blue);
  // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
  const u32 colour =
      0xFF000000u | (static_cast<u32>(red) << 16) | (static_cast<u32>(green) << 8) | blue;
  // The caller has already checked that a queue is installed. A mean w of 0.002 gives a size of 2.
  gLightQueue(surface, position, position.w * 1000.0f, colour, 0.9f, 0);
}

// The colour reaches only the Plain and Flags1 wrappers, which the untextured kinds use. The
// textured wrappers take everything from the request.
void Draw(GFXSurface* surface, Wrapper wrapper, u32 colour) {
  GFXPolygon* r = &gPolygonRequest;
  // Every Wrapper value has its case and there is no default, so a new value needs a case here or
  // its faces are silently not drawn.
  switch (wrapper) {
    case Wrapper::Plain:
      DrawPolygonOnSurface(surface, r, colour);
      break;
    case Wrapper::Flags1:
      DrawPolygonOnSurfaceFlags1(surface, r, colour);
      break;
    case Wrapper::Ex:
      DrawPolygonOnSurfaceEx(surface, r);
      break;
    case Wrapper::Flags3:
      DrawPolygonOnSurfaceFlags3(surface, r);
      break;
    case Wrapper::Flags6:
      DrawPolygonOnSurfaceFlags6(surface, r);
      break;
    case Wrapper::Flags7:
      DrawPolygonOnSurfaceFlags7(surface, r);
      break;
    case Wrapper::Flags18:
      DrawPolygonOnSurfaceFlags18(surface, r);
      break;
    case Wrapper::Flags22:
      DrawPolygonOnSurfaceFlags22(surface, r);
      break;
  }
}

// One piece of at most kMaxSubmitVertices vertices.
void SubmitPiece(const FaceKind& kind, PolygonTarget* target, MaterialView* material, i32 n,
                 SubmitVertices vertices, SubmitColours colours, SubmitTexCoords texCoords,
                 SubmitHazes hazes) {
  // The surface comes from gPolygonTarget even when the caller passes another target.
  PolygonTarget* current = gPolygonTarget;
  GFXSurface* surface = PolygonTarget::GetSurface(current);
  if (!surface) {
    // A face drawn outside the frame's bracket has nowhere to go.
    if (!gWarnedOutside.exchange(true))
      plat::DebugPrintf("Polygon submission outside BeginPolygonTarget: skipped\n");
    return;
  }
  // The caller's target supplies only the starting flags and the subpixel bits. With a null target
  // the current one supplies them too.
  const PolygonTarget* owner = target ? target : current;
  GFXPolygon& r = gPolygonRequest;
  r.shades = gShadePointers;
  r.subpixelBits = owner->subpixelBits;
  r.vertexCount = n;
  r.vertices = vertices;

  // Untextured faces do not read the material's flags, options or value, so a translucent material
  // has no effect on them here.
  if (!kind.textured) {
    r.flags = owner->flags | kind.added;
    // A textured face may have left its pointers in the shared request, so both are cleared.
    r.texCoords = nullptr;
    r.texture = nullptr;
    WriteShading(kind, n, colours, hazes);
    Draw(surface, kind.wrapper, material->GetColourIndex());
    return;
  }

  const u32 materialFlags = material->GetMaterialFlags();
  const u32 options = material->GetRenderOptions();
  u32 flags =
      ((materialFlags & MaterialView::kTransparent) ? static_cast<u32>(PolyTransparent) : 0u) |
      kind.added;
  if (materialFlags & kMaterialHardwareBit7) flags |= PolyHardware2000;
  if (materialFlags & kMaterialHardwareBit6) flags |= PolyHardware1000;
  if (options & MaterialView::kExtraOption) flags |= PolyHardware8000;
  // Without kUseValue the alpha is 1.0, whatever value the material holds.
  const f32 alpha = (options & MaterialView::kUseValue) ? material->GetMaterialValue() : 1.0f;
  // Every record the piece uses is rewritten, because the records still hold the alpha of earlier
  // faces. Resetting alphaLevel matters most for record 0, where a translucent face leaves 1.
  for (i32 i = n - 1; i >= 0; --i) {
    gShadeRecords[i].alpha = alpha;
    gShadeRecords[i].alphaLevel = 0;
  }
  flags |= owner->flags;
  const bool translucent = (materialFlags & MaterialView::kTranslucent) != 0;
  // All four conditions must hold for the light. If one fails, the quad carries on as an ordinary
  // textured polygon.
  if (kind.lightSprite && translucent && gLightQueue &&
      surface->GetKind() == GFXSurface::KindGlide) {
    // This comes before the texture is fetched, so a light does not depend on the material having
    // one.
    QueueQuadLight(surface, material, vertices, texCoords);
    return;
  }
  if (translucent) {
    flags |= PolyTranslucent;
    // The software rasteriser's translucency level.
    gShadeRecords[0].alphaLevel = 1;
  }
  GFXBitmap* texture = material->GetTexture();
  // Leaves before the request's flags, texture and texture coordinates change, though its vertices
  // and the records' alpha are already those of this face.
  if (!texture) return;
  r.flags = flags;
  r.texture = texture;
  WriteShading(kind, n, colours, hazes);
  r.texCoords = texCoords;
  // The colour is 0 because no wrapper used by a textured kind reads it.
  Draw(surface, kind.wrapper, 0);
}

// Asks only for the arrays this kind reads, so callers may pass null for the others. The pointers
// inside the arrays are not checked and must be valid.
bool HasWhatTheKindReads(const FaceKind& kind, MaterialView* material, SubmitVertices vertices,
                         SubmitColours colours, SubmitTexCoords texCoords, SubmitHazes hazes) {
  if (!material || !vertices) return false;
  if (kind.colours != Colours::None && !colours) return false;
  if (kind.textured && !texCoords) return false;
  if (kind.haze && !hazes) return false;
  return true;
}

// Faces longer than a piece go as a fan around vertex 0; each piece is a whole polygon of
// its own, so no shading record past the piece's vertices is ever written.
void Submit(const FaceKind& kind, PolygonTarget* target, MaterialView* material, i32 n,
            SubmitVertices vertices, SubmitColours colours, SubmitTexCoords texCoords,
            SubmitHazes hazes) {
  // A zero or negative count is turned away here as well.
  if (n < 3 || !HasWhatTheKindReads(kind, material, vertices, colours, texCoords, hazes)) return;
  if (n <= kMaxSubmitVertices) {
    SubmitPiece(kind, target, material, n, vertices, colours, texCoords, hazes);
    return;
  }
  // These arrays live until Submit returns, which is long enough because each piece is drawn
  // before the next one overwrites them.
  GFXPolyVertex* pieceVertices[kMaxSubmitVertices];
  GFXPolyTexCoord* pieceTexCoords[kMaxSubmitVertices];
  const i32* pieceColours[kMaxSubmitVertices];
  // A piece holds vertex 0 and up to 11 others, and the next piece starts at the last vertex of
  // the one before, so no triangle of the fan is lost. With n = 20 the pieces are 0, 1..11 (12
  // vertices) and 0, 11..19 (10 vertices). With n = 13 the second piece is 0, 11, 12, so even the
  // smallest remainder is a triangle. The fan covers a convex face exactly.
  for (i32 first = 1; first < n - 1; first += kMaxSubmitVertices - 2) {
    const i32 last =
        first + kMaxSubmitVertices - 2 < n - 1 ? first + kMaxSubmitVertices - 2 : n - 1;
    i32 count = 0;
    // Copies pointers, not vertices. An array the caller left null is not filled, which is why
    // null is passed on for it below.
    auto take = [&](i32 i) {
      pieceVertices[count] = vertices[i];
      if (texCoords) pieceTexCoords[count] = texCoords[i];
      if (colours) pieceColours[count] = colours[i];
      ++count;
    };
    // Vertex 0 must come first: it is the centre of the fan, and its colour lands in entry 0, so a
    // flat-shaded face keeps the same shade in every piece.
    take(0);
    for (i32 i = first; i <= last; ++i) take(i);
    SubmitPiece(kind, target, material, count, pieceVertices, colours ? pieceColours : nullptr,
                texCoords ? pieceTexCoords : nullptr, hazes);
  }
}

}  // namespace

// Null switches the lights off. A caller can restore the earlier queue by passing the returned
// value back.
PolygonLightQueue SetPolygonLightQueue(PolygonLightQueue queue) {
  PolygonLightQueue previous = gLightQueue;
  gLightQueue = queue;
  return previous;
}

// ---- Untextured ----

void SubmitFlatTriangle(PolygonTarget* t, MaterialView* m, SubmitVertices v) {
  Submit(kFlat, t, m, 3, v, nullptr, nullptr, nullptr);
}
void SubmitFlatQuad(PolygonTarget* t, MaterialView* m, SubmitVertices v) {
  Submit(kFlat, t, m, 4, v, nullptr, nullptr, nullptr);
}
void SubmitFlatPolygon(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v) {
  Submit(kFlat, t, m, n, v, nullptr, nullptr, nullptr);
}
// One shade for the whole face, read from c[0].
void SubmitFlatShadedTriangle(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                              SubmitColours c) {
  Submit(kFlatShaded, t, m, 3, v, c, nullptr, nullptr);
}
void SubmitFlatShadedHazedTriangle(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                   SubmitColours c, SubmitHazes h) {
  Submit(kFlatShadedHazed, t, m, 3, v, c, nullptr, h);
}
void SubmitFlatShadedQuad(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c) {
  Submit(kFlatShaded, t, m, 4, v, c, nullptr, nullptr);
}
void SubmitFlatShadedPolygon(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                             SubmitColours c) {
  Submit(kFlatShaded, t, m, n, v, c, nullptr, nullptr);
}
// Reads one colour per vertex, c[0] to c[2].
void SubmitMaterialTriangle1(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c) {
  Submit(kGouraud, t, m, 3, v, c, nullptr, nullptr);
}
void SubmitMaterialHazedTriangle1(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                  SubmitColours c, SubmitHazes h) {
  Submit(kGouraudHazed, t, m, 3, v, c, nullptr, h);
}
void SubmitMaterialQuad1(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c) {
  Submit(kGouraud, t, m, 4, v, c, nullptr, nullptr);
}
// With more than 12 vertices each piece takes the colours of its own vertices, so shared vertices
// have the same colour on both sides of a cut.
void SubmitMaterialPolygon1(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                            SubmitColours c) {
  Submit(kGouraud, t, m, n, v, c, nullptr, nullptr);
}

// ---- Textured ----

void SubmitMaterialTriangle(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                            SubmitTexCoords tc) {
  Submit(kTexture, t, m, 3, v, nullptr, tc, nullptr);
}
void SubmitMaterialQuad(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitTexCoords tc) {
  Submit(kTexture, t, m, 4, v, nullptr, tc, nullptr);
}
void SubmitMaterialPolygon(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                           SubmitTexCoords tc) {
  Submit(kTexture, t, m, n, v, nullptr, tc, nullptr);
}
// The same inputs as SubmitMaterialTriangle; only the wrapper differs.
void SubmitMaterialTriangle6(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                             SubmitTexCoords tc) {
  Submit(kTexture6, t, m, 3, v, nullptr, tc, nullptr);
}
void SubmitMaterialQuad6(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitTexCoords tc) {
  Submit(kTexture6, t, m, 4, v, nullptr, tc, nullptr);
}
void SubmitMaterialPolygon6(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                            SubmitTexCoords tc) {
  Submit(kTexture6, t, m, n, v, nullptr, tc, nullptr);
}
// Only c[0] shades the face, through the Flags18 wrapper.
void SubmitTexturedMaterialTriangle(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                    SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture18, t, m, 3, v, c, tc, nullptr);
}
void SubmitTexturedMaterialQuad(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture18, t, m, 4, v, c, tc, nullptr);
}
void SubmitTexturedMaterialPolygon(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                                   SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture18, t, m, n, v, c, tc, nullptr);
}
void SubmitTexturedMaterialTriangle22(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                      SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture22, t, m, 3, v, c, tc, nullptr);
}
// Takes a single colour, c[0], but one haze for each corner.
void SubmitShadedTexturedMaterialTriangle22(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                            SubmitColours c, SubmitTexCoords tc, SubmitHazes h) {
  Submit(kTexture22Hazed, t, m, 3, v, c, tc, h);
}
// The only entry that can end as a light instead of a polygon.
void SubmitTexturedMaterialQuad22(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                  SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture22Light, t, m, 4, v, c, tc, nullptr);
}
// Stays a polygon even with n = 4 and a translucent material, because its kind does not set
// lightSprite.
void SubmitTexturedMaterialPolygon22(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                                     SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture22, t, m, n, v, c, tc, nullptr);
}
void SubmitMaterialTriangle3(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c,
                             SubmitTexCoords tc) {
  Submit(kTexture3, t, m, 3, v, c, tc, nullptr);
}
void SubmitMaterialQuad3(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c,
                         SubmitTexCoords tc) {
  Submit(kTexture3, t, m, 4, v, c, tc, nullptr);
}
void SubmitMaterialPolygon3(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                            SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture3, t, m, n, v, c, tc, nullptr);
}
// One colour per vertex as in SubmitMaterialTriangle3, but drawn through the Flags7 wrapper.
void SubmitMaterialTriangle7(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c,
                             SubmitTexCoords tc) {
  Submit(kTexture7, t, m, 3, v, c, tc, nullptr);
}
// Needs three colours and three hazes, and draws nothing if either array is null.
void SubmitMaterialHazedTriangle7(PolygonTarget* t, MaterialView* m, SubmitVertices v,
                                  SubmitColours c, SubmitTexCoords tc, SubmitHazes h) {
  Submit(kTexture7Hazed, t, m, 3, v, c, tc, h);
}
void SubmitMaterialQuad7(PolygonTarget* t, MaterialView* m, SubmitVertices v, SubmitColours c,
                         SubmitTexCoords tc) {
  Submit(kTexture7, t, m, 4, v, c, tc, nullptr);
}
void SubmitMaterialPolygon7(PolygonTarget* t, MaterialView* m, i32 n, SubmitVertices v,
                            SubmitColours c, SubmitTexCoords tc) {
  Submit(kTexture7, t, m, n, v, c, tc, nullptr);
}
