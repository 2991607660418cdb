// The Direct3D back-end: display code 3. It loads "DDRAW.DLL" by name, picks a DirectDraw
// driver and an execute-buffer Direct3D device, sets a 16-bit full-screen mode and makes a
// ring of two pages over the flipping primary and its back buffer. Frames are drawn through
// the Direct3D draw table into one execute buffer per frame (GFXExecuteBuffer); textures
// come from the texture sheet cache (TextureSheetCache), which loads each bitmap into video
// memory once and evicts the least recently used sheet when memory runs out.
#pragma once

#include <cstdio>

#include "graphics/GFXSurface.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DirectDraw.h"
#include "platform/kernel/System.h"

class GFXBitmap;
class GFXExecuteBuffer;
class TextureSheetCache;

struct GFXD3DDeviceRecord {
  char name[30] = {};
  char description[50] = {};
  plat::D3dDeviceDesc desc;
  plat::Guid guid;
  u32 isHardware = 0;
  u32 perspectiveTextures = 0;
  u32 hasDepthBuffer = 0;
};

struct GFXD3DTextureFormat {
  plat::DdSurfaceDesc desc;
};

constexpr i32 kD3DMaxDevices = 5;
constexpr i32 kD3DMaxFormats = 40;

struct GFXD3DState {
  plat::ModuleHandle library = nullptr;
  plat::DirectDraw* directDraw = nullptr;
  plat::DirectDrawSurface* frontSurface = nullptr;
  plat::DirectDrawSurface* backSurface = nullptr;
  i32 width = 0, height = 0, depth = 0;
  bool writeOnly = false;
  const GFXDrawTable* drawTable = nullptr;
  plat::Direct3D* direct3D = nullptr;
  plat::Direct3DDevice* device = nullptr;
  plat::Direct3DViewport* viewport = nullptr;
  TextureSheetCache* sheetCache = nullptr;
  GFXD3DDeviceRecord devices[kD3DMaxDevices];
  i32 deviceCount = 0;
  i32 chosenDevice = -1;
  bool hardware = false;
  GFXD3DTextureFormat formats[kD3DMaxFormats];
  i32 formatCount = 0;
  i32 opaqueFormat = -1;
  i32 translucentFormat = -1;
};
extern GFXD3DState gD3DState;

class GFXD3DSurface : public GFXSurface {
 public:
  GFXD3DSurface();
  // The DirectDraw surfaces belong to gD3DState; the page gives back only its material.
  ~GFXD3DSurface() override;

  void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void Lock() override;
  void Unlock() override;
  void GetDC() override;
  void ReleaseDC() override;
  const GFXDrawTable* GetDrawTable() const override;
  bool GetPixelFormat(GFXPixelFormat* out) const override;
  void Flip() override;
  void Update(const RectI* rect) override;
  void Present() override;
  void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) override;

  static const GFXDrawTable* SetDrawTable(const GFXDrawTable* table);
  static void SetBackgroundColour(GFXD3DSurface* page, i32 colour);
  static i32 GetBackgroundColour(const GFXD3DSurface* page) { return page->backgroundColour; }
  static void ClearTarget(GFXD3DSurface* page);
  static void ClearDepth(GFXD3DSurface* page);
  void SetPaletteRange(GFXPalette* source, i32 first, i32 count, bool deferred);

  plat::Direct3DMaterial* backgroundMaterial = nullptr;
  u32 backgroundHandle = 0;
  i32 backgroundColour = -1;
  u8 paletteDirty = 0;
  i32 dirtyFirst = 0;
  i32 dirtyCount = 0;
  GFXD3DSurface* palettePage = nullptr;
  plat::DirectDrawSurface* surface = nullptr;  // belongs to gD3DState

 private:
  GFXD3DSurface* PrimaryPage();
  void UploadPalette(i32 first, i32 count, GFXD3DSurface* primary);
};

// ---- Device and surfaces ----
bool InitDirect3D(SurfaceWindow window);
bool SetD3DDisplayMode(i32 width, i32 height, i32 depth);
void GetD3DDisplayMode(i32* width, i32* height, i32* depth);
void RestoreD3DDisplayMode();
bool CreateD3DSurfaces(GFXD3DSurface* pages[], i32 count);
bool CreateD3DViewport(const RectI* rect);
bool ChooseTextureFormats();
// The format indices from the records held (the last 1-5-5-5 and the last 4-4-4-4).
bool PickTextureFormats();
void ReleaseDirect3D();
plat::Direct3DDevice* GetD3DDevice();
plat::Direct3DViewport* GetD3DViewport();
// Enumeration callbacks.
int EnumDirectDrawDriver(plat::Guid* guid, const char* description, const char* name,
                         void* context);
plat::HResult EnumDirect3DDevice(plat::Guid* guid, const char* description, const char* name,
                                 plat::D3dDeviceDesc* hardware, plat::D3dDeviceDesc* emulation,
                                 void* context);
plat::HResult EnumTextureFormat(plat::DdSurfaceDesc* desc, void* context);
// Shift and width of a colour mask's run of set bits; 0 and 0 for no mask.
void MaskToBitsAndShift(u32 mask, u32* bits, u32* shift);

// ---- Frame drawing ----
const GFXDrawTable* GetD3DDrawTable();
void D3DClear(GFXSurface* page, u32 colour);
void D3DBeginFrame(GFXSurface* page);
void D3DEndFrame(GFXSurface* page);
void D3DDrawPolygon(GFXSurface* page, GFXPolygon* polygon);
// The frame's execute buffer (null before the first frame and after ReleaseDirect3D).
GFXExecuteBuffer* GetD3DExecuteBuffer();
void ReleaseD3DExecuteBuffer();

class GFXExecuteBuffer {
 public:
  static GFXExecuteBuffer* Begin(i32 vertexCapacity, i32 instructionBytes, i32 vertexReserve,
                                 i32 instructionReserve, plat::Direct3DDevice* device,
                                 plat::Direct3DViewport* viewport);
  ~GFXExecuteBuffer();
  void Release();
  void Flush();
  void SetRenderState(u32 state, u32 value);
  void AddPolygon(i32 count);
  plat::D3dTlVertex* GetVertexPointer() {
    return reinterpret_cast<plat::D3dTlVertex*>(vertexPointer);
  }
  void OpenStateBlock();
  void CloseStateBlock();
  void OpenTriangleBlock();
  void CloseTriangleBlock();
  void SetTexturePerspective(u8 on) { SetRenderState(plat::kD3drsTexturePerspective, on); }
  void SetFogEnable(u8 on) { SetRenderState(plat::kD3drsFogEnable, on); }
  void SetFogColour(u32 colour) { SetRenderState(plat::kD3drsFogColor, colour); }
  void SetShadeMode(u32 mode) { SetRenderState(plat::kD3drsShadeMode, mode); }
  void SetTextureHandle(u32 handle) { SetRenderState(plat::kD3drsTextureHandle, handle); }
  // Room for a polygon of count vertices and the states and triangles it writes; flushes
  // first when it would not fit.
  void MakeRoom(i32 count);
  bool IsLocked() const { return bufferStart != nullptr; }
  i32 GetVertexCount() const { return vertexCount; }
  u32 GetCachedState(u32 state) const { return state < 128 ? stateCache[state] : 0xFFFFFFFFu; }

 private:
  GFXExecuteBuffer() = default;
  bool LockBuffer();
  void WriteProcessVertices(u32 count);
  void WriteHeader(u8* at, u8 opcode, u8 size, u16 count);

  u8* openStateHeader = nullptr;
  u8* openTriangleHeader = nullptr;
  u8* instructionStart = nullptr;
  u8* writePointer = nullptr;
  plat::D3dExecuteBufferDesc description;
  plat::Direct3DExecuteBuffer* buffer = nullptr;
  plat::Direct3DViewport* viewport = nullptr;
  u32 stateCache[128] = {};
  i32 vertexCount = 0;
  i32 stateCount = 0;
  i32 triangleCount = 0;
  i32 vertexCapacity = 0;
  i32 vertexLimit = 0;
  i32 instructionLimit = 0;
  i32 instructionBytes = 0;
  u8* vertexPointer = nullptr;
  u8* bufferStart = nullptr;
  plat::Direct3DDevice* device = nullptr;
};

// ---- Texture sheets ----
struct TextureSheet {
  GFXBitmap* key = nullptr;
  plat::DirectDrawSurface* surface = nullptr;
  plat::Direct3DTexture* texture = nullptr;
  u32 handle = 0;
  u32 stamp = 0;
  TextureSheet* next = nullptr;
  void Release();
  void FreeChain();
};

class TextureSheetCache {
 public:
  TextureSheetCache(plat::DirectDraw* directDraw, plat::Direct3D* direct3D,
                    plat::Direct3DDevice* device);
  ~TextureSheetCache();
  TextureSheetCache(const TextureSheetCache&) = delete;
  TextureSheetCache& operator=(const TextureSheetCache&) = delete;

  u32 GetTextureHandle(GFXBitmap* bitmap, GFXPalette* palette, u32 flags,
                       GFXExecuteBuffer* executeBuffer);
  TextureSheet* Find(GFXBitmap* bitmap);
  void EvictOldest();
  void UpdateFlushMark();
  bool IsFlushDue() const;
  bool IsEmpty() const { return sentinel.next == nullptr; }
  const TextureSheet* First() const { return sentinel.next; }
  u32 GetCounter() const { return counter; }

 private:
  bool MakeVideoSheet(const plat::DdSurfaceDesc& desc, bool keyed,
                      plat::DirectDrawSurface** surface, plat::Direct3DTexture** texture,
                      u32* handle);

  TextureSheet sentinel;
  u32 counter = 1;
  u32 flushMark = 0;
  plat::DirectDraw* directDraw;
  plat::Direct3D* direct3D;
  plat::Direct3DDevice* device;
};

i32 TakeActiveSheetCount();
void RequestSheetDump();
