#include "app/services/AtcServices.h"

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

}  // namespace svc
