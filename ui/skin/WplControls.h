// The skinned controls' installation into the class table and what they share.
#pragma once

#include "ui/skin/Wpl.h"

namespace wplint {

// The library's own code for each skinned class, as the class table starts with it.
WplControlSkin ButtonSkin();
WplControlSkin StaticSkin();
WplControlSkin TrackbarSkin();

}  // namespace wplint

// A skinned control's WM_NCDESTROY: its procedure goes back and the old one sees the message.
plat::LResult wplControlDestroyed(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                  plat::LParam lParam);
