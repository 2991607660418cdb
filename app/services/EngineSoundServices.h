// What the flight model and the engine levers use of the sound system: the logical flags
// of the four engine voices and the touchdown and crash sounds. The flags are the sound
// system's own state and work with no audio device: without one a start sound counts as
// finished at once, so a start completes on the sound ticks that follow. The sound system
// derives from EngineSoundService and installs it.
#pragma once

#include <array>
#include <cstdint>

#include "app/services/ServiceLog.h"

namespace svc {

// Voices 1 and 2 belong to engine 1 (start sound, running loop), 3 and 4 to engine 2.
constexpr int kEngineVoiceCount = 4;

class EngineSoundService {
 public:
  virtual ~EngineSoundService() = default;
  // The running flag of voice 1 to 4; false for any other number.
  virtual bool IsVoiceRunning(int voice);
  virtual void SetVoiceRunning(int voice, int on);
  // The engine start plays its sound on voice 1 (engine 1) or 3 (engine 2) and watches it.
  virtual void StartEngineSound(int engine);
  // The stop request of a running loop: it winds down and its running flag clears.
  virtual void RequestStop(int voice);
  // One sound tick (18.2 a second); the bits of the engines whose start completed in it
  // (bit 0 engine 1, bit 1 engine 2), which the caller sets in the flight model.
  virtual int Tick();
  // The panel's engine tone for a running loop voice (2 or 4), and the phase and sync flags
  // that hold the tone back while the twins' sounds are being brought into step.
  virtual void UpdateEngineTone(int voice, int16_t value, int16_t aircraftType, int engineIndex);
  virtual int GetPhase(int voice);
  virtual int GetSyncFlag(int voice);
  // Clears every engine flag (the crash does this).
  virtual void ResetEngineSounds();
  // After a flight loads: the loops of the engines whose bits are set run.
  virtual void RestoreEngineSounds(int engineBits);

  // Touchdown: sound 10028, or 10027 with the gear down when the sink is large.
  virtual void PlayTouchdown(int32_t verticalSpeed, int16_t headingChange, int32_t indicatedSpeed,
                             int gearDown);
  // 10030 when the vertical speed is non-zero (with no device nothing is already playing).
  virtual void PlayCrash(int32_t verticalSpeed);
  virtual void PlayCrashSlide(int32_t verticalSpeed, int16_t headingChange, int32_t indicatedSpeed);

 private:
  struct Voice {
    int running = 0;
    int endWatch = 0;
    int finished = 0;
    int crossFade = 0;
  };
  std::array<Voice, kEngineVoiceCount> voices_{};
  int ticks_ = 0;
};

inline EngineSoundService& EngineSound() { return ServiceSlot<EngineSoundService>::Get(); }

}  // namespace svc
