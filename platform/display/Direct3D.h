// A Direct3D-shaped 3D device of the execute-buffer kind, reached through the DirectDraw
// object (QueryInterface for kIidDirect3D) and drawing in software into the 16-bit flip
// chain with the Glide board's triangle engine, so both 3D devices give the same pixels.
// It reports an RGB emulation device and one hardware-class device (RGB, perspective
// textures, 16-bit depth), the texture formats 8-bit palettised, 5-6-5, 1-5-5-5 and
// 4-4-4-4, and executes the published instruction stream of transformed and lit vertices.
// Every count, offset and index of a stream is checked against its buffer: a bad stream is
// refused with kDdErrInvalidParams and nothing outside the buffer is read.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/DirectDraw.h"

namespace plat {

constexpr Guid kIidDirect3D{
    0x4B9F0EE0u, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
constexpr Guid kIidDirect3DTexture{
    0x4B9F0EE1u, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
constexpr Guid kGuidRgbDevice{
    0x4B9F0EE2u, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
constexpr Guid kGuidHardwareDevice{
    0x4B9F0EE3u, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
constexpr Guid kGuidMonoDevice{
    0x4B9F0EE4u, 0x0D7E, 0x11D0, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};

constexpr HResult kD3dErrExecuteFailed = MakeDdResult(717);
constexpr HResult kD3dErrBadHandle = MakeDdResult(735);
constexpr HResult kD3denumretCancel = 0;
constexpr HResult kD3denumretOk = 1;

// Colour models.
constexpr uint32_t kD3dColorMono = 1;
constexpr uint32_t kD3dColorRgb = 2;
constexpr uint32_t kD3dptexturecapsPerspective = 0x00000001;
constexpr uint32_t kDdbd16 = 0x00000400;

struct D3dPrimCaps {
  uint32_t dwSize = sizeof(D3dPrimCaps);
  uint32_t dwMiscCaps = 0, dwRasterCaps = 0, dwZCmpCaps = 0, dwSrcBlendCaps = 0,
           dwDestBlendCaps = 0, dwAlphaCmpCaps = 0, dwShadeCaps = 0, dwTextureCaps = 0,
           dwTextureFilterCaps = 0, dwTextureBlendCaps = 0, dwTextureAddressCaps = 0,
           dwStippleWidth = 0, dwStippleHeight = 0;
};
struct D3dDeviceDesc {
  uint32_t dwSize = sizeof(D3dDeviceDesc);
  uint32_t dwFlags = 0;
  uint32_t dcmColorModel = 0;
  uint32_t dwDevCaps = 0;
  D3dPrimCaps dpcLineCaps, dpcTriCaps;
  uint32_t dwDeviceRenderBitDepth = 0;
  uint32_t dwDeviceZBufferBitDepth = 0;
  uint32_t dwMaxBufferSize = 0;
  uint32_t dwMaxVertexCount = 0;
};

// Instruction opcodes, render states and their values.
enum D3dOpcode : uint8_t {
  kD3dopTriangle = 3,
  kD3dopStateRender = 8,
  kD3dopProcessVertices = 9,
  kD3dopExit = 11,
};
enum D3dRenderState : uint32_t {
  kD3drsTextureHandle = 1,
  kD3drsAntialias = 2,
  kD3drsTexturePerspective = 4,
  kD3drsZEnable = 7,
  kD3drsFillMode = 8,
  kD3drsShadeMode = 9,
  kD3drsMonoEnable = 11,
  kD3drsZWriteEnable = 14,
  kD3drsTextureMag = 17,
  kD3drsTextureMin = 18,
  kD3drsTextureMapBlend = 21,
  kD3drsCullMode = 22,
  kD3drsZFunc = 23,
  kD3drsDitherEnable = 26,
  kD3drsFogEnable = 28,
  kD3drsSpecularEnable = 29,
  kD3drsFogColor = 34,
};
constexpr uint32_t kD3dRenderStateCount = 128;
constexpr uint32_t kD3dshadeFlat = 1;
constexpr uint32_t kD3dshadeGouraud = 2;
constexpr uint32_t kD3dcmpLessEqual = 4;
constexpr uint32_t kD3dprocessverticesCopy = 0x00000002;
constexpr uint32_t kD3dprocessverticesUpdateExtents = 0x00000008;
constexpr uint32_t kD3dexecuteUnclipped = 0x00000002;
constexpr uint32_t kD3ddebBufSize = 0x00000001;
constexpr uint32_t kD3dclearTarget = 0x00000001;
constexpr uint32_t kD3dclearZBuffer = 0x00000002;

struct D3dInstruction {
  uint8_t bOpcode = 0;
  uint8_t bSize = 0;
  uint16_t wCount = 0;
};
struct D3dState {
  uint32_t state = 0;
  uint32_t value = 0;
};
struct D3dTriangle {
  uint16_t v1 = 0, v2 = 0, v3 = 0;
  uint16_t wFlags = 0;
};
struct D3dProcessVertices {
  uint32_t dwFlags = 0;
  uint16_t wStart = 0, wDest = 0;
  uint32_t dwCount = 0;
  uint32_t dwReserved = 0;
};
struct D3dTlVertex {
  float sx = 0, sy = 0, sz = 0, rhw = 1;
  uint32_t color = 0, specular = 0;
  float tu = 0, tv = 0;
};
static_assert(sizeof(D3dInstruction) == 4 && sizeof(D3dState) == 8 && sizeof(D3dTriangle) == 8 &&
                  sizeof(D3dProcessVertices) == 16 && sizeof(D3dTlVertex) == 32,
              "the instruction stream's records keep their published sizes");

// The size field holds the record's published size, 20, though the pointer widens it here.
constexpr uint32_t kD3dExecuteBufferDescSize = 20;
struct D3dExecuteBufferDesc {
  uint32_t dwSize = kD3dExecuteBufferDescSize;
  uint32_t dwFlags = 0;
  uint32_t dwCaps = 0;
  uint32_t dwBufferSize = 0;
  void* lpData = nullptr;
};
struct D3dExecuteData {
  uint32_t dwSize = 48;
  uint32_t dwVertexOffset = 0;
  uint32_t dwVertexCount = 0;
  uint32_t dwInstructionOffset = 0;
  uint32_t dwInstructionLength = 0;
  uint32_t dwHVertexOffset = 0;
  uint32_t reserved[6] = {};
};
static_assert(sizeof(D3dExecuteData) == 48, "the execute data record is 48 bytes");

struct D3dViewportDesc {
  uint32_t dwSize = 44;
  uint32_t dwX = 0, dwY = 0, dwWidth = 0, dwHeight = 0;
  float dvScaleX = 0, dvScaleY = 0, dvMaxX = 0, dvMaxY = 0, dvMinZ = 0, dvMaxZ = 0;
};
static_assert(sizeof(D3dViewportDesc) == 44, "the viewport record is 44 bytes");

struct D3dColourValue {
  float r = 0, g = 0, b = 0, a = 0;
};
struct D3dMaterialDesc {
  uint32_t dwSize = 80;
  D3dColourValue diffuse, ambient, specular, emissive;
  float power = 0;
  uint32_t hTexture = 0;
  uint32_t dwRampSize = 0;
};
static_assert(sizeof(D3dMaterialDesc) == 80, "the material record is 80 bytes");

struct D3dRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class Direct3DDevice;

class Direct3DExecuteBuffer {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult Lock(D3dExecuteBufferDesc* desc) = 0;
  virtual HResult Unlock() = 0;
  virtual HResult SetExecuteData(const D3dExecuteData* data) = 0;

 protected:
  virtual ~Direct3DExecuteBuffer() = default;
};

class Direct3DMaterial {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult SetMaterial(const D3dMaterialDesc* desc) = 0;
  virtual HResult GetHandle(Direct3DDevice* device, uint32_t* handle) = 0;

 protected:
  virtual ~Direct3DMaterial() = default;
};

class Direct3DViewport {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult SetViewport(const D3dViewportDesc* desc) = 0;
  virtual HResult SetBackground(uint32_t materialHandle) = 0;
  // Rectangles in the device's surface, right and bottom exclusive, cut to the viewport.
  virtual HResult Clear(uint32_t count, const D3dRect* rects, uint32_t flags) = 0;

 protected:
  virtual ~Direct3DViewport() = default;
};

class Direct3DTexture {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult GetHandle(Direct3DDevice* device, uint32_t* handle) = 0;
  // Copies the source texture's texels and key into this one (same size and format).
  virtual HResult Load(Direct3DTexture* source) = 0;

 protected:
  virtual ~Direct3DTexture() = default;
};

using D3dEnumTextureFormatsCallback = HResult (*)(DdSurfaceDesc* desc, void* context);
class Direct3DDevice {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult EnumTextureFormats(D3dEnumTextureFormatsCallback callback, void* context) = 0;
  virtual HResult AddViewport(Direct3DViewport* viewport) = 0;
  virtual HResult CreateExecuteBuffer(const D3dExecuteBufferDesc* desc, Direct3DExecuteBuffer** out,
                                      void* outer) = 0;
  virtual HResult Execute(Direct3DExecuteBuffer* buffer, Direct3DViewport* viewport,
                          uint32_t flags) = 0;
  virtual HResult BeginScene() = 0;
  virtual HResult EndScene() = 0;

 protected:
  virtual ~Direct3DDevice() = default;
};

using D3dEnumDevicesCallback = HResult (*)(Guid* guid, const char* description, const char* name,
                                           D3dDeviceDesc* hardware, D3dDeviceDesc* emulation,
                                           void* context);
class Direct3D {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult EnumDevices(D3dEnumDevicesCallback callback, void* context) = 0;
  virtual HResult CreateViewport(Direct3DViewport** out, void* outer) = 0;
  virtual HResult CreateMaterial(Direct3DMaterial** out, void* outer) = 0;

 protected:
  virtual ~Direct3D() = default;
};

namespace display {

// What the device offers; tests and KESTRO_D3D change it.
struct Direct3DConfig {
  bool monochromeOnly = false;  // only a monochrome emulation device: nothing usable
  uint32_t textureMemory = 4u << 20;
};
Direct3DConfig& Direct3DSettings();
// The defaults, with KESTRO_D3D=mono from the environment as the monochrome-only device; the
// record below is emptied and switched off.
void ResetDirect3D();
uint32_t TextureMemoryUsed();

// What the device executed, while recording is on: each instruction stream as it was
// given, and each render state the stream changed, in order.
struct Direct3DRecord {
  bool on = false;
  std::vector<std::vector<uint8_t>> streams;
  std::vector<D3dState> states;
  int executes = 0;
  int clears = 0;
  int triangles = 0;
};
Direct3DRecord& Direct3DRecording();

}  // namespace display
}  // namespace plat
