// VolumeRWStream: creating volumes, adding, rewriting and removing entries, writing the
// directory back and copying a volume into a new file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/FileStream.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/System.h"

namespace {

// Create fills the directory with this value and removing an entry puts it back, so finding room
// for a new entry is a search for kVolumeFreeId.
constexpr VolumeEntry kFreeEntry = {kVolumeFreeId, 0, 0, 0, 0};
constexpr u32 kCopyChunk = 64 * 1024;

}  // namespace

VolumeRWStream::VolumeRWStream() { writable = 1; }

VolumeRWStream::~VolumeRWStream() {
  CloseVolume();
  delete appendFile;
}

// Writes an empty directory and loads it with Open. Entry data is later appended behind these
// blocks, so both capacities are fixed here. A string capacity of 0 writes no string block.
bool VolumeRWStream::Create(const char* path, u32 entryCapacity, u32 stringCapacity) {
  CloseVolume();
  if (!path || entryCapacity > kVolumeMaxEntries || stringCapacity > kVolumeMaxStrings)
    return false;
  plat::FileHandle handle = plat::CreateFile(path, plat::kGenericWrite, 0, plat::kOpenAlways);
  if (handle == plat::kInvalidFileHandle) return false;
  bool ok;
  {
    FileWStream out(handle);
    BlockRWStream vol;
    BlockRWStream inner;
    ok = vol.Open(&out, kTagVOL, 0, true);
    ok = ok && inner.Open(&vol, kTagVolh, 4, true) && inner.WriteU32(kVolumeVersion) &&
         inner.CloseBlock();
    if (stringCapacity != 0) {
      ok = ok && inner.Open(&vol, kTagVols, BlockStream::AlignUp(stringCapacity, true) + 4, true) &&
           inner.WriteU32(0) && inner.CloseBlock();
    }
    ok = ok && inner.Open(&vol, kTagVoli, 0, true);
    if (ok && entryCapacity != 0) {
      const std::vector<VolumeEntry> slots(entryCapacity, kFreeEntry);
      ok = inner.Write(static_cast<u32>(slots.size() * sizeof(VolumeEntry)), slots.data()) &&
           inner.GetStatus() == kStreamOk;
    }
    // The close calls stand on the left of && so that they run even after an earlier step failed.
    ok = inner.CloseBlock() && ok;
    ok = vol.CloseBlock() && ok;
    ok = ok && out.GetStatus() == kStreamOk;
    if (ok) {
      // A file that already exists may be longer than the new directory, so it is cut at the last
      // position written, read before out is closed.
      const i32 end = out.GetPosition();
      ok = plat::SetFilePointer(handle, end, nullptr, plat::kFileBegin) !=
               plat::kInvalidSetFilePointer &&
           plat::SetEndOfFile(handle);
    }
    out.Close();
  }
  plat::CloseHandle(handle);
  return ok && Open(path);
}

bool VolumeRWStream::Open(const char* path) {
  CloseVolume();
  writable = 1;
  if (!path || !LoadDirectory(path)) return false;
  usedEnd = dir.usedLength;
  return true;
}

bool VolumeRWStream::OpenEntry(const VolumeEntry* entry) {
  CloseEntry();
  if (!view && !MapView(fileSize)) return false;
  return VolumeStream::OpenEntry(entry);
}

// Points current at the block already stored for e, so Write replaces its bytes in the mapped
// view. The callers require old and new entry to be stored with the same nonzero size, so the
// directory need not change.
bool VolumeRWStream::OpenInPlace(const VolumeEntry* e) {
  if (!view && !MapView(fileSize)) return false;
  memStream.ClearStatus();
  if (!memStream.SetPosition(static_cast<i32>(e->offset)) ||
      !inPlaceBlock.OpenExisting(&memStream, kTagVBLK)) {
    memStream.ClearStatus();
    return false;
  }
  // The 8 is the block header: 50 data bytes at offset 100 need a file of at least 158 bytes. The
  // 64-bit sum keeps a large offset from wrapping.
  if (static_cast<u64>(e->offset) + 8 + inPlaceBlock.GetSize() > fileSize ||
      inPlaceBlock.GetSize() == 0) {
    // A block of size 0 would take any write and run over the chunk behind it.
    inPlaceBlock.CloseBlock();
    return false;
  }
  current = &inPlaceBlock;
  inPlace = true;
  ClearEntryLimit();
  return current->GetStatus() == kStreamOk;
}

// Starts an entry that Write fills and CloseEntry makes final. An entry with the same id has its
// slot freed and its values kept in saved for AbandonEntry, while its old bytes stay in the file.
bool VolumeRWStream::AddById(u32 id, u32 compression, u32 size) {
  CloseEntry();
  if (!HasDirectory() || !IsCompressionSupported(compression) || id == kVolumeFreeId) return false;
  VolumeEntry* old = FindSlotById(id);
  if (compression == kVolumeStored && old && old->compression == kVolumeStored &&
      old->size == size && size != 0) {
    return OpenInPlace(old);
  }
  // The append changes the file's length through its handle, while the view covers only the old
  // length; OpenEntry and CloseVolume map it again.
  UnmapView();
  VolumeEntry saved{};
  const bool hadOld = old != nullptr;
  if (hadOld) {
    saved = *old;
    *old = kFreeEntry;
    SortEntries();
  }
  // Looked up only after the sort, which may move slots and leave an earlier pointer on another
  // entry.
  VolumeEntry* slot = FindSlotById(kVolumeFreeId);
  if (!slot) return false;
  *slot = {id, fileSize, size, static_cast<u8>(compression), 0};
  usedEndBefore = usedEnd;
  return AddEntry(slot, hadOld ? &saved : nullptr, compression, size);
}

// Works as AddById does, but the id is the offset of the name in dir.strings. With 20 bytes used,
// adding "map" stores 4 bytes at 20, sets the id to 20 and moves usedEnd to 24.
bool VolumeRWStream::AddByName(const char* name, u32 compression, u32 size) {
  CloseEntry();
  if (!HasDirectory() || !IsCompressionSupported(compression) || !name || !*name) return false;
  const size_t length = std::strlen(name);
  // Room for the name is checked before anything changes, so a full string area leaves an
  // existing entry of that name in place.
  if (!dir.hasStrings || usedEnd + length + 1 > dir.strings.size()) return false;
  VolumeEntry* old = FindSlotByName(name);
  if (compression == kVolumeStored && old && old->compression == kVolumeStored &&
      old->size == size && size != 0) {
    return OpenInPlace(old);
  }
  UnmapView();
  VolumeEntry saved{};
  const bool hadOld = old != nullptr;
  if (hadOld) {
    saved = *old;
    *old = kFreeEntry;
    SortEntries();
  }
  VolumeEntry* slot = FindSlotById(kVolumeFreeId);
  if (!slot) return false;
  usedEndBefore = usedEnd;
  std::memcpy(dir.strings.data() + usedEnd, name, length + 1);
  *slot = {usedEnd, fileSize, size, static_cast<u8>(compression), 1};
  usedEnd += static_cast<u32>(length + 1);
  return AddEntry(slot, hadOld ? &saved : nullptr, compression, size);
}

// Records what CloseEntry and AbandonEntry need. The slot is kept as an index into dir.entries,
// which holds because the entries are sorted again only once the pending entry is settled.
bool VolumeRWStream::AddEntry(VolumeEntry* slot, const VolumeEntry* removed, u32 compression,
                              u32 size) {
  pending = static_cast<int>(slot - dir.entries.data());
  hasReplaced = removed != nullptr;
  if (removed) replaced = *removed;
  pendingCompression = compression;
  pendingSize = size;
  return BeginEntry(compression, size);
}

// Chains the streams for a new block at fileSize: a coder, if there is one, writes to appendBlock,
// and that writes through appendFile. Nothing before fileSize is touched, so cutting the file
// there undoes the entry.
bool VolumeRWStream::BeginEntry(u32 compression, u32 size) {
  if (pending < 0) return false;
  if (!appendFile) appendFile = new FileRWStream();
  appendFile->Attach(file);
  // A coded entry's block always gets its real stored size at close: the coded bytes can be
  // more than the decoded size (one LZH byte codes to four), and a block preset to the
  // decoded size would cut them off.
  const u32 preset = compression == kVolumeStored ? size : 0;
  if (!appendFile->SetPosition(static_cast<i32>(fileSize)) ||
      !appendBlock.Open(appendFile, kTagVBLK, preset, true)) {
    AbandonEntry();
    return false;
  }
  switch (compression) {
    case kVolumeStored:
      current = &appendBlock;
      break;
    case kVolumeRunLength:
      rleWriter.Attach(&appendBlock);
      current = &rleWriter;
      break;
    default:
      lzhWriter.Attach(&appendBlock);
      current = &lzhWriter;
      break;
  }
  inPlace = false;
  ClearEntryLimit();
  if (current->GetStatus() != kStreamOk) {
    AbandonEntry();
    return false;
  }
  return true;
}

bool VolumeRWStream::Flush() {
  if (!current) return false;
  // Flushing the LZH writer would end its stream; the entry is finished by Close.
  if (current == &lzhWriter) return lzhWriter.GetStatus() == kStreamOk;
  return current->Flush();
}

bool VolumeRWStream::Write(u32 count, const void* buffer) {
  if (!current) return false;
  if (pending < 0 && !inPlace) {
    // An entry opened for reading is not written through: a stored block of size 0 would
    // take the bytes and run over whatever follows it.
    return false;
  }
  const bool ok = current->Write(count, buffer);
  // A block with a preset size can take part of a write and still return true, with kStreamEnd as
  // its status; the status check turns such a cut write into a failure.
  return ok && current->GetStatus() == kStreamOk;
}

// Ends an entry opened for reading or for rewriting in place; a pending append is finished in
// CloseEntry instead.
void VolumeRWStream::CloseCurrent() {
  if (current == &inPlaceBlock) {
    inPlaceBlock.CloseBlock();
  } else if (current == &entryBlock || current == &rleReader || current == &lzhReader) {
    rleReader.Detach();
    lzhReader.Detach();
    entryBlock.Close();
  }
  inPlace = false;
  ClearEntryLimit();
}

// Undoes a failed append: the slot gets back the entry it replaced, or becomes free, and the file
// is cut to fileSize. The replaced entry is usable again because its block was never overwritten.
void VolumeRWStream::AbandonEntry() {
  if (pending >= 0 && static_cast<size_t>(pending) < dir.entries.size()) {
    VolumeEntry& slot = dir.entries[static_cast<size_t>(pending)];
    if (slot.named) usedEnd = usedEndBefore;
    slot = hasReplaced ? replaced : kFreeEntry;
  }
  rleWriter.Detach();
  if (lzhWriter.GetParent()) lzhWriter.Detach();
  appendBlock.CloseBlock();
  if (appendFile) appendFile->Close();
  // The partial block is cut off; the next entry goes where this one would have.
  if (file != plat::kInvalidFileHandle) {
    plat::SetFilePointer(file, static_cast<i32>(fileSize), nullptr, plat::kFileBegin);
    plat::SetEndOfFile(file);
  }
  plat::DebugPrintf("Volume %s: writing an entry failed; it was not added\n", volumePath.c_str());
  pending = -1;
  hasReplaced = false;
  current = nullptr;
  SortEntries();
}

// Finishes the current entry. For a pending append the order matters: the coder is flushed, the
// block is closed to fix its size, the file end is set, and only then does fileSize take in the
// new block. A failure on the way ends in AbandonEntry.
bool VolumeRWStream::CloseEntry() {
  if (!current) return true;
  if (pending < 0) {
    const bool ok = !inPlace || current->GetStatus() == kStreamOk;
    CloseCurrent();
    return ok;
  }
  // A coder's position counts the bytes handed to it, not those it produced: 300 equal bytes
  // run-length code to 6, yet written is 300.
  const u32 written = static_cast<u32>(std::max(current->GetPosition(), 0));
  bool ok = current->GetStatus() == kStreamOk;
  if (current == &rleWriter) {
    ok = rleWriter.Flush() && ok;
    rleWriter.Detach();
  } else if (current == &lzhWriter) {
    ok = lzhWriter.Flush() && ok;
  }
  ok = ok && appendBlock.GetStatus() == kStreamOk && appendFile->GetStatus() == kStreamOk;
  VolumeEntry& slot = dir.entries[static_cast<size_t>(pending)];
  if (pendingCompression != kVolumeStored) {
    // A coded entry records what the caller wrote; a size promised up front must be kept.
    if (pendingSize != 0 && written != pendingSize) ok = false;
    slot.size = written;
  } else if (pendingSize == 0) {
    slot.size = written;
  }
  ok = appendBlock.CloseBlock() && ok;
  const u32 extent = appendBlock.GetExtent();
  ok = ok && appendFile->GetStatus() == kStreamOk;
  // File positions are passed as i32, so the file must not grow past 0x7FFFFFFF bytes.
  ok = ok && static_cast<u64>(fileSize) + extent <= 0x7FFFFFFFu;
  if (ok) {
    ok = plat::SetFilePointer(file, static_cast<i32>(fileSize + extent), nullptr,
                              plat::kFileBegin) != plat::kInvalidSetFilePointer &&
         plat::SetEndOfFile(file);
  }
  if (!ok) {
    AbandonEntry();
    return false;
  }
  fileSize += extent;
  appendFile->Close();
  pending = -1;
  hasReplaced = false;
  current = &appendBlock;
  SortEntries();
  return true;
}

// Frees the slot only; the entry's block stays in the file until CopyVolume makes a new volume
// from the live entries.
bool VolumeRWStream::RemoveById(u32 id) {
  CloseEntry();
  VolumeEntry* slot = id == kVolumeFreeId ? nullptr : FindSlotById(id);
  if (!slot) return false;
  *slot = kFreeEntry;
  SortEntries();
  return true;
}

bool VolumeRWStream::RemoveByName(const char* name) {
  CloseEntry();
  VolumeEntry* slot = FindSlotByName(name);
  if (!slot) return false;
  *slot = kFreeEntry;
  SortEntries();
  return true;
}

// Writes the directory back through the view; until then, adding and removing entries changes only
// dir in memory. Without a loaded directory it just releases what is held and succeeds.
bool VolumeRWStream::CloseVolume() {
  if (!HasDirectory()) {
    FreeDirectory();
    CloseFile();
    return true;
  }
  CloseEntry();
  bool ok = view || MapView(fileSize);
  if (ok) {
    if (dir.versionOffset) {
      const u32 version = kVolumeVersion;
      std::memcpy(view + dir.versionOffset, &version, 4);
    }
    if (dir.hasStrings) {
      std::memcpy(view + dir.stringsOffset, &usedEnd, 4);
      // Names are packed afresh in directory order; they fit, being a subset of the used part.
      u8* area = view + dir.stringsOffset + 4;
      const u32 capacity = static_cast<u32>(dir.strings.size());
      u32 cursor = 0;
      for (VolumeEntry& e : dir.entries) {
        if (!e.named) continue;
        // The name is read from dir.strings, which is separate from the view, so packing cannot
        // overwrite a name still to be read.
        const char* name = dir.NameOf(e);
        const u32 length = static_cast<u32>(std::strlen(name)) + 1;
        if (cursor + length > capacity) {
          ok = false;
          break;
        }
        std::memcpy(area + cursor, name, length);
        // The id follows the name: names of 4 and 6 bytes, terminators included, get the ids 0 and
        // 4. This must precede the copy of dir.entries below.
        e.id = cursor;
        cursor += length;
      }
    }
    if (ok && !dir.entries.empty()) {
      std::memcpy(view + dir.entriesOffset, dir.entries.data(),
                  dir.entries.size() * sizeof(VolumeEntry));
    }
  }
  FreeDirectory();
  CloseFile();
  usedEnd = 0;
  return ok;
}

// Reads each live entry decoded and codes it again into a fresh volume, which may have other
// capacities and leaves out the bytes of removed entries.
bool VolumeRWStream::CopyVolume(VolumeStream* source, const char* path, u32 entryCapacity,
                                u32 stringCapacity) {
  if (!source || !source->HasDirectory() || !path) return false;
  {
    VolumeRStream probe;
    if (probe.Open(path)) return false;
  }
  VolumeRWStream target;
  if (!target.Create(path, entryCapacity, stringCapacity)) return false;
  source->Close();
  // The source's directory is walked from a copy: opening its entries may re-sort a writer.
  const std::vector<VolumeEntry> slots = source->GetDirectory().entries;
  std::vector<char> names = source->GetDirectory().strings;
  std::unique_ptr<u8[]> buffer(new u8[kCopyChunk]);
  bool ok = true;
  for (const VolumeEntry& e : slots) {
    // A named entry's id is a name offset that may happen to equal kVolumeFreeId, so only an
    // unnamed one marks a free slot.
    if (e.id == kVolumeFreeId && !e.named) continue;
    const VolumeEntry* live =
        e.named ? source->FindByName(names.data() + e.id) : source->FindById(e.id);
    ok = live && source->OpenEntry(live);
    ok = ok && (e.named ? target.AddByName(names.data() + e.id, e.compression, e.size)
                        : target.AddById(e.id, e.compression, e.size));
    for (u32 left = e.size; ok && left > 0;) {
      // An entry of 150000 bytes goes over in pieces of 65536, 65536 and 18928.
      const u32 n = std::min(left, kCopyChunk);
      ok = source->Read(n, buffer.get()) && target.Write(n, buffer.get());
      left -= n;
    }
    ok = target.CloseEntry() && ok;
    source->Close();
    if (!ok) break;
  }
  ok = target.CloseVolume() && ok;
  if (!ok) {
    plat::DebugPrintf("Volume copy to %s failed\n", path);
    plat::DeleteFile(path);
  }
  return ok;
}
