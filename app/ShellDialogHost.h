// The shell's side of the dialog framework: templates from the application's resource
// library, modeless dialogs in the application's list, and the main window's modal bracket:
// a world clock that stands still while any dialog is up and a dialog that shows in every
// screen mode.
#pragma once

#include "ui/DialogHost.h"

class ShellDialogHost : public DialogHost {
 public:
  plat::Hinstance GetResourceLibrary() override;
  void AddModelessDialog(plat::Hwnd dialog) override;
  void RemoveModelessDialog(plat::Hwnd dialog) override;
  void PrepareForDialog() override;
  void BeginModal(bool begin) override;
  void SetDialogCancelled(bool cancelled) override;
  int GetLanguageIndex() override;
  void HoldForHelp(bool begin) override;
  plat::Hwnd PrepareHelpViewer() override;
  std::string GetInstallSourceDir() override;
  std::string GetSetting(const char* section, const char* key) override;
  void SetHelpCursor(bool link) override;
  void IgnoreNextLeftButtonUp() override;
  bool ShowHelpInOverlay(const char* text, plat::Point anchor, plat::Rect* linkArea) override;
  void HideHelpInOverlay() override;
  void ShutdownSound() override;
  void StartSound() override;
  void RefreshChildWindows(int flag) override;
};

// The one host, made on first use; the application installs it as it is constructed.
ShellDialogHost& GetShellDialogHost();
