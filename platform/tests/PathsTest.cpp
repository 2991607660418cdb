/*
 * Checks how program file names, with backslashes and in any letter case, are resolved over two
 * host folders: a user folder that takes the writes and a program folder that stays unchanged.
 * Most tests lay out files directly on the host, act through the system-style calls, and then look
 * at the host again to see which side was touched. Small helpers open, use and close one handle
 * per call, so no file stays open between checks. Error codes are read right after the call that
 * failed, before another call can replace them.
 */
#include "platform/kernel/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/Files.h"
#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

using Paths = ::testsupport::ScratchTest;

// Only the separators change; no drive letter is added, so a host path stays absolute with a
// leading backslash.
std::string SystemForm(std::string host) {
  for (char& c : host) {
    if (c == '/') c = '\\';
  }
  return host;
}

bool WriteName(const char* name, const std::string& content, uint32_t disposition = kCreateAlways) {
  FileHandle f = CreateFile(name, kGenericWrite, 0, disposition);
  if (f == kInvalidFileHandle) return false;
  uint32_t written = 0;
  bool ok = WriteFile(f, content.data(), static_cast<uint32_t>(content.size()), &written);
  // The close stands first in the expression, so the handle is released even when the write
  // failed.
  return CloseHandle(f) && ok;
}

std::string ReadName(const char* name) {
  FileHandle f = CreateFile(name, kGenericRead, kFileShareRead, kOpenExisting);
  // The marker tells a file that cannot be opened from an empty one, which gives an empty string.
  if (f == kInvalidFileHandle) return "<missing>";
  char buffer[256];
  uint32_t got = 0;
  std::string out;
  while (ReadFile(f, buffer, sizeof buffer, &got) && got > 0) out.append(buffer, got);
  CloseHandle(f);
  return out;
}

TEST_F(Paths, RelativeWritesLandInTheUserFolderAndAreReadBackFirst) {
  WriteHost(program_ + "/kestro.ini", "shipped");
  WriteHost(program_ + "/Pilot/Old.plt", "old");
  EXPECT_EQ(ReadName("kestro.ini"), "shipped");

  ASSERT_TRUE(WriteName("KESTRO.INI", "mine"));
  ASSERT_TRUE(WriteName("pilot\\new.plt", "new"));
  // The user folder was created on the first write; the program folder is untouched.
  EXPECT_EQ(ReadHost(user_ + "/kestro.ini"), "mine");
  // The new folder takes the spelling of the existing program folder: "pilot" was typed, but
  // "Pilot" is created. The rewritten file likewise keeps its shipped lower-case name.
  EXPECT_EQ(ReadHost(user_ + "/Pilot/new.plt"), "new");
  EXPECT_EQ(ReadHost(program_ + "/kestro.ini"), "shipped");
  EXPECT_FALSE(ExistsHost(program_ + "/Pilot/new.plt"));

  EXPECT_EQ(ReadName("kestro.ini"), "mine");
  EXPECT_EQ(ReadName("Pilot\\new.plt"), "new");
  EXPECT_EQ(ReadName("PILOT\\OLD.PLT"), "old");

  // Deleting the user copy shows the shipped file again; the shipped one cannot go.
  EXPECT_TRUE(DeleteFile("kestro.ini"));
  EXPECT_EQ(ReadName("kestro.ini"), "shipped");
  EXPECT_FALSE(DeleteFile("kestro.ini"));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_TRUE(ExistsHost(program_ + "/kestro.ini"));
}

TEST_F(Paths, RewritingAProgramFileInPlaceWorksOnAUserCopy) {
  WriteHost(program_ + "/Flights/a.flt", "abcdef");
  // This disposition does not truncate. Two bytes over "abcdef" give "XYcdef", which is possible
  // only if the program file was copied before the write.
  ASSERT_TRUE(WriteName("flights\\A.FLT", "XY", kOpenAlways));
  EXPECT_EQ(ReadHost(user_ + "/Flights/a.flt"), "XYcdef");
  EXPECT_EQ(ReadHost(program_ + "/Flights/a.flt"), "abcdef");
  EXPECT_EQ(ReadName("Flights\\a.flt"), "XYcdef");

  // Read-write opens of an existing file copy it too; read-only opens never do.
  WriteHost(program_ + "/b.dat", "12345");
  FileHandle f = CreateFile("b.dat", kGenericRead, kFileShareRead, kOpenExisting);
  CloseHandle(f);
  EXPECT_FALSE(ExistsHost(user_ + "/b.dat"));
  f = CreateFile("b.dat", kGenericRead | kGenericWrite, 0, kOpenExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  EXPECT_EQ(GetFileSize(f, nullptr), 5u);
  CloseHandle(f);
  EXPECT_EQ(ReadHost(user_ + "/b.dat"), "12345");
}

TEST_F(Paths, CLibraryOpensUseTheSameNames) {
  WriteHost(program_ + "/malloc.out", "old\n");
  std::FILE* f = FileOpen("MALLOC.OUT", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
  std::fclose(f);
  // Appending also needs the copy first, or the user file would hold only the new line.
  f = FileOpen("Malloc.out", "at");
  ASSERT_NE(f, nullptr);
  std::fputs("new\n", f);
  std::fclose(f);
  EXPECT_EQ(ReadHost(user_ + "/malloc.out"), "old\nnew\n");
  EXPECT_EQ(ReadHost(program_ + "/malloc.out"), "old\n");
  // The error tells a missing folder from a missing file in an existing folder.
  EXPECT_EQ(FileOpen("no\\such.txt", "rb"), nullptr);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  EXPECT_EQ(FileOpen("such.txt", "rb"), nullptr);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(Paths, AbsoluteNamesBelowTheProgramFolderMapLikeRelativeOnes) {
  std::string name = SystemForm(program_) + "\\kestro.ini";
  ASSERT_TRUE(WriteName(name.c_str(), "abs"));
  EXPECT_EQ(ReadHost(user_ + "/kestro.ini"), "abs");
  EXPECT_FALSE(ExistsHost(program_ + "/kestro.ini"));
  // A name outside the program folder is used as it stands.
  std::string outside = root_ + "/elsewhere.txt";
  ASSERT_TRUE(WriteName(SystemForm(outside).c_str(), "out"));
  EXPECT_EQ(ReadHost(outside), "out");
}

TEST_F(Paths, AUserFolderInsideTheProgramFolderIsNotMappedTwice) {
  std::string inner = program_ + "/user";
  // Seen from the program folder, "user\b.txt" already names a file in the user folder. Mapping it
  // again would put it in user/user, which the last check rules out.
  SetUserFolder(inner);
  ASSERT_TRUE(WriteName("a.txt", "a"));
  EXPECT_EQ(ReadHost(inner + "/a.txt"), "a");
  ASSERT_TRUE(WriteName("user\\b.txt", "b"));
  EXPECT_EQ(ReadHost(inner + "/b.txt"), "b");
  EXPECT_FALSE(ExistsHost(inner + "/user"));
}

TEST_F(Paths, CurrentDirectoryIsLogicalAndNeverTheProcesses) {
  char before[4096];
  // The host's own working directory is noted here and compared at the end, since the calls
  // between must leave it alone.
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  WriteHost(program_ + "/Sub/inner.txt", "inner");
  WriteHost(user_ + "/Mine/own.txt", "own");

  EXPECT_EQ(GetCurrentDirectory(), SystemForm(program_));
  EXPECT_FALSE(SetCurrentDirectory("nowhere"));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  // A file is no valid target, and a failed change leaves the current directory as it was.
  EXPECT_FALSE(SetCurrentDirectory("Sub\\inner.txt"));
  EXPECT_EQ(GetCurrentDirectory(), SystemForm(program_));

  ASSERT_TRUE(SetCurrentDirectory("sub"));
  // The folder keeps the case it was typed in, "sub", although it is "Sub" on the host.
  EXPECT_EQ(GetCurrentDirectory(), SystemForm(program_) + "\\sub");
  EXPECT_EQ(ReadName("INNER.TXT"), "inner");
  // The single dot is dropped and the double dot cancels "b", leaving a\c.txt. This works on the
  // text alone: no folder "a" exists.
  EXPECT_EQ(GetFullPathName("a\\.\\b\\..\\c.txt"), SystemForm(program_) + "\\sub\\a\\c.txt");
  EXPECT_EQ(GetFullPathName("..\\x"), SystemForm(program_) + "\\x");
  EXPECT_EQ(GetFullPathName("\\x\\y"), "\\x\\y");
  // A folder that exists only on the user side is a current directory too.
  ASSERT_TRUE(SetCurrentDirectory("..\\mine"));
  EXPECT_EQ(ReadName("own.txt"), "own");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST_F(Paths, SearchPathLooksThroughEachFolderInTurn) {
  WriteHost(program_ + "/Shapes/plane.rks", "p");
  WriteHost(program_ + "/Other/plane.rks", "q");
  WriteHost(program_ + "/top.rks", "t");
  EXPECT_EQ(SearchPath(".", "TOP.RKS"), SystemForm(program_) + "\\TOP.RKS");
  // The missing folder is skipped, and "other" wins because it stands before "shapes" in the list,
  // not by alphabet.
  EXPECT_EQ(SearchPath("nothing;other;shapes", "plane.rks"),
            SystemForm(program_) + "\\other\\plane.rks");
  EXPECT_EQ(SearchPath(".", "plane.rks"), "");
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  char buffer[8];
  // When the buffer is too small the result is the size needed, terminator included. On success it
  // is the length without the terminator, hence one less below.
  uint32_t needed = SearchPath(".", "top.rks", sizeof buffer, buffer);
  EXPECT_EQ(needed, SearchPath(".", "top.rks").size() + 1);
  char big[4096];
  EXPECT_EQ(SearchPath(".", "top.rks", sizeof big, big), needed - 1);
  EXPECT_EQ(std::string(big), SystemForm(program_) + "\\top.rks");
}

TEST(Wildcards, MatchLikeTheSystemsOwnSearch) {
  // Unusual rules are covered here: "*.*" also matches a name without a dot, a trailing ".*" may
  // match nothing at all, and "*." matches only names without an extension.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"*.VOL", "common.vol", true},
      {"*.vol", "common.voll", false},
      {"?.txt", "A.TXT", true},
      {"?.txt", "ab.txt", false},
      {"0000001?.*", "00000012.bmp", true},
      {"0000001?.*", "00000012", true},
      {"file.*", "file", true},
      {"*.", "noext", true},
      {"*.", "has.ext", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"exact.txt", "EXACT.TXT", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
  EXPECT_TRUE(NamesEqual("Common.VOL", "common.vol"));
  EXPECT_FALSE(NamesEqual("Common.VOL", "common.vo"));
}

std::vector<FindData> FindAll(const char* pattern) {
  std::vector<FindData> out;
  FindData data;
  FindHandle h = FindFirstFile(pattern, &data);
  if (h == kInvalidFindHandle) return out;
  do {
    out.push_back(data);
  } while (FindNextFile(h, &data));
  // Confirms that the walk ended because the entries ran out and not through another failure. It
  // is read before the handle is closed, so that the close cannot change it.
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
  FindClose(h);
  return out;
}

TEST_F(Paths, DirectorySearchMatchesCaseInsensitivelyAndMergesBothFolders) {
  WriteHost(program_ + "/Art/A.BMP", "program-a");
  WriteHost(program_ + "/Art/b.bmp", "b");
  WriteHost(program_ + "/Art/notes.txt", "n");
  std::filesystem::create_directories(program_ + "/Art/Sub.bmp");
  WriteHost(user_ + "/art/a.bmp", "user's a");
  WriteHost(user_ + "/art/C.Bmp", "c");

  std::vector<FindData> found = FindAll("art\\*.BMP");
  // Six entries were laid out, but notes.txt does not match and A.BMP and a.bmp merge into one,
  // leaving four.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].name, "a.bmp");  // the user folder's entry wins
  // The size proves which copy was reported: "user's a" has 8 bytes, "program-a" has 9. The order
  // ignores case, so b.bmp comes before C.Bmp.
  EXPECT_EQ(found[0].size, 8u);
  EXPECT_FALSE(found[0].isDirectory);
  EXPECT_EQ(found[1].name, "b.bmp");
  EXPECT_EQ(found[2].name, "C.Bmp");
  EXPECT_EQ(found[3].name, "Sub.bmp");
  EXPECT_TRUE(found[3].isDirectory);
  EXPECT_EQ(found[3].attributes, kFileAttributeDirectory);

  found = FindAll("Art\\*.*");
  // The four from above, notes.txt and the two dot entries.
  ASSERT_EQ(found.size(), 7u);
  EXPECT_EQ(found[0].name, ".");
  EXPECT_EQ(found[1].name, "..");

  found = FindAll("ART\\NOTES.TXT");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "notes.txt");
  EXPECT_EQ(found[0].size, 1u);

  FindData data;
  EXPECT_EQ(FindFirstFile("art\\*.wav", &data), kInvalidFindHandle);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_EQ(FindFirstFile("nothing\\*.*", &data), kInvalidFindHandle);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(Paths, LinkedDirectoriesAreReportedButNotFollowed) {
  std::filesystem::create_directories(program_ + "/Loose/real");
  WriteHost(program_ + "/Loose/real/file.bin", "12345");
  // The link points at the folder that holds it, so a search that followed it would never end.
  std::filesystem::create_directory_symlink(program_ + "/Loose", program_ + "/Loose/loop");
  std::filesystem::create_symlink(program_ + "/Loose/real/file.bin", program_ + "/Loose/file-link");
  std::vector<FindData> found = FindAll("Loose\\*");
  // The two dot entries come first, so the named ones start at index 2.
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[2].name, "file-link");
  EXPECT_FALSE(found[2].isDirectory);
  // A linked file reports the size of its target, 5 bytes, while a linked directory gets an extra
  // attribute and size 0.
  EXPECT_EQ(found[2].size, 5u);
  EXPECT_EQ(found[3].name, "loop");
  EXPECT_TRUE(found[3].isDirectory);
  EXPECT_EQ(found[3].attributes, kFileAttributeDirectory | kFileAttributeReparsePoint);
  EXPECT_EQ(found[3].size, 0u);
  EXPECT_EQ(found[4].name, "real");
  EXPECT_EQ(found[4].attributes, kFileAttributeDirectory);
}

}  // namespace
}  // namespace plat
