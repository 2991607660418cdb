// The world's container for what lies beyond the terrain: the sun, the moon, the star field
// and the horizon box. It keeps the celestial objects in step with the clock and the
// observer's place, decides when the stars exist, gives the scene the sun's direction and
// reports the daylight that the palette, the horizon box and the lights follow.
//
// The cloud set (when there is one) reaches the sky through SetHorizonCloudState and the
// clear flag of Draw; its hardware pass runs from DrawHardware.
#pragma once

#include <memory>

#include "foundation/Point.h"

class HorizonBox;
class Moon;
class Sun;

// What the sky asks of the cloud set: whether any cloud layer exists (the horizon's first pass
// takes the clear or the cloudy colour by it) and its pass on the Glide surface. The cloud set
// installs its own through Sky::SetClouds; until then every sky is clear and there is no
// hardware pass.
class SkyClouds {
 public:
  virtual ~SkyClouds() = default;
  virtual bool IsClear() { return true; }
  virtual void DrawHardware(const Point3F& eye) { (void)eye; }
};

class Sky {
 public:
  static constexpr int kStarCount = 280;
  static constexpr int kClearColour = 244;
  static constexpr int kCloudyColour = 245;
  static constexpr int kDefaultHaze = 88;
  // Scenery graphics settings the sky reads.
  static constexpr int kEnableSun = 6;
  static constexpr int kEnableMoon = 7;
  static constexpr int kEnableStars = 8;
  static constexpr int kSkyTexture = 9;

  // Where the scenery graphics settings come from: the world's, unless a test gives its own.
  using SettingSource = int (*)(int id);
  static void SetSettingSource(SettingSource source);
  static int Setting(int id);
  // Null puts the clear sky back. The clouds stay owned by the caller.
  static void SetClouds(SkyClouds* clouds);
  static SkyClouds& GetClouds();

  Sky();
  ~Sky();
  Sky(const Sky&) = delete;
  Sky& operator=(const Sky&) = delete;

  // The world's clock and the aircraft's place into the celestial objects' clock.
  void SetTimeAndPlace();
  // The same for a given place and instant (UTC seconds since 1970).
  void SetTimeAndPlace(double latitude, double longitudeEast, double utcSeconds);
  void MoveObserver(const Point3F& eye);
  void Update();
  float GetDaylight() const;
  void CreateStars();
  void FreeStars();
  bool HasStars() const { return starsPresent != 0; }
  void ApplySettings();
  void SetHorizonCloudState(int state);
  void AddElapsedTime(float seconds) { elapsed += seconds; }
  // clear: no cloud layer exists. heading: the view's forward angle (radians).
  void Draw(bool clear, float heading);
  // The cloud set's pass on the Glide surface (from the frame's cloud and terrain duty).
  void DrawHardware(const Point3F& eye);

  Sun* GetSun() const { return sun.get(); }
  Moon* GetMoon() const { return moon.get(); }
  HorizonBox* GetHorizonBox() const { return horizonBox.get(); }
  const Point3F& GetSunLightDirection() const { return sunLight; }
  // The place the last SetTimeAndPlace used.
  double GetLatitude() const { return latitude; }
  double GetLongitude() const { return longitude; }

 private:
  std::unique_ptr<Sun> sun;
  std::unique_ptr<Moon> moon;
  unsigned char starsPresent = 0;
  float sunBrightness = -1.0f;
  unsigned char timeChanged = 0;
  std::unique_ptr<HorizonBox> horizonBox;
  int hazeColour = kDefaultHaze;
  int cloudyColour = kCloudyColour;
  int clearColour = kClearColour;
  float elapsed = 0;
  Point3F observer;
  Point3F sunLight{0.4472136f, 0.5366563f, -0.7155418f};
  double latitude = 0, longitude = 0;
};
