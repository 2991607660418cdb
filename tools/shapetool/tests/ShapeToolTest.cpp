/*
 * Builds small data folders from generated stock shapes, draws the shapes through the tool's own
 * functions and checks the palette indices and counters that result. The stock files are
 * serialised once for the suite; each test then writes them with a greyscale palette into a fresh
 * Common.Vol and makes it the resource provider. Most tests go through Draw, which returns the
 * pixels so that they can be compared whole or reduced to their set of colours by Colours. The
 * last test lets go of the fixture's volume and calls Run with arguments, as the program does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine3d/RKBSPPart.h"
#include "engine3d/RKBitmapFrame.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "engine3d/ResourceFinder.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "foundation/MemStream.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/rkauthor/StockShapes.h"
#include "tools/shapetool/ShapeTool.h"

namespace {

namespace wp = datagen::palette;

// EXPECT rather than ASSERT, because an ASSERT cannot return from a function with a result; after
// a failure the bytes are handed back as they are.
std::vector<u8> Saved(const ClassItem* object) {
  std::vector<u8> bytes;
  EXPECT_TRUE(rkauthor::SaveObject(object, &bytes));
  return bytes;
}

// A greyscale palette: index i is (i, i, i); no shade tables, so shaded faces keep their index.
GFXPalette* PlainPalette() {
  GFXPaletteEntry entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
  return GFXPalette::CreateFromEntries(entries);
}

// A program folder with a Common.Vol holding the stock shapes and a palette.
class ShapeToolTest : public e3dtest::DataFolderTest {
 protected:
  // The stock files, made once: composing the aircraft takes a while.
  static void SetUpTestSuite() {
    // The engine classes are registered before the shapes are made and saved. Only the serialised
    // bytes outlive this function; the objects are freed at its end.
    RegisterEngineClasses();
    std::unique_ptr<RKShape> box(rkauthor::MakeBoxShape());
    std::unique_ptr<RKMaterialList> boxList(rkauthor::MakeBoxMaterials());
    std::unique_ptr<RKShape> aircraft(rkauthor::Make172RShape());
    std::unique_ptr<RKMaterialList> aircraftList(rkauthor::Make172RMaterials());
    files = new std::vector<e3dtest::VolumeFile>{{"box.rk2", Saved(box.get())},
                                                 {"box.rkm", Saved(boxList.get())},
                                                 {"172R.rk2", Saved(aircraft.get())},
                                                 {"172R.rkm", Saved(aircraftList.get())}};
  }
  static void TearDownTestSuite() {
    delete files;
    // Cleared so that no pointer to the freed list stays in the static.
    files = nullptr;
  }

  void SetUp() override {
    DataFolderTest::SetUp();
    // The class registry is global, so it is emptied and filled again to give each test the same
    // start, whatever ran before.
    ClassRegistry::Reset();
    RegisterEngineClasses();
    palette.reset(PlainPalette());
    rkauthor::MemoryWriter paletteBytes;
    ASSERT_TRUE(GFXPalette::SaveStream(palette.get(), paletteBytes, 0));
    // A copy, so that the palette goes into this test's volume and the list shared by the suite
    // stays as it was.
    std::vector<e3dtest::VolumeFile> all = *files;
    all.push_back({"world.ppl", paletteBytes.bytes});
    ASSERT_TRUE(e3dtest::WriteVolume(WorkFile("Common.Vol"), all));
    ASSERT_TRUE(volume.Open(WorkFile("Common.Vol").c_str()));
    // The volume has to be open by now, since RKShape::Load in the tests finds its files through
    // this provider.
    ResourceFinder::PushProvider(&volume);
  }
  void TearDown() override {
    // The finder points at the volume member, so the providers are popped before the volume is
    // closed and the registry reset.
    while (ResourceFinder::PopProvider()) {}
    volume.CloseVolume();
    ClassRegistry::Reset();
    DataFolderTest::TearDown();
  }

  // Draws the shape as the view says; the pixels, row by row.
  std::vector<u8> Draw(RKShape* shape, const shapetool::View& view,
                       shapetool::RenderStats* stats = nullptr) {
    // A new surface for each drawing, so no pixels carry over and two results can be compared
    // directly.
    std::unique_ptr<GFXMemSurface> surface(
        shapetool::MakeSurface(view.width, view.height, palette.get()));
    EXPECT_TRUE(shapetool::RenderShape(shape, view, surface.get(), stats));
    std::vector<u8> pixels;
    GFXBitmap* b = surface->GetBitmap();
    // Copies exactly width bytes from each row, whatever the spacing of the rows in memory. Pixel
    // (x, y) is therefore at y * width + x in the result.
    for (i32 y = 0; y < view.height; ++y)
      pixels.insert(pixels.end(), b->GetAddress(0, y), b->GetAddress(0, y) + view.width);
    return pixels;
  }

  // Shared by the tests and read only after SetUpTestSuite has filled it.
  static std::vector<e3dtest::VolumeFile>* files;
  std::unique_ptr<GFXPalette> palette;
  VolumeRStream volume;
};

std::vector<e3dtest::VolumeFile>* ShapeToolTest::files = nullptr;

// The background's index is part of the set whenever any background shows.
std::set<u8> Colours(const std::vector<u8>& pixels) {
  return std::set<u8>(pixels.begin(), pixels.end());
}

TEST_F(ShapeToolTest, TheCubeLoadsByNameAndShowsItsFacesFlat) {
  std::unique_ptr<RKShape> box(RKShape::Load("box", palette.get()));
  ASSERT_TRUE(box);
  shapetool::View view;
  view.width = 160;
  view.height = 120;
  // The background must be an index the shape does not use, or the colour sets below could not
  // tell the two apart.
  view.background = 1;
  // From a corner three faces show, each in its own colour.
  view.azimuth = 45;
  // The eye lies in the direction (0.61, 0.61, 0.5) from the centre, so the +x, +y and +z faces
  // turn towards it and their opposites away.
  view.elevation = 30;
  shapetool::RenderStats stats;
  std::set<u8> seen = Colours(Draw(box.get(), view, &stats));
  EXPECT_EQ(stats.facesVisible, 3u);
  EXPECT_EQ(seen, (std::set<u8>{1, static_cast<u8>(rkauthor::BoxColourIndex(0)),
                                static_cast<u8>(rkauthor::BoxColourIndex(2)),
                                static_cast<u8>(rkauthor::BoxColourIndex(4))}));
  // Straight from ahead only the +y face shows, and it covers the middle of the image.
  view.azimuth = 0;
  view.elevation = 0;
  const std::vector<u8> front = Draw(box.get(), view, &stats);
  // One, not four: RenderShape resets the counters before each drawing.
  EXPECT_EQ(stats.facesVisible, 1u);
  // Row 60, column 80 of the 160 by 120 image, its middle.
  EXPECT_EQ(front[60 * 160 + 80], rkauthor::BoxColourIndex(2));
  // The background and the one face.
  EXPECT_EQ(Colours(front).size(), 2u);
}

TEST_F(ShapeToolTest, TheAircraftLooksLikeOneFromFourSides) {
  std::unique_ptr<RKShape> aircraft(RKShape::Load("172R", palette.get()));
  ASSERT_TRUE(aircraft);
  shapetool::View view;
  view.width = 320;
  view.height = 240;
  view.background = 1;
  // Azimuth and elevation in degrees: ahead, behind, from the left and slightly below, and from
  // high above.
  const f32 angles[4][2] = {{35, 15}, {150, 25}, {270, -10}, {60, 70}};
  std::vector<std::vector<u8>> images;
  for (const auto& a : angles) {
    view.azimuth = a[0];
    view.elevation = a[1];
    shapetool::RenderStats stats;
    images.push_back(Draw(aircraft.get(), view, &stats));
    const std::set<u8> seen = Colours(images.back());
    // Paint, stripe and glass are in every view; a good share of the image is aircraft.
    EXPECT_TRUE(seen.count(wp::kWorldWhite)) << a[0];
    // Either stripe colour will do, as the two need not both show from one side.
    EXPECT_TRUE(seen.count(wp::kBlueFirst + 2) || seen.count(wp::kRedFirst + 3)) << a[0];
    // Of 76800 pixels more than 3840 and fewer than 38400 must be covered, which catches both a
    // nearly empty picture and one that the shape fills.
    EXPECT_GT(stats.pixelsCovered, 320u * 240u / 20) << a[0];
    EXPECT_LT(stats.pixelsCovered, 320u * 240u / 2) << a[0];
  }
  // Different eyes must give different pictures, which would fail if the angles had no effect.
  EXPECT_NE(images[0], images[1]);
  EXPECT_NE(images[2], images[3]);
}

TEST_F(ShapeToolTest, AnimatedNodesStepThroughTheirFrames) {
  std::unique_ptr<RKShape> aircraft(RKShape::Load("172R", palette.get()));
  ASSERT_TRUE(aircraft);
  shapetool::View view;
  view.width = 320;
  view.height = 240;
  view.background = 1;
  view.azimuth = 35;
  view.elevation = 15;
  // Asked for frame counts only; DrawShape makes its own instance for each picture, so no frame
  // set in one drawing lasts into the next.
  RKShapeInstance probe(aircraft.get(), 1);
  const i32 nodes[] = {
      rkauthor::kNodePropeller,    rkauthor::kNodeLeftAileron, rkauthor::kNodeRightAileron,
      rkauthor::kNodeElevator,     rkauthor::kNodeRudder,      rkauthor::kNodeFlaps,
      rkauthor::kNodeNavLights,    rkauthor::kNodeStrobes,     rkauthor::kNodeBeacon,
      rkauthor::kNodeLandingLight, rkauthor::kNodeTaxiLight,   rkauthor::kNodeTailLight};
  for (i32 node : nodes) {
    const i32 frames = probe.GetNodeFrameCount(node);
    // ASSERT, since the frame loop below runs to this count and would test the wrong range if it
    // were off.
    ASSERT_EQ(static_cast<u32>(frames),
              rkauthor::Get172RSequenceLengths()[static_cast<size_t>(node)])
        << node;
    // Seen from where the piece shows, every frame draws something other than frame 0.
    shapetool::View v = view;
    if (node == rkauthor::kNodeElevator || node == rkauthor::kNodeRudder ||
        node == rkauthor::kNodeTailLight || node == rkauthor::kNodeBeacon) {
      // Behind the shape and to its right, looking down a little, where the tail pieces are in
      // sight.
      v.azimuth = 150;
      v.elevation = 25;
    }
    if (node == rkauthor::kNodeFlaps || node == rkauthor::kNodeLeftAileron ||
        node == rkauthor::kNodeRightAileron) {
      // Straight from behind, where the trailing edges of the wings face the eye.
      v.azimuth = 180;
      v.elevation = 10;
    }
    // Replaces the whole list, so just this node is set and a difference can come from nothing
    // else.
    v.frames = {{node, 0}};
    const std::vector<u8> first = Draw(aircraft.get(), v);
    for (i32 f = 1; f < frames; ++f) {
      v.frames = {{node, static_cast<u32>(f)}};
      // The tail light stays put, clear of the rudder: its lit frames look alike.
      const bool same = node == rkauthor::kNodeTailLight && f + 1 < frames;
      EXPECT_EQ(Draw(aircraft.get(), v) == first, same) << "node " << node << " frame " << f;
    }
  }
  // Navigation lights on show their lit colours.
  view.azimuth = 0;
  view.elevation = 20;
  view.frames = {{rkauthor::kNodeNavLights, 1}};
  const std::set<u8> lit = Colours(Draw(aircraft.get(), view));
  EXPECT_TRUE(lit.count(wp::kLightRed));
  EXPECT_TRUE(lit.count(wp::kLightGreen));
  // The counter-check: with frame 0 the green must be gone, so it was the lit frame that brought
  // it.
  view.frames = {{rkauthor::kNodeNavLights, 0}};
  EXPECT_FALSE(Colours(Draw(aircraft.get(), view)).count(wp::kLightGreen));
}

TEST_F(ShapeToolTest, AnimatedMeshesInATreeOfPlanesDrawLikeMeshes) {
  // The cube's faces as a one-keyframe animated mesh under a BSP part, beside a null part,
  // stored and read back as a shape file would be.
  std::vector<rkauthor::AuthorFace> faces;
  const Point3F axes[6] = {Point3F(1, 0, 0),  Point3F(-1, 0, 0), Point3F(0, 1, 0),
                           Point3F(0, -1, 0), Point3F(0, 0, 1),  Point3F(0, 0, -1)};
  for (i32 i = 0; i < 6; ++i) {
    const Point3F& n = axes[i];
    // Any axis not parallel to n serves as u. With v = n cross u the corners below run
    // counter-clockwise seen from outside: for n = (1, 0, 0) they start (5, -5, -5), (5, 5, -5).
    const Point3F u = std::fabs(n.x) > 0.5f ? Point3F(0, 1, 0) : Point3F(1, 0, 0);
    const Point3F v(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
    auto at = [&](f32 a, f32 b) {
      return Point3F(5 * (n.x + a * u.x + b * v.x), 5 * (n.y + a * u.y + b * v.y),
                     5 * (n.z + a * u.z + b * v.z));
    };
    // The material number is the face's place in axes, so the colours expected below are those of
    // +x, +y and +z.
    faces.push_back(rkauthor::MakeFace({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}, i, n));
  }
  auto* tree = new RKBSPPart;
  tree->AppendChild(rkauthor::MakeAnimMesh(1, {faces}, 1.0f));
  tree->AppendChild(new RKNullPart);
  // The links count the children in the order they were appended: 0 is the mesh, 1 the null part.
  // The plane lies 20 units from the origin and the cube reaches 5 along each axis, so the plane
  // does not cut it.
  const RKBSPNode node{Point3F(1, 0, 0), 20.0f, BSPChildLink(1), BSPChildLink(0)};
  ASSERT_TRUE(tree->SetNodes(&node, nullptr, 1));
  RKShape built;
  built.AppendChild(tree);
  rkauthor::FitTreeBounds(&built);
  // The corners lie at (5, 5, 5) and its mirror images, 5 * sqrt(3) or about 8.66 from the origin.
  EXPECT_NEAR(built.GetRadius(), 5 * std::sqrt(3.0f), 1e-3f);
  // What is drawn below is the copy read back from the bytes, so anything lost in saving or
  // loading would show in the picture.
  std::unique_ptr<RKShape> shape(OwnedAs<RKShape>(e3dtest::LoadFromBytes(Saved(&built))));
  ASSERT_TRUE(shape);
  // This shape did not come through RKShape::Load by name, so its materials are loaded and
  // attached by hand.
  std::unique_ptr<RKMaterialList> list(rkauthor::MakeBoxMaterials());
  list->LoadTextures(palette.get());
  shape->SetMaterialList(list.get());
  shapetool::View view;
  view.width = 160;
  view.height = 120;
  view.background = 1;
  view.azimuth = 45;
  view.elevation = 30;
  view.distance = 40;
  EXPECT_EQ(Colours(Draw(shape.get(), view)),
            (std::set<u8>{1, static_cast<u8>(rkauthor::BoxColourIndex(0)),
                          static_cast<u8>(rkauthor::BoxColourIndex(2)),
                          static_cast<u8>(rkauthor::BoxColourIndex(4))}));
  // The list is declared after the shape and so destroyed before it; detaching it keeps the shape
  // from pointing at a freed list.
  shape->SetMaterialList(nullptr);
}

TEST_F(ShapeToolTest, TheCommandLineWritesABitmap) {
  // Run opens the volume and pushes a provider itself. With the fixture's gone, the shape can be
  // found only through --data.
  ResourceFinder::PopProvider();
  volume.CloseVolume();
  const std::string out = WorkFile("box.bmp");
  std::vector<std::string> args = {"kestro_shapetool", "--data", work_, "--size", "64x48",
                                   "--azimuth",        "30",     "box", out};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so argv has to be rebuilt whenever args is
  // assigned anew.
  for (std::string& a : args) argv.push_back(a.data());
  ASSERT_EQ(shapetool::Run(static_cast<int>(argv.size()), argv.data()), 0);
  GFXBitmap* image = GFXBitmap::LoadFile(out.c_str(), 0, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 64);
  EXPECT_EQ(image->GetHeight(), 48);
  GFXBitmap::Delete(image, true);
  // One image per frame of a node.
  args = {"kestro_shapetool",   "--data", work_, "--size", "32x24", "--frames", "18", "172R",
          WorkFile("flaps.bmp")};
  argv.clear();
  for (std::string& a : args) argv.push_back(a.data());
  ASSERT_EQ(shapetool::Run(static_cast<int>(argv.size()), argv.data()), 0);
  // Thirteen frames, numbered 00 to 12: the first and last files must exist and the next must not.
  EXPECT_TRUE(std::filesystem::exists(WorkFile("flaps-00.bmp")));
  EXPECT_TRUE(std::filesystem::exists(WorkFile("flaps-12.bmp")));
  EXPECT_FALSE(std::filesystem::exists(WorkFile("flaps-13.bmp")));
  // Failures are results.
  args = {"kestro_shapetool", "--data", work_, "nothing", WorkFile("n.bmp")};
  argv.clear();
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(shapetool::Run(static_cast<int>(argv.size()), argv.data()), 1);
  // A size of zero is refused while the options are read, before any data is opened, so no --data
  // is needed to get exit code 2.
  args = {"kestro_shapetool", "--size", "0x0", "box", "x.bmp"};
  argv.clear();
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(shapetool::Run(static_cast<int>(argv.size()), argv.data()), 2);
}

}  // namespace
