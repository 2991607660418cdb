/*
 * Holds the current texture mode, which starts as software and ignores unknown values.
 */
#include "graphics/MaterialView.h"

namespace {

u32 gTextureMode = kMaterialTextureSoftware;

}  // namespace

void SetMaterialTextureMode(u32 mode) {
  if (mode == kMaterialTextureSoftware || mode == kMaterialTextureGlide) gTextureMode = mode;
}

u32 GetMaterialTextureMode() { return gTextureMode; }
