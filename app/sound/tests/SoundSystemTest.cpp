// The sound system on the headless device with the generated sounds of Common.Vol: voices,
// the off state, the engine sequence, wind and rolling, touchdown and crash, and the faults
// it reports. The sink is what a listener would have heard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/resources/ResourceSet.h"
#include "app/resources/Wave.h"
#include "app/services/AircraftServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "app/services/SoundServices.h"
#include "app/services/UiServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/sound/DirectSound.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"
#include "app/tests/MessageBoxDriver.h"

namespace {

struct FakeInputs : svc::SoundInputService {
  int engineBits = 0;
  int32_t speed = 0;  // whole units; the service reports them scaled by 32768
  int warning = 0;
  int boost = 1;
  int ignition = 3;
  int starts = 0;
  int stops = 0;
  int GetEngineBits() override { return engineBits; }
  void SetEngineBits(int bits) override { engineBits |= bits; }
  int32_t GetSpeedValue() override { return speed * 32768; }
  int IsWarningOn() override { return warning; }
  int GetLeftIgnitionPosition() override { return ignition; }
  int IsFuelBoostPumpOn() override { return boost; }
  void OnEngine1Started(int) override { ++starts; }
  void StopEngine1() override { ++stops; }
};

struct FakeScenery : svc::SceneryService {
  int mode = 0;
  bool HaveCameraViews() override { return true; }
  int GetViewMode() override { return mode; }
};

struct FakeAircraft : svc::AircraftService {
  int type = 5;
  int GetType() override { return type; }
};

struct FakeFlightModel : svc::FlightModelService {
  int onGround = 1;
  int IsOnGround() override { return onGround; }
};

constexpr uint32_t kTickMs = 55;  // 18.2 ticks a second

class SoundSystemTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                               program_ + "/Common.Vol");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    plat::headless::UseManualClock(1000);
    plat::sound::SetFailures(0);
    gWorld.Reset();
    gWorld.ResumeClock();  // the world's clock runs: sound is not off
    svc::ClearNotedCalls();
    msgbox::Reset();
    msgbox::Install();
    SoundSystem::ResetDeviceErrors();
    sound = std::make_unique<SoundSystem>();
  }
  void TearDown() override {
    if (sound) sound->Shutdown();
    sound.reset();
    EXPECT_EQ(plat::sound::LiveDeviceCount(), 0);
    EXPECT_EQ(plat::sound::LiveBufferCount(), 0);
    plat::sound::SetFailures(0);
    gCommonResources.Mount(nullptr, nullptr);
    gApplication.resourceLibrary = nullptr;
    gWorld.Reset();
    plat::headless::SetModalHook(nullptr, nullptr);
    plat::headless::UseRealClock();
    ScratchTest::TearDown();
  }

  // One simulation tick: the clock moves on and the duties that fall on it run.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      plat::headless::AdvanceTime(kTickMs);
      sound->Tick();
    }
  }

  // The loudness of a stretch of the sink (mean distance from silence, both channels).
  static double Level(const std::vector<uint8_t>& sink, size_t from, size_t to) {
    to = std::min(to, sink.size());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::abs(static_cast<int>(sink[i]) - 128);
    return sum / static_cast<double>(to - from);
  }

  FakeInputs inputs;
  FakeScenery scenery;
  FakeAircraft aircraft;
  FakeFlightModel flightModel;
  testsupport::ScopedService<svc::SoundInputService> inputsSlot{&inputs};
  testsupport::ScopedService<svc::SceneryService> scenerySlot{&scenery};
  testsupport::ScopedService<svc::AircraftService> aircraftSlot{&aircraft};
  testsupport::ScopedService<svc::FlightModelService> flightModelSlot{&flightModel};
  std::unique_ptr<SoundSystem> sound;
};

TEST_F(SoundSystemTest, TheRadioKeyClickPlaysWithItsArgumentsIntoTheSink) {
  ASSERT_TRUE(sound->Init(nullptr));
  plat::sound::ClearSink();
  sound->PlayPanelClick();
  SoundVoice& effect = sound->GetEffectVoice();
  EXPECT_EQ(effect.GetWaveId(), 10012);
  EXPECT_EQ(effect.GetPriority(), 100);
  EXPECT_EQ(effect.GetBufferVolume(), -300);
  plat::headless::AdvanceTime(100);
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  EXPECT_EQ(plat::sound::GetSinkFormat().rate, 11025u);
  std::unique_ptr<CWave> wave(gCommonResources.LoadWave(10012));
  ASSERT_NE(wave, nullptr);
  std::vector<u8> samples;
  wave->GetData(&samples);
  ASSERT_GE(sink.size(), 2 * samples.size());
  // Panned right: the left side 85 dB down, the right side at -3 dB.
  for (size_t i = 0; i < samples.size(); ++i) {
    const double right = (samples[i] - 128) * 256.0 * std::pow(10.0, -300 / 2000.0);
    EXPECT_NEAR(sink[2 * i + 1], std::floor(right / 256) + 128, 1) << i;
    EXPECT_NEAR(sink[2 * i], 128, 1) << i;
  }
  EXPECT_GT(Level(sink, 0, 2 * samples.size()), 2);
  EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(SoundSystemTest, PrioritiesMutesAndOutsideViewsDecideWhatPlays) {
  ASSERT_TRUE(sound->Init(nullptr));
  SoundVoice& v = sound->GetEffectVoice();
  struct Case {
    int16_t playingPriority;
    int16_t newPriority;
    int result;
    int16_t waveAfter;
  };
  // A lower number wins; equal numbers let the new sound in.
  const Case cases[] = {{0, 100, 0, 10005}, {100, 0, 1, 10013}, {5, 5, 1, 10013}};
  for (const Case& c : cases) {
    ASSERT_EQ(v.Play(10005, 0, 0, 0, 1, c.playingPriority), 1);
    EXPECT_EQ(v.Play(10013, 100, -350, 0, 0, c.newPriority), c.result) << c.newPriority;
    EXPECT_EQ(v.GetWaveId(), c.waveAfter) << c.newPriority;
    v.Release();
  }
  // A muted voice refuses everything (answering 1) and keeps its sound.
  ASSERT_EQ(v.Play(10005, 0, 0, 0, 1, 0), 1);
  v.SetMute(1);
  EXPECT_EQ(v.GetBufferVolume(), -10000);
  EXPECT_EQ(v.Play(10013, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(v.GetWaveId(), 10005);
  v.SetMute(0);
  EXPECT_EQ(v.GetBufferVolume(), 0);
  v.Release();
  // Outside views play loops, and for the Skyhawk its engine start and stop.
  scenery.mode = 4;
  EXPECT_EQ(v.Play(10012, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(v.GetWaveId(), 0);
  EXPECT_EQ(v.Play(10031, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(v.GetWaveId(), 10031);
  EXPECT_EQ(v.Play(10008, 0, 0, 0, 1, 0), 1);
  EXPECT_EQ(v.GetWaveId(), 10008);
  // A base volume set while nothing plays is not taken.
  v.Release();
  v.SetBaseVolume(-1234);
  EXPECT_EQ(v.baseVolume, 0);
  // A missing wave leaves the voice silent.
  scenery.mode = 0;
  EXPECT_EQ(v.Play(10099, 0, 0, 0, 0, 0), 0);
  // Without a buffer the end is reported at once.
  v.endWatch = 1;
  v.CheckEnd();
  EXPECT_EQ(v.finished, 1u);
  EXPECT_EQ(v.endWatch, 0u);
}

TEST_F(SoundSystemTest, EnabledZeroIsSilentAndTheEngineFlagsStillWork) {
  gSettings.PutInt("Sound", "Enabled", 0);
  const int opens = plat::sound::OutputOpenCount();
  EXPECT_FALSE(sound->Init(nullptr));
  EXPECT_FALSE(SoundSystem::IsSoundUp());
  EXPECT_EQ(plat::sound::LiveDeviceCount(), 0);
  EXPECT_EQ(sound->GetEffectVoice().Play(10012, 0, 0, 0, 0, 0), 1);
  EXPECT_FALSE(sound->GetEffectVoice().HasBuffer());
  // The engine starts and stops by its flags alone.
  svc::EngineSoundService& engine = svc::EngineSound();
  ASSERT_EQ(&engine, sound.get());
  engine.StartEngineSound(1);
  EXPECT_TRUE(engine.IsVoiceRunning(1));
  int bits = 0;
  for (int i = 0; i < 12 && !bits; ++i) {
    plat::headless::AdvanceTime(kTickMs);
    bits = engine.Tick();
  }
  EXPECT_EQ(bits, 1);
  EXPECT_TRUE(engine.IsVoiceRunning(2));
  EXPECT_EQ(inputs.engineBits, 1);
  engine.RequestStop(2);
  Ticks(3);
  EXPECT_FALSE(engine.IsVoiceRunning(2));
  EXPECT_FALSE(engine.IsVoiceRunning(1));
  // The device that would not start is not asked on every sound tick, but again after a
  // few seconds.
  svc::ClearNotedCalls();
  for (int i = 0; i < 100; ++i) {
    plat::headless::AdvanceTime(kTickMs);
    sound->UpdateMute();
  }
  int tries = 0;
  for (const std::string& call : svc::NotedCalls()) tries += call == "SoundSystem::Init()";
  EXPECT_EQ(tries, 1);  // 5.5 seconds: one retry at the five-second mark
  EXPECT_EQ(plat::sound::OutputOpenCount(), opens);
}

TEST_F(SoundSystemTest, PauseReleasesTheDeviceAndResumeRestartsTheEngineLoop) {
  ASSERT_TRUE(sound->Init(nullptr));
  inputs.engineBits = 1;
  sound->RestoreEngineSounds();
  EXPECT_EQ(sound->GetSecondEngineVoice().GetWaveId(), 10032);
  gWorld.PauseClock();
  sound->UpdateEveryStep6();
  EXPECT_FALSE(sound->IsUp());
  EXPECT_TRUE(sound->IsOff());
  EXPECT_EQ(plat::sound::LiveDeviceCount(), 0);
  gWorld.ResumeClock();
  sound->UpdateEveryStep6();
  ASSERT_TRUE(sound->IsUp());
  EXPECT_EQ(sound->GetSecondEngineVoice().GetWaveId(), 10032);
  EXPECT_TRUE(sound->GetSecondEngineVoice().IsPlaying());
  plat::sound::ClearSink();
  plat::headless::AdvanceTime(200);
  EXPECT_GT(Level(plat::sound::SinkBytes(), 0, 4000), 2);

  // A pause while the start sound plays counts that engine as started.
  inputs.engineBits = 0;
  sound->ResetEngineSounds();
  sound->StartEngineSound(1);
  EXPECT_EQ(sound->GetFirstEngineVoice().GetWaveId(), 10031);
  gWorld.PauseClock();
  sound->UpdateMute();
  EXPECT_EQ(inputs.engineBits, 1);
  gWorld.ResumeClock();
  sound->UpdateMute();
  EXPECT_EQ(sound->GetSecondEngineVoice().GetWaveId(), 10032);
}

TEST_F(SoundSystemTest, TheEngineStartsFadesOverFollowsItsSpeedAndWindsDown) {
  ASSERT_TRUE(sound->Init(nullptr));
  SoundVoice& start = sound->GetFirstEngineVoice();
  SoundVoice& loop = sound->GetSecondEngineVoice();
  sound->StartEngineSound(1);
  ASSERT_EQ(start.GetWaveId(), 10031);
  EXPECT_TRUE(start.engineOn && start.endWatch);
  // The start sound plays to its last 10000 bytes, then the loop comes in.
  int ticks = 0;
  while (!start.crossFade && ticks < 100) {
    Ticks(1);
    ++ticks;
  }
  ASSERT_TRUE(start.crossFade);
  EXPECT_EQ(inputs.starts, 1);
  ASSERT_EQ(loop.GetWaveId(), 10032);
  EXPECT_EQ(loop.GetFrequency(), 11000u);
  EXPECT_EQ(loop.GetBufferVolume(), -800);
  // The cross-fade: the start sound falls as the loop rises.
  int32_t lastStart = start.ownVolume, lastLoop = loop.ownVolume;
  int steps = 0;
  while (start.crossFade && steps < 40) {
    sound->UpdateEveryStep2();
    ++steps;
    if (start.crossFade) {
      EXPECT_EQ(start.ownVolume, lastStart - 100);
      EXPECT_EQ(loop.ownVolume, lastLoop + 200);
    }
    lastStart = start.ownVolume;
    lastLoop = loop.ownVolume;
  }
  EXPECT_EQ(steps, 4);  // -800 past the ceiling of -200
  EXPECT_EQ(loop.ownVolume, -200);
  EXPECT_FALSE(start.HasBuffer());
  EXPECT_TRUE(loop.engineOn);
  EXPECT_EQ(inputs.engineBits, 1);
  EXPECT_EQ(inputs.stops, 0);  // the boost pump is on

  // The tone follows the engine: from 11000 toward the target of 13560, 350 at a time.
  loop.engineFrequency = 11000;
  loop.UpdateEngineTone(30, 5, 0);
  EXPECT_EQ(loop.engineFrequency, 11350);
  EXPECT_EQ(loop.GetFrequency(), 11350u);
  loop.engineFrequency = 11000;
  inputs.ignition = 1;   // one magneto: the target is 11310
  loop.forceUpdate = 1;  // within 350 of the target it would wait
  loop.UpdateEngineTone(30, 5, 0);
  EXPECT_EQ(loop.engineFrequency, 11310);
  loop.UpdateEngineTone(30, 0, 0);  // only the Skyhawk has an engine tone
  EXPECT_EQ(loop.engineFrequency, 11310);

  // The stop: the loop winds down 600 a step to 11000, then the stop sound plays.
  ASSERT_TRUE(loop.SetFrequency(12500));
  sound->RequestStop(2);
  sound->WindDownEngine();
  EXPECT_EQ(loop.GetFrequency(), 11900u);
  sound->WindDownEngine();
  EXPECT_EQ(loop.GetFrequency(), 11300u);
  EXPECT_TRUE(loop.engineOn);
  sound->WindDownEngine();
  EXPECT_EQ(start.GetWaveId(), 10033);
  EXPECT_FALSE(loop.HasBuffer());
  EXPECT_FALSE(loop.engineOn || start.engineOn || loop.stopping);
}

TEST_F(SoundSystemTest, WithoutTheBoostPumpAboutOneStartInThreeDies) {
  inputs.boost = 0;
  plat::SeedRandom(7);
  int stops = 0;
  for (int i = 0; i < 300; ++i) {
    sound->ResetEngineSounds();
    sound->GetFirstEngineVoice().crossFade = 1;  // sound is down: the fade is over at once
    sound->FadeOverEngines();
    stops = inputs.stops;
  }
  EXPECT_GT(stops, 70);
  EXPECT_LT(stops, 130);
}

TEST_F(SoundSystemTest, WindAndRollingFollowTheSpeedTables) {
  ASSERT_TRUE(sound->Init(nullptr));
  SoundVoice& v = sound->GetVoice(4);
  struct Case {
    int type;
    int ground;
    int32_t speed;
    int16_t wave;        // what voice 4 holds afterwards
    int32_t volume;      // its buffer's volume
    uint32_t frequency;  // its buffer's frequency
  };
  const Case cases[] = {
      {0, 1, 8, 0, 0, 0},                // too slow to roll
      {0, 1, 9, 10029, -1730, 10900},    // rolling starts
      {0, 1, 70, 10029, -100, 17000},    // the volume stops at -100
      {3, 1, 60, 10029, -200, 16000},    // and at -200 for the heavier types
      {0, 1, 4, 0, 0, 0},                // below 5 it stops
      {0, 0, 35, 0, 0, 0},               // no wind starts below 40
      {0, 0, 45, 10008, -2000, 11025},   // trunc(625 x 0.8) - 2500
      {0, 0, 35, 10008, -2200, 11025},   // a running wind keeps playing down to 30
      {0, 0, 29, 0, 0, 0},               // and stops below
      {4, 0, 100, 10008, -1860, 11025},  // (1500 + 100) x 0.4
      {1, 0, 200, 10008, -1240, 11025},  // (1500 + 600) x 0.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << " ground " << c.ground << " speed " << c.speed);
    aircraft.type = c.type;
    flightModel.onGround = c.ground;
    inputs.speed = c.speed;
    sound->UpdateEveryStep6();
    EXPECT_EQ(v.GetWaveId(), c.wave);
    if (c.wave) {
      EXPECT_TRUE(v.IsPlaying());
      EXPECT_EQ(v.GetBufferVolume(), c.volume);
      EXPECT_EQ(v.GetFrequency(), c.frequency);
    }
  }
  // Outside views silence both.
  scenery.mode = 5;
  sound->UpdateEveryStep6();
  EXPECT_EQ(v.GetWaveId(), 0);
}

TEST_F(SoundSystemTest, TouchdownAndCrashSoundsAndTheSilenceAfterACrash) {
  struct Level {
    int32_t verticalSpeed;
    int16_t rate;
    int32_t level;
  };
  // L = |trunc((V >> 4) x 3.28 / 60)| at most 800, plus |R|, less 800, at most 0.
  const Level levels[] = {
      {-16 * 1000, 0, -746}, {-16 * 1000, 600, -146}, {16 * 1000, 100, -700},
      {-16 * 100000, 0, 0},  {-16 * 1000, -900, 0},
  };
  for (const Level& l : levels)
    EXPECT_EQ(SoundSystem::TouchdownLevel(l.verticalSpeed, l.rate), l.level) << l.verticalSpeed;

  ASSERT_TRUE(sound->Init(nullptr));
  sound->PlayBounce(-16 * 1000, 600, 60, 1);
  EXPECT_EQ(sound->GetEffectVoice().GetWaveId(), 10028);
  EXPECT_EQ(sound->GetEffectVoice().GetFrequency(), 10500u);
  sound->PlayBounce(-16 * 1000, 0, 60, 1);  // too soft to bounce: the wheels are heard
  EXPECT_EQ(sound->GetLastVoice().GetWaveId(), 10027);
  EXPECT_EQ(sound->GetLastVoice().GetFrequency(), 9500u);

  sound->PlayCrash(0);  // no sink, no crash sound
  EXPECT_EQ(sound->GetVoice(4).GetWaveId(), 0);
  sound->PlayCrash(-5000);
  EXPECT_EQ(sound->GetVoice(4).GetWaveId(), 10030);
  EXPECT_TRUE(sound->IsCrashArmed());
  sound->UpdateMute();
  EXPECT_TRUE(sound->IsUp());  // still crashing
  plat::headless::AdvanceTime(3000);
  sound->UpdateMute();
  EXPECT_TRUE(sound->IsCrashSilenced());
  EXPECT_FALSE(sound->IsUp());
  plat::headless::AdvanceTime(10000);
  sound->UpdateMute();
  EXPECT_FALSE(sound->IsUp());  // silent until the repair
  sound->ClearFailures();
  EXPECT_TRUE(sound->IsUp());
}

TEST_F(SoundSystemTest, VolumeSettingsAndTheViewFormats) {
  const struct {
    int32_t setting;
    int32_t base;
  } bases[] = {{0, 0}, {50, -1500}, {99, -2970}, {100, -9500}};
  for (const auto& b : bases) EXPECT_EQ(SoundSystem::BaseVolumeOf(b.setting), b.base);

  ASSERT_TRUE(sound->Init(nullptr));
  sound->GetSecondEngineVoice().Play(10032, 0, -800, 11000, 1, 0);
  sound->GetEffectVoice().Play(10005, 0, -300, 0, 1, 0);
  sound->SetEngineVolume(99);
  sound->SetEffectsVolume(99);
  EXPECT_EQ(sound->GetSecondEngineVoice().GetBufferVolume(), -800 - 3370);
  EXPECT_EQ(sound->GetEffectVoice().GetBufferVolume(), -300 - 2970);
  sound->SetEngineMute(1);
  EXPECT_EQ(sound->GetSecondEngineVoice().GetBufferVolume(), -10000);
  sound->SetEngineMute(0);
  EXPECT_EQ(sound->GetSecondEngineVoice().GetBufferVolume(), -4170);

  sound->UseExteriorFormat();
  EXPECT_TRUE(sound->IsHighRate());
  plat::headless::AdvanceTime(100);
  (void)plat::sound::SinkBytes();
  EXPECT_EQ(plat::sound::GetSinkFormat().rate, 22050u);
  sound->UseInteriorFormat();
  EXPECT_FALSE(sound->IsHighRate());

  // The settings round trip.
  SettingsFile file(plat::GetFullPathName((program_ + "/flight.flt").c_str()).c_str());
  sound->GetSecondEngineVoice().engineFrequency = 12345;
  ASSERT_TRUE(sound->Save(file));
  SoundSystem other;
  other.Load(file);
  EXPECT_EQ(other.GetEngineVolume(), 99);
  EXPECT_EQ(other.GetEffectsVolume(), 99);
  EXPECT_EQ(other.GetSecondEngineVoice().engineFrequency, 12345);
}

TEST_F(SoundSystemTest, APlayCursorFaultIsShownOnceAndLogged) {
  ASSERT_TRUE(sound->Init(nullptr));
  SoundVoice& v = sound->GetSecondEngineVoice();
  ASSERT_EQ(v.Play(10032, 0, 0, 0, 1, 0), 1);
  plat::sound::SetFailures(plat::sound::kFailGetPosition | plat::sound::kFailSetPosition);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(v.GetCurrentPlayPosition(), 0u);
    v.SetNewPlayPosition(100);
  }
  plat::sound::SetFailures(0);
  EXPECT_EQ(SoundSystem::DeviceErrorCount(SoundSystem::kErrorGetPosition), 20);
  EXPECT_EQ(SoundSystem::DeviceErrorCount(SoundSystem::kErrorSetPosition), 20);
  ASSERT_EQ(msgbox::Recorded().size(), 2u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "Error from GetCurrentPosition in GetCurrentPlayPosition.");
  EXPECT_EQ(msgbox::Recorded()[1].text, "Error from SetCurrentPosition in SetNewPlayPosition.");
}

// A scripted engine start and take-off as the frame driver runs it, heard in the sink: the
// start and the engine before anything moves, the rolling noise down the runway, the wind
// once airborne and fast.
TEST_F(SoundSystemTest, AnEngineStartAndTakeOffAreHeardAtTheRightMoments) {
  ASSERT_TRUE(sound->Init(nullptr));
  plat::sound::ClearSink();
  const size_t bytesPerTick = 2 * 11025 * kTickMs / 1000;
  struct Moment {
    int tick;
    int16_t voice4;  // what the wind and rolling voice holds from then on
  };
  std::vector<int16_t> voice4;
  std::vector<bool> loopRuns;
  int tick = 0;
  auto run = [&](int count) {
    for (int i = 0; i < count; ++i, ++tick) {
      plat::headless::AdvanceTime(kTickMs);
      sound->CheckEngineStarts();
      if (tick % 2 == 0) sound->UpdateEveryStep2();
      if (tick % 3 == 0) sound->UpdateEveryStep3();
      if (tick % 6 == 0) sound->UpdateEveryStep6();
      if (tick % 18 == 0) sound->UpdateEveryStep18();
      voice4.push_back(sound->GetVoice(4).GetWaveId());
      loopRuns.push_back(sound->GetSecondEngineVoice().IsPlaying());
    }
  };
  run(18);  // one second of silence on the ramp
  sound->StartEngineSound(1);
  run(72);                                            // four seconds: the start, then the engine
  for (int32_t speed = 0; speed <= 70; speed += 2) {  // the take-off roll
    inputs.speed = speed;
    run(6);
  }
  flightModel.onGround = 0;  // airborne, climbing away
  for (int32_t speed = 70; speed <= 90; speed += 5) {
    inputs.speed = speed;
    run(6);
  }
  const std::vector<uint8_t> sink = plat::sound::SinkBytes();
  ASSERT_GE(sink.size(), bytesPerTick * static_cast<size_t>(tick - 1));
  auto levelAt = [&](int from, int to) {
    return Level(sink, bytesPerTick * static_cast<size_t>(from),
                 bytesPerTick * static_cast<size_t>(to));
  };
  EXPECT_LT(levelAt(0, 17), 0.5);   // nothing before the start
  EXPECT_GT(levelAt(19, 40), 3.0);  // the starter and the engine catching
  EXPECT_TRUE(loopRuns[80]);        // the engine runs before the roll
  EXPECT_EQ(voice4[85], 0);
  // Rolling begins once the speed passes 8 and stays while on the ground.
  const int rollStart = 90 + 6 * 5;  // speed 10 is the first step above 8
  EXPECT_EQ(voice4[static_cast<size_t>(rollStart - 7)], 0);
  EXPECT_EQ(voice4[static_cast<size_t>(rollStart + 1)], 10029);
  const int liftOff = 90 + 6 * 36;
  EXPECT_EQ(voice4[static_cast<size_t>(liftOff - 1)], 10029);
  EXPECT_EQ(voice4[static_cast<size_t>(liftOff + 1)], 10008);
  EXPECT_EQ(voice4.back(), 10008);
  // The roll and the wind add to the engine: the mix is louder than the engine alone.
  EXPECT_GT(levelAt(liftOff - 30, liftOff), levelAt(70, 88) + 1.0);
  EXPECT_GT(levelAt(liftOff + 6, tick - 1), levelAt(70, 88) + 1.0);
}

}  // namespace

namespace {

// Every effect the program plays is in Common.Vol and reads back through the program's own
// loader as 8-bit mono 11025 Hz, with sound in it; the start sound outlasts the lead its end
// watch takes, so the loop comes in as it ends.
TEST_F(SoundSystemTest, TheGeneratedEffectsReadBackThroughTheResourceSet) {
  const struct {
    u32 number;
    double minSeconds;
  } effects[] = {
      {10001, 0.2},  {10005, 0.3}, {10006, 0.05}, {10007, 0.05}, {10008, 1.0},
      {10012, 0.02}, {10013, 0.5}, {10014, 0.1},  {10015, 0.1},  {10016, 0.5},
      {10020, 0.3},  {10021, 0.5}, {10023, 0.03}, {10027, 0.2},  {10028, 0.2},
      {10029, 0.5},  {10030, 1.5}, {10031, 2.0},  {10032, 0.5},  {10033, 0.8},
  };
  for (const auto& e : effects) {
    SCOPED_TRACE(e.number);
    std::unique_ptr<CWave> wave(gCommonResources.LoadWave(e.number));
    ASSERT_NE(wave, nullptr);
    WaveFormat format{};
    ASSERT_EQ(wave->GetFormat(&format), 1);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bitsPerSample, 8);
    EXPECT_EQ(format.samplesPerSecond, 11025u);
    std::vector<u8> samples;
    wave->GetData(&samples);
    EXPECT_GE(samples.size(), static_cast<size_t>(e.minSeconds * 11025));
    EXPECT_GT(Level(samples, 0, samples.size()), 2.0);
  }
  std::unique_ptr<CWave> start(gCommonResources.LoadWave(10031));
  ASSERT_NE(start, nullptr);
  EXPECT_GT(start->GetDataSize(), 10000u + 11025u);
}

TEST_F(SoundSystemTest, TheHornSoundsInAlternatePeriodsAndTheMarkersFollowTheirLamps) {
  ASSERT_TRUE(sound->Init(nullptr));
  inputs.warning = 1;
  std::vector<int16_t> horn;
  for (int i = 0; i < 6; ++i) {
    sound->UpdateWarningHorn();
    horn.push_back(sound->GetEffectVoice().GetWaveId());
  }
  EXPECT_EQ(horn, (std::vector<int16_t>{10005, 0, 10005, 0, 10005, 0}));
  scenery.mode = 4;  // not heard outside
  sound->UpdateWarningHorn();
  EXPECT_EQ(sound->GetEffectVoice().GetWaveId(), 0);
  scenery.mode = 0;

  struct MarkerInputs : FakeInputs {
    int button = 1, master = 1, avionics = 1, lamps = 0;
    int IsMarkerButtonOn() override { return button; }
    int IsMasterSwitchOn() override { return master; }
    int IsAvionicsSwitchOn() override { return avionics; }
  } markers;
  testsupport::ScopedService<svc::SoundInputService> slot(&markers);
  SoundVoice& v = sound->GetLastVoice();
  struct Case {
    int lamp1, lamp2, lamp3;
    int master;
    int16_t wave;
    int32_t volume;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 10016, -400}, {0, 1, 0, 1, 10020, -200}, {1, 0, 0, 1, 10021, -200},
      {0, 0, 0, 1, 0, 0},        {1, 0, 0, 0, 0, 0},  // without power all lamps count as off
  };
  for (const Case& c : cases) {
    markers.master = c.master;
    sound->UpdateMarkerTones(c.lamp1, c.lamp2, c.lamp3);
    EXPECT_EQ(v.GetWaveId(), c.wave) << c.lamp1 << c.lamp2 << c.lamp3 << c.master;
    if (c.wave) {
      EXPECT_EQ(v.GetBufferVolume(), c.volume);
    }
  }
  markers.master = 1;
  sound->UpdateMarkerTones(1, 0, 0);
  markers.button = 0;  // the marker button off changes nothing
  sound->UpdateMarkerTones(0, 0, 0);
  EXPECT_EQ(v.GetWaveId(), 10021);
}

TEST_F(SoundSystemTest, TwinLoopsSynchroniseInFourSteps) {
  ASSERT_TRUE(sound->Init(nullptr));
  struct TwinInputs : FakeInputs {
    int IsPropSyncOn() override { return 1; }
  } twin;
  testsupport::ScopedService<svc::SoundInputService> slot(&twin);
  aircraft.type = 2;
  flightModel.onGround = 1;
  SoundVoice& left = sound->GetSecondEngineVoice();
  SoundVoice& right = sound->GetFourthEngineVoice();
  ASSERT_EQ(left.Play(10032, 0, 0, 11000, 1, 0), 1);
  ASSERT_EQ(right.Play(10032, 0, 0, 11040, 1, 0), 1);
  left.engineOn = right.engineOn = 1;
  plat::headless::AdvanceTime(300);
  sound->UpdateEveryStep6();
  EXPECT_TRUE(left.phaseAligned);
  EXPECT_EQ(left.GetCurrentPlayPosition(), right.GetCurrentPlayPosition());
  sound->UpdateEveryStep6();
  EXPECT_EQ(left.GetFrequency(), 11015u);
  EXPECT_EQ(right.GetFrequency(), 11025u);
  sound->UpdateEveryStep6();
  EXPECT_EQ(left.GetFrequency(), 11030u);
  EXPECT_EQ(right.GetFrequency(), 11010u);
  EXPECT_EQ(left.syncOffset, 30);
  EXPECT_EQ(right.syncOffset, -30);
  sound->UpdateEveryStep6();
  EXPECT_EQ(left.GetFrequency(), 11010u);
  EXPECT_TRUE(left.synchronised);
  EXPECT_FALSE(left.phaseAligned);
  EXPECT_EQ(left.syncOffset, 0);
  EXPECT_EQ(left.engineFrequency, 11010);
  EXPECT_EQ(left.GetCurrentPlayPosition(), right.GetCurrentPlayPosition());
  sound->UpdateEveryStep6();  // synchronised: nothing more
  EXPECT_EQ(left.GetFrequency(), 11010u);
}

}  // namespace

namespace {

// A click that is not heard still sounds for its own length, for what waits on it.
class SilentClickTest : public SoundSystemTest {};

TEST_F(SilentClickTest, AnUnheardClickCountsAsSoundingForItsLength) {
  std::unique_ptr<CWave> wave(gCommonResources.LoadWave(10012));
  ASSERT_NE(wave, nullptr);
  WaveFormat format{};
  ASSERT_TRUE(wave->GetFormat(&format));
  const uint32_t ms = wave->GetDataSize() * 1000 / format.averageBytesPerSecond;
  ASSERT_GT(ms, 10u);
  for (const bool device : {false, true}) {
    gSettings.PutInt("Sound", "Enabled", device ? 1 : 0);
    sound->Init(nullptr);
    SoundVoice& effect = sound->GetEffectVoice();
    effect.SetMute(device ? 1 : 0);  // with a device, the muted voice is not played
    EXPECT_EQ(effect.Play(10012, 0, -300, 0, 0, 100), 1);
    EXPECT_TRUE(effect.IsPlayingWave(10012)) << device;
    EXPECT_FALSE(effect.IsPlayingWave(10023)) << device;
    plat::headless::AdvanceTime(ms - 5);
    EXPECT_TRUE(effect.IsPlayingWave(10012)) << device;
    plat::headless::AdvanceTime(10);
    EXPECT_FALSE(effect.IsPlayingWave(10012)) << device;
    effect.SetMute(0);
    sound->Shutdown();
  }
}

}  // namespace
