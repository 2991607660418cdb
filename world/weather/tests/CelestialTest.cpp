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

// ---- Reference places through the clock and the objects ----

// Geometric azimuth and elevation of the sun and the moon's centres seen from sea level,
// computed apart from this code from the full solar theory (the planetary series of the
// earth's heliocentric place) and the moon's complete 60-term longitude, distance and latitude
// series, with 18-term nutation, aberration and the parallax of a place on the spheroid.
struct Place {
  double latitude, longitudeEast;
};
constexpr Place kSanFrancisco = {37.6189, -122.375};
constexpr Place kParis = {48.8566, 2.3522};

struct Reference {
  const char* what;
  Place place;
  struct {
    int year, month, day, hour, minute;
  } utc;
  double sunAzimuth, sunElevation, moonAzimuth, moonElevation;
};

constexpr Reference kReferences[] = {
    {"equinox day", kSanFrancisco, {2024, 3, 20, 19, 0}, 150.1667, 48.6667, 26.6339, -26.6448},
    {"equinox noon", kParis, {2024, 3, 20, 12, 0}, 180.6986, 41.2860, 44.1840, -7.0160},
    {"summer solstice", kSanFrancisco, {2024, 6, 20, 20, 51}, 213.7687, 73.4638, 72.2856, -65.8458},
    {"summer solstice evening", kParis, {2024, 6, 20, 20, 51}, 318.8689, -7.1682, 154.1161, 8.8597},
    {"solstice night", kSanFrancisco, {2024, 12, 21, 9, 21}, 53.0838, -68.8625, 104.7961, 30.2632},
    {"winter solstice noon", kParis, {2024, 12, 21, 11, 50}, 180.2697, 17.7023, 285.6471, -4.3808},
    {"autumn equinox", kParis, {2024, 9, 22, 12, 44}, 199.8684, 39.4076, 321.3065, -8.0113},
    {"midnight, full moon",
     kSanFrancisco,
     {2024, 9, 18, 7, 0},
     335.8348,
     -48.0756,
     151.8794,
     46.7628},
    {"local midnight", kParis, {2024, 1, 1, 23, 0}, 332.6910, -61.9995, 91.7563, 10.7457},
    {"eclipse new moon", kSanFrancisco, {2024, 4, 8, 18, 21}, 133.3056, 50.9738, 133.1706, 50.6741},
    {"full moon", kParis, {2024, 9, 18, 2, 34}, 49.4350, -27.6231, 228.5340, 26.0982},
    {"1960 summer", kSanFrancisco, {1960, 7, 1, 20, 0}, 167.9492, 75.1714, 91.5611, -0.4622},
    {"1960 winter", kParis, {1960, 1, 15, 10, 0}, 151.2148, 14.9597, 314.2485, -16.1488},
    {"2045 spring", kSanFrancisco, {2045, 3, 15, 18, 30}, 141.3164, 43.3441, 184.4596, 36.7748},
    {"2045 summer", kParis, {2045, 8, 12, 17, 0}, 269.5076, 20.1013, 269.9974, 19.2120},
};

TEST(CelestialObjectTest, TheSunAndMoonStandAtTheReferencePlaces) {
  Sun sun;
  Moon moon;
  for (const Reference& r : kReferences) {
    // The instant as the world's clock holds it: 64-bit seconds past 2038 too.
    SimClock clock;
    CalendarTime t;
    t.year = r.utc.year - 1900;
    t.mon = r.utc.month - 1;
    t.mday = r.utc.day;
    t.hour = r.utc.hour;
    t.min = r.utc.minute;
    clock.SetTime(t);
    CelestialObject::SetTimeAndPlace(r.place.latitude, r.place.longitudeEast,
                                     clock.GetUtcInstant());
    CelestialObject::UpdateAll(0, false, Point3F(0, 0, 0), true);
    EXPECT_LT(AngleBetween(sun.GetAzimuth(), sun.GetElevation(), r.sunAzimuth, r.sunElevation),
              0.02)
        << r.what;
    EXPECT_LT(AngleBetween(moon.GetAzimuth(), moon.GetElevation(), r.moonAzimuth, r.moonElevation),
              0.1)
        << r.what;
  }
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
  // Overhead whatever time and place the sky was left at.
  star.SetPosition(static_cast<float>(CelestialObject::GetSkyRotation()),
                   static_cast<float>(CelestialObject::GetLatitude()), CelestialObject::kDistance);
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
