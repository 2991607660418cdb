/*
 * Small animated meshes are drawn through the scene fixture's camera and lights, and the polygons
 * recorded by its surface are compared with corners and shades worked out here by hand. A drawing
 * test first installs its materials with Use, then builds a mesh from a standing triangle and
 * renders it; the recorded list must be emptied between renders, since the checks read its first
 * entry. The last two tests leave drawing aside: they save and load meshes as bytes, first a sound
 * one and then payloads whose counts or indices do not fit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/RKAnimMesh.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/tests/SceneFixture.h"

namespace {

using e3dtest::Bytes;

// The entries of the normal table that point most nearly up and down.
u32 NormalIndexNearest(const Point3F& want) {
  u32 best = 0;
  // The dot product of two unit vectors is never below -1, so starting at -2 lets the first unit
  // normal win. The strict comparison below keeps the lowest index when entries tie.
  f32 bestDot = -2.0f;
  for (u32 i = 0; i < kNormalTableSize; ++i) {
    const Point3F& n = *NormalFromIndex(i);
    const f32 d = n.x * want.x + n.y * want.y + n.z * want.z;
    if (d > bestDot) {
      bestDot = d;
      best = i;
    }
  }
  return best;
}

RKAnimFace Face(u32 a, u32 b, u32 c, u32 material) {
  // The empty braces zero the texture indices and the remaining fields, so a test that sets none
  // of them still passes defined values.
  RKAnimFace f{};
  f.vert[0] = a;
  f.vert[1] = b;
  f.vert[2] = c;
  f.material = material;
  return f;
}

class AnimMeshTest : public e3dtest::SceneTest {
 protected:
  // Each call replaces the fixture's mesh, so a pointer returned by an earlier call is dead. The
  // checks inside are EXPECT because ASSERT returns without a value and cannot stand in a function
  // that returns one.
  RKAnimMesh* Mesh(const std::vector<RKAnimVertex>& v, const std::vector<RKAnimFace>& f) {
    mesh = std::make_unique<RKAnimMesh>();
    RKAnimKeyframe frame;
    frame.vertices = const_cast<RKAnimVertex*>(v.data());
    EXPECT_TRUE(mesh->SetKeyframes(&frame, 1, static_cast<i32>(v.size())));
    EXPECT_TRUE(mesh->SetFaces(f.data(), static_cast<i32>(f.size()), nullptr, 0));
    // A radius of 50 about (0, 5, 0) takes in the eye and the near plane, so a render that
    // classifies the sphere itself finds it crossing and has to cut the faces.
    mesh->SetCenter(Point3F(0, 5, 0));
    mesh->SetRadius(50.0f);
    return mesh.get();
  }
  std::unique_ptr<RKAnimMesh> mesh;
};

// A triangle standing across the view, clockwise on the screen; a corner is 10 ahead of the
// eye, or 1 ahead (behind the near plane at 2.5) when its bit is set in code.
std::vector<Point3F> StandingTriangle(u32 code) {
  std::vector<Point3F> p = {Point3F(-4, 10, -3), Point3F(0, 10, 3), Point3F(4, 10, -3)};
  for (u32 k = 0; k < 3; ++k) {
    // Only the depth moves; x and z stay. Code 5, for example, brings corners 0 and 2 to y 1 and
    // leaves corner 1 at y 10.
    if (code & (1u << k)) p[k].y = 1.0f;
  }
  return p;
}

// Where the edge from a (behind) to b crosses the near plane.
Point3F NearCrossing(const Point3F& a, const Point3F& b) {
  // With a at depth 1 and b at depth 10, t is 1.5 / 9, a sixth of the way: from corner 0 to corner
  // 1 the crossing is about (-3.33, 2.5, -2). The two depths must differ, which holds because one
  // end is behind the plane and the other in front.
  const f32 t = (2.5f - a.y) / (b.y - a.y);
  return Point3F(a.x + t * (b.x - a.x), 2.5f, a.z + t * (b.z - a.z));
}

// The corner lists follow the triangle round from corner 0, dropping corners behind the plane and
// adding a crossing wherever an edge passes through it. One corner behind therefore leaves four
// corners, two leave three and three leave nothing. A crossing is named from its hidden end, the
// order NearCrossing expects.
TEST_F(AnimMeshTest, NearPlaneCodesDrawWhatIsLeftInFront) {
  Use(e3dtest::PaletteMaterials({kMaterialUnlit}));
  // "vK" is corner K, "xAB" the crossing of the edge from corner A to corner B.
  const struct {
    u32 code;
    std::vector<std::string> corners;
  } cases[] = {
      {0, {"v0", "v1", "v2"}},         {1, {"x01", "v1", "v2", "x02"}},
      {2, {"v0", "x10", "x12", "v2"}}, {3, {"x12", "v2", "x02"}},
      {4, {"v0", "v1", "x21", "x20"}}, {5, {"x01", "v1", "x21"}},
      {6, {"v0", "x10", "x20"}},       {7, {}},
  };
  for (const auto& c : cases) {
    surface.polygons.clear();
    const std::vector<Point3F> p = StandingTriangle(c.code);
    std::vector<RKAnimVertex> v;
    for (const Point3F& q : p) v.push_back({q, 0});
    Mesh(v, {Face(0, 1, 2, 0)})->Render(kRenderClassifySelf);
    if (c.corners.empty()) {
      EXPECT_TRUE(surface.polygons.empty()) << c.code;
      continue;
    }
    // These two are ASSERT because the lines after them index the first polygon and walk its
    // corners in step with the expected names.
    ASSERT_EQ(surface.polygons.size(), 1u) << c.code;
    const auto& drawn = surface.polygons[0].vertices;
    ASSERT_EQ(drawn.size(), c.corners.size()) << c.code;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const std::string& name = c.corners[i];
      // The characters after the letter are corner numbers, so "x12" interpolates from corner 1 to
      // corner 2 while "v2" takes corner 2 as it stands.
      const Point3F at = name[0] == 'v' ? p[static_cast<size_t>(name[1] - '0')]
                                        : NearCrossing(p[static_cast<size_t>(name[1] - '0')],
                                                       p[static_cast<size_t>(name[2] - '0')]);
      const RKProjectedPoint want = Project(at);
      EXPECT_EQ(drawn[i].x, want.x) << c.code << " " << name;
      EXPECT_EQ(drawn[i].y, want.y) << c.code << " " << name;
    }
  }
}

// The first corner's normal points up and the other two point down, so a shade taken from the
// wrong corner shows as the dark one. Code 1 is the telling case: corner 0 itself is cut away, yet
// its shade must still be used.
TEST_F(AnimMeshTest, AFlatFaceKeepsItsFirstCornersShadeWhenCut) {
  Use(e3dtest::PaletteMaterials({kMaterialFlat}));
  const u32 up = NormalIndexNearest(Point3F(0, 0, 1));
  const u32 down = NormalIndexNearest(Point3F(0, 0, -1));
  i32 lit[3] = {};
  i32 dark[3] = {};
  for (u32 code : {0u, 1u, 2u, 4u, 6u}) {
    surface.polygons.clear();
    const std::vector<Point3F> p = StandingTriangle(code);
    Mesh({{p[0], up}, {p[1], down}, {p[2], down}}, {Face(0, 1, 2, 0)})->Render(kRenderClassifySelf);
    // The uncut triangle has to come first, since its pass fills the shade that the later codes
    // are compared with. Reusing it when corner 0 has moved to depth 1 is valid only for a light
    // whose shade does not depend on position.
    if (code == 0) {
      lights.ShadeVertexByNormalIndex(p[0], up, lit);
      lights.ShadeVertexByNormalIndex(p[1], down, dark);
      // Guards the test itself: if both normals shaded alike, the comparison below could not tell
      // which corner was used.
      ASSERT_GT(lit[0], dark[0]);
    }
    ASSERT_EQ(surface.polygons.size(), 1u) << code;
    ASSERT_FALSE(surface.polygons[0].shades.empty()) << code;
    EXPECT_EQ(surface.polygons[0].shades[0].red, lit[0]) << code;
  }
}

// Counts the corners lit, through the directional light's own shading.
u32 gShaded = 0;
// CountingShade carries no state of its own, so the function it forwards to is kept here and must
// be set before the light is redirected.
RKLightShadeFn gRealShade = nullptr;
void CountingShade(RKLight* light, const RKObjectVertex& vertex, f32 acc[3]) {
  ++gShaded;
  gRealShade(light, vertex, acc);
}

TEST_F(AnimMeshTest, BackFacesAreNeitherDrawnNorLit) {
  Use(e3dtest::PaletteMaterials({kMaterialSmooth}));
  // The order matters: reading the pointer after the replacement would make CountingShade call
  // itself without end.
  gRealShade = sun.ShadeVertex;
  sun.ShadeVertex = CountingShade;
  gShaded = 0;
  const std::vector<Point3F> p = StandingTriangle(0);
  // The same triangle twice, the second wound the other way round on its own corners.
  Mesh({{p[0], 0}, {p[1], 0}, {p[2], 0}, {p[0], 0}, {p[1], 0}, {p[2], 0}},
       {Face(0, 1, 2, 0), Face(5, 4, 3, 0)})
      ->Render(kRenderClassifySelf);
  EXPECT_EQ(surface.polygons.size(), 1u);
  // The reversed face has three vertices of its own, so lighting it would bring the count to 6. A
  // count of 3 shows that culling comes before lighting.
  EXPECT_EQ(gShaded, 3u);
  // Seen from behind the near plane's crossing as well: the reversed face stays culled.
  surface.polygons.clear();
  gShaded = 0;
  const std::vector<Point3F> q = StandingTriangle(1);
  Mesh({{q[0], 0}, {q[1], 0}, {q[2], 0}}, {Face(2, 1, 0, 0)})->Render(kRenderClassifySelf);
  EXPECT_TRUE(surface.polygons.empty());
  EXPECT_EQ(gShaded, 0u);
  // The checks above are EXPECT and do not leave the test early, so the real function is put back
  // even when one fails.
  sun.ShadeVertex = gRealShade;
}

TEST_F(AnimMeshTest, WithoutALightSetOrADrawableMaterial) {
  RKMaterialList* list = e3dtest::PaletteMaterials({kMaterialSmooth, kMaterialUnlit});
  // The list is altered before it is installed. SelectShadingMode follows the change of kind so
  // that the mode is chosen from the new value.
  list->GetMaterialAt(1)->kind = kMaterialNull;
  list->GetMaterialAt(1)->SelectShadingMode();
  Use(list);
  const std::vector<Point3F> p = StandingTriangle(0);
  std::vector<RKAnimVertex> v;
  // Normals facing down give the darker shade in the flat test, so full red on these corners
  // points to drawing without light rather than to a bright result.
  for (const Point3F& q : p) v.push_back({q, NormalIndexNearest(Point3F(0, 0, -1))});
  // Material 1 is Null, 2 is past the list: only the face of material 0 draws.
  RKAnimMesh* m = Mesh(v, {Face(0, 1, 2, 1), Face(0, 1, 2, 2), Face(0, 1, 2, 0)});
  lights.Deactivate();
  m->Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 1u);
  for (const auto& s : surface.polygons[0].shades) EXPECT_EQ(s.red, 65535);
}

// The triangle is the same in every case and only the sphere and the code passed to Render change,
// so a difference in rectClip comes from the classification and not from where the polygon lies.
TEST_F(AnimMeshTest, RectangleClippingFollowsTheSphereAndIsPutBack) {
  Use(e3dtest::PaletteMaterials({kMaterialUnlit}));
  const std::vector<Point3F> p = StandingTriangle(0);
  RKAnimMesh* m = Mesh({{p[0], 0}, {p[1], 0}, {p[2], 0}}, {Face(0, 1, 2, 0)});
  const struct {
    u32 code;
    Point3F centre;
    f32 radius;
    bool clipped;
  } cases[] = {
      {0, Point3F(0, 10, 0), 50.0f, false},                   // inside by the caller's word
      {kRenderClassifySelf, Point3F(0, 10, 0), 1.0f, false},  // wholly inside the view
      {kRenderClassifySelf, Point3F(0, 10, 0), 8.0f, true},   // across a side of the view
  };
  for (const auto& c : cases) {
    surface.polygons.clear();
    // The flag is raised before each render, so finding it set afterwards shows that a render
    // which drew without clipping restored it. The sphere of radius 8 also reaches depth 2, in
    // front of the near plane at 2.5.
    surface.AddFlags(GFXSurface::RectClip);
    m->SetCenter(c.centre);
    m->SetRadius(c.radius);
    m->Render(c.code);
    ASSERT_EQ(surface.polygons.size(), 1u);
    EXPECT_EQ(surface.polygons[0].rectClip, c.clipped) << c.radius;
    EXPECT_TRUE(surface.TestFlags(GFXSurface::RectClip));
  }
}

TEST_F(AnimMeshTest, SavedSizeIsTheExactPayload) {
  RKAnimMesh m;
  std::vector<RKAnimVertex> a = {
      {Point3F(1, 2, 3), 4}, {Point3F(5, 6, 7), 8}, {Point3F(9, 1, 2), 3}};
  std::vector<RKAnimVertex> b = a;
  // Only this vertex differs between the keyframes. Reading 40 back shows that the second one has
  // its own stored positions, and as the first reaches no further than z 7, the box must have
  // looked at both.
  b[2].position.z = 40.0f;
  RKAnimKeyframe frames[2];
  frames[0].vertices = a.data();
  frames[0].duration = 0.25f;
  frames[1].vertices = b.data();
  frames[1].duration = 0.5f;
  ASSERT_TRUE(m.SetKeyframes(frames, 2, 3));
  const Point2F tex[4] = {Point2F(0, 0), Point2F(1, 0), Point2F(1, 1), Point2F(0, 1)};
  RKAnimFace face = Face(0, 1, 2, 6);
  face.tex[0] = 3;
  ASSERT_TRUE(m.SetFaces(&face, 1, tex, 4));
  // The version word and part base take 28 bytes and the four counts 16. Two keyframes of a
  // duration and three 16-byte vertices take 104, four texture coordinates 32 and one face 32,
  // which makes 212. The saved chunk adds a header of 8.
  EXPECT_EQ(m.GetSavedSize(), 212u);
  const std::vector<u8> bytes = e3dtest::SaveToBytes(&m, 1);
  ASSERT_EQ(bytes.size(), 8u + 212u);
  auto loaded = OwnedAs<RKAnimMesh>(e3dtest::LoadFromBytes(bytes, 1));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetKeyframeCount(), 2);
  EXPECT_EQ(loaded->GetKeyframe(1)->vertices[2].position.z, 40.0f);
  EXPECT_EQ(loaded->GetKeyframe(1)->duration, 0.5f);
  EXPECT_EQ(loaded->GetFaces()[0].material, 6u);
  EXPECT_EQ(loaded->GetFaces()[0].tex[0], 3u);
  loaded->ComputeBounds();
  EXPECT_EQ(loaded->GetBox().max.z, 40.0f);  // every keyframe counts
}

// An animated mesh payload: version word, part base, the four counts and the arrays.
Bytes AnimPayload(u32 faces, u32 vertices, u32 keyframes, u32 texCoords, const Bytes& arrays) {
  // The counts are given apart from the arrays so that a test can make them disagree. They run
  // faces, vertices, keyframes, texture coordinates, while the arrays follow as keyframes, texture
  // coordinates, faces.
  Bytes b;
  b.U32(1).I32(-1).I32(3).F32(1).F32(0).F32(0).F32(0);
  b.U32(faces).U32(vertices).U32(keyframes).U32(texCoords).Append(arrays);
  return b;
}

TEST_F(AnimMeshTest, BadFilesLoadAsNothing) {
  Bytes keyframe;
  keyframe.F32(1);
  for (int i = 0; i < 3; ++i) keyframe.F32(0).F32(0).F32(0).U32(0);
  auto face = [](u32 v2, u32 t0) {
    Bytes f;
    f.U32(0).U32(1).U32(v2).U32(t0).U32(0).U32(0).U32(0).F32(0);
    return f;
  };
  // One keyframe of 52 bytes, one texture coordinate of 8 and one face of 32. This payload must
  // load first, so that a refusal below can be put down to the one thing changed.
  Bytes good = keyframe;
  good.F32(0).F32(0).Append(face(2, 0));
  ASSERT_TRUE(e3dtest::LoadFromBytes(
      Bytes::Chunk(RKAnimMesh::kClassTag, AnimPayload(1, 3, 1, 1, good)).data, 1));
  Bytes pastVertices = keyframe;
  pastVertices.F32(0).F32(0).Append(face(3, 0));
  Bytes pastTexCoords = keyframe;
  pastTexCoords.F32(0).F32(0).Append(face(2, 1));
  // The two huge counts are chosen to wrap in 32 bits: 0x10000000 faces of 32 bytes come to 2^33,
  // and 0x01000000 vertices times 64 keyframes times 16 bytes to 2^34, both of which would read as
  // 0. The index cases use the first value past the end, 3 of three vertices and 1 of one
  // coordinate.
  const struct {
    const char* name;
    Bytes payload;
  } cases[] = {
      {"a face past the vertices", AnimPayload(1, 3, 1, 1, pastVertices)},
      {"a face past the texture coordinates", AnimPayload(1, 3, 1, 1, pastTexCoords)},
      {"more faces than the chunk", AnimPayload(0x10000000u, 3, 1, 1, good)},
      {"vertices times keyframes past the chunk", AnimPayload(1, 0x01000000u, 64, 1, good)},
      {"cut short", AnimPayload(1, 3, 2, 1, good)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(e3dtest::LoadFromBytes(Bytes::Chunk(RKAnimMesh::kClassTag, c.payload).data, 1))
        << c.name;
  }
}

}  // namespace
