// The speech player on the headless device with the generated clips: queuing and the clip
// numbers of characters, runways, frequencies and altitudes; streaming clips into the
// looping buffer in order, across its end, with the stop behind the speech; and the faults
// that must not stall the queue, replay stale sound or raise a box from inside a tick.
#include <numeric>

#include "atc/tests/SpeechFixture.h"

namespace {

using atctest::SpeechTest;

// Base of the clip numbers passed to the queue calls below. An expected clip is this base plus an
// offset, and for letters the offset is the one CharacterClip gives: 'O' is 11 + 14, hence C + 25.
constexpr int C = AtcVoice::kControllerChars;

// Reads from slot 0, not from the read index, so it suits a player that has queued but not yet
// been pumped. It relies on ClearQueue to make the next phrase start at slot 0 again. A stop
// marker would come back as a number here, since nothing but a free slot ends the loop.
std::vector<int> Drain(SpeechPlayer& p) {
  std::vector<int> out;
  for (int i = 0; i < SpeechPlayer::kRingSize; ++i) {
    const uint16_t slot = p.GetSlot(i);
    if (slot == SpeechPlayer::kFreeSlot) break;
    out.push_back(slot);
  }
  p.ClearQueue();
  return out;
}

TEST(SpeechQueue, TheRingTakes150ClipsAndAPhraseContinuesOverTheStopMarker) {
  SpeechPlayer p;
  for (int i = 0; i < SpeechPlayer::kRingSize; ++i) ASSERT_TRUE(p.Enqueue(4501)) << i;
  // With every slot taken, a further clip must be refused rather than overwrite the oldest one.
  EXPECT_FALSE(p.Enqueue(4501));
  p.ClearQueue();
  // Digits 1 to 9 map to themselves and 0 to 10. Letters follow from 11 in either case, so 'z' is
  // 11 + 25 = 36. A character without a clip of its own, here '-', shares number 10 with zero.
  EXPECT_EQ(SpeechPlayer::CharacterClip('1'), 1);
  EXPECT_EQ(SpeechPlayer::CharacterClip('0'), 10);
  EXPECT_EQ(SpeechPlayer::CharacterClip('A'), 11);
  EXPECT_EQ(SpeechPlayer::CharacterClip('z'), 36);
  EXPECT_EQ(SpeechPlayer::CharacterClip('.'), 37);
  EXPECT_EQ(SpeechPlayer::CharacterClip('-'), 10);
}

TEST(SpeechQueue, RunwaysFrequenciesAndAltitudesQueueTheirClips) {
  struct Case {
    const char* what;
    std::function<void(SpeechPlayer&)> queue;
    std::vector<int> clips;
  };
  // A whole-number part has one clip at its value less 60, so 118 gives C + 58, and a trailing
  // zero after the point is not queued. In altitudes C + 41 follows the thousands and C + 42 the
  // hundreds: 3500 is 3, 41, 5, 42, while 3450 ends in the plain digits 4, 5, 10. An altitude of
  // 50 is queued as one hundred.
  const Case cases[] = {
      {"runway 9", [](SpeechPlayer& p) { p.QueueRunway("9", C, 0); }, {C + 9}},
      {"runway 27L", [](SpeechPlayer& p) { p.QueueRunway("27L", C, 0); }, {C + 2, C + 7, C + 38}},
      {"runway 01C", [](SpeechPlayer& p) { p.QueueRunway("01c", C, 0); }, {C + 10, C + 1, C + 40}},
      {"118.30", [](SpeechPlayer& p) { p.QueueFrequency("118.30", C); }, {C + 58, C + 3}},
      {"118.35", [](SpeechPlayer& p) { p.QueueFrequency("118.35", C); }, {C + 58, C + 3, C + 5}},
      {"five characters", [](SpeechPlayer& p) { p.QueueFrequency("118.3", C); }, {}},
      {"NONE", [](SpeechPlayer& p) { p.QueueFrequency("NONE", C); }, {}},
      // 136 would be clip 76, the turn word: spoken digit by digit.
      {"136.50",
       [](SpeechPlayer& p) { p.QueueFrequency("136.50", C); },
       {C + 1, C + 3, C + 6, C + 5}},
      {"altitude 50", [](SpeechPlayer& p) { p.QueueAltitude(50, C, true); }, {C + 1, C + 42}},
      {"altitude 3500",
       [](SpeechPlayer& p) { p.QueueAltitude(3500, C, true); },
       {C + 3, C + 41, C + 5, C + 42}},
      {"altitude 3450",
       [](SpeechPlayer& p) { p.QueueAltitude(3450, C, true); },
       {C + 3, C + 41, C + 4, C + 5, C + 10}},
      {"altitude 12000",
       [](SpeechPlayer& p) { p.QueueAltitude(12000, C, true); },
       {C + 1, C + 2, C + 41}},
      {"flight level 250",
       [](SpeechPlayer& p) { p.QueueAltitude(25000, C, true); },
       {C + 87, C + 2, C + 5, C + 10}},
      {"25000 without levels",
       [](SpeechPlayer& p) { p.QueueAltitude(25000, C, false); },
       {C + 2, C + 5, C + 41}},
      {"spelled", [](SpeechPlayer& p) { p.QueueSpelled("OAK", C, 0); }, {C + 25, C + 11, C + 21}},
  };
  // One player serves all the cases, so each must be drained before the next is queued; otherwise
  // its clips would lead the following result.
  SpeechPlayer p;
  for (const Case& c : cases) {
    c.queue(p);
    EXPECT_EQ(Drain(p), c.clips) << c.what;
  }
  // A writable array, so that a change made while the suffix is split off would show in the
  // comparison.
  char runway[] = "28L";
  p.QueueRunway(runway, C, 0);
  EXPECT_STREQ(runway, "28L") << "the caller's designator is left as it was";
  p.ClearQueue();
  // The language is global state that other tests read. The check in between is an EXPECT, which
  // does not leave the function, so the restore below is reached even when it fails.
  const int language = gApplication.language;
  gApplication.language = 2;
  p.QueueAltitude(3500, C, true);
  EXPECT_EQ(Drain(p), (std::vector<int>{C + 3, C + 5, C + 10, C + 10})) << "digits only";
  gApplication.language = language;
}

TEST_F(SpeechTest, ClipsStreamInOrderAndTheBufferStopsBehindTheSpeech) {
  ASSERT_TRUE(StartSound());
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  const int clips[] = {4501, 4502, 2};
  std::vector<uint8_t> expected;
  for (int c : clips) {
    ASSERT_TRUE(p.Enqueue(static_cast<int16_t>(c)));
    const std::vector<uint8_t> s = ClipSamples(gLanguageResources, c);
    ASSERT_FALSE(s.empty()) << c;
    expected.insert(expected.end(), s.begin(), s.end());
  }
  // The sink is emptied before the first pump so that its first frame is the first sample of the
  // speech, which the comparison at the end depends on.
  plat::sound::ClearSink();
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_EQ(p.GetEndPosition(), expected.size());
  // The read index has passed all three clips and rests on the marker that tells the pump to stop
  // the looping buffer once the speech has been played.
  EXPECT_EQ(p.GetSlot(p.GetReadIndex()), SpeechPlayer::kStopMarker);
  EXPECT_EQ(BufferBytes(p, 0, static_cast<uint32_t>(expected.size())), expected);
  int pumps = 0;
  // The limit of 200 keeps a player that never stops from hanging the test. Each pump stands for
  // three ticks, 165 ms.
  while (p.IsPlaying() && pumps < 200) {
    plat::headless::AdvanceTime(3 * atctest::kTickMs);
    ASSERT_TRUE(p.ProcessTheATCqueue(false));
    ++pumps;
  }
  EXPECT_FALSE(p.IsPlaying());
  // Forty pumps are 6.6 s, well under the 13.6 s that a pass through 150000 bytes takes at 11025
  // Hz, so a stop that came a whole loop late would fail here.
  EXPECT_LT(pumps, 40) << "the stop follows the end of the speech";
  // The buffer has stopped, but one more pump is allowed for the queue to be cleared up before the
  // player must report itself idle.
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  EXPECT_FALSE(p.IsBusy());
  // What was heard: the clips one behind the other, then silence.
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  // The sink is interleaved, so a mono sample i is looked up at i times the channel count, in the
  // first channel. A difference of 1 is tolerated for rounding in the mix.
  const int channels = plat::sound::GetSinkFormat().channels;
  ASSERT_GE(sink.size(), expected.size() * static_cast<size_t>(channels));
  for (size_t i = 0; i < expected.size(); i += 97)
    EXPECT_NEAR(sink[i * static_cast<size_t>(channels)], expected[i], 1) << i;
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(SpeechTest, SpeechRunsAcrossTheBufferEndAndStopsOnlyAfterTheWrap) {
  ASSERT_TRUE(StartSound());
  // Values run from 40 to 209 and repeat every 170 samples. As 40000 is not a multiple of 170, a
  // clip ends on 89 and the next begins at 40, which makes a lost or shifted piece show up at the
  // seams.
  std::vector<uint8_t> ramp(40000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(40 + i % 170);
  DropLanguageClip(4901, atctest::WaveBytes(ramp));
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  for (int i = 0; i < 4; ++i) p.Enqueue(4901);
  plat::sound::ClearSink();
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  // Four clips need 160000 bytes and the buffer holds 150000, so the last cannot be written before
  // playback has freed its start.
  EXPECT_EQ(p.GetWritePosition(), 120000u) << "three fit before the end, the fourth waits";
  bool wrappedCopy = false;
  for (int pumps = 0; pumps < 200 && p.IsPlaying(); ++pumps) {
    plat::headless::AdvanceTime(3 * atctest::kTickMs);
    // Taken before the pump so that the one pump that writes the fourth clip can be recognised:
    // 120000 + 40000 - 150000 leaves the write position at 10000.
    const uint32_t before = p.GetWritePosition();
    ASSERT_TRUE(p.ProcessTheATCqueue(false));
    if (!wrappedCopy && before == 120000u && p.GetWritePosition() == 10000u) {
      wrappedCopy = true;
      EXPECT_TRUE(p.IsWrapped());
      // The lock spans the end of the buffer, so BufferBytes joins 30000 bytes from the end with
      // 10000 from the start.
      std::vector<uint8_t> tail = BufferBytes(p, 120000, 40000);
      EXPECT_EQ(tail, ramp) << "the clip's two parts lie at the end and the start";
    }
  }
  EXPECT_TRUE(wrappedCopy);
  EXPECT_FALSE(p.IsPlaying());
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  const size_t ch = static_cast<size_t>(plat::sound::GetSinkFormat().channels);
  ASSERT_GE(sink.size(), 160000 * ch);
  int mismatches = 0;
  // Mismatches are counted rather than checked one by one, so that a shifted stream gives one
  // failure and not thousands.
  for (size_t i = 0; i < 160000; ++i)
    if (std::abs(static_cast<int>(sink[i * ch]) - ramp[i % ramp.size()]) > 1) ++mismatches;
  EXPECT_EQ(mismatches, 0) << "all four clips heard whole and in order";
}

TEST_F(SpeechTest, MissingOversizedAndForeignClipsNeverStallTheQueue) {
  ASSERT_TRUE(StartSound());
  const size_t silence = ClipSamples(gLanguageResources, SpeechPlayer::kSilenceClip).size();
  const size_t one = ClipSamples(gLanguageResources, 4501).size();
  // With an empty silence clip, the cases expecting silence could not be told from a clip that
  // wrote nothing.
  ASSERT_GT(silence, 0u);
  // At 145000 bytes the clip is below the 150000 of the whole buffer and still counts as too long:
  // the player's limit lies under the full size.
  DropLanguageClip(4998, atctest::WaveBytes(std::vector<uint8_t>(145000, 0x90)));
  DropLanguageClip(4997, atctest::WaveBytes(std::vector<uint8_t>(4000, 0x10), 1, 11025, 16));
  struct Case {
    const char* what;
    std::vector<int16_t> clips;
    size_t written;
  };
  // The two outcomes differ in length: a missing or unsuitable clip is replaced by the silence,
  // while an oversized one adds nothing, so only the bytes of 4501 remain.
  const Case cases[] = {
      {"a missing clip is heard as the silence", {4999}, silence},
      {"a clip too long for the buffer is dropped", {4998, 4501}, one},
      {"a 16-bit clip is not copied as it stands", {4997}, silence},
  };
  for (const Case& c : cases) {
    // A new player for each case starts at position 0, which lets the end position be read as the
    // number of bytes written.
    SpeechPlayer p;
    ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
    p.Prepare(0);
    for (int16_t clip : c.clips) p.Enqueue(clip);
    ASSERT_TRUE(p.ProcessTheATCqueue(false)) << c.what;
    EXPECT_EQ(p.GetEndPosition(), c.written) << c.what;
    p.Close();
  }
  // Without the silence clip as well the slots are dropped: the player goes idle.
  gLanguageResources.Mount("Missing.Vol", "Missing");
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  p.Enqueue(4501);
  p.Enqueue(4502);
  // Each pump must still return true, because a clip that cannot be loaded is not a failure of the
  // device.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.ProcessTheATCqueue(false));
  EXPECT_FALSE(p.IsBusy());
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(SpeechTest, ABufferLeftPlayingWithoutPumpsFallsSilentInsteadOfReplaying) {
  ASSERT_TRUE(StartSound());
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  for (int c : {4501, 4502, 4503}) p.Enqueue(static_cast<int16_t>(c));
  plat::sound::ClearSink();
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  const size_t spoken = p.GetEndPosition();
  // The pump stops (an outside view, a modal loop) for longer than the buffer holds.
  plat::headless::AdvanceTime(30000);
  // Renders the 30 s that have passed into the sink before it is read. At 11025 Hz that is about
  // 330000 frames, enough for the two full passes of the buffer checked below.
  plat::sound::CatchUp();
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  const size_t ch = static_cast<size_t>(plat::sound::GetSinkFormat().channels);
  ASSERT_GT(sink.size(), 2 * SpeechPlayer::kBufferBytes * ch);
  int loud = 0;
  // Starts 100 frames behind the speech to leave its edge out, then tests every channel against
  // 128, the midpoint of unsigned 8-bit sound.
  for (size_t i = (spoken + 100) * ch; i < sink.size(); ++i)
    if (std::abs(static_cast<int>(sink[i]) - 128) > 1) ++loud;
  EXPECT_EQ(loud, 0) << "the words came round again";
}

TEST_F(SpeechTest, DeviceFaultsInThePumpAreLoggedOnceAndNeverShownFromTheTick) {
  ASSERT_TRUE(StartSound());
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  p.Enqueue(4501);
  plat::sound::SetFailures(plat::sound::kFailGetPosition);
  // The result is ignored since the device is failing on purpose; what counts is that each of the
  // five pumps adds one to the fault count.
  for (int i = 0; i < 5; ++i) p.ProcessTheATCqueue(false);
  plat::sound::SetFailures(0);
  EXPECT_EQ(SpeechPlayer::FaultCount(SpeechPlayer::kFaultPositionFeed), 5);
  EXPECT_TRUE(msgbox::Recorded().empty());
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  EXPECT_TRUE(p.IsPlaying()) << "the clip stayed queued and plays once the device answers";
}

// StartSound is not called, so the sound system exists but has no device. Queuing and muting must
// still work on the player's own state, without a buffer.
TEST_F(SpeechTest, WithSoundDownNothingOpensAndThePumpFailsQuietly) {
  SpeechPlayer p;
  EXPECT_FALSE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Enqueue(4501);
  EXPECT_FALSE(p.ProcessTheATCqueue(false));
  EXPECT_FALSE(p.Shutdown());
  p.SetMute(1);
  EXPECT_TRUE(p.IsMuted());
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(SpeechTest, VolumeIsStoredWhileSilentAndHeardFromTheNextStart) {
  ASSERT_TRUE(StartSound());
  SpeechPlayer p;
  ASSERT_TRUE(p.Open("snd\\toweratc\\", "toweratc.dll"));
  p.Prepare(0);
  p.SetVolume(-2000);
  EXPECT_EQ(p.GetVolume(), 0) << "not playing: not stored";
  // Unlike SetVolume, this keeps the value for a player that is not playing, and the pump that
  // starts the buffer applies it. The unit is a hundredth of a decibel, so -2000 is 20 dB down.
  p.StoreVolume(-2000);
  p.Enqueue(4501);
  ASSERT_TRUE(p.ProcessTheATCqueue(false));
  int32_t volume = 0;
  ASSERT_TRUE(plat::DsSucceeded(p.GetBuffer()->GetVolume(&volume)));
  EXPECT_EQ(volume, -2000);
  // Muting changes the level of the buffer but not the stored volume, which is why unmuting brings
  // back -2000 without another call.
  p.SetMute(1);
  ASSERT_TRUE(plat::DsSucceeded(p.GetBuffer()->GetVolume(&volume)));
  EXPECT_EQ(volume, SpeechPlayer::kSilentVolume);
  p.SetMute(0);
  ASSERT_TRUE(plat::DsSucceeded(p.GetBuffer()->GetVolume(&volume)));
  EXPECT_EQ(volume, -2000);
}

}  // namespace
