// The facility set-up of the World menu: the nav-aid sheet, one page per station kind that
// lists, searches and shows its stations and opens their set-up dialog, and the airports
// wizard, whose airport page chooses the field and whose runway page the runway and the
// start. Both run over the region's facility directory, which they are handed.
#pragma once

#include <cstdint>

#include "ui/PropertySheet.h"

class FacilityDirectory;

// A page's station list with its search edit and the chosen item's text.
class FacilityList {
 public:
  static constexpr int kItemSize = 50;

  FacilityList(int list, int listBox, int searchEdit)
      : list_(list), listBox_(listBox), searchEdit_(searchEdit) {}
  int GetList() const { return list_; }
  int GetListBox() const { return listBox_; }
  int GetSearchEdit() const { return searchEdit_; }
  const char* GetItemText() const { return item_; }
  // The list's selection becomes the current row and its text the item (and, when asked,
  // the search edit's); the entry of the row, or -1 without a selection.
  int TakeSelection(plat::Hwnd page, FacilityDirectory& directory, bool intoEdit);
  // The typed prefix selects the first item from the third row on, wrapping, with the row
  // before it on top; the entry of the row found, or -1.
  int Search(plat::Hwnd page, FacilityDirectory& directory);
  void Remember(plat::Hwnd page, FacilityDirectory& directory) const;

 private:
  int list_;
  int listBox_;
  int searchEdit_;
  char item_[kItemSize + 1] = {};
};

// What a nav-aid page shares: its list, the information shown, its set-up command.
class FacilityListPage : public FakeTabPropertyPage {
 public:
  FacilityListPage(const char* templateName, const char* title, int list, int listBox,
                   int searchEdit, uint32_t helpContext);
  void SetContext(FacilityDirectory* directory) { directory_ = directory; }
  const char* GetItemText() const { return list_.GetItemText(); }

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 protected:
  // The station's information fields for a directory entry.
  virtual void ShowInfo(uint32_t entry) = 0;
  // The radio choices checked from the shared choices when the page opens.
  virtual void ShowChoices() {}
  // The set-up command; a set-up dialog that ended non-zero closes the sheet with OK.
  virtual void RunSetup() = 0;
  virtual int SetupCommand() const = 0;
  void CloseSheetWhen(intptr_t setupResult);
  bool IsChecked(int id) const;

  FacilityDirectory* directory_ = nullptr;

 private:
  FacilityList list_;
  uint32_t helpContext_;
};

class NavAidVORPage : public FacilityListPage {
 public:
  NavAidVORPage();
  plat::LResult OnInitDialog(plat::Hwnd window) override;

 protected:
  void ShowInfo(uint32_t entry) override;
  void ShowChoices() override;
  void RunSetup() override;
  int SetupCommand() const override;
};

class NavAidNDBPage : public FacilityListPage {
 public:
  NavAidNDBPage();

 protected:
  void ShowInfo(uint32_t entry) override;
  void ShowChoices() override;
  void RunSetup() override;
  int SetupCommand() const override;
};

class NavAidILSPage : public FacilityListPage {
 public:
  NavAidILSPage();

 protected:
  void ShowInfo(uint32_t entry) override;
  void ShowChoices() override;
  void RunSetup() override;
  int SetupCommand() const override;
};

class NavAidWaypointsPage : public FacilityListPage {
 public:
  NavAidWaypointsPage();

 protected:
  void ShowInfo(uint32_t entry) override;
  void RunSetup() override;
  int SetupCommand() const override;
};

class NavAidTabDialog : public FakeTabPropertySheet {
 public:
  explicit NavAidTabDialog(FacilityDirectory* directory);
  ~NavAidTabDialog() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  void DeleteSheet();

 private:
  FacilityDirectory* directory_;
  FacilityListPage* pages_[4] = {};
};

void RunNavAidTabDialog(plat::Hwnd parent, FacilityDirectory& directory);

// ---- The airports wizard ----

class AirportsPage : public FakePropertyPage {
 public:
  AirportsPage();
  void SetContext(FacilityDirectory* directory) { directory_ = directory; }
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  void MoveForEurope(plat::Hwnd window);

  FacilityDirectory* directory_ = nullptr;
  FacilityList list_;
};

class RunwaysPage : public FakePropertyPage {
 public:
  RunwaysPage();
  void SetContext(FacilityDirectory* directory) { directory_ = directory; }
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  void OnUser99(plat::WParam wParam, int lParamLow) override;

 private:
  void Apply();

  FacilityDirectory* directory_ = nullptr;
};

class AirportsWizard : public FakePropertySheet {
 public:
  explicit AirportsWizard(FacilityDirectory* directory);
  ~AirportsWizard() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  void DeleteSheet();

 private:
  FacilityDirectory* directory_;
  AirportsPage* airports_ = nullptr;
  RunwaysPage* runways_ = nullptr;
};

void RunAirportsWizardDialog(plat::Hwnd parent, FacilityDirectory& directory);

// Europe's airports have no type and lights fields: an airport page hides the type and
// moves the services frame and its marks up into their place.
void MoveAirportFieldsForEurope(plat::Hwnd page);

// The ATC start position of a row of the start list: on the runway, at parking, on the
// downwind, on base, on final; the runway for a row outside the list.
int StartPositionOfChoice(int row);

// Hands the two runners to the facility directory.
void InstallFacilityDialogs();
