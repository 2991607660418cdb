/*
 * Owns the world's Weather and Sky, answers weather queries from them, and hooks both into the
 * world's chain of member services. Requests arrive through WeatherMembers, which handles those
 * for the weather, sky and cloud set and leaves other members and sections to the next service in
 * the chain. The sky is drawn in the PrepareScene duty from the current camera, while clouds and
 * ground are drawn by a separate call that takes the terrain drawing as a callback. Either object
 * may be absent, so readers fall back to zero, false or the chained service.
 */
#include "world/weather/WeatherSubsystem.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "aircraft/flightmodel/FlightModelState.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"
#include "graphics/GFXSurface.h"
#include "world/weather/CelestialObject.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/CloudSet.h"
#include "world/terrain/Terrain.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"

namespace {
std::unique_ptr<Weather> gWeather;
std::unique_ptr<Sky> gSky;

// The eye and the view's forward angle of the camera that draws this frame.
bool CameraPlace(Point3F* eye, float* heading) {
  RKCamera* camera = GetCurrentCamera();
  // On failure eye and heading stay unwritten, so callers must not use them.
  if (!camera || !GetPolygonTarget()) return false;
  Matrix3F identity;
  identity.Identity();
  // With an identity object transform, object space is world space, so the eye and the axes below
  // come out in world terms.
  camera->SetObjectTransform(identity);
  *eye = camera->GetEyeInObject();
  // The camera's depth axis in world coordinates: each world axis's share of the depth.
  Point3F x, y;
  // The y component of a transformed axis is its depth. Looking along world +X gives x.y = 1 and
  // y.y = 0, so heading 0; looking along +Y gives atan2(1, 0), about 1.571 radians.
  camera->TransformDirectionToCamera(Point3F(1, 0, 0), x);
  camera->TransformDirectionToCamera(Point3F(0, 1, 0), y);
  *heading = std::atan2(y.y, x.y);
  return true;
}

// Once a simulated second, the debug log gets the view and where the bodies and the stars
// were drawn: what a developer checks the sky against (and the end-to-end runs do).
void LogSky() {
  static long lastSecond = -1;
  const long second = static_cast<long>(std::floor(CelestialObject::GetInstant()));
  if (second == lastSecond) return;
  lastSecond = second;
  RKCamera* camera = GetCurrentCamera();
  Point3F axes[3];
  camera->TransformDirectionToCamera(Point3F(1, 0, 0), axes[0]);
  camera->TransformDirectionToCamera(Point3F(0, 1, 0), axes[1]);
  camera->TransformDirectionToCamera(Point3F(0, 0, 1), axes[2]);
  RKProjectedPoint centre, corner;
  camera->ProjectPoint(Point3F(0, 1, 0), &centre);
  camera->ProjectPoint(Point3F(1, 1, 1), &corner);
  // Projected coordinates carry fractional bits. With 3 of them unit is 8, so a raw 2560 is logged
  // as pixel 320.
  const float unit = static_cast<float>(1 << PolygonTarget::GetSubpixelBits(GetPolygonTarget()));
  plat::DebugPrintf(
      "Sky view: x %.6f %.6f %.6f y %.6f %.6f %.6f z %.6f %.6f %.6f centre %.3f %.3f scale %.3f "
      "%.3f place %.4f %.4f at %.0f\n",
      axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y, axes[1].z, axes[2].x, axes[2].y,
      axes[2].z, centre.x / unit, centre.y / unit, (corner.x - centre.x) / unit,
      (centre.y - corner.y) / unit, CelestialObject::GetLatitude(), CelestialObject::GetLongitude(),
      CelestialObject::GetInstant());
  // Start values off the screen, so a body whose GetScreenPoint leaves them alone shows as -1000.
  int x = -1000, y = -1000, mx = -1000, my = -1000;
  gSky->GetSun()->GetScreenPoint(&x, &y);
  gSky->GetMoon()->GetScreenPoint(&mx, &my);
  plat::DebugPrintf("Sky bodies: sun %.4f %.4f at %d %d moon %.4f %.4f phase %d at %d %d\n",
                    gSky->GetSun()->GetAzimuth(), gSky->GetSun()->GetElevation(), x, y,
                    gSky->GetMoon()->GetAzimuth(), gSky->GetMoon()->GetElevation(),
                    gSky->GetMoon()->GetPhase(), mx, my);
  if (!gSky->HasStars()) return;
  std::string stars;
  for (CelestialObject* object : CelestialObject::GetList()) {
    // x and y are reused from the sun; they are read only after GetScreenPoint has succeeded for
    // this object.
    if (object->GetBitmap() || !object->GetScreenPoint(&x, &y)) continue;
    // The longest entry is a space, three 11-character ints, two commas and the terminator: 37
    // bytes.
    char one[40];
    std::snprintf(one, sizeof one, " %d,%d,%d", x, y, object->GetSizeClass());
    stars.append(one);
  }
  plat::DebugPrintf("Sky stars:%s\n", stars.c_str());
}

void DrawSky() {
  Point3F eye;
  float heading = 0;
  if (!gSky || !CameraPlace(&eye, &heading)) return;
  // The observer moves before the draw, and the log comes last because it reports the screen
  // points the draw produced.
  gSky->MoveObserver(eye);
  gSky->Draw(Sky::GetClouds().IsClear(), heading);
  LogSky();
}
}  // namespace

Weather* GetWeather() { return gWeather.get(); }
Sky* GetSky() { return gSky.get(); }

void UpdateCloudsAndSky() {
  CloudSet* clouds = GetCloudSet();
  if (!clouds || !gWeather) return;
  // The state is read after this rebuild, so the horizon gets the one that matches the new layers.
  clouds->ConfigureFromWeather(*gWeather);
  if (gSky) gSky->SetHorizonCloudState(clouds->GetState());
  plat::DebugPrintf("Clouds: rebuilt from the weather, state %d\n", clouds->GetState());
}

void RenderCloudsAndTerrain(const std::function<void()>& terrain) {
  CloudSet* clouds = GetCloudSet();
  Point3F eye;
  float heading = 0;
  if (!clouds || !gWeather || !CameraPlace(&eye, &heading)) {
    // The ground must still be drawn when the clouds cannot be, so the callback runs here
    // directly.
    terrain();
    return;
  }
  clouds->Render(eye, heading, GetDisplaySurface(0), *gWeather, gTerrainOffset, terrain);
}

// ---- The weather service ----

int16_t WeatherServices::GetSurfaceTemperature() { return gSurfaceTemperature; }
bool WeatherServices::IsSurfaceWindGusty() {
  return gWeather && gWeather->GetSurfaceWindCharacter() == 1;
}
int WeatherServices::GetSurfaceWindSpeed() {
  return gWeather ? gWeather->GetSurfaceWindSpeed() : 0;
}
int WeatherServices::GetSurfaceWindDirection() {
  return gWeather ? gWeather->GetSurfaceWindDirection() : 0;
}
int WeatherServices::GetSurfaceWindGust() { return gWeather ? gWeather->GetSurfaceWindGust() : 0; }
int WeatherServices::GetWindLayerBase(int layer) {
  // Layers run from 0 to kWindLayers - 1. Any other index, or no weather, gives 0, which a caller
  // cannot tell from a real base of 0.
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
bool WeatherServices::IsInstrumentConditions() { return gWeather && gWeather->IsImc(); }
double WeatherServices::GetInstrumentVisibility() {
  return gWeather ? gWeather->GetImcVisibility() : 0.0;
}
int WeatherServices::GetCloudLayerBase(int layer) {
  return gWeather && layer >= 0 && layer < Weather::kCloudLayers
             ? gWeather->GetCloudLayer(layer).GetBase()
             : 0;
}
int WeatherServices::GetCloudLayerCoverage(int layer) {
  return gWeather && layer >= 0 && layer < Weather::kCloudLayers
             ? gWeather->GetCloudLayer(layer).GetCoverage()
             : 0;
}
// Static in Weather, so it answers even while no Weather object exists.
int WeatherServices::GetPressure() { return Weather::GetPressure(); }

// ---- The members ----

bool WeatherMembers::Create(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Weather:
      gWeather = std::make_unique<Weather>();
      return true;
    case svc::WorldMember::Sky:
      gSky = std::make_unique<Sky>();
      // A new sky takes the current settings at once instead of waiting for the next
      // SceneryGraphicsApply duty.
      gSky->ApplySettings();
      return true;
    case svc::WorldMember::CloudSet:
      // Ownership passes to the cloud set's own holder; Destroy gives it up by setting null.
      SetCloudSet(std::make_unique<CloudSet>());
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
    case svc::WorldMember::CloudSet:
      SetCloudSet(nullptr);
      break;
    default:
      ChainedWorldMembers::Destroy(member);
      break;
  }
}

// Handled duties also go on down the chain, unlike Create and Destroy, which stop at the member
// they recognise.
void WeatherMembers::Run(svc::WorldDuty duty) {
  switch (duty) {
    case svc::WorldDuty::PrepareScene:
      ResetCloudLights();
      DrawSky();
      break;
    case svc::WorldDuty::CloudsAndTerrain: {
      Point3F eye;
      float heading = 0;
      // Only the sky's hardware pass belongs to this duty; heading is fetched because CameraPlace
      // writes both results.
      if (gSky && CameraPlace(&eye, &heading)) gSky->DrawHardware(eye);
      break;
    }
    case svc::WorldDuty::WeatherEvaluate:
      if (gWeather) gWeather->Evaluate();
      break;
    case svc::WorldDuty::WeatherUpdate:
      if (gWeather) gWeather->Update();
      break;
    case svc::WorldDuty::SceneryGraphicsApply:
      if (gSky) gSky->ApplySettings();
      break;
    case svc::WorldDuty::SkyAddElapsedTime:
      // The duty carries no duration, so each run counts as a fixed step of 1.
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
  // Without a Weather object even the weather section goes to the next service.
  if (section != svc::FlightSection::Weather || !gWeather)
    return ChainedWorldMembers::LoadSection(section, file);
  gWeather->Load(file);
  return true;
}

bool WeatherMembers::SaveSection(svc::FlightSection section, const SettingsFile& file) {
  if (section != svc::FlightSection::Weather || !gWeather)
    return ChainedWorldMembers::SaveSection(section, file);
  // Passes on the result of the save, whereas LoadSection reports true once Load has returned.
  return gWeather->Save(file);
}

void InstallWeatherSubsystem() {
  static WeatherServices weather;
  svc::ServiceSlot<svc::WeatherService>::Set(&weather);
  // The constructor takes the service installed so far as the next link, so this must precede the
  // Set below; otherwise the chain would lead back to itself. Both objects are static because the
  // slots keep their addresses after this function returns.
  static WeatherMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
}
