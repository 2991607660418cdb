// The radio heads as the radio key commands reach them.
#pragma once

#include "app/services/KeyCommandServices.h"

class RadioGauge;

// Implements the key commands' radio service on the panel's shared gauge records and keeps no
// state of its own. The private lookup maps a head to its gauge and gives null for a head without
// one, such as the HSI.
class PanelRadioHeads : public svc::RadioHeadService {
 public:
  bool IsSelected(svc::RadioHead head) override;
  void SetSelected(svc::RadioHead head, bool selected) override;
  void SetFrequencyChanged(svc::RadioHead head) override;
  void SetPressed(svc::RadioHead head) override;
  int GetButton(svc::RadioHead head, int n) override;
  void SetButton(svc::RadioHead head, int n, int value) override;
  void SetVfrCode(svc::RadioHead head) override;
  void SwapStandby(svc::RadioHead head) override;
  void StepWhole(svc::RadioHead head, int direction) override;
  void StepFraction(svc::RadioHead head, int direction) override;

 private:
  static RadioGauge* Gauge(svc::RadioHead head);
};
