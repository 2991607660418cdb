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
  void SetPanelBufferCount(int count) override;

  // The levers and switches the flight controls move are mirrored into the panel's own
  // objects, whose images and engine inputs follow them.
  void SetPosition(svc::PanelGaugeId gauge, int16_t value) override;
  void SetSwitch(svc::PanelGaugeId gauge, int value) override;
  void ApplyEngineLevers() override;
  void ApplyThrottle2() override;
  void ApplyMixture2() override;
  void ApplyProp2() override;
  // The engine model reads the panel's own levers, selectors and switches and the drops and
  // drag goals the panel's actions set.
  svc::EngineInputs GetEngineInputs() override;
  int StopEngine1() override;
  int StopLeftEngine() override;
  int StopRightEngine() override;
  void SetEngineAnimation(int engine) override;
  void StartEngineAnimation(int engine) override;
  // Copies the kept lever positions and switch states into the panel, or (toPanel false)
  // the panel's into the kept ones after a saved flight set them.
  void SyncControls(bool toPanel);
  // The repair after a crash, the same operation as the panel's repair key.
  void ColdAndDark() override;
  // The panel's own switches answer for the masters, the lights, pitot heat and the pumps.
  int IsOn(svc::PanelGaugeId gauge) override;
  void SetAltimeterSetting(int16_t setting) override;
  // The DME head and the trim wheels, which the menu commands, plan files and trims reach.
  void StartupIndicators() override;
  void StepWheel(svc::PanelGaugeId gauge, int step, int limit) override;
  void SetIndicator(svc::PanelGaugeId gauge, int value) override;
  void SetButton2(svc::PanelGaugeId gauge, int value) override;
  void SetButton3(svc::PanelGaugeId gauge, int value) override;
  // The panel mouse.
  void PanelMouseOnClick() override;
  bool PanelMouseSetCursor(plat::Hwnd window, int hitCode, uint32_t message) override;
};

class CockpitMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  void Destroy(svc::WorldMember member) override;
  void Run(svc::WorldDuty duty) override;
  bool LoadSection(svc::FlightSection section, const SettingsFile& file) override;
  bool SaveSection(svc::FlightSection section, const SettingsFile& file) override;
};

// The frame's panel work: the full redraw a reset asks for, the layout and the overlays.
void DrawCockpitPanel();

// What the flight instruments show, as one debug line; the world's shutdown writes it, so that
// a scripted run shows where the needles stood.
std::string DescribePanelState();
// The same for the attitude indicator, heading card, engine gauges, levers and flaps.
std::string DescribeInstruments();

void InstallCockpitSubsystem();
