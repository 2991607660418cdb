// A DirectDraw-shaped exclusive full screen over the host. One display object takes the
// main window's place on the host: while it holds the exclusive level and has set a display
// mode, the host shows its primary surface (scaled to the host's full screen) instead of the
// composed desktop; giving the mode back restores the window. Surfaces are pixel memory of
// the mode's depth (8 bits with an attached palette, or 16 bits 5-6-5); a flip chain rotates
// its buffers on Flip and shows the new front buffer with a present that waits for the host's
// vertical blank, which is also what stands in for WaitForVerticalBlank. The library is
// reached by name, "DDRAW.DLL" with "DirectDrawCreate", as a built-in module.
//
// Result codes, flags and capability bits keep the numeric values the system's code uses.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/base/WinTypes.h"

namespace plat {

using HResult = int32_t;

// An interface or device identifier.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid&) const = default;
};
constexpr HResult kErrNoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult MakeDdResult(uint32_t code) { return static_cast<HResult>(0x88760000u | code); }

constexpr HResult kDdOk = 0;
constexpr HResult kDdErrGeneric = static_cast<HResult>(0x80004005u);
constexpr HResult kDdErrUnsupported = static_cast<HResult>(0x80004001u);
constexpr HResult kDdErrInvalidParams = static_cast<HResult>(0x80070057u);
constexpr HResult kDdErrOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kDdErrInvalidObject = MakeDdResult(130);
constexpr HResult kDdErrInvalidRect = MakeDdResult(150);
constexpr HResult kDdErrNoExclusiveMode = MakeDdResult(225);
constexpr HResult kDdErrNotFound = MakeDdResult(255);
constexpr HResult kDdErrOutOfVideoMemory = MakeDdResult(380);
constexpr HResult kDdErrSurfaceBusy = MakeDdResult(430);
constexpr HResult kDdErrSurfaceLost = MakeDdResult(450);  // 0x887601C2
constexpr HResult kDdErrWasStillDrawing = MakeDdResult(540);
constexpr HResult kDdErrPrimarySurfaceAlreadyExists = MakeDdResult(564);
constexpr HResult kDdErrNoPaletteAttached = MakeDdResult(572);
constexpr HResult kDdErrExclusiveModeAlreadySet = MakeDdResult(581);
constexpr HResult kDdErrNotFlippable = MakeDdResult(582);
constexpr HResult kDdErrNotLocked = MakeDdResult(584);
constexpr HResult kDdErrUnsupportedMode = MakeDdResult(590);
constexpr bool DdSucceeded(HResult hr) { return hr >= 0; }
constexpr bool DdFailed(HResult hr) { return hr < 0; }

// Cooperative levels.
constexpr uint32_t kDdsclFullScreen = 0x0001;
constexpr uint32_t kDdsclAllowReboot = 0x0002;
constexpr uint32_t kDdsclNoWindowChanges = 0x0004;
constexpr uint32_t kDdsclNormal = 0x0008;
constexpr uint32_t kDdsclExclusive = 0x0010;
constexpr uint32_t kDdsclAllowModeX = 0x0040;

// Surface capabilities.
constexpr uint32_t kDdscapsBackBuffer = 0x00000004;
constexpr uint32_t kDdscapsComplex = 0x00000008;
constexpr uint32_t kDdscapsFlip = 0x00000010;
constexpr uint32_t kDdscapsFrontBuffer = 0x00000020;
constexpr uint32_t kDdscapsOffscreenPlain = 0x00000040;
constexpr uint32_t kDdscapsPalette = 0x00000100;
constexpr uint32_t kDdscapsPrimarySurface = 0x00000200;
constexpr uint32_t kDdscapsSystemMemory = 0x00000800;
constexpr uint32_t kDdscapsTexture = 0x00001000;
constexpr uint32_t kDdscaps3DDevice = 0x00002000;
constexpr uint32_t kDdscapsVideoMemory = 0x00004000;
constexpr uint32_t kDdscapsVisible = 0x00008000;
constexpr uint32_t kDdscapsWriteOnly = 0x00010000;
constexpr uint32_t kDdscapsAllocOnLoad = 0x04000000;

// Surface description fields present.
constexpr uint32_t kDdsdCaps = 0x00000001;
constexpr uint32_t kDdsdHeight = 0x00000002;
constexpr uint32_t kDdsdWidth = 0x00000004;
constexpr uint32_t kDdsdPitch = 0x00000008;
constexpr uint32_t kDdsdBackBufferCount = 0x00000020;
constexpr uint32_t kDdsdLpSurface = 0x00000800;
constexpr uint32_t kDdsdPixelFormat = 0x00001000;

// Pixel format flags.
constexpr uint32_t kDdpfPaletteIndexed8 = 0x00000020;
constexpr uint32_t kDdpfAlphaPixels = 0x00000001;
constexpr uint32_t kDdpfRgb = 0x00000040;

// Colour keys.
constexpr uint32_t kDdckeySrcBlt = 0x00000008;
struct DdColorKey {
  uint32_t low = 0, high = 0;
};

// Operation flags.
constexpr uint32_t kDdlockWait = 0x00000001;
constexpr uint32_t kDdflipWait = 0x00000001;
constexpr uint32_t kDdbltColorFill = 0x00000400;
constexpr uint32_t kDdbltWait = 0x01000000;
constexpr uint32_t kDdbltfastNoColorKey = 0x00000000;
constexpr uint32_t kDdbltfastWait = 0x00000010;
constexpr uint32_t kDdpcaps8Bit = 0x00000004;
constexpr uint32_t kDdpcapsAllow256 = 0x00000040;
constexpr uint32_t kDdwaitvbBlockBegin = 0x00000001;
constexpr uint32_t kDdwaitvbBlockBeginEvent = 0x00000002;
constexpr uint32_t kDdwaitvbBlockEnd = 0x00000004;
constexpr HResult kDdenumretCancel = 0;
constexpr HResult kDdenumretOk = 1;

struct DdsCaps {
  uint32_t dwCaps = 0;
};

struct DdPixelFormat {
  uint32_t dwSize = 32;
  uint32_t dwFlags = 0;
  uint32_t dwFourCC = 0;
  uint32_t dwRGBBitCount = 0;
  uint32_t dwRBitMask = 0;
  uint32_t dwGBitMask = 0;
  uint32_t dwBBitMask = 0;
  uint32_t dwRGBAlphaBitMask = 0;
};

struct DdSurfaceDesc {
  uint32_t dwSize = 0;
  uint32_t dwFlags = 0;
  uint32_t dwHeight = 0;
  uint32_t dwWidth = 0;
  int32_t lPitch = 0;
  uint32_t dwBackBufferCount = 0;
  void* lpSurface = nullptr;
  DdPixelFormat ddpfPixelFormat;
  DdsCaps ddsCaps;
};

// The capability record whose size field the caller sets to 316.
struct DdCaps {
  uint32_t dwSize = 0;
  uint32_t dwCaps = 0;
  uint32_t dwCaps2 = 0;
  uint32_t dwPalCaps = 0;
  uint32_t dwVidMemTotal = 0;
  uint32_t dwVidMemFree = 0;
  DdsCaps ddsCaps;
  uint8_t reserved[288] = {};
};
static_assert(sizeof(DdCaps) == 316, "the capability record is 316 bytes");
constexpr uint32_t kDdcaps3D = 0x00000001;
constexpr uint32_t kDdcapsBlt = 0x00000040;
constexpr uint32_t kDdcapsBltColorFill = 0x04000000;
constexpr uint32_t kDdcapsPalette = 0x00000800;

// The effects record of Blt whose size field the caller sets to 100.
struct DdBltFx {
  uint32_t dwSize = 0;
  uint32_t dwDDFX = 0;
  uint32_t dwROP = 0;
  uint32_t dwFillColor = 0;
  uint8_t reserved[84] = {};
};
static_assert(sizeof(DdBltFx) == 100, "the blit effects record is 100 bytes");

class DirectDrawSurface;
using DdEnumSurfacesCallback = HResult (*)(DirectDrawSurface* surface, DdSurfaceDesc* desc,
                                           void* context);

class DirectDrawPalette {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult GetEntries(uint32_t flags, uint32_t base, uint32_t count,
                             PaletteEntry* entries) = 0;
  // Changing the palette of the shown surface shows the change at once.
  virtual HResult SetEntries(uint32_t flags, uint32_t base, uint32_t count,
                             const PaletteEntry* entries) = 0;

 protected:
  virtual ~DirectDrawPalette() = default;
};

class DirectDrawSurface {
 public:
  virtual uint32_t AddRef() = 0;
  // Releasing the primary of a flip chain releases its back buffers with it.
  virtual uint32_t Release() = 0;
  // The whole surface only (rect must be null); the memory stays where it is until Unlock.
  virtual HResult Lock(const Rect* rect, DdSurfaceDesc* desc, uint32_t flags, Handle event) = 0;
  virtual HResult Unlock(void* rect) = 0;
  virtual HResult IsLost() = 0;
  virtual HResult Restore() = 0;
  virtual HResult GetSurfaceDesc(DdSurfaceDesc* desc) = 0;
  virtual HResult GetPixelFormat(DdPixelFormat* format) = 0;
  virtual HResult GetCaps(DdsCaps* caps) = 0;
  // A GDI device context drawing into the surface's memory (8-bit surfaces match colours
  // against the attached palette).
  virtual HResult GetDC(Hdc* dc) = 0;
  virtual HResult ReleaseDC(Hdc dc) = 0;
  // Primary of a flip chain only: the buffers rotate one place and the new front is shown.
  virtual HResult Flip(DirectDrawSurface* target, uint32_t flags) = 0;
  // A colour fill (no source, kDdbltColorFill) or a copy, stretched when the sizes differ.
  virtual HResult Blt(const Rect* destRect, DirectDrawSurface* source, const Rect* sourceRect,
                      uint32_t flags, DdBltFx* fx) = 0;
  virtual HResult BltFast(uint32_t x, uint32_t y, DirectDrawSurface* source, const Rect* sourceRect,
                          uint32_t trans) = 0;
  // The next buffer of the chain (kDdscapsBackBuffer); the caller releases it.
  virtual HResult GetAttachedSurface(DdsCaps* caps, DirectDrawSurface** out) = 0;
  // On a primary, every back buffer of its chain in flip order. The surfaces reported are the
  // chain's own and live as long as its primary; they are not referenced for the callback.
  virtual HResult EnumAttachedSurfaces(void* context, DdEnumSurfacesCallback callback) = 0;
  virtual HResult GetPalette(DirectDrawPalette** out) = 0;
  virtual HResult SetPalette(DirectDrawPalette* palette) = 0;
  // A 3D-device surface answers for the Direct3D devices' identifiers, a texture surface for
  // the texture interface (Direct3D.h); the interface returned is referenced.
  virtual HResult QueryInterface(const Guid& iid, void** out) = 0;
  // Only the source key (kDdckeySrcBlt) of a texture is kept: texels equal to its low value
  // are not drawn. A null key removes it.
  virtual HResult SetColorKey(uint32_t flags, DdColorKey* key) = 0;

 protected:
  virtual ~DirectDrawSurface() = default;
};

class DirectDraw {
 public:
  virtual uint32_t AddRef() = 0;
  // The last release gives back the display mode and the exclusive level.
  virtual uint32_t Release() = 0;
  virtual HResult SetCooperativeLevel(Hwnd window, uint32_t flags) = 0;
  virtual HResult GetCaps(DdCaps* driverCaps, DdCaps* emulationCaps) = 0;
  // Exclusive level first. Width and height up to 4096, 8 or 16 bits per pixel; the host
  // shows the mode's frames scaled into its full screen, the physical mode never changes.
  virtual HResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  virtual HResult RestoreDisplayMode() = 0;
  virtual HResult CreateSurface(DdSurfaceDesc* desc, DirectDrawSurface** out, void* outer) = 0;
  virtual HResult CreatePalette(uint32_t flags, const PaletteEntry* entries,
                                DirectDrawPalette** out, void* outer) = 0;
  virtual HResult WaitForVerticalBlank(uint32_t flags, Handle event) = 0;
  // The surface holding the memory GDI drew into before the chain was built; referenced.
  virtual HResult GetGDISurface(DirectDrawSurface** out) = 0;
  // The Direct3D interface (Direct3D.h) over this display; referenced.
  virtual HResult QueryInterface(const Guid& iid, void** out) = 0;

 protected:
  virtual ~DirectDraw() = default;
};

// The library's entry point, also exported by name from the built-in "DDRAW.DLL".
HResult DirectDrawCreate(void* guid, DirectDraw** out, void* outer);
using DirectDrawCreateProc = HResult (*)(void* guid, DirectDraw** out, void* outer);
// Lists the drivers: here only the primary display driver, with a null identifier.
using DdEnumCallback = int (*)(Guid* guid, const char* description, const char* name,
                               void* context);
HResult DirectDrawEnumerateA(DdEnumCallback callback, void* context);
using DirectDrawEnumerateProc = HResult (*)(DdEnumCallback callback, void* context);
// Makes "DDRAW.DLL" loadable; once per process, later calls change nothing (so a test that
// replaced the module keeps its replacement).
void RegisterDirectDrawModule();

}  // namespace plat
