// The cockpit panel as the shell reaches it: the panel's image set, resets and controller
// behind the cockpit service, and the panel's frame and tick duties and its saved-flight
// section behind the world's member service. What the panel does not build yet stays with
// the services installed before.
#pragma once

#include <string>

#include "app/services/CockpitServices.h"
#include "app/services/WorldMemberServices.h"

class CockpitSubsystem : public svc::CockpitService {
 public:
  void ReleaseImages() override;
  void ResetAllGauges() override;
  void LoadImages() override;
  void InitController() override;
  void ResetFlags() override;
  void SetAltimeterSetting(int16_t setting) override;
};

class CockpitMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;
  bool LoadSection(svc::FlightSection section, const SettingsFile& file) override;
};

// The frame's panel work: the full redraw a reset asks for, the layout and the overlays.
void DrawCockpitPanel();

// What the flight instruments show, as one debug line; the world's shutdown writes it, so that
// a scripted run shows where the needles stood.
std::string DescribePanelState();

void InstallCockpitSubsystem();
