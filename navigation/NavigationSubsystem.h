// Navigation as the shell reaches it: the region set-up, the nav-aid files at start-up and
// their release at close, the radios' re-tuning and the map projection. Installed once
// before the program's entry point runs.
#pragma once

#include "app/services/NavigationServices.h"

class NavigationSubsystem : public svc::NavigationService {
 public:
  void SetRegion(int region) override;
  void LoadNavAidData() override;
  void FreeNavAidData() override;
  void RetuneNav1AndNav2() override;
  void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z) override;
};

// Puts the subsystem into the shell's navigation slot.
void InstallNavigationSubsystem();
