/*
 * Defines the record and the values shared beside it, and carries them to and from a settings
 * file. One table of keys drives both Load and Save, so a field added there is read and written
 * alike; the horizontal position, brake flags and world flags are handled separately. Loading a
 * situation clears the record first, then stores the fields, then derives the goals and tanks from
 * them. The aircraft's parameter block must already be in place, because the gear's default
 * depends on it.
 */
#include "aircraft/flightmodel/FlightModelState.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "app/services/ShellServices.h"

FlightModelState gFlightModelState;

int32_t gAircraftCrashed = 0;
int32_t gFlightStepHold = 0;
uint8_t gSimRateShift = 0;
uint8_t gStallWarning = 0;
double gTurnRate = 0;
double gAverageVerticalSpeed = 0;
constinit int16_t gWindDriftX = 0, gWindDriftZ = 0;
// Standard 15 degrees Celsius: 3840 / 256.
constinit int16_t gSurfaceTemperature = 3840;
// Standard 29.92 inHg: 15729 x 800 / 65536 is 192, added to 2800.
constinit int16_t gPressureWord = 15729;
int16_t gPitchGoal = 0, gBankGoal = 0, gYawRateGoal = 0, gRollRateGoal = 0;
double gFuelTank1 = 0, gFuelTank2 = 0;
int32_t gParkingBrake = 0, gHoldBrake = 0;

namespace {

constexpr const char* kSection = "Aircraft";
// What tanks 1 and 2 hold when the file lacks their keys: 13946 / 256, about 54.5 kilograms each.
constexpr int32_t kFullTank = 13946;

using S = FlightModelState;
using Member = std::variant<int32_t S::*, uint16_t S::*, int16_t S::*, int8_t S::*>;

// The variant keeps a field's width with its pointer, so that one table can mix 8-, 16- and 32-bit
// fields.
struct SavedKey {
  const char* name;
  Member member;
  int32_t defaultValue;
};

// The record's saved fields after the horizontal position, in the order they are read.
const SavedKey kSavedKeys[] = {
    {"fmPosY", &S::FMPosY, 0},
    {"fmPitch", &S::FMPitch, 0},
    {"fmBank", &S::FMBank, 0},
    {"fmHead", &S::FMHead, 0},
    {"fmHVel", &S::FMHVel, 0},
    {"fmVVel", &S::FMVVel, 0},
    {"fmSVel", &S::FMSVel, 0},
    {"fmTAVel", &S::FMTAVel, 0},
    {"fmYVel", &S::FMYVel, 0},
    {"fmRVel", &S::FMRVel, 0},
    {"fmDeltaX", &S::FMDeltaX, 0},
    {"fmDeltaY", &S::FMDeltaY, 0},
    {"fmDeltaZ", &S::FMDeltaZ, 0},
    {"fmElvCur", &S::FMElvCur, 0},
    {"fmWndANG", &S::FMWndANG, 0},
    {"fmAllowWA", &S::FMAllowWA, 0},
    {"fmCNAdj", &S::FMCNAdj, 0},
    {"fmDeltaH", &S::FMDeltaH, 0},
    {"fmOTG", &S::FMOTG, 0},
    {"fmInvert", &S::FMInvert, 0},
    {"fmEngines", &S::FMEngines, 0},
    {"fmOGV", &S::FMOGV, 0},
    {"fmSpoil", &S::FMSpoil, 0},
    {"fmElv", &S::FMElv, 0},
    {"fmAil", &S::FMAil, 0},
    {"fmRud", &S::FMRud, 0},
    {"fmThrot", &S::FMThrot, 0},
    {"fmFlaps", &S::FMFlaps, 0},
    {"fmGear", &S::FMGear, 0},
    {"fmAfter", &S::FMAfter, 0},
    {"fmRBrake", &S::FMRBrake, 0},
    {"fmLBrake", &S::FMLBrake, 0},
    {"fmRThrust", &S::FMRThrust, 0},
    {"fmFuel1", &S::FMFuel1, kFullTank},
    {"fmFuel2", &S::FMFuel2, kFullTank},
    {"fmFuel3", &S::FMFuel3, 0},
    {"fmPLoad", &S::FMPLoad, 0},
    {"fmAdjustedTach", &S::FMAdjTach, 0},
    {"fmMultiEngineSynch", &S::FMMultiEngineSynch, 1},
};

// The flags beside the record that travel with its keys.
struct OutsideKey {
  const char* name;
  int32_t* value;
};
const OutsideKey kBrakeKeys[] = {{"fmParkBrake", &gParkingBrake}, {"fmHoldBrake", &gHoldBrake}};

// Each value is stored into its field's width, truncated.
void Store(S& fm, const Member& member, int32_t value) {
  std::visit(
      [&](auto field) {
        // The member access yields a reference type, which has to be stripped to get the field's
        // own type. 40000 stays 40000 in the unsigned FMPitch but becomes -25536 in the signed
        // FMElv.
        fm.*field = static_cast<std::remove_reference_t<decltype(fm.*field)>>(value);
      },
      member);
}
int32_t Fetch(const S& fm, const Member& member) {
  // Unsigned angles widen without a sign, so they are written as 0 to 65535.
  return std::visit([&](auto field) { return static_cast<int32_t>(fm.*field); }, member);
}

// The kernel puts the gear of model codes 4 and 5 down when the aircraft loads; a flight
// file without the key must not raise it again, or every touchdown would be a crash.
int32_t GearDefault() { return gAircraftParameters.ModelCode() >= 4 ? 1 : 0; }

// Text that does not start with a number gives 0; anything after the number is ignored.
float ParseDegrees(const std::string& text) {
  float value = 0;
  if (std::sscanf(text.c_str(), "%f", &value) != 1) value = 0;
  return value;
}

void LoadHorizontalPosition(S& fm, const SettingsFile& file) {
  if (file.GetInt(kSection, "fmLatLong", 0) == 0) {
    fm.FMPosX = file.GetInt(kSection, "fmPosX", 0);
    fm.FMPosZ = file.GetInt(kSection, "fmPosZ", 0);
    return;
  }
  // In this form fmPosX holds the longitude and fmPosZ the latitude, while the conversion takes
  // the latitude first.
  float longitude = ParseDegrees(file.GetString(kSection, "fmPosX", "0.0"));
  float latitude = ParseDegrees(file.GetString(kSection, "fmPosZ", "0.0"));
  svc::Navigation().LatLongToWorld(fm.FMPosX, fm.FMPosZ, latitude, longitude);
}

// Runs after the fields are stored. Without it the integrator would keep the goals of the previous
// flight, and the fuel model would drain its old tanks instead of the loaded fuel.
void TakeGoalsAndTanks(const S& fm) {
  gPitchGoal = static_cast<int16_t>(fm.FMPitch);
  gBankGoal = static_cast<int16_t>(fm.FMBank);
  gYawRateGoal = fm.FMYVel;
  gRollRateGoal = fm.FMRVel;
  gFuelTank1 = fm.FMFuel1;
  gFuelTank2 = fm.FMFuel2;
}

void LoadWorldFlags(const SettingsFile& file) {
  gWorld.SetPendingPause(file.GetInt(kSection, "fmPaused", 0));
  // The frozen and slew flags are only switched on here; a 0 or a missing key leaves them as they
  // are.
  if (file.GetInt(kSection, "fmFrozen", 0) != 0) gWorld.SetFrozen(1);
  if (file.GetInt(kSection, "fmSlewActive", 0) != 0) SlewControl::SetActive(1);
}

}  // namespace

bool FlightModelState::Load(const SettingsFile& file) {
  LoadHorizontalPosition(*this, file);
  for (const SavedKey& key : kSavedKeys) {
    // The gear's default depends on the loaded aircraft, so it cannot stand in the constant table.
    // Variants of different field widths compare unequal, so just the FMGear row matches.
    bool gear = key.member == Member{&S::FMGear};
    Store(*this, key.member,
          file.GetInt(kSection, key.name, gear ? GearDefault() : key.defaultValue));
  }
  for (const OutsideKey& key : kBrakeKeys) *key.value = file.GetInt(kSection, key.name, 0);
  // Has no key, so a value from before the load is cleared here.
  FMAdjThrust = 0;
  TakeGoalsAndTanks(*this);
  LoadWorldFlags(file);
  return true;
}

bool FlightModelState::Save(const SettingsFile& file) const {
  // Save always writes integer positions, so it marks them as such for LoadHorizontalPosition. In
  // the lines below the write stands before "&& ok": the other way round, one failure would skip
  // all later writes.
  bool ok = file.PutInt(kSection, "fmLatLong", 0);
  ok = file.PutInt(kSection, "fmPosX", FMPosX) && ok;
  ok = file.PutInt(kSection, "fmPosZ", FMPosZ) && ok;
  for (const SavedKey& key : kSavedKeys)
    ok = file.PutInt(kSection, key.name, Fetch(*this, key.member)) && ok;
  for (const OutsideKey& key : kBrakeKeys) ok = file.PutInt(kSection, key.name, *key.value) && ok;
  ok = file.PutInt(kSection, "fmPaused", gWorld.IsPaused() ? 1 : 0) && ok;
  ok = file.PutInt(kSection, "fmFrozen", gWorld.IsFrozen() ? 1 : 0) && ok;
  ok = file.PutInt(kSection, "fmSlewActive", SlewControl::IsActive() ? 1 : 0) && ok;
  return ok;
}

void FlightModelState::ClearKeepingAutoCoordination() {
  int8_t autoCoordination = FMAutoC;
  *this = FlightModelState{};
  FMAutoC = autoCoordination;
}

void FlightModelState::ClearKeepingTypeConstants() {
  // Copied before the clear wipes the fields. A constant missing from the list below would read 0
  // after a situation loads, until the aircraft is loaded again.
  const FlightModelState kept = *this;
  ClearKeepingAutoCoordination();
  FMDoCtrlCnt = kept.FMDoCtrlCnt;
  FMDoCtrlBase = kept.FMDoCtrlBase;
  FMElvLAdj = kept.FMElvLAdj;
  FMElvSAdj = kept.FMElvSAdj;
  FMTimeB = kept.FMTimeB;
  FMPHgt = kept.FMPHgt;
  FMDWeight = kept.FMDWeight;
  FMMXGW = kept.FMMXGW;
  FMMXFW = kept.FMMXFW;
  FMFlpMax = kept.FMFlpMax;
  FMElvTrimFac = kept.FMElvTrimFac;
  FMMXFuelFlo = kept.FMMXFuelFlo;
}

// Unlike the two clears above, this also drops FMAutoC and the type's constants, so the aircraft
// has to be loaded again afterwards.
void ResetFlightModelGlobals() {
  gFlightModelState = FlightModelState{};
  gAircraftCrashed = gFlightStepHold = 0;
  gSimRateShift = gStallWarning = 0;
  gTurnRate = gAverageVerticalSpeed = 0;
  gWindDriftX = gWindDriftZ = 0;
  gPitchGoal = gBankGoal = gYawRateGoal = gRollRateGoal = 0;
  gFuelTank1 = gFuelTank2 = 0;
  gParkingBrake = gHoldBrake = 0;
}
