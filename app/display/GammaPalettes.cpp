/*
 * Keeps one palette object matched to the daylight, the view and the gamma level. SetDaylight and
 * SetGamma change no colours themselves: they raise a flag and have the panel drawn again, and the
 * next GetCurrent does the work. It loads the palette file for the time of day, lays the panel's
 * own colours over it in an inside view, scales the result by the gamma and gives it to the
 * current surface. With nothing pending GetCurrent returns the palette as it stands, so it can be
 * called on every frame.
 */
#include "app/display/GammaPalettes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/display/ScreenModes.h"
#include "app/resources/ResourceSet.h"
#include "app/services/AircraftServices.h"
#include "app/services/SceneryServices.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

namespace {

constexpr int kStaticCount = 10;
constexpr int kWorldFirst = GammaPalettes::kPanelFirst + GammaPalettes::kPanelCount;  // 74
// On a 256-colour display Windows keeps the first ten and last ten entries for its static colours,
// so the gamma stops at 245.
constexpr int kLastChanged = 245;
constexpr int kColourLineLength = 256;
constexpr int kHeaderLines = 3;

// A world can end while a display surface still points at its palette (the display goes
// after the world at exit); such palettes stay here, and the next world's first load reuses
// one, so that no surface ever reads a freed palette.
std::vector<std::unique_ptr<GFXPalette>>& ParkedPalettes() {
  static std::vector<std::unique_ptr<GFXPalette>> parked;
  return parked;
}

bool IsOutsideView() {
  const int mode = svc::Scenery().GetViewMode();
  return mode == 4 || mode == 5;
}

uint8_t Scaled(uint8_t value, double factor) {
  const double v = static_cast<double>(value) * factor;
  return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

GammaPalettes::GammaPalettes()
    : gamma(std::clamp(gSettings.GetInt("Settings", "GammaLevel", kNeutralGamma), 0, 100)) {}

GammaPalettes::~GammaPalettes() {
  if (current) ParkedPalettes().emplace_back(current);
}

void GammaPalettes::SetDaylight(float brightness) {
  // Full daylight gives 0 and darkness 31; 0.5 gives 31 - 15 = 16. An unchanged step returns at
  // once, which spares a file load and a panel redraw.
  const int index = std::clamp(31 - static_cast<int>(brightness * 31.0f), 0, 31);
  if (index == daylightIndex) return;
  daylightIndex = index;
  reload = 1;
  gWorld.ClearPanelDrawn();
}

GFXPalette* GammaPalettes::GetCurrent() {
  LoadTimeOfDayPalette();
  return current;
}

void GammaPalettes::SetGamma(int32_t level) {
  gamma = std::clamp(level, 0, 100);
  applyPending = 1;
  gSettings.PutInt("Settings", "GammaLevel", gamma);
  gWorld.ClearPanelDrawn();
}

std::string GammaPalettes::TimeOfDayFileName(bool outside, bool shaded, int index) {
  char name[32];
  // Clearing the lowest bit lets two steps share a file: 17, outside and unshaded, gives
  // todeub16.ppl, and 31 uses 30.
  std::snprintf(name, sizeof name, "tod%c%cb%d.ppl", outside ? 'e' : 'i', shaded ? 's' : 'u',
                std::clamp(index, 0, 31) & ~1);
  return name;
}

void GammaPalettes::ApplyGamma(GFXPalette& palette, int32_t level, bool cockpit) {
  // Built from the colours as loaded, before the factor touches them, and at neutral gamma too.
  gIdentityPalette.Build(&palette);
  if (level == kNeutralGamma) return;
  const double base = level > kNeutralGamma ? (level - kNeutralGamma) * 0.02142857142857143 + 1.0
                                            : (level / 30.0 + 1.0) / 2.0;
  // The factor leans on how bright the picture already is: a palette of average brightness
  // one half stays, a darker one gets the whole factor and a brighter one the opposite.
  const int first = cockpit ? kWorldFirst : kPanelFirst;
  double sum = 0;
  for (int i = first; i <= kLastChanged; ++i) {
    const GFXPaletteEntry& e = palette.entries[i];
    sum += 3.0 * e.red + 6.0 * e.green + e.blue;
  }
  const double maximum = 2550.0 * (kLastChanged - first + 1);
  // With base 2, a palette at a quarter of full brightness gets (2 - 1) * (1 - 0.5) + 1 = 1.5, and
  // one at three quarters gets 0.5. In the cockpit the panel takes a quarter of the change: 1.125
  // for 1.5.
  const double factor = (base - 1.0) * (1.0 - 2.0 * sum / maximum) + 1.0;
  const double panelFactor = cockpit ? (factor - 1.0) * 0.25 + 1.0 : factor;
  for (int i = kPanelFirst; i <= kLastChanged; ++i) {
    const double f = i < kWorldFirst ? panelFactor : factor;
    GFXPaletteEntry& e = palette.entries[i];
    e.red = Scaled(e.red, f);
    e.green = Scaled(e.green, f);
    e.blue = Scaled(e.blue, f);
  }
}

bool GammaPalettes::ParseColourFile(const char* name, GFXPaletteEntry* out) {
  if (!name || !name[0] || !gCommonResources.OpenFile(name)) {
    plat::DebugPrintf("GammaPalettes: panel colour file \"%s\" not found\n", name ? name : "");
    return false;
  }
  char line[kColourLineLength];
  bool ok = true;
  for (int i = 0; i < kHeaderLines + kStaticCount && ok; ++i)
    ok = gCommonResources.ReadLine(line, sizeof line) != nullptr;
  GFXPaletteEntry colours[kPanelCount] = {};
  // Colours go to a local array first, so out is untouched unless every line holds three values.
  // They are clamped, 300 to 255, and text after the third is ignored.
  for (int i = 0; i < kPanelCount && ok; ++i) {
    ok = gCommonResources.ReadLine(line, sizeof line) != nullptr;
    int values[3] = {};
    int found = 0;
    for (char* token = ok ? std::strtok(line, ", \t") : nullptr; token && found < 3;
         token = std::strtok(nullptr, ", \t")) {
      values[found++] = std::clamp(std::atoi(token), 0, 255);
    }
    ok = ok && found == 3;
    colours[i] = {static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                  static_cast<uint8_t>(values[2]), 0};
  }
  gCommonResources.CloseFile();
  if (!ok) {
    plat::DebugPrintf("GammaPalettes: panel colour file \"%s\" holds fewer than %d colours\n", name,
                      kPanelCount);
    return false;
  }
  std::memcpy(out, colours, sizeof colours);
  return true;
}

bool GammaPalettes::LoadInto(const std::string& name) {
  // The file loads on its own first: one that does not load leaves the palette in use.
  std::unique_ptr<GFXPalette> loaded(gCommonResources.LoadPalette(name.c_str(), 0));
  if (!loaded) return false;
  if (!current) {
    std::vector<std::unique_ptr<GFXPalette>>& parked = ParkedPalettes();
    if (!parked.empty()) {
      current = parked.back().release();
      parked.pop_back();
    } else {
      current = new GFXPalette;
    }
  }
  // The contents change but the object stays, so a surface that holds this pointer keeps a valid
  // one.
  current->SwapContents(*loaded);
  return true;
}

void GammaPalettes::LoadTimeOfDayPalette() {
  const bool outside = IsOutsideView();
  bool splice = false;
  if (outside) {
    if (coloursNeeded) applyPending = 1;
    coloursNeeded = 0;
  } else if (reload || coloursNeeded) {
    // The 32 daylight steps map onto 0 to 11 here: step 31 gives 11.625, cut to 11.
    const std::string name =
        svc::Aircraft().FormatViewPaletteName(static_cast<int>(daylightIndex * 0.375));
    panelColoursRead = ParseColourFile(name.c_str(), panelColours);
    applyPending = 1;
    coloursNeeded = 0;
  }
  splice = !outside && panelColoursRead;
  if (!applyPending && !reload) return;
  const std::string name =
      TimeOfDayFileName(outside, gWorld.GetSceneryGraphicsSetting(1) > 0, daylightIndex);
  // Cleared before the load, so a missing file is tried once and not again on each call.
  reload = applyPending = 0;
  if (!LoadInto(name)) return;
  // The panel colours go in before the gamma, which then works on them too. As the file was just
  // loaded, one gamma is not applied on top of another.
  if (splice) std::memcpy(&current->entries[kPanelFirst], panelColours, sizeof panelColours);
  ApplyGamma(*current, gamma, !outside);
  SetSurfacePalette(MainWindow::GetCurrentSurface(), current, 1);
}
