/*
 * Checks the INI reading and writing calls against real files in two scratch folders, one for the
 * program and one for the user. A test places a file with WriteHost or lets a write create it,
 * calls the profile functions with a bare file name, then compares the answers or the raw bytes
 * that ReadHost returns. Reads find a file in either folder, while writes land in the user folder.
 * The last test also steps in between the writing of a temporary file and its rename over the old
 * one.
 */
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/Files.h"
#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

using Profiles = ::testsupport::ScratchTest;

// Input for both reading tests; each odd line backs a row in their tables. The last section
// repeats the first one's name in another case, so "Name=shadowed" shows that a lookup stops at
// the first match. Line ends are mixed on purpose, CRLF in most places and LF around " Second ".
const char kSettings[] =
    "; written by hand\r\n"
    "[Velantro]\r\n"
    "  Name = Pilot One  \r\n"
    "quoted=\"  spaced  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "Empty=\r\n"
    "Number= 42abc\r\n"
    "Neg=-17\r\n"
    "Hex=0x1F\r\n"
    "Junk=abc\r\n"
    "Spaced=  12 34\r\n"
    "Comment=a ; not a comment\r\n"
    "Flag\r\n"
    "\r\n"
    "[ Second ]\n"
    "key = second\n"
    "[velantro]\r\n"
    "Name=shadowed\r\n";

// Values lose outer blanks, then one matching pair of single or double quotes, so blanks inside
// quotes survive and a lone opening quote stays. The default is used when the file, section or key
// is missing. A key that is present but empty, or has no equals sign, gives an empty string
// instead.
TEST_F(Profiles, ReadsGiveTheWindowsResults) {
  WriteHost(program_ + "/kestro.ini", kSettings);
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
  } cases[] = {
      {"missing.ini", "Velantro", "Name", "def", "def"},
      {"kestro.ini", "NoSection", "Name", "def", "def"},
      {"kestro.ini", "Velantro", "NoKey", "def  ", "def"},  // the default loses trailing blanks
      {"kestro.ini", "Velantro", "NoKey", nullptr, ""},
      {"kestro.ini", "Velantro", "Name", "def", "Pilot One"},
      {"KESTRO.INI", "VELANTRO", "name", "def", "Pilot One"},
      {"kestro.ini", " velantro ", " NAME ", "def", "Pilot One"},
      {"kestro.ini", "Velantro", "quoted", "", "  spaced  "},
      {"kestro.ini", "Velantro", "single", "", "x"},
      {"kestro.ini", "Velantro", "half", "", "\"open"},
      {"kestro.ini", "Velantro", "Empty", "def", ""},
      {"kestro.ini", "Velantro", "Flag", "def", ""},
      {"kestro.ini", "Velantro", "Comment", "", "a ; not a comment"},
      {"kestro.ini", "Velantro", "; written by hand", "def", "def"},
      {"kestro.ini", "second", "KEY", "def", "second"},  // LF line ends read too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.defaultValue, c.file), c.expected)
        << c.section << "/" << c.key;
  }

  // The number is read from the front of the value and stops at the first character that does not
  // fit: " 42abc" gives 42, "12 34" gives 12 and 0x1F gives 16 + 15 = 31. Text without a leading
  // number gives 0, but an empty value gives the default, as a missing key does.
  struct IntCase {
    const char* key;
    int32_t defaultValue;
    int32_t expected;
  } ints[] = {
      {"Number", 5, 42}, {"Neg", 5, -17},   {"Hex", 5, 31},    {"Junk", 5, 0},
      {"Empty", 5, 5},   {"NoKey", -5, -5}, {"Spaced", 5, 12}, {"quoted", 5, 0},
  };
  for (const IntCase& c : ints) {
    EXPECT_EQ(GetPrivateProfileInt("velantro", c.key, c.defaultValue, "kestro.ini"), c.expected)
        << c.key;
  }
  EXPECT_EQ(GetPrivateProfileInt("Velantro", "Name", 3, "missing.ini"), 3);
}

// The returned count leaves out the closing null. A null section asks for the section names and a
// null key for the key names, each name ended by a null and the whole list by one more.
TEST_F(Profiles, TheBufferFormTruncatesAndListsTheWin32Way) {
  WriteHost(program_ + "/kestro.ini", kSettings);
  char buffer[64];
  // A buffer of 5 holds four characters and the null, so "Pilot One" is cut to "Pilo" and the
  // count is 4.
  EXPECT_EQ(GetPrivateProfileString("Velantro", "Name", "", buffer, 5, "kestro.ini"), 4u);
  EXPECT_STREQ(buffer, "Pilo");
  EXPECT_EQ(GetPrivateProfileString("Velantro", "Name", "", buffer, sizeof buffer, "kestro.ini"),
            9u);
  EXPECT_STREQ(buffer, "Pilot One");
  EXPECT_EQ(
      GetPrivateProfileString("Velantro", "None", "fallback", buffer, sizeof buffer, "kestro.ini"),
      8u);
  EXPECT_STREQ(buffer, "fallback");

  // The three names with their nulls take 9 + 7 + 9 = 25 bytes; comparing n + 1 bytes takes in the
  // null that ends the list.
  uint32_t n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "kestro.ini");
  EXPECT_EQ(std::string(buffer, n + 1), std::string("Velantro\0Second\0velantro\0\0", n + 1));
  // A cut list still ends in two nulls, so a size of 12 leaves 10 bytes for names: "Velantro", its
  // null and the "S" of the next name.
  n = GetPrivateProfileString(nullptr, nullptr, "", buffer, 12, "kestro.ini");
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(std::string(buffer, 12), std::string("Velantro\0S\0\0", 12));
  n = GetPrivateProfileString("second", nullptr, "", buffer, sizeof buffer, "kestro.ini");
  EXPECT_EQ(std::string(buffer, n + 1), std::string("key\0\0", 5));
  n = GetPrivateProfileString("nothing", nullptr, "", buffer, sizeof buffer, "kestro.ini");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buffer[0], '\0');

  // The vector forms do not merge the two sections that differ only in case. Entries come back
  // without the blanks around the equals sign.
  std::vector<std::string> names = GetPrivateProfileSectionNames("kestro.ini");
  EXPECT_EQ(names, (std::vector<std::string>{"Velantro", "Second", "velantro"}));
  std::vector<std::string> second = GetPrivateProfileSection("SECOND", "kestro.ini");
  EXPECT_EQ(second, (std::vector<std::string>{"key=second"}));
}

// ReadHost compares exact bytes, so these checks fix the line ends, the spelling of names and the
// blank line between sections, not just the values.
TEST_F(Profiles, WritingCreatesTheFileAndTheSectionWithCrlfLines) {
  ASSERT_TRUE(WritePrivateProfileString("Velantro", "fmFlaps", "2", "new.ini"));
  EXPECT_EQ(ReadHost(user_ + "/new.ini"), "[Velantro]\r\nfmFlaps=2\r\n");
  // Names match without regard to case, and the spelling already in the file is kept: the line
  // stays "fmFlaps" and only its value changes.
  ASSERT_TRUE(WritePrivateProfileString("Velantro", "FMFLAPS", "3", "new.ini"));
  ASSERT_TRUE(WritePrivateProfileString("velantro", "apHeading", "270", "new.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Time", "hour", "12", "new.ini"));
  // A value is cut at its first line break. Otherwise the rest would become lines of its own and
  // "[Injected]" would start a new section.
  ASSERT_TRUE(WritePrivateProfileString("Velantro", "note", "one\r\n[Injected]\r\nx=1", "new.ini"));
  EXPECT_EQ(ReadHost(user_ + "/new.ini"),
            "[Velantro]\r\nfmFlaps=3\r\napHeading=270\r\nnote=one\r\n\r\n[Time]\r\nhour=12\r\n");
  EXPECT_EQ(GetPrivateProfileInt("Velantro", "fmflaps", 0, "new.ini"), 3);

  // A null value deletes the key, and deleting an absent key still succeeds. A null key deletes
  // the whole section, though the blank line that stood before it remains.
  ASSERT_TRUE(WritePrivateProfileString("Velantro", "apHeading", nullptr, "new.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Velantro", "absent", nullptr, "new.ini"));
  ASSERT_TRUE(WritePrivateProfileString("time", nullptr, nullptr, "new.ini"));
  EXPECT_EQ(ReadHost(user_ + "/new.ini"), "[Velantro]\r\nfmFlaps=3\r\nnote=one\r\n\r\n");
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "new.ini"));
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "no\\such\\folder\\x.ini"));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// A rewrite touches the lines it has to and carries the others over in place, but it turns every
// LF line end into CRLF.
TEST_F(Profiles, RewritesKeepCommentsForeignLinesAndTheOrder) {
  WriteHost(user_ + "/keys.ini",
            "; key map\n[Keyboard]\n; arrows\nUp = ThrottleUp\nthis is not a key line [\n[Other\n\n"
            "[Joystick]\nButton1=ToggleGear\n");
  ASSERT_TRUE(WritePrivateProfileString("KEYBOARD", "up", "ThrottleDown", "keys.ini"));
  // The new key goes after the section's last line that is not blank, so the gap before
  // "[Joystick]" stays. "[Other" has no closing bracket and so does not start a section; it still
  // belongs to "[Keyboard]".
  ASSERT_TRUE(WritePrivateProfileString("Keyboard", "Down", "Flaps", "keys.ini"));
  EXPECT_EQ(ReadHost(user_ + "/keys.ini"),
            "; key map\r\n[Keyboard]\r\n; arrows\r\nUp=ThrottleDown\r\nthis is not a key line [\r\n"
            "[Other\r\nDown=Flaps\r\n\r\n[Joystick]\r\nButton1=ToggleGear\r\n");

  // Replacing a section drops its old body, comments and foreign lines included, and skips empty
  // entries in the new list. Its heading keeps the spelling in the file, and text outside the
  // section stays.
  ASSERT_TRUE(
      WritePrivateProfileSection("joystick", {"Button2=Brakes", "", "Button3=Pause"}, "keys.ini"));
  ASSERT_TRUE(WritePrivateProfileSection("Keyboard", {"Left=Aileron"}, "keys.ini"));
  EXPECT_EQ(
      ReadHost(user_ + "/keys.ini"),
      "; key "
      "map\r\n[Keyboard]\r\nLeft=Aileron\r\n\r\n[Joystick]\r\nButton2=Brakes\r\nButton3=Pause\r\n");
}

// The first write copies the program's settings into the user's file along with the change. Later
// reads see that copy, so NumBmp must be carried over or it would seem to vanish.
TEST_F(Profiles, WritingAProgramFileLeavesItAndWritesAUserCopy) {
  WriteHost(program_ + "/kestro.ini", "[MemControl]\r\nNumBmp=100\r\n");
  ASSERT_TRUE(WritePrivateProfileString("Display", "mode", "1", "kestro.ini"));
  EXPECT_EQ(ReadHost(program_ + "/kestro.ini"), "[MemControl]\r\nNumBmp=100\r\n");
  EXPECT_EQ(ReadHost(user_ + "/kestro.ini"),
            "[MemControl]\r\nNumBmp=100\r\n\r\n[Display]\r\nmode=1\r\n");
  EXPECT_EQ(GetPrivateProfileInt("MemControl", "NumBmp", 0, "kestro.ini"), 100);
  EXPECT_EQ(GetPrivateProfileInt("Display", "mode", 0, "kestro.ini"), 1);
}

std::string gSeenTemporary;
// Called with the new text already in a temporary file; returning false gives up the rename, which
// stands in for a crash at that point. The path is kept so the test can look for leftovers.
bool AbandonBeforeRename(const char* temporaryPath, const char*) {
  gSeenTemporary = temporaryPath;
  return false;
}

TEST_F(Profiles, AnInterruptedRewriteLeavesTheOldFileWhole) {
  std::string before = "[Pilot]\r\nname=Ann\r\nhours=12\r\n";
  WriteHost(user_ + "/pilot.plt", before);
  SetProfileCommitHook(AbandonBeforeRename);
  bool ok = WritePrivateProfileString("Pilot", "hours", "13", "pilot.plt");
  // The hook stays set until replaced, so it is cleared before the checks; the second write below
  // would fail with it in place.
  SetProfileCommitHook(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadHost(user_ + "/pilot.plt"), before);
  EXPECT_FALSE(gSeenTemporary.empty());
  EXPECT_FALSE(ExistsHost(gSeenTemporary));
  EXPECT_EQ(GetPrivateProfileInt("Pilot", "hours", 0, "pilot.plt"), 12);
  ASSERT_TRUE(WritePrivateProfileString("Pilot", "hours", "13", "pilot.plt"));
  EXPECT_EQ(GetPrivateProfileInt("Pilot", "hours", 0, "pilot.plt"), 13);
}

}  // namespace
}  // namespace plat
