// The camera as the rest of the 3D library sees it: the object transform block that every
// drawn object composes, and the projection and classification operations that parts,
// meshes, lighting, the clippers and the terrain call on whichever camera is current.
//
// Camera space has x to the right, y forward (depth) and z up; points are row vectors.
// Screen coordinates are integers with y downwards, scaled by the polygon target's
// sub-pixel shift.
//
// This is the interface only: the perspective camera implements it. Every operation is
// virtual, so code that draws through a camera links without knowing which one it is.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"

// A projected point. depth is the camera depth rounded to an integer (ProjectPoint and
// ProjectPointI keep the unrounded depth for their single point).
struct RKProjectedPoint {
  i32 x;
  i32 y;
  i32 depth;
  f32 invDepth;
};
static_assert(sizeof(RKProjectedPoint) == 16, "four 32-bit fields");

// What SetObjectTransform composes for the object about to be drawn. Parts copy the whole
// block into and out of their transform cache.
struct CameraObjectTransform {
  Matrix3F objectToCamera;
  Matrix3F objectToWorld;
  Matrix3F objectToScreen;  // objectToCamera followed by the projection scale
  Point3F eyeInObject;      // the eye in the object's coordinates

  // The record's own address, which is that of its first member.
  Matrix3F* GetMatrix() { return &objectToCamera; }
};

// A point on a face and the face's normal, for back-face tests.
struct RKFaceRecord {
  Point3F point;
  Point3F normal;
};

// Classification codes of spheres and points.
constexpr u32 kClassifyInside = 0;
constexpr u32 kClassifyOutside = 1;
constexpr u32 kClassifyCrossesNear = 2;
constexpr u32 kClassifyCrossesSide = 4;
// The render code that asks a receiver to classify its own bounding sphere first.
constexpr u32 kRenderClassifySelf = 8;
// FaceOrientation answers.
constexpr u32 kFaceFront = 16;
constexpr u32 kFaceBack = 32;

class RKCamera {
 public:
  RKCamera() = default;
  RKCamera(const RKCamera&) = delete;
  RKCamera& operator=(const RKCamera&) = delete;
  virtual ~RKCamera() = default;

  // The frame-begin operation: makes the camera current for drawing.
  virtual void Activate() = 0;
  virtual void ProjectPoints(i32 count, const Point3F* points, RKProjectedPoint* out) = 0;
  virtual void ProjectPointsI(i32 count, const Point3I* points, RKProjectedPoint* out) = 0;
  virtual RKProjectedPoint* ProjectPoint(const Point3F& point, RKProjectedPoint* out) = 0;
  virtual RKProjectedPoint* ProjectPointI(const Point3I& point, RKProjectedPoint* out) = 0;
  virtual f32 ProjectSize(f32 size, f32 depth) = 0;
  virtual f32 ProjectSizeI(i32 size, i32 depth) = 0;
  virtual RKProjectedPoint* ProjectScaledPoint(const Point3F& point, RKProjectedPoint* out) = 0;
  // Strides are in bytes. With a flags array, points behind the near plane get flag 1, set
  // *anyBehind and keep their projected entry unwritten.
  virtual void TransformProjectPoints(i32 count, const Point3F* points, Point3F* scaled,
                                      RKProjectedPoint* projected, i32 inStride, i32 scaledStride,
                                      i32 projectedStride, u8* flags, u8* anyBehind) = 0;
  virtual void TransformProjectPointsI(i32 count, const Point3I* points, Point3F* scaled,
                                       RKProjectedPoint* projected, i32 inStride, i32 scaledStride,
                                       i32 projectedStride, u8* flags, u8* anyBehind) = 0;
  virtual RKProjectedPoint* TransformProjectPoint(const Point3F& point, RKProjectedPoint* out) = 0;
  virtual RKProjectedPoint* TransformProjectPointI(const Point3I& point, RKProjectedPoint* out) = 0;
  virtual u32 ClassifySphere(const Point3F& centre, f32 radius) = 0;
  virtual u32 ClassifySphereI(const Point3I& centre, i32 radius) = 0;
  virtual u32 FaceOrientation(const RKFaceRecord& face) = 0;
  virtual u32 ClassifyPoint(const Point3F& point) = 0;
  virtual u32 ClassifyPointI(const Point3I& point) = 0;

  // Composes the object transform block for the next object (and lets the current light
  // set prepare for it); sets objectTransformSet.
  virtual void SetObjectTransform(const Matrix3F& objectToWorld) = 0;

  f32 GetNearDistance() const { return nearDistance; }
  const RectI& GetViewport() const { return viewport; }
  const Matrix3F& GetObjectToCamera() const { return objectTransform.objectToCamera; }
  const Matrix3F& GetObjectToScreen() const { return objectTransform.objectToScreen; }
  const Point3F& GetEyeInObject() const { return objectTransform.eyeInObject; }
  void TransformToCamera(const Point3F& point, Point3F& out) const {
    Point3F::MultiplyMatrix3F(point, objectTransform.objectToCamera, out);
  }

  Matrix3F worldToCamera;
  Matrix3F scaleMatrix;
  CameraObjectTransform objectTransform;
  u8 objectTransformSet = 0;
  Point3F projectionScale;
  Point2F screenCentre;
  RectI viewport;
  f32 window[4];  // left, top, right, bottom on the projection plane
  f32 nearDistance = 0.0f;
};

// The camera that draws this frame; null outside the 3D drawing.
extern RKCamera* gCurrentCamera;
inline RKCamera* GetCurrentCamera() { return gCurrentCamera; }
