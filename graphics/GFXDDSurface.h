// DirectDraw full screen: the connection (library by name, one DirectDraw object with the
// exclusive level, the display mode), the surface back-end over DirectDraw surfaces, flip
// chains with their copy back after a flip, single DirectDraw surfaces, the 8-bit palette
// path through a DirectDraw palette and the GDI identity palette, and the colour fill that
// replaces entry 0 of the software draw table. Drawing itself is the software table's, into
// locked DirectDraw memory.
#pragma once

#include "graphics/GFXSurface.h"
#include "platform/display/DirectDraw.h"

// ---- The connection ----
bool InitDirectDraw(SurfaceWindow window);
void ReleaseDirectDraw();
bool SetDirectDrawMode(i32 width, i32 height, i32 depth);
void RestoreDirectDrawMode();
// The connection's state, for the display code and the tests.
bool IsDirectDrawOpen();
bool IsDirectDrawVideoMemoryWriteOnly();
plat::DirectDraw* GetDirectDrawObject();

// Entry 0 of the DirectDraw draw table: a colour fill of the whole surface by the device,
// with the software clear where the device refuses. The caller holds a lock.
void DirectDrawClear(GFXSurface* surface, u32 colour);

class GFXDDSurface : public GFXSurface {
 public:
  // Builds count pages (1 to 4) into the array: page 0 the primary that is shown, the others
  // its back buffers, linked in a ring. On failure every entry is null.
  static bool CreateFlipChain(GFXDDSurface** pages, i32 count);
  // The primary alone, or an off-screen surface of the mode's depth, cleared to colour 0.
  static bool Create(GFXDDSurface** out, bool isPrimary, i32 width, i32 height);
  static const GFXDrawTable* SetDrawTable(const GFXDrawTable* table);
  // Flips until the memory GDI draws into is shown again (before window-system dialogs are
  // shown over the full screen); the image on the screen stays the same meanwhile.
  static void ShowGDISurface(GFXDDSurface* page0);

  void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void Lock() override;
  void Unlock() override;
  void GetDC() override;
  void ReleaseDC() override;
  ~GFXDDSurface() override;
  const GFXDrawTable* GetDrawTable() const override;
  bool GetPixelFormat(GFXPixelFormat* out) const override;
  void Flip() override;
  void Update(const RectI* rect) override;
  void Present() override;
  void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) override;

  u8 paletteDirty = 0;
  i32 dirtyFirst = 0;
  i32 dirtyCount = 0;
  GFXDDSurface* palettePage = nullptr;
  plat::DirectDrawSurface* ddSurface = nullptr;
  // This page holds the reference that keeps ddSurface alive (the primary of a chain, or a
  // single surface); the back buffers of a chain go with their primary.
  bool ownsDDSurface = false;

 private:
  GFXDDSurface();
  void ChangePalette(GFXPalette* palette, i32 first, i32 count, bool deferred);
  // Sets entries of the DirectDraw palette of this (primary) page and realises the palette.
  void ApplyToDevice(i32 first, i32 count);
  void ReleaseDeviceSurface();
};
