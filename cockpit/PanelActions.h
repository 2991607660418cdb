// The pilot's actions on the panel's non-flight controls: battery and avionics masters,
// lights, pitot heat, pumps, fuel selectors, magnetos and starters, carburettor heat, cowl
// flaps, reverse thrust, the altimeter knob, the heading bug, the clock's timer, the
// temperature units, the NAV/GPS buttons, linking the twins' controls and the repair after a
// crash. The keyboard reaches them by name, the panel mouse directly.
#pragma once

#include <cstdint>
#include <string>

#include "app/services/KeyActionServices.h"

// The flight model's words the actions write (not saved with a flight).
extern uint16_t gReverseThrust1, gReverseThrust2;
extern uint8_t gFuelSelection, gFuelSelectionLeft, gFuelSelectionRight;
extern int16_t gMagnetoDrop1, gMagnetoDrop2, gCarbHeatDrop;
extern int32_t gCowlFlapDrag;
extern int16_t gPitotHeatRepairCountdown;

// What the actions hand to the engine half of the panel and to the radios above it. The
// stops default to the cockpit service's; a start that nobody installed does nothing.
struct PanelActionHooks {
  void (*startEngine1)() = nullptr;
  void (*startLeftEngine)() = nullptr;
  void (*startRightEngine)() = nullptr;
  void (*updateLoadMeters)() = nullptr;
  void (*applyThrottle2)() = nullptr;
  void (*applyMixture2)() = nullptr;
  void (*applyProp2)() = nullptr;
  // The radios: no head stays selected for tuning; the ADF or NAV2 selected; the mode
  // panel's lateral mode cleared.
  void (*clearRadioSelection)() = nullptr;
  // The HSI's heading bug takes the tuning keys.
  void (*selectHeadingBug)() = nullptr;
  void (*selectAdf)() = nullptr;
  void (*selectNav2)() = nullptr;
  // The NAV/GPS selector's buttons pressed on the panel go back to the radios' record.
  void (*storeNavGpsSelector)(int gps, int nav) = nullptr;
  void (*clearLateralMode)() = nullptr;
};
PanelActionHooks& GetPanelActionHooks();

namespace PanelActions {

// One action of the key table.
struct Action {
  const char* name;
  int nameStringId;  // the name the key assignment lists show
  void (*run)();
};
constexpr int kActionCount = 38;
extern const Action kActions[kActionCount];
// Runs the action of that name; false when there is none.
bool Run(const char* name);

// A click of the panel: every sound of the actions comes from this one table.
enum class Click { Toggle, Ignition, FuelSelector, PushButton, PushButtonQuiet, BusUp, BusDown };
struct ClickSound {
  int16_t wave;
  int32_t volume;
  int16_t priority;
};
ClickSound SoundOf(Click click);
void PlayClick(Click click, int32_t pan);
// Where the clicks go: the sound system's effect voice (voice 5) and last voice (voice 6),
// unless a test listens. Null puts the sound system back.
using ClickPlayer = void (*)(int voice, const ClickSound& sound, int32_t pan, int32_t volume);
void SetClickPlayer(ClickPlayer player);

// Engine 1 (or 2) busy starting: its first voice runs and its second does not.
bool IsEngineStarting(int engine);

// The halves and single operations the panel mouse calls.
void ReverseThrustEngine1();
void ReverseThrustEngine2();
void CycleFuelSelectorEngine1();
void CycleFuelSelectorEngine2();
void ToggleBoostPumpLeft();
void ToggleBoostPumpRight();
void OpenCowlFlaps();
void CloseCowlFlaps();
void CarbHeatOn();
void CarbHeatOff();
void IgnitionOffEngine1();
void IgnitionOffEngine2();
void IgnitionRightMagEngine1();
void IgnitionRightMagEngine2();
void IgnitionLeftMagEngine1();
void IgnitionLeftMagEngine2();
void IgnitionBothMagEngine1();
void IgnitionBothMagEngine2();
void IgnitionStartEngine1();
void IgnitionStartEngine2();
void PressGpsButton();
void PressNavButton();

void ToggleBatteryPower();
void ToggleAvionicPower();
// Puts a crashed aircraft back on the ground, stopped, cold and dark; nothing before the
// crash picture has been drawn.
void RepairPlane();

// The masters, the lights, the ignition, the gear and the crash flags as one debug line.
std::string DescribeSwitches();

}  // namespace PanelActions

namespace PanelController {
// The panel controller's name of the repair: one operation.
inline void ColdAndDark() { PanelActions::RepairPlane(); }
}  // namespace PanelController

// The panel's key actions ahead of the owners installed before.
class PanelKeyActions : public svc::KeyActionService {
 public:
  explicit PanelKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};
