// The drawing fixture of the parts' tests: a perspective camera at the origin looking along +y
// (x right, z up) onto a recording surface, a sun straight down, and palette materials whose
// shading modes are set; the part is drawn with the identity transform.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKPart.h"
#include "engine3d/tests/TestCamera.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace e3dtest {

inline constexpr f32 kSceneWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};

inline Matrix3F SceneTranslation(f32 x, f32 y, f32 z) { return Translation(x, y, z); }

// A list of palette materials of the given types (prepared, so their shading modes are set).
inline RKMaterialList* PaletteMaterials(const std::vector<u32>& types) {
  auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*) * types.size()));
  for (size_t i = 0; i < types.size(); ++i) {
    array[i] = new RKMaterial;
    array[i]->kind = kMaterialPalette;
    array[i]->type = types[i];
    array[i]->SetColourIndex(static_cast<u32>(10 + i));
    array[i]->LoadTexture(nullptr, true);
  }
  auto* list = new RKMaterialList;
  list->SetMaterials(array, static_cast<i32>(types.size()), 1);
  return list;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineClasses();
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    camera.SetViewTransform(SceneTranslation(0, 0, 0));
    camera.Activate();
    sun.type = kLightDirectional;
    sun.SetDirection(0, 0, -1);
    sun.SetColour(1, 1, 1);
    lights.AddLight(&sun);
    lights.BeginFrame();
    camera.SetObjectTransform(SceneTranslation(0, 0, 0));
  }
  void TearDown() override {
    PolygonTarget::SwapMaterialList(&target, nullptr);
    lights.Deactivate();
    camera.EndFrame();
    EndPolygonTarget(&target);
  }
  void Use(RKMaterialList* list) {
    materials.reset(list);
    PolygonTarget::SwapMaterialList(&target, list);
  }
  // The projection of a camera point, as the drawn vertices carry it.
  RKProjectedPoint Project(const Point3F& p) {
    RKProjectedPoint out;
    camera.ProjectPoint(p, &out);
    return out;
  }

  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kSceneWindow, 2.5f, 90.0f, 0};
  RKLight sun;
  RKLightSet lights;
  std::unique_ptr<RKMaterialList> materials;
};

}  // namespace e3dtest
