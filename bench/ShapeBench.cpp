// The aircraft shape through the whole 3D drawing road: camera, lights, shape instance, meshes
// and cell-animation parts, polygon submission and the software rasteriser, into a 640 by 480
// frame. Each iteration draws the shape 1,000 times at different attitudes and animation
// frames; the figure is shapes per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"
#include "tools/rkauthor/ShapeComposer.h"
#include "tools/rkauthor/StockShapes.h"

namespace {

constexpr i32 kWidth = 640;
constexpr i32 kHeight = 480;
constexpr int kShapes = 1000;

struct Scene {
  std::unique_ptr<GFXPalette> palette = std::make_unique<GFXPalette>();
  GFXMemSurface* surface = nullptr;
  std::unique_ptr<RKShape> shape;
  std::unique_ptr<RKShapeInstance> instance;
  struct Pose {
    EulerF angles;
    Point3F position;
    u32 propeller, flaps, aileron;
  };
  std::vector<Pose> poses;

  // tree: the aircraft as the data carries it (a BSP root); otherwise the same pieces in the
  // one stored order of the painter's chooser, the peer it is measured against.
  Scene(f32 distance, bool tree) {
    GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    // 16 light levels by 16 haze levels, as the world palette has them.
    std::vector<u8> table(1u << (4 + 4 + 8));
    for (size_t i = 0; i < table.size(); ++i)
      table[i] = static_cast<u8>((i & 255) ^ ((i >> 8) & 15));
    palette->SetShadeTable(4, 4, table.data());
    surface = GFXMemSurface::Create(kWidth, kHeight, 8);
    surface->SetWholePalette(palette.get(), 0);
    RegisterEngineClasses();
    shape.reset(tree ? rkauthor::Make172RShape()
                     : rkauthor::Compose172R().Build(rkauthor::Get172RSequenceLengths()));
    std::unique_ptr<RKMaterialList> list(rkauthor::Make172RMaterials());
    list->LoadTextures(palette.get());
    shape->AdoptMaterialList(std::move(list));
    instance = std::make_unique<RKShapeInstance>(shape.get(), 1);
    u32 seed = 2024;
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<f32>((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    for (int i = 0; i < kShapes; ++i) {
      Pose p;
      p.angles = EulerF((next() - 0.5f) * 1.2f, (next() - 0.5f) * 2.0f, next() * 6.2831853f);
      // Ahead of the eye, wandering a little about the middle of the view.
      p.position =
          Point3F((next() - 0.5f) * distance * 0.4f, distance, (next() - 0.5f) * distance * 0.3f);
      p.propeller = static_cast<u32>(i % 24);
      p.flaps = static_cast<u32>(i % 13);
      p.aileron = static_cast<u32>(i % 7);
      poses.push_back(p);
    }
  }
  ~Scene() { delete surface; }

  void DrawAll() {
    const f32 window[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
    RKPerspectiveCamera camera(RectI(0, 0, kWidth - 1, kHeight - 1), window, 2.5f, 90.0f, 0);
    Matrix3F eye;
    eye.Identity();
    eye.kind = kRotationIdentity;
    eye.t.Set(0, 0, 0);
    camera.SetViewTransform(eye);
    RKLight sun;
    sun.type = kLightDirectional;
    sun.SetDirection(0.13f, 0.62f, -0.77f);
    sun.SetColour(0.8f, 0.8f, 0.8f);
    RKLightSet lights;
    lights.AddLight(&sun);
    lights.SetAmbient(0.3f, 0.3f, 0.3f);
    PolygonTarget target;
    InitPolygonTarget(&target, surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    ClearSurface(surface, 244);
    camera.Activate();
    lights.BeginFrame();
    for (const Pose& p : poses) {
      instance->SetAngles(p.angles);
      instance->SetPosition(p.position);
      SetShapeNodeFrame(instance.get(), rkauthor::kNodePropeller, p.propeller);
      SetShapeNodeFrame(instance.get(), rkauthor::kNodeFlaps, p.flaps);
      SetShapeNodeFrame(instance.get(), rkauthor::kNodeLeftAileron, p.aileron);
      SetShapeNodeFrame(instance.get(), rkauthor::kNodeRightAileron, 6 - p.aileron);
      instance->Render(kRenderClassifySelf);
    }
    lights.Deactivate();
    camera.EndFrame();
    EndPolygonTarget(&target);
  }
};

// As the outside views show the own aircraft: about 40 units away, filling a good part of the
// frame.
void BM_AircraftShapes(benchmark::State& state) {
  Scene scene(static_cast<f32>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    scene.DrawAll();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  state.SetLabel("shapes/s = items_per_second");
}
// Second argument 1: the tree of planes; 0: the stored order.
BENCHMARK(BM_AircraftShapes)
    ->Args({40, 1})
    ->Args({40, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
