/*
 * Checks the Win32-shaped file calls against real files in two scratch folders, one for the
 * program and one for the user. Tests put files there with the host helpers, open them by
 * Windows-style names, and compare results, positions and contents. Reads find files in both
 * folders, while new files appear in the user folder and the program folder is left unchanged.
 * Failures are told through GetLastError, which has to be read before another call can replace it.
 * Share modes and injected faults outlast a single call, so handles are closed and faults cleared
 * before a test moves on.
 */
#include "platform/kernel/Files.h"
#include "platform/kernel/FileFaults.h"
#include "platform/kernel/Paths.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

using Files = ::testsupport::ScratchTest;

// Reads from the handle's current position in pieces of up to 256 bytes. The end of the file is a
// successful read of 0 bytes, so the loop needs both conditions; a read error also ends it and
// returns what came before.
std::string ReadAll(FileHandle file) {
  std::string out;
  char buffer[256];
  uint32_t got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got) && got > 0) out.append(buffer, got);
  return out;
}

// Gives a readable marker instead of content when the file cannot be opened for whatever reason,
// so a failed comparison shows it at once.
std::string ReadWhole(const char* name) {
  FileHandle f = CreateFile(name, kGenericRead, kFileShareRead, kOpenExisting);
  if (f == kInvalidFileHandle) return "<missing>";
  std::string out = ReadAll(f);
  CloseHandle(f);
  return out;
}

TEST_F(Files, CaseInsensitiveAndBackslashNamesOpenTheRightFile) {
  WriteHost(program_ + "/Flights/USA/Startup.FLT", "startup");
  // The two names differ in case alone, which needs a host file system that tells them apart.
  WriteHost(program_ + "/same.txt", "lower");
  WriteHost(program_ + "/SAME.TXT", "upper");
  // Besides case and slash direction, the names cover a leading dot, a step up and down again, and
  // doubled separators.
  for (const char* name :
       {"Flights\\USA\\Startup.FLT", "flights\\usa\\STARTUP.flt", "FLIGHTS/Usa/startup.flt",
        ".\\Flights\\..\\Flights\\USA\\startup.flt", "Flights\\\\USA//startup.flt"}) {
    EXPECT_EQ(ReadWhole(name), "startup") << name;
  }
  // An absolute name in the system's form, spelt in another case below the program folder.
  std::string absolute = GetProgramFolder() + "/FLIGHTS/usa/startup.flt";
  for (char& c : absolute) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(ReadWhole(absolute.c_str()), "startup");
  // A drive letter in front of an absolute name is accepted and leads to the same file.
  EXPECT_EQ(ReadWhole(("C:" + absolute).c_str()), "startup");
  // The exact spelling wins over a case variant.
  EXPECT_EQ(ReadWhole("same.txt"), "lower");
  EXPECT_EQ(ReadWhole("SAME.TXT"), "upper");
}

TEST_F(Files, FailuresLeaveWindowsErrorCodes) {
  WriteHost(program_ + "/there.txt", "x");
  std::filesystem::create_directories(program_ + "/folder");
  // A row is one open that must fail. A missing file in an existing folder and a missing folder
  // have different codes, kCreateNew also meets a file spelt in another case, a folder cannot be
  // opened as a file, and 9 is no disposition.
  struct Case {
    const char* name;
    uint32_t access;
    uint32_t disposition;
    uint32_t error;
  } cases[] = {
      {"missing.txt", kGenericRead, kOpenExisting, kErrorFileNotFound},
      {"nofolder\\missing.txt", kGenericRead, kOpenExisting, kErrorPathNotFound},
      {"nofolder\\new.txt", kGenericWrite, kCreateAlways, kErrorPathNotFound},
      {"there.txt", kGenericWrite, kCreateNew, kErrorFileExists},
      {"THERE.TXT", kGenericWrite, kCreateNew, kErrorFileExists},
      {"folder", kGenericRead, kOpenExisting, kErrorAccessDenied},
      {"missing.txt", kGenericWrite, kTruncateExisting, kErrorFileNotFound},
      {"there.txt", kGenericRead, 9, kErrorInvalidParameter},
      {"", kGenericRead, kOpenExisting, kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    // Clears the code left by the row before, so that it cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(CreateFile(c.name, c.access, 0, c.disposition), kInvalidFileHandle) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  uint32_t got = 0;
  char byte;
  EXPECT_FALSE(ReadFile(kInvalidFileHandle, &byte, 1, &got));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
  EXPECT_FALSE(CloseHandle(kInvalidFileHandle));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(Files, OpenOrCreateKeepsTheContentAndCreateAlwaysTruncates) {
  std::string hundred(100, 'o');
  WriteHost(user_ + "/data.bin", hundred);

  FileHandle f = CreateFile("data.bin", kGenericWrite, 0, kOpenAlways);
  ASSERT_NE(f, kInvalidFileHandle);
  // The open succeeded and still leaves this code, which is how a caller learns that the file was
  // there already. The value is meaningful just after the call, even without a failure.
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  uint32_t written = 0;
  ASSERT_TRUE(WriteFile(f, "0123456789", 10, &written));
  EXPECT_EQ(written, 10u);
  ASSERT_TRUE(CloseHandle(f));
  // Writing starts at position 0 and replaces 10 bytes; the other 90 stay.
  EXPECT_EQ(ReadHost(user_ + "/data.bin"), "0123456789" + hundred.substr(10));

  f = CreateFile("fresh.bin", kGenericRead | kGenericWrite, 0, kOpenAlways);
  ASSERT_NE(f, kInvalidFileHandle);
  // A newly created file sets success explicitly, so the code from the earlier open does not
  // linger.
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  CloseHandle(f);
  EXPECT_TRUE(ExistsHost(user_ + "/fresh.bin"));

  f = CreateFile("data.bin", kGenericWrite, 0, kCreateAlways);
  ASSERT_NE(f, kInvalidFileHandle);
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(GetFileSize(f, nullptr), 0u);
  CloseHandle(f);

  // Filled again because kCreateAlways has just emptied it, and truncation must have something to
  // cut.
  WriteHost(user_ + "/data.bin", hundred);
  f = CreateFile("data.bin", kGenericWrite, 0, kTruncateExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  EXPECT_EQ(GetFileSize(f, nullptr), 0u);
  CloseHandle(f);
}

TEST_F(Files, TwoHandlesOnOneFileKeepTheirOwnPositions) {
  WriteHost(program_ + "/abc.txt", "abcdefghij");
  FileHandle a = CreateFile("abc.txt", kGenericRead, kFileShareRead, kOpenExisting);
  FileHandle b = CreateFile("ABC.txt", kGenericRead, kFileShareRead, kOpenExisting);
  ASSERT_NE(a, kInvalidFileHandle);
  ASSERT_NE(b, kInvalidFileHandle);
  char buffer[4] = {};
  uint32_t got = 0;
  ASSERT_TRUE(ReadFile(a, buffer, 3, &got));
  EXPECT_EQ(std::string(buffer, got), "abc");
  ASSERT_TRUE(ReadFile(b, buffer, 2, &got));
  EXPECT_EQ(std::string(buffer, got), "ab");
  // The handle continues at 3 after its own first read; the two bytes read through b have not
  // moved it.
  ASSERT_TRUE(ReadFile(a, buffer, 3, &got));
  EXPECT_EQ(std::string(buffer, got), "def");

  // The duplicate begins at position 0 and moves on its own, unlike a handle from the Win32
  // DuplicateHandle, which shares the position. It reads "a" while the original stays at 6.
  FileHandle c = DuplicateFileHandle(a);
  ASSERT_NE(c, kInvalidFileHandle);
  ASSERT_TRUE(ReadFile(c, buffer, 1, &got));
  EXPECT_EQ(std::string(buffer, got), "a");
  // Moving by 0 from the current position is the way to ask where a handle stands.
  EXPECT_EQ(SetFilePointer(a, 0, nullptr, kFileCurrent), 6u);
  CloseHandle(a);
  // The duplicate outlives the original.
  ASSERT_TRUE(ReadFile(c, buffer, 1, &got));
  EXPECT_EQ(std::string(buffer, got), "b");
  CloseHandle(b);
  CloseHandle(c);
}

TEST_F(Files, ReadsAtTheEndSucceedShortAndSeeksFollowTheWin32Rules) {
  WriteHost(user_ + "/five.bin", "12345");
  FileHandle f = CreateFile("five.bin", kGenericRead | kGenericWrite, 0, kOpenExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  char buffer[8];
  uint32_t got = 99;
  // Five bytes read in fours give 4, then 1, then 0, all of them successful. A caller has to look
  // at the count, not at the result, to find the end.
  ASSERT_TRUE(ReadFile(f, buffer, 4, &got));
  EXPECT_EQ(got, 4u);
  ASSERT_TRUE(ReadFile(f, buffer, 4, &got));
  EXPECT_EQ(got, 1u);
  ASSERT_TRUE(ReadFile(f, buffer, 4, &got));
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(ReadFile(f, buffer, 0, &got));

  // 6 back from the end at 5 would be position -1.
  EXPECT_EQ(SetFilePointer(f, -6, nullptr, kFileEnd), kInvalidSetFilePointer);
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, kFileCurrent), 5u);  // a failed seek does not move
  // 5 - 2 is 3, and one further from there is 4.
  EXPECT_EQ(SetFilePointer(f, -2, nullptr, kFileEnd), 3u);
  EXPECT_EQ(SetFilePointer(f, 1, nullptr, kFileCurrent), 4u);
  EXPECT_EQ(SetFilePointer(f, 1, nullptr, 7), kInvalidSetFilePointer);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);

  // Beyond the end is accepted; a write there grows the file.
  EXPECT_EQ(SetFilePointer(f, 8, nullptr, kFileBegin), 8u);
  uint32_t written = 0;
  // The write at 8 leaves a gap from 5 to 7 and makes the size 9.
  ASSERT_TRUE(WriteFile(f, "Z", 1, &written));
  // Preset to 7, to show that the high half is written even when it is 0.
  uint32_t high = 7;
  EXPECT_EQ(GetFileSize(f, &high), 9u);
  EXPECT_EQ(high, 0u);

  // Truncation at the current position.
  SetFilePointer(f, 2, nullptr, kFileBegin);
  // Cuts at the handle's position, here 2, and not at a given size.
  ASSERT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(GetFileSize(f, nullptr), 2u);
  EXPECT_TRUE(FlushFileBuffers(f));

  // 64-bit positions through the high half.
  int32_t highPart = 1;
  EXPECT_EQ(SetFilePointer(f, 16, &highPart, kFileBegin), 16u);
  EXPECT_EQ(highPart, 1);
  CloseHandle(f);
  EXPECT_EQ(ReadHost(user_ + "/five.bin"), "12");
}

TEST_F(Files, AccessRightsAreEnforcedPerHandle) {
  WriteHost(user_ + "/r.txt", "data");
  FileHandle f = CreateFile("r.txt", kGenericRead, kFileShareRead, kOpenExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  // Preset to 9, since a refused write must still set the count to 0.
  uint32_t written = 9;
  EXPECT_FALSE(WriteFile(f, "x", 1, &written));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(SetEndOfFile(f));
  CloseHandle(f);

  f = CreateFile("r.txt", kGenericWrite, 0, kOpenExisting);
  char byte;
  uint32_t got = 0;
  EXPECT_FALSE(ReadFile(f, &byte, 1, &got));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  CloseHandle(f);
}

TEST_F(Files, ShareModesOfOpenHandlesAreHonoured) {
  WriteHost(user_ + "/s.txt", "data");
  FileHandle writer = CreateFile("s.txt", kGenericRead | kGenericWrite, 0, kOpenAlways);
  ASSERT_NE(writer, kInvalidFileHandle);
  // The newcomer would share everything, but the open writer shares nothing, and that decides.
  EXPECT_EQ(CreateFile("s.txt", kGenericRead, kFileShareRead | kFileShareWrite, kOpenExisting),
            kInvalidFileHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(DeleteFile("s.txt"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  CloseHandle(writer);

  // Readers that share reading coexist; a writer then needs their permission to write.
  FileHandle r1 = CreateFile("s.txt", kGenericRead, kFileShareRead, kOpenExisting);
  FileHandle r2 = CreateFile("s.txt", kGenericRead, kFileShareRead, kOpenExisting);
  EXPECT_NE(r1, kInvalidFileHandle);
  EXPECT_NE(r2, kInvalidFileHandle);
  // The readers allow others to read but not to write.
  EXPECT_EQ(CreateFile("s.txt", kGenericWrite, kFileShareRead, kOpenExisting), kInvalidFileHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  // A reader that does not share reading is refused while others read.
  EXPECT_EQ(CreateFile("s.txt", kGenericRead, 0, kOpenExisting), kInvalidFileHandle);
  CloseHandle(r1);
  CloseHandle(r2);
  FileHandle w = CreateFile("s.txt", kGenericWrite, kFileShareRead, kOpenExisting);
  EXPECT_NE(w, kInvalidFileHandle);
  CloseHandle(w);
  EXPECT_TRUE(DeleteFile("s.txt"));
}

TEST_F(Files, AShortWriteIsReportedWithTheBytesWritten) {
  // A file-size limit makes the disk "full" after 1000 bytes.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an error
  // code instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers the soft limit alone; the hard one stays, so the old value can be set again.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  FileHandle f = CreateFile("big.bin", kGenericWrite, 0, kCreateAlways);
  std::string data(1500, 'b');
  uint32_t written = 0;
  // No ASSERT may stand between setting the limit and restoring it, because an early return would
  // leave it to the tests that follow. The results are kept in variables, the error code before
  // the restoring calls, and judged later.
  bool ok = f != kInvalidFileHandle && WriteFile(f, data.data(), 1500, &written);
  uint32_t error = GetLastError();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_NE(f, kInvalidFileHandle);
  EXPECT_FALSE(ok);
  EXPECT_EQ(written, 1000u);
  EXPECT_EQ(error, kErrorDiskFull);
  CloseHandle(f);
}

TEST_F(Files, AttributesDeleteMoveAndFolders) {
  WriteHost(user_ + "/a.txt", "a");
  std::filesystem::create_directories(program_ + "/Dir");
  // One name lies in the user folder and the other in the program folder, and both are found in
  // another case.
  EXPECT_EQ(GetFileAttributes("A.TXT"), kFileAttributeNormal);
  EXPECT_EQ(GetFileAttributes("dir"), kFileAttributeDirectory);
  EXPECT_EQ(GetFileAttributes("nothing"), kInvalidFileAttributes);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);

  WriteHost(user_ + "/b.txt", "b");
  // MoveFile does not overwrite, and the existing b.txt counts as the target even when spelt
  // B.TXT. ReplaceFileByRename does overwrite, and the file keeps its spelling on disk.
  EXPECT_FALSE(MoveFile("a.txt", "B.TXT"));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_TRUE(ReplaceFileByRename("a.txt", "B.TXT"));
  EXPECT_EQ(ReadHost(user_ + "/b.txt"), "a");
  EXPECT_FALSE(ExistsHost(user_ + "/a.txt"));
  EXPECT_TRUE(MoveFile("b.txt", "c.txt"));
  EXPECT_EQ(ReadHost(user_ + "/c.txt"), "a");

  EXPECT_TRUE(CreateDirectory("NewDir"));
  EXPECT_TRUE(std::filesystem::is_directory(user_ + "/NewDir"));
  EXPECT_FALSE(CreateDirectory("newdir"));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_FALSE(CreateDirectory("dir"));  // exists on the program side
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  // Folders are made one level at a time; the missing parent is not created.
  EXPECT_FALSE(CreateDirectory("no\\such\\place"));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  WriteHost(user_ + "/NewDir/x", "x");
  EXPECT_FALSE(RemoveDirectory("newdir"));
  EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);
  EXPECT_TRUE(DeleteFile("NEWDIR\\X"));
  EXPECT_TRUE(RemoveDirectory("newdir"));
  EXPECT_FALSE(RemoveDirectory("dir"));  // the program folder is never changed
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(Files, ReadOnlyMappingOutlivesItsHandles) {
  WriteHost(program_ + "/vol.bin", "VOL mapped bytes");
  FileHandle f = CreateFile("vol.bin", kGenericRead, kFileShareRead, kOpenExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  // A size of 0 maps the file at its present length, 16 bytes.
  MappingHandle m = CreateFileMapping(f, kPageReadonly, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetMappingSize(m), 16u);
  EXPECT_EQ(MapViewOfFile(m, kFileMapWrite), nullptr);
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  const char* view = static_cast<const char*>(MapViewOfFile(m, kFileMapRead));
  ASSERT_NE(view, nullptr);
  // The view alone keeps the memory mapped. It is read after both the mapping and the file handle
  // are closed.
  CloseMapping(m);
  CloseHandle(f);
  EXPECT_EQ(std::string(view, 16), "VOL mapped bytes");
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address was forgotten by the first call, so the second fails instead of unmapping
  // something else.
  EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST_F(Files, WritableMappingAskedLargerExtendsTheFile) {
  WriteHost(user_ + "/grow.bin", "abcd");
  FileHandle f =
      CreateFile("grow.bin", kGenericRead | kGenericWrite, kFileShareRead, kOpenExisting);
  ASSERT_NE(f, kInvalidFileHandle);
  EXPECT_EQ(CreateFileMapping(f, kPageReadonly, 64), nullptr);  // read-only cannot grow
  // Asking for 64 bytes grows the file from 4 at once, before a view exists, and the new bytes
  // read as zero.
  MappingHandle m = CreateFileMapping(f, kPageReadWrite, 64);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetFileSize(f, nullptr), 64u);
  char* view = static_cast<char*>(MapViewOfFile(m, kFileMapWrite));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 4), "abcd");
  EXPECT_EQ(view[63], '\0');
  std::memcpy(view + 60, "WXYZ", 4);
  UnmapViewOfFile(view);
  CloseMapping(m);
  // What was written through the view is read back through the file handle, so both see the same
  // bytes.
  SetFilePointer(f, 60, nullptr, kFileBegin);
  char buffer[4];
  uint32_t got = 0;
  ASSERT_TRUE(ReadFile(f, buffer, 4, &got));
  EXPECT_EQ(std::string(buffer, got), "WXYZ");
  CloseHandle(f);

  WriteHost(user_ + "/empty.bin", "");
  f = CreateFile("empty.bin", kGenericRead, kFileShareRead, kOpenExisting);
  // Size 0 means the length of the file, and an empty file has nothing to map.
  EXPECT_EQ(CreateFileMapping(f, kPageReadonly, 0), nullptr);
  EXPECT_EQ(GetLastError(), kErrorFileInvalid);
  CloseHandle(f);
}

TEST_F(Files, InjectedFaultsFailLikeAFullOrBrokenDisk) {
  FileHandle f = CreateFile("faulty.bin", kGenericWrite, 0, kCreateAlways);
  ASSERT_NE(f, kInvalidFileHandle);
  uint32_t written = 99;
  // Disk full after 5 bytes: the first write of 3 fits, the next of 4 stops after 2.
  SetFileFaults({0, 5, false});
  // A budget of 5 takes the 3 bytes of "abc" and leaves 2 for the next write, so "de" reaches the
  // file although that call fails.
  EXPECT_TRUE(WriteFile(f, "abc", 3, &written));
  EXPECT_FALSE(WriteFile(f, "defg", 4, &written));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(GetLastError(), kErrorDiskFull);
  EXPECT_EQ(FileFaultBytesWritten(), 5);
  // The second write call from now is refused whole.
  SetFileFaults({2, -1, false});
  // The fault strikes once: "h" goes through, "i" is refused without writing a byte, and "j" works
  // again.
  EXPECT_TRUE(WriteFile(f, "h", 1, &written));
  EXPECT_FALSE(WriteFile(f, "i", 1, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), kErrorWriteFault);
  EXPECT_TRUE(WriteFile(f, "j", 1, &written));
  ClearFileFaults();
  CloseHandle(f);
  // abc, de, h and j are what the calls reported as written, in that order.
  EXPECT_EQ(ReadWhole("faulty.bin"), "abcdehj");

  ASSERT_TRUE(WriteFileWhole("whole.txt", "old", 3));
  // Here the calls are refused with access denied, the counters being off at 0 and -1. The setting
  // holds for both calls that follow.
  SetFileFaults({0, -1, true});
  EXPECT_FALSE(WriteFileWhole("whole.txt", "new text", 8));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_FALSE(MoveFile("whole.txt", "moved.txt"));
  // Room for 4 of the 8 bytes makes the write break off in the middle.
  SetFileFaults({0, 4, false});
  EXPECT_FALSE(WriteFileWhole("whole.txt", "new text", 8));
  EXPECT_EQ(GetLastError(), kErrorDiskFull);
  // The faults are global to the file calls, so they are cleared before the outcome is read.
  ClearFileFaults();
  // A failed whole write leaves the old content complete and no .tmp file beside it, so a caller
  // can simply try again, as happens next.
  EXPECT_EQ(ReadWhole("whole.txt"), "old");
  EXPECT_EQ(GetFileAttributes("whole.txt.tmp"), kInvalidFileAttributes);
  EXPECT_TRUE(WriteFileWhole("whole.txt", "new text", 8));
  EXPECT_EQ(ReadWhole("whole.txt"), "new text");
}

}  // namespace
}  // namespace plat
