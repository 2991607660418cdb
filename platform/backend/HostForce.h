// A joystick's force motors as the host drives them: effects in the host's own units (SDL's
// haptic units: levels of -32767 to 32767, saturations and dead bands of 0 to 65535, times
// in milliseconds), made, changed, run and stopped by number, and the device-wide pause,
// stop and auto-centre. The SDL host drives SDL haptics; the headless host records every
// call with the platform clock's time, so that tests and scripted runs read the forces back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct HostForceEffect {
  enum class Kind : uint8_t {
    Constant,
    Sine,
    Triangle,
    SawtoothUp,
    SawtoothDown,
    Ramp,
    Spring,
    Damper,
    Inertia,
    Friction,
  };
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
  static constexpr int kMaxAxes = 2;

  Kind kind = Kind::Constant;
  // Polar: direction in hundredths of a degree; otherwise one component per axis.
  bool polar = true;
  int32_t direction[kMaxAxes] = {};
  uint32_t lengthMs = kInfinite;
  uint16_t delayMs = 0;
  uint16_t button = 0;  // the trigger, 1-based; 0 for none
  uint16_t intervalMs = 0;
  // Constant force; the ramp's start and end.
  int16_t level = 0;
  int16_t rampStart = 0, rampEnd = 0;
  // Periodic kinds.
  uint16_t periodMs = 0;
  int16_t magnitude = 0;
  int16_t offset = 0;
  uint16_t phase = 0;  // hundredths of a degree
  // Conditions, per axis; axes not in use are all zero.
  uint16_t rightSaturation[kMaxAxes] = {}, leftSaturation[kMaxAxes] = {};
  int16_t rightCoefficient[kMaxAxes] = {}, leftCoefficient[kMaxAxes] = {};
  uint16_t deadBand[kMaxAxes] = {};
  int16_t centre[kMaxAxes] = {};
  // Envelope of the constant, periodic and ramp kinds.
  uint16_t attackMs = 0, attackLevel = 0, fadeMs = 0, fadeLevel = 0;

  bool IsCondition() const { return kind >= Kind::Spring; }
  bool IsPeriodic() const { return kind >= Kind::Sine && kind <= Kind::SawtoothDown; }
};

const char* HostForceKindName(HostForceEffect::Kind kind);

class HostForceDevice {
 public:
  virtual ~HostForceDevice() = default;
  // How many effects the device holds at once.
  virtual int Capacity() = 0;
  // The effect's number, or -1 when the device refuses it or is full.
  virtual int Create(const HostForceEffect& effect) = 0;
  virtual bool Update(int id, const HostForceEffect& effect) = 0;
  // Iterations, or HostForceEffect::kInfinite.
  virtual bool Run(int id, uint32_t iterations) = 0;
  virtual bool Stop(int id) = 0;
  virtual void Destroy(int id) = 0;
  // 1 playing, 0 not, -1 when the device cannot tell.
  virtual int Status(int id) = 0;
  virtual bool Pause() = 0;
  virtual bool Unpause() = 0;
  virtual bool StopAll() = 0;
  // 0 switches the stick's own centring off.
  virtual bool SetAutocentre(int percent) = 0;
};

}  // namespace plat
