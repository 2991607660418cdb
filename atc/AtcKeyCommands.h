// The controller behind the shell's altitude, runway and lighting keys: the altitude the
// pilot proposed or the ceiling he was given, the cruising-altitude rule and the request; the
// runway choice and selection; and the airport's pilot-controlled lights.
#pragma once

#include "atc/AtcSubsystem.h"

class AtcKeyCommands : public AtcRequestKeys {
 public:
  int32_t GetProposedAltitude() override;
  int32_t GetCeilingAltitude() override;
  int32_t CruisingAltitude(int32_t altitude) override;
  bool IsFlightPlanIfr() override;
  void RequestAltitude(int32_t altitude) override;
  bool CanSelectRunway() override;
  void SelectNewRunway() override;
  void CyclePilotControlledLighting() override;
};
