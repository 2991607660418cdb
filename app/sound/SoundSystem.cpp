/*
 * Owns the DirectSound device and the state the voices share: whether the device is open, the
 * mutes and volumes, and whether sound is off. UpdateMute gathers the reasons for silence and
 * hands the result to Restart, which closes the device or opens it again through Init; a running
 * engine is then restored from the engine bits kept by the sound inputs. Tick and the engine and
 * touchdown calls arrive through the service slot that the constructor fills. Voices are released
 * before the device closes, an order both Shutdown and the destructor keep.
 */
#include "app/sound/SoundSystem.h"

#include <string>

#include "app/SettingsFile.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "app/services/SoundServices.h"
#include "app/services/UiServices.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

// The constructor runs during static initialisation and writes gInstance, which is declared
// further down. That holds because gInstance is constant-initialised beforehand, so nothing resets
// it to null afterwards.
SoundSystem gSoundSystem;

namespace {

SoundSystem* gInstance = nullptr;
int gDeviceErrors[SoundSystem::kDeviceErrorCount] = {};

constexpr uint32_t kInteriorRate = 11025;
constexpr uint32_t kExteriorRate = 22050;
constexpr int16_t kEngineLoopWave = 10032;
constexpr int32_t kEngineVoiceTrim = -400;

void ShowSoundError(plat::Hwnd owner, uint32_t textId, const char* debugText) {
  plat::DebugPrintf("Direct Sound Error: %s\n", debugText);
  const std::string text = svc::PackText(textId);
  if (!text.empty())
    ShowErrorBox(owner, text.c_str(), svc::PackText(IDS_SOUND_ERROR_TITLE).c_str(), 0);
}

}  // namespace

// The previous instance and service are remembered for the destructor to put back. It does so only
// where this one is still current, so nested instances have to be destroyed in reverse order to
// unwind fully.
SoundSystem::SoundSystem() {
  previousInstance = gInstance;
  gInstance = this;
  previousService = svc::ServiceSlot<svc::EngineSoundService>::Installed();
  svc::ServiceSlot<svc::EngineSoundService>::Set(this);
}

SoundSystem::~SoundSystem() {
  for (SoundVoice& v : voices) v.Release();
  StopDirectSound();
  if (gInstance == this) gInstance = previousInstance;
  if (svc::ServiceSlot<svc::EngineSoundService>::Installed() == this)
    svc::ServiceSlot<svc::EngineSoundService>::Set(previousService);
}

SoundSystem* SoundSystem::Instance() { return gInstance; }

bool SoundSystem::IsSoundUp() { return gInstance && gInstance->up; }

bool SoundSystem::CreateBuffer(const plat::DsBufferDesc& desc, plat::DirectSoundBuffer** out) {
  *out = nullptr;
  if (!directSound) return false;
  return plat::DsSucceeded(directSound->CreateSoundBuffer(&desc, out, nullptr)) && *out;
}

// ---- The device ----

bool SoundSystem::StartDirectSound() {
  if (up) return true;
  if (gSettings.GetInt("Sound", "Enabled", 1) == 0) return false;
  plat::RegisterDirectSoundModule();
  library = plat::LoadLibrary("DSOUND.DLL");
  if (!library) return false;
  auto create = reinterpret_cast<plat::DirectSoundCreateProc>(
      plat::GetProcAddress(library, "DirectSoundCreate"));
  if (!create || plat::DsFailed(create(nullptr, &directSound, nullptr)) || !directSound) {
    directSound = nullptr;
    plat::FreeLibrary(library);
    library = nullptr;
    return false;
  }
  if (plat::DsFailed(directSound->SetCooperativeLevel(mainWindow, plat::kDssclPriority))) {
    StopDirectSound();
    return false;
  }
  up = 1;
  plat::DsBufferDesc desc;
  desc.dwFlags = plat::kDsbcapsPrimaryBuffer;
  // A missing primary buffer is reported but not fatal: up stays set and the function returns
  // true, though SetPrimaryFormat then has nothing to set.
  if (plat::DsSucceeded(directSound->CreateSoundBuffer(&desc, &primary, nullptr)) && primary) {
    primaryCreated = 1;
  } else {
    primary = nullptr;
    ShowSoundError(mainWindow, IDS_SOUND_NO_PRIMARY, "Failed to create primary buffer!");
  }
  const bool outside = svc::Scenery().HaveCameraViews() &&
                       (svc::Scenery().GetViewMode() == 4 || svc::Scenery().GetViewMode() == 5);
  SetPrimaryFormat(outside ? kExteriorRate : kInteriorRate);
  return true;
}

void SoundSystem::StopDirectSound() {
  // Each pointer is checked and cleared, so this works on a half-opened device and when called
  // twice. The library goes last because the code behind both interfaces lives in it.
  if (primary) primary->Release();
  primary = nullptr;
  primaryCreated = 0;
  if (directSound) directSound->Release();
  directSound = nullptr;
  if (library) plat::FreeLibrary(library);
  library = nullptr;
  up = 0;
}

bool SoundSystem::SetPrimaryFormat(uint32_t rate) {
  if (rate != kInteriorRate && rate != kExteriorRate) return false;
  if (!primary) return false;
  plat::WaveFormatEx format;
  format.wFormatTag = plat::kWaveFormatPcm;
  format.nChannels = 2;
  format.wBitsPerSample = 8;
  // A frame is 2 channels * 8 bits / 8 = 2 bytes, so 22050 frames a second make 44100 bytes.
  format.nBlockAlign = 2;
  format.nSamplesPerSec = rate;
  format.nAvgBytesPerSec = rate * 2;
  if (plat::DsFailed(primary->SetFormat(&format))) return false;
  // highRate changes only after the device accepts the format, so a failed switch is tried again
  // on the next request.
  highRate = rate == kExteriorRate;
  return true;
}

bool SoundSystem::Init(plat::Hwnd window) {
  svc::NoteStep("SoundSystem::Init()");
  mainWindow = window;
  if (!StartDirectSound()) {
    initFailed = 1;
    initFailedAt = plat::TimeGetTime();
    return false;
  }
  initFailed = 0;
  if (svc::SoundInputs().GetEngineBits() != 0) {
    // The restore starts the loop at a fixed -800, so each loop's own volume is kept across it and
    // put back.
    const int32_t left = voices[1].ownVolume;
    const int32_t right = voices[3].ownVolume;
    RestoreEngineSounds();
    voices[1].ownVolume = left;
    voices[3].ownVolume = right;
    voices[1].forceUpdate = voices[3].forceUpdate = 1;
  }
  return true;
}

void SoundSystem::Shutdown() {
  svc::NoteStep("SoundSystem::Shutdown()");
  svc::Atc().CloseSpeech();
  for (SoundVoice& v : voices) v.Release();
  // A stop that was still winding down is completed through its flags, since the device is about
  // to close. Engines without a pending stop keep engineOn.
  for (int loop : {1, 3}) {
    if (voices[static_cast<size_t>(loop)].stopping) {
      voices[static_cast<size_t>(loop)].stopping = 0;
      voices[static_cast<size_t>(loop)].engineOn = 0;
      voices[static_cast<size_t>(loop - 1)].engineOn = 0;
    }
  }
  StopDirectSound();
}

// ---- Mutes and volumes ----

void SoundSystem::SetSoundMute(int on) {
  soundMute = on != 0;
  UpdateMute();
}

void SoundSystem::SetEngineMute(int on) {
  engMute = on != 0;
  for (int i = 0; i <= 4; ++i) voices[static_cast<size_t>(i)].SetMute(engMute);
}

void SoundSystem::SetEffectsMute(int on) {
  effMute = on != 0;
  voices[5].SetMute(effMute);
  voices[6].SetMute(effMute);
  svc::Atc().SetBeaconMute(effMute);
}

void SoundSystem::SetAtcMute(int on) {
  atcMute = on != 0;
  svc::Atc().SetAtcMute(atcMute);
}

int32_t SoundSystem::BaseVolumeOf(int32_t setting) {
  // The setting is an attenuation: 0 gives 0, the loudest, 50 gives -1500 and 99 gives -2970,
  // while 100 drops straight to -9500.
  return setting == 100 ? -9500 : -30 * setting;
}

void SoundSystem::SetEngineVolume(int32_t v) {
  engVol = v;
  const int32_t base = BaseVolumeOf(v);
  for (int i = 0; i < 4; ++i) voices[static_cast<size_t>(i)].SetBaseVolume(base + kEngineVoiceTrim);
  voices[4].SetBaseVolume(base);
}

void SoundSystem::SetEffectsVolume(int32_t v) {
  effVol = v;
  const int32_t base = BaseVolumeOf(v);
  voices[5].SetBaseVolume(base);
  voices[6].SetBaseVolume(base);
  svc::Atc().SetBeaconVolume(base);
}

void SoundSystem::SetAtcVolume(int32_t v) {
  atcVol = v;
  svc::Atc().SetAtcVolume(BaseVolumeOf(v));
}

void SoundSystem::ReapplyVoiceVolumes() {
  svc::NoteStep("SoundSystem::ReapplyVoiceVolumes()");
  SetAtcVolume(atcVol);
  SetEffectsVolume(effVol);
  SetEngineVolume(engVol);
}

// ---- The off state ----

void SoundSystem::UpdateMute() {
  // PlayImpact and PlayCrash set crashArmed. Sound goes off only after voice 4 has finished, so
  // the crash is heard to its end.
  if (crashArmed && !voices[4].IsPlaying()) crashSilenced = 1;
  const int nowOff = soundMute || gWorld.IsClockPaused() || gWorld.IsPaused() ||
                     SlewControl::IsActive() || crashSilenced;
  Restart(nowOff);
  off = static_cast<uint8_t>(nowOff != 0);
}

void SoundSystem::Restart(int nowOff) {
  // Nothing happens while the device already matches the wanted state. Sound disabled in the
  // settings also makes Init fail, so it is looked at again after kRetryDelayMs.
  if (!nowOff && !up) {
    // A device that would not open is not asked again on every sound tick.
    if (initFailed && plat::TimeGetTime() - initFailedAt < kRetryDelayMs) return;
    Init(mainWindow ? mainWindow : gWorld.GetMainWindow());
  } else if (nowOff && up) {
    // An engine whose start sound was still playing counts as started.
    int bits = 0;
    // The bits are stored before Shutdown so that Init finds them when sound comes back.
    if (voices[0].endWatch) bits |= 1;
    if (voices[2].endWatch) bits |= 2;
    if (bits) SetEngineBits(bits);
    Shutdown();
  }
}

void SoundSystem::ClearFailures() {
  svc::NoteStep("SoundSystem::ClearFailures()");
  // Both flags have to go: with crashArmed left set and voice 4 silent, UpdateMute would set
  // crashSilenced again at once.
  crashSilenced = 0;
  crashArmed = 0;
  UpdateMute();
}

void SoundSystem::ResetEngineSounds() {
  svc::NoteStep("SoundSystem::ResetEngineSounds()");
  for (int i = 0; i < 4; ++i) {
    SoundVoice& v = voices[static_cast<size_t>(i)];
    v.engineOn = v.finished = v.crossFade = v.endWatch = v.stopping = 0;
    v.phaseAligned = v.synchronised = 0;
    v.Release();
  }
}

void SoundSystem::RestoreEngineSounds() { RestoreEngineSounds(svc::SoundInputs().GetEngineBits()); }

void SoundSystem::RestoreEngineSounds(int engineBits) {
  for (int i = 0; i < 4; ++i) {
    SoundVoice& v = voices[static_cast<size_t>(i)];
    v.finished = v.crossFade = v.endWatch = v.stopping = 0;
    v.phaseAligned = v.synchronised = 0;
  }
  if (engineBits & 1) {
    // Both voices of engine 1 are marked as running, as after a completed start, so the start
    // sound is skipped and StartEngineSound does nothing.
    voices[0].engineOn = voices[1].engineOn = 1;
    if (svc::Aircraft().GetType() == 5) voices[1].Play(kEngineLoopWave, 0, -800, 11000, 1, 0);
    svc::SoundInputs().RedrawEngineGauges();
    voices[1].jumpToTarget = voices[1].forceUpdate = 1;
  } else {
    voices[0].engineOn = voices[1].engineOn = 0;
  }
  voices[2].engineOn = voices[3].engineOn = 0;
}

void SoundSystem::UseInteriorFormat() {
  if (highRate) SetPrimaryFormat(kInteriorRate);
}

void SoundSystem::UseExteriorFormat() {
  if (!highRate) SetPrimaryFormat(kExteriorRate);
  // Speech is shut down on each call, even if the rate was high already, in keeping with
  // PumpSpeech, which is idle in outside views.
  svc::Atc().ShutdownAtcSpeech();
}

void SoundSystem::PlayPanelClick() { voices[5].Play(10012, 8500, -300, 0, 0, 100); }

// ---- Settings ----

void SoundSystem::Load(const SettingsFile& file) {
  // The values go through the setters so that they reach the voices and the ATC service at once;
  // this first call may even open or close the device. Missing keys read as 0, which means unmuted
  // and loudest.
  SetSoundMute(file.GetInt("Sound", "soundMute", 0));
  SetAtcMute(file.GetInt("Sound", "atcMute", 0));
  SetAtcVolume(file.GetInt("Sound", "atcVol", 0));
  SetEffectsMute(file.GetInt("Sound", "effMute", 0));
  SetEffectsVolume(file.GetInt("Sound", "effVol", 0));
  SetEngineMute(file.GetInt("Sound", "engMute", 0));
  SetEngineVolume(file.GetInt("Sound", "engVol", 0));
  voices[1].engineFrequency = file.GetInt("Sound", "engLeftPrevFreq", 0);
  voices[1].engineVolume = file.GetInt("Sound", "engLeftPrevVol", 0);
}

bool SoundSystem::Save(const SettingsFile& file) const {
  bool ok = true;
  // Gathering the results with &= instead of && means that a key that fails does not keep the
  // later ones from being written.
  ok &= file.PutInt("Sound", "soundMute", soundMute);
  ok &= file.PutInt("Sound", "atcMute", atcMute);
  ok &= file.PutInt("Sound", "atcVol", atcVol);
  ok &= file.PutInt("Sound", "effMute", effMute);
  ok &= file.PutInt("Sound", "effVol", effVol);
  ok &= file.PutInt("Sound", "engMute", engMute);
  ok &= file.PutInt("Sound", "engVol", engVol);
  ok &= file.PutInt("Sound", "engLeftPrevFreq", voices[1].engineFrequency);
  ok &= file.PutInt("Sound", "engLeftPrevVol", voices[1].engineVolume);
  return ok;
}

// ---- Device faults ----

void SoundSystem::ReportDeviceError(DeviceError error) {
  if (error < 0 || error >= kDeviceErrorCount) return;
  // The play-cursor operations run from the tick duties: a fault that stays would raise a
  // box several times a second, so the user sees it once and the log has the first line.
  if (gDeviceErrors[error]++ > 0) return;
  if (error == kErrorSetPosition) {
    ShowSoundError(nullptr, IDS_SOUND_SET_POSITION,
                   "Error from SetCurrentPosition in SetNewPlayPosition.");
  } else {
    ShowSoundError(nullptr, IDS_SOUND_GET_POSITION,
                   "Error from GetCurrentPosition in GetCurrentPlayPosition.");
  }
}

int SoundSystem::DeviceErrorCount(DeviceError error) {
  return error >= 0 && error < kDeviceErrorCount ? gDeviceErrors[error] : 0;
}

void SoundSystem::ResetDeviceErrors() {
  for (int& count : gDeviceErrors) count = 0;
}

// ---- svc::EngineSoundService ----

namespace {
// The service numbers voices from 1 and the array from 0: voices 1 and 3 are the start sounds, 2
// and 4 the loops of engines 1 and 2.
bool IsEngineVoice(int voice) { return voice >= 1 && voice <= svc::kEngineVoiceCount; }
}  // namespace

bool SoundSystem::IsVoiceRunning(int voice) {
  return IsEngineVoice(voice) && voices[static_cast<size_t>(voice - 1)].engineOn != 0;
}

void SoundSystem::SetVoiceRunning(int voice, int on) {
  if (IsEngineVoice(voice)) voices[static_cast<size_t>(voice - 1)].engineOn = on != 0;
}

void SoundSystem::StartEngineSound(int engine) {
  if (engine != 1 && engine != 2) return;
  SoundVoice& start = voices[engine == 1 ? 0 : 2];
  if (start.engineOn) return;
  if (svc::Aircraft().GetType() == 5) start.Play(10031, 0, 0, 0, 0, 0);
  // The watch is set for types without a start sound as well, so that their start also goes
  // through CheckEngineStarts.
  start.endWatch = 1;
  start.engineOn = 1;
}

void SoundSystem::RequestStop(int voice) {
  svc::NoteStep("SoundVoice::RequestStop(%d)", voice);
  // Only the loops can be asked to stop. WindDownEngine acts on the flag at its next step, or
  // Shutdown does if it comes first.
  if (voice == 2 || voice == 4) voices[static_cast<size_t>(voice - 1)].stopping = 1;
}

void SoundSystem::UpdateEngineTone(int voice, int16_t value, int16_t aircraftType,
                                   int engineIndex) {
  if (IsEngineVoice(voice))
    voices[static_cast<size_t>(voice - 1)].UpdateEngineTone(value, aircraftType, engineIndex);
}
int SoundSystem::GetPhase(int voice) {
  return IsEngineVoice(voice) && voices[static_cast<size_t>(voice - 1)].phaseAligned ? 1 : 0;
}
int SoundSystem::GetSyncFlag(int voice) {
  return IsEngineVoice(voice) && voices[static_cast<size_t>(voice - 1)].synchronised ? 1 : 0;
}

int SoundSystem::Tick() {
  // The bits cover this call alone, so those set between ticks are dropped here. Tick 6 runs the
  // steps of 2, 3 and 6 in that order; tick 18 runs all four.
  startedBits = 0;
  ++harnessTicks;
  CheckEngineStarts();
  if (harnessTicks % 2 == 0) UpdateEveryStep2();
  if (harnessTicks % 3 == 0) UpdateEveryStep3();
  if (harnessTicks % 6 == 0) UpdateEveryStep6();
  if (harnessTicks % 18 == 0) UpdateEveryStep18();
  return startedBits;
}

void SoundSystem::SetEngineBits(int bits) {
  startedBits |= bits;
  svc::SoundInputs().SetEngineBits(bits);
}

// The flight model passes its indicated airspeed (16.16): whole knots are the speed the
// touchdown sounds take.
void SoundSystem::PlayTouchdown(int32_t verticalSpeed, int16_t headingChange,
                                int32_t indicatedSpeed, int gearDown) {
  svc::NoteStep("SoundSystem::PlayTouchdown(vs %d, head %d, ias %d, gear %d)", verticalSpeed,
                headingChange, indicatedSpeed, gearDown);
  PlayBounce(verticalSpeed, headingChange, indicatedSpeed / 65536, gearDown);
}

void SoundSystem::PlayCrashSlide(int32_t verticalSpeed, int16_t headingChange,
                                 int32_t indicatedSpeed) {
  svc::NoteStep("SoundSystem::PlayCrashSlide(vs %d, head %d, ias %d)", verticalSpeed, headingChange,
                indicatedSpeed);
  // The division drops the fraction: 3964928, which is 60.5 knots, becomes 60, and PlayImpact then
  // uses the rate 9000 + 25 * 60 = 10500.
  PlayImpact(verticalSpeed, headingChange, indicatedSpeed / 65536);
}
