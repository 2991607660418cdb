// The shape tool: renders a shape of the default data through a perspective camera with a
// directional light into an 8-bit image and writes it as a Windows bitmap, so that anyone can
// look at a shape, its animation frames and its bounds.
//
//   kestro_shapetool [options] <shape name> <out.bmp>
//
// The scene is set up as the frame loop sets up its 3D drawing: polygon target (with 3
// sub-pixel bits), camera, light set, the instance drawn with render code 8, and the bracket
// closed in reverse.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "foundation/Types.h"

class GFXMemSurface;
class GFXSurface;
class GFXPalette;
class RKShape;

namespace shapetool {

struct View {
  i32 width = 640;
  i32 height = 480;
  // Where the eye stands about the shape's centre: azimuth from straight ahead of the shape
  // (+y) towards its right (+x), elevation above its horizon, degrees; distance in scenery
  // units, 0 to fit the shape's sphere into the view.
  f32 azimuth = 35.0f;
  f32 elevation = 15.0f;
  f32 distance = 0.0f;
  // The shape's own attitude, degrees.
  f32 heading = 0.0f;
  f32 pitch = 0.0f;
  f32 bank = 0.0f;
  // The way the light travels (world; with lightFromEye, from high on the eye's left
  // instead), its level (0..1) and the ambient level.
  Point3F light{10.0f, 48.0f, -60.0f};
  bool lightFromEye = true;
  f32 lightLevel = 0.9f;
  f32 ambient = 0.2f;
  u32 background = 244;
  bool bounds = false;
  // Frames set on the instance before drawing: node, frame.
  std::vector<std::pair<i32, u32>> frames;
};

struct RenderStats {
  u32 meshesDrawn = 0;
  u32 facesVisible = 0;
  u32 verticesTransformed = 0;
  u32 pixelsCovered = 0;  // pixels that differ from the background
};

// A new 8-bit surface with the software draw table and the palette.
GFXMemSurface* MakeSurface(i32 width, i32 height, GFXPalette* palette);
// Draws the shape onto any surface as the view says, on the view's background when clear is set.
bool DrawShape(RKShape* shape, const View& view, GFXSurface* surface, bool clear = false);
// Clears the surface to the view's background and draws the shape into it.
bool RenderShape(RKShape* shape, const View& view, GFXMemSurface* surface, RenderStats* stats);
// An 8-bit memory surface drawn by the software rasteriser, with the palette's colours.
GFXMemSurface* MakeSurface(i32 width, i32 height, GFXPalette* palette);
// The camera placement of an eye looking along forward, level (no roll).
Matrix3F CameraLookingAlong(const Point3F& eye, const Point3F& forward);
// Writes the surface as a Windows bitmap with the palette's colours.
bool SaveSurface(GFXMemSurface* surface, GFXPalette* palette, const std::string& path);

// The command line; the exit code.
int Run(int argc, char** argv);

}  // namespace shapetool
