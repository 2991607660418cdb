/*
 * Answers the shell's requests for setup dialogs by building the matching dialog on the stack and
 * running it modally, so it is gone once the call returns. Requests without a case here go down
 * the chain through next_. Graphics has its own entry because it edits a settings copy handed in
 * by the caller.
 */
#include "dialogs/options/OptionSetup.h"

#include "dialogs/aircraft/AircraftDialogs.h"
#include "dialogs/aircraft/AircraftSelection.h"

#include "dialogs/options/DateAndTimeDialog.h"
#include "dialogs/options/OptionDialogs.h"

intptr_t OptionSetupService::RunDialog(svc::SetupDialog dialog, plat::Hwnd parent) {
  switch (dialog) {
    case svc::SetupDialog::SoundDialog: {
      SoundDialog sound;
      return sound.DoModal(parent);
    }
    case svc::SetupDialog::ControlSensitivityDialog: {
      ControlSensitivityDialog sensitivity;
      return sensitivity.DoModal(parent);
    }
    case svc::SetupDialog::BrightnessDialog: {
      BrightnessDialog brightness;
      return brightness.DoModal(parent);
    }
    case svc::SetupDialog::DateAndTimeDialog: {
      DateAndTimeDialog dateAndTime;
      return dateAndTime.DoModal(parent);
    }
    case svc::SetupDialog::FuelAndCabinLoadingDialog: {
      FuelAndCabinLoadingDialog loading;
      return loading.DoModal(parent);
    }
    case svc::SetupDialog::SystemReliabilityDialog: {
      SystemReliabilityDialog reliability;
      return reliability.DoModal(parent);
    }
    case svc::SetupDialog::AircraftSelectionDialog: {
      AircraftSelectionDialog selection;
      return selection.DoModal(parent);
    }
    case svc::SetupDialog::PartialPanelDialog: {
      PartialPanelDialog partialPanel;
      return partialPanel.DoModal(parent);
    }
    default:
      return next_->RunDialog(dialog, parent);
  }
}

int OptionSetupService::RunGraphicsDialog(plat::Hwnd parent, SceneryGraphicsSettings* copy) {
  if (!copy) return 0;
  GraphicsDialog graphics(*copy);
  // Any result but 1, which is what OK gives, leaves *copy as the caller passed it.
  if (graphics.DoModal(parent) != 1) return 0;
  *copy = graphics.GetSettings();
  return 1;
}

void InstallOptionDialogs() {
  // Built on the first call only, so next_ stays the service installed then. A repeated call
  // cannot make the service its own next_ and send unhandled requests round forever.
  static OptionSetupService service(&svc::Setup());
  svc::ServiceSlot<svc::SetupService>::Set(&service);
}
