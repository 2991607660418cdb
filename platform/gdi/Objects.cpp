// GDI object handles, stock objects, pens, brushes and object selection.
#include <cstring>

#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/base/HandleTable.h"
#include "platform/base/Metrics.h"

namespace plat {
namespace gdi {

namespace {

// One table owns the objects of all kinds, so a handle value identifies an object whatever its
// type. The table is a function-local static and is built on the first call, not at program start.
HandleTable<Object>& Objects() {
  static HandleTable<Object> table;
  return table;
}

// Gives the typed pointer only when the stored kind matches, so a pen handle passed where a brush
// is wanted yields null. The static_cast depends on each object's constructor setting the kind
// that belongs to its type.
template <class T>
T* LookupAs(Hgdiobj handle, Kind kind) {
  Object* object = Lookup(handle);
  return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

constexpr int kStockCount = 20;
// Filled once by MakeStockObjects. Slots it does not assign stay null, and Stock returns that null
// to the caller.
Hgdiobj gStock[kStockCount] = {};
bool gStockMade = false;

// The stock flag is what makes DeleteObject leave the object alone. With dcBrush set, the colour
// given here is ignored when a shape is filled, and the DC's own dcBrushColor is used instead.
Hgdiobj MakeStockBrush(uint32_t style, ColorRef color, bool dcBrush = false) {
  auto brush = std::make_unique<BrushObject>();
  brush->stock = true;
  brush->style = style;
  brush->color = color;
  brush->dcBrush = dcBrush;
  return AddObject(std::move(brush));
}

Hgdiobj MakeStockPen(uint32_t style, ColorRef color, bool dcPen = false) {
  auto pen = std::make_unique<PenObject>();
  pen->stock = true;
  pen->style = style;
  pen->color = color;
  pen->dcPen = dcPen;
  return AddObject(std::move(pen));
}

Hgdiobj MakeStockFont(const char* face, int height, int weight) {
  auto font = std::make_unique<FontObject>();
  font->stock = true;
  font->logFont.lfHeight = height;
  font->logFont.lfWeight = weight;
  // At most kLfFaceSize - 1 characters are copied, so the last byte of the name field is never
  // written here.
  std::strncpy(font->logFont.lfFaceName, face, kLfFaceSize - 1);
  // The strike is looked up from the finished LogFont, so height, weight and face must be set
  // before this call.
  font->strike = ResolveFont(font->logFont);
  return AddObject(std::move(font));
}

// Builds the whole set on the first Stock call. The flag is raised before any object is made, so a
// nested call returns at once instead of starting a second set.
void MakeStockObjects() {
  if (gStockMade) return;
  gStockMade = true;
  gStock[kWhiteBrush] = MakeStockBrush(kBsSolid, 0xFFFFFF);
  gStock[kLtGrayBrush] = MakeStockBrush(kBsSolid, 0xC0C0C0);
  gStock[kGrayBrush] = MakeStockBrush(kBsSolid, 0x808080);
  gStock[kDkGrayBrush] = MakeStockBrush(kBsSolid, 0x404040);
  gStock[kBlackBrush] = MakeStockBrush(kBsSolid, 0x000000);
  gStock[kNullBrush] = MakeStockBrush(kBsNull, 0);
  gStock[kWhitePen] = MakeStockPen(kPsSolid, 0xFFFFFF);
  gStock[kBlackPen] = MakeStockPen(kPsSolid, 0x000000);
  gStock[kNullPen] = MakeStockPen(kPsNull, 0);
  gStock[kOemFixedFont] = MakeStockFont("Terminal", 16, kFwNormal);
  gStock[kAnsiFixedFont] = MakeStockFont("Terminal", 16, kFwNormal);
  // In a LogFont a negative height asks for a character height and a positive one for a cell
  // height, so -11 and 16 are not on the same scale.
  gStock[kAnsiVarFont] = MakeStockFont("Sans Serif", -11, kFwNormal);
  gStock[kSystemFont] = MakeStockFont("Sans Serif", -13, kFwBold);
  gStock[kDeviceDefaultFont] = MakeStockFont("Sans Serif", -13, kFwBold);
  gStock[kSystemFixedFont] = MakeStockFont("Terminal", 16, kFwNormal);
  gStock[kDefaultGuiFont] = MakeStockFont("Sans Serif", -11, kFwNormal);
  {
    auto palette = std::make_unique<PaletteObject>();
    palette->stock = true;
    PaletteEntry system[256];
    // A null DC is accepted by this call, so the palette can be built before any device context
    // exists.
    GetSystemPaletteEntries(nullptr, 0, 256, system);
    // Only the twenty static colours are kept, packed together: system entries 0-9 stay at 0-9,
    // and 246-255 move to 10-19. An index into the stock palette is therefore not an index into
    // the system palette.
    for (int i = 0; i < 10; ++i) palette->entries.push_back(system[i]);
    for (int i = 246; i < 256; ++i) palette->entries.push_back(system[i]);
    gStock[kDefaultPalette] = AddObject(std::move(palette));
  }
  gStock[kDcBrush] = MakeStockBrush(kBsSolid, 0xFFFFFF, true);
  gStock[kDcPen] = MakeStockPen(kPsSolid, 0, true);
}

void FreeObject(Hgdiobj handle) { Objects().Remove(HandleValue(handle)); }

}  // namespace

// Ownership passes to the table. A value of 0 from the table means no handle was given out, and
// callers see it as null.
Hgdiobj AddObject(std::unique_ptr<Object> object) {
  uint32_t value = Objects().Add(std::move(object));
  return value ? HandleFromValue<Hgdiobj>(value) : nullptr;
}

Object* Lookup(Hgdiobj handle) {
  if (!handle) return nullptr;
  return Objects().Get(HandleValue(handle));
}

PenObject* LookupPen(Hgdiobj h) { return LookupAs<PenObject>(h, Kind::Pen); }
BrushObject* LookupBrush(Hgdiobj h) { return LookupAs<BrushObject>(h, Kind::Brush); }
BitmapObject* LookupBitmap(Hgdiobj h) { return LookupAs<BitmapObject>(h, Kind::Bitmap); }
FontObject* LookupFont(Hgdiobj h) { return LookupAs<FontObject>(h, Kind::Font); }
PaletteObject* LookupPalette(Hgdiobj h) { return LookupAs<PaletteObject>(h, Kind::Palette); }
RegionObject* LookupRegion(Hgdiobj h) { return LookupAs<RegionObject>(h, Kind::Region); }

// Pairs with ReleaseSelection; each holder must make exactly one call of each. An unknown or null
// handle is ignored.
void Retain(Hgdiobj handle) {
  if (Object* object = Lookup(handle)) ++object->selectCount;
}

// Drops one holder and carries out a delete that DeleteObject had to postpone. With a count of 2
// and a delete pending, the first call leaves 1 and keeps the object; the second reaches 0 and
// frees it.
void ReleaseSelection(Hgdiobj handle) {
  Object* object = Lookup(handle);
  if (!object) return;
  // The count stops at zero, so an extra release cannot drive it negative and block a later
  // delete.
  if (object->selectCount > 0) --object->selectCount;
  if (object->selectCount == 0 && object->deletePending) FreeObject(handle);
}

// An index outside the table gives null, as does a slot that has no stock object.
Hgdiobj Stock(int index) {
  MakeStockObjects();
  return index >= 0 && index < kStockCount ? gStock[index] : nullptr;
}

// Small handle values are system colour indices plus one: a value of 6 becomes GetSysColor(5). In
// that case the result points into the caller's scratch object, which must live as long as the
// returned pointer is used. Other values go through the handle table, and null or a handle of
// another kind gives null.
const BrushObject* BrushFor(Hgdiobj brush, BrushObject& scratch) {
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  if (value >= 1 && value <= static_cast<uintptr_t>(kSysColorCount)) {
    scratch.style = kBsSolid;
    scratch.color = GetSysColor(static_cast<int>(value - 1));
    return &scratch;
  }
  return LookupBrush(brush);
}

}  // namespace gdi

using namespace gdi;

Hgdiobj GetStockObject(int index) { return Stock(index); }

// Stock objects report success but stay, because every user shares them. An object still held by a
// DC is only marked, and its handle keeps working until ReleaseSelection sees the last holder go.
bool DeleteObject(Hgdiobj handle) {
  Object* object = Lookup(handle);
  if (!object) return false;
  if (object->stock) return true;
  if (object->selectCount > 0) {
    object->deletePending = true;
    return true;
  }
  Objects().Remove(HandleValue(handle));
  return true;
}

// Device contexts are tried first because they are not in the object table. For the rest, the
// numeric value of Kind is itself the returned type code, so renumbering that enum would change
// what callers receive.
uint32_t GetObjectType(Handle handle) {
  if (!handle) return 0;
  if (DcObject* dc = LookupDc(static_cast<Hdc>(handle))) return dc->memory ? kObjMemDc : kObjDc;
  Object* object = Lookup(static_cast<Hgdiobj>(handle));
  return object ? static_cast<uint32_t>(object->kind) : 0;
}

// Only the colour is set; the solid style is the default of BrushObject.
Hbrush CreateSolidBrush(ColorRef color) {
  auto brush = std::make_unique<BrushObject>();
  brush->color = color;
  return HandleCast<Hbrush>(AddObject(std::move(brush)));
}

Hbrush CreateHatchBrush(int hatch, ColorRef color) {
  if (hatch < kHsHorizontal || hatch > kHsDiagCross) return nullptr;
  auto brush = std::make_unique<BrushObject>();
  brush->style = kBsHatched;
  brush->hatch = hatch;
  brush->color = color;
  return HandleCast<Hbrush>(AddObject(std::move(brush)));
}

// The brush takes its own copy of the pixels, so the bitmap can be changed or deleted afterwards.
// The copy is 32-bit RGB whatever the source format, and BrushFill::Span converts each pixel to
// the target's format when it draws.
Hbrush CreatePatternBrush(Hbitmap bitmap) {
  BitmapObject* source = LookupBitmap(HandleCast<Hgdiobj>(bitmap));
  if (!source || !source->surface.IsValid()) return nullptr;
  auto brush = std::make_unique<BrushObject>();
  brush->style = kBsPattern;
  brush->pattern = std::make_unique<Surface>();
  const Surface& s = source->surface;
  // On failure the unique_ptr frees the half-built brush, and no handle has been issued yet.
  if (!brush->pattern->Allocate(s.Width(), s.Height(), 32)) return nullptr;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x)
      brush->pattern->SetValue(x, y, s.ValueToRgb(s.GetValue(x, y)));
  }
  return HandleCast<Hbrush>(AddObject(std::move(brush)));
}

Hbrush CreateBrushIndirect(const LogBrush* logBrush) {
  if (!logBrush) return nullptr;
  switch (logBrush->lbStyle) {
    case kBsSolid:
      return CreateSolidBrush(logBrush->lbColor);
    case kBsNull:
      // This is the shared stock brush and not a new object, so a later DeleteObject on it
      // succeeds without removing it.
      return HandleCast<Hbrush>(GetStockObject(kNullBrush));
    case kBsHatched:
      return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case kBsPattern:
      // For the pattern style, lbHatch carries a bitmap handle instead of a hatch number.
      return CreatePatternBrush(HandleFromValue<Hbitmap>(logBrush->lbHatch));
    default:
      return nullptr;
  }
}

Hpen CreatePen(uint32_t style, int width, ColorRef color) {
  // Only the low four bits choose the line style; any other bits are dropped and not stored.
  uint32_t kind = style & 0x0F;
  if (kind > kPsInsideFrame) return nullptr;
  auto pen = std::make_unique<PenObject>();
  pen->style = kind;
  // Zero and negative widths become 1, which also lets the dash patterns apply, since PenFor uses
  // them only up to width 1.
  pen->width = width < 1 ? 1 : width;
  pen->color = color;
  return HandleCast<Hpen>(AddObject(std::move(pen)));
}

Hpen CreatePenIndirect(const LogPen* logPen) {
  if (!logPen) return nullptr;
  return CreatePen(logPen->lopnStyle, logPen->lopnWidth.x, logPen->lopnColor);
}

// Brushes keep no realised state that would need resetting, so the call only tells whether the
// handle is valid.
bool UnrealizeObject(Hgdiobj object) { return Lookup(object) != nullptr; }

// Copies a description of the object and returns the number of bytes. Except for regions, a null
// buffer asks for the size needed. Pens, brushes and bitmaps refuse a buffer that is too small
// with 0, while fonts copy as much as fits.
int GetObject(Hgdiobj handle, int size, void* out) {
  Object* object = Lookup(handle);
  if (!object || size < 0) return 0;
  switch (object->kind) {
    case Kind::Pen: {
      auto* pen = static_cast<PenObject*>(object);
      if (!out) return static_cast<int>(sizeof(LogPen));
      if (size < static_cast<int>(sizeof(LogPen))) return 0;
      // The width travels in the x member of a Point and y is unused; CreatePenIndirect reads it
      // back from x.
      LogPen result{pen->style, Point{pen->width, 0}, pen->color};
      std::memcpy(out, &result, sizeof result);
      return static_cast<int>(sizeof result);
    }
    case Kind::Brush: {
      auto* brush = static_cast<BrushObject*>(object);
      if (!out) return static_cast<int>(sizeof(LogBrush));
      if (size < static_cast<int>(sizeof(LogBrush))) return 0;
      LogBrush result{brush->style,
                      brush->sysColor >= 0 ? GetSysColor(brush->sysColor) : brush->color,
                      static_cast<uintptr_t>(brush->hatch)};
      std::memcpy(out, &result, sizeof result);
      return static_cast<int>(sizeof result);
    }
    case Kind::Font: {
      auto* font = static_cast<FontObject*>(object);
      if (!out) return static_cast<int>(sizeof(LogFont));
      // A short buffer gets the leading bytes of the LogFont, and the return value is that shorter
      // length.
      int n = size < static_cast<int>(sizeof(LogFont)) ? size : static_cast<int>(sizeof(LogFont));
      std::memcpy(out, &font->logFont, static_cast<size_t>(n));
      return n;
    }
    case Kind::Palette: {
      auto* palette = static_cast<PaletteObject*>(object);
      // The result for a palette is just its 16-bit entry count; the colours are read with
      // GetPaletteEntries.
      if (!out || size < 2) return 2;
      uint16_t count = static_cast<uint16_t>(palette->entries.size());
      std::memcpy(out, &count, 2);
      return 2;
    }
    case Kind::Bitmap: {
      auto* bitmap = static_cast<BitmapObject*>(object);
      const Surface& s = bitmap->surface;
      if (!out) return static_cast<int>(bitmap->dibSection ? sizeof(DibSection) : sizeof(Bitmap));
      if (size < static_cast<int>(sizeof(Bitmap))) return 0;
      // Only DIB sections expose their pixel address. For other bitmaps the pointer is null.
      Bitmap bm{0,
                s.Width(),
                s.Height(),
                s.Stride(),
                1,
                static_cast<uint16_t>(s.Bpp()),
                bitmap->dibSection ? const_cast<uint8_t*>(s.Bits()) : nullptr};
      // A DIB section fills the larger structure only when the buffer has room for it; otherwise
      // the plain Bitmap part is returned.
      if (bitmap->dibSection && size >= static_cast<int>(sizeof(DibSection))) {
        DibSection ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BitmapInfoHeader);
        ds.dsBmih.biWidth = s.Width();
        // A negative height marks rows stored from the top down, as in any DIB header.
        ds.dsBmih.biHeight = s.BottomUp() ? s.Height() : -s.Height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<uint16_t>(s.Bpp());
        ds.dsBmih.biCompression = s.Bpp() == 16 && s.Is565() ? kBiBitfields : kBiRgb;
        ds.dsBmih.biSizeImage = static_cast<uint32_t>(s.ByteSize());
        ds.dsBmih.biClrUsed = s.IsIndexed() ? static_cast<uint32_t>(s.Colors().size()) : 0;
        // The channel masks follow the pixel layout. A 16-bit surface has either six green bits
        // (0x07E0) or five (0x03E0); from 24 bits on, each channel has a full byte. Indexed
        // surfaces leave the masks at zero.
        if (s.Bpp() == 16) {
          ds.dsBitfields[0] = s.Is565() ? 0xF800 : 0x7C00;
          ds.dsBitfields[1] = s.Is565() ? 0x07E0 : 0x03E0;
          ds.dsBitfields[2] = 0x001F;
        } else if (s.Bpp() >= 24) {
          ds.dsBitfields[0] = 0xFF0000;
          ds.dsBitfields[1] = 0x00FF00;
          ds.dsBitfields[2] = 0x0000FF;
        }
        std::memcpy(out, &ds, sizeof ds);
        return static_cast<int>(sizeof ds);
      }
      std::memcpy(out, &bm, sizeof bm);
      return static_cast<int>(sizeof bm);
    }
    case Kind::Region:
      return 0;
  }
  return 0;
}

}  // namespace plat
