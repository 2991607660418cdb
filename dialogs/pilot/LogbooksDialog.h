// The logbook dialog ("LOGBOOKS"): the current pilot's logbook as a nine-column list, a row
// of entry fields to add entries from, deletion, running totals by flight conditions, and on
// OK the list written back to the pilot file in one piece.
#pragma once

#include <memory>

#include "dialogs/pilot/LogbookModel.h"
#include "dialogs/pilot/PilotRecord.h"
#include "ui/Dialog.h"
#include "ui/ListView.h"

class LogbooksDialog : public Dialog {
 public:
  LogbooksDialog();
  ~LogbooksDialog() override;

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header) override;
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) override;
  plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) override;

  const LogbookModel& GetModel() const { return model; }

 private:
  void CreateList();
  void FillChoices();
  void ShowList();
  void ShowDate();
  void ShowTotals();
  void AttachSpin(DateField field);
  void ShowFields(const LogbookFields& fields);
  LogbookFields ReadFields() const;
  void Add();
  void DeleteFocusedRow();
  void WriteBack();
  static intptr_t DateBoxProc(plat::Hwnd box, uint32_t message, plat::WParam wParam,
                              plat::LParam lParam);

  PilotRecord pilot;
  std::unique_ptr<ListView> list;
  DateField focusedField = DateField::None;
  int selectedRow = -1;
  LogbookModel model;
};
