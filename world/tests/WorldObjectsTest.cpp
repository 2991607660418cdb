/*
 * Checks that the shape cache exists just between Create and Destroy of its world member, and that
 * another member is handed on to the service installed before. Earlier records what reaches it, so
 * its empty list shows that the cache's own member was not passed on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/ScopedService.h"
#include "world/ObjShadow.h"
#include "world/ShapeCache.h"
#include "world/WorldObjects.h"

namespace {

// What reaches the member service installed before the scenery's.
struct Earlier : svc::WorldMemberService {
  bool Create(svc::WorldMember member) override {
    created.push_back(member);
    return true;
  }
  void Destroy(svc::WorldMember member) override { destroyed.push_back(member); }
  std::vector<svc::WorldMember> created, destroyed;
};

TEST(WorldObjectsTest, TheShapeCacheLivesWithTheWorldAndOtherMembersPassOn) {
  Earlier earlier;
  WorldObjectMembers members(&earlier);
  WorldObjects objects;
  EXPECT_EQ(GetShapeCache(), nullptr);
  EXPECT_EQ(objects.AcquireShape("172R"), nullptr);  // no cache, no shape
  objects.ReleaseShape(nullptr);
  EXPECT_TRUE(members.Create(svc::WorldMember::ShapeCache));
  ASSERT_NE(GetShapeCache(), nullptr);
  EXPECT_TRUE(earlier.created.empty());
  EXPECT_EQ(objects.AcquireShape("nothing here"), nullptr);
  // The failed lookup still leaves an entry behind, so a null shape does not mean an empty cache.
  EXPECT_EQ(GetShapeCache()->GetEntryCount(), 1u);
  EXPECT_TRUE(members.Create(svc::WorldMember::Sky));
  ASSERT_EQ(earlier.created.size(), 1u);
  EXPECT_EQ(earlier.created[0], svc::WorldMember::Sky);
  members.Destroy(svc::WorldMember::ShapeCache);
  EXPECT_EQ(GetShapeCache(), nullptr);
  members.Destroy(svc::WorldMember::Sky);
  EXPECT_EQ(earlier.destroyed.size(), 1u);

  // The cache is already gone here, so making a shadow must not depend on it.
  ObjShadow* shadow = objects.CreateShadow(4.0f, 0);
  ASSERT_NE(shadow, nullptr);
  EXPECT_FLOAT_EQ(shadow->GetHalfSize(), 4.0f);
  objects.DestroyShadow(shadow);
}

}  // namespace
