// What the flight model uses of the weather: the surface temperature, the surface wind's
// character and the wind layers' turbulence. The weather subsystem derives from
// WeatherService and installs it; without it the air is still and at standard temperature.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

namespace svc {

constexpr int kWindLayerCount = 10;

class WeatherService {
 public:
  virtual ~WeatherService() = default;
  // gSurfaceTemperature in 1/256 degree; 3840 (15 degrees) when the weather set none.
  virtual int16_t GetSurfaceTemperature() { return 3840; }
  virtual bool IsSurfaceWindGusty() { return false; }
  virtual int GetSurfaceWindSpeed() { return 0; }
  // The surface wind's direction in degrees (360 for north) and its gust speed in knots.
  virtual int GetSurfaceWindDirection() { return 0; }
  virtual int GetSurfaceWindGust() { return 0; }
  // Layer 0 to 9: base in feet, turbulence level 0 to 4 and duration 0 to 3.
  virtual int GetWindLayerBase(int) { return 0; }
  virtual int GetWindLayerTurbulence(int) { return 0; }
  virtual int GetWindLayerDuration(int) { return 0; }
  // Instrument conditions (Weather::IsImc): runway lights then burn by day too.
  virtual bool IsImc() { return false; }
};

inline WeatherService& Weather() { return ServiceSlot<WeatherService>::Get(); }

}  // namespace svc
