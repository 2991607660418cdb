// The ATIS: the observation time and its letter, the wind and sky as they are said, whole
// broadcasts as clip lists, the first playing on the fifth idle update, and the search for
// the airport whose ATIS a COM radio is tuned to.
#include <algorithm>
#include <string>
#include <vector>

#include "atc/AtisBroadcast.h"
#include "atc/tests/FacilityFixture.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "world/weather/WeatherSubsystem.h"

namespace {

using atctest::SpeechTest;
using namespace atc;

// Clip number expected for one spoken character: CharacterClip's value moved up by 4500, the
// offset these lists use for characters.
int C(char c) { return 4500 + SpeechPlayer::CharacterClip(c); }

void Add(std::vector<int>& out, std::initializer_list<int> clips) {
  out.insert(out.end(), clips.begin(), clips.end());
}

// Appends one clip per character and stops at the terminator, so "10" becomes the clips of 1 and
// 0, not a clip for ten.
void Spelled(std::vector<int>& out, const char* text) {
  for (const char* p = text; *p; ++p) out.push_back(C(*p));
}

// Power source for the frequency search. The master switch is a plain field so that a test can cut
// and restore power between two searches, while avionics stay on.
struct Radios : NavEnvironment {
  bool master = true;
  bool IsMasterOn() override { return master; }
  bool IsAvionicsOn() override { return true; }
  NavAircraftState GetAircraft() override { return {}; }
};

class AtisTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    // The broadcast is a global object, so playback and queued clips left by an earlier test have
    // to go before the state below is set.
    gAtisBroadcast.Shutdown();
    gAtisBroadcast.ClearQueue();
    // The order matters: composing the time first records 14:56 as the last observation, and then
    // the letter is set to index 2, which is c. Composing again at the same clock finds no new
    // hour and keeps c. With the letter set first, recording the observation could move it on.
    c.clock = {14, 56};
    gAtisBroadcast.ComposeTime();  // the 14:56 observation is the last one
    gAtisBroadcast.SetLetterIndex(2);
    c.weather = AtcWeather{};
    // Landing and take-off share runway 28R, and the frequencies other than tower and ground are
    // marked absent with kNone. Tests change single fields from this baseline to bring out other
    // phrases.
    CopyText(gAtc.lndRwy, "28R");
    CopyText(gAtc.toRwy, "28R");
    CopyText(gAtc.towerFreq, "118.30");
    CopyText(gAtc.groundFreq, "121.75");
    for (char* f : {gAtc.clearFreq, gAtc.approachFreq, gAtc.departFreq}) CopyText(f, 8, kNone);
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
  }
  // Also undoes what the frequency test installs: the mounted region is released and the airport
  // table emptied, so a later test does not find KOAK or KFAR.
  void TearDown() override {
    gAtisBroadcast.Shutdown();
    gAtisBroadcast.ClearQueue();
    gRegionResources.Unmount();
    gNavAidDatabase.ParseAirports(nullptr, 0);
    SpeechTest::TearDown();
  }
  // Composes the texts from the current weather and airport fields, then turns them into clips.
  // Clearing the ring first keeps an earlier broadcast out of the returned list.
  std::vector<int> Broadcast() {
    gAtisBroadcast.ClearQueue();
    gAtisBroadcast.ComposeText();
    gAtisBroadcast.QueueAtis();
    return Queued(gAtisBroadcast);
  }
  atctest::ScriptedWorld world;
  atctest::ScriptedContext& c = world.context;
};

TEST_F(AtisTest, ObservationTimeAndLetter) {
  AtisBroadcast& a = gAtisBroadcast;
  struct Step {
    int hour, minute;
    const char* time;
    char letter;
  };
  // The letter moves once with each new observation hour, across midnight and also when
  // the clock is set back.
  const Step steps[] = {{14, 55, "1356", 'd'}, {14, 56, "1456", 'e'}, {15, 10, "1456", 'e'},
                        {23, 57, "2356", 'f'}, {0, 30, "2356", 'f'},  {0, 56, "0056", 'g'},
                        {1, 0, "0056", 'g'},   {20, 56, "2056", 'h'}, {9, 56, "0956", 'i'}};
  // The steps build on each other, so their order is part of the test. An observation counts from
  // minute 56: 14:55 still reports 1356, 15:10 reports 1456, and 0:30 reports 2356 of the day
  // before. The first step already moves the letter from c to d, because 1356 differs from the
  // 1456 recorded in SetUp.
  for (const Step& s : steps) {
    c.clock = {s.hour, s.minute};
    a.ComposeTime();
    EXPECT_STREQ(a.GetTimeText(), s.time) << s.hour << ":" << s.minute;
    EXPECT_EQ(a.GetLetter(), s.letter) << s.hour << ":" << s.minute;
    EXPECT_EQ(gAtc.atisLetter, s.letter);
  }
  // Index 25 is z. The last observation above was 0956, so 10:56 is a new one and moves the letter
  // past the end of the alphabet.
  a.SetLetterIndex(25);
  c.clock = {10, 56};
  a.ComposeTime();
  EXPECT_EQ(a.GetLetter(), 'a');  // z wraps to a
}

TEST_F(AtisTest, WindDirectionIsSaidToTheTen) {
  // Pairs of reported and spoken direction. Halves round up, so 5 gives 10 and 355 gives 360, and
  // a result of zero is spoken as 360, as for 2 and 4.
  const int cases[][2] = {{2, 360}, {355, 360}, {273, 270}, {356, 360}, {4, 360}, {5, 10}};
  for (const auto& k : cases) {
    c.weather.windDirection = k[0];
    gAtisBroadcast.ComposeSky();
    EXPECT_EQ(std::to_string(k[1]), gAtisBroadcast.GetWindDirectionText()) << k[0];
  }
}

TEST_F(AtisTest, ClearAndCalm) {
  const std::vector<int> got = Broadcast();
  std::vector<int> want;
  Add(want, {7001, C('c'), 7026});
  Spelled(want, "1456");
  // In calm air 7006 is followed by the single clip 7024, where a wind would give direction
  // digits, 7007 and speed digits.
  Add(want, {7002, 7006, 7024, 7027});
  Spelled(want, "10");
  Add(want, {7032, 7004});
  Spelled(want, "15");
  want.push_back(7005);
  // The figure behind 7005 is four below the temperature: 15 gives 11 here, and 8, -3 and 10 give
  // -4, -7 and 6 in the tests below.
  Spelled(want, "11");
  want.push_back(7008);
  Spelled(want, "2992");
  // One runway serves both uses, so it is named once: 4543, its digits, then 4539 for the R.
  Add(want, {7011, 7012, 4543, C('2'), C('8'), 4539});
  // The whole megahertz are one clip, 4440 plus the number: 121 gives 4561 and 118 gives 4558. The
  // decimals are spelled without a trailing zero, so 121.75 ends in 7 and 5 but 118.30 in 3 alone.
  Add(want, {7013, 7014, 4561, C('7'), C('5'), 7017, 7015, 4558, C('3')});
  Add(want, {7016, C('c')});
  EXPECT_EQ(::testing::PrintToString(got), ::testing::PrintToString(want));
  EXPECT_TRUE(gAtisBroadcast.IsBusy());
  EXPECT_EQ(gAtc.atisComposed, 1);
}

TEST_F(AtisTest, LowVisibilityGustsAndLayers) {
  AtcWeather& w = c.weather;
  w.windDirection = 273;
  w.windSpeed = 15;
  w.gustSpeed = 25;
  w.gusty = true;
  w.instrument = true;
  // The fraction is dropped, not rounded: 1.9 is spoken as 1.
  w.visibility = 1.9;
  w.layers[0] = {2450, 3};  // few: spoken as 2400
  w.layers[1] = {3000, 6};  // broken
  w.layers[2] = {8000, 8};  // overcast
  w.temperature = 8;
  w.altimeter = 2981;
  // A take-off runway that differs from the landing runway adds a second runway phrase, opened by
  // 7020 and ended by 4538 for the L.
  CopyText(gAtc.toRwy, "10L");
  CopyText(gAtc.approachFreq, "135.40");
  const std::vector<int> got = Broadcast();
  std::vector<int> want;
  Add(want, {7001, C('c'), 7026});
  Spelled(want, "1456");
  Add(want, {7002, 7006});
  Spelled(want, "270");
  want.push_back(7007);
  Spelled(want, "15");
  Add(want, {7025, 7007});
  Spelled(want, "25");
  Add(want, {7027, C('1'), 7030, SpeechPlayer::kSilenceClip});
  // Heights are cut to the hundred and split into thousands, marked by 4541, and hundreds, marked
  // by 4542. For few clouds the clip 7028 stands before the height, while the other coverages put
  // theirs behind it. 7003 opens each layer after the first.
  Add(want, {7028, C('2'), 4541, C('4'), 4542});
  Add(want, {7003, C('3'), 4541, 7023});
  Add(want, {7003, C('8'), 4541, 7021});
  want.push_back(7004);
  Spelled(want, "8");
  want.push_back(7005);
  // 7033 goes before the digits of a negative number, here 8 - 4 * 3 = -4 in effect: four below
  // zero, spelled without a sign character.
  Add(want, {7033, C('4')});
  want.push_back(7008);
  Spelled(want, "2981");
  Add(want, {7011, 4543, C('2'), C('8'), 4539, 7020, 4543, C('1'), C('0'), 4538});
  Add(want, {7013, 7014, 4561, C('7'), C('5'), 7017, 7018, 4575, C('4')});
  Add(want, {7016, C('c')});
  EXPECT_EQ(::testing::PrintToString(got), ::testing::PrintToString(want));
}

TEST_F(AtisTest, NegativeTemperatureAndOnlyATower) {
  c.weather.temperature = -3;
  c.weather.windSpeed = 5;
  c.weather.windDirection = 90;
  // Without a ground frequency, 7019 opens the phrase and the tower's 118.30 is the one frequency
  // left to say.
  CopyText(gAtc.groundFreq, kNone);
  const std::vector<int> got = Broadcast();
  const std::vector<int> tail = {7004, 7033, C('3'), 7005, 7033, C('7'), 7008};
  EXPECT_NE(std::search(got.begin(), got.end(), tail.begin(), tail.end()), got.end());
  const std::vector<int> frequencies = {7019, 7015, 4558, C('3'), 7016, C('c')};
  // Guards the step back of six from the end below, which needs at least that many clips.
  ASSERT_GE(got.size(), frequencies.size());
  EXPECT_TRUE(std::equal(frequencies.begin(), frequencies.end(), got.end() - 6));
  EXPECT_EQ(std::count(got.begin(), got.end(), 7015), 1);
}

// The program's own context reads the weather a flight's [Weather] loaded: its cloud layers,
// instrument conditions and pressure are what the ATIS says.
TEST_F(AtisTest, TheFlightsWeatherIsWhatTheAtisSays) {
  // The scripted context answers with canned weather. This one hands the call back to AtcContext,
  // so the values come from the weather service, while the clock stays scripted and keeps the
  // observation at 14:56.
  struct ServiceWeather : atctest::ScriptedContext {
    AtcWeather GetWeather() override { return AtcContext::GetWeather(); }
  } live;
  live.clock = c.clock;
  testsupport::ScopedService<AtcContext> context(&live);
  WeatherServices service;
  testsupport::ScopedService<svc::WeatherService> weather(&service);
  WeatherMembers members{nullptr};
  // The weather member has to exist before the section can be loaded into it.
  ASSERT_TRUE(members.Create(svc::WorldMember::Weather));
  const std::string path = WorkFile("weather.flt");
  WriteHost(path,
            "[Weather]\r\nsurfTemp=50\r\nbaromPressure=3012\r\nswDir=190\r\nswSpd=12\r\n"
            "cla1CloudBase=1850\r\ncla1CloudCoverage=5\r\ncla2CloudBase=9000\r\n"
            "cla2CloudCoverage=7\r\nimcIMC=1\r\nimcVis=2.5\r\n");
  ASSERT_TRUE(members.LoadSection(svc::FlightSection::Weather,
                                  SettingsFile(plat::GetFullPathName(path.c_str()).c_str())));
  const std::vector<int> got = Broadcast();
  // Destroyed before the checks, so that a failing ASSERT below cannot leave the weather behind
  // for later tests.
  members.Destroy(svc::WorldMember::Weather);
  std::vector<int> want;
  Add(want, {7006});
  Spelled(want, "190");
  want.push_back(7007);
  Spelled(want, "12");
  Add(want, {7027, C('2'), 7030, SpeechPlayer::kSilenceClip});
  Add(want, {C('1'), 4541, C('8'), 4542, 7022});  // scattered at 1800
  Add(want, {7003, C('9'), 4541, 7023});          // broken at 9000
  want.push_back(7004);
  // surfTemp is in Fahrenheit: (50 - 32) * 5 / 9 = 10, and the figure after it is again four
  // lower.
  Spelled(want, "10");
  want.push_back(7005);
  Spelled(want, "6");
  want.push_back(7008);
  Spelled(want, "3012");
  const auto from = std::find(got.begin(), got.end(), 7006);
  ASSERT_NE(from, got.end());
  // Compares from the wind onward, for as many clips as are expected. The minimum keeps the range
  // inside the list when the broadcast is shorter.
  const std::vector<int> said(from, from + std::min<ptrdiff_t>(got.end() - from, want.size()));
  EXPECT_EQ(::testing::PrintToString(said), ::testing::PrintToString(want));
}

TEST_F(AtisTest, TheBroadcastStartsOnTheFifthIdleUpdate) {
  ASSERT_TRUE(StartSound());
  AtisBroadcast& a = gAtisBroadcast;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(a.Update());
    EXPECT_EQ(gAtc.atisHeard, 0) << i;
    EXPECT_FALSE(a.IsSpeaking());
  }
  ASSERT_TRUE(a.Update());
  EXPECT_EQ(gAtc.atisHeard, 1);
  EXPECT_TRUE(a.IsSpeaking());
  const std::vector<int> first = Queued(a);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 7001);
  // Busy while it plays: no second broadcast on top of it.
  for (int i = 0; i < 6; ++i) a.Update();
  // 7016 belongs to the closing phrase and occurs once per broadcast, so a count of one shows that
  // the six extra updates queued no second one.
  const std::vector<int> later = Queued(a);
  EXPECT_EQ(std::count(later.begin(), later.end(), 7016), 1);
}

TEST_F(AtisTest, TheAtisFrequencyIsFoundNearTheAircraft) {
  ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
  // Both airports share a detail record without runways and differ in ATIS frequency, 128.50 at
  // KOAK and 127.00 at KFAR, so a match on the frequency identifies the airport.
  AirportDetailHead head{};
  head.runwayCount = 0;
  head.atis = atctest::Bcd(12850);
  AirportDetailHead far = head;
  far.atis = atctest::Bcd(12700);
  ASSERT_TRUE(atctest::InstallAirports(program_, {{"KOAK", head, {}}, {"KFAR", far, {}}}, {}, {},
                                       {{1000000, -1000000}, {3000000, 0}}));
  Radios radios;
  testsupport::ScopedService<NavEnvironment> slot(&radios);
  // The search needs COM1 to be audible as well as powered, so the button is pressed before the
  // first lookup.
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  c.aircraft.onGround = true;
  EXPECT_TRUE(gAtisBroadcast.ReadAtisFrequency("128.50"));
  EXPECT_STREQ(gAtc.atisAirport, "KOAK");
  EXPECT_FALSE(gAtisBroadcast.ReadAtisFrequency("127.00"));  // outside the ground's box
  c.aircraft.onGround = false;
  EXPECT_TRUE(gAtisBroadcast.ReadAtisFrequency("127.00"));  // the air's box is wider
  EXPECT_STREQ(gAtc.atisAirport, "KFAR");
  EXPECT_FALSE(gAtisBroadcast.ReadAtisFrequency("121.50"));
  radios.master = false;
  EXPECT_FALSE(gAtisBroadcast.ReadAtisFrequency("128.50"));
  // Power is restored first, so the last refusal can come from the audio buttons alone. Both COM
  // buttons are released.
  radios.master = true;
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 0);
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom2, 0);
  EXPECT_FALSE(gAtisBroadcast.ReadAtisFrequency("128.50"));
}

}  // namespace
