// A camera for the parts' tests: object space is camera space moved by the object
// transform, and projection drops the depth (screen x = 8 x, y = -8 z, in eighths of a pixel).
#pragma once

#include <cmath>
#include <vector>

#include "engine3d/RKCamera.h"

namespace e3dtest {

// Replaces the projection of RKCamera with arithmetic simple enough to predict by hand.
// ProjectPoint holds the projection, and ProjectPoints and ProjectScaledPoint go through it; the
// integer point and TransformProject variants leave their outputs unwritten, so a test must not
// read results from them. classifyAnswer is the canned reply of both sphere tests, while
// classifications and transformsSet record calls for a test to inspect.
class TestCamera : public RKCamera {
 public:
  TestCamera() {
    worldToCamera.Identity();
    worldToCamera.kind = kRotationIdentity;
    objectTransform.objectToCamera.Identity();
    objectTransform.objectToWorld.Identity();
    objectTransform.objectToScreen.Identity();
  }

  void Activate() override { gCurrentCamera = this; }
  void ProjectPoints(i32 count, const Point3F* points, RKProjectedPoint* out) override {
    for (i32 i = 0; i < count; ++i) ProjectPoint(points[i], &out[i]);
  }
  void ProjectPointsI(i32, const Point3I*, RKProjectedPoint*) override {}
  RKProjectedPoint* ProjectPoint(const Point3F& p, RKProjectedPoint* out) override {
    // lround takes halves away from zero. The point (1, 5, 2) gives x = 8, y = -16, depth = 5 and
    // invDepth = 0.2.
    out->x = static_cast<i32>(std::lround(p.x * 8.0f));
    out->y = static_cast<i32>(std::lround(-p.z * 8.0f));
    out->depth = static_cast<i32>(std::lround(p.y));
    // A point at depth zero gets invDepth 0 instead of a division by zero; negative depths keep
    // their sign.
    out->invDepth = p.y != 0.0f ? 1.0f / p.y : 0.0f;
    return out;
  }
  RKProjectedPoint* ProjectPointI(const Point3I&, RKProjectedPoint* out) override { return out; }
  f32 ProjectSize(f32 size, f32) override { return size; }
  f32 ProjectSizeI(i32 size, i32) override { return static_cast<f32>(size); }
  RKProjectedPoint* ProjectScaledPoint(const Point3F& p, RKProjectedPoint* out) override {
    return ProjectPoint(p, out);
  }
  void TransformProjectPoints(i32, const Point3F*, Point3F*, RKProjectedPoint*, i32, i32, i32, u8*,
                              u8*) override {}
  void TransformProjectPointsI(i32, const Point3I*, Point3F*, RKProjectedPoint*, i32, i32, i32, u8*,
                               u8*) override {}
  RKProjectedPoint* TransformProjectPoint(const Point3F&, RKProjectedPoint* out) override {
    return out;
  }
  RKProjectedPoint* TransformProjectPointI(const Point3I&, RKProjectedPoint* out) override {
    return out;
  }
  u32 ClassifySphere(const Point3F&, f32) override {
    // Only the float form counts its calls; ClassifySphereI gives the same answer without leaving
    // a trace.
    ++classifications;
    return classifyAnswer;
  }
  u32 ClassifySphereI(const Point3I&, i32) override { return classifyAnswer; }
  u32 FaceOrientation(const RKFaceRecord&) override { return kFaceFront; }
  u32 ClassifyPoint(const Point3F&) override { return kClassifyInside; }
  u32 ClassifyPointI(const Point3I&) override { return kClassifyInside; }

  void SetObjectTransform(const Matrix3F& objectToWorld) override {
    transformsSet.push_back(objectToWorld);
    objectTransform.objectToWorld = objectToWorld;
    // The product uses worldToCamera as it is at this moment, so a test that changes it must set
    // the object transform again.
    Matrix3F::Multiply(objectToWorld, worldToCamera, objectTransform.objectToCamera);
    objectTransform.objectToScreen = objectTransform.objectToCamera;
    objectTransformSet = 1;
  }

  std::vector<Matrix3F> transformsSet;
  u32 classifyAnswer = kClassifyInside;
  int classifications = 0;
};

inline Matrix3F Translation(f32 x, f32 y, f32 z) {
  Matrix3F m;
  m.Identity();
  m.kind = kRotationIdentity;
  m.t.Set(x, y, z);
  return m;
}

}  // namespace e3dtest
