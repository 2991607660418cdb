// The chart toolbar's buttons as both map dialogs (the position dialog and the planner's map
// page) lay them out: the layers, zoom and scroll; each dialog appends its own tools.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/Toolbar.h"

void AddMapToolbarButton(std::vector<plat::TbButton>& buttons, int image, int command,
                         uint8_t style);
void AddMapToolbarSeparator(std::vector<plat::TbButton>& buttons);
// Europe's chart has no sixth-layer button.
std::vector<plat::TbButton> MapToolbarButtons(bool europe);
