// What the controller's working tools read of the world around them: the clock, the
// aircraft, the terrain under a point, the weather at the field and the random generator.
// The defaults reach the shell's services; tests script all of it by installing their own.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

namespace atc {

// Positions of 1/256 metre over these give the world's grid units, in which ATC measures.
constexpr double kGridUnit = 100.584;
constexpr double kWorldOffsetX = 9437184.0;
constexpr double kWorldOffsetZ = 5242880.0;

// A flight plan is active and has nodes.
bool IsPlanActive();

struct AtcAircraft {
  int32_t x = 0, y = 0, z = 0;  // fmPosX, fmPosY, fmPosZ in 1/256 metre
  uint16_t heading = 0;         // fmHead
  uint16_t bank = 0;            // fmBank
  int32_t altitudeFeet = 0;
  int32_t airspeed = 0;        // knots
  int32_t aboveGround = 0;     // height over the field in flight-model altitude units
  int32_t verticalSpeed = 0;   // feet per minute
  int32_t throttle = 32767;    // fmThrot
  int32_t flaps = 0;           // fmFlaps
  int32_t tach = 0;            // fmAdjustedTach
  int32_t carbHeat = 0;        // the carburettor-heat control
  bool engineRunning = false;  // fmEngines bit 0
  bool brakeSet = false;       // the left or right wheel brake
  bool onGround = true;
};

struct AtcCloudLayer {
  int32_t baseFeet = 0;
  int32_t eighths = 0;  // coverage 0 to 8
};

struct AtcWeather {
  int32_t windDirection = 0;  // degrees, surface
  int32_t windSpeed = 0;      // knots
  int32_t gustSpeed = 0;
  bool gusty = false;
  bool instrument = false;   // instrument conditions
  double visibility = 10.0;  // statute miles in instrument conditions
  AtcCloudLayer layers[3];
  int32_t temperature = 15;  // whole degrees Celsius
  int32_t altimeter = 2992;  // hundredths of inHg
};

struct AtcClock {
  int hour = 12, minute = 0;
};

class AtcContext {
 public:
  virtual ~AtcContext() = default;
  virtual uint32_t NowMs();
  virtual AtcAircraft GetAircraft();
  virtual int GetAircraftType();
  // The 16-bit angle from magnetic north to the world grid's north at the aircraft: the
  // local variation and the grid convergence together. A grid direction (a heading, a
  // runway of the facility directory) less it is magnetic; a magnetic one (the surface wind)
  // plus it is a grid direction.
  virtual int16_t GetMagneticVariation();
  // The terrain height in feet at a grid point; false where no terrain area is loaded.
  virtual bool TerrainHeightFeet(double x, double z, int32_t* feet);
  virtual AtcWeather GetWeather();
  virtual AtcClock GetZuluTime();
  virtual int Random();
  // Puts the aircraft at a flight-model position, altitude and heading.
  virtual void PlaceAircraft(int32_t x, int32_t z, int32_t altitude, uint16_t heading,
                             bool clearTerrainOffset);
  // The pattern traffic drawn in the scenery: a handle (-1 when it cannot be drawn), its
  // place in grid units and height, its attitude in radians, and its removal.
  virtual int AddTrafficAircraft(const char* shape);
  virtual void MoveTrafficAircraft(int handle, double x, double z, double height, double pitch,
                                   double bank, double heading);
  virtual void RemoveTrafficAircraft(int handle);
};

inline AtcContext& Context() { return svc::ServiceSlot<AtcContext>::Get(); }

}  // namespace atc
