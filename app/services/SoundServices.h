// What the sound system reads and writes of the subsystems above the shell: the flight
// model's speeds, engine bits and warning flag, the panel's switches, lamps and engine
// gauges and the camera's distance in outside views. The speech players are air traffic
// control's, reached through svc::AtcService. The defaults describe a parked aircraft with
// nothing switched on; the subsystems derive from SoundInputService and install their own.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

namespace svc {

class SoundInputService {
 public:
  virtual ~SoundInputService() = default;

  // ---- Flight model ----
  virtual int GetEngineBits();           // fmEngines: bit 0 engine 1 running, bit 1 engine 2
  virtual void SetEngineBits(int bits);  // sets these bits in fmEngines
  virtual int32_t GetSpeedValue();       // the speed value, scaled by 32768
  virtual int32_t GetVerticalSpeed();    // fmVVel
  virtual int16_t GetRateValue();        // the 16-bit rate value of the attitude step
  virtual int IsWarningOn();             // the kernel's warning flag (the stall horn)
  virtual int IsCrashed();

  // ---- Panel ----
  virtual int GetLeftIgnitionPosition();  // 1 or 2: one magneto
  virtual int IsFuelBoostPumpOn();        // gFuelBoostPump1
  virtual int IsMasterSwitchOn();
  virtual int IsAvionicsSwitchOn();
  virtual int IsPropSyncOn();
  virtual int IsMarkerButtonOn();
  // Bit 0 lamp 1 (outer), bit 1 lamp 2 (middle), bit 2 lamp 3 (inner).
  virtual int GetMarkerLamps();
  // Engine 1 came to run: its shape parts, the start gauge needle (19) and the ignition
  // switch at start (3).
  virtual void OnEngine1Started(int aircraftType);
  // Engine 1 wound down (the King also drops its tachometer and propeller lever).
  virtual void OnEngine1Stopped(int aircraftType);
  virtual void RedrawEngineGauges();
  virtual void ApplyEngineLevers();  // PanelController::ApplyEngineLevers
  virtual void StopEngine1();        // PanelController::StopEngine1

  // ---- Camera ----
  // Feet between the aircraft and the camera's eye.
  virtual double GetCameraDistanceFeet();

 private:
  int engineBits_ = 0;
};

inline SoundInputService& SoundInputs() { return ServiceSlot<SoundInputService>::Get(); }

}  // namespace svc
