// The stock shapes of the default data, written into the common set: "box.rk2" with
// "box.rkm", a cube of six flat-shaded colours, and "172R.rk2" with "172R.rkm", the
// high-wing single-engine aircraft the simulator flies.
//
// Shapes are in scenery units (0.3929 m; 2.545 to the metre) with x to the right, y forward
// and z up. The aircraft's moving pieces are cell-animation parts driven by the node numbers
// its animations set: the frame counts below are its sequence table.
#pragma once

#include <vector>

#include "foundation/Types.h"
#include "tools/rkauthor/ShapeComposer.h"

class RKMaterialList;
class RKShape;

namespace rkauthor {

constexpr const char* kBoxShapeFile = "box.rk2";
constexpr const char* kBoxMaterialsFile = "box.rkm";
constexpr f32 kBoxHalfSize = 5.0f;
constexpr i32 kBoxMaterialCount = 6;
// The box's faces and their materials, in this order: +x, -x, +y, -y, +z, -z.
RKShape* MakeBoxShape();
RKMaterialList* MakeBoxMaterials();
// The palette index of box material i.
u32 BoxColourIndex(i32 material);

constexpr const char* k172RShapeFile = "172R.rk2";
constexpr const char* k172RMaterialsFile = "172R.rkm";
constexpr f32 kUnitsPerMetre = 2.5451f;

// Animated nodes of the aircraft shape.
constexpr i32 kNodePropeller = 0;  // 0..11 starting, 12..23 running
constexpr i32 kNodeNavLights = 2;  // 0 off, 1 on
constexpr i32 kNodeStrobes = 3;
constexpr i32 kNodeBeacon = 4;
constexpr i32 kNodeLandingLight = 5;
constexpr i32 kNodeTaxiLight = 6;
constexpr i32 kNodeLeftAileron = 14;  // 0 neutral, 1..3 trailing edge up, 4..6 down
constexpr i32 kNodeRightAileron = 15;
constexpr i32 kNodeElevator = 16;   // 0 neutral, 1..4 up, 5..8 down
constexpr i32 kNodeRudder = 17;     // 0 neutral, 1..5 right, 6..10 left
constexpr i32 kNodeFlaps = 18;      // 0 up .. 12 full (2.5 degrees a frame)
constexpr i32 kNodeTailLight = 23;  // 0..10 lit on the rudder's frames, 11 off
constexpr i32 k172RSequenceCount = 24;

// The frame count of every node (1 for the nodes this aircraft does not move).
const std::vector<u32>& Get172RSequenceLengths();

// Material indices of "172R.rkm".
enum Material172R : i32 {
  kMatPaint = 0,
  kMatStripe,
  kMatGlass,
  kMatPropeller,
  kMatSpinner,
  kMatTyre,
  kMatMetal,
  kMatNavRedOn,
  kMatNavGreenOn,
  kMatWhiteOn,
  kMatLensOff,
  kMatRedLensOff,
  kMatGreenLensOff,
  kMatStrobeOn,
  kMatTailStripe,
  kMat172RCount
};

// The aircraft's pieces, and the aircraft as one tree of planes over them.
ShapeComposer Compose172R();
RKShape* Make172RShape(ComposeReport* report = nullptr);
RKMaterialList* Make172RMaterials();

}  // namespace rkauthor
