/*
 * Lays a moving object's shadow on the ground as one textured square. Build follows the light from
 * the object to the ground and turns the hit point, the attitude and the slope into a transform,
 * with flags for mirroring and distance. Render takes these results, passes the square through a
 * clipper shared by the shadows and hands the remaining polygon to the current surface. It draws
 * nothing until a Build has succeeded, and a failed Build hides the shadow again.
 */
#include "world/ObjShadow.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridRayQuery.h"
#include "graphics/GFXPolygon.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"

namespace {

// Corners and texture coordinates pair up by index. The square runs from -1 to 1, so scaling by
// the half size gives a side of twice that length.
const Point3F kUnitSquare[4] = {
    {-1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};
const Point2F kUnitTexCoords[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
const i32 kNormalOrder[4] = {0, 1, 2, 3};
const i32 kMirroredOrder[4] = {3, 2, 1, 0};

// One clipper for every shadow, made on first use.
NearPlaneClipper& Clipper() {
  static NearPlaneClipper clipper(20);
  return clipper;
}

bool IsGlide(const GFXSurface* surface) {
  return surface && surface->GetKind() == GFXSurface::KindGlide;
}

}  // namespace

bool GridShadowGround::Intersect(const Point3F& start, const Point3F& end, Point3F* hit) {
  if (!grid_) return false;
  GridRayQuery query(grid_);
  if (!query.Intersect(start, end, -1)) return false;
  *hit = query.GetHitPoint();
  return true;
}

Point3F GridShadowGround::NormalAt(const Point2I& point) {
  const GridHeightQuery* answer = grid_ ? grid_->GetHeightAt(point) : nullptr;
  return answer ? answer->normal : Point3F(0.0f, 0.0f, 1.0f);
}

ObjShadow::ObjShadow(f32 halfSize, i32 kind) {
  transform_.Identity();
  transform_.kind = kRotationIdentity;
  transform_.t.Set(0.0f, 0.0f, 0.0f);
  LoadTexture(halfSize, kind);
}

ObjShadow::~ObjShadow() { material_.ReleaseTexture(); }

void ObjShadow::LoadTexture(f32 halfSize, i32 kind) {
  halfSize_ = halfSize;
  char name[kMaterialNameSize];
  std::snprintf(name, sizeof name, "shad%d.bmp", kind);
  material_.kind = kMaterialTexture;
  material_.shadingMode = 3;
  material_.SetColourIndex(kColourIndex);
  material_.SetName(name);
  material_.LoadTexture(nullptr, false);
  // -1 matches neither drawing mode, so the next Render maps the coordinates again for the new
  // texture.
  texCoordMode_ = -1;
}

void ObjShadow::Build(GridFile* area, const Point3F& position, const EulerF& attitude,
                      const Point3F& light) {
  if (!area) {
    valid_ = false;
    return;
  }
  GridShadowGround ground(area);
  Build(&ground, position, attitude, light);
}

void ObjShadow::Build(ShadowGround* ground, const Point3F& p, const EulerF& a,
                      const Point3F& light) {
  // Cleared first, so that each early return below leaves the shadow hidden instead of showing the
  // last one.
  valid_ = false;
  if (!ground) return;
  const f32 length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
  // A light without direction would divide by zero in the next step.
  if (length <= 0.0f) return;
  const f32 scale = kRayLength / length;
  const Point3F end(p.x + light.x * scale, p.y + light.y * scale, p.z + light.z * scale);
  Point3F h;
  if (!ground->Intersect(p, end, &h)) return;
  const f32 dx = h.x - p.x, dy = h.y - p.y, dz = h.z - p.z;
  near_ = std::sqrt(dx * dx + dy * dy + dz * dz) <= kNearDistance;

  // The bank's cosine narrows the square sideways and the pitch's lengthwise; past 90
  // degrees one of them turns the square over.
  const f32 sx = std::cos(a.y) * halfSize_;
  const f32 sy = std::cos(a.x) * halfSize_;
  // One negative factor reverses the corner order; two amount to a half turn and keep it. With
  // half size 10, bank 120 degrees and pitch 0, sx is -5 and sy is 10, so the square is mirrored.
  mirrored_ = (sx < 0.0f) != (sy < 0.0f);

  // The slope is sampled at the corners of an unturned square around the hit; the heading plays no
  // part here. Casting cuts towards zero: h.x = 100.7 with half size 10 samples x at 90 and 110.
  Point3F n(0.0f, 0.0f, 0.0f);
  for (int cx : {-1, 1}) {
    for (int cy : {-1, 1}) {
      const Point2I corner(static_cast<i32>(h.x + cx * halfSize_),
                           static_cast<i32>(h.y + cy * halfSize_));
      const Point3F cn = ground->NormalAt(corner);
      n.Set(n.x + cn.x, n.y + cn.y, n.z + cn.z);
    }
  }
  // The mean is not brought back to unit length, as the tilt angles below depend only on the
  // ratios of its parts.
  n.Set(n.x / 4.0f, n.y / 4.0f, n.z / 4.0f);

  RMatrix3F scaleMatrix;
  scaleMatrix.Identity();
  scaleMatrix.kind = kRotationGeneral;
  scaleMatrix.Element(0, 0) = sx;
  scaleMatrix.Element(1, 1) = sy;
  RMatrix3F heading, tilt, turned;
  RMatrix3F::SetFromAngles(heading, EulerF(0.0f, 0.0f, a.z));
  // Level ground, (0, 0, 1), gives no tilt; a normal of (0.6, 0, 0.8) gives a second angle of
  // about 0.64 radians.
  RMatrix3F::SetFromAngles(tilt, EulerF(std::atan2(-n.y, n.z), std::atan2(n.x, n.z), 0.0f));
  // The scale must act first, along the square's own axes. After the heading or the tilt it would
  // skew the shadow.
  RMatrix3F::Multiply(scaleMatrix, heading, turned);
  RMatrix3F::Multiply(turned, tilt, transform_);
  transform_.kind = kRotationGeneral;
  transform_.t = h;
  valid_ = true;
}

void ObjShadow::MapTexCoords() {
  for (int i = 0; i < 4; ++i) material_.MapTexCoords(&kUnitTexCoords[i], &texCoords_[i]);
}

void ObjShadow::Render(u32) {
  if (!valid_) return;
  PolygonTarget* target = gPolygonTarget;
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  RKCamera* camera = gCurrentCamera;
  if (!surface || !camera) return;
  const i8 mode = IsGlide(surface) ? 1 : 0;
  // The mapped coordinates are kept between frames and redone only after a texture load or a
  // change between Glide and another surface.
  if (texCoordMode_ != mode) {
    MapTexCoords();
    texCoordMode_ = mode;
  }
  camera->SetObjectTransform(transform_);
  f32 tex[8];
  for (int i = 0; i < 4; ++i) {
    tex[2 * i] = texCoords_[i].x;
    tex[2 * i + 1] = texCoords_[i].y;
  }
  NearPlaneClipper& clipper = Clipper();
  clipper.SetInput(4, kUnitSquare, tex, nullptr);
  // The shared clipper still holds the previous shadow's data, so SetInput has to come before the
  // classification, and both before Clip.
  if (!clipper.ClassifyVertices()) return;
  GFXBitmap* texture = material_.GetBitmap();
  if (!texture) return;

  RKProjectedPoint* points[8];
  f32* texOut[8];
  // A mirrored square is read backwards, which cancels the reversal and keeps the winding the same
  // for both cases.
  const i32 count =
      clipper.Clip(4, mirrored_ ? kMirroredOrder : kNormalOrder, points, texOut, nullptr);
  if (count < 3) return;
  GFXPolyVertex vertices[8];
  GFXPolyVertex* vertexList[8];
  GFXPolyTexCoord coords[8];
  GFXPolyTexCoord* coordList[8];
  for (i32 i = 0; i < count; ++i) {
    vertices[i] = GFXPolyVertex(points[i]->x, points[i]->y, points[i]->depth, points[i]->invDepth);
    vertexList[i] = &vertices[i];
    coords[i].u = texOut[i][0];
    coords[i].v = texOut[i][1];
    coordList[i] = &coords[i];
  }
  GFXPolygon polygon;
  polygon.vertices = vertexList;
  polygon.texCoords = coordList;
  polygon.vertexCount = count;
  polygon.texture = texture;
  polygon.flags = 0x2008;
  const i32 subpixel = PolygonTarget::GetSubpixelBits(target);
  if (subpixel) {
    polygon.flags |= PolygonTarget::kSubpixelFlag;
    polygon.subpixelBits = subpixel;
  }
  surface->AddFlags(1);
  if (near_)
    DrawPolygonOnSurfaceFlags6(surface, &polygon);
  else
    DrawPolygonOnSurfaceEx(surface, &polygon);
}
