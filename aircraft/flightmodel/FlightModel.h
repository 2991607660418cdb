// The flight model's motion: the fast step and its force step, ground contact with bounce
// and crash, the attitude and velocity integration, the double-precision aerodynamics by
// aircraft type, and the engine and fuel model. All of it works on gFlightModelState and
// the values below, on the main thread, once per fast step.
//
// Everything outside the flight model is reached through app/services: the world's flags
// through gWorld, the panel's engine levers and stops through svc::Cockpit, the engine
// voices and the touchdown and crash sounds through svc::EngineSound, the weather through
// svc::Weather, the camera views through svc::Scenery and ATC through svc::Atc.
#pragma once

#include <array>
#include <cstdint>

class SettingsFile;

// ---- The step ----

struct Gust {
  uint16_t state = 0;  // 0 idle, 1 rising, 2 falling
  int16_t countdown = 0;
  float strength = 0, a = 0, b = 0, c = 0;
  float height = 0, roll = 0, pitch = 0;
};

extern uint16_t gBrakeSteerHeading;
extern int32_t gVerticalSpeedWindow;
extern int32_t gForceUpdateCount;
extern double gEngineLag1, gEngineLag2;
extern int32_t gTurbulenceLevel, gTurbulenceDuration;
extern float gTurbulenceGain;
extern Gust gGusts[4];
extern float gGustShakeVertical, gGustShakeRoll;
extern float gBrakePitchTarget;  // radians; the camera leans toward it while braking

// ---- Attitude and velocity integration ----

extern int16_t gYawRecover;
extern int32_t gLiftWork;
extern int16_t gThrustYaw, gHeadStep, gRudderTrimYaw, gAlphaGoal;
extern int32_t gReverseThrustRef;

// ---- Aerodynamic forces ----

struct AirfoilRow {
  double alpha, lift, drag;  // degrees, lift and drag coefficients
};
constexpr int kAirfoilRows = 541;
constexpr int kAirfoilZeroRow = 270;
using AirfoilTable = std::array<AirfoilRow, kAirfoilRows>;
extern const AirfoilTable kAirfoilTableA;  // types 0, 1, 2, 3 and 5
extern const AirfoilTable kAirfoilTableB;  // type 4
extern const int32_t kAlphaDragTable[65];  // whole degrees -32 to 32
extern const int32_t kRamRiseTable[17];

extern double gAirDensity, gDynamicPressure, gLiftCoefficient, gLiftCoefficientWork;
extern double gAlphaDegrees, gIncidence, gParasiteDrag, gInducedDrag, gSpeedDrag;
extern int32_t gCowlFlapDragApplied, gSpeedBrakeDrag;

// The hard-wired aerodynamics of an aircraft type (types 0 and 5 share theirs).
struct AeroConstants {
  double dragFactor, efficiency, wingArea, span, topSpeed, stallSpeed, lowSpeedDrag, alphaGain;
};
const AeroConstants& AeroConstantsOf(int type);

// ---- Engines and fuel ----

extern const int32_t kPropManifoldRise[28];
extern const int32_t kPropRpmDrop[28];
extern const int32_t kPropFlowChange[28];
extern const uint16_t kCoreSpeedTable[32];

extern int16_t gEngineAboveBase, gEngineAltFactorA;
extern int16_t gFuelFlowFull1, gFuelFlowLean1, gFuelFlowFull2, gFuelFlowLean2;
extern double gMixtureRatio, gFuelBurn;
extern int16_t gEnginePower1, gEnginePower2, gEngineRpm1, gEngineRpm2;
extern int16_t gManifoldPressure1, gManifoldPressure2, gPropSpeed1, gPropSpeed2;
extern int16_t gManifoldWork1, gManifoldWork2, gFlowWork1, gFlowWork2;

// ---- Ground contact ----

struct CrashLimits {
  int32_t bouncePct = 90;
  int32_t maxBounceVSpeed = 98304;
  int32_t maxCrashVSpeed = 983040;
  int32_t maxCrashPitch = 1820;
  int32_t maxCrashBank = 2276;
  int32_t showWhyCrash = 0;
};
extern CrashLimits gCrashLimits;
extern int32_t gCrashViewFlag;
// The upward speed a bounce may leave the ground with.
constexpr int32_t kMaxBounceSpeed = 400000;

class FlightModel {
 public:
  // What loading an aircraft of type 0 to 5 does for the flight model: its parameter
  // table, the record's constants, the vertical-speed window and the turbulence gain.
  static void LoadAircraft(int type);
  static int AircraftType();
  // Altitude above sea level in scenery units (1.2890625 feet).
  static double AircraftAltitude();

  static void Step();
  static void Forces();
  static void ForceUpdate();
  static void ResetVerticalSpeed(int window);
  static void AverageVerticalSpeed();
  static void CoordinatedTurn();
  static void BrakeSteering();
  static void BankTurn();

  static void Turbulence();
  static void SelectTurbulence();
  static void StartGust(Gust& gust);
  static void ReverseGust(Gust& gust);
  static void StopGust(Gust& gust);
  static void StopAllGusts();

  static void LoadCrashLimits(const SettingsFile& settings);
  static void GroundContact();
  static void CrashEffects();

  // goal when (goal - current) times factor truncates to 0, else current plus that step.
  static int16_t Approach(int16_t goal, int16_t current, double factor);
  static void ControlSurfaces();
  static void Attitude();

  static void Temperatures();
  static void LiftCoefficient();
  static void AeroForces();
  static double AirDensity(double feet);
  struct AirData {
    double mach, dynamicPressure;
  };
  static AirData JetAirData(double speed, double feet);
  static int32_t Interpolate32(uint16_t x, const int32_t* table);
  // The row LiftCoefficient takes for an angle of attack in degrees.
  static const AirfoilRow& AirfoilRowFor(const AirfoilTable& table, double alphaDegrees);

  static void EngineStep();
  static void Engines();
  static int16_t FuelFlow(int16_t throttle, int runningBit, int16_t altitudeFactor);
  // The throttle lever 0 to 127 reaches FMThrot only while engine 1's running loop plays
  // (or, on the 172R, while its boost pump runs), as the panel's lever applies it.
  static void ApplyThrottleLever(int position);
  // One sound tick: a start that completed sets its engine's running bit.
  static void SoundTick();
};

// Zeroes every value above, as at start (the crash limits keep their values).
void ResetFlightModelMotion();
