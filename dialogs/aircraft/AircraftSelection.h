// The aircraft selection dialog: a button per aircraft type that flies in this program,
// with the type's picture, name picture and the lines of its info file ("plninfo<n>.txt"
// in the language resources). OK answers the type chosen, Cancel the type it opened with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Dialog.h"

class ResourceSet;

// Every line of the type's info file, however many; empty when the file does not open.
std::vector<std::string> LoadAircraftInfoLines(ResourceSet& resources, int type);
// The lines a reader gives until it gives none (null): the reader fills the buffer of the
// size given with one line, its line end taken off.
using InfoLineReader = char* (*)(void* context, char* buffer, uint32_t size);
std::vector<std::string> ReadInfoLines(InfoLineReader read, void* context);

class AircraftSelectionDialog : public Dialog {
 public:
  AircraftSelectionDialog();
  ~AircraftSelectionDialog() override;
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnCtlColorStatic(plat::Hwnd window, plat::WParam dc, plat::LParam control) override;

  const std::vector<std::string>& GetInfoLines() const { return infoLines; }

 private:
  void Choose(int button);
  void FreeBitmaps();

  int initialType = 0;
  int selectedType = 0;
  std::vector<std::string> infoLines;
  std::vector<plat::Hbitmap> bitmaps;  // picture and name picture by table row
};
