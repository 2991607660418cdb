// Persistence of the 3D library's objects. Every stored object (parts, shapes, meshes,
// materials, material lists) is one tagged chunk:
//
//   u32 tag    engine tags are (20 << 16) | class number; a tag with any of its top four
//              bits set is foreign: it has no engine header and its size is its whole length
//   u32 size   payload bytes, without header and pad
//   payload    written by the class's Write, read by its Read; owned objects nest as chunks
//   pad        one zero byte after an odd payload, so every chunk is an even length
//
// A chunk's tag finds its loader through the class registry. Loads nest: each Load keeps
// a frame (where its chunk starts and ends) and every read inside it is held to that frame,
// so a chunk that claims more than its parent holds, or a loader that runs past its own
// payload, gives null instead of reading someone else's bytes.
#pragma once

#include <memory>

#include "foundation/Stream.h"
#include "foundation/Types.h"

constexpr u32 kEngineTagGroup = 20;
constexpr u32 kNoChunkTag = 0xFFFFFFFFu;
constexpr u32 kForeignTagMask = 0xF0000000u;

constexpr u32 MakeEngineTag(u32 classNumber) {
  return (kEngineTagGroup << 16) | (classNumber & 0xFFFFu);
}
constexpr bool IsForeignTag(u32 tag) { return (tag & kForeignTagMask) != 0; }
// Header, payload and pad of an engine chunk; a foreign chunk's size is already its length.
// Saturates at the u32 maximum for sizes no file of ours can hold.
u32 ChunkTotalSize(u32 tag, u32 size);

struct ChunkHeader {
  u32 tag;
  u32 size;
};
static_assert(sizeof(ChunkHeader) == 8, "chunk headers are two words");

// Where the chunk being read or written lies in its stream. Positions are 64-bit here so
// that a size near 4 GB cannot wrap the end below the start.
struct ReadFrame {
  u32 tag = kNoChunkTag;
  i64 start = 0;       // the chunk header
  i64 payloadEnd = 0;  // first byte after the payload
  i64 end = 0;         // first byte after the chunk, pad included
  u8 evenSize = 0;
  u8 failed = 0;  // a chunk nested in this one was corrupt: the whole load fails
  ReadFrame* parent = nullptr;
};

class ClassItem {
 public:
  ClassItem() = default;
  ClassItem(const ClassItem&) = delete;
  ClassItem& operator=(const ClassItem&) = delete;
  virtual ~ClassItem() = default;

  virtual u32 GetClassTag() const = 0;
  // Payload bytes Write will produce; 0 when not known in advance (Save then back-patches).
  virtual u32 GetSavedSize() const = 0;
  // Bytes the object and the arrays it owns occupy in memory, children included.
  virtual u32 GetObjectSize() const = 0;
  // Reads the payload after the header; false when a read failed or the data is malformed.
  virtual bool Read(StreamIO& stream, u32 version) = 0;
  virtual bool Write(StreamIO& stream, u32 version) const = 0;
  // Prints the object to the standard output: indent spaces, "Class type: %d:%d" and the
  // registered class name in quotes. Derived classes add their fields when depth is non-zero.
  virtual void Dump(i32 depth, i32 indent) const;

  // Engine objects and their arrays come through the persistence allocator, so a load
  // inside a pushed arena carves them from it. Null on failure, never an exception.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // Reads one chunk and returns the object it holds; null at the end of the stream, for an
  // obsolete or unknown class (the chunk is skipped), or for a corrupt chunk.
  static std::unique_ptr<ClassItem> Load(StreamIO& stream, u32 version);
  // Writes the object as one chunk. False when the stream failed or the object wrote other
  // than the size it announced.
  static bool Save(const ClassItem* object, StreamIO& stream, u32 version);
  // ChunkTotalSize of the object's tag and saved size; 0 when the saved size is 0.
  static u32 GetChunkSize(const ClassItem* object);
  // Reads the next header and puts the stream back (unless it reached its end); unknown
  // tags are offered to the foreign readers. True while the stream status is good.
  static bool PeekChunkHeader(StreamIO& stream, ChunkHeader* header);
  // Moves past the next chunk. True while the stream status is good.
  static bool SkipChunk(StreamIO& stream);

  // The frame of the chunk being read (null outside a Load).
  static ReadFrame* GetCurrentFrame();
  // Payload bytes left in the current frame after the stream's position; a very large
  // figure outside a Load. Readers check the counts they take from the file against it.
  static u64 GetPayloadRemaining(StreamIO& stream);
  // Marks the load in progress as failed: the enclosing Load returns null.
  static void FailCurrentLoad(const char* why);
};

// The loaded object as a T, which takes it over; null (and the object deleted) when it is
// something else.
template <typename T>
std::unique_ptr<T> OwnedAs(std::unique_ptr<ClassItem> item) {
  T* typed = dynamic_cast<T*>(item.get());
  if (typed) item.release();
  return std::unique_ptr<T>(typed);
}

// A loader builds a new object from the stream (positioned after the header) or gives null.
using ClassLoaderFn = std::unique_ptr<ClassItem> (*)(StreamIO& stream, u32 version);

struct ClassRecord {
  u32 tag;
  ClassLoaderFn loader;
  const char* name;
};

// A foreign reader looks at the first bytes of a chunk whose tag the registry does not know
// and answers whether it is its format; it may rewrite the header (to a registered foreign
// tag and the chunk's whole length).
using ForeignRecogniseFn = bool (*)(const u8* bytes, ChunkHeader* header, StreamIO* stream);

struct ForeignReaderRecord {
  u32 reserved;
  ForeignRecogniseFn recognise;
  u32 headerBytes;  // bytes of the chunk the reader needs to see (at most 64)
};

class ClassRegistry {
 public:
  static constexpr u32 kMaxGroups = 20;
  static constexpr u32 kMaxForeignGroups = 10;
  static constexpr u32 kForeignBufferSize = 64;

  // Groups are searched in registration order; a count of 0 is ignored, and so is a table
  // past the last group slot (with a debug line).
  static void AddGroup(const ClassRecord* table, u32 count);
  static const ClassRecord* Find(u32 tag);
  static void AddForeignReaders(const ForeignReaderRecord* table, u32 count);
  // Offers the bytes to each foreign reader in registration order.
  static bool RecogniseForeign(const u8* bytes, ChunkHeader* header, StreamIO* stream);
  static bool HasForeignReaders();
  static u32 GetForeignHeaderBytes();
  // Forgets every group and foreign reader (tests).
  static void Reset();
};

// ---- The persistence allocator ----
// A block of size bytes from the current load arena when it has room, else from the heap;
// size 0 gives null. PersistFree gives heap blocks back and leaves arena blocks alone.
void* PersistAlloc(std::size_t size);
void PersistFree(void* p);
// The arena stack (at most 12). An arena's memory belongs to whoever pushed it.
bool PushLoadArena(void* base, std::size_t capacity, std::size_t used);
bool PushNewLoadArena(std::size_t size);
void PopLoadArena();
u32 GetLoadArenaDepth();

// count records of size bytes read from the stream into a block from PersistAlloc. The bytes
// are taken in pieces, so memory grows only with what the stream really holds: a chunk that
// claims more than its stream has fails at the stream's end, not at the allocation. Null for
// no records or a short read.
void* PersistReadRecords(StreamIO& stream, u64 count, u32 size);

// Makes room for one more pointer in an array from PersistAlloc that will hold at most
// total of them: the array grows by doubling, so a count read from a file never allocates
// more than the objects that actually loaded can fill. count is the number held now.
bool GrowPersistArray(void*** array, u32* capacity, u32 count, u32 total);

template <typename T>
bool GrowPersistArray(T*** array, u32* capacity, u32 count, u32 total) {
  void** raw = reinterpret_cast<void**>(*array);
  const bool ok = GrowPersistArray(&raw, capacity, count, total);
  *array = reinterpret_cast<T**>(raw);
  return ok;
}

// Registers the engine's class table, once; later calls do nothing.
void RegisterEngineClasses();

// Loader of the obsolete classes: reads nothing, so the chunk is skipped whole.
std::unique_ptr<ClassItem> RKObsoleteLoader(StreamIO& stream, u32 version);

// The usual loader: a new object of the class, filled by its Read; null when the allocation
// or the read fails.
template <typename T>
std::unique_ptr<ClassItem> PersistLoader(StreamIO& stream, u32 version) {
  std::unique_ptr<T> object(new T);
  if (!object || !object->Read(stream, version)) return nullptr;
  return object;
}
