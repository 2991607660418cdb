// The taxi and landing lights' pool of light on the ground ahead of the aircraft at night.
// Each light is a frustum fixed to the aircraft (a mount point, an aim point and a reach);
// where its rays meet the ground a polygon is cut, and the spot image is laid on it as a
// slide projected from the light. Only the Glide surface draws it; every other back-end
// draws nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine3d/terrain/GridClip.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"

class GFXBitmap;
class Terrain;

// A 4 x 4 float matrix, row-major, that takes column vectors (x, y, z, 1).
struct SpotMatrix {
  f32 m[4][4] = {};

  static SpotMatrix Identity();
  // The matrix of a rigid transform of row vectors (p R + t).
  static SpotMatrix Of(const Matrix3F& transform);
  SpotMatrix operator*(const SpotMatrix& b) const;
  // (X, Y, Z, W) of the point.
  void Apply(const Point3F& p, f32 out[4]) const;
};

// Where a segment meets the ground: the point and the surface normal there.
class SpotGround {
 public:
  virtual ~SpotGround() = default;
  virtual bool Intersect(const Point3F& start, const Point3F& end, Point3F* hit,
                         Point3F* normal) = 0;
};

// The terrain's areas as a ground for segments in the camera's world frame, which is the
// local frame moved by shift (the viewer's tile). A segment is asked of the area under its
// start, then of the one under its end.
class TerrainSpotGround : public SpotGround {
 public:
  TerrainSpotGround(const Terrain& terrain, const Point3F& shift)
      : terrain_(terrain), shift_(shift) {}
  bool Intersect(const Point3F& start, const Point3F& end, Point3F* hit, Point3F* normal) override;

 private:
  bool IntersectArea(const Point3F& under, const Point3F& start, const Point3F& end, Point3F* hit,
                     Point3F* normal);

  const Terrain& terrain_;
  Point3F shift_;
};

class SpotLight {
 public:
  static constexpr f32 kNear = 0.5f;
  static constexpr int kMaxPolygon = kClipScratchSize;

  SpotLight(const Point3F& mount, const Point3F& aim, f32 spread, f32 reach);
  virtual ~SpotLight() = default;

  // The corner rays in the aircraft's frame: near point, far point.
  const Point3F& Near(int corner) const { return rays_[corner][0]; }
  const Point3F& Far(int corner) const { return rays_[corner][1]; }
  // From the aircraft's frame to the light's clip space.
  const SpotMatrix& GetLightMatrix() const { return lightMatrix_; }

  // The lit polygon on the ground, in the frame of the aircraft transform (the camera's
  // world), each vertex with its shade: brightness x 0.25 at the light fading to 0 at the
  // reach. 0 when no corner ray meets the ground or the rays never cross it.
  int GroundPolygon(const Matrix3F& aircraft, SpotGround& ground, f32 brightness,
                    ClipVertex out[kMaxPolygon]) const;
  // The spot drawn on the current Glide surface with the current camera; false when any
  // part of it is missing (no Glide surface, no ground, no image, nothing in view).
  bool Render(const Matrix3F& aircraft, f32 nearDistance, SpotGround& ground, f32 brightness);

 private:
  Point3F rays_[4][2];
  SpotMatrix lightMatrix_;
};

// Which of the aircraft's light lists shine: both need the master switch and no crash view.
struct SpotSwitches {
  bool taxi = false, landing = false;
};
SpotSwitches SpotLightsShining(bool taxiSwitch, bool landingSwitch, bool masterSwitch,
                               bool crashView);

// The taxi and landing lights of an aircraft type (none for a type outside 0..5).
class AircraftSpotLights {
 public:
  void Build(int type);
  int GetType() const { return type_; }
  const std::vector<std::unique_ptr<SpotLight>>& Taxi() const { return taxi_; }
  const std::vector<std::unique_ptr<SpotLight>>& Landing() const { return landing_; }
  // Draws the lights the switches turn on; how many drew.
  int Render(const Matrix3F& aircraft, f32 nearDistance, SpotGround& ground, f32 brightness,
             SpotSwitches on);

 private:
  int type_ = -1;
  std::vector<std::unique_ptr<SpotLight>> taxi_;
  std::vector<std::unique_ptr<SpotLight>> landing_;
};

// The world's aircraft's lights this frame, after the terrain: the switches from the panel,
// the aircraft's place and attitude, the terrain and the sky's daylight.
void RenderAircraftSpotLights(f32 nearDistance);
// The spot image, loaded from the common set at the first draw and kept for the run.
GFXBitmap* GetSpotLightImage();
