// Saved flights: finding the file (a canned name, a name in the region's flight folder, or
// the open dialog), refusing a flight made for the other region, handing the file to the
// world's situation reader and bringing the aircraft, the views and ATC into line after.
#pragma once

#include <initializer_list>
#include <string>

#include "app/services/AircraftServices.h"

class FlightFile : public svc::FlightFileService {
 public:
  FlightFile();

  // The open dialog, then the load behind the wait cursor and the loading screen.
  int Open(plat::Hwnd window, int full) override { return OpenWithDialog(window, full) ? 1 : 0; }
  bool OpenWithDialog(plat::Hwnd owner, int full);
  // "Flights\" + a bare name; a name with a folder must lie inside the Flights tree.
  int LoadByName(const char* name, int full) override;
  // The region's flight folder + a bare name; a name with a folder as above.
  int LoadFromFolder(const char* name, int full) override;
  int LoadStartup(const char* path) override;
  bool Load(const std::string& path, int full);
  static bool ChooseFile(std::string* path, plat::Hwnd owner);

  std::string GetCurrentFlightName() override { return currentName_; }
  void SetCurrentFlightName(const std::string& name) override { currentName_ = name; }

  // "Flights\USA" or "Flights\Europe" for the current region.
  static std::string RegionFolder();
  // A name from data as a path inside the Flights tree ("\" separators), with the folder a
  // bare name goes to; false for an absolute path, a drive, a ".." step or a name that
  // leaves the tree.
  static bool ConfineDataName(const std::string& name, const std::string& folder,
                              std::string* path);
  // The language format with each %s replaced by the next value and %% by %; any other
  // conversion, or a count that does not match, gives the format and the values side by side.
  static std::string FillFormat(const std::string& format,
                                std::initializer_list<std::string> values);

 private:
  int LoadDataName(const char* name, const std::string& folder, int full);
  void ShowMissing(const std::string& path);

  std::string currentName_ = "StartUp.Flt";
  // The user's own choice in the dialog, which a restart may reload wherever it is.
  std::string chosenPath_;
};

// Installs the flight-file service.
void InstallFlightFile();
