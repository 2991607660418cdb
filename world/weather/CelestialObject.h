// The stars, the sun and the moon. Every object lives in one list; a small clock of the
// list's own turns the simulation's UTC instant and the observer's place into the local
// sidereal time, and every object keeps its equatorial place (right ascension, declination,
// distance) and turns it into azimuth and elevation with that time and the latitude. The
// sun and the moon stand where they really are (solar theory, the moon's periodic series
// and its parallax); the moon shows one of eight phase images, both derive a brightness
// from their elevation and the sun gives the scene its light direction. Stars are random
// points of one to five pixels; the sun and the moon are bitmaps.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Point.h"

class FXSurface;
class GFXBitmap;

class CelestialObject {
 public:
  static constexpr float kDistance = 42781944.0f;
  static constexpr int kStarColour = 230;

  // A star at a random place with a random magnitude, appended to the list.
  CelestialObject();
  // Deleted through the list's base pointers: virtual.
  virtual ~CelestialObject();
  CelestialObject(const CelestialObject&) = delete;
  CelestialObject& operator=(const CelestialObject&) = delete;

  virtual void Update(float elapsed, bool force) {
    (void)elapsed;
    (void)force;
  }
  virtual void Draw();

  // ---- The list and its clock ----
  // latitude and longitude in degrees (east positive); the instant in UTC seconds since 1970.
  static void SetTimeAndPlace(double latitude, double longitudeEast, double utcSeconds);
  static void UpdateAll(float elapsed, bool skipIfIdle, const Point3F& observer, bool force);
  static void DrawAll();
  // Deletes every object not held; the count left.
  static int RemoveUnheld();
  static const std::vector<CelestialObject*>& GetList();
  static double GetInstant();
  static double GetLatitude();
  static double GetLongitude();
  // The local sidereal time, degrees: the turn of the sky over the observer.
  static double GetSkyRotation();

  void Hold() { ++holdCount; }
  void Release() { --holdCount; }
  void Show() { visible = 1; }
  void Hide() { visible = 0; }
  bool IsVisible() const { return visible != 0; }

  // Size class 3 at magnitude 1.0 or brighter, 2 to 2.5, 1 fainter.
  void SetMagnitude(float magnitude);
  // From the common resource set, transparent; false (no bitmap) when it cannot be loaded.
  bool SetBitmap(const char* name, float scale);
  void SetBitmap(std::unique_ptr<GFXBitmap> image, float scale);
  void SetPosition(float rightAscension, float declination, float distance);
  void ComputeHorizontal();

  // The place the object is drawn at, which the drawing transforms into camera space.
  Point3F* GetPosition() { return &drawDirection; }
  float GetAzimuth() const { return azimuth; }
  float GetElevation() const { return elevation; }
  float GetRightAscension() const { return rightAscension; }
  float GetDeclination() const { return declination; }
  float GetRecomputeInterval() const { return recomputeInterval; }
  int GetSizeClass() const { return sizeClass; }
  int GetColour() const { return colour; }
  GFXBitmap* GetBitmap() const { return bitmap.get(); }
  const Point3F& GetHorizontalVector() const { return horizontalVector; }
  // The screen point of the last Draw in whole pixels; false when it was not drawn.
  bool GetScreenPoint(int* x, int* y) const;

 protected:
  // For the sun and the moon: no random place, no magnitude.
  struct NoStar {};
  explicit CelestialObject(NoStar);
  // Projects the draw direction through the current camera; false when not in front.
  bool Project(int* x, int* y);
  // Above the horizon allowance and in front of the camera: the screen point, kept as the
  // last drawn one; otherwise false and no screen point.
  bool PlaceOnScreen(int* x, int* y);
  void DrawStar(int x, int y);

  float horizonAllowance = 0;
  float azimuth = 0;
  float elevation = 0;
  std::unique_ptr<GFXBitmap> bitmap;
  int holdCount = 0;
  unsigned char visible = 1;
  Point3F drawDirection;
  float rightAscension = 0;
  float declination = 0;
  float distance = 0;
  float recomputeInterval = 60;
  Point3F equatorialVector;
  Point3F horizontalVector;
  int sizeClass = 1;
  int colour = kStarColour;
  float sinceRecompute = 0;
  int screenX = -1000, screenY = -1000;
};

class PlanetaryObject : public CelestialObject {
 public:
  PlanetaryObject(float radius, float magnitude);
  void Update(float elapsed, bool force) override;
  virtual void UpdateGlare() {}
  virtual void ComputePosition();
  void ComputeBrightness();
  bool IsWellBelowHorizon() const { return elevation + 3 <= -radius; }
  float GetBrightness() const { return brightness; }
  const Point3F& GetLightDirection() const { return lightDirection; }
  float GetRadius() const { return radius; }
  // The brightness curve for an elevation and radius.
  static float BrightnessAt(float elevation, float radius);

 protected:
  float updateInterval = 60;
  float updateTimer = 60;
  float lastAzimuth = 0;
  float lastElevation = 0;
  float radius = 2;
  float brightness = 0;
  Point3F lightDirection;
};

class Sun : public PlanetaryObject {
 public:
  Sun();
  ~Sun() override;
  void UpdateGlare() override;
  void ComputePosition() override;
  // On the full-screen Glide surface: the two glare quads, then the colour of the sun's pixel
  // kept for the flare.
  void Draw() override;
  // The lens flare, after the clouds: only while the sun's pixel is still the sun's.
  void DrawGlare(FXSurface* glide);
  float GetGlare() const { return glare; }
  GFXBitmap* GetGlareTexture() const { return glareTexture.get(); }
  void SetGlareTexture(std::unique_ptr<GFXBitmap> texture);
  u16 GetSunPixel() const { return sunPixel; }

 private:
  std::unique_ptr<GFXBitmap> glareTexture;
  u16 sunPixel = 0;
  float glare = 0, glareLarge = 0, glareSmall = 0;
};

class Moon : public PlanetaryObject {
 public:
  static constexpr int kPhases = 8;

  Moon();
  void ComputePosition() override;
  // On the full-screen Glide surface a textured quad keyed on the moon's chroma colour.
  void Draw() override;
  void SetNight(bool night);
  int GetPhase() const { return phase; }
  bool IsNight() const { return night != 0; }
  // The phase image "Moon0<phase><d|n>.bmp".
  void SetPhaseImage(bool nightSet);
  // Phase 0 new .. 4 full from the sun's longitude less the moon's, degrees.
  static int PhaseOf(double sunLessMoon);

 private:
  int phase = -1;
  unsigned char night = 0;
};

// Random numbers of the project's generator in a range (RandomRange real, RandomInt whole).
float RandomRange(float low, float high);
int RandomInt(int low, int high);
