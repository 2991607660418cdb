#include "graphics/GFXDisplay.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXDDSurface.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/kernel/System.h"

i32 gDisplayMode = kDisplayNone;
SurfaceWindow gDisplayWindow = nullptr;
SurfaceWindow gSurfaceWindow = nullptr;
i32 gPageCount = 3;
bool gUseMemoryBuffers = false;
i32 gDisplayWidth = 640;
i32 gDisplayHeight = 480;
i32 gDisplayDepth = 8;
GFXCDSSurface* gWindowedSurface = nullptr;
GFXMemSurface* gWindowedBuffer = nullptr;
GFXSurface* gDDPages[4] = {};
GFXSurface* gDDBuffer = nullptr;
GFXSurface* gGlideSurface = nullptr;
GFXMemSurface* gGlideBuffer = nullptr;

namespace {

// The standard 16-bit layout a windowed surface is built with.
constexpr GFXPixelFormat kFormat565 = {5, 11, 6, 5, 5, 0, 0, 0};
// The palette index the haze of every full-screen change is set to.
constexpr u32 kHazeColorIndex = 87;

const GlideDisplayBackEnd* gGlide = nullptr;
i32 gDDPagesBuilt = 0;  // entries of gDDPages in use

GFXSurface* LookupDisplaySurface(i32 page) {
  switch (gDisplayMode) {
    case kDisplayWindowed:
      return gWindowedSurface;
    case kDisplayDirectDraw: {
      // Page 0 is the first page after the shown one.
      GFXSurface* surface = gDDPages[0] ? gDDPages[0]->GetNextPage() : nullptr;
      for (i32 i = 0; i < page && surface; ++i) surface = surface->GetNextPage();
      return surface;
    }
    case kDisplayGlide:
      return gGlideSurface;
    default:
      return nullptr;  // no Direct3D display is ever built
  }
}

void InstallLookup() { SetDisplaySurfaceLookup(LookupDisplaySurface); }

template <typename T>
void Destroy(T*& surface) {
  delete surface;
  surface = nullptr;
}

// "Carry": the target takes the source's palette and span region; building, the target's
// flags gain the source's; tearing down, they become the source's without the video-memory
// bit, which means nothing on a windowed or memory surface.
void Carry(GFXSurface* target, GFXSurface* source, bool building) {
  if (!target || !source) return;
  target->SetWholePalette(source->GetPaletteObject(), 1);
  target->SetSpanRegion(source->GetSpanRegion());
  if (building) {
    target->AddFlags(source->GetFlags());
  } else {
    target->SetFlags(source->GetFlags() & ~GFXSurface::WriteOnlyMemory);
  }
}

// Copies the whole image of source into target at (0, 0) under a lock of the target.
void CopyImage(GFXSurface* target, GFXSurface* source) {
  if (!target || !source) return;
  target->AddLock();
  RectI whole;
  source->GetBounds(&whole);
  const Point2I origin(0, 0);
  target->Blit(source, &whole, &origin);
  target->ReleaseLock();
}

// Destroys the DirectDraw chain's pages. The ring is undone first, so that no page looks at a
// page already gone while it is destroyed.
void DestroyDirectDrawPages() {
  const i32 count = gDDPagesBuilt;
  for (i32 i = 0; i < count; ++i) {
    if (!gDDPages[i]) continue;
    gDDPages[i]->SetNextPage(gDDPages[i]);
    gDDPages[i]->pageCount = 1;
  }
  for (i32 i = 0; i < count; ++i) Destroy(gDDPages[i]);
  for (GFXSurface*& page : gDDPages) page = nullptr;
  gDDPagesBuilt = 0;
}

bool BuildWindowed() {
  if (!GFXCDSSurface::Create(&gWindowedSurface, true, gDisplayWidth, gDisplayHeight, gSurfaceWindow,
                             nullptr, gDisplayDepth, &kFormat565)) {
    return false;
  }
  if (gUseMemoryBuffers) {
    gWindowedBuffer = GFXMemSurface::Create(gDisplayWidth, gDisplayHeight, gDisplayDepth);
    if (!gWindowedBuffer) return false;  // the windowed surface stays
  }
  return true;
}

bool BuildDirectDraw() {
  if (!InitDirectDraw(gDisplayWindow)) {
    ReleaseDirectDraw();
    return false;
  }
  if (!SetDirectDrawMode(gDisplayWidth, gDisplayHeight, gDisplayDepth)) {
    ReleaseDirectDraw();
    return false;
  }
  const i32 pages = std::clamp(gPageCount, 1, 4);
  GFXDDSurface* chain[4] = {};
  if (!GFXDDSurface::CreateFlipChain(chain, pages)) {
    RestoreDirectDrawMode();
    ReleaseDirectDraw();
    return false;
  }
  for (i32 i = 0; i < pages; ++i) gDDPages[i] = chain[i];
  gDDPagesBuilt = pages;
  auto fail = [] {
    Destroy(gDDBuffer);
    DestroyDirectDrawPages();
    RestoreDirectDrawMode();
    ReleaseDirectDraw();
    return false;
  };

  if (gUseMemoryBuffers) {
    GFXDDSurface* buffer = nullptr;
    if (GFXDDSurface::Create(&buffer, false, gDisplayWidth, gDisplayHeight)) {
      gDDBuffer = buffer;
    } else {
      gDDBuffer = GFXMemSurface::Create(gDisplayWidth, gDisplayHeight, 8);
    }
    if (!gDDBuffer) return fail();
    if (gWindowedBuffer) {
      if (gWindowedBuffer->GetPaletteObject()) {
        Carry(gDDBuffer, gWindowedBuffer, true);
      } else {
        gDDBuffer->SetSpanRegion(gWindowedBuffer->GetSpanRegion());
        gDDBuffer->AddFlags(gWindowedBuffer->GetFlags());
      }
      CopyImage(gDDBuffer, gWindowedBuffer);
    }
  }

  GFXSurface* page = gDDPages[0];
  for (i32 i = 0; i < gDDPages[0]->GetPageCount() && page; ++i, page = page->GetNextPage()) {
    page->SetWholePalette(gWindowedSurface->GetPaletteObject(), 1);
    page->SetSpanRegion(gWindowedSurface->GetSpanRegion());
  }
  GFXSurface* drawing = gDDPages[0]->GetNextPage();
  CopyImage(drawing, gWindowedSurface);
  drawing->AddFlags(gWindowedSurface->GetFlags());
  gDDPages[0]->SetCopyBack(true);
  gDDPages[0]->Present();
  gDisplayMode = kDisplayDirectDraw;
  return true;
}

void TearDownDirectDraw() {
  Carry(gWindowedSurface, gDDPages[0]->GetNextPage(), false);
  if (gDDBuffer) {
    if (gWindowedBuffer) {
      if (gDDBuffer->GetPaletteObject())
        gWindowedBuffer->SetWholePalette(gDDBuffer->GetPaletteObject(), 1);
      gWindowedBuffer->SetFlags(gDDBuffer->GetFlags() & ~GFXSurface::WriteOnlyMemory);
    }
    Destroy(gDDBuffer);
  }
  DestroyDirectDrawPages();
  RestoreDirectDrawMode();
  ReleaseDirectDraw();
}

bool BuildGlide() {
  if (!gGlideSurface) {
    gGlideSurface =
        gGlide && gGlide->create ? gGlide->create(gDisplayWidth, gDisplayHeight) : nullptr;
    if (!gGlideSurface) return false;
  }
  if (gUseMemoryBuffers) {
    gGlideBuffer = GFXMemSurface::Create(gDisplayWidth, gDisplayHeight, 8);
    if (!gGlideBuffer) {
      Destroy(gGlideSurface);
      return false;
    }
    if (gWindowedBuffer && gWindowedBuffer->GetPaletteObject()) {
      Carry(gGlideBuffer, gWindowedBuffer, true);
      CopyImage(gGlideBuffer, gWindowedBuffer);
    }
  }
  if (gWindowedSurface->GetPaletteObject()) {
    Carry(gGlideSurface, gWindowedSurface, true);
    if (GFXPalette* p = gGlideSurface->GetPaletteObject()) p->SetHazeColor(kHazeColorIndex);
    CopyImage(gGlideSurface, gWindowedSurface);
    gGlideSurface->Flip();
  }
  gDisplayMode = kDisplayGlide;
  return true;
}

// Brings the last Glide frame back into the 8-bit window.
void CopyGlideFrameToWindow() {
  GFXPalette* palette = gGlideSurface->GetPaletteObject();
  if (!palette || !gGlide || !gGlide->readBackBuffer) return;
  GFXBitmap* bitmap = GFXBitmap::Create(gDisplayWidth, gDisplayHeight, 8);
  std::unique_ptr<u16[]> frame(new (
      std::nothrow) u16[static_cast<size_t>(gDisplayWidth) * static_cast<size_t>(gDisplayHeight)]);
  if (!bitmap || !frame) {
    GFXBitmap::Delete(bitmap, true);
    return;
  }
  bitmap->palette = palette;
  if (gGlide->readBackBuffer(gGlideSurface, frame.get(), gDisplayWidth * 2)) {
    ConvertFrame565(frame.get(), gDisplayWidth, bitmap);
    gWindowedSurface->AddLock();
    const RectI whole(0, 0, gDisplayWidth - 1, gDisplayHeight - 1);
    const Point2I origin(0, 0);
    DrawBitmapRectOnSurface(gWindowedSurface, bitmap, &whole, &origin, 0);
    gWindowedSurface->ReleaseLock();
  }
  bitmap->palette = nullptr;  // the palette is the display's, not the bitmap's
  GFXBitmap::Delete(bitmap, true);
}

void TearDownGlide() {
  if (gWindowedSurface) {
    Carry(gWindowedSurface, gGlideSurface, false);
    if (GFXPalette* p = gWindowedSurface->GetPaletteObject()) p->SetHazeColor(kHazeColorIndex);
    CopyGlideFrameToWindow();
  }
  if (gGlideBuffer) {
    if (gWindowedBuffer) {
      if (gGlideBuffer->GetPaletteObject())
        gWindowedBuffer->SetWholePalette(gGlideBuffer->GetPaletteObject(), 1);
      gWindowedBuffer->SetFlags(gGlideBuffer->GetFlags() & ~GFXSurface::WriteOnlyMemory);
    }
    Destroy(gGlideBuffer);
  }
  Destroy(gGlideSurface);
}

bool Build(i32 code) {
  switch (code) {
    case kDisplayDirectDraw:
      return BuildDirectDraw();
    case kDisplayWindowed:
      gDisplayMode = kDisplayWindowed;
      return true;
    case kDisplayGlide:
      return BuildGlide();
    default:
      return false;  // Direct3D has no back-end here; unknown codes have none anywhere
  }
}

void TearDown(i32 code) {
  switch (code) {
    case kDisplayDirectDraw:
      TearDownDirectDraw();
      break;
    case kDisplayGlide:
      TearDownGlide();
      break;
    default:
      break;  // the windowed display stays
  }
}

void ReleaseAll() {
  if (gDisplayMode == kDisplayDirectDraw || gDDPagesBuilt > 0 || gDDBuffer) {
    Destroy(gDDBuffer);
    const bool chain = gDDPagesBuilt > 0;
    DestroyDirectDrawPages();
    if (chain) RestoreDirectDrawMode();
    ReleaseDirectDraw();
  }
  Destroy(gWindowedSurface);
  Destroy(gWindowedBuffer);
}

}  // namespace

void SetDisplayWindow(SurfaceWindow displayWindow, SurfaceWindow surfaceWindow, i32 backBuffers,
                      bool useMemoryBuffers) {
  InstallLookup();
  gDisplayWindow = displayWindow;
  gSurfaceWindow = surfaceWindow ? surfaceWindow : displayWindow;
  gPageCount = std::clamp(backBuffers, 0, 3) + 1;
  gUseMemoryBuffers = useMemoryBuffers;
}

bool SwitchDisplay(i32 code, i32) {
  InstallLookup();
  if (gDisplayMode == kDisplayNone && code == kDisplayNone) return true;
  if (code == kDisplayNone) {
    ReleaseAll();
    gDisplayMode = kDisplayNone;
    return true;
  }
  if (!gWindowedSurface) {
    if (!BuildWindowed()) return false;
    gDisplayMode = kDisplayWindowed;
  }
  if (code == gDisplayMode) return true;
  const i32 previous = gDisplayMode;
  TearDown(previous);
  if (Build(code)) return true;
  if (Build(previous)) return true;
  // Neither display could be built: what remains is the windowed surface, so the state says
  // so, and no teardown ever runs on the surfaces that are gone.
  plat::DebugPrintf("SwitchDisplay: display %d and display %d both failed; back to the window\n",
                    code, previous);
  gDisplayMode = kDisplayWindowed;
  return false;
}

bool SetDisplayMode(i32 width, i32 height, i32 depth) {
  InstallLookup();
  gDisplayWidth = width;
  gDisplayHeight = height;
  gDisplayDepth = depth;
  if (gDisplayMode == kDisplayNone) return true;
  const i32 code = gDisplayMode;
  GFXPalette* keep = nullptr;
  GFXPalette* keepBuffer = nullptr;
  if (code == kDisplayDirectDraw) {
    keep = gDDPages[0] ? gDDPages[0]->GetNextPage()->GetPaletteObject() : nullptr;
    keepBuffer = gDDBuffer ? gDDBuffer->GetPaletteObject() : nullptr;
  } else {
    keep = gWindowedSurface ? gWindowedSurface->GetPaletteObject() : nullptr;
    keepBuffer = gWindowedBuffer ? gWindowedBuffer->GetPaletteObject() : nullptr;
  }
  // Everything goes and is built anew at the new size; the DirectDraw connection too.
  if (code == kDisplayDirectDraw) {
    Destroy(gDDBuffer);
    DestroyDirectDrawPages();
    RestoreDirectDrawMode();
    ReleaseDirectDraw();
  }
  if (code == kDisplayGlide) {
    Destroy(gGlideBuffer);
    Destroy(gGlideSurface);
  }
  Destroy(gWindowedSurface);
  Destroy(gWindowedBuffer);
  gDisplayMode = kDisplayNone;
  if (!SwitchDisplay(code, 0)) {
    if (gDDPages[0]) {
      RestoreDirectDrawMode();
      if (code == kDisplayDirectDraw) ReleaseDirectDraw();
    }
    return false;
  }
  if (gDisplayMode == kDisplayDirectDraw) {
    if (keep && gDDPages[0]) gDDPages[0]->GetNextPage()->SetWholePalette(keep, 1);
    if (keepBuffer && gDDBuffer) gDDBuffer->SetWholePalette(keepBuffer, 1);
  } else {
    if (keep && gWindowedSurface) gWindowedSurface->SetWholePalette(keep, 1);
    if (keepBuffer && gWindowedBuffer) gWindowedBuffer->SetWholePalette(keepBuffer, 1);
  }
  return true;
}

u32 GetHardwareDisplayKinds() {
  return gGlide && gGlide->probe && gGlide->probe() ? GFXSurface::KindGlide : 0u;
}

void InstallSoftwareDrawTables() {
  static GFXDrawTable directDrawTable;
  const GFXDrawTable* software = GetSoftwareDrawTable();
  directDrawTable = *software;
  directDrawTable.Clear = DirectDrawClear;
  GFXMemSurface::SetDrawTable(software);
  GFXCDSSurface::SetDrawTable(software);
  GFXDDSurface::SetDrawTable(&directDrawTable);
}

const GlideDisplayBackEnd* SetGlideDisplayBackEnd(const GlideDisplayBackEnd* backEnd) {
  const GlideDisplayBackEnd* previous = gGlide;
  gGlide = backEnd;
  return previous;
}

void ConvertFrame565(const u16* pixels, i32 rowPixels, GFXBitmap* bitmap) {
  if (!pixels || !bitmap || !bitmap->bits || !bitmap->palette || bitmap->depth != 8) return;
  const GFXPalette* palette = bitmap->palette;
  // 0 marks a value not looked up yet, so values that match index 0 are searched each time.
  std::unique_ptr<u8[]> cache(new (std::nothrow) u8[65536]());
  if (!cache) return;
  const i32 height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  for (i32 y = 0; y < height; ++y) {
    const u16* from = pixels + static_cast<std::ptrdiff_t>(y) * rowPixels;
    u8* to = bitmap->bits + static_cast<std::ptrdiff_t>(y) * bitmap->stride;
    for (i32 x = 0; x < bitmap->width; ++x) {
      const u16 c = from[x];
      u8 index = cache[c];
      if (index == 0) {
        const u32 red = static_cast<u32>(c >> 11) << 3;
        const u32 green = static_cast<u32>((c >> 5) & 63) << 2;
        const u32 blue = static_cast<u32>(c & 31) << 3;
        index = static_cast<u8>(palette->FindClosestCached(red | (green << 8) | (blue << 16), 16));
        cache[c] = index;
      }
      to[x] = index;
    }
  }
}
