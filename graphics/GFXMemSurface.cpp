/*
 * Wraps a bitmap in a drawing surface: the create functions take size, depth and an inclusive clip
 * rectangle from the bitmap, and Lock publishes its pixels and stride until Unlock clears them.
 * Drawing goes through one table shared by all memory surfaces and looked up at each GetDrawTable
 * call, so it can be installed late or replaced. With no screen behind the surface, flips, updates
 * and device context calls do nothing.
 */
#include "graphics/GFXMemSurface.h"

#include <new>

#include "graphics/GFXBitmap.h"
#include "platform/kernel/System.h"

namespace {
const GFXDrawTable* gMemDrawTable = nullptr;
}  // namespace

GFXMemSurface* GFXMemSurface::Create(i32 width, i32 height, i32 depth) {
  GFXBitmap* bitmap = GFXBitmap::Create(width, height, depth);
  if (!bitmap) return nullptr;
  GFXMemSurface* surface = CreateFromBitmap(bitmap);
  if (!surface) {
    // Until ownsBitmap is set below, no surface would delete the bitmap, so a failure has to free
    // it here.
    GFXBitmap::Delete(bitmap, true);
    return nullptr;
  }
  surface->ownsBitmap = 1;
  return surface;
}

GFXMemSurface* GFXMemSurface::CreateFromBitmap(GFXBitmap* bitmap) {
  if (!bitmap || !bitmap->bits) return nullptr;
  if (!gMemDrawTable)
    plat::OutputDebugString("GFXMemSurface: created before the draw table was installed\n");
  auto* surface = new (std::nothrow) GFXMemSurface;
  if (!surface) return nullptr;
  surface->bitmap = bitmap;
  surface->kind = KindMemory;
  surface->width = bitmap->width;
  // A bitmap height may be negative, but a surface height is not: -480 becomes 480, and the clip
  // rectangle below then ends at row 479.
  surface->height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  surface->depth = bitmap->depth;
  surface->isPrimary = 0;
  RectI whole(0, 0, surface->width - 1, surface->height - 1);
  surface->SetClipRect(&whole);
  return surface;
}

const GFXDrawTable* GFXMemSurface::SetDrawTable(const GFXDrawTable* table) {
  const GFXDrawTable* previous = gMemDrawTable;
  gMemDrawTable = table;
  return previous;
}

void GFXMemSurface::SetPalette(GFXPalette* newPalette, i32 first, i32 count, u8) {
  ApplyPaletteRule(newPalette, first, count);
}

void GFXMemSurface::SetPaletteDeferred(GFXPalette* newPalette, i32 first, i32 count, u8 flag) {
  SetPalette(newPalette, first, count, flag);
}

void GFXMemSurface::Lock() {
  pixels = bitmap ? bitmap->bits : nullptr;
  stride = pixels ? bitmap->stride : 0;
}

void GFXMemSurface::Unlock() {
  pixels = nullptr;
  stride = 0;
}

void GFXMemSurface::GetDC() {}

void GFXMemSurface::ReleaseDC() {}

GFXMemSurface::~GFXMemSurface() {
  if (ownsBitmap) GFXBitmap::Delete(bitmap, true);
  bitmap = nullptr;
}

const GFXDrawTable* GFXMemSurface::GetDrawTable() const { return gMemDrawTable; }

bool GFXMemSurface::GetPixelFormat(GFXPixelFormat*) const { return false; }

void GFXMemSurface::Flip() {}

void GFXMemSurface::Update(const RectI*) {}

void GFXMemSurface::Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) {
  BlitThroughBitmapAlias(source, sourceRect, destination);
}
