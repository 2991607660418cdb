// The beacon idents: the Morse of each character from the dot, dash and gap clips in the
// two tones, the keying counts per channel with the audio selector's buttons, and idents
// heard in the sink once the radios write them.
#include "atc/tests/SpeechFixture.h"
#include "navigation/NavEnvironment.h"

namespace {

using atctest::SpeechTest;
using Buttons = BeaconAudio::PanelButtons;

constexpr int kDot = BeaconAudio::kDotClip, kDash = BeaconAudio::kDashClip,
              kGap = BeaconAudio::kGapClip;

class BeaconTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    ASSERT_TRUE(StartSound());
    for (int c = 0; c < BeaconAudio::kChannelCount; ++c) {
      gBeaconAudio.SetCounter(static_cast<BeaconAudio::Channel>(c), 0);
      gBeaconAudio.SetStationKind(static_cast<BeaconAudio::Channel>(c), 1);
    }
  }
  // The clips keyed by one call, taken off the ring.
  std::vector<int> Keyed(std::function<void()> key) {
    gBeaconAudio.ClearQueue();
    key();
    std::vector<int> out = Queued(gBeaconAudio);
    gBeaconAudio.ClearQueue();
    return out;
  }
};

TEST_F(BeaconTest, CharactersAreKeyedAsTheirMorseWithAGapBehindEach) {
  EXPECT_EQ(Keyed([] {
              for (char c : std::string("aBc-")) gBeaconAudio.BuildIdent(c, BeaconAudio::kNavTone);
            }),
            (std::vector<int>{kDot, kDash, kGap, kDash, kDot, kDot, kDot, kGap, kDash, kDot, kDash,
                              kDot, kGap}));
  EXPECT_EQ(Keyed([] { gBeaconAudio.BuildIdent('5', BeaconAudio::kDmeTone); }),
            (std::vector<int>{kDot + 100, kDot + 100, kDot + 100, kDot + 100, kDot + 100, kGap}));
  EXPECT_TRUE(gBeaconAudio.IsSpeaking());
}

TEST_F(BeaconTest, ThirtyPeriodsKeyNav1AtItsCountsInItsTones) {
  Buttons navOnly;
  navOnly.nav1 = true;
  Buttons dmeOnN1;
  dmeOnN1.dme = dmeOnN1.dmeOnN1 = true;
  Buttons both = dmeOnN1;
  both.nav1 = true;
  const int n = kDot, d = kDot + 100;
  struct Case {
    const char* what;
    Buttons buttons;
    int stationKind;
    std::vector<int> clips;  // the ident "e" keyed over 30 periods
  };
  const Case cases[] = {
      {"NAV audio: at 10, 20 and 30", navOnly, 1, {n, kGap, n, kGap, n, kGap}},
      {"DME audio only, VOR with DME: at 30 in the DME tone", dmeOnN1, 2, {d, kGap}},
      {"DME audio only, no DME at the station: nothing", dmeOnN1, 1, {}},
      {"both: every third in the DME tone", both, 2, {n, kGap, n, kGap, d, kGap}},
  };
  for (const Case& c : cases) {
    gBeaconAudio.SetCounter(BeaconAudio::kNav1, 0);
    gBeaconAudio.SetStationKind(BeaconAudio::kNav1, c.stationKind);
    gBeaconAudio.SetIdentText(BeaconAudio::kNav1, "e");
    EXPECT_EQ(Keyed([&] {
                for (int i = 0; i < 30; ++i) gBeaconAudio.CountAndKey(c.buttons);
              }),
              c.clips)
        << c.what;
    EXPECT_EQ(gBeaconAudio.GetCounter(BeaconAudio::kNav1), 0) << "reset at 30";
  }
}

TEST_F(BeaconTest, OnlyTheChannelWhoseCounterTriggeredIsKeyed) {
  Buttons b;
  b.nav1 = b.nav2 = true;
  gBeaconAudio.SetIdentText(BeaconAudio::kNav1, "e");
  gBeaconAudio.SetIdentText(BeaconAudio::kNav2, "t");
  gBeaconAudio.SetIdentText(BeaconAudio::kAdf, "i");
  gBeaconAudio.ClearQueue();
  for (int i = 0; i < 10; ++i) gBeaconAudio.CountAndKey(b);
  EXPECT_EQ(Queued(gBeaconAudio), (std::vector<int>{kDot, kGap, kDash, kGap, kDot, kDot, kGap}));
  gBeaconAudio.ClearQueue();
  // An empty text stops the count; it resumes where it stood.
  gBeaconAudio.SetIdentText(BeaconAudio::kAdf, "");
  for (int i = 0; i < 5; ++i) gBeaconAudio.CountAndKey(b);
  EXPECT_EQ(gBeaconAudio.GetCounter(BeaconAudio::kAdf), 10);
  EXPECT_EQ(gBeaconAudio.GetCounter(BeaconAudio::kNav1), 15);
  // The DME channel keys only at 30.
  gBeaconAudio.SetIdentText(BeaconAudio::kNav1, "");
  gBeaconAudio.SetIdentText(BeaconAudio::kNav2, "");
  gBeaconAudio.SetIdentText(BeaconAudio::kDme, "e");
  gBeaconAudio.ClearQueue();
  for (int i = 0; i < 29; ++i) gBeaconAudio.CountAndKey(b);
  EXPECT_TRUE(Queued(gBeaconAudio).empty());
  gBeaconAudio.CountAndKey(b);
  EXPECT_EQ(Queued(gBeaconAudio), (std::vector<int>{kDot + 100, kGap}));
}

TEST_F(BeaconTest, AStationIdentWrittenByTheRadiosIsHeardThroughTheAudioSelector) {
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioNav1, 1);
  NavEnv().SetIdentText(IdentChannel::Nav1, "OAK", 1);
  EXPECT_STREQ(NavEnv().GetIdentText(IdentChannel::Nav1), "OAK");
  plat::sound::ClearSink();
  // Ten slow periods of 18 ticks key the ident; the 3rd-tick pump streams it.
  Ticks(18 * 10 + 3 * 60);
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  const size_t ch = static_cast<size_t>(plat::sound::GetSinkFormat().channels);
  // "OAK" is ---/.-/-.-: 3 + 2 + 3 tone elements, heard as runs of the 1020 Hz tone.
  int elements = 0;
  bool inTone = false;
  size_t quiet = 0;
  for (size_t i = 0; i < sink.size(); i += ch) {
    const bool loud = std::abs(static_cast<int>(sink[i]) - 128) > 20;
    if (loud) {
      if (!inTone) ++elements;
      inTone = true;
      quiet = 0;
    } else if (++quiet > 200) {
      inTone = false;
    }
  }
  EXPECT_EQ(elements, 8);
  NavEnv().ShutdownIdentSpeech();
  EXPECT_FALSE(gBeaconAudio.IsSpeaking());
}

// The idents belong to the effects group: the sound dialog's effects volume is theirs.
TEST_F(BeaconTest, TheEffectsVolumeSetsTheIdentsVolume) {
  sound->SetEffectsVolume(50);
  EXPECT_EQ(gBeaconAudio.GetVolume(), SoundSystem::BaseVolumeOf(50));
  sound->SetEffectsVolume(100);
  EXPECT_EQ(gBeaconAudio.GetVolume(), SoundSystem::BaseVolumeOf(100));
  sound->SetEffectsVolume(0);
  EXPECT_EQ(gBeaconAudio.GetVolume(), 0);
}

struct UnpoweredRadios : NavEnvironment {
  bool IsMasterOn() override { return false; }
};

TEST_F(BeaconTest, WithoutPowerTheIdentsDoNotCount) {
  UnpoweredRadios radios;
  gBeaconAudio.SetIdentText(BeaconAudio::kNav1, "e");
  {
    testsupport::ScopedService<NavEnvironment> slot(&radios);
    for (int i = 0; i < 12; ++i) svc::Atc().UpdateSlowSpeech();
    EXPECT_EQ(gBeaconAudio.GetCounter(BeaconAudio::kNav1), 0);
  }
  for (int i = 0; i < 12; ++i) svc::Atc().UpdateSlowSpeech();
  EXPECT_EQ(gBeaconAudio.GetCounter(BeaconAudio::kNav1), 12);
}

}  // namespace
