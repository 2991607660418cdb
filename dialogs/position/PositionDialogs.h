// The position-aircraft dialog, which hosts the chart view with its toolbar, and the three
// placement dialogs its tools open over it: on a VOR radial ("MapEnroute"), on an approach
// course ("MapApproach") and on a runway end ("MapRunway"). They write the chart view's
// placement target; the main command handler moves the aircraft afterwards.
#pragma once

#include <cstdint>

#include "navigation/chart/MapHost.h"
#include "ui/Dialog.h"

class PositionAircraftDialog : public Dialog {
 public:
  PositionAircraftDialog();
  ~PositionAircraftDialog() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnSetCursor(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam) override;
  plat::LResult OnCtlColorStatic(plat::Hwnd window, plat::WParam dc, plat::LParam control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;

  // The toolbar's button count for a region: 20 in North America, 19 in Europe.
  static int ButtonCount(int region);
  plat::Hwnd GetToolbar() const { return toolbar_; }

 private:
  void CreateToolbar(plat::Hwnd window);
  // The pressed state of the command's button; the other tools are released.
  void ChooseTool(int command);
  // OK, Cancel and the close button: the chart's resources go, the toolbar brush comes back.
  void Finish(intptr_t result, bool resolve);
  plat::LResult OnChartMouse(uint32_t message);

  plat::Hwnd toolbar_ = nullptr;
  uintptr_t savedToolbarBrush_ = 0;
  bool brushSaved_ = false;
};

class MapEnrouteDialog : public Dialog {
 public:
  MapEnrouteDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void SetVorIndex(int index) { vorIndex_ = index; }
  // The resource string naming a VOR of those station flags.
  static uint32_t KindTextId(uint16_t flags);
  int GetRadial() const { return radial_; }
  int GetHeading() const { return heading_; }

 private:
  void ResetHeadingSpin();
  void Place();

  int32_t radial_ = 0;
  int32_t distance_ = 0;
  int32_t altitude_ = 0;
  int32_t heading_ = 0;
  int vorIndex_ = 0;
};

class MapApproachDialog : public Dialog {
 public:
  MapApproachDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void SetIlsIndex(int index) { ilsIndex_ = index; }
  // "ILS", "LOC ...", "LDA", "SDF" and "/DME" by the station flags.
  static std::string KindText(uint16_t flags);

 private:
  void Place();

  int ilsIndex_ = 0;
  int32_t course_ = 0;
  int32_t distance_ = 0;
  int32_t altitude_ = 0;
  int32_t heading_ = 0;
};

class MapRunwayDialog : public Dialog {
 public:
  MapRunwayDialog();
  ~MapRunwayDialog() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void SetAirportIndex(int index) { airportIndex_ = index; }

 private:
  int airportIndex_ = 0;
};

// Runs the placement dialog of a chart tool over the position dialog; the chart view calls it.
intptr_t RunPlacementDialog(PlacementTool tool, int recordIndex, plat::Hwnd parent);
// Registers the placement dialogs with the chart view.
void InstallPositionDialogs();
