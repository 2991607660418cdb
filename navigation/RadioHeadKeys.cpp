/*
 * Carries the radio key commands to the instruments held in gRadioPanel. Calls for a radio head
 * look up its gauge through Gauge and do nothing, or return 0 or false, when there is none. The
 * HSI is a HeadingCard and not a RadioGauge, so only the two selection methods serve it, ahead of
 * the lookup.
 */
#include "navigation/RadioHeadKeys.h"

#include "navigation/RadioGauges.h"

namespace {
// The code is stored as two decimal pairs, 12 and 00.
constexpr int16_t kVfrHigh = 12, kVfrLow = 0;  // code 1200
}  // namespace

RadioGauge* PanelRadioHeads::Gauge(svc::RadioHead head) {
  RadioPanel& p = gRadioPanel;
  switch (head) {
    case svc::RadioHead::Com1:
      return &p.com1Radio;
    case svc::RadioHead::Com2:
      return &p.com2Radio;
    case svc::RadioHead::Nav1:
      return &p.nav1Radio;
    case svc::RadioHead::Nav2:
      return &p.nav2Radio;
    case svc::RadioHead::Adf:
      return &p.adfRadio;
    case svc::RadioHead::Transponder:
      return &p.transponder;
    default:
      // Null is a normal answer, for the HSI among others, so callers must test it.
      return nullptr;
  }
}

bool PanelRadioHeads::IsSelected(svc::RadioHead head) {
  if (head == svc::RadioHead::Hsi) return gRadioPanel.headingCard.IsSelected() != 0;
  RadioGauge* g = Gauge(head);
  return g && g->IsSelected();
}

void PanelRadioHeads::SetSelected(svc::RadioHead head, bool selected) {
  if (head == svc::RadioHead::Hsi) {
    if (selected)
      gRadioPanel.headingCard.Select();
    else
      gRadioPanel.headingCard.ClearSelected();
    return;
  }
  RadioGauge* g = Gauge(head);
  if (!g) return;
  if (selected)
    g->Select();
  else
    g->ClearSelected();
}

void PanelRadioHeads::SetFrequencyChanged(svc::RadioHead head) {
  if (RadioGauge* g = Gauge(head)) g->SetFrequencyChanged(1);
}
void PanelRadioHeads::SetPressed(svc::RadioHead head) {
  if (RadioGauge* g = Gauge(head)) g->SetPressed(1);
}
int PanelRadioHeads::GetButton(svc::RadioHead head, int n) {
  RadioGauge* g = Gauge(head);
  return g ? g->GetButton(n) : 0;
}
void PanelRadioHeads::SetButton(svc::RadioHead head, int n, int value) {
  if (RadioGauge* g = Gauge(head)) g->SetButton(n, value);
}
void PanelRadioHeads::SetVfrCode(svc::RadioHead head) {
  if (RadioGauge* g = Gauge(head)) {
    g->SetActiveWhole(kVfrHigh);
    g->SetActiveFraction(kVfrLow);
  }
}
void PanelRadioHeads::SwapStandby(svc::RadioHead head) {
  if (RadioGauge* g = Gauge(head)) {
    // Both halves must be exchanged to move a whole frequency: active 18.22 with standby 21.90
    // becomes 21.90 and 18.22, with the fine tune at 22.5.
    g->SwapWholeParts();
    g->SwapFractions();
  }
}

void PanelRadioHeads::StepWhole(svc::RadioHead head, int direction) {
  RadioGauge* g = Gauge(head);
  if (!g) return;
  // The transponder's code sits in the active fields and steps in octal, while other heads change
  // only their standby. A direction of 0 counts as down.
  if (head == svc::RadioHead::Transponder) {
    if (direction > 0)
      g->CodeHighUp();
    else
      g->CodeHighDown();
  } else if (direction > 0) {
    g->StandbyWholeUp();
  } else {
    g->StandbyWholeDown();
  }
}

void PanelRadioHeads::StepFraction(svc::RadioHead head, int direction) {
  RadioGauge* g = Gauge(head);
  if (!g) return;
  // One step up takes a transponder pair from 07 to 10, and a standby fraction from 22 (fine tune
  // 22.5) to 25.
  if (head == svc::RadioHead::Transponder) {
    if (direction > 0)
      g->CodeLowUp();
    else
      g->CodeLowDown();
  } else if (direction > 0) {
    g->StandbyFractionUp();
  } else {
    g->StandbyFractionDown();
  }
}
