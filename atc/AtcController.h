// The ATC controller: plain functions over the state of AtcState.h. Issue is the one
// transition (step, command, wait); Update drives the dialogue every 18th tick while ATC
// runs; Start, StartDeparture, Reset, Reload and the state's load and save are the entry
// points the shell, the key actions and the dialogs call. OnRadioTuned turns the COM radios'
// active frequencies into the controller's tuned flags.
#pragma once

#include <cstdint>

namespace atc {

// Milliseconds of simulation time.
uint32_t Now();
// The unsigned difference, so that a stamp from before the counter wrapped still elapses.
bool HasElapsed(uint32_t stamp, uint32_t wait);

void Issue(int16_t step, int16_t command, uint32_t wait);
void Update();
void Start(int fromRadio);
void StartDeparture();
// The arrival dialogue at the flight plan's last node.
void StartArrival();
void Reset();
void Reload();
void ChoosePhase(int fromRadio);
void ClearDialogue(int keepAtis);
void RepeatLastMessage();
bool IsFacilityTuned();
void OnRadioTuned();
// The towered departure from the first call to the hand-off; the short pass of an airport
// without tower; the start on the runway of a dialogue begun as an arrival.
void RunDeparturePass();
void RunNonToweredDeparturePass();
void CheckGroundStart();
void AutoTaxiToRunway();
// The pattern legs as the controller sees them (the aircraft's own step counts as taken).
int IsLegOccupied(int16_t leg);
int IsLegFree(int16_t leg);
int NearestTrafficDistance();
// Departure to arrival (closed traffic) and back (touch-and-go).
void EnterArrival();
void EnterDeparture();
// The arrival from the first call through the entry square and the pattern to parking;
// the en-route pass between the departure hand-off and the destination.
void RunArrivalPass();
void RunEnroutePass();
int NearestPatternEntry();
int TowerHandoff(int16_t step);
// The flight plan's next node as the target, with the radios preset for it; 0 at the last.
int NextWaypoint();

// The texts of the two COM radios as the tuning handler reads them ("000.00" when the
// audio panel does not let the radio through or the radios have no power).
void ComText(int radio, char out[8]);

}  // namespace atc
