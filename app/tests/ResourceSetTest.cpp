/*
 * Checks that sound images are parsed within their real bounds, and that resource sets mount
 * volumes, load each kind of resource and cope with missing files. The wave tests build RIFF bytes
 * in memory with Riff and Format and feed them to a CWave through LoadImage. The set tests work on
 * generated volumes copied into a scratch program folder, and judge failures by the returned null
 * together with the captured debug lines and message boxes. The debug sink, the source path, the
 * message box record and the application's resource library outlive a single test, so they are
 * reset around the tests that use them.
 */
#include "app/resources/ResourceSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/resources/Wave.h"
#include "app/services/ServiceLog.h"
#include "app/services/UiServices.h"
#include "app/tests/MessageBoxDriver.h"
#include "foundation/MemStream.h"
#include "foundation/VolReader.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "testsupport/ScratchFolder.h"

namespace {

// A RIFF image with the given chunks after "WAVE"; body size as given, or the true one.
std::vector<u8> Riff(const std::vector<std::pair<std::string, std::vector<u8>>>& chunks,
                     int64_t bodySize = -1, int64_t lastChunkSize = -1) {
  // The four bytes of "WAVE" count towards the body size: one data chunk of 40 bytes makes a body
  // of 4 + 8 + 40 = 52.
  std::vector<u8> body = {'W', 'A', 'V', 'E'};
  for (size_t i = 0; i < chunks.size(); ++i) {
    const auto& [id, bytes] = chunks[i];
    body.insert(body.end(), id.begin(), id.end());
    u32 size = static_cast<u32>(bytes.size());
    // Only the size field of the last chunk is falsified; its real bytes still follow. The
    // parameter is 64 bits wide so that 0xFFFFFFFF stays a usable lie, distinct from the -1 that
    // means the true size.
    if (i + 1 == chunks.size() && lastChunkSize >= 0) size = static_cast<u32>(lastChunkSize);
    // RIFF sizes are little-endian, so the lowest byte goes first whatever the host's byte order.
    for (int b = 0; b < 4; ++b) body.push_back(static_cast<u8>(size >> (8 * b)));
    body.insert(body.end(), bytes.begin(), bytes.end());
    // RIFF chunks start on even offsets. The pad byte is left out of the chunk's own size but
    // counts in the body: 3 bytes of data are recorded as 3 and take up 4.
    if (bytes.size() & 1) body.push_back(0);
  }
  std::vector<u8> image = {'R', 'I', 'F', 'F'};
  const u32 size = bodySize >= 0 ? static_cast<u32>(bodySize) : static_cast<u32>(body.size());
  for (int b = 0; b < 4; ++b) image.push_back(static_cast<u8>(size >> (8 * b)));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

// Gives a mono PCM format chunk, its byte rate and block size derived from the arguments: 16 bits
// at 22050 give 44100 bytes a second in blocks of 2. A length of 16 cuts off the last field, the
// extra size.
std::vector<u8> Format(u16 bits, u32 rate, size_t length = 18) {
  std::vector<u8> f(18, 0);
  WaveFormat w{1, 1, rate, rate * bits / 8, static_cast<u16>(bits / 8), bits, 0};
  std::memcpy(f.data(), &w, 18);
  f.resize(length);
  return f;
}

// The stream is gone when this returns, so whatever the tests read from the wave afterwards cannot
// come through it.
bool LoadImage(CWave* wave, std::vector<u8>& image) {
  MemRWStream stream(static_cast<u32>(image.size()), image.data());
  return wave->LoadFromStream(&stream, static_cast<u32>(image.size()));
}

TEST(WaveTest, FormatAndSamplesOfAGoodImage) {
  const std::vector<u8> samples = {1, 2, 3, 4, 5};
  // The odd-sized LIST chunk comes first, so the format is found only if the reader skips unknown
  // chunks together with their pad byte.
  std::vector<u8> image =
      Riff({{"LIST", {9, 9, 9}}, {"fmt ", Format(8, 11025)}, {"data", samples}});
  CWave wave;
  ASSERT_TRUE(LoadImage(&wave, image));
  WaveFormat format{};
  ASSERT_EQ(wave.GetFormat(&format), 1);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(format.samplesPerSecond, 11025u);
  EXPECT_EQ(format.bitsPerSample, 8);
  EXPECT_EQ(wave.GetDataSize(), 5u);
  u8 few[3] = {};
  // A buffer shorter than the data limits the copy, and the result is the count copied, unlike
  // CopyDataInTwo below.
  EXPECT_EQ(wave.GetData(few, 3), 3u);
  EXPECT_EQ(few[2], 3);
  std::vector<u8> all;
  EXPECT_EQ(wave.GetData(&all), 5u);
  EXPECT_EQ(all, samples);
  u8 a[2] = {}, b[2] = {};
  EXPECT_EQ(wave.CopyDataInTwo(a, b, 2, 2), 5u);  // the data size, whatever was asked
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(b[0], 3);
  // A null second part is accepted even with a size given for it.
  EXPECT_EQ(wave.CopyDataInTwo(a, nullptr, 2, 9), 5u);
  EXPECT_EQ(CWave::MakeFileName(nullptr, 10012), "10012.wav");
  EXPECT_EQ(CWave::MakeFileName("sounds\\", 7), "sounds\\7.wav");
  EXPECT_EQ(wave.Free(), 1);
  EXPECT_EQ(wave.Free(), 0);
  EXPECT_EQ(wave.GetDataSize(), 0u);
  EXPECT_EQ(wave.GetFormat(&format), 0);
}

TEST(WaveTest, SizesThatLieAreRefusedOrCut) {
  struct Case {
    const char* what;
    std::vector<u8> image;
    bool loads;
    u32 dataSize;
    u16 extraSize;
  };
  const std::vector<u8> samples(40, 0x80);
  std::vector<u8> notRiff = Riff({{"data", samples}});
  notRiff[0] = 'X';
  // A false body size refuses the whole image, while a false data size is cut to the 40 bytes
  // present. The wrapping values catch 32-bit sums: 0xFFFFFFFC + 8 comes to 4, which would look
  // small enough. Images without a format chunk still load.
  const Case cases[] = {
      {"not a RIFF image", notRiff, false, 0, 0},
      {"body larger than the file", Riff({{"data", samples}}, 4096), false, 0, 0},
      {"body size that wraps", Riff({{"data", samples}}, 0xFFFFFFFC), false, 0, 0},
      {"data chunk past the end", Riff({{"fmt ", Format(8, 22050)}, {"data", samples}}, -1, 100000),
       true, 40, 0},
      {"data chunk size that wraps", Riff({{"data", samples}}, -1, 0xFFFFFFFF), true, 40, 0},
      {"16-byte format chunk", Riff({{"fmt ", Format(8, 22050, 16)}, {"data", {0xFF, 0xFF}}}), true,
       2, 0},
      {"chunk size that jumps past everything", Riff({{"junk", {1, 2}}, {"data", samples}}), true,
       40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases are const and LoadImage needs a writable buffer, so each one is copied.
    std::vector<u8> image = c.image;
    CWave wave;
    ASSERT_EQ(LoadImage(&wave, image), c.loads);
    EXPECT_EQ(wave.IsLoaded(), c.loads);
    EXPECT_EQ(wave.GetDataSize(), c.dataSize);
    std::vector<u8> data;
    EXPECT_EQ(wave.GetData(&data), c.dataSize);
    WaveFormat format{};
    // A value no case expects, so that a field GetFormat left untouched would show. With the
    // 16-byte chunk, the extra size must come out as 0 and not be taken from the bytes that
    // follow.
    format.extraSize = 77;
    if (wave.GetFormat(&format)) {
      EXPECT_EQ(format.extraSize, c.extraSize);
    }
  }
  CWave wave;
  EXPECT_FALSE(wave.LoadFromStream(nullptr));
}

class ResourceSetTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The tests mount volumes by bare name, which is looked up from the current folder.
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    for (const char* name : {"Common.Vol", "USA.vol", "English.Vol"}) {
      std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/" + name,
                                 program_ + "/" + name);
    }
    // The lambda captures nothing, so it can serve as a plain function; lines_ reaches it through
    // the context pointer.
    plat::SetDebugSink(
        [](const char* text, void* context) {
          static_cast<std::vector<std::string>*>(context)->emplace_back(text);
        },
        &lines_);
    msgbox::Reset();
    msgbox::Install();
  }
  void TearDown() override {
    // The sink holds a pointer to lines_, so it is removed before the fixture goes away.
    plat::SetDebugSink(nullptr, nullptr);
    // The source path is static; left set, it would let a later test find volumes that should be
    // missing.
    ResourceSet::SetSourcePath(nullptr);
    ScratchTest::TearDown();
  }
  // Compares whole lines, so the expected text must include the closing newline.
  bool Logged(const std::string& line) const {
    for (const std::string& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> lines_;
};

TEST_F(ResourceSetTest, GeneratedSetsMountAndLoadEveryKind) {
  ResourceSet common, region, language;
  ASSERT_TRUE(common.Mount("Common.Vol", "Common"));
  ASSERT_TRUE(region.Mount("USA.vol", "USA"));
  ASSERT_TRUE(language.Mount("English.Vol", "English"));
  EXPECT_TRUE(region.EnsureOpen());
  EXPECT_TRUE(language.GetManager()->IsOpen());

  std::unique_ptr<GFXBitmap> bitmap(common.LoadBitmap("checker.bmp", 0));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_GT(bitmap->GetWidth(), 0);
  std::unique_ptr<GFXFont> font(common.LoadFont("textmain.pft"));
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->GetBitmap('A'), nullptr);
  std::unique_ptr<GFXPalette> palette(common.LoadPalette("world.ppl", 0));
  ASSERT_NE(palette, nullptr);
  std::unique_ptr<CWave> wave(common.LoadWave(10012));
  ASSERT_NE(wave, nullptr);
  WaveFormat format{};
  ASSERT_EQ(wave->GetFormat(&format), 1);
  EXPECT_EQ(format.bitsPerSample, 8);
  EXPECT_EQ(format.channels, 1);
  // At 8 bits mono a sample is one byte, so this is 11025 / 25 = 441 bytes.
  EXPECT_EQ(wave->GetDataSize(), 11025u / 25);
  // Successful loads log nothing, so the lines checked below come from the failures alone.
  EXPECT_TRUE(lines_.empty());

  struct Case {
    const char* line;
    bool loaded;
  };
  // The loads run while the table is being filled, so every failure line is already logged when
  // the loop starts.
  const Case missing[] = {
      {"BMP Load Failed: none.bmp\n", common.LoadBitmap("none.bmp", 0) != nullptr},
      {"Font Load Failed: none.pft\n", common.LoadFont("none.pft") != nullptr},
      {"PAL Load Failed: none.ppl\n", region.LoadPalette("none.ppl", 0) != nullptr},
      {"WAV Load Failed: 99.wav\n", language.LoadWave(99) != nullptr},
      // A file of another kind does not load either.
      {"Font Load Failed: world.ppl\n", common.LoadFont("world.ppl") != nullptr},
  };
  for (const Case& c : missing) {
    EXPECT_FALSE(c.loaded) << c.line;
    EXPECT_TRUE(Logged(c.line)) << c.line;
  }
  const std::string longName(300, 'n');
  EXPECT_EQ(common.LoadBitmap(longName.c_str(), 0), nullptr);
  // The 300-character name does not fit: a logged line is cut at 127 characters.
  EXPECT_EQ(lines_.back().size(), 127u);
}

TEST_F(ResourceSetTest, LooseFilesWinAndTextLinesEndWithCrLf) {
  // A louder click of the user's own, in the common set's folder.
  std::vector<u8> image = Riff({{"fmt ", Format(16, 22050)}, {"data", {1, 2, 3, 4}}});
  WriteHost(program_ + "/Common/10012.wav", std::string(image.begin(), image.end()));
  WriteHost(program_ + "/Common/lines.txt", "AB\r\nC");
  WriteHost(program_ + "/Common/long.txt", "ABCDEFGH\r\nXY\r\n");
  WriteHost(program_ + "/Common/exact.txt", "ABC\r\n");
  ResourceSet common;
  ASSERT_TRUE(common.Mount("Common.Vol", "Common"));
  std::unique_ptr<CWave> wave(common.LoadWave(10012));
  ASSERT_NE(wave, nullptr);
  WaveFormat format{};
  wave->GetFormat(&format);
  // The volume's own 10012.wav has 8 bits, so 16 proves that the loose file was taken.
  EXPECT_EQ(format.bitsPerSample, 16);

  char line[16];
  ASSERT_TRUE(common.OpenFile("lines.txt"));
  EXPECT_EQ(common.ReadLine(line, sizeof line), line);
  EXPECT_STREQ(line, "AB");
  EXPECT_EQ(common.ReadLine(line, sizeof line), nullptr);  // the last line has no line end
  common.CloseFile();

  ASSERT_TRUE(common.OpenFile("long.txt"));
  char small[4];
  // The filler makes the terminator checked below visible: it must have been written by the failed
  // ReadLine.
  std::memset(small, 'z', sizeof small);
  EXPECT_EQ(common.ReadLine(small, sizeof small), nullptr);
  EXPECT_EQ(small[3], '\0');  // terminated even so
  common.CloseFile();
  ASSERT_TRUE(common.OpenFile("exact.txt"));
  // Three characters and the terminator fill the 4 bytes exactly; CR and LF need no room in the
  // buffer.
  EXPECT_STREQ(common.ReadLine(small, sizeof small), "ABC");  // the line end fits the limit
  common.CloseFile();
  ASSERT_TRUE(common.OpenFile("long.txt"));
  // "ABCDEFGH" and its line end take 8 + 2 = 10 bytes, so this is the start of "XY".
  EXPECT_TRUE(common.Seek(10));
  EXPECT_STREQ(common.ReadLine(line, sizeof line), "XY");
  EXPECT_FALSE(common.Seek(-1));
  ASSERT_TRUE(common.Seek(0));
  u32 words[3] = {};
  // The file has 14 bytes: the first read takes 3 elements of 4, and the second finds 2 bytes
  // left.
  EXPECT_EQ(common.Read(words, 4, 3), 12u);  // bytes, not elements
  EXPECT_EQ(common.Read(words, 4, 3), 2u);   // what was left
  common.CloseFile();
  EXPECT_FALSE(common.OpenFile("absent.txt"));
}

TEST_F(ResourceSetTest, MissingVolumesAndTheInstallationSource) {
  ResourceSet set;
  EXPECT_FALSE(set.Mount("Europe.vol", nullptr));  // not here, and no source recorded
  EXPECT_STREQ(set.GetFolder(), ".");
  // A set whose mount failed can still be asked for resources; it returns null and logs the
  // failure.
  EXPECT_EQ(set.LoadPalette("world.ppl", 0), nullptr);
  EXPECT_TRUE(Logged("PAL Load Failed: world.ppl\n"));

  // On the source, under Velantro07\Kestro: opened without asking.
  const std::string source = root_ + "/cd/";
  std::filesystem::create_directories(source + "Velantro07/Kestro");
  // A valid volume under another name is enough here, since only the lookup on the source is
  // tested.
  std::filesystem::copy_file(program_ + "/USA.vol", source + "Velantro07/Kestro/Europe.vol");
  ResourceSet::SetSourcePath(source.c_str());
  ResourceSet fromSource;
  EXPECT_TRUE(fromSource.Mount("Europe.vol", "Europe"));
  EXPECT_TRUE(msgbox::Recorded().empty());

  // There but not a volume: the prompt finds the file, the open still fails, and the set
  // gives up instead of asking for ever.
  WriteHost(source + "Velantro07/Kestro/Broken.vol", "not a volume");
  ResourceSet broken;
  EXPECT_FALSE(broken.Mount("Broken.vol", "Broken"));
  EXPECT_TRUE(msgbox::Recorded().empty());
  bool reported = false;
  // The line names the volume first; a long scratch path may cut the rest at 127 characters.
  for (const std::string& l : lines_)
    reported |= l.rfind("ResourceSet: ", 0) == 0 && l.find("Broken.vol") != std::string::npos;
  EXPECT_TRUE(reported);
}

// Missing from the source too: the user is asked for the disc and then whether to quit;
// one who declines both is asked again a bounded number of times, and the set goes on
// without the volume.
TEST_F(ResourceSetTest, ADiscThatNeverComesIsAskedForABoundedNumberOfTimes) {
  // This test brings up real dialogs, so it needs the window system; their texts come from the
  // store loaded next.
  ASSERT_TRUE(plat::InitPlatform(0, nullptr));
  gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
  ASSERT_NE(gApplication.resourceLibrary, nullptr);
  const std::string source = root_ + "/cd/";
  std::filesystem::create_directories(source + "Velantro07/Kestro");
  ResourceSet::SetSourcePath(source.c_str());
  // Far more presses than the set should use up, so the end must come from its own limit and not
  // from the queue running dry.
  for (int i = 0; i < 100; ++i) msgbox::QueueButton(kThirdButton);  // cancel, and do not quit
  ResourceSet missing;
  EXPECT_FALSE(missing.Mount("Europe.vol", "Europe"));
  const auto& shown = msgbox::Recorded();
  // Each round shows two boxes, the disc prompt and the quit question, so 16 boxes are 8 rounds.
  ASSERT_EQ(shown.size(), 16u);
  EXPECT_NE(shown[0].text.find("Europe.vol"), std::string::npos) << shown[0].text;
  EXPECT_EQ(shown[1].text, plat::LoadStringText(gApplication.resourceLibrary, 63));
  bool gaveUp = false;
  for (const std::string& l : lines_) gaveUp |= l.rfind("ResourceSet: gave up asking for ", 0) == 0;
  EXPECT_TRUE(gaveUp);
  plat::ShutdownWindowSystem();
  // The global would otherwise carry this test's library into the next one.
  gApplication.resourceLibrary = nullptr;
}

}  // namespace
