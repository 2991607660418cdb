#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "engine3d/ResourceFinder.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "platform/kernel/System.h"
#include "world/ShapeCache.h"

namespace {

// Shapes written into the scratch folder, which the engine searches for its files.
class ShapeCacheTest : public e3dtest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ResourceFinder::SetSearchPath(".");
    RegisterEngineClasses();
    plat::SetDebugSink(
        [](const char* text, void* context) { static_cast<std::string*>(context)->append(text); },
        &debug);
  }
  void TearDown() override {
    plat::SetDebugSink(nullptr, nullptr);
    gEnlargeShapeBounds = false;
    DataFolderTest::TearDown();
  }
  // A shape whose first part is a detail part holding a mesh.
  void WriteShape(const std::string& name, f32 radius) {
    auto shape = std::make_unique<RKShape>();
    auto* detail = new RKDetailPart;
    auto* mesh = new RKMesh;
    mesh->SetRadius(radius);
    detail->AppendChild(mesh);
    shape->AppendChild(detail);
    shape->SetRadius(radius);
    WriteHost(WorkFile(name + ".rks"), e3dtest::SaveToBytes(shape.get(), 0));
  }
  std::string debug;
};

TEST_F(ShapeCacheTest, NamesShareOneShapeWithoutRegardToCase) {
  WriteShape("hangar", 10.0f);
  ShapeCache cache;
  RKShape* first = cache.Acquire("hangar");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Acquire("HANGAR"), first);
  EXPECT_EQ(cache.GetCount(first), 2);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(debug, "LoadShape hangar Done\n");
  EXPECT_EQ(cache.Acquire("hangar2"), nullptr);  // another name is another entry
  EXPECT_EQ(cache.GetEntryCount(), 2u);
}

TEST_F(ShapeCacheTest, TheLastReleaseDeletesTheShape) {
  WriteShape("tower", 5.0f);
  WriteShape("shed", 5.0f);
  ShapeCache cache;
  RKShape* tower = cache.Acquire("tower");
  RKShape* shed = cache.Acquire("shed");
  cache.Acquire("tower");
  cache.Release(tower);
  EXPECT_EQ(cache.GetCount(tower), 1);
  cache.Release(tower);
  EXPECT_EQ(cache.GetCount(tower), 0);
  // The last entry took the freed slot; the shed is still there.
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.GetCount(shed), 1);
  // Null and shapes the cache does not hold are ignored.
  RKShape stranger;
  cache.Release(nullptr);
  cache.Release(&stranger);
  EXPECT_EQ(cache.GetCount(shed), 1);
  // A new acquisition loads the tower again.
  EXPECT_NE(cache.Acquire("Tower"), nullptr);
}

TEST_F(ShapeCacheTest, AFailedLoadIsRememberedAndNotRetried) {
  ShapeCache cache;
  EXPECT_EQ(cache.Acquire("ghost"), nullptr);
  WriteShape("ghost", 3.0f);  // appears after the first try
  EXPECT_EQ(cache.Acquire("GHOST"), nullptr);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.GetCount(nullptr), 2);
  size_t loads = 0;
  for (size_t at = debug.find("LoadShape"); at != std::string::npos;
       at = debug.find("LoadShape", at + 1))
    ++loads;
  EXPECT_EQ(loads, 1u);
  EXPECT_EQ(cache.Acquire(nullptr), nullptr);
}

TEST_F(ShapeCacheTest, BuildingsLoadWithDoubledBounds) {
  WriteShape("church", 8.0f);
  WriteShape("barn", 8.0f);
  ShapeCache cache;
  gEnlargeShapeBounds = true;
  RKShape* church = cache.Acquire("church");
  gEnlargeShapeBounds = false;
  RKShape* barn = cache.Acquire("barn");
  ASSERT_NE(church, nullptr);
  ASSERT_NE(barn, nullptr);
  EXPECT_FLOAT_EQ(church->GetRadius(), 16.0f);
  EXPECT_FLOAT_EQ(static_cast<RKDetailPart*>(church->GetChild(0))->GetChild(0)->GetRadius(), 16.0f);
  EXPECT_FLOAT_EQ(barn->GetRadius(), 8.0f);
  // A shape already loaded keeps its radii.
  gEnlargeShapeBounds = true;
  EXPECT_EQ(cache.Acquire("barn"), barn);
  EXPECT_FLOAT_EQ(barn->GetRadius(), 8.0f);
}

TEST_F(ShapeCacheTest, DestroyingTheCacheDeletesShapesStillHeld) {
  WriteShape("mast", 2.0f);
  auto cache = std::make_unique<ShapeCache>();
  for (int i = 0; i < 3; ++i) cache->Acquire("mast");
  cache.reset();  // the leak checker sees anything left behind
  SUCCEED();
}

}  // namespace
