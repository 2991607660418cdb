/*
 * Answers the sound system's questions with fixed values while no implementation is installed, so
 * that it finds no speed, no warning and no switch on. The engine bits are the one value kept
 * here, and ApplyEngineLevers is passed on to Cockpit().
 */
#include "app/services/SoundServices.h"

#include "app/services/CockpitServices.h"

namespace svc {

int SoundInputService::GetEngineBits() { return engineBits_; }
// Bits are added, never cleared: 1 and then 2 leave 3, and a later 0 changes nothing. The mask
// drops all but the two engine bits.
void SoundInputService::SetEngineBits(int bits) { engineBits_ |= bits & 3; }
int32_t SoundInputService::GetSpeedValue() { return 0; }
int32_t SoundInputService::GetVerticalSpeed() { return 0; }
int16_t SoundInputService::GetRateValue() { return 0; }
int SoundInputService::IsWarningOn() { return 0; }
int SoundInputService::IsCrashed() { return 0; }
// 3 is neither 1 nor 2, the positions that stand for one magneto.
int SoundInputService::GetLeftIgnitionPosition() { return 3; }
int SoundInputService::IsFuelBoostPumpOn() { return 0; }
int SoundInputService::IsMasterSwitchOn() { return 0; }
int SoundInputService::IsAvionicsSwitchOn() { return 0; }
int SoundInputService::IsPropSyncOn() { return 0; }
int SoundInputService::IsMarkerButtonOn() { return 0; }
int SoundInputService::GetMarkerLamps() { return 0; }
void SoundInputService::OnEngine1Started(int aircraftType) {
  NoteCall("Aircraft::SetEngineRunningParts(1, type %d)", aircraftType);
}
void SoundInputService::OnEngine1Stopped(int aircraftType) {
  NoteCall("SoundInputService::OnEngine1Stopped(type %d)", aircraftType);
}
void SoundInputService::RedrawEngineGauges() {}
void SoundInputService::ApplyEngineLevers() { Cockpit().ApplyEngineLevers(); }
void SoundInputService::StopEngine1() { NoteCall("PanelController::StopEngine1()"); }
double SoundInputService::GetCameraDistanceFeet() { return 0; }

}  // namespace svc
