// One channel of sound effects: at most one device buffer holding one wave, a priority that
// decides whether a new request may interrupt it, a volume made of the sound's own part and
// its group's base, a mute, and the flags of the engine start, run and stop sequences.
// The flags are plain state and work whether or not sound is up; every operation on the
// buffer does nothing while sound is down and answers what a silent voice answers.
#pragma once

#include <cstdint>

namespace plat {
class DirectSoundBuffer;
}

class SoundVoice {
 public:
  SoundVoice() = default;
  ~SoundVoice();
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  // 1 when the sound plays or was not meant to sound, 0 when refused or failed. A lower
  // priority number wins; equal numbers let the new sound in.
  int Play(int16_t waveId, int32_t pan, int32_t volume, uint32_t frequency, int loop,
           int16_t priority, int unused = 0);
  void Stop();
  void Release();
  void ReleaseIfFinished();
  bool IsPlaying();
  // True while this voice sounds the wave. A wave that was not heard (sound down, the voice
  // muted, an outside view) still counts as sounding for its own length, so that what waits
  // on it (a panel lamp) behaves the same with or without an audio device.
  bool IsPlayingWave(int16_t wave);
  void SetParams(int32_t pan, int32_t volume, uint32_t frequency);
  bool SetFrequency(uint32_t frequency);
  uint32_t GetFrequency();
  // Own volume += step while the buffer plays; true once it reached the ceiling.
  bool FadeUp(int32_t step, int32_t ceiling);
  // Own volume -= step while the buffer plays; true once it reached the floor.
  bool FadeDown(int32_t step, int32_t floor);
  // Frequency + step while the buffer plays; true once it fell to the floor, or when the
  // buffer no longer plays.
  bool StepFrequency(int32_t step, int32_t floor);
  void SetMute(int on);
  void SetBaseVolume(int32_t volume);
  void SetNewPlayPosition(uint32_t position);
  uint32_t GetCurrentPlayPosition();
  void CheckEnd();
  void UpdateEngineTone(int16_t value, int16_t aircraftType, int engineIndex);

  int16_t GetWaveId() const { return waveId; }
  int16_t GetPriority() const { return priority; }
  bool HasBuffer() const { return buffer != nullptr; }
  int32_t GetBufferVolume();  // -10000 when it cannot be read
  static int32_t ClampVolume(int32_t volume);

  // The state the sound system and the panel read and write.
  uint32_t forceUpdate = 0;
  int32_t engineFrequency = 0;
  int32_t engineVolume = 0;
  uint32_t stopping = 0;
  uint32_t muted = 0;
  uint32_t phaseAligned = 0;
  uint32_t synchronised = 0;
  uint32_t jumpToTarget = 0;
  int32_t savedVolume = -100;
  int32_t baseVolume = 0;
  int32_t ownVolume = 0;
  int16_t syncOffset = 0;
  uint32_t engineOn = 0;
  uint32_t finished = 0;
  uint32_t crossFade = 0;
  uint32_t endWatch = 0;

 private:
  bool ShouldPlay(int16_t wave, int loop) const;
  // Notes a wave that plays unheard until its length has passed.
  void PlaySilently(int16_t wave, int loop);
  void ApplyVolume();

  plat::DirectSoundBuffer* buffer = nullptr;
  uint32_t copiedBytes = 0;
  uint32_t dataSize = 0;
  int16_t waveId = 0;
  int16_t priority = 0;
  int16_t silentWave_ = 0;
  uint32_t silentEndMs_ = 0;
};
