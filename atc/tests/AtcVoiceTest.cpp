// The ATC voice: the clip sequences of the exchanges, with the pilot's call skipped on a
// repeat and the read-back only while listening; and a first call at the default airport
// from tuning its ground frequency to the taxi clearance heard in the sink.
#include <cstring>

#include "app/resources/ResourceSet.h"
#include "atc/AtcController.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FacilityDirectory.h"

namespace {

using atctest::SpeechTest;
using namespace atc;

// Compares what gAtcVoice queues with clip lists written out by hand, where a character's clip
// number is added to the base of the controller's or the pilot's voice. VoiceTest fixes the
// runway, squawk and frequencies, and Spoken empties the queue before each exchange. The last test
// takes the whole path instead: it mounts the region's data, starts the ATC at Oakland, tunes
// ground, and ticks until the taxi clearance comes. It then measures how long the sink was
// audible.
constexpr int C = AtcVoice::kControllerChars, P = AtcVoice::kPilotChars;

// One clip per character, in order. The same text gives the controller's or the pilot's version
// depending on the base.
std::vector<int> Chars(int base, const char* text) {
  std::vector<int> out;
  for (const char* c = text; *c; ++c) out.push_back(base + SpeechPlayer::CharacterClip(*c));
  return out;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The taxi clearance without a plan, for the designator and squawk given.
std::vector<int> TaxiExchange(const char* runway, const char* squawk, bool call, bool readBack) {
  // The runway is spoken twice, by the controller in the clearance and by the pilot in the
  // read-back, so it is built for both voices.
  std::vector<int> rwy = Chars(C, runway), pilotRwy = Chars(P, runway);
  const std::vector<int> click = {2, 1};
  std::vector<int> out;
  // The pilot's opening call; a repeat leaves it out and begins with the controller.
  if (call) out = Join({{5002, P + 44, 5008, P + 11, 5009, 1}});
  out = Join({out, {C + 44, 501}, rwy, {507, 4578}, Chars(C, squawk), click});
  if (readBack)
    out = Join({out, {5010, 6043}, pilotRwy, {5041, 5035}, Chars(P, squawk), {P + 49}, click});
  return out;
}

class VoiceTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    ASSERT_TRUE(StartSound());
    CopyText(gAtc.groundFreq, "121.75");
    CopyText(gAtc.towerFreq, "118.30");
    CopyText(gAtc.atisFreq, "128.50");
    CopyText(gAtc.departFreq, "120.90");
    CopyText(gAtc.toRwy, "28");
    CopyText(gAtc.lndRwy, "28");
    CopyText(gAtc.squawk, "4521");
  }
  std::vector<int> Spoken(std::function<void()> speak) {
    // Empties the queue first, so the list returned holds this exchange alone.
    gAtcVoice.Shutdown();
    speak();
    return Queued(gAtcVoice);
  }
};

TEST_F(VoiceTest, TheTaxiClearanceIsCallAnswerAndReadBack) {
  const auto depart = [] { gAtcVoice.SpeakDepartureCommand(kCmdTaxi); };
  EXPECT_EQ(Spoken(depart), TaxiExchange("28", "4521", true, true));
  gAtc.repMsg = 1;
  EXPECT_EQ(Spoken(depart), TaxiExchange("28", "4521", false, true)) << "a repeat has no call";
  // Back to 0 before listening is switched off, so the third run has its call again and lacks only
  // the read-back.
  gAtc.repMsg = 0;
  gAtc.listen = 0;
  EXPECT_EQ(Spoken(depart), TaxiExchange("28", "4521", true, false)) << "no read-back";
  EXPECT_TRUE(gAtcVoice.IsSpeaking());
}

TEST_F(VoiceTest, ExchangesFollowTheirConditions) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::function<void()> speak;
    std::vector<int> clips;
  };
  // An empty clip list means that the voice must stay silent.
  const Case cases[] = {
      {"contact tower: frequency, good day and the read-back",
       [] {},
       [] { gAtcVoice.SpeakDepartureCommand(kCmdContactTower); },
       {C + 49, 502, C + 58, C + 3, 4554, 2, 1, 5011, 5003, P + 58, P + 3, P + 49, 6054, 2, 1}},
      {"contact tower without a ground frequency says nothing",
       [] { CopyText(gAtc.groundFreq, kNone); },
       [] { gAtcVoice.SpeakDepartureCommand(kCmdContactTower); },
       {}},
      {"the pilot's own call is skipped on a repeat",
       [] { gAtc.repMsg = 1; },
       [] { gAtcVoice.SpeakDepartureCommand(kCmdReadyForDeparture); },
       {}},
      {"the turn to base is silent within 30 degrees of the base leg",
       // Runway west: the left base leg's reference is north, where the aircraft heads.
       [] { gAtc.headRwy = 49152; },
       [] { gAtcVoice.SpeakArrivalCommand(511); },
       {}},
      {"540 speaks whatever the heading",
       [] { gAtc.headRwy = 49152; },
       [] { gAtcVoice.SpeakArrivalCommand(540); },
       {C + 49, 2011, 2024, C + 2, C + 8, 2, 1, 5019, P + 2, P + 8, P + 49, 2, 1}},
      {"a heading instruction and its read-back",
       [] {
         // Spoken digit by digit: zero is character clip 10 and nine is clip 9, hence 10, 9, 10 in
         // both voices.
         CopyText(gAtcPilot.spPropHead, "090");
         gAtc.fac = kGround;
       },
       [] { gAtcVoice.SpeakInstruction(515); },
       {C + 49, 4576, C + 10, C + 9, C + 10, 1, 6076, P + 10, P + 9, P + 10, P + 49, 1}},
  };
  for (const Case& c : cases) {
    gAtc.repMsg = 0;
    c.setUp();
    EXPECT_EQ(Spoken(c.speak), c.clips) << c.what;
    // The case without a ground frequency would otherwise silence the ones after it.
    CopyText(gAtc.groundFreq, "121.75");
  }
}

// The default airport is the start-up flight's: Oakland, from the generated facility
// directory of the North American region.
TEST_F(VoiceTest, TuningTheDefaultAirportsGroundAndCallingForTaxiIsHeard) {
  std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                             program_ + "/USA.vol");
  std::filesystem::create_directories(program_ + "/USA");
  ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
  gFacilityDirectory.Load(facility::kFileName, nullptr);
  bool found = false;
  // Stops at the first name containing Oakland, so that is the last row selected when Start runs.
  for (int row = 0; !found && row < 200; ++row) {
    const char* name = gFacilityDirectory.SelectAirport(row, facility::kAirports);
    found = name && std::strstr(name, "Oakland");
  }
  ASSERT_TRUE(found);
  gAtc.startPos = 0;
  Start(0);
  ASSERT_TRUE(svc::Atc().IsAtcOn());
  ASSERT_STREQ(gAtc.groundFreq, "121.75");
  // The pilot has heard the ATIS and tunes ground on COM1.
  gAtc.atisHeard = 1;
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  gRadioPanel.com1Radio.SetActiveWhole(21);
  gRadioPanel.com1Radio.SetActiveFraction(75);
  OnRadioTuned();
  ASSERT_TRUE(gAtc.groundTuned);
  std::vector<int> queued;
  // Gives up after 1080 ticks, so a clearance that never comes fails the assertion below instead
  // of hanging the test.
  for (int tick = 0; tick < 18 * 60 && queued.empty(); ++tick) {
    Ticks(1);
    if (gAtcPilot.spCom == kCmdTaxi) {
      queued = Queued(gAtcVoice);
      // The sink is emptied in the tick the clearance appears, so the measurement below covers
      // this exchange only.
      plat::sound::ClearSink();
    }
  }
  ASSERT_EQ(gAtcPilot.spCom, kCmdTaxi) << "the taxi clearance after the first contact's wait";
  EXPECT_EQ(queued, TaxiExchange(gAtc.toRwy, gAtc.squawk, true, true));
  size_t total = 0;
  for (int clip : queued) total += ClipSamples(gLanguageResources, clip).size();
  // The division gives whole seconds at 11025 samples each, and the 60 extra ticks make up for the
  // part cut off: 100000 samples give 9 * 19 + 60 = 231 ticks.
  Ticks(static_cast<int>(total / 11025 * 19 + 60));
  EXPECT_FALSE(gAtcVoice.IsPlaying());
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  const size_t ch = static_cast<size_t>(plat::sound::GetSinkFormat().channels);
  // Starts at the far end, so with no audible sample at all first stays above or level with last
  // and the assertion fails.
  size_t first = sink.size(), last = 0;
  for (size_t i = 0; i < sink.size(); ++i) {
    // 128 is silence in unsigned 8-bit sound; one step either side still counts as silent.
    if (std::abs(static_cast<int>(sink[i]) - 128) <= 1) continue;
    // Dividing by the channel count turns a byte index into a sample position: with two channels,
    // byte 7 belongs to sample 3.
    first = std::min(first, i / ch);
    last = i / ch;
  }
  ASSERT_LT(first, last);
  // The exchange heard end to end, less the silence of its last pause and its clips' pads.
  EXPECT_LE(last - first, total);
  // Up to 5512 samples, half a second, may be missing from the total.
  EXPECT_GE(last - first, total - 11025 / 2);
  gRegionResources.Mount(nullptr, nullptr);
}

}  // namespace
