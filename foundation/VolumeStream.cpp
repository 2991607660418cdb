/*
 * Checks a volume's directory, finds entries in it by binary search and reads one entry at a time
 * from a mapped view of the file. LoadDirectory opens, maps and parses; OpenEntry then stacks
 * entryBlock on memStream, and a decoder on the block for a coded entry. The shared pointer
 * current marks the top of that chain, and reads and seeks go through it, held to the entry's
 * recorded size. VolumeRStream looks for a loose file before it turns to the directory. Teardown
 * runs the other way: the entry's streams, the directory, the view, then the file.
 */
#include "foundation/VolumeStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/FileStream.h"
#include "platform/kernel/System.h"

namespace {

// Copied byte by byte because a position in the file need not be a multiple of 4. The value takes
// the host's byte order.
u32 LoadU32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

u8 FoldCase(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + ('a' - 'A')) : c; }

// Directory order: named entries by name, then id entries by id, then free slots.
int EntryRank(const VolumeEntry& e) {
  // The flag is tested before the id because a named entry's id is an offset into the string area
  // and must not be taken for an id.
  if (e.named) return 0;
  return e.id == kVolumeFreeId ? 2 : 1;
}

// Strictly ascending: a name or an id comes once.
bool InDirectoryOrder(const VolumeDirectory& dir, const VolumeEntry& a, const VolumeEntry& b) {
  const int ra = EntryRank(a), rb = EntryRank(b);
  if (ra != rb) return ra < rb;
  // Both names must already be known to end in a zero byte, since the comparison runs until it
  // meets one.
  if (ra == 0) return CompareVolumeNames(dir.NameOf(a), dir.NameOf(b)) < 0;
  return a.id < b.id;
}

}  // namespace

// Returns -1, 0 or 1. A name that is the start of another sorts first, as its zero byte is the
// lower one. "Ab" against "a_" gives 1: the first bytes fold alike, then 'b' (0x62) is above '_'
// (0x5F). The unsigned casts put bytes from 0x80 up after ASCII even where char is signed.
int CompareVolumeNames(const char* a, const char* b) {
  const u8* x = reinterpret_cast<const u8*>(a);
  const u8* y = reinterpret_cast<const u8*>(b);
  for (;; ++x, ++y) {
    const u8 cx = FoldCase(*x);
    const u8 cy = FoldCase(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}

// The parser does not refuse other codings, so such a volume still loads and lists its entries;
// OpenEntry is where they are turned down.
bool IsCompressionSupported(u32 compression) {
  return compression == kVolumeStored || compression == kVolumeRunLength ||
         compression == kVolumeLZH;
}

// Works in two passes: first the chunks are located and copied, then the entries are checked. The
// entries have to wait because "voli" may come before the "vols" chunk that their names point
// into. On refusal, out may be partly filled and out->damage holds the reason.
bool ParseVolumeDirectory(const u8* data, u32 available, u32 fileSize, const char* path,
                          VolumeDirectory* out) {
  *out = VolumeDirectory();
  if (!path) path = "?";
  auto bad = [path, out](const std::string& why) {
    plat::DebugPrintf("Volume %s refused: %s\n", path, why.c_str());
    out->damage = why;
    return false;
  };
  if (available < 8 || fileSize < 8) return bad("too short for a volume header");
  if (LoadU32(data) != kTagVOL) return bad("no \"VOL \" chunk at the start");
  const u32 volSize = LoadU32(data + 4) & kBlockSizeMask;
  // Added in 64 bits so that no claimed size can wrap round and pass the test. Afterwards
  // everything below end can be read from data.
  if (static_cast<u64>(volSize) + 8 > fileSize || static_cast<u64>(volSize) + 8 > available) {
    return bad("the directory runs past the end of the file");
  }
  const u32 end = 8 + volSize;
  out->dataStart = end;

  bool haveVersion = false;
  bool haveEntries = false;
  u32 at = 8;
  // Chunks are found by their tags in any order, so a volume without names ("vols" absent)
  // still shows its entries.
  while (end - at >= 8) {
    const u32 tag = LoadU32(data + at);
    const u32 sizeWord = LoadU32(data + at + 4);
    const u32 size = sizeWord & kBlockSizeMask;
    const u32 body = at + 8;
    // The loop condition leaves at least 8 bytes from at, so body is at most end and the
    // subtraction cannot go below zero.
    if (size > end - body) return bad("a directory chunk runs past the directory");
    // The first chunk of each kind counts; a repeated one, like one with an unknown tag, is
    // stepped over.
    if (tag == kTagVolh && !haveVersion) {
      haveVersion = true;
      out->version = size >= 4 ? LoadU32(data + body) : 0;
      out->versionOffset = size >= 4 ? body : 0;
    } else if (tag == kTagVols && !out->hasStrings) {
      if (size < 4) return bad("the string area has no used length");
      out->hasStrings = true;
      out->stringsOffset = body;
      out->usedLength = LoadU32(data + body);
      if (out->usedLength > size - 4) return bad("the used length passes the string area");
      // The whole capacity is kept, not just the used length, and name offsets are checked against
      // that capacity.
      out->strings.assign(data + body + 4, data + body + size);
    } else if (tag == kTagVoli && !haveEntries) {
      haveEntries = true;
      out->entriesOffset = body;
      // The division drops padding: a 44-byte chunk gives 3 slots of 14 bytes, and the 2 bytes
      // left over are ignored.
      out->entries.resize(size / sizeof(VolumeEntry));
      if (!out->entries.empty()) {
        std::memcpy(out->entries.data(), data + body, out->entries.size() * sizeof(VolumeEntry));
      }
    }
    // The bounds test above used the plain size, the step uses the rounded one. A last chunk whose
    // padding would pass the end therefore ends the walk and does not refuse the volume.
    const u64 next =
        static_cast<u64>(body) + BlockStream::AlignUp(size, (sizeWord & kBlockPadToFour) != 0);
    // Leaving here keeps at below end, which the unsigned end - at in the loop condition relies
    // on.
    if (next >= end) break;
    at = static_cast<u32>(next);
  }
  if (!haveEntries) return bad("no \"voli\" entry chunk");
  // An unexpected version, or 0 when "volh" is absent or too short, is only logged; the volume is
  // still accepted.
  if (out->version != kVolumeVersion) {
    plat::DebugPrintf("VolReader::CacheVolumeFileInfo: invalid volumeversion %d in volume %s\n",
                      static_cast<int>(out->version), path);
  }

  // From the first free slot on, entries are neither counted as live nor checked for order, but
  // their names and offsets are still checked.
  bool seenFree = false;
  const VolumeEntry* previous = nullptr;
  for (const VolumeEntry& e : out->entries) {
    if (e.id == kVolumeFreeId && !e.named) {
      seenFree = true;
      continue;
    }
    if (!seenFree) ++out->liveCount;
    // Until its name is known to be sound an entry is named by its place in the directory.
    const std::string slot = "the entry in slot " + std::to_string(&e - out->entries.data());
    if (e.named > 1) return bad(slot + " has an unknown named flag");
    if (e.named) {
      if (!out->hasStrings) return bad(slot + " is named but there is no string area");
      if (e.id >= out->strings.size()) return bad(slot + " has a name offset past the string area");
      // The search is bounded by the string area, so every name that passes ends inside it. NameOf
      // and the name comparisons depend on this.
      if (!std::memchr(out->strings.data() + e.id, 0, out->strings.size() - e.id)) {
        return bad(slot + " has a name without a terminating zero byte");
      }
    }
    if (static_cast<u64>(e.offset) + 8 > fileSize) {
      return bad("entry " + EntryLabel(*out, e) + " has its chunk past the end of the file");
    }
    // Only a stored entry can be tested this way. The size of a coded entry is its decoded length,
    // which says nothing of the bytes it takes in the file, so for those only the 8-byte chunk
    // header is checked here.
    if (e.compression == kVolumeStored && static_cast<u64>(e.offset) + 8 + e.size > fileSize) {
      return bad("entry " + EntryLabel(*out, e) + " has its data run past the end of the file");
    }
    // Lookups are binary searches, so an entry out of order hides others; and two entries of
    // one name would extract to one file.
    if (!seenFree && previous && !InDirectoryOrder(*out, *previous, e)) {
      // The order is strict, so equal neighbours fail too; this only picks which of the two
      // messages fits.
      const bool same = EntryRank(*previous) == EntryRank(e) &&
                        (e.named ? CompareVolumeNames(out->NameOf(*previous), out->NameOf(e)) == 0
                                 : previous->id == e.id);
      return bad(same ? "two entries are " + EntryLabel(*out, e)
                      : "entry " + EntryLabel(*out, e) + " is out of order after " +
                            EntryLabel(*out, *previous));
    }
    if (!seenFree) previous = &e;
  }
  return true;
}

std::string EntryLabel(const VolumeDirectory& dir, const VolumeEntry& e) {
  std::string label;
  if (e.named) {
    label.append(1, '"').append(dir.NameOf(e)).append(1, '"');
    return label;
  }
  // Id 42 becomes "#0000002A": ten characters and the final zero, which fit the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", e.id);
  return text;
}

// ---- VolumeStream ----

VolumeStream::VolumeStream() { status = kStreamNoParent; }

// The derived part is gone by now and Close is pure virtual, so the readers are detached through
// CloseFile, whose UnmapView takes down an entry's chain if current still points at it.
VolumeStream::~VolumeStream() { CloseFile(); }

// Damage outranks the inner stream's status, and that outranks the end of the entry. The end has
// to be added here because the inner stream may have more bytes and knows nothing of the limit.
u32 VolumeStream::GetStatus() const {
  if (!current) return kStreamNoParent;
  if (entryDamaged) return kStreamOtherFailure;
  const u32 s = current->GetStatus();
  return (s == kStreamOk && entryEnd) ? static_cast<u32>(kStreamEnd) : s;
}

i32 VolumeStream::GetPosition() { return current ? current->GetPosition() : 0; }

// For an entry of 100 bytes, position 100 is valid, while 150 moves to 100, marks the end and
// returns false. A negative position is left to the inner stream to judge. A successful seek
// clears the end mark but not the damage mark.
bool VolumeStream::SetPosition(i32 pos) {
  if (!current) return false;
  if (entryLimited) {
    if (pos < 0) return current->SetPosition(pos);
    if (static_cast<u32>(pos) > entrySize) {
      current->SetPosition(static_cast<i32>(entrySize));
      entryEnd = true;
      return false;
    }
  }
  const bool ok = current->SetPosition(pos);
  if (ok) entryEnd = false;
  return ok && current->GetStatus() == kStreamOk;
}

u32 VolumeStream::HasCapability(u32 n) { return current ? current->HasCapability(n) : 0; }

// With 10 bytes left, a request for 20 delivers those 10, sets lastCount to 10, marks the end and
// returns false; further reads fail until a seek succeeds. A request for exactly 10 succeeds
// without marking the end. A loose file has no such limit.
bool VolumeStream::Read(u32 count, void* buffer) {
  if (!current) return false;
  if (entryLimited) {
    if (entryEnd || entryDamaged) return false;
    const i32 pos = current->GetPosition();
    const u32 left =
        (pos >= 0 && static_cast<u32>(pos) < entrySize) ? entrySize - static_cast<u32>(pos) : 0;
    if (count > left) {
      if (left) current->Read(left, buffer);
      entryEnd = true;
      lastCount = left;
      return false;
    }
  }
  const bool ok = current->Read(count, buffer);
  if (!ok || current->GetStatus() != kStreamOk) return false;
  // Runs only when a read lands exactly on the entry's last byte. The check uses up the rest of
  // the block, so the count test keeps a zero-byte read at the end from repeating it. When it
  // fails, the read reports nothing delivered although the buffer has been written.
  if (entryLimited && count && static_cast<u32>(current->GetPosition()) == entrySize &&
      !CodedDataEndHere()) {
    lastCount = 0;
    return false;
  }
  return true;
}

void VolumeStream::NoteDamage(const VolumeEntry& e, const char* what) {
  damage = "entry " + EntryLabel(dir, e) + " " + what;
  plat::DebugPrintf("Volume %s: %s\n", volumePath.c_str(), damage.c_str());
}

namespace {

// Reads the block to its end: true when every byte left is zero.
bool RestOfBlockIsZero(BlockStream& block) {
  const i32 at = block.GetPosition();
  if (at < 0 || static_cast<u32>(at) > block.GetSize()) return false;
  u8 bytes[256];
  for (u32 left = block.GetSize() - static_cast<u32>(at); left;) {
    const u32 n = std::min<u32>(left, sizeof bytes);
    // A short read counts as a failure, so bytes that could not be read are not taken for zeros.
    if (!block.Read(n, bytes) || block.lastCount != n) return false;
    for (u32 k = 0; k < n; ++k) {
      if (bytes[k]) return false;
    }
    left -= n;
  }
  return true;
}

}  // namespace

// Works out how far the decoder got from the bytes taken from the block less the bits it still
// holds. With 12 bytes read and 20 bits held, 76 bits are used: 5 whole or partial groups plus the
// zero group make 6, so the block must hold at least 12 bytes. With exactly 80 bits used it is 5
// groups, 10 bytes, and no extra one.
bool LZHDataEndHere(const LZHRStream& lzh, BlockStream& block) {
  const i64 read = block.GetPosition();
  const i64 held = lzh.GetBitsHeld();
  const i64 used = 8 * read - held;
  // The groups a writer makes of that many bits: a partial one is padded and followed by zero.
  const i64 groups = (used + 15) / 16 + (used % 16 ? 1 : 0);
  // The scan comes last because it moves the block to its end; it runs only when the cheaper tests
  // have passed.
  return held >= 0 && !lzh.IsInsideMatch() && lzh.HeldBitsAreZero() &&
         2 * groups <= static_cast<i64>(block.GetSize()) && RestOfBlockIsZero(block);
}

bool RunLengthDataEndHere(const RLERStream& rle, BlockStream& block) {
  return rle.IsBetweenRecords() && RestOfBlockIsZero(block);
}

// Stored entries pass at once, since OpenEntry has already matched their size with the chunk's. A
// failure sets entryDamaged, which makes GetStatus report a failure and Read refuse until the
// entry's limits are cleared.
bool VolumeStream::CodedDataEndHere() {
  if (!openEntry || openEntry->compression == kVolumeStored) return true;
  const bool ends = openEntry->compression == kVolumeRunLength
                        ? RunLengthDataEndHere(rleReader, entryBlock)
                        : LZHDataEndHere(lzhReader, entryBlock);
  if (!ends) {
    NoteDamage(*openEntry, "is damaged: its coded data do not end where its size does");
    entryDamaged = true;
  }
  return ends;
}

u32 VolumeStream::GetSizeById(u32 id) {
  const VolumeEntry* e = FindById(id);
  return e ? e->size : kVolumeNoSize;
}

u32 VolumeStream::GetSizeByName(const char* name) {
  const VolumeEntry* e = FindByName(name);
  return e ? e->size : kVolumeNoSize;
}

// Named entries lie before all ids, so meeting one moves the search right; free slots carry the
// highest id and move it left. Take three names, then ids 5 and 9, then a free slot: looking for 5
// tries index 2 (a name), 4 (id 9) and 3, the match. The pointer leads into dir.entries and goes
// stale when the slots are sorted or freed.
VolumeEntry* VolumeStream::FindSlotById(u32 id) {
  if (dir.entries.empty()) return nullptr;
  i64 low = 0;
  // Signed, because high becomes -1 when the search runs off the front.
  i64 high = static_cast<i64>(dir.entries.size()) - 1;
  while (low <= high) {
    const i64 mid = (low + high) / 2;
    VolumeEntry& e = dir.entries[static_cast<size_t>(mid)];
    if (e.named || e.id < id) {
      low = mid + 1;
    } else if (e.id == id) {
      return &e;
    } else {
      high = mid - 1;
    }
  }
  return nullptr;
}

// The mirror of the search by id: everything unnamed lies after the names, so meeting such a slot
// moves the search left. Case is ignored, as in the sort order.
VolumeEntry* VolumeStream::FindSlotByName(const char* name) {
  if (dir.entries.empty() || !name) return nullptr;
  i64 low = 0;
  i64 high = static_cast<i64>(dir.entries.size()) - 1;
  while (low <= high) {
    const i64 mid = (low + high) / 2;
    VolumeEntry& e = dir.entries[static_cast<size_t>(mid)];
    if (!e.named) {
      high = mid - 1;
      continue;
    }
    const int c = CompareVolumeNames(dir.NameOf(e), name);
    if (c == 0) return &e;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return nullptr;
}

// The cast lets const callers share the one search, which changes nothing itself.
const VolumeEntry* VolumeStream::FindById(u32 id) const {
  return const_cast<VolumeStream*>(this)->FindSlotById(id);
}

const VolumeEntry* VolumeStream::FindByName(const char* name) const {
  return const_cast<VolumeStream*>(this)->FindSlotByName(name);
}

// The pointer is into the mapped view and is good only until UnmapView runs. The bounds are tested
// before the chunk header is touched.
const u8* VolumeStream::DataPointer(const VolumeEntry* e) const {
  if (!view || !e || e->size == 0 || e->compression != kVolumeStored) return nullptr;
  if (static_cast<u64>(e->offset) + 8 + e->size > fileSize) return nullptr;
  const u8* chunk = view + e->offset;
  // As for reading, a stored chunk must hold exactly the entry's bytes.
  if (LoadU32(chunk) != kTagVBLK || (LoadU32(chunk + 4) & kBlockSizeMask) != e->size)
    return nullptr;
  return chunk + 8;
}

// The header must lie inside the file before it is read, and then the whole chunk must fit as
// well.
u32 VolumeStream::GetStoredSize(const VolumeEntry* e) const {
  if (!view || !e || static_cast<u64>(e->offset) + 8 > fileSize) return kVolumeNoSize;
  const u8* chunk = view + e->offset;
  if (LoadU32(chunk) != kTagVBLK) return kVolumeNoSize;
  const u32 size = LoadU32(chunk + 4) & kBlockSizeMask;
  return static_cast<u64>(e->offset) + 8 + size <= fileSize ? size : kVolumeNoSize;
}

const u8* VolumeStream::GetDataPointerById(u32 id) const { return DataPointer(FindById(id)); }

const u8* VolumeStream::GetDataPointerByName(const char* name) const {
  return DataPointer(FindByName(name));
}

// Takes a null entry as "not found", so callers pass a lookup's result straight in. Damage is
// cleared first so that GetDamage speaks of this open and not an earlier one.
bool VolumeStream::OpenEntry(const VolumeEntry* e) {
  Close();
  damage.clear();
  if (!e || !view || !IsCompressionSupported(e->compression)) return false;
  // One memStream serves entry after entry, so a status left by the last one must not fail this
  // one.
  memStream.ClearStatus();
  if (static_cast<u64>(e->offset) + 8 > fileSize ||
      !memStream.SetPosition(static_cast<i32>(e->offset))) {
    return false;
  }
  if (!entryBlock.Open(&memStream, kTagVBLK)) {
    NoteDamage(*e, "is damaged: its offset does not lead to a \"VBLK\" chunk");
    memStream.ClearStatus();
    return false;
  }
  // The parser checked only the chunk header of a coded entry, so this is the first test of its
  // full stored length.
  if (static_cast<u64>(e->offset) + 8 + entryBlock.GetSize() > fileSize) {
    NoteDamage(*e, "is damaged: its chunk runs past the end of the volume");
    entryBlock.Close();
    memStream.ClearStatus();
    return false;
  }
  // A stored chunk holds exactly the entry's bytes; a size that differs cuts or pads them.
  if (e->compression == kVolumeStored && entryBlock.GetSize() != e->size) {
    char what[96];
    std::snprintf(what, sizeof what, "is damaged: its size is %u but its chunk holds %u bytes",
                  e->size, entryBlock.GetSize());
    NoteDamage(*e, what);
    entryBlock.Close();
    memStream.ClearStatus();
    return false;
  }
  switch (e->compression) {
    case kVolumeStored:
      current = &entryBlock;
      break;
    case kVolumeRunLength:
      rleReader.Attach(&entryBlock);
      current = &rleReader;
      break;
    // Only LZH can arrive here, since unsupported codings were turned away at the top.
    default:
      lzhReader.Attach(&entryBlock);
      current = &lzhReader;
      break;
  }
  entryLimited = true;
  entryEnd = false;
  entrySize = e->size;
  openEntry = *e;
  return current->GetStatus() == kStreamOk;
}

// writable chooses the access here and also whether CloseFile cuts the file. It therefore has to
// change after the old file is closed and before this call.
bool VolumeStream::OpenFile(const char* path) {
  CloseFile();
  const u32 access = writable ? (plat::kGenericRead | plat::kGenericWrite) : plat::kGenericRead;
  file = plat::CreateFile(path, access, plat::kFileShareRead, plat::kOpenExisting);
  if (file == plat::kInvalidFileHandle) return false;
  u32 high = 0;
  fileSize = plat::GetFileSize(file, &high);
  // Positions in the format are 32-bit signed; a larger file cannot be a volume.
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu || high != 0 || fileSize > 0x7FFFFFFFu) {
    plat::CloseHandle(file);
    file = plat::kInvalidFileHandle;
    fileSize = 0;
    return false;
  }
  volumePath = path;
  return true;
}

// 0xFFFFFFFF keeps the present fileSize; another value replaces it. An earlier view is dropped
// first, so pointers taken from it do not survive the call.
bool VolumeStream::MapView(u32 size) {
  if (file == plat::kInvalidFileHandle) return false;
  if (size != 0xFFFFFFFFu) fileSize = size;
  UnmapView();
  if (fileSize == 0) return false;
  mapping = plat::CreateFileMapping(file, writable ? plat::kPageReadWrite : plat::kPageReadonly,
                                    fileSize);
  if (!mapping) return false;
  view = static_cast<u8*>(
      plat::MapViewOfFile(mapping, writable ? plat::kFileMapWrite : plat::kFileMapRead));
  if (!view) {
    plat::CloseMapping(mapping);
    mapping = nullptr;
    return false;
  }
  memStream.Attach(fileSize, view);
  return true;
}

// Goes from the top of the chain down: the decoders read from entryBlock, that from memStream, and
// that from the view, so the memory goes last. A loose file is not part of the chain and is left
// open.
void VolumeStream::UnmapView() {
  if (current == &entryBlock || current == &rleReader || current == &lzhReader) {
    rleReader.Detach();
    lzhReader.Detach();
    entryBlock.Close();
  }
  memStream.Close();
  if (view) plat::UnmapViewOfFile(view);
  view = nullptr;
  if (mapping) plat::CloseMapping(mapping);
  mapping = nullptr;
}

// The view goes before the file is cut, as a file cannot be shortened while it is mapped. A
// writable file is then set to end at fileSize. A second call finds no handle and returns.
void VolumeStream::CloseFile() {
  UnmapView();
  if (file == plat::kInvalidFileHandle) return;
  if (writable) {
    plat::SetFilePointer(file, static_cast<i32>(fileSize), nullptr, plat::kFileBegin);
    plat::SetEndOfFile(file);
  }
  plat::CloseHandle(file);
  file = plat::kInvalidFileHandle;
}

// Must give the order that InDirectoryOrder checks and both searches rely on. Slots move, so
// indexes and entry pointers from before the sort no longer fit.
void VolumeStream::SortEntries() {
  std::sort(dir.entries.begin(), dir.entries.end(),
            [this](const VolumeEntry& a, const VolumeEntry& b) {
              const int ra = EntryRank(a);
              const int rb = EntryRank(b);
              if (ra != rb) return ra < rb;
              if (ra == 0) return CompareVolumeNames(dir.NameOf(a), dir.NameOf(b)) < 0;
              return a.id < b.id;
            });
}

bool VolumeStream::LoadDirectory(const char* path) {
  damage.clear();
  if (!OpenFile(path)) return false;
  bool ok = MapView(0xFFFFFFFFu) && ParseVolumeDirectory(view, fileSize, fileSize, path, &dir);
  // Copied out now because FreeDirectory resets dir together with its damage text.
  damage = dir.damage;
  // A directory without a single slot is no volume: there is nothing to read or add.
  if (ok && dir.entries.empty()) {
    damage = "the directory has no entries";
    plat::DebugPrintf("Volume %s refused: %s\n", path, damage.c_str());
    ok = false;
  }
  if (!ok) {
    FreeDirectory();
    CloseFile();
  }
  return ok;
}

// Drops current without closing it, so an open entry has to be closed beforehand.
void VolumeStream::FreeDirectory() {
  dir = VolumeDirectory();
  current = nullptr;
  ClearEntryLimit();
}

// ---- VolumeRStream ----

namespace {

// Loose files are found by joining a directory and a name, so a looked-up name must be a
// plain file name: no separators, no parent steps and no wildcards of its own.
bool IsPlainName(const char* name) {
  if (!name || !*name) return false;
  if (std::strpbrk(name, "/\\*?")) return false;
  // Two dots are refused anywhere in the name, so "a..b" is looked for in the volume alone.
  return std::strstr(name, "..") == nullptr;
}

}  // namespace

VolumeRStream::~VolumeRStream() {
  // Comes before the delete because current may still point at looseFile.
  CloseVolume();
  delete looseFile;
}

bool VolumeRStream::Open(const char* path) {
  CloseVolume();
  writable = 0;
  if (!path || !LoadDirectory(path)) return false;
  memStream.SetPosition(0);
  return true;
}

// Close must come first: FreeDirectory clears current, and without it UnmapView would not know
// that an entry's readers need detaching.
bool VolumeRStream::CloseVolume() {
  Close();
  FreeDirectory();
  CloseFile();
  return true;
}

void VolumeRStream::Close() {
  if (!current) return;
  if (current == looseFile) {
    looseFile->Close();
  } else {
    rleReader.Detach();
    lzhReader.Detach();
    entryBlock.Close();
  }
  ClearEntryLimit();
}

bool VolumeRStream::FindLoose(const char* name, std::string* path, u32* size) {
  if (searchPath.empty() || !name) return false;
  size_t start = 0;
  // The equals sign lets a trailing ";" count as one more, empty element. "a;;b" tries folder a,
  // the current directory, then b, and the first folder with a match wins.
  while (start <= searchPath.size()) {
    size_t stop = searchPath.find(';', start);
    if (stop == std::string::npos) stop = searchPath.size();
    const std::string folder = searchPath.substr(start, stop - start);
    start = stop + 1;
    const std::string prefix = folder.empty() ? std::string() : folder + "\\";
    plat::FindData found;
    plat::FindHandle h = plat::FindFirstFile((prefix + name).c_str(), &found);
    if (h == plat::kInvalidFindHandle) continue;
    // A pattern can match directories as well, so the search goes on until it meets a file.
    bool hit = false;
    do {
      if (!found.isDirectory) {
        hit = true;
        break;
      }
    } while (plat::FindNextFile(h, &found));
    plat::FindClose(h);
    // The path is built from the name that was found, because name may be a pattern.
    if (hit) {
      *path = prefix + found.name;
      *size = static_cast<u32>(found.size);
      return true;
    }
  }
  return false;
}

bool VolumeRStream::OpenLooseFile(const char* name) {
  std::string path;
  u32 size = 0;
  if (!FindLoose(name, &path, &size)) return false;
  if (!looseFile) looseFile = new FileRStream();
  if (!looseFile->Open(path.c_str())) return false;
  current = looseFile;
  // A loose file is read to its own end, with no size limit from the directory.
  ClearEntryLimit();
  return looseFile->GetStatus() == kStreamOk;
}

// -1 stands for no file, which keeps an empty loose file, size 0, distinct.
i64 VolumeRStream::GetLooseSize(const char* name) {
  std::string path;
  u32 size = 0;
  return FindLoose(name, &path, &size) ? static_cast<i64>(size) : -1;
}

// A loose file that is found but does not open is passed over, and the volume's entry is used
// instead.
bool VolumeRStream::OpenByName(const char* name) {
  Close();
  if (IsPlainName(name) && OpenLooseFile(name)) return true;
  return OpenEntry(FindByName(name));
}

namespace {

// Id 0x1A2B gives "00001A2B.*", so a loose file may have any extension. The wildcard is why this
// does not go through IsPlainName.
std::string LooseIdPattern(u32 id) {
  char pattern[16];
  std::snprintf(pattern, sizeof pattern, "%08X.*", id);
  return pattern;
}

}  // namespace

bool VolumeRStream::OpenById(u32 id) {
  Close();
  if (OpenLooseFile(LooseIdPattern(id).c_str())) return true;
  return OpenEntry(FindById(id));
}

// Asks in the same order as OpenByName, so a loose file's size hides that of the entry it
// replaces.
u32 VolumeRStream::GetSizeByName(const char* name) {
  if (IsPlainName(name)) {
    const i64 loose = GetLooseSize(name);
    if (loose >= 0) return static_cast<u32>(loose);
  }
  return VolumeStream::GetSizeByName(name);
}

u32 VolumeRStream::GetSizeById(u32 id) {
  const i64 loose = GetLooseSize(LooseIdPattern(id).c_str());
  if (loose >= 0) return static_cast<u32>(loose);
  return VolumeStream::GetSizeById(id);
}
