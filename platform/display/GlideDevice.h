// Our Glide-shaped 3D board, in software: one board with a 640 by 480 screen of 16-bit 5-6-5
// colour in two buffers that keep their pixels across swaps, a 16-bit depth buffer (Z and W
// modes), 4 MB of texture memory addressed in bytes, the colour, alpha and texture combine
// units, alpha blending, chroma key, fog by w through a 64-entry table, a clip window and
// frame-buffer reads and writes that happen in order with drawing. Everything is computed
// the same way on every machine, so tests read its pixels. While its output is active the
// host shows its front buffer in place of the desktop.
//
// The system reaches the board only through the function table it resolves from the
// built-in library "glide2x.dll" by the decorated export names, so another implementation
// can stand behind the same names later. The numbers of every argument (buffers, combine
// functions, factors, blend factors, depth modes, texture formats) are the ones the system
// passes.
#pragma once

#include <cstdint>

namespace plat::glide {

// A screen vertex: 15 floats.
struct GlideTmuVertex {
  float sow = 0, tow = 0, oow = 1;
};
struct GlideVertex {
  float x = 0, y = 0, z = 0;
  float r = 0, g = 0, b = 0;
  float ooz = 0;
  float a = 0;
  float oow = 1;
  GlideTmuVertex tmu[2];
};
static_assert(sizeof(GlideVertex) == 15 * sizeof(float), "a vertex is 15 floats");

// What the board query reports.
struct GlideBoard {
  int32_t type = 0;
  uint32_t revision = 0;   // the second configuration word
  uint32_t memoryMb = 0;   // frame-buffer memory
  uint32_t textureMb = 0;  // texture memory of unit 0
};
struct GlideHwConfig {
  int32_t boardCount = 0;
  GlideBoard boards[4];
};

// A texture as the texture unit reads it.
struct GlideTexInfo {
  int32_t smallLod = 0;
  int32_t largeLod = 0;
  int32_t aspect = 3;
  int32_t format = 5;
  const void* data = nullptr;
};

// A locked frame buffer.
struct GlideLfbInfo {
  int32_t size = 0;
  void* buffer = nullptr;
  int32_t stride = 0;     // bytes
  int32_t writeMode = 0;  // 0: 5-6-5 pixels
  int32_t origin = 0;
};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kTextureMemoryBytes = 4u << 20;

// Texture formats the board reads.
constexpr int32_t kTexFormatAlpha8 = 2;       // white texels of 8-bit alpha
constexpr int32_t kTexFormatPalette8 = 5;     // 8-bit index into the texture palette
constexpr int32_t kTexFormatAlphaPal88 = 14;  // index in the low byte, alpha in the high

// The board behind the library; tests change it before the probe.
struct BoardConfig {
  int boards = 1;    // 0: the query finds no board
  int32_t type = 0;  // the first board's type
  uint32_t revision = 0x1000;
  bool hardwareQueryFails = false;
  bool winOpenFails = false;
};
BoardConfig& Board();
// The defaults, and KESTRO_GLIDE=none from the environment as no board at all.
void ResetBoard();

// What the board was told, for tests.
struct BoardStats {
  int swaps = 0;
  int presents = 0;
  int clears = 0;
  int triangles = 0;
  int downloads = 0;
  int paletteDownloads = 0;
  int stateCalls = 0;  // combine, blend, constant-colour and texture-combine calls
};
BoardStats& Stats();
bool IsOpen();
bool IsOutputActive();
// Buffer 0 is the front, 1 the back, 2 the depth buffer; rows are kScreenWidth apart.
const uint16_t* BufferPixels(int buffer);
// A texel as the texture unit would look it up now: the current source at (x, y) of the
// level of the given LOD, as 0xAARRGGBB.
uint32_t TextureTexel(int32_t lod, int x, int y);
// Bytes of texture memory, for tests of overlapping downloads.
const uint8_t* TextureMemory();

// Makes "glide2x.dll" loadable; once per process. The library's exports are only the
// functions the system calls.
void RegisterGlideModule();

}  // namespace plat::glide
