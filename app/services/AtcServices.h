// What the shell and the layers below air traffic control use of it: whether ATC is
// active, its start and reset, the [ATCComm] section of saved flights, the radio-tuning
// handler, the speech players the sound system pumps, mutes and sets the volume of, and
// the beacon idents the radio reception writes. The ATC subsystem derives from AtcService
// and installs it; the defaults stand for a program without ATC (no dialogue, no speech,
// the idents only kept).
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

class SettingsFile;

namespace svc {

class AtcService {
 public:
  virtual ~AtcService() = default;
  virtual bool IsAtcOn();  // gAtcOn
  virtual void Reset();    // AtcController::Reset
  virtual int GetSpeechLanguage();
  // An empty operation in the speech player: the language never changes.
  virtual void SetSpeechLanguage(int language);
  // The ATC start position: 3 the runway, 8 and 9 approach positions, others en route.
  virtual int GetStartPosition() { return startPosition_; }
  virtual void SetStartPosition(int position) { startPosition_ = position; }
  virtual bool IsEnabled();  // [ATCComm] "enabledATC"
  virtual void Start(int mode);
  virtual void Reload();
  virtual void PositionAircraft();
  virtual void StartDeparture();
  virtual void ResetTraffic();
  // AtcController::MoveTraffic, every 3rd tick while not slewing.
  virtual void MoveTraffic() {}
  // [ATCComm] of a saved flight.
  virtual bool LoadState(const SettingsFile& file);
  virtual bool SaveState(const SettingsFile& file);
  // [CoPilot]: the co-pilot's options.
  virtual bool LoadCoPilot(const SettingsFile& file) {
    (void)file;
    return true;
  }
  virtual bool SaveCoPilot(const SettingsFile& file) {
    (void)file;
    return true;
  }
  // The co-pilot's voice on or off, as the world's co-pilot mode says.
  virtual void SetCoPilotEnabled(int on) { (void)on; }
  // A COM radio's active frequency or the audio panel's COM selection changed.
  virtual void OnRadioTuned() {}
  // The co-pilot's side of the GPS course: a new leg sets the pending flag, the next
  // course hand-over passes the bearing in degrees. Without a co-pilot nothing is pending.
  virtual void SetCoPilotCoursePending(int on) { (void)on; }
  virtual bool IsCoPilotCoursePending() { return false; }
  virtual void SetCoPilotNavCourse(double degrees) { (void)degrees; }

  // ---- The speech players, driven by the sound system ----
  virtual void PumpSpeech() {}
  virtual void UpdateAtcController() {}  // AtcController::Update while a dialogue runs
  virtual void UpdateSlowSpeech() {}     // the ATIS update and the beacon ident counters
  virtual void CloseSpeech() {}          // the sound system shuts down
  virtual void ShutdownAtcSpeech() {}    // an outside view silences ATIS and ATC
  virtual void SetAtcMute(int on) { (void)on; }
  virtual void SetBeaconMute(int on) { (void)on; }
  virtual void SetAtcVolume(int32_t volume) { (void)volume; }
  virtual void SetBeaconVolume(int32_t volume) { (void)volume; }

  // ---- The beacon idents: channels 0 NAV1, 1 NAV2, 2 ADF, 3 DME ----
  // An empty text silences the channel; dmeCode 2 for a station with DME, else 1.
  virtual void SetBeaconIdent(int channel, const char* text, int dmeCode);
  virtual const char* GetBeaconIdent(int channel);
  virtual void ShutdownBeaconSpeech();

 private:
  int startPosition_ = 3;
  char idents_[4][10] = {};
};

inline AtcService& Atc() { return ServiceSlot<AtcService>::Get(); }

}  // namespace svc
