// The simulated atmosphere: the wind in ten fixed altitude bands (band 0 the surface wind),
// three cloud layers in fixed altitude bands, the instrument-conditions settings, and the two
// weather words the flight model shares (gSurfaceTemperature, gPressureWord). About once a
// second each band's working wind drifts towards randomised targets; every step the band at
// the aircraft becomes the wind vector the flight model adds to the aircraft's motion.
//
// Every setter coerces its argument into range, so a saved flight with hostile values loads
// as the nearest sensible weather and never as an error.
#pragma once

#include <cstddef>
#include <cstdint>

class SettingsFile;

class WindLayer {
 public:
  static constexpr int kMaxSpeed = 120;

  int GetBase() const { return bottom; }
  int GetTop() const { return top; }
  int GetMidAltitude() const { return (bottom + top) / 2; }
  bool Contains(int feet) const { return bottom <= feet && feet <= top; }
  int GetDirection() const { return direction == 0 ? 360 : direction; }
  int GetSpeed() const { return speed; }
  int GetGustSpeed() const { return gustSpeed; }
  int GetCharacter() const { return character; }
  int GetDuration() const { return duration; }
  int GetTurbulence() const { return turbulence; }
  float GetWorkingDirection() const { return workingDirection; }
  float GetWorkingSpeed() const { return workingSpeed; }
  float GetTargetDirection() const { return targetDirection; }
  float GetTargetSpeed() const { return targetSpeed; }

  // 1..360, folded by whole turns.
  void SetDirection(int value);
  void SetSpeed(int value);
  void SetGustSpeed(int value);
  void SetCharacter(int value) { character = value == 0 || value == 1 ? value : 0; }
  void SetDuration(int value) { duration = value >= 0 && value <= 2 ? value : 0; }
  void SetTurbulence(int value) { turbulence = value >= 0 && value <= 4 ? value : 0; }
  void SetBand(int bottomFeet, int topFeet) {
    bottom = bottomFeet;
    top = topFeet;
  }
  // The working values as they stand between two updates (tests and the flight planner).
  void SetWorking(float directionDegrees, float speedKnots) {
    workingDirection = directionDegrees;
    workingSpeed = speedKnots;
  }

  // New targets around the set wind; the steps cover the way in 30 updates.
  void ChooseTargets();
  void Step() {
    workingDirection += directionStep;
    workingSpeed += speedStep;
  }

  // One line of the weather briefing in out (always terminated); returns out.
  char* Describe(char* out, size_t size) const;

  // The keys "wa<n>Dir" .. "wa<n>Duration" of a saved flight's [Weather].
  void Load(const SettingsFile& file, int n);
  bool Save(const SettingsFile& file, int n) const;

 private:
  int bottom = 0;
  int top = 0;
  int direction = 360;
  int speed = 0;
  int gustSpeed = 0;
  int character = 0;
  int duration = 0;
  int turbulence = 0;
  float targetDirection = 0;
  float workingDirection = 0;
  float directionStep = 0;
  float targetSpeed = 0;
  float workingSpeed = 0;
  float speedStep = 0;
};

class WeatherCloudLayer {
 public:
  int GetBase() const { return base; }
  int GetThickness() const { return thickness; }
  int GetCoverage() const { return coverage; }
  int GetTop() const { return base + thickness; }
  int GetBandBottom() const { return bandBottom; }
  int GetBandTop() const { return bandTop; }
  void SetBand(int bottom, int top) {
    bandBottom = bottom;
    bandTop = top;
  }
  void SetBase(int value);
  void SetThickness(int value);
  void SetCoverage(int value) { coverage = value >= 0 && value <= 8 ? value : 0; }

  // The keys "cla<i+1>CloudBase", "...CloudHeight", "...CloudCoverage".
  void Load(const SettingsFile& file, int index);
  bool Save(const SettingsFile& file, int index) const;

 private:
  int base = 0;
  int thickness = 0;
  int coverage = 0;
  int bandBottom = 0;
  int bandTop = 0;
};

class Weather {
 public:
  static constexpr int kWindLayers = 10;
  static constexpr int kCloudLayers = 3;
  static constexpr int kUpdateSteps = 30;
  static constexpr int kMinPressure = 2400;
  static constexpr int kMaxPressure = 3199;

  Weather();

  WindLayer& GetWindLayer(int i) { return wind[i]; }
  const WindLayer& GetWindLayer(int i) const { return wind[i]; }
  WeatherCloudLayer& GetCloudLayer(int i) { return clouds[i]; }
  const WeatherCloudLayer& GetCloudLayer(int i) const { return clouds[i]; }

  int GetSurfaceWindDirection() const { return wind[0].GetDirection(); }
  int GetSurfaceWindSpeed() const { return wind[0].GetSpeed(); }
  int GetSurfaceWindGust() const { return wind[0].GetGustSpeed(); }
  int GetSurfaceWindCharacter() const { return wind[0].GetCharacter(); }
  void SetSurfaceWindDirection(int v) { wind[0].SetDirection(v); }
  void SetSurfaceWindSpeed(int v) { wind[0].SetSpeed(v); }
  void SetSurfaceWindGust(int v) { wind[0].SetGustSpeed(v); }
  void SetSurfaceWindCharacter(int v) { wind[0].SetCharacter(v); }

  bool IsImc() const { return imc != 0; }
  void SetImc(int on) { imc = on; }
  int GetImcCeiling() const { return imcCeiling; }
  void SetImcCeiling(int feet) { imcCeiling = feet < 0 ? 0 : feet; }
  double GetImcVisibility() const { return imcVisibility; }
  // A visibility that is not a finite number of miles or is negative reads 0.
  void SetImcVisibility(double miles);

  // gSurfaceTemperature in whole degrees, rounded.
  static int GetTemperatureF();
  static int GetTemperatureC();
  // Held to what the 16-bit word can carry (about -127 .. 127 degrees Celsius).
  static void SetTemperatureF(int fahrenheit);
  static void SetTemperatureRaw(int16_t word);
  // Hundredths of inHg from gPressureWord.
  static int GetPressure();
  // Held to 2400 .. 3199 (what the word can carry); also sets the altimeter.
  static void SetPressure(int hundredths);
  static void SetPressureRaw(int16_t word);

  // Once a second: one step of every band, or new targets each 31st call.
  void Update();
  void RestartUpdateCycle() { updateCounter = 0; }
  int GetUpdateCounter() const { return updateCounter; }

  // The wind vector at the aircraft into gWindDriftX and gWindDriftZ, from its height and
  // altitude in feet and the variations at its place (16-bit angles): the magnetic grid's
  // plus the second grid's for the surface wind, the second grid's alone aloft.
  void Evaluate(int heightFeet, int altitudeFeet, int magneticVariation, int secondVariation);
  // The same from the aircraft and the area grids.
  void Evaluate();
  // Clears the cloud layers whose tops are below the ground (elevation from the terrain
  // offset); the cloud set is rebuilt once when any changed. True when any changed.
  bool RemoveCloudsBelowGround(int32_t terrainOffset);

  // The [Weather] section of a saved flight.
  void Load(const SettingsFile& file);
  bool Save(const SettingsFile& file) const;

 private:
  WindLayer wind[kWindLayers];
  WeatherCloudLayer clouds[kCloudLayers];
  int16_t updateCounter = 0;
  int32_t imc = 0;
  int32_t imcCeiling = 0;
  double imcVisibility = 0;
};

// The weather section's name in a saved flight.
inline constexpr const char* kWeatherSection = "Weather";

// The three briefing words come from the language pack once per run; tests load them again.
void LoadWindDescriptionWords();
