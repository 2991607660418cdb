/*
 * Builds the button list that a chart toolbar is filled with, in display order, with separators
 * between the groups. Buttons are appended to a vector the caller owns, so a dialog can add its
 * own tools after MapToolbarButtons returns.
 */
#include "dialogs/position/MapToolbar.h"

#include "navigation/chart/MapView.h"

void AddMapToolbarButton(std::vector<plat::TbButton>& buttons, int image, int command,
                         uint8_t style) {
  plat::TbButton b;
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = plat::kTbstateEnabled;
  b.fsStyle = style;
  buttons.push_back(b);
}

void AddMapToolbarSeparator(std::vector<plat::TbButton>& buttons) {
  plat::TbButton b;
  b.fsStyle = plat::kTbstyleSep;
  buttons.push_back(b);
}

std::vector<plat::TbButton> MapToolbarButtons(bool europe) {
  std::vector<plat::TbButton> buttons;
  // With europe set the loop stops after image 5; otherwise image 6 is added too.
  const int layers = europe ? 6 : 7;
  for (int i = 0; i < layers; ++i)
    AddMapToolbarButton(buttons, i, chart::kCmdAirports + i, plat::kTbstyleCheck);
  AddMapToolbarButton(buttons, 18, chart::kCmdFrequencies, plat::kTbstyleCheck);
  AddMapToolbarSeparator(buttons);
  AddMapToolbarButton(buttons, 7, chart::kCmdZoomIn, plat::kTbstyleCheck);
  AddMapToolbarButton(buttons, 8, chart::kCmdZoomOut, plat::kTbstyleCheck);
  AddMapToolbarSeparator(buttons);
  // Images 9 to 12 pair with four consecutive command ids starting at kCmdScrollUp.
  for (int i = 0; i < 4; ++i)
    AddMapToolbarButton(buttons, 9 + i, chart::kCmdScrollUp + i, plat::kTbstyleButton);
  AddMapToolbarSeparator(buttons);
  return buttons;
}
