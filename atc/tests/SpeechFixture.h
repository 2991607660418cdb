// A headless sound device with the generated clips: the common and English sets of the
// build's data mounted from a scratch program folder (with empty loose-file folders a test
// may drop its own waves into), the ATC state and the players reset, message boxes answered
// and recorded, and the platform clock moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/resources/Wave.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/sound/SoundSystem.h"
#include "app/tests/MessageBoxDriver.h"
#include "atc/AtcState.h"
#include "atc/AtcSubsystem.h"
#include "atc/AtcVoice.h"
#include "atc/BeaconAudio.h"
#include "navigation/RadioGauges.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace atctest {

constexpr uint32_t kTickMs = 55;

struct FixedAircraft : svc::AircraftService {
  int type = 5;
  int GetType() override { return type; }
};

// An 8-bit mono wave image of the given format fields and samples.
inline std::vector<uint8_t> WaveBytes(const std::vector<uint8_t>& samples, uint16_t channels = 1,
                                      uint32_t rate = 11025, uint16_t bits = 8) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  const uint32_t size = static_cast<uint32_t>(samples.size());
  tag("RIFF");
  put(4 + 8 + 18 + 8 + size + (size & 1), 4);
  tag("WAVE");
  tag("fmt ");
  put(18, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  put(0, 2);
  tag("data");
  put(size, 4);
  out.insert(out.end(), samples.begin(), samples.end());
  if (size & 1) out.push_back(0x80);
  return out;
}

class SpeechTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    for (const char* vol : {"Common.Vol", "English.Vol"})
      std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/" + vol,
                                 program_ + "/" + vol);
    std::filesystem::create_directories(program_ + "/Common");
    std::filesystem::create_directories(program_ + "/English");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
    ASSERT_TRUE(gLanguageResources.Mount("English.Vol", "English"));
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::UseManualClock(1000);
    plat::sound::SetFailures(0);
    gWorld.Reset();
    gWorld.ResumeClock();
    msgbox::Reset();
    msgbox::Install();
    SpeechPlayer::ResetFaults();
    atc::gAtc = atc::AtcGlobals();
    atc::gAtcPilot = atc::AtcPilotState();
    atc::ResetStepTargets();
    gRadioPanel = RadioPanel();
    InstallAtcSubsystem();
    sound = std::make_unique<SoundSystem>();
  }

  void TearDown() override {
    gAtcVoice.Shutdown();
    gBeaconAudio.Shutdown();
    if (sound) sound->Shutdown();
    sound.reset();
    for (int c = 0; c < BeaconAudio::kChannelCount; ++c)
      gBeaconAudio.SetIdentText(static_cast<BeaconAudio::Channel>(c), "");
    svc::ServiceSlot<svc::AtcService>::Set(nullptr);
    EXPECT_EQ(plat::sound::LiveBufferCount(), 0);
    plat::sound::SetFailures(0);
    gCommonResources.Mount(nullptr, nullptr);
    gLanguageResources.Mount(nullptr, nullptr);
    gWorld.Reset();
    plat::headless::SetModalHook(nullptr, nullptr);
    plat::headless::UseRealClock();
    ScratchTest::TearDown();
  }

  bool StartSound() { return sound->Init(nullptr); }

  // One simulation tick of sound: the clock moves on and the tick's duties run.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      plat::headless::AdvanceTime(kTickMs);
      sound->Tick();
    }
  }

  static std::vector<uint8_t> ClipSamples(ResourceSet& set, int number) {
    std::unique_ptr<CWave> wave(set.LoadWave(static_cast<u32>(number)));
    std::vector<uint8_t> samples;
    if (wave) wave->GetData(&samples);
    return samples;
  }

  // What the player's buffer holds from offset, read through a lock.
  static std::vector<uint8_t> BufferBytes(SpeechPlayer& player, uint32_t offset, uint32_t bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    std::vector<uint8_t> out;
    plat::DirectSoundBuffer* buffer = player.GetBuffer();
    if (!buffer || plat::DsFailed(buffer->Lock(offset, bytes, &p1, &b1, &p2, &b2, 0))) return out;
    out.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + b1);
    if (p2) out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + b2);
    buffer->Unlock(p1, b1, p2, b2);
    return out;
  }

  // The queued clips from the read index up to the first free slot or stop marker.
  static std::vector<int> Queued(const SpeechPlayer& player) {
    std::vector<int> out;
    for (int i = 0; i < SpeechPlayer::kRingSize; ++i) {
      const uint16_t slot = player.GetSlot(player.GetReadIndex() + i);
      if (slot == SpeechPlayer::kFreeSlot || slot == SpeechPlayer::kStopMarker) break;
      out.push_back(slot);
    }
    return out;
  }

  // A loose clip beside the language volume; the set is mounted again to see it.
  void DropLanguageClip(int number, const std::vector<uint8_t>& image) {
    WriteHost(program_ + "/English/" + std::to_string(number) + ".wav", image);
    ASSERT_TRUE(gLanguageResources.Mount("English.Vol", "English"));
  }

  FixedAircraft aircraft;
  testsupport::ScopedService<svc::AircraftService> aircraftSlot{&aircraft};
  std::unique_ptr<SoundSystem> sound;
};

}  // namespace atctest
