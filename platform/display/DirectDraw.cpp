/*
 * Keeps 2D surfaces, palettes and display modes in plain memory and hands finished frames to the
 * host. A display object takes the exclusive level, sets a mode and creates a primary with back
 * buffers; the program draws through Lock, GetDC or Blt. Writes to the front only set a flag that
 * PresentPendingFront turns into a frame, while Flip and SetDisplayMode present at once. Objects
 * are reference counted, and the exclusive owner, the presenting flag and the list of surfaces are
 * shared by the whole module. The calls must come in the order cooperative level, mode, primary
 * surface.
 */
#include "platform/display/DirectDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/Direct3DInternal.h"
#include "platform/display/DisplayDriver.h"
#include "platform/display/Exclusive.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/System.h"

namespace plat {

namespace display {
namespace {
// The settings and counters are plain globals without locking, shared by the objects below.
DriverConfig gConfig;
DriverStats gStats;
// Constructors raise these three counts and destructors lower them, so each is the number of
// objects not yet deleted, including those whose display has gone.
int gLiveDirectDraws = 0;
int gLiveSurfaces = 0;
int gLivePalettes = 0;
}  // namespace

DriverConfig& Driver() { return gConfig; }
// Puts back the settings and the statistics only. The live counts stay, because they follow
// objects that may still exist.
void ResetDriver() {
  gConfig = DriverConfig{};
  gStats = DriverStats{};
}
DriverStats& Stats() { return gStats; }
int LiveDirectDrawCount() { return gLiveDirectDraws; }
int LiveSurfaceCount() { return gLiveSurfaces; }
int LivePaletteCount() { return gLivePalettes; }
}  // namespace display

namespace {

using display::gConfig;
using display::gStats;

// True when the configuration asks for this failure. Callers test it before they change an object,
// so a forced failure leaves surfaces, palettes and modes as they were.
bool Failing(uint32_t failure) { return (gConfig.failures & failure) != 0; }

class DirectDrawImpl;
class SurfaceImpl;

// The display that holds the exclusive level, and whether the host is showing its frames.
DirectDrawImpl* gExclusiveOwner = nullptr;
// True between BeginExclusive and EndExclusive. SetDisplayMode and EndMode change it together with
// those calls, which keeps the calls paired.
bool gPresenting = false;
std::vector<SurfaceImpl*> gAllSurfaces;

// Packs an entry as 0x00RRGGBB, the form used for DC views and presented frames: red 0x12, green
// 0x34 and blue 0x56 give 0x123456.
uint32_t EntryToRgb(const PaletteEntry& e) {
  return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) |
         e.peBlue;
}

// Holds for whole-byte depths only, which are the ones created here: 8, 16 and 32 bits give 1, 2
// and 4.
int BytesPerPixel(int bpp) { return bpp / 8; }

// A 256-entry palette that several surfaces can share. The creator holds the first reference and
// each surface it is attached to holds another, so it outlives the program's own Release while
// attached.
class PaletteImpl final : public DirectDrawPalette {
 public:
  explicit PaletteImpl(const PaletteEntry* initial) {
    // Copies the full table, so the caller's array must have 256 entries even if the program uses
    // fewer.
    std::memcpy(entries, initial, sizeof(entries));
    ++display::gLivePalettes;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override;
  HResult GetEntries(uint32_t flags, uint32_t base, uint32_t count, PaletteEntry* out) override {
    (void)flags;
    // Testing base first keeps 256 - base from wrapping, and comparing count with the remainder
    // avoids an overflowing base + count. With base 250 at most 6 entries pass.
    if (!out || base >= 256 || count > 256 - base) return kDdErrInvalidParams;
    std::memcpy(out, entries + base, count * sizeof(PaletteEntry));
    return kDdOk;
  }
  HResult SetEntries(uint32_t flags, uint32_t base, uint32_t count,
                     const PaletteEntry* in) override;

  void Colors(uint32_t* out) const {
    for (int i = 0; i < 256; ++i) out[i] = EntryToRgb(entries[i]);
  }

  PaletteEntry entries[256];
  // Raised by SetEntries. A DC view remembers the number it last loaded and so notices changed
  // colours without comparing 256 entries.
  uint32_t version = 1;

 private:
  // Private, so that a palette ends through Release and not through a stray delete or a local
  // variable.
  ~PaletteImpl() override { --display::gLivePalettes; }
  uint32_t refs = 1;
};

// A DC over a surface's memory: the GDI draws straight into the pixels.
class SurfaceDcTarget : public gdi::DcTarget {
 public:
  explicit SurfaceDcTarget(SurfaceImpl* surface) : surface_(surface) {}
  Surface* Resolve(Point* origin, const Region** visible) override;
  // Cuts the link to the surface; from then on Resolve returns null, even if something still holds
  // the target.
  void Forget() { surface_ = nullptr; }

 private:
  SurfaceImpl* surface_;
  Surface view_;
  // The address the view was last attached to. A difference from the surface's current bits is how
  // Resolve notices a flip.
  uint8_t* viewBits_ = nullptr;
  const PaletteImpl* viewPalette_ = nullptr;
  uint32_t viewPaletteVersion_ = 0;
  Region all_;
};

// One block of pixels with its description. A surface may stand alone, head a flip chain, or be a
// back buffer in one; Flip moves memory between the surfaces of a chain while the objects, their
// caps and their places stay fixed.
class SurfaceImpl final : public DirectDrawSurface {
 public:
  SurfaceImpl(DirectDrawImpl* owner, uint32_t caps, int width, int height, int bpp, bool rgb565);

  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override;
  HResult Lock(const Rect* rect, DdSurfaceDesc* desc, uint32_t flags, Handle event) override;
  HResult Unlock(void* rect) override;
  HResult IsLost() override { return lost ? kDdErrSurfaceLost : kDdOk; }
  HResult Restore() override;
  HResult GetSurfaceDesc(DdSurfaceDesc* desc) override;
  HResult GetPixelFormat(DdPixelFormat* format) override;
  HResult GetCaps(DdsCaps* out) override {
    if (!out) return kDdErrInvalidParams;
    out->dwCaps = caps;
    return kDdOk;
  }
  HResult GetDC(Hdc* dc) override;
  HResult ReleaseDC(Hdc dc) override;
  HResult Flip(DirectDrawSurface* target, uint32_t flags) override;
  HResult Blt(const Rect* destRect, DirectDrawSurface* source, const Rect* sourceRect,
              uint32_t flags, DdBltFx* fx) override;
  HResult BltFast(uint32_t x, uint32_t y, DirectDrawSurface* source, const Rect* sourceRect,
                  uint32_t trans) override;
  HResult GetAttachedSurface(DdsCaps* caps, DirectDrawSurface** out) override;
  HResult EnumAttachedSurfaces(void* context, DdEnumSurfacesCallback callback) override;
  HResult GetPalette(DirectDrawPalette** out) override;
  HResult SetPalette(DirectDrawPalette* palette) override;
  HResult QueryInterface(const Guid& iid, void** out) override {
    return display::QuerySurfaceInterface(this, iid, out);
  }
  // Only a source key is accepted, and only its low value is kept. A null key switches keying off;
  // the values reach the 3D side through DescribeSurface.
  HResult SetColorKey(uint32_t flags, DdColorKey* key) override {
    if (!(flags & kDdckeySrcBlt)) return kDdErrUnsupported;
    keyed = key != nullptr;
    colourKey = key ? key->low : 0;
    return kDdOk;
  }

  uint8_t* Bits() { return memory.data(); }
  // The head of a chain points to itself. A surface outside a chain, including a primary made
  // without flipping, has a null chainPrimary and so answers false.
  bool IsChainPrimary() const { return chainPrimary == this; }
  // Decided by the caps, which do not move in a flip, so the same object stays the front whatever
  // memory it holds.
  bool IsFront() const { return (caps & kDdscapsPrimarySurface) != 0; }
  // The palette the surface's indices mean: its own, else its chain's.
  const PaletteImpl* EffectivePalette() const {
    if (palette) return palette;
    return chainPrimary ? chainPrimary->palette : nullptr;
  }
  bool ChainBusy() const;
  void Destroy();
  void ShowIfFront();
  void FillDesc(DdSurfaceDesc* desc) const;
  void FillPixelFormat(DdPixelFormat* format) const;
  // Right and bottom are exclusive, and empty or inverted rectangles are refused. On a 640 by 480
  // surface {0, 0, 640, 480} passes and {640, 0, 640, 480} does not. The loops and divisions in
  // Blt rely on this.
  bool RectInside(const Rect& r) const {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
           r.left < r.right && r.top < r.bottom;
  }

  // Not counted as a reference. It becomes null when the display is released first, so it must be
  // tested before use.
  DirectDrawImpl* owner;
  // Starts at 1 for the creator, but back buffers are set to 0 after construction, as their chain
  // keeps them alive.
  uint32_t refs = 1;
  uint32_t caps;
  int width;
  int height;
  int bpp;
  bool rgb565;
  int pitch;
  std::vector<uint8_t> memory;
  int bufferId = 0;  // which memory this is: 0 is the memory the front buffer started with
  // The head of the chain, itself for the head, or null. Destroy clears it in the back buffers
  // before the head is deleted.
  SurfaceImpl* chainPrimary = nullptr;
  std::vector<SurfaceImpl*> backBuffers;  // on the chain's primary
  // Holds a counted reference, given back by SetPalette or the destructor.
  PaletteImpl* palette = nullptr;
  bool lost = false;
  bool locked = false;
  // The open DCs with their targets. The DC owns its target, so the raw pointer is good only until
  // that DC is destroyed; a non-empty list also blocks Flip.
  std::vector<std::pair<Hdc, SurfaceDcTarget*>> dcs;
  bool customFormat = false;  // a texture in the format it was asked for
  // Has meaning only while customFormat is true; otherwise the format is worked out from bpp and
  // rgb565.
  DdPixelFormat format;
  uint32_t chargedBytes = 0;  // texture memory taken by a video-memory texture
  bool keyed = false;
  uint32_t colourKey = 0;

 private:
  ~SurfaceImpl() override;
};

// The display object: it owns the mode and creates the surfaces. Several can exist, but only the
// one in gExclusiveOwner can set a mode and present.
class DirectDrawImpl final : public DirectDraw {
 public:
  DirectDrawImpl() { ++display::gLiveDirectDraws; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override;
  HResult SetCooperativeLevel(Hwnd window, uint32_t flags) override;
  HResult GetCaps(DdCaps* driverCaps, DdCaps* emulationCaps) override;
  HResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  HResult RestoreDisplayMode() override;
  HResult CreateSurface(DdSurfaceDesc* desc, DirectDrawSurface** out, void* outer) override;
  HResult CreatePalette(uint32_t flags, const PaletteEntry* entries, DirectDrawPalette** out,
                        void* outer) override;
  HResult WaitForVerticalBlank(uint32_t flags, Handle event) override;
  HResult CreateTexture(DdSurfaceDesc* desc, DirectDrawSurface** out);
  HResult GetGDISurface(DirectDrawSurface** out) override;
  HResult QueryInterface(const Guid& iid, void** out) override {
    return display::QueryDirect3D(this, iid, out);
  }

  void EndMode();
  // Marks this display's surfaces only, back buffers included; LoseSurfaces marks those of every
  // display. Pixels are kept, and Restore clears the mark.
  void LoseAll() {
    for (SurfaceImpl* s : surfaces) s->lost = true;
  }
  void ShowFront();
  // Something was written into the shown surface; it is shown when the host next presents.
  void MarkFrontChanged() { frontChanged = true; }

  uint32_t refs = 1;
  // Many writes between two presents collapse into this one flag, which ShowFront clears.
  bool frontChanged = false;
  Hwnd window = nullptr;
  // The three mode values below count only while this is true, since EndMode leaves them
  // unchanged.
  bool modeSet = false;
  int modeWidth = 0;
  int modeHeight = 0;
  int modeBpp = 0;
  // Not a counted reference. SurfaceImpl::Destroy clears it, after which a new primary can be
  // created.
  SurfaceImpl* primary = nullptr;
  // Surfaces that still belong to this display, without owning them. Destroy takes a surface out
  // of the list before deleting it.
  std::vector<SurfaceImpl*> surfaces;

 private:
  ~DirectDrawImpl() override { --display::gLiveDirectDraws; }
};

// ---- Palettes ----

uint32_t PaletteImpl::Release() {
  if (refs == 0) return 0;
  if (--refs == 0) {
    delete this;
    return 0;
  }
  return refs;
}

HResult PaletteImpl::SetEntries(uint32_t flags, uint32_t base, uint32_t count,
                                const PaletteEntry* in) {
  (void)flags;
  if (!in || base >= 256 || count > 256 - base) return kDdErrInvalidParams;
  std::memcpy(entries + base, in, count * sizeof(PaletteEntry));
  // Raised after the copy, so DC views on surfaces using this palette reload their colours at the
  // next Resolve.
  ++version;
  ++gStats.paletteSets;
  // The palette of the shown surface is the display's: the change is visible at once.
  if (gExclusiveOwner && gExclusiveOwner->primary && gExclusiveOwner->primary->palette == this) {
    gExclusiveOwner->MarkFrontChanged();
  }
  return kDdOk;
}

// ---- Device contexts on surfaces ----

Surface* SurfaceDcTarget::Resolve(Point* origin, const Region** visible) {
  // There is nothing to draw on once Forget has cut the link, so the GDI gets null here.
  if (!surface_ || surface_->memory.empty()) return nullptr;
  // A flip moves other memory under the surface; the view follows it.
  if (viewBits_ != surface_->Bits()) {
    if (!view_.AttachExternal(surface_->Bits(), surface_->width, surface_->height, surface_->bpp,
                              surface_->pitch, false, surface_->rgb565)) {
      return nullptr;
    }
    viewBits_ = surface_->Bits();
    // The newly attached view has not been given the palette's colours yet. Forgetting the last
    // palette makes the test below load them even if palette and version are unchanged.
    viewPalette_ = nullptr;
    all_.Set(Rect{0, 0, surface_->width, surface_->height});
  }
  if (surface_->bpp == 8) {
    const PaletteImpl* p = surface_->EffectivePalette();
    // Colours are reloaded when another palette applies or the same one has a new version, and not
    // on each Resolve.
    if (p != viewPalette_ || (p && p->version != viewPaletteVersion_)) {
      uint32_t colors[256];
      if (p) {
        p->Colors(colors);
      } else {
        PaletteEntry system[256];
        GetSystemPaletteEntries(nullptr, 0, 256, system);
        for (int i = 0; i < 256; ++i) colors[i] = EntryToRgb(system[i]);
      }
      // Copies the colours into the view, so the local array may end with this block.
      view_.SetColors(0, colors, 256);
      viewPalette_ = p;
      viewPaletteVersion_ = p ? p->version : 0;
    }
  }
  *origin = Point{};
  *visible = &all_;
  return &view_;
}

// ---- Surfaces ----

SurfaceImpl::SurfaceImpl(DirectDrawImpl* o, uint32_t c, int w, int h, int depth, bool is565)
    : owner(o), caps(c), width(w), height(h), bpp(depth), rgb565(is565) {
  const int rowBytes = w * BytesPerPixel(depth);
  // Rows are rounded up to 16 bytes before any configured padding: 100 pixels of 16 bits take 200
  // bytes and get a pitch of 208. A negative padding counts as 0, so a row can't become shorter
  // than its pixels.
  pitch = ((rowBytes + 15) & ~15) + std::max(gConfig.pitchPadding, 0);
  // A new surface starts zero-filled. Everything that walks rows must step by pitch, not by width.
  memory.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0);
  gAllSurfaces.push_back(this);
  ++display::gLiveSurfaces;
}

SurfaceImpl::~SurfaceImpl() {
  // DCs the program left open are closed here. Forget comes before DestroyDc because the DC owns
  // the target, and the pointer can't be used after the DC is gone.
  for (auto& [dc, target] : dcs) {
    target->Forget();
    gdi::DestroyDc(dc);
  }
  dcs.clear();
  if (palette) palette->Release();
  // Gives back what CreateTexture charged; the amount is 0 for surfaces that were not charged.
  display::RefundTextureMemory(chargedBytes);
  gAllSurfaces.erase(std::remove(gAllSurfaces.begin(), gAllSurfaces.end(), this),
                     gAllSurfaces.end());
  --display::gLiveSurfaces;
}

// Unlinks the surface from its display and chain, then deletes it. Nothing may touch the object
// after this call.
void SurfaceImpl::Destroy() {
  if (owner) {
    owner->surfaces.erase(std::remove(owner->surfaces.begin(), owner->surfaces.end(), this),
                          owner->surfaces.end());
    if (owner->primary == this) owner->primary = nullptr;
  }
  // The back buffers go with their primary; one the program still references lives on alone.
  for (SurfaceImpl* back : backBuffers) {
    // Cleared first, so a back buffer that is still held no longer points at the dying head, and
    // its last Release destroys it instead of waiting for a chain.
    back->chainPrimary = nullptr;
    if (back->refs == 0) {
      // The nested call edits the owner's list, not the backBuffers list being walked here.
      back->Destroy();
    } else {
      back->lost = true;
    }
  }
  backBuffers.clear();
  delete this;
}

uint32_t SurfaceImpl::Release() {
  // An unreferenced back buffer is alive with a count of 0, so an extra Release on it must not
  // wrap the count.
  if (refs == 0) return 0;
  if (--refs > 0) return refs;
  // A back buffer belongs to its chain: unreferenced, it waits for its primary.
  if (chainPrimary && !IsChainPrimary()) return 0;
  Destroy();
  return 0;
}

// A lock or an open DC refers to pixels in one buffer, and Flip would move that buffer to another
// surface, so one busy member holds up the whole chain.
bool SurfaceImpl::ChainBusy() const {
  auto busy = [](const SurfaceImpl* s) { return s->locked || !s->dcs.empty(); };
  if (busy(this)) return true;
  for (const SurfaceImpl* b : backBuffers) {
    if (busy(b)) return true;
  }
  return false;
}

void SurfaceImpl::ShowIfFront() {
  // Does nothing for surfaces other than the front, or when the display is gone. It only sets the
  // flag; no frame is sent from here.
  if (IsFront() && owner) owner->MarkFrontChanged();
}

void SurfaceImpl::FillDesc(DdSurfaceDesc* desc) const {
  // Replaces the flags but leaves dwSize and lpSurface alone. Lock adds the pointer and its flag
  // afterwards.
  desc->dwFlags = kDdsdCaps | kDdsdWidth | kDdsdHeight | kDdsdPitch | kDdsdPixelFormat;
  desc->dwWidth = static_cast<uint32_t>(width);
  desc->dwHeight = static_cast<uint32_t>(height);
  desc->lPitch = pitch;
  desc->dwBackBufferCount = static_cast<uint32_t>(backBuffers.size());
  desc->ddsCaps.dwCaps = caps;
  FillPixelFormat(&desc->ddpfPixelFormat);
}

void SurfaceImpl::FillPixelFormat(DdPixelFormat* out) const {
  if (customFormat) {
    *out = format;
    return;
  }
  // From here on this local hides the member of the same name, so the lines below fill the
  // caller's record.
  DdPixelFormat* format = out;
  *format = DdPixelFormat{};
  format->dwFlags = kDdpfRgb;
  format->dwRGBBitCount = static_cast<uint32_t>(bpp);
  if (bpp == 8) {
    format->dwFlags |= kDdpfPaletteIndexed8;
  } else if (bpp == 16 && rgb565) {
    format->dwRBitMask = 0xF800;
    format->dwGBitMask = 0x07E0;
    format->dwBBitMask = 0x001F;
  } else if (bpp == 16) {
    format->dwRBitMask = 0x7C00;
    format->dwGBitMask = 0x03E0;
    format->dwBBitMask = 0x001F;
  } else {
    // Reached by the 32-bit surfaces that CreateSurface makes while no mode is set.
    format->dwRBitMask = 0xFF0000;
    format->dwGBitMask = 0x00FF00;
    format->dwBBitMask = 0x0000FF;
  }
}

HResult SurfaceImpl::Lock(const Rect* rect, DdSurfaceDesc* desc, uint32_t flags, Handle event) {
  (void)flags;
  (void)event;
  // dwSize must be filled in by the caller; it shows that the record has the layout written to
  // here.
  if (!desc || desc->dwSize != sizeof(DdSurfaceDesc)) return kDdErrInvalidParams;
  if (lost) return kDdErrSurfaceLost;
  // A surface takes one lock at a time, even when the rectangles would not overlap.
  if (locked) return kDdErrSurfaceBusy;
  if (Failing(display::kFailLock)) return kDdErrGeneric;
  Rect whole{0, 0, width, height};
  const Rect r = rect ? *rect : whole;
  if (!RectInside(r)) return kDdErrInvalidRect;
  FillDesc(desc);
  desc->dwFlags |= kDdsdLpSurface;
  // Points at the rectangle's first pixel, while the pitch stays that of the whole surface. With
  // 16 bits, a pitch of 1280, top 2 and left 10 the offset is 2 * 1280 + 10 * 2 = 2580.
  desc->lpSurface = Bits() + static_cast<size_t>(r.top) * static_cast<size_t>(pitch) +
                    static_cast<size_t>(r.left) * static_cast<size_t>(BytesPerPixel(bpp));
  locked = true;
  return kDdOk;
}

HResult SurfaceImpl::Unlock(void* rect) {
  (void)rect;
  if (!locked) return kDdErrNotLocked;
  // Unlocks before marking the front changed, since the program's writes are complete only now.
  locked = false;
  ShowIfFront();
  return kDdOk;
}

HResult SurfaceImpl::Restore() {
  if (!owner) return kDdErrInvalidObject;  // its display is gone
  if (chainPrimary && !chainPrimary->owner) return kDdErrInvalidObject;
  // Only the mark is cleared: size, depth and pixels stay as they were, even if the mode has
  // changed since.
  lost = false;
  return kDdOk;
}

HResult SurfaceImpl::GetSurfaceDesc(DdSurfaceDesc* desc) {
  if (!desc || desc->dwSize != sizeof(DdSurfaceDesc)) return kDdErrInvalidParams;
  FillDesc(desc);
  return kDdOk;
}

HResult SurfaceImpl::GetPixelFormat(DdPixelFormat* format) {
  if (!format || format->dwSize != sizeof(DdPixelFormat)) return kDdErrInvalidParams;
  FillPixelFormat(format);
  return kDdOk;
}

HResult SurfaceImpl::GetDC(Hdc* out) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (lost) return kDdErrSurfaceLost;
  if (Failing(display::kFailGetDC)) return kDdErrGeneric;
  // The target is handed over to the DC, so its raw address is taken first and kept in dcs for the
  // later Forget.
  auto target = std::make_unique<SurfaceDcTarget>(this);
  SurfaceDcTarget* raw = target.get();
  Hdc dc = gdi::CreateTargetDc(std::move(target));
  if (!dc) return kDdErrOutOfMemory;
  dcs.emplace_back(dc, raw);
  *out = dc;
  return kDdOk;
}

HResult SurfaceImpl::ReleaseDC(Hdc dc) {
  for (auto it = dcs.begin(); it != dcs.end(); ++it) {
    // Only a DC that came from this surface's GetDC is accepted; any other falls through to the
    // error.
    if (it->first != dc) continue;
    it->second->Forget();
    gdi::DestroyDc(dc);
    // Erasing invalidates the iterator, so the loop must be left right after it.
    dcs.erase(it);
    // GDI drawing goes straight into the pixels without any notice, so the change is reported when
    // the DC comes back.
    ShowIfFront();
    return kDdOk;
  }
  return kDdErrInvalidParams;
}

HResult SurfaceImpl::Flip(DirectDrawSurface* target, uint32_t flags) {
  (void)flags;
  // Only the head of a chain flips. All the refusals come before the first move, so a failed flip
  // leaves every buffer where it was.
  if (!IsChainPrimary() || backBuffers.empty()) return kDdErrNotFlippable;
  if (!owner) return kDdErrSurfaceLost;
  if (lost) return kDdErrSurfaceLost;
  for (SurfaceImpl* b : backBuffers) {
    if (b->lost) return kDdErrSurfaceLost;
  }
  // The order of the chain is fixed: a named target is accepted only if it is the buffer that
  // would be shown anyway.
  if (target && target != backBuffers.front()) return kDdErrInvalidParams;
  if (ChainBusy()) return kDdErrSurfaceBusy;
  // The front takes the first back buffer's memory, each back buffer the next one's, and the
  // last back buffer the memory that was shown.
  std::vector<uint8_t> shown = std::move(memory);
  // The id travels with its memory. With two back buffers the ids 0, 1, 2 become 1, 2, 0 after one
  // flip and are back at 0, 1, 2 after three.
  const int shownId = bufferId;
  SurfaceImpl* previous = this;
  for (SurfaceImpl* b : backBuffers) {
    // Vectors are moved, so no pixels are copied. A surface's address from before the flip now
    // belongs to another member of the chain.
    previous->memory = std::move(b->memory);
    previous->bufferId = b->bufferId;
    previous = b;
  }
  previous->memory = std::move(shown);
  previous->bufferId = shownId;
  ++gStats.flips;
  // Sends the new front at once, which also clears a pending change, so the same picture is not
  // presented again for it.
  owner->ShowFront();
  return kDdOk;
}

HResult SurfaceImpl::Blt(const Rect* destRect, DirectDrawSurface* sourceBase,
                         const Rect* sourceRect, uint32_t flags, DdBltFx* fx) {
  if (lost) return kDdErrSurfaceLost;
  const Rect dst = destRect ? *destRect : Rect{0, 0, width, height};
  if (!RectInside(dst)) return kDdErrInvalidRect;
  const int bytes = BytesPerPixel(bpp);
  // A fill needs no source, so it is finished before the source pointer is looked at.
  if (flags & kDdbltColorFill) {
    if (!fx || fx->dwSize != sizeof(DdBltFx)) return kDdErrInvalidParams;
    if (Failing(display::kFailColorFill)) return kDdErrGeneric;
    // The raw pixel value, not a colour to convert. On a little-endian machine the copy takes its
    // low bytes: 0x1234F800 fills a 16-bit surface with 0xF800.
    const uint32_t value = fx->dwFillColor;
    for (int y = dst.top; y < dst.bottom; ++y) {
      uint8_t* row = Bits() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      for (int x = dst.left; x < dst.right; ++x)
        std::memcpy(row + static_cast<size_t>(x) * bytes, &value, bytes);
    }
    ++gStats.colorFills;
    ShowIfFront();
    return kDdOk;
  }
  auto* source = static_cast<SurfaceImpl*>(sourceBase);
  if (!source) return kDdErrInvalidParams;
  if (source->lost) return kDdErrSurfaceLost;
  // Pixels are copied as they are, so the bit counts must agree; nothing here converts between
  // formats.
  if (source->bpp != bpp) return kDdErrInvalidParams;
  const Rect src = sourceRect ? *sourceRect : Rect{0, 0, source->width, source->height};
  if (!source->RectInside(src)) return kDdErrInvalidRect;
  // Reading and writing one surface: take the source pixels aside first.
  std::vector<uint8_t> copy;
  const uint8_t* srcBits = source->Bits();
  int srcPitch = source->pitch;
  if (source == this) {
    // The whole memory is copied, so the pitch and the row offsets stay valid for the copy.
    // Otherwise overlapping rectangles would read pixels already overwritten.
    copy = memory;
    srcBits = copy.data();
  }
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  for (int y = 0; y < dh; ++y) {
    // Picks the nearest source row at or above the exact position: 2 rows stretched to 4 read 0,
    // 0, 1, 1. As y is below dh, the result stays inside the source rectangle; the 64-bit product
    // can't overflow.
    const int sy = src.top + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
    const uint8_t* srow = srcBits + static_cast<size_t>(sy) * static_cast<size_t>(srcPitch);
    uint8_t* drow = Bits() + static_cast<size_t>(dst.top + y) * static_cast<size_t>(pitch);
    // Equal widths need no horizontal scaling, so a row is copied in one go, while the rows
    // themselves may still be repeated or skipped.
    if (sw == dw) {
      std::memcpy(drow + static_cast<size_t>(dst.left) * bytes,
                  srow + static_cast<size_t>(src.left) * bytes, static_cast<size_t>(dw) * bytes);
      continue;
    }
    for (int x = 0; x < dw; ++x) {
      // The same scaling along the row: 4 pixels shrunk to 2 read columns 0 and 2.
      const int sx = src.left + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
      std::memcpy(drow + static_cast<size_t>(dst.left + x) * bytes,
                  srow + static_cast<size_t>(sx) * bytes, bytes);
    }
  }
  ShowIfFront();
  return kDdOk;
}

HResult SurfaceImpl::BltFast(uint32_t x, uint32_t y, DirectDrawSurface* sourceBase,
                             const Rect* sourceRect, uint32_t trans) {
  (void)trans;
  auto* source = static_cast<SurfaceImpl*>(sourceBase);
  if (!source) return kDdErrInvalidParams;
  if (lost || source->lost) return kDdErrSurfaceLost;
  if (Failing(display::kFailBltFast)) return kDdErrGeneric;
  if (source->bpp != bpp) return kDdErrInvalidParams;
  const Rect src = sourceRect ? *sourceRect : Rect{0, 0, source->width, source->height};
  if (!source->RectInside(src)) return kDdErrInvalidRect;
  // Tested while still unsigned, because a huge value could turn negative in the casts below. A
  // position equal to the width passes here but fails RectInside.
  if (x > static_cast<uint32_t>(width) || y > static_cast<uint32_t>(height))
    return kDdErrInvalidRect;
  const Rect dst{static_cast<int>(x), static_cast<int>(y),
                 static_cast<int>(x) + (src.right - src.left),
                 static_cast<int>(y) + (src.bottom - src.top)};
  if (!RectInside(dst)) return kDdErrInvalidRect;
  ++gStats.fastBlits;
  // The destination has the source's size, so Blt copies without scaling. Zero flags select its
  // copy path, which also marks the front changed.
  return Blt(&dst, source, &src, 0, nullptr);
}

HResult SurfaceImpl::GetAttachedSurface(DdsCaps* wanted, DirectDrawSurface** out) {
  if (!wanted || !out) return kDdErrInvalidParams;
  *out = nullptr;
  // Only the back buffer and flip caps are understood; other wishes find nothing.
  if (!(wanted->dwCaps & (kDdscapsBackBuffer | kDdscapsFlip))) return kDdErrNotFound;
  SurfaceImpl* head = chainPrimary;
  if (!head || head->backBuffers.empty()) return kDdErrNotFound;
  SurfaceImpl* next = nullptr;
  if (this == head) {
    // Steps one place along the chain. Repeated calls go from the front to the first back buffer,
    // then the next, and the last one answers not found.
    next = head->backBuffers.front();
  } else {
    auto it = std::find(head->backBuffers.begin(), head->backBuffers.end(), this);
    if (it == head->backBuffers.end() || it + 1 == head->backBuffers.end()) return kDdErrNotFound;
    next = *(it + 1);
  }
  // The caller gets its own reference and must release it; this may raise a waiting back buffer
  // from 0 to 1.
  next->AddRef();
  *out = next;
  return kDdOk;
}

HResult SurfaceImpl::EnumAttachedSurfaces(void* context, DdEnumSurfacesCallback callback) {
  if (!callback) return kDdErrInvalidParams;
  if (Failing(display::kFailEnumAttached)) return kDdErrGeneric;
  if (!IsChainPrimary()) return kDdOk;
  // Walks a copy of the list, so a callback that changes the chain's list does not upset the loop.
  const std::vector<SurfaceImpl*> chain = backBuffers;
  for (SurfaceImpl* back : chain) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof(desc);
    back->FillDesc(&desc);
    if (callback(back, &desc, context) == kDdenumretCancel) break;
  }
  return kDdOk;
}

HResult SurfaceImpl::GetPalette(DirectDrawPalette** out) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (!palette) return kDdErrNoPaletteAttached;
  // The caller receives a reference of its own, apart from the one the surface holds.
  palette->AddRef();
  *out = palette;
  return kDdOk;
}

HResult SurfaceImpl::SetPalette(DirectDrawPalette* base) {
  if (Failing(display::kFailAttachPalette)) return kDdErrGeneric;
  // Only 8-bit surfaces take a palette, but a null one is accepted at any depth and detaches the
  // current palette.
  if (base && bpp != 8) return kDdErrInvalidParams;
  auto* p = static_cast<PaletteImpl*>(base);
  // Adding before releasing matters when the same palette is set again: a count of 1 goes to 2 and
  // back to 1, where the other order would delete it in between.
  if (p) p->AddRef();
  if (palette) palette->Release();
  palette = p;
  ShowIfFront();
  return kDdOk;
}

// ---- The display object ----

uint32_t DirectDrawImpl::Release() {
  if (refs == 0) return 0;
  if (--refs > 0) return refs;
  if (gExclusiveOwner == this) {
    // The mode must end while this object is still the owner, because EndMode tests that before it
    // calls EndExclusive.
    EndMode();
    gExclusiveOwner = nullptr;
  }
  // Surfaces the program still holds outlive their display: lost for good.
  for (SurfaceImpl* s : surfaces) {
    // Clearing the pointer keeps surfaces that live longer from reaching into the deleted display,
    // and it makes Restore refuse them.
    s->owner = nullptr;
    s->lost = true;
  }
  surfaces.clear();
  primary = nullptr;
  delete this;
  return 0;
}

void DirectDrawImpl::EndMode() {
  // Makes repeated calls harmless, so RestoreDisplayMode succeeds even when no mode was set.
  if (!modeSet) return;
  modeSet = false;
  ++gStats.modeRestores;
  // The surfaces were made for the mode that is ending, so the program must restore or recreate
  // them.
  LoseAll();
  if (gPresenting && gExclusiveOwner == this) {
    gPresenting = false;
    display::EndExclusive();
  }
}

void DirectDrawImpl::ShowFront() {
  // Cleared before the tests below, so a change is dropped rather than kept when nothing can be
  // shown.
  frontChanged = false;
  if (gExclusiveOwner != this || !modeSet || !gPresenting) return;
  display::ExclusiveFrame frame;
  // The frame only points at this table and at the black buffer, so both live at function level
  // until PresentExclusive returns.
  uint32_t colors[256];
  std::vector<uint8_t> black;
  if (primary && !primary->lost && !primary->memory.empty()) {
    frame.width = primary->width;
    frame.height = primary->height;
    frame.bpp = primary->bpp;
    frame.rgb565 = primary->rgb565;
    frame.pitch = primary->pitch;
    frame.pixels = primary->Bits();
    if (primary->bpp == 8) {
      if (const PaletteImpl* p = primary->EffectivePalette()) {
        p->Colors(colors);
      } else {
        // An indexed front without a palette has no colours of its own and is shown black.
        std::fill(std::begin(colors), std::end(colors), 0u);
      }
      frame.colors = colors;
    }
  } else {
    // A mode without a shown surface is a black screen of the mode's size.
    frame.width = modeWidth;
    frame.height = modeHeight;
    frame.bpp = 32;
    // Four bytes for each pixel without padding: a width of 640 gives 2560.
    frame.pitch = modeWidth * 4;
    black.assign(static_cast<size_t>(frame.pitch) * static_cast<size_t>(modeHeight), 0);
    frame.pixels = black.data();
  }
  ++gStats.presents;
  display::PresentExclusive(frame);
}

HResult DirectDrawImpl::SetCooperativeLevel(Hwnd hwnd, uint32_t flags) {
  if (Failing(display::kFailCooperativeLevel)) return kDdErrGeneric;
  const bool exclusive = (flags & kDdsclExclusive) != 0;
  const bool fullScreen = (flags & kDdsclFullScreen) != 0;
  // The two flags are accepted only together; exclusive without full screen, or the reverse, is
  // refused.
  if (exclusive != fullScreen) return kDdErrInvalidParams;
  if (exclusive) {
    if (!hwnd) return kDdErrInvalidParams;
    // One display at a time holds the level. The holder may ask again, which just changes its
    // window.
    if (gExclusiveOwner && gExclusiveOwner != this) return kDdErrExclusiveModeAlreadySet;
    gExclusiveOwner = this;
    window = hwnd;
    return kDdOk;
  }
  if (!(flags & kDdsclNormal)) return kDdErrInvalidParams;
  if (gExclusiveOwner == this) {
    // Going back to normal ends the mode first, since EndMode does its full work only for the
    // current owner.
    EndMode();
    gExclusiveOwner = nullptr;
  }
  window = hwnd;
  return kDdOk;
}

HResult DirectDrawImpl::GetCaps(DdCaps* driver, DdCaps* emulation) {
  if (!driver && !emulation) return kDdErrInvalidParams;
  // Both records are checked before either is written, so a bad second one does not leave the
  // first half answered.
  if ((driver && driver->dwSize != sizeof(DdCaps)) ||
      (emulation && emulation->dwSize != sizeof(DdCaps))) {
    return kDdErrInvalidParams;
  }
  if (Failing(display::kFailCaps)) return kDdErrGeneric;
  const uint32_t surfaceCaps = kDdscapsBackBuffer | kDdscapsComplex | kDdscapsFlip |
                               kDdscapsFrontBuffer | kDdscapsOffscreenPlain | kDdscapsPalette |
                               kDdscapsPrimarySurface | kDdscapsSystemMemory | kDdscaps3DDevice |
                               kDdscapsVisible;
  if (driver) {
    *driver = DdCaps{};
    // The reset above has wiped the size the caller filled in, so it is put back.
    driver->dwSize = sizeof(DdCaps);
    driver->dwCaps = kDdcaps3D | kDdcapsBlt | kDdcapsBltColorFill | kDdcapsPalette;
    driver->ddsCaps.dwCaps = surfaceCaps | (gConfig.videoMemory ? kDdscapsVideoMemory : 0u) |
                             (gConfig.writeOnlyVideoMemory ? kDdscapsWriteOnly : 0u);
    // Reports 8 << 20 = 8388608 bytes or none. Free memory is given as equal to the total,
    // whatever surfaces have been created.
    driver->dwVidMemTotal = gConfig.videoMemory ? 8u << 20 : 0u;
    driver->dwVidMemFree = driver->dwVidMemTotal;
  }
  if (emulation) {
    *emulation = DdCaps{};
    emulation->dwSize = sizeof(DdCaps);
    // Unlike the driver's record, this one does not offer 3D.
    emulation->dwCaps = kDdcapsBlt | kDdcapsBltColorFill | kDdcapsPalette;
    emulation->ddsCaps.dwCaps = surfaceCaps;
  }
  return kDdOk;
}

HResult DirectDrawImpl::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (gExclusiveOwner != this) return kDdErrNoExclusiveMode;
  // The limit of 4096 a side also bounds the buffers: 4096 * 4096 pixels of 4 bytes make 67108864
  // bytes, well within an int.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return kDdErrUnsupportedMode;
  if (bitsPerPixel != 8 && bitsPerPixel != 16) return kDdErrUnsupportedMode;
  if (Failing(display::kFailSetMode)) return kDdErrUnsupportedMode;
  // Surfaces made for another mode are lost.
  LoseAll();
  modeSet = true;
  modeWidth = static_cast<int>(width);
  modeHeight = static_cast<int>(height);
  modeBpp = static_cast<int>(bitsPerPixel);
  ++gStats.modeSets;
  // A change from one mode to another stays in the same exclusive session, so BeginExclusive is
  // called only for the first.
  if (!gPresenting) {
    gPresenting = true;
    display::BeginExclusive();
  }
  // All of this display's surfaces have just been lost, so this shows a black frame of the new
  // size until a front is restored or created.
  ShowFront();
  return kDdOk;
}

HResult DirectDrawImpl::RestoreDisplayMode() {
  EndMode();
  return kDdOk;
}

HResult DirectDrawImpl::CreateSurface(DdSurfaceDesc* desc, DirectDrawSurface** out, void* outer) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (outer || !desc || desc->dwSize != sizeof(DdSurfaceDesc) || !(desc->dwFlags & kDdsdCaps)) {
    return kDdErrInvalidParams;
  }
  const uint32_t caps = desc->ddsCaps.dwCaps;
  const bool wantsVideo = (caps & kDdscapsVideoMemory) != 0;
  // Surfaces take the depth of the mode, or 32 bits while none is set. Textures ignore this and
  // are made with 16 bits.
  const int depth = modeSet ? modeBpp : 32;
  if (caps & kDdscapsPrimarySurface) {
    if (gExclusiveOwner != this || !modeSet) return kDdErrNoExclusiveMode;
    // The old primary must be released before another is made; being lost does not free its place.
    if (primary) return kDdErrPrimarySurfaceAlreadyExists;
    const bool flipping = (caps & kDdscapsFlip) != 0;
    int backCount = 0;
    if (flipping) {
      // A flipping primary must be complex and must name at least one back buffer.
      if (!(caps & kDdscapsComplex) || !(desc->dwFlags & kDdsdBackBufferCount) ||
          desc->dwBackBufferCount == 0) {
        return kDdErrInvalidParams;
      }
      if (desc->dwBackBufferCount > static_cast<uint32_t>(std::max(gConfig.maxBackBuffers, 0))) {
        return kDdErrOutOfVideoMemory;
      }
      backCount = static_cast<int>(desc->dwBackBufferCount);
    }
    if (wantsVideo && !gConfig.videoMemory) return kDdErrOutOfVideoMemory;
    if (Failing(display::kFailPrimary)) return kDdErrGeneric;
    const uint32_t memoryCap = wantsVideo ? kDdscapsVideoMemory : kDdscapsSystemMemory;
    // Exactly one of the two memory caps remains. System memory is reported unless video memory
    // was asked for.
    const uint32_t frontCaps = (caps & ~(kDdscapsVideoMemory | kDdscapsSystemMemory)) | memoryCap |
                               kDdscapsVisible | (flipping ? kDdscapsFrontBuffer : 0u);
    auto* front = new SurfaceImpl(this, frontCaps, modeWidth, modeHeight, depth, gConfig.rgb565);
    surfaces.push_back(front);
    if (flipping) {
      // Pointing at itself makes the front the head of the chain, which Flip and
      // EnumAttachedSurfaces test for.
      front->chainPrimary = front;
      const uint32_t backCaps =
          (caps & ~(kDdscapsPrimarySurface | kDdscapsVideoMemory | kDdscapsSystemMemory)) |
          memoryCap | kDdscapsBackBuffer;
      for (int i = 0; i < backCount; ++i) {
        // Only the first back buffer, the one shown next, carries the back buffer cap; those
        // behind it do not.
        auto* back = new SurfaceImpl(this, i == 0 ? backCaps : backCaps & ~kDdscapsBackBuffer,
                                     modeWidth, modeHeight, depth, gConfig.rgb565);
        back->refs = 0;  // held by the chain
        back->chainPrimary = front;
        // The ids are 1, 2 and so on, because 0 is the front's starting memory, which
        // GetGDISurface looks for.
        back->bufferId = i + 1;
        front->backBuffers.push_back(back);
        surfaces.push_back(back);
      }
    }
    primary = front;
    *out = front;
    // The new, zero-filled front replaces the black mode screen at the next pending present.
    MarkFrontChanged();
    return kDdOk;
  }
  // Other surfaces have no mode to take a size from, so both sides must be given, from 1 to 4096.
  if (!(desc->dwFlags & kDdsdWidth) || !(desc->dwFlags & kDdsdHeight) || desc->dwWidth == 0 ||
      desc->dwHeight == 0 || desc->dwWidth > 4096 || desc->dwHeight > 4096) {
    return kDdErrInvalidParams;
  }
  if (wantsVideo && !gConfig.videoMemory) return kDdErrOutOfVideoMemory;
  if (Failing(display::kFailOffscreen)) return kDdErrOutOfVideoMemory;
  if (caps & kDdscapsTexture) return CreateTexture(desc, out);
  const uint32_t memoryCap = wantsVideo ? kDdscapsVideoMemory : kDdscapsSystemMemory;
  auto* surface = new SurfaceImpl(
      this, (caps & ~(kDdscapsVideoMemory | kDdscapsSystemMemory)) | memoryCap,
      static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), depth, gConfig.rgb565);
  surfaces.push_back(surface);
  *out = surface;
  return kDdOk;
}

// Textures are 16-bit surfaces of the pixel format asked for; in video memory they take
// their bytes from the texture memory, and fail when it is spent.
HResult DirectDrawImpl::CreateTexture(DdSurfaceDesc* desc, DirectDrawSurface** out) {
  const uint32_t caps = desc->ddsCaps.dwCaps;
  const DdPixelFormat& asked = desc->ddpfPixelFormat;
  if (!(desc->dwFlags & kDdsdPixelFormat) || asked.dwRGBBitCount != 16 ||
      !(asked.dwFlags & kDdpfRgb)) {
    return kDdErrInvalidParams;
  }
  const bool video = (caps & kDdscapsVideoMemory) != 0;
  // Can't overflow, because CreateSurface has limited both sides: 4096 * 4096 * 2 = 33554432.
  // Pitch padding is not charged.
  const uint32_t bytes = desc->dwWidth * desc->dwHeight * 2u;
  // Charged before the surface exists, so a refusal leaves nothing to undo.
  if (video && !display::ChargeTextureMemory(bytes)) return kDdErrOutOfVideoMemory;
  auto* surface =
      new SurfaceImpl(this,
                      (caps & ~(kDdscapsVideoMemory | kDdscapsSystemMemory)) |
                          (video ? kDdscapsVideoMemory : kDdscapsSystemMemory),
                      static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), 16, false);
  surface->customFormat = true;
  surface->format = asked;
  // The caller's format is kept as given apart from the size, which is set here because it was not
  // checked.
  surface->format.dwSize = sizeof(DdPixelFormat);
  // Remembers the exact charge, as the destructor must refund the same number.
  surface->chargedBytes = video ? bytes : 0u;
  surfaces.push_back(surface);
  *out = surface;
  return kDdOk;
}

HResult DirectDrawImpl::CreatePalette(uint32_t flags, const PaletteEntry* entries,
                                      DirectDrawPalette** out, void* outer) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (outer || !entries || !(flags & kDdpcaps8Bit)) return kDdErrInvalidParams;
  if (Failing(display::kFailCreatePalette)) return kDdErrGeneric;
  *out = new PaletteImpl(entries);
  return kDdOk;
}

HResult DirectDrawImpl::WaitForVerticalBlank(uint32_t flags, Handle event) {
  (void)event;
  // Exactly one of the three known values is accepted, not a combination of them.
  if (flags != kDdwaitvbBlockBegin && flags != kDdwaitvbBlockBeginEvent &&
      flags != kDdwaitvbBlockEnd) {
    return kDdErrInvalidParams;
  }
  // The host's presents wait for its vertical blank themselves; here there is nothing to wait for.
  ++gStats.vblankWaits;
  return kDdOk;
}

HResult DirectDrawImpl::GetGDISurface(DirectDrawSurface** out) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (!primary) return kDdErrNotFound;
  // Looks for the surface that now holds the memory the front started with. With two back buffers
  // and one flip the ids are 1, 2, 0, so the last back buffer is returned.
  SurfaceImpl* found = primary;
  for (SurfaceImpl* b : primary->backBuffers) {
    if (b->bufferId == 0) found = b;
  }
  if (primary->bufferId == 0) found = primary;
  // The reference belongs to the caller, like the one from GetAttachedSurface.
  found->AddRef();
  *out = found;
  return kDdOk;
}

const ModuleExport kDirectDrawExports[] = {
    {"DirectDrawCreate", reinterpret_cast<void*>(&DirectDrawCreate)},
    {"DirectDrawEnumerateA", reinterpret_cast<void*>(&DirectDrawEnumerateA)},
};

}  // namespace

namespace display {
bool IsExclusiveActive() { return gPresenting; }

void PresentPendingFront() {
  // Sends a frame only if the front was written since the last one, so it can be called as often
  // as the host likes.
  if (gExclusiveOwner && gExclusiveOwner->frontChanged) gExclusiveOwner->ShowFront();
}

bool IsGdiSurfaceShown() {
  // True while the shown memory is the one the front started with: before the first flip, and
  // again whenever the flips have gone full circle.
  return gPresenting && gExclusiveOwner && gExclusiveOwner->primary &&
         gExclusiveOwner->primary->bufferId == 0;
}

void LoseSurfaces() {
  // Covers every display, and also surfaces whose display has been released.
  for (SurfaceImpl* s : gAllSurfaces) s->lost = true;
}

bool DescribeSurface(DirectDrawSurface* base, SurfaceMemory* out) {
  auto* s = static_cast<SurfaceImpl*>(base);
  // The pointer is looked up in the list before anything is read through it, so a texture that has
  // been deleted gives false.
  if (!s || !out || std::find(gAllSurfaces.begin(), gAllSurfaces.end(), s) == gAllSurfaces.end())
    return false;
  out->bits = s->Bits();
  out->pitch = s->pitch;
  out->width = s->width;
  out->height = s->height;
  out->bpp = s->bpp;
  out->caps = s->caps;
  out->lost = s->lost;
  out->keyed = s->keyed;
  out->key = s->colourKey;
  s->FillPixelFormat(&out->format);
  return true;
}

// Unlike DescribeSurface this does no lookup, so the caller must pass a surface that still exists.
void MarkSurfaceChanged(DirectDrawSurface* base) { static_cast<SurfaceImpl*>(base)->ShowIfFront(); }
}  // namespace display

HResult DirectDrawEnumerateA(DdEnumCallback callback, void* context) {
  if (!callback) return kDdErrInvalidParams;
  // Reports a single driver with a null id, which is also the only id DirectDrawCreate accepts.
  callback(nullptr, "Primary Display Driver", "display", context);
  return kDdOk;
}

HResult DirectDrawCreate(void* guid, DirectDraw** out, void* outer) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (guid || outer) return kDdErrInvalidParams;
  if (Failing(display::kFailCreate)) return kDdErrGeneric;
  *out = new DirectDrawImpl;
  return kDdOk;
}

void RegisterDirectDrawModule() {
  static bool registered = false;
  // The module is registered once; later calls return without doing anything.
  if (registered) return;
  registered = true;
  RegisterBuiltinModule(
      "DDRAW.DLL", kDirectDrawExports,
      static_cast<int>(sizeof(kDirectDrawExports) / sizeof(kDirectDrawExports[0])));
}

}  // namespace plat
