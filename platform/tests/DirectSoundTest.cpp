// The sound device on the headless host: the mix of looping buffers with volume and pan,
// frequency changes, the cursors and wrapped locks of a streaming buffer as the clock moves,
// the sink that hears it, and the refusals and device comings and goings the system meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/backend/Host.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"

namespace plat {
namespace {

// Derives the two dependent fields so that they always agree with the rest: 2 channels of 8 bits
// give a block of 2 bytes, and 11025 such blocks make 22050 bytes a second.
WaveFormatEx Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
  WaveFormatEx f;
  f.wFormatTag = kWaveFormatPcm;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// The variable is set before InitPlatform, replacing any value from the environment, so that the
// platform starts on the headless host. The second check proves that it did; without it the tests
// could run against a real output.
void StartHeadless() {
  setenv("KESTRO_PLATFORM", "headless", 1);
  ASSERT_TRUE(InitPlatform(0, nullptr));
  ASSERT_TRUE(headless::IsActive());
}

// Holds one device, its primary buffer and the secondary buffers a test makes. The manual clock
// lets the mix move just when a test advances it. The output is set to 11025 Hz, the rate of the
// test buffers, so one source frame gives one output frame and sink bytes can be compared with
// samples directly.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadless();
    // Clears a failure setting that an earlier test may have left behind, before the first device
    // is created.
    sound::SetFailures(0);
    headless::UseManualClock(1000);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), kDsOk);
    // Setting the primary format further down needs this level; at the normal level it is refused.
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, kDssclPriority), kDsOk);
    // A primary buffer is described by its flag alone. It gets no size or wave format here, and
    // SetFormat supplies the format afterwards.
    DsBufferDesc desc;
    desc.dwFlags = kDsbcapsPrimaryBuffer;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), kDsOk);
    WaveFormatEx out = Pcm(11025, 2, 8);
    ASSERT_EQ(primary->SetFormat(&out), kDsOk);
    // Empties the sink last, so that its first frame is the first one mixed for the test.
    sound::ClearSink();
  }
  void TearDown() override {
    // Buffers go before the device, then both live counts must be zero. A test that releases a
    // buffer from this list itself would have it released twice.
    for (DirectSoundBuffer* b : buffers) b->Release();
    if (primary) primary->Release();
    if (ds) ds->Release();
    EXPECT_EQ(sound::LiveDeviceCount(), 0);
    EXPECT_EQ(sound::LiveBufferCount(), 0);
    sound::SetFailures(0);
    // The clock is shared by the whole process, so the real one is put back for the tests that
    // follow.
    headless::UseRealClock();
  }

  // A mono 8-bit buffer of 11025 Hz holding the samples.
  DirectSoundBuffer* MakeBuffer(const std::vector<uint8_t>& samples, uint32_t flags = 0xE2) {
    WaveFormatEx f = Pcm(11025, 1, 8);
    DsBufferDesc desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = static_cast<uint32_t>(samples.size());
    desc.lpwfxFormat = &f;
    DirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), kDsOk);
    if (!b) return nullptr;
    // Listed before the lock, so TearDown releases the buffer even when a later step fails.
    buffers.push_back(b);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // With kDsblockEntireBuffer the offset and length of 0 do not matter. The region starts at the
    // beginning and so comes in one part, which is why just p1 is filled.
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, kDsblockEntireBuffer), kDsOk);
    EXPECT_EQ(n1, samples.size());
    std::copy(samples.begin(), samples.end(), static_cast<uint8_t*>(p1));
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kDsOk);
    return b;
  }

  DirectSound* ds = nullptr;
  DirectSoundBuffer* primary = nullptr;
  std::vector<DirectSoundBuffer*> buffers;
};

// Makes a repeatable wave with values from 28 to 227, which is 100 below to 99 above the middle of
// 128. Seed 1 begins with 11 + 28 = 39, then 48 + 28 = 76. Different seeds give the two buffers of
// a mix different content.
std::vector<uint8_t> Pattern(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(seed) * 11) % 200 + 28);
  return v;
}

// Turns hundredths of a decibel into an amplitude factor: -2000 is 20 dB down and gives 0.1, -600
// gives about 0.501, and 0 gives 1.
double Gain(int hundredths) { return std::pow(10.0, hundredths / 2000.0); }

TEST_F(DirectSoundTest, TwoLoopingBuffersMixWithTheirVolumeAndPan) {
  // The lengths 100 and 37 share no divisor, so the pair of positions repeats after 3700 frames,
  // well beyond the 1102 compared. A loop that wraps at the wrong place shows up.
  const std::vector<uint8_t> a = Pattern(100, 1);
  const std::vector<uint8_t> b = Pattern(37, 5);
  DirectSoundBuffer* ba = MakeBuffer(a);
  DirectSoundBuffer* bb = MakeBuffer(b);
  ASSERT_TRUE(ba && bb);
  ASSERT_EQ(ba->SetVolume(-600), kDsOk);
  ASSERT_EQ(ba->SetPan(-2000), kDsOk);  // the right side 20 dB down
  ASSERT_EQ(bb->SetPan(3000), kDsOk);   // the left side 30 dB down
  ASSERT_EQ(ba->Play(0, 0, kDsbplayLooping), kDsOk);
  ASSERT_EQ(bb->Play(0, 0, kDsbplayLooping), kDsOk);
  // Both buffers started at the same clock time, so frame 0 of the sink mixes sample 0 of each.
  headless::AdvanceTime(100);
  const std::vector<uint8_t> sink = sound::SinkBytes();
  ASSERT_EQ(sink.size(), 1102u * 2);  // 100 ms of 11025 stereo frames
  const sound::SinkFormat format = sound::GetSinkFormat();
  EXPECT_EQ(format.rate, 11025u);
  EXPECT_EQ(format.channels, 2);
  int worst = 0;
  for (size_t i = 0; i < 1102; ++i) {
    // The mix is recomputed in 16-bit scale and then brought back to bytes. For frame 0 the
    // samples are 39 and 83, so sa is -22784 and sb is -11520. The left side is about -11419 - 364
    // = -11783; divided by 256 and floored that is -47, giving byte 81.
    const double sa = (a[i % a.size()] - 128) * 256.0;
    const double sb = (b[i % b.size()] - 128) * 256.0;
    const double left = sa * Gain(-600) + sb * Gain(-3000);
    // Volume acts on both sides while pan weakens one, so the first buffer has both factors here
    // and the second keeps its full level.
    const double right = sa * Gain(-600) * Gain(-2000) + sb;
    const int expectL =
        static_cast<int>(std::floor(std::clamp(left, -32768.0, 32767.0) / 256)) + 128;
    const int expectR =
        static_cast<int>(std::floor(std::clamp(right, -32768.0, 32767.0) / 256)) + 128;
    worst = std::max(worst, std::abs(sink[2 * i] - expectL));
    worst = std::max(worst, std::abs(sink[2 * i + 1] - expectR));
  }
  // One step of difference is allowed for rounding inside the mixer, whose gains need not be exact
  // doubles.
  EXPECT_LE(worst, 1);

  // A stopped buffer leaves only the other in the mix.
  ASSERT_EQ(ba->Stop(), kDsOk);
  sound::ClearSink();
  headless::AdvanceTime(10);
  const std::vector<uint8_t> later = sound::SinkBytes();
  ASSERT_FALSE(later.empty());
  uint32_t play = 0;
  ASSERT_EQ(bb->GetCurrentPosition(&play, nullptr), kDsOk);
  const size_t frames = later.size() / 2;
  for (size_t k = 0; k < frames; ++k) {
    // The play cursor stands just after the last mixed frame, so output frame k came from play -
    // frames + k. Adding 100 whole lengths keeps the unsigned difference from going below zero.
    // With 110 frames and the cursor at 28, k = 0 gives 3618 % 37 = 29, the same as 1102 % 37,
    // where the first part ended.
    const size_t i = (play + b.size() * 100 - frames + k) % b.size();
    // Checked on the right side, where this buffer is not weakened by its pan.
    EXPECT_NEAR(later[2 * k + 1], b[i], 1) << k;
  }
}

TEST_F(DirectSoundTest, FrequencyChangeStepsThroughTheSamplesAtTheNewRate) {
  std::vector<uint8_t> ramp(200);
  // Values run from 28 to 227 without repeating, so each output byte tells which source position
  // it came from.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(28 + i);
  DirectSoundBuffer* b = MakeBuffer(ramp);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->SetFrequency(22050), kDsOk);
  uint32_t rate = 0;
  ASSERT_EQ(b->GetFrequency(&rate), kDsOk);
  EXPECT_EQ(rate, 22050u);
  ASSERT_EQ(b->Play(0, 0, kDsbplayLooping), kDsOk);
  headless::AdvanceTime(20);  // 220 output frames take 440 source frames
  std::vector<uint8_t> sink = sound::SinkBytes();
  ASSERT_EQ(sink.size(), 220u * 2);
  // Twice the rate takes every second sample. The positions are whole numbers, so the bytes must
  // match exactly, and frame 100 is back at sample 0.
  for (size_t i = 0; i < 220; ++i) EXPECT_EQ(sink[2 * i], ramp[(2 * i) % ramp.size()]) << i;
  uint32_t play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), kDsOk);
  EXPECT_EQ(play, 440u % 200u);

  // 0 is the wave's own rate; rates the device cannot play are refused and change nothing.
  ASSERT_EQ(b->SetFrequency(kDsbFrequencyOriginal), kDsOk);
  ASSERT_EQ(b->GetFrequency(&rate), kDsOk);
  EXPECT_EQ(rate, 11025u);
  // 99 and 100001 lie one step outside the range from 100 to 100000 Hz that DirectSound accepts.
  EXPECT_EQ(b->SetFrequency(99), kDsErrInvalidParam);
  EXPECT_EQ(b->SetFrequency(100001), kDsErrInvalidParam);
  ASSERT_EQ(b->GetFrequency(&rate), kDsOk);
  EXPECT_EQ(rate, 11025u);
}

TEST_F(DirectSoundTest, StreamingBufferCursorsAdvanceAndLocksWrapAroundTheEnd) {
  DirectSoundBuffer* b = MakeBuffer(std::vector<uint8_t>(11025, 0x80));  // one second
  ASSERT_TRUE(b);
  // Preset to 1, so that a 0 afterwards proves the call wrote the value.
  uint32_t play = 1, write = 1;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), kDsOk);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);  // a stopped buffer's write cursor is its play cursor
  ASSERT_EQ(b->Play(0, 0, kDsbplayLooping), kDsOk);
  headless::AdvanceTime(250);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), kDsOk);
  // 250 ms of 11025 Hz are 2756.25 frames, and the part of a frame is dropped. The write cursor of
  // a playing buffer runs 110 frames ahead, which is 10 ms.
  EXPECT_EQ(play, 2756u);
  EXPECT_EQ(write, 2756u + 110u);
  headless::AdvanceTime(900);  // 1150 ms: the cursor has wrapped once
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), kDsOk);
  // 1150 ms are 12678 whole frames; less one length of 11025 the cursor is at 1653.
  EXPECT_EQ(play, 12678u - 11025u);
  uint32_t status = 0;
  ASSERT_EQ(b->GetStatus(&status), kDsOk);
  EXPECT_EQ(status, kDsbstatusPlaying | kDsbstatusLooping);

  // A region across the end comes in two parts; what is written there is heard when the
  // play cursor reaches it, while the buffer plays.
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  ASSERT_EQ(b->Lock(10000, 2000, &p1, &n1, &p2, &n2, 0), kDsOk);
  // From 10000 there are 1025 bytes up to the end at 11025. The other 975 of the 2000 start again
  // at the beginning of the buffer, where p2 points.
  EXPECT_EQ(n1, 1025u);
  EXPECT_EQ(n2, 975u);
  ASSERT_NE(p2, nullptr);
  // One part lies above the middle value and the other below it, so the sink shows which part is
  // heard and where they meet.
  std::fill_n(static_cast<uint8_t*>(p1), n1, uint8_t{0xC0});
  std::fill_n(static_cast<uint8_t*>(p2), n2, uint8_t{0x40});
  // A second lock before the unlock is refused.
  void* q = nullptr;
  uint32_t qn = 0;
  EXPECT_EQ(b->Lock(0, 10, &q, &qn, nullptr, nullptr, 0), kDsErrInvalidCall);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kDsOk);
  // The clock has not moved since the cursor was read, so frame 0 of the emptied sink is buffer
  // position 1653.
  sound::ClearSink();
  // From 1653 to 10000 are 8347 frames of silence, then the two parts.
  headless::AdvanceTime(1000);
  const std::vector<uint8_t> sink = sound::SinkBytes();
  ASSERT_GE(sink.size(), 2u * (8347 + 2000));
  auto left = [&](size_t frame) { return sink[2 * frame]; };
  // Each edge is checked on both sides: 8346 is the last silent frame, 8347 is position 10000, and
  // 8347 + 1025 is position 0 after the wrap. Silence returns after 2000 frames.
  EXPECT_EQ(left(8346), 0x80);
  EXPECT_EQ(left(8347), 0xC0);
  EXPECT_EQ(left(8347 + 1024), 0xC0);
  EXPECT_EQ(left(8347 + 1025), 0x40);
  EXPECT_EQ(left(8347 + 1999), 0x40);
  EXPECT_EQ(left(8347 + 2000), 0x80);

  // From the write cursor, and refusals of regions the buffer does not hold.
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), kDsOk);
  // With this flag the given offset of 0 is not used and the region starts at the write cursor. A
  // further second was exactly one loop, so the cursor is back at 1653 and the region begins in
  // silence at 1763.
  ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, kDsblockFromWriteCursor), kDsOk);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x80);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kDsOk);
  // An offset equal to the size is already outside, and a length may not exceed the size.
  EXPECT_EQ(b->Lock(11025, 1, &p1, &n1, &p2, &n2, 0), kDsErrInvalidParam);
  EXPECT_EQ(b->Lock(0, 11026, &p1, &n1, &p2, &n2, 0), kDsErrInvalidParam);
  // Just 25 bytes fit before the end, and the other 75 would need a second part. Without pointers
  // to return it in, the lock is refused rather than shortened.
  EXPECT_EQ(b->Lock(11000, 100, &p1, &n1, nullptr, nullptr, 0), kDsErrInvalidParam);

  // Moving the play cursor.
  ASSERT_EQ(b->SetCurrentPosition(5000), kDsOk);
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), kDsOk);
  EXPECT_EQ(play, 5000u);
  EXPECT_EQ(b->SetCurrentPosition(11025), kDsErrInvalidParam);
}

TEST_F(DirectSoundTest, AOneShotBufferStopsAtItsEnd) {
  // 1103 samples last slightly over 100 ms, so the buffer is still running at 50 ms and finished
  // at 110 ms.
  DirectSoundBuffer* b = MakeBuffer(std::vector<uint8_t>(1103, 0xF0));  // 100 ms
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Play(0, 0, 0), kDsOk);
  uint32_t status = 0;
  headless::AdvanceTime(50);
  ASSERT_EQ(b->GetStatus(&status), kDsOk);
  EXPECT_EQ(status, kDsbstatusPlaying);
  headless::AdvanceTime(60);
  ASSERT_EQ(b->GetStatus(&status), kDsOk);
  // The end is reached without a call to Stop, and the playing bit goes by itself.
  EXPECT_EQ(status, 0u);
  const std::vector<uint8_t> sink = sound::SinkBytes();
  ASSERT_GE(sink.size(), 2u * 1200);
  // The last sample is heard in full and the next frame is silence: nothing is repeated or cut at
  // the end.
  EXPECT_EQ(sink[2 * 1102], 0xF0);
  EXPECT_EQ(sink[2 * 1103], 0x80);
}

TEST_F(DirectSoundTest, ALoopThatSilencesWhatItPlayedIsHeardOnceWithoutAWriter) {
  const std::vector<uint8_t> samples = Pattern(2205, 3);  // 200 ms
  // The same loop runs first without the flag and then with it, so the plain case shows that the
  // second pass would otherwise be heard again.
  for (uint32_t extra : {0u, kDsbcapsSilenceConsumed}) {
    sound::ClearSink();
    DirectSoundBuffer* b = MakeBuffer(samples, 0xE2 | extra);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Play(0, 0, kDsbplayLooping), kDsOk);
    headless::AdvanceTime(400);
    // Stopped before the next round, since this buffer lives until TearDown and would otherwise
    // mix into the following one.
    b->Stop();
    const std::vector<uint8_t> sink = sound::SinkBytes();
    ASSERT_GE(sink.size(), 2u * 2 * samples.size());
    for (size_t i = 0; i < samples.size(); i += 101) {
      EXPECT_EQ(sink[2 * i], samples[i]) << "the first pass, " << i;
      // 400 ms are 4410 frames, two passes of 2205, so the same sample comes again 2205 frames
      // later. With the flag it was replaced by silence once played, and nobody wrote it anew.
      const uint8_t again = sink[2 * (i + samples.size())];
      EXPECT_EQ(again, extra ? 0x80 : samples[i]) << "the second pass, " << i;
    }
  }
}

TEST_F(DirectSoundTest, RefusalsKeepTheNumbersTheSystemChecks) {
  DirectSoundBuffer* b = MakeBuffer(std::vector<uint8_t>(100, 0x80));
  ASSERT_TRUE(b);
  struct Case {
    const char* what;
    HResult got;
    HResult want;
  };
  WaveFormatEx odd = Pcm(11025, 3, 8);
  WaveFormatEx fine = Pcm(22050, 2, 8);
  DsBufferDesc noFormat;
  noFormat.dwBufferBytes = 100;
  DirectSoundBuffer* out = nullptr;
  DirectSound* second = nullptr;
  // The calls run in order while the array is being built, and the loop below compares their
  // results afterwards. The refusals must therefore not depend on each other. The second device is
  // refused because the fixture's own is still open.
  const Case cases[] = {
      {"volume above 0", b->SetVolume(1), kDsErrInvalidParam},
      {"volume below -10000", b->SetVolume(-10001), kDsErrInvalidParam},
      {"pan beyond the right", b->SetPan(10001), kDsErrInvalidParam},
      {"format on a secondary", b->SetFormat(&fine), kDsErrInvalidCall},
      {"three channels", primary->SetFormat(&odd), kDsErrBadFormat},
      {"secondary without a format", ds->CreateSoundBuffer(&noFormat, &out, nullptr),
       kDsErrInvalidParam},
      {"a second device", DirectSoundCreate(nullptr, &second, nullptr), kDsErrAllocated},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(second, nullptr);
  // Starts at 1 to prove the read. The result of 0 shows that neither refused volume was stored.
  int32_t volume = 1;
  ASSERT_EQ(b->GetVolume(&volume), kDsOk);
  EXPECT_EQ(volume, 0);

  // The primary format needs the priority level; with it 22050 Hz follows into the sink.
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, kDssclNormal), kDsOk);
  EXPECT_EQ(primary->SetFormat(&fine), kDsErrPrioLevelNeeded);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, kDssclPriority), kDsOk);
  ASSERT_EQ(primary->SetFormat(&fine), kDsOk);
  // No time has passed since SetUp emptied the sink, so everything in it is in the new format:
  // 2205 stereo frames for 100 ms at 22050 Hz.
  headless::AdvanceTime(100);
  (void)sound::SinkBytes();
  EXPECT_EQ(sound::GetSinkFormat().rate, 22050u);
  EXPECT_EQ(sound::SinkBytes().size(), 2205u * 2);
}

// Stands outside the fixture because it has to create and release the devices itself; a fixture
// device would make each creation here be refused.
TEST(DirectSoundDevice, OpensAndClosesManyTimesByNameAndFailsWithoutAnOutput) {
  StartHeadless();
  headless::UseManualClock(0);
  RegisterDirectSoundModule();
  ModuleHandle library = LoadLibrary("dsound.dll");
  ASSERT_NE(library, nullptr);
  auto create =
      reinterpret_cast<DirectSoundCreateProc>(GetProcAddress(library, "DirectSoundCreate"));
  ASSERT_NE(create, nullptr);
  // The count runs on through the whole process, so just the difference from here is compared.
  const int opens = sound::OutputOpenCount();
  for (int i = 0; i < 20; ++i) {
    DirectSound* ds = nullptr;
    ASSERT_EQ(create(nullptr, &ds, nullptr), kDsOk);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, kDssclPriority), kDsOk);
    WaveFormatEx f = Pcm(11025, 1, 8);
    DsBufferDesc desc;
    desc.dwFlags = 0xE2;
    desc.dwBufferBytes = 50;
    desc.lpwfxFormat = &f;
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), kDsOk);
    ASSERT_EQ(b->Play(0, 0, kDsbplayLooping), kDsOk);
    // A buffer outlives its device: it falls silent and is lost.
    EXPECT_EQ(ds->Release(), 0u);
    uint32_t status = 0;
    ASSERT_EQ(b->GetStatus(&status), kDsOk);
    EXPECT_EQ(status, kDsbstatusBufferLost);
    // A lost buffer cannot be played again, yet it still answers calls and must be released by its
    // owner.
    EXPECT_EQ(b->Play(0, 0, 0), kDsErrBufferLost);
    EXPECT_EQ(b->Release(), 0u);
  }
  EXPECT_EQ(sound::OutputOpenCount() - opens, 20);
  EXPECT_EQ(sound::LiveDeviceCount(), 0);
  EXPECT_EQ(sound::LiveBufferCount(), 0);

  // The setting makes creation fail as on a machine without an output. It is put back to 0 below,
  // or later tests in the process could open no device.
  sound::SetFailures(sound::kFailCreateDevice);
  DirectSound* none = nullptr;
  EXPECT_EQ(create(nullptr, &none, nullptr), kDsErrNoDriver);
  EXPECT_EQ(none, nullptr);
  sound::SetFailures(0);
  FreeLibrary(library);
  headless::UseRealClock();
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// A host that asks for the mix from a thread of its own, as SDL does: the cursors follow
// what it took, and the callers' locks, writes and plays run beside it.
class PullingHost : public HostBackend {
 public:
  // The window half of the host does nothing: it opens at once, shows nothing and has no events.
  // The test needs just the audio calls further down.
  const char* Name() const override { return "pulling"; }
  bool Open(int, int) override { return true; }
  void Close() override {}
  void SetTitle(const char*) override {}
  void SetFullScreen(bool) override {}
  bool IsFullScreen() const override { return false; }
  void Minimize() override {}
  void Restore() override {}
  void Raise() override {}
  void Present(const HostFrame&) override {}
  bool PollEvent(HostEvent*) override { return false; }
  void WaitEvent(uint32_t) override {}
  void Wake() override {}
  void WarpMouse(int, int) override {}
  void SetCursor(const HostCursor&) override {}
  void ShowCursor(bool) override {}

  // Keeps the format for the test to read and starts the thread that calls pull until running_
  // turns false. Setting *pulled to true says that this host fetches the mix itself. The context
  // has to stay valid until CloseAudio returns.
  bool OpenAudio(const HostAudioFormat& format, HostAudioPull pull, void* context,
                 bool* pulled) override {
    format_ = format;
    // Set before the thread starts, or its loop could end before the first pull.
    running_ = true;
    thread_ = std::thread([this, pull, context] {
      std::vector<uint8_t> chunk(512);
      while (running_) {
        pull(context, chunk.data(), static_cast<int>(chunk.size()));
        uint32_t loud = 0;
        // Measures how far a byte lies from the 8-bit middle of 128, in either direction: 0xE0 is
        // 224 and counts as 96, silence counts as 0.
        for (uint8_t b : chunk) loud = std::max<uint32_t>(loud, b > 128 ? b - 128u : 128u - b);
        // No other thread writes loudest_, so a plain load, compare and store is enough.
        loudest_ = std::max<uint32_t>(loudest_, loud);
        // Added after the loudness, so a thread that sees the new count also sees how loud those
        // bytes were.
        pulledBytes_ += chunk.size();
        std::this_thread::yield();
      }
    });
    *pulled = true;
    return true;
  }
  // The flag has to be cleared before the join, which would otherwise wait forever. The joinable
  // test lets the call pass when no thread was started or it has already been joined.
  void CloseAudio() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  HostAudioFormat format_;
  // Atomic because the test thread and the pulling thread both use it, as with the two counters
  // below.
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> pulledBytes_{0};
  std::atomic<uint32_t> loudest_{0};
  std::thread thread_;
};

TEST(DirectSoundDevice, AHostThreadTakesTheMixWhileBuffersAreWritten) {
  StartHeadless();
  PullingHost host;
  // Installed before the device is created, so the sound output is opened on this host. It is a
  // local object, hence the reset to null before the test ends.
  SetHostForTesting(&host);
  DirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), kDsOk);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, kDssclPriority), kDsOk);
  EXPECT_EQ(host.format_.rate, 22050u);  // the output before the program sets its format
  WaveFormatEx f = Pcm(11025, 1, 8);
  DsBufferDesc desc;
  desc.dwFlags = 0xE2;
  desc.dwBufferBytes = 4000;
  desc.lpwfxFormat = &f;
  DirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), kDsOk);
  ASSERT_EQ(b->Play(0, 0, kDsbplayLooping), kDsOk);
  uint32_t first = 0;
  for (int round = 0; round < 200; ++round) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The region of 1000 bytes starts wherever the write cursor is in the 4000, so it may cross
    // the end; p2 is then set and must be filled too. The cursor moves between rounds at the pace
    // of the pulls.
    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, kDsblockFromWriteCursor), kDsOk);
    std::fill_n(static_cast<uint8_t*>(p1), n1, static_cast<uint8_t>(0xE0));
    if (p2) std::fill_n(static_cast<uint8_t*>(p2), n2, static_cast<uint8_t>(0xE0));
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kDsOk);
    // Steps from 0 down to -900 and starts over, so the gain changes while the other thread is
    // mixing. The last round, 199, leaves it at -900.
    ASSERT_EQ(b->SetVolume(-(round % 10) * 100), kDsOk);
    if (round == 0) b->GetCurrentPosition(&first, nullptr);
  }
  while (host.pulledBytes_ < 8192) std::this_thread::yield();
  uint32_t status = 0;
  ASSERT_EQ(b->GetStatus(&status), kDsOk);
  EXPECT_TRUE(status & kDsbstatusPlaying);
  // At least 8192 bytes have been taken by now. A sample of 96 at 9 dB down is still about 34, so
  // even the quietest setting passes 20, while silence alone would not.
  EXPECT_GT(host.loudest_.load(), 20u);
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(ds->Release(), 0u);
  // Releasing the device closes the audio, and CloseAudio joins the thread, so host can be
  // destroyed without a running thread in it.
  EXPECT_FALSE(host.thread_.joinable());  // the last release stopped the pulls
  SetHostForTesting(nullptr);
}

}  // namespace
}  // namespace plat
