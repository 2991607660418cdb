// The cloud pass of a 640 by 480 frame under, inside and over a broken layer (8,000 to
// 11,000 ft, the default three-layer flight's middle layer) with the default world's cloud
// textures, on the software rasteriser and on the built-in Glide board: the view cleared, then
// the cloud set's pass (sheets and near columns, or sheets and puffs on Glide), the ground
// left out. Its peer is the clear-sky frame of the same run: the same view cleared and the
// pass of a cloud set without layers. Quote each as a ratio to the clear frame of its surface.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/resources/ResourceSet.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/glide/GlideApi.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"
#include "platform/display/GlideDevice.h"
#include "platform/kernel/Paths.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/CloudSet.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"

namespace {

constexpr float kBaseFeet = 8000, kTopFeet = 11000;
constexpr int kBroken = 6;
constexpr u32 kSkyColour = 244;
// Where the eye is in the frame: under the layer within reach of its near columns, in its
// band, over it within reach of its columns; or under a sky without cloud.
enum Place { kClear, kBelow, kInside, kAbove };

int Setting(int) { return 60; }
GFXSurface* gBenchScreen = nullptr;

struct CloudScene {
  explicit CloudScene(bool glide) {
    plat::SetProgramFolder(KESTRO_DATA_DIR);
    mounted = gCommonResources.Mount("Common.Vol", "Common");
    palette.reset(gCommonResources.LoadPalette("world.ppl", 0));
    previousTable = GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    if (glide && LoadGlideApi()) {
      plat::glide::Board().type = 1;
      surface.reset(CreateFXSurface(640, 480));
      if (surface) static_cast<FXSurface*>(surface.get())->SetDepthBufferMode(2);
    } else if (!glide) {
      surface.reset(GFXMemSurface::Create(640, 480, 8));
    }
    if (!surface || !palette || !mounted) return;
    surface->SetWholePalette(palette.get(), 0);
    gBenchScreen = surface.get();
    previousLookup = SetDisplaySurfaceLookup(
        [](i32 page) -> GFXSurface* { return page == 0 ? gBenchScreen : nullptr; });
    Sky::SetSettingSource(&Setting);
    InitPolygonTarget(&target, surface.get());
    PolygonTarget::SetSubpixelBits(&target, 3);
  }
  ~CloudScene() {
    set.reset();
    if (gBenchScreen) SetDisplaySurfaceLookup(previousLookup);
    gBenchScreen = nullptr;
    Sky::SetSettingSource(nullptr);
    const bool glide = surface && surface->GetKind() == GFXSurface::KindGlide;
    surface.reset();
    if (glide) ShutdownGlide();
    GFXMemSurface::SetDrawTable(previousTable);
    if (mounted) gCommonResources.Unmount();
  }
  bool Ready() const { return surface && palette && mounted; }

  // The eye in scenery units for a place by the layer.
  static Point3F Eye(Place place) {
    const float base = kBaseFeet / CloudLayer::kFeetPerUnit,
                top = kTopFeet / CloudLayer::kFeetPerUnit;
    const float z = place == kBelow ? base - 600 : place == kInside ? base + 300 : top + 600;
    return Point3F(30000, 30000, place == kClear ? base - 600 : z);
  }

  void Frame(Place place) {
    const Point3F eye = Eye(place);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    view.t = eye;
    camera.SetViewTransform(view);
    camera.Activate();
    ResetCloudLights();
    ClearSurface(surface.get(), kSkyColour);
    if (surface->GetKind() == GFXSurface::KindGlide) clearPixel = plat::glide::BufferPixels(1)[0];
    set->Render(eye, 0, surface.get(), weather, 0, [] {});
    camera.EndFrame();
    EndPolygonTarget(&target);
    surface->Flip();
  }

  void Configure(Place place) {
    set = std::make_unique<CloudSet>();
    if (place != kClear) set->SetLayer(kBaseFeet, kTopFeet, kBroken, 1);
    // The first frame builds the layer for the surface; the measured ones reuse it.
    Frame(place);
  }

  // How much of the last frame the clouds cover: on the software surface the pixels that are
  // not the sky's colour, on Glide those that differ from the clear frame's.
  double CoveredPercent() const {
    int covered = 0;
    if (surface->GetKind() == GFXSurface::KindGlide) {
      const u16* back = plat::glide::BufferPixels(1);
      for (int i = 0; i < 640 * 480; ++i) covered += back[i] != clearPixel;
    } else {
      surface->AddLock();
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          covered += surface->GetPixels()[y * surface->GetStride() + x] != kSkyColour;
      surface->ReleaseLock();
    }
    return covered * 100.0 / (640 * 480);
  }

  bool mounted = false;
  u16 clearPixel = 0;
  std::unique_ptr<GFXPalette> palette;
  std::unique_ptr<GFXSurface> surface;
  const GFXDrawTable* previousTable = nullptr;
  DisplaySurfaceLookup previousLookup = nullptr;
  PolygonTarget target{};
  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
  Weather weather;
  std::unique_ptr<CloudSet> set;
};

void BM_CloudFrame(benchmark::State& state) {
  const bool glide = state.range(0) != 0;
  const auto place = static_cast<Place>(state.range(1));
  CloudScene scene(glide);
  if (!scene.Ready()) {
    state.SkipWithError(glide ? "no Glide board or no default data" : "no default data");
    return;
  }
  scene.Configure(place);
  if (place != kClear && !scene.set->GetLayer(1)->HasTextures()) {
    state.SkipWithError("the layer's textures did not load");
    return;
  }
  for (auto _ : state) {
    scene.Frame(place);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cloud %"] = scene.CoveredPercent();
}
// Arguments: surface (0 software, 1 Glide), place (0 clear, 1 below, 2 inside, 3 above).
BENCHMARK(BM_CloudFrame)
    ->ArgsProduct({{0, 1}, {kClear, kBelow, kInside, kAbove}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
