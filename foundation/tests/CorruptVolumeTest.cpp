/*
 * Feeds damaged, padded, relabelled and absent volumes to the readers and checks whether each
 * refuses at open, fails on a single entry or reads on. The fixture writes one good volume to a
 * scratch folder and keeps both its bytes and its parsed directory. Tests that alter the volume
 * change a copy of those bytes at offsets taken from the directory, write the copy to disk and
 * open it again through the readers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/VolReader.h"
#include "foundation/VolumeStream.h"
#include "foundation/tests/CorruptVolumes.h"
#include "testsupport/ScratchFolder.h"
#include "platform/kernel/System.h"

namespace {

class CorruptVolume : public ::testsupport::ScratchTest {
 protected:
  // Tests copy these bytes before changing them, so the offsets in dir hold for each new copy.
  std::vector<u8> good;
  VolumeDirectory dir;
  void SetUp() override {
    ScratchTest::SetUp();
    // A fatal failure here makes gtest skip the test body, so no test runs with an empty
    // directory.
    ASSERT_TRUE(corrupt::WriteGoodVolume(WorkFile("good.vol")));
    good = ReadHostBytes(WorkFile("good.vol"));
    ASSERT_TRUE(ParseVolumeDirectory(good.data(), static_cast<u32>(good.size()),
                                     static_cast<u32>(good.size()), "good.vol", &dir));
  }
};

// Reads the entry whole, by the size the volume gives for it, as every caller does.
bool ReadEntry(VolumeStream& v, const char* name) {
  const u32 n = v.GetSizeByName(name);
  // A missing name gives kVolumeNoSize, which must not become an allocation size, so the buffer
  // stays empty and the return line stops before opening.
  std::vector<u8> buf(n == kVolumeNoSize ? 0 : n);
  return n != kVolumeNoSize && v.OpenByName(name) && v.Read(n, buf.data());
}

TEST_F(CorruptVolume, ReadersRefuseEveryCaseCleanly) {
  for (const auto& c : corrupt::Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<u8> bad = good;
    c.damage(bad, dir);
    const std::string path = WorkFile("bad.vol");
    WriteHost(path, bad);
    // Picks the entry the damage leaves alone. Cases refused at open carry a null entry, which
    // must be tested before a std::string is built from it.
    const char* other = c.entry && std::string(c.entry) == corrupt::kPackedName
                            ? corrupt::kStoredName
                            : corrupt::kPackedName;
    {
      VolumeRStream r;
      const bool opened = r.Open(path.c_str());
      EXPECT_EQ(opened, !c.refusedAtOpen);
      if (opened) {
        // The damaged entry goes first, so the read after it also shows that a failure does not
        // spoil the open volume.
        EXPECT_FALSE(ReadEntry(r, c.entry));
        EXPECT_TRUE(ReadEntry(r, other));
      }
    }
    {
      VolumeRWStream w;
      EXPECT_EQ(w.Open(path.c_str()), !c.refusedAtOpen);
    }
    {
      VolReader r;
      const bool opened = r.OpenVolume(path.c_str());
      EXPECT_EQ(opened, !c.refusedAtOpen);
      if (opened) {
        EXPECT_FALSE(ReadEntry(r, c.entry));
        EXPECT_TRUE(ReadEntry(r, other));
        EXPECT_EQ(r.GetCurrentFile() == nullptr, false);
        r.Close();
      }
    }
  }
}

TEST_F(CorruptVolume, GarbledCodedDataNeverOverruns) {
  const auto& packed = dir.entries[corrupt::EntryIndex(dir, corrupt::kPackedName)];
  for (u32 seed = 1; seed <= 8; ++seed) {
    std::vector<u8> bad = good;
    const auto junk = RandomBytes(2000, seed);
    // Skips the 8 bytes of chunk header and shifts the junk by ten per seed, from offset 18 at
    // seed 1 to 88 at seed 8. The copy is unchecked, so the file must reach at least 2088 bytes
    // past packed.offset.
    std::memcpy(bad.data() + packed.offset + 8 + 10 * seed, junk.data(), junk.size());
    WriteHost(WorkFile("junk.vol"), bad);
    std::vector<u8> buf(packed.size);
    VolumeRStream r;
    ASSERT_TRUE(r.Open(WorkFile("junk.vol").c_str()));
    // The result is ignored because junk may still decode to something. The buffer is exactly the
    // entry's size, leaving no slack to hide an overrun.
    if (r.OpenByName(corrupt::kPackedName)) r.Read(packed.size, buf.data());
    VolReader t;
    ASSERT_TRUE(t.OpenVolume(WorkFile("junk.vol").c_str()));
    if (t.OpenByName(corrupt::kPackedName)) t.Read(packed.size, buf.data());
  }
}

// A writer that is told an entry's size in advance reserves the chunk at that size: the coded
// data are then followed by zero bytes up to it. Such a volume is sound and reads whole.
TEST_F(CorruptVolume, ACodedChunkReservedAtItsDecodedSizeStillReads) {
  const auto& packed = dir.entries[corrupt::EntryIndex(dir, corrupt::kPackedName)];
  const u32 coded = corrupt::Get32(good, packed.offset + 4) & kBlockSizeMask;
  // Proves that the packed chunk is the last thing in the file, so the resize below lengthens it
  // without moving other data.
  ASSERT_EQ(packed.offset + 8 + BlockStream::AlignUp(coded, true), good.size());
  ASSERT_LT(coded, packed.size);
  std::vector<u8> reserved = good;
  corrupt::Put32(reserved, packed.offset + 4, kBlockPadToFour | packed.size);
  reserved.resize(packed.offset + 8 + BlockStream::AlignUp(packed.size, true), 0);
  WriteHost(WorkFile("reserved.vol"), reserved);
  const auto expected = corrupt::PackedData();
  std::vector<u8> buf(packed.size);
  VolumeRStream r;
  ASSERT_TRUE(r.Open(WorkFile("reserved.vol").c_str()));
  ASSERT_TRUE(r.OpenByName(corrupt::kPackedName));
  EXPECT_TRUE(r.Read(packed.size, buf.data()));
  EXPECT_EQ(buf, expected);
  VolReader t;
  ASSERT_TRUE(t.OpenVolume(WorkFile("reserved.vol").c_str()));
  ASSERT_TRUE(t.OpenByName(corrupt::kPackedName));
  // Cleared so that bytes left by the first reader cannot satisfy the second comparison.
  std::fill(buf.begin(), buf.end(), 0);
  EXPECT_TRUE(t.Read(packed.size, buf.data()));
  EXPECT_EQ(buf, expected);
  // One coded byte that is not zero after the data is damage, not padding.
  reserved[reserved.size() - 1] = 1;
  WriteHost(WorkFile("reserved.vol"), reserved);
  ASSERT_TRUE(r.Open(WorkFile("reserved.vol").c_str()));
  ASSERT_TRUE(r.OpenByName(corrupt::kPackedName));
  EXPECT_FALSE(r.Read(packed.size, buf.data()));
  EXPECT_NE(r.GetDamage().find(corrupt::kPackedName), std::string::npos) << r.GetDamage();
}

namespace {
struct Lines {
  static void Sink(const char* text, void* self) { static_cast<std::string*>(self)->append(text); }
};
}  // namespace

TEST_F(CorruptVolume, AnotherVersionIsReportedAndRead) {
  std::vector<u8> v2 = good;
  corrupt::Put32(v2, dir.versionOffset, 2);
  WriteHost(WorkFile("v2.vol"), v2);
  std::string lines;
  plat::SetDebugSink(&Lines::Sink, &lines);
  VolReader r;
  const bool opened = r.OpenVolume(WorkFile("v2.vol").c_str());
  // Must come before the assertion: a fatal failure returns at once, and the sink would keep a
  // pointer to the destroyed string.
  plat::SetDebugSink(nullptr, nullptr);
  ASSERT_TRUE(opened);
  EXPECT_NE(lines.find("VolReader::CacheVolumeFileInfo: invalid volumeversion 2 in volume "),
            std::string::npos);
  EXPECT_EQ(r.GetBuildNumber(), 2);
  EXPECT_TRUE(ReadEntry(r, corrupt::kStoredName));
}

TEST_F(CorruptVolume, MissingOrEmptyFiles) {
  WriteHost(WorkFile("zero.vol"), std::vector<u8>());
  VolumeRStream r;
  EXPECT_FALSE(r.Open(WorkFile("zero.vol").c_str()));
  EXPECT_FALSE(r.Open(WorkFile("absent.vol").c_str()));
  VolReader t;
  EXPECT_FALSE(t.OpenVolume(WorkFile("zero.vol").c_str()));
  EXPECT_FALSE(t.OpenVolume(WorkFile("absent.vol").c_str()));
  EXPECT_FALSE(t.IsOpen());
  VolumeRWStream w;
  EXPECT_FALSE(w.Open(WorkFile("absent.vol").c_str()));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("absent.vol")));  // opening never creates
}

}  // namespace
