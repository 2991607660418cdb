// The time-of-day palettes and the panel colour files. The world palette is full daylight;
// each even daylight index 0 (day) to 30 (night) darkens it, warms it towards dawn and dusk
// and turns it blue at night, with its own shade, haze and translucency tables. The lights,
// stars, sun and moon keep their colours, and the chroma colours stay keys. The panel colour
// files carry the panel block for twelve daylight steps, darkening and reddening towards
// the night panel lighting, under every name the aircraft's views ask for.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/SkyColours.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen::palette {

namespace {

constexpr int kDaylightSteps = 16;  // indices 0, 2, ..., 30
constexpr int kPanelSteps = 12;

bool KeepsItsColour(u32 i) {
  return i == kShadowChroma || i == kRunwayChroma || i == kRunwayChromaPaved || i == kMoonChroma ||
         i == kCloudySky || (i >= kLightGreen && i <= kLightStrobe) || i == kStar || i == kSun ||
         i == kNightLight || i == kMoonLight || i == kMoonDark || i == kTranslucentClear;
}

u8 Channel(double v) { return static_cast<u8>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); }

// t is 0 at full day and 1 at the darkest night.
GFXPaletteEntry DarkenWorld(const GFXPaletteEntry& e, double t) {
  const double light = 1.0 - 0.78 * t;
  const double warm = std::sin(3.14159265358979 * t) * 0.18;  // dawn and dusk
  const double blue = t * t * 0.25;                           // night
  return {Channel(e.red * light * (1.0 + warm)), Channel(e.green * light * (1.0 + warm * 0.3)),
          Channel(e.blue * light * (1.0 - warm * 0.5 + blue)), e.flags};
}

// The clouds stay grey all day: they darken with the light, warm only faintly at dawn and
// dusk and take a little of the night's blue, so that at night they are a dim grey.
GFXPaletteEntry DarkenCloud(const GFXPaletteEntry& e, double t) {
  const double light = 1.0 - 0.78 * t;
  const double warm = std::sin(3.14159265358979 * t) * 0.04;
  const double blue = t * t * 0.12;
  return {Channel(e.red * light * (1.0 + warm)), Channel(e.green * light),
          Channel(e.blue * light * (1.0 - warm + blue)), e.flags};
}

bool IsCloudGrey(u32 i) { return i >= kCloudFirst && i < kCloudFirst + kCloudShades; }

GFXPaletteEntry DarkenPanel(const GFXPaletteEntry& e, int step) {
  const double t = static_cast<double>(step) / (kPanelSteps - 1);
  const double light = 1.0 - 0.6 * t;
  return {Channel(e.red * light * (1.0 + 0.25 * t)), Channel(e.green * light),
          Channel(e.blue * light * (1.0 - 0.2 * t)), e.flags};
}

GFXPalette* MakeTimeOfDayPalette(int index) {
  const double t = static_cast<double>(index) / 30.0;
  GFXPaletteEntry entries[256];
  const GFXPaletteEntry* world = WorldColours();
  for (u32 i = 0; i < 256; ++i) {
    const bool changes = i >= kWorldFirst && i <= kWorldLast && !KeepsItsColour(i);
    entries[i] = IsSkyEntry(i)    ? SkyEntry(i, t, world[i])
                 : IsCloudGrey(i) ? DarkenCloud(world[i], t)
                 : changes        ? DarkenWorld(world[i], t)
                                  : world[i];
  }
  std::unique_ptr<GFXPalette> palette(GFXPalette::CreateFromEntries(entries));
  if (!palette || !BuildWorldTables(*palette) || !CheckChromaColours(*palette)) return nullptr;
  return palette.release();
}

bool EmitTimeOfDayPalettes(Context& context) {
  for (int step = 0; step < kDaylightSteps; ++step) {
    const int index = step * 2;
    std::unique_ptr<GFXPalette> palette(MakeTimeOfDayPalette(index));
    if (!palette) {
      std::fprintf(stderr, "time-of-day palette %d could not be built\n", index);
      return false;
    }
    // The views and the scenery shading share the colours; each has its own file.
    for (const char* kind : {"eu", "es", "iu", "is"}) {
      char name[32];
      std::snprintf(name, sizeof name, "tod%sb%d.ppl", kind, index);
      if (!SavePaletteFile(*palette, context.SetPath("Common", name), 0)) return false;
    }
  }
  return true;
}

std::string PanelColourText(int step) {
  const GFXPaletteEntry* world = WorldColours();
  std::string text =
      "Kestro panel colours\r\nstep " + std::to_string(step) + "\r\nred, green, blue\r\n";
  char line[32];
  for (u32 i = 0; i < kPanelFirst + kPanelCount; ++i) {
    const GFXPaletteEntry e = i < kPanelFirst ? world[i] : DarkenPanel(world[i], step);
    std::snprintf(line, sizeof line, "%u, %u, %u\r\n", e.red, e.green, e.blue);
    text += line;
  }
  return text;
}

bool EmitPanelColourFiles(Context& context) {
  static const char* const kPanelPrefixes[] = {"s", "b", "ba", "k", "j"};
  static const char* const kTypePrefixes[] = {"172", "bon", "bar", "kin", "cit", "17R"};
  static const char* const kViews[] = {"f", "fl", "l", "bl", "b", "br", "r", "fr"};
  for (int step = 0; step < kPanelSteps; ++step) {
    const std::string text = PanelColourText(step);
    const std::vector<u8> bytes(text.begin(), text.end());
    auto write = [&](const std::string& stem) {
      return WriteHostFile(context.SetPath("Common", stem + std::to_string(step) + ".pal"), bytes);
    };
    for (const char* prefix : kPanelPrefixes)
      if (!write(std::string(prefix) + "_pnl")) return false;
    for (const char* type : kTypePrefixes)
      for (const char* view : kViews)
        if (!write(std::string(type) + "_" + view)) return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen::palette

KESTRO_DATAGEN_EMITTER("time-of-day palettes", 11, datagen::palette::EmitTimeOfDayPalettes);
KESTRO_DATAGEN_EMITTER("panel colour files", 11, datagen::palette::EmitPanelColourFiles);
