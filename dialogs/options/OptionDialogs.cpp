/*
 * Implements four modal option dialogs: sound volumes, control sensitivity, scenery graphics and
 * brightness. They share one pattern: OnInitDialog shows the current values, OK reads the controls
 * back and ends with 1, and a dismissal ends with 0 without storing. Sound, sensitivity and
 * brightness write straight to the global objects on OK. The graphics dialog instead edits its own
 * copy of the settings, which holds two sets the user can switch between. Commands that a dialog
 * does not handle go on to the base class.
 */
#include "dialogs/options/OptionDialogs.h"

#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/World.h"
#include "app/display/GammaPalettes.h"
#include "app/input/JoystickInput.h"
#include "app/services/UiServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kSoundHelp = 20001;
constexpr uint32_t kSensitivityHelp = 20002;
constexpr uint32_t kGraphicsHelp = 20005;
constexpr uint32_t kBrightnessHelp = 20000;

// The setup the four dialogs have in common: the help number goes into the window's user slot and
// the help button is made known to the base class.
void InitOptionDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(IDC_HELP_BUTTON);
}

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

// Changes the mark without sending a click, so filling a dialog does not set off its OnCommand,
// where a click on a graphics box would toggle the setting.
void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

int Position(plat::Hwnd window, int id) {
  return static_cast<int>(plat::SendDlgItemMessage(window, id, plat::kTbmGetPos, 0, 0));
}

void InitPercentTrackbar(plat::Hwnd window, int id, int position, int tick) {
  Dialog::InitTrackbar(plat::GetDlgItem(window, id), position, 0, 100, tick);
}

// Cancel and the close button leave everything as it was.
bool IsDismiss(int id) { return id == plat::kIdCancel || id == IDC_CLOSE_BUTTON; }

// The graphics dialog's check boxes by the setting each toggles.
struct GraphicsBox {
  int control;
  int32_t setting;
};
// The numbers are indices into SceneryGraphicsSettings. Together with the trackbar and list
// settings below they cover 0 to 13, each once.
constexpr GraphicsBox kGraphicsBoxes[] = {
    {IDC_GFX_TERRAIN_TEXTURE, 1},
    {IDC_GFX_SHADOWS, 2},
    {IDC_GFX_BUILDING_TEXTURE, 5},
    {IDC_GFX_SUN, 6},
    {IDC_GFX_MOON, 7},
    {IDC_GFX_STARS, 8},
    {IDC_GFX_SKY_TEXTURE, 9},
    {IDC_GFX_RUNWAY_TEXTURE, 12},
    {IDC_GFX_OBSTACLES, 13},
};
constexpr int32_t kTerrainRange = 0, kCloudDistance = 3, kBuildingDensity = 4;
constexpr int32_t kRunwayMarkings = 10, kRunwayLighting = 11;

// A list whose row number is itself the stored value. Its texts are count resources in a row from
// firstText, in the order of the values.
struct GraphicsList {
  int control;
  int32_t setting;
  uint32_t firstText;
  int count;
};
constexpr GraphicsList kGraphicsLists[] = {
    {IDC_GFX_RUNWAY_MARKINGS, kRunwayMarkings, IDS_GFX_MARKINGS_FIRST, 3},
    {IDC_GFX_RUNWAY_LIGHTING, kRunwayLighting, IDS_GFX_LIGHTING_FIRST, 3},
    {IDC_GFX_BUILDING_DENSITY, kBuildingDensity, IDS_GFX_DENSITY_FIRST, 5},
};

}  // namespace

// ---- SoundDialog ----

SoundDialog::SoundDialog() : Dialog("SoundVolume", PAL_SOUND_VOLUME) {}

plat::LResult SoundDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitOptionDialog(this, window, kSoundHelp);
  InitPercentTrackbar(window, IDC_SOUND_ENGINE_VOLUME, gSoundSystem.GetEngineVolume(), 10);
  InitPercentTrackbar(window, IDC_SOUND_ATC_VOLUME, gSoundSystem.GetAtcVolume(), 10);
  InitPercentTrackbar(window, IDC_SOUND_EFFECTS_VOLUME, gSoundSystem.GetEffectsVolume(), 10);
  Check(window, IDC_SOUND_ENGINE_MUTE, gSoundSystem.GetEngineMute() != 0);
  Check(window, IDC_SOUND_ATC_MUTE, gSoundSystem.GetAtcMute() != 0);
  Check(window, IDC_SOUND_EFFECTS_MUTE, gSoundSystem.GetEffectsMute() != 0);
  Check(window, IDC_SOUND_ALL_MUTE, gSoundSystem.GetSoundMute() != 0);
  return 1;
}

// The controls are read on OK and not while they move, so dismissing has nothing to undo. Volume
// and mute are stored separately, so muting a channel does not lose its level.
plat::LResult SoundDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == plat::kIdOk) {
    gSoundSystem.SetEngineVolume(Position(w, IDC_SOUND_ENGINE_VOLUME));
    gSoundSystem.SetAtcVolume(Position(w, IDC_SOUND_ATC_VOLUME));
    gSoundSystem.SetEffectsVolume(Position(w, IDC_SOUND_EFFECTS_VOLUME));
    gSoundSystem.SetEngineMute(Checked(w, IDC_SOUND_ENGINE_MUTE));
    gSoundSystem.SetAtcMute(Checked(w, IDC_SOUND_ATC_MUTE));
    gSoundSystem.SetEffectsMute(Checked(w, IDC_SOUND_EFFECTS_MUTE));
    gSoundSystem.SetSoundMute(Checked(w, IDC_SOUND_ALL_MUTE));
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

// ---- ControlSensitivityDialog ----

ControlSensitivityDialog::ControlSensitivityDialog()
    : Dialog("YokeSensitivityBox", PAL_YOKE_SENSITIVITY) {}

plat::LResult ControlSensitivityDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitOptionDialog(this, window, kSensitivityHelp);
  // There may be no joystick object. The trackbars then stand at 0, and OK skips storing them.
  const JoystickInput* input = gWorld.GetJoystick();
  InitPercentTrackbar(window, IDC_SENS_AILERON, input ? input->GetAileronSensitivity() : 0, 10);
  InitPercentTrackbar(window, IDC_SENS_ELEVATOR, input ? input->GetElevatorSensitivity() : 0, 10);
  InitPercentTrackbar(window, IDC_SENS_RUDDER, input ? input->GetRudderSensitivity() : 0, 10);
  InitPercentTrackbar(window, IDC_SENS_DEAD_ZONE, input ? input->GetDeadZone() : 0, 10);
  Check(window, IDC_SENS_JOYSTICK, gWorld.IsJoystickActive());
  return 1;
}

plat::LResult ControlSensitivityDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  if (id == plat::kIdOk) {
    if (JoystickInput* input = gWorld.GetJoystick()) {
      input->SetAileronSensitivity(Position(w, IDC_SENS_AILERON));
      input->SetElevatorSensitivity(Position(w, IDC_SENS_ELEVATOR));
      input->SetRudderSensitivity(Position(w, IDC_SENS_RUDDER));
      input->SetDeadZone(Position(w, IDC_SENS_DEAD_ZONE));
    }
    const bool joystick = Checked(w, IDC_SENS_JOYSTICK);
    // The input device is selected only when the box differs from the state in use, so an OK that
    // leaves it alone does not select the same device again.
    if (joystick != gWorld.IsJoystickActive()) {
      if (joystick)
        gWorld.SelectJoystick();
      else
        gWorld.SelectKeyboard();
    }
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

// ---- GraphicsDialog ----

GraphicsDialog::GraphicsDialog(const SceneryGraphicsSettings& current)
    : Dialog("GRAPHICS", PAL_GRAPHICS), initial(current) {}

// The lists run from most to least detail, opposite to the trackbars and boxes, so the high preset
// takes row 0 and the low one the last row: 4 of the five densities, 2 of the three markings and
// lightings.
void GraphicsDialog::ApplyPreset(SceneryGraphicsSettings& s, bool high) {
  s.Set(kTerrainRange, high ? 100 : 0);
  s.Set(kCloudDistance, high ? 100 : 0);
  for (const GraphicsBox& box : kGraphicsBoxes) s.Set(box.setting, high ? 1 : 0);
  s.Set(kBuildingDensity, high ? 0 : 4);
  s.Set(kRunwayMarkings, high ? 0 : 2);
  s.Set(kRunwayLighting, high ? 0 : 2);
}

plat::LResult GraphicsDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitOptionDialog(this, window, kGraphicsHelp);
  // Starts again from the settings given to the constructor, so changes from an earlier, dismissed
  // showing do not carry over.
  settings = initial;
  InitPercentTrackbar(window, IDC_GFX_TERRAIN_RANGE, settings.Get(kTerrainRange), 50);
  InitPercentTrackbar(window, IDC_GFX_CLOUD_DISTANCE, settings.Get(kCloudDistance), 50);
  // Each trackbar takes its label's text as its own window text. The buffer holds 63 characters
  // and the end mark; a longer label is cut.
  char label[64] = {};
  plat::GetDlgItemText(window, IDC_GFX_TERRAIN_LABEL, label, sizeof label);
  plat::SetDlgItemText(window, IDC_GFX_TERRAIN_RANGE, label);
  plat::GetDlgItemText(window, IDC_GFX_CLOUD_LABEL, label, sizeof label);
  plat::SetDlgItemText(window, IDC_GFX_CLOUD_DISTANCE, label);
  for (const GraphicsList& list : kGraphicsLists)
    for (int i = 0; i < list.count; ++i) {
      const std::string name = svc::PackText(list.firstText + static_cast<uint32_t>(i));
      plat::SendDlgItemMessage(window, list.control, plat::kCbAddString, 0,
                               reinterpret_cast<plat::LParam>(name.c_str()));
    }
  // European scenery has no obstacle data to switch.
  if (gApplication.sceneryRegion == 1)
    plat::DestroyWindow(plat::GetDlgItem(window, IDC_GFX_OBSTACLES));
  // Has to follow the filling of the lists, as a row can't be selected before it exists.
  ShowSettings();
  return 1;
}

// Shows the set now selected in the copy. It runs again after a change of set or a preset, when
// many controls change at once.
void GraphicsDialog::ShowSettings() {
  const plat::Hwnd w = GetWindow();
  Check(w, IDC_GFX_MAIN_SET, !settings.IsAlternate());
  Check(w, IDC_GFX_ALTERNATE_SET, settings.IsAlternate());
  // The 1 asks the trackbar to redraw itself at the new position.
  plat::SendDlgItemMessage(w, IDC_GFX_TERRAIN_RANGE, plat::kTbmSetPos, 1,
                           settings.Get(kTerrainRange));
  plat::SendDlgItemMessage(w, IDC_GFX_CLOUD_DISTANCE, plat::kTbmSetPos, 1,
                           settings.Get(kCloudDistance));
  for (const GraphicsBox& box : kGraphicsBoxes)
    Check(w, box.control, settings.Get(box.setting) != 0);
  for (const GraphicsList& list : kGraphicsLists)
    plat::SendDlgItemMessage(w, list.control, plat::kCbSetCurSel,
                             static_cast<plat::WParam>(settings.Get(list.setting)), 0);
}

// Copies the trackbars and lists into the selected set. The check boxes are left out because
// OnCommand stores each of them as it is clicked.
void GraphicsDialog::StoreSettings() {
  const plat::Hwnd w = GetWindow();
  settings.Set(kTerrainRange, Position(w, IDC_GFX_TERRAIN_RANGE));
  // Stored as shown: an offset here would raise the distance on every OK.
  settings.Set(kCloudDistance, Position(w, IDC_GFX_CLOUD_DISTANCE));
  for (const GraphicsList& list : kGraphicsLists) {
    const auto selection =
        static_cast<int32_t>(plat::SendDlgItemMessage(w, list.control, plat::kCbGetCurSel, 0, 0));
    // A list without a selection reports a negative row; its setting then keeps its value.
    if (selection >= 0 && selection < list.count) settings.Set(list.setting, selection);
  }
}

plat::LResult GraphicsDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  for (const GraphicsBox& box : kGraphicsBoxes)
    if (box.control == id) {
      // The setting changes first and the box is drawn from the result, so the two can't drift
      // apart.
      Check(GetWindow(), id, settings.Toggle(box.setting) != 0);
      return 1;
    }
  switch (id) {
    case IDC_GFX_MAIN_SET:
    case IDC_GFX_ALTERNATE_SET:
      // The trackbars and lists still show the set being left, so they are stored before the
      // switch; the other way round they would overwrite the set being entered.
      StoreSettings();
      settings.SelectSet(id == IDC_GFX_ALTERNATE_SET ? 1 : 0);
      ShowSettings();
      return 1;
    case IDC_GFX_LOW_PRESET:
    case IDC_GFX_HIGH_PRESET:
      // Nothing needs storing beforehand, since a preset overwrites all fourteen settings of the
      // selected set.
      ApplyPreset(settings, id == IDC_GFX_HIGH_PRESET);
      ShowSettings();
      return 1;
    case IDC_GFX_RUNWAY_MARKINGS:
    case IDC_GFX_RUNWAY_LIGHTING:
    case IDC_GFX_BUILDING_DENSITY:
      return 1;  // read on OK
    case plat::kIdOk:
      StoreSettings();
      EndDialog(1);
      return 1;
    default:
      if (IsDismiss(id)) {
        EndDialog(0);
        return 1;
      }
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- BrightnessDialog ----

BrightnessDialog::BrightnessDialog() : Dialog("Brightness", PAL_BRIGHTNESS) {}

void BrightnessDialog::ShowLevel(int level) {
  char text[32];
  // The resource text is the format string, so it must contain one integer conversion, for the
  // level.
  std::snprintf(text, sizeof text, svc::PackText(IDS_BRIGHTNESS_LEVEL).c_str(), level);
  plat::SetDlgItemText(GetWindow(), IDC_BRIGHT_TEXT, text);
}

plat::LResult BrightnessDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitOptionDialog(this, window, kBrightnessHelp);
  // Without gamma palettes the dialog opens at level 0.
  const GammaPalettes* gamma = gWorld.GetGammaPalettes();
  lastLevel = gamma ? gamma->GetGamma() : 0;
  InitPercentTrackbar(window, IDC_BRIGHT_TRACKBAR, lastLevel, 10);
  ShowLevel(lastLevel);
  return 1;
}

// Keeps the text in step with the trackbar. A position from 1 to 100 is shown if it differs from
// the last one. A 0 can also mean that the scroll message carried no position, so the trackbar
// itself is asked. Values outside 0 to 100 are ignored.
plat::LResult BrightnessDialog::OnHScroll(int, int position, plat::Hwnd) {
  if (position >= 1 && position <= 100) {
    if (position != lastLevel) {
      ShowLevel(position);
      lastLevel = position;
    }
  } else if (position == 0) {
    ShowLevel(Position(GetWindow(), IDC_BRIGHT_TRACKBAR));
  }
  return 1;
}

plat::LResult BrightnessDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (id == plat::kIdOk) {
    // Applied on OK only: the level does not follow the trackbar while it moves.
    gWorld.SetGamma(Position(GetWindow(), IDC_BRIGHT_TRACKBAR));
    EndDialog(1);
    return 1;
  }
  // Moving the trackbar changed no more than the text, so there is no earlier gamma to restore.
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}
