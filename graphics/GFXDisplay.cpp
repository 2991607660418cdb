/*
 * Owns the display surfaces and moves the program between a window and three full-screen
 * back-ends: DirectDraw, Glide and Direct3D. SetDisplayWindow and SetDisplayMode record the
 * settings, and SwitchDisplay builds from them, so they come first. The windowed surface stays in
 * place during a switch and is the go-between: each new display takes palette and flags from it,
 * and each teardown hands them back. If a build fails, the previous display is built again. All
 * state sits in gDisplay.
 */
#include "graphics/GFXDisplay.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXDDSurface.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/d3d/D3DSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/kernel/System.h"

// The object lives on the heap behind this reference, so no destructor runs for it at program
// exit.
GFXDisplay& gDisplay = *new GFXDisplay;

namespace {

// The standard 16-bit layout a windowed surface is built with.
constexpr GFXPixelFormat kFormat565 = {5, 11, 6, 5, 5, 0, 0, 0};
// The palette index the haze of every full-screen change is set to.
constexpr u32 kHazeColorIndex = 87;

// Gives drawing code the surface for the current mode. Only DirectDraw uses the page number; the
// other modes have one surface to offer.
GFXSurface* LookupDisplaySurface(i32 page) {
  switch (gDisplay.GetMode()) {
    case kDisplayWindowed:
      return gDisplay.GetWindowedSurface();
    case kDisplayDirectDraw: {
      // Page 0 is the first page after the shown one.
      GFXSurface* shown = gDisplay.GetDDPage(0);
      GFXSurface* surface = shown ? shown->GetNextPage() : nullptr;
      // The ring wraps: with two pages, page 0 is the back buffer and page 1 is the shown page
      // again.
      for (i32 i = 0; i < page && surface; ++i) surface = surface->GetNextPage();
      return surface;
    }
    case kDisplayGlide:
      return gDisplay.GetGlideSurface();
    case kDisplayDirect3D:
      return gDisplay.GetD3DPage(1);
    default:
      return nullptr;
  }
}

// Every entry point that sets or switches the display calls this, so the lookup is in place
// whichever comes first; repeating it changes nothing.
void InstallLookup() { SetDisplaySurfaceLookup(LookupDisplaySurface); }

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

// A memory buffer gives its palette and flags back to the windowed display's buffer.
void GiveBack(GFXSurface* windowedBuffer, const GFXSurface* buffer) {
  if (!windowedBuffer) return;
  // A buffer without a palette leaves the windowed buffer's own palette in place.
  if (buffer->GetPaletteObject()) windowedBuffer->SetWholePalette(buffer->GetPaletteObject(), 1);
  windowedBuffer->SetFlags(buffer->GetFlags() & ~GFXSurface::WriteOnlyMemory);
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

}  // namespace

GFXDisplay::GFXDisplay() = default;
GFXDisplay::~GFXDisplay() = default;

GFXSurface* GFXDisplay::GetDDPage(i32 index) const {
  return index >= 0 && index < kMaxPages ? ddPages_[index].get() : nullptr;
}

// Destroys the DirectDraw chain's pages. The ring is undone first, so that no page looks at a
// page already gone while it is destroyed.
void GFXDisplay::DestroyDirectDrawPages() {
  for (i32 i = 0; i < ddPagesBuilt_; ++i) {
    if (!ddPages_[i]) continue;
    ddPages_[i]->SetNextPage(ddPages_[i].get());
    // With a count of 1, a walk around the ring stops at the page itself.
    ddPages_[i]->pageCount = 1;
  }
  for (std::unique_ptr<GFXSurface>& page : ddPages_) page.reset();
  ddPagesBuilt_ = 0;
}

// The chain, its buffer, the mode and the connection, all given back.
void GFXDisplay::CloseDirectDraw() {
  // The order matters: surfaces go while their DirectDraw object still exists, and the mode is
  // restored before the release, because RestoreDirectDrawMode does nothing once the object is
  // gone.
  ddBuffer_.reset();
  DestroyDirectDrawPages();
  RestoreDirectDrawMode();
  ReleaseDirectDraw();
}

// Creates the surface that the full-screen builds later copy from and, when asked for, a memory
// buffer of the same size and depth.
bool GFXDisplay::BuildWindowed() {
  GFXCDSSurface* surface = nullptr;
  const bool built = GFXCDSSurface::Create(&surface, true, width_, height_, surfaceWindow_, nullptr,
                                           depth_, &kFormat565);
  windowedSurface_.reset(surface);
  if (!built) return false;
  if (useMemoryBuffers_) {
    windowedBuffer_.reset(GFXMemSurface::Create(width_, height_, depth_));
    if (!windowedBuffer_) return false;  // the windowed surface stays
  }
  return true;
}

// For failures after the chain exists. Earlier failures in BuildDirectDraw undo only the steps
// already taken.
bool GFXDisplay::FailDirectDraw() {
  CloseDirectDraw();
  return false;
}

// Needs windowedSurface_, which SwitchDisplay makes sure of. The steps run connection, mode,
// chain, buffer, and then the picture.
bool GFXDisplay::BuildDirectDraw() {
  if (!InitDirectDraw(displayWindow_)) {
    // InitDirectDraw can fail after it created the object, so the release is needed here too.
    ReleaseDirectDraw();
    return false;
  }
  if (!SetDirectDrawMode(width_, height_, depth_)) {
    ReleaseDirectDraw();
    return false;
  }
  // Keeps the count within the chain array and at least 1, since CreateFlipChain refuses an empty
  // chain.
  const i32 pages = std::clamp(pageCount_, 1, kMaxPages);
  GFXDDSurface* chain[kMaxPages] = {};
  if (!GFXDDSurface::CreateFlipChain(chain, pages)) {
    RestoreDirectDrawMode();
    ReleaseDirectDraw();
    return false;
  }
  // The page objects now belong to ddPages_, so CloseDirectDraw can free them on a later failure.
  for (i32 i = 0; i < pages; ++i) ddPages_[i].reset(chain[i]);
  ddPagesBuilt_ = pages;

  if (useMemoryBuffers_) {
    GFXDDSurface* buffer = nullptr;
    if (GFXDDSurface::Create(&buffer, false, width_, height_)) {
      ddBuffer_.reset(buffer);
    } else {
      // When no DirectDraw surface can be had for the buffer, an 8-bit one in ordinary memory
      // takes its place.
      ddBuffer_.reset(GFXMemSurface::Create(width_, height_, 8));
    }
    if (!ddBuffer_) return FailDirectDraw();
    if (windowedBuffer_) {
      if (windowedBuffer_->GetPaletteObject()) {
        Carry(ddBuffer_.get(), windowedBuffer_.get(), true);
      } else {
        // Without a palette to pass on, only the span region and the flags move over, so the
        // buffer is not given a null palette.
        ddBuffer_->SetSpanRegion(windowedBuffer_->GetSpanRegion());
        ddBuffer_->AddFlags(windowedBuffer_->GetFlags());
      }
      CopyImage(ddBuffer_.get(), windowedBuffer_.get());
    }
  }

  GFXSurface* shown = ddPages_[0].get();
  GFXSurface* page = shown;
  for (i32 i = 0; i < shown->GetPageCount() && page; ++i, page = page->GetNextPage()) {
    page->SetWholePalette(windowedSurface_->GetPaletteObject(), 1);
    page->SetSpanRegion(windowedSurface_->GetSpanRegion());
  }
  GFXSurface* drawing = shown->GetNextPage();
  // The window's picture goes to the page after the shown one, and the Present below makes it the
  // first full-screen image.
  CopyImage(drawing, windowedSurface_.get());
  drawing->AddFlags(windowedSurface_->GetFlags());
  shown->SetCopyBack(true);
  shown->Present();
  // Set last, so a build that fails on the way leaves the mode untouched.
  mode_ = kDisplayDirectDraw;
  return true;
}

// Palettes and flags have to be read from the pages and the buffer before CloseDirectDraw destroys
// them.
void GFXDisplay::TearDownDirectDraw() {
  Carry(windowedSurface_.get(), ddPages_[0]->GetNextPage(), false);
  if (ddBuffer_) GiveBack(windowedBuffer_.get(), ddBuffer_.get());
  CloseDirectDraw();
}

bool GFXDisplay::BuildGlide() {
  // A surface that already exists is used again. Without an installed back-end or its create
  // function the build fails.
  if (!glideSurface_) {
    glideSurface_.reset(glide_ && glide_->create ? glide_->create(width_, height_) : nullptr);
    if (!glideSurface_) return false;
  }
  if (useMemoryBuffers_) {
    glideBuffer_.reset(GFXMemSurface::Create(width_, height_, 8));
    if (!glideBuffer_) {
      // Dropped again so that the next attempt starts from nothing.
      glideSurface_.reset();
      return false;
    }
    if (windowedBuffer_ && windowedBuffer_->GetPaletteObject()) {
      Carry(glideBuffer_.get(), windowedBuffer_.get(), true);
      CopyImage(glideBuffer_.get(), windowedBuffer_.get());
    }
  }
  // Until the window has a palette there is no picture worth carrying over, so neither copy nor
  // flip takes place.
  if (windowedSurface_->GetPaletteObject()) {
    Carry(glideSurface_.get(), windowedSurface_.get(), true);
    if (GFXPalette* p = glideSurface_->GetPaletteObject()) p->SetHazeColor(kHazeColorIndex);
    CopyImage(glideSurface_.get(), windowedSurface_.get());
    glideSurface_->Flip();
  }
  mode_ = kDisplayGlide;
  return true;
}

// Brings the last Glide frame back into the 8-bit window.
void GFXDisplay::CopyGlideFrameToWindow() {
  // Ended in the Glide mode after the world let its surfaces go: nothing left to carry over.
  if (!glideSurface_) return;
  GFXPalette* palette = glideSurface_->GetPaletteObject();
  if (!palette || !glide_ || !glide_->readBackBuffer) return;
  GFXBitmap* bitmap = GFXBitmap::Create(width_, height_, 8);
  // Holds the frame as packed 16-bit pixels, so a row of 640 pixels takes 1280 bytes, which is the
  // pitch passed to readBackBuffer.
  std::unique_ptr<u16[]> frame(new (std::nothrow)
                                   u16[static_cast<size_t>(width_) * static_cast<size_t>(height_)]);
  if (!bitmap || !frame) {
    GFXBitmap::Delete(bitmap, true);
    return;
  }
  // Lent to the bitmap because ConvertFrame565 matches colours against it; it must be taken back
  // before the bitmap is deleted.
  bitmap->palette = palette;
  if (glide_->readBackBuffer(glideSurface_.get(), frame.get(), width_ * 2)) {
    ConvertFrame565(frame.get(), width_, bitmap);
    windowedSurface_->AddLock();
    const RectI whole(0, 0, width_ - 1, height_ - 1);
    const Point2I origin(0, 0);
    DrawBitmapRectOnSurface(windowedSurface_.get(), bitmap, &whole, &origin, 0);
    windowedSurface_->ReleaseLock();
  }
  bitmap->palette = nullptr;  // the palette is the display's, not the bitmap's
  GFXBitmap::Delete(bitmap, true);
}

// The frame and the palette are read from the Glide surface first, and only then is it destroyed.
void GFXDisplay::TearDownGlide() {
  if (windowedSurface_) {
    Carry(windowedSurface_.get(), glideSurface_.get(), false);
    if (GFXPalette* p = windowedSurface_->GetPaletteObject()) p->SetHazeColor(kHazeColorIndex);
    CopyGlideFrameToWindow();
  }
  if (glideBuffer_) {
    GiveBack(windowedBuffer_.get(), glideBuffer_.get());
    glideBuffer_.reset();
  }
  glideSurface_.reset();
}

// Page 0 is the one presented and page 1 the one drawn to; any other index gives null.
GFXSurface* GFXDisplay::GetD3DPage(i32 index) const {
  return index >= 0 && index < 2 ? d3dPages_[index] : nullptr;
}

// Unlike the other full-screen builds, this one takes no picture from the window: the drawing page
// gets the palette and flags and is cleared to 0.
bool GFXDisplay::BuildDirect3D() {
  if (!d3dPages_[0]) {
    if (!InitDirect3D(displayWindow_)) {
      ReleaseDirect3D();
      return false;
    }
  }
  // The Direct3D display runs in 16 bits whatever depth_ says.
  if (!SetD3DDisplayMode(width_, height_, 16)) {
    ReleaseDirect3D();
    return false;
  }
  if (!CreateD3DSurfaces(d3dPages_, 2)) {
    RestoreD3DDisplayMode();
    ReleaseDirect3D();
    return false;
  }
  GFXSurface* drawing = d3dPages_[1];
  drawing->SetWholePalette(windowedSurface_->GetPaletteObject(), 1);
  ClearSurface(drawing, 0);
  drawing->AddFlags(windowedSurface_->GetFlags());
  d3dPages_[0]->Present();
  mode_ = kDisplayDirect3D;
  return true;
}

// These pages are plain pointers, so they are deleted by hand. Setting them to null makes a second
// call harmless.
void GFXDisplay::DestroyDirect3DPages() {
  for (GFXD3DSurface*& page : d3dPages_) {
    delete page;
    page = nullptr;
  }
}

void GFXDisplay::TearDownDirect3D() {
  // Must come before the pages are destroyed, since it reads the palette and flags from the
  // drawing page.
  if (windowedSurface_ && d3dPages_[1]) Carry(windowedSurface_.get(), d3dPages_[1], false);
  RestoreD3DDisplayMode();
  DestroyDirect3DPages();
  ReleaseDirect3D();
}

// Each full-screen builder sets mode_ itself on success. The windowed case only sets the mode,
// because its surface already exists by then.
bool GFXDisplay::Build(i32 code) {
  switch (code) {
    case kDisplayDirectDraw:
      return BuildDirectDraw();
    case kDisplayWindowed:
      mode_ = kDisplayWindowed;
      return true;
    case kDisplayGlide:
      return BuildGlide();
    case kDisplayDirect3D:
      return BuildDirect3D();
    default:
      return false;  // unknown codes have no back-end
  }
}

// Closes one display but leaves mode_ alone; the Build that follows sets it.
void GFXDisplay::TearDown(i32 code) {
  switch (code) {
    case kDisplayDirectDraw:
      TearDownDirectDraw();
      break;
    case kDisplayGlide:
      TearDownGlide();
      break;
    case kDisplayDirect3D:
      TearDownDirect3D();
      break;
    default:
      break;  // the windowed display stays
  }
}

void GFXDisplay::ReleaseAll() {
  // Looks at what exists as well as at the mode, so DirectDraw pieces left behind under another
  // mode are released too.
  if (mode_ == kDisplayDirectDraw || ddPagesBuilt_ > 0 || ddBuffer_) {
    ddBuffer_.reset();
    // Read now, because DestroyDirectDrawPages resets the count to 0.
    const bool chain = ddPagesBuilt_ > 0;
    DestroyDirectDrawPages();
    if (chain) RestoreDirectDrawMode();
    ReleaseDirectDraw();
  }
  if (mode_ == kDisplayDirect3D || d3dPages_[0]) {
    DestroyDirect3DPages();
    RestoreD3DDisplayMode();
    ReleaseDirect3D();
  }
  windowedSurface_.reset();
  windowedBuffer_.reset();
}

// Only stores the settings; they take effect the next time a display is built.
void SetDisplayWindow(SurfaceWindow displayWindow, SurfaceWindow surfaceWindow, i32 backBuffers,
                      bool useMemoryBuffers) {
  InstallLookup();
  GFXDisplay& d = gDisplay;
  d.displayWindow_ = displayWindow;
  // Without a separate surface window, the display window serves for both.
  d.surfaceWindow_ = surfaceWindow ? surfaceWindow : displayWindow;
  // Back buffers plus the shown page: 0 gives 1 page, 2 gives 3, and anything above 3 gives 4.
  d.pageCount_ = std::clamp(backBuffers, 0, 3) + 1;
  d.useMemoryBuffers_ = useMemoryBuffers;
}

// Builds the windowed surface if there is none, tears the current display down and builds the
// requested one. Going from DirectDraw to Glide, the palette passes from the drawing page to the
// window and from there to the Glide surface.
bool SwitchDisplay(i32 code, i32 /*flag: read by no display*/) {
  InstallLookup();
  GFXDisplay& d = gDisplay;
  if (d.mode_ == kDisplayNone && code == kDisplayNone) return true;
  if (code == kDisplayNone) {
    d.ReleaseAll();
    d.mode_ = kDisplayNone;
    return true;
  }
  if (!d.windowedSurface_) {
    if (!d.BuildWindowed()) return false;
    d.mode_ = kDisplayWindowed;
  }
  // Asking for the window right after it was first built ends here.
  if (code == d.mode_) return true;
  const i32 previous = d.mode_;
  d.TearDown(previous);
  if (d.Build(code)) return true;
  // True here means that the previous display is back, not that the requested one was reached; a
  // caller that needs to know must read the mode.
  if (d.Build(previous)) return true;
  // Neither display could be built: what remains is the windowed surface, so the state says
  // so, and no teardown ever runs on the surfaces that are gone.
  plat::DebugPrintf("SwitchDisplay: display %d and display %d both failed; back to the window\n",
                    code, previous);
  d.mode_ = kDisplayWindowed;
  return false;
}

// Records the new size and, if a display is open, rebuilds everything at that size with the
// palettes kept.
bool SetDisplayMode(i32 width, i32 height, i32 depth) {
  InstallLookup();
  GFXDisplay& d = gDisplay;
  d.width_ = width;
  d.height_ = height;
  d.depth_ = depth;
  if (d.mode_ == kDisplayNone) return true;
  const i32 code = d.mode_;
  GFXPalette* keep = nullptr;
  GFXPalette* keepBuffer = nullptr;
  if (code == kDisplayDirectDraw) {
    // The palette pointers are taken before the surfaces go. In DirectDraw mode the drawing page
    // has the current one; in the other modes the windowed surface is asked.
    keep = d.ddPages_[0] ? d.ddPages_[0]->GetNextPage()->GetPaletteObject() : nullptr;
    keepBuffer = d.ddBuffer_ ? d.ddBuffer_->GetPaletteObject() : nullptr;
  } else {
    keep = d.windowedSurface_ ? d.windowedSurface_->GetPaletteObject() : nullptr;
    keepBuffer = d.windowedBuffer_ ? d.windowedBuffer_->GetPaletteObject() : nullptr;
  }
  // Everything goes and is built anew at the new size; the DirectDraw connection too.
  if (code == kDisplayDirectDraw) d.CloseDirectDraw();
  if (code == kDisplayGlide) {
    d.glideBuffer_.reset();
    d.glideSurface_.reset();
  }
  if (code == kDisplayDirect3D) {
    d.DestroyDirect3DPages();
    RestoreD3DDisplayMode();
    ReleaseDirect3D();
  }
  d.windowedSurface_.reset();
  d.windowedBuffer_.reset();
  // Makes SwitchDisplay start from nothing: it builds a new windowed surface and runs no teardown
  // on the surfaces just released.
  d.mode_ = kDisplayNone;
  if (!SwitchDisplay(code, 0)) {
    if (d.ddPages_[0]) {
      RestoreDirectDrawMode();
      if (code == kDisplayDirectDraw) ReleaseDirectDraw();
    }
    return false;
  }
  // Tests the mode reached, not the one asked for. If DirectDraw failed and the window took over,
  // the palettes go to the windowed surfaces.
  if (d.mode_ == kDisplayDirectDraw) {
    if (keep && d.ddPages_[0]) d.ddPages_[0]->GetNextPage()->SetWholePalette(keep, 1);
    if (keepBuffer && d.ddBuffer_) d.ddBuffer_->SetWholePalette(keepBuffer, 1);
  } else {
    if (keep && d.windowedSurface_) d.windowedSurface_->SetWholePalette(keep, 1);
    if (keepBuffer && d.windowedBuffer_) d.windowedBuffer_->SetWholePalette(keepBuffer, 1);
  }
  return true;
}

// Returns the Glide kind bit when a back-end is installed and its probe succeeds, otherwise 0.
u32 GetHardwareDisplayKinds() {
  const GlideDisplayBackEnd* glide = gDisplay.glide_;
  return glide && glide->probe && glide->probe() ? GFXSurface::KindGlide : 0u;
}

// Has to run before the first DirectDraw surface is made, as its constructor reports a missing
// table.
void InstallSoftwareDrawTables() {
  // Static because GFXDDSurface keeps only the pointer. It is the software table with the clear
  // exchanged for the device fill.
  static GFXDrawTable directDrawTable;
  const GFXDrawTable* software = GetSoftwareDrawTable();
  directDrawTable = *software;
  directDrawTable.Clear = DirectDrawClear;
  GFXMemSurface::SetDrawTable(software);
  GFXCDSSurface::SetDrawTable(software);
  GFXDDSurface::SetDrawTable(&directDrawTable);
  GFXD3DSurface::SetDrawTable(GetD3DDrawTable());
}

// Only the pointer is stored, so the back-end must stay alive while it is installed. The previous
// one is returned for putting back.
const GlideDisplayBackEnd* SetGlideDisplayBackEnd(const GlideDisplayBackEnd* backEnd) {
  const GlideDisplayBackEnd* previous = gDisplay.glide_;
  gDisplay.glide_ = backEnd;
  return previous;
}

// Leaves mode_ as it is. A later TearDownGlide copes with the missing surface, since Carry and
// CopyGlideFrameToWindow both return on null.
void ReleaseGlideSurface() {
  gDisplay.glideBuffer_.reset();
  gDisplay.glideSurface_.reset();
}

// Turns 5-6-5 pixels into indices of the bitmap's palette. Each colour needs a search, so results
// are cached by the 16-bit value.
void ConvertFrame565(const u16* pixels, i32 rowPixels, GFXBitmap* bitmap) {
  if (!pixels || !bitmap || !bitmap->bits || !bitmap->palette || bitmap->depth != 8) return;
  const GFXPalette* palette = bitmap->palette;
  // 0 marks a value not looked up yet, so values that match index 0 are searched each time.
  std::unique_ptr<u8[]> cache(new (std::nothrow) u8[65536]());
  if (!cache) return;
  // A negative height is taken by its size, so such a bitmap still gets all its rows.
  const i32 height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  for (i32 y = 0; y < height; ++y) {
    // The source row is counted in pixels, while the bitmap's stride is in bytes.
    const u16* from = pixels + static_cast<std::ptrdiff_t>(y) * rowPixels;
    u8* to = bitmap->bits + static_cast<std::ptrdiff_t>(y) * bitmap->stride;
    for (i32 x = 0; x < bitmap->width; ++x) {
      const u16 c = from[x];
      u8 index = cache[c];
      if (index == 0) {
        // Widens the channels to 8 bits, with red in the low byte: 0xFFE0 gives red 248, green 252
        // and blue 0, passed on as 0x00FCF8.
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
