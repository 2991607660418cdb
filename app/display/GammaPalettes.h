// The world's 256-colour palette: the time-of-day palette file for the daylight level, the
// view (outside, or the cockpit with the panel's own 64 colours spliced in) and the scenery
// shading setting, brightened or darkened by the user's gamma level and handed to the
// current drawing surface. One per world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GFXPalette.h"

class GammaPalettes {
 public:
  // Palette entries the panel's colour file replaces in the cockpit view.
  static constexpr int kPanelFirst = 10;
  static constexpr int kPanelCount = 64;
  static constexpr int32_t kNeutralGamma = 30;

  GammaPalettes();
  ~GammaPalettes();
  GammaPalettes(const GammaPalettes&) = delete;
  GammaPalettes& operator=(const GammaPalettes&) = delete;

  // The panel colours are read again at the next request (a change of view or aircraft).
  void Invalidate() { coloursNeeded = 1; }
  // The palette is rebuilt and handed to the surface at the next request.
  void RequestApply() { applyPending = 1; }
  // Brightness 0 (night) to 1 (day) becomes the daylight index 31 to 0.
  void SetDaylight(float brightness);
  void Update() { LoadTimeOfDayPalette(); }
  GFXPalette* GetCurrent();
  // Clamped to 0 .. 100 and stored in [Settings] "GammaLevel".
  void SetGamma(int32_t level);
  void AdjustGamma(int32_t delta) { SetGamma(gamma + delta); }
  int32_t GetGamma() const { return gamma; }
  int GetDaylightIndex() const { return daylightIndex; }
  const GFXPaletteEntry* GetPanelColours() const { return panelColours; }

  // "tod%c%cb%d.ppl": e outside or i in the cockpit, s shaded scenery or u, the daylight
  // index rounded down to even.
  static std::string TimeOfDayFileName(bool outside, bool shaded, int daylightIndex);
  // Brightens or darkens entries 10 to 245 by the level; the first and last ten stay.
  static void ApplyGamma(GFXPalette& palette, int32_t level, bool cockpit);
  // Reads a panel colour file's 64 colours from the common resource set; false, with the
  // colours untouched, when it cannot be opened or holds fewer colours.
  static bool ParseColourFile(const char* name, GFXPaletteEntry* out);

 private:
  void LoadTimeOfDayPalette();
  bool LoadInto(const std::string& name);

  // The palette the surfaces point at. It keeps its address for the world's life: a newly
  // loaded file's contents are swapped into it, so no surface is left holding a freed one.
  GFXPalette* current = nullptr;
  int daylightIndex = 0;
  uint8_t reload = 1;
  uint8_t coloursNeeded = 1;
  uint8_t applyPending = 1;
  GFXPaletteEntry panelColours[kPanelCount] = {};
  // The last read of the panel colour file succeeded: only then are its colours spliced in.
  bool panelColoursRead = false;
  int32_t gamma = kNeutralGamma;
};
