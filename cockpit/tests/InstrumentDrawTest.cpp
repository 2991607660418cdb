/*
 * Draws one gauge at a time on a test screen and checks the pixels, the saved background
 * rectangles and the lastDrawn values it leaves. The art is made of flat colours, so a pixel's
 * value tells which image or frame was drawn there. Configure gives a gauge its number of screen
 * buffers, and a change has to be drawn once into each of them before the gauge may rest, which
 * many tests count with Clear and Drew. Cover images, panel swap, switches and aircraft are
 * globals that the base fixture puts back after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "aircraft/Aircraft.h"
#include "cockpit/AttitudeHorizon.h"
#include "cockpit/CardGauge.h"
#include "cockpit/Panel172R.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/tests/PanelTestSupport.h"

namespace {

using namespace paneltest;

constexpr u8 kSky = 71, kGround = 73;

class InstrumentDrawTest : public PanelScreenTest {
 protected:
  void SetUp() override {
    PanelScreenTest::SetUp();
    // The cover is the one image in colour 66, so finding 66 at a gauge's centre proves that the
    // cover was drawn.
    cover_ = MakeImages({{19, 5, 5, 2, 2, false, [](int, int) -> u8 { return 66; }}});
    gPanelCoverImages = cover_.get();
    gPanelBaseY = 0;
    gSwapPanel = 0;
  }
  void TearDown() override {
    // The global is a bare pointer into cover_, which the fixture owns, so it is cleared before
    // cover_ goes away.
    gPanelCoverImages = nullptr;
    gSwapPanel = 0;
    gMasterSwitch.TurnOff();
    gAvionicsSwitch.TurnOff();
    SetAircraft(nullptr);
    PanelScreenTest::TearDown();
  }
  std::unique_ptr<GFXFont> cover_;
};

// ---- Attitude ----

class AttitudeTest : public InstrumentDrawTest {
 protected:
  void SetUp() override {
    InstrumentDrawTest::SetUp();
    // No aircraft: the panel top is 480, so the window is given from above it.
    layout_.centreX = 221, layout_.centreY = 238;
    // Vertical limits are relative to the panel top: 180 - 480 = -300 becomes screen row 180 again
    // when 480 is added. The horizontal limits are plain screen columns.
    layout_.clipLeft = 165, layout_.clipTop = 180 - 480;
    layout_.clipRight = 277, layout_.clipBottom = 300 - 480;
    layout_.size = 96, layout_.skyColour = kSky, layout_.groundColour = kGround;
    gauge_.Configure(1, 0);
  }
  void Draw(int pitch, int bank) {
    Clear();
    layout_.pitch = pitch, layout_.bank = bank;
    // Without the dirty flag a second Draw with the same attitude could leave the cleared screen
    // empty.
    gauge_.SetDirty(1);
    gauge_.DrawAttitude(clear_.get(), clear_.get(), layout_);
  }
  // The first ground row from the window's top down a column.
  int HorizonRow(int x) {
    for (int y = 181; y < 300; ++y)
      if (Pixel(x, y) == kGround) return y;
    return -1;
  }
  AttitudeLayout layout_;
  PanelGauge gauge_;
  std::unique_ptr<GFXFont> clear_ =
      MakeImages({{91, 3, 3, 1, 1, true, [](int, int) -> u8 { return 0; }}});
};

TEST_F(AttitudeTest, PitchShiftsTheHorizonAPixelADegreeUpTo35) {
  Draw(0, 0);
  EXPECT_EQ(HorizonRow(240), 238);
  // Pitch comes in 182 units to the degree: 6370 is 35 degrees, and 8190 is 45, which is held to
  // 35. Nose up puts the line higher, at row 203. Column 240 is used because the cover hides the
  // centre at 221.
  for (int pitch : {6370, 8190}) {
    Draw(pitch, 0);
    EXPECT_EQ(HorizonRow(240), 238 - 35) << pitch;
  }
  Draw(-8190, 0);
  EXPECT_EQ(HorizonRow(240), 238 + 35);
}

TEST_F(AttitudeTest, BankBeyondAQuarterTurnIsInverted) {
  // 181 checks that the picture does not flip back just past the half turn. The samples lie six
  // rows from the line at row 273, far more than a one-degree tilt moves it at this column.
  for (int bank : {180, 181}) {
    Draw(6370, bank);
    // Upside down: the ground lies above the line, which the reversed pitch moves down.
    EXPECT_EQ(Pixel(240, 238 + 35 - 6), kGround) << bank;
    EXPECT_EQ(Pixel(240, 238 + 35 + 6), kSky) << bank;
  }
  // At a quarter turn the horizon stands upright and the pitch moves it sideways, to column 221 +
  // 35 = 256, with the ground on its left.
  Draw(6370, 90);
  EXPECT_EQ(Pixel(221 + 35 - 6, 220), kGround);
  EXPECT_EQ(Pixel(221 + 35 + 6, 220), kSky);
}

TEST_F(AttitudeTest, TheWindowCutsTheDrawAndTheClipComesBack) {
  const RectI before(0, 0, 600, 400);
  gScreen->SetClipRect(&before);
  Draw(0, 30);
  // Taken as a copy, since the pointer leads to the screen's live clip rectangle.
  const RectI after = *gScreen->GetClipRectPtr();
  EXPECT_EQ(after.Left(), 0);
  EXPECT_EQ(after.Bottom(), 400);
  EXPECT_EQ(Pixel(221, 178), kBackground) << "nothing above the window";
  EXPECT_EQ(Pixel(160, 260), kBackground) << "nothing left of it";
}

TEST_F(AttitudeTest, HiddenDrawsOnlyTheCoverAndKeepsTheRows) {
  Draw(1000, 10);
  gauge_.SetHidden(1);
  Draw(3000, 20);
  EXPECT_EQ(Pixel(221, 238), 66);
  EXPECT_EQ(Pixel(240, 260), kBackground);
  // Rows 6 and 7 hold the pitch and bank last drawn. The hidden draw with 3000 and 20 must not
  // touch them, or they would claim something that never reached the screen.
  EXPECT_EQ(gauge_.lastDrawn[6][0], 1000);
  EXPECT_EQ(gauge_.lastDrawn[7][0], 10);
}

TEST_F(AttitudeTest, AnUnchangedAttitudeDrawsOncePerBuffer) {
  for (int buffers = 1; buffers <= 3; ++buffers) {
    gauge_.Configure(buffers, 0);
    layout_.pitch = 500, layout_.bank = 5;
    gauge_.SetDirty(1);
    int draws = 0;
    for (int frame = 0; frame < 3 * buffers; ++frame) {
      Clear();
      gauge_.DrawAttitude(clear_.get(), clear_.get(), layout_);
      draws += Drew();
      // Sets the flag for the next frame: with three buffers it is on for frames 0 to 2 and off
      // for 3 to 8, so three of the nine frames draw.
      gauge_.SetDirty(frame + 1 < buffers ? 1 : 0);
    }
    EXPECT_EQ(draws, buffers);
  }
}

// ---- Heading card ----

class CardTest : public InstrumentDrawTest {
 protected:
  void SetUp() override {
    InstrumentDrawTest::SetUp();
    std::vector<GlyphPlan> plans;
    for (int k = 1; k <= 90; ++k)
      plans.push_back({k, 85, 85, 42, 42, true, [](int, int) -> u8 { return 0; }});
    // None of these images contains colour 20, which is how the tests recognise the heading bug.
    plans.push_back({145, 3, 3, 1, 1, true, [](int, int) -> u8 { return 0; }});
    images_ = MakeImages(plans);
    card_.Configure(1, 0);
  }
  std::unique_ptr<GFXFont> images_;
  CardGauge card_;
};

TEST_F(CardTest, TheBugSitsWhereTheCardShowsItsHeading) {
  struct Case {
    int card, bug;
  } cases[] = {{90, 90}, {0, 0}, {270, 270}};
  for (const Case& c : cases) {
    card_.cardHeading = static_cast<int16_t>(c.card);
    card_.headingBug = static_cast<int16_t>(c.bug);
    card_.SetDirty();
    card_.Draw(images_.get(), 200, 200);
    EXPECT_EQ(card_.needleVertex[0].x, 200) << c.card;
    // The bug is placed at headingBug minus cardHeading, clockwise from the top. Equal values put
    // its first vertex 36 pixels straight above the centre; a bug of 90 on a card at 0 puts it 36
    // to the right, at x = 236.
    EXPECT_EQ(card_.needleVertex[0].y, 200 - 36) << c.card;
    EXPECT_EQ(Pixel(200, 200 - 38), 20) << "the bug is filled in its colour";
  }
  card_.cardHeading = 0, card_.headingBug = 90;
  card_.SetDirty();
  card_.Draw(images_.get(), 200, 200);
  EXPECT_EQ(card_.needleVertex[0].x, 236);
  // The saved rectangle reaches over the bug's far corners.
  const RectI& saved = card_.bgRect[0];
  // The saved rectangle keeps its rows relative to the panel top, so that is added back before
  // comparing with the vertices, which are in screen rows.
  const int top = saved.Top() + Aircraft::kNoPanelTop;
  for (const GaugeVertex& v : card_.needleVertex) {
    EXPECT_GE(v.x, saved.Left());
    EXPECT_LE(v.x, saved.Right());
    EXPECT_GE(v.y, top);
    EXPECT_LE(v.y, top + saved.Bottom() - saved.Top());
  }
}

TEST_F(CardTest, AnglesOutsideTheCardAreStoredAsOne) {
  for (int angle : {0, 400}) {
    card_.displayAngle = static_cast<int16_t>(angle);
    card_.SetDirty();
    card_.Draw(images_.get(), 200, 200);
    // The correction is written into the field itself, and 0 counts as outside just as 400 does.
    EXPECT_EQ(card_.displayAngle, 1) << angle;
  }
}

TEST_F(CardTest, OnlyTheShownValuesRedrawIt) {
  card_.Configure(2, 0);
  card_.displayAngle = 30;
  for (int i = 0; i < 2; ++i) card_.Draw(images_.get(), 200, 200);
  Clear();
  card_.SetCourse(100);
  card_.Draw(images_.get(), 200, 200);
  card_.Draw(images_.get(), 200, 200);
  Clear();
  card_.Draw(images_.get(), 200, 200);
  EXPECT_FALSE(Drew()) << "the course alone changes nothing drawn";
  card_.HeadingBugUp();
  int draws = 0;
  // Moving the bug changes the picture, so two of the four frames draw, one for each buffer.
  for (int i = 0; i < 4; ++i) {
    Clear();
    card_.Draw(images_.get(), 200, 200);
    draws += Drew();
  }
  EXPECT_EQ(draws, 2);
}

TEST_F(CardTest, BugAndCourseWrap) {
  card_.headingBug = 360;
  card_.HeadingBugUp();
  // The bug uses both 0 and 360: up from 360 gives 0, and down from 0 gives 360 again. The course
  // has no 0 and runs from 1 to 360.
  EXPECT_EQ(card_.headingBug, 0);
  card_.HeadingBugDown();
  EXPECT_EQ(card_.headingBug, 360);
  card_.headingBug = 355;
  card_.HeadingBugUp10();
  // A step of ten past the top lands on 0 and not on the remainder 5.
  EXPECT_EQ(card_.headingBug, 0);
  card_.SetCourse(360);
  card_.CourseUp();
  EXPECT_EQ(card_.GetCourse(), 1);
  card_.CourseDown();
  EXPECT_EQ(card_.GetCourse(), 360);
  card_.headingBug = 90;
  // The angle divides the circle into 16-bit units. A quarter of 65536 is 16384, and the
  // conversion comes out one below it.
  EXPECT_EQ(card_.GetHeadingBugAngle(), 16383);
}

// ---- Levers, flaps and lamps ----

std::unique_ptr<GFXFont> Knobs() {
  return MakeImages({{2, 6, 5, 0, 0, false, [](int, int) -> u8 { return 40; }}});
}

TEST_F(InstrumentDrawTest, LeversSlideAPixelADrawUnlessForced) {
  auto knobs = Knobs();
  PanelGauge lever;
  lever.Configure(1, 0);
  // value chooses the knob image, glyph 2 of Knobs(), while displayValue is the place the lever is
  // heading for.
  lever.value = 2;
  lever.displayValue = 0;
  lever.DrawLever(knobs.get(), 100, 300, 17);
  EXPECT_EQ(lever.lastDrawn[0][0], 0);
  lever.displayValue = 10;
  for (int step = 1; step <= 10; ++step) {
    lever.DrawLever(knobs.get(), 100, 300, 17);
    EXPECT_EQ(lever.lastDrawn[0][0], step);
  }
  // Ten steps have raised the knob from row 300 to row 290.
  EXPECT_EQ(Pixel(100, 290), 40);
  lever.displayValue = 3;
  lever.SetForceRedraw(1);
  lever.DrawLever(knobs.get(), 100, 300, 17);
  EXPECT_EQ(lever.lastDrawn[0][0], 3);
  // The forced draw jumps from 10 to 3 but leaves the flag up; the following draw takes it down.
  EXPECT_EQ(lever.GetForceRedraw(), 1);
  lever.DrawLever(knobs.get(), 100, 300, 17);
  EXPECT_EQ(lever.GetForceRedraw(), 0);

  PanelGauge below;
  below.Configure(1, 0);
  below.value = 2;
  Clear();
  below.DrawLever(knobs.get(), 100, 485, 17);
  EXPECT_FALSE(Drew());
  // -1 is the value before any draw. It must survive a draw refused for lying too low, so that the
  // gauge does not count as shown.
  EXPECT_EQ(below.lastDrawn[0][0], -1);
}

TEST_F(InstrumentDrawTest, FlapNotchesKeepInStepWithEveryBufferCount) {
  // Four frames of 40 pixels side by side, coloured 100 to 103. Notch 9 is held to the last frame
  // and shows 103.
  auto frames = MakeBitmap(160, 39, [](int x, int) { return static_cast<u8>(100 + x / 40); });
  for (int buffers = 1; buffers <= 3; ++buffers) {
    PanelGauge flaps;
    flaps.Configure(buffers, 0);
    for (int notch : {1, 2, 9}) {
      flaps.value = static_cast<int16_t>(notch);
      for (int frame = 0; frame < buffers; ++frame) {
        Clear();
        flaps.DrawFlapIndicator(frames.get(), 50, 300);
        EXPECT_EQ(Pixel(55, 310), 100 + std::min(notch, 3)) << buffers << " " << frame;
      }
      Clear();
      flaps.DrawFlapIndicator(frames.get(), 50, 300);
      EXPECT_FALSE(Drew()) << "every buffer shows notch " << notch << " of " << buffers;
    }
    EXPECT_EQ(flaps.bgRect[0].Right() - flaps.bgRect[0].Left(), 40);
    EXPECT_EQ(flaps.bgRect[0].Bottom() - flaps.bgRect[0].Top(), 39);
  }
}

TEST_F(InstrumentDrawTest, RadioLampsLightOncePerBufferAfterAChange) {
  // A dark image is numbered ten above its lit one: 14 is lit in colour 92 and 24 dark in 93, and
  // likewise 10 and 20 with 90 and 91.
  auto digits = MakeImages({{10, 3, 3, 0, 0, false, [](int, int) -> u8 { return 90; }},
                            {14, 3, 3, 0, 0, false, [](int, int) -> u8 { return 92; }},
                            {20, 3, 3, 0, 0, false, [](int, int) -> u8 { return 91; }},
                            {24, 3, 3, 0, 0, false, [](int, int) -> u8 { return 93; }}});
  for (int buffers = 1; buffers <= 3; ++buffers) {
    PanelGauge lamps;
    lamps.Configure(buffers, 0);
    gMasterSwitch.TurnOn();
    gAvionicsSwitch.TurnOn();
    // Set once only: the gauge itself must remember that the change is still due in the other
    // buffers.
    lamps.SetDirty(1);
    for (int frame = 0; frame < buffers; ++frame) {
      Clear();
      lamps.DrawRadioLamps(digits.get(), 0);
      EXPECT_EQ(Pixel(534, 193), 29) << buffers;
    }
    Clear();
    lamps.DrawRadioLamps(digits.get(), 0);
    EXPECT_FALSE(Drew()) << buffers;
  }
  // The DME's mode legend: N1 lights the first image, N2 (or HLD on NAV2) both.
  PanelGauge dme;
  dme.Configure(1, 0);
  for (int n2 : {0, 1}) {
    gDmeIndicator.button[0] = 1, gDmeIndicator.button[2] = n2;
    dme.SetDirty(1);
    Clear();
    dme.DrawRadioLamps(digits.get(), 0);
    EXPECT_EQ(Pixel(543, 185), 92) << n2;
    EXPECT_EQ(Pixel(548, 185), n2 ? 92 : 93) << n2;
  }
  gDmeIndicator.button[0] = gDmeIndicator.button[2] = 0;
  PanelGauge lamps;
  lamps.Configure(1, 0);
  gAvionicsSwitch.TurnOff();
  lamps.SetDirty(1);
  Clear();
  lamps.DrawRadioLamps(digits.get(), 0);
  EXPECT_EQ(Pixel(534, 193), 12);
  EXPECT_EQ(Pixel(576, 325), 91) << "the dark legend";
  gSwapPanel = 1;
  lamps.SetDirty(1);
  Clear();
  lamps.DrawRadioLamps(digits.get(), 0);
  // Both places showed a lamp or legend before the swap, so the background here means they were
  // skipped.
  EXPECT_EQ(Pixel(534, 193), kBackground);
  EXPECT_EQ(Pixel(576, 325), kBackground) << "legend 0 lies in the other panel";
}

// ---- Engine gauges and switches ----

TEST_F(InstrumentDrawTest, BarGaugesWalkAPixelADrawInTheirColours) {
  PanelGauge bar;
  bar.Configure(1, 0);
  bar.DrawBarGauge(10, 100, 3, 10, 5, 37, 5);
  bar.needle1 = 20;
  int draws = 0;
  // The walk from 0 to 20 takes one draw a pixel; the limit of 50 ends the loop if the bar stops
  // short.
  while (bar.lastDrawn[0][0] != 20 && draws < 50) {
    bar.DrawBarGauge(10, 100, 3, 10, 5, 37, 5);
    ++draws;
  }
  EXPECT_EQ(draws, 20);
  // The limits passed in are 5 and 37, and both belong to the outer range: 5 and 37 get colours 44
  // and 40, while 6 to 36 get 36 and 60.
  struct Case {
    int p, top, bottom;
  } cases[] = {{5, 44, 40}, {6, 36, 60}, {36, 36, 60}, {37, 44, 40}};
  for (const Case& c : cases) {
    bar.needle1 = static_cast<int16_t>(c.p);
    // Forcing the redraw makes the bar jump to its position, so each case needs a single draw.
    bar.SetForceRedraw(1);
    Clear();
    bar.DrawBarGauge(10, 100, 3, 10, 5, 37, 5);
    EXPECT_EQ(Pixel(10 + c.p, 101), c.top) << c.p;
    EXPECT_EQ(Pixel(10 + c.p, 110), c.bottom) << c.p;
    EXPECT_EQ(Pixel(11 + c.p, 105), 73) << c.p;
  }
}

TEST_F(InstrumentDrawTest, HobbsCounterShowsTheLastFiveTenths) {
  SetAircraft(std::make_unique<Aircraft>());
  // The counter is fed seconds, and 360 of them make a tenth of an hour: 1234567 tenths, of which
  // the last five digits, 34567, fit on the dial.
  GetAircraft()->AddHobbs(0, 1234567 * 360);
  // Digits are seven rows tall and start at row 8. The left column is coloured 100 plus the digit
  // and the right one 150 plus the digit, so a 7 in the tenths reads 157.
  auto strip = MakeBitmap(10, 77, [](int x, int y) {
    return static_cast<u8>(y < 8 ? 1 : 100 + (y - 8) / 7 + (x >= 5 ? 50 : 0));
  });
  auto needles = MakeNeedles();
  PanelGauge tach;
  tach.Configure(1, 0);
  tach.value = 230;
  tach.DrawTachometer(needles.get(), strip.get(), 300, 300);
  const int shown[5] = {Pixel(287, 307), Pixel(293, 307), Pixel(299, 307), Pixel(305, 307),
                        Pixel(311, 307)};
  EXPECT_EQ(shown[0], 103);
  EXPECT_EQ(shown[1], 104);
  EXPECT_EQ(shown[2], 105);
  EXPECT_EQ(shown[3], 106);
  EXPECT_EQ(shown[4], 157) << "the tenths from their own column";
}

TEST_F(InstrumentDrawTest, SwitchesRedrawOnlyWhenTheirStateChanges) {
  auto art = MakeBitmap(130, 36, [](int x, int) { return static_cast<u8>(x < 8 ? 30 : 31); });
  PanelGauge master;
  master.Configure(2, 0);
  auto draw = [&](PanelGauge& g) {
    Clear();
    g.DrawSplitSwitch(art.get(), 50, 50, 1, 5);
    return Drew();
  };
  EXPECT_TRUE(draw(master));
  EXPECT_TRUE(draw(master));
  EXPECT_FALSE(draw(master));
  master.SetDirty(1);
  EXPECT_FALSE(draw(master)) << "dirty does not redraw a switch";
  master.TurnOn();
  EXPECT_TRUE(draw(master));
  EXPECT_EQ(Pixel(50, 50), 31);
  // Configuring again makes the gauge forget what each buffer shows, so it draws although its
  // state is the same.
  master.Configure(2, 0);
  EXPECT_TRUE(draw(master));

  PanelGauge rocker;
  rocker.Configure(1, 0);
  rocker.TurnOn();
  rocker.DrawRockerSwitch(art.get(), 100, 446, 5);
  // Switched on, the rocker is drawn 13 rows higher than when off, at 433 instead of 446.
  EXPECT_EQ(rocker.bgPos[0].y, 446 - 13);
  rocker.TurnOff();
  rocker.DrawRockerSwitch(art.get(), 100, 446, 5);
  EXPECT_EQ(rocker.bgPos[0].y, 446);

  // A selector position from a saved flight past its table shows the last frame.
  PanelGauge fuel;
  fuel.Configure(1, 0);
  fuel.position = 12;
  fuel.DrawSelectorSwitch(art.get(), 20, 20, 7, 5);
  // The held frame is used for drawing alone; lastDrawn records the raw position 12.
  EXPECT_EQ(fuel.lastDrawn[0][0], 12);
}

TEST_F(InstrumentDrawTest, TrimTickStopsElevenPixelsFromCentre) {
  auto wheels = MakeImages({{60, 11, 31, 0, 0, true, [](int, int) -> u8 { return 0; }}});
  // 34 already reaches the stop, so 100 must give the same picture, and the negative values mirror
  // it.
  for (int value : {34, 100, -34, -100}) {
    PanelGauge trim;
    trim.Configure(1, 0);
    trim.value = value;
    trim.DrawTrimIndicator(wheels.get(), 200, 200, 44);
    const int t = value > 0 ? 11 : -11;
    EXPECT_EQ(trim.lastDrawn[1][0], t);
    // Positive trim moves the tick up from row 220: at 11 the tick is on row 209 with colour 73 on
    // row 210, at -11 they are on rows 231 and 232.
    EXPECT_EQ(Pixel(208, 220 - t), 44) << value;
    EXPECT_EQ(Pixel(208, 221 - t), 73) << value;
  }
}

}  // namespace
