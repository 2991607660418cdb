// Display switching: the transition table between the window, DirectDraw, Glide and none,
// failed builds that fall back to a display that exists, frame-size changes, and the last
// Glide frame brought back into the 8-bit window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/tests/DisplayTestUtil.h"
#include "platform/kernel/System.h"

namespace {

using displaytest::DisplayFixture;
using displaytest::Rgb;

// A Glide display without the hardware: a 16-bit frame in memory.
class FakeGlideSurface : public GFXSurface {
 public:
  // The frame holds exactly w * h pixels with no padding between rows, which FakeGlide::Read
  // relies on when it finds row y at element y * width.
  FakeGlideSurface(i32 w, i32 h) : frame(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {
    kind = KindGlide;
    width = w;
    height = h;
    depth = 16;
    isPrimary = 1;
    // Right and bottom are inclusive, so a 640 by 480 frame clips to (0, 0) through (639, 479).
    RectI whole(0, 0, w - 1, h - 1);
    SetClipRect(&whole);
  }
  // The palette goes through ApplyPaletteRule and the flag is dropped; the 16-bit pixels already
  // in the frame are not touched.
  void SetPalette(GFXPalette* p, i32 first, i32 count, u8) override {
    ApplyPaletteRule(p, first, count);
  }
  void SetPaletteDeferred(GFXPalette* p, i32 first, i32 count, u8 flag) override {
    SetPalette(p, first, count, flag);
  }
  // Pixels and stride are set only between Lock and Unlock. The stride is in bytes, so a 642-pixel
  // row takes 1284.
  void Lock() override {
    pixels = reinterpret_cast<u8*>(frame.data());
    stride = width * 2;
  }
  void Unlock() override {
    pixels = nullptr;
    stride = 0;
  }
  void GetDC() override {}
  void ReleaseDC() override {}
  const GFXDrawTable* GetDrawTable() const override { return nullptr; }
  void Flip() override { ++flips; }
  // Only the call is counted and nothing is copied, so after a switch to Glide the frame stays
  // zero until a test fills it.
  void Blit(GFXSurface*, const RectI*, const Point2I*) override { ++blits; }

  std::vector<u16> frame;
  int flips = 0;
  int blits = 0;
};

struct FakeGlide {
  // These statics are shared by every test in the process, so a test may change them freely only
  // because SetUp puts them back.
  static inline bool present = true;
  static inline bool canCreate = true;
  static inline bool canRead = true;
  static inline int created = 0;
  static bool Probe() { return present; }
  // A refused build returns null before the count goes up, so created counts surfaces really made.
  // The surface comes from new and is not deleted here.
  static GFXSurface* Create(i32 w, i32 h) {
    if (!canCreate) return nullptr;
    ++created;
    return new FakeGlideSurface(w, h);
  }
  // The surface must be one that Create made, because the downcast is unchecked. A refusal returns
  // before the caller's buffer is touched.
  static bool Read(GFXSurface* surface, u16* pixels, i32 rowBytes) {
    if (!canRead) return false;
    auto* glide = static_cast<FakeGlideSurface*>(surface);
    for (i32 y = 0; y < glide->height; ++y) {
      // Source rows are packed while destination rows lie rowBytes apart, so each row is copied on
      // its own. With a width of 642 and a rowBytes of 1288, row 2 is read from element 1284 and
      // written at byte 2576.
      std::memcpy(reinterpret_cast<u8*>(pixels) + static_cast<std::ptrdiff_t>(y) * rowBytes,
                  glide->frame.data() + static_cast<size_t>(y) * static_cast<size_t>(glide->width),
                  static_cast<size_t>(glide->width) * 2);
    }
    return true;
  }
  static constexpr GlideDisplayBackEnd kBackEnd = {Probe, Create, Read};
};

class DisplaySwitchTest : public DisplayFixture {
 protected:
  // The fixture's own setup runs first. No Glide back end is installed here, so a test that does
  // not call UseGlide runs as on a machine without the board.
  void SetUp() override {
    DisplayFixture::SetUp();
    FakeGlide::present = FakeGlide::canCreate = FakeGlide::canRead = true;
    FakeGlide::created = 0;
  }
  void UseGlide() { SetGlideDisplayBackEnd(&FakeGlide::kBackEnd); }
  // The cast holds only while the surface was made by FakeGlide, that is, after UseGlide. With no
  // Glide surface the result is null.
  FakeGlideSurface* Glide() { return static_cast<FakeGlideSurface*>(gDisplay.GetGlideSurface()); }
  // The palette index the Glide conversion picks for a colour.
  u32 Nearest(u32 r, u32 g, u32 b) {
    // The largest possible distance is 3 * 255 * 255 = 195075, just under 0x30000 = 196608, so the
    // first entry tried is taken and the result lies between 10 and 244. With the entries
    // FillTestPalette writes, (248, 252, 248) gives index 145: its colour is (145, 247, 110), at
    // distance 103 * 103 + 5 * 5 + 138 * 138 = 29678.
    u32 best = 0x30000, result = 0;
    for (u32 i = 10; i <= 244; ++i) {
      const GFXPaletteEntry& e = palette.entries[i];
      // The channels are made signed before subtracting, so that 145 - 248 is -103 and does not
      // wrap round.
      const i32 dr = static_cast<i32>(e.red) - static_cast<i32>(r);
      const i32 dg = static_cast<i32>(e.green) - static_cast<i32>(g);
      const i32 db = static_cast<i32>(e.blue) - static_cast<i32>(b);
      const u32 d = static_cast<u32>(dr * dr + dg * dg + db * db);
      // The strict comparison leaves a tie with the lower index.
      if (d < best) {
        best = d;
        result = i;
        // A distance under 16 ends the search, so the answer can be the first close entry and not
        // the nearest: with distances 12 and then 0, the entry at 12 wins. The expected indexes
        // depend on this rule as much as on the distance itself.
        if (d < 16) break;
      }
    }
    return result;
  }
  // This also demands that exclusive mode is off, so it cannot be used while the Direct3D display
  // is up, which holds exclusive mode too.
  void ExpectNothingOfDirectDrawLeft() {
    EXPECT_FALSE(IsDirectDrawOpen());
    EXPECT_EQ(gDisplay.GetDDPage(0), nullptr);
    EXPECT_EQ(plat::display::LiveDirectDrawCount(), 0);
    EXPECT_EQ(plat::display::LiveSurfaceCount(), 0);
    EXPECT_EQ(plat::display::LivePaletteCount(), 0);
    EXPECT_FALSE(plat::display::IsExclusiveActive());
  }
};

TEST_F(DisplaySwitchTest, TheTransitionTableWithoutGlideHardware) {
  // The fixture has set the window and the frame size but has not switched to a display, so there
  // is no surface yet.
  EXPECT_EQ(GetDisplaySurface(0), nullptr);
  EXPECT_TRUE(SwitchDisplay(kDisplayNone, 0));
  EXPECT_TRUE(SwitchDisplay(kDisplayNone, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayNone);
  EXPECT_EQ(GetHardwareDisplayKinds(), 0u);

  // The mode is the one expected after the request, and it can differ from the request even when
  // the result is true. Each step starts from the mode the step before it left, so inserting or
  // moving a row changes what its neighbours test.
  struct Step {
    i32 request;
    bool result;
    i32 mode;
  };
  const Step steps[] = {
      {kDisplayWindowed, true, kDisplayWindowed},  // 5 -> 1
      {kDisplayWindowed, true, kDisplayWindowed},  // same code: nothing
      {kDisplayDirect3D, true, kDisplayDirect3D},
      {2, true, kDisplayDirect3D},  // no such display: Direct3D is built again
      {kDisplayWindowed, true, kDisplayWindowed},
      {2, true, kDisplayWindowed},              // no such display
      {kDisplayGlide, true, kDisplayWindowed},  // no board: the window remains
      {kDisplayDirectDraw, true, kDisplayDirectDraw},
      {2, true, kDisplayDirectDraw},  // torn down and built again
      {kDisplayDirectDraw, true, kDisplayDirectDraw},
      {kDisplayWindowed, true, kDisplayWindowed},
      {kDisplayNone, true, kDisplayNone},
      {kDisplayDirectDraw, true, kDisplayDirectDraw},  // 5 -> 0 builds the window first
      {kDisplayNone, true, kDisplayNone},
  };
  for (const Step& step : steps) {
    // Read before the switch, so that a failure message names both ends of the transition.
    const i32 from = gDisplay.GetMode();
    EXPECT_EQ(SwitchDisplay(step.request, 0), step.result) << from << " -> " << step.request;
    EXPECT_EQ(gDisplay.GetMode(), step.mode) << from << " -> " << step.request;
    // The window's surface exists under the full-screen displays as well; only the none mode is
    // without it.
    const bool windowed = gDisplay.GetMode() != kDisplayNone;
    EXPECT_EQ(gDisplay.GetWindowedSurface() != nullptr, windowed);
    EXPECT_EQ(gDisplay.GetDDPage(0) != nullptr, gDisplay.GetMode() == kDisplayDirectDraw);
    EXPECT_EQ(IsDirectDrawOpen(), gDisplay.GetMode() == kDisplayDirectDraw);
    EXPECT_EQ(plat::display::IsExclusiveActive(),
              gDisplay.GetMode() == kDisplayDirectDraw || gDisplay.GetMode() == kDisplayDirect3D);
    EXPECT_EQ(gDisplay.GetD3DPage(0) != nullptr, gDisplay.GetMode() == kDisplayDirect3D);
    // For both full-screen displays the surface to draw on is page 1, not page 0.
    GFXSurface* expected = gDisplay.GetMode() == kDisplayWindowed ? gDisplay.GetWindowedSurface()
                           : gDisplay.GetMode() == kDisplayDirectDraw ? gDisplay.GetDDPage(1)
                           : gDisplay.GetMode() == kDisplayDirect3D   ? gDisplay.GetD3DPage(1)
                                                                      : nullptr;
    EXPECT_EQ(GetDisplaySurface(0), expected);
  }
  ExpectNothingOfDirectDrawLeft();
}

TEST_F(DisplaySwitchTest, DirectDrawCarriesTheImageInAndThePaletteAndFlagsOut) {
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  Fill(gDisplay.GetWindowedSurface(), 0, 0, 639, 479, 17);
  // The patch covers x 320 to 339 and y 200 to 219, so (330, 210) lies inside it and (0, 0)
  // outside. Two indexes show that the image came across in place and not as one flat colour.
  Fill(gDisplay.GetWindowedSurface(), 320, 200, 339, 219, 18);
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  GFXSurface* drawing = GetDisplaySurface(0);
  EXPECT_EQ(PixelAt(drawing, 0, 0), 17);
  EXPECT_EQ(PixelAt(drawing, 330, 210), 18);
  // The full-screen frame starts at the desktop's origin, so the pixel is read without the client
  // offset that ClientPixel adds. The test has not called Present: the switch itself showed the
  // image.
  EXPECT_EQ(plat::headless::DesktopPixel(330, 210), Rgb(palette.entries[18]));

  // The full-screen palette comes back to the window, whatever happened to it meanwhile.
  GFXPalette night;
  displaytest::FillTestPalette(night);
  // Index 17 fills most of the window. It is (17, 119, 238) in the first palette and (1, 1, 1)
  // here, so one pixel tells which palette is shown.
  night.entries[17] = GFXPaletteEntry{1, 1, 1, 0};
  drawing->SetWholePalette(&night, 1);
  // SpanClip is set on the full-screen page alone, so finding it on the window afterwards proves
  // that the flags were carried back. WriteOnlyMemory must not come along with them.
  drawing->AddFlags(GFXSurface::SpanClip);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetWindowedSurface()->GetPaletteObject(), &night);
  EXPECT_TRUE(gDisplay.GetWindowedSurface()->TestFlags(GFXSurface::SpanClip));
  EXPECT_FALSE(gDisplay.GetWindowedSurface()->TestFlags(GFXSurface::WriteOnlyMemory));
  gDisplay.GetWindowedSurface()->ClearFlags(GFXSurface::SpanClip | GFXSurface::CopyBackAfterFlip);
  gDisplay.GetWindowedSurface()->Present();
  EXPECT_EQ(ClientPixel(10, 10), 0x010101u);  // the window kept its image and shows the new palette
  ExpectNothingOfDirectDrawLeft();
}

TEST_F(DisplaySwitchTest, EveryFailedDirectDrawBuildLeavesTheWindowAndNothingElse) {
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  const u32 failures[] = {plat::display::kFailCreate,        plat::display::kFailCooperativeLevel,
                          plat::display::kFailCaps,          plat::display::kFailSetMode,
                          plat::display::kFailPrimary,       plat::display::kFailEnumAttached,
                          plat::display::kFailCreatePalette, plat::display::kFailAttachPalette};
  for (u32 failure : failures) {
    // The value is assigned, not combined, so one step fails at a time. Each failed switch leaves
    // the window up, which is the starting point the next pass needs.
    plat::display::Driver().failures = failure;
    EXPECT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0)) << failure;
    EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed) << failure;
    EXPECT_EQ(gDisplay.GetWindowedSurface()->GetPaletteObject(), &palette);
    ExpectNothingOfDirectDrawLeft();
  }
  plat::display::Driver().failures = 0;

  // A library without its entry point is a library that is not there.
  const plat::ModuleExport noEntry[] = {{"DirectDrawEnumerateA", nullptr}};
  // The order matters: the module without DirectDrawCreate must be registered over the working one
  // for the next switch to fail.
  plat::RegisterDirectDrawModule();
  plat::RegisterBuiltinModule("DDRAW.DLL", noEntry, 1);
  EXPECT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
  // The table is static and so outlives the test body, which ends with DirectDraw still up.
  static const plat::ModuleExport real[] = {
      {"DirectDrawCreate", reinterpret_cast<void*>(&plat::DirectDrawCreate)}};
  plat::RegisterBuiltinModule("DDRAW.DLL", real, 1);
  EXPECT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);
}

TEST_F(DisplaySwitchTest, GlideComesAndGoesAndItsLastFrameReturnsToTheWindow) {
  UseGlide();
  EXPECT_EQ(GetHardwareDisplayKinds(), u32{GFXSurface::KindGlide});
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  ASSERT_EQ(gDisplay.GetMode(), kDisplayGlide);
  ASSERT_NE(Glide(), nullptr);
  EXPECT_EQ(GetDisplaySurface(0), gDisplay.GetGlideSurface());
  EXPECT_EQ(Glide()->GetPaletteObject(), &palette);
  EXPECT_EQ(palette.GetHazeColor(), 87u);
  EXPECT_EQ(Glide()->blits, 1);  // the window's image went in
  EXPECT_EQ(Glide()->flips, 1);

  // Glide to DirectDraw: the Glide frame comes back into the window first.
  std::fill(Glide()->frame.begin(), Glide()->frame.end(), u16{0xFFFF});
  // The frame was filled with 0xFFFF, which the window's image did not hold, so a match below can
  // only come from the Glide frame.
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);
  EXPECT_EQ(gDisplay.GetGlideSurface(), nullptr);
  // 0xFFFF unpacks as 5-6-5 without filling the low bits: 31 * 8 = 248 for red and blue, 63 * 4 =
  // 252 for green.
  EXPECT_EQ(PixelAt(gDisplay.GetWindowedSurface(), 100, 100), Nearest(248, 252, 248));
  // The image makes two moves in one switch, from Glide to the window and from the window to the
  // DirectDraw page.
  EXPECT_EQ(PixelAt(GetDisplaySurface(0), 100, 100), Nearest(248, 252, 248));

  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayGlide);
  EXPECT_FALSE(IsDirectDrawOpen());
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetGlideSurface(), nullptr);

  // The window closing leaves a Glide display's surface for Glide's own shutdown.
  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  ASSERT_TRUE(SwitchDisplay(kDisplayNone, 0));
  // The mode is none although the surface still exists. The fixture's TearDown calls
  // ReleaseGlideSurface after its own switch to none, so nothing is left over.
  EXPECT_NE(gDisplay.GetGlideSurface(), nullptr);
  // One surface for each of the three switches to Glide; none was kept and used again.
  EXPECT_EQ(FakeGlide::created, 3);
}

TEST_F(DisplaySwitchTest, AGlideBuildThatFailsKeepsThePreviousDisplay) {
  UseGlide();
  // Probe still reports a board, so here the build itself fails, unlike the table test where no
  // back end is installed.
  FakeGlide::canCreate = false;
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);  // DirectDraw was torn down and built again
  EXPECT_TRUE(plat::display::IsExclusiveActive());
}

TEST_F(DisplaySwitchTest, WhenBothDisplaysFailTheWindowIsTheDisplay) {
  UseGlide();
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  // DirectDraw to Glide: Glide cannot be built, and DirectDraw cannot be built again.
  FakeGlide::canCreate = false;
  // Set only after DirectDraw is up, so that the first build succeeds and the rebuild after
  // Glide's failure does not.
  plat::display::Driver().failures = plat::display::kFailCreate;
  // The result is false only now that neither the requested display nor the previous one could be
  // built. Falling back to the previous display still counts as true.
  EXPECT_FALSE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
  EXPECT_EQ(GetDisplaySurface(0), gDisplay.GetWindowedSurface());
  ExpectNothingOfDirectDrawLeft();
  // The state is consistent: the window draws and shows, and later switches work.
  Fill(gDisplay.GetWindowedSurface(), 0, 0, 9, 9, 40);
  gDisplay.GetWindowedSurface()->Present();
  // Entry 40 is (40, 24, 215), since 40 * 7 = 280 wraps to 24, so the host should show 0x2818D7.
  EXPECT_EQ(ClientPixel(5, 5), Rgb(palette.entries[40]));
  plat::display::Driver().failures = 0;
  FakeGlide::canCreate = true;
  EXPECT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayGlide);

  // Glide to DirectDraw with both failing: the Glide surface is gone, the window remains.
  FakeGlide::canCreate = false;
  plat::display::Driver().failures = plat::display::kFailSetMode;
  // The same double failure from the other side: Glide was up and can no longer be rebuilt, and
  // DirectDraw now stops at a different step.
  EXPECT_FALSE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
  EXPECT_EQ(gDisplay.GetGlideSurface(), nullptr);
  ExpectNothingOfDirectDrawLeft();
}

TEST_F(DisplaySwitchTest, TheGlideFrameIsConvertedRowByRowAtTheBitmapsStride) {
  UseGlide();
  // 642 pixels: the 8-bit rows are 644 bytes apart, two more than the frame's pixels.
  SetDisplayMode(642, 3, 8);
  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  ASSERT_EQ(gDisplay.GetMode(), kDisplayGlide);
  // No palette was given to the window in this test, so it is set on the Glide surface; the frame
  // needs it to be turned into indexes on the way back.
  gDisplay.GetGlideSurface()->SetWholePalette(&palette, 1);
  // Full red, green and blue in 5-6-5, which unpack to 248, 252 and 248.
  const u16 rows[3] = {0xF800, 0x07E0, 0x001F};
  for (i32 y = 0; y < 3; ++y) {
    // The frame's rows are packed, so row 2 starts at element 1284.
    std::fill_n(Glide()->frame.begin() + y * 642, 642, rows[y]);
  }
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  const u32 red = Nearest(248, 0, 0), green = Nearest(0, 252, 0), blue = Nearest(0, 0, 248);
  // Neighbouring rows must map to different indexes, or a row written in the wrong place could go
  // unnoticed.
  ASSERT_NE(red, green);
  ASSERT_NE(green, blue);
  // Both ends of the row are checked because a wrong step shows there. Counted from the first row,
  // row 2 starts at byte 1288; a step of 642 would put it at 1284 and end it at 1925, short of
  // columns 640 and 641 at bytes 1928 and 1929.
  for (i32 x : {0, 1, 640, 641}) {
    EXPECT_EQ(PixelAt(gDisplay.GetWindowedSurface(), x, 0), red) << x;
    EXPECT_EQ(PixelAt(gDisplay.GetWindowedSurface(), x, 1), green) << x;
    EXPECT_EQ(PixelAt(gDisplay.GetWindowedSurface(), x, 2), blue) << x;
  }

  // A frame that cannot be read leaves the window's image as it was.
  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  // The window's surface can be drawn on while Glide is the display. Index 33 marks the image that
  // must survive the failed read.
  Fill(gDisplay.GetWindowedSurface(), 0, 0, 641, 2, 33);
  FakeGlide::canRead = false;
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(PixelAt(gDisplay.GetWindowedSurface(), 641, 2), 33);
}

TEST_F(DisplaySwitchTest, TheFrameSizeIsRecordedWhileOffAndRebuildsWhatIsUp) {
  // This replaces the 640 by 480 the fixture recorded. With the display off, the call succeeds and
  // builds no surface.
  EXPECT_TRUE(SetDisplayMode(320, 200, 8));
  EXPECT_EQ(gDisplay.GetWindowedSurface(), nullptr);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetWindowedSurface()->GetWidth(), 320);
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);

  EXPECT_TRUE(SetDisplayMode(640, 480, 8));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
  EXPECT_EQ(gDisplay.GetWindowedSurface()->GetWidth(), 640);
  // The rebuilt surface must take over the palette of the one it replaces.
  EXPECT_EQ(gDisplay.GetWindowedSurface()->GetPaletteObject(), &palette);

  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_TRUE(SetDisplayMode(800, 600, 8));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);
  EXPECT_EQ(GetDisplaySurface(0)->GetWidth(), 800);
  EXPECT_EQ(GetDisplaySurface(0)->GetPaletteObject(), &palette);
  int w = 0, h = 0;
  // The host's own desktop size is checked too, since the surface could be 800 wide without the
  // screen mode having changed.
  Shown(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  // A size no surface can have: nothing is built, and the display is off.
  EXPECT_FALSE(SetDisplayMode(0, 0, 8));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayNone);
  ExpectNothingOfDirectDrawLeft();
  // The failed size must not stick: a valid one is accepted while the display is off, and the next
  // switch builds from it.
  EXPECT_TRUE(SetDisplayMode(640, 480, 8));
  EXPECT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
}

}  // namespace
