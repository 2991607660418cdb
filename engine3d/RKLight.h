// Vertex lighting. A light set holds an ambient colour and up to ten lights; each light, by
// its type (1 directional, 2 point), carries the functions that add its share to a colour
// accumulator of three floats on the 0..65535 scale. The world attaches the set to the frame
// (BeginFrame ... Deactivate); the camera re-targets it to each object as the object's
// transform is set, and meshes, animated meshes and the terrain ask it for vertex colours.
//
// The normal table: 256 fixed unit vectors, so that vertex records can carry one byte per
// normal.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "foundation/Types.h"

class RKLight;

// A vertex handed to the shading functions: a position and its unit normal, in object
// coordinates (or in world coordinates for the world variants).
struct RKObjectVertex {
  Point3F position;
  Point3F normal;
};
static_assert(sizeof(RKObjectVertex) == 24, "six floats");

using RKLightPrepareFn = void (*)(RKLight* light, const Point3F& centre, f32 radius,
                                  const Matrix3F& worldToObject);
using RKLightShadeFn = void (*)(RKLight* light, const RKObjectVertex& vertex, f32 accumulator[3]);

constexpr u32 kLightDirectional = 1;
constexpr u32 kLightPoint = 2;

// The optional shadow map of a directional light: one byte (0 = full shadow, 255 = none) per
// cell of a square grid laid over the world's x and y.
struct RKShadowMap {
  const u8* cells = nullptr;  // null: no map
  u32 cellCount = 0;          // bytes at cells; an index past them reads as no shadow
  u32 mask = 0;               // applied to each cell coordinate
  u32 rowShift = 0;
  f32 scale = 1.0f;  // cells per world unit
  f32 originX = 0.0f;
  f32 originY = 0.0f;
};

class RKLight {
 public:
  RKLight() = default;
  RKLight(const RKLight&) = delete;
  RKLight& operator=(const RKLight&) = delete;
  virtual ~RKLight() = default;

  // Installs the functions of the light's type, makes it active and unprepared; a type this
  // engine does not know gets no functions and stays inactive, and the set passes it by.
  virtual void Install();

  void SetColour(f32 r, f32 g, f32 b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
  }
  void SetDirection(f32 x, f32 y, f32 z) { worldDirection.Set(x, y, z); }
  void SetPosition(f32 x, f32 y, f32 z) { worldPosition.Set(x, y, z); }
  // Attenuation 1 / (c0 + c1 d + c2 d^2) and the range beyond which a point light is dark.
  void SetAttenuation(f32 c0, f32 c1, f32 c2, f32 range) {
    attenuationCoefficients[0] = c0;
    attenuationCoefficients[1] = c1;
    attenuationCoefficients[2] = c2;
    attenuationCoefficients[3] = range;
  }
  // Stops the light: inactive, no functions.
  void Release();
  bool IsUsable() const { return active && Prepare && ShadeVertex && ShadeWorldVertex; }

  u8 active = 0;
  u8 prepared = 0;
  RKLightPrepareFn Prepare = nullptr;
  RKLightShadeFn ShadeVertex = nullptr;
  RKLightShadeFn ShadeWorldVertex = nullptr;
  u32 type = 0;
  f32 colour[3] = {0.0f, 0.0f, 0.0f};  // 0..1
  Point3F vector{0.0f, 0.0f, 0.0f};
  f32 shadowFactor = 1.0f;
  u32 pointState = 0;  // 0 out of range, 1 near (per vertex), 2 far (one direction per object)
  f32 attenuation = 1.0f;
  Point3F positionInObject{0.0f, 0.0f, 0.0f};
  f32 attenuationCoefficients[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // c0, c1, c2, range
  Point3F worldPosition{0.0f, 0.0f, 0.0f};
  Point3F worldDirection{0.0f, 0.0f, -1.0f};  // the way the light travels
  RKShadowMap shadowMap;
};

class RKLightSet {
 public:
  static constexpr i32 kMaxLights = 10;

  RKLightSet();
  RKLightSet(const RKLightSet&) = delete;
  RKLightSet& operator=(const RKLightSet&) = delete;

  // Each component times 65536 (colours of 0..1 to the accumulator's scale).
  void SetAmbient(f32 r, f32 g, f32 b);
  // Appends the light; false (nothing changes) for null or when the set is full.
  bool AddLight(RKLight* light);
  i32 GetCount() const { return count; }
  RKLight* GetLight(i32 i) const { return i >= 0 && i < count ? lights[i] : nullptr; }

  // Lighting on: installs every light, prepares for the current object and becomes
  // gCurrentLightSet.
  void BeginFrame();
  // Lighting off: releases every light and clears gCurrentLightSet.
  void Deactivate();
  // The camera's object transform changed: object-space data of the lights is stale.
  void PrepareForObject();
  // Prepares each light for an object of this centre and radius (object coordinates).
  void PrepareLights(const Point3F& centre, f32 radius);
  void ShadeVertex(const RKObjectVertex& vertex, i32 out[3]);
  void ShadeVertexByNormalIndex(const Point3F& position, u32 normalIndex, i32 out[3]);
  void ShadeWorldVertex(const RKObjectVertex& vertex, i32 out[3]);

  Matrix3F worldToObject;
  f32 ambient[3] = {0.0f, 0.0f, 0.0f};

 private:
  i32 count = 0;
  RKLight* lights[kMaxLights] = {};

 public:
  u8 hasObject = 0;
  u8 lightsPrepared = 0;
};

// The light set of the frame; null while lighting is off.
extern RKLightSet* gCurrentLightSet;
inline RKLightSet* GetCurrentLightSet() { return gCurrentLightSet; }

constexpr u32 kNormalTableSize = 256;
// Entry index & 255 of the normal table.
const Point3F* NormalFromIndex(u32 index);
