// What the shell uses of air traffic control: whether ATC is active, its reset, and the
// speech player's language. The ATC subsystem derives from AtcService and installs it.
#pragma once

#include "app/services/ServiceLog.h"

namespace svc {

class AtcService {
 public:
  virtual ~AtcService() = default;
  virtual bool IsAtcOn();  // gAtcOn
  virtual void Reset();    // AtcController::Reset
  virtual int GetSpeechLanguage();
  // An empty operation in the speech player: the language never changes.
  virtual void SetSpeechLanguage(int language);
};

inline AtcService& Atc() { return ServiceSlot<AtcService>::Get(); }

}  // namespace svc
