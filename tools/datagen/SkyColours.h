// The colours of the sky's reserved palette entries through the day: the time-of-day
// palettes take them from here, so that the sky is blue by day, warm at the horizon at dusk
// and near black at night.
#pragma once

#include "graphics/GFXPalette.h"

namespace datagen::palette {

// Whether the sky owns the entry's colour in the time-of-day palettes.
bool IsSkyEntry(u32 index);
// The entry at darkness t: 0 full day, 1 the darkest night.
GFXPaletteEntry SkyEntry(u32 index, double t, const GFXPaletteEntry& day);

}  // namespace datagen::palette
