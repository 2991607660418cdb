/*
 * Draws the radio heads, transponder, thermometer, clock and audio panel into a recording sink and
 * compares the texts, lines and images that arrive. The fixture swaps in fake receivers and a fake
 * click voice through the hooks, then clears the gauges' buttons and dirty marks, repairs the
 * systems and turns the power on. A test sets fields on the global gauges, calls a draw method and
 * reads the sink. Much of this is about redrawing: a head that finds nothing changed draws
 * nothing, so tests clear the sink or raise a dirty mark between frames.
 */
#include "cockpit/RadioStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/World.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"

namespace {

// Serves texts and images alike; for an image the text holds the source corner, so left 9 and top
// 0 is stored as "9,0".
struct Drawn {
  int x, y;
  std::string text;
};
struct DrawnLine {
  int x0, y0, x1, y1, colour;
};

// Appends to its lists and drops nothing until Clear, so index 0 is the oldest draw since then and
// back() the newest.
class RecordingSink : public PanelDrawSink {
 public:
  void Text(GFXFont*, int x, int y, const char* text) override { texts.push_back({x, y, text}); }
  void Line(int x0, int y0, int x1, int y1, int colour) override {
    lines.push_back({x0, y0, x1, y1, colour});
  }
  void Image(GFXBitmap*, int left, int top, int, int, int x, int y) override {
    images.push_back({x, y, std::to_string(left) + "," + std::to_string(top)});
  }
  void Clear() { texts.clear(), lines.clear(), images.clear(); }
  // The texts joined, "|" between draws.
  std::string Joined() const {
    std::string s;
    for (const Drawn& d : texts) s += (s.empty() ? "" : "|") + d.text;
    return s;
  }
  std::vector<Drawn> texts;
  std::vector<DrawnLine> lines;
  std::vector<Drawn> images;
};

// The fake receivers and click voice the heads ask.
uint16_t gStation[3] = {};
uint8_t gFlags[3] = {};
bool gClickSounds = false;
int gLatchClears = 0;

class RadioStackTest : public ::testing::Test {
 protected:
  // Tests with several cases also call this by hand, to start a case with an empty sink, repaired
  // systems and the power on.
  void SetUp() override {
    SetPanelDrawSink(&sink_);
    sink_.Clear();
    saved_ = GetRadioStackHooks();
    RadioStackHooks& hooks = GetRadioStackHooks();
    hooks = RadioStackHooks{};
    hooks.stationWord = [](int n) { return gStation[n]; };
    hooks.stationFlags = [](int n) { return gFlags[n]; };
    // Answers for one wave number only, so a lamp that asked about another sound would be told it
    // is silent.
    hooks.clickPlaying = [](int16_t wave) { return gClickSounds && wave == 10012; };
    hooks.clearHoldLatch = [] { ++gLatchClears; };
    gStation[1] = gStation[2] = 0, gFlags[1] = gFlags[2] = 0;
    gClickSounds = false, gLatchClears = 0;
    for (int i = 0; i < gPanelGaugeCount; ++i) {
      gPanelGauges[i]->Configure(1, 0);
      for (int& b : gPanelGauges[i]->button) b = 0;
      gPanelGauges[i]->dirty = 0;
    }
    SystemReliability::RepairAll();
    Power(true);
    ResetFlightModelGlobals();
  }
  void TearDown() override {
    GetRadioStackHooks() = saved_;
    SetPanelDrawSink(nullptr);
    SystemReliability::RepairAll();
    Power(false);
    gWorld.Reset();
  }
  static void Power(bool on) {
    gMasterSwitch.switchState = on;
    gAvionicsSwitch.switchState = on;
  }
  RecordingSink sink_;
  RadioStackHooks saved_;
};

TEST_F(RadioStackTest, FrequencyWindowsShowTheirDigitsOrBlanks) {
  struct Case {
    const char* what;
    bool powered;
    bool nav1Failed;
    int radio, hundreds;
    const char* shown;
  };
  // Blanks fill the same cells as the digits: three for a whole part with its leading 1, two for
  // the fraction. With hundreds 0 the whole part 17 takes two cells, as in the ADF row.
  const Case cases[] = {
      {"NAV 117.30", true, false, 1, 1, "117|30"},
      {"avionics off", false, false, 1, 1, "   |  "},
      {"COM1 shares the NAV1 failure", true, true, 1, 1, "   |  "},
      {"NAV2 keeps working", true, true, 2, 1, "117|30"},
      {"ADF 0330 kHz", true, false, -1, 0, "17|30"},
  };
  for (const Case& c : cases) {
    SetUp();
    Power(c.powered);
    // The COM1 head is drawn as radio 1, and that number ties it to the NAV1 device; radio 2 with
    // the same failure still shows digits.
    gSysRelElectrical.DeviceAt(SysRelElectrical::kNav1).failed = c.nav1Failed;
    gCom1Radio.activeWhole = 17, gCom1Radio.activeFraction = 30;
    gCom1Radio.DrawActiveFrequency(nullptr, 503, 265, 18, c.hundreds, c.radio);
    EXPECT_EQ(sink_.Joined(), c.shown) << c.what;
    ASSERT_EQ(sink_.texts.size(), 2u);
    EXPECT_EQ(sink_.texts[1].x, 503 + 18) << c.what;
  }
  // An unchanged frequency draws nothing in the next frame; a changed one draws again.
  sink_.Clear();
  gCom1Radio.DrawActiveFrequency(nullptr, 503, 265, 18, 0, -1);
  EXPECT_TRUE(sink_.texts.empty());
  gCom1Radio.activeFraction = 35;
  gCom1Radio.DrawActiveFrequency(nullptr, 503, 265, 18, 0, -1);
  EXPECT_EQ(sink_.Joined(), "17|35");
}

TEST_F(RadioStackTest, StandbyWindowShowsTheBearingReadout) {
  struct Case {
    int bearing;
    bool powered;
    const char* shown;
  };
  // The readout is right-aligned in five cells. -1 stands for no bearing, 45 is padded to 045, and
  // 1359 keeps its last three digits, 359.
  const Case cases[] = {
      {-1, true, "  ---"}, {45, true, "  045"}, {1359, true, "  359"}, {45, false, "     "}};
  for (const Case& c : cases) {
    SetUp();
    Power(c.powered);
    gNav1Radio.showBearing = 1;
    gNav1Radio.bearingReadout = static_cast<int16_t>(c.bearing);
    gNav1Radio.frequencyChanged = 1;
    gNav1Radio.DrawStandbyFrequency(nullptr, 606, 265, 18, 1);
    EXPECT_EQ(sink_.Joined(), c.shown) << c.bearing;
    EXPECT_EQ(gNav1Radio.frequencyChanged, 0);
  }
}

TEST_F(RadioStackTest, BcdWordTunesWholeAndHundredths) {
  // Each hex digit is one decimal digit: the high byte 08 is 8 and the low byte 25 is 25, where a
  // plain binary reading would give 37.
  gNav1Radio.SetActiveFromBcd(0x0825);
  EXPECT_EQ(gNav1Radio.GetActiveWhole(), 8);
  EXPECT_EQ(gNav1Radio.GetActiveFraction(), 25);
  gNav1Radio.SetActiveFromBcd(0x1750);
  EXPECT_EQ(gNav1Radio.GetActiveWhole(), 17);
  EXPECT_EQ(gNav1Radio.GetActiveFraction(), 50);
}

TEST_F(RadioStackTest, DmeHeadShowsDistanceSpeedAndTimeWithTheRangeMark) {
  gDmeIndicator.button[0] = 1;  // N1
  // Receiver 1 needs a station word other than zero to count as tuned; zeroing it below brings the
  // dashes.
  gStation[1] = 77, gFlags[1] = 1;
  // Three cells hold the distance, so 1234 shows as 234; speed 95 is padded to 095 and 7 minutes
  // to 07.
  gDmeIndicator.dmeDistance = 1234, gDmeIndicator.dmeSpeed = 95, gDmeIndicator.dmeMinutes = 7;
  gDmeIndicator.DrawDmeHead(nullptr, 100, 5);
  EXPECT_EQ(sink_.Joined(), "234|095|07");
  EXPECT_EQ(sink_.texts[0].x, 523);
  EXPECT_EQ(sink_.texts[0].y, 293);
  ASSERT_EQ(sink_.lines.size(), 2u);
  EXPECT_EQ(sink_.lines[0].colour, 29);
  EXPECT_EQ(gDmeIndicator.dmeLastStation, 77);
  // Nothing changed: nothing drawn.
  sink_.Clear();
  gDmeIndicator.DrawDmeHead(nullptr, 100, 5);
  EXPECT_TRUE(sink_.texts.empty());
  // The station lost: dashes and the mark dark.
  gStation[1] = 0;
  gDmeIndicator.DrawDmeHead(nullptr, 100, 5);
  EXPECT_EQ(sink_.Joined(), "---|---|--");
  EXPECT_EQ(sink_.lines[0].colour, 73);
  // Unpowered: blanks, drawn every frame.
  Power(false);
  for (int frame = 0; frame < 2; ++frame) {
    sink_.Clear();
    gDmeIndicator.DrawDmeHead(nullptr, 100, 5);
    EXPECT_EQ(sink_.Joined(), "   |   |  ");
  }
}

TEST_F(RadioStackTest, TransponderCodeAndAltitude) {
  gTransponder.activeWhole = 12, gTransponder.activeFraction = 0;
  gTransponder.value = 45;
  gTransponder.DrawAltitudeReadout(nullptr, 584, 341);
  gTransponder.StepBufferBack();
  gTransponder.DrawActiveFrequency(nullptr, 610, 341, 12, 0, -2);
  EXPECT_EQ(sink_.Joined(), "045|12|00");
  EXPECT_EQ(gTransponder.bufferIndex, 0);
  SetUp();
  gSysRelElectrical.DeviceAt(SysRelElectrical::kTransponder).failed = 1;
  gTransponder.value = -3;
  gTransponder.DrawAltitudeReadout(nullptr, 584, 341);
  gTransponder.DrawActiveFrequency(nullptr, 610, 341, 12, 0, -2);
  EXPECT_EQ(sink_.Joined(), "   |  |  ");
}

TEST_F(RadioStackTest, OutsideAirTemperatureInBothUnits) {
  struct Case {
    int celsius;
    int stored;
    const char* fahrenheit;
    const char* shownCelsius;
  };
  // The gauge's value stays in Fahrenheit whichever unit is shown: 30 C is stored as 30 * 9 / 5 +
  // 32 = 86, though the window reads 30.
  const Case cases[] = {{0, 32, " 32", "  0"}, {-40, -39, "-39", "-39"}, {30, 86, " 86", " 30"}};
  for (const Case& c : cases) {
    // The flight model keeps the temperature in 1/256 degree, so 30 degrees goes in as 7680.
    gFlightModelState.FMITat = static_cast<int16_t>(c.celsius * 256);
    for (int unit = 0; unit < 2; ++unit) {
      sink_.Clear();
      gOutsideAirTempGauge.button[0] = unit;
      gOutsideAirTempGauge.DrawOutsideAirTemp(nullptr, 599, 462, 5);
      EXPECT_EQ(gOutsideAirTempGauge.value, c.stored) << c.celsius;
      ASSERT_GE(sink_.texts.size(), 2u);
      EXPECT_EQ(sink_.texts[0].text, unit ? c.shownCelsius : c.fahrenheit) << c.celsius;
      EXPECT_EQ(sink_.texts[1].text[0],
                unit ? RadioStack::kUnitCelsius : RadioStack::kUnitFahrenheit);
      EXPECT_EQ(sink_.texts[1].x, 619);
    }
  }
  Power(false);
  sink_.Clear();
  gOutsideAirTempGauge.DrawOutsideAirTemp(nullptr, 599, 462, 5);
  EXPECT_EQ(sink_.texts[0].text, "   ");
  EXPECT_EQ(sink_.texts[1].text[0], RadioStack::kUnitBlank);
  // The fraction stays in the result: 2.6 comes back as 3.6, which truncates to 3.
  EXPECT_EQ(PanelGauge::RoundValue(2.6), 3.6);
  EXPECT_EQ(PanelGauge::RoundValue(-2.5), -2.5);
}

TEST_F(RadioStackTest, ClockShowsTheTimerTheTimeOfDayOrEightBlanks) {
  char text[16];
  RadioStack::FormatElapsed(3725, text, sizeof text);
  EXPECT_STREQ(text, "01:02:05");
  // 100 hours drop to 00 by losing the third digit; a wrap at 24 would have given 04.
  RadioStack::FormatElapsed(100 * 3600 + 61, text, sizeof text);
  EXPECT_STREQ(text, "00:01:01");  // the hours stay in their two cells

  // Button 0 chooses the running timer when set and the time of day when clear.
  gClock.button[0] = 1;
  gWorld.SetElapsedSeconds(3725);
  gClock.DrawClock(nullptr, 590, 438);
  EXPECT_EQ(sink_.Joined(), "01:02:05");
  Power(false);
  gClock.SetDirty(1);
  gClock.DrawClock(nullptr, 590, 438);
  EXPECT_EQ(sink_.texts.back().text, "        ");

  // Paused, the time of day stays as it was when the pause began.
  Power(true);
  gClock.button[0] = 0;
  CalendarTime t;
  t.hour = 10, t.min = 20, t.sec = 30;
  gWorld.GetClock().SetTime(t);
  gWorld.SetPaused(1);
  gClock.SetDirty(1);
  gClock.DrawClock(nullptr, 590, 438);
  const std::string frozen = sink_.texts.back().text;
  // The world's clock moves on an hour while paused; the display must not follow until the pause
  // ends.
  t.hour = 11;
  gWorld.GetClock().SetTime(t);
  gClock.SetDirty(1);
  gClock.DrawClock(nullptr, 590, 438);
  EXPECT_EQ(sink_.texts.back().text, frozen);
  gWorld.SetPaused(0);
  gClock.SetDirty(1);
  gClock.DrawClock(nullptr, 590, 438);
  EXPECT_NE(sink_.texts.back().text, frozen);
}

TEST_F(RadioStackTest, ElapsedTimerCountsOnlyWhileRunning) {
  gWorld.SetElapsedSeconds(10);
  RadioStack::TickSecond();
  EXPECT_EQ(gWorld.GetElapsedSeconds(), 10);
  // Button 1 is the timer's run switch; the same tick added nothing while it was 0.
  gClock.button[1] = 1;
  RadioStack::TickSecond();
  EXPECT_EQ(gWorld.GetElapsedSeconds(), 11);
}

TEST_F(RadioStackTest, PressAndIdentLampsStayLitWhileTheClickSounds) {
  gClickSounds = true;
  gCom1Radio.pressed = 1;
  gTransponder.button[0] = 1;  // IDENT
  for (int frame = 0; frame < 3; ++frame) {
    sink_.Clear();
    // One lamp position is passed here and two to the transponder, which makes the three lines
    // counted below. Colour 33 is lit and 59 dark.
    gCom1Radio.DrawPressLamp(527, 270, 15, 59, 33, nullptr, 536, 265, 18, 1);
    gTransponder.DrawTransponderLamps(597, 345, 620, 345, 15, 59, 33);
    ASSERT_FALSE(sink_.lines.empty());
    if (frame == 0) {
      EXPECT_EQ(sink_.lines[0].colour, 33);
      EXPECT_EQ(sink_.lines[1].colour, 33);
    }
    EXPECT_EQ(gCom1Radio.pressed, 1);
    EXPECT_EQ(gTransponder.button[0], 1);
    gCom1Radio.dirty = 1, gTransponder.dirty = 1;
  }
  // The sound ends: the lamps go out with this frame's draw and show dark on the next.
  gClickSounds = false;
  gCom1Radio.DrawPressLamp(527, 270, 15, 59, 33, nullptr, 536, 265, 18, 1);
  gTransponder.DrawTransponderLamps(597, 345, 620, 345, 15, 59, 33);
  EXPECT_EQ(gCom1Radio.pressed, 0);
  EXPECT_EQ(gTransponder.button[0], 0);
  sink_.Clear();
  gCom1Radio.DrawPressLamp(527, 270, 15, 59, 33, nullptr, 536, 265, 18, 1);
  gTransponder.DrawTransponderLamps(597, 345, 620, 345, 15, 59, 33);
  ASSERT_EQ(sink_.lines.size(), 3u);
  EXPECT_EQ(sink_.lines[0].colour, 59);
  EXPECT_EQ(sink_.lines[1].colour, 59);
  // Paused, the lamp does not wait for the sound.
  gClickSounds = true;
  gWorld.SetPaused(1);
  gCom1Radio.pressed = 1;
  gCom1Radio.DrawPressLamp(527, 270, 15, 59, 33, nullptr, 536, 265, 18, 1);
  EXPECT_EQ(gCom1Radio.pressed, 0);
}

TEST_F(RadioStackTest, LitMarkerBlinksAndKeepsTheSelectorDirty) {
  gAudioPanelHead.markerLamp[0] = 1;
  gAudioPanelHead.dirty = 1;
  // Going 1, 0, 1 covers both blink pictures: the lit lamp takes its image from left 9 in phase 1
  // and from left 0 in phase 0. The head must leave itself dirty, or a steady lamp would stop
  // blinking.
  for (int phase : {1, 0, 1}) {
    gPanelBlinkPhase = phase;
    sink_.Clear();
    gAudioPanelHead.DrawAudioPanel(nullptr, nullptr, 0, 26, 5);
    ASSERT_EQ(sink_.images.size(), 3u) << phase;
    EXPECT_EQ(sink_.images[0].text, phase ? "9,0" : "0,0");
    EXPECT_EQ(sink_.images[0].x, 506);
    EXPECT_EQ(gAudioPanelHead.dirty, 1);
  }
  gAudioPanelHead.markerLamp[0] = 0;
  // One more draw is due to put the lamp out; it clears the mark, and the frame after draws
  // nothing.
  gAudioPanelHead.DrawAudioPanel(nullptr, nullptr, 0, 26, 5);
  EXPECT_EQ(gAudioPanelHead.dirty, 0);
  sink_.Clear();
  gAudioPanelHead.DrawAudioPanel(nullptr, nullptr, 0, 26, 5);
  EXPECT_TRUE(sink_.images.empty());
  gPanelBlinkPhase = 0;
}

TEST_F(RadioStackTest, DmeModeStepsAndTheHoldLatch) {
  auto mode = [] {
    const int* b = gDmeIndicator.button;
    return b[0] ? "N1" : b[1] ? "HLD" : b[2] ? "N2" : "none";
  };
  gDmeIndicator.button[0] = 1;
  // Up goes N1, HLD, N2 and round to N1; down runs the other way. Each round leaves HLD once, and
  // that step alone clears the latch, hence the counts 1 and then 2.
  const char* up[] = {"HLD", "N2", "N1"};
  for (const char* expected : up) {
    gDmeIndicator.DmeModeUp();
    EXPECT_STREQ(mode(), expected);
  }
  EXPECT_EQ(gLatchClears, 1);  // HLD to N2
  const char* down[] = {"N2", "HLD", "N1"};
  for (const char* expected : down) {
    gDmeIndicator.DmeModeDown();
    EXPECT_STREQ(mode(), expected);
  }
  EXPECT_EQ(gLatchClears, 2);  // HLD to N1
  // The round ended on N1, so this leaves no button in. A step then picks no mode but still marks
  // the display dirty.
  gDmeIndicator.button[0] = 0;
  gDmeDisplay.dirty = 0;
  gDmeIndicator.DmeModeUp();
  EXPECT_STREQ(mode(), "none");
  EXPECT_EQ(gDmeDisplay.dirty, 1);
}

}  // namespace
