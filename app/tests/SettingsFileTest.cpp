/*
 * Checks how SettingsFile picks its file and how values are read from it and written back. Tests
 * seed or inspect the raw text on the host side with WriteHost and ReadHost, and go through a
 * SettingsFile for the rest, so file layout and parsed values are checked apart. The paths
 * expected from GetPath name the program's folder, while the written files are looked for in the
 * user folder. Tests about bare names also move the current directory to a third folder, which
 * shows which of the places won.
 */
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"

namespace {

// The program folder is the test executable's own folder, so that "beside the program"
// means what it does in the program; every write lands in a fresh user folder.
class SettingsFileTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    exeFolder_ = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    UseFolders(exeFolder_, "user", exeFolder_);
    elsewhere_ = scratch_.File("elsewhere");
    std::filesystem::create_directories(elsewhere_);
  }
  // The host path where writes to the main settings file land. Appending ".ini" to the whole name
  // matches MainSettingsName only while the test executable's name has no extension, since an
  // existing extension would be replaced.
  std::string MainIniInUserFolder() const {
    return user_ + "/" + std::filesystem::read_symlink("/proc/self/exe").filename().string() +
           ".ini";
  }

  std::string elsewhere_, exeFolder_;
};

TEST_F(SettingsFileTest, MainFileIsTheProgramNameWithIni) {
  SettingsFile settings;
  std::string exe = plat::GetModuleFileName();
  EXPECT_EQ(settings.GetPath(), exe + ".ini");
  // Asked before the first write, while the fresh user folder holds no settings file yet.
  EXPECT_FALSE(settings.FileExisted());
  ASSERT_TRUE(settings.PutInt("Settings", "MainX", 20));
  EXPECT_NE(ReadHost(MainIniInUserFolder()).find("MainX=20"), std::string::npos);
}

// The last dot counts only after the last backslash. In "\opt\kestro.d\kestro" the only dot
// belongs to the folder, and cutting there would give "\opt\kestro.ini". Of two extensions only
// the last is replaced, so "kestro.bin.exe" keeps its ".bin".
TEST(SettingsFileName, OnlyTheFileNamePartHasAnExtension) {
  EXPECT_EQ(SettingsFile::MainSettingsName("\\opt\\kestro\\kestro"), "\\opt\\kestro\\kestro.ini");
  EXPECT_EQ(SettingsFile::MainSettingsName("\\opt\\kestro.d\\kestro"),
            "\\opt\\kestro.d\\kestro.ini");
  EXPECT_EQ(SettingsFile::MainSettingsName("\\games\\KESTRO.EXE"), "\\games\\KESTRO.ini");
  EXPECT_EQ(SettingsFile::MainSettingsName("\\a.b\\kestro.bin.exe"), "\\a.b\\kestro.bin.ini");
}

TEST_F(SettingsFileTest, ReadsFollowTheConventions) {
  WriteHost(MainIniInUserFolder(),
            "[Velantro]\r\nplain=hello\r\n"
            "[Test]\r\nempty=\r\nsentinel=vxirsnf\r\nmixed=VxIrSnF\r\nnotquite=vxirsnfx\r\n"
            "padded=   42\r\nletters=x12\r\ndigits=12ab\r\nnegative=-17\r\nhuge=99999999999\r\n");
  SettingsFile settings;
  EXPECT_TRUE(settings.FileExisted());

  struct Case {
    const char* section;
    const char* key;
    const char* defaultText;
    const char* expectString;
    int32_t defaultInt;
    int32_t expectInt;
  };
  // Each row reads one key as text and as a number. The numeric default stands in only for a
  // missing value: "hello" with default 7 gives 0, because the key exists but has no leading
  // digits. A number too large for 32 bits is held at INT32_MAX.
  const Case cases[] = {
      {nullptr, "plain", "d", "hello", 7, 0},       // null section is "Velantro"
      {"test", "EMPTY", "d", "", -5, 0},            // present and empty: not the default
      {"Test", "sentinel", "d", "d", -5, -5},       // the sentinel reads as missing
      {"Test", "mixed", "d", "d", 3, 3},            // in any case
      {"Test", "notquite", "d", "vxirsnfx", 3, 0},  // only the whole value
      {"Test", "missing", nullptr, "", -5, -5},     // null default is empty
      {"Nowhere", "plain", "d", "d", 9, 9},         // missing section
      {"Test", "padded", "d", "42", 0, 42},         // blanks trimmed; atoi skips them too
      {"Test", "letters", "d", "x12", 5, 0},        // no leading digits
      {"Test", "digits", "d", "12ab", 5, 12},       // digits then letters
      {"Test", "negative", "d", "-17", 5, -17},
      {"Test", "huge", "d", "99999999999", 5, INT32_MAX},
      {"Test", nullptr, "d", "d", 5, 5},  // null key reads the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)"));
    EXPECT_EQ(settings.GetString(c.section, c.key, c.defaultText), c.expectString);
    EXPECT_EQ(settings.GetInt(c.section, c.key, c.defaultInt), c.expectInt);
  }
}

// Each result must own its text. If both reads answered from one shared buffer, the second would
// overwrite the first and the same word would appear twice.
TEST_F(SettingsFileTest, TwoReadsInOneExpressionKeepBothValues) {
  SettingsFile settings;
  ASSERT_TRUE(settings.PutString("S", "a", "first"));
  ASSERT_TRUE(settings.PutString("S", "b", "second"));
  EXPECT_EQ(settings.GetString("S", "a", "") + "/" + settings.GetString("S", "b", ""),
            "first/second");
}

TEST_F(SettingsFileTest, WritesRoundTripAndKeepForeignLines) {
  WriteHost(MainIniInUserFolder(),
            "; written by hand\r\n[Velantro]\r\nother=1\r\nnot a key line\r\n[Keep]\r\nx=y\r\n");
  SettingsFile settings;
  // A null key is refused on writing, whereas a null section means "Velantro", just as it does for
  // reads.
  EXPECT_FALSE(settings.PutString("S", nullptr, "v"));
  EXPECT_TRUE(settings.PutString(nullptr, "name", "value"));
  EXPECT_TRUE(settings.PutInt("Numbers", "n", -123));
  EXPECT_TRUE(settings.PutString("Numbers", "blank", ""));
  EXPECT_EQ(settings.GetString(nullptr, "name", ""), "value");
  EXPECT_EQ(settings.GetInt("numbers", "N", 0), -123);
  EXPECT_EQ(settings.GetString("Numbers", "blank", "d"), "");
  // A blank value that was written counts as present, so the number is 0 and not the default 77.
  EXPECT_EQ(settings.GetInt("Numbers", "blank", 77), 0);

  // The raw text is searched because comments and lines without an equals sign cannot be seen
  // through the getters.
  std::string text = ReadHost(MainIniInUserFolder());
  EXPECT_NE(text.find("; written by hand"), std::string::npos);
  EXPECT_NE(text.find("not a key line"), std::string::npos);
  EXPECT_NE(text.find("other=1"), std::string::npos);
  EXPECT_NE(text.find("[Keep]"), std::string::npos);
  EXPECT_NE(text.find("name=value"), std::string::npos);
}

// The write of 600 characters still reports success; the reader gets the first 511.
TEST_F(SettingsFileTest, LongValuesAreCutTo511) {
  SettingsFile settings;
  std::string value(600, 'v');
  ASSERT_TRUE(settings.PutString("S", "long", value.c_str()));
  EXPECT_EQ(settings.GetString("S", "long", ""), std::string(511, 'v'));
}

TEST_F(SettingsFileTest, BareNameLiesBesideTheProgramEvenFromElsewhere) {
  ASSERT_TRUE(plat::SetCurrentDirectory(elsewhere_.c_str()));
  SettingsFile beside("joystick.ini");
  std::string exe = plat::GetModuleFileName();
  EXPECT_EQ(beside.GetPath(), exe.substr(0, exe.find_last_of('\\') + 1) + "joystick.ini");
  EXPECT_FALSE(beside.FileExisted());
  ASSERT_TRUE(beside.PutInt("Joy", "k", 1));
  EXPECT_TRUE(std::filesystem::exists(user_ + "/joystick.ini"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere_ + "/joystick.ini"));

  // Once it exists beside the program, a file in the current directory does not win.
  WriteHost(elsewhere_ + "/joystick.ini", "[Joy]\r\nk=2\r\n");
  // Both folders now hold the file, with k=1 from the write above and k=2 in the current
  // directory, so the value read tells which was opened.
  SettingsFile again("joystick.ini");
  EXPECT_TRUE(again.FileExisted());
  EXPECT_EQ(again.GetInt("Joy", "k", 0), 1);
}

TEST_F(SettingsFileTest, BareNameFallsBackToTheCurrentDirectory) {
  WriteHost(elsewhere_ + "/search.ini", "[Search]\r\nstep=4\r\n");
  ASSERT_TRUE(plat::SetCurrentDirectory(elsewhere_.c_str()));
  SettingsFile settings("search.ini");
  EXPECT_TRUE(settings.FileExisted());
  // The path stays the bare name here, with no folder put in front of it.
  EXPECT_EQ(settings.GetPath(), "search.ini");
  EXPECT_EQ(settings.GetInt("Search", "step", 0), 4);
}

TEST_F(SettingsFileTest, NameWithBackslashIsUsedUnchanged) {
  std::string flight = elsewhere_ + "/Flights/USA/startup.flt";
  WriteHost(flight, "[World]\r\narea=0\r\n[Aircraft]\r\ntype=2\r\n");
  // Differs from the file on disk in letter case and separators, so opening it depends on the
  // platform layer matching both, while GetPath returns the name exactly as given.
  std::string systemName = elsewhere_ + "\\FLIGHTS\\usa\\StartUp.Flt";
  SettingsFile settings(systemName.c_str());
  EXPECT_EQ(settings.GetPath(), systemName);
  EXPECT_TRUE(settings.FileExisted());
  EXPECT_EQ(settings.GetInt("aircraft", "type", 0), 2);

  SettingsFile missing((elsewhere_ + "\\none.flt").c_str());
  EXPECT_FALSE(missing.FileExisted());
  // The default -1 differs from the area=0 stored in the other file, so a read from the wrong file
  // would show.
  EXPECT_EQ(missing.GetInt("World", "area", -1), -1);
}

TEST_F(SettingsFileTest, ExistsOpensForReading) {
  WriteHost(elsewhere_ + "/there.txt", "x");
  EXPECT_TRUE(SettingsFile::Exists((elsewhere_ + "/there.txt").c_str()));
  EXPECT_FALSE(SettingsFile::Exists((elsewhere_ + "/absent.txt").c_str()));
  // A folder exists on the host but does not count as a file, and a null name answers false.
  EXPECT_FALSE(SettingsFile::Exists(elsewhere_.c_str()));
  EXPECT_FALSE(SettingsFile::Exists(nullptr));
}

}  // namespace
