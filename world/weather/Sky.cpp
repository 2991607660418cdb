/*
 * Carries the clock and the observer's place into the celestial objects, decides when stars exist,
 * and draws the backdrop with those objects between its two passes. MoveObserver supplies the
 * place that new stars and the horizon are drawn around, so it belongs before Draw, which runs
 * Update itself. Settings and clouds come through two replaceable file-level pointers, each with a
 * fallback when null.
 */
#include "world/weather/Sky.h"

#include <algorithm>

#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/NavigationServices.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/CelestialObject.h"
#include "world/weather/HorizonBox.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {
Sky::SettingSource gSettingSource = nullptr;
SkyClouds* gClouds = nullptr;
}  // namespace

void Sky::SetClouds(SkyClouds* clouds) { gClouds = clouds; }

// The shared clear set stands in for a null pointer, so callers can use the reference without a
// test.
SkyClouds& Sky::GetClouds() {
  static SkyClouds clear;
  return gClouds ? *gClouds : clear;
}

void Sky::SetSettingSource(SettingSource source) { gSettingSource = source; }

int Sky::Setting(int id) {
  return gSettingSource ? gSettingSource(id) : gWorld.GetSceneryGraphicsSetting(id);
}

Sky::Sky() {
  sun = std::make_unique<Sun>();
  moon = std::make_unique<Moon>();
  horizonBox = std::make_unique<HorizonBox>();
  SetTimeAndPlace();
}

// The stars go first because FreeStars still needs the sun and moon to hold them.
Sky::~Sky() {
  FreeStars();
  sun.reset();
  moon.reset();
  horizonBox.reset();
}

void Sky::SetTimeAndPlace() {
  double north = 0, west = 0;
  svc::FlightModelService& fm = svc::FlightModel();
  svc::Navigation().WorldToLatLong(&north, &west, fm.GetPositionX(), fm.GetPositionZ());
  // The conversion gives longitude positive to the west, and the rest of the sky counts east: 87.5
  // west is passed on as -87.5.
  SetTimeAndPlace(north, -west, gWorld.GetClock().GetUtcInstant());
}

void Sky::SetTimeAndPlace(double lat, double longitudeEast, double utcSeconds) {
  latitude = lat;
  longitude = longitudeEast;
  CelestialObject::SetTimeAndPlace(lat, longitudeEast, utcSeconds);
  elapsed = 0;
  timeChanged = 1;
}

void Sky::MoveObserver(const Point3F& eye) {
  SetTimeAndPlace();
  CelestialObject::UpdateAll(elapsed, false, eye, timeChanged != 0);
  elapsed = 0;
  observer = eye;
  timeChanged = 0;
}

void Sky::Update() {
  sunBrightness = sun->GetBrightness();
  // This reads the star state left by the previous update, since the stars are made or freed only
  // below.
  moon->SetNight(starsPresent != 0);
  const bool starsWanted = sun->IsWellBelowHorizon() && Setting(kEnableStars) != 0;
  if (starsWanted)
    CreateStars();
  else
    FreeStars();
  sunLight = sun->GetLightDirection();
}

float Sky::GetDaylight() const {
  // Moonlight adds at most a fifth of its brightness and 0.05 is a constant base: sun 0.5 and moon
  // 0.5 give 0.5 + 0.1 + 0.05 = 0.65.
  return std::min(1.0f, sun->GetBrightness() + 0.2f * moon->GetBrightness() + 0.05f);
}

void Sky::CreateStars() {
  if (starsPresent) return;
  for (int i = 0; i < kStarCount; ++i) {
    // Each star registers itself in the celestial list, which owns it from here on.
    CelestialObject* star = new CelestialObject();
    // The horizontal vector must be computed before it is read to place the star around the
    // observer.
    star->ComputeHorizontal();
    const Point3F& h = star->GetHorizontalVector();
    *star->GetPosition() =
        Point3F(observer.x + h.x * 8, observer.y + h.y * 8, observer.z + h.z * 8);
  }
  starsPresent = 1;
}

void Sky::FreeStars() {
  if (!starsPresent) return;
  // RemoveUnheld sweeps the whole list, so the sun and moon, which this class owns, are held
  // across it.
  sun->Hold();
  moon->Hold();
  CelestialObject::RemoveUnheld();
  sun->Release();
  moon->Release();
  starsPresent = 0;
}

void Sky::ApplySettings() {
  // The setting alone decides here; the next Update also asks for the sun to be well below the
  // horizon.
  if (Setting(kEnableStars))
    CreateStars();
  else
    FreeStars();
  if (Setting(kEnableSun))
    sun->Show();
  else
    sun->Hide();
  if (Setting(kEnableMoon))
    moon->Show();
  else
    moon->Hide();
}

void Sky::SetHorizonCloudState(int state) { horizonBox->SetCloudState(state); }

namespace {
int PaletteHaze(int fallback) {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  GFXPalette* palette = surface ? surface->GetPaletteObject() : nullptr;
  // Without a surface or palette the caller's last haze colour stays in force.
  return palette ? static_cast<int>(palette->GetHazeColor()) : fallback;
}
}  // namespace

void Sky::Draw(bool clear, float heading) {
  Update();
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  FXSurface* glide =
      surface && surface->GetKind() == GFXSurface::KindGlide ? FXSurface::From(surface) : nullptr;
  if (glide) glide->OverrideDepthFunction();
  int colour = clear ? clearColour : cloudyColour;
  // The haze must be fresh before the test below, which uses it for the whole sky in instrument
  // conditions.
  hazeColour = PaletteHaze(hazeColour);
  const Weather* weather = GetWeather();
  if (weather && weather->IsImc()) colour = hazeColour;
  horizonBox->Draw(observer, heading, 1, colour);
  CelestialObject::DrawAll();
  hazeColour = PaletteHaze(hazeColour);
  horizonBox->Draw(observer, heading, 0, hazeColour);
  if (glide) glide->RestoreDepthFunction();
}

void Sky::DrawHardware(const Point3F& eye) {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  if (!surface || surface->GetKind() != GFXSurface::KindGlide) return;
  GetClouds().DrawHardware(eye);
  // The glare follows the clouds' pass so that it is drawn over them.
  if (sun->IsVisible()) sun->DrawGlare(FXSurface::From(surface));
}
