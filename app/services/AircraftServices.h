// What the shell uses of the aircraft and flight model: the aircraft, the flight file and
// the flat flight-model record. The aircraft subsystem derives from these classes and
// installs its own with ServiceSlot<...>::Set; the defaults describe a parked Skyhawk
// (type 0) with nothing loaded.
#pragma once

#include <cstdint>
#include <string>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

namespace svc {

class AircraftService {
 public:
  virtual ~AircraftService() = default;
  virtual int GetType();  // 0 to 5
  virtual void LoadType(plat::Hwnd window, int type);
  virtual void RetractGear();
  virtual void ExtendGear();
  virtual void SaveOnExit();
  virtual int GetPanelTop();  // 480 when no panel is shown
};

class FlightFileService {
 public:
  virtual ~FlightFileService() = default;
  // The open-file dialog and the load; the load's result (0 when nothing was loaded).
  virtual int Open(plat::Hwnd window, int full);
  virtual int LoadByName(const char* name, int full);
  // The last flight file loaded, which the restart command reloads.
  virtual std::string GetCurrentFlightName();
  virtual void SetCurrentFlightName(const std::string& name);

 private:
  std::string currentFlightName_ = "StartUp.Flt";
};

// The fields of the flight-model record that the shell reads and writes.
class FlightModelService {
 public:
  virtual ~FlightModelService() = default;
  virtual int GetGearDown();  // fmGear: 1 down
  virtual int IsOnGround();   // fmOTG
  virtual void SetPosition(int32_t x, int32_t z);
  // fmPosX, fmPosY, fmPosZ (1/256 metre), fmHead and the terrain offset added to fmPosY for
  // the height above sea level; what the radios measure from. The default is a parked
  // aircraft at the world's origin.
  virtual int32_t GetPositionX();
  virtual int32_t GetPositionY();
  virtual int32_t GetPositionZ();
  virtual uint16_t GetHeading();
  virtual int32_t GetTerrainOffset();
  virtual void SetAltitude(int32_t altitude);
  virtual void SetHeading(uint16_t heading);
  virtual void SetSkipCounter(int count);
  virtual int GetCrashState();
  virtual void ClearCrashState();
  virtual int GetAutoCoordination();
  virtual void SetAutoCoordination(int on);
  virtual int GetEnginesLinked();
  virtual void SetEnginesLinked(int on);
  // The second engine's throttle value takes the flight model's first.
  virtual void CopyThrottleToSecondEngine();

 private:
  int autoCoordination_ = 0;
  int enginesLinked_ = 0;
};

inline AircraftService& Aircraft() { return ServiceSlot<AircraftService>::Get(); }
inline FlightFileService& FlightFile() { return ServiceSlot<FlightFileService>::Get(); }
inline FlightModelService& FlightModel() { return ServiceSlot<FlightModelService>::Get(); }

}  // namespace svc
