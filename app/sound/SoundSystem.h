// The owner of all sound: the device loaded by name with its primary buffer and format, the
// seven effect voices, the user's mute and volume settings, the sound-off state (paused,
// frozen, slewing, after a crash) and the duties the simulation ticks run. Sounds are the
// wave files named by number in the common resource set. One instance, gSoundSystem.
//
// Voices: 0 engine 1 start and stop, 1 engine 1 loop, 2 engine 2 start, 3 engine 2 loop,
// 4 wind, rolling and crash, 5 clicks, switches, flaps, horn and bounce, 6 marker tones,
// the battery and avionics switches, the slow-tick tone and the wheel sound.
//
// The flight model and the engine levers reach the engine voices' flags through
// svc::EngineSound, which this class implements (its voices 1 to 4 are voices 0 to 3 here).
#pragma once

#include <array>
#include <cstdint>

#include "app/services/EngineSoundServices.h"
#include "app/sound/SoundVoice.h"
#include "platform/base/WinTypes.h"

class SettingsFile;

namespace plat {
class DirectSound;
class DirectSoundBuffer;
struct DsBufferDesc;
struct ModuleObject;
}  // namespace plat

class SoundSystem : public svc::EngineSoundService {
 public:
  static constexpr int kVoiceCount = 7;
  // Retries of a device that would not open wait this long, unless the program asks
  // again itself (activation, the end of a video).
  static constexpr uint32_t kRetryDelayMs = 5000;

  SoundSystem();
  ~SoundSystem() override;
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // The instance that answers IsSoundUp and owns the voices' buffers.
  static SoundSystem* Instance();
  static bool IsSoundUp();

  bool Init(plat::Hwnd mainWindow);
  void Shutdown();
  bool IsUp() const { return up != 0; }
  bool CreateBuffer(const plat::DsBufferDesc& desc, plat::DirectSoundBuffer** out);

  void SetSoundMute(int on);
  void SetEngineMute(int on);
  void SetEffectsMute(int on);
  void SetAtcMute(int on);
  int GetSoundMute() const { return soundMute; }
  int GetEngineMute() const { return engMute; }
  int GetEffectsMute() const { return effMute; }
  int GetAtcMute() const { return atcMute; }
  void SetEngineVolume(int32_t v);
  void SetEffectsVolume(int32_t v);
  void SetAtcVolume(int32_t v);
  int32_t GetEngineVolume() const { return engVol; }
  int32_t GetEffectsVolume() const { return effVol; }
  int32_t GetAtcVolume() const { return atcVol; }
  // The base volume of a volume setting 0 (loudest) to 100 (silent).
  static int32_t BaseVolumeOf(int32_t setting);
  // Every voice and the speech players apply their group's volume again.
  void ReapplyVoiceVolumes();

  void UpdateMute();
  void Restart(int off);
  void ClearFailures();
  void ResetEngineSounds() override;
  void RestoreEngineSounds();
  void UseInteriorFormat();
  void UseExteriorFormat();
  bool IsHighRate() const { return highRate != 0; }
  bool IsOff() const { return off != 0; }
  bool IsCrashArmed() const { return crashArmed != 0; }
  bool IsCrashSilenced() const { return crashSilenced != 0; }

  void Load(const SettingsFile& file);
  bool Save(const SettingsFile& file) const;

  SoundVoice& GetVoice(int index) { return voices[static_cast<size_t>(index)]; }
  SoundVoice& GetFirstEngineVoice() { return voices[0]; }
  SoundVoice& GetSecondEngineVoice() { return voices[1]; }
  SoundVoice& GetThirdEngineVoice() { return voices[2]; }
  SoundVoice& GetFourthEngineVoice() { return voices[3]; }
  SoundVoice& GetEffectVoice() { return voices[5]; }
  SoundVoice& GetLastVoice() { return voices[6]; }

  // The panel click of the radio keys and buttons on the first effect voice.
  void PlayPanelClick();

  // ---- Tick duties (SoundDuties.cpp) ----
  // The fast tick's watch of the start sounds (voices 0 and 2 while their end is watched).
  void CheckEngineStarts();
  void UpdateEveryStep2();
  void UpdateEveryStep3();
  void UpdateEveryStep6();
  void UpdateEveryStep18();
  void FadeOverEngines();
  void UpdateWarningHorn();
  void PumpSpeech();
  void StartFinished();
  void WindDownEngine();
  void UpdateAirborneSounds();
  void UpdateGroundSounds();
  void SynchronisePropellers();
  void UpdateSlowSounds();
  void UpdateMarkerTones(int lamp1, int lamp2, int lamp3);
  // Silences the last voice when it sounds one of the three marker tones.
  void StopMarkerTones();
  void PlayBounce(int32_t verticalSpeed, int16_t rate, int32_t speed, int gearDown);
  void PlayImpact(int32_t verticalSpeed, int16_t rate, int32_t speed);
  void PlayCrash(int32_t verticalSpeed) override;
  // The touchdown level of the bounce and impact sounds.
  static int32_t TouchdownLevel(int32_t verticalSpeed, int16_t rate);
  int16_t GetWindVolume() const { return windVolume; }
  int16_t GetRollFrequency() const { return rollFrequency; }

  // ---- svc::EngineSoundService ----
  bool IsVoiceRunning(int voice) override;
  void SetVoiceRunning(int voice, int on) override;
  void StartEngineSound(int engine) override;
  void RequestStop(int voice) override;
  void UpdateEngineTone(int voice, int16_t value, int16_t aircraftType, int engineIndex) override;
  int GetPhase(int voice) override;
  int GetSyncFlag(int voice) override;
  // One simulation tick of sound where no frame driver runs the duties (the flight
  // harness): the start watch and the duties that fall on this tick.
  int Tick() override;
  void RestoreEngineSounds(int engineBits) override;
  void PlayTouchdown(int32_t verticalSpeed, int16_t headingChange, int32_t indicatedSpeed,
                     int gearDown) override;
  void PlayCrashSlide(int32_t verticalSpeed, int16_t headingChange,
                      int32_t indicatedSpeed) override;

  // Device faults that the tick duties would meet again and again are reported once.
  enum DeviceError { kErrorSetPosition, kErrorGetPosition, kDeviceErrorCount };
  static void ReportDeviceError(DeviceError error);
  static int DeviceErrorCount(DeviceError error);
  static void ResetDeviceErrors();

 private:
  bool StartDirectSound();
  void StopDirectSound();
  bool SetPrimaryFormat(uint32_t rate);
  void SetEngineBits(int bits);
  bool EngineFadeDone(SoundVoice& start, SoundVoice& loop, int32_t ceiling);
  void CompleteEngineStart(int engine);

  plat::Hwnd mainWindow = nullptr;
  plat::DirectSound* directSound = nullptr;
  plat::DirectSoundBuffer* primary = nullptr;
  uint8_t primaryCreated = 0;
  uint8_t up = 0;
  plat::ModuleObject* library = nullptr;
  uint8_t highRate = 0;
  uint8_t off = 0;
  uint8_t crashSilenced = 0;
  uint8_t crashArmed = 0;
  uint8_t soundMute = 0;
  uint8_t engMute = 0;
  uint8_t atcMute = 0;
  uint8_t effMute = 0;
  int32_t engVol = 0;
  int32_t atcVol = 0;
  int32_t effVol = 0;
  std::array<SoundVoice, kVoiceCount> voices;
  int16_t windVolume = 0;
  int16_t rollFrequency = 0;
  // A device that would not open is tried again only after kRetryDelayMs.
  uint8_t initFailed = 0;
  uint32_t initFailedAt = 0;
  int startedBits = 0;
  uint32_t harnessTicks = 0;
  SoundSystem* previousInstance = nullptr;
  svc::EngineSoundService* previousService = nullptr;
};

extern SoundSystem gSoundSystem;
