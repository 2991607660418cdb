/*
 * Runs the volume tool inside the test process, through the same entry point as its command line,
 * and judges it by exit code, captured text and the files it leaves. Inputs are written to a
 * scratch folder, and packed volumes are also opened with the reader classes, so the packer is not
 * checked only by its own extractor. The damage tests parse a good volume to find where its fields
 * lie, patch a copy of the bytes and hand the copy to the tool. Since nothing runs in a child
 * process, a crash in the tool would take the test program down with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

// Takes over the stream and closes it, so it can be called once per file. The rewind is needed
// because the tool leaves the position at the end of what it wrote, and C requires a reposition
// between writing and reading the same stream.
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
  // The program name goes in before any pointer is taken, as inserting can move the strings. args
  // is a copy owned by this call, which keeps the characters writable and alive while Main runs.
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
  // Each file tests one route: tile.raw and noise.bin are caught by rules, readme.txt falls
  // through to the lzh default, and --ids turns 0000ABCD.bmp into an id entry.
  ToolRun r = Tool({"pack", WorkFile("src"), WorkFile("out/set.vol"), "--coding", "lzh", "--code",
                    "*.raw=rle", "--code", "*.bin=stored", "--ids"});
  ASSERT_EQ(r.code, 0) << r.err;

  r = Tool({"list", WorkFile("out/set.vol")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("readme.txt"), std::string::npos);
  EXPECT_NE(r.out.find("sub\\deeper\\tile.raw"), std::string::npos);
  EXPECT_NE(r.out.find("#0000ABCD"), std::string::npos);
  EXPECT_NE(r.out.find("rle"), std::string::npos);
  // Four named entries and one id entry; the empty file counts as well.
  EXPECT_NE(r.out.find("5 entries"), std::string::npos);

  VolumeRStream v;
  ASSERT_TRUE(v.Open(WorkFile("out/set.vol").c_str()));
  // Unary + hands gtest a promoted copy of the field instead of a reference to it.
  EXPECT_EQ(+v.FindByName("readme.txt")->compression, kVolumeLZH);
  EXPECT_EQ(+v.FindByName("noise.bin")->compression, kVolumeStored);
  // The pattern *.raw reaches across the "\" parts of the name, and the lookup ignores case.
  EXPECT_EQ(+v.FindByName("SUB\\deeper\\tile.raw")->compression, kVolumeRunLength);
  ASSERT_NE(v.FindById(0xABCD), nullptr);
  v.CloseVolume();

  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("back")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadHostBytes(WorkFile("back/readme.txt")), text);
  EXPECT_EQ(ReadHostBytes(WorkFile("back/noise.bin")), noise);
  EXPECT_EQ(ReadHostBytes(WorkFile("back/sub/deeper/tile.raw")), std::vector<u8>(4000, 3));
  // The .bmp ending does not survive packing as an id entry, so the file comes back under its
  // eight digits with .bin.
  EXPECT_EQ(ReadHostBytes(WorkFile("back/0000ABCD.bin")), (std::vector<u8>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(WorkFile("back/empty.dat")));

  // A name is matched ignoring case, but the file is written with the spelling kept in the volume.
  // With names given, entries not asked for stay out.
  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("one"), "README.TXT", "#0000abcd"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadHostBytes(WorkFile("one/readme.txt")), text);
  EXPECT_FALSE(std::filesystem::exists(WorkFile("one/noise.bin")));
  // A well-formed request for an absent entry is a failure, 1, not a usage error, 2.
  r = Tool({"extract", WorkFile("out/set.vol"), WorkFile("two"), "nothing.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no entry"), std::string::npos);
}

TEST_F(VolTool, AutoCodingAndEmptyVolumes) {
  WriteHost(WorkFile("auto/text.txt"), MixedBytes(20000, 3));
  WriteHost(WorkFile("auto/noise.bin"), RandomBytes(20000, 4));
  // No --coding here, so the tool picks per file: the mixed bytes end up as LZH, while random
  // bytes stay stored.
  ASSERT_EQ(Tool({"pack", WorkFile("auto"), WorkFile("auto.vol")}).code, 0);
  VolumeRStream v;
  ASSERT_TRUE(v.Open(WorkFile("auto.vol").c_str()));
  EXPECT_EQ(+v.FindByName("text.txt")->compression, kVolumeLZH);
  EXPECT_EQ(+v.FindByName("noise.bin")->compression, kVolumeStored);
  v.CloseVolume();
  // An empty folder packs an empty volume both readers open.
  std::filesystem::create_directories(WorkFile("none"));
  // With no files and no spare entries asked for, this is the smallest directory the tool can be
  // made to write; it must still have its string table.
  ASSERT_EQ(Tool({"pack", WorkFile("none"), WorkFile("empty.vol"), "--spare-entries", "0"}).code, 0);
  ASSERT_TRUE(v.Open(WorkFile("empty.vol").c_str()));
  EXPECT_TRUE(v.GetDirectory().hasStrings);
  VolReader reader;
  EXPECT_TRUE(reader.OpenVolume(WorkFile("empty.vol").c_str()));
}

TEST_F(VolTool, UsageErrors) {
  EXPECT_EQ(Tool({}).code, 2);
  EXPECT_EQ(Tool({"frobnicate"}).code, 2);
  EXPECT_EQ(Tool({"pack", WorkFile("a")}).code, 2);
  // Folder "a" does not exist either, yet the unknown coding decides the exit code.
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
    // Each case damages a fresh copy, so damage never adds up and the offsets in dir, parsed from
    // the good bytes, stay right.
    std::vector<u8> bad = good;
    c.damage(bad, dir);
    WriteHost(WorkFile("bad.vol"), bad);
    const ToolRun list = Tool({"list", WorkFile("bad.vol")});
    const ToolRun extract = Tool({"extract", WorkFile("bad.vol"), WorkFile("out")});
    EXPECT_EQ(extract.code, 1);
    EXPECT_FALSE(extract.err.empty());
    // Damage that opening does not refuse shows up only on extraction, so the exit code of list is
    // left unchecked for those cases.
    if (c.refusedAtOpen) {
      EXPECT_EQ(list.code, 1);
      EXPECT_NE(list.err.find("not a volume or its directory is damaged"), std::string::npos);
    }
  }
}

TEST_F(VolTool, NamesThatLeaveTheFolderAreNotExtracted) {
  {
    // Written with the stream class directly, because a walk over a real folder yields no names
    // with ".." in them. The block closes the volume before the tool opens it.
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
  // A refused name makes the exit code 1 but does not stop the run: fine.txt comes after the first
  // bad name and is still extracted.
  EXPECT_TRUE(std::filesystem::exists(WorkFile("jail/inside/fine.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("jail/escape.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("up.txt")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("jail/up.txt")));
}

}  // namespace

TEST_F(VolTool, CommandLines) {
  // This name and the next need a host file system that allows ":" and "\" in file names. The
  // second would come back as a file "slash" in a folder "back".
  WriteHost(WorkFile("colon/a:b"), std::vector<u8>{1});
  WriteHost(WorkFile("slash/back\\slash"), std::vector<u8>{2});
  // A named entry that looks like an id, packed beside the real id entry made from 0000001F.dat.
  // The cases check that "#0000001F.txt" finds the name while "#1F" finds the id.
  WriteHost(WorkFile("set/#0000001F.txt"), std::vector<u8>{3, 3});
  WriteHost(WorkFile("set/sub/deep.txt"), std::vector<u8>{4});
  WriteHost(WorkFile("set/0000001F.dat"), std::vector<u8>{5});
  WriteHost(WorkFile("set/keep"), std::vector<u8>{6});
  WriteHost(WorkFile("set/keep.extracting"), std::vector<u8>{7});
  ASSERT_EQ(Tool({"pack", WorkFile("set"), WorkFile("set.vol"), "--ids"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;    // in the output or the error output
    const char* extracted;  // a file the command leaves in "x", or null
  };
  const Case cases[] = {
      {{"pack", WorkFile("nonexistent"), WorkFile("n.vol")}, 1, "there is no folder", nullptr},
      {{"pack", WorkFile("colon"), WorkFile("c.vol")}, 1, "extract refuses \":\"", nullptr},
      {{"pack", WorkFile("slash"), WorkFile("s.vol")}, 1, "would extract as a folder", nullptr},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "#0000001F.txt"},
       0,
       "extracted 1 of 1",
       "#0000001F.txt"},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "#1F"}, 0, "extracted 1 of 1", "0000001F.bin"},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "--id", "1f"},
       0,
       "extracted 1 of 1",
       "0000001F.bin"},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "--id", "1E"}, 1, "no entry with the id", nullptr},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "sub/deep.txt"},
       0,
       "extracted 1 of 1",
       "sub/deep.txt"},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "SUB\\deep.txt"},
       0,
       "extracted 1 of 1",
       "sub/deep.txt"},
      {{"extract", WorkFile("set.vol"), WorkFile("x"), "--id"}, 2, "usage", nullptr},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    // Several cases expect the same file, such as 0000001F.bin, so a leftover from an earlier one
    // would hide a failure.
    std::filesystem::remove_all(WorkFile("x"));
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    if (c.extracted) {
      EXPECT_TRUE(std::filesystem::exists(WorkFile("x/") + c.extracted));
    }
    // A refused pack must not leave a partial volume at the path it was given, the third argument.
    if (c.args[0] == "pack" && c.code != 0) {
      EXPECT_FALSE(std::filesystem::exists(c.args[2]));
    }
  }
  // The temporary name an extraction writes through never takes an extracted file's place.
  std::filesystem::remove_all(WorkFile("x"));
  // The order matters: keep.extracting is written first, and then keep, whose temporary name would
  // be that same name. The bytes 7 and 6 show that neither replaced the other.
  ASSERT_EQ(Tool({"extract", WorkFile("set.vol"), WorkFile("x"), "keep.extracting", "keep"}).code, 0);
  EXPECT_EQ(ReadHostBytes(WorkFile("x/keep.extracting")), std::vector<u8>{7});
  EXPECT_EQ(ReadHostBytes(WorkFile("x/keep")), std::vector<u8>{6});
}

// Damage that reads back wrong bytes while every chunk is still in place: each is reported,
// naming the entry, and leaves no file behind.
TEST_F(VolTool, DamageThatWouldReadBackWrongIsReportedByEntry) {
  WriteHost(WorkFile("src/alpha.txt"), MixedBytes(3000, 5));
  WriteHost(WorkFile("src/beta.txt"), MixedBytes(9000, 6));
  WriteHost(WorkFile("src/gamma.txt"), MixedBytes(700, 7));
  ASSERT_EQ(Tool({"pack", WorkFile("src"), WorkFile("stored.vol"), "--coding", "stored"}).code, 0);
  ASSERT_EQ(Tool({"pack", WorkFile("src"), WorkFile("lzh.vol"), "--coding", "lzh"}).code, 0);
  ASSERT_EQ(Tool({"pack", WorkFile("src"), WorkFile("rle.vol"), "--coding", "rle"}).code, 0);
  // Reads the volume afresh for each case, with its directory parsed before any damage. It uses
  // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
  auto load = [this](const char* name, VolumeDirectory* d) {
    auto bytes = ReadHostBytes(WorkFile(name));
    EXPECT_TRUE(ParseVolumeDirectory(bytes.data(), static_cast<u32>(bytes.size()),
                                     static_cast<u32>(bytes.size()), name, d));
    return bytes;
  };
  using Damage = std::function<void(std::vector<u8>&, const VolumeDirectory&)>;
  // Finds a field's place in the file from the entry's name and an offset inside the entry. The
  // cases use 0 for the name offset, 8 for the size and 12 for the coding.
  auto field = [](const char* name, size_t offset) {
    return [=](const VolumeDirectory& d) { return corrupt::EntryField(d, name, offset); };
  };
  // Adds to a 32-bit field with unsigned wraparound, so a negative delta subtracts: 9000 with -10
  // becomes 8990. where is captured by value because the returned function outlives this call.
  auto add = [](auto where, i32 delta) -> Damage {
    return [=](std::vector<u8>& f, const VolumeDirectory& d) {
      const size_t at = where(d);
      corrupt::Put32(f, at, corrupt::Get32(f, at) + static_cast<u32>(delta));
    };
  };
  auto setByte = [](auto where, u8 value) -> Damage {
    return [=](std::vector<u8>& f, const VolumeDirectory& d) { f[where(d)] = value; };
  };
  struct Case {
    const char* name;
    const char* volume;
    Damage damage;
    const char* entry;  // the entry the message names
  };
  // Moving a name offset by 10 skips "alpha.txt", nine characters and its terminator, and lands on
  // "beta.txt". Two entries then carry that name, which is why the message must name beta.txt and
  // not alpha.txt.
  const Case cases[] = {
      {"stored size below its chunk", "stored.vol", add(field("beta.txt", 8), -10), "beta.txt"},
      {"stored size above its chunk", "stored.vol", add(field("beta.txt", 8), 3), "beta.txt"},
      {"name offset moved onto the next name", "stored.vol", add(field("alpha.txt", 0), 10),
       "beta.txt"},
      {"names out of order", "stored.vol",
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         // Swaps two name offsets and leaves the names alone, so entries that read alpha, beta,
         // gamma now read gamma, beta, alpha.
         const size_t a = corrupt::EntryField(d, "alpha.txt", 0);
         const size_t g = corrupt::EntryField(d, "gamma.txt", 0);
         const u32 first = corrupt::Get32(f, a);
         corrupt::Put32(f, a, corrupt::Get32(f, g));
         corrupt::Put32(f, g, first);
       },
       "gamma.txt"},
      {"LZH size raised by 1", "lzh.vol", add(field("beta.txt", 8), 1), "beta.txt"},
      {"LZH size raised by 4", "lzh.vol", add(field("gamma.txt", 8), 4), "gamma.txt"},
      {"LZH size lowered by 1", "lzh.vol", add(field("alpha.txt", 8), -1), "alpha.txt"},
      {"run-length size raised by 1", "rle.vol", add(field("beta.txt", 8), 1), "beta.txt"},
      {"run-length size lowered by 2", "rle.vol", add(field("gamma.txt", 8), -2), "gamma.txt"},
      {"stored entry marked as LZH", "stored.vol", setByte(field("alpha.txt", 12), kVolumeLZH),
       "alpha.txt"},
      {"stored entry marked as run-length", "stored.vol",
       setByte(field("gamma.txt", 12), kVolumeRunLength), "gamma.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VolumeDirectory d;
    std::vector<u8> bytes = load(c.volume, &d);
    c.damage(bytes, d);
    WriteHost(WorkFile("bad.vol"), bytes);
    std::filesystem::remove_all(WorkFile("out"));
    const ToolRun r = Tool({"extract", WorkFile("bad.vol"), WorkFile("out")});
    EXPECT_EQ(r.code, 1);
    // The quotes are part of the search, so the entry must be named whole in the message.
    EXPECT_NE(r.err.find(std::string("\"") + c.entry + "\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
      // Only the damaged entry must be absent; whether the other two were extracted is not
      // checked.
      if (std::strcmp(name, c.entry) == 0) {
        EXPECT_FALSE(std::filesystem::exists(WorkFile("out/") + name));
      }
    }
    // The folder may not exist if nothing was extracted; the error code makes that an empty walk
    // instead of an exception.
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(WorkFile("out"), ec)) {
      EXPECT_EQ(f.path().string().find(".extracting"), std::string::npos) << f.path();
    }
  }
  // The same volumes undamaged extract byte for byte.
  for (const char* volume : {"stored.vol", "lzh.vol", "rle.vol"}) {
    // Shows that the failures above come from the damage and not from the volumes. MixedBytes
    // gives the same bytes for the same arguments, so the expected contents are simply generated
    // again.
    std::filesystem::remove_all(WorkFile("out"));
    ASSERT_EQ(Tool({"extract", WorkFile(volume), WorkFile("out")}).code, 0) << volume;
    EXPECT_EQ(ReadHostBytes(WorkFile("out/beta.txt")), MixedBytes(9000, 6));
    EXPECT_EQ(ReadHostBytes(WorkFile("out/gamma.txt")), MixedBytes(700, 7));
  }
}
