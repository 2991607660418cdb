// The software rasteriser on a fixed scene: a 640 by 480 frame tiled by a few thousand
// textured, shaded and hazed triangles with sub-pixel vertices, beside a plain memset of the
// same frame as the memory-bandwidth reference, and the same scene drawn by the Glide
// back-end on the built-in Glide board and by the Direct3D back-end on the built-in device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXPalette.h"
#include "graphics/d3d/D3DSurface.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"
#include "platform/display/GlideDevice.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

constexpr i32 kWidth = 640;
constexpr i32 kHeight = 480;
constexpr i32 kCell = 12;  // 54 x 40 cells of two triangles: 4320 triangles
// The columns round up and the rows round down. 640 / 12 gives 54 columns, the last only 4 pixels
// wide after clamping, while 480 / 12 is exactly 40. A height that is not a multiple of kCell
// would leave a strip at the bottom undrawn.
constexpr i32 kColumns = (kWidth + kCell - 1) / kCell;
constexpr i32 kRows = kHeight / kCell;
// Vertices are stored in eighths of a pixel. The same constant scales the grid and goes into
// polygon.subpixelBits, so the two cannot drift apart.
constexpr i32 kSubpixelBits = 3;

// The constructor builds the geometry once and Frame only reads it, so the timed loops measure
// drawing alone, and the back-ends receive identical triangles whichever surface they are given.
struct Scene {
  std::unique_ptr<GFXPalette> palette = std::make_unique<GFXPalette>();
  GFXBitmap* texture = nullptr;
  GFXMemSurface* surface = nullptr;
  std::vector<GFXPolyVertex> vertices;
  std::vector<GFXPolyTexCoord> texCoords;
  std::vector<GFXPolyShade> shades;
  struct Triangle {
    // Indices shared by vertices, texCoords and shades, which are filled in step, one entry of
    // each per grid point.
    i32 corner[3];
    u32 flags;
  };
  std::vector<Triangle> triangles;

  Scene() {
    GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    // The span list is shared by the process, so only the first scene sets it up; later ones find
    // its records in place.
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    // 32 shade levels and 8 haze levels, as the world palette has them.
    std::vector<u8> table(1u << (5 + 3 + 8));
    // The low byte of the index is the colour and the high byte the level, so index 0x0305 holds 5
    // ^ 3 = 6. Different levels therefore give different output for the same colour.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<u8>((i & 255) ^ (i >> 8));
    palette->SetShadeTable(5, 3, table.data());
    texture = GFXBitmap::Create(256, 256, 8);
    // The remainder keeps texels within 1 to 250, so index 0 does not occur. Shifting by 3 makes
    // runs of 8 equal texels along a row.
    for (i32 i = 0; i < 256 * 256; ++i)
      texture->bits[i] = static_cast<u8>(1 + ((i >> 3) ^ (i >> 11)) % 250);
    surface = GFXMemSurface::Create(kWidth, kHeight, 8);
    surface->SetWholePalette(palette.get(), 0);

    // A grid of vertices, the inner ones jittered by a fixed sequence; the outer ones stay on
    // the frame's edges, so the triangles tile the frame exactly once.
    u32 seed = 12345;
    // The unsigned product wraps by definition, and the result is 0 to 32767. The seed is fixed,
    // so every run draws the same scene; adding or reordering calls changes all later vertices and
    // makes old figures incomparable.
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<i32>((seed >> 16) & 0x7FFF);
    };
    const i32 scale = 1 << kSubpixelBits;
    for (i32 y = 0; y <= kRows; ++y) {
      for (i32 x = 0; x <= kColumns; ++x) {
        // Clamping puts the last column on the frame's edge: 54 * 12 = 648 becomes 640, stored as
        // 5120 eighths.
        i32 px = std::min(x * kCell, kWidth) * scale;
        i32 py = std::min(y * kCell, kHeight) * scale;
        // The jitter is -24 to 23 eighths, just within 3 pixels either way. Neighbours 12 pixels
        // apart cannot cross, and the last inner column at 636 stays short of 640. A larger
        // jitter, or a width leaving a last column under 3 pixels, could fold triangles over.
        if (x > 0 && x < kColumns && y > 0 && y < kRows) {
          px += next() % (kCell * scale / 2) - kCell * scale / 4;
          py += next() % (kCell * scale / 2) - kCell * scale / 4;
        }
        GFXPolyVertex v{px, py, 0, 1.0f + static_cast<f32>(next() % 100) / 200.0f};
        vertices.push_back(v);
        // Derived from the jittered position, so the texture lies evenly over the frame, one unit
        // for 64 pixels: the right edge at 640 gets 10.0.
        texCoords.push_back(
            {static_cast<f32>(px) / (scale * 64.0f), static_cast<f32>(py) / (scale * 64.0f)});
        GFXPolyShade s;
        s.red = s.green = s.blue = 0x4000 + next() * 2;
        s.haze = next() * 2;
        shades.push_back(s);
      }
    }
    const u32 kinds[4] = {
        PolyTextured | PolyGouraud,               // Gouraud-shaded texture
        PolyTextured | PolyFlatShade | PolyHaze,  // flat-shaded texture with haze rows
        PolyTextured | PolyPerspective | PolyFlatShade | PolyHaze,  // the same, perspective
        PolyTextured | PolyGouraud | PolyHaze,                      // Gouraud-shaded texture, hazed
    };
    for (i32 y = 0; y < kRows; ++y) {
      for (i32 x = 0; x < kColumns; ++x) {
        // A row of the grid has kColumns + 1 = 55 points. Cell (2, 1) has a = 57, b = 58 to its
        // right, c = 112 below and d = 113 diagonally opposite.
        const i32 a = y * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 1, d = c + 1;
        // Each row shifts the pattern one column to the right. Over 54 by 40 cells each kind gets
        // 540 cells, so the four weigh equally by triangle count.
        const u32 flags = kinds[(x + 3 * y) & 3] | PolySubpixel;
        // Both triangles share the diagonal from a to d and run the same way round, so they cover
        // the cell without a gap and have the same facing.
        triangles.push_back({{a, b, d}, flags});
        triangles.push_back({{a, d, c}, flags});
      }
    }
  }
  // This body runs before the members are destroyed, so the surface goes while the palette it was
  // given still exists.
  ~Scene() {
    delete surface;
    GFXBitmap::Delete(texture, true);
  }

  void Frame() { Frame(surface); }
  void Frame(GFXSurface* target) {
    GFXPolyVertex* vp[3];
    GFXPolyTexCoord* tp[3];
    GFXPolyShade* hp[3];
    GFXPolygon polygon;
    // The polygon keeps pointing at these three arrays; the loop only replaces the pointers inside
    // them.
    polygon.vertices = vp;
    polygon.texCoords = tp;
    polygon.shades = hp;
    polygon.vertexCount = 3;
    polygon.texture = texture;
    polygon.subpixelBits = kSubpixelBits;
    for (const Triangle& t : triangles) {
      for (int i = 0; i < 3; ++i) {
        vp[i] = &vertices[t.corner[i]];
        tp[i] = &texCoords[t.corner[i]];
        hp[i] = &shades[t.corner[i]];
      }
      polygon.flags = t.flags;
      DrawPolygonOnSurface(target, &polygon);
    }
  }
};

void BM_RasteriseScene(benchmark::State& state) {
  Scene scene;
  // One lock spans the whole loop, which keeps the cost of locking out of the timing.
  scene.surface->AddLock();
  for (auto _ : state) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.surface->GetPixels());
    benchmark::ClobberMemory();
  }
  scene.surface->ReleaseLock();
  const f64 frames = static_cast<f64>(state.iterations());
  state.counters["triangles"] = static_cast<f64>(scene.triangles.size());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  // The frame's area is counted once per frame, which is right only because the triangles tile it
  // without overlap. One frame is 0.3072 Mpixel, so 100 frames/s read as 30.72.
  state.counters["Mpixel/s"] =
      benchmark::Counter(frames * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasteriseScene)->Unit(benchmark::kMillisecond);

// The board shares the display here (type 1), so no host window is needed to show it.
void BM_GlideScene(benchmark::State& state) {
  Scene scene;
  if (!LoadGlideApi()) {
    state.SkipWithError("no Glide library");
    return;
  }
  plat::glide::Board().type = 1;
  std::unique_ptr<GFXSurface> glide(CreateFXSurface(kWidth, kHeight));
  if (!glide) {
    state.SkipWithError("no Glide board");
    return;
  }
  glide->SetWholePalette(scene.palette.get(), 0);
  for (auto _ : state) {
    scene.Frame(glide.get());
    glide->Flip();
    benchmark::ClobberMemory();
  }
  const f64 frames = static_cast<f64>(state.iterations());
  state.counters["triangles"] = static_cast<f64>(scene.triangles.size());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["Mpixel/s"] =
      benchmark::Counter(frames * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
  // The surface must go before the library is shut down; leaving it to the end of the scope would
  // destroy it afterwards.
  glide.reset();
  ShutdownGlide();
}
BENCHMARK(BM_GlideScene)->Unit(benchmark::kMillisecond);

// The device takes the host's full screen from a window of the headless platform.
void BM_Direct3DScene(benchmark::State& state) {
  // The final 0 keeps a platform already chosen in the environment.
  setenv("KESTRO_PLATFORM", "headless", 0);
  if (!plat::InitPlatform(0, nullptr)) {
    state.SkipWithError("the platform did not start");
    return;
  }
  Scene scene;
  plat::WndClass wc;
  wc.lpfnWndProc = plat::DefWindowProc;
  wc.lpszClassName = "Direct3DBench";
  plat::RegisterClass(&wc);
  plat::Hwnd window =
      plat::CreateWindowEx(0, "Direct3DBench", "", plat::kWsPopup | plat::kWsVisible, 0, 0, kWidth,
                           kHeight, nullptr, nullptr, nullptr, nullptr);
  InstallSoftwareDrawTables();
  GFXD3DSurface* pages[2] = {};
  // The order matters: each step runs only if the one before it succeeded, and the surfaces come
  // last because they need the device and its mode.
  if (!window || !InitDirect3D(window) || !SetD3DDisplayMode(kWidth, kHeight, 16) ||
      !CreateD3DSurfaces(pages, 2)) {
    ReleaseDirect3D();
    state.SkipWithError("no Direct3D device");
    return;
  }
  GFXSurface* page = pages[1];
  page->SetWholePalette(scene.palette.get(), 0);
  for (auto _ : state) {
    BeginSurfaceFrame(page);
    scene.Frame(page);
    EndSurfaceFrame(page);
    page->Present();
    benchmark::ClobberMemory();
  }
  const f64 frames = static_cast<f64>(state.iterations());
  state.counters["triangles"] = static_cast<f64>(scene.triangles.size());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["Mpixel/s"] =
      benchmark::Counter(frames * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
  // Teardown runs opposite to the set-up: surfaces, display mode, device, and last the window the
  // device was started on.
  delete pages[0];
  delete pages[1];
  RestoreD3DDisplayMode();
  ReleaseDirect3D();
  plat::DestroyWindow(window);
}
BENCHMARK(BM_Direct3DScene)->Unit(benchmark::kMillisecond);

void BM_MemsetFrame(benchmark::State& state) {
  // One byte per pixel, the same size as the 8-bit surface of BM_RasteriseScene.
  std::vector<u8> frame(static_cast<size_t>(kWidth) * kHeight);
  u8 colour = 0;
  for (auto _ : state) {
    // The value changes with each pass and wraps from 255 to 0, so successive passes do not store
    // the same bytes.
    std::memset(frame.data(), ++colour, frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  const f64 frames = static_cast<f64>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["Mpixel/s"] =
      benchmark::Counter(frames * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
