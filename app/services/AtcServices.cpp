#include "app/services/AtcServices.h"

namespace svc {

bool AtcService::IsAtcOn() { return false; }
void AtcService::Reset() { NoteCall("AtcController::Reset()"); }
int AtcService::GetSpeechLanguage() { return 0; }
void AtcService::SetSpeechLanguage(int language) {
  NoteCall("SpeechPlayer::SetLanguage(%d)", language);
}

}  // namespace svc
