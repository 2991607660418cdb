/*
 * Reads and writes objects as tagged chunks and supplies the memory they load into. Load reads a
 * header, finds the tag's loader in the registry, lets it consume the payload and then moves the
 * stream to the chunk's end; loaders may call Load again for chunks inside their own. Each Load or
 * Save links a ReadFrame to the one around it, so limits are checked against the enclosing chunk
 * and a failure passes outward. Class groups and foreign readers have to be registered before the
 * loading that needs them. While a load arena is pushed, PersistAlloc carves blocks from it and
 * PersistFree leaves them alone.
 */
#include "engine3d/ClassItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/System.h"

namespace {

// Refers to the caller's table without copying it, so the table must outlive its registration.
struct Group {
  const ClassRecord* table;
  u32 count;
};

struct ForeignGroup {
  const ForeignReaderRecord* table;
  u32 count;
};

Group gGroups[ClassRegistry::kMaxGroups];
u32 gGroupCount = 0;
ForeignGroup gForeignGroups[ClassRegistry::kMaxForeignGroups];
u32 gForeignGroupCount = 0;
// The largest header that a registered foreign reader asks for, cut to the buffer size. It grows
// with AddForeignReaders and returns to 4 in Reset.
u32 gForeignHeaderBytes = 4;

// Load state belongs to the thread that loads; the system loads on the main thread only.
thread_local ReadFrame* tCurrentFrame = nullptr;
// Shared by all header reads on a thread, nested ones too, so its bytes are good only during the
// recognise call they were read for.
thread_local u8 tForeignBuffer[ClassRegistry::kForeignBufferSize];

// A region handed out from the front: used is the offset of the first free byte. The block itself
// is not owned.
struct LoadArena {
  u8* base;
  std::size_t capacity;
  std::size_t used;
};
constexpr u32 kMaxArenas = 12;
thread_local LoadArena tArenas[kMaxArenas];
thread_local u32 tArenaDepth = 0;

constexpr std::size_t kArenaAlign = 16;

i64 PositionOf(StreamIO& stream) { return stream.GetPosition(); }

// Moves the stream forward to end: a seek when the stream can, else reads. True when the
// stream got there with a good status.
bool SkipTo(StreamIO& stream, i64 end) {
  i64 pos = PositionOf(stream);
  if (stream.GetStatus() != kStreamOk) return false;
  // A stream already beyond end counts as arrived; it is never moved back.
  if (pos >= end) return true;
  // Positions are set through 32 bits, so an end beyond that range is reached by reading even when
  // the stream can seek.
  if (stream.HasCapability(kStreamCapSeek) && end <= INT32_MAX) {
    return stream.SetPosition(static_cast<i32>(end)) && stream.GetStatus() == kStreamOk;
  }
  u8 scratch[256];
  while (pos < end) {
    // The last read is shortened to fit: 600 bytes are skipped as 256, 256 and 88.
    const u32 n = static_cast<u32>(std::min<i64>(end - pos, sizeof scratch));
    if (!stream.Read(n, scratch)) return false;
    pos += n;
  }
  return stream.GetStatus() == kStreamOk;
}

bool IsSeekable(StreamIO& stream) { return stream.HasCapability(kStreamCapSeek) != 0; }

// A payload up to this size is taken as declared. A larger one must really be in the stream
// before any loader sizes an allocation by it: a few damaged bytes may claim gigabytes.
constexpr i64 kTrustedPayload = 1 << 20;

// True unless the stream can seek and holds no byte where the frame's payload ends. The
// stream is put back at the first byte of the payload.
bool PayloadIsInStream(StreamIO& stream, const ReadFrame& frame) {
  const i64 from = PositionOf(stream);
  if (frame.payloadEnd - from <= kTrustedPayload || !IsSeekable(stream)) return true;
  u8 last = 0;
  // Reads the payload's last byte, because a seek past the end may succeed where a read can't.
  const bool there = frame.payloadEnd - 1 <= INT32_MAX &&
                     stream.SetPosition(static_cast<i32>(frame.payloadEnd - 1)) &&
                     stream.Read(1, &last) && stream.GetStatus() == kStreamOk;
  // The way back comes before there is looked at, so the position is restored whatever the probe
  // found.
  return stream.SetPosition(static_cast<i32>(from)) && stream.GetStatus() == kStreamOk && there;
}

// Reads a chunk header into frame and header. Unknown tags are offered to the foreign
// readers; an accepted foreign chunk leaves the stream at its first byte. False when the
// header could not be read (the tag then stays kNoChunkTag).
bool ReadChunkHeader(StreamIO& stream, ReadFrame& frame, ChunkHeader* header) {
  frame.start = PositionOf(stream);
  header->tag = kNoChunkTag;
  header->size = 0;
  u8 raw[8];
  if (!stream.Read(8, raw)) {
    header->tag = kNoChunkTag;
    return false;
  }
  // Tag and size are taken in the machine's own byte order, as Save writes them.
  std::memcpy(&header->tag, raw, 4);
  std::memcpy(&header->size, raw + 4, 4);
  const i64 afterHeader = frame.start + 8;
  frame.tag = header->tag;
  // payloadEnd leaves out the pad byte and frame.end includes it. A chunk at 100 with size 5 has
  // its payload from 108 to 113 and ends at 114.
  frame.payloadEnd = afterHeader + header->size;
  // Even positions in the stream: a chunk written at an even offset ends on one.
  frame.end = (afterHeader + static_cast<i64>(header->size) + 1) & ~static_cast<i64>(1);
  frame.evenSize = (header->size & 1) == 0;
  // A registered class tag wins over the foreign readers, which are asked only about tags that
  // Find does not know.
  if (ClassRegistry::Find(header->tag) || !ClassRegistry::HasForeignReaders()) return true;

  u8* buffer = tForeignBuffer;
  std::memcpy(buffer, raw, 8);
  const u32 want =
      std::min(ClassRegistry::GetForeignHeaderBytes(), ClassRegistry::kForeignBufferSize);
  bool extraRead = false;
  if (want > 8) {
    // Cleared first, so that no bytes of an earlier chunk are left behind when the stream ends
    // before the wanted length. The read's result is not needed, as a short foreign chunk may
    // still be recognised.
    std::memset(buffer + 8, 0, want - 8);
    stream.Read(want - 8, buffer + 8);
    extraRead = true;
  }
  // Readers work on a copy, so one that changes it and then refuses leaves the real header as it
  // was.
  ChunkHeader offered = *header;
  if (ClassRegistry::RecogniseForeign(buffer, &offered, &stream)) {
    *header = offered;
    frame.tag = offered.tag;
    // A foreign size counts from the chunk's first byte and covers everything, so there is no
    // separate header or pad to add.
    frame.payloadEnd = frame.end = frame.start + offered.size;
    frame.evenSize = 0;
    if (!stream.SetPosition(static_cast<i32>(frame.start))) return false;
    return true;
  }
  // Not taken: back to the payload so that the chunk is skipped by its own size.
  if (extraRead && IsSeekable(stream)) stream.SetPosition(static_cast<i32>(afterHeader));
  return true;
}

}  // namespace

// Adds the 8 header bytes and rounds up to even: sizes 5 and 6 both give 14. The sum is made in 64
// bits and held at UINT32_MAX, so a huge size can't wrap round to a small total. A foreign size is
// already the whole chunk.
u32 ChunkTotalSize(u32 tag, u32 size) {
  if (IsForeignTag(tag)) return size;
  const u64 total = (static_cast<u64>(size) + 9) & ~static_cast<u64>(1);
  return total > UINT32_MAX ? UINT32_MAX : static_cast<u32>(total);
}

// ---- Registry ----

void ClassRegistry::AddGroup(const ClassRecord* table, u32 count) {
  if (!table || count == 0) return;
  if (gGroupCount >= kMaxGroups) {
    plat::DebugPrintf("ClassRegistry: no room for another class group (%u records)\n", count);
    return;
  }
  gGroups[gGroupCount++] = {table, count};
}

// Searches groups in the order they were added, so for a tag registered twice the first record is
// used. Null means an unknown tag.
const ClassRecord* ClassRegistry::Find(u32 tag) {
  for (u32 g = 0; g < gGroupCount; ++g) {
    for (u32 i = 0; i < gGroups[g].count; ++i) {
      if (gGroups[g].table[i].tag == tag) return &gGroups[g].table[i];
    }
  }
  return nullptr;
}

void ClassRegistry::AddForeignReaders(const ForeignReaderRecord* table, u32 count) {
  if (!table || count == 0) return;
  if (gForeignGroupCount >= kMaxForeignGroups) {
    plat::DebugPrintf("ClassRegistry: no room for another foreign reader group\n");
    return;
  }
  gForeignGroups[gForeignGroupCount++] = {table, count};
  // ReadChunkHeader reads one header length for all readers, so it has to satisfy the longest of
  // them.
  for (u32 i = 0; i < count; ++i) {
    gForeignHeaderBytes =
        std::max(gForeignHeaderBytes, std::min(table[i].headerBytes, kForeignBufferSize));
  }
}

// The first reader to accept ends the search, so registration order decides between two that would
// both take the bytes. The one that accepts fills in the header.
bool ClassRegistry::RecogniseForeign(const u8* bytes, ChunkHeader* header, StreamIO* stream) {
  for (u32 g = 0; g < gForeignGroupCount; ++g) {
    for (u32 i = 0; i < gForeignGroups[g].count; ++i) {
      const ForeignReaderRecord& r = gForeignGroups[g].table[i];
      if (r.recognise && r.recognise(bytes, header, stream)) return true;
    }
  }
  return false;
}

bool ClassRegistry::HasForeignReaders() { return gForeignGroupCount != 0; }

u32 ClassRegistry::GetForeignHeaderBytes() { return gForeignHeaderBytes; }

// Only the counts are cleared; the tables belong to those who registered them.
void ClassRegistry::Reset() {
  gGroupCount = 0;
  gForeignGroupCount = 0;
  gForeignHeaderBytes = 4;
}

// ---- Chunks ----

ReadFrame* ClassItem::GetCurrentFrame() { return tCurrentFrame; }

// Tells a loader how much of its chunk is left, so that it can check a count before allocating for
// it. Outside any chunk there is no limit, and past the payload's end the answer is 0.
u64 ClassItem::GetPayloadRemaining(StreamIO& stream) {
  const ReadFrame* frame = tCurrentFrame;
  if (!frame) return UINT64_MAX;
  const i64 pos = PositionOf(stream);
  return pos < frame->payloadEnd ? static_cast<u64>(frame->payloadEnd - pos) : 0;
}

// Only marks the frame. The loader still has to return by itself, after which Load drops whatever
// it made and passes the failure on.
void ClassItem::FailCurrentLoad(const char* why) {
  ReadFrame* frame = tCurrentFrame;
  plat::DebugPrintf("ClassItem: chunk at %lld (tag 0x%08x) refused: %s\n",
                    frame ? static_cast<long long>(frame->start) : -1LL,
                    frame ? frame->tag : kNoChunkTag, why);
  if (frame) frame->failed = 1;
}

// Returns null both for a chunk that was merely skipped and for a failed one; to an enclosing
// loader the difference shows in its frame's failed mark.
std::unique_ptr<ClassItem> ClassItem::Load(StreamIO& stream, u32 version) {
  ReadFrame frame;
  // The frame lives on this call's stack, so tCurrentFrame must be set back before returning. That
  // is why the function has a single exit at its end.
  frame.parent = tCurrentFrame;
  tCurrentFrame = &frame;
  ReadFrame* parent = frame.parent;
  std::unique_ptr<ClassItem> result;
  ChunkHeader header;
  bool corrupt = false;

  if (ReadChunkHeader(stream, frame, &header) && header.tag != kNoChunkTag) {
    // A nested chunk must fit, pad included, into its parent's payload. This also bounds its size,
    // so only an outermost chunk needs the probe for a payload that the stream does not hold.
    if (parent && frame.end > parent->payloadEnd) {
      plat::DebugPrintf(
          "ClassItem: chunk at %lld (tag 0x%08x, %u bytes) runs past the chunk holding it\n",
          static_cast<long long>(frame.start), header.tag, header.size);
      corrupt = true;
    } else if (!parent && !PayloadIsInStream(stream, frame)) {
      plat::DebugPrintf(
          "ClassItem: chunk at %lld (tag 0x%08x) declares %u bytes, more than the stream holds\n",
          static_cast<long long>(frame.start), header.tag, header.size);
      corrupt = true;
    } else if (const ClassRecord* record = ClassRegistry::Find(header.tag)) {
      // A record without a loader gives null and is then treated as a class that did not load.
      result = record->loader ? record->loader(stream, version) : nullptr;
      // Set by FailCurrentLoad or by a corrupt chunk inside this one, even if the loader went on
      // and returned an object.
      if (frame.failed) {
        corrupt = true;
      } else if (!result && record->loader != RKObsoleteLoader) {
        plat::DebugPrintf("ClassItem: chunk at %lld of class \"%s\" did not load\n",
                          static_cast<long long>(frame.start), record->name ? record->name : "?");
        corrupt = true;
      } else if (PositionOf(stream) > frame.payloadEnd) {
        plat::DebugPrintf(
            "ClassItem: chunk at %lld of class \"%s\" holds less than its object needs\n",
            static_cast<long long>(frame.start), record->name ? record->name : "?");
        corrupt = true;
      }
      if (corrupt) result.reset();
    } else {
      plat::DebugPrintf("ClassItem: chunk at %lld has the unknown tag 0x%08x and is skipped\n",
                        static_cast<long long>(frame.start), header.tag);
    }
    // A loader may stop before the payload's end; the bytes it left unread are passed over here.
    if (!corrupt && !SkipTo(stream, frame.payloadEnd) && header.tag != kNoChunkTag) {
      // The stream ends inside the payload: a truncated file, whatever the loader made of it.
      plat::DebugPrintf(
          "ClassItem: chunk at %lld (tag 0x%08x) is cut short by the end of the stream\n",
          static_cast<long long>(frame.start), header.tag);
      result.reset();
      corrupt = true;
    }
    // A missing pad after the last chunk of a stream is no loss.
    if (!corrupt) SkipTo(stream, frame.end);
  }

  // Marks one level only. The parent's own Load sees the mark when its loader returns and marks
  // the next, up to the outermost chunk.
  if (corrupt && parent) parent->failed = 1;
  tCurrentFrame = parent;
  return result;
}

// Writes header, payload and pad. An object that reports size 0 does not know its length, so its
// header goes out with 0 and is patched once the payload is written.
bool ClassItem::Save(const ClassItem* object, StreamIO& stream, u32 version) {
  if (!object) return false;
  ReadFrame frame;
  frame.parent = tCurrentFrame;
  tCurrentFrame = &frame;
  // Every exit after this point goes through finish, which takes this frame off again; the frame
  // is a local, so the pointer must not survive the call.
  auto finish = [&](bool ok) {
    tCurrentFrame = frame.parent;
    return ok && stream.GetStatus() == kStreamOk;
  };

  const u32 size = object->GetSavedSize();
  const u32 tag = object->GetClassTag();
  const bool seekable = IsSeekable(stream);
  // Checked before the first write, because the size could not be patched later.
  if (size == 0 && !seekable) {
    plat::DebugPrintf(
        "ClassItem: class 0x%08x of unknown size cannot be saved to a stream that cannot seek\n",
        tag);
    return finish(false);
  }
  frame.tag = tag;
  frame.start = PositionOf(stream);
  frame.evenSize = (size & 1) == 0;
  const bool foreign = IsForeignTag(tag);
  if (!foreign && (frame.start & 1)) {
    // The reader finds chunk ends at even stream positions.
    plat::DebugPrintf("ClassItem: class 0x%08x would start at the odd position %lld\n", tag,
                      static_cast<long long>(frame.start));
    return finish(false);
  }
  frame.end = frame.start + (size == 0 ? 8 : ChunkTotalSize(tag, size));
  if (!foreign) {
    const u32 head[2] = {tag, size};
    if (!stream.Write(8, head)) return finish(false);
  }
  if (!object->Write(stream, version)) return finish(false);
  // A foreign object writes its whole chunk itself, header included, so there is nothing left to
  // check or pad.
  if (foreign) return finish(true);

  const i64 payloadStart = frame.start + 8;
  const i64 n = PositionOf(stream) - payloadStart;
  static const u8 kPad = 0;
  if (size == 0) {
    if (n < 0 || n > INT32_MAX) return finish(false);
    frame.end = payloadStart + n;
    // The pad is added to the frame but not to n, so the size in the header stays the true payload
    // length.
    if (n & 1) {
      if (!stream.Write(1, &kPad)) return finish(false);
      frame.end += 1;
    }
    const u32 written = static_cast<u32>(n);
    // With the chunk at 100 and 5 payload bytes, the size goes to 104, the pad is at 113 and the
    // stream is put at 114, ready for the next chunk.
    if (!stream.SetPosition(static_cast<i32>(frame.start + 4)) || !stream.Write(4, &written) ||
        !stream.SetPosition(static_cast<i32>(frame.end))) {
      return finish(false);
    }
    return finish(true);
  }
  // The header with the announced size is already in the stream, and a reader would look for the
  // next chunk in the wrong place if the payload differed.
  if (n != static_cast<i64>(size)) {
    plat::DebugPrintf("ClassItem: class 0x%08x announced %u payload bytes and wrote %lld\n", tag,
                      size, static_cast<long long>(n));
    return finish(false);
  }
  if ((size & 1) && !stream.Write(1, &kPad)) return finish(false);
  return finish(true);
}

// 0 stands for a null object and also for one whose size is known only after writing.
u32 ClassItem::GetChunkSize(const ClassItem* object) {
  if (!object) return 0;
  const u32 size = object->GetSavedSize();
  return size == 0 ? 0 : ChunkTotalSize(object->GetClassTag(), size);
}

bool ClassItem::PeekChunkHeader(StreamIO& stream, ChunkHeader* header) {
  if (!IsSeekable(stream)) {
    plat::DebugPrintf("ClassItem: cannot peek at a chunk of a stream that cannot seek\n");
    return false;
  }
  // This frame is not linked into tCurrentFrame, so peeking does not disturb a load in progress.
  ReadFrame frame;
  const i64 pos = PositionOf(stream);
  ReadChunkHeader(stream, frame, header);
  // Goes back to the starting position whichever path the header read took, including one where a
  // foreign reader accepted the chunk.
  if (stream.GetStatus() == kStreamOk) stream.SetPosition(static_cast<i32>(pos));
  return stream.GetStatus() == kStreamOk;
}

// Goes by the 8-byte header alone, without the registry or the foreign readers, so it applies to
// chunks in the native layout.
bool ClassItem::SkipChunk(StreamIO& stream) {
  const i64 start = PositionOf(stream);
  ChunkHeader header{kNoChunkTag, 0};
  if (!stream.Read(8, &header)) return false;
  const i64 end = (start + 8 + static_cast<i64>(header.size) + 1) & ~static_cast<i64>(1);
  return SkipTo(stream, end);
}

void ClassItem::Dump(i32 depth, i32 indent) const {
  (void)depth;
  const u32 tag = GetClassTag();
  std::printf("%*s", indent > 0 ? indent : 0, "");
  // The tag is printed as its two 16-bit halves, so 0x00020005 appears as 2:5.
  std::printf("Class type: %d:%d", static_cast<int>(tag >> 16), static_cast<int>(tag & 0xFFFF));
  if (const ClassRecord* record = ClassRegistry::Find(tag); record && record->name) {
    std::printf(" \"%s\"", record->name);
  }
  std::printf("\n");
}

// Being noexcept, it may return null, and a new expression then yields null without running the
// constructor. Callers have to test for that.
void* ClassItem::operator new(std::size_t size) noexcept { return PersistAlloc(size); }

void ClassItem::operator delete(void* p) noexcept { PersistFree(p); }

// Loader for classes that are no longer built. Load recognises this very function and accepts its
// null without an error, then skips the payload.
std::unique_ptr<ClassItem> RKObsoleteLoader(StreamIO& stream, u32 version) {
  (void)stream;
  (void)version;
  return nullptr;
}

// ---- Allocator ----

void* PersistAlloc(std::size_t size) {
  if (size == 0) return nullptr;
  if (tArenaDepth > 0) {
    // Only the innermost arena is tried; one further out is not used even if it has room.
    LoadArena& arena = tArenas[tArenaDepth - 1];
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(arena.base);
    // The address is rounded up, not the offset, so blocks are aligned even if the base is not.
    // With an aligned base and 20 bytes used, the next block starts at offset 32.
    const std::uintptr_t at = (base + arena.used + kArenaAlign - 1) & ~(kArenaAlign - 1);
    const std::size_t offset = at - base;
    // Compared by subtraction, since offset + size could overflow for a very large size.
    if (offset <= arena.capacity && size <= arena.capacity - offset) {
      arena.used = offset + size;
      return arena.base + offset;
    }
  }
  // A full arena is no failure: the block comes from the heap, and PersistFree tells the two apart
  // by address.
  return std::malloc(size);
}

// A block inside an arena is left in place, as its space goes with the arena. The test knows only
// arenas still pushed, so their blocks must not be passed here after the pop.
void PersistFree(void* p) {
  if (!p) return;
  const u8* q = static_cast<const u8*>(p);
  // Looks through all the arenas, because the block may come from one below the innermost.
  for (u32 i = 0; i < tArenaDepth; ++i) {
    if (q >= tArenas[i].base && q < tArenas[i].base + tArenas[i].capacity) return;
  }
  std::free(p);
}

// Reads in pieces of 64 KiB, so a false count costs no more memory than the stream has bytes to
// back it. Returns null for zero, for a total beyond 32 bits and for a short read; the caller
// frees the block with PersistFree.
void* PersistReadRecords(StreamIO& stream, u64 count, u32 size) {
  constexpr u64 kPiece = 1u << 16;
  if (size == 0 || count == 0 || count > UINT32_MAX / size) return nullptr;
  const u64 total = count * size;
  std::vector<u8> bytes;
  while (bytes.size() < total) {
    const size_t at = bytes.size();
    const size_t n = static_cast<size_t>(std::min<u64>(kPiece, total - at));
    bytes.resize(at + n);
    if (!stream.Read(static_cast<u32>(n), bytes.data() + at)) return nullptr;
  }
  void* block = PersistAlloc(static_cast<size_t>(total));
  if (block) std::memcpy(block, bytes.data(), static_cast<size_t>(total));
  return block;
}

// Makes sure that slot count exists. The capacity goes from 16 by doubling and is capped at total:
// for 40 items it runs 16, 32, 40. It refuses an item beyond total, and on failure the old array
// stays valid.
bool GrowPersistArray(void*** array, u32* capacity, u32 count, u32 total) {
  if (count < *capacity) return true;
  if (count >= total) return false;
  u64 grown = *capacity ? static_cast<u64>(*capacity) * 2 : 16;
  if (grown > total) grown = total;
  auto** bigger = static_cast<void**>(PersistAlloc(sizeof(void*) * grown));
  if (!bigger) return false;
  // Unfilled slots stay null, so a partly filled array can be walked and freed.
  std::memset(bigger, 0, sizeof(void*) * grown);
  if (count) std::memcpy(bigger, *array, sizeof(void*) * count);
  PersistFree(*array);
  *array = bigger;
  *capacity = static_cast<u32>(grown);
  return true;
}

// The arena is borrowed and its block must outlive the push. A used value above 0 keeps the front
// of the block for what is already there.
bool PushLoadArena(void* base, std::size_t capacity, std::size_t used) {
  if (tArenaDepth >= kMaxArenas || !base) {
    plat::DebugPrintf("PushLoadArena: no room for another arena\n");
    return false;
  }
  tArenas[tArenaDepth++] = {static_cast<u8*>(base), capacity, std::min(used, capacity)};
  return true;
}

bool PushNewLoadArena(std::size_t size) {
  // With another arena already pushed, this block may itself be cut from that one.
  void* block = PersistAlloc(size);
  if (!block) return false;
  if (!PushLoadArena(block, size, 0)) {
    PersistFree(block);
    return false;
  }
  return true;
}

// Drops the record only. The block stays allocated, because the loaded objects still live in it.
void PopLoadArena() {
  if (tArenaDepth > 0) --tArenaDepth;
}

u32 GetLoadArenaDepth() { return tArenaDepth; }
