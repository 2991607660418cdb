/*
 * Keeps a list of opened SDL sticks and reads one of them into a snapshot on request. Slots starts
 * SDL's subsystems and scans for new devices; Read and OpenForceDevice use only what a scan has
 * stored, so Slots has to be called first, and again before a new stick can appear. A slot number
 * is an index into slots_, which does not shrink: a removed stick keeps its entry until another
 * device takes it over.
 */
#include "platform/backend/SdlJoystick.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace plat {

namespace {

// SDL's hat bits as an angle in hundredths of a degree clockwise from forward.
int32_t HatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      // The centred hat ends here, as does any bit pattern that is not one of the eight
      // directions.
      return -1;
  }
}

}  // namespace

SdlJoysticks::~SdlJoysticks() {
  for (Slot& s : slots_) {
    // A controller owns the joystick obtained from it, so closing the controller releases both;
    // closing the joystick as well would release it twice.
    if (s.controller)
      SDL_GameControllerClose(s.controller);
    else if (s.joystick)
      SDL_JoystickClose(s.joystick);
  }
  if (hapticStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

void SdlJoysticks::Refresh() {
  if (!started_) {
    // On failure started_ stays false, so the next call tries again. The haptic subsystem is tried
    // just once, after this succeeds.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return;
    started_ = true;
    // Force motors are a bonus: without the haptic subsystem the sticks still read.
    hapticStarted_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  }
  SDL_JoystickUpdate();
  SDL_GameControllerUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    // The device index i shifts as sticks come and go, while the instance id stays with one
    // connection. A stick plugged in again gets a new id and so counts as unknown here.
    const int instance = SDL_JoystickGetDeviceInstanceID(i);
    if (instance < 0) continue;
    auto known = std::find_if(slots_.begin(), slots_.end(),
                              [&](const Slot& s) { return s.instance == instance; });
    if (known != slots_.end()) continue;
    Slot fresh;
    fresh.instance = instance;
    if (SDL_IsGameController(i)) fresh.controller = SDL_GameControllerOpen(i);
    fresh.joystick =
        fresh.controller ? SDL_GameControllerGetJoystick(fresh.controller) : SDL_JoystickOpen(i);
    // A device that cannot be opened gets no slot and is tried again on the next scan.
    if (!fresh.joystick) continue;
    fresh.haptic = hapticStarted_ && SDL_JoystickIsHaptic(fresh.joystick) == 1;
    // A device that comes back takes the first slot left by a removed one.
    auto freed = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) {
      // With sticks in slots 0 and 1, pulling out the first and plugging in another fills slot 0
      // and leaves slot 1 alone.
      return s.joystick && !SDL_JoystickGetAttached(s.joystick);
    });
    if (freed != slots_.end()) {
      if (freed->controller)
        SDL_GameControllerClose(freed->controller);
      else
        SDL_JoystickClose(freed->joystick);
      *freed = fresh;
    } else {
      slots_.push_back(fresh);
    }
  }
}

int SdlJoysticks::Slots() {
  Refresh();
  return static_cast<int>(slots_.size());
}

bool SdlJoysticks::Read(int slot, HostJoystick* out) {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return false;
  SDL_JoystickUpdate();
  SDL_GameControllerUpdate();
  const Slot& s = slots_[static_cast<size_t>(slot)];
  *out = HostJoystick{};
  // An empty slot still counts as read: the result is true with present left unset, while false
  // means there is no such slot.
  if (!s.joystick || !SDL_JoystickGetAttached(s.joystick)) return true;
  out->present = true;
  const char* name = SDL_JoystickName(s.joystick);
  out->name = name ? name : "";
  if (s.controller) {
    out->controller = true;
    const SDL_GameControllerAxis order[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                            SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    out->axisCount = 4;
    for (int i = 0; i < 4; ++i) out->axes[i] = SDL_GameControllerGetAxis(s.controller, order[i]);
  } else {
    out->axisCount = std::min(SDL_JoystickNumAxes(s.joystick), HostJoystick::kMaxAxes);
    for (int i = 0; i < out->axisCount; ++i) out->axes[i] = SDL_JoystickGetAxis(s.joystick, i);
  }
  // The buttons go into a 32-bit mask, button 3 as 0x8, so later ones are dropped. The lower bound
  // turns SDL's negative error result into 0.
  out->buttonCount = std::clamp(SDL_JoystickNumButtons(s.joystick), 0, 32);
  for (int i = 0; i < out->buttonCount; ++i) {
    if (SDL_JoystickGetButton(s.joystick, i)) out->buttons |= 1u << i;
  }
  out->forceFeedback = s.haptic;
  out->hasHat = SDL_JoystickNumHats(s.joystick) > 0;
  if (out->hasHat) out->hat = HatAngle(SDL_JoystickGetHat(s.joystick, 0));
  return true;
}

}  // namespace plat
