// What the shell uses of the aircraft and flight model: the aircraft, the flight file and
// the flat flight-model record. The aircraft subsystem derives from these classes and
// installs its own with ServiceSlot<...>::Set; the defaults describe a parked Skyhawk
// (type 0) with nothing loaded.
#pragma once

#include <cstdint>
#include <string>

#include "app/services/ServiceLog.h"
#include "platform/base/WinTypes.h"

class SettingsFile;

namespace svc {

// What the status lines show of the flight, in display units.
struct FlightReadout {
  int headingDegrees = 360;  // magnetic, 1 to 360
  int altitudeFeet = 0;
  int airspeed = 0;
  int verticalSpeed = 0;  // feet per minute
  std::string latitudeText, longitudeText;
  int leftBrake = 0, rightBrake = 0, parkingBrake = 0;
  int crashed = 0;
  int speedBrakeWarning = 0;   // the jet's speed-brake test
  int annunciatorWarning = 0;  // the King's annunciator flag
};

class AircraftService {
 public:
  virtual ~AircraftService() = default;
  virtual int GetType();  // 0 to 5
  virtual void LoadType(plat::Hwnd window, int type);
  virtual void RetractGear();
  virtual void ExtendGear();
  virtual void SaveOnExit();
  virtual int GetPanelTop();  // 480 when no panel is shown
  // The panel heights of the current aircraft from the settings (start-up).
  virtual void LoadPanelHeights();
  // The panel colour file of the current view at a daylight step of 0 to 11: by the look
  // direction and view mode, with the aircraft type's prefix; empty when the view has none
  // (and with no aircraft).
  virtual std::string FormatViewPaletteName(int step);
  // [Aircraft] "type" of a saved flight: the aircraft loads that type (and the flight
  // model's constants for it) when it differs; true when the type was read.
  virtual bool ReadType(const SettingsFile& file);
  virtual bool WriteType(const SettingsFile& file);
  // The scenery detail preset for a measured processor clock (MHz).
  virtual void ApplyDetailPresetForClock(int mhz);
};

class FlightFileService {
 public:
  virtual ~FlightFileService() = default;
  // The open-file dialog and the load; the load's result (0 when nothing was loaded).
  virtual int Open(plat::Hwnd window, int full);
  virtual int LoadByName(const char* name, int full);
  // A bare name in the region's flight folder (the pilot records).
  virtual int LoadFromFolder(const char* name, int full) { return LoadByName(name, full); }
  // The last flight file loaded, which the restart command reloads.
  // The region's start-up flight with the full flag 1; its path becomes the current name.
  virtual int LoadStartup(const char* path);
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

  // ---- What the world's frame, ticks and saved flights use ----
  virtual void GetPosition(int32_t* x, int32_t* z);
  virtual int32_t GetAltitude();
  virtual int GetSkipCounter() { return skipCounter_; }
  virtual void SetSimRateShift(int exponent);
  virtual FlightReadout GetReadout();
  // Before a saved flight loads: every field of the record cleared but the auto-coordination
  // preference and the constants of the current aircraft type, which the section readers
  // after it divide by.
  virtual void ClearForSituation();
  // The fm keys of [Aircraft]; true when read (written).
  virtual bool LoadState(const SettingsFile& file);
  virtual bool SaveState(const SettingsFile& file);
  // The touchdown and crash limits of the main settings' [Feq] section, read once as the world
  // starts.
  virtual void LoadCrashLimits(const SettingsFile& settings);

 private:
  int autoCoordination_ = 0;
  int enginesLinked_ = 0;
  int skipCounter_ = 0;
  int32_t x_ = 0, z_ = 0, altitude_ = 0;
  uint16_t heading_ = 0;
};

inline AircraftService& Aircraft() { return ServiceSlot<AircraftService>::Get(); }
inline FlightFileService& FlightFile() { return ServiceSlot<FlightFileService>::Get(); }
inline FlightModelService& FlightModel() { return ServiceSlot<FlightModelService>::Get(); }

}  // namespace svc
