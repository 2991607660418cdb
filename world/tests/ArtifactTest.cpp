/*
 * Feeds hand-built binary and text files to the record parsers, then drives a small artifact
 * manager through loading, updating and unloading areas, and ends with bounding spheres and block
 * pools. The builders write their fields in the order the parsers read them, so a changed record
 * layout has to change here too. The manager tests start from in-memory tables, load airports
 * before buildings and set a viewpoint before an update. The object service, the current manager,
 * the runway shape factory and the pools outlive a single test, so tests that touch them compare
 * with counts taken beforehand or put the old state back.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <string>
#include <vector>

#include "app/services/WorldObjectServices.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "foundation/PoolAlloc.h"
#include "testsupport/ScopedService.h"
#include "world/airports/RunwayShape.h"
#include "world/WorldObjects.h"
#include "world/artifacts/ArtifactManager.h"

namespace {

// Little-endian file bytes built field by field.
struct Bytes {
  std::vector<uint8_t> b;
  // Keeps the low eight bits and returns the builder itself, so a record can be written as one
  // chain.
  Bytes& U8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  // Low byte first: 5000, which is 0x1388, becomes 0x88 0x13.
  Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // Copies the bit pattern through an integer, since a cast would convert the value and writing
  // out 1.5708 would leave 1.
  Bytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  // Writes exactly n bytes and adds no terminator; the source must have that many bytes to read.
  Bytes& Text(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(static_cast<uint8_t>(s[i]));
    return *this;
  }
};

// One 16-byte airport record. The first runway index is signed, so -1 goes out as 0xFFFF, and
// flags 0x22 read back as two runways with the true north feet mark. A name before :: is looked up
// among types and namespaces, so this function does not get in the way of Airport::RunwayShape
// below.
void Airport(Bytes& out, int32_t x, int32_t y, const char* ident, int16_t first, uint8_t area,
             uint8_t flags) {
  out.U32(static_cast<uint32_t>(x)).U32(static_cast<uint32_t>(y)).Text(ident, 4);
  out.U16(static_cast<uint16_t>(first)).U8(area).U8(flags);
}

// One 27-byte runway record. The designator bytes come to 36 and 108, and the length of 5000 and
// the second designator are what the table test reads back.
void Runway(Bytes& out) {
  out.U32(0).U32(0).F32(1.5708f).U16(100).U16(5000).U8(40 * 0 + 4 * 9).U8(40 * 2 + 4 * 7);
  out.U8(1).U16(0).U16(0).U32(0);
}

// One 23-byte building record. A name shorter than nine characters is padded with zeros; one of
// nine would fill the field and leave no terminator.
void Building(Bytes& out, int32_t x, int32_t y, const char* name, uint8_t area, int8_t cls) {
  char field[9] = {};
  std::memcpy(field, name, std::min<size_t>(std::strlen(name), 9));
  out.U32(static_cast<uint32_t>(x)).U32(static_cast<uint32_t>(y)).F32(0.5f).Text(field, 9);
  out.U8(area).U8(static_cast<uint8_t>(cls));
}

// The same tables object goes through each parse, so the expected sizes also show that a parse
// replaces the earlier contents and does not add to them.
TEST(ArtifactRecords, RwysTablesAndTheirLimits) {
  Bytes f;
  f.U32(2);
  Airport(f, 100, 200, "KSFO", 0, 0x93, 0x22);
  Airport(f, 300, 400, "KOAK", 1, 0x93, 0x03);  // runways 1..3 of a table of 2
  f.U32(2);
  Runway(f);
  Runway(f);
  RwysTables t;
  ASSERT_TRUE(ParseRwys(f.b.data(), f.b.size(), &t));
  ASSERT_EQ(t.airports.size(), 2u);
  ASSERT_EQ(t.runways.size(), 2u);
  EXPECT_EQ(t.airports[0].GetRunwayCount(), 2);
  EXPECT_TRUE(t.airports[0].IsTrueNorthFeet());
  EXPECT_EQ(t.airports[1].GetRunwayCount(), 0) << "runways past the table are dropped";
  EXPECT_EQ(t.runways[0].length, 5000);
  EXPECT_EQ(t.runways[0].designator2, 40 * 2 + 4 * 7);

  // More than 5000 runways: the airports stay, no runway is read.
  Bytes big;
  big.U32(1);
  Airport(big, 0, 0, "LFPG", 0, 1, 1);
  big.U32(5001);
  // One whole runway follows the count, so the empty table comes from the limit and not from a
  // lack of bytes.
  Runway(big);
  ASSERT_TRUE(ParseRwys(big.b.data(), big.b.size(), &t));
  EXPECT_EQ(t.airports.size(), 1u);
  EXPECT_TRUE(t.runways.empty());

  // Counts larger than the file and a file cut inside a record read only whole records.
  Bytes cut;
  // This count times 16 bytes a record does not fit in 32 bits, so the reader has to bound it by
  // the bytes that are left.
  cut.U32(0x7FFFFFFF);
  Airport(cut, 0, 0, "LFPO", 0, 1, 0);
  cut.U8(1).U8(2);
  ASSERT_TRUE(ParseRwys(cut.b.data(), cut.b.size(), &t));
  EXPECT_EQ(t.airports.size(), 1u);
  // Three bytes cannot hold even the airport count, which is a failure, unlike a file that ends
  // after it.
  EXPECT_FALSE(ParseRwys(cut.b.data(), 3, &t));

  // A negative first index is refused too.
  Bytes neg;
  neg.U32(1);
  // First index -1 plus one runway gives 0, which is within a table of one, so a check of the
  // upper end alone would let it pass.
  Airport(neg, 0, 0, "LFPB", -1, 1, 1);
  neg.U32(1);
  Runway(neg);
  ASSERT_TRUE(ParseRwys(neg.b.data(), neg.b.size(), &t));
  EXPECT_EQ(t.airports[0].GetRunwayCount(), 0);
}

TEST(ArtifactRecords, BuildingsSkipUnterminatedNamesAndShortFiles) {
  Bytes f;
  f.U32(1000);
  Building(f, 1, 2, "hangar", 3, 1);
  Bytes bad;
  // Nine letters fill the name field with no zero. The record still has its full 23 bytes, and the
  // reader must step over them all to find the tower behind it.
  bad.U32(1).U32(2).F32(0).Text("ABCDEFGHI", 9).U8(3).U8(1);
  f.b.insert(f.b.end(), bad.b.begin(), bad.b.end());
  Building(f, 5, 6, "tower", 3, 4);
  std::vector<BuildingRecord> out;
  ASSERT_TRUE(ParseBuildings(f.b.data(), f.b.size(), &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_STREQ(out[0].name, "hangar");
  EXPECT_STREQ(out[1].name, "tower");
  EXPECT_EQ(out[1].buildingClass, kTowerClass);
  EXPECT_FALSE(ParseBuildings(f.b.data(), 2, &out));
}

TEST(ArtifactRecords, RunwayOffsetLines) {
  // The accepted lines cover a negative value, runs of several spaces and a five-letter name, of
  // which the first four letters are kept. The blank line must not end the reading.
  const std::string text = "KSFO 10 -20\r\n\r\nKOAK\t5 6\r\nLFPGX   -7  8\r\nshort 1\r\n";
  std::vector<RunwayOffsetRecord> out;
  ParseRunwayOffsets(text.data(), text.size(), &out);
  ASSERT_EQ(out.size(), 2u) << "a tab does not separate, short lines are skipped";
  EXPECT_EQ(std::memcmp(out[0].ident, "KSFO", 4), 0);
  EXPECT_EQ(out[0].dy, -20);
  EXPECT_EQ(std::memcmp(out[1].ident, "LFPG", 4), 0);
  EXPECT_EQ(out[1].dx, -7);
}

// Builds the vertex count, four 8-byte vertices up to byte 34, the material index 7 there, and
// then the vertex references closed by 0xFFFF words. The optional trailer splits the four vertices
// into two for day and two lights.
Bytes TaxiwayFile(bool trailer, uint16_t magic = kTaxiwayTrailerMagic) {
  Bytes f;
  f.U16(4);
  for (int i = 0; i < 4; ++i) f.F32(static_cast<float>(i * 100)).F32(0.0f);
  f.U16(7).U16(0).U16(0).U16(1).U16(2).U16(3).U16(0xFFFF).U16(0xFFFF);
  if (trailer) f.U16(magic).U16(2).U16(2).U16(2);
  return f;
}

TEST(ArtifactRecords, TaxiwayFiles) {
  TaxiwayMesh mesh;
  Bytes plain = TaxiwayFile(false);
  ASSERT_TRUE(ParseTaxiways(plain.b.data(), plain.b.size(), 8, &mesh));
  EXPECT_EQ(mesh.GetVertexCount(), 4);
  EXPECT_EQ(mesh.dayCount, 4);
  EXPECT_EQ(mesh.lightCount, 0);

  Bytes lit = TaxiwayFile(true);
  ASSERT_TRUE(ParseTaxiways(lit.b.data(), lit.b.size(), 8, &mesh));
  EXPECT_EQ(mesh.dayCount, 2);
  EXPECT_EQ(mesh.lightCount, 2);
  EXPECT_EQ(mesh.firstLight, 2);

  // An unknown magic is no error: the file is taken as one without a trailer, and the four
  // vertices all count as day ones.
  Bytes wrong = TaxiwayFile(true, 0x1234);
  ASSERT_TRUE(ParseTaxiways(wrong.b.data(), wrong.b.size(), 8, &mesh));
  EXPECT_EQ(mesh.dayCount, 4);
  EXPECT_EQ(mesh.lightCount, 0);

  // Refused: a material past the list, a vertex past the table, too many vertices, short.
  Bytes badVertex = plain;
  // Byte 38 lies two words after the material index at byte 34 and holds a vertex reference; 9 is
  // past the table of four.
  badVertex.b[4 * 8 + 2 + 2 * 2] = 9;
  EXPECT_FALSE(ParseTaxiways(badVertex.b.data(), badVertex.b.size(), 8, &mesh));
  // A refused file leaves the mesh empty, although the parse before it had filled in four
  // vertices.
  EXPECT_EQ(mesh.GetVertexCount(), 0);
  Bytes badMaterial = plain;
  // Byte 34 is the low byte of the material index, and 12 is past the eight materials passed in.
  badMaterial.b[4 * 8 + 2] = 12;
  EXPECT_FALSE(ParseTaxiways(badMaterial.b.data(), badMaterial.b.size(), 8, &mesh));
  Bytes huge;
  huge.U16(4001);
  EXPECT_FALSE(ParseTaxiways(huge.b.data(), huge.b.size(), 8, &mesh));
  // Twenty bytes end inside the third vertex, which begins at byte 18.
  EXPECT_FALSE(ParseTaxiways(plain.b.data(), 20, 8, &mesh));

  char name[16];
  // An ident is four bytes without a terminator; a shorter one is padded with zero, and the file
  // name stops there.
  ASSERT_TRUE(TaxiwayFileName("KSF\0", name));
  EXPECT_STREQ(name, "KSF.tax");
  // A slash or dot in the ident is refused, so that table data cannot form a path.
  EXPECT_FALSE(TaxiwayFileName("K/..", name));
}

// A region of one area (id 0x93) with two airports 20000 units apart and the buildings near them.
class ArtifactManagerTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kArea = 0x93, kNeighbour = 0x94;
  // Makes a new manager with nothing loaded. The record a is used for both airports: the second
  // changes x and ident and keeps the y and area of the first.
  void SetUp() override {
    RwysTables t;
    RwysAirportRecord a;
    a.x = 1000;
    a.y = 1000;
    std::memcpy(a.ident, "KAAA", 4);
    a.areaId = kArea;
    t.airports.push_back(a);
    a.x = 1000 + 20000;
    std::memcpy(a.ident, "KBBB", 4);
    t.airports.push_back(a);
    std::vector<BuildingRecord> b;
    auto add = [&](int32_t x, const char* name, uint8_t area, int8_t cls) {
      BuildingRecord r;
      r.x = x;
      r.y = 1000;
      std::strcpy(r.name, name);
      r.areaId = area;
      r.buildingClass = cls;
      b.push_back(r);
    };
    add(2500, "hangar", kArea, 2);
    add(2600, "tower", kArea, kTowerClass);
    add(100000, "barn", kArea, 0);
    add(21500, "hangarb", kNeighbour, 1);  // near the second airport
    RunwayOffsetRecord o;
    std::memcpy(o.ident, "KAAA", 4);
    // Puts the first airport's centre at x 8000. Along x the hangar is then 5500 away, the tower
    // 5400 and the barn 92000; the neighbour's hangar is 13500 from this centre but 500 from the
    // second airport.
    o.dx = 7000;  // the first airport's runways lie 7000 units east of its reference
    manager = std::make_unique<ArtifactManager>(t, b, std::vector<RunwayOffsetRecord>{o});
  }
  // Airports load before buildings and towers, because a building looks for its airport as it
  // loads. The first area goes before the neighbour for the same reason: the neighbour's hangar
  // belongs to an airport in the first.
  void LoadBoth(int32_t density) {
    manager->LoadAreaAirports(kArea, flat);
    manager->LoadAreaBuildings(kArea, flat, density);
    manager->LoadAreaTowers(kArea, flat);
    manager->LoadAreaAirports(kNeighbour, flat);
    manager->LoadAreaBuildings(kNeighbour, flat, density);
    manager->LoadAreaTowers(kNeighbour, flat);
  }
  // Level ground at height 10, so no terrain is needed, and an eye at height 10 is level with the
  // artifacts.
  ArtifactManager::HeightAt flat = [](int32_t, int32_t) { return 10.0f; };
  std::unique_ptr<ArtifactManager> manager;
};

// A building loads when its class is at least the density. The classes are 2, 0 and 1, so density
// 1 drops the barn and density 2 leaves just the hangar of class 2. Towers are kept in a list of
// their own and do not add to the building count.
TEST_F(ArtifactManagerTest, DensityClassesAndTowers) {
  const struct {
    int32_t density;
    size_t buildings;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 0}};
  for (const auto& c : cases) {
    // Loading adds to what the manager holds, so each density needs a new one.
    SetUp();
    LoadBoth(c.density);
    EXPECT_EQ(manager->GetBuildings().size(), c.buildings) << "density " << c.density;
    EXPECT_EQ(manager->GetTowers().size(), 1u) << "a tower loads at any density";
  }
}

TEST_F(ArtifactManagerTest, AttachWithinTheRadiusOfTheRunwayOffset) {
  LoadBoth(0);
  const auto& airports = manager->GetAirports();
  ASSERT_EQ(airports.size(), 2u);
  // The first airport's centre is 7000 east: its hangar and tower are within 8000 ft of it, the
  // barn far. The second airport (no offset) takes the neighbour area's hangar only.
  EXPECT_EQ(airports[0]->GetChildren().size(), 2u);
  EXPECT_EQ(airports[1]->GetChildren().size(), 1u);
  for (const Artifact* a : manager->GetBuildings())
    EXPECT_EQ(a->IsFreeStanding(), std::strcmp(a->GetName(), "barn") == 0) << a->GetName();
}

TEST_F(ArtifactManagerTest, UnloadingKeepsNoDeletedChildAndFreesForeignOnes) {
  LoadBoth(0);
  manager->UnloadArea(kNeighbour);
  // The second airport lies in kArea; the neighbour's hangar went with its area.
  ASSERT_EQ(manager->GetAirports().size(), 2u);
  // The airport stays while its child is deleted, so its child list must have let go of the hangar
  // or it would keep a dangling pointer.
  EXPECT_TRUE(manager->GetAirports()[1]->GetChildren().empty());
  // A building loaded later still finds an airport that was there already.
  manager->LoadAreaBuildings(kNeighbour, flat, 0);
  ASSERT_EQ(manager->GetAirports()[1]->GetChildren().size(), 1u);
  // Unloading the airports' area sets the foreign hangar free-standing again.
  manager->UnloadArea(kArea);
  EXPECT_TRUE(manager->GetAirports().empty());
  // The hangar and the barn went with the first area; the one left is the neighbour's hangar,
  // which must not point to the deleted airport.
  ASSERT_EQ(manager->GetBuildings().size(), 1u);
  EXPECT_TRUE(manager->GetBuildings()[0]->IsFreeStanding());
}

// The limit is exclusive at 40000. With the eye at 500 and the ground at 10, the straight distance
// in the first case is about 40002 and the barn is still collected, so height does not count
// towards it.
TEST_F(ArtifactManagerTest, CollectionDistances) {
  LoadBoth(0);
  const struct {
    double eyeX;
    bool barnCollected;
  } cases[] = {{100000.0 - 39999.0, true}, {100000.0 - 40000.0, false}};
  for (const auto& c : cases) {
    manager->SetViewpoint(Point3D(c.eyeX, 1000.0, 500.0));
    manager->Update(false);
    bool found = false;
    for (const Artifact* a : manager->GetVisible())
      found = found || std::strcmp(a->GetName(), "barn") == 0;
    EXPECT_EQ(found, c.barnCollected) << c.eyeX;
  }
  // Sorted far to near, and attached buildings are left to their airport.
  manager->SetViewpoint(Point3D(1000.0, 1000.0, 0.0));
  manager->Update(false);
  const auto& v = manager->GetVisible();
  // Starts at the second entry to compare neighbours; equal distances are allowed in either order.
  for (size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i - 1]->GetDistance(), v[i]->GetDistance());
  for (const Artifact* a : v) EXPECT_FALSE(a->IsBuilding() && !a->IsFreeStanding());
}

TEST_F(ArtifactManagerTest, NearestTowerStopsBelowOneHundred) {
  LoadBoth(0);
  const Artifact* tower = manager->GetTowers()[0];
  // The eye is level with the tower at x 2600, so the offsets are the whole distance. The search
  // range is exclusive: 14999 finds the tower and 15000 gives null.
  EXPECT_EQ(manager->FindNearestTower(Point3D(2600.0 + 99.0, 1000.0, 10.0)), tower);
  EXPECT_EQ(manager->FindNearestTower(Point3D(2600.0 + 14999.0, 1000.0, 10.0)), tower);
  EXPECT_EQ(manager->FindNearestTower(Point3D(2600.0 + 15000.0, 1000.0, 10.0)), nullptr);
}

// Shapes by name from a fixed set, counting what is held, and shadows counted too.
class FakeObjects : public svc::WorldObjectService {
 public:
  // Hands out the one shared shape whatever the name, and null for "missing", to play a shape that
  // cannot be had. Every success must be matched by a release for held to return to 0.
  RKShape* AcquireShape(const char* name) override {
    if (std::strcmp(name, "missing") == 0) return nullptr;
    ++held;
    return &shape;
  }
  // The comparison counts as 1 or 0, so the release of another pointer leaves the count unchanged.
  void ReleaseShape(RKShape* s) override { held -= s == &shape; }
  ObjShadow* CreateShadow(float, int) override { return nullptr; }
  void DestroyShadow(ObjShadow*) override {}
  RKShape shape;
  int held = 0;
};

TEST_F(ArtifactManagerTest, TrafficIsQueuedWithinFiveThousandUnits) {
  FakeObjects objects;
  // Declared after the fake, so it is destroyed first and the service is no longer in place when
  // the fake goes.
  testsupport::ScopedService<svc::WorldObjectService> scoped(&objects);
  EXPECT_EQ(manager->AddAircraft("missing"), nullptr);
  ArtifactAircraft* a = manager->AddAircraft("cessna");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetAreaId(), kTrafficAreaId);
  int queued = 0;
  ArtifactQueue q;
  // The callback refers to locals of this test, so the manager may not update with it after the
  // test body ends.
  q.atPosition = [&](const Point3D&, float, Artifact* art) { queued += art == a; };
  manager->SetQueue(q);
  // No area is loaded yet, so the aircraft has no airport to stand in and goes to the queue
  // itself. The limit is exclusive: 4999 is queued, 5000 is not.
  const struct {
    double distance;
    int queued;
  } cases[] = {{4999.0, 1}, {5000.0, 0}};
  for (const auto& c : cases) {
    queued = 0;
    a->SetPosition(Point3D(500000.0, 500000.0, 100.0));
    manager->SetViewpoint(Point3D(500000.0 + c.distance, 500000.0, 100.0));
    manager->Update(false);
    EXPECT_EQ(queued, c.queued) << c.distance;
  }
  // Near an airport it is its child for the frame, and leaves it the next.
  LoadBoth(0);
  a->SetPosition(Point3D(21000.0, 1000.0, 10.0));
  manager->SetViewpoint(Point3D(21000.0, 1000.0, 10.0));
  manager->Update(false);
  EXPECT_FALSE(a->IsFreeStanding());
  // The aircraft is appended behind the hangar that attached when its area loaded.
  EXPECT_EQ(manager->GetAirports()[1]->GetChildren().back(), a);
  manager->RemoveAircraftArtifacts();
  // From the removal on, the pointer is compared but not followed.
  for (Artifact* child : manager->GetAirports()[1]->GetChildren()) EXPECT_NE(child, a);
  EXPECT_TRUE(manager->GetTraffic().empty());
  EXPECT_EQ(objects.held, 0);
}

// An airport's runway shape and the shape instances of the area's artifacts are made on
// their first visible frame and live as long as their area: viewed again they are not made
// again, and each unload gives every block back, however often the area comes and goes.
TEST_F(ArtifactManagerTest, AnAreaGivesItsShapeBlocksBackWhenItUnloads) {
  FakeObjects objects;
  testsupport::ScopedService<svc::WorldObjectService> scoped(&objects);
  RwysTables t{manager->GetAirportTable(), {RwysRunwayRecord{}}};
  SetArtifactManager(
      std::make_unique<ArtifactManager>(t, manager->GetBuildingTable(), manager->GetOffsets()));
  // The factory's instance and the shape inside it come from two different pools, and an unload
  // must return both.
  ArtifactManager::SetRunwayShapeFactory(
      [](const RwysAirportRecord& a, const std::vector<RwysRunwayRecord>&) {
        return new RKShapeInstance(new Airport::RunwayShape(a), 1);
      });
  ArtifactManager& m = *GetArtifactManager();
  // The pools are shared by the whole program, so the checks below measure growth from these
  // starting counts.
  const uint32_t shapes = RKShape::GetPool().GetLive();
  const uint32_t instances = RKShapeInstance::GetPool().GetLive();
  // A block lost in one round would raise the live counts of the next, and the later rounds show
  // that an unloaded area can be loaded again.
  for (int round = 0; round < 3; ++round) {
    for (uint8_t area : {kArea, kNeighbour}) {
      m.LoadAreaAirports(area, flat);
      m.LoadAreaBuildings(area, flat, 0);
      m.LoadAreaTowers(area, flat);
    }
    // Both airports in view, the barn far; the airports' buildings attach as their airport
    // draws them.
    for (int frame = 0; frame < 3; ++frame) {
      // Midway between the airports' references at 1000 and 21000; the barn is 89000 away, past
      // the collection limit. Repeating the frame would raise the counts if shapes were made anew.
      m.SetViewpoint(Point3D(11000.0, 1000.0, 500.0));
      m.Update(false);
      for (const auto& airport : m.GetAirports())
        for (Artifact* child : airport->GetChildren()) child->AttachShape();
    }
    const svc::AreaArtifactCounts held = m.CountAreaArtifacts();
    EXPECT_EQ(held.airports, 2u);
    EXPECT_EQ(held.runwayShapes, 2u);
    // Two airports, two hangars, the tower and the barn.
    EXPECT_EQ(held.artifacts, 6u);
    // Two runway instances plus the three attached children; the barn was never in view and has
    // none.
    EXPECT_EQ(held.shapeInstances, 5u);
    // Building shapes come from the fake's single member, so only runway shapes add to this pool.
    EXPECT_EQ(RKShape::GetPool().GetLive(), shapes + held.runwayShapes) << round;
    EXPECT_EQ(RKShapeInstance::GetPool().GetLive(), instances + held.shapeInstances) << round;

    // The neighbour goes first, so its hangar is taken from an airport that is still there.
    m.UnloadArea(kNeighbour);
    m.UnloadArea(kArea);
    EXPECT_EQ(m.CountAreaArtifacts().shapeInstances, 0u);
    EXPECT_EQ(RKShape::GetPool().GetLive(), shapes) << round;
    EXPECT_EQ(RKShapeInstance::GetPool().GetLive(), instances) << round;
    EXPECT_EQ(objects.held, 0) << round;
  }
  // The manager goes while the fake service is still in place to take back shapes, and the factory
  // is cleared so that later tests do not use it.
  SetArtifactManager(nullptr);
  ArtifactManager::SetRunwayShapeFactory(nullptr);
}

TEST_F(ArtifactManagerTest, OneAircraftLeavesTheTrafficAndTheAirportItStandsIn) {
  FakeObjects objects;
  testsupport::ScopedService<svc::WorldObjectService> scoped(&objects);
  ArtifactAircraft* a = manager->AddAircraft("cessna");
  ArtifactAircraft* b = manager->AddAircraft("cessna");
  ASSERT_TRUE(a && b);
  LoadBoth(0);
  a->SetPosition(Point3D(21000.0, 1000.0, 10.0));
  b->SetPosition(Point3D(21000.0, 1000.0, 10.0));
  manager->SetViewpoint(Point3D(21000.0, 1000.0, 10.0));
  manager->Update(false);
  // Both aircraft stand at the same spot in the same airport, so the removal has to go by identity
  // and leave b in place.
  EXPECT_TRUE(manager->RemoveAircraft(a));
  EXPECT_FALSE(manager->RemoveAircraft(a)) << "twice";
  EXPECT_FALSE(manager->RemoveAircraft(nullptr));
  ASSERT_EQ(manager->GetTraffic().size(), 1u);
  EXPECT_EQ(manager->GetTraffic()[0], b);
  for (Artifact* child : manager->GetAirports()[1]->GetChildren()) EXPECT_NE(child, a);
  // One shape is still held, by b; a refused second removal must not release another.
  EXPECT_EQ(objects.held, 1);
  manager->RemoveAircraftArtifacts();
  EXPECT_EQ(objects.held, 0);
}

TEST_F(ArtifactManagerTest, TheSearchStopsAtATowerBelowOneHundred) {
  BuildingRecord far, near;
  far.x = 5090;
  far.y = 1000;
  std::strcpy(far.name, "tower");
  far.areaId = kArea;
  far.buildingClass = kTowerClass;
  near = far;
  near.x = 5010;
  ArtifactManager m(RwysTables(), {far, near}, {});
  m.LoadAreaTowers(kArea, flat);
  // Towers keep the order of the table, so the one at 5090 comes first in the search.
  ASSERT_EQ(m.GetTowers().size(), 2u);
  // The first at 90 ends the search; the second, at 10, is not looked at.
  EXPECT_EQ(m.FindNearestTower(Point3D(5000.0, 1000.0, 10.0)), m.GetTowers()[0]);
}

TEST(RunwayShapeBounds, TheFirstPartSetsTheSphereAndLaterOnesGrowIt) {
  RwysAirportRecord a;
  Airport::RunwayShape shape(a);
  auto* first = new Airport::TaxiwayPart(TaxiwayMesh(), 0.0f);
  shape.AppendChild(first);
  shape.GrowSphere(Point3F(0, 0, 0), 100.0f);
  EXPECT_FLOAT_EQ(shape.GetRadius(), 100.0f);
  shape.AppendChild(new Airport::TaxiwayPart(TaxiwayMesh(), 0.0f));
  shape.GrowSphere(Point3F(10, 0, 0), 20.0f);  // inside: unchanged
  EXPECT_FLOAT_EQ(shape.GetRadius(), 100.0f);
  shape.GrowSphere(Point3F(200, 0, 0), 50.0f);
  // The sphere so far covers -100 to 100 along x and the new one 150 to 250. The smallest sphere
  // round both runs from -100 to 250: radius 175, centre 75.
  EXPECT_FLOAT_EQ(shape.GetRadius(), 175.0f);
  EXPECT_FLOAT_EQ(shape.GetCenter().x, 75.0f);
}

TEST(ArtifactAnim, DeletingDestructorReleasesTheBlockOnlyWithBitZero) {
  PoolAlloc& pool = GetArtifactAnimPool();
  const uint32_t before = pool.GetInUse();
  ArtifactAnim* a = new ArtifactAnim();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool.GetInUse(), before + 1);
  // Destroyed in place: the block stays with the caller, who may build in it again.
  EXPECT_EQ(ArtifactAnim::DeletingDestructor(a, 0), a);
  EXPECT_EQ(pool.GetInUse(), before + 1);
  // The global placement form builds in the block already held; the class's own new would take a
  // second one from the pool.
  ArtifactAnim* again = ::new (a) ArtifactAnim();
  // The address is kept as a number, because the pointer may not be used once its block is given
  // back.
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(again);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ArtifactAnim::DeletingDestructor(again, 1)), address);
  EXPECT_EQ(pool.GetInUse(), before);
  // Buildings and aircraft share the artifact pool.
  PoolAlloc& art = GetArtifactPool();
  const uint32_t used = art.GetInUse();
  Artifact* b = new ArtifactBuilding();
  EXPECT_EQ(art.GetInUse(), used + 1);
  // Deleted through the base type, the block must still return to the pool it came from.
  delete b;
  EXPECT_EQ(art.GetInUse(), used);
}

}  // namespace

TEST(ArtifactPools, TheMemorySectionSetsTheArtifactPoolsOnly) {
  WorldObjects objects;
  // The pools are global, so their sizes are kept here and set again at the end for the tests that
  // follow.
  const u16 art = GetArtifactPool().GetBlockCount(), anim = GetArtifactAnimPool().GetBlockCount();
  objects.ConfigurePool("NumArt", 300);
  objects.ConfigurePool("NumArtAnim", 400);
  // This key begins with "NumArt" too; matching by prefix would set the artifact pool to 500,
  // where 300 must stay.
  objects.ConfigurePool("NumArtEntry", 500);
  EXPECT_EQ(GetArtifactPool().GetBlockCount(), 300);
  EXPECT_EQ(GetArtifactAnimPool().GetBlockCount(), 400);
  // A building still comes from the resized pool.
  const u32 before = GetArtifactPool().GetInUse();
  auto* b = new ArtifactBuilding();
  EXPECT_EQ(GetArtifactPool().GetInUse(), before + 1);
  // The block goes back before the pool is resized again, so none is in use from this test at that
  // point.
  delete b;
  EXPECT_EQ(GetArtifactPool().GetInUse(), before);
  objects.ConfigurePool("NumArt", art);
  objects.ConfigurePool("NumArtAnim", anim);
}
