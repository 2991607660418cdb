// The two ATC dialogs of the main menu: "RadioComm" edits the controller's pattern, landing,
// listening and taxi options and the COM1 preset, takes an altitude request and a runway
// choice while the controller allows them, and sends the immediate requests (missed
// approach, cancel, repeat); "Virtual_Airspace" switches the pattern traffic on for the eyes
// and the ears.
#pragma once

#include <cstdint>

#include "ui/Dialog.h"

class ATCCommunicationDialog : public Dialog {
 public:
  ATCCommunicationDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

  // The highest altitude the aircraft type may ask for, and the lowest ATC gives.
  static int MaxAltitude();
  static int MinAltitude();
  // The typed value brought to a cruising altitude within the limits; from the edit field
  // itself a value that already is one stays.
  static int EvaluateAltitude(uint32_t typed, bool fromEdit);

 private:
  void EvaluateField(bool fromEdit);
  void Apply();

  int32_t altitudeChanged = 0;
  int32_t runwayChosen = 0;
  int32_t requestedAltitude = 0;
};

class AirTrafficDialog : public Dialog {
 public:
  AirTrafficDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};
