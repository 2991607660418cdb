/*
 * Draws a shape into an 8-bit image in memory and saves the picture as a bitmap. Run turns the
 * arguments into a View, opens the data volume, loads palette and shape, then passes one View per
 * image through RenderShape and SaveSurface. RenderShape wraps DrawShape, which builds instance,
 * camera and light afresh from the View, so the images of one run share just the surface, the
 * palette and the shape. The resource finder, draw table and span list are global: a provider is
 * pushed before loading and popped before its volume closes, and MakeSurface sets up the
 * rasteriser before anything is drawn.
 */
#include "tools/shapetool/ShapeTool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/MemStream.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"

#ifndef KESTRO_DEFAULT_DATA
// A build may define its own folder; this relative one is resolved against the current directory
// in Run.
#define KESTRO_DEFAULT_DATA "data"
#endif

namespace shapetool {

namespace {

constexpr f64 kPi = 3.14159265358979323846;
// Worked out in f64 and narrowed once at the end, so the rounding to f32 happens a single time.
f32 Radians(f32 degrees) { return static_cast<f32>(degrees * kPi / 180.0); }

// The camera views' window: 96 by 72 at a focal distance of 90; wider images widen it.
constexpr f32 kFocal = 90.0f;
// With the focal distance this fixes the vertical view: atan(36 / 90) is about 21.8 degrees above
// and below the axis, whatever the image size.
constexpr f32 kHalfHeight = 36.0f;
// Also sets the least distance of an automatic fit in DrawShape, 4 * 2.5 = 10 units.
constexpr f32 kNear = 2.5f;

// Right-handed: x cross y gives z. Swapping the operands flips the sign, which would mirror the
// axes built in CameraLookingAlong.
Point3F Cross(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector comes back as zero instead of being divided by its length.
Point3F Unit(Point3F p) {
  const f64 l = p.Length();
  if (l > 0.0) p *= static_cast<f32>(1.0 / l);
  return p;
}

// Asked for, the usage goes to the standard output; after a mistake, to stderr.
void Usage(std::FILE* to = stderr) {
  std::fprintf(
      to,
      "usage: kestro_shapetool [options] <shape name> <out.bmp>\n"
      "  --data DIR          program folder holding Common.Vol (default the build's data)\n"
      "  --size WxH          image size (640x480)\n"
      "  --azimuth DEG       eye round the shape from ahead towards its right (35)\n"
      "  --elevation DEG     eye above the shape's horizon (15)\n"
      "  --distance UNITS    eye distance (0: fit the shape)\n"
      "  --heading/--pitch/--bank DEG   the shape's attitude\n"
      "  --light X,Y,Z       the way the light travels (default: from above the eye's left)\n"
      "  --light-level L     0..1 (0.9)     --ambient A   0..1 (0.2)\n"
      "  --frame NODE=FRAME  set an animation frame (repeatable)\n"
      "  --frames NODE       one image per frame of NODE: <out>-NN.bmp\n"
      "  --background INDEX  palette index of the background (244)\n"
      "  --bounds            outline the bounding boxes as well\n");
}

// Writes to out only when all three numbers were read, so "1,2" returns false and leaves the old
// value.
bool ParseTriple(const char* text, Point3F* out) {
  f32 x, y, z;
  if (std::sscanf(text, "%f,%f,%f", &x, &y, &z) != 3) return false;
  out->Set(x, y, z);
  return true;
}

// Puts the frame number before the extension: "out/box.bmp" with frame 7 becomes "out/box-07.bmp".
// A dot followed by a slash belongs to a folder, so "a.b/box" becomes "a.b/box-07".
std::string FramePath(const std::string& out, u32 frame) {
  std::string base = out;
  std::string ext;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && base.find('/', dot) == std::string::npos) {
    ext = base.substr(dot);
    base.resize(dot);
  }
  // Two digits are the minimum, not the limit. The longest u32 has ten digits, which with the dash
  // and the terminator takes 12 of the 16 bytes.
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%02u", frame);
  return base + suffix + ext;
}

}  // namespace

// The caller owns the surface and deletes it; null means that it could not be created.
GFXMemSurface* MakeSurface(i32 width, i32 height, GFXPalette* palette) {
  GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
  // The span list is shared by the whole process, so it is initialised only while it has no
  // records, and later calls reuse it.
  if (!GetSpanList()->records) GetSpanList()->Init(3000);
  GFXMemSurface* surface = GFXMemSurface::Create(width, height, 8);
  if (surface && palette) surface->SetWholePalette(palette, 0);
  return surface;
}

// The rows of the matrix are the camera's right, forward and up axes in world coordinates, with
// the eye as translation. Forward must have unit length, because up is a cross product that is not
// normalised again. For forward (0, 1, 0) right is (1, 0, 0) and up is (0, 0, 1).
Matrix3F CameraLookingAlong(const Point3F& eye, const Point3F& forward) {
  Point3F right = Cross(forward, Point3F(0.0f, 0.0f, 1.0f));
  // Looking straight up or down, forward is parallel to the z axis and the cross product vanishes.
  // World +x then serves as right, so that looking down gives +y as up.
  if (right.Length() < 1e-6) right = Point3F(1.0f, 0.0f, 0.0f);
  right = Unit(right);
  const Point3F up = Cross(right, forward);
  Matrix3F cameraToWorld;
  cameraToWorld.Identity();
  cameraToWorld.kind = kRotationGeneral;
  const Point3F axes[3] = {right, forward, up};
  for (int r = 0; r < 3; ++r) {
    cameraToWorld.Element(r, 0) = axes[r].x;
    cameraToWorld.Element(r, 1) = axes[r].y;
    cameraToWorld.Element(r, 2) = axes[r].z;
  }
  cameraToWorld.t = eye;
  return cameraToWorld;
}

// The viewport comes from the view's width and height, not from the surface, so the two must
// agree. Returns false for a null shape or surface, before any drawing state is touched.
bool DrawShape(RKShape* shape, const View& view, GFXSurface* surface, bool clear) {
  if (!shape || !surface) return false;
  RKShapeInstance instance(shape, 1);
  // The angles are passed as pitch, bank, heading, which is not the order of the View's fields.
  instance.SetAngles(EulerF(Radians(view.pitch), Radians(view.bank), Radians(view.heading)));
  instance.SetPosition(Point3F(0.0f, 0.0f, 0.0f));
  for (const auto& [node, frame] : view.frames) SetShapeNodeFrame(&instance, node, frame);

  // The eye looks at the shape's centre as the instance places it.
  Point3F centre;
  // The angles have to be set before this, since the centre is taken through the instance's
  // transform. A centre away from the origin moves as the shape turns, and the eye follows it.
  Point3F::MultiplyMatrix3F(shape->GetCenter(), *instance.GetTransform(), centre);
  const f32 aspect = static_cast<f32>(view.width) / static_cast<f32>(view.height);
  const f32 halfWidth = kHalfHeight * aspect;
  f32 distance = view.distance;
  if (distance <= 0.0f) {
    const f64 halfAngle = std::atan(kHalfHeight / kFocal);
    // At size / sin(halfAngle) the bounding sphere would just touch the top and bottom of the
    // window; 0.8 of that brings the shape closer. A size of 10 gives 10 / 0.371 * 0.8, about 21.5
    // units.
    distance = static_cast<f32>(shape->GetSize() / std::sin(halfAngle) * 0.8);
    if (distance < kNear * 4) distance = kNear * 4;
  }
  const f32 az = Radians(view.azimuth);
  const f32 el = Radians(view.elevation);
  // Already of unit length, so scaling by the distance is enough. Azimuth 0 at elevation 0 gives
  // (0, 1, 0), azimuth 90 gives (1, 0, 0), and elevation 90 stands the eye straight above.
  const Point3F toEye(std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el));
  Point3F eye = toEye;
  eye *= distance;
  eye += centre;
  const Point3F forward = Unit(centre - eye);
  const Matrix3F cameraToWorld = CameraLookingAlong(eye, forward);
  // Read back from the matrix so that the light uses the camera's own axes, including the
  // substitute for a vertical view.
  const Point3F right = Unit(Point3F(cameraToWorld.Element(0, 0), cameraToWorld.Element(0, 1),
                                     cameraToWorld.Element(0, 2)));
  const Point3F up = Cross(right, forward);

  // Left, top, right, bottom. At 640x480 the aspect is 4/3, which makes this -48, 36, 48, -36.
  const f32 window[4] = {-halfWidth, kHalfHeight, halfWidth, -kHalfHeight};
  // The rectangle names its last pixel, hence the minus one: 640 columns run from 0 to 639.
  RKPerspectiveCamera camera(RectI(0, 0, view.width - 1, view.height - 1), window, kNear, kFocal,
                             0);
  camera.SetViewTransform(cameraToWorld);

  RKLight sun;
  sun.type = kLightDirectional;
  Point3F lightWay = view.light;
  if (view.lightFromEye) {
    // From high on the eye's left, so that the sides of the shape fall away from the light.
    lightWay = forward;
    lightWay *= 0.4f;
    Point3F across = right;
    across *= 0.9f;
    Point3F down = up;
    down *= -1.0f;
    lightWay += across;
    lightWay += down;
  }
  // Only the direction of --light matters, not its length. The light from the eye is 0.4 forward,
  // 0.9 right and 1 down before this scaling.
  const Point3F direction = Unit(lightWay);
  sun.SetDirection(direction.x, direction.y, direction.z);
  sun.SetColour(view.lightLevel, view.lightLevel, view.lightLevel);
  RKLightSet lights;
  lights.AddLight(&sun);
  lights.SetAmbient(view.ambient, view.ambient, view.ambient);

  PolygonTarget target;
  InitPolygonTarget(&target, surface);
  PolygonTarget::SetSubpixelBits(&target, 3);
  BeginPolygonTarget(&target);
  // Clearing comes after the target has begun and before the shape is rendered, or it would wipe
  // out the picture.
  if (clear) ClearSurface(surface, view.background);
  camera.Activate();
  lights.BeginFrame();
  instance.Render(kRenderClassifySelf);
  if (view.bounds) instance.RenderAllBounds(kRenderClassifySelf);
  lights.Deactivate();
  camera.EndFrame();
  EndPolygonTarget(&target);
  return true;
}

// The surface must be at least as large as the view, because the pixel count walks the view's
// width and height. Pass null stats to skip that count.
bool RenderShape(RKShape* shape, const View& view, GFXMemSurface* surface, RenderStats* stats) {
  if (!shape || !surface) return false;
  // The mesh counters are global and add up, so they are reset here to describe this drawing
  // alone.
  ResetMeshStats();
  if (!DrawShape(shape, view, surface, true)) return false;
  if (stats) {
    const RKMeshStats& m = GetMeshStats();
    stats->meshesDrawn = m.meshesDrawn;
    stats->facesVisible = m.facesVisible;
    stats->verticesTransformed = m.verticesTransformed;
    u32 covered = 0;
    surface->AddLock();
    for (i32 y = 0; y < view.height; ++y) {
      const u8* row = surface->GetPixelAddressXY(0, y);
      // A pixel of the shape that happens to have the background's index counts as uncovered.
      for (i32 x = 0; x < view.width; ++x) covered += row[x] != view.background ? 1u : 0u;
    }
    surface->ReleaseLock();
    stats->pixelsCovered = covered;
  }
  return true;
}

// The bitmap is written to memory first and to the path afterwards, so a failed encoding leaves an
// existing file untouched.
bool SaveSurface(GFXMemSurface* surface, GFXPalette* palette, const std::string& path) {
  GFXBitmap* bitmap = surface ? surface->GetBitmap() : nullptr;
  if (!bitmap) return false;
  // The image goes where the user asked, not through the program's own file names.
  GFXPalette* own = bitmap->palette;
  // The given palette is lent to the bitmap for the save and the bitmap's own is put back before
  // either return, so ownership does not change.
  bitmap->palette = palette;
  // Headers, the colour table and the rows padded to four bytes.
  const i32 rows = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  // A row of 62 pixels takes (62 + 3) & ~3 = 64 bytes. The 2048 extra bytes are room for what
  // precedes the rows, and the surplus is cut off below.
  std::vector<u8> bytes(2048 +
                        static_cast<size_t>((bitmap->width + 3) & ~3) * static_cast<size_t>(rows));
  // The stream writes straight into the vector's memory, so the vector must not be resized until
  // saving is over.
  MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
  bool ok = !bytes.empty() && GFXBitmap::SaveStream(bitmap, stream, kBitmapSaveWindows);
  bitmap->palette = own;
  if (!ok) return false;
  bytes.resize(static_cast<size_t>(stream.GetPosition()));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Returns 0 for success or help, 2 for a bad command line and 1 when loading, drawing or writing
// fails.
int Run(int argc, char** argv) {
  View view;
  std::string data = KESTRO_DEFAULT_DATA;
  std::vector<std::string> positional;
  // Below zero means a single image; a node number asks for one image per frame.
  i32 sequenceNode = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference and steps it, so the loop does not see the value as an argument of
    // its own. A value may therefore begin with a dash, as in --elevation -10.
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestro_shapetool: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--bounds") {
      view.bounds = true;
    } else if (a.rfind("--", 0) == 0) {
      if (!(v = next(a.c_str()))) return 2;
      bool ok = true;
      if (a == "--data")
        data = v;
      else if (a == "--size")
        ok = std::sscanf(v, "%dx%d", &view.width, &view.height) == 2 && view.width > 0 &&
             view.height > 0 && view.width <= 4096 && view.height <= 4096;
      else if (a == "--azimuth")
        view.azimuth = std::strtof(v, nullptr);
      else if (a == "--elevation")
        view.elevation = std::strtof(v, nullptr);
      else if (a == "--distance")
        view.distance = std::strtof(v, nullptr);
      else if (a == "--heading")
        view.heading = std::strtof(v, nullptr);
      else if (a == "--pitch")
        view.pitch = std::strtof(v, nullptr);
      else if (a == "--bank")
        view.bank = std::strtof(v, nullptr);
      else if (a == "--light") {
        ok = ParseTriple(v, &view.light);
        view.lightFromEye = false;
      } else if (a == "--light-level")
        view.lightLevel = std::strtof(v, nullptr);
      else if (a == "--ambient")
        view.ambient = std::strtof(v, nullptr);
      else if (a == "--background")
        view.background = static_cast<u32>(std::strtoul(v, nullptr, 10)) & 255;
      else if (a == "--frames")
        sequenceNode = static_cast<i32>(std::strtol(v, nullptr, 10));
      else if (a == "--frame") {
        int node = 0;
        unsigned frame = 0;
        ok = std::sscanf(v, "%d=%u", &node, &frame) == 2;
        // Repeated options pile up, and DrawShape applies them in the order given.
        if (ok) view.frames.emplace_back(node, frame);
      } else {
        std::fprintf(stderr, "kestro_shapetool: unknown option %s\n", a.c_str());
        Usage();
        return 2;
      }
      if (!ok) {
        std::fprintf(stderr, "kestro_shapetool: bad value for %s: %s\n", a.c_str(), v);
        return 2;
      }
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    Usage();
    return 2;
  }

  RegisterEngineClasses();
  VolumeRStream common;
  std::error_code ec;
  // This overload reports an error through ec instead of throwing; the Open below decides whether
  // the path is usable.
  const std::string volume = (std::filesystem::absolute(data, ec) / "Common.Vol").string();
  if (!common.Open(volume.c_str())) {
    std::fprintf(stderr, "kestro_shapetool: cannot open %s\n", volume.c_str());
    return 1;
  }
  // The finder gets a pointer to a local, so every path from here on must reach the PopProvider
  // loop at the end.
  ResourceFinder::PushProvider(&common);
  int result = 1;
  std::unique_ptr<GFXPalette> palette;
  if (ResourceStream file = ResourceFinder::Open("world.ppl"))
    palette.reset(GFXPalette::LoadStream(*file, 0));
  // Without a palette no load is tried, so the checks below can tell a missing palette from a
  // missing shape.
  std::unique_ptr<RKShape> shape(palette ? RKShape::Load(positional[0].c_str(), palette.get())
                                         : nullptr);
  if (!palette) {
    std::fprintf(stderr, "kestro_shapetool: the world palette world.ppl is missing\n");
  } else if (!shape) {
    std::fprintf(stderr, "kestro_shapetool: no shape \"%s\"\n", positional[0].c_str());
  } else {
    GFXMemSurface* surface = MakeSurface(view.width, view.height, palette.get());
    result = surface ? 0 : 1;
    std::vector<std::pair<std::string, View>> images;
    if (sequenceNode >= 0) {
      RKShapeInstance probe(shape.get(), 1);
      // A node number past the end counts as having no frames; it leaves the image list empty and
      // ends in exit code 1.
      const i32 count =
          sequenceNode < probe.GetAnimatedNodeCount() ? probe.GetNodeFrameCount(sequenceNode) : 0;
      if (count <= 0) {
        std::fprintf(stderr, "kestro_shapetool: the shape has no node %d\n", sequenceNode);
        result = 1;
      }
      for (i32 f = 0; f < count; ++f) {
        View frameView = view;
        // Added after any --frame settings, so it is applied last, also when --frame named the
        // same node.
        frameView.frames.emplace_back(sequenceNode, static_cast<u32>(f));
        images.emplace_back(FramePath(positional[1], static_cast<u32>(f)), frameView);
      }
    } else {
      images.emplace_back(positional[1], view);
    }
    // The images reuse one surface, which RenderShape clears each time. The first failure ends the
    // loop, and images already written stay on disk.
    for (const auto& [path, v] : images) {
      if (result != 0) break;
      RenderStats stats;
      if (!RenderShape(shape.get(), v, surface, &stats) ||
          !SaveSurface(surface, palette.get(), path)) {
        std::fprintf(stderr, "kestro_shapetool: cannot write %s\n", path.c_str());
        result = 1;
        break;
      }
      std::printf("%s: radius %.2f, %u meshes, %u faces, %u vertices, %u pixels\n", path.c_str(),
                  static_cast<double>(shape->GetSize()), stats.meshesDrawn, stats.facesVisible,
                  stats.verticesTransformed, stats.pixelsCovered);
    }
    delete surface;
  }
  // Teardown reverses the setup: the shape goes first, then the providers, then the volume they
  // read from.
  shape.reset();
  while (ResourceFinder::PopProvider()) {}
  common.CloseVolume();
  return result;
}

}  // namespace shapetool
