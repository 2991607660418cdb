#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/SimClock.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/kernel/System.h"
#include "world/weather/CelestialObject.h"
#include "world/weather/Ephemeris.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

double Utc(int year, int month, int day, int hour, int minute, double second = 0) {
  CalendarTime t;
  t.year = year - 1900;
  t.mon = month - 1;
  t.mday = day;
  t.hour = hour;
  t.min = minute;
  return static_cast<double>(CalendarToUtcSeconds(t)) + second;
}

// A dynamical-time instant of a worked example as the UTC instant it stands for.
double FromDynamical(double tdSeconds) { return tdSeconds - ephemeris::DeltaT(tdSeconds); }

double AngleBetween(double ra1, double dec1, double ra2, double dec2) {
  const double c = std::sin(dec1 * kRad) * std::sin(dec2 * kRad) +
                   std::cos(dec1 * kRad) * std::cos(dec2 * kRad) * std::cos((ra1 - ra2) * kRad);
  return std::acos(std::fmin(1.0, c)) / kRad;
}

double Wrap180(double a) { return std::remainder(a, 360.0); }

// ---- Published worked examples (Meeus, Astronomical Algorithms, 2nd ed.) ----

TEST(EphemerisTest, SiderealTimeOfThePublishedExamples) {
  // Example 12.a: 1987 April 10, 0h UT, apparent 13h10m46.1351s.
  EXPECT_NEAR(ephemeris::SiderealTime(Utc(1987, 4, 10, 0, 0)),
              (13 + 10 / 60.0 + 46.1351 / 3600.0) * 15, 0.0005);
  // Example 12.b: 19h21m00s UT the same day, mean 8h34m57.0896s (apparent within 0.3 s).
  EXPECT_NEAR(ephemeris::SiderealTime(Utc(1987, 4, 10, 19, 21)),
              (8 + 34 / 60.0 + 57.0896 / 3600.0) * 15, 0.002);
}

TEST(EphemerisTest, SunAndMoonOfThePublishedExamples) {
  // Example 25.a: 1992 October 13.0 TD, alpha 13h13m31.4s, delta -7 47' 06".
  const ephemeris::Equatorial sun = ephemeris::Sun(FromDynamical(Utc(1992, 10, 13, 0, 0)));
  EXPECT_LT(AngleBetween(sun.rightAscension, sun.declination, (13 + 13 / 60.0 + 31.4 / 3600.0) * 15,
                         -(7 + 47 / 60.0 + 6 / 3600.0)),
            0.003);
  // Example 47.a: 1992 April 12, 0h TD.
  const double t = FromDynamical(Utc(1992, 4, 12, 0, 0));
  double longitude = 0, latitude = 0, distance = 0;
  ephemeris::MoonEcliptic(t, &longitude, &latitude, &distance);
  EXPECT_NEAR(longitude, 133.162655, 0.0001);
  EXPECT_NEAR(latitude, -3.229126, 0.0001);
  EXPECT_NEAR(distance, 368409.7, 0.5);
  const ephemeris::Equatorial moon = ephemeris::Moon(t);
  EXPECT_LT(AngleBetween(moon.rightAscension, moon.declination, 134.688470, 13.768368), 0.002);
}

TEST(EphemerisTest, HorizontalPlaceOfThePublishedExample) {
  // Example 13.b: Venus at the US Naval Observatory, 1987 April 10, 19h21m00s UT.
  const ephemeris::Equatorial venus{347.3193375, -6.719891667, 0};
  const double latitude = 38 + 55 / 60.0 + 17 / 3600.0;
  const double longitudeEast = -(77 + 3 / 60.0 + 56 / 3600.0);
  const double lst = ephemeris::SiderealTime(Utc(1987, 4, 10, 19, 21)) + longitudeEast;
  const ephemeris::Horizontal h = ephemeris::ToHorizontal(venus, lst, latitude);
  EXPECT_NEAR(h.azimuth, 68.0337 + 180.0, 0.002);  // the example counts from the south
  EXPECT_NEAR(h.elevation, 15.1249, 0.002);
}

// ---- Published instants of the seasons and the moon's phases ----

TEST(EphemerisTest, TheSunAtTheSeasonsOf2024) {
  struct Case {
    double at, rightAscension, declination;
  };
  const double obliquity = 23.4392;
  const Case cases[] = {
      {Utc(2024, 3, 20, 3, 6), 0, 0},
      {Utc(2024, 6, 20, 20, 51), 90, obliquity},
      {Utc(2024, 9, 22, 12, 44), 180, 0},
      {Utc(2024, 12, 21, 9, 21), 270, -obliquity},
  };
  for (const Case& c : cases) {
    const ephemeris::Equatorial sun = ephemeris::Sun(c.at);
    EXPECT_LT(AngleBetween(sun.rightAscension, sun.declination, c.rightAscension, c.declination),
              0.02)
        << c.rightAscension;
  }
}

TEST(EphemerisTest, ThePhasesOfApril2024AndTheEclipseFullMoon) {
  struct Case {
    double at, elongation;
    int phase;
  };
  // The phase image counts the sun's longitude less the moon's in eighths.
  const Case cases[] = {
      {Utc(2024, 4, 8, 18, 21), 0, 0},    // new moon of the total eclipse
      {Utc(2024, 4, 15, 19, 13), 90, 6},  // first quarter
      {Utc(2024, 9, 18, 2, 34), 180, 4},  // full moon of the partial eclipse
      {Utc(2024, 4, 2, 3, 15), 270, 2},   // last quarter
  };
  for (const Case& c : cases) {
    const double e = ephemeris::MoonElongation(c.at);
    EXPECT_NEAR(Wrap180(e - c.elongation), 0, 0.05) << c.elongation;
    EXPECT_EQ(Moon::PhaseOf(360.0 - e), c.phase) << c.elongation;
  }
  EXPECT_EQ(Moon::PhaseOf(337.5), 0);
  EXPECT_EQ(Moon::PhaseOf(337.4), 7);
  EXPECT_EQ(Moon::PhaseOf(180), 4);
}

TEST(EphemerisTest, ParallaxMovesTheMoonByUpToADegree) {
  // With the moon overhead nothing moves; on the horizon it drops by its parallax.
  const double t = Utc(2024, 9, 18, 2, 34);
  const ephemeris::Equatorial geo = ephemeris::Moon(t);
  const double lst = ephemeris::SiderealTime(t);
  const ephemeris::Equatorial over =
      ephemeris::Topocentric(geo, t, geo.declination, geo.rightAscension - lst);
  EXPECT_LT(
      AngleBetween(over.rightAscension, over.declination, geo.rightAscension, geo.declination),
      0.01);
  const double parallax = std::asin(6378.14 / geo.distanceKm) / kRad;
  const ephemeris::Equatorial low =
      ephemeris::Topocentric(geo, t, 0, geo.rightAscension - lst + 90);
  EXPECT_NEAR(
      AngleBetween(low.rightAscension, low.declination, geo.rightAscension, geo.declination),
      parallax, 0.01);
}

// ---- The objects ----

TEST(CelestialObjectTest, BrightnessCurveAndStarSizes) {
  EXPECT_NEAR(PlanetaryObject::BrightnessAt(90, 2), 1.0, 1e-6);
  EXPECT_NEAR(PlanetaryObject::BrightnessAt(-8.25f, 2), 0.426, 0.001);
  EXPECT_EQ(PlanetaryObject::BrightnessAt(-14.25f, 2), 0.0f);
  EXPECT_NEAR(PlanetaryObject::BrightnessAt(-5, 2), 0.5, 1e-6);   // e = -2, the lower limb
  EXPECT_NEAR(PlanetaryObject::BrightnessAt(-1, 2), 0.75, 1e-6);  // e = 2, the upper limb
  plat::SeedRandom(1);
  CelestialObject star;
  struct Case {
    float magnitude;
    int size;
  };
  for (const Case& c :
       {Case{1.0f, 3}, Case{-1.5f, 3}, Case{2.5f, 2}, Case{1.1f, 2}, Case{2.6f, 1}}) {
    star.SetMagnitude(c.magnitude);
    EXPECT_EQ(star.GetSizeClass(), c.size) << c.magnitude;
    EXPECT_EQ(star.GetColour(), 230);
  }
  EXPECT_EQ(star.GetPosition(), star.GetPosition());
  const Point3F before = *star.GetPosition();
  star.GetPosition()->x += 1;
  EXPECT_EQ(star.GetPosition()->x, before.x + 1);
}

TEST(CelestialObjectTest, StarsArePointsBlocksAndPlusesAtTheirPixel) {
  GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
  std::unique_ptr<GFXMemSurface> surface(GFXMemSurface::Create(64, 64, 8));
  ASSERT_NE(surface, nullptr);
  static constexpr f32 kWindow[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
  RKPerspectiveCamera camera(RectI(0, 0, 63, 63), kWindow, 1.0f, 1.0f, 0);
  PolygonTarget target{};
  InitPolygonTarget(&target, surface.get());
  plat::SeedRandom(3);
  CelestialObject star;
  struct Case {
    float magnitude;
    std::vector<std::pair<int, int>> lit;  // around the projected point
  };
  const Case cases[] = {
      {2.6f, {{0, 0}}},
      {2.5f, {{0, 0}, {0, -1}, {1, 0}, {1, -1}}},
      {1.0f, {{0, 0}, {0, -1}, {1, 0}, {-1, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    BeginPolygonTarget(&target);  // the surface's pixels exist while it is locked
    std::memset(surface->GetPixelAddressXY(0, 0), 0, 64 * 64);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
    Matrix3F identity;
    identity.Identity();
    camera.SetObjectTransform(identity);
    star.SetMagnitude(c.magnitude);
    *star.GetPosition() = Point3F(0, 1000, 0);  // straight ahead
    star.Draw();
    camera.EndFrame();
    int x = 0, y = 0;
    ASSERT_TRUE(star.GetScreenPoint(&x, &y));
    int count = 0;
    for (int py = 0; py < 64; ++py)
      for (int px = 0; px < 64; ++px) count += *surface->GetPixelAddressXY(px, py) == 230;
    EXPECT_EQ(count, static_cast<int>(c.lit.size())) << c.magnitude;
    for (const auto& [dx, dy] : c.lit)
      EXPECT_EQ(*surface->GetPixelAddressXY(x + dx, y + dy), 230)
          << c.magnitude << " " << dx << "," << dy;
    EndPolygonTarget(&target);
  }
  // Behind the eye nothing is drawn.
  BeginPolygonTarget(&target);
  camera.Activate();
  *star.GetPosition() = Point3F(0, -1000, 0);
  star.Draw();
  camera.EndFrame();
  EndPolygonTarget(&target);
  EXPECT_FALSE(star.GetScreenPoint(nullptr, nullptr));
}

TEST(CelestialObjectTest, RemovingTheUnheldLeavesTheSunAndTheMoon) {
  Sun* sun = new Sun();
  Moon* moon = new Moon();
  for (int i = 0; i < 5; ++i) new CelestialObject();
  EXPECT_EQ(CelestialObject::GetList().size(), 7u);
  sun->Hold();
  moon->Hold();
  EXPECT_EQ(CelestialObject::RemoveUnheld(), 2);
  sun->Release();
  moon->Release();
  delete sun;
  delete moon;
  EXPECT_TRUE(CelestialObject::GetList().empty());
}

TEST(CelestialObjectTest, TheSunStandsWhereTheEphemerisPutsIt) {
  Sun sun;
  // San Francisco, 2024 June 20 at 20:00 UTC (local noon of the summer time).
  const double t = Utc(2024, 6, 20, 20, 0);
  const double lat = 37.6189, lon = -122.375;
  CelestialObject::SetTimeAndPlace(lat, lon, t);
  CelestialObject::UpdateAll(0, false, Point3F(0, 0, 0), true);
  const ephemeris::Equatorial place = ephemeris::Sun(t);
  const ephemeris::Horizontal h =
      ephemeris::ToHorizontal(place, ephemeris::SiderealTime(t) + lon, lat);
  EXPECT_NEAR(sun.GetAzimuth(), h.azimuth, 0.01);
  EXPECT_NEAR(sun.GetElevation(), h.elevation, 0.01);
  EXPECT_NEAR(sun.GetElevation(), 90 - lat + 23.44, 1.0);  // close to the noon height
  EXPECT_NEAR(sun.GetBrightness(), PlanetaryObject::BrightnessAt(sun.GetElevation(), 2), 1e-6);
  // The light comes from the sun, downwards.
  EXPECT_LT(sun.GetLightDirection().z, 0);
  const Point3F& v = sun.GetHorizontalVector();
  EXPECT_NEAR(std::atan2(v.x, v.y) / kRad, Wrap180(h.azimuth), 0.01);
}

}  // namespace
