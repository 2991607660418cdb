/*
 * Drives full-screen display through one process-wide DirectDraw connection, kept in gDD, and the
 * surfaces created from it. The connection must be opened and the mode set before surfaces are
 * made, since they take their size and depth from the recorded mode. Pages of a flip chain form a
 * ring: drawing goes to the page after the shown one, and Flip or Present on the shown page brings
 * it to the screen. Palette changes are shared along the ring and reach the device either at once
 * or at the next Flip. Device copies and fills fall back to software when DirectDraw refuses them.
 */
#include "graphics/GFXDDSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/CursorOverlay.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

// DirectDraw grants the exclusive level only together with full screen, and page flipping depends
// on it.
constexpr u32 kCooperativeLevel = plat::kDdsclFullScreen | plat::kDdsclAllowReboot |
                                  plat::kDdsclNoWindowChanges | plat::kDdsclExclusive |
                                  plat::kDdsclAllowModeX;  // 0x57
constexpr u32 kChainCaps = plat::kDdscapsPrimarySurface | plat::kDdscapsFlip |
                           plat::kDdscapsComplex | plat::kDdscapsVideoMemory |
                           plat::kDdscaps3DDevice;  // 0x6218
constexpr u32 kOffscreenCaps =
    plat::kDdscapsOffscreenPlain | plat::kDdscapsVideoMemory | plat::kDdscaps3DDevice;

// The connection, one per process.
struct Connection {
  plat::ModuleHandle module = nullptr;  // loaded on first use and kept
  plat::DirectDraw* directDraw = nullptr;
  plat::Hwnd window = nullptr;
  plat::DdCaps driverCaps;
  plat::DdCaps emulationCaps;
  // Copied from the driver's caps by InitDirectDraw; CreateFlipChain marks its pages with
  // WriteOnlyMemory when it is set.
  bool writeOnlyVideoMemory = false;
  // The mode fields are written only after the device accepted a mode, and new surfaces take their
  // size and depth from them.
  i32 modeWidth = 0;
  i32 modeHeight = 0;
  i32 modeDepth = 0;
  const GFXDrawTable* drawTable = nullptr;
};
Connection gDD;

// The DirectDraw palette the chain's primary starts with: the system palette as it was before
// the display changed.
bool AttachSnapshotPalette(plat::DirectDrawSurface* surface) {
  if (!gDD.directDraw || !surface) return false;
  plat::DirectDrawPalette* ddPalette = nullptr;
  const auto* entries =
      reinterpret_cast<const plat::PaletteEntry*>(gIdentityPalette.GetSnapshotEntries());
  if (plat::DdFailed(
          gDD.directDraw->CreatePalette(plat::kDdpcaps8Bit, entries, &ddPalette, nullptr)))
    return false;
  const bool attached = plat::DdSucceeded(surface->SetPalette(ddPalette));
  ddPalette->Release();  // the surface holds it now
  return attached;
}

// Realises the palette into the device context of the window DirectDraw took over.
void RealizeIntoWindow(GFXPalette* palette) {
  // Without a window the context is null and Realize is still called; only a context that was
  // really obtained is released.
  plat::Hdc dc = gDD.window ? plat::GetDC(gDD.window) : nullptr;
  gIdentityPalette.Realize(dc, palette);
  if (dc) plat::ReleaseDC(gDD.window, dc);
}

// Cuts a range of palette entries down to 0..256 with an exclusive end. First 250 with count 10
// gives 250 to 256, and first -4 with count 10 gives 0 to 6. A negative count gives an empty
// range, so end is never below begin.
void ClampRange(i32 first, i32 count, i32* begin, i32* end) {
  *begin = std::clamp(first, 0, 256);
  *end = std::clamp(first + std::max(count, 0), *begin, 256);
}

}  // namespace

// ---- The connection ----

bool InitDirectDraw(SurfaceWindow window) {
  // The snapshot has to be taken while the desktop's palette is still in place;
  // AttachSnapshotPalette later builds the first device palette from it.
  gIdentityPalette.SnapshotSystemPalette();
  plat::RegisterDirectDrawModule();
  if (!gDD.module) gDD.module = plat::LoadLibrary("DDRAW.DLL");
  if (!gDD.module) return false;
  // Looking the function up by name lets a system without DirectDraw end in a false result here,
  // where a linked import would keep the program from starting.
  auto create = reinterpret_cast<plat::DirectDrawCreateProc>(
      plat::GetProcAddress(gDD.module, "DirectDrawCreate"));
  if (!create) {
    plat::FreeLibrary(gDD.module);
    gDD.module = nullptr;
    return false;
  }
  if (gDD.directDraw) ReleaseDirectDraw();
  if (plat::DdFailed(create(nullptr, &gDD.directDraw, nullptr)) || !gDD.directDraw) {
    gDD.directDraw = nullptr;
    return false;
  }
  gDD.window = static_cast<plat::Hwnd>(window);
  // From here on a failure leaves the new object in gDD. The caller has to follow a false result
  // with ReleaseDirectDraw, as BuildDirectDraw does.
  if (plat::DdFailed(gDD.directDraw->SetCooperativeLevel(gDD.window, kCooperativeLevel)))
    return false;
  gDD.driverCaps = plat::DdCaps{};
  gDD.emulationCaps = plat::DdCaps{};
  // DirectDraw checks dwSize to know which structure it was given, so both must be filled in
  // before GetCaps.
  gDD.driverCaps.dwSize = sizeof(plat::DdCaps);
  gDD.emulationCaps.dwSize = sizeof(plat::DdCaps);
  if (plat::DdFailed(gDD.directDraw->GetCaps(&gDD.driverCaps, &gDD.emulationCaps))) return false;
  gDD.writeOnlyVideoMemory = (gDD.driverCaps.ddsCaps.dwCaps & plat::kDdscapsWriteOnly) != 0;
  return true;
}

// Release returns the count that remains, so the loop runs until the object is gone, whoever added
// the references. Surfaces should be destroyed before this, as CloseDirectDraw does. The library
// stays loaded for the next InitDirectDraw.
void ReleaseDirectDraw() {
  gIdentityPalette.InvalidateSnapshot();
  if (gDD.directDraw) {
    while (gDD.directDraw->Release() > 0) {}
  }
  gDD.directDraw = nullptr;
  gDD.window = nullptr;
}

// The recorded mode changes only when the device takes the new one, so a refused mode leaves the
// old values standing.
bool SetDirectDrawMode(i32 width, i32 height, i32 depth) {
  if (!gDD.directDraw || width <= 0 || height <= 0 || depth <= 0) return false;
  if (plat::DdFailed(gDD.directDraw->SetDisplayMode(
          static_cast<u32>(width), static_cast<u32>(height), static_cast<u32>(depth)))) {
    return false;
  }
  gDD.modeWidth = width;
  gDD.modeHeight = height;
  gDD.modeDepth = depth;
  return true;
}

void RestoreDirectDrawMode() {
  if (gDD.directDraw) gDD.directDraw->RestoreDisplayMode();
}

bool IsDirectDrawOpen() { return gDD.directDraw != nullptr; }
bool IsDirectDrawVideoMemoryWriteOnly() { return gDD.writeOnlyVideoMemory; }
plat::DirectDraw* GetDirectDrawObject() { return gDD.directDraw; }

// ---- Surfaces ----

GFXDDSurface::GFXDDSurface() {
  // Blit, ChangePalette and DirectDrawClear test this kind before they cast a GFXSurface to this
  // class, so it must be set for every object.
  kind = KindDirectDraw;
  if (!gDD.drawTable)
    plat::OutputDebugString("GFXDDSurface: created before the draw table was installed\n");
}

// One table serves all surfaces of this class. The previous one is returned so that a caller can
// put it back.
const GFXDrawTable* GFXDDSurface::SetDrawTable(const GFXDrawTable* table) {
  const GFXDrawTable* previous = gDD.drawTable;
  gDD.drawTable = table;
  return previous;
}

const GFXDrawTable* GFXDDSurface::GetDrawTable() const { return gDD.drawTable; }

// Gives up the device surface. Only the owning page talks to DirectDraw; a back buffer merely
// forgets its pointer, because its memory goes with the primary of the chain.
void GFXDDSurface::ReleaseDeviceSurface() {
  if (ddSurface && ownsDDSurface) {
    // An open lock or device context is closed first, while the surface still exists.
    if (lockCount > 0) ddSurface->Unlock(nullptr);
    if (dcCount > 0 && dc) ddSurface->ReleaseDC(static_cast<plat::Hdc>(dc));
    while (ddSurface->Release() > 0) {}
  }
  ddSurface = nullptr;
  ownsDDSurface = false;
}

GFXDDSurface::~GFXDDSurface() { ReleaseDeviceSurface(); }

namespace {

// Carries the page array through the enumeration callback; next is the page that receives the
// following surface.
struct EnumState {
  GFXDDSurface** pages;
  i32 count;
  i32 next;
};

// Called by DirectDraw once for each surface attached to the primary. It hands the surfaces to the
// pages in order and cancels the enumeration when the array is full. The pages do not become
// owners.
plat::HResult CollectBackBuffer(plat::DirectDrawSurface* surface, plat::DdSurfaceDesc*,
                                void* context) {
  auto* state = static_cast<EnumState*>(context);
  if (state->next >= state->count) return plat::kDdenumretCancel;
  state->pages[state->next++]->ddSurface = surface;
  return plat::kDdenumretOk;
}

// Also serves a half-allocated chain, since deleting a null entry does nothing. The entries end up
// null, as CreateFlipChain promises its caller.
void DestroyPages(GFXDDSurface** pages, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    delete pages[i];
    pages[i] = nullptr;
  }
}

}  // namespace

bool GFXDDSurface::CreateFlipChain(GFXDDSurface** pages, i32 count) {
  if (!pages || count < 1 || count > 4) return false;
  // Cleared before anything can fail, so that DestroyPages never meets an uninitialized pointer.
  for (i32 i = 0; i < count; ++i) pages[i] = nullptr;
  if (!gDD.directDraw) return false;
  for (i32 i = 0; i < count; ++i) {
    pages[i] = new (std::nothrow) GFXDDSurface;
    if (!pages[i]) {
      DestroyPages(pages, count);
      return false;
    }
  }
  for (i32 i = 0; i < count; ++i) {
    if (gDD.writeOnlyVideoMemory) pages[i]->AddFlags(WriteOnlyMemory);
    // Closes the ring: three pages link 0 to 1, 1 to 2 and 2 to 0. A single page links to itself,
    // which Present and Update recognize as having nothing to copy.
    pages[i]->nextPage = pages[(i + 1) % count];
    pages[i]->pageCount = count;
  }

  // Fewer back buffers, and then system memory, when the card refuses what was asked.
  bool inVideoMemory = true;
  plat::DirectDrawSurface* primary = nullptr;
  // Attempts one primary with the given caps. The caps come in by value, so stripping bits for one
  // try does not affect the next.
  auto tryCreate = [&](u32 caps, i32 backBuffers) {
    plat::DdSurfaceDesc desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = plat::kDdsdCaps;
    if (backBuffers > 0) {
      desc.dwFlags |= plat::kDdsdBackBufferCount;
      desc.dwBackBufferCount = static_cast<u32>(backBuffers);
    } else {
      // DirectDraw accepts the flip and complex caps only along with a back buffer count, so a
      // lone primary has to drop them.
      caps &= ~(plat::kDdscapsFlip | plat::kDdscapsComplex);
    }
    desc.ddsCaps.dwCaps = caps;
    return plat::DdSucceeded(gDD.directDraw->CreateSurface(&desc, &primary, nullptr)) && primary;
  };
  const i32 wanted = count - 1;
  // For four pages the tries ask for 3 back buffers, then 1, then 1 without the video memory cap.
  // For one page both numbers are 0.
  const i32 fewer = std::min(wanted, 1);
  if (!tryCreate(kChainCaps, wanted) && !tryCreate(kChainCaps, fewer)) {
    inVideoMemory = false;
    if (!tryCreate(kChainCaps & ~plat::kDdscapsVideoMemory, fewer)) {
      DestroyPages(pages, count);
      return false;
    }
  }
  // Ownership is recorded before the steps below can fail, so DestroyPages then releases the
  // device surfaces as well.
  pages[0]->ddSurface = primary;
  pages[0]->ownsDDSurface = true;

  // Filling starts at page 1, because page 0 already has the primary.
  EnumState state{pages, count, 1};
  if (plat::DdFailed(primary->EnumAttachedSurfaces(&state, CollectBackBuffer))) {
    DestroyPages(pages, count);
    return false;
  }
  // An 8-bit primary shows its pixels through a palette, so a chain without one counts as failed.
  if (gDD.modeDepth == 8 && !AttachSnapshotPalette(primary)) {
    DestroyPages(pages, count);
    return false;
  }
  for (i32 i = 0; i < count; ++i) {
    GFXDDSurface* page = pages[i];
    page->isPrimary = i == 0 ? 1 : 0;
    page->width = gDD.modeWidth;
    page->height = gDD.modeHeight;
    page->depth = gDD.modeDepth;
    // Present tests this flag, so a chain that ended up in system memory skips the copy after a
    // flip.
    if (inVideoMemory) page->AddFlags(CopyBackAfterFlip);
    // Rectangle edges are inclusive: a 640 pixel wide page runs from 0 to 639.
    RectI whole(0, 0, page->width - 1, page->height - 1);
    page->SetClipRect(&whole);
  }
  return true;
}

// For a primary, width and height are ignored and the current mode's size is used. On failure the
// output stays null, and deleting the half-made object also releases its device surface.
bool GFXDDSurface::Create(GFXDDSurface** out, bool isPrimary, i32 width, i32 height) {
  if (!out) return false;
  *out = nullptr;
  if (!gDD.directDraw) return false;
  auto* surface = new (std::nothrow) GFXDDSurface;
  if (!surface) return false;
  plat::DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = plat::kDdsdCaps;
  if (isPrimary) {
    desc.ddsCaps.dwCaps = plat::kDdscapsPrimarySurface;
  } else {
    desc.dwFlags |= plat::kDdsdWidth | plat::kDdsdHeight;
    // A negative size becomes 0 here, as the cast would otherwise turn it into a huge unsigned
    // number.
    desc.dwWidth = static_cast<u32>(std::max(width, 0));
    desc.dwHeight = static_cast<u32>(std::max(height, 0));
    desc.ddsCaps.dwCaps = kOffscreenCaps;
  }
  plat::DirectDrawSurface* created = nullptr;
  if (plat::DdFailed(gDD.directDraw->CreateSurface(&desc, &created, nullptr)) || !created) {
    delete surface;
    return false;
  }
  surface->ddSurface = created;
  surface->ownsDDSurface = true;
  if (gDD.modeDepth == 8 && !AttachSnapshotPalette(created)) {
    delete surface;
    return false;
  }
  surface->isPrimary = isPrimary ? 1 : 0;
  surface->width = isPrimary ? gDD.modeWidth : width;
  surface->height = isPrimary ? gDD.modeHeight : height;
  surface->depth = gDD.modeDepth;
  RectI whole(0, 0, surface->width - 1, surface->height - 1);
  surface->SetClipRect(&whole);
  // The clear runs under a lock because DirectDrawClear, when installed in the draw table, gives
  // up one lock and takes it again.
  surface->AddLock();
  ClearSurface(surface, 0);
  surface->ReleaseLock();
  *out = surface;
  return true;
}

// Maps the surface into memory and publishes its address and pitch. On failure it returns without
// setting them, so code that draws directly must check the pixels, as ShowGDISurface does.
void GFXDDSurface::Lock() {
  if (!ddSurface) return;
  // A lost surface cannot be locked until it is restored. Restore brings back the memory but not
  // the picture.
  if (ddSurface->IsLost() == plat::kDdErrSurfaceLost) ddSurface->Restore();
  plat::DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  if (plat::DdFailed(ddSurface->Lock(nullptr, &desc, plat::kDdlockWait, nullptr))) return;
  pixels = static_cast<u8*>(desc.lpSurface);
  // The pitch is the device's choice and may exceed the width in bytes, so rows must be stepped
  // with it.
  stride = desc.lPitch;
}

void GFXDDSurface::Unlock() {
  // Non-null pixels are the sign that Lock succeeded, so a failed lock is not answered with an
  // unlock.
  if (ddSurface && pixels) ddSurface->Unlock(nullptr);
  pixels = nullptr;
  stride = 0;
}

void GFXDDSurface::GetDC() {
  dc = nullptr;
  if (!ddSurface) return;
  plat::Hdc handle = nullptr;
  if (plat::DdFailed(ddSurface->GetDC(&handle)) || !handle) return;
  // Without the palette in the new context, GDI drawing in 8 bits would be matched against the
  // default colours.
  if (gCurrentGdiPalette) plat::SelectPalette(handle, gCurrentGdiPalette, false);
  dc = handle;
}

void GFXDDSurface::ReleaseDC() {
  if (ddSurface && dc) ddSurface->ReleaseDC(static_cast<plat::Hdc>(dc));
}

// Returns false in 8-bit modes, where pixels are palette indices and there are no channel masks to
// describe.
bool GFXDDSurface::GetPixelFormat(GFXPixelFormat* out) const {
  if (!ddSurface || !out || gDD.modeDepth == 8) return false;
  plat::DdPixelFormat format;
  if (plat::DdFailed(ddSurface->GetPixelFormat(&format))) return false;
  // Each mask gives its shift (trailing zero bits) and its width (the run of ones above).
  auto channel = [](u32 mask, u32* bits, u32* shift) {
    // Mask 0x07E0 stops the first loop at bit 5, and the second counts bits 5 to 10, giving shift
    // 5 and width 6. A zero mask gives 0 for both.
    u32 s = 0;
    while (s < 32 && !(mask & (1u << s))) ++s;
    u32 b = 0;
    while (s + b < 32 && (mask & (1u << (s + b)))) ++b;
    *bits = b;
    *shift = s < 32 ? s : 0;
  };
  GFXPixelFormat result = {};
  channel(format.dwRBitMask, &result.redBits, &result.redShift);
  channel(format.dwGBitMask, &result.greenBits, &result.greenShift);
  channel(format.dwBBitMask, &result.blueBits, &result.blueShift);
  *out = result;
  return true;
}

void GFXDDSurface::ApplyToDevice(i32 first, i32 count) {
  if (!ddSurface || !palette) return;
  plat::DirectDrawPalette* ddPalette = nullptr;
  if (plat::DdSucceeded(ddSurface->GetPalette(&ddPalette)) && ddPalette) {
    // Changing the entries as the blank begins keeps one frame from showing old and new colours
    // together.
    if (gDD.directDraw) gDD.directDraw->WaitForVerticalBlank(plat::kDdwaitvbBlockBegin, nullptr);
    i32 begin = 0, end = 0;
    ClampRange(first, count, &begin, &end);
    if (end > begin) {
      ddPalette->SetEntries(0, static_cast<u32>(begin), static_cast<u32>(end - begin),
                            reinterpret_cast<const plat::PaletteEntry*>(palette->entries + begin));
    }
    // GetPalette added a reference, which is given back here; the surface keeps its own.
    ddPalette->Release();
    RealizeIntoWindow(palette);
  }
}

// Common path of both palette setters. It updates the page objects first, then finds the primary,
// and either sets the device at once or records the range for Flip.
void GFXDDSurface::ChangePalette(GFXPalette* newPalette, i32 first, i32 count, bool deferred) {
  if (!newPalette) return;
  gIdentityPalette.Build(newPalette);
  if (first == 0 && count == 256) {
    GFXSurface* page = this;
    // A whole change points every page of the ring at the same palette object, so a flip does not
    // bring up a page with other colours.
    for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) page->palette = newPalette;
  } else {
    ApplyPaletteRule(newPalette, first, count);
  }
  if (!palette) return;  // a partial change before any whole palette: nothing to show
  // The page that owns the device palette: the first DirectDraw primary of the ring.
  GFXDDSurface* owner = nullptr;
  GFXSurface* page = this;
  for (i32 i = 0; i < pageCount && page; ++i, page = page->nextPage) {
    if (page->kind == KindDirectDraw && page->isPrimary) {
      owner = static_cast<GFXDDSurface*>(page);
      break;
    }
  }
  palettePage = owner;
  // Deeper modes have no device palette, so updating the page objects was all there was to do.
  if (gDD.modeDepth != 8 || !owner) return;
  if (!deferred) {
    owner->ApplyToDevice(first, count);
    owner->paletteDirty = 0;
    return;
  }
  // The change waits on the shown page, whose Flip completes it.
  i32 begin = 0, end = 0;
  ClampRange(first, count, &begin, &end);
  if (owner->paletteDirty) {
    // Two changes before one flip: the flip sets the union of both ranges, not the last alone.
    const i32 oldEnd = owner->dirtyFirst + owner->dirtyCount;
    // A pending range 10 to 20 and a new one 50 to 60 give 10 to 60, a count of 50. Entries in
    // between are sent again from the current palette, which does no harm.
    begin = std::min(begin, owner->dirtyFirst);
    end = std::max(end, oldEnd);
  }
  owner->paletteDirty = 1;
  owner->dirtyFirst = begin;
  owner->dirtyCount = end - begin;
  owner->palettePage = owner;
}

// The last argument is unnamed because this back-end does not use it.
void GFXDDSurface::SetPalette(GFXPalette* newPalette, i32 first, i32 count, u8) {
  ChangePalette(newPalette, first, count, false);
}

void GFXDDSurface::SetPaletteDeferred(GFXPalette* newPalette, i32 first, i32 count, u8) {
  ChangePalette(newPalette, first, count, true);
}

// To be called on the shown page. A pending palette goes out first, then the cursor is moved to
// the page about to appear, and the flip comes last so that it shows both.
void GFXDDSurface::Flip() {
  GFXSurface* drawing = nextPage;
  if (paletteDirty) {
    GFXDDSurface* owner = palettePage ? palettePage : this;
    owner->ApplyToDevice(dirtyFirst, dirtyCount);
    paletteDirty = 0;
  }
  const bool cursor = drawing && drawing->TestFlags(CursorOverlay);
  if (cursor) {
    CursorOverlay::Restore(this);
    CursorOverlay::Draw(drawing);
  }
  if (!ddSurface) return;
  if (ddSurface->IsLost() == plat::kDdErrSurfaceLost) ddSurface->Restore();
  // DirectDraw exchanges the memory behind the surfaces while the surface objects keep their
  // roles, so this page is still the shown one afterwards and no pointer in the ring has to
  // change.
  ddSurface->Flip(nullptr, plat::kDdflipWait);
}

// Flips, then copies the picture now shown into the next drawing page. After the flip that page
// holds an older frame, and code that redraws only what changed would otherwise paint over stale
// pixels.
void GFXDDSurface::Present() {
  Flip();
  GFXSurface* drawing = nextPage;
  if (copyBackCount == 0 || !TestFlags(CopyBackAfterFlip) || !drawing || drawing == this) return;
  if (drawing->TestFlags(CursorOverlay)) CursorOverlay::Restore(this);
  // Each copy uses up one count; at 0, Present is a plain Flip.
  --copyBackCount;
  drawing->AddLock();
  const RectI whole(0, 0, width - 1, height - 1);
  const Point2I origin(0, 0);
  drawing->Blit(this, &whole, &origin);
  drawing->ReleaseLock();
}

// Brings part of the drawing page to the shown page by copying instead of flipping. A null
// rectangle means the whole page.
void GFXDDSurface::Update(const RectI* rect) {
  GFXSurface* drawing = nextPage;
  if (!drawing || drawing == this) return;
  const bool cursor = drawing->TestFlags(CursorOverlay) != 0;
  if (cursor) CursorOverlay::Draw(drawing);
  const RectI whole(0, 0, width - 1, height - 1);
  const RectI& area = rect ? *rect : whole;
  const Point2I at(area.Left(), area.Top());
  Blit(drawing, &area, &at);
  if (cursor) CursorOverlay::Restore(drawing);
}

void GFXDDSurface::Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) {
  if (!source || !sourceRect || !destination) return;
  if (source->kind == KindDirectDraw && ddSurface) {
    auto* from = static_cast<GFXDDSurface*>(source);
    // BltFast takes unsigned coordinates and does no clipping, so a negative destination goes to
    // the software path.
    if (from->ddSurface && destination->x >= 0 && destination->y >= 0) {
      // The right and bottom edges become exclusive for DirectDraw: columns 10 to 19 are passed as
      // 10 to 20.
      const plat::Rect r{sourceRect->Left(), sourceRect->Top(), sourceRect->Right() + 1,
                         sourceRect->Bottom() + 1};
      if (plat::DdSucceeded(ddSurface->BltFast(static_cast<u32>(destination->x),
                                               static_cast<u32>(destination->y), from->ddSurface,
                                               &r, plat::kDdbltfastNoColorKey))) {
        return;
      }
    }
  }
  BlitThroughBitmapAlias(source, sourceRect, destination);
}

void GFXDDSurface::ShowGDISurface(GFXDDSurface* page0) {
  if (!page0 || !page0->ddSurface || !gDD.directDraw) return;
  GFXSurface* drawing = page0->nextPage;
  // One turn of the ring brings any buffer to the front.
  for (i32 turn = 0; turn <= page0->pageCount; ++turn) {
    plat::DirectDrawSurface* gdi = nullptr;
    if (plat::DdFailed(gDD.directDraw->GetGDISurface(&gdi)) || !gdi) return;
    const bool shown = gdi == page0->ddSurface;
    // GetGDISurface added a reference, and the pointer was needed only for the comparison.
    gdi->Release();
    if (shown || drawing == page0) return;
    page0->AddLock();
    drawing->AddLock();
    if (page0->GetPixels() && drawing->GetPixels()) {
      // The smaller of the two strides keeps each row copy inside both buffers.
      const i32 rowBytes = std::min(page0->GetStride(), drawing->GetStride());
      for (i32 y = 0; y < page0->GetHeight(); ++y) {
        std::memcpy(drawing->GetPixels() + static_cast<std::ptrdiff_t>(y) * drawing->GetStride(),
                    page0->GetPixels() + static_cast<std::ptrdiff_t>(y) * page0->GetStride(),
                    static_cast<size_t>(rowBytes));
      }
    }
    // Both locks must be gone before the flip, since DirectDraw does not flip a locked surface.
    drawing->ReleaseLock();
    page0->ReleaseLock();
    page0->Flip();
  }
}

void DirectDrawClear(GFXSurface* surface, u32 colour) {
  if (!surface) return;
  bool filled = false;
  if (surface->GetKind() == GFXSurface::KindDirectDraw) {
    auto* dd = static_cast<GFXDDSurface*>(surface);
    if (dd->ddSurface) {
      plat::DdBltFx fx;
      fx.dwSize = sizeof(fx);
      // The value is written as a raw pixel in the surface's own format: a palette index in 8-bit
      // modes.
      fx.dwFillColor = colour;
      // The device cannot fill memory the program holds locked.
      surface->ReleaseLock();
      filled = plat::DdSucceeded(dd->ddSurface->Blt(nullptr, nullptr, nullptr,
                                                    plat::kDdbltColorFill | plat::kDdbltWait, &fx));
      // The caller gets its lock back whether or not the fill worked, and the software clear below
      // then uses the newly mapped address.
      surface->AddLock();
    }
  }
  if (!filled) SoftClear(surface, colour);
}
