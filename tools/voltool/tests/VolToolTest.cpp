#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/VolReader.h"
#include "foundation/VolumeStream.h"
#include "foundation/tests/CorruptVolumes.h"
#include "testsupport/ScratchFolder.h"
#include "tools/voltool/VolTool.h"

namespace {

struct ToolRun {
  int code = 0;
  std::string out;
  std::string err;
};

std::string Slurp(std::FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

ToolRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "kestro_voltool");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ToolRun r;
  r.code = voltool::Main(static_cast<int>(argv.size()), argv.data(), out, err);
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

class VolTool : public ::testsupport::ScratchTest {};

TEST_F(VolTool, PackListExtractRoundTrip) {
  const auto text = MixedBytes(30000, 1);
  const auto noise = RandomBytes(5000, 2);
  WriteHost(WorkFile("src/readme.txt"), text);
  WriteHost(WorkFile("src/noise.bin"), noise);
  WriteHost(WorkFile("src/sub/deeper/tile.raw"), std::vector<u8>(4000, 3));
  WriteHost(WorkFile("src/0000ABCD.bmp"), std::vector<u8>{1, 2, 3});
  WriteHost(WorkFile("src/empty.dat"), std::vector<u8>());
  ToolRun r = Tool({"pack", WorkFile("src"), WorkFile("out/set.vol"), "--coding", "lzh", "--code",
                    "*.raw=rle", "--code", "*.bin=stored", "--ids"});
  ASSERT_EQ(r.code, 0) << r.err;

  r = Tool({"list", WorkFile("out/set.vol")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("readme.txt"), std::string::npos);
  EXPECT_NE(r.out.find("sub\\deeper\\tile.raw"), std::string::npos);
  EXPECT_NE(r.out.find("#0000ABCD"), std::string::npos);
  EXPECT_NE(r.out.find("rle"), std::string::npos);
  EXPECT_NE(r.out.find("5 entries"), std::string::npos);

  VolumeRStream v;
  ASSERT_TRUE(v.Open(WorkFile("out/set.vol").c_str()));
  EXPECT_EQ(+v.FindByName("readme.txt")->compression, kVolumeLZH);
  EXPECT_EQ(+v.FindByName("noise.bin")->compression, kVolumeStored);
  EXPECT_EQ(+v.FindByName("SUB\\deeper\\tile.raw")->compression, kVolumeRunLength);
  ASSERT_NE(v.FindById(0xABCD), nullptr);
  v.CloseVolume();

  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("back")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadHostBytes(WorkFile("back/readme.txt")), text);
  EXPECT_EQ(ReadHostBytes(WorkFile("back/noise.bin")), noise);
  EXPECT_EQ(ReadHostBytes(WorkFile("back/sub/deeper/tile.raw")), std::vector<u8>(4000, 3));
  EXPECT_EQ(ReadHostBytes(WorkFile("back/0000ABCD.bin")), (std::vector<u8>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(WorkFile("back/empty.dat")));

  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("one"), "README.TXT", "#0000abcd"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadHostBytes(WorkFile("one/readme.txt")), text);
  EXPECT_FALSE(std::filesystem::exists(WorkFile("one/noise.bin")));
  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("two"), "nothing.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no entry"), std::string::npos);
}

TEST_F(VolTool, AutoCodingAndEmptyVolumes) {
  WriteHost(WorkFile("auto/text.txt"), MixedBytes(20000, 3));
  WriteHost(WorkFile("auto/noise.bin"), RandomBytes(20000, 4));
  ASSERT_EQ(Tool({"pack", WorkFile("auto"), WorkFile("auto.vol")}).code, 0);
  VolumeRStream v;
  ASSERT_TRUE(v.Open(WorkFile("auto.vol").c_str()));
  EXPECT_EQ(+v.FindByName("text.txt")->compression, kVolumeLZH);
  EXPECT_EQ(+v.FindByName("noise.bin")->compression, kVolumeStored);
  v.CloseVolume();
  // A folder that does not exist packs an empty volume both readers open.
  ASSERT_EQ(Tool({"pack", WorkFile("none"), WorkFile("empty.vol")}).code, 0);
  ASSERT_TRUE(v.Open(WorkFile("empty.vol").c_str()));
  EXPECT_TRUE(v.GetDirectory().hasStrings);
  VolReader reader;
  EXPECT_TRUE(reader.OpenVolume(WorkFile("empty.vol").c_str()));
}

TEST_F(VolTool, UsageErrors) {
  EXPECT_EQ(Tool({}).code, 2);
  EXPECT_EQ(Tool({"frobnicate"}).code, 2);
  EXPECT_EQ(Tool({"pack", WorkFile("a")}).code, 2);
  EXPECT_EQ(Tool({"pack", WorkFile("a"), WorkFile("b.vol"), "--coding", "zip"}).code, 2);
  EXPECT_EQ(Tool({"list"}).code, 2);
  ToolRun r = Tool({"list", WorkFile("missing.vol")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not a volume"), std::string::npos);
}

TEST_F(VolTool, DamagedVolumesAreReportedNeverCrash) {
  ASSERT_TRUE(corrupt::WriteGoodVolume(WorkFile("good.vol")));
  const auto good = ReadHostBytes(WorkFile("good.vol"));
  VolumeDirectory dir;
  ASSERT_TRUE(ParseVolumeDirectory(good.data(), static_cast<u32>(good.size()),
                                   static_cast<u32>(good.size()), "good.vol", &dir));
  for (const auto& c : corrupt::Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<u8> bad = good;
    c.damage(bad, dir);
    WriteHost(WorkFile("bad.vol"), bad);
    const ToolRun list = Tool({"list", WorkFile("bad.vol")});
    const ToolRun extract = Tool({"extract", WorkFile("bad.vol"), WorkFile("out")});
    EXPECT_EQ(extract.code, 1);
    EXPECT_FALSE(extract.err.empty());
    if (c.refusedAtOpen) {
      EXPECT_EQ(list.code, 1);
      EXPECT_NE(list.err.find("not a volume or its directory is damaged"), std::string::npos);
    }
  }
}

TEST_F(VolTool, NamesThatLeaveTheFolderAreNotExtracted) {
  {
    VolumeRWStream w;
    ASSERT_TRUE(w.Create(WorkFile("evil.vol").c_str(), 4, 64));
    for (const char* name : {"..\\escape.txt", "fine.txt", "a\\..\\..\\up.txt"}) {
      ASSERT_TRUE(w.AddByName(name, kVolumeStored, 2));
      ASSERT_TRUE(w.Write(2, "hi"));
      ASSERT_TRUE(w.CloseEntry());
    }
    ASSERT_TRUE(w.CloseVolume());
  }
  const ToolRun r = Tool({"extract", WorkFile("evil.vol"), WorkFile("jail/inside")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not a plain path"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(WorkFile("jail/inside/fine.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("jail/escape.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("up.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("jail/up.txt")));
}

}  // namespace
