/*
 * Checks the logic behind the weather dialogs without opening a window: coercing typed and spun
 * values, formatting the winds aloft rows, moving the table to and from a Weather, and composing
 * briefing lines. Most of the checks take their words from TestWords, so the expected texts do not
 * depend on resources; only BriefingTest loads the resource library, for the wind descriptions. In
 * the validators a flag chooses between clamping, as for typed values, and wrapping, as for spun
 * ones.
 */
#include "dialogs/weather/WeatherForms.h"

#include <gtest/gtest.h>

#include "app/Application.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "world/weather/Weather.h"

namespace {

// Gives each form a short fixed word, so that an expected line can be read straight from the table
// below.
wxform::Words TestWords() {
  wxform::Words w;
  w.steady = "Steady";
  w.gusty = "Gusty";
  const char* turbulence[] = {"None", "Light", "Moderate", "Heavy", "Severe"};
  for (int i = 0; i < 5; ++i) w.turbulence[i] = turbulence[i];
  const char* duration[] = {"Short", "Medium", "Long"};
  for (int i = 0; i < 3; ++i) w.duration[i] = duration[i];
  w.calm = "Calm";
  w.gustLabel = "Gust";
  w.knots = "kts";
  w.temperatureLabel = "Temperature";
  w.degreeSuffix = "deg";
  w.windsAloftLabel = "Aloft: ";
  // No space stands before {wind}, because the text put there brings its own: "Clear 28.00" is
  // followed by " 360 at 10".
  w.sky[0] = "Clear {pressure}{wind}";
  w.sky[1] = "Few {pressure} {base}{wind}";
  w.sky[2] = "Broken {pressure} {base}{wind}";
  w.sky[3] = "Overcast {pressure} {base}{wind}";
  w.celsius = "F (%d C)";
  return w;
}

TEST(WeatherFormsTest, ValidatorsCoerceTypedAndSpunValues) {
  struct PressureCase {
    int inches, hundredths;
    bool wrap;
    int wantInches, wantHundredths;
  };
  // Without wrap a value goes to the nearest limit, so 33.120 becomes 31.99. With wrap it goes to
  // the other end: 27 inches becomes 31, and 32.00 becomes 28.00 and is then raised to the minimum
  // 28.10. Hundredths wrap on their own without a carry, so 31.100 gives 31.00.
  const PressureCase pressures[] = {{27, 50, false, 28, 50}, {28, 5, false, 28, 10},
                                    {27, 5, false, 28, 10},  {27, 50, true, 31, 50},
                                    {32, 0, true, 28, 10},   {31, 100, true, 31, 0},
                                    {30, -1, true, 30, 99},  {33, 120, false, 31, 99}};
  for (const PressureCase& c : pressures) {
    // The validator changes its arguments in place, and the failure messages still need the
    // original input.
    int inches = c.inches, hundredths = c.hundredths;
    wxform::ValidatePressure(inches, hundredths, c.wrap);
    EXPECT_EQ(inches, c.wantInches) << c.inches << "." << c.hundredths << " wrap " << c.wrap;
    EXPECT_EQ(hundredths, c.wantHundredths) << c.inches << "." << c.hundredths;
  }
  EXPECT_EQ(wxform::ValidateTemperature(130, false), 120);
  EXPECT_EQ(wxform::ValidateTemperature(121, true), -50);
  EXPECT_EQ(wxform::ValidateTemperature(-51, true), 120);
  EXPECT_EQ(wxform::ValidateTemperature(-70, false), -50);
  const wxform::Words words = TestWords();
  EXPECT_EQ(wxform::CelsiusText(50, words), "F (10 C)");
  EXPECT_EQ(wxform::CelsiusText(-40, words), "F (-40 C)");
  // One Fahrenheit degree above freezing is 0.56 C, which is cut to 0 and not rounded to 1.
  EXPECT_EQ(wxform::CelsiusText(33, words), "F (0 C)");
  EXPECT_EQ(wxform::ValidateSpeed(121, true), 0);
  EXPECT_EQ(wxform::ValidateSpeed(-1, true), 120);
  EXPECT_EQ(wxform::ValidateSpeed(150, false), 120);
  // The gust is kept between the wind speed, 30 here, and the maximum of 120.
  EXPECT_EQ(wxform::ValidateGust(20, 30), 30);
  EXPECT_EQ(wxform::ValidateGust(130, 30), 120);
  // Clamping lifts 0 to the lowest direction, 1, while wrapping treats it as a full turn, 360.
  EXPECT_EQ(wxform::ValidateDirection(0), 1);
  EXPECT_EQ(wxform::WrapDirection(0), 360);
  EXPECT_EQ(wxform::WrapDirection(361), 1);
}

// The Celsius text comes from a replaceable format. One with anything but the expected %d must be
// refused before formatting, since %s would read the integer as a pointer.
TEST(WeatherFormsTest, PackFormatWithOtherConversionsGivesNoText) {
  wxform::Words words = TestWords();
  words.celsius = "%s degrees";
  EXPECT_EQ(wxform::CelsiusText(50, words), "");
}

TEST(WeatherFormsTest, CloudStepsKeepTheBand) {
  // A step past either end of 100 to 6499 comes in at the other end; a typed 7000 with no step
  // stops at the top.
  EXPECT_EQ(wxform::StepBase(6499, 1, true, 100, 6499), 100);
  EXPECT_EQ(wxform::StepBase(100, -1, true, 100, 6499), 6499);
  EXPECT_EQ(wxform::StepBase(7000, 0, false, 100, 6499), 6499);
  // The thickness limit is the band's top less the base, 19999 - 6500 = 13499. Stepping beyond it
  // wraps to 0, and stepping below 0 wraps back to it.
  EXPECT_EQ(wxform::StepThickness(20000, 0, false, 6500, 19999), 13499);
  EXPECT_EQ(wxform::StepThickness(13499, 1, true, 6500, 19999), 0);
  EXPECT_EQ(wxform::StepThickness(0, -1, true, 6500, 19999), 13499);
  EXPECT_EQ(wxform::ClampThickness(5000, 6000, 6499), 499);
  EXPECT_EQ(wxform::StepCeiling(1000, 1, true), 50);
  EXPECT_EQ(wxform::StepCeiling(20, 0, false), 50);
  // The slider works in tenths and runs from 1 to 200, so 20.0 is its last position and 0 is moved
  // up to 1.
  EXPECT_EQ(wxform::VisibilityPosition(0.5), 5);
  EXPECT_EQ(wxform::VisibilityPosition(20.0), 200);
  EXPECT_EQ(wxform::SliderPosition(0), 1);
  EXPECT_EQ(wxform::SliderPosition(250), 200);
}

// The eight forms come from three choices: calm or wind, steady or gusty, and with or without
// turbulence.
TEST(WeatherFormsTest, WindsAloftRowsInTheirEightForms) {
  const wxform::Words words = TestWords();
  struct Case {
    wxform::WindRow row;
    const char* text;
  };
  // The row values are direction, speed, character, gust, turbulence and duration. Without
  // turbulence the duration cell stays empty after the last tab. The gust has two spaces before it
  // in just one form, wind with gusts and no turbulence.
  const Case cases[] = {
      {{90, 0, 0, 0, 0, 0}, " 3,000\t090\tCalm\tSteady\tNone\t"},
      {{90, 0, 1, 15, 0, 0}, " 3,000\t090\tCalm\tGusty Gust: 15 kts\tNone\t"},
      {{90, 12, 0, 0, 0, 0}, " 3,000\t090\t 12\tSteady\tNone\t"},
      {{90, 12, 1, 25, 0, 0}, " 3,000\t090\t 12\tGusty Gust:  25 kts\tNone\t"},
      {{90, 0, 0, 0, 2, 1}, " 3,000\t090\tCalm\tSteady\tModerate\tMedium"},
      {{90, 0, 1, 15, 1, 2}, " 3,000\t090\tCalm\tGusty Gust: 15 kts\tLight\tLong"},
      {{90, 12, 0, 0, 4, 0}, " 3,000\t090\t 12\tSteady\tSevere\tShort"},
      {{90, 12, 1, 25, 3, 0}, " 3,000\t090\t 12\tGusty Gust: 25 kts\tHeavy\tShort"},
  };
  for (const Case& c : cases) {
    wxform::WindsAloftTable table;
    table.Row(1) = c.row;
    EXPECT_EQ(table.FormatRow(1, words), c.text);
  }
  wxform::WindsAloftTable table;
  table.Row(9) = {360, 50, 0, 0, 0, 0};
  EXPECT_EQ(table.FormatRow(9, words), "39,000\t360\t 50\tSteady\tNone\t");
  // The tab at the end closes the fifth cell; the empty duration behind it is not counted as a
  // sixth.
  EXPECT_EQ(wxform::SplitCells(table.FormatRow(9, words)).size(), 5u);
  // Row 9 is the last, so a row past it formats to nothing.
  EXPECT_EQ(table.FormatRow(10, words), "");
}

TEST(WeatherFormsTest, TableRoundTripsTheWeatherAndRestartsItsCycle) {
  Weather weather;
  weather.GetWindLayer(4).SetSpeed(40);
  weather.GetWindLayer(4).SetDirection(200);
  wxform::WindsAloftTable table;
  table.LoadFromWeather(weather);
  EXPECT_EQ(table.Row(4).speed, 40);
  table.Row(3) = {45, 30, 1, 45, 2, 1};
  // Moves the update counter on, so that the 0 checked at the end has to come from StoreToWeather.
  for (int i = 0; i < 5; ++i) weather.Update();
  table.StoreToWeather(weather);
  const WindLayer& layer = weather.GetWindLayer(3);
  EXPECT_EQ(layer.GetDirection(), 45);
  EXPECT_EQ(layer.GetGustSpeed(), 45);
  EXPECT_EQ(layer.GetTurbulence(), 2);
  EXPECT_EQ(layer.GetCharacter(), 1);
  // This layer was loaded and never edited, so it must come back with the direction it had.
  EXPECT_EQ(weather.GetWindLayer(4).GetDirection(), 200);
  EXPECT_EQ(weather.GetUpdateCounter(), 0);
}

// Swaps in the built resource library for one test and loads the wind description words from it;
// TearDown puts the old handle back.
class BriefingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    LoadWindDescriptionWords();
  }
  void TearDown() override { gApplication.resourceLibrary = saved_; }
  plat::Hinstance saved_ = nullptr;
};

TEST_F(BriefingTest, HighDestinationListsOnlyTheLayersAboveIt) {
  Weather weather;
  for (int i = 0; i < Weather::kWindLayers; ++i) weather.GetWindLayer(i).SetSpeed(10 + i);
  wxform::BriefingRecord record;
  // This is -1290, or -5.04 degrees: cutting toward zero gives -5, where rounding down would give
  // -6.
  record.temperature = -5 * 256 - 10;  // truncated toward zero
  // A zero word stands for 28.00 inches in the expected text.
  record.pressureWord = 0;
  record.coverage = 5;
  record.cloudBase = 4000;
  record.elevation = 1500;  // 4921 ft, so layers from 5021 ft: 2 to 9
  const auto lines = wxform::BriefingLines(record, weather, "KXYZ", TestWords());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "KXYZ: Temperature -5deg");
  EXPECT_EQ(lines[1], "Broken 28.00 4000 360 at 10");
  // The label takes the room of one wind, so the first line holds two layers and later ones three.
  // Heights change to flight levels from 18,000 ft.
  EXPECT_EQ(lines[2], "Aloft: 6000 360 at 12 - 9000 360 at 13");
  EXPECT_EQ(lines[3], "   12000 360 at 14 - FL 180 360 at 15 - FL 240 360 at 16");
  EXPECT_EQ(lines[4], "   FL 300 360 at 17 - FL 340 360 at 18 - FL 390 360 at 19");

  // A clear sky names no cloud base, although the record still holds 4000. With no identifier the
  // first line loses its prefix too.
  record.coverage = 0;
  record.elevation = 0;
  const auto low = wxform::BriefingLines(record, weather, nullptr, TestWords());
  EXPECT_EQ(low[0], "Temperature -5deg");
  EXPECT_EQ(low[1], "Clear 28.00 360 at 10");
  EXPECT_EQ(low[2], "Aloft: 3000 360 at 11 - 6000 360 at 12");
  ASSERT_EQ(low.size(), 6u);
  // At sea level all nine upper layers are listed as 2, 3, 3 and 1, so the last line holds a
  // single wind.
  EXPECT_EQ(low[5], "   FL 390 360 at 19");
}

}  // namespace
