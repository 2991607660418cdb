/*
 * Checks a static cache that hands out one shared, reference-counted entry per texture name and
 * keeps the image in a size that depends on the texture mode. Tests fill it from files in the work
 * folder or from bitmaps passed to Acquire, then look at it through Find, GetBitmap, GetScale and
 * the block counters. The cache outlives a single test, so the fixture expects it to be empty
 * before and after each one. A test that calls release() on the returned reference holds a raw
 * entry and must hand it to Release itself.
 */
#include "engine3d/MaterialTextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine3d/ResourceFinder.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "graphics/GFXBitmap.h"

using e3dtest::MakePatternBitmap;

namespace {

class TextureCacheTest : public e3dtest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ResourceFinder::SetSearchPath(".");
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    ASSERT_EQ(MaterialTextureCache::GetEntryCount(), 0u);
  }
  // The mode is set back here as well because a failed assertion can end a test while Glide mode
  // is still on. The count is checked with EXPECT, so the base class still gets its TearDown.
  void TearDown() override {
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 0u) << "a test left textures in the cache";
    DataFolderTest::TearDown();
  }

  // The bitmap is turned into file bytes at once and stays the caller's, which is why callers
  // delete it right after this call.
  void WriteBitmap(const std::string& name, const GFXBitmap* bitmap, u32 flags) {
    WriteHost(WorkFile(name), e3dtest::BitmapFileBytes(bitmap, flags));
  }

  // Works for 0 to 99, since it writes one tens digit and one units digit: Name(7) is "t07.bmp"
  // and Name(40) is "t40.bmp".
  static std::string Name(int i) {
    // Seven characters and the NUL: forty of them fill a block's string area.
    return std::string("t") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10) +
           ".bmp";
  }
};

}  // namespace

TEST_F(TextureCacheTest, NamesDifferingInCaseShareOneEntry) {
  GFXBitmap* image = MakePatternBitmap(16, 8);
  WriteBitmap("Brick.bmp", image, kBitmapSaveWindows);
  GFXBitmap::Delete(image, true);

  // Each owner holds one reference and gives it back when it goes.
  MaterialTextureRef a = MaterialTextureCache::Acquire("Brick.bmp", nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->refCount, 1);
  std::filesystem::remove(WorkFile("Brick.bmp"));  // the second acquire never reads the file
  MaterialTextureRef b = MaterialTextureCache::Acquire("BRICK.BMP", nullptr);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->refCount, 2);
  // Find takes no reference: after these lookups the count still drops from 2 to 1 when b goes.
  ASSERT_NE(MaterialTextureCache::Find("brick.BMP"), nullptr);
  EXPECT_EQ(MaterialTextureCache::Find("brick.bmp")->entry, a.get());
  EXPECT_EQ(MaterialTextureCache::GetEntryCount(), 1u);
  b.reset();
  EXPECT_EQ(a->refCount, 1);
  EXPECT_NE(MaterialTextureCache::Find("brick.bmp"), nullptr);
  a.reset();
  EXPECT_EQ(MaterialTextureCache::Find("brick.bmp"), nullptr);
  MaterialTextureCache::Release(nullptr);
  // With the entry dropped by the last reset, the name has to be loaded again, and the file was
  // removed above. A null result therefore also shows that no old entry survived.
  EXPECT_EQ(MaterialTextureCache::Acquire("Brick.bmp", nullptr), nullptr);  // gone from disk
}

// Software mode expects 256 by 256 for every size. Glide mode expects each side rounded up to a
// power of two, with the shorter side raised until the ratio is at most 8 to 1: 16x200 becomes
// 32x256, because 256 / 8 = 32. The scale is the used part of the prepared bitmap, here 16 / 32 =
// 0.5 and 200 / 256.
TEST_F(TextureCacheTest, PreparedSizesAndScalesInBothModes) {
  struct Case {
    i32 w, h;
    u32 mode;
    i32 pw, ph;
    f32 su, sv;
  } cases[] = {
      {64, 32, kTextureModeGlide, 64, 32, 1.0f, 1.0f},
      {64, 32, kTextureModeSoftware, 256, 256, 0.25f, 0.125f},
      {256, 16, kTextureModeGlide, 256, 32, 1.0f, 0.5f},  // aspect held at 8 to 1
      {16, 200, kTextureModeGlide, 32, 256, 0.5f, 200.0f / 256.0f},
      {40, 24, kTextureModeGlide, 64, 32, 40.0f / 64.0f, 0.75f},
      {1, 1, kTextureModeGlide, 1, 1, 1.0f, 1.0f},
      {256, 256, kTextureModeSoftware, 256, 256, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mode " +
                 std::to_string(c.mode));
    MaterialTextureCache::SetTextureMode(c.mode);
    MaterialTextureEntry* e =
        MaterialTextureCache::Acquire("case.bmp", MakePatternBitmap(c.w, c.h)).release();
    ASSERT_NE(e, nullptr);
    GFXBitmap* b = MaterialTextureCache::GetBitmap(e);
    EXPECT_EQ(b->GetWidth(), c.pw);
    EXPECT_EQ(b->GetHeight(), c.ph);
    EXPECT_EQ(b->GetBitDepth(), 8);
    const Point2F s = MaterialTextureCache::GetScale(e);
    EXPECT_FLOAT_EQ(s.x, c.su);
    EXPECT_FLOAT_EQ(s.y, c.sv);
    // imageSize keeps the size of the source image, whatever size the prepared bitmap has.
    EXPECT_EQ(e->imageSize, Point2I(c.w, c.h));
    // All cases use the name "case.bmp", so the entry must go before the next size is acquired
    // under it.
    MaterialTextureCache::Release(e);
  }
}

TEST_F(TextureCacheTest, TheImageIsPaddedIntoTheTopLeftCornerAndKeepsItsTransparency) {
  GFXBitmap* image = MakePatternBitmap(5, 3);
  image->flags |= kBitmapTransparent;
  MaterialTextureEntry* e = MaterialTextureCache::Acquire("pad.bmp", image).release();
  ASSERT_NE(e, nullptr);
  const GFXBitmap* b = MaterialTextureCache::GetBitmap(e);
  ASSERT_EQ(b->GetWidth(), 256);
  EXPECT_TRUE(b->flags & kBitmapTransparent);
  // The loop runs one row and two columns past the 5 by 3 image, so it covers the border between
  // pixels and padding. Pixel (4, 2) must be 4 + 3 * 2 = 10, while (5, 0) and (0, 3) must be 0.
  for (i32 y = 0; y < 4; ++y) {
    for (i32 x = 0; x < 7; ++x) {
      const u8 want = (x < 5 && y < 3) ? static_cast<u8>(x + 3 * y) : 0;
      EXPECT_EQ(*b->GetAddress(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(*b->GetAddress(255, 255), 0);
  MaterialTextureCache::Release(e);
}

TEST_F(TextureCacheTest, AModeChangeRePreparesOnTheNextUseWithoutTheFile) {
  GFXBitmap* image = MakePatternBitmap(64, 32);
  WriteBitmap("sky.pbm", image, 0);
  GFXBitmap::Delete(image, true);
  MaterialTextureEntry* e = MaterialTextureCache::Acquire("sky.pbm", nullptr).release();
  ASSERT_NE(e, nullptr);
  // Without the file, both later preparations have to work from what the entry itself holds.
  std::filesystem::remove(WorkFile("sky.pbm"));
  EXPECT_EQ(e->mode, kTextureModeSoftware);
  // The field is read directly here and below because GetBitmap and GetScale count as a use and
  // would prepare the entry again, hiding the delay under test.
  EXPECT_EQ(e->bitmap->GetWidth(), 256);

  // The Glide surface switches the mode from the graphics layer.
  SetMaterialTextureMode(kMaterialTextureGlide);
  EXPECT_EQ(MaterialTextureCache::GetTextureMode(), kTextureModeGlide);
  EXPECT_EQ(e->bitmap->GetWidth(), 256);  // nothing happens until the entry is used
  // This call does the new preparation. 64x32 already fits Glide mode, so the scale is 1 both ways
  // and the bitmap shrinks from 256 to 64 wide.
  EXPECT_EQ(MaterialTextureCache::GetScale(e), Point2F(1.0f, 1.0f));
  EXPECT_EQ(e->bitmap->GetWidth(), 64);
  EXPECT_EQ(e->bitmap->GetHeight(), 32);
  EXPECT_EQ(*e->bitmap->GetAddress(63, 31), static_cast<u8>((63 + 93) & 255));

  MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
  const GFXBitmap* back = MaterialTextureCache::GetBitmap(e);
  EXPECT_EQ(back->GetWidth(), 256);
  EXPECT_EQ(*back->GetAddress(63, 31), static_cast<u8>((63 + 93) & 255));
  // Column 64 is the first one past the image, so it must be padding again after the return to 256
  // by 256.
  EXPECT_EQ(*back->GetAddress(64, 31), 0);
  MaterialTextureCache::SetTextureMode(7);  // not a mode: ignored
  EXPECT_EQ(MaterialTextureCache::GetTextureMode(), kTextureModeSoftware);
  MaterialTextureCache::Release(e);
}

// An image wider than 256 or deeper than 8 bits is refused whether it is passed in or read from a
// file. Every refusal must also leave no entry behind, which TearDown checks through the entry
// count.
TEST_F(TextureCacheTest, RefusedTextures) {
  GFXBitmap* wide = MakePatternBitmap(257, 10);
  EXPECT_EQ(MaterialTextureCache::Acquire("wide.bmp", wide), nullptr);
  GFXBitmap::Delete(wide, true);  // a refused bitmap stays the caller's

  GFXBitmap* deep = GFXBitmap::Create(8, 8, 16);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(MaterialTextureCache::Acquire("deep.bmp", deep), nullptr);
  GFXBitmap::Delete(deep, true);

  GFXBitmap* deepFile = GFXBitmap::Create(8, 8, 16);
  ASSERT_NE(deepFile, nullptr);
  WriteHost(WorkFile("truecolour.bmp"), e3dtest::BitmapFileBytes(deepFile, 0));
  GFXBitmap::Delete(deepFile, true);
  EXPECT_EQ(MaterialTextureCache::Acquire("truecolour.bmp", nullptr), nullptr);

  GFXBitmap* tooBig = MakePatternBitmap(300, 20);
  WriteBitmap("big.bmp", tooBig, kBitmapSaveWindows);
  GFXBitmap::Delete(tooBig, true);
  EXPECT_EQ(MaterialTextureCache::Acquire("big.bmp", nullptr), nullptr);

  WriteHost(WorkFile("junk.bmp"), "not an image at all");
  EXPECT_EQ(MaterialTextureCache::Acquire("junk.bmp", nullptr), nullptr);
  EXPECT_EQ(MaterialTextureCache::Acquire("missing.bmp", nullptr), nullptr);
  EXPECT_EQ(MaterialTextureCache::Acquire("", nullptr), nullptr);

  // A name that can never fit a block of the table.
  const std::string longName(320, 'n');
  // 320 characters and the NUL need 321 bytes, one more than the 320 a block holds (forty names of
  // 8 bytes). The refused bitmap must again be deleted here.
  GFXBitmap* small = MakePatternBitmap(4, 4);
  EXPECT_EQ(MaterialTextureCache::Acquire(longName.c_str(), small), nullptr);
  GFXBitmap::Delete(small, true);
  // 319 characters and the NUL take exactly 320 bytes, the longest name that fits.
  const std::string longest(319, 'm');
  MaterialTextureEntry* fits =
      MaterialTextureCache::Acquire(longest.c_str(), MakePatternBitmap(4, 4)).release();
  EXPECT_NE(fits, nullptr);
  MaterialTextureCache::Release(fits);
}

TEST_F(TextureCacheTest, TheFortyFirstNameOpensASecondBlock) {
  std::vector<MaterialTextureEntry*> entries;
  for (int i = 0; i < 41; ++i) {
    entries.push_back(
        MaterialTextureCache::Acquire(Name(i).c_str(), MakePatternBitmap(2, 2)).release());
    ASSERT_NE(entries.back(), nullptr);
  }
  EXPECT_EQ(MaterialTextureCache::GetBlockNameCount(0), 40u);
  EXPECT_EQ(MaterialTextureCache::GetBlockNameCount(1), 1u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesFree(0), 0u);
  for (int i = 0; i < 41; ++i) {
    const MaterialTexturePair* pair = MaterialTextureCache::Find(Name(i).c_str());
    ASSERT_NE(pair, nullptr) << i;
    EXPECT_EQ(pair->entry, entries[i]);
  }
  // Releases 40, 37, 34 and so on down to 1, which empties the second block's single name and
  // leaves gaps in the first. A null in the vector marks a released entry for the loop below, and
  // the last loop may pass it to Release, which accepts null.
  for (int i = 40; i >= 0; i -= 3) {
    MaterialTextureCache::Release(entries[i]);
    entries[i] = nullptr;
  }
  for (int i = 0; i < 41; ++i) {
    EXPECT_EQ(MaterialTextureCache::Find(Name(i).c_str()) != nullptr, entries[i] != nullptr) << i;
  }
  for (MaterialTextureEntry* e : entries) MaterialTextureCache::Release(e);
}

TEST_F(TextureCacheTest, FreedNameBytesAreReclaimedByCompactingTheBlock) {
  std::vector<MaterialTextureEntry*> entries;
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back(std::string(38, static_cast<char>('a' + i)) + "x");  // 40 bytes with the NUL
    entries.push_back(
        MaterialTextureCache::Acquire(names.back().c_str(), MakePatternBitmap(2, 2)).release());
  }
  const u32 blocks = MaterialTextureCache::GetBlockCount();
  ASSERT_EQ(MaterialTextureCache::GetBlockNameCount(0), 8u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesUsed(0), 320u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesFree(0), 0u);
  // The two freed names are not neighbours, so the block has two separate holes of 40 bytes. Free
  // bytes rise to 80 at once, but used bytes stay at 320 until the block is compacted.
  MaterialTextureCache::Release(entries[2]);
  MaterialTextureCache::Release(entries[5]);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesFree(0), 80u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesUsed(0), 320u);

  // 61 bytes with the NUL: too long for either hole of 40, but within the 80 free in total. It
  // fits without a new block only if the remaining names are moved together first, giving 6 * 40 +
  // 61 = 301 used and 320 - 301 = 19 free.
  const std::string longName(60, 'z');
  MaterialTextureEntry* added =
      MaterialTextureCache::Acquire(longName.c_str(), MakePatternBitmap(2, 2)).release();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(MaterialTextureCache::GetBlockCount(), blocks);
  EXPECT_EQ(MaterialTextureCache::GetBlockNameCount(0), 7u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesUsed(0), 6u * 40u + 61u);
  EXPECT_EQ(MaterialTextureCache::GetBlockBytesFree(0), 19u);
  for (int i : {0, 1, 3, 4, 6, 7}) {
    const MaterialTexturePair* pair = MaterialTextureCache::Find(names[i].c_str());
    ASSERT_NE(pair, nullptr) << i;
    EXPECT_EQ(pair->entry, entries[i]);
    // Compacting moves the name bytes, so the text behind each surviving pair is compared and not
    // just its entry.
    EXPECT_STREQ(pair->name, names[i].c_str());
  }
  EXPECT_EQ(MaterialTextureCache::Find(longName.c_str())->entry, added);
  for (int i : {0, 1, 3, 4, 6, 7}) MaterialTextureCache::Release(entries[i]);
  MaterialTextureCache::Release(added);
}

TEST_F(TextureCacheTest, TexturesComeThroughTheFinder) {
  GFXBitmap* image = MakePatternBitmap(8, 8);
  const std::vector<u8> file = e3dtest::BitmapFileBytes(image, kBitmapSaveWindows);
  GFXBitmap::Delete(image, true);
  ASSERT_TRUE(e3dtest::WriteVolume(WorkFile("tex.vol"), {{"Grass.bmp", file, kVolumeLZH}}));
  VolumeRStream volume;
  ASSERT_TRUE(volume.Open(WorkFile("tex.vol").c_str()));
  ResourceFinder::PushProvider(&volume);
  MaterialTextureEntry* e = MaterialTextureCache::Acquire("grass.BMP", nullptr).release();
  // Popped before the assertion, because a failure returns from the test and destroys the local
  // volume that the finder would still point to.
  ResourceFinder::PopProvider();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->imageSize, Point2I(8, 8));
  // The pattern value at (7, 7) is 7 + 3 * 7 = 28, so the pixels came through the compressed
  // volume unchanged.
  EXPECT_EQ(*MaterialTextureCache::GetBitmap(e)->GetAddress(7, 7), 28);
  EXPECT_EQ(ResourceFinder::GetOpenProvider(), nullptr);
  MaterialTextureCache::Release(e);
}
