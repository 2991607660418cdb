// The controller's working tools shared by the dialogues: the bearing and distance to the
// step's target, whether it is reached or the aircraft needs a vector, the altitudes ATC
// proposes and enforces, the user's altitude requests, the squawk code, and the navigation
// radios preset for the next waypoint.
#pragma once

#include <cstdint>

namespace atc {

constexpr int16_t kCmdTurnLeft = 515, kCmdTurnRight = 516, kCmdFlyHeading = 526;
constexpr int16_t kCmdClimb = 530, kCmdDescend = 531;

// The aircraft's position in grid units of the world.
double AircraftWorldX();
double AircraftWorldZ();
uint16_t MagneticHeading();

uint16_t BearingToTarget();
void UpdateTargetBearing();
bool IsTargetReached();
void Revector();
int IsWithinDistance(double x, double z, double d);
int DistanceTo(double x, double z);

void MonitorAltitude();
void ProposeAltitude();
int TerrainCheck();
int MinimumSafeAltitude();
int RoundAltitude(int feet);
int PatternAltitudeProposal();
int ApproachAltitudeProposal();
int EnrouteAltitudeProposal();
int DescentAltitude();
void SetInitialAltitude();
int CruisingAltitude(int feet);
void RequestAltitude(int feet);
int CanRequestAltitude();
// The key action: the next cruising altitude above the proposal.
void NewAltitude();
int LimitDepartureAltitude(int feet);

void AssignSquawk();
bool IsSquawkSet();

// Only the "1dd.dd" and "dddd" forms are taken; anything else leaves the radio as it is.
void PresetNavStandby(const char* text);
void PresetAdfStandby(const char* text);

}  // namespace atc
