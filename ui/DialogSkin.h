// What the dialog framework asks of the skinning library: a dialog's palette before its
// window opens and the message box's text font. Without a skin the palette is left alone
// and the font is a plain one of the face and size asked for.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class DialogSkin {
 public:
  virtual ~DialogSkin() = default;
  virtual void LoadPalette(plat::Hinstance, uint32_t) {}
  // size: negative for a character height in pixels at 96 dots per inch; style bit 8 bold.
  virtual plat::Hfont CreateFont(const char* face, int size, uint32_t style, int dpi);
};

constexpr uint32_t kSkinFontBold = 0x8;

// Null puts the plain look back.
void SetDialogSkin(DialogSkin* skin);
DialogSkin& GetDialogSkin();
