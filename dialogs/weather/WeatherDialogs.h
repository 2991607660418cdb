// The weather dialogs of the World menu, and the scenery service that runs them.
#pragma once

#include <memory>

#include "dialogs/weather/WeatherForms.h"
#include "navigation/FlightPlan.h"
#include "ui/ListView.h"
#include "ui/Dialog.h"
#include "world/ScenerySubsystem.h"

// Temperature, pressure and the surface wind.
class SurfaceConditionsDialog : public Dialog {
 public:
  SurfaceConditionsDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;
  ~SurfaceConditionsDialog() override;

 private:
  // The spin follows the pressure field that last took the focus.
  void ShowPressure(int field);
  void ValidatePressure(bool wrap);
  void ValidateTemperature(bool wrap);
  void ValidateDirection();
  void ValidateSpeed(bool wrap);
  void ValidateGust();
  void SelectGusty(bool gusty);
  void Apply();

  int inches_ = 29, hundredths_ = 92, temperature_ = 59;
  int openingInches_ = 29, openingHundredths_ = 92, openingTemperature_ = 59;
  int direction_ = 360, speed_ = 0, gust_ = 0;
  int pressureField_ = 0;
};

// The nine wind layers aloft in a list; the fields edit the selected rows.
class WindsAloftDialog : public Dialog {
 public:
  WindsAloftDialog();
  ~WindsAloftDialog() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) override;
  plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) override;
  static wxform::WindsAloftTable& Table();

 private:
  void FillList();
  void ShowEdit();
  void SelectGusty(bool gusty);
  void ApplyToSelectedRows();

  std::unique_ptr<ListView> list_;
  int lastSelected_ = -1;
  wxform::WindRow edit_;
};

// The three cloud layers, or instrument conditions with a ceiling and a visibility.
class CloudsAndVisibilityDialog : public Dialog {
 public:
  CloudsAndVisibilityDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnHScroll(int code, int position, plat::Hwnd scrollBar) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;

 private:
  void SetImcMode(bool imc);
  void StepBase(int layer, bool wrap, int delta);
  void StepThickness(int layer, bool wrap, int delta);
  void Apply();
};

// The flight plan's weather at the departure, en route and at the destination; it only reads.
class WxBriefingDialog : public Dialog {
 public:
  WxBriefingDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

// What the briefing reads of a plan's weather section. The section keeps no elevation of its
// own: the base of its surface wind band is the ground of the section (metres), the same
// ground below which the plan's winds are calm.
wxform::BriefingRecord BriefingRecordOf(const PlanWeather& section);

// The scenery service with the weather dialogs in place of the notice that they are missing.
class WeatherDialogScenery : public SceneryServices {
 public:
  int RunDialog(svc::WeatherDialog dialog, plat::Hwnd parent) override;
};

// Puts the weather dialogs into the scenery service (after the scenery installed its own).
void InstallWeatherDialogs();
