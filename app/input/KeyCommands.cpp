/*
 * Handles the keys that work the COM radios and the transponder and those that speak to the
 * controller. The select commands mark one radio head as selected; the tuning, flip, ident and VFR
 * commands then act on the head that carries the mark, so they change no radio until one is
 * selected. The controller commands keep no state here: they go straight to the ATC service, and
 * only the altitude and runway requests test or compute something first.
 */
#include "app/input/KeyCommands.h"

#include "app/World.h"
#include "app/input/KeyBindings.h"
#include "app/services/AtcServices.h"
#include "app/services/KeyCommandServices.h"
#include "app/sound/SoundSystem.h"

int32_t gTunedRadio = 0;

namespace keycmd {

namespace {

using svc::RadioHead;

constexpr int kVfrButton = 2;
constexpr int kIdentButton = 1;
constexpr int32_t kIfrCeiling = 17000, kVfrCeiling = 17500, kHighAltitude = 18000;

void Click() { gSoundSystem.PlayPanelClick(); }

// Walks every head up to Count, so choosing a COM radio or the transponder also deselects any
// other kind of head. gTunedRadio is set in step with the marks, but the commands below read the
// marks, not this number.
void SelectOnly(RadioHead chosen, int32_t tuned) {
  gTunedRadio = tuned;
  svc::RadioHeadService& heads = svc::RadioHeads();
  for (int i = 0; i < static_cast<int>(RadioHead::Count); ++i) {
    const RadioHead head = static_cast<RadioHead>(i);
    heads.SetSelected(head, head == chosen);
  }
}

// The tuning steps: a selected COM radio's standby value, then a selected transponder's
// digits, whose VFR button goes off since the code is no longer 1200.
void Tune(void (svc::RadioHeadService::*step)(RadioHead, int), int direction) {
  svc::RadioHeadService& heads = svc::RadioHeads();
  for (RadioHead com : {RadioHead::Com1, RadioHead::Com2}) {
    if (!heads.IsSelected(com)) continue;
    (heads.*step)(com, direction);
    heads.SetFrequencyChanged(com);
  }
  if (heads.IsSelected(RadioHead::Transponder)) {
    (heads.*step)(RadioHead::Transponder, direction);
    if (heads.GetButton(RadioHead::Transponder, kVfrButton))
      heads.SetButton(RadioHead::Transponder, kVfrButton, 0);
  }
}

}  // namespace

void AtcCloseTraffic(const KeyBinding&) { svc::AtcKeys().Request(svc::AtcRequest::ClosedTraffic); }
void AtcGoAround(const KeyBinding&) { svc::AtcKeys().Request(svc::AtcRequest::MissedApproach); }
void AtcCancel(const KeyBinding&) { svc::AtcKeys().Request(svc::AtcRequest::Cancel); }
void AtcRepeat(const KeyBinding&) { svc::AtcKeys().Request(svc::AtcRequest::Repeat); }
void AtcTouchAndGo(const KeyBinding&) { svc::AtcKeys().Request(svc::AtcRequest::TouchAndGo); }

// Asks for the next altitude up. A proposed altitude of 0 means there is none yet, and the step
// then starts from the ceiling altitude.
void AtcNewAltitude(const KeyBinding&) {
  if (!svc::Atc().IsAtcOn()) return;
  svc::AtcKeyService& atc = svc::AtcKeys();
  const int32_t proposed = atc.GetProposedAltitude();
  const int32_t base = proposed != 0 ? proposed : atc.GetCeilingAltitude();
  int32_t altitude = atc.CruisingAltitude(base + 1000);
  // Requests stay below 18000: from a base of 17000 the step offers 18000, and if CruisingAltitude
  // returns that, the request becomes 17000 with an active IFR plan and 17500 otherwise.
  if (altitude >= kHighAltitude) {
    altitude = gWorld.HasActiveFlightPlan() && atc.IsFlightPlanIfr() ? kIfrCeiling : kVfrCeiling;
  }
  atc.RequestAltitude(altitude);
}

void AtcNewRunway(const KeyBinding&) {
  if (svc::AtcKeys().CanSelectRunway()) svc::AtcKeys().SelectNewRunway();
}
void AtcAutoTaxi(const KeyBinding&) { svc::AtcKeys().ToggleAutoTaxi(); }
void CyclePcl(const KeyBinding&) { svc::AtcKeys().CyclePilotControlledLighting(); }

void Comm1(const KeyBinding&) { SelectOnly(RadioHead::Com1, 0); }
void Comm2(const KeyBinding&) { SelectOnly(RadioHead::Com2, 1); }
void Transponder(const KeyBinding&) { SelectOnly(RadioHead::Transponder, 2); }

void ToggleIdent(const KeyBinding&) {
  svc::RadioHeadService& heads = svc::RadioHeads();
  if (heads.IsSelected(RadioHead::Transponder)) {
    heads.SetFrequencyChanged(RadioHead::Transponder);
    heads.SetButton(RadioHead::Transponder, kIdentButton, 1);
    heads.SetPressed(RadioHead::Transponder);
  }
  Click();
}

void ToggleVfr(const KeyBinding&) {
  svc::RadioHeadService& heads = svc::RadioHeads();
  if (heads.IsSelected(RadioHead::Transponder)) {
    heads.SetFrequencyChanged(RadioHead::Transponder);
    heads.SetButton(RadioHead::Transponder, kVfrButton, 1);
    heads.SetPressed(RadioHead::Transponder);
    // The button is read back after being set, so the VFR code is entered only when the head
    // really shows it on.
    if (heads.GetButton(RadioHead::Transponder, kVfrButton))
      heads.SetVfrCode(RadioHead::Transponder);
  }
  Click();
}

void CommFlipStandby(const KeyBinding&) {
  svc::RadioHeadService& heads = svc::RadioHeads();
  for (RadioHead com : {RadioHead::Com1, RadioHead::Com2}) {
    if (!heads.IsSelected(com)) continue;
    heads.SetFrequencyChanged(com);
    heads.SetPressed(com);
    heads.SwapStandby(com);
    // One flip per key press: COM1 is looked at first, and COM2 is left alone if both are marked.
    // The click and the ATC notice follow even when neither is.
    break;
  }
  Click();
  svc::Atc().OnRadioTuned();
}

void CommMHzDown(const KeyBinding&) { Tune(&svc::RadioHeadService::StepWhole, -1); }
void CommMHzUp(const KeyBinding&) { Tune(&svc::RadioHeadService::StepWhole, 1); }
void CommKHzDown(const KeyBinding&) { Tune(&svc::RadioHeadService::StepFraction, -1); }
void CommKHzUp(const KeyBinding&) { Tune(&svc::RadioHeadService::StepFraction, 1); }

}  // namespace keycmd
