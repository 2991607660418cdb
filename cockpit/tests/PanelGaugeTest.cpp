/*
 * Draws cockpit gauges into a test screen, then reads back single pixels and the gauges' own
 * fields. A test sets a gauge's inputs, clears the screen, draws, and checks both what appeared
 * and what was written back, because drawing can skip an unchanged value or correct an input in
 * place. Many of the synthetic images are coloured by number, row or column, so one pixel tells
 * which part was used. The fixtures own these images and lend the cover to the drawing code
 * through the global gPanelCoverImages.
 */
#include "cockpit/PanelGauge.h"

#include <cstdlib>

#include "cockpit/tests/PanelTestSupport.h"

namespace {

using namespace paneltest;

class GaugeTest : public PanelScreenTest {
 protected:
  void SetUp() override {
    PanelScreenTest::SetUp();
    cover_ = MakeImages({{19, 5, 5, 2, 2, false, [](int, int) -> u8 { return 66; }}});
    gPanelCoverImages = cover_.get();
  }
  void TearDown() override {
    // cover_ still owns the images here and frees them when the fixture is destroyed, after
    // TearDown; a pointer left in the global would dangle.
    gPanelCoverImages = nullptr;
    PanelScreenTest::TearDown();
  }
  // Draws once and answers whether anything reached the screen.
  bool DrawNeedle(PanelGauge& gauge) {
    Clear();
    gauge.DrawNeedleGauge(needles_.get(), 100, 100);
    return Drew();
  }
  std::unique_ptr<GFXFont> needles_ = MakeNeedles();
  std::unique_ptr<GFXFont> cover_;
};

TEST_F(GaugeTest, EachBackBufferDrawsAValueOnceAndThenSkipsIt) {
  // Each back buffer keeps its own last value. With two buffers, 45 draws twice and is then
  // skipped four times; 46 draws twice again, once for each buffer still showing 45.
  for (int buffers = 1; buffers <= 3; ++buffers) {
    PanelGauge gauge;
    gauge.Configure(buffers, 0);
    gauge.value = 45;
    for (int i = 0; i < buffers; ++i) EXPECT_TRUE(DrawNeedle(gauge)) << buffers << " " << i;
    for (int i = 0; i < 2 * buffers; ++i) EXPECT_FALSE(DrawNeedle(gauge)) << buffers;
    gauge.value = 46;
    for (int i = 0; i < buffers; ++i) EXPECT_TRUE(DrawNeedle(gauge)) << buffers;
    EXPECT_FALSE(DrawNeedle(gauge));
    gauge.SetDirty(1);
    EXPECT_TRUE(DrawNeedle(gauge));
  }
}

TEST_F(GaugeTest, AFreshGaugeDrawsEveryTimeAndSavesNothing) {
  PanelGauge gauge;
  gauge.value = 10;
  EXPECT_TRUE(DrawNeedle(gauge));
  EXPECT_TRUE(DrawNeedle(gauge));
  EXPECT_EQ(gauge.bgSaved[0], 0);
}

TEST_F(GaugeTest, HiddenShowsTheCoverAndLeavesTheCaches) {
  PanelGauge gauge;
  gauge.Configure(1, 0);
  gauge.value = 30;
  DrawNeedle(gauge);
  gauge.SetHidden(1);
  // The value changes under the cover. Because the covered draw leaves 30 in lastDrawn, the first
  // visible draw still sees 31 as new; had the cache taken 31, that draw would be skipped.
  gauge.value = 31;
  Clear();
  gauge.DrawNeedleGauge(needles_.get(), 100, 100);
  EXPECT_EQ(Pixel(100, 100), 66);
  EXPECT_EQ(gauge.lastDrawn[0][0], 30);
  gauge.SetHidden(0);
  EXPECT_TRUE(DrawNeedle(gauge));
  EXPECT_EQ(gauge.lastDrawn[0][0], 31);
}

TEST_F(GaugeTest, AMissingImageIsNotDrawnThrough) {
  auto few = MakeNeedles(1, 10);
  PanelGauge gauge;
  gauge.Configure(1, 0);
  gauge.value = 50;
  Clear();
  gauge.DrawNeedleGauge(few.get(), 100, 100);
  gauge.DrawNeedleGauge(nullptr, 100, 100);
  EXPECT_FALSE(Drew());
  gPanelCoverImages = nullptr;
  gauge.SetHidden(1);
  gauge.DrawNeedleGauge(few.get(), 100, 100);
  EXPECT_FALSE(Drew());
}

TEST_F(GaugeTest, SavedBackgroundIsWidenedByOneAndTakenFromThePanelTop) {
  // Without an aircraft the panel's top edge is the bottom of the screen.
  PanelGauge gauge;
  gauge.Configure(1, 0);
  RectI out;
  // Across, 100 + 30 + 1 gives the right edge 131. Down, screen row 500 becomes 500 - 480 = 20 in
  // the panel bitmap, and 20 + 40 + 1 gives 61.
  gauge.SaveBackground(RectI(0, 0, 30, 40), &out, Point2I(100, 500));
  EXPECT_EQ(out.Left(), 100);
  EXPECT_EQ(out.Top(), 20);
  EXPECT_EQ(out.Right(), 131);
  EXPECT_EQ(out.Bottom(), 61);
  EXPECT_EQ(gauge.bgSaved[0], 1);
}

TEST(PanelRect, RepairsAreClippedToThePanelBitmap) {
  struct Case {
    RectI source;
    Point2I at;
    bool left;
    RectI clipped;
    Point2I moved;
  };
  // Edges are inclusive, so a 640 by 309 bitmap ends at column 639 and row 308. Cutting the left
  // or top moves the destination by the same amount: a top of -2 becomes 0 and y goes from 169 to
  // 171. Cutting the right or bottom leaves the destination alone.
  const Case cases[] = {
      {RectI(10, 20, 40, 60), Point2I(10, 191), true, RectI(10, 20, 40, 60), Point2I(10, 191)},
      {RectI(-3, -2, 12, 9), Point2I(-3, 169), true, RectI(0, 0, 12, 9), Point2I(0, 171)},
      {RectI(630, 300, 641, 312), Point2I(630, 471), true, RectI(630, 300, 639, 308),
       Point2I(630, 471)},
      {RectI(650, 10, 660, 20), Point2I(650, 181), false, RectI(), Point2I()},
      {RectI(5, -40, 9, -30), Point2I(5, 131), false, RectI(), Point2I()},
  };
  for (const Case& c : cases) {
    RectI source = c.source;
    Point2I at = c.at;
    ASSERT_EQ(ClipPanelRect(&source, &at, 640, 309), c.left);
    if (!c.left) continue;
    EXPECT_EQ(source.Left(), c.clipped.Left());
    EXPECT_EQ(source.Top(), c.clipped.Top());
    EXPECT_EQ(source.Right(), c.clipped.Right());
    EXPECT_EQ(source.Bottom(), c.clipped.Bottom());
    EXPECT_EQ(at.x, c.moved.x);
    EXPECT_EQ(at.y, c.moved.y);
  }
}

TEST_F(GaugeTest, TheAltimeterSettingStartsFromTheWeathersPressure) {
  PanelGauge gauge;
  EXPECT_EQ(gauge.GetAltimeterSetting(), 2992);
  EXPECT_EQ(gAltimeterGauge.GetAltimeterSetting(), gauge.GetAltimeterSetting());
}

TEST_F(GaugeTest, StepBufferBackLetsOneGaugeDrawTwiceIntoOneSlot) {
  PanelGauge gauge;
  gauge.Configure(2, 0);
  gauge.StepBufferBack();
  EXPECT_EQ(gauge.bufferIndex, 1);
  gauge.StepBufferBack();
  EXPECT_EQ(gauge.bufferIndex, 0);
}

// ---- Altimeter ----

class AltimeterTest : public GaugeTest {
 protected:
  void Draw() {
    Clear();
    // Some cases repeat the value and change only the setting; marking the gauge dirty keeps such
    // a draw from being skipped.
    gauge.SetDirty(1);
    gauge.DrawAltimeter(needles_.get(), needles_.get(), needles_.get(), strip.get(), flag.get(),
                        200, 200);
  }
  PanelGauge gauge;
  // Each row of the setting strip and each column of the flag strip has its own colour.
  std::unique_ptr<GFXBitmap> strip =
      MakeBitmap(13, 320, [](int, int y) { return u8(y % 200 + 1); });
  std::unique_ptr<GFXBitmap> flag = MakeBitmap(36, 11, [](int x, int) { return u8(x + 100); });
};

TEST_F(AltimeterTest, SettingWindowAndLowAltitudeFlagStayOnTheirStrips) {
  gauge.Configure(1, 0);
  struct Case {
    int setting, value, row, column;
  };
  // The strip moves one row per unit of setting: 3100 is 108 above 2992, and row 183 becomes 291.
  // At that rate 3200 would be row 391 and 2400 row -409, so the start is held at 305 and 1. The
  // flag column is likewise held between 0 and 18.
  const Case cases[] = {{3100, 0, 291, 0},   {3200, 0, 305, 0},   {2400, 0, 1, 0},
                        {2992, 40, 183, 18}, {2992, 36, 183, 18}, {2992, -50, 183, 0}};
  for (const Case& c : cases) {
    gauge.altimeterSetting = static_cast<int16_t>(c.setting);
    gauge.value = c.value;
    Draw();
    EXPECT_EQ(Pixel(225, 193), c.row % 200 + 1) << c.setting;
    EXPECT_EQ(Pixel(192, 213), c.column + 100) << c.value;
  }
}

// ---- Turn coordinator ----

class TurnCoordinatorTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    std::vector<GlyphPlan> plans;
    // Symbol image k is filled with k + 100, so the middle pixel names the image drawn: 120 means
    // image 20.
    for (int k = 1; k <= 25; ++k)
      plans.push_back({k, 9, 5, 4, 2, true, [k](int, int) { return u8(k + 100); }});
    plans.push_back({50, 3, 3, 0, 0, true, [](int, int) -> u8 { return 60; }});
    plans.push_back({51, 3, 3, 0, 0, true, [](int, int) -> u8 { return 61; }});
    plans.push_back({52, 2, 2, 0, 0, true, [](int, int) -> u8 { return 62; }});
    plans.push_back({53, 2, 2, 0, 0, true, [](int, int) -> u8 { return 63; }});
    images = MakeImages(plans);
    gauge.Configure(1, 0);
  }
  void Draw() {
    Clear();
    gauge.DrawTurnCoordinator(images.get(), 300, 300, 1);
  }
  std::unique_ptr<GFXFont> images;
  PanelGauge gauge;
};

TEST_F(TurnCoordinatorTest, AfterAResetTheSymbolJumpsAndTheBallWalks) {
  gauge.value = 20;
  gauge.value2 = 27;
  Draw();
  EXPECT_EQ(gauge.value, 20);
  EXPECT_EQ(gauge.value2, 2);
  EXPECT_EQ(Pixel(300, 300), 120);
  // The draw replaced the requested 27 with the 2 it had reached, so the request is made again;
  // the ball then gets one step further, to 3.
  gauge.value2 = 27;
  Draw();
  EXPECT_EQ(gauge.value2, 3);
  gauge.SetForceRedraw(1);
  gauge.value2 = 27;
  Draw();
  EXPECT_EQ(gauge.value2, 27);
}

TEST_F(TurnCoordinatorTest, ASymbolOnTheOtherSideGoesThroughLevelFirst) {
  gauge.value = 5;
  gauge.value2 = 27;
  Draw();
  gauge.value = 20;
  // Going from 5 to 20 crosses the level symbol 14, so this draw stops there and writes 14 back.
  Draw();
  EXPECT_EQ(gauge.value, 14);
  gauge.value = 1;
  Draw();
  EXPECT_EQ(gauge.value, 1);
}

TEST_F(TurnCoordinatorTest, TubeEndsShowOnlyNearTheEnds) {
  for (int ball : {19, 20, 40, 41}) {
    // Without the reset and the forced redraw the ball would walk from the previous case's
    // position and not yet be at the one asked for.
    gauge.Reset();
    gauge.SetForceRedraw(1);
    gauge.value = 1;
    gauge.value2 = static_cast<int16_t>(ball);
    Draw();
    // The image is placed by its bottom-left corner.
    EXPECT_EQ(Pixel(270, 324) == 62, ball < 20) << ball;
    EXPECT_EQ(Pixel(321, 324) == 63, ball > 40) << ball;
  }
}

// ---- Course-deviation indicator and compass ----

class CdiTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    std::vector<GlyphPlan> plans;
    for (int k = 1; k <= 90; ++k)
      plans.push_back({k, 5, 5, 2, 2, true, [](int, int) -> u8 { return 0; }});
    for (int k = 149; k <= 156; ++k)
      plans.push_back({k, 1, 1, 0, 0, true, [k](int, int) { return u8(k - 100); }});
    images = MakeImages(plans);
    gauge.Configure(1, 0);
  }
  // Pixels of the needle colour in a row or column from a point; the fixed overlays lie on
  // top of the needles and count as theirs.
  int Run(int x, int y, int dx, int dy) const {
    int n = 0;
    for (u8 p; (p = Pixel(x + n * dx, y + n * dy)) == 39 || p == 50 || p == 51;) ++n;
    return n;
  }
  std::unique_ptr<GFXFont> images;
  PanelGauge gauge;
};

TEST_F(CdiTest, NeedleAndBarLengthsAndTheFlagCorrection) {
  // Deflections are pixels from the centre at (200, 200): -20 puts the vertical needle at x 180,
  // and 25 puts the bar at y 225.
  gauge.cdiDeflection = -20;
  gauge.glideslopeDeflection = 25;
  gauge.toFromFlag = 3;
  gauge.cardHeading = 90;
  Clear();
  gauge.DrawCdi(images.get(), 200, 200);
  EXPECT_EQ(gauge.toFromFlag, 0);
  EXPECT_EQ(Run(180, 177, 0, 1), 47);  // a vertical needle of 47 pixels from y - 23
  EXPECT_EQ(Run(185, 225, 1, 0), 31);  // the glideslope bar 31 pixels long at y + 25
  EXPECT_EQ(Pixel(185, 226), 73);
  EXPECT_NE(Pixel(215, 189), 52);  // no TO flag
  gauge.glideslopeDeflection = 0;
  gauge.cdiDeflection = 0;
  gauge.toFromFlag = 1;
  Clear();
  gauge.DrawCdi(images.get(), 200, 200);
  // The bar's length depends on its height: 31 pixels at 25 below the centre, but 49 through the
  // centre, from x 176 to 224.
  EXPECT_EQ(Run(176, 200, 1, 0), 49);
  EXPECT_EQ(Pixel(215, 189), 52);
}

TEST_F(GaugeTest, CompassReadsThePeriodicStripAtNorth) {
  auto strip = MakeBitmap(256, 11, [](int x, int) { return u8(x % 250 + 1); });
  PanelGauge compass;
  struct Case {
    int heading, stored, firstColumn;
  };
  // The columns follow 215 * (360 - heading) / 360, rounded down, with 360 counted as 0: 180 gives
  // 107, 1 gives 214 and 360 gives 215. A heading of 0 or 361 is stored back as 1, while 360
  // stays.
  const Case cases[] = {
      {360, 360, 215}, {359, 359, 0}, {0, 1, 214}, {361, 1, 214}, {180, 180, 107}};
  for (const Case& c : cases) {
    compass.cardHeading = static_cast<int16_t>(c.heading);
    Clear();
    compass.DrawMagneticCompass(strip.get(), nullptr, 0, 0, 50, 50);
    EXPECT_EQ(compass.cardHeading, c.stored);
    EXPECT_EQ(Pixel(50, 50), c.firstColumn + 1) << c.heading;
  }
}

}  // namespace
