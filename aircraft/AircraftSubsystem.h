// The aircraft as the shell reaches it: the aircraft service (type, loads, gear, panel top,
// the saved flight's type), the world's aircraft member with its frame and tick duties, the
// flight-control actions by key-table name, and the flight-model side of the sound system's
// inputs. The program installs them once before the world starts.
#pragma once

#include <string>

#include "app/services/AircraftServices.h"
#include "app/services/KeyActionServices.h"
#include "app/services/SoundServices.h"
#include "app/services/WorldMemberServices.h"

class AircraftSubsystem : public svc::AircraftService {
 public:
  int GetType() override;
  void LoadType(plat::Hwnd window, int type) override;
  void RetractGear() override;
  void ExtendGear() override;
  void SaveOnExit() override;
  int GetPanelTop() override;
  void LoadPanelHeights() override;
  std::string FormatViewPaletteName(int step) override;
  bool ReadType(const SettingsFile& file) override;
  bool WriteType(const SettingsFile& file) override;
  void ApplyDetailPresetForClock(int mhz) override;
};

class AircraftMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  bool Create(svc::WorldMember member) override;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;
  int GetEngineFailures() override;
  bool LoadSection(svc::FlightSection section, const SettingsFile& file) override;
  bool SaveSection(svc::FlightSection section, const SettingsFile& file) override;
};

class SystemReliability;
// The failure model the world holds (null before the world is built).
SystemReliability* GetWorldReliability();

// The flight-control key table's actions; other names go to the service installed before.
class FlightControlKeyActions : public svc::KeyActionService {
 public:
  explicit FlightControlKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

// What the sound system reads of the flight model and the aircraft; the panel's and the
// camera's answers stay those of the service installed before.
class AircraftSoundInputs : public svc::SoundInputService {
 public:
  explicit AircraftSoundInputs(svc::SoundInputService* next) : next_(next) {}
  int GetEngineBits() override;
  void SetEngineBits(int bits) override;
  int32_t GetSpeedValue() override;
  int32_t GetVerticalSpeed() override;
  int16_t GetRateValue() override;
  int IsWarningOn() override;
  int IsCrashed() override;
  void OnEngine1Started(int aircraftType) override;
  void OnEngine1Stopped(int aircraftType) override;

  int GetLeftIgnitionPosition() override { return Next().GetLeftIgnitionPosition(); }
  int IsFuelBoostPumpOn() override { return Next().IsFuelBoostPumpOn(); }
  int IsMasterSwitchOn() override { return Next().IsMasterSwitchOn(); }
  int IsAvionicsSwitchOn() override { return Next().IsAvionicsSwitchOn(); }
  int IsPropSyncOn() override { return Next().IsPropSyncOn(); }
  int IsMarkerButtonOn() override { return Next().IsMarkerButtonOn(); }
  int GetMarkerLamps() override { return Next().GetMarkerLamps(); }
  void RedrawEngineGauges() override { Next().RedrawEngineGauges(); }
  void ApplyEngineLevers() override { Next().ApplyEngineLevers(); }
  void StopEngine1() override { Next().StopEngine1(); }
  double GetCameraDistanceFeet() override { return Next().GetCameraDistanceFeet(); }

 private:
  svc::SoundInputService& Next() { return next_ ? *next_ : fallback_; }
  svc::SoundInputService* next_;
  svc::SoundInputService fallback_;
};

// The aircraft's controls and motion as one debug line; the world's shutdown writes it, so
// that a scripted run shows what its keys did.
std::string DescribeFlightState();
// The autopilot's modes and goals beside the heading and the NAV1 needle, written beside it.
std::string DescribeAutopilotState();

// Installs the four services above (after the flight-model record service).
void InstallAircraftSubsystem();
