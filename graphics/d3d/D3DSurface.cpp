/*
 * Connects to DirectDraw and Direct3D and provides the two screen pages drawn into through them.
 * InitDirect3D finds a driver and a device, SetD3DDisplayMode records the screen's size, and
 * CreateD3DSurfaces then builds the flipping pages, the device and its viewport; ReleaseDirect3D
 * takes everything down. These steps share gD3DState, which owns the interfaces, while the pages
 * only borrow their surfaces from it. A page offers pixels when locked, copies between pages, and
 * palette changes that take effect at once or with the next flip.
 */
#include "graphics/d3d/D3DSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/CursorOverlay.h"
#include "graphics/GFXBitmap.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

GFXD3DState gD3DState;

namespace {

// Exclusive full-screen control is what DirectDraw demands before the display mode may be set and
// pages may be flipped.
constexpr u32 kCooperativeLevel = plat::kDdsclFullScreen | plat::kDdsclAllowReboot |
                                  plat::kDdsclNoWindowChanges | plat::kDdsclExclusive |
                                  plat::kDdsclAllowModeX;  // 0x57
// CreateD3DSurfaces asks for these first and drops the video memory bit when a software device has
// to do without it.
constexpr u32 kPrimaryCaps = plat::kDdscapsPrimarySurface | plat::kDdscapsFlip |
                             plat::kDdscapsComplex | plat::kDdscaps3DDevice |
                             plat::kDdscapsVideoMemory;  // 0x6218

template <class T>
void ReleaseAndNull(T*& object) {
  // Accepts a null pointer. Clearing it afterwards keeps a later clean-up from releasing the same
  // object twice.
  if (object) object->Release();
  object = nullptr;
}

void CopyTruncated(char* to, size_t size, const char* from) {
  // The buffer is zeroed and at most size - 1 characters are copied, so the text always ends in a
  // zero. A null source gives an empty string.
  std::memset(to, 0, size);
  if (from) std::strncpy(to, from, size - 1);
}

// The initial render states of a new device, in the order they are written.
constexpr plat::D3dState kInitialStates[] = {
    {plat::kD3drsCullMode, 1},           {plat::kD3drsShadeMode, plat::kD3dshadeGouraud},
    {plat::kD3drsTexturePerspective, 1}, {plat::kD3drsZEnable, 0},
    {plat::kD3drsZWriteEnable, 0},       {plat::kD3drsZFunc, plat::kD3dcmpLessEqual},
    {plat::kD3drsTextureMag, 1},         {plat::kD3drsTextureMin, 1},
    {plat::kD3drsTextureMapBlend, 2},    {plat::kD3drsFillMode, 3},
    {plat::kD3drsDitherEnable, 1},       {plat::kD3drsDitherEnable, 0},
    {plat::kD3drsAntialias, 0},          {plat::kD3drsFogEnable, 0},
    {plat::kD3drsSpecularEnable, 0},
};

// Uses a small execute buffer of its own, made and released here. Both the device and the viewport
// must exist already, because the states reach the device by being executed.
void WriteInitialStates() {
  plat::Direct3DDevice* device = gD3DState.device;
  plat::D3dExecuteBufferDesc desc;
  desc.dwFlags = plat::kD3ddebBufSize;
  // Exactly full: a 4-byte header, 15 states of 8 bytes and a 4-byte exit make 128. A longer
  // kInitialStates needs this number raised here, in the memset and in the instruction length.
  desc.dwBufferSize = 128;
  plat::Direct3DExecuteBuffer* buffer = nullptr;
  if (plat::DdFailed(device->CreateExecuteBuffer(&desc, &buffer, nullptr)) || !buffer) return;
  if (plat::DdSucceeded(buffer->Lock(&desc)) && desc.lpData) {
    u8* at = static_cast<u8*>(desc.lpData);
    std::memset(at, 0, 128);
    const plat::D3dInstruction states{plat::kD3dopStateRender, 8,
                                      static_cast<u16>(std::size(kInitialStates))};
    std::memcpy(at, &states, sizeof states);
    std::memcpy(at + 4, kInitialStates, sizeof kInitialStates);
    const plat::D3dInstruction exit{plat::kD3dopExit, 0, 0};
    std::memcpy(at + 4 + sizeof kInitialStates, &exit, sizeof exit);
    buffer->Unlock();
    plat::D3dExecuteData data;
    data.dwInstructionLength = 128;
    buffer->SetExecuteData(&data);
    device->BeginScene();
    device->Execute(buffer, gD3DState.viewport, plat::kD3dexecuteUnclipped);
    device->EndScene();
  }
  buffer->Release();
}

}  // namespace

// ---- Enumeration ----

int EnumDirectDrawDriver(plat::Guid* guid, const char*, const char*, void* context) {
  if (!guid) return plat::kDdenumretOk;  // the primary driver is the fallback
  auto create = reinterpret_cast<plat::DirectDrawCreateProc>(
      plat::GetProcAddress(gD3DState.library, "DirectDrawCreate"));
  plat::DirectDraw* dd = nullptr;
  if (!create || plat::DdFailed(create(guid, &dd, nullptr)) || !dd) return plat::kDdenumretOk;
  plat::DdCaps driver, emulation;
  driver.dwSize = emulation.dwSize = sizeof(plat::DdCaps);
  // A driver without 3D support is released again and the enumeration goes on.
  if (plat::DdFailed(dd->GetCaps(&driver, &emulation)) || !(driver.dwCaps & plat::kDdcaps3D)) {
    dd->Release();
    return plat::kDdenumretOk;
  }
  *static_cast<plat::DirectDraw**>(context) = dd;
  // Stops at the first driver with 3D support. Its reference passes to the caller's pointer, which
  // is the directDraw of gD3DState.
  return plat::kDdenumretCancel;
}

plat::HResult EnumDirect3DDevice(plat::Guid* guid, const char* description, const char* name,
                                 plat::D3dDeviceDesc* hardware, plat::D3dDeviceDesc* emulation,
                                 void*) {
  GFXD3DState& s = gD3DState;
  if (s.deviceCount >= kD3DMaxDevices) return plat::kD3denumretCancel;
  const plat::D3dDeviceDesc* recorded = nullptr;
  bool isHardware = false;
  // Software devices count only when they work in RGB. This is tested first, so a device with an
  // RGB emulation description is recorded as software even if it describes hardware as well.
  if (emulation && emulation->dcmColorModel == plat::kD3dColorRgb) {
    recorded = emulation;
  } else if (hardware && hardware->dcmColorModel != 0) {
    recorded = hardware;
    isHardware = true;
  }
  if (!recorded) return plat::kD3denumretOk;
  GFXD3DDeviceRecord& r = s.devices[s.deviceCount];
  CopyTruncated(r.name, sizeof r.name, name);
  CopyTruncated(r.description, sizeof r.description, description);
  r.desc = *recorded;
  // The callback's pointer is good only during the call, so the identifier is copied; a null one
  // is stored as all zeros.
  r.guid = guid ? *guid : plat::Guid{};
  r.isHardware = isHardware ? 1u : 0u;
  r.perspectiveTextures = recorded->dpcTriCaps.dwTextureCaps & plat::kD3dptexturecapsPerspective;
  r.hasDepthBuffer = recorded->dwDeviceZBufferBitDepth != 0 ? 1u : 0u;
  // Each hardware device replaces the choice, so the last one listed wins. With none, chosenDevice
  // keeps its earlier value.
  if (isHardware) s.chosenDevice = s.deviceCount;
  ++s.deviceCount;
  return plat::kD3denumretOk;
}

plat::HResult EnumTextureFormat(plat::DdSurfaceDesc* desc, void*) {
  GFXD3DState& s = gD3DState;
  if (!desc) return plat::kD3denumretOk;
  if (s.formatCount >= kD3DMaxFormats) return plat::kD3denumretCancel;
  // The enumeration ends as soon as the array is full, so no format is written past its end.
  s.formats[s.formatCount++].desc = *desc;
  return s.formatCount >= kD3DMaxFormats ? plat::kD3denumretCancel : plat::kD3denumretOk;
}

// ---- Connection ----

bool InitDirect3D(SurfaceWindow window) {
  // Later steps depend on what is found here: the driver, its write-only flag and the chosen
  // device. No surface or device is created yet.
  GFXD3DState& s = gD3DState;
  plat::RegisterDirectDrawModule();
  s.library = plat::LoadLibrary("DDRAW.DLL");
  if (!s.library) return false;
  auto create = reinterpret_cast<plat::DirectDrawCreateProc>(
      plat::GetProcAddress(s.library, "DirectDrawCreate"));
  auto enumerate = reinterpret_cast<plat::DirectDrawEnumerateProc>(
      plat::GetProcAddress(s.library, "DirectDrawEnumerateA"));
  if (!create || !enumerate) {
    plat::FreeLibrary(s.library);
    s.library = nullptr;
    return false;
  }
  if (plat::DdFailed(enumerate(EnumDirectDrawDriver, &s.directDraw))) {
    ReleaseAndNull(s.directDraw);
    return false;
  }
  // When no listed driver offered 3D, the primary driver is opened by passing a null identifier.
  if (!s.directDraw && (plat::DdFailed(create(nullptr, &s.directDraw, nullptr)) || !s.directDraw)) {
    s.directDraw = nullptr;
    return false;
  }
  if (plat::DdFailed(
          s.directDraw->SetCooperativeLevel(static_cast<plat::Hwnd>(window), kCooperativeLevel)))
    return false;
  plat::DdCaps driver, emulation;
  driver.dwSize = emulation.dwSize = sizeof(plat::DdCaps);
  if (plat::DdFailed(s.directDraw->GetCaps(&driver, &emulation))) return false;
  s.writeOnly = (driver.ddsCaps.dwCaps & plat::kDdscapsWriteOnly) != 0;
  if (plat::DdFailed(s.directDraw->QueryInterface(plat::kIidDirect3D,
                                                  reinterpret_cast<void**>(&s.direct3D))) ||
      !s.direct3D) {
    s.direct3D = nullptr;
    ReleaseDirect3D();
    return false;
  }
  if (plat::DdFailed(s.direct3D->EnumDevices(EnumDirect3DDevice, nullptr))) {
    ReleaseDirect3D();
    return false;
  }
  // No hardware was found, so the first recorded software device is used. The hardware flag
  // decides later whether the pages may live outside video memory.
  if (s.chosenDevice == -1) {
    if (s.deviceCount == 0) {
      plat::DebugPrintf("Direct3D: no usable device\n");
      ReleaseDirect3D();
      return false;
    }
    s.chosenDevice = 0;
    s.hardware = false;
  } else {
    s.hardware = true;
  }
  return true;
}

bool SetD3DDisplayMode(i32 width, i32 height, i32 depth) {
  GFXD3DState& s = gD3DState;
  if (!s.directDraw || width <= 0 || height <= 0 || depth <= 0) return false;
  if (plat::DdFailed(s.directDraw->SetDisplayMode(static_cast<u32>(width), static_cast<u32>(height),
                                                  static_cast<u32>(depth))))
    return false;
  // The size is recorded only after the mode was really set. CreateD3DSurfaces and a viewport
  // without a rectangle take their dimensions from it, so the mode must be set first.
  s.width = width;
  s.height = height;
  s.depth = depth;
  return true;
}

void GetD3DDisplayMode(i32* width, i32* height, i32* depth) {
  if (width) *width = gD3DState.width;
  if (height) *height = gD3DState.height;
  if (depth) *depth = gD3DState.depth;
}

void RestoreD3DDisplayMode() {
  if (gD3DState.directDraw) gD3DState.directDraw->RestoreDisplayMode();
}

plat::Direct3DDevice* GetD3DDevice() { return gD3DState.device; }
plat::Direct3DViewport* GetD3DViewport() { return gD3DState.viewport; }

bool CreateD3DViewport(const RectI* rect) {
  GFXD3DState& s = gD3DState;
  // The old viewport goes first, so after a failure to create another there is none, and the
  // clearing functions then do nothing.
  ReleaseAndNull(s.viewport);
  if (!s.direct3D || !s.device) return false;
  if (plat::DdFailed(s.direct3D->CreateViewport(&s.viewport, nullptr)) || !s.viewport) {
    s.viewport = nullptr;
    return false;
  }
  // A viewport has to belong to a device before its area can be set.
  if (plat::DdFailed(s.device->AddViewport(s.viewport))) return false;
  plat::D3dViewportDesc v;
  if (rect) {
    v.dwX = static_cast<u32>(std::max(rect->Left(), 0));
    v.dwY = static_cast<u32>(std::max(rect->Top(), 0));
    // Clip rectangles include their far edges: 0 to 639 is 640 pixels wide. An inverted rectangle
    // gives 0 rather than a huge unsigned number.
    v.dwWidth = static_cast<u32>(std::max(rect->Right() - rect->Left() + 1, 0));
    v.dwHeight = static_cast<u32>(std::max(rect->Bottom() - rect->Top() + 1, 0));
  } else {
    v.dwWidth = static_cast<u32>(s.width);
    v.dwHeight = static_cast<u32>(s.height);
  }
  v.dvMinZ = 100.0f;
  v.dvMaxZ = 10000.0f;
  return plat::DdSucceeded(s.viewport->SetViewport(&v));
}

// Looks through the recorded formats for two 16-bit layouts and keeps their indices, with -1 for
// one that is absent. If a layout is listed twice, the later entry is used. Both must be found for
// success.
bool PickTextureFormats() {
  GFXD3DState& s = gD3DState;
  s.opaqueFormat = s.translucentFormat = -1;
  for (i32 i = 0; i < s.formatCount; ++i) {
    const plat::DdPixelFormat& f = s.formats[i].desc.ddpfPixelFormat;
    if (f.dwRGBBitCount != 16) continue;
    // One alpha bit with 5 bits for each colour.
    if (f.dwRGBAlphaBitMask == 0x8000 && f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 &&
        f.dwBBitMask == 0x001F)
      s.opaqueFormat = i;
    // Four bits each for alpha, red, green and blue.
    if (f.dwRGBAlphaBitMask == 0xF000 && f.dwRBitMask == 0x0F00 && f.dwGBitMask == 0x00F0 &&
        f.dwBBitMask == 0x000F)
      s.translucentFormat = i;
  }
  return s.opaqueFormat >= 0 && s.translucentFormat >= 0;
}

bool ChooseTextureFormats() {
  GFXD3DState& s = gD3DState;
  // Cleared before the enumeration, so that a failure can't leave the indices of an earlier device
  // behind.
  s.opaqueFormat = s.translucentFormat = -1;
  if (!s.device || plat::DdFailed(s.device->EnumTextureFormats(EnumTextureFormat, nullptr)))
    return false;
  return PickTextureFormats();
}

bool CreateD3DSurfaces(GFXD3DSurface* pages[], i32 /*count: always two pages*/) {
  GFXD3DState& s = gD3DState;
  // Undoes a partial build: the caller's page pointers become null, and the viewport and the
  // device are released. The DirectDraw surfaces stay in gD3DState until ReleaseDirect3D.
  auto fail = [&]() {
    for (i32 i = 0; i < 2; ++i) {
      delete pages[i];
      pages[i] = nullptr;
    }
    ReleaseAndNull(s.viewport);
    ReleaseAndNull(s.device);
    return false;
  };
  pages[0] = new (std::nothrow) GFXD3DSurface;
  pages[1] = new (std::nothrow) GFXD3DSurface;
  if (!pages[0] || !pages[1] || !s.directDraw) return fail();
  for (i32 i = 0; i < 2; ++i) {
    if (s.writeOnly) pages[i]->AddFlags(GFXSurface::WriteOnlyMemory);
    // The two pages point at each other in a ring, so code that walks nextPage must stop after
    // pageCount steps.
    pages[i]->nextPage = pages[1 - i];
    pages[i]->pageCount = 2;
  }
  plat::DdSurfaceDesc desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = plat::kDdsdCaps | plat::kDdsdBackBufferCount;
  desc.ddsCaps.dwCaps = kPrimaryCaps;
  desc.dwBackBufferCount = 1;
  bool video = true;
  if (plat::DdFailed(s.directDraw->CreateSurface(&desc, &s.frontSurface, nullptr))) {
    s.frontSurface = nullptr;
    // For a hardware device a failure in video memory is final. A software device gets a second
    // try without that demand.
    if (s.hardware) return fail();
    desc.ddsCaps.dwCaps &= ~plat::kDdscapsVideoMemory;
    video = false;
    if (plat::DdFailed(s.directDraw->CreateSurface(&desc, &s.frontSurface, nullptr))) {
      s.frontSurface = nullptr;
      return fail();
    }
  }
  plat::DdsCaps backCaps{plat::kDdscapsBackBuffer};
  // The back buffer was created together with the front surface and is only looked up here.
  if (plat::DdFailed(s.frontSurface->GetAttachedSurface(&backCaps, &s.backSurface))) {
    s.backSurface = nullptr;
    return fail();
  }
  pages[0]->surface = s.frontSurface;
  pages[1]->surface = s.backSurface;
  for (i32 i = 0; i < 2; ++i) {
    GFXD3DSurface* p = pages[i];
    p->isPrimary = i == 0 ? 1u : 0u;
    p->width = s.width;
    p->height = s.height;
    p->depth = s.depth;
    // Set only when the pages were created in video memory.
    if (video) p->AddFlags(GFXSurface::CopyBackAfterFlip);
    const RectI whole(0, 0, s.width - 1, s.height - 1);
    p->SetClipRect(&whole);
  }
  const plat::Guid guid = s.devices[s.chosenDevice >= 0 ? s.chosenDevice : 0].guid;
  // Asking the back surface for the device's interface creates a device that renders into that
  // surface.
  if (plat::DdFailed(s.backSurface->QueryInterface(guid, reinterpret_cast<void**>(&s.device))) ||
      !s.device) {
    s.device = nullptr;
    return fail();
  }
  // Comes after the device, to which the viewport is added. Without a rectangle it covers the
  // whole screen.
  if (!CreateD3DViewport(nullptr)) return fail();
  // The result isn't tested: a missing texture format doesn't stop the pages from being made.
  ChooseTextureFormats();
  if (!s.sheetCache)
    s.sheetCache = new (std::nothrow) TextureSheetCache(s.directDraw, s.direct3D, s.device);
  // Comes last because it executes through the device and viewport made above.
  WriteInitialStates();
  return true;
}

// Releases in the reverse order of dependence, from what uses the device down to the DirectDraw
// object, and frees the library last because its code serves all the others. The tables and counts
// return to their starting values, so that InitDirect3D can run again.
void ReleaseDirect3D() {
  GFXD3DState& s = gD3DState;
  // The frame's buffer holds the device: it goes first, so that a later build gets its own.
  ReleaseD3DExecuteBuffer();
  delete s.sheetCache;
  s.sheetCache = nullptr;
  ReleaseAndNull(s.viewport);
  ReleaseAndNull(s.device);
  ReleaseAndNull(s.backSurface);
  ReleaseAndNull(s.frontSurface);
  ReleaseAndNull(s.direct3D);
  ReleaseAndNull(s.directDraw);
  if (s.library) plat::FreeLibrary(s.library);
  s.library = nullptr;
  for (GFXD3DDeviceRecord& r : s.devices) r = GFXD3DDeviceRecord{};
  for (GFXD3DTextureFormat& f : s.formats) f = GFXD3DTextureFormat{};
  s.deviceCount = s.formatCount = 0;
  s.chosenDevice = s.opaqueFormat = s.translucentFormat = -1;
  s.hardware = false;
}

// Finds the lowest run of set bits: 0x03E0 gives shift 5 and 5 bits, 0xF800 shift 11 and 5 bits.
// An empty mask gives 0 for both; without that test the search for the first set bit would not
// end.
void MaskToBitsAndShift(u32 mask, u32* bits, u32* shift) {
  u32 sh = 0, b = 0;
  if (mask) {
    while (!(mask & (1u << sh))) ++sh;
    while (sh + b < 32 && (mask & (1u << (sh + b)))) ++b;
  }
  if (bits) *bits = b;
  if (shift) *shift = sh;
}

// ---- Pages ----

GFXD3DSurface::GFXD3DSurface() { kind = KindDirect3D; }

// Only the material belongs to the page; its surface is released by ReleaseDirect3D.
GFXD3DSurface::~GFXD3DSurface() { ReleaseAndNull(backgroundMaterial); }

// The table is kept in gD3DState, so setting it on one page sets it for all Direct3D pages. The
// previous one is returned so that the caller can restore it.
const GFXDrawTable* GFXD3DSurface::SetDrawTable(const GFXDrawTable* table) {
  const GFXDrawTable* previous = gD3DState.drawTable;
  gD3DState.drawTable = table;
  return previous;
}

const GFXDrawTable* GFXD3DSurface::GetDrawTable() const { return gD3DState.drawTable; }

void GFXD3DSurface::SetPalette(GFXPalette* p, i32 first, i32 count, u8) {
  SetPaletteRange(p, first, count, false);
}

void GFXD3DSurface::SetPaletteDeferred(GFXPalette* p, i32 first, i32 count, u8) {
  SetPaletteRange(p, first, count, true);
}

// Walks the ring for the page marked as primary and falls back to this page. The kind is checked
// before the cast because the ring is linked through the base class.
GFXD3DSurface* GFXD3DSurface::PrimaryPage() {
  GFXD3DSurface* primary = this;
  GFXSurface* page = this;
  for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) {
    if (page->isPrimary && page->kind == KindDirect3D) primary = static_cast<GFXD3DSurface*>(page);
  }
  return primary;
}

void GFXD3DSurface::UploadPalette(i32 first, i32 count, GFXD3DSurface* primary) {
  // The range is held to the 256 entries: first 250 with count 20 becomes 6 entries.
  first = std::clamp(first, 0, 256);
  count = std::clamp(count, 0, 256 - first);
  if (palette) {
    // The system's static colours stay where the screen keeps them.
    plat::Hdc screen = plat::GetDC(nullptr);
    plat::PaletteEntry statics[256];
    plat::GetSystemPaletteEntries(screen, 0, 10, statics);
    plat::GetSystemPaletteEntries(screen, 246, 10, statics + 246);
    plat::ReleaseDC(nullptr, screen);
    // Entries 0 to 9 and 246 to 255 are overwritten in the palette itself, so colours the caller
    // placed there are lost.
    for (i32 i : {0, 246}) {
      for (i32 k = i; k < i + 10; ++k)
        palette->entries[k] = {statics[k].peRed, statics[k].peGreen, statics[k].peBlue, 0};
    }
  }
  plat::DirectDrawPalette* ddPalette = nullptr;
  // GetPalette hands out a reference of its own, which is released below once the entries are set.
  if (palette && primary && primary->surface &&
      plat::DdSucceeded(primary->surface->GetPalette(&ddPalette)) && ddPalette) {
    if (gD3DState.directDraw)
      gD3DState.directDraw->WaitForVerticalBlank(plat::kDdwaitvbBlockBegin, nullptr);
    ddPalette->SetEntries(0, static_cast<u32>(first), static_cast<u32>(count),
                          reinterpret_cast<const plat::PaletteEntry*>(palette->entries + first));
    ddPalette->Release();
  }
  paletteDirty = 0;
}

void GFXD3DSurface::SetPaletteRange(GFXPalette* source, i32 first, i32 count, bool deferred) {
  if (!source) return;
  // A full range makes each page of the ring use the source itself, not a copy, so the source must
  // stay alive as long as they do. A part is copied into the palette already in use.
  if (first == 0 && count == 256) {
    GFXSurface* page = this;
    for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) page->palette = source;
  } else if (source != palette && palette) {
    const i32 begin = std::clamp(first, 0, 256);
    // Clamped so that the end is never before the start: first 200 with count 100 copies entries
    // 200 to 255.
    const i32 end = std::clamp(first + std::max(count, 0), begin, 256);
    std::copy(source->entries + begin, source->entries + end, palette->entries + begin);
  }
  GFXD3DSurface* primary = PrimaryPage();
  // Only an 8-bit mode shows its pixels through the hardware palette; in deeper modes there is
  // nothing to upload.
  if (gD3DState.depth != 8) return;
  if (deferred) {
    // Flip carries out the upload. Just one range is remembered, and a later call replaces it.
    paletteDirty = 1;
    dirtyFirst = first;
    dirtyCount = count;
    palettePage = primary;
    return;
  }
  UploadPalette(first, count, primary);
}

void GFXD3DSurface::Lock() {
  if (!surface) return;
  // A lost surface has no memory behind it and can't be locked until it is restored.
  if (surface->IsLost() == plat::kDdErrSurfaceLost) surface->Restore();
  plat::DdSurfaceDesc desc;
  desc.dwSize = sizeof desc;
  if (plat::DdFailed(surface->Lock(nullptr, &desc, plat::kDdlockWait, nullptr))) return;
  pixels = static_cast<u8*>(desc.lpSurface);
  // The distance between rows comes from the driver and may be larger than the width in bytes, so
  // rows must be stepped by it.
  stride = desc.lPitch;
}

void GFXD3DSurface::Unlock() {
  if (surface && plat::DdSucceeded(surface->Unlock(nullptr))) {
    // The address is valid only while the surface is locked, so it is forgotten once the unlock
    // has succeeded.
    pixels = nullptr;
    stride = 0;
  }
}

// On failure dc is null, and ReleaseDC then has nothing to give back.
void GFXD3DSurface::GetDC() {
  plat::Hdc handle = nullptr;
  dc = surface && plat::DdSucceeded(surface->GetDC(&handle)) ? handle : nullptr;
}

void GFXD3DSurface::ReleaseDC() {
  if (surface && dc) surface->ReleaseDC(static_cast<plat::Hdc>(dc));
}

bool GFXD3DSurface::GetPixelFormat(GFXPixelFormat* out) const {
  // An 8-bit page has palette indices and no colour masks, so the answer is false; callers use
  // that to skip the 16-bit colour table. The output isn't touched on failure.
  if (!surface || !out || gD3DState.depth == 8) return false;
  plat::DdPixelFormat format;
  if (plat::DdFailed(surface->GetPixelFormat(&format))) return false;
  GFXPixelFormat result = {};
  MaskToBitsAndShift(format.dwRBitMask, &result.redBits, &result.redShift);
  MaskToBitsAndShift(format.dwGBitMask, &result.greenBits, &result.greenShift);
  MaskToBitsAndShift(format.dwBBitMask, &result.blueBits, &result.blueShift);
  *out = result;
  return true;
}

void GFXD3DSurface::Flip() {
  // A deferred palette is uploaded just before the flip, so that the new colours arrive together
  // with the picture made for them.
  if (paletteDirty) {
    GFXD3DSurface* owner = palettePage ? palettePage : this;
    UploadPalette(dirtyFirst, dirtyCount, owner);
    paletteDirty = 0;
  }
  GFXSurface* next = nextPage;
  const bool cursor = next && next->TestFlags(CursorOverlay);
  // Decides when the picture under the cursor is put back: at a width of 320 on the next page
  // right after the flip, otherwise on this page before the cursor is drawn again.
  const bool narrow = width == 320;
  if (cursor) {
    if (!narrow) CursorOverlay::Restore(this);
    CursorOverlay::Draw(next);
  }
  // Only the chain's primary flips; the frame ends with Present on the page drawn into.
  plat::DirectDrawSurface* front = gD3DState.frontSurface;
  if (front) {
    if (front->IsLost() == plat::kDdErrSurfaceLost) front->Restore();
    front->Flip(gD3DState.backSurface, plat::kDdflipWait);
  }
  if (cursor && narrow) CursorOverlay::Restore(next);
}

// Copies an area of the next page onto this one without a flip; a null rectangle means the whole
// page. The cursor is drawn on the source only for the time of the copy.
void GFXD3DSurface::Update(const RectI* rect) {
  GFXSurface* next = nextPage;
  if (!next) return;
  const bool cursor = next->TestFlags(CursorOverlay) != 0;
  if (cursor) CursorOverlay::Draw(next);
  const RectI whole(0, 0, width - 1, height - 1);
  const RectI& area = rect ? *rect : whole;
  const Point2I at(area.Left(), area.Top());
  Blit(next, &area, &at);
  if (cursor) CursorOverlay::Restore(next);
}

void GFXD3DSurface::Present() { Flip(); }

void GFXD3DSurface::Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) {
  if (!source || !sourceRect || !destination) return;
  // BltFast takes an unsigned position, so a negative destination goes to the software copy below.
  if (source->kind == KindDirect3D && surface && destination->x >= 0 && destination->y >= 0) {
    auto* from = static_cast<GFXD3DSurface*>(source);
    // The system's rectangle excludes its right and bottom edges while RectI includes them, hence
    // the added 1.
    const plat::Rect r{sourceRect->Left(), sourceRect->Top(), sourceRect->Right() + 1,
                       sourceRect->Bottom() + 1};
    if (from->surface && plat::DdSucceeded(surface->BltFast(
                             static_cast<u32>(destination->x), static_cast<u32>(destination->y),
                             from->surface, &r, plat::kDdbltfastNoColorKey)))
      return;
  }
  // The Direct3D table draws no bitmaps: the software blitter copies into the locked page.
  GFXBitmap alias;
  // Both pages are locked before the source is described as a bitmap, because its pixel address
  // exists only under a lock.
  source->AddLock();
  AddLock();
  source->DescribeAsBitmap(&alias);
  GFXPixelFormat format;
  if (palette && GetPixelFormat(&format)) palette->BuildColorTable16(format);
  if (source->GetPixels() && pixels) {
    const u32 saved = flags;
    // Span clipping is switched off for this copy alone, and the page's flags are restored
    // afterwards.
    flags &= ~SpanClip;
    SoftDrawBitmapRect(this, &alias, sourceRect, destination, 0);
    flags = saved;
  }
  ReleaseLock();
  source->ReleaseLock();
  // The alias only borrowed the source's pixels, so its pointers are dropped before it goes out of
  // scope.
  alias.bits = nullptr;
  alias.levels[0] = nullptr;
}

void GFXD3DSurface::SetBackgroundColour(GFXD3DSurface* page, i32 colour) {
  // Stays black when the page has no palette or the index lies outside 0 to 255.
  u8 rgb[3] = {0, 0, 0};
  if (page->palette && colour >= 0 && colour < 256) {
    const GFXPaletteEntry& e = page->palette->entries[colour];
    rgb[0] = e.red;
    rgb[1] = e.green;
    rgb[2] = e.blue;
  }
  ReleaseAndNull(page->backgroundMaterial);
  GFXD3DState& s = gD3DState;
  if (!s.direct3D ||
      plat::DdFailed(s.direct3D->CreateMaterial(&page->backgroundMaterial, nullptr)) ||
      !page->backgroundMaterial) {
    page->backgroundMaterial = nullptr;
    return;
  }
  plat::D3dMaterialDesc m;
  // Materials take colours from 0 to 1, so a palette value of 51 becomes 0.2.
  m.diffuse = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 0.0f};
  page->backgroundMaterial->SetMaterial(&m);
  page->backgroundMaterial->GetHandle(s.device, &page->backgroundHandle);
  if (s.viewport) s.viewport->SetBackground(page->backgroundHandle);
  // Recorded only when the material was made; after a failure the old index remains.
  page->backgroundColour = colour;
}

void GFXD3DSurface::ClearTarget(GFXD3DSurface* page) {
  if (!gD3DState.viewport) return;
  // Clears the whole page whatever the clip rectangle is, unlike ClearDepth, which keeps to the
  // clip.
  const plat::D3dRect r{0, 0, page->width, page->height};
  gD3DState.viewport->Clear(1, &r, plat::kD3dclearTarget);
}

void GFXD3DSurface::ClearDepth(GFXD3DSurface* page) {
  if (!gD3DState.viewport) return;
  const RectI& c = page->clipRect;
  // The clip rectangle is inclusive; the cleared rectangle's far edges are not.
  const plat::D3dRect r{c.Left(), c.Top(), c.Right() + 1, c.Bottom() + 1};
  gD3DState.viewport->Clear(1, &r, plat::kD3dclearZBuffer);
}
