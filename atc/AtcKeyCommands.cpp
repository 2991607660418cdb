#include "atc/AtcKeyCommands.h"

#include "atc/AirportData.h"
#include "atc/AtcState.h"
#include "atc/Guidance.h"
#include "navigation/FlightPlan.h"
#include "world/airports/AirportParts.h"

int32_t AtcKeyCommands::GetProposedAltitude() { return atc::gAtcPilot.spPropAlt; }
int32_t AtcKeyCommands::GetCeilingAltitude() { return atc::gAtc.ceilAlt; }
int32_t AtcKeyCommands::CruisingAltitude(int32_t altitude) {
  return atc::CruisingAltitude(altitude);
}
bool AtcKeyCommands::IsFlightPlanIfr() { return gFlightPlan.IsIfr(); }
void AtcKeyCommands::RequestAltitude(int32_t altitude) { atc::RequestAltitude(altitude); }
bool AtcKeyCommands::CanSelectRunway() { return atc::CanSelectRunway() != 0; }
// The controller checks once more that the runway may change, then picks the next one for a
// departure or an arrival and selects it.
void AtcKeyCommands::SelectNewRunway() { atc::NewRunway(); }
void AtcKeyCommands::CyclePilotControlledLighting() { Airport::CycleLightLevel(); }
