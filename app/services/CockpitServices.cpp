#include "app/services/CockpitServices.h"

#include "app/services/EngineSoundServices.h"

namespace svc {

namespace {
const char* GaugeName(PanelGaugeId gauge) {
  switch (gauge) {
    case PanelGaugeId::DmeHead:
      return "DME";
    case PanelGaugeId::FuelSelector1:
      return "fuelSel";
    case PanelGaugeId::FuelSelector2:
      return "fuelSel2";
    case PanelGaugeId::Ignition1:
      return "ignition";
    case PanelGaugeId::Ignition2:
      return "ignition2";
    case PanelGaugeId::FuelBoostLeft:
      return "fuelBoostLeft";
    case PanelGaugeId::FuelBoostRight:
      return "fuelBoostRight";
    case PanelGaugeId::ThrottleLever1:
      return "throttle1";
    case PanelGaugeId::ThrottleLever2:
      return "throttle2";
    case PanelGaugeId::MixtureLever1:
      return "mixture1";
    case PanelGaugeId::MixtureLever2:
      return "mixture2";
    case PanelGaugeId::PropLever1:
      return "prop1";
    case PanelGaugeId::PropLever2:
      return "prop2";
  }
  return "?";
}
}  // namespace

void CockpitService::PanelMouseOnClick() {
  NoteCall("PanelMouse::OnClick(mode %d)", panelMouse_.mode);
}
bool CockpitService::PanelMouseSetCursor(plat::Hwnd, int, uint32_t) { return false; }
void CockpitService::ColdAndDark() { NoteCall("PanelController::ColdAndDark()"); }
void CockpitService::ApplyThrottle2() { NoteCall("PanelController::ApplyThrottle2()"); }
void CockpitService::ApplyMixture2() { NoteCall("PanelController::ApplyMixture2()"); }
void CockpitService::ApplyProp2() { NoteCall("PanelController::ApplyProp2()"); }
void CockpitService::ReleaseImages() { NoteCall("Panel172R::ReleaseImages()"); }
int16_t CockpitService::GetPosition(PanelGaugeId) { return 0; }
void CockpitService::SetPosition(PanelGaugeId gauge, int16_t value) {
  NoteCall("PanelGauge::SetPosition(%s, %d)", GaugeName(gauge), value);
}
int CockpitService::IsOn(PanelGaugeId) { return 0; }
void CockpitService::SetSwitch(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetSwitch(%s, %d)", GaugeName(gauge), value);
}
void CockpitService::SetIndicator(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetIndicator(%s, %d)", GaugeName(gauge), value);
}
void CockpitService::SetButton2(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetButton2(%s, %d)", GaugeName(gauge), value);
}
void CockpitService::SetButton3(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetButton3(%s, %d)", GaugeName(gauge), value);
}

int CockpitService::StopEngine1() {
  if (!EngineSound().IsVoiceRunning(1)) return 0;
  NoteCall("PanelController::StopEngine1()");
  EngineSound().RequestStop(2);
  return 0xFF;
}
int CockpitService::StopLeftEngine() {
  if (EngineSound().IsVoiceRunning(1)) EngineSound().RequestStop(2);
  return 1;
}
int CockpitService::StopRightEngine() {
  if (!EngineSound().IsVoiceRunning(3)) return 0;
  EngineSound().RequestStop(4);
  return 2;
}
void CockpitService::SetEngineAnimation(int) {}
void CockpitService::StartEngineAnimation(int) {}

}  // namespace svc
