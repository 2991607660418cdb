#include <gtest/gtest.h>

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
  std::vector<u8> good;
  VolumeDirectory dir;
  void SetUp() override {
    ScratchTest::SetUp();
    ASSERT_TRUE(corrupt::WriteGoodVolume(WorkFile("good.vol")));
    good = ReadHostBytes(WorkFile("good.vol"));
    ASSERT_TRUE(ParseVolumeDirectory(good.data(), static_cast<u32>(good.size()),
                                     static_cast<u32>(good.size()), "good.vol", &dir));
  }
};

bool ReadEntry(VolumeStream& v, const char* name, u32 size) {
  std::vector<u8> buf(size);
  return v.OpenByName(name) && v.Read(size, buf.data());
}

TEST_F(CorruptVolume, ReadersRefuseEveryCaseCleanly) {
  const u32 storedSize = static_cast<u32>(corrupt::StoredData().size());
  const u32 packedSize = static_cast<u32>(corrupt::PackedData().size());
  for (const auto& c : corrupt::Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<u8> bad = good;
    c.damage(bad, dir);
    const std::string path = WorkFile("bad.vol");
    WriteHost(path, bad);
    const u32 size =
        std::string(c.entry ? c.entry : "") == corrupt::kPackedName ? packedSize : storedSize;
    const char* other = c.entry && std::string(c.entry) == corrupt::kPackedName
                            ? corrupt::kStoredName
                            : corrupt::kPackedName;
    const u32 otherSize = other == corrupt::kPackedName ? packedSize : storedSize;
    {
      VolumeRStream r;
      const bool opened = r.Open(path.c_str());
      EXPECT_EQ(opened, !c.refusedAtOpen);
      if (opened) {
        EXPECT_FALSE(ReadEntry(r, c.entry, size));
        EXPECT_TRUE(ReadEntry(r, other, otherSize));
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
        EXPECT_FALSE(ReadEntry(r, c.entry, size));
        EXPECT_TRUE(ReadEntry(r, other, otherSize));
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
    std::memcpy(bad.data() + packed.offset + 8 + 10 * seed, junk.data(), junk.size());
    WriteHost(WorkFile("junk.vol"), bad);
    std::vector<u8> buf(packed.size);
    VolumeRStream r;
    ASSERT_TRUE(r.Open(WorkFile("junk.vol").c_str()));
    if (r.OpenByName(corrupt::kPackedName)) r.Read(packed.size, buf.data());
    VolReader t;
    ASSERT_TRUE(t.OpenVolume(WorkFile("junk.vol").c_str()));
    if (t.OpenByName(corrupt::kPackedName)) t.Read(packed.size, buf.data());
  }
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
  plat::SetDebugSink(nullptr, nullptr);
  ASSERT_TRUE(opened);
  EXPECT_NE(lines.find("VolReader::CacheVolumeFileInfo: invalid volumeversion 2 in volume "),
            std::string::npos);
  EXPECT_EQ(r.GetBuildNumber(), 2);
  EXPECT_TRUE(ReadEntry(r, corrupt::kStoredName, static_cast<u32>(corrupt::StoredData().size())));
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
