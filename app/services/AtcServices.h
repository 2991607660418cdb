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
  // The ATC start position: 3 the runway, 8 and 9 approach positions, others en route.
  virtual int GetStartPosition() { return startPosition_; }
  virtual void SetStartPosition(int position) { startPosition_ = position; }
  virtual bool IsEnabled();  // [ATCComm] "enabledATC"
  virtual void Start(int mode);
  virtual void Reload();
  virtual void PositionAircraft();
  virtual void StartDeparture();
  virtual void ResetTraffic();

 private:
  int startPosition_ = 3;
};

inline AtcService& Atc() { return ServiceSlot<AtcService>::Get(); }

}  // namespace svc
