// Device contexts: creation, attributes, saved states, selection, clipping and regions.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiObjects.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Metrics.h"

namespace plat {
namespace gdi {

namespace {

// Keeps device contexts in one handle table and does the bookkeeping behind the calls on them. A
// call turns its handle into a DcObject through LookupDc, then reads or changes the state inside
// it. The objects named by the current state and by the saved states are held by count, so a path
// that fills a state has to be matched by one that releases it. Drawing and visibility calls go
// through PrepareRaster, which joins surface, clip and origins into a Raster, and drawing ends
// with FinishRaster, which tells the target what changed. User clips are stored in device
// coordinates, while a Raster's clip is in surface coordinates.
HandleTable<DcObject>& Dcs() {
  static HandleTable<DcObject> table;
  return table;
}

// The 1x1 bitmap a memory DC holds until another is selected. The handle is looked up on each
// call, so the bitmap is made on first use and again if its object has gone.
Hgdiobj DefaultBitmap() {
  static Hgdiobj bitmap = nullptr;
  if (!Lookup(bitmap)) {
    auto object = std::make_unique<BitmapObject>();
    // The stock mark lets many DCs share this bitmap: SetBitmapOwner and SelectObject skip the
    // one-DC rule for it.
    object->stock = true;
    object->surface.Allocate(1, 1, 1);
    bitmap = AddObject(std::move(object));
  }
  return bitmap;
}

// Takes one hold on each object the state names. Each copy of a DcState that is kept needs its own
// call, balanced later by ReleaseState.
void RetainState(const DcState& s) {
  Retain(s.font);
  Retain(s.brush);
  Retain(s.pen);
  Retain(s.palette);
  Retain(s.bitmap);
}

// Gives back the holds taken by RetainState. A release can finish a pending delete, so the handles
// in the state must not be relied on afterwards.
void ReleaseState(const DcState& s) {
  ReleaseSelection(s.font);
  ReleaseSelection(s.brush);
  ReleaseSelection(s.pen);
  ReleaseSelection(s.palette);
  ReleaseSelection(s.bitmap);
}

// Overwrites the state without releasing what it held, so a state already in use must go through
// ReleaseState first, as ResetDcState does. A target DC gets a null bitmap because its surface
// comes from the target.
void InitState(DcState& s, bool memory) {
  s = DcState{};
  s.font = Stock(kSystemFont);
  s.brush = Stock(kWhiteBrush);
  s.pen = Stock(kBlackPen);
  s.palette = Stock(kDefaultPalette);
  s.bitmap = memory ? DefaultBitmap() : nullptr;
  RetainState(s);
}

// Records which DC has the bitmap selected, with 0 meaning none. Stock bitmaps are left unmarked
// since several DCs may hold them at once.
void SetBitmapOwner(Hgdiobj bitmap, uint32_t dc) {
  if (BitmapObject* b = LookupBitmap(bitmap)) {
    if (!b->stock) b->selectedDc = dc;
  }
}

}  // namespace

// Returns a borrowed pointer: the table owns the DcObject, so the pointer must not be used once
// DestroyDc has removed the entry.
DcObject* LookupDc(Hdc dc) {
  if (!dc) return nullptr;
  return Dcs().Get(HandleValue(dc));
}

Hdc CreateTargetDc(std::unique_ptr<DcTarget> target) {
  auto dc = std::make_unique<DcObject>();
  dc->memory = false;
  dc->target = std::move(target);
  InitState(dc->state, false);
  // The table takes the unique_ptr, yet the object must learn its own handle value, which is known
  // after Add. The raw pointer bridges the two and is used only once Add has given a nonzero
  // value.
  DcObject* raw = dc.get();
  uint32_t value = Dcs().Add(std::move(dc));
  if (!value) return nullptr;
  raw->handle = value;
  return HandleFromValue<Hdc>(value);
}

// Puts the DC back to its starting attributes and empties the save stack. Holds are released
// before InitState, which would otherwise overwrite the handles still needed to release them.
void ResetDcState(DcObject* dc) {
  ReleaseState(dc->state);
  for (const DcState& s : dc->saved) ReleaseState(s);
  dc->saved.clear();
  InitState(dc->state, dc->memory);
}

bool DestroyDc(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  // The owner mark is cleared while the bitmap is still held, because the release below may delete
  // it.
  if (dc->memory) SetBitmapOwner(dc->state.bitmap, 0);
  ReleaseState(dc->state);
  for (const DcState& s : dc->saved) ReleaseState(s);
  Dcs().Remove(HandleValue(handle));
  return true;
}

// Turns a ColorRef into 0x00RRGGBB. With a top byte of 1 the low 16 bits are an index into the
// DC's palette, so 0x01000002 picks entry 2 and also reports 2 through paletteIndex. Other values
// drop their top byte and are converted as plain colours, with paletteIndex left at -1.
uint32_t ResolveRgb(const DcObject* dc, ColorRef color, int* paletteIndex) {
  if (paletteIndex) *paletteIndex = -1;
  uint32_t kind = color >> 24;
  if (kind == 1) {
    uint32_t index = color & 0xFFFF;
    const PaletteObject* palette = dc ? LookupPalette(dc->state.palette) : nullptr;
    // A null DC or a palette that can't be found falls back to the stock palette.
    if (!palette) palette = LookupPalette(Stock(kDefaultPalette));
    if (palette && index < palette->entries.size()) {
      const PaletteEntry& e = palette->entries[index];
      if (paletteIndex) *paletteIndex = static_cast<int>(index);
      return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) |
             e.peBlue;
    }
    // An index past the end of the palette gives black, and paletteIndex stays at -1.
    return 0;
  }
  return ColorRefToRgb(color & 0xFFFFFF);
}

// Passes the palette index along with the colour, so the surface can take the entry the caller
// named; -1 means no preference.
uint32_t ColorToValue(const Raster& raster, ColorRef color) {
  int preferred = -1;
  uint32_t rgb = ResolveRgb(raster.dc, color, &preferred);
  return raster.surface->RgbToValue(rgb, preferred);
}

// Finds the surface to read from, with the place of the DC's device origin on it. No clip is
// applied here, and null is returned when there is no usable surface.
Surface* SourceSurface(DcObject* dc, Point* origin) {
  *origin = Point{};
  if (dc->memory) {
    BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
    return bitmap && bitmap->surface.IsValid() ? &bitmap->surface : nullptr;
  }
  if (!dc->target) return nullptr;
  const Region* visible = nullptr;
  return dc->target->Resolve(origin, &visible);
}

// Builds the Raster that drawing works with. False means there is nothing to draw on: no surface,
// no visible region or an empty clip. Callers such as FillRgn treat that as a finished job, not an
// error.
bool PrepareRaster(DcObject* dc, Raster& r) {
  r = Raster{};
  r.dc = dc;
  Point origin{};
  if (dc->memory) {
    BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
    if (!bitmap || !bitmap->surface.IsValid()) return false;
    r.surface = &bitmap->surface;
    r.clip.Set(Rect{0, 0, r.surface->Width(), r.surface->Height()});
  } else {
    if (!dc->target) return false;
    const Region* visible = nullptr;
    r.surface = dc->target->Resolve(&origin, &visible);
    if (!r.surface || !visible) return false;
    r.clip = *visible;
    // The visible region is copied first, so cutting it to the surface leaves the target's own
    // region as it was. The cut keeps later writes within the surface bounds.
    r.clip.Intersect(Rect{0, 0, r.surface->Width(), r.surface->Height()});
  }
  if (dc->state.clip) {
    Region user = *dc->state.clip;
    // The user clip is in device coordinates and has to be moved by the origin before it can meet
    // the surface clip. A copy is moved so that the stored clip doesn't drift with each call.
    user.Offset(origin.x, origin.y);
    r.clip.Intersect(user);
  }
  r.deviceOrigin = origin;
  // One offset takes logical to surface coordinates. With origin 100, viewport 10 and window 4, ox
  // is 106, so logical x 0 lands on surface column 106.
  r.ox = origin.x + dc->state.viewportOrg.x - dc->state.windowOrg.x;
  r.oy = origin.y + dc->state.viewportOrg.y - dc->state.windowOrg.y;
  return !r.clip.IsEmpty();
}

// Grows one bounding box around everything drawn. The first rectangle is stored as it is, because
// a union with the initial empty box shouldn't decide the result.
void Touch(Raster& r, const Rect& rect) {
  if (rect.IsEmpty()) return;
  if (!r.touchedAny) {
    r.touched = rect;
    r.touchedAny = true;
  } else {
    UnionRect(&r.touched, &r.touched, &rect);
  }
}

// Reports the touched box once drawing is over, cut to the clip's bounds. A DC without a target,
// such as one from CreateCompatibleDC, has nobody to tell.
void FinishRaster(Raster& r) {
  if (r.touchedAny && r.dc && r.dc->target) {
    Rect bounds = r.clip.Bounds();
    Rect t;
    if (IntersectRect(&t, &r.touched, &bounds)) r.dc->target->Touched(t);
  }
}

}  // namespace gdi

using namespace gdi;

// The reference is checked but nothing is copied from it: the new DC starts from the defaults,
// with the 1x1 bitmap selected.
Hdc CreateCompatibleDC(Hdc reference) {
  if (reference && !LookupDc(reference)) return nullptr;
  auto dc = std::make_unique<DcObject>();
  dc->memory = true;
  InitState(dc->state, true);
  DcObject* raw = dc.get();
  uint32_t value = Dcs().Add(std::move(dc));
  if (!value) return nullptr;
  raw->handle = value;
  return HandleFromValue<Hdc>(value);
}

bool DeleteDC(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !dc->memory) return false;  // window DCs are released, not deleted
  return DestroyDc(handle);
}

// Puts the object in the slot for its kind and returns the one it replaces, which callers usually
// select back later. Null means a bad handle or a refused object, except that the region case
// returns a region kind dressed as a handle.
Hgdiobj SelectObject(Hdc handle, Hgdiobj object) {
  DcObject* dc = LookupDc(handle);
  Object* o = Lookup(object);
  if (!dc || !o) return nullptr;
  Hgdiobj* slot = nullptr;
  switch (o->kind) {
    case Kind::Font:
      slot = &dc->state.font;
      break;
    case Kind::Brush:
      slot = &dc->state.brush;
      break;
    case Kind::Pen:
      slot = &dc->state.pen;
      break;
    case Kind::Palette:
      return nullptr;  // palettes go through SelectPalette
    case Kind::Region: {
      // Selecting a region sets the clip and answers the region kind, as the original does.
      int result = SelectClipRgn(handle, HandleCast<Hrgn>(object));
      return HandleFromValue<Hgdiobj>(static_cast<uintptr_t>(result));
    }
    case Kind::Bitmap: {
      if (!dc->memory) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(o);
      // A bitmap can be current in one DC at a time. The mark alone isn't proof, so the other DC
      // is looked up and must still have the bitmap selected for the call to fail.
      if (!bitmap->stock && bitmap->selectedDc && bitmap->selectedDc != dc->handle) {
        DcObject* other = Dcs().Get(bitmap->selectedDc);
        if (other && other->state.bitmap == object) return nullptr;
      }
      // Clear the old mark before setting the new one. When the same bitmap is selected again both
      // steps act on one object, and the reverse order would leave it unmarked.
      SetBitmapOwner(dc->state.bitmap, 0);
      slot = &dc->state.bitmap;
      bitmap->selectedDc = bitmap->stock ? 0 : dc->handle;
      break;
    }
  }
  Hgdiobj previous = *slot;
  // Selecting the current object again changes no holds.
  if (previous == object) return previous;
  Retain(object);
  *slot = object;
  // Released after the slot has changed, so the state doesn't name an object that this call may
  // delete.
  ReleaseSelection(previous);
  // The previous object may be gone now (a pending delete); its handle is still the answer.
  return previous;
}

// Returns the handle without taking a hold. On a target DC the bitmap is null, as InitState set it
// and SelectObject refuses bitmaps there.
Hgdiobj GetCurrentObject(Hdc handle, uint32_t type) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case kObjPen:
      return dc->state.pen;
    case kObjBrush:
      return dc->state.brush;
    case kObjFont:
      return dc->state.font;
    case kObjPal:
      return dc->state.palette;
    case kObjBitmap:
      return dc->state.bitmap;
    default:
      return nullptr;
  }
}

// Pushes a copy of the state with its own holds and returns the new depth, so the first save
// returns 1 and 0 is free to mean failure.
int SaveDC(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return 0;
  RetainState(dc->state);
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

// A positive level is an absolute depth, a negative one counts back from the top. With three
// states saved, -1 becomes 3, -3 becomes 1, and -4 becomes 0 and is refused. The restored state
// leaves the stack too, so restoring level 1 empties it.
bool RestoreDC(Hdc handle, int level) {
  DcObject* dc = LookupDc(handle);
  if (!dc || dc->saved.empty()) return false;
  int count = static_cast<int>(dc->saved.size());
  int target = level < 0 ? count + level + 1 : level;
  if (target < 1 || target > count) return false;
  // Drop the states above the one restored.
  while (static_cast<int>(dc->saved.size()) > target) {
    ReleaseState(dc->saved.back());
    dc->saved.pop_back();
  }
  // Popped without ReleaseState, because its holds move on with this copy.
  DcState restored = dc->saved.back();
  dc->saved.pop_back();
  // Owner marks follow the current bitmap, and they move before the release below, which may
  // delete the outgoing one.
  if (dc->memory && restored.bitmap != dc->state.bitmap) {
    SetBitmapOwner(dc->state.bitmap, 0);
    SetBitmapOwner(restored.bitmap, dc->handle);
  }
  ReleaseState(dc->state);
  dc->state = restored;  // the saved state's holds pass to the current state
  return true;
}

// Defines a setter that returns the previous value and a getter that reads it. Both return the
// failure value for an unknown DC, so it must be one that can't be mistaken for a real setting;
// the new value is stored unchecked.
#define DC_ATTRIBUTE(Setter, Getter, Type, field, failure) \
  Type Setter(Hdc handle, Type value) {                    \
    DcObject* dc = LookupDc(handle);                       \
    if (!dc) return failure;                               \
    Type previous = dc->state.field;                       \
    dc->state.field = value;                               \
    return previous;                                       \
  }                                                        \
  Type Getter(Hdc handle) {                                \
    DcObject* dc = LookupDc(handle);                       \
    return dc ? dc->state.field : failure;                 \
  }

DC_ATTRIBUTE(SetTextColor, GetTextColor, ColorRef, textColor, kClrInvalid)
DC_ATTRIBUTE(SetBkColor, GetBkColor, ColorRef, bkColor, kClrInvalid)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, uint32_t, textAlign, 0xFFFFFFFFu)
#undef DC_ATTRIBUTE

int SetBkMode(Hdc handle, int mode) {
  DcObject* dc = LookupDc(handle);
  // An unknown mode is refused and the old one kept. The result 0 marks failure, as in the other
  // mode setters below.
  if (!dc || (mode != kTransparent && mode != kOpaque)) return 0;
  int previous = dc->state.bkMode;
  dc->state.bkMode = mode;
  return previous;
}
int GetBkMode(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  return dc ? dc->state.bkMode : 0;
}
int SetROP2(Hdc handle, int mode) {
  DcObject* dc = LookupDc(handle);
  if (!dc || mode < kR2Black || mode > kR2White) return 0;
  int previous = dc->state.rop2;
  dc->state.rop2 = mode;
  return previous;
}
int GetROP2(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  return dc ? dc->state.rop2 : 0;
}
int SetStretchBltMode(Hdc handle, int mode) {
  DcObject* dc = LookupDc(handle);
  if (!dc || mode < kBlackOnWhite || mode > kHalftone) return 0;
  int previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}
int GetStretchBltMode(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  return dc ? dc->state.stretchMode : 0;
}
int SetTextCharacterExtra(Hdc handle, int extra) {
  DcObject* dc = LookupDc(handle);
  // Zero and small negative spacings are valid, so failure is reported as the lowest int.
  if (!dc) return static_cast<int>(0x80000000u);
  int previous = dc->state.charExtra;
  dc->state.charExtra = extra;
  return previous;
}
// The colour belongs to DcState, so SaveDC and RestoreDC carry it along with the other attributes.
ColorRef SetDCBrushColor(Hdc handle, ColorRef color) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kClrInvalid;
  ColorRef previous = dc->state.dcBrushColor;
  dc->state.dcBrushColor = color;
  return previous;
}
ColorRef SetDCPenColor(Hdc handle, ColorRef color) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kClrInvalid;
  ColorRef previous = dc->state.dcPenColor;
  dc->state.dcPenColor = color;
  return previous;
}

bool SetViewportOrgEx(Hdc handle, int x, int y, Point* previous) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (previous) *previous = dc->state.viewportOrg;
  dc->state.viewportOrg = Point{x, y};
  return true;
}
bool GetViewportOrgEx(Hdc handle, Point* origin) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !origin) return false;
  *origin = dc->state.viewportOrg;
  return true;
}
// Moves the origin relative to where it is; previous receives the value from before the move and
// may be null.
bool OffsetViewportOrgEx(Hdc handle, int dx, int dy, Point* previous) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (previous) *previous = dc->state.viewportOrg;
  dc->state.viewportOrg.x += dx;
  dc->state.viewportOrg.y += dy;
  return true;
}
bool SetWindowOrgEx(Hdc handle, int x, int y, Point* previous) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (previous) *previous = dc->state.windowOrg;
  dc->state.windowOrg = Point{x, y};
  return true;
}
bool GetWindowOrgEx(Hdc handle, Point* origin) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !origin) return false;
  *origin = dc->state.windowOrg;
  return true;
}
bool GetCurrentPositionEx(Hdc handle, Point* position) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !position) return false;
  *position = dc->state.position;
  return true;
}
// Adds viewport minus window origin. With viewport 10 and window 4, logical 5 becomes 11. The
// result is relative to the DC, without the surface origin that PrepareRaster adds. A null array
// is accepted when count is zero or less.
bool LPtoDP(Hdc handle, Point* points, int count) {
  DcObject* dc = LookupDc(handle);
  if (!dc || (!points && count > 0)) return false;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->state.viewportOrg.x - dc->state.windowOrg.x;
    points[i].y += dc->state.viewportOrg.y - dc->state.windowOrg.y;
  }
  return true;
}
// The inverse of LPtoDP: under the same origins, 11 goes back to 5.
bool DPtoLP(Hdc handle, Point* points, int count) {
  DcObject* dc = LookupDc(handle);
  if (!dc || (!points && count > 0)) return false;
  for (int i = 0; i < count; ++i) {
    points[i].x -= dc->state.viewportOrg.x - dc->state.windowOrg.x;
    points[i].y -= dc->state.viewportOrg.y - dc->state.windowOrg.y;
  }
  return true;
}

// Answers describe the desktop and are the same for each valid DC, memory DCs included. A null
// handle is accepted, but a handle that isn't in the table gives 0.
int GetDeviceCaps(Hdc handle, int index) {
  if (handle && !LookupDc(handle)) return 0;
  Size desktop = GetDesktopSize();
  switch (index) {
    case kDriverVersion:
      return 0x400;
    case kTechnology:
      return kDtRasDisplay;
    case kHorzSize:
      // Millimetres from pixels at 25.4 per inch, scaled by ten to stay in integers. At 96 dpi,
      // 1024 pixels would give 260096 / 960 = 270.
      return desktop.cx * 254 / (kScreenDpi * 10);
    case kVertSize:
      return desktop.cy * 254 / (kScreenDpi * 10);
    case kHorzRes:
      return desktop.cx;
    case kVertRes:
      return desktop.cy;
    case kBitsPixel:
      return 32;
    case kPlanes:
      return 1;
    case kNumBrushes:
    case kNumPens:
    case kNumColors:
      return -1;
    case kNumFonts:
      return 0;
    case kRasterCaps:
      return kRcBitBlt | kRcBitmap64 | kRcDiBitmap | kRcDibToDev | kRcStretchBlt | kRcStretchDib;
    case kLogPixelsX:
    case kLogPixelsY:
      return kScreenDpi;
    case kSizePalette:
      return 0;
    case kNumReserved:
      return 20;
    case kColorRes:
      return 24;
    case kVRefresh:
      return 60;
    default:
      return 0;
  }
}

// ---- Regions ----

Hrgn CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_unique<RegionObject>();
  region->region.Set(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                          std::max(top, bottom)});
  return HandleCast<Hrgn>(AddObject(std::move(region)));
}

Hrgn CreateRectRgnIndirect(const Rect* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

namespace {
// Classifies by the number of rectangles stored: none is null, one is simple, more is complex.
int RegionKind(const Region& region) {
  if (region.IsEmpty()) return kNullRegion;
  return region.Rects().size() == 1 ? kSimpleRegion : kComplexRegion;
}
}  // namespace

// Replaces the contents in place, so the handle stays valid for whoever holds it.
bool SetRectRgn(Hrgn handle, int left, int top, int right, int bottom) {
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(handle));
  if (!r) return false;
  r->region.Set(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                     std::max(top, bottom)});
  return true;
}

// The result is built in a local copy, so the destination may also be one of the sources. An
// unknown mode returns an error with the destination unchanged, and b is ignored for kRgnCopy.
int CombineRgn(Hrgn destination, Hrgn a, Hrgn b, int mode) {
  RegionObject* d = LookupRegion(HandleCast<Hgdiobj>(destination));
  RegionObject* ra = LookupRegion(HandleCast<Hgdiobj>(a));
  RegionObject* rb = mode == kRgnCopy ? nullptr : LookupRegion(HandleCast<Hgdiobj>(b));
  if (!d || !ra || (mode != kRgnCopy && !rb)) return kRgnError;
  Region result = ra->region;
  switch (mode) {
    case kRgnAnd:
      result.Intersect(rb->region);
      break;
    case kRgnOr:
      result.Add(rb->region);
      break;
    case kRgnXor:
      result.Xor(rb->region);
      break;
    case kRgnDiff:
      result.Subtract(rb->region);
      break;
    case kRgnCopy:
      break;
    default:
      return kRgnError;
  }
  d->region = result;
  return RegionKind(d->region);
}

int OffsetRgn(Hrgn handle, int dx, int dy) {
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(handle));
  if (!r) return kRgnError;
  r->region.Offset(dx, dy);
  return RegionKind(r->region);
}

int GetRgnBox(Hrgn handle, Rect* box) {
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(handle));
  if (!r || !box) return kRgnError;
  *box = r->region.Bounds();
  return RegionKind(r->region);
}

bool PtInRegion(Hrgn handle, int x, int y) {
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(handle));
  return r && r->region.Contains(x, y);
}

bool RectInRegion(Hrgn handle, const Rect* rect) {
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(handle));
  return r && rect && r->region.Intersects(*rect);
}

// Compares contents, not handles. Two handles that don't name regions are unequal, even if they
// are the same.
bool EqualRgn(Hrgn a, Hrgn b) {
  RegionObject* ra = LookupRegion(HandleCast<Hgdiobj>(a));
  RegionObject* rb = LookupRegion(HandleCast<Hgdiobj>(b));
  return ra && rb && ra->region.Equals(rb->region);
}

namespace {
// The clip as it stands, in device coordinates: the user clip or the whole DC area.
Region CurrentClip(DcObject* dc) {
  // The user clip is returned as stored, without cutting it to the surface; PrepareRaster does
  // that when drawing.
  if (dc->state.clip) return *dc->state.clip;
  Raster r;
  if (dc->memory) {
    BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
    if (bitmap && bitmap->surface.IsValid())
      return Region(Rect{0, 0, bitmap->surface.Width(), bitmap->surface.Height()});
    return Region();
  }
  Point origin{};
  const Region* visible = nullptr;
  Surface* s = dc->target ? dc->target->Resolve(&origin, &visible) : nullptr;
  if (!s || !visible) return Region();
  Region v = *visible;
  // The target gives its region in surface coordinates. With origin 100, columns 100 to 300 become
  // 0 to 200, which matches the coordinates of a stored clip.
  v.Offset(-origin.x, -origin.y);
  return v;
}

// Orders the corners, then adds the same offset as LPtoDP. With viewport 10 and window 4, left 20
// and right 0 become 6 and 26.
Rect LogicalToDevice(DcObject* dc, int left, int top, int right, int bottom) {
  int dx = dc->state.viewportOrg.x - dc->state.windowOrg.x;
  int dy = dc->state.viewportOrg.y - dc->state.windowOrg.y;
  return Rect{std::min(left, right) + dx, std::min(top, bottom) + dy, std::max(left, right) + dx,
              std::max(top, bottom) + dy};
}
}  // namespace

// Takes the region in device coordinates and copies it, so the caller may change or delete its own
// afterwards. A null region removes the clip, which differs from an empty region: that one stays
// as a clip and hides all drawing.
int SelectClipRgn(Hdc handle, Hrgn region) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kRgnError;
  if (!region) {
    dc->state.clip.reset();
    return kSimpleRegion;
  }
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(region));
  if (!r) return kRgnError;
  dc->state.clip = r->region;
  return RegionKind(r->region);
}

int IntersectClipRect(Hdc handle, int left, int top, int right, int bottom) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kRgnError;
  // Without a user clip this starts from the whole DC area as it is now, and the result is stored
  // as the user clip from here on.
  Region clip = CurrentClip(dc);
  clip.Intersect(LogicalToDevice(dc, left, top, right, bottom));
  dc->state.clip = clip;
  return RegionKind(clip);
}

int ExcludeClipRect(Hdc handle, int left, int top, int right, int bottom) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kRgnError;
  Region clip = CurrentClip(dc);
  clip.Subtract(LogicalToDevice(dc, left, top, right, bottom));
  dc->state.clip = clip;
  return RegionKind(clip);
}

int OffsetClipRgn(Hdc handle, int dx, int dy) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kRgnError;
  // With no user clip there is nothing to move, and none is created.
  if (!dc->state.clip) return kSimpleRegion;
  dc->state.clip->Offset(dx, dy);
  return RegionKind(*dc->state.clip);
}

// Gives the bounds of what can really be drawn, the target's visible region included, in logical
// coordinates. Subtracting ox and oy undoes the mapping: with ox 106, surface column 106 comes
// back as 0.
int GetClipBox(Hdc handle, Rect* box) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !box) return kRgnError;
  Raster r;
  if (!PrepareRaster(dc, r)) {
    *box = Rect{};
    return kNullRegion;
  }
  Rect b = r.clip.Bounds();
  OffsetRect(&b, -r.ox, -r.oy);
  *box = b;
  return RegionKind(r.clip);
}

// Copies just the user clip and returns 1, or returns 0 and leaves the region untouched when none
// is set. Bad handles give -1.
int GetClipRgn(Hdc handle, Hrgn region) {
  DcObject* dc = LookupDc(handle);
  RegionObject* r = LookupRegion(HandleCast<Hgdiobj>(region));
  if (!dc || !r) return -1;
  if (!dc->state.clip) return 0;
  r->region = *dc->state.clip;
  return 1;
}

bool PtVisible(Hdc handle, int x, int y) {
  DcObject* dc = LookupDc(handle);
  Raster r;
  if (!dc || !PrepareRaster(dc, r)) return false;
  return r.clip.Contains(x + r.ox, y + r.oy);
}

bool RectVisible(Hdc handle, const Rect* rect) {
  DcObject* dc = LookupDc(handle);
  Raster r;
  if (!dc || !rect || !PrepareRaster(dc, r)) return false;
  Rect s = *rect;
  OffsetRect(&s, r.ox, r.oy);
  return r.clip.Intersects(s);
}

// The region is read in logical coordinates, unlike the one given to SelectClipRgn. A DC with
// nothing visible still counts as success.
bool FillRgn(Hdc handle, Hrgn region, Hbrush brush) {
  DcObject* dc = LookupDc(handle);
  RegionObject* rgn = LookupRegion(HandleCast<Hgdiobj>(region));
  if (!dc || !rgn) return false;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  // Each rectangle is a copy, so the offset doesn't move the caller's region.
  for (Rect rect : rgn->region.Rects()) {
    OffsetRect(&rect, r.ox, r.oy);
    FillWithBrush(r, rect, HandleCast<Hgdiobj>(brush), 0xF0);
  }
  FinishRaster(r);
  return true;
}

// Fills with the brush now selected; FillRgn checks the region handle.
bool PaintRgn(Hdc handle, Hrgn region) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  return FillRgn(handle, region, HandleCast<Hbrush>(dc->state.brush));
}

}  // namespace plat
