/*
 * Reads, writes and searches a set of bitmaps stored as a chunked container. ReadStream walks the
 * chunks: the head sizes the bitmap table through Allocate, optional user and key chunks add their
 * parallel tables, and each bitmap chunk takes the next position. Position i means the same entry
 * in bitmaps, keys and userData, and Destroy frees the three together. Lookups go through
 * FindIndex, which turns a key into such a position. SaveStream writes the same layout, with
 * GetStoredSize supplying the container length in advance.
 */
#include "graphics/GFXBitmapArray.h"

#include <cstring>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXChunk.h"
#include "graphics/GFXFileIO.h"

GFXBitmapArray::~GFXBitmapArray() { Destroy(); }

// Pointers and sizes are reset as well as freed, so the array can be filled again and a second
// call finds nothing to free. Loading, Allocate and the failure paths depend on this.
void GFXBitmapArray::Destroy() {
  if (bitmaps) {
    for (i32 i = 0; i < count; ++i) GFXBitmap::Delete(bitmaps[i], true);
  }
  delete[] bitmaps;
  delete[] userData;
  delete[] keys;
  bitmaps = nullptr;
  userData = nullptr;
  keys = nullptr;
  count = 0;
  recordSize = 0;
}

void GFXBitmapArray::Delete(GFXBitmapArray* array, bool free) {
  if (!array) return;
  if (free) {
    delete array;
  } else {
    array->~GFXBitmapArray();
  }
}

bool GFXBitmapArray::Allocate(i32 entries, u32 bytesPerRecord, bool keyed) {
  // The old contents go before the arguments are checked, so a refused call also leaves the array
  // empty.
  Destroy();
  if (entries < 0 || entries > kBitmapArrayMaxCount || bytesPerRecord > kBitmapArrayMaxRecord)
    return false;
  count = entries;
  if (entries > 0) {
    bitmaps = new (std::nothrow) GFXBitmap*[entries]();
    if (bytesPerRecord)
      userData = new (std::nothrow) u8[static_cast<size_t>(entries) * bytesPerRecord]();
    if (keyed) keys = new (std::nothrow) i32[entries]();
    if (!bitmaps || (bytesPerRecord && !userData) || (keyed && !keys)) {
      Destroy();
      return false;
    }
  }
  recordSize = bytesPerRecord;
  return true;
}

void GFXBitmapArray::SetBitmap(i32 position, GFXBitmap* bitmap) {
  if (!bitmaps || position < 0 || position >= count) {
    // Ownership passes on the call, not on success: a bitmap for a bad position is deleted here,
    // so the caller must not use it afterwards.
    GFXBitmap::Delete(bitmap, true);
    return;
  }
  if (bitmaps[position] != bitmap) GFXBitmap::Delete(bitmaps[position], true);
  bitmaps[position] = bitmap;
}

// ---- Lookup ----

i32 GFXBitmapArray::FindIndex(i32 key) const {
  // Without a key table the key is the position itself and is returned unchecked, which is why
  // GetBitmap and GetUserData test both bounds.
  if (!keys) return key;
  i32 low = 0, high = count - 1;
  // Binary search over strictly ascending keys. With keys 32, 65, 90 and key 70, mid 1 gives 65
  // and low becomes 2, then mid 2 gives 90 and high becomes 1, which ends the loop with -1.
  while (low <= high) {
    const i32 mid = (low + high) / 2;
    if (keys[mid] == key) return mid;
    if (key < keys[mid]) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return -1;
}

GFXBitmap* GFXBitmapArray::GetBitmap(i32 key) const {
  const i32 at = FindIndex(key);
  if (at < 0 || at >= count || !bitmaps) return nullptr;
  return bitmaps[at];
}

u8* GFXBitmapArray::GetUserData(i32 key) const {
  const i32 at = FindIndex(key);
  if (at < 0 || at >= count || !userData) return nullptr;
  return userData + static_cast<size_t>(at) * recordSize;
}

// Builds the new tables beside the old ones and swaps them in last, so a failed allocation leaves
// the keyed array usable. With keys 2 and 5 the result has 6 entries: positions 2 and 5 are
// filled, while 0, 1, 3 and 4 hold null bitmaps and zeroed records.
bool GFXBitmapArray::ExpandToDirect() {
  if (!keys) return true;
  if (count == 0) {
    delete[] keys;
    keys = nullptr;
    return true;
  }
  // The keys were checked on loading (ascending, 0 .. 65535), so the last is the largest.
  const i32 entries = keys[count - 1] + 1;
  auto* newBitmaps = new (std::nothrow) GFXBitmap*[entries]();
  u8* newRecords = nullptr;
  if (userData && recordSize)
    newRecords = new (std::nothrow) u8[static_cast<size_t>(entries) * recordSize]();
  if (!newBitmaps || (userData && recordSize && !newRecords)) {
    delete[] newBitmaps;
    delete[] newRecords;
    return false;
  }
  for (i32 j = 0; j < count; ++j) {
    const i32 k = keys[j];
    newBitmaps[k] = bitmaps ? bitmaps[j] : nullptr;
    if (newRecords)
      std::memcpy(newRecords + static_cast<size_t>(k) * recordSize,
                  userData + static_cast<size_t>(j) * recordSize, recordSize);
  }
  delete[] bitmaps;
  delete[] userData;
  delete[] keys;
  bitmaps = newBitmaps;
  userData = newRecords;
  keys = nullptr;
  count = entries;
  return true;
}

// ---- Reading ----

GFXBitmapArray* GFXBitmapArray::LoadStream(StreamIO& stream, u32 flags) {
  auto* array = new (std::nothrow) GFXBitmapArray;
  if (!array) return nullptr;
  if (!array->ReadStream(stream, flags)) {
    delete array;
    return nullptr;
  }
  return array;
}

GFXBitmapArray* GFXBitmapArray::LoadFile(const char* path, u32 flags) {
  GfxFileReader file(path);
  return file.IsOpen() ? LoadStream(file.Stream(), flags) : nullptr;
}

bool GFXBitmapArray::ReadFile(const char* path, u32 flags) {
  GfxFileReader file(path);
  return file.IsOpen() && ReadStream(file.Stream(), flags);
}

bool GFXBitmapArray::ReadStream(StreamIO& stream, u32 flags, i64 containerEnd) {
  Destroy();
  ChunkReader reader(stream, containerEnd);
  bool sawHead = false;
  i32 next = 0;
  auto fail = [this]() {
    Destroy();
    return false;
  };
  for (;;) {
    const ChunkReader::Result result = reader.Next();
    if (result == ChunkReader::kDone) break;
    if (result == ChunkReader::kFail) return fail();
    switch (reader.tag) {
      case kTagPBMA:
        // Going on without EndChunk lets this same loop read the chunks inside the container.
        reader.EnterContainer();
        continue;
      case kTagHead: {
        u32 head[2];
        if (sawHead || reader.size < sizeof head || !stream.ReadBytes(sizeof head, head)) {
          GfxDebug("PBMA: bad head chunk\n");
          return fail();
        }
        if (head[1] > static_cast<u32>(kBitmapArrayMaxCount)) {
          GfxDebug("PBMA: %u bitmaps\n", head[1]);
          return fail();
        }
        sawHead = true;
        // The low 24 bits of the first word count the chunks that follow the head, as SaveStream
        // writes them.
        reader.SetChunksLeft(head[0] & 0xFFFFFF);
        if (!Allocate(static_cast<i32>(head[1]), 0, false)) return fail();
        break;
      }
      case kTagUser: {
        if (!sawHead) return fail();
        if (reader.size == 0) break;
        // The record size is not stored; it is the chunk size divided by the count. For 3 bitmaps
        // 24 bytes give records of 8, while 25 bytes are refused.
        if (count == 0 || reader.size % static_cast<u32>(count) != 0 ||
            reader.size / static_cast<u32>(count) > kBitmapArrayMaxRecord) {
          GfxDebug("PBMA: user records of %u bytes for %d bitmaps\n", reader.size, count);
          return fail();
        }
        u8* records = new (std::nothrow) u8[reader.size];
        if (!records) return fail();
        delete[] userData;
        userData = records;
        recordSize = reader.size / static_cast<u32>(count);
        if (!stream.ReadBytes(reader.size, userData)) return fail();
        break;
      }
      case kTagRmap: {
        if (!sawHead) return fail();
        if (reader.size != static_cast<u32>(count) * 4) {
          GfxDebug("PBMA: key table of %u bytes for %d bitmaps\n", reader.size, count);
          return fail();
        }
        if (count == 0) break;
        i32* table = new (std::nothrow) i32[count];
        if (!table) return fail();
        delete[] keys;
        keys = table;
        if (!stream.ReadBytes(reader.size, keys)) return fail();
        for (i32 i = 0; i < count; ++i) {
          // FindIndex needs ascending keys and ExpandToDirect takes its size from the last one, so
          // duplicates and descents are refused along with values out of range.
          if (keys[i] < 0 || keys[i] > kBitmapArrayMaxKey || (i > 0 && keys[i] <= keys[i - 1])) {
            GfxDebug("PBMA: key %d at %d is out of order or range\n", keys[i], i);
            return fail();
          }
        }
        break;
      }
      case kTagPBMP: {
        auto* bitmap = new GFXBitmap;
        // The chunk header is already consumed, so the bitmap is given the end of its body. A
        // bitmap that cannot be read becomes a gap and does not by itself fail the array.
        if (bitmap && !bitmap->ReadStream(stream, flags, 0, reader.BodyEnd())) {
          GFXBitmap::Delete(bitmap, true);
          bitmap = nullptr;
        }
        // Bitmaps past the count have no place: they are dropped, not kept unowned.
        if (next < count && bitmaps) {
          bitmaps[next] = bitmap;
        } else {
          GFXBitmap::Delete(bitmap, true);
        }
        // Counted for failed bitmaps too, so that later ones stay lined up with their keys and
        // records.
        ++next;
        break;
      }
      default:
        if (reader.IsFirst()) {
          GfxDebug("PBMA: not a bitmap array\n");
          return fail();
        }
        break;
    }
    if (!reader.EndChunk()) return fail();
  }
  if (!reader.Leave()) return fail();
  if (!sawHead) {
    GfxDebug("PBMA: no head chunk\n");
    return fail();
  }
  if ((flags & kBitmapArrayExpand) && !ExpandToDirect()) return fail();
  return true;
}

// ---- Writing ----

u32 GFXBitmapArray::GetStoredSize(u32 flags) const {
  const u32 bitmapFlags = flags & ~kBitmapSaveWindows;
  // 16 is the head chunk, 8 bytes of header and 8 of body; the container's own header is not
  // included. Two gaps with a key table and no records give 16 + 16 + 16 = 48.
  u32 size = 16;
  if (keys) size += 8 + static_cast<u32>(count) * 4;
  if (userData && recordSize) size += 8 + static_cast<u32>(count) * recordSize;
  for (i32 i = 0; i < count; ++i) {
    const GFXBitmap* b = bitmaps ? bitmaps[i] : nullptr;
    size += 8 + (b && b->bits ? GFXBitmap::GetStoredSize(b, bitmapFlags) : 0);
  }
  return size;
}

bool GFXBitmapArray::SaveStream(const GFXBitmapArray* array, StreamIO& stream, u32 flags) {
  if (!array) return false;
  // The bitmaps of an array are always "PBMP" chunks: that is what the reader walks.
  const u32 bitmapFlags = flags & ~kBitmapSaveWindows;
  const bool withRecords = array->userData && array->recordSize;
  // The length goes out before the body, so GetStoredSize must agree byte for byte with what is
  // written below, including the tests for records, keys and gaps.
  WriteChunkHeader(stream, kTagPBMA, array->GetStoredSize(flags));
  WriteChunkHeader(stream, kTagHead, 8);
  // Chunks after the head: 3 bitmaps with records and keys make 5.
  stream.WriteU32(static_cast<u32>(array->count) + (withRecords ? 1 : 0) + (array->keys ? 1 : 0));
  stream.WriteU32(static_cast<u32>(array->count));
  if (withRecords) {
    WriteChunkHeader(stream, kTagUser, static_cast<u32>(array->count) * array->recordSize);
    stream.WriteBytes(static_cast<u32>(array->count) * array->recordSize, array->userData);
  }
  if (array->keys) {
    WriteChunkHeader(stream, kTagRmap, static_cast<u32>(array->count) * 4);
    stream.WriteBytes(static_cast<u32>(array->count) * 4, array->keys);
  }
  for (i32 i = 0; i < array->count; ++i) {
    const GFXBitmap* b = array->bitmaps ? array->bitmaps[i] : nullptr;
    // A gap keeps its place as an empty bitmap chunk, which loads as a gap again.
    if (!b || !b->bits) {
      WriteChunkHeader(stream, kTagPBMP, 0);
    } else if (!GFXBitmap::SaveStream(b, stream, bitmapFlags)) {
      return false;
    }
  }
  // One look at the stream's status answers for the header and table writes above.
  return stream.GetStatus() == kStreamOk;
}

bool GFXBitmapArray::SaveFile(const GFXBitmapArray* array, const char* path, u32 flags) {
  if (!array) return false;
  GfxFileWriter file(path);
  return file.IsOpen() && file.Finish(SaveStream(array, file.Stream(), flags));
}
