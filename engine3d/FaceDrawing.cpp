/*
 * Hands the corners of one face to the graphics submission routines, picked by the material's
 * shading mode. DrawFaceCorners looks the mode up in kDrawRoutines, whose entries after mode 0 are
 * instances of six templates; each takes a triangle and a quad routine and prepares just the
 * arrays those two need. Textured modes first run the coordinates through the material into
 * gMapped, which is shared, so one face must be submitted before the next is mapped. The mode
 * predicates mirror the table's layout and have to change with it.
 */
#include "engine3d/FaceDrawing.h"

#include "engine3d/RKMaterial.h"
#include "graphics/PolygonSubmit.h"

namespace {

// Scratch for one face, overwritten by the next textured draw. The pointer list below must name
// FaceCorners::kMax elements, or its last slots would be null.
GFXPolyTexCoord gMapped[FaceCorners::kMax];
GFXPolyTexCoord* gMappedPointers[FaceCorners::kMax] = {&gMapped[0], &gMapped[1], &gMapped[2],
                                                       &gMapped[3], &gMapped[4]};

using DrawFn = void (*)(PolygonTarget* target, RKMaterial* material, const FaceCorners& corners);

void MapTexCoords(RKMaterial* material, const FaceCorners& c) {
  for (i32 i = 0; i < c.n; ++i) {
    Point2F mapped;
    material->MapTexCoords(c.tex[i], &mapped);
    gMapped[i].u = mapped.x;
    gMapped[i].v = mapped.y;
  }
}

GFXPolyVertex** V(const FaceCorners& c) { return const_cast<GFXPolyVertex**>(c.vertices); }

// The flat routines pass the centre colour as the face's one colour.
struct FlatColours {
  // Stores the pointer, not the three channels, so the face's flat colour must be set and stay
  // alive through the submission.
  explicit FlatColours(const FaceCorners& c) : list{c.flat} {}
  const i32* list[1];
};

// Any count other than 3 goes to the quad routine, so callers must pass exactly 3 or 4 corners.
// The templates below choose by the same test.
template <void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices),
          void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices)>
void DrawUnlitColour(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  (c.n == 3 ? Tri : Quad)(t, m, V(c));
}

template <void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours),
          void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours)>
void DrawFlatColour(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  const FlatColours flat(c);
  (c.n == 3 ? Tri : Quad)(t, m, V(c), flat.list);
}

template <void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours),
          void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours)>
void DrawSmoothColour(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  (c.n == 3 ? Tri : Quad)(t, m, V(c), c.colours);
}

template <void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitTexCoords),
          void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitTexCoords)>
void DrawUnlitTexture(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  MapTexCoords(m, c);
  (c.n == 3 ? Tri : Quad)(t, m, V(c), gMappedPointers);
}

template <
    void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours, SubmitTexCoords),
    void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours, SubmitTexCoords)>
void DrawFlatTexture(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  MapTexCoords(m, c);
  const FlatColours flat(c);
  (c.n == 3 ? Tri : Quad)(t, m, V(c), flat.list, gMappedPointers);
}

template <
    void (*Tri)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours, SubmitTexCoords),
    void (*Quad)(PolygonTarget*, MaterialView*, SubmitVertices, SubmitColours, SubmitTexCoords)>
void DrawSmoothTexture(PolygonTarget* t, RKMaterial* m, const FaceCorners& c) {
  MapTexCoords(m, c);
  (c.n == 3 ? Tri : Quad)(t, m, V(c), c.colours, gMappedPointers);
}

// The draw routine of each shading mode; mode 0 draws nothing. The same routine takes a
// face's own corners and the corners of its cut by the near plane.
const DrawFn kDrawRoutines[10] = {
    nullptr,
    DrawUnlitColour<SubmitFlatTriangle, SubmitFlatQuad>,
    DrawFlatColour<SubmitFlatShadedTriangle, SubmitFlatShadedQuad>,
    DrawSmoothColour<SubmitMaterialTriangle1, SubmitMaterialQuad1>,
    DrawUnlitTexture<SubmitMaterialTriangle, SubmitMaterialQuad>,
    DrawFlatTexture<SubmitTexturedMaterialTriangle, SubmitTexturedMaterialQuad>,
    DrawSmoothTexture<SubmitMaterialTriangle3, SubmitMaterialQuad3>,
    DrawUnlitTexture<SubmitMaterialTriangle6, SubmitMaterialQuad6>,
    DrawFlatTexture<SubmitTexturedMaterialTriangle22, SubmitTexturedMaterialQuad22>,
    DrawSmoothTexture<SubmitMaterialTriangle7, SubmitMaterialQuad7>,
};

}  // namespace

// Modes run in threes of unlit, flat and smooth: plain colour in 1 to 3, then two textured sets in
// 4 to 6 and 7 to 9. Mode 8, for example, passes this test and the flat one but not the smooth
// one.
bool IsTextureShadingMode(u32 mode) { return mode >= 4 && mode <= 9; }
bool IsSmoothShadingMode(u32 mode) { return mode == 3 || mode == 6 || mode == 9; }
bool IsFlatShadingMode(u32 mode) { return mode == 2 || mode == 5 || mode == 8; }
// The range test comes first because it keeps the index inside the ten entries.
bool HasFaceDrawRoutine(u32 mode) { return mode < 10 && kDrawRoutines[mode] != nullptr; }

void DrawFaceCorners(PolygonTarget* target, RKMaterial* material, const FaceCorners& corners) {
  const u32 mode = material->shadingMode;
  if (HasFaceDrawRoutine(mode)) kDrawRoutines[mode](target, material, corners);
}
