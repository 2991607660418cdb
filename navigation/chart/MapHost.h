// The chart view's side of its host dialog: the grid caption and readout controls, the
// toolbar's button states, the picture control's cursor and repaint, and the placement
// dialogs the tools open. The program's host talks to real windows; tests record.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

// The placement tools of the position dialog, and what their dialogs are given.
enum class PlacementTool { Enroute, Runway, Approach };

class MapHost {
 public:
  virtual ~MapHost() = default;
  virtual void PlaceControl(int id, int x, int y, int width, int height) = 0;
  virtual void HideControl(int id) = 0;
  virtual void SetControlText(int id, const char* text) = 0;
  virtual void InvalidateControl(int id) = 0;
  // A point of the picture control in the host dialog's client coordinates.
  virtual plat::Point ChartToDialog(plat::Point chart) = 0;
  virtual void SetButtonEnabled(int command, bool enabled) = 0;
  virtual void SetButtonChecked(int command, bool checked) = 0;
  // Enabled and unchecked.
  virtual void ReleaseButton(int command) = 0;
  virtual bool IsButtonChecked(int command) = 0;
  virtual void InvalidateChart() = 0;
  // The picture control's class cursor from the language resources; false when it has no
  // cursor of that id (the arrow is set then). Id 0 is the arrow.
  virtual bool SetChartCursor(int id) = 0;
  virtual void ShowWaitCursor() = 0;
  virtual void ShowArrowCursor() = 0;
  // Runs the tool's placement dialog modally for the nav-aid record; its result.
  virtual intptr_t RunPlacementDialog(PlacementTool tool, int recordIndex) = 0;
};

// The dialogs that the placement tools open live above navigation; they register here.
using PlacementDialogRunner = intptr_t (*)(PlacementTool tool, int recordIndex, plat::Hwnd parent);
void SetPlacementDialogRunner(PlacementDialogRunner runner);
PlacementDialogRunner GetPlacementDialogRunner();

// The host over the handles the chart view holds.
class WindowMapHost : public MapHost {
 public:
  void Attach(plat::Hwnd dialog, plat::Hwnd chart, plat::Hwnd toolbar) {
    dialog_ = dialog;
    chart_ = chart;
    toolbar_ = toolbar;
  }
  void PlaceControl(int id, int x, int y, int width, int height) override;
  void HideControl(int id) override;
  void SetControlText(int id, const char* text) override;
  void InvalidateControl(int id) override;
  plat::Point ChartToDialog(plat::Point chart) override;
  void SetButtonEnabled(int command, bool enabled) override;
  void SetButtonChecked(int command, bool checked) override;
  void ReleaseButton(int command) override;
  bool IsButtonChecked(int command) override;
  void InvalidateChart() override;
  bool SetChartCursor(int id) override;
  void ShowWaitCursor() override;
  void ShowArrowCursor() override;
  intptr_t RunPlacementDialog(PlacementTool tool, int recordIndex) override;

 private:
  plat::Hwnd dialog_ = nullptr;
  plat::Hwnd chart_ = nullptr;
  plat::Hwnd toolbar_ = nullptr;
};
