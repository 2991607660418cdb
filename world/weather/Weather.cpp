/*
 * Turns weather settings into a moving wind and stores them in saved flights. Loading and the
 * setters fill the set values; Update drifts each band's working wind towards targets chosen
 * around them, and Evaluate picks one band and writes its working wind to the shared drift words
 * gWindDriftX and gWindDriftZ. Temperature and pressure live in shared 16-bit words, converted on
 * each read and write. Weather's constructor fixes the altitude bands first, since the cloud
 * setters clamp against them.
 */
#include "world/weather/Weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/services/CockpitServices.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"
#include "world/terrain/AreaGrids.h"
#include "world/terrain/Terrain.h"

namespace {

constexpr int kWindBottoms[Weather::kWindLayers] = {0,     3000,  6000,  9000,  12000,
                                                    18000, 24000, 30000, 34000, 39000};
// Each top equals the next band's bottom and both ends count as inside, so 6000 ft lies in bands 1
// and 2; the search in Evaluate takes the lower one.
constexpr int kWindTops[Weather::kWindLayers] = {3000,  6000,  9000,  12000, 18000,
                                                 24000, 30000, 34000, 39000, 65000};
constexpr int kCloudBands[Weather::kCloudLayers][2] = {{100, 6499}, {6500, 19999}, {20000, 44999}};

constexpr double kFeetPerUnit = 1.2890625;  // scenery units (and 1/256 m) to feet
// A full turn is 65536 units, so one degree is 65536 / 360.
constexpr float kAngleUnitsPerDegree = 182.04443f;
constexpr int kSurfaceFadeFeet = 100;
constexpr int kFlightLevelFeet = 18000;

// The briefing words, one load per run.
struct DescriptionWords {
  char at[16] = "";
  char calm[16] = "";
  char flightLevel[16] = "";
  // Set after one attempt whatever the loads returned, so Describe does not try again on each
  // call.
  bool loaded = false;
} gWords;

// For n = 10 and a non-negative random number the result runs from -5 to 4.
int RandomSpread(int n) { return plat::Random() % n - n / 2; }

// x rounded half up, held to the range of a 32-bit int.
int RoundToInt(double x) {
  // The clamp precedes the cast because converting an out-of-range double to int is undefined.
  // Halves go up: -2.5 becomes -2.
  return static_cast<int>(std::clamp(std::floor(x + 0.5), -2147483648.0, 2147483647.0));
}

// Builds a numbered settings key: "wa", 3 and "Dir" give "wa3Dir".
std::string Key(const char* prefix, int n, const char* name) {
  char key[40];
  std::snprintf(key, sizeof key, "%s%d%s", prefix, n, name);
  return key;
}

}  // namespace

void LoadWindDescriptionWords() {
  plat::Hinstance library = gApplication.resourceLibrary;
  plat::LoadString(library, IDS_WIND_AT, gWords.at, sizeof gWords.at);
  plat::LoadString(library, IDS_WIND_CALM, gWords.calm, sizeof gWords.calm);
  plat::LoadString(library, IDS_WIND_FLIGHT_LEVEL, gWords.flightLevel, sizeof gWords.flightLevel);
  gWords.loaded = true;
}

// ---- WindLayer ----

void WindLayer::SetDirection(int value) {
  // A modulo, so that a huge value from a file costs no more than a small one.
  const int64_t folded = ((int64_t{value} - 1) % 360 + 360) % 360;
  // The fold works on 0..359 and the 1 is added back, so north is stored as 360: 0 gives 360, 361
  // gives 1 and -10 gives 350. The 64-bit subtraction keeps the smallest int from overflowing.
  direction = static_cast<int>(folded) + 1;
}

void WindLayer::SetSpeed(int value) { speed = std::clamp(value, 0, kMaxSpeed); }
void WindLayer::SetGustSpeed(int value) { gustSpeed = std::clamp(value, 0, kMaxSpeed); }

void WindLayer::ChooseTargets() {
  // The steps may carry the working direction past 0 or 360 during a cycle; it is folded back only
  // here, before the turn is measured.
  workingDirection = std::fmod(workingDirection, 360.0f);
  if (workingDirection < 0) workingDirection += 360.0f;
  targetDirection = static_cast<float>(direction + RandomSpread(10));
  // The shortest way round: a change from 350 to 010 turns through 20 degrees, not 340.
  float turn = std::fmod(targetDirection - workingDirection + 540.0f, 360.0f);
  if (turn < 0) turn += 360.0f;
  // The 540 added above is a full turn plus the 180 taken off here, which leaves a turn from -180
  // up to 180. From 350 to 10: 200 - 180 = 20, or 0.67 degrees a step; from 10 to 350: 160 - 180 =
  // -20.
  directionStep = (turn - 180.0f) / Weather::kUpdateSteps;
  // The range must be positive before it serves as a modulus, as zero would divide by zero. Speed
  // 10 with gusts of 20 gives targets from 10 to 19.
  const int gustRange = gustSpeed - speed;
  targetSpeed = static_cast<float>(
      character == 1 && gustRange > 0 ? speed + plat::Random() % gustRange : speed);
  speedStep = (targetSpeed - workingSpeed) / Weather::kUpdateSteps;
}

char* WindLayer::Describe(char* out, size_t size) const {
  // With no room for even the terminator nothing is written.
  if (!out || size == 0) return out;
  if (!gWords.loaded) LoadWindDescriptionWords();
  char altitude[32] = "";
  // Bands from 18000 ft up are shown in hundreds of feet, so 24000 becomes 240 after the flight
  // level word. The band that starts at 0 shows no altitude.
  if (bottom >= kFlightLevelFeet)
    std::snprintf(altitude, sizeof altitude, "%s %d", gWords.flightLevel, bottom / 100);
  else if (bottom != 0)
    std::snprintf(altitude, sizeof altitude, "%d", bottom);
  // Rounds to the nearest ten degrees: 354 shows 350, 355 shows 360, and 4 rounds to 0, which the
  // next line turns into 360.
  int shown = (GetDirection() + 5) / 10 * 10;
  if (shown == 0) shown = 360;
  if (speed != 0)
    std::snprintf(out, size, "%s %u %s %u", altitude, static_cast<unsigned>(shown), gWords.at,
                  static_cast<unsigned>(speed));
  else
    std::snprintf(out, size, "%s %s", altitude, gWords.calm);
  return out;
}

// Only the set wind changes here; the working wind keeps its value until the next targets are
// chosen. A missing key gives calm wind from 360.
void WindLayer::Load(const SettingsFile& file, int n) {
  SetDirection(file.GetInt(kWeatherSection, Key("wa", n, "Dir").c_str(), 360));
  SetSpeed(file.GetInt(kWeatherSection, Key("wa", n, "Spd").c_str(), 0));
  SetCharacter(file.GetInt(kWeatherSection, Key("wa", n, "Character").c_str(), 0));
  SetGustSpeed(file.GetInt(kWeatherSection, Key("wa", n, "GustSpd").c_str(), 0));
  SetTurbulence(file.GetInt(kWeatherSection, Key("wa", n, "Turb").c_str(), 0));
  SetDuration(file.GetInt(kWeatherSection, Key("wa", n, "Duration").c_str(), 0));
}

bool WindLayer::Save(const SettingsFile& file, int n) const {
  bool ok = file.PutInt(kWeatherSection, Key("wa", n, "Dir").c_str(), GetDirection());
  // The write stands before "&& ok" so that a failed key does not stop the later ones from being
  // written.
  ok = file.PutInt(kWeatherSection, Key("wa", n, "Spd").c_str(), speed) && ok;
  ok = file.PutInt(kWeatherSection, Key("wa", n, "Character").c_str(), character) && ok;
  ok = file.PutInt(kWeatherSection, Key("wa", n, "GustSpd").c_str(), gustSpeed) && ok;
  ok = file.PutInt(kWeatherSection, Key("wa", n, "Turb").c_str(), turbulence) && ok;
  return file.PutInt(kWeatherSection, Key("wa", n, "Duration").c_str(), duration) && ok;
}

// ---- WeatherCloudLayer ----

void WeatherCloudLayer::SetBase(int value) {
  // Depends on SetBand having run, as an unset band of 0..0 would force every base to 0. In the
  // band 6500..19999 a base of 3000 becomes 6500.
  base = value < bandBottom ? bandBottom : value > bandTop ? bandTop : value;
}

void WeatherCloudLayer::SetThickness(int value) {
  // The limit is the height of the band, not the room left above the base, so the layer's top can
  // lie above the band: base 19999 with thickness 13499 tops out at 33498.
  const int most = bandTop - bandBottom;
  thickness = value < 0 ? 0 : value > most ? most : value;
}

void WeatherCloudLayer::Load(const SettingsFile& file, int index) {
  // Layers are counted from 0 in memory and from 1 in the keys, so index 0 reads "cla1CloudBase".
  const int n = index + 1;
  SetBase(file.GetInt(kWeatherSection, Key("cla", n, "CloudBase").c_str(), bandBottom));
  SetThickness(file.GetInt(kWeatherSection, Key("cla", n, "CloudHeight").c_str(), 1000));
  SetCoverage(file.GetInt(kWeatherSection, Key("cla", n, "CloudCoverage").c_str(), 0));
}

bool WeatherCloudLayer::Save(const SettingsFile& file, int index) const {
  const int n = index + 1;
  bool ok = file.PutInt(kWeatherSection, Key("cla", n, "CloudBase").c_str(), base);
  ok = file.PutInt(kWeatherSection, Key("cla", n, "CloudHeight").c_str(), thickness) && ok;
  return file.PutInt(kWeatherSection, Key("cla", n, "CloudCoverage").c_str(), coverage) && ok;
}

// ---- Weather ----

Weather::Weather() {
  for (int i = 0; i < kWindLayers; ++i) wind[i].SetBand(kWindBottoms[i], kWindTops[i]);
  // SetBand leaves a layer's base at 0, below its band, until SetBase is called; Load does that
  // even when the key is missing.
  for (int i = 0; i < kCloudLayers; ++i) clouds[i].SetBand(kCloudBands[i][0], kCloudBands[i][1]);
}

void Weather::SetImcVisibility(double miles) {
  imcVisibility = std::isfinite(miles) && miles > 0 ? miles : 0.0;
}

// Rounded half up: a negative temperature reads back as the value it was set to, so saving
// a flight again does not move it by a degree each time.
int Weather::GetTemperatureF() {
  // The word holds Celsius in 1/256 degree: 3840 / 256 is 15 C, which reads as 59 F.
  return RoundToInt(gSurfaceTemperature / 256.0 * 9.0 / 5.0 + 32.0);
}
int Weather::GetTemperatureC() { return RoundToInt(gSurfaceTemperature / 256.0); }

void Weather::SetTemperatureF(int fahrenheit) {
  // For -10 F this gives -5972.83, stored as -5972; that reads back as -9.99 and rounds to -10.
  // The clamp keeps the cast within 16 bits.
  const double word = (fahrenheit - 32.0) * 5.0 / 9.0 * 256.0 + 0.5;
  gSurfaceTemperature = static_cast<int16_t>(std::trunc(std::clamp(word, -32768.0, 32767.0)));
}

void Weather::SetTemperatureRaw(int16_t word) { gSurfaceTemperature = word; }

// Rounded to the nearest hundredth, as the word was rounded when it was set: every pressure
// the word holds reads back as it was set, and saving a flight again does not lower it.
int Weather::GetPressure() {
  // The 65536 values of the word span 800 hundredths centred on 2800, and 32768 is the half that
  // rounds before the shift. The word 15729 gives 192 + 2800 = 2992.
  return ((static_cast<int32_t>(gPressureWord) * 800 + 32768) >> 16) + 2800;
}

void Weather::SetPressure(int hundredths) {
  // The upper limit is 3199 because 3200 would need the word 32768, one more than it can hold.
  const int p = std::clamp(hundredths, kMinPressure, kMaxPressure);
  gPressureWord = static_cast<int16_t>(std::trunc((p - 2800) * 65536.0 / 800.0 + 0.5));
  svc::Cockpit().SetAltimeterSetting(static_cast<int16_t>(p));
}

// Unlike SetPressure, this leaves the altimeter setting alone.
void Weather::SetPressureRaw(int16_t word) { gPressureWord = word; }

void Weather::Update() {
  // The test uses the value before the decrement. Counts 30 down to 1 make the thirty steps that
  // bring each band to its target; at 0 new targets are chosen and the -1 left by the decrement is
  // overwritten.
  const int16_t was = updateCounter--;
  if (was != 0) {
    for (WindLayer& layer : wind) layer.Step();
    return;
  }
  for (WindLayer& layer : wind) layer.ChooseTargets();
  updateCounter = kUpdateSteps;
}

void Weather::Evaluate(int heightFeet, int altitudeFeet, int magneticVariation,
                       int secondVariation) {
  float s = 0, d = 0;
  if (heightFeet < 0) {
    // Below the ground plane no band holds the aircraft: the air is still there.
  } else if (heightFeet < 3000) {
    s = wind[0].GetWorkingSpeed();
    // The set direction is where the wind comes from, so half a turn gives where it blows. The sum
    // of the variations is cut to 16 bits to wrap as an angle: 20000 + 20000 becomes -25536, about
    // -140 degrees, the same heading as 220.
    d = wind[0].GetWorkingDirection() + 180.0f +
        static_cast<float>(static_cast<int16_t>(magneticVariation + secondVariation)) /
            kAngleUnitsPerDegree;
    // The wind fades in a straight line to nothing at the ground: 20 knots at 50 ft becomes 10.
    if (heightFeet < kSurfaceFadeFeet) s = s * static_cast<float>(heightFeet) / kSurfaceFadeFeet;
  } else {
    // Above the top band its wind goes on; a high height over low ground below band 1's floor
    // takes band 1.
    int layer = altitudeFeet > kWindTops[kWindLayers - 1] ? kWindLayers - 1 : 1;
    // Band 0 is left out because it is chosen by height above the ground, while these bands go by
    // altitude.
    for (int i = 1; i < kWindLayers; ++i)
      if (wind[i].Contains(altitudeFeet)) {
        layer = i;
        break;
      }
    s = wind[layer].GetWorkingSpeed();
    d = wind[layer].GetWorkingDirection() + 180.0f +
        static_cast<float>(static_cast<int16_t>(secondVariation)) / kAngleUnitsPerDegree;
  }
  // Knots become feet a second with a 6080 ft mile, then scenery units: 20 knots is 33.8 ft/s, or
  // about 26.2 scenery units, before the last factor.
  const double v = static_cast<double>(s) * 6080.0 / 3600.0 / kFeetPerUnit * kUnitsPerSceneryUnit;
  const int16_t speed = static_cast<int16_t>(static_cast<int32_t>(v));
  const double radians = d / 57.29578;
  // The angle runs from +Z towards +X, so a wind from 360 with no variation gives a negative Z and
  // almost no X. Both parts are cut towards zero.
  gWindDriftX = static_cast<int16_t>(static_cast<int32_t>(std::sin(radians) * speed));
  gWindDriftZ = static_cast<int16_t>(static_cast<int32_t>(std::cos(radians) * speed));
}

void Weather::Evaluate() {
  const int height = static_cast<int>(std::trunc(Aircraft::GetHeight() * kFeetPerUnit + 0.5));
  const int altitude = static_cast<int>(std::trunc(Aircraft::GetAltitude() * kFeetPerUnit + 0.5));
  // Without a terrain both variations stay 0 and the wind is still evaluated.
  int magnetic = 0, second = 0;
  if (Terrain* terrain = GetTerrain()) {
    const Point3F at = terrain->GetAircraftLocal();
    magnetic = AreaGrids::MagneticAt(at.x, at.y);
    second = AreaGrids::NorAt(at.x, at.y);
  }
  Evaluate(height, altitude, magnetic, second);
}

bool Weather::RemoveCloudsBelowGround(int32_t terrainOffset) {
  // The offset is signed: ground below sea level is a small negative elevation, not 4e9 ft.
  const double ground = std::trunc(terrainOffset / kUnitsPerSceneryUnit * kFeetPerUnit + 0.5);
  bool changed = false;
  for (WeatherCloudLayer& layer : clouds)
    if (layer.GetTop() < ground && layer.GetCoverage() != 0) {
      // Only the coverage is cleared; base and thickness stay. As layers with no coverage are
      // passed over, a second call over the same ground reports no change and rebuilds nothing.
      layer.SetCoverage(0);
      changed = true;
    }
  if (changed) gWorld.UpdateWeatherSky();
  return changed;
}

void Weather::Load(const SettingsFile& file) {
  SetTemperatureF(file.GetInt(kWeatherSection, "surfTemp", 59));
  // This also sets the cockpit's altimeter to the loaded pressure.
  SetPressure(file.GetInt(kWeatherSection, "baromPressure", 2992));
  SetSurfaceWindDirection(file.GetInt(kWeatherSection, "swDir", 360));
  SetSurfaceWindSpeed(file.GetInt(kWeatherSection, "swSpd", 0));
  SetSurfaceWindCharacter(file.GetInt(kWeatherSection, "swCharacter", 0));
  SetSurfaceWindGust(file.GetInt(kWeatherSection, "swGustSpd", 0));
  // Band 0 is the surface wind, already read from its own "sw" keys, so the numbered keys start at
  // 1.
  for (int n = 1; n < kWindLayers; ++n) wind[n].Load(file, n);
  // Makes the next Update choose targets from the loaded wind instead of finishing the steps
  // towards the old one.
  RestartUpdateCycle();
  for (int i = 0; i < kCloudLayers; ++i) clouds[i].Load(file, i);
  SetImc(file.GetInt(kWeatherSection, "imcIMC", 0));
  SetImcCeiling(file.GetInt(kWeatherSection, "imcCeil", 50));
  const std::string visibility = file.GetString(kWeatherSection, "imcVis", "0.1");
  // Text that is not a number parses as 0, and one too large parses as infinity, which the setter
  // turns into 0.
  SetImcVisibility(std::strtod(visibility.c_str(), nullptr));
}

bool Weather::Save(const SettingsFile& file) const {
  // Temperature and pressure are saved in whole degrees and hundredths, so any finer part of a raw
  // word is dropped.
  bool ok = file.PutInt(kWeatherSection, "surfTemp", GetTemperatureF());
  ok = file.PutInt(kWeatherSection, "baromPressure", GetPressure()) && ok;
  ok = file.PutInt(kWeatherSection, "swDir", GetSurfaceWindDirection()) && ok;
  ok = file.PutInt(kWeatherSection, "swSpd", GetSurfaceWindSpeed()) && ok;
  ok = file.PutInt(kWeatherSection, "swCharacter", GetSurfaceWindCharacter()) && ok;
  ok = file.PutInt(kWeatherSection, "swGustSpd", GetSurfaceWindGust()) && ok;
  for (int n = 1; n < kWindLayers; ++n) ok = wind[n].Save(file, n) && ok;
  for (int i = 0; i < kCloudLayers; ++i) ok = clouds[i].Save(file, i) && ok;
  ok = file.PutInt(kWeatherSection, "imcIMC", imc) && ok;
  ok = file.PutInt(kWeatherSection, "imcCeil", imcCeiling) && ok;
  char visibility[32];
  // Fifteen significant digits bring back a typed decimal such as 0.1 without a tail of rounding
  // digits, and fit the buffer even with an exponent.
  std::snprintf(visibility, sizeof visibility, "%.15g", imcVisibility);
  return file.PutString(kWeatherSection, "imcVis", visibility) && ok;
}
