/*
 * Loads a saved flight into the global flight model and drives it tick by tick, with scripted
 * inputs going in and readings in everyday units coming out. Load comes first: it resets the
 * globals, reads the file, and empties the input queue and the clock. Each Tick then applies the
 * inputs that are due, runs the fast steps and the sound tick, and moves the clock on. The
 * aircraft state is process-wide, so two sessions would fly the same aircraft; a session owns just
 * its tick count and queue.
 */
#include "aircraft/flightmodel/FlightSession.h"

#include <algorithm>
#include <cmath>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "foundation/FormatString.h"

namespace {
FlightModelState& Fm() { return gFlightModelState; }
constexpr double kFixed = 32768.0;
// A full turn is 65536 angle units, and 65536 / 360 is 182.04.
constexpr double kDegreesPerAngle = 182.04;
constexpr double kFeetPerMetre = 3.2808;
}  // namespace

bool FlightSession::Load(const std::string& path) {
  if (!SettingsFile::Exists(path.c_str())) return false;
  SettingsFile file(path.c_str());
  ResetFlightModelGlobals();
  ResetFlightModelMotion();
  gThrottleFactor1 = gThrottleFactor2 = 0;
  gEngineThrust1 = gEngineThrust2 = 0;
  gEngine2Throttle = 0;
  // The motion reset keeps the crash limits, and a key missing from the file keeps its old value,
  // so without this line the limits of the previous flight would carry over.
  gCrashLimits = CrashLimits{};
  FlightModel::LoadCrashLimits(file);
  FlightModel::LoadAircraft(file.GetInt("Aircraft", "type", 5));
  Fm().Load(file);
  gWorld.SetCrashDetection(file.GetInt("Aircraft", "crashdetect", 1));
  svc::EngineSound().RestoreEngineSounds(Fm().FMEngines);
  FlightModel::Engines();
  ticks_ = 0;
  // Loading drops any schedule, so Schedule has to be called after Load.
  inputs_.clear();
  nextInput_ = 0;
  return true;
}

bool FlightSession::Apply(const std::string& control, int value) {
  FlightModelState& fm = Fm();
  // Held to the 16-bit range before the cast: 40000 becomes 32767, where a plain cast would wrap
  // to -25536.
  auto surface = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  if (control == "throttle") {
    FlightModel::ApplyThrottleLever(value);
  } else if (control == "elevator") {
    fm.FMElv = surface;
  } else if (control == "aileron") {
    fm.FMAil = surface;
  } else if (control == "rudder") {
    fm.FMRud = surface;
  } else if (control == "flaps") {
    // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when
    // its bounds are reversed.
    fm.FMFlaps = static_cast<int8_t>(std::clamp<int>(value, 0, std::max<int>(fm.FMFlpMax, 0)));
  } else if (control == "brakes") {
    fm.FMLBrake = fm.FMRBrake = static_cast<int8_t>(std::clamp(value, 0, 127));
  } else if (control == "parkbrake") {
    gParkingBrake = value != 0;
  } else if (control == "crashdetect") {
    gWorld.SetCrashDetection(value);
  } else {
    return false;
  }
  return true;
}

void FlightSession::Schedule(const std::vector<ScriptedInput>& inputs) {
  inputs_ = inputs;
  // Stable, so inputs with equal times keep their given order and the later one wins.
  std::stable_sort(
      inputs_.begin(), inputs_.end(),
      [](const ScriptedInput& a, const ScriptedInput& b) { return a.seconds < b.seconds; });
  nextInput_ = 0;
}

void FlightSession::ApplyDue() {
  while (nextInput_ < inputs_.size() && inputs_[nextInput_].seconds <= Seconds()) {
    Apply(inputs_[nextInput_].control, inputs_[nextInput_].value);
    ++nextInput_;
  }
}

void FlightSession::Tick() {
  ApplyDue();
  // Exponents 0 to 4 give 1 to 16 steps, yet the clock moves one tick either way.
  int steps = 1 << std::clamp(gWorld.GetSimRateExponent(), 0, 4);
  for (int i = 0; i < steps; ++i) FlightModel::Step();
  FlightModel::SoundTick();
  ++ticks_;
}

double FlightSession::AltitudeFeet() {
  // Positions hold 256 units to the metre: 25600 units are 100 metres, or 328.08 feet.
  return (static_cast<double>(Fm().FMPosY) + svc::Scenery().GetTerrainOffset()) / 256 *
         kFeetPerMetre;
}
double FlightSession::IndicatedKnots() { return Fm().FMIAS / kFixed; }
double FlightSession::TrueKnots() { return Fm().FMTAVel / kFixed; }
// The flight model's velocities are knots; a knot is 101.27 feet a minute.
double FlightSession::VerticalFeetPerMinute() { return Fm().FMVVel / kFixed * 101.27; }
double FlightSession::PitchUpDegrees() {
  // Nose up is negative in the record: 63716 reads as -1820 and comes out as +10 degrees.
  return -static_cast<int16_t>(Fm().FMPitch) / kDegreesPerAngle;
}
double FlightSession::GroundMetresX() { return Fm().FMPosX / 256.0; }
double FlightSession::GroundMetresZ() { return Fm().FMPosZ / 256.0; }

std::string FlightSession::StateLine() const {
  const FlightModelState& fm = Fm();
  return FormatString(
      "t=%.2f x=%.1f z=%.1f alt=%.1f ias=%.1f tas=%.1f vs=%.0f pitch=%.2f bank=%.2f head=%.2f "
      "rpm=%d thrust=%d otg=%d ogv=%d crashed=%d engines=%d fuel=%d stall=%d",
      Seconds(), GroundMetresX(), GroundMetresZ(), AltitudeFeet(), IndicatedKnots(), TrueKnots(),
      VerticalFeetPerMinute(), PitchUpDegrees(), static_cast<int16_t>(fm.FMBank) / kDegreesPerAngle,
      fm.FMHead / kDegreesPerAngle, fm.FMAdjTach, fm.FMAdjThrust, fm.FMOTG, fm.FMOGV,
      gAircraftCrashed, fm.FMEngines, fm.FMFuel1 + fm.FMFuel2, int{gStallWarning});
}
