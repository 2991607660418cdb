// Skin bitmaps, the library palette and its loaders, the font factory and the drawing
// primitives: plain, stretched, colour-keyed and tiled copies and aligned placement.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/resources/Resources.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Shared state behind the palette functions. `quads` mirrors the palette entries in blue-green-red
// order and is filled even when no palette object exists, so readers of the copy need not check
// the handle.
struct PaletteState {
  // Owned here and null until wplInitPalette succeeds. A second initialisation deletes the old
  // palette, so a handle taken from wplGetPalette must not be kept across it.
  plat::Hpalette palette = nullptr;
  plat::RgbQuad quads[256] = {};
  bool paletteDevice = false;
  uint32_t value = 0;
  bool videoPlaying = false;
};
// A function-local static is built on first use, so other static initialisers can call this
// without depending on their order.
PaletteState& P() {
  static PaletteState p;
  return p;
}

// The order must match the enum below. The names are writable because wplSetFontStyleNames
// replaces them, and they serve both as the style to search for and as the words FontFound
// recognises.
char gStyleNames[4][32] = {"Bold", "Italic", "Bold Italic", "Regular"};
enum { kNameBold, kNameItalic, kNameBoldItalic, kNameRegular };

// A memory context holding a bitmap, released on leaving the scope.
class MemoryDc {
 public:
  // A bitmap can be selected into only one device context at a time, so the caller must not have
  // it selected elsewhere while this object lives.
  explicit MemoryDc(plat::Hbitmap bitmap) : dc_(plat::CreateCompatibleDC(nullptr)) {
    if (dc_ && bitmap) old_ = plat::SelectObject(dc_, plat::HandleCast<plat::Hgdiobj>(bitmap));
    SelectDrawingPalette(dc_);
  }
  ~MemoryDc() {
    // Putting the first bitmap back frees the caller's bitmap for other contexts and for deletion.
    if (dc_ && old_) plat::SelectObject(dc_, old_);
    if (dc_) plat::DeleteDC(dc_);
  }
  // A copy would delete the same device context twice.
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  plat::Hdc Get() const { return dc_; }

 private:
  plat::Hdc dc_;
  plat::Hgdiobj old_ = nullptr;
};

// A scratch bitmap of the destination's kind with its own context.
class Scratch {
 public:
  Scratch(plat::Hdc like, int width, int height, bool mono)
      : bitmap_(mono ? plat::CreateBitmap(width, height, 1, 1, nullptr)
                     : plat::CreateCompatibleBitmap(like, width, height)),
        dc_(bitmap_) {}
  ~Scratch() {
    if (bitmap_) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(bitmap_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool Ok() const { return bitmap_ && dc_.Get(); }
  plat::Hdc Dc() const { return dc_.Get(); }

 private:
  // Must stay declared before `dc_`: members are initialised in declaration order, and `dc_`
  // selects this bitmap.
  plat::Hbitmap bitmap_;
  MemoryDc dc_;
};

}  // namespace

// ---- Bitmaps ----

plat::Hbitmap wplLoadBitmap(plat::Hinstance module, uintptr_t idOrName) {
  const char* name = reinterpret_cast<const char*>(idOrName);
  // Resource identifiers fit in 16 bits, so a larger value is taken as a pointer to a name.
  const bool named = idOrName > 0xFFFF;
  // A name gets the extension appended, so "BACK" tries "BACK.BMP", while a number is looked up in
  // the string table and that text is the whole file name. If there is no text or the file does
  // not load, the resource is tried next.
  if (S().options.flags & kWplFilesFirst) {
    std::string file;
    if (named) {
      file = std::string(name) + ".BMP";
    } else {
      char text[260] = {};
      if (plat::LoadString(module, static_cast<uint32_t>(idOrName), text, sizeof text) > 0)
        file = text;
    }
    if (!file.empty()) {
      plat::Handle image =
          plat::LoadImage(nullptr, file.c_str(), plat::kImageBitmap, 0, 0, plat::kLrLoadFromFile);
      if (image) return static_cast<plat::Hbitmap>(image);
    }
  }
  std::vector<uint8_t> dib;
  const char* key = named ? name : plat::MakeIntResource(static_cast<uint32_t>(idOrName));
  if (!module || !plat::LoadBitmapResource(module, key, &dib)) return nullptr;
  // The store checked the headers, the colour table and the rows.
  plat::BitmapInfoHeader header;
  std::memcpy(&header, dib.data(), sizeof header);
  // Number of four-byte items between header and rows. With 8 bits per pixel and `biClrUsed` 0 it
  // is 256, so after a 40-byte header the rows start at 40 + 1024 = 1064. Bit-field images hold
  // three colour masks there instead.
  size_t colours = 0;
  if (header.biBitCount <= 8)
    colours = header.biClrUsed ? header.biClrUsed : (size_t{1} << header.biBitCount);
  else if (header.biCompression == plat::kBiBitfields)
    colours = 3;
  else
    colours = header.biClrUsed;  // an optional table before true-colour rows
  size_t offset = header.biSize + colours * sizeof(plat::RgbQuad);
  if (offset > dib.size()) return nullptr;
  // The screen context gives the bitmap the display's format, and the palette is selected first
  // because the colours are converted through it.
  plat::Hdc screen = plat::GetDC(nullptr);
  SelectDrawingPalette(screen);
  // The new bitmap belongs to the caller; the drawing functions here never delete the one they are
  // given.
  plat::Hbitmap bitmap = plat::CreateDIBitmap(screen, &header, plat::kCbmInit, dib.data() + offset,
                                              reinterpret_cast<const plat::BitmapInfo*>(dib.data()),
                                              plat::kDibRgbColors);
  plat::ReleaseDC(nullptr, screen);
  return bitmap;
}

// An installed callback replaces the normal loader completely: if it returns null, the skin module
// is not tried.
plat::Hbitmap wplLoadSkinBitmap(uintptr_t idOrName) {
  const WplOptions& o = S().options;
  if (o.loadBitmap) return o.loadBitmap(idOrName);
  return wplLoadBitmap(o.skinModule, idOrName);
}

// Gives 0 by 0 for a null handle or a failed query, which wplTileBitmap relies on to stop before
// its loops.
plat::Size wplBitmapSize(plat::Hbitmap bitmap) {
  plat::Bitmap bm{};
  if (!bitmap || plat::GetObject(plat::HandleCast<plat::Hgdiobj>(bitmap), sizeof bm, &bm) == 0)
    return plat::Size{};
  return plat::Size{bm.bmWidth, bm.bmHeight};
}

// ---- The library palette ----

bool wplInitPalette(uint32_t value) {
  PaletteState& p = P();
  p.value = value;
  plat::Hdc screen = plat::GetDC(nullptr);
  if (!screen) return false;
  p.paletteDevice = (plat::GetDeviceCaps(screen, plat::kRasterCaps) & plat::kRcPalette) != 0;
  // `LogPalette` already contains one entry, so 255 more make room for 256.
  std::vector<uint8_t> storage(sizeof(plat::LogPalette) + 255 * sizeof(plat::PaletteEntry));
  auto* lp = reinterpret_cast<plat::LogPalette*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  plat::PaletteEntry* e = lp->palPalEntry;
  // The ten entries at each end are copied from the system's static colours. The 236 between start
  // black and are the only ones wplSetPaletteRange may change; their flag asks for slots of their
  // own instead of being matched to equal colours.
  plat::GetSystemPaletteEntries(screen, 0, 10, e);
  plat::GetSystemPaletteEntries(screen, 246, 10, e + 246);
  for (int i = 0; i < 10; ++i) e[i].peFlags = e[246 + i].peFlags = 0;
  for (int i = 10; i < 246; ++i) e[i] = plat::PaletteEntry{0, 0, 0, plat::kPcNoCollapse};
  if (p.palette) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(p.palette));
  // If creation fails the handle becomes null, since the old palette is already gone, and the
  // function returns false.
  p.palette = plat::CreatePalette(lp);
  for (int i = 0; i < 256; ++i)
    p.quads[i] = plat::RgbQuad{e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
  if (p.palette) {
    plat::SetSystemPaletteUse(screen, plat::kSysPalNoStatic);
    plat::SetSystemPaletteUse(screen, plat::kSysPalStatic);
    plat::SelectPalette(screen, p.palette, false);
    plat::RealizePalette(screen);
  }
  plat::ReleaseDC(nullptr, screen);
  return p.palette != nullptr;
}

plat::Hpalette wplGetPalette() { return P().palette; }

// Takes colours with red in the lowest byte, then green, then blue. Only entries 10 to 245 can be
// set: a start outside them is ignored, and a count that runs past the end is cut, so `first` 240
// with `count` 20 sets six entries.
void wplSetPaletteRange(uint32_t first, uint32_t count, const uint32_t* colours) {
  PaletteState& p = P();
  if (first < 10 || first >= 246 || !colours) return;
  // The range check above must come first, otherwise this unsigned subtraction could wrap round.
  count = std::min(count, 246 - first);
  if (count == 0) return;
  std::vector<plat::PaletteEntry> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t c = colours[i];
    entries[i] = plat::PaletteEntry{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                    static_cast<uint8_t>(c >> 16), plat::kPcNoCollapse};
    // Updated before the test for a palette object, so the copy follows the colours even without
    // one.
    p.quads[first + i] = plat::RgbQuad{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
  if (!p.palette) return;
  plat::SetPaletteEntries(p.palette, first, count, entries.data());
  if (p.paletteDevice) plat::AnimatePalette(p.palette, first, count, entries.data());
}

// Fills the changeable range from a palette resource and returns true once the colours are handed
// on, even if no palette object exists yet and only the quads change.
bool wplLoadPalette(plat::Hinstance module, const char* name, const char* type) {
  constexpr uint32_t kEntriesOffset = 24;
  plat::Hrsrc found = plat::FindResource(module, name, type);
  if (!found) return false;
  auto* data = static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(module, found)));
  uint32_t size = plat::SizeofResource(module, found);
  // A resource shorter than the file header holds no entries at all.
  if (!data || size < kEntriesOffset) {
    wplDebugPrint("VURUR: palette resource of %u bytes is too short\n", size);
    return false;
  }
  // A 1048-byte resource gives (1048 - 24) / 4 = 256 entries. Less the first ten that is 246,
  // which the limit below cuts to 236.
  uint32_t n = (size - kEntriesOffset) / 4;
  // With ten entries or fewer nothing falls in the changeable range; the test also keeps `n - 10`
  // from wrapping.
  if (n <= 10) return false;
  uint32_t count = std::min<uint32_t>(n - 10, 236);
  std::vector<uint32_t> colours(count);
  for (uint32_t i = 0; i < count; ++i) {
    // The first ten entries are skipped, so each colour keeps the index it has in the resource.
    // The fourth byte of an entry is ignored.
    const uint8_t* e = data + kEntriesOffset + (10 + i) * 4;
    colours[i] = e[0] | (uint32_t{e[1]} << 8) | (uint32_t{e[2]} << 16);
  }
  wplSetPaletteRange(10, count, colours.data());
  return true;
}

// The library's copy of the palette, as red-green-blue quads.
const plat::RgbQuad* wplPaletteQuads() { return P().quads; }

void wplSetVideoPlaying(bool playing) { P().videoPlaying = playing; }
bool wplIsVideoPlaying() { return P().videoPlaying; }

// ---- Fonts ----

void wplSetFontStyleNames(const char* bold, const char* italic, const char* boldItalic,
                          const char* regular) {
  const char* names[4] = {bold, italic, boldItalic, regular};
  for (int i = 0; i < 4; ++i) {
    // A null or empty name leaves the current one in place.
    if (!names[i] || !*names[i]) continue;
    std::strncpy(gStyleNames[i], names[i], sizeof gStyleNames[i] - 1);
    // strncpy adds no terminator when the name fills the space, so names are cut to 31 characters
    // and closed here.
    gStyleNames[i][sizeof gStyleNames[i] - 1] = 0;
  }
}

namespace {
// Passed through the enumeration's `lParam`: `style` goes in, the description comes out.
struct FontSearch {
  const char* style = nullptr;
  plat::LogFont found;
  bool haveDescription = false;
};

// Returning 0 ends the enumeration and 1 continues it. Each TrueType style overwrites the last
// until the wanted one matches, so without a match the last one listed remains.
int FontFound(const plat::EnumLogFontEx* font, const plat::NewTextMetricEx*, uint32_t type,
              plat::LParam lParam) {
  auto* search = reinterpret_cast<FontSearch*>(lParam);
  if (type & plat::kTrueTypeFontType) {
    search->found = font->elfLogFont;
    search->haveDescription = true;
    return SameText(font->elfStyle, search->style) ? 0 : 1;
  }
  // Other fonts are not matched by style name. The first one is taken and its weight and slant are
  // set from the wanted style; an unknown style leaves it normal and upright.
  search->found = font->elfLogFont;
  search->found.lfWeight = plat::kFwNormal;
  search->found.lfItalic = 0;
  if (SameText(search->style, gStyleNames[kNameBold])) search->found.lfWeight = plat::kFwBold;
  if (SameText(search->style, gStyleNames[kNameItalic])) search->found.lfItalic = 1;
  if (SameText(search->style, gStyleNames[kNameBoldItalic])) {
    search->found.lfWeight = plat::kFwBold;
    search->found.lfItalic = 1;
  }
  search->haveDescription = true;
  return 0;
}
}  // namespace

// Searches for the face and style, falls back to a stock font unless the face must exist, then
// applies size and effects. The caller owns the returned font.
plat::Hfont wplCreateFont(plat::Hdc dc, const char* face, const char* style, int size,
                          uint32_t flags, int resolution) {
  plat::Hdc used = dc ? dc : plat::GetDC(nullptr);
  if (!used) return nullptr;
  if (resolution == -1) resolution = plat::GetDeviceCaps(used, plat::kLogPixelsY);
  // Decides later whether the weight and slant of the description found are kept or overwritten
  // from the flags.
  bool styleGiven = style && *style;
  if (!styleGiven) {
    switch (flags & ~(kWplFontUnderline | kWplFontStrikeOut | kWplFontMustExist)) {
      case kWplFontItalic:
        style = gStyleNames[kNameItalic];
        break;
      case kWplFontBold:
        style = gStyleNames[kNameBold];
        break;
      case kWplFontBold | kWplFontItalic:
        style = gStyleNames[kNameBoldItalic];
        break;
      default:
        style = gStyleNames[kNameRegular];
        // Treated as if given, so a plain request keeps the weight of the description found
        // instead of forcing normal.
        styleGiven = true;
        break;
    }
  }
  FontSearch search;
  search.style = style;
  bool found = false;
  if (face && *face) {
    plat::LogFont want;
    std::strncpy(want.lfFaceName, face, plat::kLfFaceSize - 1);
    want.lfCharSet = plat::kDefaultCharset;
    plat::EnumFontFamiliesEx(used, &want, FontFound, reinterpret_cast<plat::LParam>(&search), 0);
    // The enumeration result counts only if it carries the requested face name.
    found = search.haveDescription && SameText(search.found.lfFaceName, face);
  }
  plat::Hfont result = nullptr;
  if (found || !(flags & kWplFontMustExist)) {
    plat::LogFont lf = search.found;
    if (!found) {
      plat::GetObject(plat::GetStockObject(plat::kAnsiVarFont), sizeof lf, &lf);
    }
    // A size of zero or more is in points: 12 at 96 dots per inch becomes -16. The minus sign asks
    // for character height, not cell height. A negative size is used unchanged, without regard to
    // the resolution.
    lf.lfHeight = size >= 0 ? -plat::MulDiv(size, resolution, 72) : size;
    lf.lfWidth = 0;
    lf.lfUnderline = (flags & kWplFontUnderline) ? 1 : 0;
    lf.lfStrikeOut = (flags & kWplFontStrikeOut) ? 1 : 0;
    if (!styleGiven) {
      lf.lfWeight = (flags & kWplFontBold) ? plat::kFwBold : plat::kFwNormal;
      lf.lfItalic = (flags & kWplFontItalic) ? 1 : 0;
    }
    result = plat::CreateFontIndirect(&lf);
  }
  // Only a context obtained here is released; the caller's is left alone.
  if (!dc) plat::ReleaseDC(nullptr, used);
  return result;
}

// ---- Copies ----

bool wplBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect, plat::Point source) {
  if (!dest || !bitmap) return false;
  SelectDrawingPalette(dest);
  MemoryDc src(bitmap);
  return plat::BitBlt(dest, destRect.left, destRect.top, destRect.Width(), destRect.Height(),
                      src.Get(), source.x, source.y, plat::kSrcCopy);
}

bool wplStretchBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                    const plat::Rect& sourceRect) {
  if (!dest || !bitmap) return false;
  SelectDrawingPalette(dest);
  MemoryDc src(bitmap);
  // This mode drops surplus rows and columns without blending, so no new colours appear. The old
  // mode is restored because the context is the caller's.
  int oldMode = plat::SetStretchBltMode(dest, plat::kColorOnColor);
  bool ok = plat::StretchBlt(dest, destRect.left, destRect.top, destRect.Width(), destRect.Height(),
                             src.Get(), sourceRect.left, sourceRect.top, sourceRect.Width(),
                             sourceRect.Height(), plat::kSrcCopy);
  plat::SetStretchBltMode(dest, oldMode);
  return ok;
}

// Composes the picture off screen, so the destination gets one finished copy and no half-drawn
// state shows. An empty rectangle returns false.
bool wplTransparentBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                        plat::Point source, plat::ColorRef transparent) {
  const int w = destRect.Width(), h = destRect.Height();
  if (!dest || !bitmap || w <= 0 || h <= 0) return false;
  SelectDrawingPalette(dest);
  // The source is only read: the key colour is masked out in copies of its own.
  MemoryDc src(bitmap);
  // The colour bitmaps are modelled on `dest`, because a new memory context holds a monochrome
  // bitmap and would yield monochrome ones.
  Scratch mask(dest, w, h, true), back(dest, w, h, false), front(dest, w, h, false);
  if (!src.Get() || !mask.Ok() || !back.Ok() || !front.Ok()) return false;
  // When colour is copied to monochrome, pixels equal to the source's background colour become
  // white and all others black.
  plat::SetBkColor(src.Get(), transparent);
  // White where the source shows the key colour, black where it shows itself.
  plat::BitBlt(mask.Dc(), 0, 0, w, h, src.Get(), source.x, source.y, plat::kSrcCopy);
  // The destination kept where the key is, black elsewhere.
  plat::BitBlt(back.Dc(), 0, 0, w, h, dest, destRect.left, destRect.top, plat::kSrcCopy);
  // When monochrome is copied to colour, black takes the text colour and white the background
  // colour. This pair uses the mask as it is; the swapped pair for `front` inverts it.
  plat::SetTextColor(back.Dc(), plat::Rgb(0, 0, 0));
  plat::SetBkColor(back.Dc(), plat::Rgb(255, 255, 255));
  plat::BitBlt(back.Dc(), 0, 0, w, h, mask.Dc(), 0, 0, plat::kSrcAnd);
  // The source kept where it shows itself, black on the key.
  plat::BitBlt(front.Dc(), 0, 0, w, h, src.Get(), source.x, source.y, plat::kSrcCopy);
  plat::SetTextColor(front.Dc(), plat::Rgb(255, 255, 255));
  plat::SetBkColor(front.Dc(), plat::Rgb(0, 0, 0));
  plat::BitBlt(front.Dc(), 0, 0, w, h, mask.Dc(), 0, 0, plat::kSrcAnd);
  // At every pixel one of the two pictures is black, so OR yields the other: the old destination
  // on the key, the source elsewhere.
  plat::BitBlt(back.Dc(), 0, 0, w, h, front.Dc(), 0, 0, plat::kSrcPaint);
  return plat::BitBlt(dest, destRect.left, destRect.top, w, h, back.Dc(), 0, 0, plat::kSrcCopy);
}

bool wplDrawImage(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                  plat::Point source) {
  const WplOptions& o = S().options;
  if (o.flags & kWplTransparentImages)
    return wplTransparentBlit(dest, bitmap, destRect, source, o.transparentColour);
  return wplBlit(dest, bitmap, destRect, source);
}

namespace {
// One direction of an alignment: at the start, at the end, centred, or at 0 without a flag.
int Place(uint32_t flags, uint32_t start, uint32_t end, uint32_t centre, int lo, int hi, int size) {
  // If several flags are set, start wins over end, and end over centre.
  if (flags & start) return lo;
  if (flags & end) return hi - size;
  // With `lo` 10, `hi` 110 and `size` 31 this gives 10 + 50 - 15 = 45; each half is rounded
  // separately.
  if (flags & centre) return lo + (hi - lo) / 2 - size / 2;
  return 0;
}
}  // namespace

plat::Point wplAlignRect(plat::Size size, const plat::Rect& rect, uint32_t flags) {
  return plat::Point{
      Place(flags, kWplAlignLeft, kWplAlignRight, kWplAlignHCentre, rect.left, rect.right, size.cx),
      Place(flags, kWplAlignTop, kWplAlignBottom, kWplAlignVCentre, rect.top, rect.bottom,
            size.cy)};
}

// Draws copies clipped to the rectangle, keeping the aligned copy as part of the grid. A direction
// that does not repeat gets a single row or column at the aligned position.
void wplTileBitmap(plat::Hdc dc, const plat::Rect& rect, plat::Hbitmap bitmap, uint32_t alignment,
                   int mode) {
  plat::Size size = wplBitmapSize(bitmap);
  // A zero width or height would keep the loops below from ever ending.
  if (!dc || size.cx <= 0 || size.cy <= 0 || rect.IsEmpty()) return;
  plat::Point origin = wplAlignRect(size, rect, alignment);
  // The first copy of each direction that repeats starts at or before the rectangle's edge.
  int x0 = origin.x, y0 = origin.y, x1 = origin.x + size.cx, y1 = origin.y + size.cy;
  // For a rectangle from 10 to 110 and a centred bitmap 40 wide, the origin 40 moves back to 0 and
  // copies start at 0, 40 and 80.
  if (mode & kWplTileHorizontal) {
    while (x0 > rect.left) x0 -= size.cx;
    x1 = rect.right;
  }
  if (mode & kWplTileVertical) {
    while (y0 > rect.top) y0 -= size.cy;
    y1 = rect.bottom;
  }
  SelectDrawingPalette(dc);
  MemoryDc src(bitmap);
  for (int y = y0; y < y1; y += size.cy) {
    for (int x = x0; x < x1; x += size.cx) {
      plat::Rect tile{x, y, x + size.cx, y + size.cy}, part;
      if (!plat::IntersectRect(&part, &tile, &rect)) continue;
      // The source offset skips what was clipped: a copy at 0 cut to start at 10 reads from column
      // 10.
      plat::BitBlt(dc, part.left, part.top, part.Width(), part.Height(), src.Get(), part.left - x,
                   part.top - y, plat::kSrcCopy);
    }
  }
}

// Repaints at once the siblings ahead of the control in z-order that overlap the area, or the
// parent if none does. A null `rect` means the whole client area.
void wplRedrawBelow(plat::Hwnd control, const plat::Rect* rect) {
  plat::Hwnd parent = plat::GetParent(control);
  if (!parent) return;
  plat::Rect r;
  if (rect)
    r = *rect;
  else
    plat::GetClientRect(control, &r);
  // The two points are the rectangle's corners, moved into the parent's coordinates so that
  // siblings can be compared with it.
  plat::MapWindowPoints(control, parent, reinterpret_cast<plat::Point*>(&r), 2);
  bool any = false;
  for (plat::Hwnd sibling = plat::GetWindow(control, plat::kGwHwndPrev); sibling;
       sibling = plat::GetWindow(sibling, plat::kGwHwndPrev)) {
    plat::Rect sr, part;
    plat::GetWindowRect(sibling, &sr);
    // Window rectangles are in screen coordinates, which the null source window stands for.
    plat::MapWindowPoints(nullptr, parent, reinterpret_cast<plat::Point*>(&sr), 2);
    if (!plat::IntersectRect(&part, &sr, &r)) continue;
    // InvalidateRect expects the sibling's own client coordinates.
    plat::MapWindowPoints(parent, sibling, reinterpret_cast<plat::Point*>(&part), 2);
    plat::InvalidateRect(sibling, &part, true);
    plat::UpdateWindow(sibling);
    any = true;
  }
  if (!any) {
    plat::InvalidateRect(parent, &r, true);
    plat::UpdateWindow(parent);
  }
}
