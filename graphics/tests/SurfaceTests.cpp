// The surface interface: counted locks and device contexts, the palette contract, the
// defaults of a fresh surface, the memory surface and the draw wrappers.
#include <gtest/gtest.h>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"

namespace {

// A back-end that counts the calls the counted operations make.
class CountingSurface : public GFXSurface {
 public:
  // The size matches the buffer: 4 rows of 8 one-byte pixels are its 32 bytes.
  CountingSurface() {
    width = 8;
    height = 4;
  }
  void SetPalette(GFXPalette* p, i32 first, i32 count, u8) override {
    ApplyPaletteRule(p, first, count);
  }
  // Applies the change at once, since this back-end has no later update that could pick it up.
  void SetPaletteDeferred(GFXPalette* p, i32 first, i32 count, u8 flag) override {
    SetPalette(p, first, count, flag);
  }
  void Lock() override {
    ++locks;
    pixels = buffer;
    stride = 8;
  }
  // Clears what Lock set, so pixels are visible just between the outermost lock and its release.
  void Unlock() override {
    ++unlocks;
    pixels = nullptr;
    stride = 0;
  }
  void GetDC() override {
    ++dcs;
    // Any non-null value serves as the handle; nothing draws through it.
    dc = this;
  }
  // Leaves the handle alone on purpose of the count: a null handle after the last release must
  // therefore come from the base class.
  void ReleaseDC() override { ++dcReleases; }
  const GFXDrawTable* GetDrawTable() const override { return table; }
  void Flip() override {}
  void Blit(GFXSurface*, const RectI*, const Point2I*) override {}

  u8 buffer[32] = {};
  int locks = 0, unlocks = 0, dcs = 0, dcReleases = 0;
  const GFXDrawTable* table = nullptr;
};

TEST(Surface, FreshSurfaceDefaults) {
  CountingSurface s;
  EXPECT_EQ(s.GetFlags(), u32{GFXSurface::RectClip});
  // The clip rectangle does not follow the 8 by 4 size set in the derived constructor; it keeps
  // the base class's starting value until someone sets it.
  EXPECT_EQ(s.clipRect, RectI(0, 0, 1, 1));
  EXPECT_EQ(s.drawnBounds, RectI(0, 0, 1, 1));
  EXPECT_EQ(s.GetPolygonFlagsOn(), 0u);
  EXPECT_EQ(s.GetPolygonFlagsMask(), 0xFFFFFFFFu);
  // A surface without further pages is its own next page, so stepping through pages comes back to
  // it.
  EXPECT_EQ(s.GetNextPage(), &s);
  EXPECT_EQ(s.GetPageCount(), 1);
  EXPECT_EQ(s.GetPixels(), nullptr);
  EXPECT_EQ(s.GetSpanRegion(), nullptr);
  EXPECT_EQ(s.GetPaletteObject(), nullptr);
}

TEST(Surface, LocksNestAndOnlyTheOutermostPairReachesTheBackEnd) {
  CountingSurface s;
  s.AddLock();
  s.AddLock();
  u8* pixels = s.GetPixels();
  ASSERT_NE(pixels, nullptr);
  s.ReleaseLock();
  EXPECT_TRUE(s.IsLocked());
  // The inner release must not disturb the pointer that the outer holder is still using.
  EXPECT_EQ(s.GetPixels(), pixels);
  EXPECT_EQ(s.unlocks, 0);
  s.ReleaseLock();
  EXPECT_FALSE(s.IsLocked());
  EXPECT_EQ(s.unlocks, 1);
  s.ReleaseLock();  // unbalanced: nothing
  EXPECT_EQ(s.unlocks, 1);
  EXPECT_EQ(s.locks, 1);
  // The extra release must not take the count below zero, or the next lock would no longer be seen
  // as the outermost one.
  EXPECT_EQ(s.lockCount, 0);
}

TEST(Surface, DeviceContextsAreCountedAndForgottenAtTheLastRelease) {
  CountingSurface s;
  s.AcquireDC();
  s.AcquireDC();
  EXPECT_EQ(s.dcs, 1);
  EXPECT_NE(s.GetDCHandle(), nullptr);
  s.ReleaseDCRef();
  EXPECT_NE(s.GetDCHandle(), nullptr);
  s.ReleaseDCRef();
  EXPECT_EQ(s.dcReleases, 1);
  // The back-end's release does not reset the handle, so this null is the counting code's work.
  EXPECT_EQ(s.GetDCHandle(), nullptr);
  s.ReleaseDCRef();
  EXPECT_EQ(s.dcReleases, 1);
}

TEST(Surface, WholePaletteIsKeptByPointerAndPartialChangesCopyOnlyTheirRange) {
  CountingSurface s;
  GFXPalette whole;
  // First 0 with count 256 is what makes this a whole palette, kept by pointer. The palette object
  // must therefore outlive its use by the surface.
  s.SetPalette(&whole, 0, 256, 0);
  EXPECT_EQ(s.GetPaletteObject(), &whole);
  whole.entries[3].red = 99;  // a later change to the object is seen by the surface
  EXPECT_EQ(s.GetPaletteObject()->entries[3].red, 99);

  GFXPalette other;
  for (int i = 0; i < 256; ++i) other.entries[i] = {static_cast<u8>(i), 1, 2, 0};
  // Writes entries 10 to 14 through the kept pointer, so the caller's own object changes while the
  // surface goes on pointing at it.
  s.SetPalette(&other, 10, 5, 0);
  EXPECT_EQ(s.GetPaletteObject(), &whole);
  for (int i = 0; i < 256; ++i) {
    const bool copied = i >= 10 && i < 15;
    // Three outcomes: copied entries equal their index, entry 3 keeps the 99 written earlier, and
    // the rest keep the zero of a fresh palette.
    EXPECT_EQ(whole.entries[i].red, copied ? i : (i == 3 ? 99 : 0)) << i;
  }
  // A range that runs past the end copies what exists.
  s.SetPalette(&other, 250, 50, 0);
  // The range asks for entries 250 to 299, and just 250 to 255 exist. The last one must still be
  // copied.
  EXPECT_EQ(whole.entries[255].red, 255);
}

TEST(Surface, PartialPaletteChangeWithoutAPaletteIsIgnored) {
  CountingSurface s;
  GFXPalette other;
  // A partial change needs a palette to write into, and the one passed in must not be adopted in
  // its place.
  s.SetPalette(&other, 10, 5, 0);
  EXPECT_EQ(s.GetPaletteObject(), nullptr);
}

TEST(Surface, MemorySurfacesRefuseAPixelFormatAndLeaveItUntouched) {
  GFXMemSurface* s = GFXMemSurface::Create(4, 4, 16);
  ASSERT_NE(s, nullptr);
  // Eight different nonzero values, so a write to either of the fields checked below would be
  // noticed.
  GFXPixelFormat format{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(s->GetPixelFormat(&format));
  EXPECT_EQ(format.redBits, 1u);
  EXPECT_EQ(format.alphaBits, 8u);
  delete s;
}

TEST(Surface, MemorySurfaceLocksOntoItsBitmap) {
  GFXMemSurface* s = GFXMemSurface::Create(5, 3, 8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetKind(), u32{GFXSurface::KindMemory});
  // The right and bottom edges are inclusive: 5 by 3 pixels end at 4 and 2.
  EXPECT_EQ(s->clipRect, RectI(0, 0, 4, 2));
  EXPECT_EQ(s->GetWidth(), 5);
  EXPECT_EQ(s->GetHeight(), 3);
  EXPECT_EQ(s->GetPixels(), nullptr);
  s->AddLock();
  EXPECT_EQ(s->GetPixels(), s->GetBitmap()->bits);
  EXPECT_EQ(s->GetStride(), 8);
  // Rows are 8 bytes apart although only 5 are used, so x 2, y 1 lies at 1 * 8 + 2 = 10.
  EXPECT_EQ(s->GetPixelAddressXY(2, 1), s->GetBitmap()->bits + 10);
  s->ReleaseLock();
  EXPECT_EQ(s->GetPixels(), nullptr);
  EXPECT_EQ(s->GetStride(), 0);
  delete s;

  // A surface made from an existing bitmap leaves ownership with the caller, who deletes the
  // bitmap after the view.
  GFXBitmap* bitmap = GFXBitmap::Create(2, 2, 8);
  GFXMemSurface* view = GFXMemSurface::CreateFromBitmap(bitmap);
  ASSERT_NE(view, nullptr);
  delete view;  // does not own the bitmap
  EXPECT_NE(bitmap->bits, nullptr);
  GFXBitmap::Delete(bitmap, true);
  EXPECT_EQ(GFXMemSurface::CreateFromBitmap(nullptr), nullptr);
}

TEST(Surface, WrappersOfAMissingTableOrEntryDrawNothing) {
  CountingSurface s;
  s.AddLock();
  Point2I p(1, 1);
  DrawPointOnSurface(&s, &p, 5);  // no table at all
  GFXDrawTable empty{};
  s.table = &empty;
  ClearSurface(&s, 7);  // a table whose entries are null
  GFXPolygon polygon;
  DrawPolygonOnSurface(&s, &polygon, 3u);
  // The colour is stored in the polygon before the missing entry ends the call, so the caller's
  // request changes even though nothing is drawn.
  EXPECT_EQ(polygon.colour, 3u);
  for (u8 b : s.buffer) EXPECT_EQ(b, 0);
  s.ReleaseLock();
}

TEST(Surface, DisplaySurfaceIsNullWhileTheDisplayIsOff) {
  EXPECT_EQ(GetDisplaySurface(0), nullptr);
  // Static so that the lambda can use it without a capture, which it could not have and still
  // convert to a function pointer.
  static CountingSurface shown;
  const DisplaySurfaceLookup previous =
      SetDisplaySurfaceLookup([](i32 page) -> GFXSurface* { return page == 0 ? &shown : nullptr; });
  EXPECT_EQ(GetDisplaySurface(0), &shown);
  EXPECT_EQ(GetDisplaySurface(1), nullptr);
  // Puts the earlier lookup back, since it would otherwise stay installed for later tests.
  SetDisplaySurfaceLookup(previous);
  EXPECT_EQ(GetDisplaySurface(0), nullptr);
}

TEST(PolygonRecord, FillModeForcesTheGouraudBitForPerPixelHaze) {
  EXPECT_EQ(PolygonFillMode(0x200), PolygonFillMode(0x201));
  // 0x210 keeps 0x10 and gains the forced 0x01, which makes 17. In the next check the high bit is
  // dropped and 0x16, or 22, remains.
  EXPECT_EQ(PolygonFillMode(0x210), 17u);
  EXPECT_EQ(PolygonFillMode(0x80000016), 22u);
  EXPECT_EQ(PolygonFillMode(0x40), 0u);
}

}  // namespace
