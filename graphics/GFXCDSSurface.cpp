/*
 * Shows software-drawn pixels in a window. Create makes a bitmap section, Lock exposes its rows to
 * the drawing code, and Update copies an area of it to the window through the two device contexts
 * that AttachWindow sets up. Palette changes meet in ChangePalette, which rewrites the colour
 * tables of the windowed pages in the ring at once and either realizes the palette immediately or
 * leaves that to the next Update of this page. The draw table and gIdentityPalette are shared by
 * the surfaces.
 */
#include "graphics/GFXCDSSurface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/CursorOverlay.h"
#include "graphics/GFXIdentityPalette.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

const GFXDrawTable* gWindowedDrawTable = nullptr;

plat::Hwnd AsWindow(SurfaceWindow window) { return static_cast<plat::Hwnd>(window); }

u32 ChannelMask(u32 bits, u32 shift) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. 5 bits at shift 11 give
  // 31 << 11, which is 0xF800.
  return bits >= 32 ? 0xFFFFFFFFu << shift : ((1u << bits) - 1u) << shift;
}

// A BITMAPINFO with room for 256 colour-table entries (or the three bit-field masks).
struct DibInfo {
  plat::BitmapInfoHeader header;
  plat::RgbQuad colors[256];
};
static_assert(offsetof(DibInfo, colors) == sizeof(plat::BitmapInfoHeader),
              "the colour table follows the header");

plat::RgbQuad ToQuad(const GFXPaletteEntry& e) { return plat::RgbQuad{e.blue, e.green, e.red, 0}; }

}  // namespace

const GFXDrawTable* GFXCDSSurface::SetDrawTable(const GFXDrawTable* table) {
  const GFXDrawTable* previous = gWindowedDrawTable;
  gWindowedDrawTable = table;
  return previous;
}

const GFXDrawTable* GFXCDSSurface::GetDrawTable() const { return gWindowedDrawTable; }

bool GFXCDSSurface::Create(GFXCDSSurface** out, bool isPrimary, i32 width, i32 height,
                           SurfaceWindow windowHandle, const Point2I* origin, i32 depth,
                           const GFXPixelFormat* format) {
  if (!out) return false;
  *out = nullptr;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || (depth != 8 && depth != 16))
    return false;
  if (depth != 8 && !format) return false;
  if (!gWindowedDrawTable)
    plat::OutputDebugString("GFXCDSSurface: created before the draw table was installed\n");
  auto* surface = new (std::nothrow) GFXCDSSurface;
  if (!surface) return false;
  surface->kind = KindWindowed;
  if (origin) surface->blitOrigin = *origin;

  const plat::Hwnd hwnd = AsWindow(windowHandle);
  plat::Hdc dc = plat::GetDC(hwnd);
  if (!dc) {
    delete surface;
    return false;
  }
  DibInfo info{};
  info.header.biSize = sizeof(plat::BitmapInfoHeader);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // rows run top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<u16>(depth);
  if (depth == 8) {
    info.header.biCompression = plat::kBiRgb;
    // Until a palette arrives the section shows what the display would: the system palette.
    plat::PaletteEntry system[256] = {};
    plat::GetSystemPaletteEntries(dc, 0, 256, system);
    for (int i = 0; i < 256; ++i)
      info.colors[i] = plat::RgbQuad{system[i].peBlue, system[i].peGreen, system[i].peRed, 0};
  } else {
    info.header.biCompression = plat::kBiBitfields;
    const u32 masks[3] = {ChannelMask(format->redBits, format->redShift),
                          ChannelMask(format->greenBits, format->greenShift),
                          ChannelMask(format->blueBits, format->blueShift)};
    // With bit-field compression GDI reads the red, green and blue masks from where the colour
    // table would start.
    std::memcpy(info.colors, masks, sizeof(masks));
    surface->pixelFormat = *format;
  }
  void* bits = nullptr;
  surface->dibBitmap = plat::CreateDIBSection(dc, reinterpret_cast<const plat::BitmapInfo*>(&info),
                                              plat::kDibRgbColors, &bits, nullptr, 0);
  plat::ReleaseDC(hwnd, dc);
  if (!surface->dibBitmap || !bits) {
    plat::DebugPrintf("GFXCDSSurface: no %d x %d x %d bitmap section\n", width, height, depth);
    delete surface;
    return false;
  }
  surface->dibBits = static_cast<u8*>(bits);
  surface->isPrimary = isPrimary ? 1 : 0;
  surface->width = width;
  surface->height = height;
  surface->depth = depth;
  // The section must exist by now, because AttachWindow selects dibBitmap into the memory context.
  if (isPrimary) surface->AttachWindow(windowHandle);
  RectI whole(0, 0, width - 1, height - 1);
  surface->SetClipRect(&whole);
  *out = surface;
  return true;
}

GFXCDSSurface::~GFXCDSSurface() {
  if (memoryDC) {
    // GDI does not delete a bitmap that is selected into a device context, so the section is
    // swapped out before DeleteObject below.
    if (dibBitmap && previousBitmap) plat::SelectObject(memoryDC, previousBitmap);
    if (isPrimary && !TestFlags(NoPaletteRealize)) gIdentityPalette.Release(windowDC);
    plat::DeleteDC(memoryDC);
    memoryDC = nullptr;
  }
  if (windowDC) {
    plat::ReleaseDC(window, windowDC);
    windowDC = nullptr;
  }
  if (dibBitmap) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(dibBitmap));
  dibBitmap = nullptr;
  dibBits = nullptr;
  // No page of the ring may keep pointing here for its next deferred palette change.
  GFXSurface* page = nextPage;
  for (i32 i = 0; i < pageCount && page && page != this; ++i, page = page->nextPage) {
    if (page->kind == KindWindowed) {
      auto* windowed = static_cast<GFXCDSSurface*>(page);
      if (windowed->palettePage == this) windowed->palettePage = nullptr;
    }
  }
}

// May be called again for another window: the old contexts are given up first, and window still
// holds the old handle when its context is released. A null window leaves the surface detached,
// with its pixels kept.
void GFXCDSSurface::AttachWindow(SurfaceWindow windowHandle) {
  if (memoryDC) {
    if (dibBitmap && previousBitmap) plat::SelectObject(memoryDC, previousBitmap);
    plat::DeleteDC(memoryDC);
    memoryDC = nullptr;
    previousBitmap = nullptr;
  }
  if (windowDC) {
    plat::ReleaseDC(window, windowDC);
    windowDC = nullptr;
  }
  window = AsWindow(windowHandle);
  if (!window) return;
  windowDC = plat::GetDC(window);
  if (!TestFlags(NoPaletteRealize) && palette) gIdentityPalette.Realize(windowDC, palette);
  memoryDC = plat::CreateCompatibleDC(nullptr);
  if (memoryDC && dibBitmap)
    previousBitmap = plat::SelectObject(memoryDC, plat::HandleCast<plat::Hgdiobj>(dibBitmap));
}

void GFXCDSSurface::Lock() {
  // The pointer is set from Lock to Unlock. Rows are padded to 4 bytes: 101 pixels at 16 bits take
  // 202 bytes and a stride of 204.
  pixels = dibBits;
  stride = dibBits ? RowBytes(width, depth) : 0;
}

void GFXCDSSurface::Unlock() {
  pixels = nullptr;
  stride = 0;
}

// Hands out the context that holds the section, null while no window is attached. It lives as long
// as the attachment, so ReleaseDC has nothing to give back.
void GFXCDSSurface::GetDC() { dc = memoryDC; }

void GFXCDSSurface::ReleaseDC() {}

bool GFXCDSSurface::GetPixelFormat(GFXPixelFormat* out) const {
  if (depth == 8 || !out) return false;
  *out = pixelFormat;
  return true;
}

void GFXCDSSurface::Flip() {}

void GFXCDSSurface::Present() { Update(nullptr); }

void GFXCDSSurface::Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) {
  BlitThroughBitmapAlias(source, sourceRect, destination);
}

// Order matters: a pending palette change goes first, so the copy is made under the new colours,
// and it is settled even when the area turns out empty. The rectangle has inclusive edges and is
// cut to the surface; null means all of it.
void GFXCDSSurface::Update(const RectI* rect) {
  if (paletteDirty) {
    if (!TestFlags(NoPaletteRealize)) {
      gIdentityPalette.Realize(windowDC, palette);
      gIdentityPalette.SetEntries(palettePage ? palettePage->windowDC : windowDC, dirtyFirst,
                                  dirtyCount, palette);
    }
    paletteDirty = 0;
  }
  RectI area(0, 0, width - 1, height - 1);
  if (rect) {
    area.Set(std::max(rect->Left(), 0), std::max(rect->Top(), 0),
             std::min(rect->Right(), width - 1), std::min(rect->Bottom(), height - 1));
    if (area.Left() > area.Right() || area.Top() > area.Bottom()) return;
  }
  const bool cursor = TestFlags(CursorOverlay) != 0;
  // Draw and Restore bracket the copy, since the section's pixels persist and the cursor must not
  // stay in them.
  if (cursor) CursorOverlay::Draw(this);
  if (!TestFlags(NoPaletteRealize)) gIdentityPalette.Realize(windowDC, nullptr);
  if (windowDC && memoryDC) {
    // Both edges belong to the area, hence the + 1: columns 10 to 19 copy 10 pixels. The origin
    // shifts only the window side.
    plat::BitBlt(windowDC, area.Left() + blitOrigin.x, area.Top() + blitOrigin.y,
                 area.Right() - area.Left() + 1, area.Bottom() - area.Top() + 1, memoryDC,
                 area.Left(), area.Top(), plat::kSrcCopy);
  }
  if (cursor) CursorOverlay::Restore(this);
}

void GFXCDSSurface::SetPalette(GFXPalette* newPalette, i32 first, i32 count, u8) {
  ChangePalette(newPalette, first, count, false);
}

void GFXCDSSurface::SetPaletteDeferred(GFXPalette* newPalette, i32 first, i32 count, u8) {
  ChangePalette(newPalette, first, count, true);
}

void GFXCDSSurface::SetColorTable(const plat::RgbQuad* quads, i32 first, i32 count) {
  if (!dibBitmap || count <= 0) return;
  const plat::Hgdiobj bitmap = plat::HandleCast<plat::Hgdiobj>(dibBitmap);
  // SetDIBColorTable works on the bitmap selected into the given context, so memoryDC serves only
  // while it holds this section.
  if (memoryDC && plat::GetCurrentObject(memoryDC, plat::kObjBitmap) == bitmap) {
    plat::SetDIBColorTable(memoryDC, static_cast<u32>(first), static_cast<u32>(count),
                           quads + first);
    return;
  }
  // A page that is not attached has no context of its own: borrow one for the change.
  plat::Hdc scratch = plat::CreateCompatibleDC(nullptr);
  if (!scratch) return;
  // A null result means that the section could not be selected, and then no table is written.
  // Otherwise the scratch context's own bitmap goes back in before the context is deleted.
  plat::Hgdiobj displaced = plat::SelectObject(scratch, bitmap);
  if (displaced) {
    plat::SetDIBColorTable(scratch, static_cast<u32>(first), static_cast<u32>(count),
                           quads + first);
    plat::SelectObject(scratch, displaced);
  }
  plat::DeleteDC(scratch);
}

void GFXCDSSurface::ChangePalette(GFXPalette* newPalette, i32 first, i32 count, bool deferred) {
  if (!newPalette) {
    if (!TestFlags(NoPaletteRealize)) gIdentityPalette.Realize(windowDC, nullptr);
    return;
  }
  ApplyPaletteRule(newPalette, first, count);
  if (!palette) return;  // a partial change before any whole palette: nothing to show
  if (!isPrimary && pageCount == 1) return;
  // Cuts the range to the 256 entries, end excluded: first -4 and count 10 give 0 to 6, first 250
  // and count 20 give 250 to 256. A negative count gives an empty range, which SetColorTable
  // ignores.
  const i32 begin = std::clamp(first, 0, 256);
  const i32 end = std::clamp(first + std::max(count, 0), begin, 256);

  // Every page of the display shows one palette. The device contexts that take the change
  // are those of the last windowed page that owns them; other kinds of page in the ring
  // (the shown page of a DirectDraw display) have none.
  GFXCDSSurface* owner = nullptr;
  GFXSurface* page = this;
  for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) {
    page->palette = palette;
    if (page->kind == KindWindowed && page->isPrimary) owner = static_cast<GFXCDSSurface*>(page);
  }
  if (depth != 8) return;

  gIdentityPalette.Build(palette);
  plat::RgbQuad quads[256];
  for (int i = 0; i < 256; ++i) quads[i] = ToQuad(palette->entries[i]);
  // Starting at the next page, pageCount steps round a closed ring end on this page, so its own
  // table is written too.
  page = nextPage;
  for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) {
    if (page->kind == KindWindowed)
      static_cast<GFXCDSSurface*>(page)->SetColorTable(quads, begin, end - begin);
  }

  if (!deferred) {
    if (owner && !TestFlags(NoPaletteRealize)) gIdentityPalette.Realize(owner->windowDC, palette);
    paletteDirty = 0;
    return;
  }
  // The colour tables are already changed; only the window's palette waits. Update reads these
  // fields and falls back on its own windowDC when no owner was found.
  paletteDirty = 1;
  dirtyFirst = begin;
  dirtyCount = end - begin;
  palettePage = owner;
}
