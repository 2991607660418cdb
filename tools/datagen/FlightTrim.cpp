/*
 * Finds a level trim by flying the simulation rather than by calculation. The current global
 * flight-model state goes through a scratch flight file into a session, a controller works the
 * elevator until the speeds settle, and the result is recorded and then tested with the elevator
 * frozen. The global state is left as the flight ended, so a caller must place the aircraft again
 * before applying the trim.
 */
#include "tools/datagen/FlightTrim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightSession.h"
#include "app/SettingsFile.h"

namespace datagen {

namespace {

constexpr double kHoldSeconds = 900;   // the speeds of the 172R settle within ten minutes
constexpr double kCheckSeconds = 180;  // then flown hands off
constexpr double kMostDriftFeet = 60;  // over the check
// Lever 110 gives 28381 after truncation, and the top lever 127 gives 32767, which still fits the
// 16-bit throttle.
constexpr double kLeverToThrottle = 258.015748;

// Elevator for the height: a proportional term on the height error, damping on the
// vertical speed and an integral that finds the trim itself.
struct HeightHold {
  double target = 0, integral = 0;
  // Must be called once per tick, since each call adds one tick's share of the error to the
  // integral, which is therefore in foot-seconds.
  int16_t Elevator(double heightFeet, double feetPerMinute) {
    const double error = target - heightFeet;
    integral += error / FlightSession::kTicksPerSecond;
    // Ten feet low, climbing at 100 feet per minute with an integral of 500, this is 200 + 10 - 30
    // + 10 = 190. The clamp also keeps the cast within 16 bits.
    const double elevator = 200 + error - 0.3 * feetPerMinute + 0.02 * integral;
    return static_cast<int16_t>(std::clamp(elevator, -3000.0, 3000.0));
  }
};

}  // namespace

bool TrimLevelFlight(const std::string& scratchPath, int throttleLever, LevelTrim* out) {
  FlightModelState& fm = gFlightModelState;
  std::string hostPath = scratchPath;
  std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
  fm.FMThrot = static_cast<int16_t>(throttleLever * kLeverToThrottle);
  // An old scratch file goes first, so none of its keys mix with the state saved here.
  std::remove(hostPath.c_str());
  {
    const SettingsFile file(scratchPath.c_str());
    if (!file.PutInt("Aircraft", "type", 5) || !fm.Save(file)) {
      std::fprintf(stderr, "flights: %s cannot be written\n", scratchPath.c_str());
      return false;
    }
  }
  FlightSession session;
  const bool loaded = session.Load(scratchPath);
  std::remove(hostPath.c_str());
  if (!loaded) return false;
  HeightHold hold;
  hold.target = FlightSession::AltitudeFeet();
  int16_t elevator = 0;
  session.RunUntil(kHoldSeconds, [&](const FlightSession&) {
    elevator = hold.Elevator(FlightSession::AltitudeFeet(), FlightSession::VerticalFeetPerMinute());
    fm.FMElv = elevator;
  });
  // Recorded before the check, whose own drift would otherwise end up in the trim.
  LevelTrim trim;
  trim.throttleLever = throttleLever;
  trim.elevator = elevator;
  trim.pitch = fm.FMPitch;
  trim.horizontalSpeed = fm.FMHVel;
  trim.verticalSpeed = fm.FMVVel;
  trim.trueSpeed = fm.FMTAVel;
  trim.sideSpeed = fm.FMSVel;
  trim.worldClimb = fm.FMDeltaY;
  trim.elevatorNow = fm.FMElvCur;
  trim.throttle = fm.FMThrot;
  trim.tach = fm.FMAdjTach;
  // Hands off from here: the trim must hold the height on its own.
  const double start = FlightSession::AltitudeFeet();
  // The end time counts from the session's start, so this runs from 900 to 1080 seconds.
  session.RunUntil(kHoldSeconds + kCheckSeconds,
                   [&](const FlightSession&) { fm.FMElv = elevator; });
  const double drift = FlightSession::AltitudeFeet() - start;
  // Only the end height counts: finishing 50 feet off passes and 61 fails, while a crash fails at
  // any drift.
  if (gAircraftCrashed || std::abs(drift) > kMostDriftFeet) {
    std::fprintf(stderr, "flights: no level trim at lever %d (%.0f feet in %.0f s)\n",
                 throttleLever, drift, kCheckSeconds);
    return false;
  }
  *out = trim;
  return true;
}

// Position, heading, fuel and flaps stay as they are, so this comes after the aircraft is placed
// and replaces the speeds and throttle set there.
void ApplyLevelTrim(const LevelTrim& trim) {
  FlightModelState& fm = gFlightModelState;
  fm.FMPitch = static_cast<uint16_t>(trim.pitch);
  fm.FMHVel = trim.horizontalSpeed;
  fm.FMVVel = trim.verticalSpeed;
  fm.FMTAVel = trim.trueSpeed;
  fm.FMSVel = trim.sideSpeed;
  fm.FMDeltaY = trim.worldClimb;
  fm.FMElv = trim.elevator;
  fm.FMElvCur = static_cast<int16_t>(trim.elevatorNow);
  fm.FMThrot = static_cast<int16_t>(trim.throttle);
  fm.FMAdjTach = static_cast<int16_t>(trim.tach);
}

}  // namespace datagen
