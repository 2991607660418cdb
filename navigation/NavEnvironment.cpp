/*
 * Connects the navigation code to the rest of the simulator: it gathers the aircraft's state for
 * the tuning searches and hands heading bug and ident changes on to the autopilot and ATC. The
 * methods keep nothing themselves, so answers come from the services at the time of the call.
 */
#include "navigation/NavEnvironment.h"

#include <cstdio>

#include "aircraft/Autopilot.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/ShellServices.h"

// Returns a copy, so a caller's values stay put while the aircraft moves on.
NavAircraftState NavEnvironment::GetAircraft() {
  svc::FlightModelService& fm = svc::FlightModel();
  NavAircraftState a;
  a.x = fm.GetPositionX();
  a.y = fm.GetPositionY();
  a.z = fm.GetPositionZ();
  a.heading = fm.GetHeading();
  a.terrainOffset = fm.GetTerrainOffset();
  return a;
}
int NavEnvironment::GetAircraftType() { return svc::Aircraft().GetType(); }
bool NavEnvironment::IsMasterOn() { return true; }
bool NavEnvironment::IsAvionicsOn() { return true; }
bool NavEnvironment::IsPaused() { return gWorld.IsPaused(); }
int NavEnvironment::GetSimRateExponent() { return gWorld.GetSimRateExponent(); }

void NavEnvironment::PlayClick(int pan, int priority) {
  svc::NoteCall("SoundVoice::Play(10012, %d, -300, %d)", pan, priority);
}

void NavEnvironment::SetAutopilotHeadingBug(uint16_t angle) {
  svc::NoteStep("AutopilotControl::SetHeadingBug(%u)", angle);
  AutopilotControl::SetHeadingBug(angle);
}

// The idents belong to the beacon audio of air traffic control.
void NavEnvironment::SetIdentText(IdentChannel channel, const char* text, int dmeCode) {
  // The channel's enum value is used directly as ATC's channel number, so renumbering IdentChannel
  // would send idents to other channels. GetIdentText relies on the same cast.
  svc::Atc().SetBeaconIdent(static_cast<int>(channel), text, dmeCode);
}

const char* NavEnvironment::GetIdentText(IdentChannel channel) {
  return svc::Atc().GetBeaconIdent(static_cast<int>(channel));
}

void NavEnvironment::ShutdownIdentSpeech() { svc::Atc().ShutdownBeaconSpeech(); }
