// What keyboard dispatch hands to the owners of key actions above the shell (flight
// controls, panel, radios, GPS, views, slew, joystick, the grid survey, the debug keys and
// the key commands): the action by its name. An owner derives from
// KeyActionService and installs it; the default notes the call.
#pragma once

#include "app/services/ServiceLog.h"

namespace svc {

class KeyActionService {
 public:
  virtual ~KeyActionService() = default;
  virtual void Run(const char* action);
};

inline KeyActionService& KeyActions() { return ServiceSlot<KeyActionService>::Get(); }

}  // namespace svc
