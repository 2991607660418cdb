/*
 * Holds 8-bit and 16-bit images with optional smaller detail levels and a palette, and moves them
 * between memory and two stored forms, PBMP chunks and Windows BMP. ReadStream takes the chunks
 * one by one and hands over to ReadWindowsBitmap when the stream starts with a BMP; both leave the
 * rows top first. SaveStream announces its length through GetStoredSize before writing, so the two
 * must change together. The kBitmapOwnsPixels flag decides whether Destroy frees pixels or only
 * forgets them, which lets a sub-bitmap share its source's memory.
 */
#include "graphics/GFXBitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/PoolAlloc.h"
#include "graphics/GFXChunk.h"
#include "graphics/GFXFileIO.h"
#include "graphics/GFXPalette.h"

namespace {

constexpr u32 kBmpFileHeaderSize = 14;
constexpr u32 kBmpInfoHeaderSize = 40;
// 14 + 40 + 1024 = 1078: the writer puts out a full table of 256 four-byte colours at either
// depth, so the pixels start at a fixed place.
constexpr u32 kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + 1024;
constexpr u16 kBmpType = 0x4D42;  // "BM"

// Gives null on failure, which the callers test for, and leaves the bytes unset: a caller that
// does not fill them all has to clear them first.
u8* AllocPixels(u32 size) { return new (std::nothrow) u8[size ? size : 1]; }

constexpr u32 kBmpRgb = 0;
constexpr u32 kBmpRle8 = 1;

// Expands run-length coded 8-bit rows (bottom row first) into top-down rows; pixels the
// code skips stay 0. Writers code the row padding too, so pixels past the row's bytes (or
// above the top row) are dropped, never written.
bool DecodeRle8(const u8* in, u32 size, u8* out, i32 height, i32 stride) {
  i32 x = 0, y = height - 1;
  u32 at = 0;
  // y only falls from height - 1 and x only grows or returns to 0, so these two tests keep the
  // write inside the rows. x moves on even for a dropped pixel, so that later moves count from the
  // right place.
  auto put = [&](u8 v) {
    if (x < stride && y >= 0) out[static_cast<size_t>(y) * stride + x] = v;
    ++x;
  };
  // Codes come in pairs. 3, 7 puts the value 7 three times; a first byte of 0 makes the second a
  // command: 0 ends the row, 1 ends the picture, 2 moves, and 3 or more gives that many literal
  // pixels.
  while (at + 2 <= size) {
    const u8 n = in[at], v = in[at + 1];
    at += 2;
    if (n > 0) {
      for (u32 i = 0; i < n; ++i) put(v);
      continue;
    }
    if (v == 0) {
      x = 0;
      --y;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (at + 2 > size) return false;
      x += in[at];
      // The file counts rows upwards and y counts them downwards, so the move is subtracted.
      y -= in[at + 1];
      at += 2;
    } else {
      if (at + v > size) return false;
      for (u32 i = 0; i < v; ++i) put(in[at + i]);
      // Literal runs are padded to an even length: 3 pixels take 4 bytes. If the pad byte is
      // missing at the very end, at passes size and the loop stops.
      at += v + (v & 1);
    }
  }
  // Data that runs out between codes is taken even without an end mark.
  return true;
}

// Takes 64-bit values so that sizes from a file, and a negated height, are judged before they are
// narrowed.
bool ValidImage(i64 width, i64 height, i64 depth) {
  return (depth == 8 || depth == 16) && width >= 1 && width <= kBitmapMaxSide && height >= 1 &&
         height <= kBitmapMaxSide;
}

}  // namespace

// ---- Pool ----

PoolAlloc& GFXBitmap::GetPool() {
  // Made on first use, so a bitmap created while other statics are still being set up finds the
  // pool ready.
  static PoolAlloc pool(sizeof(GFXBitmap), 8000);
  return pool;
}

// Being noexcept, a null result makes the new expression skip the constructor and give null, which
// is what the checks after "new GFXBitmap" rely on.
void* GFXBitmap::operator new(std::size_t size) noexcept { return GetPool().AllocForSize(size); }

void GFXBitmap::operator delete(void* p, std::size_t size) noexcept {
  GetPool().FreeForSize(p, size);
}

void GFXBitmap::ReservePool(u32 count) { GetPool().SetBlockCount(count); }

// ---- Life cycle ----

GFXBitmap::GFXBitmap() = default;

GFXBitmap::~GFXBitmap() { Destroy(); }

// Also runs at the start of ReadStream and when it fails, so it must leave an object that can be
// filled again and destroyed again.
void GFXBitmap::Destroy() {
  delete palette;
  palette = nullptr;
  if (flags & kBitmapOwnsPixels) {
    delete[] bits;
    // levels[0] is the same block as bits, so the loop stops at 1 to avoid freeing it twice.
    for (int i = kBitmapMaxLevels - 1; i >= 1; --i) delete[] levels[i];
  }
  bits = nullptr;
  for (u8*& level : levels) level = nullptr;
  levelCount = 0;
  flags = 0;
  if (ownerLink) *ownerLink = nullptr;
}

// With free false only the destructor runs, and the object's memory stays the caller's to release.
void GFXBitmap::Delete(GFXBitmap* bitmap, bool free) {
  if (!bitmap) return;
  if (free) {
    delete bitmap;
  } else {
    bitmap->~GFXBitmap();
  }
}

// Drops levels 0 to count - 1. Level 0 is the image itself, so a count of 1 already takes bits
// away. levelCount stays as it was; the writer skips levels that are null.
void GFXBitmap::FreeDetailLevels(u32 count) {
  const u32 n = std::min<u32>(count, kBitmapMaxLevels);
  for (u32 i = 0; i < n; ++i) {
    if (!levels[i]) continue;
    if (flags & kBitmapOwnsPixels) delete[] levels[i];
    levels[i] = nullptr;
    if (i == 0) bits = nullptr;
  }
}

// Counts pixels: level 2 of a 64 by 32 image is 16 * 8 = 128. A side shifted down to nothing gives
// 0, as for level 3 of a 4 by 4 image. Reader and writer both size detail levels by this, so they
// agree on the chunk length.
u32 GFXBitmap::GetLevelSize(u32 level) const {
  if (level >= kBitmapMaxLevels) return 0;
  return static_cast<u32>(width >> level) * static_cast<u32>(height >> level);
}

GFXBitmap* GFXBitmap::Create(i32 width, i32 height, i32 depth) {
  if (!ValidImage(width, height, depth)) return nullptr;
  auto* bitmap = new GFXBitmap;
  if (!bitmap) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->depth = depth;
  bitmap->stride = StrideFor(width, depth);
  bitmap->imageSize = static_cast<u32>(height) * static_cast<u32>(bitmap->stride);
  bitmap->bits = AllocPixels(bitmap->imageSize);
  if (!bitmap->bits) {
    delete bitmap;
    return nullptr;
  }
  std::memset(bitmap->bits, 0, bitmap->imageSize);
  bitmap->flags = kBitmapOwnsPixels;
  bitmap->levels[0] = bitmap->bits;
  bitmap->levelCount = 1;
  return bitmap;
}

// The result points into the source's pixels and does not own them, so the source must keep its
// pixels for as long as the result is used. Changes made through one show in the other.
GFXBitmap* GFXBitmap::CreateSubBitmap(GFXBitmap* source, const RectI& rect) {
  if (!source || !source->bits || rect.Left() < 0 || rect.Top() < 0 ||
      rect.Right() >= source->width || rect.Bottom() >= source->height ||
      rect.Right() < rect.Left() || rect.Bottom() < rect.Top()) {
    return nullptr;
  }
  auto* bitmap = new GFXBitmap;
  if (!bitmap) return nullptr;
  // The rectangle's right and bottom edges are inside it: 10 to 19 is 10 pixels wide.
  bitmap->width = rect.Right() - rect.Left() + 1;
  bitmap->height = rect.Bottom() - rect.Top() + 1;
  // Rows still lie as far apart as in the source, whatever the narrower width.
  bitmap->stride = source->stride;
  bitmap->depth = source->depth;
  bitmap->imageSize = static_cast<u32>(bitmap->height) * static_cast<u32>(bitmap->stride);
  bitmap->bits = source->GetAddress(rect.Left(), rect.Top());
  bitmap->levels[0] = bitmap->bits;
  bitmap->levelCount = 1;
  return bitmap;
}

// ---- Reading ----

GFXBitmap* GFXBitmap::LoadStream(StreamIO& stream, u32 loadFlags, u32 stopLevel) {
  auto* bitmap = new GFXBitmap;
  if (!bitmap) return nullptr;
  if (!bitmap->ReadStream(stream, loadFlags, stopLevel)) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

GFXBitmap* GFXBitmap::LoadFile(const char* path, u32 loadFlags, u32 stopLevel) {
  GfxFileReader file(path);
  return file.IsOpen() ? LoadStream(file.Stream(), loadFlags, stopLevel) : nullptr;
}

bool GFXBitmap::SaveFile(const GFXBitmap* bitmap, const char* path, u32 saveFlags) {
  if (!bitmap || !bitmap->bits) return false;
  GfxFileWriter file(path);
  return file.IsOpen() && file.Finish(SaveStream(bitmap, file.Stream(), saveFlags));
}

// The old content goes first, so a failed read leaves no pixels and no palette, not the former
// image.
bool GFXBitmap::ReadStream(StreamIO& stream, u32 loadFlags, u32 stopLevel, i64 containerEnd) {
  Destroy();
  levelCount = 1;
  ChunkReader reader(stream, containerEnd);
  bool sawHead = false;
  auto fail = [this]() {
    Destroy();
    return false;
  };
  for (;;) {
    const ChunkReader::Result next = reader.Next();
    if (next == ChunkReader::kDone) break;
    if (next == ChunkReader::kFail) return fail();
    // The first two bytes of a BMP land in the low half of the tag. Only the first chunk is
    // tested, since later tags belong to a PBMP.
    if (reader.IsFirst() && (reader.tag & 0xFFFF) == kBmpType) {
      if (!ReadWindowsBitmap(stream, loadFlags, reader.ChunkStart())) return fail();
      return true;
    }
    switch (reader.tag) {
      case kTagPBMP:
        reader.EnterContainer();
        // Goes straight to the first chunk inside; ending the chunk here would pass over the
        // contents.
        continue;
      case kTagHead: {
        u32 head[5];
        // A second head is refused because levels already read were sized by the first one.
        if (sawHead || reader.size < sizeof head || !stream.ReadBytes(sizeof head, head)) {
          GfxDebug("PBMP: bad head chunk\n");
          return fail();
        }
        const i32 w = static_cast<i32>(head[1]), h = static_cast<i32>(head[2]),
                  d = static_cast<i32>(head[3]);
        if (!ValidImage(w, h, d)) {
          GfxDebug("PBMP: %d x %d at %d bits is not an image\n", w, h, d);
          return fail();
        }
        sawHead = true;
        reader.SetChunksLeft(head[0] & 0xFFFFFF);
        width = w;
        height = h;
        depth = d;
        // This overwrites the ownership bit, which is possible only because detail levels and
        // image data are refused before the head, so there are no pixels yet.
        flags = head[4];
        stride = StrideFor(width, depth);
        break;
      }
      case kTagPPAL:
        if (loadFlags & kBitmapLoadPalette) {
          auto* loaded = new (std::nothrow) GFXPalette;
          if (!loaded || !loaded->ReadBody(stream, reader.BodyEnd())) {
            delete loaded;
            GfxDebug("PBMP: embedded palette does not load\n");
            return fail();
          }
          // The new palette is read in full before it replaces one from an earlier chunk.
          delete palette;
          palette = loaded;
        }
        break;
      case kTagDETL: {
        u32 count = 0;
        if (reader.size < 4 || !stream.ReadU32(&count)) return fail();
        if (count > static_cast<u32>(kBitmapMaxLevels)) {
          GfxDebug("PBMP: %u detail levels\n", count);
          return fail();
        }
        levelCount = std::max<u32>(count, 1);
        // Older files counted the detail levels apart from the chunk count.
        if (levelCount >= 2 && reader.ChunksKnown() && reader.ChunksLeft() < levelCount) {
          // With 4 levels and 2 chunks left, the count becomes 2 + 4 - 2 = 4.
          reader.SetChunksLeft(static_cast<u32>(reader.ChunksLeft() + levelCount - 2));
        }
        break;
      }
      case kTagMIPL: {
        u32 level = 0;
        if (!sawHead || reader.size < 4 || !stream.ReadU32(&level)) return fail();
        // level indexes levels, so the upper bound has to stay below kBitmapMaxLevels.
        if (level < 1 || level > 8) {
          GfxDebug("PBMP: detail level %u\n", level);
          return fail();
        }
        const u32 n = GetLevelSize(level);
        // The body is the 4-byte level number followed by the pixels.
        if (reader.size != n + 4) {
          GfxDebug("PBMP: detail level %u holds %u bytes, not %u\n", level, reader.size - 4, n);
          return fail();
        }
        u8* pixels = AllocPixels(n);
        if (!pixels) return fail();
        if (levels[level] && (flags & kBitmapOwnsPixels)) delete[] levels[level];
        // Attached and marked as owned before the read, so that fail() frees the block if the
        // stream ends early.
        levels[level] = pixels;
        flags |= kBitmapOwnsPixels;
        if (!stream.ReadBytes(n, pixels)) return fail();
        // SaveStream writes the smallest level first, so stopping here skips the larger ones. With
        // 4 levels and a stopLevel of 2, levels 3 and 2 are loaded while level 1 and the image
        // data are not, and bits stays null. A stopLevel of 0 never matches and reads everything.
        if (level == stopLevel) {
          levelCount = std::max(levelCount, level + 1);
          reader.Leave();
          return true;
        }
        break;
      }
      case kTagData: {
        if (!sawHead) return fail();
        const u32 expected = static_cast<u32>(height) * static_cast<u32>(stride);
        if (reader.size != expected) {
          GfxDebug("PBMP: image data of %u bytes, %u expected\n", reader.size, expected);
          return fail();
        }
        u8* pixels = AllocPixels(expected);
        if (!pixels) return fail();
        if (bits && (flags & kBitmapOwnsPixels)) delete[] bits;
        bits = levels[0] = pixels;
        imageSize = expected;
        flags |= kBitmapOwnsPixels;
        if (!stream.ReadBytes(expected, bits)) return fail();
        break;
      }
      default:
        // Unknown chunks are passed over, except at the start, where one means that the stream is
        // something else.
        if (reader.IsFirst()) {
          GfxDebug("PBMP: not a bitmap\n");
          return fail();
        }
        break;
    }
    if (!reader.EndChunk()) return fail();
  }
  if (!reader.Leave()) return fail();
  if (!sawHead || !bits) {
    GfxDebug("PBMP: no image\n");
    return fail();
  }
  // Raises levelCount to cover the highest level found: if the count said 2 but level 3 was
  // present, it becomes 4.
  for (u32 i = kBitmapMaxLevels - 1; i >= 1; --i) {
    if (levels[i]) {
      levelCount = std::max(levelCount, i + 1);
      break;
    }
  }
  return true;
}

// The stream is 8 bytes past the start of the file: the type, the file size and the first
// reserved word went as a chunk header.
bool GFXBitmap::ReadWindowsBitmap(StreamIO& stream, u32 loadFlags, i64 fileStart) {
  u16 reserved = 0;
  u32 pixelOffset = 0, headerSize = 0;
  if (!stream.ReadU16(&reserved) || !stream.ReadU32(&pixelOffset) || !stream.ReadU32(&headerSize)) {
    GfxDebug("BMP: header cut short\n");
    return false;
  }
  if (headerSize < kBmpInfoHeaderSize || headerSize > 0x10000) {
    GfxDebug("BMP: information header of %u bytes\n", headerSize);
    return false;
  }
  // The header's size word has been read already, so offsets into info are 4 less than in the
  // header: the bit count at 14 is found at 10.
  u8 info[kBmpInfoHeaderSize - 4];
  if (!stream.ReadBytes(sizeof info, info)) {
    GfxDebug("BMP: information header cut short\n");
    return false;
  }
  auto word = [&info](int at) {
    u32 v;
    std::memcpy(&v, info + at, 4);
    return v;
  };
  auto half = [&info](int at) { return static_cast<u32>(info[at] | info[at + 1] << 8); };
  const i64 fileWidth = static_cast<i32>(word(0));
  const i64 fileHeight = static_cast<i32>(word(4));
  const u32 bitCount = half(10);
  const u32 compression = word(12);
  const u32 coloursUsed = word(28);
  // A negative height marks rows stored top first; the sign is needed again when the rows are
  // turned over.
  const i64 rows = fileHeight < 0 ? -fileHeight : fileHeight;
  const u32 codedSize = word(16);
  // Run-length data is decoded bottom row first, so it is taken only with a positive height.
  if (compression != kBmpRgb && !(compression == kBmpRle8 && bitCount == 8 && fileHeight > 0)) {
    GfxDebug("BMP: compression %u is not read\n", compression);
    return false;
  }
  if (!ValidImage(fileWidth, rows, bitCount)) {
    GfxDebug("BMP: %lld x %lld at %u bits is not read\n", static_cast<long long>(fileWidth),
             static_cast<long long>(fileHeight), bitCount);
    return false;
  }
  // The colour table follows the header, whose size may exceed the 40 bytes used here. With
  // exactly 40 it starts at 14 + 40 = 54.
  const i64 tableStart = fileStart + kBmpFileHeaderSize + headerSize;
  const i64 pixelStart = fileStart + pixelOffset;
  u32 tableEntries = 0;
  if (bitCount == 8) {
    // A count of 0 stands for the full 256 colours.
    tableEntries = coloursUsed ? coloursUsed : 256;
    if (tableEntries > 256 || tableStart + tableEntries * 4 > pixelStart) {
      GfxDebug("BMP: colour table of %u entries does not fit before the pixels\n", tableEntries);
      return false;
    }
  } else if (pixelStart < tableStart) {
    GfxDebug("BMP: pixels inside the header\n");
    return false;
  }
  if (tableEntries && (loadFlags & kBitmapLoadPalette)) {
    u8 quads[1024] = {};
    if (!StreamSeek(stream, tableStart) || !stream.ReadBytes(tableEntries * 4, quads)) return false;
    delete palette;
    palette = new (std::nothrow) GFXPalette;
    if (!palette) return false;
    for (u32 i = 0; i < tableEntries; ++i) {
      // The file keeps each colour as blue, green, red and a spare byte.
      palette->entries[i] = {quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4 + 0],
                             kPaletteNoCollapse};
    }
  }
  width = static_cast<i32>(fileWidth);
  height = static_cast<i32>(rows);
  depth = static_cast<i32>(bitCount);
  // The rows are read as they lie in the file, so the stride has to match BMP's row length,
  // rounded up to 4 bytes: 10 pixels at 8 bits take 12.
  stride = StrideFor(width, depth);
  imageSize = static_cast<u32>(height) * static_cast<u32>(stride);
  bits = AllocPixels(imageSize);
  if (!bits) return false;
  // Set before the pixels are read, so that the caller's Destroy frees them if a later step fails.
  flags = kBitmapOwnsPixels;
  levels[0] = bits;
  levelCount = 1;
  if (compression == kBmpRle8) {
    // A coded row never needs more than two bytes a pixel and its end-of-line mark.
    const u64 limit = static_cast<u64>(height) * (2 * static_cast<u64>(width) + 4) + 2;
    // For 10 by 2 pixels the limit is 2 * (2 * 10 + 4) + 2 = 50. It also bounds the allocation
    // below, whose size comes from the file.
    if (codedSize == 0 || codedSize > limit) {
      GfxDebug("BMP: run-length data of %u bytes\n", codedSize);
      return false;
    }
    std::unique_ptr<u8[]> coded(new (std::nothrow) u8[codedSize]);
    if (!coded || !StreamSeek(stream, pixelStart) || !stream.ReadBytes(codedSize, coded.get())) {
      GfxDebug("BMP: run-length data cut short\n");
      return false;
    }
    // DecodeRle8 does not touch skipped pixels, so they have to be 0 beforehand.
    std::memset(bits, 0, imageSize);
    if (!DecodeRle8(coded.get(), codedSize, bits, height, stride)) {
      GfxDebug("BMP: run-length data cut short\n");
      return false;
    }
    // The decoder has put the rows top first already, so the turning over below must not run.
    return true;
  }
  if (!StreamSeek(stream, pixelStart) || !stream.ReadBytes(imageSize, bits)) {
    GfxDebug("BMP: pixel rows cut short\n");
    return false;
  }
  if (fileHeight > 0) {
    // Stored bottom row first; this buffer is our own, so it is turned over in place.
    std::unique_ptr<u8[]> row(new (std::nothrow) u8[stride]);
    if (!row) return false;
    // Swaps rows from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (i32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      u8* a = bits + static_cast<size_t>(top) * stride;
      u8* b = bits + static_cast<size_t>(bottom) * stride;
      std::memcpy(row.get(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, row.get(), stride);
    }
  }
  return true;
}

// ---- Writing ----

u32 GFXBitmap::GetStoredSize(const GFXBitmap* bitmap, u32 saveFlags) {
  if (!bitmap) return 0;
  // 8 bytes of chunk header and the 20-byte head. The outer PBMP header is not counted, since this
  // total is the length written into it.
  u32 size = 28;
  if (bitmap->palette && (saveFlags & kBitmapSavePalette))
    size += 8 + bitmap->palette->GetStoredSize();
  // The DETL chunk, 8 + 4. A detail level likewise adds 12 to its pixels: the header and the level
  // number.
  size += 12;
  const u32 count = std::min<u32>(bitmap->levelCount, kBitmapMaxLevels);
  for (u32 i = 1; i < count; ++i) {
    if (bitmap->levels[i]) size += bitmap->GetLevelSize(i) + 12;
  }
  return size + bitmap->imageSize + 8;
}

bool GFXBitmap::SaveStream(const GFXBitmap* bitmap, StreamIO& stream, u32 saveFlags) {
  if (!bitmap || !bitmap->bits) return false;
  if (saveFlags & kBitmapSaveWindows) return SaveWindowsBitmap(bitmap, stream);
  const bool withPalette = bitmap->palette && (saveFlags & kBitmapSavePalette);
  const u32 stored = std::min<u32>(bitmap->levelCount, kBitmapMaxLevels);
  // At least 1, or count - 1 in the loop below would wrap round to a huge unsigned number.
  const u32 count = std::max<u32>(stored, 1);
  // The count is the format's: every level up to the level count, present or not. Readers
  // stop at the end of the "PBMP" chunk, so a level left out never makes them read on into
  // what follows the bitmap.
  const u32 chunks = count + 1 + (withPalette ? 1 : 0);
  WriteChunkHeader(stream, kTagPBMP, GetStoredSize(bitmap, saveFlags));
  WriteChunkHeader(stream, kTagHead, 20);
  // The head itself is not counted: 3 levels and a palette give 3 + 1 + 1 = 5, for the palette,
  // DETL, two detail levels and the image data.
  stream.WriteU32(chunks);
  stream.WriteU32(static_cast<u32>(bitmap->width));
  stream.WriteU32(static_cast<u32>(bitmap->height));
  stream.WriteU32(static_cast<u32>(bitmap->depth));
  stream.WriteU32(bitmap->flags);
  if (withPalette && !GFXPalette::SaveStream(bitmap->palette, stream, 0)) return false;
  WriteChunkHeader(stream, kTagDETL, 4);
  stream.WriteU32(stored);
  // Smallest level first, which ReadStream's stopLevel depends on.
  for (u32 i = count - 1; i >= 1; --i) {
    if (!bitmap->levels[i]) continue;
    const u32 n = bitmap->GetLevelSize(i);
    WriteChunkHeader(stream, kTagMIPL, n + 4);
    stream.WriteU32(i);
    stream.WriteBytes(n, bitmap->levels[i]);
  }
  WriteChunkHeader(stream, kTagData, bitmap->imageSize);
  stream.WriteBytes(bitmap->imageSize, bitmap->bits);
  return stream.GetStatus() == kStreamOk;
}

// Rows go out bottom row first, straight from the unchanged pixels.
bool GFXBitmap::SaveWindowsBitmap(const GFXBitmap* b, StreamIO& stream) {
  const u32 pixelBytes = static_cast<u32>(b->height) * static_cast<u32>(b->stride);
  stream.WriteU16(kBmpType);
  stream.WriteU32(kBmpPixelOffset + pixelBytes);
  stream.WriteU16(0);
  stream.WriteU16(0);
  stream.WriteU32(kBmpPixelOffset);
  stream.WriteU32(kBmpInfoHeaderSize);
  stream.WriteU32(static_cast<u32>(b->width));
  // A positive height tells readers that the bottom row comes first, as the loop at the end writes
  // it.
  stream.WriteU32(static_cast<u32>(b->height));
  stream.WriteU16(1);
  stream.WriteU16(static_cast<u16>(b->depth));
  stream.WriteU32(0);
  stream.WriteU32(pixelBytes);
  stream.WriteU32(0);
  stream.WriteU32(0);
  stream.WriteU32(0);
  stream.WriteU32(0);
  // Without a palette the table is a grey ramp. It is written for 16-bit images too, because
  // kBmpPixelOffset counts it.
  u8 quads[1024];
  for (u32 i = 0; i < 256; ++i) {
    if (b->palette) {
      const GFXPaletteEntry& e = b->palette->entries[i];
      quads[i * 4 + 0] = e.blue;
      quads[i * 4 + 1] = e.green;
      quads[i * 4 + 2] = e.red;
    } else {
      quads[i * 4 + 0] = quads[i * 4 + 1] = quads[i * 4 + 2] = static_cast<u8>(i);
    }
    quads[i * 4 + 3] = 0;
  }
  stream.WriteBytes(sizeof quads, quads);
  for (i32 y = b->height - 1; y >= 0; --y) {
    if (!stream.WriteBytes(static_cast<u32>(b->stride),
                           b->bits + static_cast<size_t>(y) * b->stride))
      break;
  }
  return stream.GetStatus() == kStreamOk;
}
