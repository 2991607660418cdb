// Raster operations: BitBlt, StretchBlt, PatBlt, rectangle fills and DIB transfers.
// Operations act on pixel values of the destination, as the original does on DIBs: a
// source is first converted into the destination's values (the nearest index for an 8-bit
// destination, the text and background colours for a monochrome source, the background
// colour rule for a monochrome destination), then combined bitwise.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/base/Metrics.h"

namespace plat {
namespace gdi {

// Each bit of code answers one combination of inputs: bit i is the result where pattern, source
// and destination equal bits 2, 1 and 0 of i. The named cases are shortcuts for the general loop,
// which must give the same values. For 0xB8 (bits 3, 4, 5 and 7) the loop yields the destination
// where the source bit is 1 and the pattern where it is 0. The result fills all 32 bits, so
// callers mask it to the pixel width.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0x00:
      return 0;
    case 0xFF:
      return 0xFFFFFFFFu;
    case 0xCC:
      return s;
    case 0x33:
      return ~s;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0x44:
      return s & ~d;
    case 0x11:
      return ~(s | d);
    case 0xBB:
      return ~s | d;
    case 0xC0:
      return p & s;
    case 0xF0:
      return p;
    case 0x0F:
      return ~p;
    case 0x5A:
      return p ^ d;
    case 0x55:
      return ~d;
    case 0xAA:
      return d;
    default: {
      uint32_t result = 0;
      for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        result |= term;
      }
      return result;
    }
  }
}

// The same truth-table idea with two inputs: mode - 1 is a four-bit table indexed by pen (bit 1)
// and destination (bit 0). Mode 7 gives table 6, whose bits 1 and 2 select ~pen & d and pen & ~d,
// which together are pen XOR d. The & 0xF wraps modes outside 1 to 16 instead of rejecting them.
uint32_t Rop2(int mode, uint32_t pen, uint32_t d, uint32_t mask) {
  uint32_t table = static_cast<uint32_t>(mode - 1) & 0xF;
  if (table == 12) return pen & mask;  // copy pen, the common case
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    uint32_t term = ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
    result |= term;
  }
  return result & mask;
}

namespace {

// An operand matters only if flipping its index bit changes some table entry. The source is index
// bit 1, so entries two apart are compared: 0xCC leaves 0x33 and needs a source, 0x5A leaves 0 and
// does not. The pattern and destination tests do the same with entries four and one apart.
bool UsesSource(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
bool UsesPattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }
bool UsesDest(uint8_t code) { return (((code >> 1) ^ code) & 0x55) != 0; }

bool HatchBit(int hatch, int x, int y) {
  // Masking with 7 repeats the hatch every 8 pixels and also works left of or above the origin,
  // where -1 becomes 7.
  x &= 7;
  y &= 7;
  switch (hatch) {
    case kHsHorizontal:
      return y == 0;
    case kHsVertical:
      return x == 0;
    case kHsFDiagonal:
      return x == y;
    case kHsBDiagonal:
      return x == 7 - y;
    case kHsCross:
      return x == 0 || y == 0;
    case kHsDiagCross:
      return x == y || x == 7 - y;
    default:
      return false;
  }
}

// Pattern values of a brush for one destination surface.
struct PatternSource {
  bool none = true;  // a null brush paints nothing
  bool solid = true;
  uint32_t value = 0;
  uint32_t back = 0;
  bool transparentBack = false;
  int hatch = -1;
  // Borrowed pointer: the surface has to stay alive for as long as At is called.
  const Surface* pattern = nullptr;
  const Surface* dest = nullptr;
  Point origin;

  // Resolves the brush once per operation so that At needs no further lookups. False means there
  // is nothing to paint, and callers must then stop before calling At. A pattern brush without a
  // valid surface stays solid and paints its plain colour.
  bool Init(const Raster& r, Hgdiobj brushHandle) {
    BrushObject scratch;
    const BrushObject* brush = BrushFor(brushHandle, scratch);
    dest = r.surface;
    origin = r.deviceOrigin;
    if (!brush || brush->style == kBsNull) return false;
    none = false;
    ColorRef color = brush->sysColor >= 0 ? GetSysColor(brush->sysColor) : brush->color;
    // The DC's own brush colour is applied last, so it wins over both the system colour and the
    // stored one.
    if (brush->dcBrush) color = r.dc->state.dcBrushColor;
    value = ColorToValue(r, color);
    if (brush->style == kBsHatched) {
      solid = false;
      hatch = brush->hatch;
      back = ColorToValue(r, r.dc->state.bkColor);
      transparentBack = r.dc->state.bkMode == kTransparent;
    } else if (brush->style == kBsPattern && brush->pattern && brush->pattern->IsValid()) {
      solid = false;
      pattern = brush->pattern.get();
    }
    return true;
  }

  // False when the pattern leaves this pixel alone (the gaps of a transparent hatch).
  bool At(int x, int y, uint32_t* out) const {
    if (solid) {
      *out = value;
      return true;
    }
    // Patterns are anchored to the device origin, not to the filled rectangle, so neighbouring
    // fills join without a seam.
    int px = x - origin.x, py = y - origin.y;
    if (hatch >= 0) {
      if (HatchBit(hatch, px, py)) {
        *out = value;
        return true;
      }
      if (transparentBack) return false;
      *out = back;
      return true;
    }
    int w = pattern->Width(), h = pattern->Height();
    // The remainder of a negative number is negative in C++, hence the second step: with w = 8, px
    // = -3 gives -3, then 5. The final % brings an exact multiple, which has become 8, back to 0.
    int ix = ((px % w) + w) % w, iy = ((py % h) + h) % h;
    *out = dest->RgbToValue(pattern->GetValue(ix, iy));
    return true;
  }
};

// Converts source pixel values into destination pixel values.
struct Converter {
  enum class Mode { Identity, Lut, ToMono, General } mode = Mode::General;
  std::vector<uint32_t> lut;
  uint32_t sourceBack = 0;
  const Surface* src = nullptr;
  const Surface* dst = nullptr;

  void Init(const Surface* source, const Surface* dest, uint32_t destText, uint32_t destBack,
            uint32_t sourceBackRgb) {
    src = source;
    dst = dest;
    sourceBack = sourceBackRgb;
    bool srcMono = source->Bpp() == 1, dstMono = dest->Bpp() == 1;
    // Between two monochrome surfaces the bits are copied as they are; text and background colours
    // play no part.
    if (srcMono && dstMono) {
      mode = Mode::Identity;
    } else if (srcMono) {
      mode = Mode::Lut;
      // Bit 0 of a monochrome source becomes the text colour and bit 1 the background colour, both
      // already in destination values.
      lut = {destText, destBack};
    } else if (dstMono) {
      mode = Mode::ToMono;
    } else if (source->IsIndexed()) {
      mode = Mode::Lut;
      const std::vector<uint32_t>& colors = source->Colors();
      lut.resize(colors.size());
      // With identical tables the indices are kept instead of being matched by colour. Otherwise
      // two entries of the same colour could collapse into one index.
      bool sameTable =
          dest->IsIndexed() && dest->Bpp() == source->Bpp() && dest->Colors() == colors;
      for (size_t i = 0; i < colors.size(); ++i) {
        lut[i] =
            sameTable ? static_cast<uint32_t>(i) : dest->RgbToValue(colors[i], static_cast<int>(i));
      }
    } else if (source->Bpp() == dest->Bpp() && source->Is565() == dest->Is565()) {
      mode = Mode::Identity;
    } else if (source->Bpp() >= 24 && dest->Bpp() >= 24) {
      mode = Mode::Identity;  // both hold 0x00RRGGBB values
    } else {
      mode = Mode::General;
    }
  }

  uint32_t operator()(uint32_t v) const {
    switch (mode) {
      case Mode::Identity:
        return v;
      case Mode::Lut:
        // An index beyond the colour table yields value 0 instead of reading past the end of the
        // table.
        return v < lut.size() ? lut[v] : 0;
      case Mode::ToMono:
        // The comparison is made in RGB, so sourceBack must be exactly a colour that ValueToRgb
        // can return for this source.
        return src->ValueToRgb(v) == sourceBack ? 1u : 0u;
      default:
        return dst->RgbToValue(src->ValueToRgb(v));
    }
  }
};

}  // namespace

// The operation is expected in the low byte (0xF0 for a plain fill), unlike BlitSurfaces, which
// takes it from bits 16 to 23. The rectangle is in surface coordinates. No source is available:
// Rop3 receives 0 for it.
void FillWithBrush(Raster& r, const Rect& rect, Hgdiobj brush, uint32_t rop3Code) {
  uint8_t code = static_cast<uint8_t>(rop3Code);
  PatternSource pattern;
  if (UsesPattern(code) && !pattern.Init(r, brush)) return;
  Surface* s = r.surface;
  uint32_t mask = s->ValueMask();
  // Operations that read the destination, such as an inversion, rely on the clip rectangles not
  // overlapping, since a pixel covered twice would be combined twice.
  for (const Rect& clip : r.clip.Rects()) {
    Rect part;
    if (!IntersectRect(&part, &clip, &rect)) continue;
    Touch(r, part);
    for (int y = part.top; y < part.bottom; ++y) {
      // A plain solid fill depends neither on the old pixels nor on the position, so whole spans
      // are written at once.
      if (code == 0xF0 && pattern.solid) {
        s->FillSpan(part.left, part.right, y, pattern.value);
        continue;
      }
      for (int x = part.left; x < part.right; ++x) {
        uint32_t p = 0;
        if (UsesPattern(code) && !pattern.At(x, y, &p)) continue;
        uint32_t d = UsesDest(code) ? s->GetValue(x, y) : 0;
        s->SetValue(x, y, Rop3(code, p, 0, d) & mask);
      }
    }
  }
}

// The heart of every copy: dest rectangle (surface coordinates, widths may be negative to
// mirror), source surface rectangle in source pixels.
bool BlitSurfaces(Raster& r, int dx, int dy, int dw, int dh, const Surface* src, int sx, int sy,
                  int sw, int sh, uint32_t rop, uint32_t sourceBackRgb) {
  uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  Surface* dst = r.surface;
  bool needSrc = UsesSource(code);
  if (needSrc && (!src || !src->IsValid())) return false;
  // Mirroring: a negative size on one side flips the copy. As on the original, a
  // negative extent runs from the given coordinate leftwards (or upwards), that
  // coordinate's pixel included.
  bool flipX = (dw < 0) != (sw < 0);
  bool flipY = (dh < 0) != (sh < 0);
  // With dx = 20 and dw = -10 this gives dx = 11 and dw = 10, so columns 11 to 20 are covered.
  if (dw < 0) {
    dx += dw + 1;
    dw = -dw;
  }
  if (dh < 0) {
    dy += dh + 1;
    dh = -dh;
  }
  if (sw < 0) {
    sx += sw + 1;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh + 1;
    sh = -sh;
  }
  // An empty extent counts as success. Source sizes matter only when the operation reads a source,
  // which lets PatBlt pass zeros for them. The divisions by dw and dh further down rely on this
  // exit.
  if (dw == 0 || dh == 0 || (needSrc && (sw == 0 || sh == 0))) return true;
  Rect destRect{dx, dy, dx + dw, dy + dh};
  PatternSource pattern;
  bool usePattern = UsesPattern(code);
  if (usePattern && !pattern.Init(r, r.dc->state.brush)) {
    // A null brush in a pattern operation leaves the destination as it is.
    return true;
  }
  Converter convert;
  if (needSrc) {
    convert.Init(src, dst, ColorToValue(r, r.dc->state.textColor),
                 ColorToValue(r, r.dc->state.bkColor), sourceBackRgb);
  }
  bool stretch = needSrc && (sw != dw || sh != dh);
  uint32_t mask = dst->ValueMask();
  bool sameSurface = src == dst;
  // Overlapping copies within one surface run against the direction of the move.
  bool bottomToTop = sameSurface && !stretch && dy > sy;
  std::vector<uint32_t> row;
  // Marks the columns of the current row that have a source pixel. Destination pixels without one
  // keep their old value.
  std::vector<uint8_t> present;
  for (const Rect& clip : r.clip.Rects()) {
    Rect part;
    if (!IntersectRect(&part, &clip, &destRect)) continue;
    Touch(r, part);
    int width = part.right - part.left;
    row.resize(static_cast<size_t>(width));
    present.resize(static_cast<size_t>(width));
    for (int i = 0; i < part.bottom - part.top; ++i) {
      int y = bottomToTop ? part.bottom - 1 - i : part.top + i;
      int srcY = 0;
      if (needSrc) {
        int rel = y - dy;
        if (flipY) rel = dh - 1 - rel;
        // Samples at pixel centres: stretching 2 rows to 4 picks rows 0, 0, 1, 1, and shrinking 4
        // to 2 picks rows 1 and 3. The product is formed in 64 bits because the two sizes together
        // can exceed an int.
        srcY = stretch ? sy + static_cast<int>((static_cast<int64_t>(2 * rel + 1) * sh) / (2 * dh))
                       : sy + rel;
        // Rows outside the source leave the destination row untouched, so callers may pass
        // rectangles that reach beyond the source.
        if (srcY < 0 || srcY >= src->Height()) continue;
        // Read the source row first, so a copy onto itself reads unchanged pixels.
        for (int x = part.left; x < part.right; ++x) {
          int relX = x - dx;
          if (flipX) relX = dw - 1 - relX;
          int srcX =
              stretch ? sx + static_cast<int>((static_cast<int64_t>(2 * relX + 1) * sw) / (2 * dw))
                      : sx + relX;
          size_t k = static_cast<size_t>(x - part.left);
          if (srcX < 0 || srcX >= src->Width()) {
            present[k] = 0;
            continue;
          }
          present[k] = 1;
          row[k] = convert(src->GetValue(srcX, srcY));
        }
      }
      // 0xCC depends on the source alone, so row and present have been filled for this line
      // whenever this shortcut is taken. It stores whole 32-bit pixels directly, without reading
      // the destination.
      if (code == 0xCC && dst->Bpp() == 32) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst->Row(y)) + part.left;
        for (int k = 0; k < width; ++k) {
          if (present[static_cast<size_t>(k)]) out[k] = row[static_cast<size_t>(k)] & mask;
        }
        continue;
      }
      for (int x = part.left; x < part.right; ++x) {
        size_t k = static_cast<size_t>(x - part.left);
        if (needSrc && !present[k]) continue;
        uint32_t p = 0;
        if (usePattern && !pattern.At(x, y, &p)) continue;
        uint32_t s = needSrc ? row[k] : 0;
        uint32_t d = UsesDest(code) ? dst->GetValue(x, y) : 0;
        dst->SetValue(x, y, Rop3(code, p, s, d) & mask);
      }
    }
  }
  return true;
}

}  // namespace gdi

using namespace gdi;

namespace {

// Shared path of BitBlt, StretchBlt and PatBlt. It turns DC coordinates into surface coordinates
// and leaves the pixel work to BlitSurfaces. The source DC is looked up only if the operation
// reads it, so a null source handle is fine for pattern operations.
bool DoBlit(Hdc destDc, int x, int y, int w, int h, Hdc srcDc, int xs, int ys, int ws, int hs,
            uint32_t rop) {
  DcObject* dst = LookupDc(destDc);
  if (!dst) return false;
  uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  DcObject* src = nullptr;
  if (UsesSource(code)) {
    src = LookupDc(srcDc);
    if (!src) return false;
  }
  Raster r;
  if (!PrepareRaster(dst, r)) return true;  // nothing visible: success without drawing
  const Surface* srcSurface = nullptr;
  int sx = xs, sy = ys;
  uint32_t srcBack = 0;
  if (src) {
    Point origin{};
    srcSurface = SourceSurface(src, &origin);
    if (!srcSurface) return false;
    // The mapping is a pure offset; sizes are not scaled. For xs = 10, surface origin 100,
    // viewport origin 5 and window origin 2, sx becomes 113.
    sx += origin.x + src->state.viewportOrg.x - src->state.windowOrg.x;
    sy += origin.y + src->state.viewportOrg.y - src->state.windowOrg.y;
    srcBack = ResolveRgb(src, src->state.bkColor, nullptr);
    // Whatever the source DC's colour table maps its background to.
    if (srcSurface->IsIndexed() && srcSurface->Bpp() > 1) {
      srcBack = srcSurface->ValueToRgb(srcSurface->RgbToValue(srcBack));
    }
  }
  bool ok = BlitSurfaces(r, x + r.ox, y + r.oy, w, h, srcSurface, sx, sy, ws, hs, rop, srcBack);
  FinishRaster(r);
  return ok;
}

}  // namespace

// Both sides get the same size, so the copy is never stretched, and a negative size flips both
// sides and therefore mirrors nothing.
bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int xSrc, int ySrc,
            uint32_t rop) {
  return DoBlit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

bool StretchBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, uint32_t rop) {
  return DoBlit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop);
}

bool PatBlt(Hdc dc, int x, int y, int width, int height, uint32_t rop) {
  uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // There is no source to offer, so operations that depend on one are refused here.
  if (UsesSource(code)) return false;
  return DoBlit(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

// Returns 0 only for a bad handle, rectangle or brush. A fully clipped target or a brush of null
// style draws nothing and still returns 1.
int FillRect(Hdc handle, const Rect* rect, Hbrush brush) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !rect) return 0;
  BrushObject scratch;
  if (!BrushFor(HandleCast<Hgdiobj>(brush), scratch)) return 0;
  Raster r;
  if (!PrepareRaster(dc, r)) return 1;
  // Swapped edges are put in order: left = 30 and right = 10 fill columns 10 to 29.
  Rect s{std::min(rect->left, rect->right) + r.ox, std::min(rect->top, rect->bottom) + r.oy,
         std::max(rect->left, rect->right) + r.ox, std::max(rect->top, rect->bottom) + r.oy};
  FillWithBrush(r, s, HandleCast<Hgdiobj>(brush), 0xF0);
  FinishRaster(r);
  return 1;
}

int FrameRect(Hdc handle, const Rect* rect, Hbrush brush) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !rect) return 0;
  BrushObject scratch;
  if (!BrushFor(HandleCast<Hgdiobj>(brush), scratch)) return 0;
  // Unlike in FillRect, swapped edges are not reordered; such a rectangle counts as empty and
  // succeeds without drawing.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  Raster r;
  if (!PrepareRaster(dc, r)) return 1;
  Rect s = *rect;
  OffsetRect(&s, r.ox, r.oy);
  Hgdiobj b = HandleCast<Hgdiobj>(brush);
  // Four strips one pixel thick, all inside the rectangle. The corners are painted twice, which is
  // harmless only because 0xF0 ignores the old pixels; an inverting operation would undo itself
  // there.
  FillWithBrush(r, Rect{s.left, s.top, s.right, s.top + 1}, b, 0xF0);
  FillWithBrush(r, Rect{s.left, s.bottom - 1, s.right, s.bottom}, b, 0xF0);
  FillWithBrush(r, Rect{s.left, s.top, s.left + 1, s.bottom}, b, 0xF0);
  FillWithBrush(r, Rect{s.right - 1, s.top, s.right, s.bottom}, b, 0xF0);
  FinishRaster(r);
  return 1;
}

// The handle is checked further down in DoBlit. A second call with the same rectangle restores the
// pixels.
bool InvertRect(Hdc handle, const Rect* rect) {
  if (!rect) return false;
  return PatBlt(handle, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                kDstInvert);
}

bool DrawFocusRect(Hdc handle, const Rect* rect) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !rect) return false;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  Rect s = *rect;
  OffsetRect(&s, r.ox, r.oy);
  if (s.IsEmpty()) return true;
  Surface* surface = r.surface;
  uint32_t mask = surface->ValueMask();
  // Every second pixel of the frame is inverted, so drawing it twice takes it away.
  auto invert = [&](int x, int y) {
    // The dots follow a checkerboard fixed to the device origin: relative to it, (4, 4) is
    // inverted and (3, 4) is skipped. Drawing and erasing therefore hit the same pixels even if
    // the clip region differs between parts of the frame.
    if (((x - r.deviceOrigin.x) + (y - r.deviceOrigin.y)) & 1) return;
    if (!r.clip.Contains(x, y)) return;
    surface->SetValue(x, y, (~surface->GetValue(x, y)) & mask);
  };
  for (int x = s.left; x < s.right; ++x) {
    invert(x, s.top);
    // Each pixel may be inverted only once per call, or it would return to its old value. So a
    // frame one row high skips its bottom edge, the side loop leaves out the top and bottom rows,
    // and a frame one column wide skips its right side.
    if (s.bottom - 1 != s.top) invert(x, s.bottom - 1);
  }
  for (int y = s.top + 1; y < s.bottom - 1; ++y) {
    invert(s.left, y);
    if (s.right - 1 != s.left) invert(s.right - 1, y);
  }
  Touch(r, s);
  FinishRaster(r);
  return true;
}

int SetDIBitsToDevice(Hdc handle, int xDest, int yDest, uint32_t width, uint32_t height, int xSrc,
                      int ySrc, uint32_t startScan, uint32_t scanLines, const void* bits,
                      const BitmapInfo* info, uint32_t usage) {
  DcObject* dc = LookupDc(handle);
  // Sizes above the int range are refused because they are cast to int for the blit.
  if (!dc || !bits || !info || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return 0;
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return 0;
  // The bits hold scanLines rows starting at startScan, counted from the bottom of the DIB.
  if (startScan >= static_cast<uint32_t>(layout.height)) return 0;
  // Limits the band to the rows the DIB has left: height 100, startScan 90 and scanLines 20 give
  // 10 lines. The subtraction cannot wrap, thanks to the check before it.
  uint32_t lines = std::min<uint32_t>(scanLines, static_cast<uint32_t>(layout.height) - startScan);
  Surface view;
  // The cast only satisfies the Surface interface; the view serves as a source, and the blit does
  // not write to it.
  if (!AttachDibView(view, layout, const_cast<void*>(bits), static_cast<int>(lines), dc)) return 0;
  // Source y counts from the top of the whole DIB; this band starts startScan rows above the
  // bottom.
  int bandTop = layout.bottomUp
                    ? layout.height - static_cast<int>(startScan) - static_cast<int>(lines)
                    : static_cast<int>(startScan);
  Raster r;
  if (!PrepareRaster(dc, r)) return static_cast<int>(lines);
  // Example for a bottom-up DIB of height 100 with startScan 20 and 30 lines: bandTop is 50. A
  // request for ySrc 25 and height 10 starts at row 65 from the top, which is row 15 of the band.
  // Requested rows outside the band are skipped by the range check in BlitSurfaces, so an image
  // can be sent band by band with the same rectangle.
  int sy = layout.bottomUp ? (layout.height - ySrc - static_cast<int>(height)) - bandTop
                           : ySrc - bandTop;
  BlitSurfaces(r, xDest + r.ox, yDest + r.oy, static_cast<int>(width), static_cast<int>(height),
               &view, xSrc, sy, static_cast<int>(width), static_cast<int>(height), kSrcCopy, 0);
  FinishRaster(r);
  return static_cast<int>(lines);
}

// Works on the whole DIB instead of a band and takes the operation in the same bits 16 to 23 form
// as StretchBlt. The result is the DIB's full height, not the number of rows drawn, even when
// nothing is visible.
int StretchDIBits(Hdc handle, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits, const BitmapInfo* info,
                  uint32_t usage, uint32_t rop) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !bits || !info) return 0;
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return 0;
  Surface view;
  if (!AttachDibView(view, layout, const_cast<void*>(bits), layout.height, dc)) return 0;
  Raster r;
  if (!PrepareRaster(dc, r)) return layout.height;
  // For a bottom-up DIB the source origin is its lower-left corner.
  int sy = layout.bottomUp ? layout.height - ySrc - srcHeight : ySrc;
  // With height 100, ySrc 10 and srcHeight 20 a bottom-up DIB gives sy = 70, so rows 70 to 89 from
  // the top are read, which are rows 10 to 29 from the bottom.
  BlitSurfaces(r, xDest + r.ox, yDest + r.oy, destWidth, destHeight, &view, xSrc, sy, srcWidth,
               srcHeight, rop, 0);
  FinishRaster(r);
  return layout.height;
}

}  // namespace plat
