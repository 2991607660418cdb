/*
 * Checks how a needle or card angle becomes one stored image plus a mirror or turn, and where that
 * image's pixels then land. The choice and rounding tests work on plain numbers, while the drawing
 * tests paint generated images onto the fixture's screen and read pixels back. Expected pixels
 * come from the source image itself, and a source pixel of 0 is a hole that must show the
 * background.
 */
#include "cockpit/NeedleRenderer.h"

#include "cockpit/tests/PanelTestSupport.h"

namespace {

using namespace paneltest;

TEST(NeedleChoice, AnglesPickTheImageAndMirrorOfTheirQuadrant) {
  struct Case {
    int angle, index, mode;
  };
  // Mode 1 mirrors left to right, 2 top to bottom and 3 both ways: 135 gives 180 - 135 = 45 with
  // mode 2, and 300 gives 360 - 300 = 60 with mode 1. Straight up is image 91, not 0. Whole turns
  // drop out, so 725 becomes 5, while -5 is held at straight up.
  const Case cases[] = {{0, 91, 0},  {360, 91, 0}, {180, 91, 2}, {90, 90, 0},  {270, 90, 3},
                        {361, 1, 0}, {-5, 91, 0},  {1, 1, 0},    {135, 45, 2}, {300, 60, 1},
                        {725, 5, 0}, {1081, 1, 0}, {720, 91, 0}};
  for (const Case& c : cases) {
    const NeedleRenderer::Choice choice = NeedleRenderer::ChooseNeedle(c.angle);
    EXPECT_EQ(choice.index, c.index) << c.angle;
    EXPECT_EQ(choice.mode, c.mode) << c.angle;
  }
  EXPECT_EQ(NeedleRenderer::ChooseCard(90).index, 90);
  EXPECT_EQ(NeedleRenderer::ChooseCard(90).mode, 0);
  // Card quarters run from 1 to 90, so 91 starts the next quarter at image 1 and 360 ends the last
  // one at image 90.
  EXPECT_EQ(NeedleRenderer::ChooseCard(91).index, 1);
  EXPECT_EQ(NeedleRenderer::ChooseCard(91).mode, 3);
  EXPECT_EQ(NeedleRenderer::ChooseCard(360).index, 90);
  EXPECT_EQ(NeedleRenderer::ChooseCard(360).mode, 1);
}

TEST(NeedleGeometry, PolarOffsetAndRounding) {
  Point2I p;
  // Angles run clockwise from straight up with y positive upward; at 45 degrees both parts are
  // 7.07 and round to 7.
  const struct { int angle, x, y; } cases[] = {{0, 0, 10}, {90, 10, 0}, {180, 0, -10}, {45, 7, 7}};
  for (const auto& c : cases) {
    NeedleRenderer::PolarOffset(10, c.angle, &p);
    EXPECT_EQ(p.x, c.x) << c.angle;
    EXPECT_EQ(p.y, c.y) << c.angle;
  }
  EXPECT_EQ(RoundHalfTowardZero(0.5), 0);
  EXPECT_EQ(RoundHalfTowardZero(-0.5), 0);
  EXPECT_EQ(RoundHalfTowardZero(0.51), 1);
  EXPECT_EQ(RoundHalfTowardZero(2.7), 3);
  EXPECT_EQ(RoundHalfTowardZero(-2.7), -3);
}

using NeedleDrawTest = PanelScreenTest;

TEST_F(NeedleDrawTest, MirroredNeedleIsPixelExactAndKeepsItsHoles) {
  auto needles = MakeImages({{20, 7, 45, 3, 40, true, [](int x, int y) -> u8 {
                                return (x + y) % 4 == 0 ? 0 : static_cast<u8>(10 + x + y % 9);
                              }}});
  GFXBitmap* source = needles->GetBitmap(20);
  Point2I size, hot;
  NeedleRenderer::DrawNeedle(needles.get(), 100, 100, &size, &hot, 200);  // 200: image 20, both
  EXPECT_EQ(size.x, 7);
  EXPECT_EQ(size.y, 45);
  // The hot spot is mirrored with the image: 7 - 1 - 3 = 3 across and 45 - 1 - 40 = 4 down.
  EXPECT_EQ(hot.x, 3);
  EXPECT_EQ(hot.y, 4);
  for (int r = 0; r < 45; ++r)
    for (int c = 0; c < 7; ++c) {
      const u8 from = *source->GetAddress(6 - c, 44 - r);
      ASSERT_EQ(Pixel(100 - 3 + c, 100 - 4 + r), from ? from : kBackground) << c << "," << r;
    }
  EXPECT_TRUE(source->flags & kBitmapTransparent);
}

TEST_F(NeedleDrawTest, StoredNeedleHasItsHotSpotOnThePivot) {
  auto needles = MakeNeedles();
  Point2I size, hot;
  NeedleRenderer::DrawNeedle(needles.get(), 50, 60, &size, &hot, 30);
  GFXBitmap* source = needles->GetBitmap(30);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 7; ++c) {
      const u8 from = *source->GetAddress(c, r);
      ASSERT_EQ(Pixel(50 - 3 + c, 60 - 6 + r), from ? from : kBackground);
    }
}

TEST_F(NeedleDrawTest, CardsTurnByQuarterTurnsAndANonSquareCardIsNotTurned) {
  auto card =
      MakeImages({{7, 5, 3, 2, 1, true, [](int x, int y) -> u8 { return 40 + x + y; }},
                  {90, 5, 5, 2, 2, true, [](int x, int y) -> u8 { return 10 + x + 5 * y; }}});
  NeedleRenderer::DrawCard(card.get(), 20, 20, 360);  // image 90 turned clockwise
  GFXBitmap* source = card->GetBitmap(90);
  // Clockwise, source row r becomes column 4 - r, and source column c becomes row c.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Pixel(18 + (4 - r), 18 + c), *source->GetAddress(c, r));
  Clear();
  NeedleRenderer::DrawCard(card.get(), 40, 40, 187);  // image 7, which cannot turn
  // The top left pixel is still the source's own 40; a half turn would have brought 46 here.
  EXPECT_EQ(Pixel(38, 39), 40);
  EXPECT_EQ(Pixel(42, 41), 46);
  Clear();
  NeedleRenderer::DrawCard(card.get(), 40, 40, 45);  // no image 45: nothing, no crash
  EXPECT_FALSE(Drew());
  GFXBitmap* target = GFXBitmap::Create(5, 5, 8);
  EXPECT_FALSE(NeedleRenderer::RotateQuarter(card.get(), target, 7, 1));
  GFXBitmap::Delete(target, true);
}

}  // namespace
