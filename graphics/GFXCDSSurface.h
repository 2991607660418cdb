// The surface of windowed mode: a device-independent bitmap section that the software draw
// table writes into and that GDI copies into a window. It is also the drawing page of a
// two-page DirectDraw display and the GDI-compatible copy of a full-screen image. The
// section's pixels persist from frame to frame (the panel is drawn a piece at a time into
// them); an 8-bit section is shown through its own 256-entry colour table, read when the
// copy to the window is made, so a palette change shows with the next Update.
#pragma once

#include "graphics/GFXSurface.h"
#include "platform/gdi/Gdi.h"

class GFXCDSSurface : public GFXSurface {
 public:
  // On success the out pointer holds the new surface, on failure null. The format is read
  // only when depth is not 8; a primary surface is attached to the window at once.
  static bool Create(GFXCDSSurface** out, bool isPrimary, i32 width, i32 height,
                     SurfaceWindow window, const Point2I* origin, i32 depth,
                     const GFXPixelFormat* format);
  // Installs the table every windowed surface draws with; returns the previous one.
  static const GFXDrawTable* SetDrawTable(const GFXDrawTable* table);

  void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void Lock() override;
  void Unlock() override;
  void GetDC() override;
  void ReleaseDC() override;
  ~GFXCDSSurface() override;
  const GFXDrawTable* GetDrawTable() const override;
  bool GetPixelFormat(GFXPixelFormat* out) const override;
  void AttachWindow(SurfaceWindow window) override;
  void Flip() override;
  void Update(const RectI* rect) override;
  void Present() override;
  void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) override;

  // Bytes from one row of the section to the next.
  static i32 RowBytes(i32 width, i32 depth) { return (width * (depth / 8) + 3) & ~3; }

  plat::Hbitmap dibBitmap = nullptr;
  u8* dibBits = nullptr;  // top row first
  plat::Hdc windowDC = nullptr;
  plat::Hdc memoryDC = nullptr;  // holds dibBitmap while attached
  plat::Hgdiobj previousBitmap = nullptr;
  plat::Hwnd window = nullptr;
  GFXPixelFormat pixelFormat = {};
  Point2I blitOrigin{0, 0};  // added to the destination of every copy to the window
  u8 paletteDirty = 0;
  i32 dirtyFirst = 0;
  i32 dirtyCount = 0;
  GFXCDSSurface* palettePage = nullptr;  // the page whose device contexts take that change

 private:
  GFXCDSSurface() = default;
  void ChangePalette(GFXPalette* palette, i32 first, i32 count, bool deferred);
  // Writes colour-table entries first .. first + count - 1 of this page's section.
  void SetColorTable(const plat::RgbQuad* quads, i32 first, i32 count);
};
