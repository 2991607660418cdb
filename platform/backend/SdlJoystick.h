// SDL's joysticks as the host's joystick slots: opened on first use, each device keeping the
// slot it first took, so a stick pulled out and plugged in again answers where it was.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend/Host.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace plat {

class SdlJoysticks {
 public:
  ~SdlJoysticks();
  int Slots();
  bool Read(int slot, HostJoystick* out);
  // The slot's stick as a haptic device (SdlHaptic.cpp), or null.
  std::unique_ptr<HostForceDevice> OpenForceDevice(int slot);

 private:
  struct Slot {
    int instance = -1;
    _SDL_Joystick* joystick = nullptr;
    _SDL_GameController* controller = nullptr;
    bool haptic = false;  // asked once, when the stick is opened
  };
  void Refresh();
  bool started_ = false;
  bool hapticStarted_ = false;
  std::vector<Slot> slots_;
};

}  // namespace plat
