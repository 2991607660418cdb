// The aircraft's tests: a scratch program folder with its main settings file, the flight
// model and the animated parts as at start, and fakes for the panel, the sound flags, the
// camera's view and the world's shapes. The fake shape is built in code with the animated
// nodes of the 172R's shape, so that node frames can be read back from its instance.
#pragma once

#include <memory>
#include <string>

#include "aircraft/Aircraft.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/SettingsFile.h"
#include "app/services/CockpitServices.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WorldObjectServices.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace aircrafttest {

// The 172R's animated nodes and their frame counts.
inline std::unique_ptr<RKShape> MakeAnimatedShape() {
  u32 lengths[24] = {};
  lengths[0] = 24;
  for (int node = 2; node <= 6; ++node) lengths[node] = 2;
  lengths[14] = lengths[15] = 7;
  lengths[16] = 9;
  lengths[17] = 11;
  lengths[18] = 13;
  lengths[23] = 12;
  auto shape = std::make_unique<RKShape>();
  shape->SetSequences(24, lengths);
  shape->SetRadius(20.0f);
  return shape;
}

class FakeWorldObjects : public svc::WorldObjectService {
 public:
  RKShape* AcquireShape(const char* name) override {
    ++acquired;
    lastName = name ? name : "";
    if (!provide) return nullptr;
    if (!shape) shape = MakeAnimatedShape();
    return shape.get();
  }
  void ReleaseShape(RKShape* released) override { released_ += released == shape.get(); }
  ObjShadow* CreateShadow(float halfSize, int kind) override {
    shadowSize = halfSize;
    shadowKind = kind;
    return nullptr;
  }
  bool provide = true;
  int acquired = 0;
  int released_ = 0;
  float shadowSize = -1.0f;
  int shadowKind = -1;
  std::string lastName;
  std::unique_ptr<RKShape> shape;
};

class FakeScenery : public svc::SceneryService {
 public:
  int GetViewMode() override { return mode; }
  int GetLookDirection() override { return direction; }
  int32_t GetTerrainOffset() override { return terrainOffset; }
  int mode = 0;
  int direction = 0;
  int32_t terrainOffset = 0;
};

class AircraftTestBase : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    ResetFlightModelGlobals();
    ResetFlightModelMotion();
    ResetAnimatedParts();
    SelectPartTable(nullptr);
    FlightControls::ResetInputs();
    gCrashViewFlag = 0;
  }
  void TearDown() override {
    SetAircraft(nullptr);
    SelectPartTable(nullptr);
    ScratchTest::TearDown();
  }
  // A 172R loaded from its descriptor row.
  Aircraft& LoadAircraft() {
    SetAircraft(std::make_unique<Aircraft>());
    GetAircraft()->LoadType(0, 5);
    return *GetAircraft();
  }
  u32 NodeFrame(int node) const {
    RKShapeInstance* instance = GetAircraft() ? GetAircraft()->GetShapeInstance() : nullptr;
    return instance ? instance->GetAnimationState()->GetFrame(node) : 0xFFFFFFFFu;
  }

  FakeWorldObjects objects;
  FakeScenery scenery;
  svc::CockpitService panel;
  svc::EngineSoundService sound;
  testsupport::ScopedService<svc::WorldObjectService> objectsSlot{&objects};
  testsupport::ScopedService<svc::SceneryService> scenerySlot{&scenery};
  testsupport::ScopedService<svc::CockpitService> panelSlot{&panel};
  testsupport::ScopedService<svc::EngineSoundService> soundSlot{&sound};
};

}  // namespace aircrafttest
