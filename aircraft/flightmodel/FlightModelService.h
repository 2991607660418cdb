// The flight-model record behind the shell's flight-model service: the world reads and
// writes the record's saved keys, position and flags through it, since the shell sits
// below the aircraft. The program and the data generator install it at start.
#pragma once

#include "app/services/AircraftServices.h"

class FlightModelRecordService : public svc::FlightModelService {
 public:
  int GetGearDown() override;
  int IsOnGround() override;
  void SetPosition(int32_t x, int32_t z) override;
  void SetAltitude(int32_t altitude) override;
  void SetHeading(uint16_t heading) override;
  int GetAutoCoordination() override;
  void SetAutoCoordination(int on) override;
  int GetEnginesLinked() override;
  void SetEnginesLinked(int on) override;
  // The crash state is the wreck's view (the cracked windscreen) that a crash leaves.
  int GetCrashState() override;
  void ClearCrashState() override;
  void CopyThrottleToSecondEngine() override;
  svc::FlightReadout GetReadout() override;
  void GetPosition(int32_t* x, int32_t* z) override;
  int32_t GetPositionX() override;
  int32_t GetPositionY() override;
  int32_t GetPositionZ() override;
  int32_t GetTerrainOffset() override;
  int32_t GetAltitude() override;
  uint16_t GetHeading() override;
  void SetSimRateShift(int exponent) override;
  void ClearForSituation() override;
  bool LoadState(const SettingsFile& file) override;
  bool SaveState(const SettingsFile& file) override;
  void LoadCrashLimits(const SettingsFile& settings) override;
};

// Installs the one record service; returns it.
FlightModelRecordService& InstallFlightModelService();
