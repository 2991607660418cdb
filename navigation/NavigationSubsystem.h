// Navigation as the shell reaches it: the region set-up, the nav-aid files at start-up and
// their release at close, the radios' re-tuning and the map projection. Installed once
// before the program's entry point runs.
#pragma once

#include "app/services/KeyActionServices.h"
#include "app/services/NavigationServices.h"

class NavigationSubsystem : public svc::NavigationService {
 public:
  void SetRegion(int region) override;
  void LoadNavAidData() override;
  void FreeNavAidData() override;
  void RetuneNav1AndNav2() override;
  void UpdateRadios() override;
  void RetuneStep() override;
  const NavOutputs& GetNavOutputs() override;
  void SetMagneticCorrection(int16_t angle) override;
  void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z) override;
  void LatLongToWorld(int32_t& x, int32_t& z, double latitude, double longitude) override;

  // The world's plan. A named file loads into it whole or not at all; a failure tells the
  // user which file and why. Without a name the file dialog would ask, which the default
  // still stands for.
  bool OpenFlightPlanFile(const char* name) override;
  bool HasFlightPlan() override { return true; }
  bool IsFlightPlanActive() override;
  void SetFlightPlanActive(int on) override;
  bool IsFlightPlanSaved() override;
};

// The radios' own actions of the key tables; every other action goes on to the key-action
// service that was installed before.
class NavigationKeyActions : public svc::KeyActionService {
 public:
  explicit NavigationKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};

// Puts the subsystem into the shell's navigation slot and its key actions into the
// key-action slot.
void InstallNavigationSubsystem();
