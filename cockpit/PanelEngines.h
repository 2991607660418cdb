// The engine half of the panel controller: lever positions become lever images and flight
// inputs, the panel starts and stops engines, and each update turns the engine model's values
// into the engine gauges' values for every aircraft type.
#pragma once

#include <cstdint>

// The NAV receiver (1 or 2) whose station the DME keeps while its HLD button is pressed.
extern int32_t gDmeHoldSource;
// The master and the avionics switch are both on.
bool IsAvionicsPowered();

namespace PanelController {

void ApplyEngineLevers();
void ApplyMixture1();
void ApplyMixture2();
void ApplyProp1();
void ApplyProp2();
void ApplyThrottle1();
void ApplyThrottle2();

void StartEngine1();
// Each answers the bits of the flight model's running-engines byte that it cleared.
int StopEngine1();
int StopLeftEngine();
int StopRightEngine();
void SetEngineAnimation(int engine);
void StartEngineAnimation(int engine);

// Hooks the start actions, gear keys and twin updates call; nothing to do on these panels.
inline void StartLeftEngineHook() {}
inline void StartRightEngineHook() {}
inline void GearHook() {}
inline void GearHook2() {}
inline void TwinHook() {}

void UpdateEngines(int type);
void UpdateFuelGauges(int type);
void UpdateLoadMeters(int type);
void UpdateManifoldPressure(int type);
void UpdateEngineGauges(int type);
void UpdateAngleOfAttack(int type);
void UpdatePropSync(int type);
void UpdateExhaustTemperature(int type);
void CheckFuelStarvation(int type);
void UpdateOilTemperature(int type);
// The by-type engine groups that follow the flap indicator in a controller update.
void UpdateEngineGroups(int type);
// The once-a-second engine work: starvation, and the oil temperature every 30 seconds.
void TickEngines(int type);
// The synchroscope's source of 15-bit random numbers (null for the process-wide one).
void SetPropSyncRandom(int (*random)());
// The fuel-starvation counter, for the tests and a loaded flight's reset.
int GetStarvationCount();
void SetStarvationCount(int count);

}  // namespace PanelController
