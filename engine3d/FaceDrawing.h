// The hand-off of a mesh face to the graphics layer, shared by the meshes and the animated
// meshes: the corners of one polygon (a face's own or what the near plane left of it) go to
// the submission routine that the material's shading mode selects.
#pragma once

#include "foundation/Point.h"
#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"

class PolygonTarget;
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

bool IsTextureShadingMode(u32 mode);
bool IsSmoothShadingMode(u32 mode);
bool IsFlatShadingMode(u32 mode);
// Whether a routine draws the mode (0 and modes past 9 draw nothing).
bool HasFaceDrawRoutine(u32 mode);
// Submits the corners (3 or 4) with the routine of the material's shading mode; texture
// coordinates go through the material's mapping first.
void DrawFaceCorners(PolygonTarget* target, RKMaterial* material, const FaceCorners& corners);
