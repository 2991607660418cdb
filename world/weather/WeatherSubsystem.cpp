#include "world/weather/WeatherSubsystem.h"

#include <cmath>
#include <memory>

#include "aircraft/flightmodel/FlightModelState.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/PolygonTarget.h"
#include "world/terrain/Terrain.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"

namespace {
std::unique_ptr<Weather> gWeather;
std::unique_ptr<Sky> gSky;

// The eye and the view's forward angle of the camera that draws this frame.
bool CameraPlace(Point3F* eye, float* heading) {
  RKCamera* camera = GetCurrentCamera();
  if (!camera || !GetPolygonTarget()) return false;
  Matrix3F identity;
  identity.Identity();
  camera->SetObjectTransform(identity);
  *eye = camera->GetEyeInObject();
  // The camera's depth axis in world coordinates: each world axis's share of the depth.
  Point3F x, y;
  camera->TransformDirectionToCamera(Point3F(1, 0, 0), x);
  camera->TransformDirectionToCamera(Point3F(0, 1, 0), y);
  *heading = std::atan2(y.y, x.y);
  return true;
}

void DrawSky() {
  Point3F eye;
  float heading = 0;
  if (!gSky || !CameraPlace(&eye, &heading)) return;
  gSky->MoveObserver(eye);
  // Until clouds exist every sky is clear.
  gSky->Draw(true, heading);
}
}  // namespace

Weather* GetWeather() { return gWeather.get(); }
Sky* GetSky() { return gSky.get(); }

// ---- The weather service ----

int16_t WeatherServices::GetSurfaceTemperature() { return gSurfaceTemperature; }
bool WeatherServices::IsSurfaceWindGusty() {
  return gWeather && gWeather->GetSurfaceWindCharacter() == 1;
}
int WeatherServices::GetSurfaceWindSpeed() {
  return gWeather ? gWeather->GetSurfaceWindSpeed() : 0;
}
int WeatherServices::GetWindLayerBase(int layer) {
  return gWeather && layer >= 0 && layer < Weather::kWindLayers
             ? gWeather->GetWindLayer(layer).GetBase()
             : 0;
}
int WeatherServices::GetWindLayerTurbulence(int layer) {
  return gWeather && layer >= 0 && layer < Weather::kWindLayers
             ? gWeather->GetWindLayer(layer).GetTurbulence()
             : 0;
}
int WeatherServices::GetWindLayerDuration(int layer) {
  return gWeather && layer >= 0 && layer < Weather::kWindLayers
             ? gWeather->GetWindLayer(layer).GetDuration()
             : 0;
}

// ---- The members ----

bool WeatherMembers::Create(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Weather:
      gWeather = std::make_unique<Weather>();
      return true;
    case svc::WorldMember::Sky:
      gSky = std::make_unique<Sky>();
      gSky->ApplySettings();
      return true;
    default:
      return ChainedWorldMembers::Create(member);
  }
}

void WeatherMembers::Destroy(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Weather:
      gWeather.reset();
      break;
    case svc::WorldMember::Sky:
      gSky.reset();
      break;
    default:
      ChainedWorldMembers::Destroy(member);
      break;
  }
}

void WeatherMembers::Run(svc::WorldDuty duty) {
  switch (duty) {
    case svc::WorldDuty::PrepareScene:
      DrawSky();
      break;
    case svc::WorldDuty::WeatherEvaluate:
      if (gWeather) gWeather->Evaluate();
      break;
    case svc::WorldDuty::WeatherUpdate:
      if (gWeather) gWeather->Update();
      break;
    case svc::WorldDuty::SkyAddElapsedTime:
      if (gSky) gSky->AddElapsedTime(1.0f);
      break;
    case svc::WorldDuty::AircraftSettle:
      // After a restart the aircraft stands on its ground: no cloud below it stays.
      if (gWeather) gWeather->RemoveCloudsBelowGround(gTerrainOffset);
      break;
    default:
      break;
  }
  ChainedWorldMembers::Run(duty);
}

double WeatherMembers::GetDaylight() {
  return gSky ? gSky->GetDaylight() : ChainedWorldMembers::GetDaylight();
}

void WeatherMembers::MoveSkyObserver() {
  if (gSky)
    gSky->MoveObserver(Point3F(0, 0, 0));
  else
    ChainedWorldMembers::MoveSkyObserver();
}

bool WeatherMembers::LoadSection(svc::FlightSection section, const SettingsFile& file) {
  if (section != svc::FlightSection::Weather || !gWeather)
    return ChainedWorldMembers::LoadSection(section, file);
  gWeather->Load(file);
  return true;
}

bool WeatherMembers::SaveSection(svc::FlightSection section, const SettingsFile& file) {
  if (section != svc::FlightSection::Weather || !gWeather)
    return ChainedWorldMembers::SaveSection(section, file);
  return gWeather->Save(file);
}

void InstallWeatherSubsystem() {
  static WeatherServices weather;
  svc::ServiceSlot<svc::WeatherService>::Set(&weather);
  static WeatherMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
}
