// The flat record of the flight model and the few flight-model values several parts share.
//
// Every part of the simulation reads and writes these fields directly: the step, the
// kernel, the flight-control actions, the autopilot, the panel, the camera and the sound.
// The saved fields are the "fm" keys of a saved flight's [Aircraft] section; the key of a
// field is its name with "fm" in place of "FM".
//
// Units: positions are 1/256 metre (FMPosY is the height above the flight model's ground
// plane; the terrain offset, which the scenery keeps behind its service, lifts that plane
// to sea level). Velocities are fixed point scaled by 32768. Angles are 16-bit, 65536 per
// circle. FMHead is a compass heading: 0 moves the aircraft toward +z (north), 16384 toward
// +x (east), and the compass shows FMHead less the magnetic variation as it stands. Only
// the 3D engine, whose yaw turns the other way, negates it.
#pragma once

#include <cstdint>

class SettingsFile;

struct FlightModelState {
  int32_t FMPosX = 0, FMPosY = 0, FMPosZ = 0;
  uint16_t FMPitch = 0, FMBank = 0, FMHead = 0;
  int32_t FMHVel = 0, FMVVel = 0, FMSVel = 0;
  int32_t FMTAVel = 0;
  int16_t FMYVel = 0, FMRVel = 0;
  int32_t FMDeltaX = 0, FMDeltaY = 0, FMDeltaZ = 0;
  int16_t FMElvCur = 0;
  int16_t FMWndANG = 0;
  int16_t FMAllowWA = 0;
  int16_t FMCNAdj = 0;
  int16_t FMDeltaH = 0;
  int8_t FMOTG = 0;
  int8_t FMInvert = 0;
  int8_t FMEngines = 0;  // bit 0 engine 1 (left), bit 1 engine 2 (right)
  int8_t FMOGV = 0;      // 0 airborne, 1 on the ground, 2 airborne after a crash, 3 crashing
  int16_t FMSpoil = 0;
  int16_t FMElv = 0, FMAil = 0, FMRud = 0;
  int16_t FMThrot = 0;
  int8_t FMFlaps = 0;
  int8_t FMGear = 0;
  int8_t FMAfter = 0;
  int8_t FMRBrake = 0, FMLBrake = 0;
  int8_t FMRThrust = 0;
  int8_t FMAutoC = 0;  // the world's rudder auto-coordination; not saved with the flight
  int32_t FMFuel1 = 0, FMFuel2 = 0, FMFuel3 = 0;  // 1/256 kilogram per tank
  int32_t FMPLoad = 0;
  int32_t FMDWeight = 0;
  int32_t FMMXGW = 0;  // maximum gross weight
  int32_t FMMXFW = 0;  // fuel capacity of all tanks
  int16_t FMHeadCNG = 0;
  int32_t FMVSquared = 0;
  int32_t FMWeight = 0;
  int32_t FMLift = 0, FMDrag = 0;
  int32_t FMThrust = 0;
  int16_t FMAlpha = 0, FMVAlpha = 0, FMFAlpha = 0;
  int16_t FMCRud = 0, FMCurAil = 0;
  int32_t FMYF = 0, FMNegYF = 0, FMHF = 0, FMNegHF = 0, FMSF = 0;
  int32_t FMHAccel = 0, FMVAccel = 0;
  int16_t FMPCos = 0, FMPABSSin = 0, FMPNegSin = 0;
  int16_t FMBSin = 0, FMBNegSin = 0, FMBABSCos = 0;
  int16_t FMWANegSin = 0, FMWACos = 0, FMWAABSSin = 0;
  int16_t FMHSin = 0, FMHCos = 0, FMH90Sin = 0, FMH90Cos = 0;
  int16_t FMTat = 0, FMITat = 0;
  int16_t FMIASFact = 0;
  int32_t FMIAS = 0;
  uint16_t FMMach = 0;
  int32_t FMAltAGL = 0;
  int16_t FMPHgt = 0;
  int16_t FMMinCtrlSP = 0;
  int8_t FMFlpMax = 0;
  int16_t FMFlpLift = 0, FMFlpLiftGl = 0, FMFlpDrag = 0, FMFlpDragGl = 0, FMFlpALGl = 0;
  int16_t FMElvTrimFac = 0;
  int8_t FMDoCtrlCnt = 0, FMDoCtrlBase = 0;
  int16_t FMElvLAdj = 0, FMElvSAdj = 0;
  int16_t FMTimeB = 0;
  int16_t FME1ff = 0, FME2ff = 0, FME3ff = 0, FME4ff = 0;
  int16_t FME1epr = 0, FME2epr = 0, FME3epr = 0, FME4epr = 0;
  int16_t FME1n1 = 0, FME2n1 = 0, FME3n1 = 0, FME4n1 = 0;
  int16_t FME1n2 = 0, FME2n2 = 0, FME3n2 = 0, FME4n2 = 0;
  int16_t FME1egt = 0, FME2egt = 0, FME3egt = 0, FME4egt = 0;
  int16_t FME1OilP = 0, FME2OilP = 0, FME3OilP = 0, FME4OilP = 0;
  int16_t FME1OilT = 0, FME2OilT = 0, FME3OilT = 0, FME4OilT = 0;
  int16_t FME1OilQ = 0, FME2OilQ = 0, FME3OilQ = 0, FME4OilQ = 0;
  uint16_t FMEAdjPtr = 0, FMEAdjFrac = 0;
  int16_t FMMXFuelFlo = 0;
  int16_t FMAltTmpAdj = 0;
  int16_t FMSlpSkdPos = 0;
  int32_t FMMass = 0;
  int32_t FMLWt = 0;
  int16_t FMAdjTach = 0;
  int16_t FMAdjTach2 = 0;
  int32_t FMAdjThrust = 0;
  int8_t FMMultiEngineSynch = 0;  // the world's linked-engines setting

  // Reads the [Aircraft] fm keys, with the brake flags, the pending pause and the world's
  // frozen and slew flags beside the record. Always true: a missing key is its default.
  // The aircraft is loaded first, so that the gear's default follows its model code.
  bool Load(const SettingsFile& file);
  // Writes every key Load reads, positions as integers. False when a write failed.
  bool Save(const SettingsFile& file) const;
  // What the situation loader does before Load: every field 0 but FMAutoC.
  void ClearKeepingAutoCoordination();
  // The same, keeping also the constants the aircraft type set (FlightKernel::
  // InitFromParameters): the readers of a saved flight's later sections divide by some of
  // them, the elevator trim factor among them, and a flight file does not hold them.
  void ClearKeepingTypeConstants();
};

extern FlightModelState gFlightModelState;

// ---- Flight-model values shared between parts (each zero at start) ----

extern int32_t gAircraftCrashed;
extern int32_t gFlightStepHold;  // while non-zero the step does nothing
extern uint8_t gSimRateShift;    // the world's simulation-rate exponent, 0 to 4
extern uint8_t gStallWarning;
extern double gTurnRate;
extern double gAverageVerticalSpeed;
// The wind at the aircraft in 1/256 metre per second along world x and z, which the weather's
// evaluation writes every step.
extern constinit int16_t gWindDriftX, gWindDriftZ;
// The weather's two words: the surface temperature in 1/256 degree Celsius and the
// barometric pressure p (hundredths of inHg) as (p - 2800) x 65536 / 800. Both read standard
// air before the program starts, so the panel gauges built then take 29.92 from it.
extern constinit int16_t gSurfaceTemperature;
extern constinit int16_t gPressureWord;
// The attitude integrator's goals.
extern int16_t gPitchGoal, gBankGoal, gYawRateGoal, gRollRateGoal;
// The tanks the fuel model drains; FMFuel1 and FMFuel2 are their truncated values.
extern double gFuelTank1, gFuelTank2;
// The flight-control actions' brake flags, saved with the flight-model keys.
extern int32_t gParkingBrake, gHoldBrake;

// Zeroes the record and every value above, as at start.
void ResetFlightModelGlobals();
