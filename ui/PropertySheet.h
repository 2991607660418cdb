// Multi-page dialogs built from the program's own classes. A sheet is a modal Dialog whose
// template holds the frame, the background and the sheet's buttons; each page is a
// modeless Dialog on its own template, a child of the sheet shown over it. Pages keep
// their windows while the user moves between them; at the end every page gets OK or
// Cancel once and is destroyed. The wizard shows one page at a time with Back and
// Next/Finish; the tabbed sheet has tab buttons 1900 + page index, OK and Cancel. Sheets
// do not own their pages.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Dialog.h"

constexpr int kIdcWizardBack = 1716;
constexpr int kIdcWizardNext = 1717;
constexpr int kMaxTabPages = kIdcLastTab - kIdcFirstTab + 1;
// The forward button's captions: while pages follow, and on the last page.
constexpr uint32_t kWizardNextString = 50;
constexpr uint32_t kWizardFinishString = 51;

class FakePropertyPage : public Dialog {
 public:
  FakePropertyPage(const char* templateName, const char* title);
  const char* GetTitle() const { return title; }
  // Cancels the whole sheet from one of the page's own buttons.
  int CancelSheet();
  // Gives the page the command (1 apply, 2 discard), then destroys its window.
  virtual void Close(int commandId);

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCtlColorStatic(plat::Hwnd window, plat::WParam dc, plat::LParam control) override;

 protected:
  // Fits the page and puts it hidden at the given point of the sheet's client area.
  plat::LResult PlacePage(plat::Hwnd window, plat::Point at);

 private:
  const char* title;
};

class FakeTabPropertyPage : public FakePropertyPage {
 public:
  FakeTabPropertyPage(const char* templateName, const char* title);
  // Below the sheet's first tab button.
  plat::LResult OnInitDialog(plat::Hwnd window) override;
};

class FakePropertySheet : public Dialog {
 public:
  FakePropertySheet(const char* templateName, uint32_t paletteId);
  void AddPage(FakePropertyPage* page) { pages.push_back(page); }
  int GetPageCount() const { return static_cast<int>(pages.size()); }
  int GetCurrentPage() const { return currentPage; }
  int GetPreviousPage() const { return previousPage; }
  void ShowPage();
  // Creates the page of that index hidden, with its title as the caption.
  void ShowPageByIndex(int index);

  virtual plat::LResult Next();
  virtual plat::LResult Back();
  virtual plat::LResult Finish();
  virtual plat::LResult Cancel();
  virtual void OnPagesDone() {}

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnPageShown(plat::Hwnd sheet) override;
  void OnUser100(plat::WParam index) override;

 private:
  FakePropertyPage* Page(int index) const;
  void HideCurrent();
  void CloseAll(int commandId);

  std::vector<FakePropertyPage*> pages;
  int32_t currentPage = 0;
  int32_t previousPage = 0;
};

class FakeTabPropertySheet : public Dialog {
 public:
  FakeTabPropertySheet(const char* templateName, uint32_t paletteId);
  // Pages past the twentieth have no tab and are refused.
  bool AddPage(FakeTabPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages.size()); }
  int GetCurrentPage() const { return currentPage; }
  void ShowCurrentPage();
  void HideCurrentPage();

  virtual plat::LResult ApplyAll();
  virtual plat::LResult CancelAll();
  virtual void OnPagesDone() {}

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

 private:
  void CloseAll(int commandId);

  std::vector<FakeTabPropertyPage*> pages;
  int32_t currentPage = 0;
  int32_t previousPage = 0;
};
