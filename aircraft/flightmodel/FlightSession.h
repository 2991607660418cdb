// A flight run without a window: a saved flight's aircraft and flight-model keys loaded,
// then the fast step driven tick by tick at 18.2 ticks a simulated second with scripted
// control inputs, and the state read back as text lines. The headless flight harness and
// the flight scenarios use it.
#pragma once

#include <string>
#include <vector>

// One scripted input: at a simulated time, a control takes a value. Controls: "throttle"
// (lever 0 to 127), "elevator", "aileron", "rudder" (signed 16-bit surface inputs;
// elevator positive pulls the nose up), "flaps" (notch), "brakes" (both wheel-brake
// countdowns), "parkbrake" (0 or 1), "crashdetect" (0 or 1).
struct ScriptedInput {
  double seconds = 0;
  std::string control;
  int value = 0;
};

class FlightSession {
 public:
  static constexpr double kTicksPerSecond = 18.2;

  // Reads [Aircraft] "type" (default 5) and the fm keys of a flight file; false when the
  // file does not exist. The crash limits come from the file's [Feq] section when it has one.
  bool Load(const std::string& path);
  // Applies one input now; false for a control it does not know.
  static bool Apply(const std::string& control, int value);
  // Runs whole ticks until the simulated time reaches the given seconds, applying each
  // scripted input when its time comes; the callback (may be empty) sees every tick.
  template <class OnTick>
  void RunUntil(double seconds, OnTick onTick);
  void RunUntil(double seconds) {
    RunUntil(seconds, [](const FlightSession&) {});
  }
  void Schedule(const std::vector<ScriptedInput>& inputs);
  void Tick();

  double Seconds() const { return ticks_ / kTicksPerSecond; }
  // "t=.. x=.. z=.. alt=.. ..." with the position (metres), altitude (feet above sea
  // level), indicated and true airspeed (knots), vertical speed (feet a minute), pitch
  // (nose up positive), bank and heading (degrees), engine speed, thrust, ground and
  // touchdown state, the crashed flag and the fuel.
  std::string StateLine() const;

  // Physical readings the scenarios check.
  static double AltitudeFeet();
  static double IndicatedKnots();
  static double TrueKnots();
  static double VerticalFeetPerMinute();
  static double PitchUpDegrees();
  static double GroundMetresX();
  static double GroundMetresZ();

 private:
  void ApplyDue();
  long ticks_ = 0;
  std::vector<ScriptedInput> inputs_;
  size_t nextInput_ = 0;
};

template <class OnTick>
void FlightSession::RunUntil(double seconds, OnTick onTick) {
  while (Seconds() < seconds) {
    Tick();
    onTick(*this);
  }
}
