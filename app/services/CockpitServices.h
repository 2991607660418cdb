// What the shell uses of the cockpit panel: the panel mouse state and its hot spots, the
// panel controller's resets and lever hand-offs, the panel objects the menu commands set,
// and the panel images. The cockpit subsystem derives from CockpitService and installs it.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

namespace svc {

// The panel mouse state, the cockpit's own record, which the window procedure fills.
struct PanelMouseState {
  int x = 0;
  int y = 0;
  int pressY = 0;
  int panelTop = 480;  // the aircraft's panel top at the last left press
  int panelY = 0;      // the aircraft's panel y offset, stored before each hit test
  int mode = 0;        // 1 left down, 2 left up, 3 repeat, 5 right down, 6 right up, 0 idle
  int holdCounter = 0;
  int viewChangeRequest = 0;  // set while the panel's top edge is dragged
  int dragState = 0;
};

// The panel objects the menu commands reach.
enum class PanelGaugeId {
  DmeHead,
  FuelSelector1,   // "fuelSel"
  FuelSelector2,   // "fuelSel2"
  Ignition1,       // "ignition"
  Ignition2,       // "ignition2"
  FuelBoostLeft,   // "fuelBoostLeft"
  FuelBoostRight,  // "fuelBoostRight"
  ThrottleLever1,
  ThrottleLever2,
  MixtureLever1,
  MixtureLever2,
  PropLever1,
  PropLever2,
  // The switches, the gear lever and the trim wheels the flight controls and the
  // aircraft's lights read and move.
  MasterSwitch,
  NavLightsSwitch,
  StrobeSwitch,
  BeaconSwitch,
  TaxiLightSwitch,
  LandingLightSwitch,
  GearLever,
  ElevatorTrimIndicator,
  RudderTrimIndicator,
  AileronTrimIndicator,
  PitotHeatSwitch,  // "pitotHeat": while on, the pitot-static system does not fail
  Count
};

// The panel's engine levers and switches as the engine model reads them (levers 0 to 31,
// 31 fully forward). Without a panel the levers stand forward, the selectors on both tanks.
struct EngineInputs {
  int16_t mixture1 = 31, mixture2 = 31;
  int16_t prop1 = 31, prop2 = 31;
  int16_t fuelSelector = 2;  // gFuelSelector's position: 0 off, 1 left, 2 both, 3 right
  int fuelBoostLeft = 0;
  int fuelSelection = 2;  // singles: 1 left tank, 2 both, 3 right tank
  int fuelSelectionLeft = 1, fuelSelectionRight = 1;
  int16_t carbHeatDrop = 0, magnetoDrop1 = 0, magnetoDrop2 = 0;
  int32_t cowlFlapDrag = 0;  // the cowl-flap drag goal: 6 or 8 open, 0 closed
  int reverseThrust1 = 0;
  bool speedBrakeOut = false;
};

class CockpitService {
 public:
  virtual ~CockpitService() = default;
  virtual PanelMouseState& PanelMouse() { return panelMouse_; }
  virtual void PanelMouseOnClick();
  // True when the mouse is over a hot spot and the panel set the cursor.
  virtual bool PanelMouseSetCursor(plat::Hwnd window, int hitCode, uint32_t message);

  virtual void ColdAndDark();
  // The six levers' positions, mixtures first, into the lever images and the flight inputs.
  virtual void ApplyEngineLevers();
  virtual void ApplyThrottle2();
  virtual void ApplyMixture2();
  virtual void ApplyProp2();
  virtual void ReleaseImages();
  // Panel172R::ResetAllGauges; the DME head's and the audio panel's start-up state.
  virtual void ResetAllGauges();
  virtual void StartupIndicators();
  // Panel172R::LoadImages, the type-5 panel's set-up; PanelController::Init and
  // PanelController::ResetFlags after an aircraft loads.
  virtual void LoadImages();
  virtual void InitController();
  virtual void ResetFlags();
  // The number of back buffers the display cycles through, which every gauge draws into.
  virtual void SetPanelBufferCount(int count);
  // The altimeter's Kollsman setting (hundredths of inHg), marked for redraw; the weather sets
  // it with the barometric pressure.
  virtual void SetAltimeterSetting(int16_t setting);
  // A trim wheel turns one click forward (step 1) or back (-1), its position wrapping
  // within 0..limit (PanelGauge::StepWheelUp, PanelGauge::StepWheelDown).
  virtual void StepWheel(PanelGaugeId gauge, int step, int limit);

  virtual int16_t GetPosition(PanelGaugeId gauge);
  virtual void SetPosition(PanelGaugeId gauge, int16_t value);
  virtual int IsOn(PanelGaugeId gauge);
  virtual void SetSwitch(PanelGaugeId gauge, int value);
  virtual void SetIndicator(PanelGaugeId gauge, int value);
  virtual void SetButton2(PanelGaugeId gauge, int value);
  virtual void SetButton3(PanelGaugeId gauge, int value);

  // ---- The engine half of the panel controller, as the flight model uses it ----
  virtual EngineInputs GetEngineInputs();
  // Each stop acts only where it applies and answers the bits of the flight model's
  // running-engines byte that it clears.
  virtual int StopEngine1();
  virtual int StopLeftEngine();
  virtual int StopRightEngine();
  // The engine animation of engine 0 or 1 stopped, or started.
  virtual void SetEngineAnimation(int engine);
  virtual void StartEngineAnimation(int engine);

 private:
  PanelMouseState panelMouse_;
  // Without a panel the lever positions and switch states are kept here, so that the
  // flight controls move them as they would the panel's: the levers forward but the
  // throttle, the master switch on and the rest off.
  int16_t positions_[static_cast<int>(PanelGaugeId::Count)] = {};
  int switches_[static_cast<int>(PanelGaugeId::Count)] = {};
  bool stored_ = false;
  void InitStore();
};

inline CockpitService& Cockpit() { return ServiceSlot<CockpitService>::Get(); }

}  // namespace svc
