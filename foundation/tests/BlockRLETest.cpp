/*
 * Tests tagged blocks and run-length coding on streams held in memory, checking both the bytes
 * written and the status left behind. A block is an 8-byte header, the tag and then the size with
 * a padding flag, followed by data and padding. A run-length record starts with a byte whose high
 * bit marks a run of the next byte; its low 7 bits are the count, and without the high bit that
 * many literal bytes follow. The coder tests go through RleEncode and RleDecode where only the
 * data matters, and build the streams by hand where status, seeking or a failing parent is
 * checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/BlockStream.h"
#include "foundation/MemStream.h"
#include "foundation/RLEStream.h"
#include "foundation/tests/TestStreams.h"

namespace {

constexpr u32 kTagTest = MakeBlockTag('T', 'E', 'S', 'T');

// Reads a little-endian word. The top byte is widened to u32 first, because shifting a promoted
// int by 24 could reach its sign bit.
u32 Word(const std::vector<u8>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<u32>(d[at + 3]) << 24);
}

// The size is given at Open, so the header is right from the start and no seek back is needed.
// Header and data take 8 + 5 = 13 bytes, padded to 16 or to 14.
TEST(BlockStream, PaddingOnNonSeekableParent) {
  for (const bool toFour : {true, false}) {
    VectorStream sink(false);
    BlockRWStream block;
    ASSERT_TRUE(block.Open(&sink, kTagTest, 5, toFour));
    EXPECT_EQ(block.GetExtent(), toFour ? 16u : 14u);
    ASSERT_TRUE(block.Write(5, "abcde"));
    EXPECT_TRUE(block.CloseBlock());
    ASSERT_EQ(sink.data.size(), toFour ? 16u : 14u);
    EXPECT_EQ(Word(sink.data, 0), kTagTest);
    EXPECT_EQ(Word(sink.data, 4), 5u | (toFour ? kBlockPadToFour : 0));
    for (size_t k = 13; k < sink.data.size(); ++k) EXPECT_EQ(sink.data[k], 0);
    EXPECT_EQ(block.GetStatus(), kStreamNotOpen);
  }
}

// A size of 0 at Open means not yet known. The size field lies at 3 + 4 = 7 and is filled in at
// close, after which the parent must stand behind the block again, at 21.
TEST(BlockStream, UnknownSizeIsPatchedOnClose) {
  VectorStream sink;
  sink.data.assign(3, 0xEE);  // the block starts at 3
  sink.cursor = 3;
  BlockRWStream block;
  ASSERT_TRUE(block.Open(&sink, kTagTest, 0, false));
  ASSERT_TRUE(block.Write(10, "0123456789"));
  EXPECT_TRUE(block.CloseBlock());
  EXPECT_EQ(Word(sink.data, 7), 10u);
  EXPECT_EQ(sink.cursor, 3u + 8 + 10);
}

TEST(BlockStream, ReadsAreCutAtTheBlockEnd) {
  VectorStream src;
  {
    BlockRWStream w;
    ASSERT_TRUE(w.Open(&src, kTagTest, 10, true));
    ASSERT_TRUE(w.Write(10, "0123456789"));
  }
  src.SetPosition(0);
  BlockRStream block;
  ASSERT_TRUE(block.Open(&src, kTagTest));
  char buf[12] = {};
  // A short read still returns true, with the real count in lastCount; only the next read, which
  // gets nothing, returns false.
  EXPECT_TRUE(block.Read(12, buf));
  EXPECT_EQ(block.lastCount, 10u);
  EXPECT_EQ(block.GetStatus(), kStreamEnd);
  EXPECT_FALSE(block.Read(12, buf));
  EXPECT_EQ(block.lastCount, 0u);
  // Seeking back inside the block ends the end-of-block state and reading works again.
  ASSERT_TRUE(block.SetPosition(4));
  EXPECT_EQ(block.GetStatus(), kStreamOk);
  EXPECT_TRUE(block.Read(2, buf));
  EXPECT_EQ(std::string(buf, 2), "45");
  // A position past the end is brought back to the block's size of 10 and accepted, whereas a
  // negative one is refused.
  EXPECT_TRUE(block.SetPosition(20));
  EXPECT_EQ(block.GetPosition(), 10);
  EXPECT_EQ(block.GetStatus(), kStreamEnd);
  EXPECT_FALSE(block.SetPosition(-1));
  EXPECT_EQ(block.GetStatus(), kStreamBadArgument);
}

TEST(BlockStream, WrongTagSkipsTheBlockAndClosedBlocksRefuse) {
  VectorStream src;
  {
    BlockRWStream w;
    ASSERT_TRUE(w.Open(&src, kTagTest, 0, true));
    ASSERT_TRUE(w.Write(3, "xyz"));
  }
  // Taken after the writer has closed its block, so it includes the padding: 8 + 3 bytes are
  // filled up to 12. A failed Open must leave the parent there, ready for the next block.
  const size_t end = src.cursor;
  src.SetPosition(0);
  BlockRStream block;
  EXPECT_FALSE(block.Open(&src, MakeBlockTag('O', 'T', 'H', 'R')));
  EXPECT_EQ(src.cursor, end);
  // A read or write on a block that is not open must not touch a parent.
  char buf[4];
  EXPECT_FALSE(block.Read(4, buf));
  EXPECT_EQ(block.GetStatus(), kStreamNotOpen);
  BlockRWStream never;
  EXPECT_FALSE(never.Read(4, buf));
  EXPECT_FALSE(never.Write(4, buf));
  EXPECT_FALSE(never.SetPosition(0));
}

// Only 4 of the 6 bytes fit. The cut shows in lastCount and the status, not in the return value,
// so a caller has to look at those too.
TEST(BlockStream, WriteBeyondPresetSizeIsCut) {
  VectorStream sink;
  BlockRWStream block;
  ASSERT_TRUE(block.Open(&sink, kTagTest, 4, true));
  EXPECT_TRUE(block.Write(6, "abcdef"));
  EXPECT_EQ(block.lastCount, 4u);
  EXPECT_EQ(block.GetStatus(), kStreamEnd);
  EXPECT_FALSE(block.Write(1, "g"));
}

// Encodes in one call or byte by byte, so that a test can compare the two; how the input is split
// must not change the records.
std::vector<u8> RleEncode(const std::vector<u8>& in, bool byteWise) {
  VectorStream sink;
  RLEWStream w(&sink);
  if (byteWise) {
    for (u8 b : in) EXPECT_TRUE(w.Write(1, &b));
  } else {
    EXPECT_TRUE(w.Write(static_cast<u32>(in.size()), in.data()));
  }
  EXPECT_EQ(w.GetPosition(), static_cast<i32>(in.size()));
  // The last record may still be held in the writer; Detach passes it on, so sink.data is complete
  // only afterwards.
  w.Detach();
  return sink.data;
}

// The coded data has no end mark, so the caller must know the decoded length n. The copy gives
// MemRWStream a buffer it may write to.
std::vector<u8> RleDecode(const std::vector<u8>& coded, size_t n) {
  std::vector<u8> copy = coded;
  MemRWStream mem(static_cast<u32>(copy.size()), copy.data());
  RLERStream r(&mem);
  std::vector<u8> out(n);
  EXPECT_TRUE(r.Read(static_cast<u32>(n), out.data()));
  EXPECT_EQ(r.GetPosition(), static_cast<i32>(n));
  return out;
}

// 0x84 is a run of 4 and 0x01 a single literal. A count has 7 bits, so 300 equal bytes split into
// 127, 127 and 46.
TEST(RunLength, KnownRecords) {
  const std::vector<u8> aaaab = {'A', 'A', 'A', 'A', 'B'};
  EXPECT_EQ(RleEncode(aaaab, false), (std::vector<u8>{0x84, 'A', 0x01, 'B'}));
  EXPECT_EQ(RleEncode({'A', 'B', 'C'}, false), (std::vector<u8>{0x03, 'A', 'B', 'C'}));
  const auto runs = RleEncode(std::vector<u8>(300, 7), false);
  EXPECT_EQ(runs, (std::vector<u8>{0xFF, 7, 0xFF, 7, 0x80 | 46, 7}));
  EXPECT_TRUE(RleEncode({}, false).empty());
}

// The input holds a run of 0, which still has its value byte, an empty literal record, the
// literals p and q, and a run of 5. The first read must skip the empty records, and the run is
// delivered as 3 and then 2, so the reader keeps the rest between calls.
TEST(RunLength, DecodesEmptyRecordsAndSplitRuns) {
  std::vector<u8> coded = {0x80, 'x', 0x00, 0x02, 'p', 'q', 0x85, 'z'};
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  RLERStream r(&mem);
  u8 out[3] = {};
  ASSERT_TRUE(r.Read(2, out));
  EXPECT_EQ(out[0], 'p');
  EXPECT_EQ(out[1], 'q');
  EXPECT_EQ(r.GetPosition(), 2);
  ASSERT_TRUE(r.Read(3, out));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "zzz");
  ASSERT_TRUE(r.Read(2, out));
  EXPECT_EQ(out[1], 'z');
  // The data ends here; the next record byte cannot be read.
  EXPECT_FALSE(r.Read(1, out));
  EXPECT_EQ(r.GetStatus(), kStreamEnd);
}

// The lengths 127 and 128 lie on either side of the largest count one record can hold, for
// literals as well as for runs.
TEST(RunLength, RoundTripTable) {
  struct Case {
    const char* name;
    std::vector<u8> data;
  };
  std::vector<u8> alternating;
  for (int k = 0; k < 1000; ++k) alternating.push_back(static_cast<u8>(k % 3 == 0 ? 9 : k));
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"127 literals", RandomBytes(127, 1)},
      {"128 literals", RandomBytes(128, 2)},
      {"pairs", {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
      {"run 127", std::vector<u8>(127, 5)},
      {"run 128", std::vector<u8>(128, 5)},
      {"alternating", alternating},
      {"random 64K", RandomBytes(65536, 3)},
      {"mixed 3MB", MixedBytes(3 << 20, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bulk = RleEncode(c.data, false);
    EXPECT_EQ(RleEncode(c.data, true), bulk);
    EXPECT_EQ(RleDecode(bulk, c.data.size()), c.data);
  }
}

TEST(RunLength, LiteralRecordsNeverExceed127) {
  const auto coded = RleEncode(RandomBytes(1000, 5), false);
  size_t at = 0;
  // Walks from record to record: a run takes 2 bytes, a literal record 1 plus its count. Ending
  // exactly at the size shows that no record is cut short.
  while (at < coded.size()) {
    const u8 head = coded[at];
    if (head & 0x80) {
      at += 2;
    } else {
      EXPECT_LE(head, 127);
      at += 1 + head;
    }
  }
  EXPECT_EQ(at, coded.size());
}

TEST(RunLength, SeekBackDecodesAgain) {
  const auto data = MixedBytes(5000, 6);
  auto coded = RleEncode(data, false);
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  RLERStream r(&mem);
  std::vector<u8> out(5000);
  ASSERT_TRUE(r.Read(5000, out.data()));
  // The reader stands at 5000, so this goes backward; the later seek to 4321 goes forward from
  // 300.
  ASSERT_TRUE(r.SetPosition(100));
  EXPECT_EQ(r.GetPosition(), 100);
  std::vector<u8> tail(200);
  ASSERT_TRUE(r.Read(200, tail.data()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.begin() + 100));
  ASSERT_TRUE(r.SetPosition(4321));
  ASSERT_TRUE(r.Read(10, tail.data()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, data.begin() + 4321));
}

TEST(RunLength, FlushTwiceAndWrongDirections) {
  VectorStream sink;
  RLEWStream w(&sink);
  ASSERT_TRUE(w.Write(3, "abc"));
  ASSERT_TRUE(w.Flush());
  ASSERT_TRUE(w.Flush());
  w.Close();
  // Three literals take one count byte and 3 data bytes. The second Flush and Close have nothing
  // pending and must not add a record, nor may a writer that got no input.
  EXPECT_EQ(sink.data.size(), 4u);
  RLEWStream idle(&sink);
  idle.Close();
  EXPECT_EQ(sink.data.size(), 4u);

  RLEWStream w2(&sink);
  u8 b;
  EXPECT_FALSE(w2.Read(1, &b));
  EXPECT_EQ(w2.GetStatus(), kStreamBadArgument);
  RLERStream r;
  EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(r.Read(1, &b));
  EXPECT_EQ(r.HasCapability(kStreamCapKind), kStreamKindRLER);
  EXPECT_EQ(w2.HasCapability(kStreamCapKind), kStreamKindRLEW);
}

// A filter made on a null parent has none: it says so, and reads and writes fail instead of
// reaching through the null. So does one whose parent is taken away by attaching nothing.
TEST(RunLength, ANullParentIsNoParent) {
  u8 b = 0;
  RLERStream r(nullptr);
  EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(r.Read(1, &b));
  EXPECT_EQ(r.GetPosition(), 0);
  RLEWStream w(nullptr);
  EXPECT_EQ(w.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(w.Write(1, &b));
  EXPECT_FALSE(w.Flush());
  EXPECT_EQ(w.GetStatus(), kStreamNoParent);

  VectorStream sink;
  RLEWStream moved(&sink);
  ASSERT_TRUE(moved.Write(3, "abc"));
  moved.Attach(nullptr);  // the pending literals go to the old parent first
  // The 4 bytes are the count and "abc"; the size must stay so after the refused write below.
  EXPECT_EQ(sink.data.size(), 4u);
  EXPECT_EQ(moved.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(moved.Write(1, &b));
  EXPECT_EQ(sink.data.size(), 4u);
  RLERStream back(&sink);
  back.Attach(nullptr);
  EXPECT_EQ(back.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(back.Read(1, &b));
}

TEST(RunLength, ParentWriteFailureIsReported) {
  VectorStream sink(true, 10);
  RLEWStream w(&sink);
  const auto data = RandomBytes(200, 7);
  bool ok = w.Write(static_cast<u32>(data.size()), data.data());
  // The writer may hold data back, so the parent's failure can show up in Write or only in Flush;
  // Flush stands first so that it runs either way.
  ok = w.Flush() && ok;
  EXPECT_FALSE(ok);
  EXPECT_EQ(w.GetStatus(), kStreamOsFailure);
}

TEST(RunLength, ReaderStopsAtACutBlock) {
  // A literal record that claims more bytes than its block holds must fail, not deliver
  // whatever the buffer held.
  VectorStream src;
  {
    BlockRWStream w;
    ASSERT_TRUE(w.Open(&src, kTagTest, 0, true));
    // The count byte announces 127 literals, but the block ends after two.
    const u8 rec[3] = {0x7F, 'a', 'b'};
    ASSERT_TRUE(w.Write(3, rec));
  }
  src.SetPosition(0);
  BlockRStream block;
  ASSERT_TRUE(block.Open(&src, kTagTest));
  RLERStream r(&block);
  u8 out[127];
  EXPECT_FALSE(r.Read(127, out));
  EXPECT_EQ(r.GetStatus(), kStreamEnd);
}

}  // namespace
