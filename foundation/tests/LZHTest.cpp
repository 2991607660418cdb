/*
 * Encoder and decoder are checked against each other here: LzhEncode pushes bytes through an
 * LZHWStream into a VectorStream, and LzhDecode pulls them back through an LZHRStream over a
 * memory buffer. The tests vary how the data is cut into calls, where reads start, and what
 * happens with cut, random or refused data. A writer has to be flushed before its sink holds the
 * complete stream, and attached again before it can take another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/BlockStream.h"
#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/tests/TestStreams.h"

namespace {

// The position is read before Flush because it counts the plain bytes taken in, not the coded
// bytes put out.
std::vector<u8> LzhEncode(const std::vector<u8>& in, bool byteWise) {
  VectorStream sink;
  LZHWStream w(&sink);
  if (byteWise) {
    for (u8 b : in) EXPECT_TRUE(w.Write(1, &b));
  } else {
    EXPECT_TRUE(w.Write(static_cast<u32>(in.size()), in.data()));
  }
  EXPECT_EQ(w.GetPosition(), static_cast<i32>(in.size()));
  EXPECT_TRUE(w.Flush());
  // A flush ends the stream and lets go of the sink, so the status reads as no parent although
  // Flush itself succeeded.
  EXPECT_EQ(w.GetStatus(), kStreamNoParent);
  return sink.data;
}

// The coded form carries no length, so the caller must give the count n. The vector is taken by
// value because MemRWStream needs a writable pointer.
std::vector<u8> LzhDecode(std::vector<u8> coded, size_t n) {
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  LZHRStream r(&mem);
  std::vector<u8> out(n);
  EXPECT_TRUE(r.Read(static_cast<u32>(n), out.data()));
  EXPECT_EQ(r.GetPosition(), static_cast<i32>(n));
  return out;
}

// No input gives no output, not even padding. One literal's code fits in a single 16-bit group,
// which is padded and followed by a zero group: 2 + 2 = 4 bytes.
TEST(LZH, EmptyAndOneByte) {
  EXPECT_TRUE(LzhEncode({}, false).empty());
  const auto one = LzhEncode({'Q'}, false);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[2], 0);
  EXPECT_EQ(one[3], 0);
  EXPECT_EQ(LzhDecode(one, 1), std::vector<u8>{'Q'});
}

// Sizes 59, 60 and 61 lie around the longest match of 60, and 4096 is the size of the ring.
TEST(LZH, RoundTripTable) {
  struct Case {
    const char* name;
    std::vector<u8> data;
  };
  std::vector<u8> counting(100000);
  // The values climb by 7 in 13 bytes, so the pattern repeats after 13 * 256 = 3328 bytes. That is
  // within reach of the 4096-byte ring, so long matches far back occur.
  for (size_t k = 0; k < counting.size(); ++k) counting[k] = static_cast<u8>(k * 7 / 13);
  const Case cases[] = {
      {"one", {1}},
      {"59", RandomBytes(59, 1)},
      {"60", RandomBytes(60, 2)},
      {"61", RandomBytes(61, 3)},
      {"127", RandomBytes(127, 4)},
      {"128", RandomBytes(128, 5)},
      {"4096 random", RandomBytes(4096, 6)},
      {"4096 run", std::vector<u8>(4096, 'x')},
      {"spaces", std::vector<u8>(5000, ' ')},
      {"100000 random", RandomBytes(100000, 7)},
      {"100000 counting", counting},
      {"mixed 4MB", MixedBytes(4 << 20, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bulk = LzhEncode(c.data, false);
    EXPECT_EQ(LzhDecode(bulk, c.data.size()), c.data);
  }
}

TEST(LZH, ByteWiseEqualsBulk) {
  // The 61 equal bytes are one literal and one match of exactly 60, so the input ends where a full
  // match does.
  for (const auto& data : {MixedBytes(70000, 9), RandomBytes(3000, 10), std::vector<u8>(61, 'a')}) {
    EXPECT_EQ(LzhEncode(data, true), LzhEncode(data, false));
  }
  // Uneven chunk sizes too: the encoder must resume mid-token exactly.
  const auto data = MixedBytes(50000, 11);
  VectorStream sink;
  LZHWStream w(&sink);
  size_t at = 0;
  // The step runs 1, 4, 13, 40, 24, 73, 26 and so on, staying between 1 and 97, so chunk ends fall
  // at varying places within matches.
  for (u32 step = 1; at < data.size(); step = step * 3 % 97 + 1) {
    const u32 n = static_cast<u32>(std::min<size_t>(step, data.size() - at));
    ASSERT_TRUE(w.Write(n, data.data() + at));
    at += n;
  }
  w.Flush();
  EXPECT_EQ(sink.data, LzhEncode(data, false));
}

TEST(LZH, RunsBecomeFullMatches) {
  // After the first literal a run is coded as matches of 60 against the ring, so 1000 equal
  // bytes take only a few dozen bytes.
  const auto coded = LzhEncode(std::vector<u8>(1000, 'k'), false);
  // The 999 bytes after the literal make 16 matches of 60 and one of 39, so 18 symbols stand for
  // 1000 bytes.
  EXPECT_LT(coded.size(), 40u);
  // The ring starts as spaces, so a run of spaces matches from the first byte.
  EXPECT_LT(LzhEncode(std::vector<u8>(1000, ' '), false).size(), coded.size());
}

TEST(LZH, TreeRebuildKeepsDecoding) {
  // The root frequency reaches 0x8000 after that many symbols; random data gives literals,
  // one symbol per byte, so 200000 bytes pass several rebuilds.
  const auto data = RandomBytes(200000, 12);
  // The stream holds no mark for a rebuild. Encoder and decoder must rebuild at the same symbol,
  // or the codes after it would be read with a different tree.
  EXPECT_EQ(LzhDecode(LzhEncode(data, false), data.size()), data);
}

// The decoder carries a match copy and part of its tree update from one Read to the next;
// reads of every size, across the tree rebuilds, give the bytes of a single read.
TEST(LZH, PiecewiseReadsEqualOneRead) {
  auto data = MixedBytes(150000, 16);
  const auto noise = RandomBytes(60000, 17);
  // Random bytes hardly ever match, so this tail adds close to 60000 symbols and takes the tree
  // past a rebuild however well the mixed part compresses.
  data.insert(data.end(), noise.begin(), noise.end());
  auto coded = LzhEncode(data, false);
  // 59, 60 and 61 end a read just before, at and just after a longest match; 4099 is more than the
  // ring holds.
  for (u32 piece : {1u, 2u, 3u, 7u, 59u, 60u, 61u, 500u, 4099u}) {
    MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
    LZHRStream r(&mem);
    std::vector<u8> out(data.size());
    for (u32 at = 0; at < out.size(); at += piece) {
      const u32 n = std::min<u32>(piece, static_cast<u32>(out.size()) - at);
      ASSERT_TRUE(r.Read(n, out.data() + at)) << piece << " at " << at;
    }
    EXPECT_EQ(out, data) << piece;
    EXPECT_EQ(r.GetPosition(), static_cast<i32>(data.size()));
  }
}

TEST(LZH, SeekBackEqualsFreshSkip) {
  const auto data = MixedBytes(20000, 13);
  auto coded = LzhEncode(data, false);
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  LZHRStream r(&mem);
  std::vector<u8> out(5000);
  ASSERT_TRUE(r.Read(5000, out.data()));
  // Ring and tree are at byte 5000 here and have to be brought back to what they were at byte 100.
  // Positions count decoded bytes, not coded ones.
  ASSERT_TRUE(r.SetPosition(100));
  EXPECT_EQ(r.GetPosition(), 100);
  std::vector<u8> a(300);
  ASSERT_TRUE(r.Read(300, a.data()));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), data.begin() + 100));
  // Now a forward skip, from 400 to 12345; the bytes between must still pass through the decoder
  // to keep ring and tree right.
  ASSERT_TRUE(r.SetPosition(12345));
  ASSERT_TRUE(r.Read(300, a.data()));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), data.begin() + 12345));
}

TEST(LZH, TruncatedStreamFailsInsteadOfInventingData) {
  const auto data = RandomBytes(5000, 14);
  auto coded = LzhEncode(data, false);
  coded.resize(coded.size() / 2);
  MemRWStream mem(static_cast<u32>(coded.size()), coded.data());
  LZHRStream r(&mem);
  std::vector<u8> out(data.size());
  EXPECT_FALSE(r.Read(static_cast<u32>(out.size()), out.data()));
  EXPECT_NE(r.GetStatus(), kStreamOk);
  // The position must stop short of the requested count, and the failure must last: even a read of
  // one byte fails afterwards.
  EXPECT_LT(r.GetPosition(), 5000);
  EXPECT_FALSE(r.Read(1, out.data()));
}

TEST(LZH, GarbageInputNeverOverruns) {
  for (u32 seed = 20; seed < 30; ++seed) {
    auto junk = RandomBytes(2000, seed);
    MemRWStream mem(static_cast<u32>(junk.size()), junk.data());
    LZHRStream r(&mem);
    // The buffer is larger than the junk can fill. By the format a match takes at least 10 bits, 1
    // for its symbol and 9 for its position, so 16000 bits yield at most 96000 bytes. The read
    // must therefore run out of input.
    std::vector<u8> out(1 << 20);
    r.Read(static_cast<u32>(out.size()), out.data());
    EXPECT_NE(r.GetStatus(), kStreamOk);
  }
}

TEST(LZH, FullParentIsReported) {
  VectorStream sink(true, 100);
  LZHWStream w(&sink);
  const auto data = RandomBytes(5000, 15);
  // Random bytes do not shrink, so the sink fills up during Write. The failure has to show there
  // and still be reported by Flush.
  EXPECT_FALSE(w.Write(static_cast<u32>(data.size()), data.data()));
  EXPECT_FALSE(w.ParentWritesOk());
  EXPECT_NE(w.GetStatus(), kStreamOk);
  EXPECT_FALSE(w.Flush());
}

TEST(LZH, DirectionsAndCapabilities) {
  VectorStream sink;
  LZHWStream w(&sink);
  u8 b = 0;
  // Seeking a writer to where it already stands is allowed; another position is refused with a bad
  // argument.
  EXPECT_TRUE(w.SetPosition(0));
  EXPECT_FALSE(w.SetPosition(3));
  EXPECT_EQ(w.GetStatus(), kStreamBadArgument);
  EXPECT_EQ(w.HasCapability(kStreamCapKind), kStreamKindLZHW);
  LZHRStream r;
  EXPECT_EQ(r.GetStatus(), kStreamNoParent);
  EXPECT_FALSE(r.Read(1, &b));
  EXPECT_EQ(r.HasCapability(kStreamCapKind), kStreamKindLZHR);
  EXPECT_EQ(r.HasCapability(kStreamCapSeek), 1u);
  EXPECT_EQ(r.HasCapability(5), 0u);
  // Attaching ends the no-parent state, so the refused write below is reported as a bad argument
  // and not as a missing parent.
  r.Attach(&sink);
  EXPECT_FALSE(r.Write(1, &b));
  EXPECT_EQ(r.GetStatus(), kStreamBadArgument);
}

TEST(LZH, ReattachStartsAnIndependentStream) {
  const auto a = MixedBytes(9000, 16);
  VectorStream first;
  LZHWStream w(&first);
  w.Write(static_cast<u32>(a.size()), a.data());
  w.Flush();
  VectorStream second;
  // Attach must reset ring, tree and pending bits. Codes depend on the symbols before them, so a
  // leftover from the first stream would change the second one's bytes.
  w.Attach(&second);
  w.Write(static_cast<u32>(a.size()), a.data());
  w.Flush();
  EXPECT_EQ(first.data, second.data);
}

}  // namespace
