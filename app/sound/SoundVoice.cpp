/*
 * Plays one wave at a time through a device buffer that Play makes afresh for each sound: it loads
 * the wave from gCommonResources, copies the samples in, sets pan, volume and frequency, and
 * starts it. Later fades, tone changes and cursor moves act on that same buffer. Volume changes go
 * through ApplyVolume, which joins the sound's own part, the group's base and the mute; only
 * SetMute writes the buffer's volume directly. CheckEnd has to be called repeatedly, since it
 * polls the play cursor to turn endWatch into finished.
 */
#include "app/sound/SoundVoice.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/resources/ResourceSet.h"
#include "app/resources/Wave.h"
#include "app/services/AircraftServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SoundServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"
#include "resources/common/ids.h"

namespace {

// DirectSound refuses SetFrequency, SetPan and SetVolume on a buffer created without the matching
// control flag.
constexpr uint32_t kVoiceBufferCaps = plat::kDsbcapsStatic | plat::kDsbcapsCtrlFrequency |
                                      plat::kDsbcapsCtrlPan | plat::kDsbcapsCtrlVolume;
// The watched end comes this many bytes before the samples run out, so that the loop that
// follows starts without a gap.
constexpr uint32_t kEndLeadBytes = 10000;
constexpr int16_t kEngineStartWave = 10031;
constexpr int16_t kEngineStopWave = 10033;

bool IsOutsideView() {
  const int mode = svc::Scenery().GetViewMode();
  return mode == 4 || mode == 5;
}

}  // namespace

// Release() cannot be used here, because it returns early while sound is down and would leave the
// buffer held.
SoundVoice::~SoundVoice() {
  // The device may already be gone; the buffer is ours to release either way.
  if (buffer) buffer->Release();
  buffer = nullptr;
}

int32_t SoundVoice::ClampVolume(int32_t volume) {
  return std::clamp(volume, plat::kDsbVolumeMin, plat::kDsbVolumeMax);
}

// The caller must have checked that there is a buffer. While muted, the result is parked in
// savedVolume, so fades and base changes go on unheard and show when the mute ends. A sum such as
// -800 + -9500 is held at -10000.
void SoundVoice::ApplyVolume() {
  const int32_t volume = ClampVolume(ownVolume + baseVolume);
  if (muted) {
    savedVolume = volume;
    buffer->SetVolume(plat::kDsbVolumeMin);
  } else {
    buffer->SetVolume(volume);
  }
}

// The mute outranks everything, even loops. In an outside view a one-shot is heard only if it is
// the start or stop wave of aircraft type 5.
bool SoundVoice::ShouldPlay(int16_t wave, int loop) const {
  if (muted) return false;
  if (!IsOutsideView()) return true;
  if (loop) return true;
  return svc::Aircraft().GetType() == 5 && (wave == kEngineStartWave || wave == kEngineStopWave);
}

void SoundVoice::PlaySilently(int16_t wave, int loop) {
  silentWave_ = 0;
  // A loop has no length to wait out, so it is not noted.
  if (loop) return;
  std::unique_ptr<CWave> image(gCommonResources.LoadWave(static_cast<u32>(wave)));
  WaveFormat format{};
  if (!image || !image->GetFormat(&format) || format.averageBytesPerSecond == 0) return;
  // 11025 bytes at 11025 bytes a second give 1000 ms. The product is taken in 64 bits because it
  // would overflow 32 bits beyond about 4.29 million bytes.
  const uint64_t ms = uint64_t(image->GetDataSize()) * 1000 / format.averageBytesPerSecond;
  silentWave_ = wave;
  silentEndMs_ = plat::TimeGetTime() + static_cast<uint32_t>(std::min<uint64_t>(ms, 60000));
}

bool SoundVoice::IsPlayingWave(int16_t wave) {
  // 0 marks "no wave" in both waveId and silentWave_, so it must not match an idle voice.
  if (wave == 0) return false;
  // The signed difference stays right when the millisecond timer wraps between the start and the
  // end of the wave.
  if (silentWave_ == wave && static_cast<int32_t>(silentEndMs_ - plat::TimeGetTime()) > 0)
    return true;
  return waveId == wave && IsPlaying();
}

int SoundVoice::Play(int16_t wave, int32_t pan, int32_t volume, uint32_t frequency, int loop,
                     int16_t newPriority, int) {
  // This comes before the old buffer is touched, so a sound already held by a muted voice survives
  // the request.
  if (!SoundSystem::IsSoundUp() || !ShouldPlay(wave, loop)) {
    PlaySilently(wave, loop);
    return 1;
  }
  silentWave_ = 0;
  if (buffer) {
    // A running sound of priority 0 refuses a new one of 100, while 5 against 5 is let in. A sound
    // that has ended blocks nothing, whatever its priority.
    if (IsPlaying() && priority < newPriority) return 0;
    Stop();
    Release();
  }
  std::unique_ptr<CWave> image(gCommonResources.LoadWave(static_cast<u32>(wave)));
  if (!image) return 0;
  WaveFormat format{};
  if (!image->GetFormat(&format)) return 0;
  const uint32_t size = image->GetDataSize();
  plat::WaveFormatEx deviceFormat;
  deviceFormat.wFormatTag = format.formatTag;
  deviceFormat.nChannels = format.channels;
  deviceFormat.nSamplesPerSec = format.samplesPerSecond;
  deviceFormat.nAvgBytesPerSec = format.averageBytesPerSecond;
  deviceFormat.nBlockAlign = format.blockAlign;
  deviceFormat.wBitsPerSample = format.bitsPerSample;
  plat::DsBufferDesc desc;
  desc.dwFlags = kVoiceBufferCaps;
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &deviceFormat;
  plat::DirectSoundBuffer* created = nullptr;
  if (!SoundSystem::Instance()->CreateBuffer(desc, &created)) return 0;
  buffer = created;
  dataSize = size;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // Locking the whole buffer from offset 0 cannot wrap, so all samples go into the first part.
  if (plat::DsFailed(buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0))) return 0;
  copiedBytes = image->GetData(part1, bytes1);
  if (plat::DsFailed(buffer->Unlock(part1, bytes1, part2, bytes2))) return 0;
  // Pan, volume and frequency are set before Play so that the first samples already sound right. A
  // frequency of 0 means the wave's own rate to DirectSound.
  buffer->SetPan(pan);
  ownVolume = volume;
  ApplyVolume();
  buffer->SetFrequency(frequency);
  buffer->SetCurrentPosition(0);
  buffer->Play(0, 0, loop ? plat::kDsbplayLooping : 0);
  // Noted only on success: after a failed lock the voice reports wave 0, and the buffer waits for
  // the next Play, Release or the destructor.
  waveId = wave;
  priority = newPriority;
  return 1;
}

void SoundVoice::Stop() {
  // Cleared before the check below, since unheard waves are also noted while sound is down.
  silentWave_ = 0;
  if (!SoundSystem::IsSoundUp()) return;
  if (buffer && IsPlaying()) buffer->Stop();
  waveId = 0;
}

void SoundVoice::Release() {
  if (!SoundSystem::IsSoundUp()) return;
  if (buffer) {
    buffer->Stop();
    buffer->Release();
    buffer = nullptr;
  }
  waveId = 0;
}

void SoundVoice::ReleaseIfFinished() {
  if (!SoundSystem::IsSoundUp() || !buffer || IsPlaying()) return;
  Stop();
  Release();
}

bool SoundVoice::IsPlaying() {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  uint32_t status = 0;
  return plat::DsSucceeded(buffer->GetStatus(&status)) && (status & plat::kDsbstatusPlaying);
}

void SoundVoice::SetParams(int32_t pan, int32_t volume, uint32_t frequency) {
  if (!SoundSystem::IsSoundUp() || !buffer) return;
  buffer->SetPan(pan);
  ownVolume = volume;
  ApplyVolume();
  buffer->SetFrequency(frequency);
}

bool SoundVoice::SetFrequency(uint32_t frequency) {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  return plat::DsSucceeded(buffer->SetFrequency(frequency));
}

uint32_t SoundVoice::GetFrequency() {
  if (!SoundSystem::IsSoundUp() || !buffer) return 0;
  uint32_t frequency = 0;
  return plat::DsSucceeded(buffer->GetFrequency(&frequency)) ? frequency : 0;
}

// Without a buffer the fade counts as done, so a cross-fade can end with sound down; a buffer that
// has stopped answers false. The ceiling must be passed, not just met: from -800 by 200 to -200,
// the fourth call returns true.
bool SoundVoice::FadeUp(int32_t step, int32_t ceiling) {
  if (!SoundSystem::IsSoundUp() || !buffer) return true;
  if (!IsPlaying()) return false;
  bool reached = false;
  ownVolume += step;
  if (ownVolume > ceiling) {
    ownVolume = ceiling;
    reached = true;
  }
  ApplyVolume();
  return reached;
}

// Unlike FadeUp, a missing buffer answers false here.
bool SoundVoice::FadeDown(int32_t step, int32_t floor) {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  if (!IsPlaying()) return false;
  bool reached = false;
  ownVolume -= step;
  if (ownVolume < floor) {
    ownVolume = floor;
    reached = true;
  }
  ApplyVolume();
  return reached;
}

// A negative step winds the sound down: 12500 by -600 with floor 11000 gives 11900, 11300, then
// 11000 and true. A failed read also answers true, so a caller waiting for the floor is not held
// up.
bool SoundVoice::StepFrequency(int32_t step, int32_t floor) {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  if (!IsPlaying()) return true;
  uint32_t frequency = 0;
  if (plat::DsFailed(buffer->GetFrequency(&frequency))) return true;
  const int32_t next = static_cast<int32_t>(frequency) + step;
  if (next < floor) {
    buffer->SetFrequency(static_cast<uint32_t>(floor));
    return true;
  }
  buffer->SetFrequency(static_cast<uint32_t>(next));
  return false;
}

int32_t SoundVoice::GetBufferVolume() {
  int32_t volume = plat::kDsbVolumeMin;
  if (SoundSystem::IsSoundUp() && buffer && plat::DsSucceeded(buffer->GetVolume(&volume)))
    return volume;
  return plat::kDsbVolumeMin;
}

void SoundVoice::SetMute(int on) {
  if (!SoundSystem::IsSoundUp() || !buffer) {
    muted = on != 0;
    return;
  }
  if (on) {
    int32_t volume = 0;
    savedVolume = plat::DsSucceeded(buffer->GetVolume(&volume)) ? volume : -100;
    buffer->SetVolume(plat::kDsbVolumeMin);
    muted = 1;
  } else {
    muted = 0;
    // ApplyVolume may have renewed savedVolume during the mute, so this can differ from the level
    // before it.
    buffer->SetVolume(ClampVolume(savedVolume));
  }
}

// A value given while nothing plays is dropped, and the next Play still uses the old base.
void SoundVoice::SetBaseVolume(int32_t volume) {
  if (!IsPlaying()) return;
  baseVolume = volume;
  ApplyVolume();
}

void SoundVoice::SetNewPlayPosition(uint32_t position) {
  if (!SoundSystem::IsSoundUp() || !buffer) return;
  if (plat::DsFailed(buffer->SetCurrentPosition(position)))
    SoundSystem::ReportDeviceError(SoundSystem::kErrorSetPosition);
}

uint32_t SoundVoice::GetCurrentPlayPosition() {
  if (!IsPlaying()) return 0;
  uint32_t play = 0;
  if (plat::DsFailed(buffer->GetCurrentPosition(&play, nullptr))) {
    SoundSystem::ReportDeviceError(SoundSystem::kErrorGetPosition);
    return 0;
  }
  return play;
}

void SoundVoice::CheckEnd() {
  if (!SoundSystem::IsSoundUp() || !buffer) {
    // With no buffer, only a watched sound is reported as finished; a buffer that has stopped is
    // reported either way.
    if (endWatch) {
      endWatch = 0;
      finished = 1;
    }
    return;
  }
  if (!IsPlaying()) {
    endWatch = 0;
    finished = 1;
    return;
  }
  if (!endWatch) return;
  uint32_t play = 0;
  if (plat::DsFailed(buffer->GetCurrentPosition(&play, nullptr))) return;
  // The signed 64-bit sum matters for short waves: 8000 bytes give -2000, so the end is reported
  // at once, where unsigned arithmetic would wrap. A wave of 40000 bytes ends at 30000.
  if (static_cast<int64_t>(play) >= static_cast<int64_t>(dataSize) - kEndLeadBytes) {
    endWatch = 0;
    finished = 1;
  }
}

void SoundVoice::UpdateEngineTone(int16_t value, int16_t aircraftType, int) {
  if (aircraftType != 5) return;
  const int32_t f = engineFrequency;
  // Taken from the frequency before this step: 11000 gives -125, 16000 gives 0.
  int32_t volume = static_cast<int32_t>(std::trunc(400.0 * f / 16000.0 - 400.0));
  // A value of 30 gives 13560, or 11310 with the ignition at 1 or 2.
  int32_t target = (value - 14) * 160 + 11000;
  const int ignition = svc::SoundInputs().GetLeftIgnitionPosition();
  if (ignition == 1 || ignition == 2) target -= 2250;
  if (!forceUpdate) {
    if (IsOutsideView())
      volume =
          100 - 2 * static_cast<int32_t>(std::trunc(svc::SoundInputs().GetCameraDistanceFeet()));
    // Small differences are left alone unless forceUpdate is set; both frequency and volume must
    // be close.
    if (f > target - 350 && f < target + 350 && std::abs(volume - engineVolume) < 100) return;
  }
  forceUpdate = 0;
  // The frequency moves at most 350 a call, 11000 to 11350 on the way to 13560, unless
  // jumpToTarget is set.
  const int32_t next = jumpToTarget ? target : f + std::clamp(target - f, -350, 350);
  // Stored even without a buffer, so the tone keeps following the engine while sound is down.
  engineFrequency = next;
  engineVolume = volume;
  int32_t pan = 0;
  // The pan is read back only because SetParams would otherwise overwrite it.
  if (SoundSystem::IsSoundUp() && buffer && plat::DsSucceeded(buffer->GetPan(&pan)))
    SetParams(pan, volume, static_cast<uint32_t>(std::max(next, 0)));
  jumpToTarget = 0;
}
