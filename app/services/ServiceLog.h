// The frame for calls from the shell into the subsystems above it.
//
// Each subsystem the shell calls has one header here with the operations the shell uses,
// named as that subsystem names them. For a subsystem above the shell (aircraft, cockpit,
// scenery, navigation, air traffic control, setup dialogs), the header declares an
// interface class whose virtual operations answer with the least the shell relies on;
// the subsystem derives from it and installs its implementation with ServiceSlot::Set at
// start-up, and the shell's code does not change. A default that no subsystem replaced
// notes its call here (and as a debug line), so that a run shows which absent subsystems
// it reached.
#pragma once

#include <string>
#include <vector>

namespace svc {

// Appends "Class::Operation(arguments)" to the call notes; at most 4096 are kept.
void NoteCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::vector<std::string>& NotedCalls();
void ClearNotedCalls();
// True when a noted call begins with the text.
bool WasCalled(const std::string& prefix);
// A step of a part that is built, noted beside the calls so that a run shows the order of
// both; its debug line does not say "not in this build".
void NoteStep(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The installed implementation of a service interface, or its default.
template <class Interface>
class ServiceSlot {
 public:
  static Interface& Get() { return current_ ? *current_ : Default(); }
  // Null puts the default back. The implementation stays owned by the caller.
  static void Set(Interface* implementation) { current_ = implementation; }
  // The implementation installed now, or null while the default answers.
  static Interface* Installed() { return current_; }

 private:
  static Interface& Default() {
    static Interface fallback;
    return fallback;
  }
  static inline Interface* current_ = nullptr;
};

}  // namespace svc
