// Between the list box and the combo box: the messages a combo box's pop-up list and its
// owner exchange.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat::controls {

// From a combo box to its pop-up list.
constexpr uint32_t kLbxStartTracking = kWmUser + 0x7F00;  // wParam 1: the opening click is down
// From the pop-up list to its combo box: the user picked an item (wParam 1) or cancelled (0).
constexpr uint32_t kCbxListDone = kWmUser + 0x7F01;

}  // namespace plat::controls
