// The pilot selection dialog ("SelectPilot"), which chooses, creates and deletes pilots, and
// the pilot status dialog ("PilotStatus"), a check list of the current pilot's totals.
#pragma once

#include <string>

#include "dialogs/pilot/PilotSelection.h"
#include "ui/Dialog.h"

class SelectPilotDialog : public Dialog {
 public:
  SelectPilotDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  void FillNames();
  void UpdateDeleteButton();
  void ShowError(uint32_t text);
  void Accept();

  SelectPilotModel model;
};

class PilotStatusDialog : public Dialog {
 public:
  PilotStatusDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) override;
  plat::LResult OnDestroy() override;

  void AddRow(const char* text, int status);

 private:
  // Green check, grey check, red cross, no check: the rows' marks by status.
  plat::Hbitmap marks[4] = {};
};

// Tells the user what became of a pilot file that did not read, when the record's last load
// found one (or a copy is named); nothing otherwise.
void TellAboutDamagedPilotFile(plat::Hwnd parent, const PilotRecord& record);
void TellAboutDamagedPilotFile(plat::Hwnd parent, const std::string& copy);
// Tells the user that the pilot's file could not be written and the old one stays.
void TellPilotFileNotSaved(plat::Hwnd parent, const std::string& pilot);
