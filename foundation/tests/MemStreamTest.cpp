/*
 * Pins down what a memory stream does at the edges of its buffer: how much is transferred, which
 * status results and where the position ends up. A failed call leaves a status that affects the
 * calls after it, so the tests also fix which statuses a seek clears and which need ClearStatus.
 * The last test covers the StreamIO base, whose calls succeed without doing anything.
 */
#include "foundation/MemStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemRWStream, EndOfBufferTable) {
  enum Op { kRead, kWrite, kSeek };
  // A read or write that is too long moves what fits and stops at the end, so 12 asked of 10
  // leaves position 10. A refused seek leaves the position where it was. Its status depends on the
  // start: a seek past the size reports the end from position 10, but an OS failure from inside.
  const struct {
    const char* what;
    i32 seekFirst;  // -1: none
    Op op;
    i32 arg;
    bool ok;
    u32 status;
    i32 position;
  } cases[] = {
      {"read past the end", -1, kRead, 12, false, kStreamEnd, 10},
      {"write past the end", -1, kWrite, 12, false, kStreamOsFailure, 10},
      {"read to the end", -1, kRead, 10, true, kStreamOk, 10},
      {"seek to the size", -1, kSeek, 10, true, kStreamOk, 10},
      {"seek past the size from inside", -1, kSeek, 11, false, kStreamOsFailure, 0},
      {"seek negative from inside", 4, kSeek, -1, false, kStreamOsFailure, 4},
      {"seek past the size from the end", 10, kSeek, 11, false, kStreamEnd, 10},
      {"read at the end", 10, kRead, 1, false, kStreamEnd, 10},
      {"write at the end", 10, kWrite, 1, false, kStreamOsFailure, 10},
      {"empty read at the end", 10, kRead, 0, true, kStreamOk, 10},
  };
  for (const auto& c : cases) {
    u8 memory[10];
    for (u8 i = 0; i < 10; ++i) memory[i] = i;
    u8 io[16];
    // The filler serves both ways: writes must put 0xEE into memory, and reads must leave it
    // untouched behind the last byte delivered. At 16 bytes the buffer also covers the requests
    // for 12.
    std::memset(io, 0xEE, sizeof io);
    MemRWStream s(10, memory);
    if (c.seekFirst >= 0) {
      ASSERT_TRUE(s.SetPosition(c.seekFirst)) << c.what;
    }
    bool ok = false;
    switch (c.op) {
      case kRead:
        ok = s.Read(static_cast<u32>(c.arg), io);
        break;
      case kWrite:
        ok = s.Write(static_cast<u32>(c.arg), io);
        break;
      case kSeek:
        ok = s.SetPosition(c.arg);
        break;
    }
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(s.GetStatus(), c.status) << c.what;
    EXPECT_EQ(s.GetPosition(), c.position) << c.what;
    if (c.op == kRead && c.seekFirst < 0) {
      // What was there is delivered, nothing more.
      for (int i = 0; i < 10; ++i) EXPECT_EQ(io[i], i) << c.what;
      EXPECT_EQ(io[10], 0xEE) << c.what;
    }
    if (c.op == kWrite && c.seekFirst < 0) {
      for (int i = 0; i < 10; ++i) EXPECT_EQ(memory[i], 0xEE) << c.what;
    }
  }
}

TEST(MemRWStream, EndStatusClearsOnTheNextSeekOtherStatusesStay) {
  u8 memory[4] = {1, 2, 3, 4};
  MemRWStream s(4, memory);
  u32 v = 0;
  EXPECT_TRUE(s.ReadU32AndCheck(&v));
  // The first byte in memory is the lowest: 1, 2, 3, 4 reads as 0x04030201.
  EXPECT_EQ(v, 0x04030201u);
  EXPECT_FALSE(s.ReadU32AndCheck(&v));
  EXPECT_EQ(v, 0u);  // the untouched temporary
  EXPECT_FALSE(s.ReadU8(reinterpret_cast<u8*>(&v)));
  // The seek succeeds although the stream stood in the end status, and reading works again from
  // byte 1.
  EXPECT_TRUE(s.SetPosition(1));
  u16 w = 0;
  EXPECT_TRUE(s.ReadU16(&w));
  EXPECT_EQ(w, 0x0302);

  EXPECT_FALSE(s.SetPosition(9));
  EXPECT_EQ(s.GetStatus(), kStreamOsFailure);
  EXPECT_FALSE(s.SetPosition(0));  // 1 is not cleared by seeking
  // Needed before the seek below, which would otherwise fail just as the one above did.
  s.ClearStatus();
  EXPECT_TRUE(s.SetPosition(0));
}

TEST(MemRWStream, ClosedUntilAttachedAndNeverOwnsTheBuffer) {
  MemRWStream s;
  EXPECT_EQ(s.GetStatus(), kStreamNotOpen);
  u8 b = 0;
  EXPECT_FALSE(s.Read(1, &b));
  // Without a buffer even a seek to 0 fails, unlike on an attached buffer.
  EXPECT_FALSE(s.SetPosition(0));
  u8 memory[3] = {7, 8, 9};
  s.Attach(3, memory);
  EXPECT_EQ(s.GetStatus(), kStreamOk);
  EXPECT_TRUE(s.WriteU8(1));
  EXPECT_EQ(memory[0], 1);
  EXPECT_EQ(s.GetSize(), 3u);
  EXPECT_EQ(s.GetBegin(), memory);
  EXPECT_EQ(s.lastCount, 0u);  // memory streams leave it alone
  s.Close();
  EXPECT_EQ(s.GetStatus(), kStreamNotOpen);
  EXPECT_EQ(s.GetBegin(), nullptr);
  // Close drops the pointer and leaves the caller's bytes as they were.
  EXPECT_EQ(memory[1], 8);
}

TEST(StreamIO, BaseDoesNothingAndSucceeds) {
  StreamIO s;
  u8 b = 0;
  EXPECT_EQ(s.GetStatus(), kStreamOk);
  EXPECT_TRUE(s.Read(1, &b));
  EXPECT_TRUE(s.Write(1, &b));
  EXPECT_TRUE(s.SetPosition(5));
  // The base accepts the seek but keeps no position, so it still answers 0.
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_TRUE(s.Flush());
}

}  // namespace
