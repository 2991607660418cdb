// The camera as the rest of the 3D library sees it: the object transform block that every
// drawn object composes, and the projection and classification operations that parts,
// meshes, lighting, the clippers and the terrain call on whichever camera is current.
//
// Camera space has x to the right, y forward (depth) and z up; points are row vectors.
// Screen coordinates are integers with y downwards, scaled by the polygon target's
// sub-pixel shift.
//
// RKCamera holds what every camera shares (placement, viewport, view window, near distance
// and the object transform block); RKPerspectiveCamera is the one that projects. The
// projection and classification operations are virtual, so code that draws through a camera
// links without knowing which one it is.
#pragma once

#include "engine3d/RKContext.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"

// A projected point: screen x and y (with the polygon target's sub-pixel bits), the camera
// depth rounded to an integer (an integer camera point's own depth) and 1 / depth.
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
  RKCamera();
  RKCamera(const RKCamera&) = delete;
  RKCamera& operator=(const RKCamera&) = delete;
  virtual ~RKCamera() = default;

  // The frame-begin operation: takes over the target surface's clip rectangle (the viewport),
  // works out the projection scale and centre and makes the camera current. The base part;
  // cameras that project add their own.
  virtual void Activate();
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

  // Composes the object transform block for the next object, sets objectTransformSet and
  // lets the current light set prepare for the object.
  virtual void SetObjectTransform(const Matrix3F& objectToWorld);

  // Places the camera: cameraToWorld is inverted into worldToCamera and the transform cache
  // is told (at once when this camera is current, else at its next activation).
  void SetViewTransform(const Matrix3F& cameraToWorld);
  // The frame-end operation: the target surface gets back the clip rectangle it had before
  // Activate and no camera is current.
  void EndFrame();

  f32 GetNearDistance() const { return nearDistance; }
  // Left, top, right, bottom on the projection plane.
  const f32* GetWindow() const { return window; }
  const RectI& GetViewport() const { return viewport; }
  const Matrix3F& GetWorldToCamera() const { return worldToCamera; }
  const Matrix3F& GetObjectToCamera() const { return objectTransform.objectToCamera; }
  const Matrix3F& GetObjectToWorld() const { return objectTransform.objectToWorld; }
  const Matrix3F& GetObjectToScreen() const { return objectTransform.objectToScreen; }
  const Point3F& GetEyeInObject() const { return objectTransform.eyeInObject; }
  const Point2F& GetScreenCentre() const { return screenCentre; }
  const Point3F& GetProjectionScale() const { return projectionScale; }
  RKContext& GetContext() { return context; }
  void TransformToCamera(const Point3F& point, Point3F& out) const {
    Point3F::MultiplyMatrix3F(point, objectTransform.objectToCamera, out);
  }
  // A direction of the current object's space turned into camera space.
  void TransformDirectionToCamera(const Point3F& direction, Point3F& out) const {
    Point3F::MultiplyRMatrix3F(direction, objectTransform.objectToCamera, out);
  }

  // The transform block of the object being drawn: the transform cache copies it whole.
  CameraObjectTransform objectTransform;
  u8 objectTransformSet = 0;

 protected:
  Matrix3F worldToCamera;
  Matrix3F scaleMatrix;
  RKContext context;
  u8 followContext = 0;
  Point3F projectionScale{1.0f, 1.0f, 1.0f};
  Point2F screenCentre{0.0f, 0.0f};
  RectI viewport;
  f32 window[4] = {-1.0f, 1.0f, 1.0f, -1.0f};  // left, top, right, bottom on the projection plane
  f32 nearDistance = 0.0f;
  // 2 to the power of the target's sub-pixel bits, as of the last Activate.
  f32 subpixelScale = 1.0f;
};

// Indices of RKCamera::window.
constexpr int kWindowLeft = 0;
constexpr int kWindowTop = 1;
constexpr int kWindowRight = 2;
constexpr int kWindowBottom = 3;

// The one camera that projects: a pinhole at the origin of camera space looking along +y
// through the view window at focalDistance.
class RKPerspectiveCamera : public RKCamera {
 public:
  // window is left, top, right, bottom (left < right, top > bottom).
  RKPerspectiveCamera(const RectI& viewport, const f32 window[4], f32 nearDistance,
                      f32 focalDistance, u8 followContext);

  void Activate() override;
  void ProjectPoints(i32 count, const Point3F* points, RKProjectedPoint* out) override;
  void ProjectPointsI(i32 count, const Point3I* points, RKProjectedPoint* out) override;
  RKProjectedPoint* ProjectPoint(const Point3F& point, RKProjectedPoint* out) override;
  RKProjectedPoint* ProjectPointI(const Point3I& point, RKProjectedPoint* out) override;
  f32 ProjectSize(f32 size, f32 depth) override;
  f32 ProjectSizeI(i32 size, i32 depth) override;
  RKProjectedPoint* ProjectScaledPoint(const Point3F& point, RKProjectedPoint* out) override;
  void TransformProjectPoints(i32 count, const Point3F* points, Point3F* scaled,
                              RKProjectedPoint* projected, i32 inStride, i32 scaledStride,
                              i32 projectedStride, u8* flags, u8* anyBehind) override;
  void TransformProjectPointsI(i32 count, const Point3I* points, Point3F* scaled,
                               RKProjectedPoint* projected, i32 inStride, i32 scaledStride,
                               i32 projectedStride, u8* flags, u8* anyBehind) override;
  RKProjectedPoint* TransformProjectPoint(const Point3F& point, RKProjectedPoint* out) override;
  RKProjectedPoint* TransformProjectPointI(const Point3I& point, RKProjectedPoint* out) override;
  u32 ClassifySphere(const Point3F& centre, f32 radius) override;
  u32 ClassifySphereI(const Point3I& centre, i32 radius) override;
  u32 FaceOrientation(const RKFaceRecord& face) override;
  u32 ClassifyPoint(const Point3F& point) override;
  u32 ClassifyPointI(const Point3I& point) override;

  f32 GetFocalDistance() const { return focalDistance; }
  // Changes the view window and focal distance; the next Activate takes them up.
  void SetWindow(const f32 window[4], f32 focalDistance);

 protected:
  f32 focalDistance = 1.0f;
  // Unit normals of the side planes: left and right in camera (x, y), top and bottom in
  // (z, y); a point lies inside a plane when its dot product with the normal is positive.
  Point2F planeLeft{1.0f, 0.0f};
  Point2F planeRight{-1.0f, 0.0f};
  Point2F planeTop{-1.0f, 0.0f};
  Point2F planeBottom{1.0f, 0.0f};

 private:
  u32 ClassifyCameraSphere(const Point3F& centre, f32 radius) const;
  u32 ClassifyObjectPoint(const Point3F& point);
};

// The camera that draws this frame; null outside the 3D drawing.
extern RKCamera* gCurrentCamera;
inline RKCamera* GetCurrentCamera() { return gCurrentCamera; }
