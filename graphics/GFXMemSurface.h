// The surface that draws into a bitmap in ordinary memory and shows nothing by itself: the
// off-screen surface of the panel, the GPS, the handbook, the cursor's save buffer and the
// display code's drawing buffers.
#pragma once

#include "graphics/GFXSurface.h"

class GFXMemSurface : public GFXSurface {
 public:
  // A new bitmap of that size and depth and a surface over it that owns it; null on failure.
  static GFXMemSurface* Create(i32 width, i32 height, i32 depth);
  // A surface over an existing bitmap, not owning it; null for a missing bitmap or pixels.
  static GFXMemSurface* CreateFromBitmap(GFXBitmap* bitmap);
  // Installs the table every memory surface draws with; returns the previous one.
  static const GFXDrawTable* SetDrawTable(const GFXDrawTable* table);

  GFXBitmap* GetBitmap() const { return bitmap; }

  void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void Lock() override;
  void Unlock() override;
  void GetDC() override;
  void ReleaseDC() override;
  ~GFXMemSurface() override;
  const GFXDrawTable* GetDrawTable() const override;
  bool GetPixelFormat(GFXPixelFormat* out) const override;
  void Flip() override;
  void Update(const RectI* rect) override;
  void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) override;

  GFXBitmap* bitmap = nullptr;
  u8 ownsBitmap = 0;

 private:
  GFXMemSurface() = default;
};
