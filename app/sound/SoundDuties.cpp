// The sound duties of the simulation ticks: the engine start, run and stop sequence, wind
// and rolling noise, the warning horn, the speech pumps, propeller synchronisation, the
// marker tones and the touchdown sounds. The frame driver calls the UpdateEveryStep
// functions on every 2nd, 3rd, 6th and 18th tick and CheckEngineStarts on every tick.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SoundServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/kernel/System.h"

namespace {

constexpr int16_t kHornWave = 10005;
constexpr int16_t kWindWave = 10008;
constexpr int16_t kOuterMarkerWave = 10016;
constexpr int16_t kMiddleMarkerWave = 10020;
constexpr int16_t kInnerMarkerWave = 10021;
constexpr int16_t kWheelWave = 10027;
constexpr int16_t kBounceWave = 10028;
constexpr int16_t kRollWave = 10029;
constexpr int16_t kCrashWave = 10030;
constexpr int16_t kEngineLoopWave = 10032;
constexpr int16_t kEngineStopWave = 10033;
constexpr uint32_t kEngineLoopRate = 11000;
// About one start in three without the boost pump dies at the end of the fade-over.
constexpr int kStallChance = 10813;

int Type() { return svc::Aircraft().GetType(); }

bool IsOutsideView() {
  const int mode = svc::Scenery().GetViewMode();
  return mode == 4 || mode == 5;
}

// The flight model's speed value in whole units.
int32_t Speed() { return svc::SoundInputs().GetSpeedValue() / 32768; }

}  // namespace

// Voices 0 and 2 carry the start sounds of engines 1 and 2, voices 1 and 3 their running loops.
// StartEngineSound sets endWatch, so a voice is checked only while a start is under way.
void SoundSystem::CheckEngineStarts() {
  if (voices[0].endWatch) voices[0].CheckEnd();
  if (voices[2].endWatch) voices[2].CheckEnd();
}

void SoundSystem::UpdateEveryStep2() { FadeOverEngines(); }

void SoundSystem::UpdateEveryStep3() {
  UpdateWarningHorn();
  PumpSpeech();
  StartFinished();
  WindDownEngine();
}

void SoundSystem::UpdateEveryStep6() {
  UpdateMute();
  if (svc::FlightModel().IsOnGround())
    UpdateGroundSounds();
  else
    UpdateAirborneSounds();
  // Only the twins would synchronise, and only the Skyhawk has engine sounds; the step
  // keeps the twins' loops in step should they get sounds of their own.
  const int type = Type();
  if ((type == 2 || type == 3) && svc::SoundInputs().IsPropSyncOn() && !voices[1].synchronised &&
      voices[1].engineOn && voices[3].engineOn)
    SynchronisePropellers();
}

void SoundSystem::UpdateEveryStep18() {
  if (svc::Atc().IsAtcOn()) svc::Atc().UpdateAtcController();
  if (up) UpdateSlowSounds();
}

// ---- Engine sequence ----

void SoundSystem::StartFinished() {
  SoundVoice& start = voices[0];
  // finished is cleared below so that a start is handed over once; crossFade then makes
  // FadeOverEngines take it up. Types other than 5 go through the same hand-over without a loop
  // sound.
  if (!start.finished) return;
  svc::SoundInputs().OnEngine1Started(Type());
  if (Type() == 5) {
    voices[1].Play(kEngineLoopWave, 0, -800, kEngineLoopRate, 1, 0);
    voices[1].engineFrequency = kEngineLoopRate;
  }
  start.finished = 0;
  start.crossFade = 1;
}

bool SoundSystem::EngineFadeDone(SoundVoice& start, SoundVoice& loop, int32_t ceiling) {
  // The start sound fades out as the loop fades in: a fall of 100 toward -1000.
  start.FadeDown(100, -1000);
  // With sound off or the engines muted there is no fade to wait for, so a start in progress
  // counts as done at once and the engine still reaches its running state.
  if ((off || engMute) && start.engineOn && !loop.engineOn) return true;
  return loop.FadeUp(200, ceiling);
}

// Ends a start by marking the loop as running before the levers are applied. The start voice keeps
// its engineOn, which makes StartEngineSound ignore further calls until a stop or a reset clears
// it.
void SoundSystem::CompleteEngineStart(int engine) {
  SoundVoice& start = voices[engine == 1 ? 0 : 2];
  SoundVoice& loop = voices[engine == 1 ? 1 : 3];
  start.Release();
  start.crossFade = 0;
  loop.engineOn = 1;
  SetEngineBits(engine == 1 ? 1 : 2);
  svc::SoundInputs().ApplyEngineLevers();
  if (engine == 1 && Type() == 5 && !svc::SoundInputs().IsFuelBoostPumpOn() &&
      plat::Random() < kStallChance)
    svc::SoundInputs().StopEngine1();
}

void SoundSystem::FadeOverEngines() {
  if (voices[0].crossFade && EngineFadeDone(voices[0], voices[1], Type() == 4 ? -430 : -200))
    CompleteEngineStart(1);
  if (voices[2].crossFade && EngineFadeDone(voices[2], voices[3], -200)) CompleteEngineStart(2);
}

void SoundSystem::WindDownEngine() {
  SoundVoice& loop = voices[1];
  // RequestStop sets stopping. For type 5 each call lowers the loop by 600 toward 11000, and the
  // stop sound takes over voice 0 once StepFrequency reports true; other types finish on the first
  // call. Clearing engineOn on both voices lets the engine be started again.
  if (loop.stopping) {
    // Without a device there is nothing to wind down: the stop completes at once.
    bool complete = off || engMute || !up;
    if (!complete && Type() == 5 && loop.StepFrequency(-600, 11000)) {
      voices[0].Play(kEngineStopWave, 0, -200, 0, 0, 0);
      complete = true;
    }
    if (!complete && Type() != 5) complete = true;
    if (complete) {
      loop.Stop();
      loop.Release();
      loop.stopping = 0;
      loop.engineOn = 0;
      voices[0].engineOn = 0;
      svc::SoundInputs().OnEngine1Stopped(Type());
    }
  }
  // The second engine has no stop sound: its loop ends at once.
  SoundVoice& second = voices[3];
  if (second.stopping) {
    second.Stop();
    second.Release();
    second.stopping = 0;
    second.engineOn = 0;
    voices[2].engineOn = 0;
  }
}

// ---- Horn and speech ----

void SoundSystem::UpdateWarningHorn() {
  // Voice 5 is shared with the bounce and the panel click, so the wave id is compared before
  // stopping: only the horn itself is cut off here.
  SoundVoice& effect = voices[5];
  const bool sound = svc::SoundInputs().IsWarningOn() && !svc::SoundInputs().IsCrashed() && !off &&
                     !IsOutsideView() && !effect.muted && effect.GetWaveId() != kHornWave;
  if (sound) {
    effect.Play(kHornWave, 0, -300, 0, 1, 0);
  } else if (effect.GetWaveId() == kHornWave) {
    effect.Stop();
    effect.Release();
  }
}

void SoundSystem::PumpSpeech() {
  if (!up || IsOutsideView()) return;
  svc::Atc().PumpSpeech();
}

// ---- Wind and rolling ----

void SoundSystem::UpdateAirborneSounds() {
  SoundVoice& v = voices[4];
  if (v.GetWaveId() == kRollWave && v.IsPlaying()) v.Stop();
  if (IsOutsideView()) {
    if (v.GetWaveId() == kWindWave && v.IsPlaying()) v.Stop();
    return;
  }
  const int32_t s = Speed();
  // The volume rises by 25 per unit above 20, up to 1500, and by a further 5 per unit above 80.
  // For type 5 at speed 100, a is 1500 and b is 100; 1600 * 0.8 = 1280, less 2500, gives -1220.
  const int32_t a = std::min<int32_t>(s > 20 ? (s - 20) * 25 : 0, 1500);
  const int32_t b = s > 80 ? (s - 80) * 5 : 0;
  const int type = Type();
  const double k = (type == 1 || type == 3) ? 0.6 : type == 4 ? 0.4 : 0.8;
  const int32_t volume = std::min<int32_t>(static_cast<int32_t>(std::trunc((a + b) * k)) - 2500, 0);
  if (s > 40 && v.GetWaveId() != kWindWave) v.Play(kWindWave, 0, volume, 0, 1, 10);
  // While engine 1 runs, changes of 100 or less are left out. windVolume is stored only when a
  // change passes, so small changes add up against the last accepted value.
  if (!voices[1].engineOn || std::abs(volume - windVolume) > 100) {
    if (v.GetWaveId() == kWindWave && volume != windVolume) v.SetParams(0, volume, 0);
    windVolume = static_cast<int16_t>(volume);
  }
  if (s < 30 && v.GetWaveId() == kWindWave && v.IsPlaying()) v.Stop();
}

void SoundSystem::UpdateGroundSounds() {
  SoundVoice& v = voices[4];
  const int32_t s = Speed();
  const int type = Type();
  // At speed 20 the volume is 600 - 2000 = -1400 and the playback rate 10000 + 2000 = 12000.
  // Rolling starts above 8 and stops below 5, a gap that prevents rapid switching.
  const int32_t volume = std::min<int32_t>(s * 30 - 2000, (type == 3 || type == 4) ? -200 : -100);
  const int32_t step = s * 100;
  const bool outside = IsOutsideView();
  if (s > 8 && v.GetWaveId() != kRollWave && !outside) v.Play(kRollWave, 0, volume, 0, 1, 5);
  if (v.GetWaveId() == kRollWave && step != rollFrequency && !outside)
    v.SetParams(0, volume, static_cast<uint32_t>(10000 + step));
  if ((outside || s < 5) && v.GetWaveId() == kRollWave && v.IsPlaying()) v.Stop();
  rollFrequency = static_cast<int16_t>(step);
}

// ---- Propeller synchronisation ----

void SoundSystem::SynchronisePropellers() {
  if (engMute) return;
  SoundVoice& left = voices[1];
  SoundVoice& right = voices[3];
  // The first call only moves the left loop to the right loop's play position; the rates are dealt
  // with on later calls.
  if (!left.phaseAligned) {
    left.SetNewPlayPosition(right.GetCurrentPlayPosition());
    left.phaseAligned = 1;
    return;
  }
  const uint32_t leftRate = left.GetFrequency();
  const uint32_t rightRate = right.GetFrequency();
  // Each call narrows the gap by 30. With left 11000 and right 11100, four calls give 11060 and
  // 11040; the fifth finds right no longer higher and sets left to 11040. syncOffset keeps the
  // shift made so far.
  if (rightRate > leftRate) {
    left.SetFrequency(leftRate + 15);
    right.SetFrequency(rightRate - 15);
    left.syncOffset = static_cast<int16_t>(left.syncOffset + 15);
    right.syncOffset = static_cast<int16_t>(right.syncOffset - 15);
    return;
  }
  left.SetFrequency(rightRate);
  left.SetNewPlayPosition(right.GetCurrentPlayPosition());
  // synchronised stops UpdateEveryStep6 from calling again. The offsets return to 0 because the
  // common rate is now recorded as engineFrequency.
  left.synchronised = 1;
  left.phaseAligned = 0;
  left.syncOffset = right.syncOffset = 0;
  left.engineFrequency = static_cast<int32_t>(left.GetFrequency());
  right.engineFrequency = static_cast<int32_t>(right.GetFrequency());
}

// ---- The slow tick ----

void SoundSystem::UpdateSlowSounds() {
  voices[5].ReleaseIfFinished();
  voices[6].ReleaseIfFinished();
  svc::Atc().UpdateSlowSpeech();
  const int lamps = svc::SoundInputs().GetMarkerLamps();
  UpdateMarkerTones(lamps & 1, lamps & 2, lamps & 4);
}

void SoundSystem::UpdateMarkerTones(int lamp1, int lamp2, int lamp3) {
  svc::SoundInputService& in = svc::SoundInputs();
  if (!in.IsMarkerButtonOn()) return;
  // Without power the lamps count as unlit, so the loop below stops a tone that is playing.
  if (!in.IsMasterSwitchOn() || !in.IsAvionicsSwitchOn()) lamp1 = lamp2 = lamp3 = 0;
  struct Tone {
    int lit;
    int16_t wave;
    int32_t volume;
  };
  const Tone tones[] = {
      {lamp1, kInnerMarkerWave, -200},
      {lamp2, kMiddleMarkerWave, -200},
      {lamp3, kOuterMarkerWave, -400},
  };
  SoundVoice& v = voices[6];
  for (const Tone& t : tones) {
    if (t.lit) {
      if (v.GetWaveId() != t.wave) v.Play(t.wave, 800, t.volume, 0, 1, 0);
    } else if (v.GetWaveId() == t.wave) {
      v.Stop();
      v.Release();
    }
  }
}

void SoundSystem::StopMarkerTones() {
  SoundVoice& v = voices[6];
  const int16_t wave = v.GetWaveId();
  // Voice 6 also plays the wheel sound, which must not be cut here.
  if (wave != kInnerMarkerWave && wave != kMiddleMarkerWave && wave != kOuterMarkerWave) return;
  v.Stop();
  v.Release();
}

// ---- Touchdown ----

int32_t SoundSystem::TouchdownLevel(int32_t verticalSpeed, int16_t rate) {
  // Only a negative verticalSpeed adds to the level, and the result stays within -800 to 0. With
  // -160000 and a rate of 20, -10000 * 3.28 / 60 truncates to -546, which becomes 546, and 546 +
  // 20 - 800 gives -234.
  int32_t level = static_cast<int32_t>(std::trunc((verticalSpeed >> 4) * 3.28 / 60));
  level = level > 0 ? 0 : std::min<int32_t>(-level, 800);
  return std::min<int32_t>(level + std::abs(static_cast<int32_t>(rate)) - 800, 0);
}

void SoundSystem::PlayBounce(int32_t verticalSpeed, int16_t rate, int32_t speed, int gearDown) {
  const int32_t level = TouchdownLevel(verticalSpeed, rate);
  // A level above -250 is a hard touchdown and gets the bounce whatever the gear; a softer one
  // gets the wheel sound if the gear is down. At speed 60 their rates are 10500 and 9500.
  if (level > -250) {
    voices[5].Play(kBounceWave, 0, level, static_cast<uint32_t>(9000 + 25 * speed), 0, 5);
  } else if (gearDown && voices[6].GetWaveId() != kWheelWave) {
    voices[6].Play(kWheelWave, 0, level, static_cast<uint32_t>(8000 + 25 * speed), 0, 5);
  }
}

void SoundSystem::PlayImpact(int32_t verticalSpeed, int16_t rate, int32_t speed) {
  voices[4].Play(kCrashWave, 0, TouchdownLevel(verticalSpeed, rate),
                 static_cast<uint32_t>(9000 + 25 * speed), 0, 5);
  // Once voice 4 falls silent, UpdateMute turns this into crashSilenced, which holds the sound off
  // until ClearFailures.
  crashArmed = 1;
}

void SoundSystem::PlayCrash(int32_t verticalSpeed) {
  if (voices[4].GetWaveId() == kCrashWave && voices[4].IsPlaying()) return;
  if (verticalSpeed == 0) return;
  svc::NoteStep("SoundSystem::PlayCrash(%d)", kCrashWave);
  voices[4].Play(kCrashWave, 0, 0, 0, 0, 5);
  crashArmed = 1;
}
