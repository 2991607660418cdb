#include "aircraft/AutoComplex.h"

#include "app/World.h"

namespace {

// By setting id: terrain range, terrain texture, aircraft shadows, cloud distance, building
// density, building texture, sun, moon, stars, sky texture, runway markings, runway
// lighting, runway texture, obstacles.
constexpr int32_t k90[] = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 2, 2, 0, 0};
constexpr int32_t k133[] = {0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 2, 2, 0, 0};
constexpr int32_t k166[] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 2, 2, 1, 0};
constexpr int32_t k200[] = {100, 1, 1, 100, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0};

AutoComplex90 gAutoComplex90;
AutoComplex133 gAutoComplex133;
AutoComplex166 gAutoComplex166;
AutoComplex200 gAutoComplex200;

// Fastest first, written out so the order never rests on how globals are constructed.
AutoComplex* const kPresets[] = {&gAutoComplex200, &gAutoComplex166, &gAutoComplex133,
                                 &gAutoComplex90};

}  // namespace

void AutoComplex::ApplyValues(const int32_t (&values)[kSettingCount]) {
  for (int32_t id = 0; id < kSettingCount; ++id) gWorld.SetSceneryGraphicsSetting(id, values[id]);
}

void AutoComplex90::Apply() { ApplyValues(k90); }
void AutoComplex133::Apply() { ApplyValues(k133); }
void AutoComplex166::Apply() { ApplyValues(k166); }
void AutoComplex200::Apply() { ApplyValues(k200); }

const AutoComplex* AutoComplex::Choose(int mhz) {
  for (AutoComplex* preset : kPresets) {
    if (preset->GetMHz() <= mhz) {
      preset->Apply();
      return preset;
    }
  }
  return nullptr;
}
