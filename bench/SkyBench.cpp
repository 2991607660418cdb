// The sky pass of one frame at night, with the star field present: the horizon box's two
// passes, the 280 stars and the sun and moon, drawn by the software rasteriser into a 640 by
// 480 frame; beside it the flat fill of the same view that the sky replaces, as its peer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/World.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"
#include "world/weather/CelestialObject.h"
#include "world/weather/Sky.h"

namespace {

// Answers 1 whatever setting is asked for, so the user's preferences cannot change what is
// measured.
int AllOn(int) { return 1; }

struct SkyScene {
  std::unique_ptr<GFXPalette> palette = std::make_unique<GFXPalette>();
  GFXMemSurface* surface = nullptr;
  PolygonTarget target{};
  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  // The window is 96 by 72, the same 4:3 shape as the 640 by 480 view, whose rectangle names its
  // last pixel inclusively.
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
  std::unique_ptr<Sky> sky;

  SkyScene() {
    GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    std::vector<u8> table(1u << (4 + 4 + 8));
    // Each level maps a colour to itself, so light and haze leave the colours unchanged.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<u8>(i & 255);
    palette->SetShadeTable(4, 4, table.data());
    for (int i = 0; i < 256; ++i)
      palette->entries[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(255 - i), 0};
    palette->SetHazeColor(87);
    surface = GFXMemSurface::Create(640, 480, 8);
    surface->SetWholePalette(palette.get(), 0);
    // The setting source and the world's clock are shared state, so both are in place before the
    // Sky is constructed.
    Sky::SetSettingSource(&AllOn);
    CalendarTime night;
    night.year = 124;
    night.mon = 3;
    night.mday = 8;
    gWorld.GetClock().SetTime(night);
    sky = std::make_unique<Sky>();
    InitPolygonTarget(&target, surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
  }
  ~SkyScene() {
    // The sky goes first, while its setting source and the surface still exist.
    sky.reset();
    Sky::SetSettingSource(nullptr);
    delete surface;
  }
  // Pairs with End, which closes the camera and then the target, in reverse order.
  void Begin() {
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
  }
  void End() {
    camera.EndFrame();
    EndPolygonTarget(&target);
  }
};

void BM_SkyPassWithStars(benchmark::State& state) {
  SkyScene scene;
  scene.Begin();
  scene.sky->MoveObserver(Point3F(0, 0, 0));
  // Update runs once, outside the timing; the loop repeats only the observer's move and the
  // drawing.
  scene.sky->Update();
  scene.End();
  // No return is needed: after SkipWithError the loop below runs zero times.
  if (!scene.sky->HasStars()) state.SkipWithError("no stars at this hour");
  for (auto _ : state) {
    scene.Begin();
    scene.sky->MoveObserver(Point3F(0, 0, 0));
    scene.sky->Draw(true, 1.5707963f);
    scene.End();
  }
}
BENCHMARK(BM_SkyPassWithStars);

void BM_SkyFlatFill(benchmark::State& state) {
  SkyScene scene;
  const RectI view(0, 0, 639, 479);
  for (auto _ : state) {
    // The same Begin and End as the sky pass, so the two figures differ only in what is drawn
    // between them.
    scene.Begin();
    FillRectOnSurface(scene.surface, &view, 188);
    scene.End();
  }
}
BENCHMARK(BM_SkyFlatFill);

}  // namespace
