// The skinned controls' installation into the class table and what they share.
#pragma once

#include <string>

#include "ui/skin/Wpl.h"

namespace wplint {

// The library's own code for each skinned class, as the class table starts with it.
WplControlSkin ButtonSkin();
WplControlSkin StaticSkin();
WplControlSkin TrackbarSkin();
WplControlSkin TabSkin();
WplControlSkin TreeSkin();
WplControlSkin VideoSkin();

// A skin-authoring fault found while painting goes to the debugger once per run under its
// caption: a message box there would re-enter the painting.
void SayOnce(const char* caption, const std::string& text);

// The first half of the change pattern: the replaced procedure carries the message out
// and what it invalidated is validated again; the caller then invalidates only what
// changed. A control still waiting for its first paint (waiting true) keeps its whole
// update and the caller leaves it alone.
plat::LResult QuietChange(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam, bool* waiting);

}  // namespace wplint

// A skinned control's WM_NCDESTROY: its procedure goes back and the old one sees the message.
plat::LResult wplControlDestroyed(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                  plat::LParam lParam);
