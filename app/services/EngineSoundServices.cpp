/*
 * Keeps the running flags of the four engine voices and moves an engine start forward in steps,
 * while tones, touchdowns and crashes are just noted as calls. StartEngineSound marks a start
 * voice as watched; later calls of Tick pass that mark along until the loop voice runs and the
 * engine's bit is returned. Voice numbers start at 1 and are checked before they index voices_.
 */
#include "app/services/EngineSoundServices.h"

namespace svc {

namespace {
constexpr int kTouchdownWave = 10028;
constexpr int kHardTouchdownWave = 10027;
constexpr int kCrashWave = 10030;
constexpr int32_t kLargeSink = 300000;
bool IsVoice(int voice) { return voice >= 1 && voice <= kEngineVoiceCount; }
}  // namespace

bool EngineSoundService::IsVoiceRunning(int voice) {
  return IsVoice(voice) && voices_[voice - 1].running != 0;
}

void EngineSoundService::SetVoiceRunning(int voice, int on) {
  if (IsVoice(voice)) voices_[voice - 1].running = on != 0;
}

void EngineSoundService::StartEngineSound(int engine) {
  if (engine != 1 && engine != 2) return;
  Voice& start = voices_[engine == 1 ? 0 : 2];
  start.running = 1;
  start.endWatch = 1;
}

void EngineSoundService::RequestStop(int voice) {
  if (!IsVoice(voice)) return;
  NoteCall("SoundVoice::RequestStop(%d)", voice);
  // With no device the wind-down is complete at once: the loop and its start voice end.
  voices_[voice - 1].running = 0;
  // Voice numbers are one above their index, so voice - 2 is the start voice before the loop:
  // stopping 4 clears indexes 3 and 2.
  if (voice == 2 || voice == 4) voices_[voice - 2].running = 0;
}

int EngineSoundService::Tick() {
  ++ticks_;
  int started = 0;
  for (int engine = 0; engine < 2; ++engine) {
    Voice& start = voices_[2 * engine];
    Voice& loop = voices_[2 * engine + 1];
    // No buffer plays, so a watched start sound has ended.
    if (start.endWatch) {
      start.endWatch = 0;
      start.finished = 1;
    }
    // The mark can pass several steps in one tick, as these tests run in order. A start before
    // tick 1 is finished at 1, cross-fades at 3 and runs its loop at 4; one before tick 6 does all
    // of it at 6.
    if (ticks_ % 3 == 0 && start.finished) {
      start.finished = 0;
      start.crossFade = 1;
    }
    if (ticks_ % 2 == 0 && start.crossFade) {
      start.crossFade = 0;
      loop.running = 1;
      started |= 1 << engine;
    }
  }
  return started;
}

void EngineSoundService::UpdateEngineTone(int voice, int16_t value, int16_t aircraftType,
                                          int engineIndex) {
  NoteCall("SoundVoice::UpdateEngineTone(%d, %d, %d, %d)", voice, value, aircraftType,
           engineIndex);
}
int EngineSoundService::GetPhase(int) { return 0; }
int EngineSoundService::GetSyncFlag(int) { return 0; }

void EngineSoundService::ResetEngineSounds() {
  NoteCall("SoundSystem::ResetEngineSounds()");
  voices_ = {};
}

void EngineSoundService::RestoreEngineSounds(int engineBits) {
  voices_ = {};
  voices_[0].running = voices_[1].running = (engineBits & 1) != 0;
}

void EngineSoundService::PlayTouchdown(int32_t verticalSpeed, int16_t headingChange,
                                       int32_t indicatedSpeed, int gearDown) {
  // Both signs count and the limit itself is not hard: with the gear down -300001 gives 10027 and
  // -300000 gives 10028.
  bool hard = gearDown && (verticalSpeed > kLargeSink || verticalSpeed < -kLargeSink);
  NoteCall("SoundSystem::PlayTouchdown(%d, vs %d, head %d, ias %d)",
           hard ? kHardTouchdownWave : kTouchdownWave, verticalSpeed, headingChange,
           indicatedSpeed);
}

void EngineSoundService::PlayCrash(int32_t verticalSpeed) {
  if (verticalSpeed == 0) return;
  NoteCall("SoundSystem::PlayCrash(%d)", kCrashWave);
}

void EngineSoundService::PlayCrashSlide(int32_t verticalSpeed, int16_t headingChange,
                                        int32_t indicatedSpeed) {
  NoteCall("SoundSystem::PlayCrashSlide(%d, vs %d, head %d, ias %d)", kCrashWave, verticalSpeed,
           headingChange, indicatedSpeed);
}

}  // namespace svc
