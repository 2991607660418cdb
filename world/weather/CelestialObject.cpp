/*
 * Moves a shared list of sky bodies with a clock and draws them through the current camera.
 * Constructors append to the list in gClock and destructors take themselves out. UpdateAll
 * advances the clock, lets each object update, recomputes its horizontal place when due and sets
 * drawDirection around the observer; DrawAll then projects that point and plots a star or a
 * bitmap. SetPosition already reads the sidereal time and latitude, so SetTimeAndPlace belongs
 * before the objects are made, or a forced UpdateAll after it.
 */
#include "world/weather/CelestialObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/resources/ResourceSet.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"
#include "world/weather/Ephemeris.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// The list and its clock.
struct SkyClock {
  std::vector<CelestialObject*> objects;
  double instant = 0;  // UTC seconds since 1970
  double latitude = 0;
  double longitude = 0;    // east positive
  double skyRotation = 0;  // local sidereal time
} gClock;

// The inner fmod keeps the sign of a, the added turn makes it positive and the outer fmod brings
// it below 360: -30 gives 330.
double Normalize360(double a) {
  a = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
  return a;
}

double Normalize180(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

// Angles in degrees: a turns from y towards x and b rises from the x-y plane, so a = 90, b = 0
// gives (r, 0, 0).
Point3F Spherical(double r, double a, double b) {
  const double ca = std::cos(a * kRad), sa = std::sin(a * kRad), cb = std::cos(b * kRad);
  return Point3F(static_cast<float>(r * cb * sa), static_cast<float>(r * cb * ca),
                 static_cast<float>(r * std::sin(b * kRad)));
}

void UpdateSkyRotation() {
  gClock.skyRotation = Normalize360(ephemeris::SiderealTime(gClock.instant) + gClock.longitude);
}

}  // namespace

float RandomRange(float low, float high) {
  return low + (high - low) * static_cast<float>(plat::Random()) / 32767.0f;
}

int RandomInt(int low, int high) {
  return static_cast<int>(low + (high - low + 1) * static_cast<double>(plat::Random()) / 32767.0);
}

// ---- The list ----

CelestialObject::CelestialObject(NoStar) { gClock.objects.push_back(this); }

CelestialObject::CelestialObject() : CelestialObject(NoStar{}) {
  const float ra = RandomRange(0, 359);
  const float dec = RandomRange(-90, 89);
  SetPosition(ra, dec, kDistance);
  const int c = RandomInt(0, 280);
  // With c spread over 0 to 280, 16 values give a bright star, 60 a middle one and the rest a
  // faint one.
  const float magnitude = c < 16    ? RandomRange(-1.5f, 1.0f)
                          : c >= 76 ? RandomRange(2.6f, 3.5f)
                                    : RandomRange(1.1f, 2.5f);
  SetMagnitude(magnitude);
  sinceRecompute = recomputeInterval;
}

CelestialObject::~CelestialObject() {
  auto& list = gClock.objects;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

const std::vector<CelestialObject*>& CelestialObject::GetList() { return gClock.objects; }
double CelestialObject::GetInstant() { return gClock.instant; }
double CelestialObject::GetLatitude() { return gClock.latitude; }
double CelestialObject::GetLongitude() { return gClock.longitude; }
double CelestialObject::GetSkyRotation() { return gClock.skyRotation; }

void CelestialObject::SetTimeAndPlace(double latitude, double longitudeEast, double utcSeconds) {
  gClock.instant = utcSeconds;
  gClock.latitude = latitude;
  gClock.longitude = longitudeEast;
  UpdateSkyRotation();
}

void CelestialObject::UpdateAll(float elapsed, bool skipIfIdle, const Point3F& observer,
                                bool force) {
  if (skipIfIdle && !force) return;
  gClock.instant += elapsed;
  UpdateSkyRotation();
  // A copy: an update never adds or removes objects, but the list must not move under it.
  const std::vector<CelestialObject*> objects = gClock.objects;
  for (CelestialObject* object : objects) {
    // Update comes first because it may set a new position; drawDirection is rebuilt below with
    // the observer added, which SetPosition leaves out.
    object->Update(elapsed, force);
    object->sinceRecompute += elapsed;
    if (object->sinceRecompute >= object->recomputeInterval || force) {
      object->sinceRecompute = 0;
      object->ComputeHorizontal();
    }
    const Point3F& h = object->horizontalVector;
    object->drawDirection =
        Point3F(observer.x + h.x * 8, observer.y + h.y * 8, observer.z + h.z * 8);
  }
}

void CelestialObject::DrawAll() {
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return;
  Matrix3F identity;
  identity.Identity();
  camera->SetObjectTransform(identity);
  for (CelestialObject* object : gClock.objects)
    if (object->visible) object->Draw();
}

int CelestialObject::RemoveUnheld() {
  auto& list = gClock.objects;
  for (size_t i = 0; i < list.size();) {
    if (list[i]->holdCount < 1) {
      CelestialObject* doomed = list[i];
      // The last entry fills the gap and i stays, so the moved entry is tested next; this changes
      // the list's order, and with it the drawing order.
      list[i] = list.back();
      list.pop_back();
      // Out of the list already, so its destructor finds nothing to remove.
      delete doomed;
    } else {
      ++i;
    }
  }
  const int count = static_cast<int>(list.size());
  plat::DebugPrintf("Number of Celestial objects: %d\n", count);
  return count;
}

// ---- One object ----

void CelestialObject::SetMagnitude(float magnitude) {
  sizeClass = magnitude <= 1.0f ? 3 : magnitude <= 2.5f ? 2 : 1;
  colour = kStarColour;
}

bool CelestialObject::SetBitmap(const char* name, float scale) {
  SetBitmap(std::unique_ptr<GFXBitmap>(gCommonResources.LoadBitmap(name, 0)), scale);
  return bitmap != nullptr;
}

// horizonAllowance is in degrees: a scale of 2 makes it -2, so PlaceOnScreen gives the body up at
// an elevation of -5 or lower, against -3 for a star without a bitmap. A null image is accepted,
// and Draw then plots a star.
void CelestialObject::SetBitmap(std::unique_ptr<GFXBitmap> image, float scale) {
  bitmap = std::move(image);
  if (bitmap) bitmap->flags |= kBitmapTransparent;
  horizonAllowance = -scale;
}

void CelestialObject::SetPosition(float ra, float dec, float dist) {
  rightAscension = ra;
  declination = dec;
  distance = dist;
  const double c = std::cos(dec * kRad);
  // A body near a pole moves more slowly through the sky, so it is recomputed less often: after 60
  // seconds at declination 0, after 120 at 60 degrees. The test keeps a cosine near zero out of
  // the division.
  recomputeInterval = c < 1.0 / 86400.0 ? 86400.0f : static_cast<float>(60.0 / c);
  equatorialVector = Spherical(dist, ra, dec);
  ComputeHorizontal();
  const Point3F& h = horizontalVector;
  drawDirection = Point3F(h.x * 8, h.y * 8, h.z * 8);
}

// The equatorial frame here has right ascension 0 along y and 90 along x, the horizontal
// frame east along x and north along y: the turn between them mirrors, so it is written
// from the hour angle rather than as one rotation.
void CelestialObject::ComputeHorizontal() {
  const ephemeris::Equatorial body{rightAscension, declination, 0};
  const ephemeris::Horizontal h =
      ephemeris::ToHorizontal(body, gClock.skyRotation, gClock.latitude);
  horizontalVector = Spherical(distance, h.azimuth, h.elevation);
  const Point3F& v = horizontalVector;
  if (v.x == 0)
    azimuth = v.y >= 0 ? 0.0f : 180.0f;
  else if (v.y == 0)
    azimuth = v.x >= 0 ? 90.0f : 270.0f;
  else
    azimuth = static_cast<float>(Normalize360(h.azimuth));
  const double d = std::hypot(v.x, v.y);
  if (v.z == 0)
    elevation = 0;
  else if (d == 0)
    elevation = v.z > 0 ? 90.0f : -90.0f;
  else
    elevation = static_cast<float>(Normalize180(h.elevation));
}

bool CelestialObject::Project(int* x, int* y) {
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return false;
  Point3F inCamera;
  camera->TransformToCamera(drawDirection, inCamera);
  // y is the depth in camera space. Written as a negated comparison, the test turns a NaN away as
  // well.
  if (!(inCamera.y > camera->GetNearDistance())) return false;
  RKProjectedPoint p;
  camera->ProjectPoint(inCamera, &p);
  const int shift = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  *x = p.x >> shift;
  *y = p.y >> shift;
  return true;
}

bool CelestialObject::GetScreenPoint(int* x, int* y) const {
  if (screenX == -1000 && screenY == -1000) return false;
  if (x) *x = screenX;
  if (y) *y = screenY;
  return true;
}

void CelestialObject::DrawStar(int x, int y) {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  const RectI& clip = *surface->GetClipRectPtr();
  auto plot = [&](int px, int py) {
    if (px < clip.upperLeft.x || px > clip.lowerRight.x || py < clip.upperLeft.y ||
        py > clip.lowerRight.y)
      return;
    const Point2I at(px, py);
    DrawPointOnSurface(surface, &at, static_cast<u32>(colour));
  };
  plot(x, y);
  if (sizeClass == 2) {
    plot(x, y - 1);
    plot(x + 1, y);
    plot(x + 1, y - 1);
  } else if (sizeClass == 3) {
    plot(x, y - 1);
    plot(x + 1, y);
    plot(x - 1, y);
    plot(x, y + 1);
  }
}

bool CelestialObject::PlaceOnScreen(int* x, int* y) {
  // Cleared first, so a body that fails the tests below leaves no point of an earlier draw to
  // GetScreenPoint.
  screenX = screenY = -1000;
  if (elevation + 3 <= horizonAllowance || !Project(x, y)) return false;
  screenX = *x;
  screenY = *y;
  return true;
}

void CelestialObject::Draw() {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  int x = 0, y = 0;
  if (!surface) {
    screenX = screenY = -1000;
    return;
  }
  if (!PlaceOnScreen(&x, &y)) return;
  if (!bitmap) {
    DrawStar(x, y);
    return;
  }
  const int w = bitmap->GetWidth(), h = std::abs(bitmap->GetHeight());
  const Point2I topLeft(x - w / 2, y - h / 2);
  const RectI& clip = *surface->GetClipRectPtr();
  if (topLeft.x >= clip.upperLeft.x - w && topLeft.x <= clip.lowerRight.x &&
      topLeft.y >= clip.upperLeft.y - h && topLeft.y <= clip.lowerRight.y)
    DrawBitmapOnSurface(surface, bitmap.get(), &topLeft, 0);
}

// ---- Sun and moon ----

PlanetaryObject::PlanetaryObject(float r, float magnitude) : CelestialObject(NoStar{}) {
  (void)magnitude;
  radius = r;
  // Inside this constructor the object is not yet a Sun or Moon, so the base's random place is
  // set; the derived ComputePosition takes over once the object is complete.
  PlanetaryObject::ComputePosition();
  lastAzimuth = azimuth;
  lastElevation = elevation;
}

void PlanetaryObject::ComputePosition() {
  SetPosition(RandomRange(0, 359), RandomRange(-23.5f, 23.5f), kDistance);
}

void PlanetaryObject::Update(float elapsed, bool force) {
  updateTimer += elapsed;
  if (updateTimer >= updateInterval || force) {
    ComputePosition();
    updateTimer = 0;
  }
  // A body that has not moved keeps its brightness, light and glare. Movement from
  // ComputeHorizontal in UpdateAll comes after this call, so it is picked up at the next one.
  if (azimuth == lastAzimuth && elevation == lastElevation && !force) return;
  ComputeBrightness();
  lastAzimuth = azimuth;
  lastElevation = elevation;
}

// Three sine pieces that meet at their ends. With r = 2 the brightness is 0 up to elevation
// -14.25, 0.5 at -5, 0.75 at -1 and 1 at 90; the radius must stay below 11.25 to keep the first
// divisor positive.
float PlanetaryObject::BrightnessAt(float elev, float r) {
  const double e = elev + 3.0;
  const double halfPi = kPi / 2;
  if (e <= -11.25) return 0.0f;
  if (e <= -r) return static_cast<float>(0.5 * std::sin((e + 11.25) / (11.25 - r) * halfPi));
  if (e <= r) return static_cast<float>(0.5 + 0.25 * std::sin((e + r) / (2 * r) * halfPi));
  return static_cast<float>(0.75 + 0.25 * std::sin((e - r) / (93 - r) * halfPi));
}

void PlanetaryObject::ComputeBrightness() {
  brightness = BrightnessAt(elevation, radius);
  // Length -1 points from the body towards the scene, and the elevation is held at 11.25 or more
  // so the light keeps coming from above.
  lightDirection = Spherical(-1, azimuth, std::max(elevation, 11.25f));
  UpdateGlare();
}

Sun::Sun() : PlanetaryObject(2.0f, -26.0f) {
  SetBitmap("Sun.bmp", 2.0f);
  glareTexture.reset(gCommonResources.LoadBitmap("sunglide.bmp", 0));
  updateInterval = 43200;
}

Sun::~Sun() { glareTexture.reset(); }

void Sun::SetGlareTexture(std::unique_ptr<GFXBitmap> texture) { glareTexture = std::move(texture); }

void Sun::ComputePosition() {
  const ephemeris::Equatorial place = ephemeris::Sun(GetInstant());
  SetPosition(static_cast<float>(place.rightAscension), static_cast<float>(place.declination),
              kDistance);
  updateInterval = 43200;
}

void Sun::UpdateGlare() {
  const float e = elevation + 3;
  // Strongest at elevation -3 and gone 11.25 degrees to either side: at 4.5, e is 7.5 and the
  // cosine 0.5, giving glareLarge 67.5 and glareSmall 15.
  glare = std::fabs(e) < 11.25f ? static_cast<float>(std::cos(e / 11.25 * kPi / 2)) : 0.0f;
  glareLarge = 135 * glare;
  glareSmall = 30 * glare;
}

// Loads no image: phase starts at -1, so the first ComputePosition finds a change and loads one.
Moon::Moon() : PlanetaryObject(2.0f, -11.0f) {}

// Half a step is added to round to the nearest 45 degrees: 180 gives 4, while 350 gives 8, which
// wraps to 0.
int Moon::PhaseOf(double sunLessMoon) {
  const int p = static_cast<int>(Normalize360(sunLessMoon) / 45.0 + 0.5);
  return p >= kPhases ? 0 : p;
}

void Moon::ComputePosition() {
  const double t = GetInstant();
  const ephemeris::Equatorial place =
      ephemeris::Topocentric(ephemeris::Moon(t), t, GetLatitude(), GetLongitude());
  SetPosition(static_cast<float>(place.rightAscension), static_cast<float>(place.declination),
              kDistance);
  updateInterval = 6300;
  // The elongation is turned round because PhaseOf counts the sun less the moon: 90 becomes 270
  // and gives phase 6.
  const int now = PhaseOf(360.0 - ephemeris::MoonElongation(t));
  if (now != phase) {
    phase = now;
    SetPhaseImage(night != 0);
  }
}

void Moon::SetNight(bool on) {
  if (on != (night != 0)) SetPhaseImage(on);
}

void Moon::SetPhaseImage(bool nightSet) {
  char name[16];
  // The clamp turns the unset phase of -1 into 0, so SetNight may run before the first
  // ComputePosition; phase 4 at night gives Moon04n.bmp.
  std::snprintf(name, sizeof name, "Moon0%c%c.bmp", '0' + std::clamp(phase, 0, kPhases - 1),
                nightSet ? 'n' : 'd');
  SetBitmap(name, 2.0f);
  night = nightSet ? 1 : 0;
}
