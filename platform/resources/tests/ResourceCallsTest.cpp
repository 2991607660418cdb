/*
 * Exercises loading a language store by library name and then reading strings, dialogs, palettes,
 * cursors and icons through the module handle it yields. The tests write store files into scratch
 * folders, load them by name and compare the results with what WriteStore put in. Attached stores
 * are process-wide state, so the fixture forgets them before and after each test. A file has to be
 * written before the load that is meant to find it, and the marker in string 58 tells which copy
 * was read.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/resources/ProgramResources.h"
#include "platform/window/Icons.h"
#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

const char* IntName(uint16_t id) { return MakeIntResource(id); }

// Builds a RIFF palette of 24 header bytes and 4 bytes a colour, all black. The RIFF size leaves
// out the first 8 bytes and the data size the first 20: 16 colours give 88 bytes, with sizes 80
// and 68. Only the low byte of the count is written, so count has to stay below 256.
std::vector<uint8_t> Palette(uint16_t count) {
  std::vector<uint8_t> riff(24 + count * 4u, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(riff.data() + at, &v, 4); };
  std::memcpy(riff.data(), "RIFF", 4);
  put32(4, 4 + 8 + 4 + count * 4u);
  std::memcpy(riff.data() + 8, "PAL data", 8);
  put32(16, 4 + count * 4u);
  riff[21] = 3;
  riff[22] = static_cast<uint8_t>(count);
  return riff;
}

class ResourceCallsTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ForgetResourceLibraries();
  }
  void TearDown() override {
    ForgetResourceLibraries();
    ScratchTest::TearDown();
  }
  // Writes the same resources under any path; only the marker at the end of string 58 differs,
  // which lets a test with several files see which one was loaded.
  void WriteStore(const std::string& hostPath, const std::string& marker) {
    ResourceStoreWriter w;
    w.AddString(58, "Out of scenery " + marker);
    w.AddString(2, "Bold");
    // An empty string is stored on purpose, to compare its result with that of an id that is
    // absent.
    w.AddString(3, "");
    w.AddString(4, "Caf\xE9\x92s");  // "Café’s" in Windows-1252
    DialogTemplate d;
    d.cx = 200;
    d.cy = 100;
    d.title = "Question";
    DialogItemTemplate item;
    item.id = 1715;
    item.windowClass.isOrdinal = true;
    item.windowClass.ordinal = 0x82;
    d.items.push_back(item);
    w.Add(ResourceKey::Number(kRtDialog), ResourceKey::Named("FP_CLOSE"), EncodeDialog(d));
    w.Add(ResourceKey::Named(kPaletteResourceType), ResourceKey::Number(766), Palette(16));
    StoreImage cursor;
    cursor.width = cursor.height = 4;
    // The two hot spot coordinates differ, so a swap of x and y on the way to the window system
    // would show.
    cursor.hotX = 2;
    cursor.hotY = 3;
    cursor.pixels.assign(16, 0xFF000000u);
    w.Add(ResourceKey::Number(kRtCursor), ResourceKey::Number(631), EncodeImage(cursor));
    w.Add(ResourceKey::Number(kRtIcon), ResourceKey::Named("kestro"), EncodeImage(cursor));
    std::vector<uint8_t> bytes = w.Finish();
    // Built from a byte range rather than a C string, so zero bytes inside the store do not end
    // the text early.
    WriteHost(hostPath, std::string(bytes.begin(), bytes.end()));
  }
};

// The last error is cleared first, so the code checked can only come from this load. A null name
// is told apart from a missing store by its own error code.
TEST_F(ResourceCallsTest, MissingStoreFailsAsAMissingLibrary) {
  SetLastError(0);
  EXPECT_EQ(LoadResourceLibrary("gResources.dll"), nullptr);
  EXPECT_EQ(GetLastError(), kErrorModNotFound);
  EXPECT_EQ(LoadResourceLibrary(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(ResourceCallsTest, DamagedStoreFailsAsABadImage) {
  WriteHost(program_ + "/fResources", "KRSC but nothing after it");
  SetLastError(0);
  EXPECT_EQ(LoadResourceLibrary("fResources.dll"), nullptr);
  EXPECT_EQ(GetLastError(), kErrorBadExeFormat);
}

// The file is named eResources, yet the load asks for EResources.DLL and then eresources: case and
// the extension do not matter, and both calls give one handle. After one FreeLibrary the store
// must still answer, and the reads below depend on that.
TEST_F(ResourceCallsTest, StoreBesideTheProgramServesTheCalls) {
  WriteStore(program_ + "/eResources", "program");
  ModuleHandle module = LoadResourceLibrary("EResources.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadResourceLibrary("eresources"), module);  // one library, counted twice
  EXPECT_TRUE(FreeLibrary(module));
  ASSERT_NE(GetResourceStore(module), nullptr);
  EXPECT_EQ(GetResourceStore(nullptr), nullptr);

  char buffer[32];
  EXPECT_EQ(LoadString(module, 58, buffer, sizeof buffer), 22);
  EXPECT_STREQ(buffer, "Out of scenery program");
  EXPECT_EQ(LoadString(module, 58, buffer, 8), 7);  // cut to the buffer
  EXPECT_STREQ(buffer, "Out of ");
  // Texts are Windows-1252, one byte a character: every cut falls between characters, even
  // where two bytes would look like the start of a UTF-8 sequence.
  EXPECT_EQ(LoadString(module, 4, buffer, 5), 4);
  EXPECT_STREQ(buffer, "Caf\xE9");
  EXPECT_EQ(LoadString(module, 4, buffer, 6), 5);
  EXPECT_STREQ(buffer, "Caf\xE9\x92");
  // Filled with old text so that the next check proves the terminator is written even when the
  // string is missing.
  std::strcpy(buffer, "stale");
  EXPECT_EQ(LoadString(module, 59, buffer, sizeof buffer), 0);  // missing: empty text
  EXPECT_STREQ(buffer, "");
  // String 3 exists but is empty, and it also returns 0, so the count alone cannot tell an empty
  // string from a missing one.
  EXPECT_EQ(LoadString(module, 3, buffer, sizeof buffer), 0);
  EXPECT_EQ(LoadString(nullptr, 58, buffer, sizeof buffer), 0);
  EXPECT_EQ(LoadStringText(module, 2), "Bold");

  DialogTemplate dialog;
  ASSERT_TRUE(LoadDialogTemplate(module, "fp_close", &dialog));
  EXPECT_EQ(dialog.title, "Question");
  EXPECT_FALSE(LoadDialogTemplate(module, "FP_SAVE", &dialog));

  Hrsrc palette = FindResource(module, IntName(766), "Palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(SizeofResource(module, palette), 24u + 16 * 4);
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, palette)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, "RIFF", 4), 0);
  // The same resource is reached with its number as text and its type name in another case.
  EXPECT_NE(FindResource(module, "#766", "PALETTE"), nullptr);
  // Number 766 exists only under the palette type, so asking for it as a bitmap finds nothing.
  EXPECT_EQ(FindResource(module, IntName(766), IntName(kRtBitmap)), nullptr);
  std::vector<uint8_t> riff;
  EXPECT_TRUE(LoadPaletteResource(module, IntName(766), &riff));
  EXPECT_FALSE(LoadPaletteResource(module, IntName(745), &riff));
}

// The program's own store serves the calls on the program's module and leaves the language
// packs as they were; without a sound store the module keeps holding nothing.
TEST_F(ResourceCallsTest, ProgramStoreAttachesToTheProgramsModule) {
  // Registers a module under the program's name, so that LoadLibrary yields a handle with no store
  // behind it.
  RegisterBuiltinModule("kestro", nullptr, 0);
  ModuleHandle program = LoadLibrary("kestro");
  ASSERT_NE(program, nullptr);
  EXPECT_FALSE(AttachProgramResources(program, "kestroResources"));
  WriteHost(program_ + "/kestroResources", "KRSC but nothing after it");
  EXPECT_FALSE(AttachProgramResources(program, "kestroResources"));
  EXPECT_EQ(GetResourceStore(program), nullptr);

  WriteStore(program_ + "/eResources", "language");
  ModuleHandle language = LoadResourceLibrary("eResources.dll");
  ASSERT_NE(language, nullptr);
  // Both stores hold string 58 with different markers, so a mix-up between the two modules would
  // show in the texts read below.
  WriteStore(program_ + "/kestroResources", "program");
  ASSERT_TRUE(AttachProgramResources(program, "kestroResources"));
  EXPECT_EQ(LoadStringText(program, 58), "Out of scenery program");
  EXPECT_EQ(LoadStringText(language, 58), "Out of scenery language");
  EXPECT_EQ(GetCurrentResourceLibrary(), language);
  EXPECT_EQ(FirstResourceLibrary(), language);
  EXPECT_FALSE(AttachProgramResources(nullptr, "kestroResources"));
}

// The same store name is written to both folders, and the user's copy must be the one read. The
// second store lies only in a folder outside both, so it can be found only once that folder is the
// current directory.
TEST_F(ResourceCallsTest, UserFolderStoreWinsAndCurrentDirectoryIsTheLastPlace) {
  WriteStore(program_ + "/iResources", "program");
  WriteStore(user_ + "/iResources", "user");
  ModuleHandle module = LoadResourceLibrary("iResources.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadStringText(module, 58), "Out of scenery user");

  std::string elsewhere = root_ + "/elsewhere";
  WriteStore(elsewhere + "/sResources", "current");
  ASSERT_TRUE(SetCurrentDirectory(elsewhere.c_str()));
  module = LoadResourceLibrary("sResources.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadStringText(module, 58), "Out of scenery current");
}

// Loading the store also installs the provider, so LoadCursor and LoadIcon reach it without
// further setup. The icon was stored as kestro and is asked for in capitals.
TEST_F(ResourceCallsTest, WindowSystemLoadsCursorsAndIconsFromTheStore) {
  WriteStore(program_ + "/uResources", "program");
  ModuleHandle module = LoadResourceLibrary("uResources.dll");
  ASSERT_NE(module, nullptr);
  Hcursor cursor = LoadCursor(module, MakeIntResource(631));
  ASSERT_NE(cursor, nullptr);
  const IconImage* image = LookupIconImage(cursor);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->hotspot.x, 2);
  EXPECT_EQ(image->hotspot.y, 3);
  EXPECT_NE(LoadIcon(module, "KESTRO"), nullptr);
  EXPECT_EQ(LoadCursor(module, MakeIntResource(741)), nullptr);  // not in the store
}

}  // namespace
}  // namespace plat
