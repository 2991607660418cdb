// The weather dialogs of the World menu, and the scenery service that runs them.
#pragma once

#include "dialogs/weather/WeatherForms.h"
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

// The scenery service with the weather dialogs in place of the notice that they are missing.
class WeatherDialogScenery : public SceneryServices {
 public:
  int RunDialog(svc::WeatherDialog dialog, plat::Hwnd parent) override;
};

// Puts the weather dialogs into the scenery service (after the scenery installed its own).
void InstallWeatherDialogs();
