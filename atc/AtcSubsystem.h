// Air traffic control as the shell and the layers below it reach it: the controller's entry
// points, [ATCComm], the radio-tuning handler, the speech players the sound system pumps and
// the beacon idents the radios write. Installed once before the program's entry point runs.
#pragma once

#include "app/services/AtcServices.h"
#include "app/services/KeyActionServices.h"
#include "app/services/KeyCommandServices.h"

class AtcSubsystem : public svc::AtcService {
 public:
  bool IsAtcOn() override;
  void Reset() override;
  int GetSpeechLanguage() override;
  void SetSpeechLanguage(int language) override;
  int GetStartPosition() override;
  void SetStartPosition(int position) override;
  bool IsEnabled() override;
  void Start(int mode) override;
  void Reload() override;
  void StartDeparture() override;
  void PositionAircraft() override;
  bool LoadState(const SettingsFile& file) override;
  bool SaveState(const SettingsFile& file) override;
  bool LoadCoPilot(const SettingsFile& file) override;
  void ResetTraffic() override;
  void MoveTraffic() override;
  bool SaveCoPilot(const SettingsFile& file) override;
  void SetCoPilotEnabled(int on) override;
  void OnRadioTuned() override;
  void SetCoPilotCoursePending(int on) override;
  bool IsCoPilotCoursePending() override;
  void SetCoPilotNavCourse(double degrees) override;

  void PumpSpeech() override;
  void UpdateAtcController() override;
  void UpdateSlowSpeech() override;
  void CloseSpeech() override;
  void ShutdownAtcSpeech() override;
  void SetAtcMute(int on) override;
  void SetBeaconMute(int on) override;
  void SetAtcVolume(int32_t volume) override;
  // The beacon idents are in the effects group: its volume is theirs.
  void SetBeaconVolume(int32_t volume) override;

  void SetBeaconIdent(int channel, const char* text, int dmeCode) override;
  const char* GetBeaconIdent(int channel) override;
  void ShutdownBeaconSpeech() override;
};

// The controller's own keys: a new runway and a new altitude; the rest go on to whoever
// held the slot before.
class AtcKeyActions : public svc::KeyActionService {
 public:
  explicit AtcKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

// The request keys raise the controller's own flags, which its next pass acts on, and the
// auto-taxi key toggles the option the departure pass reads.
class AtcRequestKeys : public svc::AtcKeyService {
 public:
  void Request(svc::AtcRequest request) override;
  void ToggleAutoTaxi() override;
  int GetAutoTaxi() override;
};

// Puts the subsystem into the shell's ATC slot and its keys in front of the others.
void InstallAtcSubsystem();
