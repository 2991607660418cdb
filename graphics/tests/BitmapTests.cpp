/*
 * Checks bitmap creation, shared views, deletion and the two forms a bitmap is saved in: the
 * chunked PBMP form and the Windows BMP form. The usual path is to build a patterned bitmap, save
 * it to a byte vector, inspect or patch bytes at fixed offsets, then load the result and compare
 * pixels. Those offsets follow from the chunk layout, an 8-byte tag and size before each body, so
 * a longer head would move them. Hand-assembled streams cover run-length rows, unusual headers and
 * damaged files; the damaged ones must load as null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXChunk.h"
#include "graphics/GFXPalette.h"
#include "graphics/tests/GfxTestUtil.h"

using gfxtest::Bytes;
using gfxtest::ReadStream;
using gfxtest::WriteToBytes;

namespace {

struct BitmapDeleter {
  void operator()(GFXBitmap* b) const { GFXBitmap::Delete(b, true); }
};
using BitmapPtr = std::unique_ptr<GFXBitmap, BitmapDeleter>;

BitmapPtr MakePattern(i32 w, i32 h, i32 depth = 8) {
  BitmapPtr b(GFXBitmap::Create(w, h, depth));
  for (i32 y = 0; y < h; ++y) {
    // The loop runs over the stride, not the width, so padding is filled as well and comparing
    // whole buffers is meaningful. Byte 0 is 1 and the first byte of row 7 is 7 x 17 + 1 = 120;
    // larger sums wrap at 256.
    for (i32 x = 0; x < b->stride; ++x)
      b->bits[y * b->stride + x] = static_cast<u8>(x * 3 + y * 17 + 1);
  }
  return b;
}

// The count includes the image itself as level 0, so a count of 4 allocates levels 1 to 3. The
// level named by skip gets no memory; the default of 0 skips nothing because the loop starts at 1.
void AddLevels(GFXBitmap& b, u32 count, u32 skip = 0) {
  b.levelCount = count;
  for (u32 i = 1; i < count; ++i) {
    if (i == skip) continue;
    const u32 n = b.GetLevelSize(i);
    b.levels[i] = new u8[n ? n : 1];
    for (u32 k = 0; k < n; ++k) b.levels[i][k] = static_cast<u8>(i * 40 + k);
  }
}

std::vector<u8> Save(const GFXBitmap& b, u32 flags) {
  bool ok = false;
  auto bytes = WriteToBytes([&](StreamIO& s) { return GFXBitmap::SaveStream(&b, s, flags); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

// A non-zero stop is the lowest level to read; 0 reads down to the image itself.
BitmapPtr Load(const std::vector<u8>& bytes, u32 flags = 0, u32 stop = 0) {
  ReadStream rs(bytes);
  return BitmapPtr(GFXBitmap::LoadStream(rs.stream, flags, stop));
}

u32 Word(const std::vector<u8>& b, size_t at) {
  // Bytes are joined lowest first. The top one is widened to u32 before its shift, since shifting
  // a byte of 128 or more by 24 would not fit an int. Nothing checks the range: four bytes must
  // exist from the given offset on.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24;
}

// The tags of the chunks after the "PBMP" and "head" headers, walking by sizes.
std::vector<std::string> ChunkTags(const std::vector<u8>& bytes) {
  std::vector<std::string> tags;
  // Starting at 8 steps over the container's tag and size, so the first tag listed is "head".
  size_t at = 8;
  while (at + 8 <= bytes.size()) {
    tags.emplace_back(reinterpret_cast<const char*>(&bytes[at]), 4);
    // Bodies are not padded: a 20-byte head at 8 leads to the next chunk at 8 + 8 + 20 = 36.
    at += 8 + Word(bytes, at + 4);
  }
  return tags;
}

}  // namespace

TEST(Bitmap, CreateAndStrides) {
  BitmapPtr a(GFXBitmap::Create(3, 2, 8));
  ASSERT_TRUE(a);
  // Rows are rounded up to four bytes: three one-byte pixels take 4, and three two-byte pixels, 6
  // bytes, take 8.
  EXPECT_EQ(a->stride, 4);
  EXPECT_EQ(a->imageSize, 8u);
  EXPECT_EQ(a->levelCount, 1u);
  EXPECT_EQ(a->levels[0], a->bits);
  EXPECT_TRUE(a->flags & kBitmapOwnsPixels);
  BitmapPtr b(GFXBitmap::Create(3, 2, 16));
  EXPECT_EQ(b->stride, 8);
  EXPECT_EQ(b->GetAddress(2, 1), b->bits + 8 + 4);
  EXPECT_FALSE(GFXBitmap::Create(0, 5, 8));
  EXPECT_FALSE(GFXBitmap::Create(5, 5, 24));
  EXPECT_FALSE(GFXBitmap::Create(5, 100000, 8));
}

TEST(Bitmap, SubBitmapSharesThePixels) {
  BitmapPtr b = MakePattern(20, 10);
  // The right and bottom edges are inclusive: columns 4 to 9 and rows 2 to 7 give 6 x 6 pixels.
  BitmapPtr sub(GFXBitmap::CreateSubBitmap(b.get(), RectI(4, 2, 9, 7)));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->width, 6);
  EXPECT_EQ(sub->height, 6);
  // The view keeps the source's stride because its rows lie that far apart in the shared memory.
  EXPECT_EQ(sub->stride, b->stride);
  EXPECT_EQ(sub->bits, b->GetAddress(4, 2));
  EXPECT_FALSE(sub->flags & kBitmapOwnsPixels);
  sub->FreeDetailLevels(1);  // drops the view, leaves the source's pixels alone
  EXPECT_EQ(sub->bits, nullptr);
  EXPECT_EQ(b->bits[0], 1);
  EXPECT_FALSE(GFXBitmap::CreateSubBitmap(b.get(), RectI(4, 2, 20, 7)));
  EXPECT_FALSE(GFXBitmap::CreateSubBitmap(b.get(), RectI(-1, 0, 3, 3)));
}

TEST(Bitmap, OwnerLinkIsClearedWhenTheBitmapGoes) {
  GFXBitmap* holder = GFXBitmap::Create(4, 4, 8);
  // The link points at the local variable itself, which is why a raw pointer is used here:
  // deletion has to write null through it.
  holder->ownerLink = &holder;
  GFXBitmap::Delete(holder, true);
  EXPECT_EQ(holder, nullptr);
}

TEST(Bitmap, PbmpRoundTripWithPaletteAndLevels) {
  BitmapPtr b = MakePattern(16, 8);
  AddLevels(*b, 4);
  b->flags |= kBitmapTransparent | 0x300;
  b->palette = new GFXPalette;
  for (u32 i = 0; i < 256; ++i)
    b->palette->entries[i] = {static_cast<u8>(i), 9, static_cast<u8>(255 - i), 4};

  const auto bytes = Save(*b, kBitmapSavePalette);
  // The container's size field at byte 4 excludes its own tag and size, so the file is 8 bytes
  // longer than the stored size.
  EXPECT_EQ(bytes.size(), GFXBitmap::GetStoredSize(b.get(), kBitmapSavePalette) + 8u);
  EXPECT_EQ(Word(bytes, 4), GFXBitmap::GetStoredSize(b.get(), kBitmapSavePalette));
  // The head's body starts at byte 16, and the low 24 bits of its first word count the chunks that
  // follow: 1 + 1 + 3 + 1 = 6.
  EXPECT_EQ(Word(bytes, 16) & 0xFFFFFF, 6u);  // head count: PPAL, DETL, three MIPL, data
  const std::vector<std::string> tags = {"head", "PPAL", "DETL", "MIPL", "MIPL", "MIPL", "data"};
  EXPECT_EQ(ChunkTags(bytes), tags);

  BitmapPtr c = Load(bytes, kBitmapLoadPalette);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 16);
  EXPECT_EQ(c->height, 8);
  EXPECT_EQ(c->levelCount, 4u);
  // Pixel ownership is left out of the comparison because it describes the memory, not the
  // picture; the other flag bits must survive the trip.
  EXPECT_EQ(c->flags & ~kBitmapOwnsPixels, b->flags & ~kBitmapOwnsPixels);
  EXPECT_EQ(0, std::memcmp(c->bits, b->bits, b->imageSize));
  for (u32 i = 1; i < 4; ++i) {
    ASSERT_TRUE(c->levels[i]);
    EXPECT_EQ(0, std::memcmp(c->levels[i], b->levels[i], b->GetLevelSize(i)));
  }
  ASSERT_TRUE(c->palette);
  EXPECT_EQ(0, std::memcmp(c->palette->entries, b->palette->entries, 1024));
  EXPECT_EQ(Save(*c, kBitmapSavePalette), bytes);

  // Without the load flag the palette is skipped.
  BitmapPtr d = Load(bytes, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->palette, nullptr);

  // The stop level: levels 3 and 2 are read, level 1 and the image are not.
  BitmapPtr e = Load(bytes, 0, 2);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->levels[3]);
  EXPECT_TRUE(e->levels[2]);
  EXPECT_EQ(e->levels[1], nullptr);
  EXPECT_EQ(e->bits, nullptr);
  EXPECT_EQ(0, std::memcmp(e->levels[2], b->levels[2], b->GetLevelSize(2)));
}

// A missing detail level is counted though its chunk is left out; the reader must not take
// the next bitmap's chunks for the missing one, whichever count the file carries.
TEST(Bitmap, MissingLevelIsCountedAndNeighboursSurvive) {
  BitmapPtr b = MakePattern(16, 16);
  AddLevels(*b, 4, 2);
  BitmapPtr next = MakePattern(5, 3);
  next->bits[0] = 99;

  auto first = Save(*b, 0);
  EXPECT_EQ(Word(first, 16) & 0xFFFFFF, 5u);  // DETL, MIPL 3, 2 (absent), 1, data
  const std::vector<std::string> tags = {"head", "DETL", "MIPL", "MIPL", "data"};
  EXPECT_EQ(ChunkTags(first), tags);
  // Byte 44 is the body of DETL: head ends at 36 and DETL's own header takes 8.
  EXPECT_EQ(Word(first, 44), 4u);  // the DETL value is the level count
  EXPECT_EQ(first.size(), GFXBitmap::GetStoredSize(b.get(), 0) + 8u);
  auto second = Save(*next, 0);

  // Another writer counted only the chunks present: 4.
  auto counted = first;
  // The count is stored lowest byte first, so for a small number changing byte 16 is enough.
  counted[16] = 4;
  for (const auto* firstFile : {&first, &counted}) {
    std::vector<u8> both = *firstFile;
    both.insert(both.end(), second.begin(), second.end());
    // One stream serves both loads. The first must stop exactly at its own end, or the second
    // would not start on the neighbour's container.
    ReadStream rs(both);
    BitmapPtr a(GFXBitmap::LoadStream(rs.stream, 0, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->levelCount, 4u);
    EXPECT_EQ(a->levels[2], nullptr);
    EXPECT_EQ(0, std::memcmp(a->levels[3], b->levels[3], b->GetLevelSize(3)));
    EXPECT_EQ(rs.stream.GetPosition(), static_cast<i32>(firstFile->size()));
    BitmapPtr c(GFXBitmap::LoadStream(rs.stream, 0, 0));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 5);
    EXPECT_EQ(c->bits[0], 99);
  }

  // A bitmap made by hand with no level count says 0 and counts its image as one level.
  BitmapPtr bare = MakePattern(4, 4);
  bare->levelCount = 0;
  auto plain = Save(*bare, 0);
  // DETL and data make 2 chunks although the level count written is 0; after loading, the image
  // counts as level one of one.
  EXPECT_EQ(Word(plain, 16) & 0xFFFFFF, 2u);
  EXPECT_EQ(Word(plain, 44), 0u);
  BitmapPtr back = Load(plain);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->levelCount, 1u);
}

TEST(Bitmap, WindowsBitmapBothRowOrders) {
  BitmapPtr b = MakePattern(7, 5);
  const auto bmp = Save(*b, kBitmapSaveWindows);
  // 1078 is 14 bytes of file header, 40 of information header and 256 colours of 4 bytes. Rows of
  // 7 pixels are padded to 8.
  ASSERT_EQ(bmp.size(), 1078u + 5 * 8);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Word(bmp, 2), bmp.size());
  EXPECT_EQ(Word(bmp, 10), 1078u);
  EXPECT_EQ(static_cast<i32>(Word(bmp, 22)), 5);                  // positive: bottom row first
  EXPECT_EQ(bmp[54 + 4 * 200], 200);                              // grey ramp without a palette
  EXPECT_EQ(0, std::memcmp(&bmp[1078], b->GetAddress(0, 4), 8));  // the last row goes first
  EXPECT_EQ(b->bits[0], 1);                                       // the pixels were not turned over

  BitmapPtr c = Load(bmp, kBitmapLoadPalette);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 7);
  EXPECT_EQ(c->height, 5);
  EXPECT_EQ(0, std::memcmp(c->bits, b->bits, b->imageSize));
  ASSERT_TRUE(c->palette);
  EXPECT_EQ(c->palette->entries[77].green, 77);
  EXPECT_EQ(c->palette->entries[77].flags, kPaletteNoCollapse);

  // Top-down rows (negative height) are taken as they come.
  auto topDown = bmp;
  const i32 negative = -5;
  // Byte 22 holds the height. A negative value declares the top row first, so the rows are
  // rewritten in that order to match.
  std::memcpy(&topDown[22], &negative, 4);
  for (i32 y = 0; y < 5; ++y) std::memcpy(&topDown[1078 + y * 8], b->GetAddress(0, y), 8);
  BitmapPtr d = Load(topDown);
  ASSERT_TRUE(d);
  EXPECT_EQ(0, std::memcmp(d->bits, b->bits, b->imageSize));

  // 16-bit pixels round-trip as they are.
  BitmapPtr w = MakePattern(3, 4, 16);
  BitmapPtr e = Load(Save(*w, kBitmapSaveWindows));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->depth, 16);
  EXPECT_EQ(0, std::memcmp(e->bits, w->bits, w->imageSize));
}

// A larger information header, a short colour table and padding before the pixels.
TEST(Bitmap, WindowsBitmapHonoursHeaderSizeAndPixelOffset) {
  Bytes f;
  const u32 headerSize = 124, colours = 3, gap = 6;
  // The pixels begin at 14 + 124 + 12 + 6 = 156. A reader that assumed a 40-byte header would take
  // 0xAB filler for colours, and one that ignored the offset would take 0xCD filler for pixels.
  const u32 offset = 14 + headerSize + colours * 4 + gap;
  f.U8('B').U8('M').U32(offset + 2 * 4).U16(0).U16(0).U32(offset);
  f.U32(headerSize).U32(3).U32(2).U16(1).U16(8).U32(0).U32(8).U32(0).U32(0).U32(colours).U32(0);
  f.Fill(headerSize - 40, 0xAB);
  // Colours are stored blue, green, red, unused, so the second one is blue 4, green 5, red 6.
  f.U8(1).U8(2).U8(3).U8(0).U8(4).U8(5).U8(6).U8(0).U8(7).U8(8).U8(9).U8(0);
  f.Fill(gap, 0xCD);
  // Each 3-pixel row carries one pad byte. Loading turns the rows over, so bits[4], the start of
  // the bottom row, is 2.
  f.U8(2).U8(1).U8(0).U8(0xEE).U8(0).U8(1).U8(2).U8(0xEE);  // bottom row, then top row
  BitmapPtr b = Load(f.data, kBitmapLoadPalette);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bits[0], 0);
  EXPECT_EQ(b->bits[2], 2);
  EXPECT_EQ(b->bits[4], 2);
  ASSERT_TRUE(b->palette);
  EXPECT_EQ(b->palette->entries[1].red, 6);
  EXPECT_EQ(b->palette->entries[1].blue, 4);
  // The table ends at entry 2, so entry 3 must be zero and not take the filler behind the table.
  EXPECT_EQ(b->palette->entries[3].red, 0);
}

TEST(Bitmap, UnknownLaterChunksAreSkipped) {
  BitmapPtr b = MakePattern(4, 4);
  auto bytes = Save(*b, 0);
  // Insert a chunk of a newer writer after "head" and count it.
  Bytes extra;
  extra.Chunk("xtra", Bytes().Fill(6, 1));
  // Byte 36 is the end of head. The chunk count and the container's size both have to grow with
  // the insertion, the size by 8 + 6 = 14 bytes, to keep the file consistent.
  bytes.insert(bytes.begin() + 36, extra.data.begin(), extra.data.end());
  bytes[16] += 1;
  const u32 size = Word(bytes, 4) + static_cast<u32>(extra.Size());
  std::memcpy(&bytes[4], &size, 4);
  BitmapPtr c = Load(bytes);
  ASSERT_TRUE(c);
  EXPECT_EQ(0, std::memcmp(c->bits, b->bits, b->imageSize));
}

// Malformed files are refused with no read outside the file's bytes.
TEST(Bitmap, MalformedFilesAreRefused) {
  // Builds a container whose head announces two chunks, then adds DETL and whatever the case
  // supplies. Signed dimensions are cast so that negative values can be written.
  auto pbmp = [](i32 w, i32 h, i32 depth, u32 levels, const Bytes& after) {
    Bytes body;
    Bytes head;
    head.U32(2)
        .U32(static_cast<u32>(w))
        .U32(static_cast<u32>(h))
        .U32(static_cast<u32>(depth))
        .U32(0);
    body.Chunk("head", head).Chunk("DETL", Bytes().U32(levels)).Append(after.data);
    Bytes file;
    return file.Chunk("PBMP", body);
  };
  auto data = [](u32 n) {
    Bytes d;
    return d.Chunk("data", Bytes().Fill(n, 7));
  };
  // Fields are written as given, with no check that they agree. Each colour takes 4 bytes, and
  // zeros pad up to the offset when it lies further on; an offset of 100 with 256 colours
  // therefore points inside the table, which ends at 1078.
  auto bmp = [](i32 w, i32 h, u32 bits, u32 compression, u32 colours, u32 offset, u32 pixels,
                u32 headerSize = 40) {
    Bytes f;
    f.U8('B').U8('M').U32(offset + pixels).U16(0).U16(0).U32(offset);
    f.U32(headerSize)
        .U32(static_cast<u32>(w))
        .U32(static_cast<u32>(h))
        .U16(1)
        .U16(bits)
        .U32(compression);
    f.U32(pixels).U32(0).U32(0).U32(colours).U32(0);
    if (headerSize > 40) f.Fill(headerSize - 40, 0);
    f.Fill(colours * 4, 1);
    if (offset > f.Size()) f.Fill(offset - f.Size(), 0);
    return f.Fill(pixels, 3);
  };
  // A 4 x 4 run-length file; its coded size is the code's own unless claimed otherwise.
  auto rle = [](const Bytes& code, u32 claimed = 0) {
    Bytes f;
    // A claim of zero means the real length. Claiming 40 over a two-byte code makes the header
    // promise data that the file does not hold.
    const u32 size = claimed ? claimed : static_cast<u32>(code.Size());
    f.U8('B').U8('M').U32(1078 + size).U16(0).U16(0).U32(1078);
    f.U32(40).U32(4).U32(4).U16(1).U16(8).U32(1).U32(size).U32(0).U32(0).U32(0).U32(0).Fill(1024,
                                                                                            0);
    return f.Append(code.data);
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Several sizes sit around a computed limit. A 5 x 4 image of 8 bits has a stride of 8 and needs
  // 32 data bytes, so neither 19 nor 4096 will do; a width of 0x7FFFFFFF two-byte pixels needs a
  // stride beyond a signed 32-bit number.
  std::vector<Case> cases = {
      {"data size disagrees with height x stride", pbmp(5, 4, 8, 1, data(19))},
      {"data larger than the image", pbmp(5, 4, 8, 1, data(4096))},
      {"zero width", pbmp(0, 4, 8, 1, data(0))},
      {"zero height", pbmp(4, 0, 8, 1, data(0))},
      {"negative height", pbmp(4, -4, 8, 1, data(16))},
      {"huge dimensions", pbmp(0x40000000, 0x40000000, 8, 1, data(16))},
      {"width that overflows the stride", pbmp(0x7FFFFFFF, 1, 16, 1, data(16))},
      {"depth 24", pbmp(4, 4, 24, 1, data(48))},
      {"depth 0", pbmp(4, 4, 0, 1, data(0))},
      {"level count past the limit", pbmp(4, 4, 8, 10, data(16))},
      {"level count huge", pbmp(4, 4, 8, 0xFFFFFFFF, data(16))},
      {"detail level 9",
       pbmp(16, 16, 8, 4, Bytes().Chunk("MIPL", Bytes().U32(9).Fill(0, 0)).Append(data(256).data))},
      {"detail level 0",
       pbmp(16, 16, 8, 4,
            Bytes().Chunk("MIPL", Bytes().U32(0).Fill(256, 0)).Append(data(256).data))},
      {"detail level of the wrong size",
       pbmp(16, 16, 8, 2,
            Bytes().Chunk("MIPL", Bytes().U32(1).Fill(63, 0)).Append(data(256).data))},
      {"no image data", pbmp(4, 4, 8, 1, Bytes())},
      {"data cut short by the file", Bytes()
                                         .Chunk("head", Bytes().U32(2).U32(4).U32(4).U32(8).U32(0))
                                         .Tag("data")
                                         .U32(16)
                                         .Fill(3, 0)},
      {"short head", Bytes().Chunk("PBMP", Bytes().Chunk("head", Bytes().U32(1).U32(4)))},
      {"data before head", Bytes().Chunk("data", Bytes().Fill(16, 0))},
      {"level before head", Bytes().Chunk("MIPL", Bytes().U32(1).Fill(4, 0))},
      {"unknown first chunk", Bytes().Chunk("JUNK", Bytes().Fill(16, 0))},
      {"chunk past its container",
       Bytes().Tag("PBMP").U32(30).Append(pbmp(4, 4, 8, 1, data(16)).data)},
      {"empty stream", Bytes()},
      {"bmp 4-bit run-length", bmp(4, 4, 8, 2, 0, 1078, 16)},
      {"bmp bit fields", bmp(4, 4, 16, 3, 0, 66, 32)},
      {"bmp run-length absolute run past the data", rle(Bytes().U8(0).U8(200).U8(1).U8(2))},
      {"bmp run-length delta past the data", rle(Bytes().U8(0).U8(2).U8(1))},
      {"bmp run-length data past the file", rle(Bytes().U8(2).U8(1), 40)},
      {"bmp run-length without a size", bmp(4, 4, 8, 1, 0, 1078, 0)},
      {"bmp run-length top-down", bmp(4, -4, 8, 1, 0, 1078, 16)},
      {"bmp 24 bits", bmp(4, 4, 24, 0, 0, 54, 48)},
      {"bmp 4 bits", bmp(4, 4, 4, 0, 16, 54 + 64, 8)},
      {"bmp colour table past 256", bmp(4, 4, 8, 0, 300, 54 + 1200, 16)},
      {"bmp colour table over the pixels", bmp(4, 4, 8, 0, 256, 100, 16)},
      {"bmp pixel offset past the file", bmp(4, 4, 8, 0, 256, 1078 + 5000, 0)},
      {"bmp pixels cut short", bmp(4, 4, 8, 0, 256, 1078, 10)},
      {"bmp zero width", bmp(0, 4, 8, 0, 256, 1078, 16)},
      {"bmp negative width", bmp(-4, 4, 8, 0, 256, 1078, 16)},
      {"bmp most negative height", bmp(4, static_cast<i32>(0x80000000u), 8, 0, 256, 1078, 16)},
      {"bmp huge", bmp(100000, 100000, 8, 0, 256, 1078, 16)},
      {"bmp core header", bmp(4, 4, 8, 0, 0, 1078, 16, 12)},
      {"bmp header only", Bytes().U8('B').U8('M').U32(100).U16(0)},
      {"bmp after an empty palette",
       Bytes().Chunk("PPAL", Bytes()).Append(bmp(4, 4, 8, 0, 256, 1078, 16).data)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Palette loading stays on so that the colour tables and the PPAL chunk are examined too.
    EXPECT_FALSE(Load(c.file.data, kBitmapLoadPalette));
  }
}

TEST(Bitmap, SavingFailsWithoutPixelsOrRoom) {
  GFXBitmap empty;
  EXPECT_FALSE(GFXBitmap::SaveStream(&empty, *std::make_unique<MemRWStream>(0, nullptr), 0));
  BitmapPtr b = MakePattern(8, 8);
  // An 8 x 8 Windows file needs 1078 + 64 = 1142 bytes, which 100 cannot hold.
  std::vector<u8> small(100);
  MemRWStream s(static_cast<u32>(small.size()), small.data());
  EXPECT_FALSE(GFXBitmap::SaveStream(b.get(), s, kBitmapSaveWindows));
  // Failure must leave the source as it was: the first bytes of rows 0 and 7 are still 1 and 120,
  // each in its own row.
  EXPECT_EQ(b->bits[0], 1);
  EXPECT_EQ(b->bits[7 * 8], static_cast<u8>(7 * 17 + 1));
}

// Run-length coded rows: runs, an absolute run with its pad byte, a delta and the end marks.
TEST(Bitmap, WindowsBitmapRunLengthRows) {
  Bytes code;
  // A pair is a count and a value, so 3 9 writes three nines. A zero count starts an escape: 0 3
  // copies three literal bytes, padded to an even length, and 0 0 ends the row.
  code.U8(3).U8(9).U8(0).U8(3).U8(1).U8(2).U8(3).U8(0).U8(0).U8(0);  // bottom row: 9 9 9 1 2 3
  // The end of the row moved the position to column 0 of the middle row; this escape moves it to
  // column 2 of the top row. Pixels jumped over stay zero.
  code.U8(0).U8(2).U8(2).U8(1);                                      // two right, one up
  code.U8(2).U8(5).U8(0).U8(1);  // top row: 0 0 5 5, then the end
  Bytes f;
  const u32 offset = 54 + 1024;
  f.U8('B').U8('M').U32(offset + static_cast<u32>(code.Size())).U16(0).U16(0).U32(offset);
  f.U32(40)
      .U32(6)
      .U32(3)
      .U16(1)
      .U16(8)
      .U32(1)
      .U32(static_cast<u32>(code.Size()))
      .U32(0)
      .U32(0)
      .U32(0)
      .U32(0);
  f.Fill(1024, 0).Append(code.data);
  BitmapPtr b = Load(f.data);
  ASSERT_TRUE(b);
  // After the end of the bottom row the delta jumps from the middle row to the top one.
  const u8 want[3][6] = {{0, 0, 5, 5, 0, 0}, {0, 0, 0, 0, 0, 0}, {9, 9, 9, 1, 2, 3}};
  for (i32 y = 0; y < 3; ++y)
    for (i32 x = 0; x < 6; ++x) EXPECT_EQ(*b->GetAddress(x, y), want[y][x]) << x << "," << y;
}

TEST(Bitmap, FilesRoundTripAndMissingFiles) {
  gfxtest::TempFolder dir;
  BitmapPtr b = MakePattern(9, 6);
  b->palette = new GFXPalette;
  // The fields are red, green, blue and flags in that order, so the check after loading expects
  // blue 3.
  b->palette->entries[3] = {1, 2, 3, 4};
  const std::string pbmp = dir.File("pic.pbm"), bmp = dir.File("pic.bmp");
  ASSERT_TRUE(GFXBitmap::SaveFile(b.get(), pbmp.c_str(), kBitmapSavePalette));
  ASSERT_TRUE(GFXBitmap::SaveFile(b.get(), bmp.c_str(), kBitmapSaveWindows));
  // Saving again replaces the file rather than writing over its start.
  gfxtest::WriteFileBytes(pbmp, std::vector<u8>(20000, 0xEE));
  ASSERT_TRUE(GFXBitmap::SaveFile(b.get(), pbmp.c_str(), kBitmapSavePalette));
  EXPECT_EQ(gfxtest::ReadFileBytes(pbmp).size(),
            GFXBitmap::GetStoredSize(b.get(), kBitmapSavePalette) + 8u);
  for (const std::string& name : {pbmp, bmp}) {
    // LoadFile is told no format, so the same call has to recognise both files.
    BitmapPtr c(GFXBitmap::LoadFile(name.c_str(), kBitmapLoadPalette, 0));
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(0, std::memcmp(c->bits, b->bits, b->imageSize));
    ASSERT_TRUE(c->palette);
    EXPECT_EQ(c->palette->entries[3].blue, 3);
  }
  EXPECT_FALSE(GFXBitmap::LoadFile(dir.File("missing.bmp").c_str(), 0, 0));
  EXPECT_FALSE(GFXBitmap::SaveFile(b.get(), dir.File("no/such/folder/x.bmp").c_str(), 0));

  GFXPalette p;
  p.entries[9] = {9, 8, 7, 0};
  ASSERT_TRUE(GFXPalette::SaveFile(&p, dir.File("p.ppl").c_str(), 0));
  ASSERT_TRUE(GFXPalette::SaveFile(&p, dir.File("p.pal").c_str(), kPaletteSaveRiff));
  for (const char* name : {"p.ppl", "p.pal"}) {
    // Both palette forms are likewise read by one call, though saving needed a flag to choose
    // between them.
    std::unique_ptr<GFXPalette> q(GFXPalette::LoadFile(dir.File(name).c_str()));
    ASSERT_TRUE(q) << name;
    EXPECT_EQ(q->entries[9].green, 8);
  }
  EXPECT_FALSE(GFXPalette::LoadFile(dir.File("none.pal").c_str()));
}
