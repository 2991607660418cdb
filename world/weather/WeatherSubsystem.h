// The weather and the sky as the shell reaches them: the weather service the flight model
// and air traffic control read, and the world's Weather and Sky members with their tick
// duties, their frame pass and the saved flight's [Weather] section.
#pragma once

#include <functional>

#include "app/services/WeatherServices.h"
#include "app/services/WorldMemberServices.h"

class Sky;
class Weather;

class WeatherServices : public svc::WeatherService {
 public:
  int16_t GetSurfaceTemperature() override;
  bool IsSurfaceWindGusty() override;
  int GetSurfaceWindSpeed() override;
  int GetSurfaceWindDirection() override;
  int GetSurfaceWindGust() override;
  int GetWindLayerBase(int layer) override;
  int GetWindLayerTurbulence(int layer) override;
  int GetWindLayerDuration(int layer) override;
  bool IsInstrumentConditions() override;
  double GetInstrumentVisibility() override;
  int GetCloudLayerBase(int layer) override;
  int GetCloudLayerCoverage(int layer) override;
  int GetPressure() override;
};

class WeatherMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  bool Create(svc::WorldMember member) override;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;
  double GetDaylight() override;
  void MoveSkyObserver() override;
  bool LoadSection(svc::FlightSection section, const SettingsFile& file) override;
  bool SaveSection(svc::FlightSection section, const SettingsFile& file) override;
};

// The world's weather and sky; null outside World::Init and World::Shutdown.
Weather* GetWeather();
Sky* GetSky();

// The cloud set takes the weather's layers and hands the horizon its cloud state.
void UpdateCloudsAndSky();
// The frame's clouds with the ground drawn (by terrain) at its place among them.
void RenderCloudsAndTerrain(const std::function<void()>& terrain);

// Installs the weather service and the weather and sky members (before the world starts).
void InstallWeatherSubsystem();
