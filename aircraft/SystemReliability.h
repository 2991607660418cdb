// The failure model: four failing systems, each with a reliability percentage and the
// devices it takes down together when its once-a-second draw fires. The panel's gauges and
// radios ask the works tests; the engines stop through the world's once-a-second step.
#pragma once

#include <cstdint>
#include <memory>

class SettingsFile;

// The failure draw's period when nothing else was set, and the base of the intervals.
extern int32_t gFailureTimeBase;

class SysRelSubSystem {
 public:
  struct Device {
    uint8_t mayFail = 0;
    uint8_t failed = 0;
  };

  SysRelSubSystem(const char* name, const char* const* stems, int count);
  virtual ~SysRelSubSystem() = default;
  // The next period becomes the interval the last percentage installed; every device works.
  virtual void Repair();
  // One draw; when it fires every device allowed to fail fails. True when it fired.
  virtual bool Check();

  uint8_t GetPercent() const { return percent_; }
  // Clamped to 0..100; the interval it gives takes effect at the next Repair.
  void SetPercent(int32_t percent);
  // Stores a loaded percentage and leaves the intervals alone.
  void StorePercent(int32_t percent);
  int32_t GetPeriod() const { return period_; }
  int32_t GetInterval() const { return interval_; }
  int DeviceCount() const { return count_; }
  Device& DeviceAt(int i) { return devices_[i]; }
  const Device& DeviceAt(int i) const { return devices_[i]; }
  const char* GetName() const { return name_; }
  const char* StemAt(int i) const { return stems_[i]; }

 protected:
  bool CheckTimer() const;

 private:
  static constexpr int kMaxDevices = 6;
  const char* name_;
  const char* const* stems_;
  int count_;
  int32_t period_;
  int32_t interval_;
  uint8_t percent_ = 100;
  Device devices_[kMaxDevices] = {};
};

class SysRelElectrical : public SysRelSubSystem {
 public:
  enum { kAdf, kDme, kNav1, kNav2, kTransponder, kTurnCoordinator, kCount };
  SysRelElectrical();
};

class SysRelPitotStatic : public SysRelSubSystem {
 public:
  enum { kAirspeed, kAltimeter, kVerticalSpeed, kCount };
  SysRelPitotStatic();
};

class SysRelPower : public SysRelSubSystem {
 public:
  enum { kLeftEngine, kRightEngine, kCount };
  SysRelPower();
};

class SysRelVacuum : public SysRelSubSystem {
 public:
  enum { kAttitude, kHeading, kCount };
  SysRelVacuum();
};

extern SysRelElectrical gSysRelElectrical;
extern SysRelPitotStatic gSysRelPitotStatic;
extern SysRelPower gSysRelPower;
extern SysRelVacuum gSysRelVacuum;

// The operations on the four global systems. Instances carry nothing: the world holds one
// to run the update, the dialog and the panel make their own to call the rest.
class SystemReliability {
 public:
  virtual ~SystemReliability() = default;
  // Once a second: the pitot-static system is not drawn while pitot heat is on.
  virtual void Update();

  static void RepairAll();
  static void ResetSubsystems() { RepairAll(); }
  static void RepairPitotStatic();

  // [Reliability]; with states the failed flags too ("<device>Failed").
  static bool Load(const SettingsFile& file, int states);
  static bool Save(const SettingsFile& file, int states);

  static int GetElectricalPercent() { return gSysRelElectrical.GetPercent(); }
  static void SetElectricalPercent(int p) { gSysRelElectrical.SetPercent(p); }
  static int GetPitotStaticPercent() { return gSysRelPitotStatic.GetPercent(); }
  static void SetPitotStaticPercent(int p) { gSysRelPitotStatic.SetPercent(p); }
  static int GetPowerPercent() { return gSysRelPower.GetPercent(); }
  static void SetPowerPercent(int p) { gSysRelPower.SetPercent(p); }
  static int GetVacuumPercent() { return gSysRelVacuum.GetPercent(); }
  static void SetVacuumPercent(int p) { gSysRelVacuum.SetPercent(p); }

#define KESTRO_SYSREL_DEVICE(Stem, Works, System, Index)                                  \
  static int Get##Stem##MayFail() { return System.DeviceAt(Index).mayFail; }              \
  static void Set##Stem##MayFail(int on) { System.DeviceAt(Index).mayFail = on ? 1 : 0; } \
  static bool Works() { return System.DeviceAt(Index).failed == 0; }
  KESTRO_SYSREL_DEVICE(Adf, AdfWorks, gSysRelElectrical, SysRelElectrical::kAdf)
  KESTRO_SYSREL_DEVICE(Dme, DmeWorks, gSysRelElectrical, SysRelElectrical::kDme)
  KESTRO_SYSREL_DEVICE(Nav1, Nav1Works, gSysRelElectrical, SysRelElectrical::kNav1)
  KESTRO_SYSREL_DEVICE(Nav2, Nav2Works, gSysRelElectrical, SysRelElectrical::kNav2)
  KESTRO_SYSREL_DEVICE(Transponder, TransponderWorks, gSysRelElectrical,
                       SysRelElectrical::kTransponder)
  KESTRO_SYSREL_DEVICE(TurnCoordinator, TurnCoordinatorWorks, gSysRelElectrical,
                       SysRelElectrical::kTurnCoordinator)
  KESTRO_SYSREL_DEVICE(Airspeed, AirspeedIndicatorWorks, gSysRelPitotStatic,
                       SysRelPitotStatic::kAirspeed)
  KESTRO_SYSREL_DEVICE(Altimeter, AltimeterWorks, gSysRelPitotStatic, SysRelPitotStatic::kAltimeter)
  KESTRO_SYSREL_DEVICE(VerticalSpeed, VerticalSpeedIndicatorWorks, gSysRelPitotStatic,
                       SysRelPitotStatic::kVerticalSpeed)
  KESTRO_SYSREL_DEVICE(LeftEngine, LeftEngineWorks, gSysRelPower, SysRelPower::kLeftEngine)
  KESTRO_SYSREL_DEVICE(RightEngine, RightEngineWorks, gSysRelPower, SysRelPower::kRightEngine)
  KESTRO_SYSREL_DEVICE(Attitude, AttitudeIndicatorWorks, gSysRelVacuum, SysRelVacuum::kAttitude)
  KESTRO_SYSREL_DEVICE(Heading, HeadingIndicatorWorks, gSysRelVacuum, SysRelVacuum::kHeading)
#undef KESTRO_SYSREL_DEVICE
};

// The developer's variant: every system is drawn, and a firing draw stops the tick with a
// box naming the system.
class SystemReliabilityDebug : public SystemReliability {
 public:
  void Update() override;
};

// The debug variant only when allowed and [Debug] "SysRel" of the main settings is set.
std::unique_ptr<SystemReliability> CreateSystemReliability(int allowDebug);

// Whether the pitot heat switch is on; the panel answers through the shell's cockpit service.
bool IsPitotHeatOn();
