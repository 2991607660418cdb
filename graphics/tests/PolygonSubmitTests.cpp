/*
 * Calls the polygon submission functions directly and checks what reaches the surface, with no
 * pixels rasterised. The fixture opens a target on a recording surface, and a submit call turns
 * the material and the corner arrays into a request that the surface's draw table copies into a
 * list. The tests then compare vertex pointers, flags, shading records and texture coordinates
 * with the corner data. Submission draws only between the begin and end calls, so the fixture
 * opens that bracket before each test and closes it afterwards. The recorded list keeps growing
 * until a test clears it, which is why loops empty it before each submission.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/PolygonSubmit.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

using gfxtest::RecordedPolygon;
using gfxtest::RecordingSurface;
using gfxtest::TestMaterial;

// Screen vertices, texture coordinates, colours and hazes for faces of up to 32 corners.
struct Corners {
  // Values differ from corner to corner, so a record filled from the wrong index shows up. Corner
  // 5, for example, has colour 5001, 5002, 5003 and haze 505.
  GFXPolyVertex vertices[32];
  // The pointer arrays refer to this object's own storage. A copied Corners would still point into
  // the original, so it is passed by reference.
  GFXPolyVertex* v[32];
  GFXPolyTexCoord tex[32];
  GFXPolyTexCoord* t[32];
  i32 colour[32][3];
  const i32* c[32];
  i32 hazes[32];
  Corners() {
    for (int i = 0; i < 32; ++i) {
      vertices[i] = GFXPolyVertex(i * 8, i * 16, 100 + i, 1.0f / (1 + i));
      v[i] = &vertices[i];
      tex[i] = {0.1f * i, 0.2f * i};
      t[i] = &tex[i];
      colour[i][0] = 1000 * i + 1;
      colour[i][1] = 1000 * i + 2;
      colour[i][2] = 1000 * i + 3;
      c[i] = colour[i];
      hazes[i] = 500 + i;
    }
  }
};

class PolygonSubmitTest : public ::testing::Test {
 protected:
  // The target must be initialised before its subpixel bits are set. The value 3 is nonzero, so
  // recorded flags carry PolySubpixel unless a test sets the bits back to 0.
  void SetUp() override {
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    material.colourIndex = 77;
    material.texture = texture;
    ASSERT_TRUE(BeginPolygonTarget(&target));
  }
  void TearDown() override {
    EndPolygonTarget(&target);
    // The light queue is set through a free function and outlives the fixture. Clearing it here,
    // which also happens after a failed assertion, keeps RecordLight from staying installed for
    // the next test.
    SetPolygonLightQueue(nullptr);
    GFXBitmap::Delete(texture, true);
  }

  RecordingSurface surface;
  PolygonTarget target;
  TestMaterial material;
  GFXBitmap* texture = GFXBitmap::Create(8, 8, 8);
  Corners k;
};

// Which shading records a kind of face fills.
enum Rows { kNone, kFirst, kEvery };

// One row of the table: how to submit the face and what the recorded polygon must then look like.
struct Case {
  const char* name;
  // Gives submit functions with different parameter lists one signature. Each lambda picks the
  // arrays its function takes out of Corners.
  std::function<void(PolygonTarget*, MaterialView*, Corners&)> submit;
  i32 count;
  u32 flags;  // besides the target's 0x800
  bool textured;
  Rows colours;
  bool haze;
};

TEST_F(PolygonSubmitTest, EveryFunctionDrawsWithItsFlagsAndShading) {
  // The expected flags follow the shading: 0x01 goes with a colour per vertex, 0x02 with a
  // texture, 0x10 with one colour for the face and 0x40 with haze. A number ending a function's
  // name is the decimal value of its flags before haze is added, so 22 is 0x16.
  const Case cases[] = {
      {"FlatTriangle", [](auto t, auto m, Corners& c) { SubmitFlatTriangle(t, m, c.v); }, 3, 0x00,
       false, kNone, false},
      {"FlatQuad", [](auto t, auto m, Corners& c) { SubmitFlatQuad(t, m, c.v); }, 4, 0x00, false,
       kNone, false},
      {"FlatPolygon", [](auto t, auto m, Corners& c) { SubmitFlatPolygon(t, m, 6, c.v); }, 6, 0x00,
       false, kNone, false},
      {"FlatShadedTriangle",
       [](auto t, auto m, Corners& c) { SubmitFlatShadedTriangle(t, m, c.v, c.c); }, 3, 0x10, false,
       kFirst, false},
      {"FlatShadedHazedTriangle",
       [](auto t, auto m, Corners& c) { SubmitFlatShadedHazedTriangle(t, m, c.v, c.c, c.hazes); },
       3, 0x50, false, kFirst, true},
      {"FlatShadedQuad", [](auto t, auto m, Corners& c) { SubmitFlatShadedQuad(t, m, c.v, c.c); },
       4, 0x10, false, kFirst, false},
      {"FlatShadedPolygon",
       [](auto t, auto m, Corners& c) { SubmitFlatShadedPolygon(t, m, 5, c.v, c.c); }, 5, 0x10,
       false, kFirst, false},
      {"MaterialTriangle1",
       [](auto t, auto m, Corners& c) { SubmitMaterialTriangle1(t, m, c.v, c.c); }, 3, 0x01, false,
       kEvery, false},
      {"MaterialHazedTriangle1",
       [](auto t, auto m, Corners& c) { SubmitMaterialHazedTriangle1(t, m, c.v, c.c, c.hazes); }, 3,
       0x41, false, kEvery, true},
      {"MaterialQuad1", [](auto t, auto m, Corners& c) { SubmitMaterialQuad1(t, m, c.v, c.c); }, 4,
       0x01, false, kEvery, false},
      {"MaterialPolygon1",
       [](auto t, auto m, Corners& c) { SubmitMaterialPolygon1(t, m, 7, c.v, c.c); }, 7, 0x01,
       false, kEvery, false},
      {"MaterialTriangle",
       [](auto t, auto m, Corners& c) { SubmitMaterialTriangle(t, m, c.v, c.t); }, 3, 0x02, true,
       kNone, false},
      {"MaterialQuad", [](auto t, auto m, Corners& c) { SubmitMaterialQuad(t, m, c.v, c.t); }, 4,
       0x02, true, kNone, false},
      {"MaterialPolygon",
       [](auto t, auto m, Corners& c) { SubmitMaterialPolygon(t, m, 5, c.v, c.t); }, 5, 0x02, true,
       kNone, false},
      {"MaterialTriangle6",
       [](auto t, auto m, Corners& c) { SubmitMaterialTriangle6(t, m, c.v, c.t); }, 3, 0x06, true,
       kNone, false},
      {"MaterialQuad6", [](auto t, auto m, Corners& c) { SubmitMaterialQuad6(t, m, c.v, c.t); }, 4,
       0x06, true, kNone, false},
      {"MaterialPolygon6",
       [](auto t, auto m, Corners& c) { SubmitMaterialPolygon6(t, m, 8, c.v, c.t); }, 8, 0x06, true,
       kNone, false},
      {"TexturedMaterialTriangle",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialTriangle(t, m, c.v, c.c, c.t); }, 3,
       0x12, true, kFirst, false},
      {"TexturedMaterialQuad",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialQuad(t, m, c.v, c.c, c.t); }, 4, 0x12,
       true, kFirst, false},
      {"TexturedMaterialPolygon",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialPolygon(t, m, 5, c.v, c.c, c.t); }, 5,
       0x12, true, kFirst, false},
      {"TexturedMaterialTriangle22",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialTriangle22(t, m, c.v, c.c, c.t); }, 3,
       0x16, true, kFirst, false},
      {"ShadedTexturedMaterialTriangle22",
       [](auto t, auto m, Corners& c) {
         // Shaded in this name refers to the haze array, not the colours: the flags are 0x16 plus
         // 0x40, giving 0x56.
         SubmitShadedTexturedMaterialTriangle22(t, m, c.v, c.c, c.t, c.hazes);
       },
       3, 0x56, true, kFirst, true},
      {"TexturedMaterialQuad22",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialQuad22(t, m, c.v, c.c, c.t); }, 4,
       0x16, true, kFirst, false},
      {"TexturedMaterialPolygon22",
       [](auto t, auto m, Corners& c) { SubmitTexturedMaterialPolygon22(t, m, 6, c.v, c.c, c.t); },
       6, 0x16, true, kFirst, false},
      {"MaterialTriangle3",
       [](auto t, auto m, Corners& c) { SubmitMaterialTriangle3(t, m, c.v, c.c, c.t); }, 3, 0x03,
       true, kEvery, false},
      {"MaterialQuad3",
       [](auto t, auto m, Corners& c) { SubmitMaterialQuad3(t, m, c.v, c.c, c.t); }, 4, 0x03, true,
       kEvery, false},
      {"MaterialPolygon3",
       [](auto t, auto m, Corners& c) { SubmitMaterialPolygon3(t, m, 5, c.v, c.c, c.t); }, 5, 0x03,
       true, kEvery, false},
      {"MaterialTriangle7",
       [](auto t, auto m, Corners& c) { SubmitMaterialTriangle7(t, m, c.v, c.c, c.t); }, 3, 0x07,
       true, kEvery, false},
      {"MaterialHazedTriangle7",
       [](auto t, auto m, Corners& c) {
         // Combines colours per vertex with haze, 0x07 plus 0x40, so one shading record has to
         // carry both.
         SubmitMaterialHazedTriangle7(t, m, c.v, c.c, c.t, c.hazes);
       },
       3, 0x47, true, kEvery, true},
      {"MaterialQuad7",
       [](auto t, auto m, Corners& c) { SubmitMaterialQuad7(t, m, c.v, c.c, c.t); }, 4, 0x07, true,
       kEvery, false},
      {"MaterialPolygon7",
       [](auto t, auto m, Corners& c) { SubmitMaterialPolygon7(t, m, 9, c.v, c.c, c.t); }, 9, 0x07,
       true, kEvery, false},
  };
  for (const Case& c : cases) {
    surface.polygons.clear();
    c.submit(&target, &material, k);
    // Asserted rather than expected because the next line indexes the list. A failure here ends
    // the test and leaves the remaining rows unchecked.
    ASSERT_EQ(surface.polygons.size(), 1u) << c.name;
    const RecordedPolygon& p = surface.polygons[0];
    EXPECT_EQ(p.vertexCount, c.count) << c.name;
    EXPECT_EQ(p.flags, c.flags | PolySubpixel) << c.name;
    EXPECT_EQ(p.subpixelBits, 3) << c.name;
    // Compares addresses, not values: the request must hand on the caller's own vertex pointers.
    for (i32 i = 0; i < c.count; ++i)
      EXPECT_EQ(p.vertexPointers[i], k.v[i]) << c.name << " vertex " << i;
    if (c.textured) {
      EXPECT_EQ(p.texture, texture) << c.name;
      ASSERT_EQ(p.texCoords.size(), static_cast<size_t>(c.count)) << c.name;
      // Corner 1 is used because corner 0 has coordinates of zero, which an unfilled record could
      // match by accident.
      EXPECT_EQ(p.texCoords[1].u, k.tex[1].u) << c.name;
      // The textured faces carry the opacity in every vertex's record.
      for (i32 i = 0; i < c.count; ++i) EXPECT_EQ(p.shades[i].alpha, 1.0f) << c.name;
    } else {
      // The material has a texture throughout, so this also shows that an untextured face ignores
      // it and takes the colour index instead.
      EXPECT_EQ(p.colour, 77u) << c.name;
      EXPECT_EQ(p.texture, nullptr) << c.name;
    }
    // With one colour for the face just the first record is checked; nothing is required of the
    // colours in the others.
    if (c.colours == kFirst) {
      EXPECT_EQ(p.shades[0].red, k.colour[0][0]) << c.name;
    }
    if (c.colours == kEvery) {
      for (i32 i = 0; i < c.count; ++i) {
        EXPECT_EQ(p.shades[i].red, k.colour[i][0]) << c.name << " " << i;
        EXPECT_EQ(p.shades[i].blue, k.colour[i][2]) << c.name << " " << i;
      }
    }
    if (c.haze) {
      // The hazed rows in the table are all triangles, hence the fixed 3. The expected hazes are
      // 500, 501 and 502.
      for (i32 i = 0; i < 3; ++i) EXPECT_EQ(p.shades[i].haze, k.hazes[i]) << c.name;
    }
  }
}

TEST_F(PolygonSubmitTest, TexturedFlagsFollowTheMaterial) {
  // In each expected value 0x02 comes from the submit function itself and the second bit, where
  // there is one, from the material. The subpixel bit is added in the comparison, so material flag
  // 0x80 gives 0x02 | 0x2000 | 0x800, or 0x2802.
  struct {
    u32 flags, options;
    f32 value;
    u32 expected;
    f32 alpha;
  } cases[] = {
      {MaterialView::kTransparent, 0, 1.0f, 0x02 | 0x08, 1.0f},
      {0x80, 0, 1.0f, 0x02 | 0x2000, 1.0f},
      {0x40, 0, 1.0f, 0x02 | 0x1000, 1.0f},
      {0, MaterialView::kExtraOption, 1.0f, 0x02 | 0x8000, 1.0f},
      // The material value is the opacity only when the material says so.
      {0, MaterialView::kUseValue, 0.25f, 0x02, 0.25f},
      {0, 0, 0.25f, 0x02, 1.0f},
  };
  for (const auto& c : cases) {
    surface.polygons.clear();
    material.flags = c.flags;
    material.options = c.options;
    material.value = c.value;
    SubmitMaterialTriangle(&target, &material, k.v, k.t);
    ASSERT_EQ(surface.polygons.size(), 1u);
    EXPECT_EQ(surface.polygons[0].flags, c.expected | PolySubpixel)
        << std::hex << c.flags << " " << c.options;
    // Looks at the last vertex, so an opacity written to the first record alone would fail.
    EXPECT_EQ(surface.polygons[0].shades[2].alpha, c.alpha);
  }
}

TEST_F(PolygonSubmitTest, TranslucentTexturesCarryTheSoftwareLevel) {
  material.flags = MaterialView::kTranslucent;
  SubmitMaterialTriangle(&target, &material, k.v, k.t);
  ASSERT_EQ(surface.polygons.size(), 1u);
  // 0x22 is the textured bit 0x02 plus 0x20 for translucency. The opacity stays at 1.0; the
  // translucency is carried by the level.
  EXPECT_EQ(surface.polygons[0].flags, 0x22u | PolySubpixel);
  EXPECT_EQ(surface.polygons[0].shades[0].alphaLevel, 1);
  EXPECT_EQ(surface.polygons[0].shades[0].alpha, 1.0f);
  // An opaque one after it is not left translucent.
  material.flags = 0;
  SubmitMaterialTriangle(&target, &material, k.v, k.t);
  // The list was not cleared after the first face, so the second one is at index 1.
  EXPECT_EQ(surface.polygons[1].shades[0].alphaLevel, 0);
}

TEST_F(PolygonSubmitTest, TexturedFacesWithoutATextureDrawNothing) {
  material.texture = nullptr;
  // Every other input is valid, so the missing texture alone must stop both the plain and the
  // coloured form.
  SubmitMaterialQuad(&target, &material, k.v, k.t);
  SubmitMaterialTriangle7(&target, &material, k.v, k.c, k.t);
  EXPECT_TRUE(surface.polygons.empty());
}

struct QueuedLight {
  GFXPolyVertex position;
  f32 size;
  u32 colour;
  f32 intensity;
};
// RecordLight is a plain function with no access to the fixture, so its results go into a
// file-level list that a test has to clear before use.
std::vector<QueuedLight> gLights;
void RecordLight(GFXSurface*, const GFXPolyVertex& position, f32 size, u32 colour, f32 intensity,
                 u32) {
  gLights.push_back({position, size, colour, intensity});
}

TEST_F(PolygonSubmitTest, TranslucentQuadsBecomeLightsOnGlide) {
  gLights.clear();
  material.flags = MaterialView::kTranslucent;
  material.rgb[0] = 0x12;
  material.rgb[1] = 0x34;
  material.rgb[2] = 0x56;
  // Every coordinate is 0 or 1, so the quad spans the whole texture, which it must do to become a
  // light.
  GFXPolyTexCoord corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GFXPolyTexCoord* t[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
  // The sums of x, y and z do not divide evenly by four, so the checks below also pin down
  // truncation: x is 62 / 4 = 15, y is 102 / 4 = 25 and z is 34 / 4 = 8. The float w keeps its
  // fraction, 10 / 4 = 2.5.
  GFXPolyVertex quad[4] = {GFXPolyVertex(10, 20, 7, 1.0f), GFXPolyVertex(21, 20, 8, 2.0f),
                           GFXPolyVertex(21, 31, 9, 3.0f), GFXPolyVertex(10, 31, 10, 4.0f)};
  GFXPolyVertex* v[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};

  // Not on a Glide surface: drawn like its siblings.
  SetPolygonLightQueue(&RecordLight);
  SubmitTexturedMaterialQuad22(&target, &material, v, k.c, t);
  EXPECT_EQ(surface.polygons.size(), 1u);
  EXPECT_TRUE(gLights.empty());

  // Changed while the target is already open, so the submission has to look at the surface kind at
  // the time of the call.
  surface.kind = GFXSurface::KindGlide;
  surface.polygons.clear();
  SubmitTexturedMaterialQuad22(&target, &material, v, k.c, t);
  EXPECT_TRUE(surface.polygons.empty());
  ASSERT_EQ(gLights.size(), 1u);
  EXPECT_EQ(gLights[0].position.x, (10 + 21 + 21 + 10) / 4);
  EXPECT_EQ(gLights[0].position.y, (20 + 20 + 31 + 31) / 4);
  EXPECT_EQ(gLights[0].position.z, (7 + 8 + 9 + 10) / 4);
  EXPECT_FLOAT_EQ(gLights[0].position.w, 2.5f);
  // The size comes out as a thousand times the averaged w of 2.5.
  EXPECT_FLOAT_EQ(gLights[0].size, 2500.0f);
  // The material's three colour bytes in red, green, blue order below a top byte of 0xFF.
  EXPECT_EQ(gLights[0].colour, 0xFF123456u);
  EXPECT_FLOAT_EQ(gLights[0].intensity, 0.9f);

  // A corner inside the middle of the texture: neither light nor polygon.
  corners[2].u = 0.5f;
  SubmitTexturedMaterialQuad22(&target, &material, v, k.c, t);
  // Still the one light from the call before, since the list was not cleared.
  EXPECT_EQ(gLights.size(), 1u);
  EXPECT_TRUE(surface.polygons.empty());

  // The triangle form never becomes a light.
  SubmitTexturedMaterialTriangle22(&target, &material, v, k.c, t);
  EXPECT_EQ(surface.polygons.size(), 1u);
}

TEST_F(PolygonSubmitTest, SubpixelBitsSetAndClearTheTargetFlag) {
  EXPECT_EQ(target.flags, PolygonTarget::kSubpixelFlag);
  // The bits can be changed while the target is open, and 0 removes the flag. A flat triangle adds
  // no flags of its own, so the recorded flags are then exactly 0.
  PolygonTarget::SetSubpixelBits(&target, 0);
  EXPECT_EQ(target.flags, 0u);
  SubmitFlatTriangle(&target, &material, k.v);
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_EQ(surface.polygons[0].flags, 0u);
  EXPECT_EQ(surface.polygons[0].subpixelBits, 0);
}

TEST_F(PolygonSubmitTest, NothingIsDrawnOutsideTheBracketOrWithoutWhatTheFaceNeeds) {
  EndPolygonTarget(&target);
  EXPECT_EQ(GetPolygonTarget(), nullptr);
  SubmitFlatTriangle(&target, &material, k.v);
  SubmitMaterialQuad7(&target, &material, k.v, k.c, k.t);
  EXPECT_TRUE(surface.polygons.empty());

  // Opens the target again so that the refusals below come from the arguments and not from a
  // closed target. It also gives TearDown a begin to match its end.
  BeginPolygonTarget(&target);
  SubmitFlatTriangle(&target, nullptr, k.v);
  SubmitFlatShadedQuad(&target, &material, k.v, nullptr);
  SubmitMaterialTriangle(&target, &material, k.v, nullptr);
  SubmitFlatShadedHazedTriangle(&target, &material, k.v, k.c, nullptr);
  // A face needs at least three corners; a negative count must be refused as well, not used as a
  // length.
  SubmitFlatPolygon(&target, &material, 2, k.v);
  SubmitFlatPolygon(&target, &material, -4, k.v);
  EXPECT_TRUE(surface.polygons.empty());
}

// Faces longer than the rasteriser's 12 vertices (and the request's 20 shading records) go as
// pieces around vertex 0 that together are the whole face.
TEST_F(PolygonSubmitTest, LongFacesAreSplitIntoPiecesThatFit) {
  // 12 is the longest face that goes out whole and 13 the first that is split. 20 and 21 lie on
  // either side of the shading record limit, and 32 uses up Corners.
  for (i32 n : {12, 13, 20, 21, 25, 32}) {
    surface.polygons.clear();
    // This form takes vertices, colours and texture coordinates, so a piece that shifts one array
    // against the others is caught.
    SubmitMaterialPolygon3(&target, &material, n, k.v, k.c, k.t);
    ASSERT_FALSE(surface.polygons.empty()) << n;
    // Index of the corner that the next piece must have as its second vertex. Corner 0 is the
    // shared centre, so the fan starts at 1.
    i32 next = 1;
    for (const RecordedPolygon& p : surface.polygons) {
      ASSERT_LE(p.vertexCount, kMaxSubmitVertices) << n;
      ASSERT_GE(p.vertexCount, 3) << n;
      EXPECT_EQ(p.vertexPointers[0], k.v[0]) << n;
      EXPECT_EQ(p.shades[0].red, k.colour[0][0]) << n;
      // Each piece starts at the last corner of the one before.
      EXPECT_EQ(p.vertexPointers[1], k.v[next]) << n;
      for (i32 i = 1; i < p.vertexCount; ++i) {
        EXPECT_EQ(p.vertexPointers[i], k.v[next + i - 1]) << n;
        EXPECT_EQ(p.shades[i].green, k.colour[next + i - 1][1]) << n;
        EXPECT_EQ(p.texCoords[i].v, k.tex[next + i - 1].v) << n;
      }
      // A piece repeats the centre and the corner shared with the previous piece, so it advances
      // by its count less two. For 25 corners, pieces of 12, 12 and 5 move this from 1 to 11, 21
      // and 24.
      next += p.vertexCount - 2;
    }
    // Ending on the last corner proves that no triangle was left out at the end.
    EXPECT_EQ(next, n - 1) << n;
    // A piece of 12 vertices holds 10 triangles, so the count is n - 2 triangles divided by 10,
    // rounded up: 13 corners give (11 + 9) / 10 = 2 pieces and 32 give 39 / 10 = 3.
    EXPECT_EQ(surface.polygons.size(),
              n <= kMaxSubmitVertices ? 1u : static_cast<size_t>((n - 2 + 9) / 10))
        << n;
  }
}

TEST(FloatColorToInt, RoundsAndHoldsTheTop) {
  // The top is held at 65535, while a negative value is rounded and kept, so there is no matching
  // limit at zero.
  const f32 in[3] = {70000.0f, 65534.4f, -3.2f};
  i32 out[3];
  FloatColorToInt(in, out);
  EXPECT_EQ(out[0], 65535);
  EXPECT_EQ(out[1], 65534);
  EXPECT_EQ(out[2], -3);
  // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Adding a half and truncating
  // would give 3 for the first.
  const f32 ties[3] = {2.5f, 3.5f, 65535.0f};
  FloatColorToInt(ties, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(out[2], 65535);
  const GFXPolyVertex v(1, 2, 3, 0.5f);
  EXPECT_EQ(v.x + v.y + v.z, 6);
  EXPECT_EQ(v.w, 0.5f);
}

}  // namespace
