/*
 * Exercises the file streams on real files: buffered reads, seeks, opening, writing, attached
 * handles and the status each call leaves behind. Most tests write known bytes to a scratch
 * folder, drive a stream over them and compare what comes back. Reads go through a 4096-byte
 * buffer, except that a request of 2048 bytes or more skips it when it is empty. A failure status
 * is sticky: later transfers fail until it is cleared, and what clears it depends on the kind of
 * failure.
 */
#include "foundation/FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testsupport/ScratchFolder.h"
#include "foundation/MemStream.h"

namespace {

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes. The slow i / 251 term breaks that, so byte 0 is 0 but
  // byte 4096 is 16, and data taken from the wrong block shows up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class FileStreamTest : public ::testing::Test {
 protected:
  // Callers often pass c_str() of the returned temporary straight to a constructor, so the path is
  // valid only during that call.
  std::string Make(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    testsupport::HostFiles::WriteHost(path, bytes);
    return path;
  }
  testsupport::ScratchFolder dir;
};

TEST_F(FileStreamTest, ShortReadGivesEndUntilASeekClearsIt) {
  FileRStream s(Make("five", "ABCDE").c_str());
  ASSERT_EQ(s.GetStatus(), kStreamOk);
  char out[4] = {};
  EXPECT_TRUE(s.Read(4, out));
  EXPECT_EQ(std::string(out, 4), "ABCD");
  char rest[4] = {'?', '?', '?', '?'};
  // One byte is left for a request of four: the call fails, yet that byte is still delivered.
  EXPECT_FALSE(s.Read(4, rest));
  EXPECT_EQ(rest[0], 'E');
  EXPECT_EQ(s.GetStatus(), kStreamEnd);
  EXPECT_FALSE(s.Read(1, rest));  // sticky
  EXPECT_TRUE(s.SetPosition(0));
  EXPECT_EQ(s.GetStatus(), kStreamOk);
  EXPECT_TRUE(s.Read(4, out));
  EXPECT_EQ(std::string(out, 4), "ABCD");
  EXPECT_EQ(s.GetSize(), 5u);
}

TEST_F(FileStreamTest, TwoByteReadAcrossTheBufferEdgeTakesTheNextBlock) {
  const std::string bytes = Pattern(8192);
  FileRStream s(Make("two", bytes).c_str());
  std::vector<char> head(4095);
  u8 first = 0;
  ASSERT_TRUE(s.ReadU8(&first));           // fills 0 .. 4095
  ASSERT_TRUE(s.Read(4094, head.data()));  // served from the buffer
  EXPECT_EQ(s.GetPosition(), 4095);
  u16 v = 0;
  // One buffered byte remains, at 4095. It becomes the low half, and the high half comes from a
  // new fill starting at 4096, which leaves the position at 4097.
  ASSERT_TRUE(s.ReadU16(&v));
  EXPECT_EQ(v, static_cast<u16>(static_cast<u8>(bytes[4095]) | static_cast<u8>(bytes[4096]) << 8));
  EXPECT_EQ(s.GetPosition(), 4097);
  EXPECT_TRUE(s.IsBuffered());
  EXPECT_EQ(s.bufStart, 4096);
}

TEST_F(FileStreamTest, TwoByteReadAtTheEnd) {
  // Seeking to 3 in a three-byte file is legal. Only the read that follows reports the end.
  const struct {
    std::string bytes;
    i32 seek;
    bool ok;
    u32 status;
  } cases[] = {
      {"ab", 0, true, kStreamOk},
      {"abc", 2, false, kStreamEnd},  // one byte left
      {"abc", 3, false, kStreamEnd},  // none left
  };
  for (const auto& c : cases) {
    FileRStream s(Make("end", c.bytes).c_str());
    ASSERT_TRUE(s.SetPosition(c.seek));
    u16 v = 0;
    EXPECT_EQ(s.ReadU16(&v), c.ok) << c.bytes << " @" << c.seek;
    EXPECT_EQ(s.GetStatus(), c.status) << c.bytes << " @" << c.seek;
  }
}

TEST_F(FileStreamTest, SeekInsideTheBufferDoesNotTouchTheFile) {
  const std::string path = Make("seek", Pattern(10000));
  FileRStream s(path.c_str());
  u8 b = 0;
  ASSERT_TRUE(s.ReadU8(&b));
  ASSERT_TRUE(s.IsBuffered());
  // Change the file behind the stream's back: what the buffer holds is read from it.
  testsupport::HostFiles::WriteHost(path, std::string(10000, 'z'));
  // 4000 lies within the buffered range 0 to 4095, so the old pattern byte is returned. 5000 lies
  // outside, which drops the buffer and makes the next read fetch the rewritten contents.
  ASSERT_TRUE(s.SetPosition(4000));
  EXPECT_TRUE(s.IsBuffered());
  ASSERT_TRUE(s.ReadU8(&b));
  EXPECT_EQ(b, static_cast<u8>(Pattern(10000)[4000]));
  ASSERT_TRUE(s.SetPosition(5000));
  EXPECT_FALSE(s.IsBuffered());
  ASSERT_TRUE(s.ReadU8(&b));
  EXPECT_EQ(b, 'z');
}

TEST_F(FileStreamTest, LongReadsBypassAnEmptyBuffer) {
  const std::string bytes = Pattern(6000);
  FileRStream s(Make("long", bytes).c_str());
  std::vector<char> out(2048);
  ASSERT_TRUE(s.Read(2048, out.data()));
  EXPECT_FALSE(s.IsBuffered());
  EXPECT_EQ(s.lastCount, 2048u);
  EXPECT_EQ(std::string(out.data(), 2048), bytes.substr(0, 2048));
  // One byte under the limit, so this request fills the buffer. The fill asks for a whole block
  // but only 3952 bytes remain in the file, and lastCount records that rather than 2047.
  ASSERT_TRUE(s.Read(2047, out.data()));
  EXPECT_TRUE(s.IsBuffered());
  EXPECT_EQ(s.lastCount, 6000u - 2048u);  // the fill's count
}

// A read that empties the buffer and then runs short at the end of the file must not
// leave the old range behind: a later seek into it would read on from the wrong place.
TEST_F(FileStreamTest, ShortReadPastTheBufferLeavesNoStaleRange) {
  const std::string bytes = Pattern(5000);
  FileRStream s(Make("stale", bytes).c_str());
  u8 b = 0;
  ASSERT_TRUE(s.ReadU8(&b));  // buffer holds 0 .. 4095
  ASSERT_TRUE(s.SetPosition(4000));
  std::vector<char> out(4000);
  // The buffer supplies 96 bytes and the file the last 904, so 1000 of the 2000 arrive before the
  // end.
  EXPECT_FALSE(s.Read(2000, out.data()));
  EXPECT_EQ(std::string(out.data(), 1000), bytes.substr(4000));
  ASSERT_TRUE(s.SetPosition(100));
  // Bytes 100 to 4099 cross the old buffer's edge, so a stale range would give wrong data in the
  // second part.
  ASSERT_TRUE(s.Read(4000, out.data()));
  EXPECT_EQ(std::string(out.data(), 4000), bytes.substr(100, 4000));
}

// Every mix of small, two-byte, long and straddling reads and seeks agrees with the bytes.
TEST_F(FileStreamTest, RandomReadsAndSeeksMatchTheFile) {
  const std::string bytes = Pattern(20000);
  FileRStream s(Make("random", bytes).c_str());
  // The fixed seed makes a failing step repeatable.
  std::mt19937 rng(1234);
  const u32 sizes[] = {1, 2, 3, 4, 7, 100, 2047, 2048, 4096, 5000};
  i64 pos = 0;
  std::vector<char> out(5000);
  for (int step = 0; step < 3000; ++step) {
    if (rng() % 5 == 0) {
      // Reaches up to nine bytes past the end. Such a seek still leaves the status ok, and
      // available then turns negative, so the next read must fail.
      pos = rng() % (bytes.size() + 10);
      s.SetPosition(static_cast<i32>(pos));
      ASSERT_EQ(s.GetStatus(), kStreamOk);
      continue;
    }
    const u32 n = sizes[rng() % std::size(sizes)];
    const i64 available = static_cast<i64>(bytes.size()) - pos;
    const bool ok = s.Read(n, out.data());
    if (n <= available) {
      ASSERT_TRUE(ok) << "step " << step;
      ASSERT_EQ(std::string(out.data(), n), bytes.substr(pos, n)) << "step " << step;
      pos += n;
      ASSERT_EQ(s.GetPosition(), pos);
    } else {
      ASSERT_FALSE(ok);
      ASSERT_EQ(s.GetStatus(), kStreamEnd);
      // A short two-byte read is checked for its status only. For the other sizes, the bytes
      // before the end must still have been delivered.
      if (available > 0 && n != 2) {
        ASSERT_EQ(std::string(out.data(), available), bytes.substr(pos));
      }
      // The end status is sticky, so a seek is needed before the walk can go on.
      pos = rng() % bytes.size();
      ASSERT_TRUE(s.SetPosition(static_cast<i32>(pos)));
    }
  }
}

TEST_F(FileStreamTest, OpeningMissingFiles) {
  FileRStream r;
  EXPECT_EQ(r.GetStatus(), kStreamNotOpen);
  EXPECT_FALSE(r.Open(dir.File("missing").c_str()));
  EXPECT_EQ(r.GetStatus(), kStreamOsFailure);
  // A missing folder is not error 2, yet the read stream still says 1.
  EXPECT_FALSE(r.Open(dir.File("no/such/file").c_str()));
  EXPECT_EQ(r.GetStatus(), kStreamOsFailure);

  FileWStream w;
  // The write stream creates a missing file, but not a missing folder, as the last case shows.
  EXPECT_TRUE(w.Open(dir.File("created").c_str()));
  EXPECT_EQ(w.GetStatus(), kStreamOk);
  EXPECT_TRUE(std::filesystem::exists(dir.File("created")));
  FileWStream bad(dir.File("no/such/file").c_str());
  EXPECT_EQ(bad.GetStatus(), kStreamOtherFailure);  // path not found is error 3
}

TEST_F(FileStreamTest, OpenOrCreateNeverTruncates) {
  const std::string path = Make("hundred", std::string(100, 'o'));
  {
    FileWStream w(path.c_str());
    EXPECT_TRUE(w.Write(10, "0123456789"));
    EXPECT_EQ(w.lastCount, 10u);
    EXPECT_EQ(w.GetPosition(), 10);
    w.Close();
    EXPECT_EQ(w.GetStatus(), kStreamNotOpen);
  }
  // Only the first ten bytes are replaced and the other ninety survive, so opening for writing
  // must not empty the file.
  EXPECT_EQ(testsupport::HostFiles::ReadHost(path), "0123456789" + std::string(90, 'o'));
  FileRWStream rw(path.c_str());
  EXPECT_EQ(rw.GetSize(), 100u);
}

TEST_F(FileStreamTest, WrongDirectionIsABadArgumentUntilCleared) {
  const std::string path = Make("dir", "abcd");
  FileRStream r(path.c_str());
  EXPECT_FALSE(r.Write(1, "x"));
  EXPECT_EQ(r.GetStatus(), kStreamBadArgument);
  u8 b = 0;
  EXPECT_FALSE(r.ReadU8(&b));
  // A seek clears the end status but not a bad argument, which needs ClearStatus. The refused
  // calls move nothing, so the next byte read is still the first.
  EXPECT_FALSE(r.SetPosition(0));
  r.ClearStatus();
  EXPECT_TRUE(r.ReadU8(&b));
  EXPECT_EQ(b, 'a');
  r.Close();

  FileWStream w(path.c_str());
  EXPECT_FALSE(w.Read(1, &b));
  EXPECT_EQ(w.GetStatus(), kStreamBadArgument);
  EXPECT_FALSE(w.Write(1, "x"));
  w.ClearStatus();
  EXPECT_TRUE(w.Write(1, "x"));
}

TEST_F(FileStreamTest, ReadWriteStreamRoundTrip) {
  FileRWStream s(dir.File("rw").c_str());
  ASSERT_EQ(s.GetStatus(), kStreamOk);
  EXPECT_TRUE(s.WriteU32(0x11223344));
  EXPECT_TRUE(s.WriteU16(0x5566));
  EXPECT_TRUE(s.Write(0, nullptr));
  // Reads and writes share one position, so it must go back to the start before the values are
  // read.
  EXPECT_TRUE(s.SetPosition(0));
  u32 v = 0;
  u16 w = 0;
  EXPECT_TRUE(s.ReadU32(&v));
  EXPECT_TRUE(s.ReadU16(&w));
  EXPECT_EQ(v, 0x11223344u);
  EXPECT_EQ(w, 0x5566);
  // All six bytes have been consumed, so nothing is left for this read.
  EXPECT_FALSE(s.ReadU32AndCheck(&v));
  EXPECT_EQ(s.GetStatus(), kStreamEnd);
  EXPECT_EQ(s.GetSize(), 6u);       // still answered at the end
  EXPECT_TRUE(s.SetPosition(100));  // beyond the end is allowed; writing there grows
  EXPECT_TRUE(s.WriteU8(1));
  EXPECT_EQ(s.GetSize(), 101u);
  EXPECT_TRUE(s.Flush());
  EXPECT_FALSE(s.SetPosition(-1));
  EXPECT_EQ(s.GetStatus(), kStreamOtherFailure);  // negative seek
  // With this failure pending the size reads as 0, whereas the end status above still allowed a
  // true answer.
  EXPECT_EQ(s.GetSize(), 0u);
}

TEST_F(FileStreamTest, AttachedHandlesAreNotClosedByTheStream) {
  const std::string path = Make("attach", "hello");
  plat::FileHandle h =
      plat::CreateFile(path.c_str(), plat::kGenericRead, plat::kFileShareRead, plat::kOpenExisting);
  ASSERT_NE(h, plat::kInvalidFileHandle);
  {
    FileRStream s(h);
    EXPECT_EQ(s.GetStatus(), kStreamOk);
    char out[5];
    EXPECT_TRUE(s.Read(5, out));
  }
  char out[1];
  u32 got = 0;
  // The stream is gone by now. Seeking and reading through the raw handle prove that its
  // destructor left the handle open, so closing it remains the caller's job.
  EXPECT_TRUE(plat::SetFilePointer(h, 1, nullptr, plat::kFileBegin) == 1);
  EXPECT_TRUE(plat::ReadFile(h, out, 1, &got));
  EXPECT_EQ(out[0], 'e');
  EXPECT_TRUE(plat::CloseHandle(h));

  // Attaching an invalid handle takes the status from the last error, so the test sets that error
  // itself.
  plat::SetLastError(plat::kErrorFileNotFound);
  FileRStream r(plat::kInvalidFileHandle);
  EXPECT_EQ(r.GetStatus(), kStreamOsFailure);
  plat::SetLastError(plat::kErrorSuccess);
  FileWStream w;
  w.Attach(plat::kInvalidFileHandle);
  EXPECT_NE(w.GetStatus(), kStreamOk);  // never ok without a file
}

// Statuses are written as plain numbers, so renumbering the constants would fail here. The two
// disk-full errors differ, kErrorHandleDiskFull giving 1 and kErrorDiskFull giving 3. Success also
// maps to 3, so a failed call that left no error code does not come out as ok.
TEST(StreamStatus, LastErrorMapping) {
  const struct {
    u32 error;
    u32 status;
  } cases[] = {
      {plat::kErrorFileNotFound, 1},     {plat::kErrorTooManyOpenFiles, 1},
      {plat::kErrorInvalidHandle, 1},    {plat::kErrorInvalidAccess, 1},
      {plat::kErrorSharingViolation, 1}, {plat::kErrorHandleDiskFull, 1},
      {plat::kErrorPathNotFound, 3},     {plat::kErrorAccessDenied, 3},
      {plat::kErrorDiskFull, 3},         {plat::kErrorNegativeSeek, 3},
      {plat::kErrorSuccess, 3},
  };
  for (const auto& c : cases) {
    plat::SetLastError(c.error);
    EXPECT_EQ(StreamStatusFromLastError(), c.status) << c.error;
  }
}

// A write the disk cannot take is a failure, not a success with fewer bytes.
TEST_F(FileStreamTest, WriteThatDoesNotFitFails) {
  // Writes to this device fail for lack of space. Systems without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  plat::FileHandle h = plat::CreateFile("/dev/full", plat::kGenericWrite, 0, plat::kOpenExisting);
  if (h == plat::kInvalidFileHandle) GTEST_SKIP() << "full device not openable";
  FileWStream w(h);
  EXPECT_FALSE(w.Write(5000, Pattern(5000).data()));
  EXPECT_EQ(w.GetStatus(), kStreamOtherFailure);
  EXPECT_FALSE(w.Write(1, "x"));
  w.Close();
  // Needed even after Close, since an attached handle still belongs to the test.
  plat::CloseHandle(h);
}

// A position the signed 32-bit query cannot express is an error in the status, not a
// position of all ones.
TEST_F(FileStreamTest, PositionThatCannotBeToldSetsTheStatus) {
  FileRWStream s(dir.File("far").c_str());
  // The high word moves the file position to 4294967312. Its low word alone is 16, which would
  // look like a valid position if the high word were ignored.
  i32 high = 1;
  ASSERT_NE(plat::SetFilePointer(s.GetHandle(), 16, &high, plat::kFileBegin),
            plat::kInvalidSetFilePointer);
  EXPECT_EQ(s.GetPosition(), -1);
  EXPECT_EQ(s.GetStatus(), kStreamOtherFailure);

  FileWStream closed;
  closed.GetPosition();
  EXPECT_EQ(closed.GetStatus(), kStreamNotOpen);  // the older failure stays
}

TEST(StreamCapabilities, TableOfEveryClass) {
  StreamIO base;
  FileRWStream rw;
  FileRStream r;
  FileWStream w;
  MemRWStream mem;
  // Query 0 gives a number distinct for each class. Query 1 is zero for the read-only stream,
  // query 2 for the write-only one, and query 3 only for the base class.
  const struct {
    StreamIO* stream;
    u32 expected[5];
  } cases[] = {
      {&base, {0, 0, 0, 0, 0}}, {&rw, {1, 1, 1, 1, 0}},  {&r, {2, 0, 1, 1, 0}},
      {&w, {3, 1, 0, 1, 0}},    {&mem, {4, 1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    for (u32 n = 0; n < 5; ++n)
      EXPECT_EQ(c.stream->HasCapability(n), c.expected[n]) << c.expected[0] << "/" << n;
    // Queries beyond the table answer 0, both just past it and at the largest u32.
    EXPECT_EQ(c.stream->HasCapability(5), 0u);
    EXPECT_EQ(c.stream->HasCapability(0xFFFFFFFFu), 0u);
  }
}

}  // namespace
