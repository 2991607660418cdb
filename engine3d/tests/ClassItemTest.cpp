/*
 * Tests how objects are saved to and loaded from tagged, sized chunks, with two small classes of
 * its own: one in the engine's chunk form and one in a foreign format that carries its own length.
 * The fixture fills the class registry before a test and empties it afterwards, since loading
 * finds a class through its tag there. Tests make bytes by saving or by hand, then check both the
 * loaded object and where the stream cursor stopped. A shared read limit makes one loader stop
 * early, to show that the stream still lands on the next chunk. The last tests cover load arenas
 * and the registry's search order.
 */
#include "engine3d/ClassItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/RKPart.h"
#include "engine3d/tests/EngineTestUtil.h"

using e3dtest::Bytes;
using e3dtest::ByteStream;

namespace {

// Upper bound on the payload bytes Blob::Read takes; UINT32_MAX means no bound. It is shared by
// the whole file, so the fixture restores it before and after a test and a lowered limit cannot
// leak into the next one.
u32 gBlobReadLimit = UINT32_MAX;

// A stored test class: u32 n, then n bytes.
class Blob : public ClassItem {
 public:
  // Number 200 is outside the engine's own classes as used here, so the tag resolves only through
  // kTestClasses.
  static constexpr u32 kTag = MakeEngineTag(200);

  Blob() = default;
  explicit Blob(std::vector<u8> bytes) : payload(std::move(bytes)) {}

  u32 GetClassTag() const override { return kTag; }
  u32 GetSavedSize() const override {
    // Zero stands for an unknown size and makes Save fill in the header afterwards. Otherwise the
    // size is the count word plus the bytes, 7 for a payload of 3, and announceDelta makes that
    // figure disagree with what Write puts out.
    return announce ? static_cast<u32>(4 + payload.size()) + announceDelta : 0;
  }
  u32 GetObjectSize() const override { return static_cast<u32>(sizeof(*this) + payload.size()); }
  bool Read(StreamIO& stream, u32 version) override {
    (void)version;
    u32 n = 0;
    if (!stream.Read(4, &n)) return false;
    // The count is compared with what is left of the chunk before the vector is sized by it, so a
    // damaged count cannot cause a huge allocation.
    if (n > GetPayloadRemaining(stream)) {
      FailCurrentLoad("blob longer than its chunk");
      return false;
    }
    // Under a lowered limit the loader succeeds with a shortened payload and leaves the other
    // bytes unread. With n = 6 and a limit of 1, five bytes are left for Load to step over.
    const u32 take = n < gBlobReadLimit ? n : gBlobReadLimit;
    payload.resize(take);
    // An empty payload skips the read, as data() of an empty vector may be null.
    return take == 0 || stream.Read(take, payload.data());
  }
  bool Write(StreamIO& stream, u32 version) const override {
    (void)version;
    const u32 n = static_cast<u32>(payload.size());
    return stream.Write(4, &n) && (n == 0 || stream.Write(n, payload.data()));
  }

  std::vector<u8> payload;
  bool announce = true;
  u32 announceDelta = 0;
};

// A foreign format: "FRGN", u32 whole length, then bytes; loads as a Blob-like object.
constexpr u32 kForeignTag = 0xA0000001u;

// Its length word counts the whole record, including the four magic bytes and the word itself, so
// five data bytes give 13. Read therefore has to start at the magic and not behind a header.
class ForeignThing : public ClassItem {
 public:
  u32 GetClassTag() const override { return kForeignTag; }
  u32 GetSavedSize() const override { return static_cast<u32>(8 + data.size()); }
  u32 GetObjectSize() const override { return sizeof(*this); }
  bool Read(StreamIO& stream, u32) override {
    char magic[4];
    u32 length = 0;
    // A length below 8 would wrap in the subtraction on the next line and ask for almost 4 GB. The
    // magic is only stepped over here; RecogniseFrgn is what compares it.
    if (!stream.Read(4, magic) || !stream.Read(4, &length) || length < 8) return false;
    data.resize(length - 8);
    return data.empty() || stream.Read(static_cast<u32>(data.size()), data.data());
  }
  bool Write(StreamIO& stream, u32) const override {
    const u32 length = static_cast<u32>(8 + data.size());
    return stream.Write(4, "FRGN") && stream.Write(4, &length) &&
           (data.empty() || stream.Write(static_cast<u32>(data.size()), data.data()));
  }
  std::vector<u8> data;
};

// Works from leading bytes handed to it and consumes nothing from the stream. The size it reports
// is the record's whole length, unlike an engine header's size, which leaves out the header's own
// 8 bytes.
bool RecogniseFrgn(const u8* bytes, ChunkHeader* header, StreamIO*) {
  if (std::memcmp(bytes, "FRGN", 4) != 0) return false;
  header->tag = kForeignTag;
  std::memcpy(&header->size, bytes + 4, 4);
  return true;
}

const ClassRecord kTestClasses[] = {
    {Blob::kTag, PersistLoader<Blob>, "Blob"},
    {kForeignTag, PersistLoader<ForeignThing>, "ForeignThing"},
};
// The 12 is the number of leading bytes this reader asks for, and GetForeignHeaderBytes reports it
// back. RecogniseFrgn looks at the first eight of them.
const ForeignReaderRecord kForeignReaders[] = {{0, RecogniseFrgn, 12}};

class ClassItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first so that groups and foreign readers from an earlier test do not stay in
    // the search. The engine classes go in before the two test classes and are searched before
    // them.
    ClassRegistry::Reset();
    RegisterEngineClasses();
    ClassRegistry::AddGroup(kTestClasses, 2);
    gBlobReadLimit = UINT32_MAX;
  }
  void TearDown() override {
    ClassRegistry::Reset();
    gBlobReadLimit = UINT32_MAX;
  }
};

// Gives consecutive values, so Seq(3, 10) is 10, 11, 12. Differing bytes make a shifted or
// exchanged payload show up in a comparison; values wrap past 255.
std::vector<u8> Seq(size_t n, u8 first = 1) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(first + i);
  return v;
}

// Copying allows any alignment. The word is taken in the host's byte order, and the caller must
// make sure that at + 4 does not pass the end.
u32 WordAt(const std::vector<u8>& b, size_t at) {
  u32 v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TEST_F(ClassItemTest, ChunkTotalSizeOfEngineAndForeignTags) {
  // For a tag that is not an engine tag the size is taken as the whole chunk, so 7 stays 7 with no
  // header or pad added.
  EXPECT_EQ(ChunkTotalSize(0x10000000u, 7), 7u);
  // An engine chunk adds 8 bytes of header and rounds up to an even total: 7 + 8 = 15, which
  // becomes 16, while a size of 8 gives 16 with no pad.
  EXPECT_EQ(ChunkTotalSize(MakeEngineTag(31), 7), 16u);
  EXPECT_EQ(ChunkTotalSize(MakeEngineTag(31), 8), 16u);
  EXPECT_EQ(ChunkTotalSize(MakeEngineTag(31), 0), 8u);
  // Adding the header to the largest size would wrap to a tiny total, so the result stays at the
  // maximum.
  EXPECT_EQ(ChunkTotalSize(MakeEngineTag(31), 0xFFFFFFFFu), 0xFFFFFFFFu);
  Blob odd(Seq(3));
  EXPECT_EQ(ClassItem::GetChunkSize(&odd), 16u);  // 7 bytes of payload, 8 of header, 1 pad
  odd.announce = false;
  // The unknown size comes back as 0 and not as 8, which is the total of a chunk with an empty
  // payload.
  EXPECT_EQ(ClassItem::GetChunkSize(&odd), 0u);
}

TEST_F(ClassItemTest, OddPayloadIsPaddedAndTheNextChunkFollowsAtTheEvenPosition) {
  ByteStream s;
  Blob a(Seq(3, 10));
  Blob b(Seq(2, 20));
  ASSERT_TRUE(ClassItem::Save(&a, s, 0));
  EXPECT_EQ(s.bytes.size(), 16u);
  ASSERT_TRUE(ClassItem::Save(&b, s, 0));
  // The second chunk is 8 + 4 + 2 = 14 bytes, already even, so it gets no pad.
  ASSERT_EQ(s.bytes.size(), 16u + 14u);
  EXPECT_EQ(WordAt(s.bytes, 0), Blob::kTag);
  EXPECT_EQ(WordAt(s.bytes, 4), 7u);  // the odd size, the pad not counted
  EXPECT_EQ(s.bytes[15], 0);          // the pad
  EXPECT_EQ(WordAt(s.bytes, 16), Blob::kTag);

  s.Rewind();
  std::unique_ptr<ClassItem> ra(ClassItem::Load(s, 0));
  // The loader itself stops at 15, after the last payload byte; Load also steps over the pad, or
  // the next header would be read one byte early.
  EXPECT_EQ(s.cursor, 16u);
  std::unique_ptr<ClassItem> rb(ClassItem::Load(s, 0));
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(static_cast<Blob*>(ra.get())->payload, Seq(3, 10));
  EXPECT_EQ(static_cast<Blob*>(rb.get())->payload, Seq(2, 20));
  EXPECT_EQ(ClassItem::Load(s, 0), nullptr);  // end of stream
}

TEST_F(ClassItemTest, UnknownSizeIsBackPatchedOnASeekableStream) {
  // Three bytes give an odd payload of 7 and four an even one of 8, so the size is filled in both
  // with and without a pad behind it.
  for (size_t n : {size_t{3}, size_t{4}}) {
    ByteStream s;
    Blob blob(Seq(n));
    blob.announce = false;
    ASSERT_TRUE(ClassItem::Save(&blob, s, 0));
    const u32 payload = static_cast<u32>(4 + n);
    // This word was written before the size was known. Save has to come back to offset 4 once the
    // payload is out, which is why it needs seeking.
    EXPECT_EQ(WordAt(s.bytes, 4), payload);
    EXPECT_EQ(s.bytes.size(), 8u + payload + (payload & 1));
    EXPECT_EQ(s.cursor, s.bytes.size());  // left after the chunk
    s.Rewind();
    std::unique_ptr<ClassItem> back(ClassItem::Load(s, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<Blob*>(back.get())->payload, Seq(n));
  }
}

TEST_F(ClassItemTest, SaveRefusesWhatItCannotWriteFaithfully) {
  {
    ByteStream s;
    s.seekable = false;
    Blob blob(Seq(3));
    blob.announce = false;
    EXPECT_FALSE(ClassItem::Save(&blob, s, 0));
    // The refusal must come before the first byte is written, as a header without its size would
    // spoil the stream for whatever is saved next.
    EXPECT_TRUE(s.bytes.empty());
  }
  {
    ByteStream s;
    Blob blob(Seq(3));
    blob.announceDelta = 2;  // announces more than it writes
    // The header would say 9 for 7 written bytes, and a reader going by it would look for the next
    // chunk at 18, not 16.
    EXPECT_FALSE(ClassItem::Save(&blob, s, 0));
  }
  {
    // The reader finds chunk ends at even positions, so a chunk never starts at an odd one.
    ByteStream s;
    s.bytes.push_back(0);
    s.cursor = 1;
    Blob blob(Seq(2));
    EXPECT_FALSE(ClassItem::Save(&blob, s, 0));
  }
}

TEST_F(ClassItemTest, NonSeekableStreamsSaveAndLoadKnownSizes) {
  ByteStream s;
  s.seekable = false;
  Blob blob(Seq(5));
  // Seeking is not needed here because the blob announces its size, so the header is right when it
  // is first written.
  ASSERT_TRUE(ClassItem::Save(&blob, s, 0));
  ByteStream in(s.bytes);
  in.seekable = false;
  gBlobReadLimit = 2;  // the rest of the payload is skipped by reading
  std::unique_ptr<ClassItem> back(ClassItem::Load(in, 0));
  ASSERT_TRUE(back);
  // The chunk is 8 + 9 + 1 pad = 18 bytes. The loader takes 6 of the 9 payload bytes, and Load
  // reads away the other 3 and the pad.
  EXPECT_EQ(in.cursor, s.bytes.size());
}

TEST_F(ClassItemTest, ALoaderThatReadsLessLeavesTheStreamAtTheNextChunk) {
  Bytes file = Bytes::Chunk(Blob::kTag, Bytes().U32(6).Raw(Seq(6).data(), 6));
  // Taken before the second chunk is appended, because Append grows the same buffer. It is 8 + 10
  // = 18.
  const size_t first = file.data.size();
  file.Append(Bytes::Chunk(Blob::kTag, Bytes().U32(1).Raw("z", 1)));
  gBlobReadLimit = 1;
  ByteStream s(file.data);
  std::unique_ptr<ClassItem> a(ClassItem::Load(s, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(s.cursor, first);
  std::unique_ptr<ClassItem> b(ClassItem::Load(s, 0));
  ASSERT_TRUE(b);
  EXPECT_EQ(static_cast<Blob*>(b.get())->payload, std::vector<u8>{'z'});
}

// Child i of the file belongs in slot i. A chunk that yields no object takes its slot as null
// instead of moving later children down, so ids 3 and 4 are found at 1 and 4.
TEST_F(ClassItemTest, ObsoleteAndUnknownChildrenLeaveEmptySlotsAndTheRestLoads) {
  Bytes children;
  children.Append(Bytes::Chunk(MakeEngineTag(5), Bytes().Str("old part payload")));
  Bytes inner;
  inner.I32(-1).I32(3).F32(1).F32(0).F32(0).F32(0).U32(0);  // an empty part list with id 3
  children.Append(Bytes::Chunk(RKPartList::kClassTag, inner));
  children.Append(Bytes::Chunk(MakeEngineTag(999), Bytes().Str("nobody reads this")));
  children.Append(Bytes::Chunk(MakeEngineTag(80), Bytes().Str("obsolete cell anim")));
  Bytes last;
  last.I32(-1).I32(4).F32(2).F32(0).F32(0).F32(0).U32(0);
  children.Append(Bytes::Chunk(RKPartList::kClassTag, last));
  Bytes payload;
  // The count of 5 includes the three children that will not load; it counts chunks, not objects.
  payload.I32(-1).I32(1).F32(9).F32(0).F32(0).F32(0).U32(5).Append(children);
  const Bytes file = Bytes::Chunk(RKPartList::kClassTag, payload);

  std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(file.data, 1));
  ASSERT_TRUE(item);
  auto* list = static_cast<RKPartList*>(item.get());
  ASSERT_EQ(list->GetCount(), 5);
  EXPECT_EQ(list->GetChild(0), nullptr);
  ASSERT_NE(list->GetChild(1), nullptr);
  EXPECT_EQ(list->GetChild(1)->fIDnumber, 3);
  EXPECT_EQ(list->GetChild(2), nullptr);
  EXPECT_EQ(list->GetChild(3), nullptr);
  ASSERT_NE(list->GetChild(4), nullptr);
  EXPECT_EQ(list->GetChild(4)->fIDnumber, 4);
  EXPECT_FLOAT_EQ(list->GetChild(4)->GetRadius(), 2.0f);
}

TEST_F(ClassItemTest, UnknownTopLevelChunkIsSkippedByItsSize) {
  Bytes file = Bytes::Chunk(MakeEngineTag(777), Bytes().Str("abc"));
  file.Append(Bytes::Chunk(Blob::kTag, Bytes().U32(0)));
  ByteStream s(file.data);
  // Null here does not mean the end of the stream: the chunk was stepped over, 8 + 3 + 1 pad = 12
  // bytes, and the next call finds an object.
  EXPECT_EQ(ClassItem::Load(s, 0), nullptr);
  EXPECT_EQ(s.cursor, 12u);
  std::unique_ptr<ClassItem> next(ClassItem::Load(s, 0));
  EXPECT_TRUE(next);
}

TEST_F(ClassItemTest, ForeignChunksAreReadFromTheirFirstByte) {
  // The saved record holds no tag, only its magic, so recognising it on load depends on this
  // reader being registered first.
  ClassRegistry::AddForeignReaders(kForeignReaders, 1);
  EXPECT_EQ(ClassRegistry::GetForeignHeaderBytes(), 12u);
  ForeignThing thing;
  thing.data = Seq(5);
  ByteStream s;
  ASSERT_TRUE(ClassItem::Save(&thing, s, 0));
  EXPECT_EQ(s.bytes.size(), 13u);  // no engine header, no pad
  Blob after(Seq(2));
  // A foreign chunk keeps its own length: what follows starts where it ends.
  s.bytes.push_back(0);
  // The record ends at 13, an odd position where Save refuses an engine chunk, so one filler byte
  // moves the start to 14. The cursor is set by hand because pushing to the vector does not move
  // it.
  s.cursor = s.bytes.size();
  ASSERT_TRUE(ClassItem::Save(&after, s, 0));

  s.Rewind();
  ChunkHeader peeked{};
  ASSERT_TRUE(ClassItem::PeekChunkHeader(s, &peeked));
  EXPECT_EQ(peeked.tag, kForeignTag);
  EXPECT_EQ(peeked.size, 13u);
  EXPECT_EQ(s.cursor, 0u);
  std::unique_ptr<ClassItem> back(ClassItem::Load(s, 0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetClassTag(), kForeignTag);
  EXPECT_EQ(static_cast<ForeignThing*>(back.get())->data, Seq(5));
  // The cursor stays at 13: no pad is skipped after a foreign record, even when its length is odd.
  EXPECT_EQ(s.cursor, 13u);
}

TEST_F(ClassItemTest, PeekPutsTheStreamBackAndSkipMovesPastTheChunk) {
  Bytes file = Bytes::Chunk(Blob::kTag, Bytes().U32(3).Raw("abc", 3));
  file.Append(Bytes::Chunk(MakeEngineTag(201), Bytes().U32(9)));
  ByteStream s(file.data);
  ChunkHeader h{};
  ASSERT_TRUE(ClassItem::PeekChunkHeader(s, &h));
  EXPECT_EQ(h.tag, Blob::kTag);
  EXPECT_EQ(h.size, 7u);
  EXPECT_EQ(s.cursor, 0u);
  ASSERT_TRUE(ClassItem::SkipChunk(s));
  // The skip covers header, 7 payload bytes and pad: 8 + 7 + 1 = 16.
  EXPECT_EQ(s.cursor, 16u);
  ASSERT_TRUE(ClassItem::PeekChunkHeader(s, &h));
  EXPECT_EQ(h.tag, MakeEngineTag(201));
  ASSERT_TRUE(ClassItem::SkipChunk(s));
  EXPECT_EQ(s.cursor, s.bytes.size());
  EXPECT_FALSE(ClassItem::SkipChunk(s));
  ByteStream noSeek(file.data);
  noSeek.seekable = false;
  // Peeking has to return to where it started, so it fails on a stream that cannot seek.
  EXPECT_FALSE(ClassItem::PeekChunkHeader(noSeek, &h));
}

TEST_F(ClassItemTest, BaseDumpNamesRegisteredClassesOnly) {
  // Inherits all of Blob but answers with a tag that no group holds, so Dump has no name to print
  // and shows the two numbers alone.
  class Unregistered : public Blob {
    u32 GetClassTag() const override { return MakeEngineTag(321); }
  } unknown;
  Blob known;
  testing::internal::CaptureStdout();
  unknown.Dump(1, 0);
  known.Dump(1, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  // The second argument of Dump is the indent, seen as two spaces before the second line.
  EXPECT_EQ(out, "Class type: 20:321\n  Class type: 20:200 \"Blob\"\n");
}

TEST_F(ClassItemTest, ArenasCarveBlocksAndTheHeapTakesTheRest) {
  EXPECT_EQ(PersistAlloc(0), nullptr);
  // The area is itself aligned to 16, so the first block can start exactly at its beginning, as
  // the test expects.
  alignas(16) static u8 area[256];
  ASSERT_TRUE(PushLoadArena(area, sizeof area, 0));
  void* a = PersistAlloc(40);
  void* b = PersistAlloc(40);
  EXPECT_EQ(a, area);
  // The first 40 bytes are rounded up to 48, the next multiple of 16.
  EXPECT_EQ(b, area + 48);         // blocks keep a 16-byte alignment
  void* big = PersistAlloc(1024);  // does not fit: from the heap
  EXPECT_TRUE(big < static_cast<void*>(area) || big >= static_cast<void*>(area + sizeof area));
  PersistFree(a);  // arena blocks stay where they are
  PersistFree(big);
  // Two blocks use 96 of the 256 bytes, so a nested arena of 64 still fits, and its block is
  // expected inside the outer area.
  ASSERT_TRUE(PushNewLoadArena(64));
  EXPECT_EQ(GetLoadArenaDepth(), 2u);
  void* nested = PersistAlloc(16);
  EXPECT_GE(static_cast<u8*>(nested), area);
  EXPECT_LT(static_cast<u8*>(nested), area + sizeof area);
  // Pops answer the pushes one for one, innermost first, and bring the depth from 2 back to 0.
  PopLoadArena();
  PopLoadArena();
  EXPECT_EQ(GetLoadArenaDepth(), 0u);
  // Objects loaded inside an arena live in it.
  ASSERT_TRUE(PushLoadArena(area, sizeof area, 0));
  RKPartList* list = new RKPartList;
  EXPECT_EQ(static_cast<void*>(list), static_cast<void*>(area));
  // Deleted while its arena is still pushed; the storage belongs to the area, which is static and
  // is not freed.
  delete list;
  PopLoadArena();
}

TEST_F(ClassItemTest, RegisteringTheEngineClassesTwiceKeepsOneGroup) {
  // Also drops the two test classes, so that the lookups below see engine classes alone until the
  // shadow group is added.
  ClassRegistry::Reset();
  RegisterEngineClasses();
  RegisterEngineClasses();
  const ClassRecord* record = ClassRegistry::Find(MakeEngineTag(5));
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name, "RKObsolete");
  EXPECT_EQ(record->loader, RKObsoleteLoader);
  // The registry's names tell the two forms of a versioned class apart.
  const struct {
    u32 number;
    const char* name;
  } names[] = {{50, "RKObsoleteBitmapPart"}, {31, "RKMaterial"}, {101, "RKShape"},
               {100, "RKShapeOld"},          {43, "RKMesh"},     {40, "RKMesh (Ver 0)"}};
  for (const auto& n : names) {
    const ClassRecord* found = ClassRegistry::Find(MakeEngineTag(n.number));
    ASSERT_NE(found, nullptr) << n.number;
    EXPECT_STREQ(found->name, n.name) << n.number;
  }
  EXPECT_EQ(ClassRegistry::Find(MakeEngineTag(24)), nullptr);
  // Groups are searched in the order they were added.
  static const ClassRecord kShadow[] = {{MakeEngineTag(31), RKObsoleteLoader, "Shadow"}};
  ClassRegistry::AddGroup(kShadow, 1);
  // The later group claims tag 31 too, but the first match wins, so adding a group cannot replace
  // an engine class.
  EXPECT_STREQ(ClassRegistry::Find(MakeEngineTag(31))->name, "RKMaterial");
}
