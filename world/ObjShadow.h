// The drop shadow of a moving object: one textured square laid on the terrain where a ray
// from the object along the light meets the ground, scaled by the object's attitude, turned
// with its heading and tilted to the ground's slope. The owner creates it with a half size
// and a kind (its texture "shad<kind>.bmp"); the artifact pass builds it each frame and
// renders it.
#pragma once

#include "engine3d/RKMaterial.h"
#include "engine3d/RKPart.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"

class GridFile;

// What a shadow asks of the ground under it.
class ShadowGround {
 public:
  virtual ~ShadowGround() = default;
  // The first point where the segment meets the ground.
  virtual bool Intersect(const Point3F& start, const Point3F& end, Point3F* hit) = 0;
  // The ground's normal at a point; straight up where nothing is known.
  virtual Point3F NormalAt(const Point2I& point) = 0;
};

// The ground of one scenery area's grid file.
class GridShadowGround : public ShadowGround {
 public:
  explicit GridShadowGround(GridFile* grid) : grid_(grid) {}
  bool Intersect(const Point3F& start, const Point3F& end, Point3F* hit) override;
  Point3F NormalAt(const Point2I& point) override;

 private:
  GridFile* grid_;
};

class ObjShadow : public RKRenderItem {
 public:
  static constexpr f32 kRayLength = 100000.0f;
  static constexpr f32 kNearDistance = 8000.0f;
  static constexpr u32 kColourIndex = 193;

  ObjShadow(f32 halfSize, i32 kind);
  ~ObjShadow() override;

  // Stores the half size and prepares the material with the kind's texture.
  void LoadTexture(f32 halfSize, i32 kind);
  // attitude is (pitch, bank, heading) in radians; light the direction the light travels.
  // Without an area, or without ground on the ray, the shadow is not drawn.
  void Build(GridFile* area, const Point3F& position, const EulerF& attitude, const Point3F& light);
  void Build(ShadowGround* ground, const Point3F& position, const EulerF& attitude,
             const Point3F& light);
  void Render(u32 pass) override;

  bool IsValid() const { return valid_; }
  bool IsMirrored() const { return mirrored_; }
  bool IsNear() const { return near_; }
  f32 GetHalfSize() const { return halfSize_; }
  const Matrix3F& GetTransform() const { return transform_; }
  RKMaterial& GetMaterial() { return material_; }

 private:
  void MapTexCoords();

  Point2F texCoords_[4];
  RKMaterial material_;
  f32 halfSize_ = 0.0f;
  Matrix3F transform_;
  bool valid_ = false;
  bool mirrored_ = false;
  bool near_ = false;
  i8 texCoordMode_ = -1;  // -1 unset, 0 software, 1 Glide
};
