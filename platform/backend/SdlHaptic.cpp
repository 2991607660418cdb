// A stick's force motors through SDL haptics. SDL2 knows no square wave and no per-effect
// gain; the caller has folded both into what it sends. SDL cannot always tell whether an
// effect plays: Status then says so and the caller follows its own state.
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/backend/SdlJoystick.h"
#include "platform/kernel/System.h"

namespace plat {

namespace {

using Kind = HostForceEffect::Kind;

// The value has two uses: it is the type field of the SDL effect and the feature bit that Create
// looks for in SDL_HapticQuery. A kind outside the list gives 0, which matches no bit, so Create
// turns it down.
Uint16 SdlType(Kind kind) {
  switch (kind) {
    case Kind::Constant:
      return SDL_HAPTIC_CONSTANT;
    case Kind::Sine:
      return SDL_HAPTIC_SINE;
    case Kind::Triangle:
      return SDL_HAPTIC_TRIANGLE;
    case Kind::SawtoothUp:
      return SDL_HAPTIC_SAWTOOTHUP;
    case Kind::SawtoothDown:
      return SDL_HAPTIC_SAWTOOTHDOWN;
    case Kind::Ramp:
      return SDL_HAPTIC_RAMP;
    case Kind::Spring:
      return SDL_HAPTIC_SPRING;
    case Kind::Damper:
      return SDL_HAPTIC_DAMPER;
    case Kind::Inertia:
      return SDL_HAPTIC_INERTIA;
    case Kind::Friction:
      return SDL_HAPTIC_FRICTION;
  }
  return 0;
}

// A polar direction is a single angle, so only dir[0] carries it and dir[1] is cleared; a
// Cartesian one takes both components. dir[2] stays 0 from the initialiser.
SDL_HapticDirection Direction(const HostForceEffect& e) {
  SDL_HapticDirection d{};
  d.type = e.polar ? SDL_HAPTIC_POLAR : SDL_HAPTIC_CARTESIAN;
  d.dir[0] = e.direction[0];
  d.dir[1] = e.polar ? 0 : e.direction[1];
  return d;
}

// SDL's effect structs are separate types that share these field names, so a template fills
// whichever one the caller picked. The envelope has its own template because SDL's condition
// struct has no attack or fade fields.
template <class T>
void FillTiming(const HostForceEffect& e, T* out) {
  out->type = SdlType(e.kind);
  out->direction = Direction(e);
  out->length = e.lengthMs;
  out->delay = e.delayMs;
  out->button = e.button;
  out->interval = e.intervalMs;
}

template <class T>
void FillEnvelope(const HostForceEffect& e, T* out) {
  out->attack_length = e.attackMs;
  out->attack_level = e.attackLevel;
  out->fade_length = e.fadeMs;
  out->fade_level = e.fadeLevel;
}

// SDL_HapticEffect is a union, so just one member may be filled, and the kind decides which. The
// last branch takes what is neither constant, ramp nor periodic, such as a spring or a damper.
// Fields not set here go to SDL as zero.
SDL_HapticEffect ToSdl(const HostForceEffect& e) {
  SDL_HapticEffect s{};
  if (e.kind == Kind::Constant) {
    FillTiming(e, &s.constant);
    FillEnvelope(e, &s.constant);
    s.constant.level = e.level;
  } else if (e.kind == Kind::Ramp) {
    FillTiming(e, &s.ramp);
    FillEnvelope(e, &s.ramp);
    s.ramp.start = e.rampStart;
    s.ramp.end = e.rampEnd;
  } else if (e.IsPeriodic()) {
    FillTiming(e, &s.periodic);
    FillEnvelope(e, &s.periodic);
    s.periodic.period = e.periodMs;
    s.periodic.magnitude = e.magnitude;
    s.periodic.offset = e.offset;
    s.periodic.phase = e.phase;
  } else {
    FillTiming(e, &s.condition);
    // SDL's condition arrays have three entries, so kMaxAxes must not exceed three; entries past
    // kMaxAxes stay zero.
    for (int i = 0; i < HostForceEffect::kMaxAxes; ++i) {
      s.condition.right_sat[i] = e.rightSaturation[i];
      s.condition.left_sat[i] = e.leftSaturation[i];
      s.condition.right_coeff[i] = e.rightCoefficient[i];
      s.condition.left_coeff[i] = e.leftCoefficient[i];
      s.condition.deadband[i] = e.deadBand[i];
      s.condition.center[i] = e.centre[i];
    }
  }
  return s;
}

// Owns the SDL haptic handle and closes it on destruction. The ids are SDL's own effect ids:
// Create returns one and the other methods pass it on unchanged.
class SdlForceDevice : public HostForceDevice {
 public:
  explicit SdlForceDevice(SDL_Haptic* haptic) : haptic_(haptic) {}
  ~SdlForceDevice() override { SDL_HapticClose(haptic_); }
  // SDL reports a failure as a negative count, which becomes a capacity of 0.
  int Capacity() override { return std::max(SDL_HapticNumEffects(haptic_), 0); }
  int Create(const HostForceEffect& effect) override {
    // The query returns a mask of the features the stick has. Asking first lets the log name the
    // missing kind, and no effect is made for it.
    if (!(SDL_HapticQuery(haptic_) & SdlType(effect.kind))) {
      DebugPrintf("SDL haptic: the stick plays no %s effect\n", HostForceKindName(effect.kind));
      return -1;
    }
    SDL_HapticEffect e = ToSdl(effect);
    const int id = SDL_HapticNewEffect(haptic_, &e);
    if (id < 0) DebugPrintf("SDL haptic: effect refused: %s\n", SDL_GetError());
    // 0 is a valid SDL id, so only a negative result means failure.
    return id < 0 ? -1 : id;
  }
  bool Update(int id, const HostForceEffect& effect) override {
    // The whole effect is sent again, not just what changed. SDL refuses an update that changes
    // the type, so the kind must be the one given to Create.
    SDL_HapticEffect e = ToSdl(effect);
    return SDL_HapticUpdateEffect(haptic_, id, &e) == 0;
  }
  bool Run(int id, uint32_t iterations) override {
    return SDL_HapticRunEffect(haptic_, id, iterations) == 0;
  }
  bool Stop(int id) override { return SDL_HapticStopEffect(haptic_, id) == 0; }
  void Destroy(int id) override { SDL_HapticDestroyEffect(haptic_, id); }
  int Status(int id) override {
    // -1 means unknown, both for a stick that cannot report status and for a failed query;
    // otherwise 0 is stopped and 1 is playing.
    if (!(SDL_HapticQuery(haptic_) & SDL_HAPTIC_STATUS)) return -1;
    const int status = SDL_HapticGetEffectStatus(haptic_, id);
    return status < 0 ? -1 : status;
  }
  bool Pause() override { return SDL_HapticPause(haptic_) == 0; }
  bool Unpause() override { return SDL_HapticUnpause(haptic_) == 0; }
  bool StopAll() override { return SDL_HapticStopAll(haptic_) == 0; }
  bool SetAutocentre(int percent) override {
    // A stick without this feature can still honour a request for no centring: 0 succeeds and,
    // say, 50 fails.
    if (!(SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER)) return percent == 0;
    return SDL_HapticSetAutocenter(haptic_, percent) == 0;
  }

 private:
  SDL_Haptic* haptic_;
};

}  // namespace

std::unique_ptr<HostForceDevice> SdlJoysticks::OpenForceDevice(int slot) {
  if (!hapticStarted_ || slot < 0 || slot >= static_cast<int>(slots_.size())) return nullptr;
  const Slot& s = slots_[static_cast<size_t>(slot)];
  SDL_Joystick* joystick = s.joystick;
  // A slot keeps the handle of a stick that was pulled out, so a non-null joystick is not enough
  // and SDL is asked whether it is still attached.
  if (!joystick || !s.haptic || !SDL_JoystickGetAttached(joystick)) return nullptr;
  SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
  if (!haptic) {
    DebugPrintf("SDL haptic: %s\n", SDL_GetError());
    return nullptr;
  }
  return std::make_unique<SdlForceDevice>(haptic);
}

}  // namespace plat
