// The hand-off of a mesh face to the graphics layer, shared by the meshes and the animated
// meshes: the corners of one polygon (a face's own or what the near plane left of it) go to
// the submission routine that the material's shading mode selects.
#pragma once

#include <vector>

#include "foundation/Point.h"
#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"

struct PolygonTarget;
class RKMaterial;

// Shades of a vertex are three channels on the 0..65535 scale; this one is unshaded.
constexpr i32 kFullLight = 65535;

// The corners of one polygon as the draw routines take them.
struct FaceCorners {
  static constexpr i32 kMax = 5;
  i32 n = 0;
  GFXPolyVertex* vertices[kMax] = {};
  const i32* colours[kMax] = {};
  const Point2F* tex[kMax] = {};
  const i32* flat = nullptr;  // the one colour of a flat-shaded face
};

// A corner of a face cut by the near plane.
struct FaceClipSlot {
  GFXPolyVertex screen;
  i32 colour[3];
  Point2F tex;
};

// Grows a working array shared by every mesh to at least n entries, so that no count can
// overrun it.
template <typename T>
void EnsureWorkSize(std::vector<T>& v, i32 n) {
  if (n > 0 && v.size() < static_cast<size_t>(n)) v.resize(static_cast<size_t>(n));
}

bool IsTextureShadingMode(u32 mode);
bool IsSmoothShadingMode(u32 mode);
bool IsFlatShadingMode(u32 mode);
// Whether a routine draws the mode (0 and modes past 9 draw nothing).
bool HasFaceDrawRoutine(u32 mode);
// Submits the corners (3 or 4) with the routine of the material's shading mode; texture
// coordinates go through the material's mapping first.
void DrawFaceCorners(PolygonTarget* target, RKMaterial* material, const FaceCorners& corners);

// Where an edge from a to b (their camera-space depths) crosses the near plane, as a fraction
// of the edge. It lies on the edge whatever the corners hold: a mesh with absurd coordinates
// draws a wrong face, never a number outside the edge.
inline f32 NearCrossing(f32 depthA, f32 depthB, f32 nearDistance) {
  const f32 t = (nearDistance - depthA) / (depthB - depthA);
  if (!(t >= 0.0f)) return 0.0f;  // also NaN
  return t > 1.0f ? 1.0f : t;
}
