// Navigation as the shell reaches it: the region set-up, the nav-aid files at start-up and
// their release at close, the radios' re-tuning and the map projection. Installed once
// before the program's entry point runs.
#pragma once

#include "app/services/KeyActionServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/WorldMemberServices.h"
#include "navigation/gps/GPSReceiver.h"

class NavigationSubsystem : public svc::NavigationService {
 public:
  // The facility dialogs over the region's directory.
  int RunAirportsWizard(plat::Hwnd window) override;
  int RunNavAidDialog(plat::Hwnd window) override;
  void SetRegion(int region) override;
  void LoadNavAidData() override;
  void FreeNavAidData() override;
  void RetuneNav1AndNav2() override;
  void UpdateRadios() override;
  void RetuneStep() override;
  const NavOutputs& GetNavOutputs() override;
  void SetMagneticCorrection(int16_t angle) override;
  void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z) override;
  bool WrapToSceneryArea(int32_t* x, int32_t* z) override;
  void LatLongToWorld(int32_t& x, int32_t& z, double latitude, double longitude) override;

  // The world's plan. A named file loads into it whole or not at all; a failure tells the
  // user which file and why. Without a name the file dialog would ask, which the default
  // still stands for.
  bool OpenFlightPlanFile(const char* name) override;
  int SaveFlightPlanAs(plat::Hwnd parent) override;
  // The flight log over the world's plan and the planning wizard once it is installed.
  int RunDialog(svc::NavigationDialog dialog, plat::Hwnd parent) override;
  bool HasFlightPlan() override;
  bool IsFlightPlanActive() override;
  void SetFlightPlanActive(int on) override;
  bool IsFlightPlanSaved() override;
  svc::MapPlacement GetMapPlacement() override;

  // The GPS window.
  bool GpsOnMouseMove(int x, int y) override;
  bool GpsOnMouseDown(int x, int y) override;
  bool GpsOnMouseUp(int x, int y) override;
  bool GpsSetCursorForPosition(plat::Hwnd window, int hitCode, uint32_t message) override;
  void ToggleGpsView() override;
  bool GpsHitTest(int x, int y) override;
  void GpsReloadColours() override;
  bool GpsIsOpen() override { return gGPSReceiver.IsOpen(); }
  void GpsSelectNavigationMode() override { gGPSReceiver.SelectNavigationMode(); }
  void GpsFormatClock() override;
};

// Navigation's share of the world: the world's flight plan as a member (gFlightPlan is that
// plan), its progress on the ticks and its sections of a saved flight, the radios' [NavAids],
// and the mode panels' slow duty. Every other member, duty and section goes on to the
// member service that was installed before.
class NavigationWorldMembers : public svc::WorldMemberService {
 public:
  explicit NavigationWorldMembers(svc::WorldMemberService* next) : next_(next) {}
  bool Create(svc::WorldMember member) override;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;
  double GetDaylight() override { return next_->GetDaylight(); }
  void MoveSkyObserver() override { next_->MoveSkyObserver(); }
  int GetEngineFailures() override { return next_->GetEngineFailures(); }
  bool LoadSection(svc::FlightSection section, const SettingsFile& file) override;
  bool SaveSection(svc::FlightSection section, const SettingsFile& file) override;
  bool ReadFlightPlanActive(const SettingsFile& file) override;
  bool ReadFlightPlanName(const SettingsFile& file, char* out, int size) override;
  // The plan file loads whole or not at all; a failure names the file and why.
  bool LoadFlightPlan(const SettingsFile& plan) override;
  void AfterFlightPlanLoad(const SettingsFile& flight, const char* path) override;

 private:
  svc::WorldMemberService* next_;
};

// Whether the world has created its plan member.
bool WorldHasFlightPlan();

// The radios' and the mode panels' own actions of the key tables; every other action goes
// on to the key-action service that was installed before.
class NavigationKeyActions : public svc::KeyActionService {
 public:
  explicit NavigationKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

// Puts the subsystem into the shell's navigation slot, its key actions into the key-action
// slot and its world members into the member slot, each before what was installed there.
void InstallNavigationSubsystem();

// The flight-planning wizard lives above navigation; it hands its runner in at start-up.
// Without one the new-flight-plan command opens nothing.
using NewFlightPlanRunner = int (*)(plat::Hwnd parent);
void SetNewFlightPlanRunner(NewFlightPlanRunner runner);
