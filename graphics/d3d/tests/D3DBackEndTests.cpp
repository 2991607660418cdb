// The Direct3D back-end on the built-in device: device and format choice (on the device and
// from scripted enumerations), the page pair, viewport, palette and updates, the execute
// buffer's instruction stream against the device's record, polygons, and the texture sheets
// against a small texture memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/CursorOverlay.h"
#include "graphics/GFXBitmap.h"
#include "graphics/d3d/D3DSurface.h"
#include "graphics/tests/DisplayTestUtil.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DisplayDriver.h"

namespace {

using plat::D3dState;
using plat::D3dTriangle;

class D3DBackEndTest : public displaytest::DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    plat::display::ResetDirect3D();
    InstallSoftwareDrawTables();
    displaytest::FillTestPalette(palette);
  }
  void TearDown() override {
    Close();
    for (GFXBitmap* b : bitmaps) GFXBitmap::Delete(b, true);
    plat::display::ResetDirect3D();
    EXPECT_EQ(plat::display::TextureMemoryUsed(), 0u);
    DisplayFixture::TearDown();
  }
  bool Open() {
    if (!InitDirect3D(window)) return false;
    if (!SetD3DDisplayMode(640, 480, 16) || !CreateD3DSurfaces(pages, 2)) {
      RestoreD3DDisplayMode();
      ReleaseDirect3D();
      return false;
    }
    pages[1]->SetWholePalette(&palette, 1);
    return true;
  }
  void Close() {
    for (GFXD3DSurface*& p : pages) {
      delete p;
      p = nullptr;
    }
    RestoreD3DDisplayMode();
    ReleaseDirect3D();
  }
  static u16 Pixel(GFXSurface* page, i32 x, i32 y) {
    page->AddLock();
    const u16 v = page->GetPixels() ? *reinterpret_cast<u16*>(page->GetPixelAddressXY(x, y)) : 0;
    page->ReleaseLock();
    return v;
  }
  static u16 Rgb565(const GFXPaletteEntry& e) {
    return static_cast<u16>(((e.red >> 3) << 11) | ((e.green >> 2) << 5) | (e.blue >> 3));
  }
  GFXBitmap* Bitmap(i32 w, i32 h, u8 index) {
    GFXBitmap* b = GFXBitmap::Create(w, h, 8);
    for (i32 y = 0; y < h; ++y) std::memset(b->GetAddress(0, y), index, static_cast<size_t>(w));
    bitmaps.push_back(b);
    return b;
  }
  // The instruction streams the device executed, as (opcode, count) pairs.
  static std::vector<std::pair<int, int>> Opcodes(const std::vector<u8>& stream) {
    std::vector<std::pair<int, int>> ops;
    for (size_t at = 0; at + 4 <= stream.size();) {
      const int op = stream[at], size = stream[at + 1],
                count = stream[at + 2] | stream[at + 3] << 8;
      ops.emplace_back(op, count);
      at += 4 + static_cast<size_t>(size) * count;
    }
    return ops;
  }
  static std::vector<D3dTriangle> Triangles(const std::vector<u8>& stream) {
    std::vector<D3dTriangle> out;
    for (size_t at = 0; at + 4 <= stream.size();) {
      const int op = stream[at], size = stream[at + 1],
                count = stream[at + 2] | stream[at + 3] << 8;
      for (int i = 0; op == plat::kD3dopTriangle && i < count; ++i) {
        D3dTriangle t;
        std::memcpy(&t, &stream[at + 4 + 8 * i], 8);
        out.push_back(t);
      }
      at += 4 + static_cast<size_t>(size) * count;
    }
    return out;
  }

  GFXD3DSurface* pages[2] = {nullptr, nullptr};
  std::vector<GFXBitmap*> bitmaps;
};

plat::D3dDeviceDesc Desc(u32 model) {
  plat::D3dDeviceDesc d;
  d.dcmColorModel = model;
  return d;
}

TEST_F(D3DBackEndTest, DevicesAndFormatsAreChosenAsEnumerated) {
  ASSERT_TRUE(InitDirect3D(window));
  EXPECT_EQ(gD3DState.deviceCount, 2);
  EXPECT_EQ(gD3DState.chosenDevice, 1);
  EXPECT_TRUE(gD3DState.hardware);
  EXPECT_EQ(gD3DState.devices[1].guid, plat::kGuidHardwareDevice);
  EXPECT_EQ(gD3DState.devices[1].hasDepthBuffer, 1u);
  EXPECT_EQ(gD3DState.devices[1].perspectiveTextures, 1u);
  ReleaseDirect3D();
  EXPECT_EQ(gD3DState.deviceCount, 0);
  EXPECT_EQ(gD3DState.chosenDevice, -1);
  EXPECT_EQ(gD3DState.library, nullptr);
  EXPECT_EQ(plat::display::LiveDirectDrawCount(), 0);

  // Scripted: an emulation device, two hardware devices (the later one is used), one with
  // neither, and more than five.
  plat::D3dDeviceDesc none = Desc(0), rgb = Desc(plat::kD3dColorRgb),
                      mono = Desc(plat::kD3dColorMono);
  plat::Guid guids[8];
  for (int i = 0; i < 8; ++i) guids[i].data1 = static_cast<u32>(i + 1);
  const char* longName = "a device name far longer than thirty characters";
  EXPECT_EQ(EnumDirect3DDevice(&guids[0], "soft", longName, &none, &rgb, nullptr),
            plat::kD3denumretOk);
  EnumDirect3DDevice(&guids[1], "hw one", "one", &rgb, &none, nullptr);
  EnumDirect3DDevice(&guids[2], "mono", "mono", &none, &mono, nullptr);
  EnumDirect3DDevice(&guids[3], "hw two", "two", &rgb, &none, nullptr);
  EXPECT_EQ(gD3DState.deviceCount, 3);
  EXPECT_EQ(gD3DState.chosenDevice, 2);
  EXPECT_EQ(gD3DState.devices[2].guid, guids[3]);
  EXPECT_EQ(std::strlen(gD3DState.devices[0].name), 29u);
  EnumDirect3DDevice(&guids[4], "4", "4", &none, &rgb, nullptr);
  EnumDirect3DDevice(&guids[5], "5", "5", &none, &rgb, nullptr);
  EXPECT_EQ(EnumDirect3DDevice(&guids[6], "6", "6", &rgb, &none, nullptr), plat::kD3denumretCancel);
  EXPECT_EQ(gD3DState.deviceCount, 5);
  EXPECT_EQ(gD3DState.chosenDevice, 2);

  // 41 formats: the 41st is not recorded; the last 1-5-5-5 of several is chosen.
  auto format = [](u32 a, u32 r, u32 g, u32 b) {
    plat::DdSurfaceDesc d;
    d.ddpfPixelFormat.dwRGBBitCount = 16;
    d.ddpfPixelFormat.dwRGBAlphaBitMask = a;
    d.ddpfPixelFormat.dwRBitMask = r;
    d.ddpfPixelFormat.dwGBitMask = g;
    d.ddpfPixelFormat.dwBBitMask = b;
    return d;
  };
  plat::DdSurfaceDesc f1555 = format(0x8000, 0x7C00, 0x03E0, 0x001F),
                      f4444 = format(0xF000, 0x0F00, 0x00F0, 0x000F),
                      f565 = format(0, 0xF800, 0x07E0, 0x1F);
  for (int i = 0; i < 39; ++i) EnumTextureFormat(i % 3 == 0 ? &f1555 : &f565, nullptr);
  EXPECT_FALSE(PickTextureFormats());
  EXPECT_EQ(EnumTextureFormat(&f4444, nullptr), plat::kD3denumretCancel);
  EXPECT_EQ(EnumTextureFormat(&f1555, nullptr), plat::kD3denumretCancel);
  EXPECT_EQ(gD3DState.formatCount, 40);
  EXPECT_TRUE(PickTextureFormats());
  EXPECT_EQ(gD3DState.opaqueFormat, 36);
  EXPECT_EQ(gD3DState.translucentFormat, 39);
  ReleaseDirect3D();

  // Only a monochrome emulation device: nothing is usable and everything is given back.
  plat::display::Direct3DSettings().monochromeOnly = true;
  EXPECT_FALSE(InitDirect3D(window));
  EXPECT_EQ(gD3DState.directDraw, nullptr);
  EXPECT_EQ(gD3DState.direct3D, nullptr);
  EXPECT_EQ(gD3DState.library, nullptr);
  EXPECT_EQ(plat::display::LiveDirectDrawCount(), 0);
}

TEST_F(D3DBackEndTest, ThePagePairViewportPaletteAndUpdates) {
  for (i32 count : {1, 2, 3}) {
    ASSERT_TRUE(InitDirect3D(window));
    ASSERT_TRUE(SetD3DDisplayMode(640, 480, 16));
    GFXD3DSurface* two[2] = {};
    ASSERT_TRUE(CreateD3DSurfaces(two, count)) << count;
    EXPECT_EQ(two[0]->GetNextPage(), two[1]);
    EXPECT_EQ(two[1]->GetNextPage(), two[0]);
    EXPECT_EQ(two[0]->GetPageCount(), 2);
    EXPECT_TRUE(two[0]->isPrimary && !two[1]->isPrimary);
    EXPECT_EQ(two[1]->GetKind(), GFXSurface::KindDirect3D);
    EXPECT_EQ(two[0]->GetDrawTable(), GetD3DDrawTable());
    GFXPixelFormat f;
    ASSERT_TRUE(two[1]->GetPixelFormat(&f));
    EXPECT_EQ((std::vector<u32>{f.redBits, f.redShift, f.greenBits, f.greenShift, f.blueBits,
                                f.blueShift}),
              (std::vector<u32>{5, 11, 6, 5, 5, 0}));
    EXPECT_GE(gD3DState.opaqueFormat, 0);
    EXPECT_GE(gD3DState.translucentFormat, 0);
    EXPECT_NE(gD3DState.sheetCache, nullptr);
    delete two[0];
    delete two[1];
    RestoreD3DDisplayMode();
    ReleaseDirect3D();
  }
  // A failed mode set keeps the mode recorded.
  ASSERT_TRUE(Open());
  EXPECT_FALSE(SetD3DDisplayMode(640, 480, 24));
  i32 w = 0, h = 0, d = 0;
  GetD3DDisplayMode(&w, &h, &d);
  EXPECT_EQ((std::vector<i32>{w, h, d}), (std::vector<i32>{640, 480, 16}));

  // The viewport is the inclusive rectangle: a clear through it covers 10..19.
  const RectI inner(10, 10, 19, 19);
  ASSERT_TRUE(CreateD3DViewport(&inner));
  GFXD3DSurface::SetBackgroundColour(pages[1], 7);
  GFXD3DSurface::ClearTarget(pages[1]);
  EXPECT_EQ(Pixel(pages[1], 10, 10), Rgb565(palette.entries[7]));
  EXPECT_EQ(Pixel(pages[1], 19, 19), Rgb565(palette.entries[7]));
  EXPECT_EQ(Pixel(pages[1], 20, 19), 0u);
  EXPECT_EQ(Pixel(pages[1], 9, 10), 0u);
  ASSERT_TRUE(CreateD3DViewport(nullptr));

  // Palettes: the whole palette is shared; a range is copied into the page's own only.
  EXPECT_EQ(pages[0]->GetPaletteObject(), &palette);
  GFXPalette other;
  for (auto& e : other.entries) e = GFXPaletteEntry{200, 100, 50, 0};
  const GFXPaletteEntry before = palette.entries[40];
  pages[1]->SetPalette(&other, 20, 10, 0);
  EXPECT_EQ(palette.entries[25].red, 200);
  EXPECT_EQ(palette.entries[40].red, before.red);
  pages[1]->SetPaletteDeferred(&other, 0, 256, 0);
  EXPECT_EQ(pages[0]->GetPaletteObject(), &other);
  EXPECT_FALSE(pages[1]->paletteDirty) << "on a 16-bit display nothing waits for the flip";

  // Update copies the next page into this one: whole, or the rectangle to the same place.
  GFXD3DSurface::SetBackgroundColour(pages[1], 9);
  GFXD3DSurface::ClearTarget(pages[1]);
  const RectI part(100, 50, 109, 59);
  pages[0]->Update(&part);
  EXPECT_EQ(Pixel(pages[0], 100, 50), Pixel(pages[1], 100, 50));
  EXPECT_EQ(Pixel(pages[0], 110, 50), 0u);
  pages[0]->Update(nullptr);
  EXPECT_EQ(Pixel(pages[0], 639, 479), Pixel(pages[1], 0, 0));
  EXPECT_NE(Pixel(pages[0], 639, 479), 0u);

  // A memory surface is copied with the software blitter, never through BltFast.
  GFXMemSurface* memory = GFXMemSurface::Create(32, 32, 8);
  memory->SetWholePalette(&palette, 1);
  Fill(memory, 0, 0, 31, 31, 12);
  const int fastBefore = plat::display::Stats().fastBlits;
  const RectI all(0, 0, 31, 31);
  const Point2I at(200, 200);
  pages[1]->SetWholePalette(&palette, 1);
  pages[1]->Blit(memory, &all, &at);
  EXPECT_EQ(plat::display::Stats().fastBlits, fastBefore);
  EXPECT_EQ(Pixel(pages[1], 215, 215), Rgb565(palette.entries[12]));
  delete memory;
}

// The cursor at a flip: in most widths it is drawn on the next page before the flip; in a
// 320-wide mode it is also taken off that page again after the flip.
TEST_F(D3DBackEndTest, TheCursorIsDrawnOnTheNextPageAndIn320WideModesTakenOffAfterTheFlip) {
  GFXBitmap* arrow = Bitmap(4, 4, 23);
  const Point2I hot(0, 0), at(100, 100);
  CursorOverlay::SetImage(arrow, &hot);
  CursorOverlay::SetPosition(&at);
  for (const i32 width : {640, 320}) {
    ASSERT_TRUE(InitDirect3D(window));
    ASSERT_TRUE(SetD3DDisplayMode(width, width * 3 / 4, 16)) << width;
    ASSERT_TRUE(CreateD3DSurfaces(pages, 2)) << width;
    pages[0]->SetWholePalette(&palette, 1);
    const RectI whole(0, 0, width - 1, width * 3 / 4 - 1);
    FillRectOnSurface(pages[0], &whole, 21);
    FillRectOnSurface(pages[1], &whole, 22);
    for (GFXD3DSurface* p : pages) p->AddFlags(GFXSurface::CursorOverlay);
    // The page drawn into flips; the shown page's memory goes behind it and its own in front.
    pages[1]->Flip();
    EXPECT_EQ(Pixel(pages[1], 101, 101), Rgb565(palette.entries[23]))
        << width << ": the cursor drawn on the next page before the flip";
    const bool keptOff = Pixel(pages[0], 101, 101) != Rgb565(palette.entries[22]);
    EXPECT_EQ(keptOff, width == 320) << width << ": the page in front after the flip";
    Close();
  }
  CursorOverlay::SetImage(nullptr, &hot);
  CursorOverlay::DestroySaveSurface();
}

// A triangle fan polygon of n screen vertices.
struct TestPolygon {
  explicit TestPolygon(std::vector<GFXPolyVertex> v) : vertices(std::move(v)) {
    for (size_t i = 0; i < vertices.size(); ++i) {
      vp.push_back(&vertices[i]);
      uv.emplace_back();
      shade.emplace_back();
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
      up.push_back(&uv[i]);
      sp.push_back(&shade[i]);
    }
    polygon.vertices = vp.data();
    polygon.texCoords = up.data();
    polygon.shades = sp.data();
    polygon.vertexCount = static_cast<i32>(vertices.size());
  }
  std::vector<GFXPolyVertex> vertices;
  std::vector<GFXPolyTexCoord> uv;
  std::vector<GFXPolyShade> shade;
  std::vector<GFXPolyVertex*> vp;
  std::vector<GFXPolyTexCoord*> up;
  std::vector<GFXPolyShade*> sp;
  GFXPolygon polygon;
};

TEST_F(D3DBackEndTest, TheExecuteBufferWritesFansStatesAndFlushesAsTheDeviceRecords) {
  ASSERT_TRUE(Open());
  auto& record = plat::display::Direct3DRecording();
  record = plat::display::Direct3DRecord{};
  record.on = true;
  GFXExecuteBuffer* eb =
      GFXExecuteBuffer::Begin(2048, 32000, 10, 100, GetD3DDevice(), GetD3DViewport());
  ASSERT_NE(eb, nullptr);
  // A state set to its cached value writes nothing; a -1 entry is always written.
  eb->SetRenderState(plat::kD3drsFogColor, 0xFFFFFFFFu);
  eb->SetRenderState(plat::kD3drsShadeMode, 2);
  eb->SetRenderState(plat::kD3drsShadeMode, 2);
  // A flush with states but no vertices executes the states alone.
  eb->Flush();
  ASSERT_EQ(record.streams.size(), 1u);
  EXPECT_EQ(Opcodes(record.streams[0]), (std::vector<std::pair<int, int>>{
                                            {plat::kD3dopStateRender, 2}, {plat::kD3dopExit, 0}}));
  // Nothing after the vertex instruction: nothing is executed.
  eb->Flush();
  EXPECT_EQ(record.streams.size(), 1u);

  // A pentagon and a triangle with the same states share one triangle instruction.
  plat::D3dTlVertex* v = eb->GetVertexPointer();
  for (int i = 0; i < 8; ++i) v[i] = plat::D3dTlVertex{};
  eb->AddPolygon(5);
  eb->SetRenderState(plat::kD3drsShadeMode, 2);
  eb->AddPolygon(3);
  eb->Flush();
  ASSERT_EQ(record.streams.size(), 2u);
  EXPECT_EQ(
      Opcodes(record.streams[1]),
      (std::vector<std::pair<int, int>>{
          {plat::kD3dopProcessVertices, 1}, {plat::kD3dopTriangle, 4}, {plat::kD3dopExit, 0}}));
  const std::vector<D3dTriangle> t = Triangles(record.streams[1]);
  ASSERT_EQ(t.size(), 4u);
  const u16 expected[4][4] = {
      {0, 1, 2, 0x0700}, {0, 2, 3, 0x071F}, {0, 3, 4, 0x071F}, {5, 6, 7, 0x0700}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((std::vector<u16>{t[i].v1, t[i].v2, t[i].v3, t[i].wFlags}),
              (std::vector<u16>(expected[i], expected[i] + 4)));
  }

  // The polygon that brings the count to 2,038 is executed right after its triangles.
  const size_t streams = record.streams.size();
  for (int i = 0; i < 679; ++i) {
    eb->AddPolygon(3);
    EXPECT_EQ(record.streams.size(), streams) << i;
  }
  EXPECT_EQ(eb->GetVertexCount(), 2037);
  eb->AddPolygon(3);
  EXPECT_EQ(record.streams.size(), streams + 1);
  EXPECT_EQ(eb->GetVertexCount(), 0);
  delete eb;
}

TEST_F(D3DBackEndTest, PolygonsAreDrawnFromACopyWithTrueColoursAndDepthAtTheFarEnd) {
  ASSERT_TRUE(Open());
  GFXSurface* page = pages[1];
  TestPolygon tri({{20, 20, 200000, 1.0f}, {120, 20, 250000, 1.0f}, {20, 120, 100000, 1.0f}});
  tri.polygon.flags = PolyTranslucent;
  tri.polygon.colour = 33;
  page->AddLock();
  D3DBeginFrame(page);
  EXPECT_FALSE(page->IsLocked());
  GFXExecuteBuffer* eb = GetD3DExecuteBuffer();
  ASSERT_NE(eb, nullptr);
  D3DDrawPolygon(page, &tri.polygon);
  EXPECT_EQ(tri.polygon.flags, static_cast<u32>(PolyTranslucent)) << "the caller's record is kept";
  ASSERT_EQ(eb->GetVertexCount(), 3);
  const plat::D3dTlVertex* v = eb->GetVertexPointer() - 3;
  EXPECT_EQ(v[0].sz, 0.9999847412109375f);
  EXPECT_EQ(v[1].sz, 0.9999847412109375f);
  EXPECT_EQ(v[2].sz, 0.5f);
  const GFXPaletteEntry& e = palette.entries[33];
  EXPECT_EQ(v[0].color, 0xFF000000u | u32{e.red} << 16 | u32{e.green} << 8 | e.blue);
  EXPECT_EQ(eb->GetCachedState(plat::kD3drsShadeMode), plat::kD3dshadeFlat);
  D3DEndFrame(page);
  EXPECT_TRUE(page->IsLocked());
  page->ReleaseLock();
  EXPECT_EQ(Pixel(page, 40, 40), Rgb565(e));

  // A polygon of more than 12 vertices is drawn whole, as fans of at most 12.
  std::vector<GFXPolyVertex> ring;
  for (int i = 0; i < 20; ++i) {
    const double a = -6.283185307 * i / 20;
    ring.emplace_back(static_cast<i32>(400 + 60 * std::cos(a)),
                      static_cast<i32>(300 + 60 * std::sin(a)), 1000, 1.0f);
  }
  TestPolygon big(ring);
  big.polygon.colour = 50;
  D3DBeginFrame(page);
  D3DDrawPolygon(page, &big.polygon);
  D3DEndFrame(page);
  for (const Point2I& p :
       {Point2I(400, 300), Point2I(445, 300), Point2I(400, 255), Point2I(360, 300)})
    EXPECT_EQ(Pixel(page, p.x, p.y), Rgb565(palette.entries[50])) << p.x << "," << p.y;
  EXPECT_EQ(Pixel(page, 470, 300), 0u);

  // A fill drawn after a polygon in the same frame stays over it; one drawn before lies under.
  TestPolygon under({{300, 20, 1000, 1.0f}, {360, 20, 1000, 1.0f}, {300, 80, 1000, 1.0f}});
  under.polygon.colour = 60;
  D3DBeginFrame(page);
  const RectI before(330, 30, 335, 35);
  FillRectOnSurface(page, &before, 61);
  D3DDrawPolygon(page, &under.polygon);
  const RectI after(305, 25, 310, 30);
  FillRectOnSurface(page, &after, 62);
  D3DEndFrame(page);
  EXPECT_EQ(Pixel(page, 307, 27), Rgb565(palette.entries[62]));
  EXPECT_EQ(Pixel(page, 332, 32), Rgb565(palette.entries[60]));

  // Between frames (the panel's arrow needles) a polygon and a vertex line are drawn at once,
  // over what lies there, and the page keeps its lock.
  TestPolygon arrow({{500, 400, 1, 1.0f}, {560, 400, 1, 1.0f}, {500, 460, 1, 1.0f}});
  arrow.polygon.colour = 70;
  const RectI dial(490, 370, 600, 470);
  FillRectOnSurface(page, &dial, 71);
  page->AddLock();
  D3DDrawPolygon(page, &arrow.polygon);
  const GFXPolyVertex from(500, 380, 1, 1.0f), to(600, 380, 1, 1.0f);
  DrawVertexLineOnSurface(page, &from, &to, 72, 1, 255);
  EXPECT_TRUE(page->IsLocked());
  page->ReleaseLock();
  EXPECT_EQ(Pixel(page, 510, 410), Rgb565(palette.entries[70]));
  EXPECT_EQ(Pixel(page, 590, 460), Rgb565(palette.entries[71]));
  EXPECT_EQ(Pixel(page, 550, 380), Rgb565(palette.entries[72]));
  // A line from far off the page is cut to it.
  const Point2I far(-100000, 390), near(595, 390);
  DrawLineOnSurface(page, &far, &near, 73);
  EXPECT_EQ(Pixel(page, 0, 390), Rgb565(palette.entries[73]));
  EXPECT_EQ(Pixel(page, 595, 390), Rgb565(palette.entries[73]));
  EXPECT_EQ(Pixel(page, 596, 390), Rgb565(palette.entries[71]));

  // ReleaseDirect3D takes the frame's buffer with the device.
  Close();
  EXPECT_EQ(GetD3DExecuteBuffer(), nullptr);
}

TEST_F(D3DBackEndTest, TextureSheetsAreCachedEvictedOldestFirstAndKeyed) {
  plat::display::Direct3DSettings().textureMemory = 3 * 16 * 16 * 2;
  ASSERT_TRUE(Open());
  TextureSheetCache* cache = gD3DState.sheetCache;
  ASSERT_NE(cache, nullptr);
  auto& record = plat::display::Direct3DRecording();
  record = plat::display::Direct3DRecord{};
  record.on = true;
  GFXBitmap* a = Bitmap(16, 16, 5);
  GFXBitmap* b = Bitmap(16, 16, 6);
  GFXBitmap* c = Bitmap(16, 16, 7);
  GFXBitmap* d = Bitmap(16, 16, 8);
  const u32 ha = cache->GetTextureHandle(a, &palette, 0, nullptr);
  ASSERT_NE(ha, 0u);
  const u32 hb = cache->GetTextureHandle(b, &palette, 0, nullptr);
  EXPECT_EQ(cache->GetTextureHandle(a, &palette, 0, nullptr), ha);
  EXPECT_EQ(cache->Find(a)->stamp, cache->GetCounter() - 1) << "a is the newest now";
  cache->GetTextureHandle(c, &palette, 0, nullptr);

  // Full: the pending buffer is executed before the oldest (b) goes.
  GFXExecuteBuffer* eb =
      GFXExecuteBuffer::Begin(2048, 32000, 10, 100, GetD3DDevice(), GetD3DViewport());
  ASSERT_NE(eb, nullptr);
  eb->SetTextureHandle(hb);
  const u32 hd = cache->GetTextureHandle(d, &palette, PolyTransparent, eb);
  EXPECT_NE(hd, 0u);
  EXPECT_EQ(record.streams.size(), 1u);
  EXPECT_EQ(cache->Find(b), nullptr);
  EXPECT_NE(cache->Find(a), nullptr);
  // The keyed sheet made after an eviction keeps texel 0 transparent: index 0 is texel 0.
  GFXBitmap* keyed = Bitmap(16, 16, 0);
  const u32 hk = cache->GetTextureHandle(keyed, &palette, PolyTransparent, eb);
  ASSERT_NE(hk, 0u);
  GFXSurface* page = pages[1];
  GFXD3DSurface::SetBackgroundColour(pages[1], 3);
  GFXD3DSurface::ClearTarget(pages[1]);
  TestPolygon quad(
      {{0, 0, 1000, 1.0f}, {64, 0, 1000, 1.0f}, {64, 64, 1000, 1.0f}, {0, 64, 1000, 1.0f}});
  quad.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad.polygon.flags = PolyTextured | PolyTransparent;
  quad.polygon.texture = keyed;
  D3DBeginFrame(page);
  D3DDrawPolygon(page, &quad.polygon);
  D3DEndFrame(page);
  EXPECT_EQ(Pixel(page, 10, 10), Rgb565(palette.entries[3])) << "keyed texels are not drawn";
  quad.polygon.texture = a;
  quad.polygon.flags = PolyTextured;
  D3DBeginFrame(page);
  D3DDrawPolygon(page, &quad.polygon);
  D3DEndFrame(page);
  EXPECT_EQ(Pixel(page, 10, 10), Rgb565(palette.entries[5]));

  // A sheet larger than the whole memory: everything is evicted, the answer is 0 and the
  // list stays empty.
  GFXBitmap* huge = Bitmap(64, 64, 9);
  EXPECT_EQ(cache->GetTextureHandle(huge, &palette, 0, eb), 0u);
  EXPECT_TRUE(cache->IsEmpty());
  delete eb;

  // The dump: the count and the bitmaps in the order they were first asked for.
  TakeActiveSheetCount();
  RequestSheetDump();
  cache->GetTextureHandle(c, &palette, 0, nullptr);
  cache->GetTextureHandle(a, &palette, 0, nullptr);
  cache->GetTextureHandle(c, &palette, 0, nullptr);
  EXPECT_EQ(TakeActiveSheetCount(), 2);
  std::ifstream in("sheets.act");
  std::stringstream text;
  text << in.rdbuf();
  char expected[128];
  std::snprintf(expected, sizeof expected, "Active sheets: 2\n\t%p\n\t%p\n", static_cast<void*>(c),
                static_cast<void*>(a));
  EXPECT_EQ(text.str(), expected);
  std::remove("sheets.act");
  EXPECT_EQ(TakeActiveSheetCount(), 0);
}

}  // namespace

namespace {

// The same flat polygons, sub-pixel vertices included, through the software table into an
// 8-bit memory surface and through the Direct3D table: the same pixels are covered in the
// same colours, but for a pixel here and there on an edge.
TEST_F(D3DBackEndTest, FlatPolygonsCoverThePixelsTheSoftwareRasteriserCovers) {
  ASSERT_TRUE(Open());
  GFXMemSurface* memory = GFXMemSurface::Create(640, 480, 8);
  ASSERT_NE(memory, nullptr);
  memory->SetWholePalette(&palette, 1);
  GFXSurface* page = pages[1];
  u32 seed = 99;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
  };
  std::vector<TestPolygon> polygons;
  for (int i = 0; i < 40; ++i) {
    // Clockwise on the screen, with 3 fraction bits.
    const i32 x = next() % 560 * 8, y = next() % 400 * 8, w = 40 + next() % 400,
              h = 40 + next() % 300;
    polygons.emplace_back(std::vector<GFXPolyVertex>{{x, y, 1000, 1.0f},
                                                     {x + w * 2, y + next() % 64, 1000, 1.0f},
                                                     {x + w, y + h * 2, 1000, 1.0f}});
  }
  memory->AddLock();
  D3DBeginFrame(page);
  for (size_t i = 0; i < polygons.size(); ++i) {
    GFXPolygon& p = polygons[i].polygon;
    p.flags = PolySubpixel;
    p.subpixelBits = 3;
    p.colour = static_cast<u32>(20 + i);
    DrawPolygonOnSurface(memory, &p);
    DrawPolygonOnSurface(page, &p);
  }
  D3DEndFrame(page);
  page->AddLock();
  int differing = 0, drawn = 0;
  for (i32 y = 0; y < 480; ++y) {
    for (i32 x = 0; x < 640; ++x) {
      const u8 index = *memory->GetPixelAddressXY(x, y);
      const u16 mine = *reinterpret_cast<u16*>(page->GetPixelAddressXY(x, y));
      const u16 theirs = index ? Rgb565(palette.entries[index]) : 0;
      if (index) ++drawn;
      if (mine != theirs) ++differing;
    }
  }
  page->ReleaseLock();
  memory->ReleaseLock();
  EXPECT_GT(drawn, 30000);
  // Both step edges in 16.16; a vertex off the pixel grid may land a pixel either side.
  EXPECT_LE(differing, drawn / 1000);
  delete memory;
}

}  // namespace
