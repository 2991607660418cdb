// The per-aircraft constants of the flight model: 897 16-bit words, filled from one of the
// five built-in tables when an aircraft is loaded. Word 1 is the model code that the
// kernel branches on; 32-bit quantities take two words, low word first.
#pragma once

#include <array>
#include <cstdint>

struct AircraftParameterBlock {
  static constexpr int kWordCount = 897;
  static constexpr int kTableCount = 5;

  std::array<uint16_t, kWordCount> words{};

  uint16_t Word(int index) const { return words[index]; }
  int16_t Signed(int index) const { return static_cast<int16_t>(words[index]); }
  int32_t Long(int index) const {
    return static_cast<int32_t>(static_cast<uint32_t>(words[index]) |
                                (static_cast<uint32_t>(words[index + 1]) << 16));
  }
  // The 17 words of a curve, or the first word of a longer table.
  const uint16_t* At(int index) const { return &words[index]; }
  uint16_t ModelCode() const { return words[1]; }
};

// Word indexes the kernel and the step read.
namespace ParameterWord {
inline constexpr int kModelCode = 1;
inline constexpr int kGearHeight = 3;
inline constexpr int kBankAutoLevelRate = 5;
inline constexpr int kEmptyWeight = 6;                       // 32-bit
inline constexpr int kMaxFuelWeight = 8;                     // 32-bit
inline constexpr int kMaxGrossWeight = 10;                   // 32-bit
inline constexpr int kPayload = 12;                          // 32-bit
inline constexpr int kFuel1 = 14, kFuel2 = 16, kFuel3 = 18;  // 32-bit each
inline constexpr int kElevatorTrimFactor = 23;
inline constexpr int kLandingSpeedTerm = 28;
inline constexpr int kFlapDragRate = 40;
inline constexpr int kFlapDragGoals = 45;
inline constexpr int kFlapLiftRate = 140;
inline constexpr int kMaxFlapNotch = 146;
inline constexpr int kFlapLiftGoals = 147;
inline constexpr int kFlapAngleRate = 185;
inline constexpr int kFlapAngleGoals = 196;
inline constexpr int kTurbine = 206;
inline constexpr int kFixedPitchPiston = 207;
inline constexpr int kConstantSpeedPiston = 208;
inline constexpr int kEngineCount = 212;
inline constexpr int kFuelFlowPerThrottle = 214;
inline constexpr int kThrustPerFuelFlow = 215;
inline constexpr int kThrustMode = 216;
inline constexpr int kIdleFuelFlow = 217;
inline constexpr int kAfterburnerGain = 221;
inline constexpr int kGroundIdleSwitch = 224;
inline constexpr int kGroundIdleFactor = 225;
inline constexpr int kSpeedReductionFlowReference = 228;
inline constexpr int kAltitudeFuelFactor = 289;  // 61 words
inline constexpr int kFixedPitchSpeedCurve = 350;
inline constexpr int kFixedPitchSpeedGainCurve = 367;
inline constexpr int kIdleManifoldFactor = 384;
inline constexpr int kFullPowerThrottle = 385;
inline constexpr int kFullPowerSpeed = 388;
inline constexpr int kManifoldByAltitudeCurve = 391;
inline constexpr int kMinimumManifoldCurve = 408;
inline constexpr int kManifoldByThrottleCurve = 425;
inline constexpr int kSpeedByThrottleCurve = 442;
inline constexpr int kSpeedGainCurve = 459;
inline constexpr int kPowerBandRows = 477;  // 3 words a row: curve word (32-bit), altitude
inline constexpr int kPowerBandRowWords = 3;
inline constexpr int kTurbineIdleThrottle = 600;
inline constexpr int kTurbineIdleAdjustment = 601;  // 61 words
inline constexpr int kTurbineSpeedLimit = 662;      // 61 words
inline constexpr int kHighThrottleSwitch = 723;
inline constexpr int kHighThrottleThrottle = 724;
inline constexpr int kHighThrottleAltitude = 725;
inline constexpr int kHighThrottleGain = 726;
inline constexpr int kSpeedReductionSwitch = 763;
inline constexpr int kSpeedReductionMode = 764;
inline constexpr int kSpeedReductionReferenceCurve = 765;
inline constexpr int kSpeedReductionReference = 782;
inline constexpr int kSpeedReductionFactors = 783;  // 17 32-bit values
inline constexpr int kThrottleCurveSwitch = 817;
inline constexpr int kThrottleCurve = 818;
inline constexpr int kLapseSwitch = 835;
inline constexpr int kLapseCurve = 836;
inline constexpr int kFlowBySpeedSwitch = 853;
inline constexpr int kFlowBySpeedReference = 854;
inline constexpr int kFlowBySpeedCurve = 855;
}  // namespace ParameterWord

// The built-in table of that index (0 to 4; types 0 and 5 use table 0).
const AircraftParameterBlock& BuiltInParameterTable(int index);

extern AircraftParameterBlock gAircraftParameters;
