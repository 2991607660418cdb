// The aircraft menu's fuel and cabin loading, system reliability and partial-panel
// dialogs. Each reads the aircraft's state on opening and writes it back on OK only.
#pragma once

#include "dialogs/aircraft/LoadingRecord.h"
#include "ui/Dialog.h"

class FuelAndCabinLoadingDialog : public Dialog {
 public:
  FuelAndCabinLoadingDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

  const LoadingRecord& GetRecord() const { return record; }

 private:
  void ShowTank(LoadingRecord::Tank tank);
  void ShowWeights();

  LoadingRecord record;
};

class SystemReliabilityDialog : public Dialog {
 public:
  SystemReliabilityDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class PartialPanelDialog : public Dialog {
 public:
  PartialPanelDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};
