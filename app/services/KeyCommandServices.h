// What the radio and ATC key commands reach: the radio heads of the panel (COM1, COM2, NAV1,
// NAV2, ADF, transponder) and the HSI card with their tuning selection, and the ATC
// controller's requests. The navigation and ATC subsystems derive from these classes and
// install theirs; the defaults keep the selections and note every other call.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

namespace svc {

enum class RadioHead { Com1, Com2, Nav1, Nav2, Adf, Transponder, Hsi, Count };
const char* RadioHeadName(RadioHead head);

class RadioHeadService {
 public:
  virtual ~RadioHeadService() = default;
  virtual bool IsSelected(RadioHead head);
  virtual void SetSelected(RadioHead head, bool selected);
  virtual void SetFrequencyChanged(RadioHead head);
  virtual void SetPressed(RadioHead head);
  // Push-button n (2 is the transponder's VFR button); the ident indicator is button 1.
  virtual int GetButton(RadioHead head, int n);
  virtual void SetButton(RadioHead head, int n, int value);
  // The transponder's code set to 1200.
  virtual void SetVfrCode(RadioHead head);
  // Active and standby swapped, whole parts and fractions.
  virtual void SwapStandby(RadioHead head);
  // A COM head's standby whole MHz or fraction one step; the transponder's first or second
  // digit pair. The wraps are the heads' own.
  virtual void StepWhole(RadioHead head, int direction);
  virtual void StepFraction(RadioHead head, int direction);

 private:
  bool selected_[static_cast<int>(RadioHead::Count)] = {};
  int buttons_[static_cast<int>(RadioHead::Count)][7] = {};
};

// The ATC controller's side of its keys.
enum class AtcRequest { ClosedTraffic, MissedApproach, Cancel, Repeat, TouchAndGo };

class AtcKeyService {
 public:
  virtual ~AtcKeyService() = default;
  virtual void Request(AtcRequest request);
  virtual void ToggleAutoTaxi() { autoTaxi_ = !autoTaxi_; }
  virtual int GetAutoTaxi() { return autoTaxi_; }
  // "spPropAlt" and the requested ceiling altitude.
  virtual int32_t GetProposedAltitude() { return 0; }
  virtual int32_t GetCeilingAltitude() { return 0; }
  virtual int32_t CruisingAltitude(int32_t altitude) { return altitude; }
  // The world's active flight plan is an IFR one.
  virtual bool IsFlightPlanIfr() { return false; }
  virtual void RequestAltitude(int32_t altitude);
  virtual bool CanSelectRunway() { return false; }
  // ChooseRunway(numOfRwys, spSeq != 0, selRwy), then SelectRunway with its answer.
  virtual void SelectNewRunway();
  virtual void CyclePilotControlledLighting();

 private:
  int autoTaxi_ = 1;
};

inline RadioHeadService& RadioHeads() { return ServiceSlot<RadioHeadService>::Get(); }
inline AtcKeyService& AtcKeys() { return ServiceSlot<AtcKeyService>::Get(); }

}  // namespace svc
