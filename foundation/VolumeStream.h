// Volume archives (".vol"): one file holding a directory of 14-byte entries, a block of
// entry names and one "VBLK" chunk per packed file, stored raw, run-length or LZH coded.
//
// Layout, every chunk a padded block chunk (BlockStream.h) with bit 31 of its size set:
//   "VOL "  the three directory chunks:
//     "volh"  u32 version, 1
//     "vols"  u32 used length, then the string area: names, each ending in a zero byte
//     "voli"  the entries (VolumeEntry), then padding to a multiple of 4
//   one "VBLK" per stored file, in the order they were appended
// Directory order: named entries first, ascending by name with ASCII letters folded to lower
// case; then id entries ascending; then free entries (id 0xFFFFFFFF).
//
// VolumeStream holds one open volume's directory and reads its current entry through a
// chain of member streams; VolumeRStream reads a mapped volume with an optional loose-file
// override; VolumeRWStream creates, adds, removes, rewrites and copies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/BlockStream.h"
#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/RLEStream.h"
#include "foundation/Stream.h"
#include "platform/kernel/Files.h"

class FileRStream;
class FileRWStream;

#pragma pack(push, 1)
struct VolumeEntry {
  u32 id;          // the id, or for a named entry its name's offset in the string area
  u32 offset;      // file offset of the entry's "VBLK" chunk header
  u32 size;        // bytes a reader gets: the decoded size of a coded entry
  u8 compression;  // VolumeCompression
  u8 named;        // 1 named entry, 0 id entry
};
#pragma pack(pop)
static_assert(sizeof(VolumeEntry) == 14, "volume entries are 14 packed bytes on disk");

enum VolumeCompression : u8 {
  kVolumeStored = 0,
  kVolumeRunLength = 1,
  kVolumeLZH = 3,
};

constexpr u32 kVolumeFreeId = 0xFFFFFFFFu;
constexpr u32 kVolumeNoSize = 0xFFFFFFFFu;
constexpr u32 kVolumeVersion = 1;
constexpr u32 kTagVOL = MakeBlockTag('V', 'O', 'L', ' ');
constexpr u32 kTagVolh = MakeBlockTag('v', 'o', 'l', 'h');
constexpr u32 kTagVols = MakeBlockTag('v', 'o', 'l', 's');
constexpr u32 kTagVoli = MakeBlockTag('v', 'o', 'l', 'i');
constexpr u32 kTagVBLK = MakeBlockTag('V', 'B', 'L', 'K');

// Capacities a volume may be created with; the directory must stay far below 2 GB.
constexpr u32 kVolumeMaxEntries = 1u << 22;
constexpr u32 kVolumeMaxStrings = 1u << 26;

// Names compare byte by byte as unsigned values after A-Z are folded to a-z, so "_" sorts
// before every letter.
int CompareVolumeNames(const char* a, const char* b);
bool IsCompressionSupported(u32 compression);

// A volume directory as read from a file and checked against it: every chunk inside "VOL ",
// every name inside the string area and ending in a zero byte, every entry's chunk inside
// the file.
struct VolumeDirectory {
  std::vector<VolumeEntry> entries;  // every slot, free ones included
  std::vector<char> strings;         // the string area at its full capacity
  u32 usedLength = 0;
  u32 liveCount = 0;  // slots before the first free one
  u32 version = 0;
  bool hasStrings = false;
  u32 versionOffset = 0;  // file offsets of the chunk data, for writing the directory back
  u32 stringsOffset = 0;  // the used-length word of "vols"
  u32 entriesOffset = 0;
  u32 dataStart = 0;   // first byte after "VOL "
  std::string damage;  // why the directory was refused

  const char* NameOf(const VolumeEntry& entry) const { return strings.data() + entry.id; }
};

// Parses a volume whose first bytes (at least the whole "VOL " chunk) are in data. fileSize
// bounds the entries' chunks; path only names the volume in debug lines.
bool ParseVolumeDirectory(const u8* data, u32 available, u32 fileSize, const char* path,
                          VolumeDirectory* out);
// The coded data of an entry carry no end mark, so a size raised in the directory would decode
// bytes from the padding, and a stored entry marked as coded would decode to garbage. A writer
// ends coded data where the last byte is coded: run-length records end there, LZH bits end
// with their last 16-bit group and one zero group. Only zero bytes may follow, as in a chunk
// reserved at the decoded size. These tell, once an entry's last byte has been read from its
// "VBLK" block, whether the data ended there; the rest of the block is read to see.
bool LZHDataEndHere(const LZHRStream& lzh, BlockStream& block);
bool RunLengthDataEndHere(const RLERStream& rle, BlockStream& block);

// An entry as messages name it: its name in double quotes, or # and its id in hexadecimal.
std::string EntryLabel(const VolumeDirectory& dir, const VolumeEntry& entry);

class VolumeStream : public StreamIO {
 public:
  VolumeStream();
  ~VolumeStream() override;

  // Status of the current stream; 6 when there is none.
  u32 GetStatus() const override;
  i32 GetPosition() override;
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Flush() override { return true; }
  bool Write(u32, const void*) override { return false; }
  // False on a short read, with status 2; an entry never reads past its recorded size.
  bool Read(u32 count, void* buffer) override;
  void Close() override = 0;

  virtual bool OpenById(u32 id) = 0;
  virtual bool OpenByName(const char* name) = 0;
  // The entry's size field, or 0xFFFFFFFF when there is no such entry.
  virtual u32 GetSizeById(u32 id);
  virtual u32 GetSizeByName(const char* name);

  const VolumeEntry* FindById(u32 id) const;
  const VolumeEntry* FindByName(const char* name) const;
  // Direct pointers into the mapped file for stored entries; none for a missing, empty or
  // coded entry or when the view is not mapped.
  const u8* GetDataPointerById(u32 id) const;
  const u8* GetDataPointerByName(const char* name) const;

  bool HasDirectory() const { return !dir.entries.empty(); }
  const VolumeDirectory& GetDirectory() const { return dir; }
  // Name of a named entry (null for an id entry).
  const char* GetEntryName(const VolumeEntry& entry) const {
    return entry.named ? dir.NameOf(entry) : nullptr;
  }
  // Opens the entry itself, never a loose file; the current entry is closed first.
  virtual bool OpenEntry(const VolumeEntry* entry);
  // The bytes the entry's "VBLK" chunk stores (the coded size of a coded entry), or
  // 0xFFFFFFFF when the view is not mapped or the chunk is not there.
  u32 GetStoredSize(const VolumeEntry* entry) const;
  // What was found damaged by the last open of the volume or of an entry, or by the read of an
  // entry's last byte, naming the entry; empty when nothing was.
  const std::string& GetDamage() const { return damage; }

 protected:
  bool OpenFile(const char* path);
  void CloseFile();
  bool MapView(u32 size);
  void UnmapView();
  void SortEntries();
  bool LoadDirectory(const char* path);
  void FreeDirectory();
  VolumeEntry* FindSlotById(u32 id);
  VolumeEntry* FindSlotByName(const char* name);
  const u8* DataPointer(const VolumeEntry* entry) const;
  // Forgets the open entry's size limit; the current stream is closed by the caller.
  void ClearEntryLimit() {
    entryLimited = false;
    entryEnd = false;
    entryDamaged = false;
    entrySize = 0;
    openEntry.reset();
  }
  void NoteDamage(const VolumeEntry& e, const char* what);
  // True when the coded data of the open entry end where its last byte was read.
  bool CodedDataEndHere();

  VolumeDirectory dir;
  std::string volumePath;
  u8* view = nullptr;
  plat::MappingHandle mapping = nullptr;
  plat::FileHandle file = plat::kInvalidFileHandle;
  u32 fileSize = 0;  // the mapped size; for the writer, where the next block is appended
  StreamIO* current = nullptr;
  MemRWStream memStream;
  BlockRStream entryBlock;
  RLERStream rleReader;
  LZHRStream lzhReader;
  u8 writable = 0;
  // An entry reads no further than its size, so a decoder never hands out bytes made from
  // the padding after its data.
  bool entryLimited = false;
  bool entryEnd = false;
  bool entryDamaged = false;
  u32 entrySize = 0;
  // The directory entry being read, as it was opened (a sort may move the slot).
  std::optional<VolumeEntry> openEntry;
  std::string damage;
};

class VolumeRStream : public VolumeStream {
 public:
  VolumeRStream() = default;
  ~VolumeRStream() override;

  bool Open(const char* path);
  bool CloseVolume();

  void Close() override;
  bool OpenById(u32 id) override;
  bool OpenByName(const char* name) override;
  u32 GetSizeById(u32 id) override;
  u32 GetSizeByName(const char* name) override;

  // Directories separated by ";" searched for loose files that win over the entries; an
  // empty element stands for the current directory. Empty: no loose files.
  std::string searchPath;

 private:
  bool OpenLooseFile(const char* name);
  i64 GetLooseSize(const char* name);
  // Finds name in the search path: the directory's path joined with the found file's name.
  bool FindLoose(const char* name, std::string* path, u32* size);

  FileRStream* looseFile = nullptr;
};

class VolumeRWStream : public VolumeStream {
 public:
  VolumeRWStream();
  ~VolumeRWStream() override;

  bool Create(const char* path, u32 entryCapacity, u32 stringCapacity);
  bool Open(const char* path);
  // Starts an entry; Write its bytes, then Close (or CloseEntry) finishes it. size is the
  // decoded size when known, else 0.
  bool AddById(u32 id, u32 compression, u32 size);
  bool AddByName(const char* name, u32 compression, u32 size);
  bool RemoveById(u32 id);
  bool RemoveByName(const char* name);
  // Writes the directory back and closes the file.
  bool CloseVolume();
  // Writes a new volume at path holding every entry of source; an existing volume there is
  // never overwritten.
  bool CopyVolume(VolumeStream* source, const char* path, u32 entryCapacity, u32 stringCapacity);

  void Close() override { CloseEntry(); }
  // Finishes the pending entry: false when it failed, and then it is not in the directory.
  bool CloseEntry();
  bool Flush() override;
  bool Write(u32 count, const void* buffer) override;
  bool OpenById(u32 id) override { return OpenEntry(FindById(id)); }
  bool OpenByName(const char* name) override { return OpenEntry(FindByName(name)); }
  bool OpenEntry(const VolumeEntry* entry) override;

  u32 GetStringCapacity() const { return static_cast<u32>(dir.strings.size()); }
  u32 GetStringsUsed() const { return usedEnd; }

 private:
  bool AddEntry(VolumeEntry* slot, const VolumeEntry* removed, u32 compression, u32 size);
  bool BeginEntry(u32 compression, u32 size);
  bool OpenInPlace(const VolumeEntry* entry);
  void AbandonEntry();
  void CloseCurrent();

  u32 usedEnd = 0;
  int pending = -1;        // slot index of the entry being appended
  VolumeEntry replaced{};  // the entry a pending add took the place of, restored on failure
  bool hasReplaced = false;
  u32 usedEndBefore = 0;
  u32 pendingCompression = 0;
  u32 pendingSize = 0;
  bool inPlace = false;  // the current entry was opened for rewriting in place
  FileRWStream* appendFile = nullptr;
  BlockRWStream appendBlock;
  BlockRWStream inPlaceBlock;
  RLEWStream rleWriter;
  LZHWStream lzhWriter;
};
