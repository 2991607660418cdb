/*
 * Checks the weather from its setters to the saved flight: how values are coerced, how the wind
 * drifts towards random targets, which wind layer reaches the aircraft, and how temperature,
 * pressure, clouds and the briefing line come out. Update chooses targets and then moves the
 * working wind towards them step by step; Evaluate turns the working wind into the global drift.
 * Temperature, pressure, drift, the random generator and the resource library are global, so the
 * tests seed or reset what they rely on. Recording services stand in for the cockpit and the
 * scenery to show what the weather tells them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"
#include "world/weather/Weather.h"

namespace {

// ---- Setters ----

TEST(WindLayerTest, SettersCoerceIntoTheirRanges) {
  struct Case {
    int in, direction;
  };
  // Directions end up in 1 to 360, with north as 360 and not 0. INT_MAX leaves 127 after division
  // by 360; INT_MIN leaves -128, which becomes 232. The two extremes also catch arithmetic that
  // overflows before the remainder is taken.
  const Case directions[] = {{0, 360}, {-10, 350},  {725, 5},       {360, 360},
                             {1, 1},   {-360, 360}, {INT_MAX, 127}, {INT_MIN, 232}};
  WindLayer layer;
  for (const Case& c : directions) {
    layer.SetDirection(c.in);
    EXPECT_EQ(layer.GetDirection(), c.direction) << c.in;
  }
  layer.SetSpeed(130);
  EXPECT_EQ(layer.GetSpeed(), 120);
  layer.SetSpeed(-3);
  EXPECT_EQ(layer.GetSpeed(), 0);
  layer.SetGustSpeed(121);
  EXPECT_EQ(layer.GetGustSpeed(), 120);
  // Speeds are held at the nearest limit, but character, duration and turbulence fall to 0 when
  // out of range: a turbulence of 5 becomes 0, not 4. The highest values accepted are 1, 2 and 4.
  layer.SetCharacter(2);
  EXPECT_EQ(layer.GetCharacter(), 0);
  layer.SetCharacter(1);
  EXPECT_EQ(layer.GetCharacter(), 1);
  layer.SetDuration(3);
  EXPECT_EQ(layer.GetDuration(), 0);
  layer.SetDuration(2);
  EXPECT_EQ(layer.GetDuration(), 2);
  layer.SetTurbulence(5);
  EXPECT_EQ(layer.GetTurbulence(), 0);
  layer.SetTurbulence(4);
  EXPECT_EQ(layer.GetTurbulence(), 4);
}

TEST(WeatherCloudLayerTest, BaseThicknessAndCoverageStayInTheBand) {
  Weather weather;
  WeatherCloudLayer& low = weather.GetCloudLayer(0);
  low.SetBase(50);
  EXPECT_EQ(low.GetBase(), 100);
  // A base has to stay inside its own layer's band. The next band starts at 6500, so 7000 is held
  // at 6499 and does not move into layer 1.
  low.SetBase(7000);
  EXPECT_EQ(low.GetBase(), 6499);
  // Coverage runs from 0 to 8. A value on either side of that gives no cloud, where clamping would
  // have turned 9 into a full 8.
  for (int bad : {9, -1}) {
    low.SetCoverage(bad);
    EXPECT_EQ(low.GetCoverage(), 0) << bad;
  }
  low.SetCoverage(8);
  EXPECT_EQ(low.GetCoverage(), 8);
  WeatherCloudLayer& high = weather.GetCloudLayer(2);
  high.SetThickness(30000);
  EXPECT_EQ(high.GetThickness(), 24999);
  high.SetThickness(-5);
  EXPECT_EQ(high.GetThickness(), 0);
  EXPECT_EQ(weather.GetCloudLayer(1).GetBandBottom(), 6500);
  EXPECT_EQ(weather.GetWindLayer(9).GetTop(), 65000);
  EXPECT_EQ(weather.GetWindLayer(4).GetMidAltitude(), 15000);
}

// ---- The update cycle ----

class WeatherCycleTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SeedRandom(12345); }
  // The first draws of the generator from the seed, as the targets consume them.
  static int Draw(int n) {
    // Seeds before drawing, so the result depends on n alone, and seeds again afterwards, so the
    // weather under test receives the very numbers the test has just looked at.
    plat::SeedRandom(12345);
    int r = 0;
    for (int i = 0; i < n; ++i) r = plat::Random();
    plat::SeedRandom(12345);
    return r;
  }
};

TEST_F(WeatherCycleTest, TargetsTurnTheShortWayAndArriveInThirtySteps) {
  const int first = Draw(1);
  Weather weather;
  WindLayer& surface = weather.GetWindLayer(0);
  surface.SetDirection(350);
  surface.SetSpeed(10);
  // The working wind starts at 10 degrees while the set direction is 350, so the short way to the
  // target leads back through north.
  surface.SetWorking(10.0f, 4.0f);
  weather.Update();
  EXPECT_EQ(weather.GetUpdateCounter(), Weather::kUpdateSteps);
  // The first draw shifts the set direction by -5 to +4 degrees, so a draw ending in 7 gives 350 +
  // 7 - 5 = 352. The gust character is not set, so the target speed is the set speed.
  const float target = static_cast<float>(350 + first % 10 - 5);
  EXPECT_FLOAT_EQ(surface.GetTargetDirection(), target);
  EXPECT_FLOAT_EQ(surface.GetTargetSpeed(), 10.0f);
  float previous = surface.GetWorkingDirection();
  for (int i = 0; i < Weather::kUpdateSteps; ++i) {
    weather.Update();
    // Never the long way round: each step is a thirtieth of at most half a turn.
    EXPECT_LE(std::fabs(surface.GetWorkingDirection() - previous), 1.0f);
    previous = surface.GetWorkingDirection();
  }
  // Brings the unwrapped direction back into one turn before comparing: -15 + 720 = 705, which
  // leaves 345.
  EXPECT_NEAR(std::fmod(surface.GetWorkingDirection() + 720.0f, 360.0f), target, 1e-3);
  EXPECT_NEAR(surface.GetWorkingSpeed(), 10.0f, 1e-4);
  EXPECT_EQ(weather.GetUpdateCounter(), 0);
  weather.Update();  // the 32nd call chooses again
  EXPECT_EQ(weather.GetUpdateCounter(), Weather::kUpdateSteps);
}

TEST_F(WeatherCycleTest, GustsSpreadTheSpeedAndAGustNotAboveTheSpeedIsSteady) {
  struct Case {
    int speed, gust, character;
    bool steady;
  };
  // A gust counts only with character 1 and a gust speed above the wind speed. Equal speeds matter
  // most, since the spread of 10 - 10 = 0 cannot be used as a divisor.
  const Case cases[] = {{10, 25, 1, false}, {10, 10, 1, true}, {10, 5, 1, true}, {10, 25, 0, true}};
  for (const Case& c : cases) {
    Weather weather;
    WindLayer& layer = weather.GetWindLayer(0);
    layer.SetSpeed(c.speed);
    layer.SetGustSpeed(c.gust);
    layer.SetCharacter(c.character);
    plat::SeedRandom(777);
    // A layer's direction takes the first draw and its gust the second, so this one is drawn just
    // to get to the next.
    const int spread = plat::Random();
    const int gust = plat::Random();
    plat::SeedRandom(777);
    weather.Update();
    (void)spread;
    // With speed 10 and gust 25 the target is 10 + gust % 15, from 10 to 24, so the gust speed
    // itself is not reached. Testing steady first also keeps the test from dividing by zero.
    const float expected = c.steady ? static_cast<float>(c.speed)
                                    : static_cast<float>(c.speed + gust % (c.gust - c.speed));
    EXPECT_FLOAT_EQ(layer.GetTargetSpeed(), expected) << c.speed << " " << c.gust;
    EXPECT_LT(layer.GetTargetSpeed(), static_cast<float>(std::max(c.gust, c.speed + 1)));
  }
}

TEST_F(WeatherCycleTest, RestartChoosesNewTargetsAtTheNextUpdate) {
  Weather weather;
  weather.Update();
  weather.Update();
  // The first update sets the counter to the full number of steps and the second takes one off. A
  // restart in mid-cycle therefore shows as the counter going back to full.
  EXPECT_EQ(weather.GetUpdateCounter(), Weather::kUpdateSteps - 1);
  weather.RestartUpdateCycle();
  weather.Update();
  EXPECT_EQ(weather.GetUpdateCounter(), Weather::kUpdateSteps);
}

// ---- The wind at the aircraft ----

// 10 knots in flight-model units per second.
constexpr double kTenKnots = 10 * 6080.0 / 3600.0 / 1.2890625 * 100.584;

TEST(WeatherEvaluateTest, TheBandAtTheAircraftGivesTheDrift) {
  Weather weather;
  for (int i = 0; i < Weather::kWindLayers; ++i)
    weather.GetWindLayer(i).SetWorking(270.0f, 10.0f * (i + 1));  // band i blows 10(i+1) kt
  struct Case {
    int height, altitude;
    double knots;  // of the band chosen, after the fade
  };
  // Near the ground the wind fades: at height 50 half of the 10 knots is left, at 0 or below
  // nothing. From height 3000 up the surface layer no longer applies, even at an altitude of 2500.
  // An altitude of 12001 lies just inside band 4, which blows 10 * 5 = 50 knots.
  const Case cases[] = {
      {-10, 0, 0},        {0, 0, 0},        {50, 50, 5},
      {2999, 2999, 10},   {3000, 6000, 20},  // band 1 and band 2 both hold 6000: the first wins
      {3000, 70000, 100}, {3000, 2500, 20},  // above every band; low ground below band 1
      {5000, 12001, 50},
  };
  for (const Case& c : cases) {
    weather.Evaluate(c.height, c.altitude, 0, 0);
    // From the west: the drift points east (+x).
    EXPECT_NEAR(gWindDriftX, kTenKnots * c.knots / 10, 2.5) << c.height << " " << c.altitude;
    EXPECT_NEAR(gWindDriftZ, 0, 1.5) << c.height << " " << c.altitude;
  }
}

TEST(WeatherEvaluateTest, VariationTurnsTheSurfaceWindByBothGridsAndTheWindAloftByOne) {
  Weather weather;
  weather.GetWindLayer(0).SetWorking(270.0f, 10.0f);
  weather.GetWindLayer(3).SetWorking(270.0f, 10.0f);
  // Angles go in as whole units, 182.04443 to the degree, and the 0.5 rounds: 15 degrees is 2731
  // and 5 degrees is 910. Passing their difference first makes the two arguments add up to exactly
  // 15 degrees.
  const int fifteen = static_cast<int>(15 * 182.04443 + 0.5);
  const int five = static_cast<int>(5 * 182.04443 + 0.5);
  weather.Evaluate(1000, 1000, fifteen - five, five);  // 15 degrees together
  // The wind is given by where it comes from, so 180 turns it to where it blows. Here 270 + 180 +
  // 15 = 465, the same as 105 degrees, which is a little south of east: x positive, z slightly
  // negative.
  const double turned = (270.0 + 180.0 + 15.0) * 3.14159265358979 / 180.0;
  EXPECT_NEAR(gWindDriftX, std::sin(turned) * static_cast<int>(kTenKnots), 1.5);
  EXPECT_NEAR(gWindDriftZ, std::cos(turned) * static_cast<int>(kTenKnots), 1.5);
  weather.Evaluate(9000, 10000, fifteen - five, five);  // aloft the second grid alone
  const double aloft = (270.0 + 180.0 + 5.0) * 3.14159265358979 / 180.0;
  EXPECT_NEAR(gWindDriftX, std::sin(aloft) * static_cast<int>(kTenKnots), 1.5);
  EXPECT_NEAR(gWindDriftZ, std::cos(aloft) * static_cast<int>(kTenKnots), 1.5);
  // The drift is global, so it is cleared here and not left for the tests that follow.
  gWindDriftX = gWindDriftZ = 0;
}

// ---- Temperature and pressure ----

class RecordingCockpit : public svc::CockpitService {
 public:
  void SetAltimeterSetting(int16_t setting) override {
    last = setting;
    ++calls;
  }
  int last = 0, calls = 0;
};

class WeatherWordsTest : public ::testing::Test {
 protected:
  // The words are global and outlive the test. These values are 59 degrees Fahrenheit and a
  // pressure of 2992, as the tests below show.
  void TearDown() override {
    gSurfaceTemperature = 3840;
    gPressureWord = 15729;
  }
  RecordingCockpit cockpit;
  // Declared after the cockpit whose address it takes, so it is destroyed before it.
  testsupport::ScopedService<svc::CockpitService> scoped{&cockpit};
};

TEST_F(WeatherWordsTest, PressureRoundTripsAndHoldsToTheWordsRange) {
  struct Case {
    int in, out;
  };
  const Case cases[] = {{2992, 2992},  {3100, 3100}, {3199, 3199}, {3200, 3199},
                        {99999, 3199}, {2400, 2400}, {100, 2400},  {2810, 2810}};
  for (const Case& c : cases) {
    // The cockpit is told the coerced setting and not the one asked for: 3200 reaches it as 3199
    // and 100 as 2400.
    Weather::SetPressure(c.in);
    EXPECT_EQ(Weather::GetPressure(), c.out) << c.in;
    EXPECT_EQ(cockpit.last, c.out) << c.in;
  }
  Weather::SetPressure(2992);
  EXPECT_EQ(gPressureWord, 15729);
  // The raw setter stores the word as given, without the conversion that turns 2992 into 15729.
  Weather::SetPressureRaw(123);
  EXPECT_EQ(gPressureWord, 123);
}

TEST_F(WeatherWordsTest, TemperaturesRoundTripAndHoldToTheWord) {
  // The values below zero matter because most Fahrenheit degrees are not exact in the word: -10 is
  // about -23.33 Celsius, and cutting off the fraction on the way back could be a degree out.
  for (int f : {59, 32, 100, 0, -10, -40}) {
    Weather::SetTemperatureF(f);
    EXPECT_EQ(Weather::GetTemperatureF(), f) << f;
  }
  Weather::SetTemperatureF(59);
  EXPECT_EQ(gSurfaceTemperature, 3840);
  EXPECT_EQ(Weather::GetTemperatureC(), 15);
  // The word holds 256 steps to a degree Celsius: 15 * 256 = 3840. 1000 Fahrenheit is about 538
  // Celsius and would need some 137,700, so it stops at the 16-bit limit and does not wrap to a
  // false temperature.
  Weather::SetTemperatureF(1000);
  EXPECT_EQ(gSurfaceTemperature, 32767);
  Weather::SetTemperatureF(-1000);
  EXPECT_EQ(gSurfaceTemperature, -32768);
}

// ---- Clouds below the ground ----

class CountingScenery : public svc::SceneryService {
 public:
  void UpdateWeatherSky() override { ++rebuilds; }
  int rebuilds = 0;
};

TEST(WeatherCloudsTest, CloudsBelowTheGroundGoAndTheCloudsAreRebuiltOnce) {
  CountingScenery scenery;
  testsupport::ScopedService<svc::SceneryService> scoped(&scenery);
  Weather weather;
  for (int i = 0; i < 3; ++i) weather.GetCloudLayer(i).SetCoverage(4);
  weather.GetCloudLayer(0).SetBase(100);
  weather.GetCloudLayer(0).SetThickness(500);  // top 600 ft
  weather.GetCloudLayer(1).SetBase(6500);
  weather.GetCloudLayer(1).SetThickness(1000);
  // Ground below sea level is a small negative elevation: nothing goes.
  EXPECT_FALSE(weather.RemoveCloudsBelowGround(static_cast<int32_t>(-500 / 1.2890625 * 100.584)));
  EXPECT_EQ(scenery.rebuilds, 0);
  // Ground at 1000 ft is above the lowest layer's top of 600 ft, so that layer loses its coverage,
  // while the one based at 6500 ft stays. One call asks for one rebuild.
  EXPECT_TRUE(weather.RemoveCloudsBelowGround(static_cast<int32_t>(1000 / 1.2890625 * 100.584)));
  EXPECT_EQ(weather.GetCloudLayer(0).GetCoverage(), 0);
  EXPECT_EQ(weather.GetCloudLayer(1).GetCoverage(), 4);
  EXPECT_EQ(scenery.rebuilds, 1);
  // The same ground again finds nothing left to remove, so the call returns false and the costly
  // rebuild is not repeated.
  EXPECT_FALSE(weather.RemoveCloudsBelowGround(static_cast<int32_t>(1000 / 1.2890625 * 100.584)));
  EXPECT_EQ(scenery.rebuilds, 1);
}

// ---- The saved flight's section ----

class WeatherSectionTest : public testsupport::ScratchTest {
 protected:
  void TearDown() override {
    gSurfaceTemperature = 3840;
    gPressureWord = 15729;
    ScratchTest::TearDown();
  }
  RecordingCockpit cockpit;
  testsupport::ScopedService<svc::CockpitService> scoped{&cockpit};
};

TEST_F(WeatherSectionTest, EveryKeyLoadedIsSavedBackAsItWas) {
  // Each value lies inside its setter's range, as the test compares text with text and a coerced
  // value would come back different.
  std::string text =
      "[Weather]\r\nsurfTemp=-10\r\nbaromPressure=3011\r\nswDir=90\r\nswSpd=12\r\n"
      "swCharacter=1\r\nswGustSpd=20\r\nimcIMC=1\r\nimcCeil=800\r\nimcVis=2.5\r\n";
  for (int n = 1; n <= 9; ++n) {
    const std::string p = "wa" + std::to_string(n);
    text += p + "Dir=" + std::to_string(10 * n) + "\r\n" + p + "Spd=" + std::to_string(5 + n) +
            "\r\n" + p + "Character=" + std::to_string(n % 2) + "\r\n" + p +
            "GustSpd=" + std::to_string(20 + n) + "\r\n" + p + "Turb=" + std::to_string(n % 5) +
            "\r\n" + p + "Duration=" + std::to_string(n % 3) + "\r\n";
  }
  const int bases[3] = {1200, 8000, 25000};
  for (int n = 1; n <= 3; ++n) {
    const std::string p = "cla" + std::to_string(n);
    text += p + "CloudBase=" + std::to_string(bases[n - 1]) + "\r\n" + p +
            "CloudHeight=" + std::to_string(500 * n) + "\r\n" + p +
            "CloudCoverage=" + std::to_string(2 * n) + "\r\n";
  }
  WriteHost(WorkFile("in.flt"), text);
  Weather weather;
  weather.Load(SettingsFile(WorkFile("in.flt").c_str()));
  EXPECT_EQ(cockpit.last, 3011);
  EXPECT_TRUE(weather.IsImc());
  // The output starts empty, so whatever is read from it below was written by Save.
  WriteHost(WorkFile("out.flt"), "");
  const SettingsFile out(WorkFile("out.flt").c_str());
  ASSERT_TRUE(weather.Save(out));
  const SettingsFile in(WorkFile("in.flt").c_str());
  size_t keys = 0;
  for (size_t start = 0; (start = text.find("\r\n", start)) != std::string::npos; start += 2) {
    // On the first line there is no earlier line break: rfind returns npos, and adding 1 wraps it
    // to 0, the start of the text. The section header has no equals sign and is skipped below.
    const size_t lineStart = text.rfind('\n', start - 1) + 1;
    const std::string line = text.substr(lineStart, start - lineStart);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // The fallback is not a number, so a key that Save leaves out cannot match by chance.
    EXPECT_EQ(out.GetString("Weather", key.c_str(), "missing"), line.substr(eq + 1)) << key;
    ++keys;
  }
  // Nine surface and instrument keys, 9 layers of 6 wind keys and 3 layers of 3 cloud keys make
  // 72. The count shows that the loop really visited them all.
  EXPECT_EQ(keys, 9u + 54u + 9u);
}

TEST_F(WeatherSectionTest, MissingKeysTakeTheDefaultsAndHostileValuesAreCoerced) {
  WriteHost(WorkFile("empty.flt"), "[Weather]\r\n");
  Weather weather;
  weather.Load(SettingsFile(WorkFile("empty.flt").c_str()));
  EXPECT_EQ(Weather::GetPressure(), 2992);
  EXPECT_EQ(Weather::GetTemperatureF(), 59);
  EXPECT_EQ(weather.GetSurfaceWindDirection(), 360);
  EXPECT_EQ(weather.GetImcCeiling(), 50);
  EXPECT_DOUBLE_EQ(weather.GetImcVisibility(), 0.1);
  EXPECT_EQ(weather.GetCloudLayer(1).GetBase(), 6500);
  EXPECT_EQ(weather.GetCloudLayer(1).GetThickness(), 1000);
  struct Case {
    const char* visibility;
    double expected;
  };
  // A visibility that is present but infinite, not a number, negative or unreadable becomes 0, not
  // the 0.1 used when the key is missing. The last case shows that an ordinary value still gets
  // through.
  const Case visibilities[] = {{"inf", 0},   {"nan", 0}, {"-3", 0},
                               {"1e999", 0}, {"abc", 0}, {"7.5", 7.5}};
  for (const Case& c : visibilities) {
    WriteHost(WorkFile("bad.flt"), std::string("[Weather]\r\nbaromPressure=3200\r\nsurfTemp=900\r\n"
                                               "swDir=2000000000\r\nimcCeil=-40\r\nimcVis=") +
                                       c.visibility + "\r\n");
    weather.Load(SettingsFile(WorkFile("bad.flt").c_str()));
    EXPECT_DOUBLE_EQ(weather.GetImcVisibility(), c.expected) << c.visibility;
    EXPECT_EQ(Weather::GetPressure(), 3199);
    EXPECT_EQ(gSurfaceTemperature, 32767);
    // Taking 1 off before the remainder and adding it back afterwards keeps the result in 1 to
    // 360; 2000000000 gives 199 + 1 = 200.
    EXPECT_EQ(weather.GetSurfaceWindDirection(), (2000000000 - 1) % 360 + 1);
    EXPECT_EQ(weather.GetImcCeiling(), 0);
  }
}

// ---- The briefing line ----

class WindDescriptionTest : public ::testing::Test {
 protected:
  // The library has to be in gApplication before the words are loaded, as LoadWindDescriptionWords
  // takes no argument to find it by.
  void SetUp() override {
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_DATA_DIR "/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    LoadWindDescriptionWords();
  }
  void TearDown() override { gApplication.resourceLibrary = nullptr; }
};

TEST_F(WindDescriptionTest, CalmSurfaceAndFlightLevelLines) {
  Weather weather;
  char line[64];
  EXPECT_STREQ(weather.GetWindLayer(0).Describe(line, sizeof line), " Calm");
  // The line gives directions to the nearest ten: 274 reads 270 and 95 reads 100. A direction of 3
  // rounds to 0, which is written as 360.
  weather.GetWindLayer(0).SetDirection(274);
  weather.GetWindLayer(0).SetSpeed(12);
  EXPECT_STREQ(weather.GetWindLayer(0).Describe(line, sizeof line), " 270 at 12");
  weather.GetWindLayer(2).SetDirection(3);
  weather.GetWindLayer(2).SetSpeed(30);
  EXPECT_STREQ(weather.GetWindLayer(2).Describe(line, sizeof line), "6000 360 at 30");
  // Layer 5 is written as a flight level, in hundreds of feet, while layer 2 shows plain feet and
  // the surface layer no altitude.
  weather.GetWindLayer(5).SetDirection(95);
  weather.GetWindLayer(5).SetSpeed(40);
  EXPECT_STREQ(weather.GetWindLayer(5).Describe(line, sizeof line), "FL 180 100 at 40");
  // A short buffer takes what fits and stays terminated.
  char small[6];
  // Filling the buffer with x makes a missing terminator show. Six bytes hold the five characters
  // "FL 18" and the closing zero.
  std::memset(small, 'x', sizeof small);
  EXPECT_STREQ(weather.GetWindLayer(5).Describe(small, sizeof small), "FL 18");
}

}  // namespace
