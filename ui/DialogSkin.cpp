/*
 * Makes the plain font and hands out the installed skin, or a built-in one while none is set.
 */
#include "ui/DialogSkin.h"

#include "platform/base/Metrics.h"
#include "platform/gdi/Gdi.h"

namespace {

DialogSkin gPlainSkin;
DialogSkin* gSkin = nullptr;

}  // namespace

plat::Hfont DialogSkin::CreateFont(const char* face, int size, uint32_t style, int dpi) {
  // On a base of 96, -12 at 144 dpi becomes -18; zero dpi leaves the size unscaled.
  int height = dpi > 0 ? plat::MulDiv(size, dpi, plat::kScreenDpi) : size;
  int weight = (style & kSkinFontBold) ? 700 : 400;
  return plat::CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0x20, face);
}

void SetDialogSkin(DialogSkin* skin) { gSkin = skin; }

DialogSkin& GetDialogSkin() { return gSkin ? *gSkin : gPlainSkin; }
