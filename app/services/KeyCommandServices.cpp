/*
 * Holds the tuning selection and seven button values for each radio head, and notes the other
 * radio and ATC commands by name. A head outside the enum's range reads as unselected or 0, is
 * ignored on writing and is noted as "?", so a bad value does not reach the arrays.
 */
#include "app/services/KeyCommandServices.h"

namespace svc {

namespace {
// Indexed by RadioHead, so the order must follow the enum.
constexpr const char* kHeadNames[] = {"COM1", "COM2", "NAV1", "NAV2", "ADF", "Transponder", "HSI"};
// In the order of AtcRequest; Request checks against a literal 5, so a new request changes both.
constexpr const char* kRequestNames[] = {"gAtcRequestClosed", "gAtcMissedApproach", "gAtcCancel",
                                         "gAtcReportMessage", "gAtcTouchAndGo"};
int Index(RadioHead head) { return static_cast<int>(head); }
// Count is the array size, not a head, so it fails here with its value of 7.
bool Valid(RadioHead head) { return Index(head) >= 0 && head < RadioHead::Count; }
}  // namespace

const char* RadioHeadName(RadioHead head) { return Valid(head) ? kHeadNames[Index(head)] : "?"; }

bool RadioHeadService::IsSelected(RadioHead head) { return Valid(head) && selected_[Index(head)]; }
void RadioHeadService::SetSelected(RadioHead head, bool selected) {
  if (Valid(head)) selected_[Index(head)] = selected;
}
void RadioHeadService::SetFrequencyChanged(RadioHead head) {
  NoteCall("RadioGauge::SetFrequencyChanged(%s)", RadioHeadName(head));
}
void RadioHeadService::SetPressed(RadioHead head) {
  NoteCall("RadioGauge::SetPressed(%s)", RadioHeadName(head));
}
int RadioHeadService::GetButton(RadioHead head, int n) {
  // Buttons are numbered from 1 and stored from 0: button 2 is element 1, and 0 or 8 gives 0.
  return Valid(head) && n >= 1 && n <= 7 ? buttons_[Index(head)][n - 1] : 0;
}
void RadioHeadService::SetButton(RadioHead head, int n, int value) {
  if (Valid(head) && n >= 1 && n <= 7) buttons_[Index(head)][n - 1] = value;
}
void RadioHeadService::SetVfrCode(RadioHead head) {
  NoteCall("RadioGauge::SetVfrCode(%s)", RadioHeadName(head));
}
void RadioHeadService::SwapStandby(RadioHead head) {
  NoteCall("RadioGauge::SwapStandby(%s)", RadioHeadName(head));
}
void RadioHeadService::StepWhole(RadioHead head, int direction) {
  NoteCall("RadioGauge::StepWhole(%s, %d)", RadioHeadName(head), direction);
}
void RadioHeadService::StepFraction(RadioHead head, int direction) {
  NoteCall("RadioGauge::StepFraction(%s, %d)", RadioHeadName(head), direction);
}

void AtcKeyService::Request(AtcRequest request) {
  const int i = static_cast<int>(request);
  NoteCall("%s = 1", i >= 0 && i < 5 ? kRequestNames[i] : "?");
}
void AtcKeyService::RequestAltitude(int32_t altitude) {
  NoteCall("AtcController::RequestAltitude(%d)", altitude);
}
void AtcKeyService::SelectNewRunway() { NoteCall("AtcController::SelectRunway()"); }
void AtcKeyService::CyclePilotControlledLighting() { NoteCall("Airport::CyclePCL()"); }

}  // namespace svc
