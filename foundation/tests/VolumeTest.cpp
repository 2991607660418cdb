/*
 * Builds volumes with VolumeRWStream in a scratch folder, reads them back through VolumeRStream,
 * and compares the result with the source bytes and sometimes with the raw file on the host. An
 * entry is written in the order add, write, close, and CloseVolume ends the volume before a reader
 * opens the path. Writers mostly sit in an inner block so that they are gone by then, because a
 * writer cannot open a volume that a reader still holds. The tests cover the three codings, lookup
 * by name and by id, replacement and removal, refused additions, copying, seeking, and loose files
 * that take precedence over entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/VolumeStream.h"
#include "foundation/tests/TestStreams.h"
#include "testsupport/ScratchFolder.h"
#include "platform/kernel/Paths.h"

namespace {

// Each helper runs the whole add, write, close sequence and returns one result, so tests that need
// a failure in the middle of an entry call the stream methods themselves.
class Volume : public ::testsupport::ScratchTest {
 protected:
  // With sizeUpFront the real size is promised when the entry is added; otherwise 0 is passed and
  // the size is settled by what was written at close. Empty data passes 0 either way.
  bool AddNamed(VolumeRWStream& v, const char* name, u32 compression, const std::vector<u8>& data,
                bool sizeUpFront) {
    if (!v.AddByName(name, compression, sizeUpFront ? static_cast<u32>(data.size()) : 0))
      return false;
    // An empty vector may have a null data pointer, so no write is made for it. After a failed
    // write the entry is still closed, which lets the caller go on using the stream; the result of
    // that close is dropped because the failure is already known.
    if (!data.empty() && !v.Write(static_cast<u32>(data.size()), data.data())) {
      v.CloseEntry();
      return false;
    }
    return v.CloseEntry();
  }

  // Same sequence and same meaning of sizeUpFront as AddNamed, but the entry is keyed by a number
  // and needs no room in the string area.
  bool AddId(VolumeRWStream& v, u32 id, u32 compression, const std::vector<u8>& data,
             bool sizeUpFront) {
    if (!v.AddById(id, compression, sizeUpFront ? static_cast<u32>(data.size()) : 0)) return false;
    if (!data.empty() && !v.Write(static_cast<u32>(data.size()), data.data())) {
      v.CloseEntry();
      return false;
    }
    return v.CloseEntry();
  }
  // A failed read is recorded without ending the test, and the buffer is returned at its full
  // size, so the caller's comparison still runs. Size 0 makes no read call, which suits empty
  // entries.
  static std::vector<u8> ReadAll(VolumeStream& v, u32 size) {
    std::vector<u8> out(size);
    if (size) {
      EXPECT_TRUE(v.Read(size, out.data()));
    }
    return out;
  }
};

TEST_F(Volume, RoundTripEveryCodingBySizeGivenOrNot) {
  struct Case {
    const char* name;
    u32 compression;
    std::vector<u8> data;
  };
  // The sizes aim at edges: nothing, a single byte, and 127 against 128 bytes, which lie on either
  // side of the 127-byte run record counted in the next test. The nine names with their
  // terminators take 97 bytes, well inside the 256-byte string area.
  const Case cases[] = {
      {"empty.bin", kVolumeStored, {}},
      {"one_lzh.bin", kVolumeLZH, {7}},
      {"one_rle.bin", kVolumeRunLength, {7}},
      {"lit127.rle", kVolumeRunLength, RandomBytes(127, 1)},
      {"lit128.rle", kVolumeRunLength, RandomBytes(128, 2)},
      {"random.lzh", kVolumeLZH, RandomBytes(10000, 3)},
      {"runs.rle", kVolumeRunLength, std::vector<u8>(5000, 'r')},
      {"mixed.lzh", kVolumeLZH, MixedBytes(300000, 4)},
      {"stored.raw", kVolumeStored, MixedBytes(12345, 5)},
  };
  // Both ways of giving the size must produce volumes that read back the same, so each pass writes
  // its own file.
  for (const bool upFront : {true, false}) {
    SCOPED_TRACE(upFront ? "size given" : "size at close");
    const std::string path = WorkFile(upFront ? "given.vol" : "close.vol");
    {
      VolumeRWStream w;
      ASSERT_TRUE(w.Create(path.c_str(), 16, 256));
      for (const auto& c : cases)
        EXPECT_TRUE(AddNamed(w, c.name, c.compression, c.data, upFront)) << c.name;
      ASSERT_TRUE(w.CloseVolume());
    }
    VolumeRStream r;
    ASSERT_TRUE(r.Open(path.c_str()));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The size reported is the decoded one, also for coded entries, and it is available before
      // the entry is opened. ReadAll below relies on it matching the data.
      ASSERT_EQ(r.GetSizeByName(c.name), c.data.size());
      ASSERT_TRUE(r.OpenByName(c.name));
      EXPECT_EQ(ReadAll(r, static_cast<u32>(c.data.size())), c.data);
      // The entry ends at its size: one byte more is a short read with status 2.
      u8 extra;
      EXPECT_FALSE(r.Read(1, &extra));
      EXPECT_EQ(r.GetStatus(), kStreamEnd);
      r.Close();
    }
  }
}

TEST_F(Volume, CodedEntryWithoutSizeRecordsDecodedAndCodedCounts) {
  const std::string path = WorkFile("sizes.vol");
  const auto data = std::vector<u8>(4000, 'z');
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 4, 64));
    ASSERT_TRUE(AddNamed(w, "runs", kVolumeRunLength, data, false));
    // The writer's own directory already shows the decoded size once the entry is closed, although
    // 0 was passed when it was added. The unary plus here and below hands the macro a plain value
    // instead of a reference to the field.
    const VolumeEntry* e = w.FindByName("runs");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(+e->size, 4000u);
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  const VolumeEntry* e = r.FindByName("runs");
  ASSERT_NE(e, nullptr);
  const auto file = ReadHostBytes(path);
  u32 sizeWord;
  // The block's size word lies 4 bytes after the entry's offset. It counts coded bytes, while the
  // directory's size counts decoded ones, and the mask leaves out the bits that do not belong to
  // the count.
  std::memcpy(&sizeWord, file.data() + e->offset + 4, 4);
  // 4000 bytes are 31 run records of 127 and one of 63: two bytes each.
  EXPECT_EQ(sizeWord & kBlockSizeMask, 32u * 2);
  // This is the only block, so the file must end right after it: 8 bytes of block header and then
  // the 64 coded bytes, rounded up by AlignUp.
  EXPECT_EQ(file.size(), e->offset + 8 + BlockStream::AlignUp(64, true));
}

// The order shows which case the comparison folds to. In ASCII '_' is 0x5F, between 'B' (0x42) and
// 'b' (0x62), so "a_c" comes before "ABB" only if letters compare as lower case.
TEST_F(Volume, NamesIgnoreCaseAndSortUnderscoreFirst) {
  const std::string path = WorkFile("names.vol");
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 8, 128));
    ASSERT_TRUE(AddNamed(w, "Abc.bmp", kVolumeStored, {1}, true));
    ASSERT_TRUE(AddNamed(w, "a_c.bmp", kVolumeStored, {2}, true));
    ASSERT_TRUE(AddNamed(w, "ABB.bmp", kVolumeStored, {3}, true));
    ASSERT_TRUE(AddId(w, 0x30, kVolumeStored, {4}, true));
    ASSERT_TRUE(AddId(w, 0x10, kVolumeStored, {5}, true));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  const auto& d = r.GetDirectory();
  ASSERT_EQ(d.liveCount, 5u);
  EXPECT_STREQ(d.NameOf(d.entries[0]), "a_c.bmp");
  EXPECT_STREQ(d.NameOf(d.entries[1]), "ABB.bmp");
  EXPECT_STREQ(d.NameOf(d.entries[2]), "Abc.bmp");
  // Ids come after all names and in rising order, although 0x30 was added before 0x10. Slot 5, the
  // first one past the live entries, carries the free id.
  EXPECT_EQ(+d.entries[3].id, 0x10u);
  EXPECT_EQ(+d.entries[4].id, 0x30u);
  EXPECT_EQ(+d.entries[5].id, kVolumeFreeId);
  ASSERT_TRUE(r.OpenByName("abc.BMP"));
  EXPECT_EQ(ReadAll(r, 1), std::vector<u8>{1});
  ASSERT_TRUE(r.OpenById(0x30));
  EXPECT_EQ(ReadAll(r, 1), std::vector<u8>{4});
  EXPECT_FALSE(r.OpenById(0x20));
  EXPECT_FALSE(r.OpenByName("abd.bmp"));
  EXPECT_EQ(r.GetSizeById(0x20), kVolumeNoSize);
}

TEST_F(Volume, EmptyDirectoryAndEmptyEntry) {
  const std::string path = WorkFile("empty.vol");
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 3, 16));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  EXPECT_EQ(r.FindById(1), nullptr);
  EXPECT_EQ(r.FindByName("x"), nullptr);
  EXPECT_EQ(r.GetSizeByName("x"), kVolumeNoSize);
  EXPECT_EQ(r.GetDataPointerById(1), nullptr);
  // The reader has to let go of the file here, because a writer opens the same path further down.
  r.CloseVolume();

  // A directory without a single slot is no volume, for either reader; creating one fails.
  {
    VolumeRWStream w;
    EXPECT_FALSE(w.Create(WorkFile("slotless.vol").c_str(), 0, 16));
  }
  VolumeRWStream rw;
  EXPECT_FALSE(r.Open(WorkFile("slotless.vol").c_str()));
  EXPECT_FALSE(rw.Open(WorkFile("slotless.vol").c_str()));
  // Checking the text makes sure that the refusal comes from the directory's content and not from
  // a file that could not be found.
  EXPECT_EQ(r.GetDamage(), "the directory has no entries");
  // Opening a volume that is not there for writing fails without leaving an empty file.
  EXPECT_FALSE(rw.Open(WorkFile("absent.vol").c_str()));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("absent.vol")));

  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Open(path.c_str()));
    ASSERT_TRUE(AddId(w, 9, kVolumeStored, {}, false));
    ASSERT_TRUE(w.CloseVolume());
  }
  ASSERT_TRUE(r.Open(path.c_str()));
  ASSERT_NE(r.FindById(9), nullptr);
  // The entry exists, but it has no bytes to point at, so a null pointer does not by itself mean
  // that the id is unknown.
  EXPECT_EQ(r.GetDataPointerById(9), nullptr);
  // An empty stored block is opened and closed through the read-only view untouched.
  ASSERT_TRUE(r.OpenById(9));
  r.Close();
  EXPECT_EQ(r.GetStatus(), kStreamNotOpen);
  u8 b;
  EXPECT_FALSE(r.Read(1, &b));
  EXPECT_FALSE(r.Write(1, &b));
}

// A stored entry's bytes in the volume are the data itself, so a pointer to them is usable as it
// is. The same data under LZH would have to be decoded first, so the request gives null.
TEST_F(Volume, DataPointersAreForStoredEntriesOnly) {
  const std::string path = WorkFile("ptr.vol");
  const auto data = MixedBytes(3000, 6);
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 4, 0));
    ASSERT_TRUE(AddId(w, 1, kVolumeStored, data, true));
    ASSERT_TRUE(AddId(w, 2, kVolumeLZH, data, true));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  const u8* p = r.GetDataPointerById(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, data.data(), data.size()), 0);
  EXPECT_EQ(r.GetDataPointerById(2), nullptr);
}

TEST_F(Volume, RewriteInPlaceRemoveAndReplace) {
  const std::string path = WorkFile("edit.vol");
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 8, 64));
    ASSERT_TRUE(AddId(w, 5, kVolumeStored, std::vector<u8>(100, 'a'), true));
    ASSERT_TRUE(AddNamed(w, "keep", kVolumeLZH, std::vector<u8>(100, 'k'), true));
    ASSERT_TRUE(w.CloseVolume());
  }
  const u64 before = HostSize(path);
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Open(path.c_str()));
    // The offset is copied out as a number, since adding an entry may change the directory that
    // the pointer refers to.
    const u32 offset = w.FindById(5)->offset;
    // Same id, stored, same size: written over the old data, the file does not grow.
    ASSERT_TRUE(AddId(w, 5, kVolumeStored, std::vector<u8>(100, 'b'), true));
    EXPECT_EQ(+w.FindById(5)->offset, offset);
    // In place, a write beyond the entry's size fails instead of running into what follows.
    ASSERT_TRUE(w.AddById(5, kVolumeStored, 100));
    // The temporary vector lives until the call has returned, so its pointer is valid throughout.
    // The first 100 of the 101 bytes do reach the file, which the reader below confirms.
    EXPECT_FALSE(w.Write(101, std::vector<u8>(101, 'x').data()));
    w.CloseEntry();
    ASSERT_TRUE(w.CloseVolume());
  }
  // Neither the rewrite nor the write that was cut short may add a block, so the size has to match
  // exactly.
  EXPECT_EQ(HostSize(path), before);
  {
    VolumeRStream r;
    ASSERT_TRUE(r.Open(path.c_str()));
    ASSERT_TRUE(r.OpenById(5));
    auto got = ReadAll(r, 100);
    EXPECT_EQ(got[0], 'x');  // the cut write still landed inside the entry
    EXPECT_EQ(got[99], 'x');
  }
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Open(path.c_str()));
    const u32 offset = w.FindById(5)->offset;
    // Another size: the old entry goes, a new block is appended.
    ASSERT_TRUE(AddId(w, 5, kVolumeStored, std::vector<u8>(50, 'c'), true));
    EXPECT_GT(+w.FindById(5)->offset, offset);
    // A stored entry never rewrites a coded one of the same size in place.
    ASSERT_TRUE(AddId(w, 5, kVolumeLZH, std::vector<u8>(50, 'd'), true));
    const u32 coded = w.FindById(5)->offset;
    // The size of 50 matches the existing entry, but that one is LZH. Reuse needs the coding to
    // match as well, so a new block is appended.
    ASSERT_TRUE(AddId(w, 5, kVolumeStored, std::vector<u8>(50, 'e'), true));
    EXPECT_GT(+w.FindById(5)->offset, coded);
    ASSERT_TRUE(AddNamed(w, "keep", kVolumeStored, std::vector<u8>(100, 'K'), true));
    EXPECT_EQ(+w.FindByName("keep")->compression, kVolumeStored);
    // The lookup for removal ignores case too, so "KEEP" removes "keep" and the second call finds
    // nothing left.
    ASSERT_TRUE(w.RemoveByName("KEEP"));
    EXPECT_FALSE(w.RemoveByName("keep"));
    EXPECT_FALSE(w.RemoveById(77));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  EXPECT_EQ(r.FindByName("keep"), nullptr);
  ASSERT_TRUE(r.OpenById(5));
  EXPECT_EQ(ReadAll(r, 50), std::vector<u8>(50, 'e'));
}

TEST_F(Volume, FailedEntryLeavesNoTrace) {
  const std::string path = WorkFile("fail.vol");
  VolumeRWStream w;
  ASSERT_TRUE(w.Create(path.c_str(), 8, 64));
  ASSERT_TRUE(AddId(w, 1, kVolumeStored, {1, 2, 3}, true));
  // Taken while the writer is still open and only entry 1 exists; the last size check compares
  // against it.
  const u64 size = HostSize(path);
  // More bytes than promised for a stored entry, fewer or more for a coded one.
  ASSERT_TRUE(AddId(w, 2, kVolumeStored, std::vector<u8>(20, 9), false));
  // A stored entry with a promised size refuses the excess in Write itself: 8 bytes against 4. The
  // close then fails as well, and the id never shows up in the directory.
  ASSERT_TRUE(w.AddById(3, kVolumeStored, 4));
  EXPECT_FALSE(w.Write(8, "overflow"));
  EXPECT_FALSE(w.CloseEntry());
  EXPECT_EQ(w.FindById(3), nullptr);
  // A coded entry accepts the write and compares the count only at close, so 5 bytes of a promised
  // 10 fail there. The replacement of entry 1 below fails the same way with 3 bytes against 2.
  ASSERT_TRUE(w.AddById(4, kVolumeLZH, 10));
  ASSERT_TRUE(w.Write(5, "short"));
  EXPECT_FALSE(w.CloseEntry());
  EXPECT_EQ(w.FindById(4), nullptr);
  // A failed replacement keeps the old entry.
  ASSERT_TRUE(w.AddById(1, kVolumeRunLength, 2));
  ASSERT_TRUE(w.Write(3, "abc"));
  EXPECT_FALSE(w.CloseEntry());
  // The old entry must still be listed after the failed close, with its old coding; its bytes are
  // checked through the reader at the end.
  ASSERT_NE(w.FindById(1), nullptr);
  EXPECT_EQ(+w.FindById(1)->compression, kVolumeStored);
  // The next entry takes the file end the failed ones would have used: no two entries
  // share a block.
  ASSERT_TRUE(AddId(w, 5, kVolumeStored, {5}, true));
  EXPECT_NE(+w.FindById(5)->offset, +w.FindById(1)->offset);
  ASSERT_TRUE(w.CloseVolume());
  EXPECT_GT(HostSize(path), size);
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  EXPECT_EQ(r.GetDirectory().liveCount, 3u);  // 1, 2 and 5
  ASSERT_TRUE(r.OpenById(1));
  EXPECT_EQ(ReadAll(r, 3), (std::vector<u8>{1, 2, 3}));
  EXPECT_FALSE(w.AddById(6, 2, 0));  // an unknown coding is refused
}

TEST_F(Volume, FullDirectoryAndFullStringArea) {
  const std::string path = WorkFile("full.vol");
  VolumeRWStream w;
  // Two slots and 8 string bytes, so that each limit can be reached separately.
  ASSERT_TRUE(w.Create(path.c_str(), 2, 8));
  ASSERT_TRUE(AddNamed(w, "abcdef", kVolumeStored, {1}, true));
  // "abcdef" took 7 of 8 bytes: a second name does not fit, and replacing the first fails
  // without losing it.
  EXPECT_FALSE(w.AddByName("x", kVolumeStored, 1));
  // The old name keeps its 7 bytes while the replacement is being added, so the new copy would
  // need 14 of the 8 available.
  EXPECT_FALSE(w.AddByName("abcdef", kVolumeLZH, 1));
  ASSERT_NE(w.FindByName("abcdef"), nullptr);
  // An id takes no string space, so it still fits and fills the second slot. The next id then
  // fails for want of a slot alone.
  ASSERT_TRUE(AddId(w, 1, kVolumeStored, {2}, true));
  EXPECT_FALSE(w.AddById(2, kVolumeStored, 1));
  ASSERT_TRUE(w.CloseVolume());
}

TEST_F(Volume, NoStringAreaAndOddEntryCountReopen) {
  const std::string path = WorkFile("ids.vol");
  {
    VolumeRWStream w;
    // With a string area of 0 bytes only ids can be added, and the reader must recognise the
    // layout without strings from the file.
    ASSERT_TRUE(w.Create(path.c_str(), 3, 0));
    ASSERT_TRUE(AddId(w, 42, kVolumeLZH, MixedBytes(2000, 7), false));
    EXPECT_FALSE(w.AddByName("name", kVolumeStored, 1));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  EXPECT_FALSE(r.GetDirectory().hasStrings);
  ASSERT_TRUE(r.OpenById(42));
  EXPECT_EQ(ReadAll(r, 2000), MixedBytes(2000, 7));
  // The writer shares no access: it waits until the reader let go of the file.
  VolumeRWStream again;
  EXPECT_FALSE(again.Open(path.c_str()));
  r.CloseVolume();
  ASSERT_TRUE(again.Open(path.c_str()));
  EXPECT_NE(again.FindById(42), nullptr);
}

TEST_F(Volume, CopyPacksLiveEntriesWithNewCapacities) {
  const std::string path = WorkFile("src.vol");
  const auto big = MixedBytes(200000, 8);
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 8, 64));
    // These 5000 bytes stay in the source as dead space after the removal, which is why the copy
    // comes out smaller despite its larger directory.
    ASSERT_TRUE(AddNamed(w, "gone", kVolumeStored, std::vector<u8>(5000, 1), true));
    ASSERT_TRUE(AddNamed(w, "big.lzh", kVolumeLZH, big, true));
    ASSERT_TRUE(AddNamed(w, "tiny.rle", kVolumeRunLength, {9}, true));
    ASSERT_TRUE(AddId(w, 3, kVolumeStored, {1, 2, 3}, true));
    ASSERT_TRUE(w.RemoveByName("gone"));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream src;
  ASSERT_TRUE(src.Open(path.c_str()));
  VolumeRWStream copier;
  const std::string copy = WorkFile("copy.vol");
  ASSERT_TRUE(copier.CopyVolume(&src, copy.c_str(), 20, 100));
  EXPECT_FALSE(copier.CopyVolume(&src, copy.c_str(), 20, 100));  // never over a volume
  EXPECT_LT(HostSize(copy), HostSize(path));
  VolumeRStream r;
  ASSERT_TRUE(r.Open(copy.c_str()));
  // The capacities are those asked for in the copy, 20 slots and 100 string bytes, not the
  // source's 8 and 64.
  EXPECT_EQ(r.GetDirectory().entries.size(), 20u);
  EXPECT_EQ(r.GetDirectory().strings.size(), 100u);
  EXPECT_EQ(r.GetDirectory().liveCount, 3u);
  ASSERT_TRUE(r.OpenByName("big.lzh"));
  EXPECT_EQ(r.GetStatus(), kStreamOk);
  EXPECT_EQ(ReadAll(r, static_cast<u32>(big.size())), big);
  ASSERT_TRUE(r.OpenByName("tiny.rle"));
  EXPECT_EQ(ReadAll(r, 1), std::vector<u8>{9});
  ASSERT_TRUE(r.OpenById(3));
  EXPECT_EQ(ReadAll(r, 3), (std::vector<u8>{1, 2, 3}));
  // Entries follow each other straight after the directory.
  const auto& d = r.GetDirectory();
  u32 lowest = 0xFFFFFFFF;
  // The directory is sorted by key and not by position, so the first block has to be searched for
  // among all live entries. The braces turn the field into a plain u32, giving std::min two
  // arguments of one type.
  for (u32 k = 0; k < d.liveCount; ++k) lowest = std::min(lowest, u32{d.entries[k].offset});
  EXPECT_EQ(lowest, d.dataStart);
  // Too small a target fails and leaves no half copy behind.
  EXPECT_FALSE(copier.CopyVolume(&src, WorkFile("small.vol").c_str(), 2, 100));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("small.vol")));
}

TEST_F(Volume, SeekingInsideCodedEntries) {
  const std::string path = WorkFile("seek.vol");
  const auto data = MixedBytes(30000, 9);
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 4, 32));
    ASSERT_TRUE(AddNamed(w, "l", kVolumeLZH, data, false));
    ASSERT_TRUE(AddNamed(w, "r", kVolumeRunLength, data, false));
    ASSERT_TRUE(w.CloseVolume());
  }
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  for (const char* name : {"l", "r"}) {
    ASSERT_TRUE(r.OpenByName(name));
    std::vector<u8> buf(1000);
    // First a jump forward over unread data, then one back from 21000 to 10. Both must land on the
    // exact decoded byte in either coding.
    ASSERT_TRUE(r.SetPosition(20000));
    ASSERT_TRUE(r.Read(1000, buf.data()));
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 20000));
    ASSERT_TRUE(r.SetPosition(10));
    ASSERT_TRUE(r.Read(1000, buf.data()));
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 10));
    // The entry holds 30000 bytes, so 30001 is refused with the end status. That must not leave
    // the stream stuck: the next seek reaches the last byte and reads it.
    EXPECT_FALSE(r.SetPosition(30001));
    EXPECT_EQ(r.GetStatus(), kStreamEnd);
    ASSERT_TRUE(r.SetPosition(29999));
    EXPECT_TRUE(r.Read(1, buf.data()));
    EXPECT_EQ(buf[0], data[29999]);
  }
}

TEST_F(Volume, LooseFilesWinAndTheCurrentDirectoryStays) {
  const std::string path = WorkFile("art.vol");
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(path.c_str(), 4, 64));
    ASSERT_TRUE(AddNamed(w, "sky.bmp", kVolumeLZH, std::vector<u8>(10, 'V'), true));
    ASSERT_TRUE(AddId(w, 0x12, kVolumeStored, std::vector<u8>(4, 'v'), true));
    ASSERT_TRUE(w.CloseVolume());
  }
  // Each source has its own content and length, so a read shows which one answered: 6 bytes from
  // the second folder, 7 from the first, 10 from the volume. The upper-case file name also makes
  // the loose lookup ignore case.
  WriteHost(WorkFile("second/SKY.bmp"), "second");
  WriteHost(WorkFile("first/sky.bmp"), "first!!");
  // A loose file for an id is named by its eight hexadecimal digits, so 0x12 becomes 00000012.dat.
  WriteHost(WorkFile("second/00000012.dat"), "id-file");
  plat::SetCurrentDirectory(WorkFile("first").c_str());
  // Read back instead of reusing the string that was set, so that the later comparisons do not
  // depend on how the path is spelled.
  const std::string cwd = plat::GetCurrentDirectory();
  VolumeRStream r;
  ASSERT_TRUE(r.Open(path.c_str()));
  // An empty first element stands for the current directory.
  r.searchPath = std::string(";").append(WorkFile("second"));
  ASSERT_TRUE(r.OpenByName("sky.bmp"));
  EXPECT_EQ(ReadAll(r, 7), std::vector<u8>({'f', 'i', 'r', 's', 't', '!', '!'}));
  EXPECT_EQ(plat::GetCurrentDirectory(), cwd);
  // The size query follows the same search as opening, so it gives the loose file's 7 bytes and
  // not the entry's 10.
  EXPECT_EQ(r.GetSizeByName("sky.bmp"), 7u);
  // The first folder has no file for this id, so the search has to go on to the second element of
  // the path.
  ASSERT_TRUE(r.OpenById(0x12));
  EXPECT_EQ(ReadAll(r, 7), std::vector<u8>({'i', 'd', '-', 'f', 'i', 'l', 'e'}));
  EXPECT_EQ(r.GetSizeById(0x12), 7u);
  EXPECT_EQ(plat::GetCurrentDirectory(), cwd);
  // Only the second folder: its file still beats the entry.
  r.searchPath = WorkFile("second");
  ASSERT_TRUE(r.OpenByName("sky.bmp"));
  EXPECT_EQ(ReadAll(r, 6), std::vector<u8>({'s', 'e', 'c', 'o', 'n', 'd'}));
  // A name with a path in it is never joined to a folder: the entry answers.
  WriteHost(WorkFile("second/sub/sky.bmp"), "sub");
  // Both files exist on disk, but the volume has no entry under either of these names, so the
  // opens fail.
  EXPECT_FALSE(r.OpenByName("sub\\sky.bmp"));
  EXPECT_FALSE(r.OpenByName("..\\second\\sky.bmp"));
  // With no search path the volume alone is consulted, even though the current directory still
  // holds a sky.bmp.
  r.searchPath.clear();
  ASSERT_TRUE(r.OpenByName("sky.bmp"));
  EXPECT_EQ(ReadAll(r, 10), std::vector<u8>(10, 'V'));
}

}  // namespace
