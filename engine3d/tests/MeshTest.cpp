/*
 * Checks how a mesh is drawn and how it is read from and written to chunks. The drawing tests put
 * a material list in use, build a mesh with the fixture's Mesh helper, call Render and compare the
 * polygons recorded by the surface and the mesh statistics with expected values. The view looks
 * along +y with z up, and the near plane lies at y = 2.5. The chunk tests put payloads together
 * byte by byte and pass them to the class loader, which must return a mesh or, for bad data, null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/tests/SceneFixture.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

using e3dtest::Bytes;

// The centre is the index of a vertex that stands for the whole face. Fields not set here, such as
// the texture coordinate indices, are zero. A triangle is written by repeating the third corner as
// the fourth.
RKMeshFace Face(i32 a, i32 b, i32 c, i32 d, i32 centre, i32 material) {
  RKMeshFace f{};
  f.vertex[0] = a;
  f.vertex[1] = b;
  f.vertex[2] = c;
  f.vertex[3] = d;
  f.centre = centre;
  f.material = material;
  return f;
}

// A type's position in the vector is the index a face uses: {kMaterialFlat, kMaterialSmooth} makes
// material 1 the smooth one.
RKMaterialList* Materials(const std::vector<u32>& types) {
  return e3dtest::PaletteMaterials(types);
}

// The scene with mesh statistics cleared; the mesh is drawn with the identity transform.
class MeshTest : public e3dtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The statistics are shared by all meshes, so the counts of an earlier test would otherwise
    // add to those expected here.
    ResetMeshStats();
  }
  // The returned pointer is valid until the next call, which replaces the mesh held by the
  // fixture.
  RKMesh* Mesh(const std::vector<RKMeshVertex>& v, const std::vector<RKMeshFace>& f,
               const std::vector<Point2F>& t = {}) {
    mesh = std::make_unique<RKMesh>();
    EXPECT_TRUE(mesh->SetArrays(v.data(), static_cast<i32>(v.size()),
                                t.empty() ? nullptr : t.data(), static_cast<i32>(t.size()),
                                f.data(), static_cast<i32>(f.size())));
    mesh->SetCenter(Point3F(0, 10, 0));
    // A wide default sphere, so that a render that classifies the mesh itself does not reject the
    // quads. Tests that depend on the classification set their own centre and radius afterwards.
    mesh->SetRadius(100.0f);
    return mesh.get();
  }
  std::unique_ptr<RKMesh> mesh;
};

// A quad on the floor 2 below the eye, facing up; corners in the order given.
std::vector<RKMeshVertex> FloorQuad(const Point3F (&c)[4]) {
  std::vector<RKMeshVertex> v;
  for (const Point3F& p : c) v.push_back({p, Point3F(0, 0, 1)});
  Point3F centre = c[0] + c[1] + c[2] + c[3];
  centre *= 0.25f;
  // The mean of the corners goes in last, as vertex 4, which is the centre index the floor faces
  // pass.
  v.push_back({centre, Point3F(0, 0, 1)});
  return v;
}

TEST_F(MeshTest, AQuadWithOneCornerBehindTheNearPlaneIsAPentagon) {
  Use(Materials({kMaterialSmooth}));
  // Corner 0 at y = 1 is the one behind the plane at 2.5. Edge 0-1 runs from y = 1 to 10 and is
  // cut at (2.5 - 1) / 9 = 1/6 of its length, so x = -5 + 10/6. Edge 3-0 keeps x = -5 throughout,
  // so its cut differs in y alone.
  const Point3F c[4] = {Point3F(-5, 1, -2), Point3F(5, 10, -2), Point3F(5, 20, -2),
                        Point3F(-5, 10, -2)};
  Mesh(FloorQuad(c), {Face(0, 1, 2, 3, 4, 0)})->Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 2u);  // a quad and a triangle
  EXPECT_EQ(surface.polygons[0].vertexCount, 4);
  EXPECT_EQ(surface.polygons[1].vertexCount, 3);
  // The slots start where the walk from corner 0 first emits: the cut on edge 0-1, corners 1
  // to 3, the cut on edge 3-0; the triangle is slots 0, 3 and 4.
  const RKProjectedPoint cut01 = Project(Point3F(-5 + 10.0f / 6, 2.5f, -2));
  const RKProjectedPoint cut30 = Project(Point3F(-5, 2.5f, -2));
  const RKProjectedPoint c1 = Project(c[1]);
  const RKProjectedPoint c3 = Project(c[3]);
  const auto& quad = surface.polygons[0].vertices;
  EXPECT_EQ(quad[0].x, cut01.x);
  EXPECT_EQ(quad[0].y, cut01.y);
  EXPECT_EQ(quad[1].x, c1.x);
  EXPECT_EQ(quad[3].y, c3.y);
  const auto& tri = surface.polygons[1].vertices;
  EXPECT_EQ(tri[0].x, cut01.x);
  EXPECT_EQ(tri[1].x, c3.x);
  EXPECT_EQ(tri[2].x, cut30.x);
  EXPECT_EQ(tri[2].y, cut30.y);
  EXPECT_EQ(GetMeshStats().facesClipped, 1u);
}

// The vertex count follows from the corners kept plus two cuts: two adjacent corners behind give 2
// + 2 = 4, three behind give 1 + 2 = 3, and a triangle with one behind becomes a quad. With two
// opposite corners behind, nothing is drawn at all, although two corners lie in front.
TEST_F(MeshTest, NearPlaneCasesOfQuadsAndTriangles) {
  Use(Materials({kMaterialUnlit}));
  const struct {
    const char* name;
    Point3F corners[4];
    bool triangle;
    std::vector<i32> counts;  // the polygons drawn and their vertex counts
  } cases[] = {
      {"all in front",
       {Point3F(-5, 10, -2), Point3F(5, 10, -2), Point3F(5, 20, -2), Point3F(-5, 20, -2)},
       false,
       {4}},
      {"two adjacent behind",
       {Point3F(-5, 1, -2), Point3F(5, 1, -2), Point3F(5, 20, -2), Point3F(-5, 20, -2)},
       false,
       {4}},
      {"three behind",
       {Point3F(-5, 1, -2), Point3F(5, 1, -2), Point3F(5, 20, -2), Point3F(-5, 2, -2)},
       false,
       {3}},
      {"two opposite behind",
       {Point3F(-5, 1, -2), Point3F(5, 10, -2), Point3F(5, 2, -2), Point3F(-5, 10, -2)},
       false,
       {}},
      {"all behind",
       {Point3F(-5, 1, -2), Point3F(5, 1, -2), Point3F(5, 2, -2), Point3F(-5, 2, -2)},
       false,
       {}},
      {"triangle, one behind",
       {Point3F(-5, 1, -2), Point3F(5, 10, -2), Point3F(0, 20, -2), Point3F(0, 20, -2)},
       true,
       {4}},
      {"triangle, two behind",
       {Point3F(-5, 1, -2), Point3F(5, 1, -2), Point3F(0, 20, -2), Point3F(0, 20, -2)},
       true,
       {3}},
  };
  for (const auto& k : cases) {
    // The surface keeps adding to its record, so polygons of the last case must go before the new
    // ones are counted.
    surface.polygons.clear();
    std::vector<RKMeshVertex> v = FloorQuad(k.corners);
    const RKMeshFace f = k.triangle ? Face(0, 1, 2, 2, 4, 0) : Face(0, 1, 2, 3, 4, 0);
    Mesh(v, {f})->Render(kRenderClassifySelf);
    ASSERT_EQ(surface.polygons.size(), k.counts.size()) << k.name;
    for (size_t i = 0; i < k.counts.size(); ++i)
      EXPECT_EQ(surface.polygons[i].vertexCount, k.counts[i]) << k.name;
    for (const auto& p : surface.polygons) EXPECT_EQ(p.colour, 10u) << k.name;
  }
}

// Every corner normal points at the eye and both centres share one position, so the opposite
// normals of vertices 4 and 5 are what tells the two faces apart.
TEST_F(MeshTest, BackFacesAreDroppedByTheirCentreVertex) {
  Use(Materials({kMaterialUnlit}));
  // The same corners twice; the second face's centre looks away from the eye.
  std::vector<RKMeshVertex> v = {
      {Point3F(-1, 10, -1), Point3F(0, -1, 0)}, {Point3F(1, 10, -1), Point3F(0, -1, 0)},
      {Point3F(1, 10, 1), Point3F(0, -1, 0)},   {Point3F(-1, 10, 1), Point3F(0, -1, 0)},
      {Point3F(0, 10, 0), Point3F(0, -1, 0)},   {Point3F(0, 10, 0), Point3F(0, 1, 0)}};
  Mesh(v, {Face(0, 1, 2, 3, 4, 0), Face(3, 2, 1, 0, 5, 0)})->Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_EQ(surface.polygons[0].vertexPointers.size(), 4u);
  EXPECT_EQ(GetMeshStats().facesVisible, 1u);
}

TEST_F(MeshTest, AFlatFaceTakesItsColourFromTheCentreVertex) {
  Use(Materials({kMaterialFlat, kMaterialSmooth}));
  // Corners turned from the sun, the centre facing it.
  std::vector<RKMeshVertex> v = {{Point3F(-1, 10, -1), Point3F(0, 0, -1)},
                                 {Point3F(1, 10, -1), Point3F(0, 0, -1)},
                                 {Point3F(1, 10, 1), Point3F(0, 0, -1)},
                                 {Point3F(-1, 10, 1), Point3F(0, 0, -1)},
                                 {Point3F(0, 10, 0), Point3F(0, 0, 1)}};
  // The same geometry is drawn with both materials. Flat must take one shade from the centre,
  // whose normal points up into the light. Smooth must take one shade per corner, and these are
  // dark because their normals point down.
  for (i32 material : {0, 1}) {
    surface.polygons.clear();
    Mesh(v, {Face(0, 1, 2, 3, 4, material)})->Render(0);
    ASSERT_EQ(surface.polygons.size(), 1u);
    const auto& p = surface.polygons[0];
    if (material == 0) {
      EXPECT_EQ(p.flags, PolyFlatShade | PolySubpixel);
      EXPECT_EQ(p.shades[0].red, 65535);  // the centre's light, not the corners' darkness
    } else {
      EXPECT_EQ(p.flags, PolyGouraud | PolySubpixel);
      for (i32 i = 0; i < 4; ++i) EXPECT_EQ(p.shades[i].green, 0);
    }
  }
}

TEST_F(MeshTest, CodeZeroDrawsWithoutRectangleClippingAndPutsItBack) {
  Use(Materials({kMaterialUnlit}));
  const Point3F c[4] = {Point3F(-5, 10, -2), Point3F(5, 10, -2), Point3F(5, 20, -2),
                        Point3F(-5, 20, -2)};
  RKMesh* m = Mesh(FloorQuad(c), {Face(0, 1, 2, 3, 4, 0)});
  surface.AddFlags(GFXSurface::RectClip);
  m->Render(0);
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_FALSE(surface.polygons[0].rectClip);
  EXPECT_TRUE(surface.TestFlags(GFXSurface::RectClip));
  // Wholly inside by its own test: off as well; across a side of the view: on, even when the
  // surface had it off, and off again afterwards.
  m->SetRadius(1.0f);
  m->SetCenter(Point3F(0, 15, -2));
  m->Render(kRenderClassifySelf);
  EXPECT_FALSE(surface.polygons[1].rectClip);
  surface.ClearFlags(GFXSurface::RectClip);
  m->SetRadius(10.0f);
  m->Render(kRenderClassifySelf);
  EXPECT_TRUE(surface.polygons[2].rectClip);
  EXPECT_FALSE(surface.TestFlags(GFXSurface::RectClip));
  // Wholly outside the view: nothing drawn and nothing transformed.
  surface.polygons.clear();
  ResetMeshStats();
  m->SetCenter(Point3F(0, -50, 0));
  m->SetRadius(1.0f);
  m->Render(kRenderClassifySelf);
  EXPECT_TRUE(surface.polygons.empty());
  // The mesh must be rejected by its sphere before any vertex work is done; the quad's own
  // vertices are still in view.
  EXPECT_EQ(GetMeshStats().verticesTransformed, 0u);
}

TEST_F(MeshTest, FacesWithoutAMaterialToDrawAreSkipped) {
  const Point3F c[4] = {Point3F(-5, 10, -2), Point3F(5, 10, -2), Point3F(5, 20, -2),
                        Point3F(-5, 20, -2)};
  // The faces name materials 0, 5 and -1. The first render comes before any list is in use. The
  // list made later has one material, so 5 lies past its end, -1 before its start, and 0 is turned
  // into the Null kind.
  RKMesh* m =
      Mesh(FloorQuad(c), {Face(0, 1, 2, 3, 4, 0), Face(0, 1, 2, 3, 4, 5), Face(0, 1, 2, 3, 4, -1)});
  // No list at all: nothing, and nothing dereferenced.
  m->Render(kRenderClassifySelf);
  EXPECT_TRUE(surface.polygons.empty());
  // Indices past the list, and a Null material, are not drawn.
  RKMaterialList* list = Materials({kMaterialUnlit});
  list->GetMaterialAt(0)->kind = kMaterialNull;
  list->GetMaterialAt(0)->SelectShadingMode();
  Use(list);
  m->Render(kRenderClassifySelf);
  EXPECT_TRUE(surface.polygons.empty());
}

// A mesh payload: version word, part base, counts, then the arrays as given.
Bytes MeshPayload(u32 version, i32 vertices, i32 texCoords, i32 faces, const Bytes& arrays) {
  Bytes b;
  // The part base follows the version word: transform index -1, id 7, radius 3 and a centre at the
  // origin. Version 0 stores the radius and centre as whole integers, version 1 as floats.
  b.U32(version).I32(-1).I32(7);
  if (version == 0) {
    b.I32(3).I32(0).I32(0).I32(0);
  } else {
    b.F32(3).F32(0).F32(0).F32(0);
  }
  b.I32(vertices).I32(texCoords).I32(faces).Append(arrays);
  return b;
}

TEST_F(MeshTest, VersionZeroReadsFixedPointAndWritesBackAsVersionOne) {
  Bytes arrays;
  // Version 0 positions are whole units and normals are 16.16 fixed point: vertex 2 has z = 3 * 2
  // = 6, and 65536 stands for 1.0. The texture coordinate below uses the same scale, so 32768
  // reads as 0.5.
  for (int i = 0; i < 3; ++i) arrays.I32(i).I32(2 * i).I32(3 * i).I32(0).I32(0).I32(65536);
  arrays.I32(32768).I32(65536);
  // Ten 16-bit values: four corners, four texture coordinate indices, the centre and the material.
  // The corner 2 appears twice, so this is a triangle.
  const i16 face[10] = {0, 1, 2, 2, 0, 0, 0, 0, 1, 4};
  arrays.Raw(face, sizeof face).F32(0.5f).U32(9);
  Bytes payload = MeshPayload(0, 3, 1, 1, arrays);
  payload.data.erase(payload.data.begin(),
                     payload.data.begin() + 4);  // the old chunk has no version word
  std::unique_ptr<ClassItem> item(
      e3dtest::LoadFromBytes(Bytes::Chunk(RKMesh::kOldClassTag, payload).data));
  auto* m = dynamic_cast<RKMesh*>(item.get());
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->GetVertices()[2].position.z, 6.0f);
  EXPECT_FLOAT_EQ(m->GetVertices()[1].normal.z, 1.0f);
  EXPECT_FLOAT_EQ(m->GetTexCoords()[0].x, 0.5f);
  EXPECT_EQ(m->GetFaces()[0].material, 4);
  EXPECT_EQ(m->GetFaces()[0].extra2, 9u);
  EXPECT_FLOAT_EQ(m->GetRadius(), 3.0f);
  // Written again: version 1, float arrays, and it reads back the same.
  const std::vector<u8> saved = e3dtest::SaveToBytes(m);
  ASSERT_GE(saved.size(), 12u);
  // The first three bytes, low byte first, must carry the current class tag even though the mesh
  // was loaded under the old one.
  EXPECT_EQ(saved[0] | saved[1] << 8 | saved[2] << 16, RKMesh::kClassTag & 0xFFFFFF);
  EXPECT_EQ(saved[8], 1);
  // An 8-byte chunk header, the payload, and one pad byte if the payload size is odd.
  EXPECT_EQ(saved.size(), 8u + m->GetSavedSize() + (m->GetSavedSize() & 1));
  std::unique_ptr<ClassItem> again(e3dtest::LoadFromBytes(saved));
  auto* m2 = dynamic_cast<RKMesh*>(again.get());
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->GetFaceCount(), 1);
  EXPECT_FLOAT_EQ(m2->GetVertices()[2].position.y, 4.0f);
}

TEST_F(MeshTest, BadCountsAndIndicesAreRefused) {
  auto vertex = [](Bytes& b) { b.F32(0).F32(0).F32(0).F32(0).F32(0).F32(1); };
  // A version 1 face is twelve 32-bit values: four corners, four texture coordinate indices, the
  // centre, the material and two extra fields.
  auto face = [](Bytes& b, i32 v3, i32 centre, i32 t0) {
    b.I32(0).I32(1).I32(2).I32(v3).I32(t0).I32(0).I32(0).I32(0).I32(centre).I32(0).F32(0).U32(0);
  };
  Bytes good;
  for (int i = 0; i < 3; ++i) vertex(good);
  // This payload must load, which shows that the layout is right and that the failures below come
  // from the one value changed. It also shows that index 0 is accepted when the mesh has no
  // texture coordinates.
  face(good, 2, 0, 0);
  {
    std::unique_ptr<ClassItem> ok(e3dtest::LoadFromBytes(
        Bytes::Chunk(RKMesh::kClassTag, MeshPayload(1, 3, 0, 1, good)).data));
    EXPECT_NE(ok, nullptr);
  }
  // The arrays hold three vertices of 24 bytes and one face of 48, 120 bytes in all, and each case
  // spoils a single value. Claiming four vertices would need 4 * 24 + 48 = 144 bytes; -1 is a
  // count with the top bit set; corner 3 is one past the last vertex, 2.
  struct {
    const char* name;
    i32 vertices, texCoords, faces;
    i32 v3, centre, t0;
  } cases[] = {
      {"more vertices than the chunk holds", 4, 0, 1, 2, 0, 0},
      {"a count past 2^31", -1, 0, 1, 2, 0, 0},
      {"more faces than the chunk holds", 3, 0, 2, 2, 0, 0},
      {"a corner past the vertices", 3, 0, 1, 3, 0, 0},
      {"a negative centre", 3, 0, 1, 2, -1, 0},
  };
  for (const auto& k : cases) {
    Bytes arrays;
    for (int i = 0; i < 3; ++i) vertex(arrays);
    face(arrays, k.v3, k.centre, k.t0);
    std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(
        Bytes::Chunk(RKMesh::kClassTag, MeshPayload(1, k.vertices, k.texCoords, k.faces, arrays))
            .data));
    EXPECT_EQ(item, nullptr) << k.name;
  }
  // With texture coordinates, a corner's coordinate must be one of them.
  Bytes textured;
  for (int i = 0; i < 3; ++i) vertex(textured);
  textured.F32(0).F32(0);
  // There is one texture coordinate, so index 1 is the first one out of range.
  face(textured, 2, 0, 1);
  std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(
      Bytes::Chunk(RKMesh::kClassTag, MeshPayload(1, 3, 1, 1, textured)).data));
  EXPECT_EQ(item, nullptr);
}

TEST_F(MeshTest, MeshesLargerThanTheOldWorkArraysDraw) {
  Use(Materials({kMaterialSmooth}));
  // 4000 tiny quads far ahead: more vertices than 3000 and more front faces than 1500.
  std::vector<RKMeshVertex> v;
  std::vector<RKMeshFace> f;
  // Lays the quads out in 50 rows of 80, with x from -40 to 39 and z from -25 to 24. Each adds
  // five vertices, so quad i starts at vertex 5 * i.
  for (i32 i = 0; i < 4000; ++i) {
    const f32 x = static_cast<f32>(i % 80) - 40.0f;
    const f32 z = static_cast<f32>(i / 80) - 25.0f;
    const i32 base = static_cast<i32>(v.size());
    for (const Point3F& p :
         {Point3F(x, 200, z), Point3F(x + 0.5f, 200, z), Point3F(x + 0.5f, 200, z + 0.5f),
          Point3F(x, 200, z + 0.5f), Point3F(x + 0.25f, 200, z + 0.25f)}) {
      v.push_back({p, Point3F(0, -1, 0)});
    }
    f.push_back(Face(base, base + 1, base + 2, base + 3, base + 4, 0));
  }
  RKMesh* m = Mesh(v, f);
  m->SetCenter(Point3F(0, 200, 0));
  m->Render(kRenderClassifySelf);
  EXPECT_EQ(surface.polygons.size(), 4000u);
  // 4000 quads with 4 corners each. The mesh holds 20000 vertices, so the centres are not counted
  // as transformed.
  EXPECT_EQ(GetMeshStats().verticesTransformed, 16000u);
}

}  // namespace
