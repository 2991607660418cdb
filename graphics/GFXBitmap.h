// The engine's in-memory image: pixel rows of 8 or 16 bits, up to eight smaller 8-bit detail
// levels for the texture code, an optional palette of its own and the flags that tell the
// blitters how to draw it. Files: the chunked "PBMP" form (read and written) and Windows
// bitmaps (read, and written with a 256-entry colour table).
#pragma once

#include <cstddef>

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Stream.h"
#include "foundation/Types.h"

class GFXPalette;
class PoolAlloc;

// flags
constexpr u32 kBitmapModeMask = 0x7;     // drawing mode of the software entries
constexpr u32 kBitmapTransparent = 0x1;  // index 0 is not drawn
constexpr u32 kBitmapAlphaIndex = 0x4;   // translucent / Glide alpha-and-index texture
constexpr u32 kBitmapOwnsPixels = 0x8;   // frees bits and the detail levels
constexpr u32 kBitmapChanged = 0x10;     // pixels changed since the last texture download

// Load flags
constexpr u32 kBitmapLoadPalette = 0x1;  // keep an embedded palette
// Save flags
constexpr u32 kBitmapSavePalette = 0x1;          // write the palette
constexpr u32 kBitmapSaveWindows = 0x80000000u;  // a Windows bitmap instead of "PBMP"

constexpr i32 kBitmapMaxLevels = 9;
// Images larger than this on either side are not images of this program.
constexpr i32 kBitmapMaxSide = 4096;

class GFXBitmap {
 public:
  GFXBitmap();
  ~GFXBitmap();
  GFXBitmap(const GFXBitmap&) = delete;
  GFXBitmap& operator=(const GFXBitmap&) = delete;

  // Instances come from the bitmap pool; a failed allocation gives null, not an exception.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static void ReservePool(u32 count);
  static PoolAlloc& GetPool();

  static GFXBitmap* Create(i32 width, i32 height, i32 depth);
  // A view of the inclusive rectangle of source; the source keeps (and must outlive) the pixels.
  static GFXBitmap* CreateSubBitmap(GFXBitmap* source, const RectI& rect);
  static void Delete(GFXBitmap* bitmap, bool free);

  // stopLevel: with a detail level of that number read, the load ends there (0 reads all).
  static GFXBitmap* LoadFile(const char* path, u32 flags, u32 stopLevel);
  static GFXBitmap* LoadStream(StreamIO& stream, u32 flags, u32 stopLevel);
  // Fills this bitmap from the stream (emptied first). containerEnd: the end of a "PBMP" body
  // whose header the caller already read, else -1.
  bool ReadStream(StreamIO& stream, u32 flags, u32 stopLevel, i64 containerEnd = -1);
  static bool SaveFile(const GFXBitmap* bitmap, const char* path, u32 flags);
  static bool SaveStream(const GFXBitmap* bitmap, StreamIO& stream, u32 flags);
  static u32 GetStoredSize(const GFXBitmap* bitmap, u32 flags);

  // Empties the bitmap: palette, owned pixels and levels; clears the owner's link.
  void Destroy();
  // Frees levels 0 .. count - 1 (level 0 is bits); pixels the bitmap does not own are only
  // dropped, never freed.
  void FreeDetailLevels(u32 count);

  i32 GetWidth() const { return width; }
  i32 GetHeight() const { return height; }
  i32 GetStride() const { return stride; }
  i32 GetBitDepth() const { return depth; }
  u8* GetAddress(i32 x, i32 y) const {
    return bits + static_cast<ptrdiff_t>(y) * stride + x * depth / 8;
  }
  u8* GetAddress(const Point2I& p) const { return GetAddress(p.x, p.y); }
  // Bytes of detail level i (1 .. 8): (width >> i) x (height >> i).
  u32 GetLevelSize(u32 level) const;

  static i32 StrideFor(i32 width, i32 depth) { return ((width * depth >> 3) + 3) & ~3; }

  i32 width = 0;
  i32 height = 0;
  i32 stride = 0;
  i32 depth = 0;
  u32 imageSize = 0;
  // A word of whoever keeps a reference to this bitmap; set to 0 when the bitmap goes.
  GFXBitmap** ownerLink = nullptr;
  u8* bits = nullptr;
  GFXPalette* palette = nullptr;
  u32 flags = 0;
  u8* levels[kBitmapMaxLevels] = {};
  u32 levelCount = 0;

 private:
  bool ReadWindowsBitmap(StreamIO& stream, u32 loadFlags, i64 fileStart);
  static bool SaveWindowsBitmap(const GFXBitmap* bitmap, StreamIO& stream);
};
