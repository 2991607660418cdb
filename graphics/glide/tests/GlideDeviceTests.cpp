// The built-in Glide board, driven through the function table: the pixels it covers next to
// the software rasteriser's, the combine units, chroma key, fog, depth, its two buffers, the
// clip window, frame-buffer reads and writes, texture memory, and the pointer over its picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/GFXMemSurface.h"
#include "graphics/glide/tests/GlideTestUtil.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/input/Input.h"

namespace {

using glidetest::GlideFixture;
const GlideApi& G() { return gGlideApi; }

class GlideDeviceTest : public GlideFixture {
 protected:
  void SetUp() override {
    GlideFixture::SetUp();
    OpenBoard();
  }
  void Triangle(const GlideVertex& a, const GlideVertex& b, const GlideVertex& c) {
    G().grDrawTriangle(&a, &b, &c);
  }
  // A 4 x 4 palette texture at address, its texels the given indexes.
  void LoadTexture(u32 address, const u8 (&texels)[16]) {
    GlideTexInfo info{6, 6, 3, plat::glide::kTexFormatPalette8, texels};
    G().grTexDownloadMipMap(0, address, 3, &info);
    G().grTexSource(0, address, 3, &info);
    G().grTexFilterMode(0, 0, 0);
    G().grTexClampMode(0, 1, 1);
  }
  // A quad over (x0, y0)-(x1, y1) with the texture spread over it.
  void TexturedQuad(float x0, float y0, float x1, float y1, float r = 255, float a = 255) {
    GlideVertex v[4] = {V(x0, y0, r, r, r, a), V(x1, y0, r, r, r, a), V(x1, y1, r, r, r, a),
                        V(x0, y1, r, r, r, a)};
    const float st[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    for (int i = 0; i < 4; ++i) {
      v[i].tmu[0].sow = st[i][0];
      v[i].tmu[0].tow = st[i][1];
    }
    G().grDrawPolygonVertexList(4, v);
  }
};

TEST_F(GlideDeviceTest, CoversThePixelsTheSoftwareRasteriserCovers) {
  GFXMemSurface* soft = GFXMemSurface::Create(640, 480, 8);
  ASSERT_NE(soft, nullptr);
  const RectI whole(0, 0, 639, 479);
  soft->SetClipRect(&whole);
  struct Case {
    i32 x[3], y[3];
    i32 subpixelBits;
  };
  // Clockwise on the screen; whole pixels, then eighths of a pixel.
  const Case cases[] = {
      {{10, 50, 20}, {10, 20, 60}, 0},
      {{100, 140, 100}, {100, 100, 140}, 0},
      {{300, 330, 260}, {5, 90, 40}, 0},
      {{0, 639, 0}, {0, 479, 479}, 0},
      {{200, 201, 150}, {300, 420, 310}, 0},
      {{83, 405, 170}, {37, 130, 299}, 3},
      {{4003, 4100, 3900}, {801, 1500, 1201}, 3},
  };
  for (const Case& c : cases) {
    soft->AddLock();
    std::memset(soft->GetPixels(), 0, static_cast<size_t>(soft->GetStride()) * 480);
    GFXPolyVertex pv[3];
    GFXPolyVertex* pp[3];
    for (int i = 0; i < 3; ++i) {
      pv[i] = GFXPolyVertex(c.x[i], c.y[i], 1, 1.0f);
      pp[i] = &pv[i];
    }
    GFXPolygon polygon;
    polygon.vertices = pp;
    polygon.vertexCount = 3;
    polygon.colour = 7;
    polygon.flags = c.subpixelBits ? PolySubpixel : 0u;
    polygon.subpixelBits = c.subpixelBits;
    SoftDrawPolygon(soft, &polygon);

    G().grBufferClear(0, 0, 0xFFFF);
    ConstantColourMode(0xFFFFFFFF);
    const float scale = 1.0f / static_cast<float>(1 << c.subpixelBits);
    Triangle(V(c.x[0] * scale + 0.5f, c.y[0] * scale + 0.5f),
             V(c.x[1] * scale + 0.5f, c.y[1] * scale + 0.5f),
             V(c.x[2] * scale + 0.5f, c.y[2] * scale + 0.5f));
    int covered = 0, differ = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool software = *soft->GetPixelAddressXY(x, y) != 0;
        const bool board = Back(x, y) != 0;
        covered += software;
        differ += software != board;
      }
    }
    soft->ReleaseLock();
    EXPECT_GT(covered, 0) << c.x[0];
    EXPECT_EQ(differ, 0) << "triangle starting at " << c.x[0] << "," << c.y[0];
  }
  delete soft;
}

TEST_F(GlideDeviceTest, TheCombineUnitsMixVertexConstantAndTextureColours) {
  u32 palette[256] = {};
  palette[1] = 0x80402010u;  // alpha 0x80
  G().grTexDownloadTable(0, 2, palette);
  const u8 texels[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  LoadTexture(0x1000, texels);
  struct Case {
    int colour[5], alpha[5], blend[4], texture;
    u16 expected;
  };
  // Vertex colour 200 (alpha 128 where blended), constant 0xFF6080A0, texel 0x80402010,
  // destination white.
  const Case cases[] = {
      {{1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {4, 0, 4, 0}, 0, Rgb565(0x60, 0x80, 0xA0)},  // constant
      {{3, 1, 0, 2, 0},
       {0, 0, 1, 0, 0},
       {4, 0, 4, 0},
       0,
       Rgb565(75, 100, 125)},                                                   // constant x vertex
      {{3, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, {4, 0, 4, 0}, 1, Rgb565(50, 25, 12)},  // texture x vertex
      {{1, 0, 0, 2, 0}, {0, 0, 1, 0, 0}, {4, 0, 4, 0}, 0, Rgb565(200, 200, 200)},  // vertex colour
      // Vertex colour over white at texture alpha x vertex alpha (0.5 x 0.5).
      {{3, 8, 0, 0, 0}, {3, 3, 0, 1, 0}, {1, 5, 4, 4}, 1, Rgb565(241, 241, 241)},
      // Texture colour at texture alpha over white.
      {{3, 8, 1, 1, 0}, {3, 8, 1, 1, 0}, {1, 5, 4, 4}, 1, Rgb565(159, 143, 135)},
      // The constant colour towards the texture by the constant colour.
      {{7, 1, 1, 1, 0}, {1, 0, 1, 0, 0}, {4, 0, 4, 0}, 1, Rgb565(83, 79, 69)},
      // The texture unit passing zero.
      {{3, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, {4, 0, 4, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    G().grBufferClear(0xFFFFFFFF, 0, 0xFFFF);
    G().grColorCombine(c.colour[0], c.colour[1], c.colour[2], c.colour[3], c.colour[4]);
    G().grAlphaCombine(c.alpha[0], c.alpha[1], c.alpha[2], c.alpha[3], c.alpha[4]);
    G().grAlphaBlendFunction(c.blend[0], c.blend[1], c.blend[2], c.blend[3]);
    G().grTexCombineFunction(0, c.texture);
    G().grConstantColorValue(0xFF6080A0u);
    TexturedQuad(10, 10, 30, 30, 200, 128);
    EXPECT_EQ(Back(20, 20), c.expected) << &c - cases;
    EXPECT_EQ(Back(5, 5), 0xFFFF) << "outside the quad";
  }
}

TEST_F(GlideDeviceTest, TheChromaKeyDropsKeyedTexelsWhateverTheShading) {
  u32 palette[256] = {};
  palette[0] = 0x00000001u;
  palette[2] = 0xFF00FF00u;
  G().grTexDownloadTable(0, 2, palette);
  // Left half keyed, right half green.
  const u8 texels[16] = {0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2};
  LoadTexture(0x2000, texels);
  G().grColorCombine(3, 1, 0, 1, 0);  // texture x vertex
  G().grAlphaCombine(0, 0, 1, 0, 0);
  G().grAlphaBlendFunction(4, 0, 4, 0);
  G().grTexCombineFunction(0, 1);
  G().grChromakeyValue(1);
  for (bool keyed : {false, true}) {
    G().grBufferClear(0x00FF0000u, 0, 0xFFFF);
    G().grChromakeyMode(keyed ? 1 : 0);
    TexturedQuad(0, 0, 40, 40, 100);
    EXPECT_EQ(Back(5, 20), keyed ? Rgb565(255, 0, 0) : 0) << keyed;
    EXPECT_EQ(Back(35, 20), Rgb565(0, 100, 0)) << keyed;
  }
  // Filtered, the key's colour never bleeds into the paint beside it: across the edge every
  // pixel is either the background or the unkeyed texel's own shade, and the edge stays near
  // the middle.
  G().grTexFilterMode(0, 1, 1);
  G().grChromakeyMode(1);
  G().grBufferClear(0x00FF0000u, 0, 0xFFFF);
  TexturedQuad(0, 0, 40, 40, 100);
  int firstPainted = -1;
  for (int x = 0; x < 40; ++x) {
    const u16 p = Back(x, 20);
    const int green = ((p >> 5) & 63) << 2;
    const bool painted = p >> 11 == 0 && (p & 31) == 0 && green >= 92 && green <= 100;
    EXPECT_TRUE(p == Rgb565(255, 0, 0) || painted) << x << ": " << p;
    if (painted && firstPainted < 0) firstPainted = x;
  }
  EXPECT_NEAR(firstPainted, 20, 2);
}

TEST_F(GlideDeviceTest, FogBlendsTowardsTheFogColourByW) {
  ConstantColourMode(0xFF0000FFu);
  G().grFogColorValue(0x00FF0000u);
  u8 table[64];
  for (int i = 0; i < 64; ++i) table[i] = static_cast<u8>(i < 16 ? 0 : 255);
  G().grFogTable(table);
  EXPECT_FLOAT_EQ(G().guFogTableIndexToW(16), 16.0f);
  struct Case {
    int mode;
    float w;
    u16 expected;
  };
  const Case cases[] = {
      {0, 64.0f, Rgb565(0, 0, 255)},  // fog off
      {2, 2.0f, Rgb565(0, 0, 255)},   // near: table 0
      {2, 64.0f, Rgb565(255, 0, 0)},  // far: table 255
  };
  for (const Case& c : cases) {
    G().grFogMode(c.mode);
    GlideVertex a = V(10, 10), b = V(30, 10), d = V(10, 30);
    a.oow = b.oow = d.oow = 1.0f / c.w;
    Triangle(a, b, d);
    EXPECT_EQ(Back(12, 12), c.expected) << c.mode << " " << c.w;
  }
}

TEST_F(GlideDeviceTest, TheWBufferKeepsTheNearerSurface) {
  G().grDepthBufferMode(2);
  G().grDepthBufferFunction(3);
  G().grDepthMask(true);
  G().grBufferClear(0, 0, 0xFFFF);
  auto square = [&](u32 colour, float w) {
    ConstantColourMode(colour);
    GlideVertex v[4] = {V(10, 10), V(30, 10), V(30, 30), V(10, 30)};
    for (GlideVertex& x : v) x.oow = 1.0f / w;
    G().grDrawPolygonVertexList(4, v);
  };
  square(0xFFFF0000u, 10.0f);
  square(0xFF00FF00u, 100.0f);  // behind: hidden
  EXPECT_EQ(Back(20, 20), Rgb565(255, 0, 0));
  square(0xFF0000FFu, 5.0f);  // in front
  EXPECT_EQ(Back(20, 20), Rgb565(0, 0, 255));
  const u16 nearDepth = Depth(20, 20);
  EXPECT_LT(nearDepth, 0xFFFF);
  // Depth writes off: the colour lands, the depth stays.
  G().grDepthMask(false);
  square(0xFFFFFFFFu, 2.0f);
  EXPECT_EQ(Back(20, 20), 0xFFFF);
  EXPECT_EQ(Depth(20, 20), nearDepth);
  // Always passes; compared with the bias instead of the vertex depth, nothing passes "less"
  // than a stored 0.
  G().grDepthBufferFunction(7);
  square(0xFF00FF00u, 1000.0f);
  EXPECT_EQ(Back(20, 20), Rgb565(0, 255, 0));
  G().grDepthBufferMode(4);
  G().grDepthBiasLevel(0);
  G().grDepthBufferFunction(5);  // not equal to 0: passes where the depth is not 0
  const u16 zero[4] = {0, 0, 0, 0};
  ASSERT_TRUE(G().grLfbWriteRegion(2, 20, 20, 0, 2, 2, 4, zero));
  square(0xFFFF0000u, 50.0f);
  EXPECT_EQ(Back(20, 20), Rgb565(0, 255, 0)) << "the masked pixels stay";
  EXPECT_EQ(Back(25, 25), Rgb565(255, 0, 0));
}

TEST_F(GlideDeviceTest, BothBuffersKeepTheirPixelsAcrossSwaps) {
  ConstantColourMode(0xFFFF0000u);
  G().grBufferClear(0x00FF0000u, 0, 0xFFFF);
  G().grBufferSwap(1);
  EXPECT_EQ(Front(0, 0), Rgb565(255, 0, 0));
  G().grBufferClear(0x000000FFu, 0, 0xFFFF);
  G().grBufferSwap(1);
  EXPECT_EQ(Front(0, 0), Rgb565(0, 0, 255));
  EXPECT_EQ(Back(0, 0), Rgb565(255, 0, 0)) << "the first frame is back where it was drawn";
  G().grBufferSwap(1);
  EXPECT_EQ(Front(0, 0), Rgb565(255, 0, 0));
  EXPECT_EQ(G().grBufferNumPending(), 0);
}

TEST_F(GlideDeviceTest, ClearAndDrawingStayInsideTheClipWindow) {
  G().grBufferClear(0, 0, 0xFFFF);
  G().grClipWindow(100, 50, 200, 60);  // exclusive on the right and bottom
  G().grBufferClear(0x00FFFFFFu, 0, 0xFFFF);
  EXPECT_EQ(Back(100, 50), 0xFFFF);
  EXPECT_EQ(Back(199, 59), 0xFFFF);
  EXPECT_EQ(Back(200, 59), 0);
  EXPECT_EQ(Back(199, 60), 0);
  EXPECT_EQ(Back(99, 50), 0);
  G().grClipWindow(0, 0, 640, 480);
  G().grBufferClear(0, 0, 0xFFFF);
  G().grClipWindow(10, 10, 20, 20);
  ConstantColourMode(0xFFFFFFFFu);
  Triangle(V(0, 0), V(100, 0), V(0, 100));
  const GlideVertex p = V(5.5f, 5.5f);
  G().grDrawPoint(&p);
  EXPECT_EQ(Back(10, 10), 0xFFFF);
  EXPECT_EQ(Back(9, 10), 0);
  EXPECT_EQ(Back(20, 10), 0);
  EXPECT_EQ(Back(5, 5), 0);
}

TEST_F(GlideDeviceTest, FrameBufferWritesAndReadsReachEachBufferInOrder) {
  G().grBufferClear(0, 0, 0xFFFF);
  const u16 block[6] = {1, 2, 3, 4, 5, 6};
  for (int buffer : {0, 1, 2}) {
    ASSERT_TRUE(G().grLfbWriteRegion(buffer, 637, 10, 0, 3, 2, 6, block)) << buffer;
    u16 read[6] = {};
    ASSERT_TRUE(G().grLfbReadRegion(buffer, 637, 10, 3, 2, 6, read)) << buffer;
    EXPECT_EQ(std::memcmp(read, block, sizeof block), 0) << buffer;
  }
  // A lock gives the same pixels, and drawing after a write overwrites it.
  GlideLfbInfo info;
  ASSERT_TRUE(G().grLfbLock(0, 1, 0xFF, 0, false, &info));
  EXPECT_EQ(static_cast<u16*>(info.buffer)[10 * info.stride / 2 + 638], 2);
  G().grLfbUnlock(0, 1);
  ConstantColourMode(0xFFFFFFFFu);
  const GlideVertex p = V(638.5f, 10.5f);
  G().grDrawPoint(&p);
  EXPECT_EQ(Back(638, 10), 0xFFFF);
  EXPECT_EQ(Front(638, 10), 2) << "the front buffer has its own pixels";
  // A region that leaves the screen is refused whole.
  u16 read[8];
  EXPECT_FALSE(G().grLfbReadRegion(1, 638, 10, 4, 1, 8, read));
}

TEST_F(GlideDeviceTest, TextureMemoryHoldsWhatWasDownloadedLastWhereDownloadsOverlap) {
  u32 palette[256];
  for (u32 i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i;
  G().grTexDownloadTable(0, 2, palette);
  u8 first[16], second[16];
  for (int i = 0; i < 16; ++i) {
    first[i] = static_cast<u8>(10 + i);
    second[i] = static_cast<u8>(100 + i);
  }
  GlideTexInfo info{6, 6, 3, plat::glide::kTexFormatPalette8, first};
  EXPECT_EQ(G().grTexTextureMemRequired(3, &info), 16u);
  G().grTexDownloadMipMap(0, 0x1000, 3, &info);
  info.data = second;
  G().grTexDownloadMipMap(0, 0x1008, 3, &info);  // over the second half of the first
  info.data = nullptr;
  G().grTexSource(0, 0x1000, 3, &info);
  EXPECT_EQ(plat::glide::TextureTexel(6, 0, 0), 0xFF00000Au);
  EXPECT_EQ(plat::glide::TextureTexel(6, 3, 1), 0xFF000011u);
  EXPECT_EQ(plat::glide::TextureTexel(6, 0, 2), 0xFF000064u) << "the later download";
  // A level on its own lands after the levels above it; one past the memory is refused.
  const u8 level[4] = {7, 7, 7, 7};
  G().grTexDownloadMipMapLevel(0, 0x3000, 7, 6, 3, plat::glide::kTexFormatPalette8, 3, level);
  EXPECT_EQ(plat::glide::TextureMemory()[0x3000 + 16], 7);
  const int before = plat::glide::Stats().downloads;
  G().grTexDownloadMipMap(0, plat::glide::kTextureMemoryBytes - 8, 3, &info);
  EXPECT_EQ(plat::glide::Stats().downloads, before);
}

TEST_F(GlideDeviceTest, TheBoardShowsItsFrontBufferWhileItsOutputIsActive) {
  G().grBufferClear(0x0000FF00u, 0, 0xFFFF);
  G().grBufferSwap(1);
  EXPECT_FALSE(plat::glide::IsOutputActive());
  ASSERT_TRUE(G().grSstControl(1));
  EXPECT_TRUE(plat::glide::IsOutputActive());
  int w = 0, h = 0;
  Shown(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(plat::headless::DesktopPixel(320, 240), 0x00FF00u);
  ASSERT_TRUE(G().grSstControl(2));
  EXPECT_FALSE(plat::glide::IsOutputActive());
}

// The board's screen is the main window's client area: the pointer over its picture reaches
// the windows as that area's pixels (a top edge the overlay's menu bar opens at, a click where
// the picture shows it), and a warp of the pointer lands on the picture's pixel. Without the
// board the host's pixels are the desktop's again.
plat::Point gMouseAt{-1, -1};
uint32_t gMouseMessage = 0;
plat::LResult RecordMouse(plat::Hwnd hwnd, u32 message, plat::WParam wParam, plat::LParam lParam) {
  if (message == plat::kWmMouseMove || message == plat::kWmLButtonDown) {
    gMouseMessage = message;
    gMouseAt = {plat::GetXLParam(lParam), plat::GetYLParam(lParam)};
  }
  return displaytest::MainProc(hwnd, message, wParam, lParam);
}

TEST_F(GlideDeviceTest, ThePointerOverThePictureIsTheMainWindowsClientArea) {
  plat::SetWindowPos(window, nullptr, 37, 23, 0, 0,
                     plat::kSwpNoSize | plat::kSwpNoZOrder | plat::kSwpNoActivate);
  plat::SetWindowLongPtr(window, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(&RecordMouse));
  plat::SetMainWindow(window);
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  ASSERT_GT(origin.y, 23);  // under the caption
  ASSERT_TRUE(G().grSstControl(1));
  struct Case {
    int x, y;
  };
  for (const Case& c : {Case{0, 0}, Case{320, 5}, Case{639, 479}}) {
    plat::headless::InjectMouseMove(c.x, c.y);
    plat::headless::PumpUntilIdle();
    EXPECT_EQ(gMouseMessage, plat::kWmMouseMove) << c.x << "," << c.y;
    EXPECT_EQ(gMouseAt.x, c.x);
    EXPECT_EQ(gMouseAt.y, c.y);
    plat::Point cursor{};
    plat::GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, origin.x + c.x);
    EXPECT_EQ(cursor.y, origin.y + c.y);
  }
  // A warp to a desktop point puts the host's pointer on that point of the picture: a click
  // there lands on it.
  plat::SetCursorPos(origin.x + 100, origin.y + 60);
  plat::headless::InjectMouseButton(0, true);
  plat::headless::PumpUntilIdle();
  EXPECT_EQ(gMouseMessage, plat::kWmLButtonDown);
  EXPECT_EQ(gMouseAt.x, 100);
  EXPECT_EQ(gMouseAt.y, 60);
  plat::headless::InjectMouseButton(0, false);
  ASSERT_TRUE(G().grSstControl(2));
  plat::headless::InjectMouseMove(50, 30);
  plat::headless::PumpUntilIdle();
  plat::Point cursor{};
  plat::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 50);
  EXPECT_EQ(cursor.y, 30);
  plat::SetMainWindow(nullptr);
}

}  // namespace
