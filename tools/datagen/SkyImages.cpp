// The sky's images and colours: the sun's disc, the moon in its eight phases (day and night
// versions), the sun's glare atlas, the horizon's three cloud bands, the reserved sky entries
// of the time-of-day palettes, and the weather of the start-up flights.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/SkyColours.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen::palette {

namespace {

constexpr double kPi = 3.14159265358979323846;

u8 Channel(double v) { return static_cast<u8>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); }

// Dusk and dawn peak a third of the way into the dark.
double Warmth(double t) { return t < 0.66 ? std::sin(kPi * t / 0.66) : 0.0; }

GFXPaletteEntry Mix(const GFXPaletteEntry& a, double r, double g, double b, double k,
                    double light) {
  return {Channel((a.red + (r - a.red) * k) * light),
          Channel((a.green + (g - a.green) * k) * light),
          Channel((a.blue + (b - a.blue) * k) * light), a.flags};
}

}  // namespace

bool IsSkyEntry(u32 index) {
  // The cloudy sky is also the band's chroma key: it keeps its one colour all day.
  return index == kClearSky || index == kHaze || index == kFog;
}

GFXPaletteEntry SkyEntry(u32 index, double t, const GFXPaletteEntry& day) {
  const double light = 1.0 - 0.88 * t;
  const double warm = Warmth(t);
  switch (index) {
    case kClearSky:  // deepens and turns a little violet at dusk; the shading takes it to
                     // near black at night, with enough left for the gamma to lift
      return Mix(day, 70, 90, 190, 0.5 * warm + 0.3 * t, 1.0 - 0.62 * t);
    default:  // the haze at the horizon: orange at dusk
      return Mix(day, 250, 140, 80, 0.75 * warm, light);
  }
}

}  // namespace datagen::palette

namespace datagen {

namespace {

using namespace datagen::palette;
constexpr double kPi = 3.14159265358979323846;

bool SaveImage(Context& context, const char* name, int width, int height,
               const std::function<u8(int, int)>& pixel) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(width, height, 8));
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) *bitmap->GetAddress(x, y) = pixel(x, y);
  const std::string path = context.SetPath("Common", name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  if (back && back->GetWidth() == width && back->GetHeight() == height) return true;
  std::fprintf(stderr, "sky images: %s does not read back\n", name);
  return false;
}

// Coordinates of a pixel centre on the unit disc of a square image.
void Unit(int x, int y, int size, double* u, double* v) {
  const double r = size / 2.0;
  *u = (x + 0.5 - r) / (r - 0.5);
  *v = (y + 0.5 - r) / (r - 0.5);
}

constexpr int kDisc = 16;

u8 SunPixel(int x, int y) {
  double u, v;
  Unit(x, y, kDisc, &u, &v);
  const double d = u * u + v * v;
  return d > 1.0 ? kTransparent : d > 0.55 ? kSun : kLightWhite;
}

// Phase k: the sun's longitude less the moon's is 45k degrees (0 new, 4 full). Seen from
// the north, a waxing moon (5 .. 7) is lit on its right, a waning one (1 .. 3) on its left.
bool MoonLit(int phase, double u, double v) {
  const double elongation = 360.0 - 45.0 * phase;
  const double w = std::sqrt(std::fmax(0.0, 1.0 - v * v));
  const double edge = std::cos(elongation * kPi / 180.0) * w;
  if (phase == 0) return false;
  return phase >= 4 ? (phase == 4 || u >= edge) : u <= -edge;
}

u8 MoonPixel(int phase, bool night, int x, int y) {
  double u, v;
  Unit(x, y, kDisc, &u, &v);
  if (u * u + v * v > 1.0) return kTransparent;
  const bool lit = MoonLit(phase, u, v);
  // By day the moon is pale against the blue; by night its dark side shows faintly.
  if (night) return lit ? kMoonLight : kMoonDark;
  return lit ? static_cast<u8>(kGreyFirst + 13) : kTransparent;
}

// The glare atlas: 0 a soft disc, 1 a wide halo, 2 a flare ring, 3 a large ring. The Glide
// surface takes it as an alpha texture (each byte the coverage, the colour its own), so the
// bytes are coverages 0..255, not palette indices.
u8 GlarePixel(int x, int y) {
  const bool right = x >= 128, lower = y >= 128;
  const double cx = right ? 191.5 : 63.5, cy = lower ? 191.5 : 63.5;
  const double d = std::hypot(x - cx, y - cy) / 62.0;
  if (d >= 1.0) return kTransparent;
  double level = 0;
  if (!lower && !right) level = 1.0 - d * d;                                // disc
  if (!lower && right) level = std::pow(1.0 - d, 2.0);                      // halo
  if (lower && !right) level = std::exp(-std::pow((d - 0.8) / 0.08, 2.0));  // ring
  if (lower && right) level = 0.6 * std::exp(-std::pow((d - 0.6) / 0.25, 2.0));
  if (level < 0.06) return kTransparent;
  return static_cast<u8>(std::lround(level * 255));
}

// A ridge of distant cumulus in each half of the band: heavier for the cloudier states.
u8 BandPixel(int state, int x, int y) {
  const bool lower = y >= 128;
  const int top = lower ? 129 : 1, bottom = lower ? 254 : 126;
  if (y < top || y > bottom) return kTransparent;
  const double phase = lower ? 1.7 : 0.0;
  const double s = x / 256.0 * 2 * kPi;
  const double bumps = 0.5 + 0.25 * std::sin(3 * s + phase) + 0.15 * std::sin(7 * s + 2 * phase) +
                       0.1 * std::sin(13 * s + 0.5);
  const double heights[3] = {0.10, 0.22, 0.35};
  // The horizon lies 85% of the way down a panel (its top is 85 above, its foot 15 below).
  const double horizon = top + 0.85 * (bottom - top);
  const double cloudTop = horizon - heights[state] * bumps * (bottom - top);
  if (y < cloudTop || y > horizon) return kTransparent;
  const double depth = (y - cloudTop) / std::fmax(1.0, horizon - cloudTop);
  return static_cast<u8>(kCloudFirst + 5 - std::lround(depth * (state == 2 ? 5 : 3)));
}

bool EmitSkyImages(Context& context) {
  bool ok = SaveImage(context, "Sun.bmp", kDisc, kDisc, SunPixel);
  for (int phase = 0; phase < 8 && ok; ++phase)
    for (bool night : {false, true}) {
      char name[16];
      std::snprintf(name, sizeof name, "Moon0%d%c.bmp", phase, night ? 'n' : 'd');
      ok = ok && SaveImage(context, name, kDisc, kDisc,
                           [&](int x, int y) { return MoonPixel(phase, night, x, y); });
    }
  ok = ok && SaveImage(context, "sunglide.bmp", 256, 256, GlarePixel);
  const char* const bands[3] = {"hzc-cld.bmp", "hzd-cld.bmp", "hz-cld.bmp"};
  for (int state = 0; state < 3 && ok; ++state)
    ok = SaveImage(context, bands[state], 256, 256,
                   [&](int x, int y) { return BandPixel(state, x, y); });
  return ok;
}

// ---- The start-up flights' weather ----

struct FlightWeather {
  int temperatureF, pressure, surfaceDirection, surfaceSpeed;
  int aloft[2][2];  // layers 1 and 2: direction, speed
};

// A light sea breeze at San Francisco, a westerly over Paris; standard-ish air.
constexpr FlightWeather kFlightWeather[2] = {
    {61, 3002, 290, 6, {{300, 12}, {310, 18}}},
    {57, 2995, 250, 5, {{260, 10}, {270, 15}}},
};

bool WriteWeather(std::string path, const FlightWeather& w) {
  // A name holding a separator is a path to the settings reader.
  for (char& c : path)
    if (c == '/') c = '\\';
  const SettingsFile file(path.c_str());
  bool ok = file.PutInt("Weather", "surfTemp", w.temperatureF) &&
            file.PutInt("Weather", "baromPressure", w.pressure) &&
            file.PutInt("Weather", "swDir", w.surfaceDirection) &&
            file.PutInt("Weather", "swSpd", w.surfaceSpeed) &&
            file.PutInt("Weather", "swCharacter", 0) && file.PutInt("Weather", "swGustSpd", 0);
  for (int n = 1; n <= 2 && ok; ++n) {
    ok = file.PutInt("Weather", ("wa" + std::to_string(n) + "Dir").c_str(), w.aloft[n - 1][0]) &&
         file.PutInt("Weather", ("wa" + std::to_string(n) + "Spd").c_str(), w.aloft[n - 1][1]);
  }
  ok = ok && file.PutInt("Weather", "imcIMC", 0) && file.PutString("Weather", "imcVis", "20");
  const SettingsFile back(path.c_str());
  if (!ok || back.GetInt("Weather", "baromPressure", 0) != w.pressure ||
      back.GetInt("Weather", "wa2Spd", -1) != w.aloft[1][1]) {
    std::fprintf(stderr, "flights: the weather of %s does not read back\n", path.c_str());
    return false;
  }
  return true;
}

bool EmitFlightWeather(Context& context) {
  for (int region : {0, 1}) {
    std::string name = StartupFlightName(region);
    for (char& c : name)
      if (c == '\\') c = '/';
    if (!WriteWeather(context.ProgramPath(name), kFlightWeather[region])) return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("sky images", 12, datagen::EmitSkyImages);
KESTRO_DATAGEN_EMITTER("start-up flights' weather", 41, datagen::EmitFlightWeather);
