/*
 * Checks the bitmap array by building small arrays in memory, saving them to bytes and loading
 * them back, and by feeding the loader streams assembled chunk by chunk. MakeKeyed supplies a
 * three-entry array whose pixel values and record bytes are computed from the entry number; the
 * tests repeat those results as plain numbers, so the formulas and the expectations must change
 * together. A damaged bitmap inside an array costs one entry, while a damaged head, key table or
 * record block makes the whole load return null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXBitmapArray.h"
#include "graphics/tests/GfxTestUtil.h"

using gfxtest::Bytes;
using gfxtest::ReadStream;
using gfxtest::WriteToBytes;

namespace {

// The fill covers imageSize, so row padding holds the value too. The caller receives a raw
// pointer: BitmapChunk deletes its own, while MakeKeyed passes it on to the array.
GFXBitmap* Solid(i32 w, i32 h, u8 value) {
  GFXBitmap* b = GFXBitmap::Create(w, h, 8);
  std::memset(b->bits, value, b->imageSize);
  return b;
}

// Keys {3, 7, 20}, an 8-byte record per entry, and a gap at the middle entry when asked.
std::unique_ptr<GFXBitmapArray> MakeKeyed(bool gap) {
  auto a = std::make_unique<GFXBitmapArray>();
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(a->Allocate(3, 8, true));
  const i32 keys[3] = {3, 7, 20};
  for (i32 i = 0; i < 3; ++i) {
    a->keys[i] = keys[i];
    if (!(gap && i == 1)) a->SetBitmap(i, Solid(2 + i, 3, static_cast<u8>(10 + i)));
    // No record byte is zero: entry 1 runs from 17 to 24. That lets the expansion test tell a
    // copied record from the zeroed ones at unused keys.
    for (u32 k = 0; k < 8; ++k) a->userData[i * 8 + k] = static_cast<u8>(i * 16 + k + 1);
  }
  return a;
}

std::vector<u8> Save(const GFXBitmapArray& a) {
  bool ok = false;
  auto bytes = WriteToBytes([&](StreamIO& s) { return GFXBitmapArray::SaveStream(&a, s, 0); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

std::unique_ptr<GFXBitmapArray> Load(const std::vector<u8>& bytes, u32 flags = 0) {
  ReadStream rs(bytes);
  return std::unique_ptr<GFXBitmapArray>(GFXBitmapArray::LoadStream(rs.stream, flags));
}

Bytes BitmapChunk(i32 w, i32 h, u8 value) {
  std::unique_ptr<GFXBitmap, void (*)(GFXBitmap*)> b(
      Solid(w, h, value), [](GFXBitmap* p) { GFXBitmap::Delete(p, true); });
  Bytes out;
  out.Append(WriteToBytes([&](StreamIO& s) { return GFXBitmap::SaveStream(b.get(), s, 0); }));
  return out;
}

}  // namespace

TEST(BitmapArray, LookupByPositionAndByKey) {
  GFXBitmapArray plain;
  ASSERT_TRUE(plain.Allocate(2, 0, false));
  plain.SetBitmap(1, Solid(1, 1, 5));
  // Entry 1 is set, entry 0 is a gap inside the range, and 2 and -1 lie outside it; the last three
  // answer null.
  EXPECT_EQ(plain.GetBitmap(1), plain.bitmaps[1]);
  EXPECT_EQ(plain.GetBitmap(0), nullptr);
  EXPECT_EQ(plain.GetBitmap(2), nullptr);
  EXPECT_EQ(plain.GetBitmap(-1), nullptr);
  EXPECT_EQ(plain.GetUserData(1), nullptr);

  auto keyed = MakeKeyed(false);
  EXPECT_EQ(keyed->GetBitmap(7), keyed->bitmaps[1]);
  EXPECT_EQ(keyed->GetBitmap(8), nullptr);
  EXPECT_EQ(keyed->FindIndex(20), 2);
  EXPECT_EQ(keyed->FindIndex(2), -1);
  // Key 20 sits at position 2, so its 8-byte record starts at byte 16.
  EXPECT_EQ(keyed->GetUserData(20), keyed->userData + 16);
  EXPECT_EQ(keyed->GetUserData(4), nullptr);
}

TEST(BitmapArray, RoundTripWithKeysRecordsAndAGap) {
  auto a = MakeKeyed(true);
  const auto bytes = Save(*a);
  // The stored size leaves out the container's own 8 bytes of tag and size.
  EXPECT_EQ(bytes.size(), a->GetStoredSize(0) + 8u);
  auto b = Load(bytes);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->count, 3);
  ASSERT_TRUE(b->keys);
  EXPECT_EQ(b->keys[2], 20);
  EXPECT_EQ(b->recordSize, 8u);
  EXPECT_EQ(0, std::memcmp(b->userData, a->userData, 24));
  ASSERT_TRUE(b->GetBitmap(3));
  EXPECT_EQ(b->GetBitmap(7), nullptr);  // the gap stays a gap
  ASSERT_TRUE(b->GetBitmap(20));
  EXPECT_EQ(b->GetBitmap(20)->width, 4);
  EXPECT_EQ(b->GetBitmap(20)->bits[0], 12);
  EXPECT_EQ(Save(*b), bytes);
}

TEST(BitmapArray, ExpandToDirectLookup) {
  auto bytes = Save(*MakeKeyed(false));
  auto a = Load(bytes, kBitmapArrayExpand);
  ASSERT_TRUE(a);
  // Expansion turns each key into a position, so the count becomes the largest key plus one: 20 +
  // 1 = 21.
  EXPECT_EQ(a->count, 21);
  EXPECT_EQ(a->keys, nullptr);
  for (i32 k = 0; k < 21; ++k) {
    const bool present = k == 3 || k == 7 || k == 20;
    EXPECT_EQ(a->GetBitmap(k) != nullptr, present) << k;
    const u8* record = a->GetUserData(k);
    ASSERT_TRUE(record);
    if (!present) {
      for (u32 i = 0; i < 8; ++i) EXPECT_EQ(record[i], 0) << k;
    }
  }
  EXPECT_EQ(a->GetUserData(7)[0], 17);
  EXPECT_EQ(a->GetBitmap(7)->bits[0], 11);
}

TEST(BitmapArray, BadBitmapLeavesAGapAndExtraBitmapsAreDropped) {
  Bytes body;
  body.Chunk("head", Bytes().U32(3).U32(2));
  body.Append(BitmapChunk(2, 2, 1).data);
  Bytes broken;
  broken.Chunk("head", Bytes().U32(1).U32(4).U32(4).U32(24).U32(0));  // depth 24
  body.Chunk("PBMP", broken);
  body.Append(BitmapChunk(3, 3, 9).data);  // past the count: dropped
  Bytes file;
  file.Chunk("PBMA", body);
  auto a = Load(file.data);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->count, 2);
  ASSERT_TRUE(a->GetBitmap(0));
  // The refused bitmap uses up position 1; the third one does not slide into its place.
  EXPECT_EQ(a->GetBitmap(1), nullptr);
}

TEST(BitmapArray, MalformedArraysAreRefused) {
  auto pbma = [](u32 count, const Bytes& after) {
    Bytes body;
    body.Chunk("head", Bytes().U32(5).U32(count)).Append(after.data);
    Bytes file;
    return file.Chunk("PBMA", body);
  };
  auto keys = [](std::vector<i32> k) {
    Bytes b;
    for (i32 v : k) b.U32(static_cast<u32>(v));
    Bytes c;
    return c.Chunk("rmap", b);
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Ten record bytes cannot be shared among three entries, and the cut-short key table announces
  // 16 bytes for four keys but holds 4.
  std::vector<Case> cases = {
      {"user size not a multiple of the count",
       pbma(3, Bytes().Chunk("user", Bytes().Fill(10, 0)))},
      {"user records without bitmaps", pbma(0, Bytes().Chunk("user", Bytes().Fill(4, 0)))},
      {"user records too large", pbma(1, Bytes().Chunk("user", Bytes().Fill(5000, 0)))},
      {"key table shorter than the count", pbma(3, keys({1, 2}))},
      {"key table longer than the count", pbma(1, keys({1, 2}))},
      {"unsorted keys", pbma(3, keys({1, 9, 4}))},
      {"repeated keys", pbma(3, keys({1, 4, 4}))},
      {"negative key", pbma(2, keys({-5, 4}))},
      {"key past 65535", pbma(2, keys({4, 70000}))},
      {"count past the limit", pbma(0x7FFFFFFF, Bytes())},
      {"count that is negative", pbma(0xFFFFFFFF, Bytes())},
      {"short head", Bytes().Chunk("PBMA", Bytes().Chunk("head", Bytes().U32(1)))},
      {"records before head", Bytes().Chunk("PBMA", Bytes().Chunk("user", Bytes().Fill(4, 0)))},
      {"no head", Bytes().Chunk("PBMA", Bytes())},
      {"unknown first chunk", Bytes().Chunk("WHAT", Bytes())},
      {"key table cut short by the file",
       Bytes().Chunk("head", Bytes().U32(1).U32(4)).Tag("rmap").U32(16).U32(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With expansion on, the largest key decides the table's length, so a bad key has to be
    // refused before it serves as a size.
    EXPECT_FALSE(Load(c.file.data, kBitmapArrayExpand));
  }
}
