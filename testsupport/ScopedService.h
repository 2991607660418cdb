// Installs a service implementation for one scope: the slot gets back whatever it held
// before on every way out, a failed assertion included, so no test leaves a fake behind
// that lives on its stack.
#pragma once

#include "app/services/ServiceLog.h"

namespace testsupport {

template <class Interface>
class ScopedService {
 public:
  explicit ScopedService(Interface* implementation)
      : previous_(svc::ServiceSlot<Interface>::Installed()) {
    svc::ServiceSlot<Interface>::Set(implementation);
  }
  ~ScopedService() { svc::ServiceSlot<Interface>::Set(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Interface* previous_;
};

}  // namespace testsupport
