// Air traffic control as the shell and the layers below it reach it: the controller's entry
// points, [ATCComm], the radio-tuning handler, the speech players the sound system pumps and
// the beacon idents the radios write. Installed once before the program's entry point runs.
#pragma once

#include "app/services/AtcServices.h"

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
  void OnRadioTuned() override;

  void PumpSpeech() override;
  void UpdateAtcController() override;
  void UpdateSlowSpeech() override;
  void CloseSpeech() override;
  void ShutdownAtcSpeech() override;
  void SetAtcMute(int on) override;
  void SetBeaconMute(int on) override;
  void SetAtcVolume(int32_t volume) override;

  void SetBeaconIdent(int channel, const char* text, int dmeCode) override;
  const char* GetBeaconIdent(int channel) override;
  void ShutdownBeaconSpeech() override;
};

// Puts the subsystem into the shell's ATC slot.
void InstallAtcSubsystem();
