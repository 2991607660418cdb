/*
 * Steps a loaded aircraft's moving parts tick by tick and checks which frame each shape node
 * shows. A test sets a control in gFlightModelState or calls a light, engine or gear method, then
 * ticks: control surfaces move towards a target index, while the propeller and gear run sequences
 * held in the current part table. Light switches change their own nodes at once, but the tail
 * light waits for the next tick. An aircraft must be loaded before the first tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "aircraft/AircraftAnimations.h"
#include "aircraft/tests/AircraftFixture.h"
#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"

namespace {

class AircraftAnimationsTest : public aircrafttest::AircraftTestBase {
 protected:
  Aircraft& Loaded() {
    Aircraft& aircraft = LoadAircraft();
    // The load's own light setters ran; the tests start from still parts.
    return aircraft;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) GetAircraft()->StepAnimations();
  }
};

TEST_F(AircraftAnimationsTest, AFullAileronSweepsOneStepATickWithTheOtherMirrored) {
  Loaded();
  const AircraftAnimation* aileron = GetAircraft()->GetAnimation(0);
  ASSERT_NE(aileron, nullptr);
  EXPECT_EQ(aileron->GetCurrent(), 3);
  gFlightModelState.FMAil = 32767;  // right wing down: the shown index goes to 0
  // From the centre, 3, the index drops by one a tick; the repeated 0 checks that it stops at the
  // end of its travel.
  const int expected[] = {2, 1, 0, 0};
  for (int index : expected) {
    Ticks(1);
    EXPECT_EQ(aileron->GetCurrent(), index);
    EXPECT_EQ(NodeFrame(14), static_cast<u32>(aileron->FrameAt(index)));
    // Node 15 mirrors node 14 about the centre: at index 2 it shows the frame of index 6 - 2 = 4.
    EXPECT_EQ(NodeFrame(15), static_cast<u32>(aileron->FrameAt(6 - index)));
  }
  gFlightModelState.FMAil = -32768;
  // Six ticks cover the whole way from 0 to 6. Indexes are not frames: index 6 shows frame 3 on
  // node 14, and the mirrored index 0 shows frame 6 on node 15.
  Ticks(6);
  EXPECT_EQ(aileron->GetCurrent(), 6);
  EXPECT_EQ(NodeFrame(14), 3u);
  EXPECT_EQ(NodeFrame(15), 6u);
}

TEST_F(AircraftAnimationsTest, EachSurfaceFollowsItsControl) {
  Loaded();
  // The pointer to member lets one loop set whichever control a row names. In the elevator rows,
  // target 8 is four past the centre, 4, and shows frame 4, while target 2 is two below it and
  // shows 4 + 2 = 6.
  struct Case {
    int which;  // 1 elevator, 2 rudder, 3 flaps
    int16_t FlightModelState::*field;
    int16_t value;
    int target;
    int node;
    u32 frame;
  } cases[] = {
      {1, &FlightModelState::FMElv, 4000, 8, 16, 4},   // 4000 x 9 / 10000 = 3.6 -> 4 + 4
      {1, &FlightModelState::FMElv, -3000, 2, 16, 6},  // -2.7 + 0.5 truncates to -2
      {2, &FlightModelState::FMRud, 32767, 10, 17, 5},
      {2, &FlightModelState::FMRud, -32768, 0, 17, 10},
  };
  for (const Case& c : cases) {
    // Both controls are centred first, so a row does not inherit the deflection of the one before.
    gFlightModelState.FMElv = gFlightModelState.FMRud = 0;
    gFlightModelState.*c.field = c.value;
    // Twelve ticks outlast the longest sweep here, the rudder's ten indexes from 10 down to 0, at
    // one step a tick.
    Ticks(12);
    const AircraftAnimation* animation = GetAircraft()->GetAnimation(c.which);
    EXPECT_EQ(animation->GetTarget(), c.target) << c.value;
    EXPECT_EQ(animation->GetCurrent(), c.target);
    EXPECT_EQ(NodeFrame(c.node), c.frame) << c.value;
  }
}

TEST_F(AircraftAnimationsTest, FlapSettingsClampToTheFourNotches) {
  Loaded();
  const AircraftAnimation* flaps = GetAircraft()->GetAnimation(3);
  EXPECT_EQ(flaps->GetCurrent(), 0);
  // A notch is four indexes: setting 2 gives 8, while 5 is held to the third notch, 12, and -1 to
  // 0.
  struct Case {
    int8_t setting;
    int target;
  } cases[] = {{5, 12}, {2, 8}, {1, 4}, {-1, 0}};
  for (const Case& c : cases) {
    gFlightModelState.FMFlaps = c.setting;
    Ticks(1);
    EXPECT_EQ(flaps->GetTarget(), c.target) << int{c.setting};
    // The target is set on the first tick; twelve more are enough for the full sweep from 0 to 12.
    Ticks(12);
    EXPECT_EQ(NodeFrame(18), static_cast<u32>(c.target));
  }
}

TEST_F(AircraftAnimationsTest, TheTailLightRidesTheRudderWhileTheNavigationLightsAreOn) {
  Aircraft& aircraft = Loaded();
  gFlightModelState.FMRud = 32767;
  Ticks(1);
  // The rudder is already deflected, yet the tail light keeps its off frame until the lights are
  // switched on.
  EXPECT_EQ(NodeFrame(23), 11u);  // off
  aircraft.SetNavLights(1);
  EXPECT_EQ(NodeFrame(2), 1u);
  Ticks(1);
  EXPECT_EQ(NodeFrame(23), NodeFrame(17));
  aircraft.SetNavLights(0);
  EXPECT_EQ(NodeFrame(2), 0u);
  Ticks(1);
  EXPECT_EQ(NodeFrame(23), 11u);
}

TEST_F(AircraftAnimationsTest, StrobesRunTheirPatternEveryTwoTicksAndStopAtOnce) {
  Aircraft& aircraft = Loaded();
  aircraft.SetStrobes(1);
  EXPECT_EQ(NodeFrame(3), 1u);
  const u32 pattern[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // The first step comes at once (the countdown starts empty), then one every two ticks.
  std::vector<u32> shown;
  for (int tick = 0; tick < 25; ++tick) {
    Ticks(1);
    shown.push_back(NodeFrame(3));
  }
  for (int tick = 0; tick < 25; ++tick) {
    // Switching on shows entry 1, so the first tick moves to entry 2. Ticks 20 and 21 give 12 % 12
    // = 0 and ticks 22 and 23 give entry 1, so 25 ticks also cover the wrap.
    const int index = (2 + tick / 2) % 12;
    EXPECT_EQ(shown[tick], pattern[index]) << tick;
  }
  aircraft.SetStrobes(0);
  EXPECT_EQ(NodeFrame(3), 0u);
  // Four ticks would span two pattern steps, so a strobe still running would have moved on.
  Ticks(4);
  EXPECT_EQ(NodeFrame(3), 0u);
  aircraft.SetBeacon(1);
  EXPECT_EQ(NodeFrame(4), 1u);
  aircraft.SetLandingLight(1);
  EXPECT_EQ(NodeFrame(5), 1u);
  aircraft.SetTaxiLight(1);
  aircraft.SetTaxiLight(0);
  EXPECT_EQ(NodeFrame(6), 0u);
}

TEST_F(AircraftAnimationsTest, TheRunningPropellerWrapsToItsFirstFrame) {
  Aircraft& aircraft = Loaded();
  aircraft.SetEngineRunningParts(0);
  Ticks(1);
  EXPECT_EQ(NodeFrame(0), 12u);
  // The running loop is frames 12 to 23: one tick shows 12, eleven more reach 23, and the next
  // wraps.
  Ticks(11);
  EXPECT_EQ(NodeFrame(0), 23u);
  Ticks(1);
  EXPECT_EQ(NodeFrame(0), 12u);
  aircraft.StopEngineAnimation(0);
  AnimatedPart* start = (*GetCurrentPartTable())[kSlotEngine1Start];
  AnimatedPart* run = (*GetCurrentPartTable())[kSlotEngine1Run];
  EXPECT_EQ(run->state, 0);
  EXPECT_EQ(start->index, 0);
  // Airborne with the propeller turning: the start sequence loops (windmilling).
  gFlightModelState.FMOTG = 0;
  gFlightModelState.FME1n1 = 900;
  aircraft.UpdateEngineAnimation(0);
  EXPECT_EQ(start->mode, 1);
  EXPECT_EQ(start->state, 1);
  gFlightModelState.FMOTG = 1;
  aircraft.UpdateEngineAnimation(0);
  EXPECT_EQ(start->mode, 0);
  // With looping off, the start sequence plays out and rests on frame 11, just below the running
  // loop's first frame.
  Ticks(20);
  EXPECT_EQ(start->state, 0);
  EXPECT_EQ(NodeFrame(0), 11u);
}

TEST_F(AircraftAnimationsTest, AGearCommandRestartsEveryGearSequence) {
  Aircraft& aircraft = Loaded();
  // The 172R has no gear parts; the Bonanza's table has seven.
  SelectPartTable(PartTableOfType(1));
  aircraft.RetractGear();
  AnimatedPartTable& table = *GetCurrentPartTable();
  for (int slot = kSlotFirstGear; slot < kSlotCount; ++slot) {
    ASSERT_NE(table[slot], nullptr);
    EXPECT_EQ(table[slot]->state, 1);
  }
  // Nine ticks bring index 3, so a gear step takes three ticks.
  Ticks(9);
  EXPECT_EQ(table[kSlotFirstGear]->index, 3);
  aircraft.ExtendGear();
  for (int slot = kSlotFirstGear; slot < kSlotCount; ++slot) {
    // Extending starts from the last index, wherever the retraction had got to, and runs backwards
    // to 0.
    EXPECT_EQ(table[slot]->index, table[slot]->Count() - 1);
    EXPECT_EQ(table[slot]->state, 2);
  }
  // Enough ticks for thirty steps, by which each sequence must have come to rest.
  Ticks(3 * 30);
  for (int slot = kSlotFirstGear; slot < kSlotCount; ++slot) {
    EXPECT_EQ(table[slot]->index, 0);
    EXPECT_EQ(table[slot]->state, 0);
  }
}

TEST_F(AircraftAnimationsTest, StrobeMaterialsAreColouredWhenTheShapeIsBuilt) {
  // The shape and its materials must be in place before Loaded(), because the colouring happens
  // during the load.
  objects.shape = aircrafttest::MakeAnimatedShape();
  auto** array = static_cast<RKMaterial**>(PersistAlloc(3 * sizeof(RKMaterial*)));
  // The two strobe names differ in letter case and both must be recognised; the third must be left
  // alone.
  const char* names[3] = {"BON_STRR.BMP", "bon_strb.bmp", "wing.bmp"};
  for (int i = 0; i < 3; ++i) {
    array[i] = new RKMaterial;
    array[i]->SetName(names[i]);
  }
  auto list = std::make_unique<RKMaterialList>();
  list->SetMaterials(array, 3, 1);
  // The shape takes over the list below, so a plain pointer is kept for the checks after the move.
  RKMaterialList* materials = list.get();
  objects.shape->AdoptMaterialList(std::move(list));
  Loaded();
  const u8* red = materials->GetMaterial(0)->GetColourBytes();
  const u8* white = materials->GetMaterial(1)->GetColourBytes();
  EXPECT_EQ(materials->GetMaterial(0)->GetMaterialFlags() & 2, 2u);
  EXPECT_EQ((std::vector<u8>{red[0], red[1], red[2]}), (std::vector<u8>{255, 0, 0}));
  EXPECT_EQ((std::vector<u8>{white[0], white[1], white[2]}), (std::vector<u8>{255, 255, 255}));
  EXPECT_EQ(materials->GetMaterial(2)->GetMaterialFlags(), 0u);
}

}  // namespace
