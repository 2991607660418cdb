/*
 * Makes cockpit devices and engines fail at random, system by system, and keeps the settings that
 * govern it. An update draws for the global systems, and a draw that fires marks the devices
 * allowed to fail; here only Repair or a Load with states clears them again. SetPercent prepares
 * an interval that counts after the next Repair, though 100 percent stops failures at once. Load,
 * Save, RepairAll and the debug update walk one shared table, while the normal update names each
 * system so that it can treat pitot-static apart.
 */
#include "aircraft/SystemReliability.h"

#include <algorithm>
#include <string>

#include "app/SettingsFile.h"
#include "app/services/CockpitServices.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Messages.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"
#include "app/Application.h"

// SetPercent multiplies this by 60. A change reaches a system only through a later SetPercent and
// Repair; the constructor has its own 900.
int32_t gFailureTimeBase = 900;

namespace {

constexpr char kSection[] = "Reliability";
// The stems must keep the order of the enum in the matching class, because StemAt and DeviceAt
// share an index: 2 is kNav1 and gives the key "nav1MayFail".
const char* const kElectricalStems[] = {"adf", "dme", "nav1", "nav2", "trans", "tc"};
const char* const kPitotStaticStems[] = {"as", "alt", "vs"};
const char* const kPowerStems[] = {"left", "right"};
const char* const kVacuumStems[] = {"att", "head"};

struct SystemKeys {
  SysRelSubSystem* system;
  const char* percentKey;
};

SystemKeys* Systems() {
  static SystemKeys systems[] = {{&gSysRelElectrical, "elecPct"},
                                 {&gSysRelPitotStatic, "pitotPct"},
                                 {&gSysRelPower, "powerPct"},
                                 {&gSysRelVacuum, "vacPct"}};
  return systems;
}
// Must equal the number of rows in Systems(), whose bare pointer carries no length.
constexpr int kSystemCount = 4;

std::string Key(const char* stem, const char* suffix) { return std::string(stem) + suffix; }

}  // namespace

SysRelElectrical gSysRelElectrical;
SysRelPitotStatic gSysRelPitotStatic;
SysRelPower gSysRelPower;
SysRelVacuum gSysRelVacuum;

// ---- The systems ----

SysRelSubSystem::SysRelSubSystem(const char* name, const char* const* stems, int count)
    : name_(name),
      stems_(stems),
      count_(std::min(count, kMaxDevices)),
      period_(900),
      interval_(900) {}

void SysRelSubSystem::SetPercent(int32_t percent) {
  StorePercent(percent);
  // The interval is the average number of draws per failure: with a base of 900, 90 percent gives
  // 54000 / 10 = 5400. 100 would divide by zero, so it takes 1, which CheckTimer never uses at
  // that percentage; 0 takes 1 too and fires on every draw once installed.
  interval_ = percent_ == 100 || percent_ == 0 ? 1 : gFailureTimeBase * 60 / (100 - percent_);
}

void SysRelSubSystem::StorePercent(int32_t percent) {
  percent_ = static_cast<uint8_t>(std::clamp(percent, 0, 100));
}

bool SysRelSubSystem::CheckTimer() const {
  if (percent_ == 100) return false;
  // Fires about once in period_ draws. Testing for 1 or less first also keeps a zero period out of
  // the modulo.
  return period_ <= 1 || plat::Random() % period_ == 0;
}

bool SysRelSubSystem::Check() {
  if (!CheckTimer()) return false;
  for (int i = 0; i < count_; ++i)
    if (devices_[i].mayFail && !devices_[i].failed) devices_[i].failed = 1;
  // Reports the draw, not a change: it is true even if no device may fail or all have failed
  // already.
  return true;
}

void SysRelSubSystem::Repair() {
  // mayFail is left alone, so a repaired device can fail again.
  period_ = interval_;
  for (int i = 0; i < count_; ++i) devices_[i].failed = 0;
}

SysRelElectrical::SysRelElectrical() : SysRelSubSystem("Electric", kElectricalStems, kCount) {}
SysRelPitotStatic::SysRelPitotStatic()
    : SysRelSubSystem("PitotStatic", kPitotStaticStems, kCount) {}
SysRelPower::SysRelPower() : SysRelSubSystem("Power", kPowerStems, kCount) {}
// The name is the one the developer's box has always shown.
SysRelVacuum::SysRelVacuum() : SysRelSubSystem("Vaccum", kVacuumStems, kCount) {}

// ---- The operations ----

bool IsPitotHeatOn() { return svc::Cockpit().IsOn(svc::PanelGaugeId::PitotHeatSwitch) != 0; }

void SystemReliability::Update() {
  gSysRelElectrical.Check();
  if (!IsPitotHeatOn()) gSysRelPitotStatic.Check();
  gSysRelPower.Check();
  gSysRelVacuum.Check();
}

void SystemReliabilityDebug::Update() {
  const std::string text = plat::LoadStringText(gApplication.resourceLibrary, IDS_SYSTEM_FROZEN);
  for (int i = 0; i < kSystemCount; ++i) {
    SysRelSubSystem& system = *Systems()[i].system;
    if (system.Check()) ShowErrorBox(nullptr, text.c_str(), system.GetName(), plat::kMbOk);
  }
}

void SystemReliability::RepairAll() {
  for (int i = 0; i < kSystemCount; ++i) Systems()[i].system->Repair();
}

void SystemReliability::RepairPitotStatic() { gSysRelPitotStatic.Repair(); }

bool SystemReliability::Load(const SettingsFile& file, int states) {
  for (int i = 0; i < kSystemCount; ++i) {
    SysRelSubSystem& system = *Systems()[i].system;
    // StorePercent leaves period and interval as they were, so a loaded 90 percent does not bring
    // its 5400 draws by itself.
    system.StorePercent(file.GetInt(kSection, Systems()[i].percentKey, 100));
    for (int d = 0; d < system.DeviceCount(); ++d) {
      SysRelSubSystem::Device& device = system.DeviceAt(d);
      device.mayFail =
          static_cast<uint8_t>(file.GetInt(kSection, Key(system.StemAt(d), "MayFail").c_str(), 0));
      // Without states the failed flags keep their present values instead of being cleared.
      if (states)
        device.failed =
            static_cast<uint8_t>(file.GetInt(kSection, Key(system.StemAt(d), "Failed").c_str(), 0));
    }
  }
  return true;
}

bool SystemReliability::Save(const SettingsFile& file, int states) {
  bool ok = true;
  for (int i = 0; i < kSystemCount; ++i) {
    const SysRelSubSystem& system = *Systems()[i].system;
    // The call stands left of && so that the remaining keys are still written after one has
    // failed.
    ok = file.PutInt(kSection, Systems()[i].percentKey, system.GetPercent()) && ok;
    for (int d = 0; d < system.DeviceCount(); ++d) {
      const SysRelSubSystem::Device& device = system.DeviceAt(d);
      ok = file.PutInt(kSection, Key(system.StemAt(d), "MayFail").c_str(), device.mayFail) && ok;
      if (states)
        ok = file.PutInt(kSection, Key(system.StemAt(d), "Failed").c_str(), device.failed) && ok;
    }
  }
  return ok;
}

std::unique_ptr<SystemReliability> CreateSystemReliability(int allowDebug) {
  if (allowDebug && gSettings.GetInt("Debug", "SysRel", 0) != 0)
    return std::make_unique<SystemReliabilityDebug>();
  return std::make_unique<SystemReliability>();
}
