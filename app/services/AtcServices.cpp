/*
 * Stands for a program without air traffic control: the state queries answer off, and the commands
 * only pass their call to NoteCall. The beacon idents are the exception, kept per channel so that
 * they can be read back.
 */
#include "app/services/AtcServices.h"

#include <cstdio>

namespace svc {

bool AtcService::IsAtcOn() { return false; }
void AtcService::Reset() { NoteCall("AtcController::Reset()"); }
int AtcService::GetSpeechLanguage() { return 0; }
void AtcService::SetSpeechLanguage(int language) {
  NoteCall("SpeechPlayer::SetLanguage(%d)", language);
}

bool AtcService::IsEnabled() { return false; }
void AtcService::Start(int mode) { NoteCall("AtcController::Start(%d)", mode); }
void AtcService::Reload() { NoteCall("AtcController::Reload()"); }
void AtcService::PositionAircraft() { NoteCall("AtcController::PositionAircraft()"); }
void AtcService::StartDeparture() { NoteCall("AtcController::StartDeparture()"); }
void AtcService::ResetTraffic() { NoteCall("AtcController::ResetTraffic()"); }
bool AtcService::LoadState(const SettingsFile&) {
  NoteCall("AtcController::LoadState()");
  return true;
}
bool AtcService::SaveState(const SettingsFile&) {
  NoteCall("AtcController::SaveState()");
  return true;
}

void AtcService::SetBeaconIdent(int channel, const char* text, int) {
  if (channel < 0 || channel > 3) return;
  // Cuts the text to the 9 characters that fit before the terminator; null clears the channel.
  std::snprintf(idents_[channel], sizeof idents_[0], "%s", text ? text : "");
}

// Points into the service's own array, so a later SetBeaconIdent changes the text behind it. A
// channel outside 0 to 3 gives an empty string, not null.
const char* AtcService::GetBeaconIdent(int channel) {
  return channel >= 0 && channel <= 3 ? idents_[channel] : "";
}

void AtcService::ShutdownBeaconSpeech() { NoteCall("SpeechPlayer::Shutdown()"); }

}  // namespace svc
