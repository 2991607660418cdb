/*
 * Shared base behaviour for drawing surfaces: counted locks and device contexts, palette updates,
 * pixel addressing and copies made through a bitmap that borrows the surface's pixels. Several
 * virtual operations do nothing here, so a back-end overrides those it supports. Pixel pointers
 * hold only between Lock and Unlock, so the screenshot and blit paths lock first, describe the
 * surface as a bitmap, then clear the borrowed pointers before that bitmap is destroyed.
 */
#include "graphics/GFXSurface.h"

#include <algorithm>
#include <cstring>

#include "graphics/GFXBitmap.h"
#include "platform/kernel/System.h"

namespace {
DisplaySurfaceLookup gDisplaySurfaceLookup = nullptr;
}  // namespace

GFXSurface::GFXSurface() = default;

GFXSurface::~GFXSurface() = default;

bool GFXSurface::GetPixelFormat(GFXPixelFormat*) const { return false; }

void GFXSurface::AttachWindow(SurfaceWindow) {}

void GFXSurface::Update(const RectI*) {}

void GFXSurface::Present() {}

bool GFXSurface::SaveScreenshot(const char* fileName) {
  if (!fileName) return false;
  // The locked pixels as a Windows bitmap, with the surface's palette for 8-bit pixels.
  Lock();
  bool ok = false;
  if (pixels && width > 0 && height > 0) {
    GFXBitmap view;
    DescribeAsBitmap(&view);
    view.palette = palette;
    ok = GFXBitmap::SaveFile(&view, fileName, kBitmapSaveWindows);
    view.palette = nullptr;  // the surface's, not the view's
    view.bits = view.levels[0] = nullptr;
  }
  Unlock();
  return ok;
}

void GFXSurface::SetClipRect(const RectI* rect) {
  if (rect) clipRect = *rect;
}

void GFXSurface::SetCursor(GFXBitmap*, const Point2I*) {}

void GFXSurface::SetCursorPosition(const Point2I* position) {
  if (position) cursorPosition = *position;
}

void GFXSurface::AddLock() {
  // Nested calls only raise the count; the virtual Lock runs on the change from 0 to 1.
  if (lockCount++ == 0) Lock();
}

void GFXSurface::ReleaseLock() {
  // An unmatched release is ignored, which keeps the count from going negative and upsetting the
  // next AddLock.
  if (lockCount == 0) return;
  if (--lockCount == 0) Unlock();
}

void GFXSurface::AcquireDC() {
  if (dcCount++ == 0) GetDC();
}

void GFXSurface::ReleaseDCRef() {
  if (dcCount == 0) return;
  if (--dcCount == 0) {
    ReleaseDC();
    dc = nullptr;
  }
}

u8* GFXSurface::GetPixelAddressXY(i32 x, i32 y) const {
  if (!pixels) return nullptr;
  // Widened before multiplying so large offsets do not overflow 32 bits. At depth 16, x = 10 adds
  // 20 bytes.
  return pixels + static_cast<std::ptrdiff_t>(y) * stride +
         static_cast<std::ptrdiff_t>(x) * (depth / 8);
}

void GFXSurface::DescribeAsBitmap(GFXBitmap* bitmap) const {
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = stride;
  bitmap->depth = depth;
  bitmap->imageSize = static_cast<u32>(height) * static_cast<u32>(stride);
  bitmap->bits = pixels;
  bitmap->levels[0] = pixels;
  bitmap->levelCount = 1;
  bitmap->flags = 0;  // neither owner of the pixels nor drawn with a transparency mode
}

void GFXSurface::ApplyPaletteRule(GFXPalette* source, i32 first, i32 count) {
  if (!source) return;
  // Only the pointer is kept, so the caller's palette must outlive its use here.
  if (first == 0 && count == 256) {
    palette = source;
    return;
  }
  if (source == palette) return;
  if (!palette) {
    plat::OutputDebugString(
        "GFXSurface: partial palette change before any palette was set; ignored\n");
    return;
  }
  // The range is cut to the 256 entries: first 250 with count 10 copies 250 to 255, and first -5
  // with count 10 copies 0 to 4. A negative count copies nothing.
  const i32 begin = std::clamp(first, 0, 256);
  const i32 end = std::clamp(first + std::max(count, 0), begin, 256);
  for (i32 i = begin; i < end; ++i) palette->entries[i] = source->entries[i];
}

void GFXSurface::BlitThroughBitmapAlias(GFXSurface* source, const RectI* sourceRect,
                                        const Point2I* destination) {
  if (!source || !sourceRect || !destination) return;
  GFXBitmap alias;
  // Locked before describing, because the alias takes the pixel pointer and stride as they are at
  // that moment.
  source->AddLock();
  source->DescribeAsBitmap(&alias);
  const u32 savedFlags = flags;
  flags &= ~SpanClip;
  DrawBitmapRectOnSurface(this, &alias, sourceRect, destination, 0);
  // Restoring the whole word leaves SpanClip off if it was off before.
  flags = savedFlags;
  source->ReleaseLock();
  // The alias owns nothing: forget the pixels before it is destroyed.
  alias.bits = nullptr;
  alias.levels[0] = nullptr;
}

DisplaySurfaceLookup SetDisplaySurfaceLookup(DisplaySurfaceLookup lookup) {
  DisplaySurfaceLookup previous = gDisplaySurfaceLookup;
  gDisplaySurfaceLookup = lookup;
  return previous;
}

GFXSurface* GetDisplaySurface(i32 page) {
  return gDisplaySurfaceLookup ? gDisplaySurfaceLookup(page) : nullptr;
}
