// The option dialogs of the options menu: sound volumes and muting, the control
// sensitivities, the scenery graphics and the screen brightness. Each shows settings the
// shell owns and writes them back on OK only; Cancel and the close button leave them.
#pragma once

#include <cstdint>

#include "app/SceneryGraphicsSettings.h"
#include "ui/Dialog.h"

class SoundDialog : public Dialog {
 public:
  SoundDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class ControlSensitivityDialog : public Dialog {
 public:
  ControlSensitivityDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class GraphicsDialog : public Dialog {
 public:
  // Starts from the settings given: the world's, as the menu command copies them.
  explicit GraphicsDialog(const SceneryGraphicsSettings& current);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

  // The dialog's own copy: the caller's to take after OK.
  const SceneryGraphicsSettings& GetSettings() const { return settings; }

  // The low and high presets change the active set only.
  static void ApplyPreset(SceneryGraphicsSettings& settings, bool high);

 private:
  void ShowSettings();
  void StoreSettings();

  SceneryGraphicsSettings initial;
  SceneryGraphicsSettings settings;
};

class BrightnessDialog : public Dialog {
 public:
  BrightnessDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnHScroll(int code, int position, plat::Hwnd scrollBar) override;

 private:
  void ShowLevel(int level);
  int lastLevel = 0;
};
