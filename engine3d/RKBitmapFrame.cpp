/*
 * Draws a part as a single textured quad placed at the object's origin in camera space, and loads,
 * saves and prints the settings that shape it. Render takes the material from the target's current
 * list and the object's placement from the current camera, builds four corners in camera space,
 * lets the camera project them and submits them with their texture coordinates. The quad passes
 * through file-level arrays that the next sprite overwrites.
 */
#include "engine3d/RKBitmapFrame.h"

#include <cmath>
#include <cstdio>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKMaterial.h"
#include "graphics/PolygonSubmit.h"
#include "graphics/PolygonTarget.h"

namespace {

constexpr f32 kQuarterTurn = 1.570795f;

// The quad of the sprite being drawn; drawing is single-threaded.
GFXPolyVertex gVertices[4];
GFXPolyVertex* gVertexPointers[4] = {&gVertices[0], &gVertices[1], &gVertices[2], &gVertices[3]};
GFXPolyTexCoord gTex[4];
GFXPolyTexCoord* gTexPointers[4] = {&gTex[0], &gTex[1], &gTex[2], &gTex[3]};
// Same order as the corners Render builds: bottom left, top left, top right, bottom right.
// Changing one order without the other turns or mirrors the picture.
const Point2F kCornerTex[4] = {Point2F(0, 1), Point2F(0, 0), Point2F(1, 0), Point2F(1, 1)};

// Works in f64 and saturates, because casting an out-of-range value to i32 is undefined. The
// fraction is cut towards zero: 0.1 gives 6553.6, stored as 6553.
i32 ToFixed(f32 value) {
  const f64 v = static_cast<f64>(value) * 65536.0;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<i32>(v);
}

}  // namespace

// The sign of the pitch is dropped, and both branches meet at 0.5, so there is no jump: a quarter
// of the way up gives 0.75.
f32 RKBitmapFramePart::SquishForPitch(f32 pitch) {
  const f32 r = std::fabs(pitch) / kQuarterTurn;
  return r > 0.5f ? 0.5f : 1.0f - r;
}

void RKBitmapFramePart::Render(u32 code) {
  (void)code;
  PolygonTarget* target = GetPolygonTarget();
  auto* list = static_cast<RKMaterialList*>(PolygonTarget::GetMaterialList(target));
  RKMaterial* material = list ? list->GetMaterial(mat) : nullptr;
  if (!material || material->kind != kMaterialTexture || !material->texture) return;
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return;
  Point3F p;
  camera->TransformToCamera(fCenter, p);
  // Negated so that a NaN depth is rejected as well as one on or behind the near plane.
  if (!(p.y > camera->GetNearDistance())) return;

  const Point2F texScale = MaterialTextureCache::GetScale(material->texture.get());
  const f32 tw = 256.0f * texScale.x;
  const f32 th = 256.0f * texScale.y;
  const Matrix3F& toCamera = camera->GetObjectToCamera();
  const Point3F& o = toCamera.t;
  // With tw 64, xOffset 16 and scale 0.5 the quad runs from -8 to 24. Top and bottom stay in
  // texels here, as the two branches below scale them differently.
  const f32 left = -static_cast<f32>(xOffset) * scale;
  const f32 right = (tw - static_cast<f32>(xOffset)) * scale;
  const f32 top = static_cast<f32>(yOffset);
  const f32 bottom = static_cast<f32>(yOffset) - th;
  Point3F corners[4];
  // All four corners share the depth o.y, which keeps the quad parallel to the screen.
  if (!squishRotate) {
    corners[0] = Point3F(o.x + left, o.y, o.z + bottom * scale);
    corners[1] = Point3F(o.x + left, o.y, o.z + top * scale);
    corners[2] = Point3F(o.x + right, o.y, o.z + top * scale);
    corners[3] = Point3F(o.x + right, o.y, o.z + bottom * scale);
  } else {
    RMatrix3F back = toCamera;
    back.Transpose();
    EulerF angles;
    EulerF::FromMatrix(back, &angles);
    const f32 sz = scale * SquishForPitch(angles.x);
    RMatrix3F roll;
    roll.Set(EulerF(0.0f, angles.y, 0.0f));
    // Only angles.y is kept for the turn. The corners are turned about the origin first and moved
    // by o afterwards; the other order would swing the sprite about the eye.
    roll.Transpose();
    const Point3F q[4] = {Point3F(left, 0, bottom * sz), Point3F(left, 0, top * sz),
                          Point3F(right, 0, top * sz), Point3F(right, 0, bottom * sz)};
    for (i32 i = 0; i < 4; ++i) {
      Point3F::MultiplyRMatrix3F(q[i], roll, corners[i]);
      corners[i] += o;
    }
  }
  RKProjectedPoint projected[4];
  camera->ProjectPoints(4, corners, projected);
  for (i32 i = 0; i < 4; ++i) {
    gVertices[i] =
        GFXPolyVertex(projected[i].x, projected[i].y, projected[i].depth, projected[i].invDepth);
    Point2F mapped;
    material->MapTexCoords(&kCornerTex[i], &mapped);
    gTex[i].u = mapped.x;
    gTex[i].v = mapped.y;
  }
  SubmitMaterialQuad(target, material, gVertexPointers, gTexPointers);
}

void RKBitmapFramePart::ComputeBounds() {
  // The sprite turns to face the eye: its sphere is the only extent it has on every axis.
  const Point3F r(fRadius, fRadius, fRadius);
  box.min = fCenter - r;
  box.max = fCenter + r;
}

bool RKBitmapFramePart::Read(StreamIO& stream, u32 version) {
  if (!RKPartBase::Read(stream, version)) return false;
  i32 v[4];
  // Four 32-bit values and the flag make 20 bytes, the amount kSavedSize adds to the base.
  if (GetPayloadRemaining(stream) < 20) {
    FailCurrentLoad("a bitmap frame shorter than its fields");
    return false;
  }
  if (!stream.Read(sizeof v, v) || !stream.Read(4, &squishRotate)) return false;
  mat = v[0];
  xOffset = v[1];
  yOffset = v[2];
  scale = static_cast<f32>(v[3]) / 65536.0f;
  return true;
}

// Field order and sizes must match Read, with the base's data first.
bool RKBitmapFramePart::Write(StreamIO& stream, u32 version) const {
  const i32 v[4] = {mat, xOffset, yOffset, ToFixed(scale)};
  return RKPartBase::Write(stream, version) && stream.Write(sizeof v, v) &&
         stream.Write(4, &squishRotate);
}

void RKBitmapFramePart::Dump(i32 depth, i32 indent) const {
  RKPartBase::Dump(depth, indent);
  if (depth == 0) return;
  const i32 w = indent + 1;
  std::printf("%*cmat: %4d\n", w, ' ', mat);
  std::printf("%*cx-offset: %d, y-offset: %4d, scale: %4.2f\n", w, ' ', xOffset, yOffset,
              static_cast<double>(scale));
  // 'c' for a clear flag is what the dump has always printed.
  std::printf("%*csquish & rotate? %c\n", w, ' ', squishRotate ? 'y' : 'c');
}
