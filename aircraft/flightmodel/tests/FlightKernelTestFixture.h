// Every kernel test starts from a cleared record, a zero terrain offset and the built-in
// table it names.
#pragma once

#include <gtest/gtest.h>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"

// The kernel keeps its state in globals, so Reset runs before a test and can run again between the
// rows inside one, to stop a row from inheriting results.
class FlightKernelTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(0); }
  // The offset lives in a shared service and would otherwise reach later tests of other fixtures.
  void TearDown() override { svc::Scenery().SetTerrainOffset(0); }

  static void Reset(int table) {
    ResetFlightModelGlobals();
    gThrottleFactor1 = gThrottleFactor2 = 0;
    gEngineThrust1 = gEngineThrust2 = 0;
    gFuelFlowFraction = 0;
    gTachOffset = 0;
    gEngine2Throttle = 0;
    gGroundIdle = 0;
    svc::Scenery().SetTerrainOffset(0);
    FlightKernel::LoadParameterTable(table);
  }
  static FlightModelState& Fm() { return gFlightModelState; }
  static void SetWord(int word, uint16_t value) { gAircraftParameters.words[word] = value; }
  static constexpr int32_t kMetre = 256;
};
