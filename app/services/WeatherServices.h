// What the flight model and air traffic control use of the weather: the surface temperature,
// the surface wind's character, the wind layers' turbulence, and what an ATIS reports (the
// instrument conditions, the cloud layers and the pressure). The weather subsystem derives from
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
  // Instrument conditions and their visibility in statute miles.
  virtual bool IsInstrumentConditions() { return false; }
  virtual double GetInstrumentVisibility() { return 0.0; }
  // Cloud layer 0 to 2: base in feet and coverage in eighths (0 for no cloud).
  virtual int GetCloudLayerBase(int) { return 0; }
  virtual int GetCloudLayerCoverage(int) { return 0; }
  // The sea-level pressure in hundredths of inHg.
  virtual int GetPressure() { return 2992; }
};

inline WeatherService& Weather() { return ServiceSlot<WeatherService>::Get(); }

}  // namespace svc
