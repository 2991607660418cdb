// Bitmaps: device-dependent bitmaps (true colour, or monochrome), DIB sections, DIB
// transfers, and BMP data read from memory, files and the resource provider.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kernel/FileFaults.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Files.h"
#include "platform/window/ResourceProvider.h"

namespace plat {
namespace gdi {

namespace {

// Turns bitmap data into bitmap objects and back, with nearly all pixel conversion done by one
// blit between surfaces. A header is first checked and reduced to a DibLayout, then a Surface view
// is attached over the caller's bits, and BlitSurfaces copies between that view and a bitmap's own
// surface. BMP data takes the same path after its header variants are normalised and run-length
// data is expanded. New bitmaps are handed to the object table and are known from then on by
// handle. The view only borrows its pixels, so the buffer behind it has to outlive the blit.
constexpr int kMaxDibSide = 16384;

// Packs to 0x00RRGGBB, the order used for surface colour tables here; the reserved byte is
// dropped. Red 0x12, green 0x34, blue 0x56 gives 0x123456.
uint32_t QuadToRgb(const RgbQuad& q) {
  return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) |
         q.rgbBlue;
}

// Assembles little-endian values byte by byte, so the source may sit at an unaligned address, as
// the fields of a BMP file image do.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Checks a header against what surfaces can show directly and derives the layout from it. The
// table pointer means bit masks for bitfield images and colour entries for depths up to 8, and
// tableBytes bounds what is read from it. The result is built in a local and moved to out only at
// the end, so a refused header leaves out untouched.
bool ParseDibHeader(const BitmapInfoHeader& h, const uint8_t* table, size_t tableBytes,
                    uint32_t usage, DibLayout* out) {
  // The limits on both sides keep later arithmetic in range: 16384 pixels of 32 bits make a stride
  // of 65536 bytes, well inside an int. Checking the lower bound of the height here also makes its
  // negation below harmless.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 ||
      h.biHeight < -kMaxDibSide || h.biHeight > kMaxDibSide || h.biPlanes != 1) {
    DebugPrintf("DIB: unsupported header (size %u, %d x %d, planes %u)\n", h.biSize, h.biWidth,
                h.biHeight, static_cast<unsigned>(h.biPlanes));
    return false;
  }
  DibLayout l;
  l.width = h.biWidth;
  // A positive height means the first row in memory is the bottom one; a negative height means top
  // row first, and its magnitude is the row count.
  l.bottomUp = h.biHeight > 0;
  l.height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  l.bpp = h.biBitCount;
  if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 16 && l.bpp != 24 && l.bpp != 32) {
    DebugPrintf("DIB: unsupported depth %d\n", l.bpp);
    return false;
  }
  // Masks are accepted only where they match a layout the surfaces know: 5-6-5 or 5-5-5 at 16
  // bits, and 8-8-8 with blue lowest at 32 bits. Only the 5-6-5 case sets a flag; 5-5-5 is handled
  // like plain 16-bit data.
  if (h.biCompression == kBiBitfields) {
    if (l.bpp != 16 && l.bpp != 32) return false;
    if (tableBytes < 12) return false;
    uint32_t r = ReadU32(table), g = ReadU32(table + 4), b = ReadU32(table + 8);
    if (l.bpp == 16) {
      if (r == 0xF800 && g == 0x07E0 && b == 0x001F) {
        l.rgb565 = true;
      } else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F)) {
        DebugPrintf("DIB: unsupported 16-bit masks %x %x %x\n", r, g, b);
        return false;
      }
    } else if (!(r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF)) {
      DebugPrintf("DIB: unsupported 32-bit masks %x %x %x\n", r, g, b);
      return false;
    }
  } else if (h.biCompression != kBiRgb) {
    DebugPrintf("DIB: compression %u is not drawn directly\n", h.biCompression);
    return false;
  }
  // Rows are padded to 32 bits. Five pixels at 24 bits are 120 bits, (120 + 31) / 32 is 4, so the
  // stride is 16 bytes for 15 bytes of pixels.
  l.stride = ((l.width * l.bpp + 31) / 32) * 4;
  // Widened before multiplying, since the product can be far larger than either factor: the
  // biggest accepted image takes 65536 * 16384 bytes, which is 1 GiB.
  l.imageBytes = static_cast<size_t>(l.stride) * static_cast<size_t>(l.height);
  if (l.bpp <= 8) {
    uint32_t maxColors = 1u << l.bpp;
    // A count of zero means the full table for the depth, and larger counts are cut to it: at 8
    // bits both 0 and 300 give 256 entries.
    uint32_t count = h.biClrUsed ? h.biClrUsed : maxColors;
    if (count > maxColors) count = maxColors;
    // With palette usage the table holds 16-bit indices into a DC's logical palette instead of
    // four-byte colours. They are kept as indices here, because no DC is at hand; ApplyColors
    // resolves them later.
    size_t entryBytes = usage == kDibPalColors ? 2 : 4;
    if (tableBytes < count * entryBytes) {
      DebugPrintf("DIB: colour table of %u entries does not fit\n", count);
      return false;
    }
    if (usage == kDibPalColors) {
      for (uint32_t i = 0; i < count; ++i) l.paletteIdx.push_back(ReadU16(table + i * 2));
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = table + i * 4;
        // An entry is stored as blue, green, red and a reserved byte, so the third byte becomes
        // the high colour channel.
        l.colors.push_back((static_cast<uint32_t>(q[2]) << 16) |
                           (static_cast<uint32_t>(q[1]) << 8) | q[0]);
      }
    }
  }
  *out = std::move(l);
  return true;
}

// Finds the masks or colour table that belong to a header and passes them on to ParseDibHeader.
// The pointer comes without a length, so the size of the table is worked out from the header
// itself, and the caller must really have that many entries behind it.
bool ParseDibLayout(const BitmapInfo* info, uint32_t usage, DibLayout* layout) {
  if (!info) return false;
  const BitmapInfoHeader& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > 1024) return false;
  // The colour table follows the header; its size is what the header says it is.
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  size_t tableBytes = 0;
  if (h.biCompression == kBiBitfields) {
    // Masks sit after a 40-byte header, or inside the larger header versions.
    table = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : table;
    tableBytes = 12;
  } else if (h.biBitCount <= 8) {
    // The count is cut to the depth's maximum exactly as ParseDibHeader does it, so the size
    // computed here always satisfies its check. A bit count of zero gets through this point and is
    // refused there.
    uint32_t count =
        h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    tableBytes = count * (usage == kDibPalColors ? 2u : 4u);
  }
  return ParseDibHeader(h, table, tableBytes, usage, layout);
}

// Installs the layout's colours in an indexed surface and does nothing for other surfaces. Palette
// indices, when present, replace the direct colours and are resolved through the DC at the time of
// the call. The number of entries is limited to the surface's own table.
void ApplyColors(Surface& surface, const DibLayout& layout, const DcObject* dc) {
  if (!surface.IsIndexed()) return;
  std::vector<uint32_t> colors = layout.colors;
  if (!layout.paletteIdx.empty()) {
    colors.clear();
    for (uint16_t index : layout.paletteIdx)
      colors.push_back(ResolveRgb(dc, PaletteIndex(index), nullptr));
  }
  if (!colors.empty())
    surface.SetColors(0, colors.data(),
                      static_cast<uint32_t>(std::min(colors.size(), surface.Colors().size())));
}

// Makes a surface over memory the caller owns, so writes to the view land in that memory. The row
// count is separate from the layout's height because GetDIBits and SetDIBits may pass a buffer
// that holds only some of the scan lines.
bool AttachDibView(Surface& view, const DibLayout& layout, void* bits, int rows,
                   const DcObject* dc) {
  if (rows <= 0) return false;
  if (!view.AttachExternal(static_cast<uint8_t*>(bits), layout.width, rows, layout.bpp,
                           layout.stride, layout.bottomUp, layout.rgb565)) {
    return false;
  }
  ApplyColors(view, layout, dc);
  return true;
}

namespace {

// Expands RLE8 or RLE4 data into bottom-up rows. False for data that runs past its end
// or its picture.
bool DecodeRle(const uint8_t* data, size_t size, int width, int height, int bpp,
               std::vector<uint8_t>& out, int stride) {
  // Zeroing first gives index 0 to each pixel the data skips through a delta, an early end of line
  // or an early end of bitmap.
  out.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  // Writes one index and steps right. Pixels outside the picture are dropped without moving x, so
  // an overlong run is clipped at the right edge and does not wrap to the next row. At 4 bits the
  // even x takes the high half of the byte and the odd x the low half, each leaving its neighbour
  // intact.
  auto put = [&](int value) {
    if (x >= width || y >= height) return;
    uint8_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    if (bpp == 8) {
      row[x] = static_cast<uint8_t>(value);
    } else if (x & 1) {
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
    } else {
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
    }
    ++x;
  };
  // Each step needs two bytes, a count and a value. Data that ends without an end-of-bitmap mark
  // is still accepted with what was drawn so far.
  while (i + 1 < size) {
    uint8_t count = data[i], value = data[i + 1];
    i += 2;
    // An encoded run repeats the value. In RLE4 the two halves of the byte alternate, high half
    // first: the bytes 03 12 draw 1, 2, 1.
    if (count > 0) {
      for (int k = 0; k < count; ++k)
        put(bpp == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      // The two offsets move right and up from the current position, and both must be present
      // before they are read.
      if (i + 1 >= size) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run
      // Values of 3 and up give the number of literal pixels that follow. Five RLE4 pixels take (5
      // + 1) / 2 = 3 bytes, and the read position then moves on by 4 because of the padding.
      int n = value;
      size_t bytes = bpp == 8 ? static_cast<size_t>(n) : static_cast<size_t>((n + 1) / 2);
      if (i + bytes > size) return false;
      for (int k = 0; k < n; ++k) {
        int v = bpp == 8 ? data[i + static_cast<size_t>(k)]
                         : ((k & 1) ? (data[i + static_cast<size_t>(k / 2)] & 0x0F)
                                    : (data[i + static_cast<size_t>(k / 2)] >> 4));
        put(v);
      }
      i += (bytes + 1) & ~static_cast<size_t>(1);  // runs are padded to a word
    }
    // Equality is allowed, since an end of line after the last row leaves y at height. Anything
    // beyond that means the data has left the picture.
    if (y > height) return false;
  }
  return true;
}

// Which kind of bitmap a DC makes "compatible" ones of.
struct CompatibleFormat {
  // The defaults describe a device-dependent bitmap of 32 bits with its top row first, used
  // whenever the DC does not lead to something more specific.
  int bpp = 32;
  bool dib = false;
  bool bottomUp = false;
  bool rgb565 = false;
  // Borrowed from the bitmap selected in the DC, so it is only good while that bitmap exists.
  const Surface* colorsFrom = nullptr;
};

// Only a memory DC can change the defaults, through the bitmap selected into it. One bit per pixel
// is tested before the DIB section case, so a monochrome DIB section yields a plain monochrome
// bitmap and not another section.
CompatibleFormat FormatFor(Hdc handle) {
  CompatibleFormat f;
  DcObject* dc = LookupDc(handle);
  if (dc && dc->memory) {
    BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
    if (bitmap && bitmap->surface.Bpp() == 1) {
      f.bpp = 1;
    } else if (bitmap && bitmap->dibSection) {
      f.bpp = bitmap->surface.Bpp();
      f.dib = true;
      f.bottomUp = bitmap->surface.BottomUp();
      f.rgb565 = bitmap->surface.Is565();
      f.colorsFrom = &bitmap->surface;
    }
  }
  return f;
}

// Allocates the surface and gives the object to the object table, which owns it from then on. The
// raw pointer passed back through out is borrowed and is meant for filling in the new bitmap; it
// is not written when allocation fails.
Hbitmap NewBitmap(int width, int height, int bpp, bool dib, bool bottomUp, bool rgb565,
                  BitmapObject** out) {
  // The object lives on the heap, so the pointer stored in out stays correct when ownership moves
  // to the table.
  auto bitmap = std::make_unique<BitmapObject>();
  if (!bitmap->surface.Allocate(width, height, bpp, bottomUp, rgb565)) return nullptr;
  bitmap->dibSection = dib;
  if (out) *out = bitmap.get();
  return HandleCast<Hbitmap>(AddObject(std::move(bitmap)));
}

// A raster over a bare surface, for conversions that do not go through a DC.
bool SurfaceRaster(Surface* surface, DcObject* dc, Raster& r) {
  r = Raster{};
  r.dc = dc;
  r.surface = surface;
  // The clip covers the entire surface, so whatever clipping the DC has of its own is not put into
  // this raster.
  r.clip.Set(Rect{0, 0, surface->Width(), surface->Height()});
  return surface->IsValid();
}

// Copies a whole view into a new bitmap of the given format.
Hbitmap BitmapFromView(const Surface& view, int bpp, bool dib, bool bottomUp, bool rgb565,
                       DcObject* dc) {
  BitmapObject* bitmap = nullptr;
  Hbitmap handle = NewBitmap(view.Width(), view.Height(), bpp, dib, bottomUp, rgb565, &bitmap);
  if (!handle) return nullptr;
  // Surfaces of equal indexed depth get the same colour table before the blit, so the pixels are
  // converted between matching colours.
  if (bitmap->surface.IsIndexed() && view.IsIndexed() && bitmap->surface.Bpp() == view.Bpp()) {
    bitmap->surface.SetColors(0, view.Colors().data(), static_cast<uint32_t>(view.Colors().size()));
  }
  // Stands in when there is no DC, with black text on a white background as the colours for the
  // conversion.
  DcObject fallback;
  fallback.state.textColor = 0;
  fallback.state.bkColor = 0xFFFFFF;
  Raster r;
  SurfaceRaster(&bitmap->surface, dc ? dc : &fallback, r);
  BlitSurfaces(r, 0, 0, view.Width(), view.Height(), &view, 0, 0, view.Width(), view.Height(),
               kSrcCopy, 0xFFFFFF);
  return handle;
}

}  // namespace

// BMP data in memory: a file image or a packed DIB.
Hbitmap BitmapFromBmpData(const uint8_t* data, size_t size, bool keepAsDib, DcObject* dc) {
  // Sixteen bytes are enough to test for the signature and to read the header size of a packed
  // DIB. A file image needs more, which is checked separately below.
  if (!data || size < 16) {
    DebugPrintf("BMP: data too short (%zu bytes)\n", size);
    return nullptr;
  }
  size_t headerAt = 0;
  size_t pixelsAt = 0;
  bool fileImage = data[0] == 'B' && data[1] == 'M';
  if (fileImage) {
    if (size < 14 + 12) return nullptr;
    // A file states where its pixels start. A packed DIB has no such field, so there the pixels
    // begin right behind the header and table: 40 + 256 * 4 = 1064 for a full 8-bit table.
    pixelsAt = ReadU32(data + 10);
    headerAt = 14;
  }
  uint32_t headerSize = ReadU32(data + headerAt);
  BitmapInfoHeader h{};
  const uint8_t* table = nullptr;
  size_t tableBytes = 0;
  std::vector<uint8_t> coreTable;
  if (headerSize == 12) {
    // The old OS/2 header: 16-bit sizes and three-byte colour entries.
    if (headerAt + 12 > size) return nullptr;
    // Claiming 40 bytes lets the widened old header pass the same check as the newer ones.
    h.biSize = 40;
    h.biWidth = ReadU16(data + headerAt + 4);
    h.biHeight = ReadU16(data + headerAt + 6);
    h.biPlanes = ReadU16(data + headerAt + 8);
    h.biBitCount = ReadU16(data + headerAt + 10);
    size_t at = headerAt + 12;
    if (h.biBitCount <= 8) {
      size_t count = size_t{1} << h.biBitCount;
      if (at + count * 3 > size) {
        DebugPrintf("BMP: colour table runs past the data\n");
        return nullptr;
      }
      for (size_t i = 0; i < count; ++i) {
        // The three-byte entries gain a zero fourth byte, because ParseDibHeader reads entries of
        // four. The vector has to stay alive until that call, as table points into it.
        coreTable.insert(coreTable.end(),
                         {data[at + i * 3], data[at + i * 3 + 1], data[at + i * 3 + 2], 0});
      }
      at += count * 3;
    }
    // Taken only after the loop, since the vector may move its storage while it grows.
    table = coreTable.data();
    tableBytes = coreTable.size();
    if (!fileImage) pixelsAt = at;
  } else {
    if (headerSize < 40 || headerSize > 1024 || headerAt + headerSize > size) {
      DebugPrintf("BMP: bad header size %u\n", headerSize);
      return nullptr;
    }
    std::memcpy(&h, data + headerAt, sizeof h);
    // Longer header versions are cut to their first 40 bytes. The table position was their real
    // size's concern, so headerSize is still used for it below.
    h.biSize = 40;
    size_t at = headerAt + headerSize;
    if (h.biCompression == kBiBitfields) {
      // Headers of 52 bytes or more carry the masks inside themselves at offset 40, so the
      // position behind the header does not advance. With a 40-byte header the masks are 12 extra
      // bytes that push the pixels back.
      if (headerSize >= 52) {
        table = data + headerAt + 40;
        tableBytes = 12;
      } else {
        if (at + 12 > size) return nullptr;
        table = data + at;
        tableBytes = 12;
        at += 12;
      }
    } else if (h.biBitCount <= 8 && h.biBitCount > 0) {
      uint32_t count =
          h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
      if (at + count * 4 > size) {
        DebugPrintf("BMP: colour table of %u entries runs past the data\n", count);
        return nullptr;
      }
      table = data + at;
      tableBytes = count * 4;
      at += count * 4;
    }
    if (!fileImage) pixelsAt = at;
  }
  bool rle = h.biCompression == kBiRle8 || h.biCompression == kBiRle4;
  BitmapInfoHeader plain = h;
  if (rle) {
    // Run-length data must match its depth and must be bottom-up, because DecodeRle produces rows
    // from the bottom.
    if ((h.biCompression == kBiRle8 && h.biBitCount != 8) ||
        (h.biCompression == kBiRle4 && h.biBitCount != 4) || h.biHeight < 0) {
      DebugPrintf("BMP: bad run-length header\n");
      return nullptr;
    }
    // ParseDibHeader refuses compressed images, so it is shown the header the picture has after
    // expansion.
    plain.biCompression = kBiRgb;
  }
  DibLayout layout;
  if (!ParseDibHeader(plain, table, tableBytes, kDibRgbColors, &layout)) return nullptr;
  // This must come before the subtractions below, which are unsigned and would wrap to a huge
  // remaining size.
  if (pixelsAt > size) {
    DebugPrintf("BMP: pixel data starts past the end\n");
    return nullptr;
  }
  std::vector<uint8_t> expanded;
  const uint8_t* pixels = data + pixelsAt;
  if (rle) {
    if (!DecodeRle(pixels, size - pixelsAt, layout.width, layout.height, layout.bpp, expanded,
                   layout.stride)) {
      DebugPrintf("BMP: run-length data is damaged\n");
      return nullptr;
    }
    // The expanded rows belong to a local vector. That is enough, since the view is copied into a
    // new bitmap before the function returns.
    pixels = expanded.data();
  } else if (size - pixelsAt < layout.imageBytes) {
    DebugPrintf("BMP: pixel data is short (%zu of %zu bytes)\n", size - pixelsAt,
                layout.imageBytes);
    return nullptr;
  }
  Surface view;
  if (!AttachDibView(view, layout, const_cast<uint8_t*>(pixels), layout.height, dc)) return nullptr;
  // Kept as a DIB section, the bitmap retains its depth, row order and 16-bit layout; otherwise it
  // becomes a 32-bit bitmap with its top row first.
  if (keepAsDib) return BitmapFromView(view, layout.bpp, true, layout.bottomUp, layout.rgb565, dc);
  return BitmapFromView(view, 32, false, false, false, dc);
}

}  // namespace gdi

using namespace gdi;

Hbitmap CreateBitmap(int width, int height, uint32_t planes, uint32_t bpp, const void* bits) {
  if (planes != 1 || width < 0 || height < 0) return nullptr;
  // An empty size gives a one by one monochrome bitmap instead of a failure, whatever depth was
  // asked for.
  if (width == 0 || height == 0) {
    width = height = 1;
    bpp = 1;
  }
  // Rounds the depth up to one the surfaces store: 4 becomes 8, 15 becomes 16, and anything above
  // 24 becomes 32.
  int depth = bpp == 1 ? 1 : (bpp <= 8 ? 8 : (bpp <= 16 ? 16 : (bpp <= 24 ? 24 : 32)));
  BitmapObject* bitmap = nullptr;
  Hbitmap handle = NewBitmap(width, height, depth, false, false, false, &bitmap);
  if (!handle) return nullptr;
  if (bits) {
    // Device-dependent bits: rows padded to 16 bits, top row first.
    int rowBytes = ((width * depth + 15) / 16) * 2;
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
      // The two sides may pad their rows differently, so only the shorter length is copied. Ten
      // monochrome pixels take 2 bytes in the caller's rows.
      std::memcpy(bitmap->surface.Row(y),
                  src + static_cast<size_t>(y) * static_cast<size_t>(rowBytes),
                  static_cast<size_t>(std::min(rowBytes, bitmap->surface.Stride())));
    }
  }
  return handle;
}

// A null DC is accepted and gives the 32-bit default, while a handle that names no DC fails. When
// a DIB section is selected in a memory DC, the result copies its format and, for indexed depths,
// its colours.
Hbitmap CreateCompatibleBitmap(Hdc dc, int width, int height) {
  if (dc && !LookupDc(dc)) return nullptr;
  if (width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  CompatibleFormat f = FormatFor(dc);
  BitmapObject* bitmap = nullptr;
  Hbitmap handle = NewBitmap(width, height, f.bpp, f.dib, f.bottomUp, f.rgb565, &bitmap);
  if (handle && f.colorsFrom && bitmap->surface.IsIndexed()) {
    bitmap->surface.SetColors(0, f.colorsFrom->Colors().data(),
                              static_cast<uint32_t>(f.colorsFrom->Colors().size()));
  }
  return handle;
}

Hbitmap CreateDIBitmap(Hdc dc, const BitmapInfoHeader* header, uint32_t init, const void* bits,
                       const BitmapInfo* info, uint32_t usage) {
  if (!header || (dc && !LookupDc(dc))) return nullptr;
  CompatibleFormat f = FormatFor(dc);
  int width = header->biWidth;
  int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return nullptr;
  // Without initial bits only the size from the header counts. With them, both size and layout
  // come from info, and the header has merely passed the range check above.
  if (!(init & kCbmInit) || !bits || !info) {
    return NewBitmap(width, height, f.bpp == 1 ? 1 : 32, false, false, false, nullptr);
  }
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return nullptr;
  Surface view;
  if (!AttachDibView(view, layout, const_cast<void*>(bits), layout.height, LookupDc(dc)))
    return nullptr;
  // The result is monochrome or 32 bits and never a DIB section, even when the DC has one
  // selected.
  return BitmapFromView(view, f.bpp == 1 ? 1 : 32, false, false, false, LookupDc(dc));
}

Hbitmap CreateDIBSection(Hdc dc, const BitmapInfo* info, uint32_t usage, void** bits,
                         Handle section, uint32_t offset) {
  (void)section;
  (void)offset;
  // Cleared before any check, so the caller sees null after each kind of failure.
  if (bits) *bits = nullptr;
  if (dc && !LookupDc(dc)) return nullptr;
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return nullptr;
  BitmapObject* bitmap = nullptr;
  Hbitmap handle = NewBitmap(layout.width, layout.height, layout.bpp, true, layout.bottomUp,
                             layout.rgb565, &bitmap);
  if (!handle) return nullptr;
  ApplyColors(bitmap->surface, layout, LookupDc(dc));
  // The caller gets the surface's own memory and can draw into it directly. The pointer belongs to
  // the bitmap and must not be freed or used after the bitmap is gone.
  if (bits) *bits = bitmap->surface.Bits();
  return handle;
}

namespace {
// Colour tables are reachable only through a memory DC with an indexed DIB section selected. In
// other cases this is null, and both callers below then report zero entries.
BitmapObject* SelectedDib(Hdc handle) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !dc->memory) return nullptr;
  BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
  return bitmap && bitmap->dibSection && bitmap->surface.IsIndexed() ? bitmap : nullptr;
}
}  // namespace

uint32_t SetDIBColorTable(Hdc dc, uint32_t start, uint32_t count, const RgbQuad* colors) {
  BitmapObject* bitmap = SelectedDib(dc);
  if (!bitmap || !colors) return 0;
  size_t size = bitmap->surface.Colors().size();
  if (start >= size) return 0;
  // The start was checked first, so the subtraction cannot wrap. With 256 colours, start 250 and
  // count 10 change 6 entries, and 6 is returned.
  count = std::min<uint32_t>(count, static_cast<uint32_t>(size - start));
  std::vector<uint32_t> rgb(count);
  for (uint32_t i = 0; i < count; ++i) rgb[i] = QuadToRgb(colors[i]);
  bitmap->surface.SetColors(start, rgb.data(), count);
  return count;
}

uint32_t GetDIBColorTable(Hdc dc, uint32_t start, uint32_t count, RgbQuad* colors) {
  BitmapObject* bitmap = SelectedDib(dc);
  if (!bitmap || !colors) return 0;
  const std::vector<uint32_t>& table = bitmap->surface.Colors();
  if (start >= table.size()) return 0;
  count = std::min<uint32_t>(count, static_cast<uint32_t>(table.size() - start));
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t c = table[start + i];
    // Splits 0x00RRGGBB back into blue, green, red and a zero reserved byte, the reverse of
    // QuadToRgb.
    colors[i] = RgbQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                        static_cast<uint8_t>(c >> 16), 0};
  }
  return count;
}

// Works in three ways. Null bits with a zero bit count fill in the header; null bits with a bit
// count complete and check the caller's header; real bits also receive the scan lines, converted
// to the layout that header asks for. The result is 1 for the queries and the number of lines for
// a copy.
int GetDIBits(Hdc handle, Hbitmap bitmapHandle, uint32_t startScan, uint32_t scanLines, void* bits,
              BitmapInfo* info, uint32_t usage) {
  DcObject* dc = LookupDc(handle);
  BitmapObject* bitmap = LookupBitmap(HandleCast<Hgdiobj>(bitmapHandle));
  if (!dc || !bitmap || !info) return 0;
  const Surface& s = bitmap->surface;
  BitmapInfoHeader& h = info->bmiHeader;
  if (h.biSize < 40) return 0;
  if (!bits) {
    // Fill in the header the bitmap would have.
    if (h.biBitCount == 0) {
      h.biWidth = s.Width();
      h.biHeight = s.Height();
      h.biPlanes = 1;
      h.biBitCount = static_cast<uint16_t>(s.Bpp());
      h.biCompression = s.Bpp() == 16 && s.Is565() ? kBiBitfields : kBiRgb;
      h.biSizeImage = static_cast<uint32_t>(((s.Width() * s.Bpp() + 31) / 32) * 4 * s.Height());
      h.biClrUsed = 0;
      return 1;
    }
  }
  // The caller's header decides the layout of the bits (width and height come from the bitmap).
  h.biWidth = s.Width();
  if (h.biHeight == 0) h.biHeight = s.Height();
  int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The height is forced to the bitmap's, but its sign stays, since that is how the caller chooses
  // the row order: -1 on a bitmap of 100 rows becomes -100.
  if (rows != s.Height()) h.biHeight = h.biHeight < 0 ? -s.Height() : s.Height();
  // The caller must have room for the bitmap's full table behind the header, as all of its colours
  // are written there.
  if (h.biBitCount <= 8 && h.biBitCount > 0 && s.IsIndexed() && s.Bpp() == h.biBitCount &&
      usage == kDibRgbColors) {
    // Indexed to the same depth: the bitmap's own colour table goes out with the indices.
    for (size_t i = 0; i < s.Colors().size(); ++i) {
      uint32_t c = s.Colors()[i];
      info->bmiColors[i] = RgbQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c >> 16), 0};
    }
    // Zero makes the parse below read the full table just written, whatever count the caller had
    // left there.
    h.biClrUsed = 0;
  }
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return 0;
  if (!bits) return 1;
  if (startScan >= static_cast<uint32_t>(layout.height)) return 0;
  uint32_t lines = std::min<uint32_t>(scanLines, static_cast<uint32_t>(layout.height) - startScan);
  Surface view;
  if (!AttachDibView(view, layout, bits, static_cast<int>(lines), dc)) return 0;
  Raster r;
  SurfaceRaster(&view, dc, r);
  // Scan lines count from the bottom for bottom-up layouts.
  int top = layout.bottomUp ? layout.height - static_cast<int>(startScan) - static_cast<int>(lines)
                            : static_cast<int>(startScan);
  BlitSurfaces(r, 0, 0, layout.width, static_cast<int>(lines), &s, 0, top, layout.width,
               static_cast<int>(lines), kSrcCopy, 0xFFFFFF);
  return static_cast<int>(lines);
}

int SetDIBits(Hdc handle, Hbitmap bitmapHandle, uint32_t startScan, uint32_t scanLines,
              const void* bits, const BitmapInfo* info, uint32_t usage) {
  DcObject* dc = LookupDc(handle);
  BitmapObject* bitmap = LookupBitmap(HandleCast<Hgdiobj>(bitmapHandle));
  if ((handle && !dc) || !bitmap || !bits || !info) return 0;
  DibLayout layout;
  if (!ParseDibLayout(info, usage, &layout)) return 0;
  if (startScan >= static_cast<uint32_t>(layout.height)) return 0;
  uint32_t lines = std::min<uint32_t>(scanLines, static_cast<uint32_t>(layout.height) - startScan);
  Surface view;
  if (!AttachDibView(view, layout, const_cast<void*>(bits), static_cast<int>(lines), dc)) return 0;
  Raster r;
  DcObject fallback;
  SurfaceRaster(&bitmap->surface, dc ? dc : &fallback, r);
  int top = layout.bottomUp ? layout.height - static_cast<int>(startScan) - static_cast<int>(lines)
                            : static_cast<int>(startScan);
  BlitSurfaces(r, 0, top, layout.width, static_cast<int>(lines), &view, 0, 0, layout.width,
               static_cast<int>(lines), kSrcCopy, 0xFFFFFF);
  return static_cast<int>(lines);
}

bool GetBitmapDimensionEx(Hbitmap handle, Size* size) {
  BitmapObject* bitmap = LookupBitmap(HandleCast<Hgdiobj>(handle));
  if (!bitmap || !size) return false;
  *size = Size{0, 0};  // no physical dimension was ever set
  return true;
}

// Copies rows from the top, padded to 16 bits and not to the 32 of a DIB: three pixels at 24 bits
// take 10 bytes a row instead of 12. Null bits ask for the total size. The last row may be cut
// short when count runs out.
long GetBitmapBits(Hbitmap handle, long count, void* bits) {
  BitmapObject* bitmap = LookupBitmap(HandleCast<Hgdiobj>(handle));
  if (!bitmap || count < 0) return 0;
  const Surface& s = bitmap->surface;
  int rowBytes = ((s.Width() * s.Bpp() + 15) / 16) * 2;
  long total = static_cast<long>(rowBytes) * s.Height();
  if (!bits) return total;
  long copied = 0;
  uint8_t* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < s.Height() && copied < count; ++y) {
    long n = std::min<long>(rowBytes, count - copied);
    // Limited to the surface's stride, so a row is never read past its own storage.
    std::memcpy(out + copied, s.Row(y), static_cast<size_t>(std::min<long>(n, s.Stride())));
    copied += n;
  }
  return copied;
}

// No DC takes part, so any conversion uses the black and white fallback of BitmapFromView.
Hbitmap LoadBitmapFromMemory(const void* data, uint32_t size, bool keepAsDibSection) {
  return BitmapFromBmpData(static_cast<const uint8_t*>(data), size, keepAsDibSection, nullptr);
}

namespace {
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
  std::FILE* f = FileOpen(name, "rb");
  if (!f) return false;
  out.clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    out.insert(out.end(), buffer, buffer + n);
    // Reading stops once the data passes 256 MiB. The check follows each block, so at most one
    // block of 64 KiB is held beyond that limit.
    if (out.size() > (size_t{256} << 20)) {
      std::fclose(f);
      return false;
    }
  }
  std::fclose(f);
  return true;
}
}  // namespace

Handle LoadImage(Hinstance instance, const char* name, uint32_t type, int cx, int cy,
                 uint32_t flags) {
  (void)cx;
  (void)cy;
  if (type != kImageBitmap || !name)
    return nullptr;  // icons and cursors come through LoadIcon/LoadCursor
  std::vector<uint8_t> data;
  if (flags & kLrLoadFromFile) {
    // A resource id travels in the pointer itself and is no address, so it has to be ruled out
    // before name is opened or printed as a string.
    if (IsIntResource(name) || !ReadWholeFile(name, data)) {
      DebugPrintf("LoadImage: cannot read %s\n", IsIntResource(name) ? "(id)" : name);
      return nullptr;
    }
  } else {
    ResourceProvider* provider = GetResourceProvider();
    if (!provider || !provider->LoadBitmapData(instance, name, &data)) return nullptr;
  }
  // Both sources end as bytes in memory and share one parser, which also turns down an empty file.
  // The requested width and height are not applied; the bitmap has the size stored in its data.
  return BitmapFromBmpData(data.data(), data.size(), (flags & kLrCreateDibSection) != 0, nullptr);
}

// With no flags set, the data comes from the resource provider and the result is a 32-bit bitmap,
// not a DIB section.
Hbitmap LoadBitmap(Hinstance instance, const char* name) {
  return static_cast<Hbitmap>(LoadImage(instance, name, kImageBitmap, 0, 0, 0));
}

// Builds the complete file in memory and writes it in one call. An 8-bit bitmap keeps its indices
// and colour table; other depths are converted to 24-bit colour.
bool SaveBitmapToFile(Hbitmap handle, const char* fileName) {
  BitmapObject* bitmap = LookupBitmap(HandleCast<Hgdiobj>(handle));
  if (!bitmap || !fileName) return false;
  const Surface& s = bitmap->surface;
  bool indexed = s.Bpp() == 8;
  int bpp = indexed ? 8 : 24;
  uint32_t stride = static_cast<uint32_t>(((s.Width() * bpp + 31) / 32) * 4);
  uint32_t colors = indexed ? 256 : 0;
  // The pixels follow the 14-byte file header, the 40-byte info header and the table: 14 + 40 +
  // 1024 = 1078 for 8 bits, and 54 for 24 bits.
  uint32_t offBits = 14 + 40 + colors * 4;
  uint32_t imageSize = stride * static_cast<uint32_t>(s.Height());
  // Zero filling supplies what is not written below: the reserved fields, the compression field
  // that means uncompressed, and the padding at the end of rows.
  std::vector<uint8_t> out(offBits + imageSize, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, offBits);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(s.Width()));
  put32(22, static_cast<uint32_t>(s.Height()));
  put16(26, 1);
  put16(28, static_cast<uint16_t>(bpp));
  put32(34, imageSize);
  // The fields at 38 and 42 are the horizontal and vertical resolution in pixels per metre.
  put32(38, 2835);
  put32(42, 2835);
  put32(46, colors);
  for (uint32_t i = 0; i < colors; ++i) {
    // A full table of 256 entries is written to match offBits, with black for entries the surface
    // does not have.
    uint32_t c = i < s.Colors().size() ? s.Colors()[i] : 0;
    out[54 + i * 4] = static_cast<uint8_t>(c);
    out[54 + i * 4 + 1] = static_cast<uint8_t>(c >> 8);
    out[54 + i * 4 + 2] = static_cast<uint8_t>(c >> 16);
  }
  for (int y = 0; y < s.Height(); ++y) {
    // The positive height in the header promises the bottom row first, so row 0 of the surface
    // goes last in the file.
    uint8_t* row = out.data() + offBits + static_cast<size_t>(s.Height() - 1 - y) * stride;
    for (int x = 0; x < s.Width(); ++x) {
      if (indexed) {
        row[x] = static_cast<uint8_t>(s.GetValue(x, y));
      } else {
        uint32_t c = s.ValueToRgb(s.GetValue(x, y));
        row[x * 3] = static_cast<uint8_t>(c);
        row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
      }
    }
  }
  return WriteFileWhole(fileName, out.data(), out.size());
}

}  // namespace plat
