// The date-and-time dialog: the simulation clock's date and time, shown in the zone mode
// the user picks (Zulu, a manual zone, or the zone of the aircraft's position), with spin
// controls stepping the field that has the focus.
#pragma once

#include "dialogs/options/DateAndTimeFields.h"
#include "ui/Dialog.h"

class DateAndTimeDialog : public Dialog {
 public:
  DateAndTimeDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;

  const DateAndTimeFields& GetFields() const { return fields; }

 private:
  void ShowTime();
  void ShowDate();
  void OnFieldFocus(int id);
  void OnFieldDone(int id);
  int ZoneSelection() const;

  DateAndTimeFields fields;
  int activeDateField = 0;  // the edit a spin step changes, 0 for none
  int activeTimeField = 0;
};
