// A placement in the world: a position and three rotation angles, and the transform built
// from them the first time it is read after a change. Shape instances carry one; a camera
// may follow one.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Point.h"

class RKContext {
 public:
  RKContext();
  RKContext(const RKContext&) = default;
  RKContext& operator=(const RKContext&) = default;
  virtual ~RKContext() = default;

  // The transform of the latest position and angles; rebuilt at most once per change.
  Matrix3F* GetTransform() {
    if (dirty) UpdateTransform();
    return &transform;
  }
  void UpdateTransform();

  void SetPosition(const Point3F& p) {
    position = p;
    dirty = 1;
  }
  void SetRotation(const EulerF& angles) {
    rotation = angles;
    dirty = 1;
  }
  const Point3F& GetPosition() const { return position; }
  const EulerF& GetRotation() const { return rotation; }

 private:
  Matrix3F transform;
  u8 dirty = 1;
  Point3F position{0.0f, 0.0f, 0.0f};
  EulerF rotation{0.0f, 0.0f, 0.0f};
};
