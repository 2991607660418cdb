// What the dialog framework needs of the program around it: the resource library its
// templates come from, the list of dialogs that see messages first, the modal bracket that
// holds the world's clock and steps out of full screen, and the context-help pop-up. The
// application installs its host at start-up; without one a plain host keeps the list and
// the bracket count itself, so the framework runs on its own (tools, tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // The language resource library: templates, strings, palettes.
  virtual plat::Hinstance GetResourceLibrary();
  virtual void AddModelessDialog(plat::Hwnd dialog);
  virtual void RemoveModelessDialog(plat::Hwnd dialog);
  // Called before a dialog window is made.
  virtual void PrepareForDialog() {}
  // Nested: every begin pauses the world's clock once, every end resumes it once.
  virtual void BeginModal(bool begin);
  // How many brackets are open.
  virtual int GetModalDepth() const { return modalDepth; }
  // The flight-plan question was cancelled: the display stays as the dialog left it.
  virtual void SetDialogCancelled(bool) {}
  // The pop-up for a window and a help key (0: the key comes from the window).
  virtual void ShowContextHelp(plat::Hwnd window, uint32_t key);
  // What context help needs of the program: the language index (0 to 5), the hold of the
  // world's clock and of the full-screen surface while a pop-up is up, the main window
  // the help viewer opens over (leaving full screen first), the installation source
  // folder the help files fall back to, the cursor over a pop-up's text (link or not), and
  // the main window's left-button release that a closing click leaves behind.
  virtual int GetLanguageIndex() { return 0; }
  virtual void HoldForHelp(bool) {}
  virtual plat::Hwnd PrepareHelpViewer() { return nullptr; }
  virtual std::string GetInstallSourceDir() { return {}; }
  // A value of the program's settings file; empty when it has none.
  virtual std::string GetSetting(const char*, const char*) { return {}; }
  virtual void SetHelpCursor(bool) {}
  virtual void IgnoreNextLeftButtonUp() {}
  // In a full-screen mode where windows cannot show, the screen overlay draws the help box:
  // true when it laid the text out at the anchor, with the box's text area (where a click
  // opens the topic). Hiding takes the box away again.
  virtual bool ShowHelpInOverlay(const char*, plat::Point, plat::Rect*) { return false; }
  virtual void HideHelpInOverlay() {}
  // A video takes the sound device over while it plays: the program's sound system lets go
  // of it and takes it back afterwards.
  virtual void ShutdownSound() {}
  virtual void StartSound() {}
  // The main window's children redrawn after a palette change (1: clear them; 6: also
  // select and realise the program's palette).
  virtual void RefreshChildWindows(int) {}

  const std::vector<plat::Hwnd>& GetModelessDialogs() const { return modeless; }

 protected:
  int modalDepth = 0;

 private:
  std::vector<plat::Hwnd> modeless;
};

// Null puts the plain host back.
void SetDialogHost(DialogHost* host);
DialogHost& GetDialogHost();
