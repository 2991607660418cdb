#include "world/airports/RunwayShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/services/WeatherServices.h"
#include "engine3d/FaceDrawing.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "graphics/GFXBitmap.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/glide/GlideApi.h"
#include "graphics/PolygonSubmit.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"
#include "world/terrain/AreaGrids.h"
#include "world/terrain/Terrain.h"

namespace Airport {

namespace {

std::unique_ptr<RKMaterialList> gRunwayList, gRunwaysList;
// The daylight palette the lists' textures are prepared against, as the shapes' are.
std::unique_ptr<GFXPalette> gRunwayPalette;
constexpr float kPi = 3.14159265f;
constexpr int32_t kTerrainTextureSetting = 1;
constexpr int32_t kRunwayTextureSetting = 12;
constexpr int32_t kRunwayMarkingsSetting = 10;
constexpr int32_t kRunwayLightingSetting = 11;

// The working storage every airport part shares: grown to the largest part drawn.
struct Work {
  std::vector<Point3F> camera;
  std::vector<GFXPolyVertex> screen;
  std::vector<int32_t> behind;
  int count = 0;  // the vertices projected in the current draw
};
Work gWork;

bool IsGlideSurface() {
  const PolygonTarget* target = GetPolygonTarget();
  const GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  return surface && (surface->GetKind() & GFXSurface::KindGlide) != 0;
}

}  // namespace

namespace {
// The light bitmaps of colours 0 to 3 (the strobe takes white's) and the Glide point glow.
constexpr const char* kLightBitmapNames[kLightBitmaps] = {"green.bmp", "amber.bmp", "red.bmp",
                                                          "white.bmp", "light.bmp"};
GFXBitmap* gLightBitmaps[kLightBitmaps] = {};
}  // namespace

void Init() {
  gWork = Work();
  for (int i = 0; i < kLightBitmaps; ++i) {
    GFXBitmap::Delete(gLightBitmaps[i], true);
    gLightBitmaps[i] = gCommonResources.LoadBitmap(kLightBitmapNames[i], 0);
    if (!gLightBitmaps[i])
      plat::DebugPrintf("airports: the light bitmap %s is missing\n", kLightBitmapNames[i]);
    else if (i < kLightBitmaps - 1)
      gLightBitmaps[i]->flags |= kBitmapTransparent;
  }
  SetGlidePointTexture(gLightBitmaps[kLightBitmaps - 1]);
}

void Shutdown() {
  SetGlidePointTexture(nullptr);
  for (GFXBitmap*& b : gLightBitmaps) {
    GFXBitmap::Delete(b, true);
    b = nullptr;
  }
  ReleaseRunwayMaterials();
}

GFXBitmap* GetLightBitmap(int colour) {
  return colour >= 0 && colour < kLightBitmaps ? gLightBitmaps[colour] : nullptr;
}

void LoadRunwayMaterials() {
  if (!gRunwayPalette) gRunwayPalette.reset(gCommonResources.LoadPalette("world.ppl", 0));
  const GFXPalette* palette = gRunwayPalette.get();
  if (!gRunwayList) gRunwayList = RKMaterialList::Load("runway.rkm", palette, true);
  if (!gRunwaysList) gRunwaysList = RKMaterialList::Load("runways.rkm", palette, true);
  const bool textured = gWorld.GetSceneryGraphicsSetting(kRunwayTextureSetting) != 0 &&
                        gWorld.GetSceneryGraphicsSetting(kTerrainTextureSetting) != 0;
  for (RKMaterialList* list : {gRunwayList.get(), gRunwaysList.get()}) {
    // A list of fewer levels is held to its last one.
    if (list && !textured) list->SetDetailLevel(2);
  }
  // The Glide list's materials ask the board for its own filtering and edge smoothing.
  if (gRunwayList)
    for (i32 i = 0; i < gRunwayList->GetMaterialCount() * gRunwayList->GetDetailLevelCount(); ++i)
      if (RKMaterial* material = gRunwayList->GetMaterialAt(i)) {
        material->SetMaterialFlags(material->GetMaterialFlags() | kMaterialFilter);
        material->SetRenderOption(kMaterialExtraOption, true);
      }
  if (!gRunwayList || !gRunwaysList)
    plat::DebugPrintf("airports: a runway material list is missing\n");
}

void ReleaseRunwayMaterials() {
  gRunwayList.reset();
  gRunwaysList.reset();
  gRunwayPalette.reset();
}

RKMaterialList* GetRunwayMaterials(bool glide) {
  return glide ? gRunwayList.get() : gRunwaysList.get();
}

bool GetNorthCorrection(int32_t x, int32_t y, int16_t* out) {
  const Point2I aircraft(
      static_cast<int32_t>(gFlightModelState.FMPosX / kUnitsPerSceneryUnit + 9.0 * kAreaSize) /
          kAreaSize,
      static_cast<int32_t>(gFlightModelState.FMPosZ / kUnitsPerSceneryUnit + 5.0 * kAreaSize) /
          kAreaSize);
  const Point2I area(x / kAreaSize, y / kAreaSize);
  if (aircraft.x == area.x && aircraft.y == area.y) return false;
  char name[32];
  std::snprintf(name, sizeof name, "%02dX%02d.nor", area.y, area.x);
  std::vector<uint8_t> bytes;
  if (!ReadRegionFile(name, &bytes) || bytes.size() != AreaGrids::kGridBytes) return false;
  const int cell = (((y % kAreaSize) >> 13) & 127) * 128 + (((x % kAreaSize) >> 13) & 127);
  *out = static_cast<int16_t>(bytes[static_cast<size_t>(2 * cell)] |
                              (bytes[static_cast<size_t>(2 * cell + 1)] << 8));
  return true;
}

float GridNorthAt(const RwysAirportRecord& a) {
  int16_t n = 0;
  // The aircraft's area, or a neighbour whose file is missing, reads the loaded grid: grid
  // north differs little between neighbouring areas.
  if (!GetNorthCorrection(a.x, a.y, &n))
    n = AreaGrids::NorAt(static_cast<float>(a.x % kAreaSize - 0x80000),
                         static_cast<float>(a.y % kAreaSize - 0x80000));
  return static_cast<float>(n) * kPi / 32768.0f;
}

// ---- Drawing the parts ----

namespace {

// The board state an airport part draws under on the Glide surface: no depth writes, a
// depth bias that keeps the flat ground above the terrain it lies on, wrapping textures (the
// surface repeats its texture along the runway) and the part's own chroma key; all given back.
class GlidePartState {
 public:
  GlidePartState(FXSurface* fx, int chromaIndex) : fx(fx) {
    if (!fx) return;
    keptMask = fx->SetDepthMask(false);
    gGlideApi.grDepthBiasLevel(kPartDepthBias);
    gGlideApi.grTexClampMode(0, 0, 0);
    keptKey = fx->SetChromakey(0xFF000000u | fx->ResolveColour(static_cast<u32>(chromaIndex)));
  }
  ~GlidePartState() {
    if (!fx) return;
    gGlideApi.grTexClampMode(0, 1, 1);
    gGlideApi.grDepthBiasLevel(0);
    fx->SetChromakey(keptKey);
    fx->SetDepthMask(keptMask);
  }
  GlidePartState(const GlidePartState&) = delete;
  GlidePartState& operator=(const GlidePartState&) = delete;

 private:
  static constexpr int32_t kPartDepthBias = -2500;
  FXSurface* fx;
  bool keptMask = true;
  uint32_t keptKey = 0;
};

}  // namespace

namespace {

// A corner of a triangle as it is submitted: its screen point, its texture coordinates in the
// part's own units and its depth before the camera.
struct PartCorner {
  GFXPolyVertex* screen;
  const Point2F* tex;
  float depth;
};

// One triangle of an airport part: every corner takes the terrain's haze at its own depth, so
// the far end of a runway fades into the ground around it; all three take the part's one
// shade. A textured material gets its coordinates mapped to its texture first.
void SubmitPartTriangle(PolygonTarget* target, RKMaterial* material, const PartCorner& a,
                        const PartCorner& b, const PartCorner& c, const i32* shade) {
  const PartCorner* corners[3] = {&a, &b, &c};
  const Terrain* terrain = GetTerrain();
  GFXPolyVertex* vertices[3];
  const i32* colours[3] = {shade, shade, shade};
  i32 hazes[3];
  for (int i = 0; i < 3; ++i) {
    vertices[i] = corners[i]->screen;
    hazes[i] = terrain ? terrain->GetHazeLevel(corners[i]->depth) : 0;
  }
  if (material->kind != kMaterialTexture) {
    SubmitFlatShadedHazedTriangle(target, material, vertices, colours, hazes);
    return;
  }
  GFXPolyTexCoord mapped[3];
  GFXPolyTexCoord* coords[3] = {&mapped[0], &mapped[1], &mapped[2]};
  for (int i = 0; i < 3; ++i) {
    Point2F m;
    material->MapTexCoords(corners[i]->tex, &m);
    mapped[i].u = m.x;
    mapped[i].v = m.y;
  }
  SubmitShadedTexturedMaterialTriangle22(target, material, vertices, colours, coords, hazes);
}

}  // namespace

void AirportPart::Render(u32 code) {
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  PolygonTarget* target = GetPolygonTarget();
  if (!camera || !target || vertices.empty()) return;
  auto* list = static_cast<RKMaterialList*>(PolygonTarget::GetMaterialList(target));
  if (!list) return;
  const u32 c = code == 0 ? 0 : camera->ClassifySphere(fCenter, fRadius);
  if (c == kClassifyOutside) return;
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  const bool glide = surface && (surface->GetKind() & GFXSurface::KindGlide) != 0;
  GFXPalette* palette = surface ? surface->GetPaletteObject() : nullptr;
  const GlidePartState state(glide ? FXSurface::From(surface) : nullptr, chromaIndex);
  if (!glide && palette) palette->SetHazeLevel(0);
  // The ground is lit as one flat face: the light set's shade of an upward normal.
  i32 shade[3] = {kFullLight, kFullLight, kFullLight};
  if (RKLightSet* lights = GetCurrentLightSet()) {
    lights->PrepareLights(fCenter, fRadius);
    lights->ShadeVertex(RKObjectVertex{Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f)},
                        shade);
  }
  PrepareMaterials(*list, camera->GetEyeInObject(), glide);
  const bool night =
      SingleRunway::NightLighting(gWorld.IsDaylight(), svc::Weather().IsInstrumentConditions());
  const int n = std::min(GetDrawVertexCount(night), static_cast<int>(vertices.size()));
  EnsureWorkSize(gWork.camera, n);
  EnsureWorkSize(gWork.screen, n);
  EnsureWorkSize(gWork.behind, n);
  const float nearZ = camera->GetNearDistance();
  int32_t anyBehind = 0;
  for (int v = 0; v < n; ++v) {
    camera->TransformToCamera(vertices[static_cast<size_t>(v)],
                              gWork.camera[static_cast<size_t>(v)]);
    const bool behind = gWork.camera[static_cast<size_t>(v)].y < nearZ;
    gWork.behind[static_cast<size_t>(v)] = behind ? 1 : 0;
    anyBehind |= behind ? 1 : 0;
    if (behind) continue;
    RKProjectedPoint p;
    camera->ProjectPoint(gWork.camera[static_cast<size_t>(v)], &p);
    gWork.screen[static_cast<size_t>(v)] = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
  }
  const bool wasClipping = anyBehind ? false : PolygonTarget::SetRectClip(target, c != 0);
  for (const Triangle& t : Triangles()) {
    if (t.v[0] >= n || t.v[1] >= n || t.v[2] >= n) continue;
    RKMaterial* material = list->GetMaterial(t.material);
    if (!material || !material->IsDrawable()) continue;
    const int k = (gWork.behind[static_cast<size_t>(t.v[0])] & 1) +
                  2 * (gWork.behind[static_cast<size_t>(t.v[1])] & 1) +
                  4 * (gWork.behind[static_cast<size_t>(t.v[2])] & 1);
    PartCorner corners[4];
    FaceClipSlot clipped[4];  // the corners the near plane leaves, until they are submitted
    int count = 3;
    if (k == 0) {
      for (int i = 0; i < 3; ++i) {
        const size_t v = static_cast<size_t>(t.v[i]);
        corners[i] = {&gWork.screen[v], &texCoords[v], gWork.camera[v].y};
      }
    } else {
      ClipCorner clip[4];
      count = NearPlaneClip(k, clip);
      if (count == 0) continue;
      for (int i = 0; i < count; ++i) {
        const int a = t.v[clip[i].a], b = t.v[clip[i].b];
        Point3F point = gWork.camera[static_cast<size_t>(a)];
        Point2F tex = texCoords[static_cast<size_t>(a)];
        if (a != b) {
          // a stays in front; the edge to b crosses the near plane.
          const int front = gWork.behind[static_cast<size_t>(a)] ? b : a, back = front == a ? b : a;
          const Point3F& pf = gWork.camera[static_cast<size_t>(front)];
          const Point3F& pb = gWork.camera[static_cast<size_t>(back)];
          const float f = NearCrossing(pf.y, pb.y, nearZ);
          point = Point3F(pf.x + (pb.x - pf.x) * f, nearZ, pf.z + (pb.z - pf.z) * f);
          const Point2F& tf = texCoords[static_cast<size_t>(front)];
          const Point2F& tb = texCoords[static_cast<size_t>(back)];
          tex = Point2F(tf.x + (tb.x - tf.x) * f, tf.y + (tb.y - tf.y) * f);
        }
        RKProjectedPoint p;
        camera->ProjectPoint(point, &p);
        clipped[i].screen = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
        clipped[i].tex = tex;
        corners[i] = {&clipped[i].screen, &clipped[i].tex, point.y};
      }
    }
    SubmitPartTriangle(target, material, corners[0], corners[1], corners[2], shade);
    if (count == 4) SubmitPartTriangle(target, material, corners[0], corners[2], corners[3], shade);
  }
  if (!anyBehind) PolygonTarget::SetRectClip(target, wasClipping);
  gWork.count = n;
  DrawLights(night, glide);
}

namespace {

// Palette indices of the light colours (green, amber, red, white, strobe) and of the
// taxiway's blue.
constexpr uint8_t kLightIndex[5] = {219, 220, 221, 222, 11};
constexpr uint8_t kTaxiwayBlueIndex = 203;

// One light as a square of its colour about its screen point, its size the projection of
// 0.75 ft at its depth, scaled, held to 1..16 pixels; nothing behind the near plane.
// How one light shows: on the software surfaces its palette index (a pixel) or its bitmap
// (stretched over its size); on the Glide surface its colour as the glow sprite's tint.
struct LightLook {
  uint8_t index;
  GFXBitmap* bitmap;
  uint32_t rgb;
  float brightness;  // on Glide: the light level's intensity times the light's factor
  bool taxiway;      // hazed by its depth and drawn up to the screen's edge
};

// Colours 0 to 4 of a runway light on the Glide surface.
constexpr uint32_t kGlideLightRgb[5] = {0x00FF00, 0xFFFF00, 0xFF0000, 0xFFFFE0, 0xD0D0FF};

// Glide's vertices sit on sixteenths of a pixel.
float SnapToBoard(float v) { return (v + 786432.0f) - 786432.0f; }

// One light on the Glide surface, drawn under the part's board state: the glow sprite tinted
// by the light's colour over its square, then its centre point. A runway light whose square
// leaves the screen is not drawn at all; a taxiway light's glow is clipped instead.
void DrawGlideLight(FXSurface* fx, const GFXPolyVertex& p, float size, const LightLook& look,
                    uint8_t alpha) {
  const float f = std::min(look.brightness, 1.0f);
  const auto scaled = [f](uint32_t byte) {
    return static_cast<uint32_t>(static_cast<float>(byte) * f);
  };
  fx->SetCombineMode(1);
  fx->SetConstantColor((scaled((look.rgb >> 16) & 0xFF) << 16) |
                       (scaled((look.rgb >> 8) & 0xFF) << 8) | scaled(look.rgb & 0xFF));
  const float q = p.w * gGlideWScale;
  const auto vertex = [&](float x, float y, float s, float t) {
    GlideVertex v;
    v.x = SnapToBoard(x);
    v.y = SnapToBoard(y);
    v.oow = v.ooz = v.tmu[0].oow = q;
    v.tmu[0].sow = s;
    v.tmu[0].tow = t;
    v.a = alpha;
    return v;
  };
  const float cx = static_cast<float>(p.x) / 8.0f, cy = static_cast<float>(p.y) / 8.0f;
  if (size > 1.0f) {
    const float x0 = cx - size / 2, x1 = cx + size / 2, y0 = cy - size / 2, y1 = cy + size / 2;
    if (!look.taxiway && (x0 < 0 || x1 > 639 || y0 < 0 || y1 > 479)) return;
    if (gGlidePointTexture && fx->SetTexture(gGlidePointTexture)) {
      const float t = 255.0f * q;
      const GlideVertex c[4] = {vertex(x0, y0, 0, t), vertex(x1, y0, t, t), vertex(x1, y1, t, 0),
                                vertex(x0, y1, 0, 0)};
      fx->SetCombineMode(8);
      gGlideApi.guDrawTriangleWithClip(&c[0], &c[1], &c[2]);
      gGlideApi.guDrawTriangleWithClip(&c[0], &c[2], &c[3]);
    }
  }
  fx->SetCombineMode(1);
  const RectI& clip = fx->clipRect;
  if (p.x >= clip.Left() * 8 && p.x < clip.Right() * 8 && p.y >= clip.Top() * 8 &&
      p.y < clip.Bottom() * 8) {
    const GlideVertex centre = vertex(cx, cy, 0, 0);
    gGlideApi.grDrawPoint(&centre);
  }
}

// One light about its screen point, its size the projection of 0.75 ft at its depth, scaled,
// held to 1..16 pixels; nothing behind the near plane.
void DrawLightSquare(int vertex, float scale, const LightLook& look) {
  if (vertex >= gWork.count || gWork.behind[static_cast<size_t>(vertex)]) return;
  RKCamera* camera = GetCurrentCamera();
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  if (!camera || !surface) return;
  const Point3F& c = gWork.camera[static_cast<size_t>(vertex)];
  const float size =
      std::clamp(camera->ProjectSize(0.75f * kFeet, c.y + 100.0f) * scale, 1.0f, 16.0f);
  const GFXPolyVertex& p = gWork.screen[static_cast<size_t>(vertex)];
  const Terrain* terrain = GetTerrain();
  const int32_t haze = terrain ? terrain->GetHazeLevel(c.y) : 0;
  if (FXSurface* fx = FXSurface::From(surface)) {
    if (look.rgb != 0)
      DrawGlideLight(fx, p, size, look,
                     look.taxiway ? static_cast<uint8_t>(TaxiwayPart::LightAlpha(haze)) : 0);
    return;
  }
  if (GFXPalette* palette = surface->GetPaletteObject()) palette->SetHaze(haze);
  const int s = static_cast<int>(size * GetLightIntensity());
  const int bits = PolygonTarget::GetSubpixelBits(target);
  const int x = p.x >> bits, y = p.y >> bits;
  const int half = s >= 2 ? s / 2 : 0, extent = s >= 2 ? s : 1;
  const RectI r(x - half, y - half, x - half + extent - 1, y - half + extent - 1);
  if (r.upperLeft.x < 0 || r.upperLeft.y < 0 || r.lowerRight.x >= surface->GetWidth() ||
      r.lowerRight.y >= surface->GetHeight())
    return;
  // A light of some size is its colour's spot stretched over it; a small one is one pixel.
  if (look.bitmap && extent >= 2) {
    const Point2I corner(r.upperLeft.x, r.upperLeft.y), spot(extent, extent);
    StretchBitmapOnSurface(surface, look.bitmap, &corner, &spot, kBitmapTransparent);
    return;
  }
  FillRectOnSurface(surface, &r, look.index);
}

}  // namespace

void SingleRunway::PrepareMaterials(RKMaterialList& list, const Point3F& eye, bool glide) {
  if (!glide) return;
  // The eye in the runway's own frame: the placement turned back (it is a rotation).
  const float dx = eye.x - placement.tx, dy = eye.y - placement.ty;
  const float across = dx * placement.m00 + dy * placement.m01;
  float alpha = 1.0f;
  const bool fading = MarkingFade(across, eye.z - elevation, &alpha);
  for (const int index : {kGlyphMaterial, kMarkMaterial}) {
    RKMaterial* material = list.GetMaterial(index);
    if (!material) continue;
    material->SetRenderOption(kMaterialUseValue, fading);
    if (fading) material->SetMaterialValue(alpha);
  }
}

void SingleRunway::DrawLights(bool nightLights, bool glide) {
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return;
  ColourGlideSlopes(camera->GetEyeInObject(), glide);
  // The runway's +y as the camera sees it: pointing away, the viewer approaches the first end.
  Point3F along;
  camera->TransformDirectionToCamera(Point3F(placement.m10, placement.m11, 0.0f), along);
  const bool showA = along.y > 0.0f;
  const uint32_t phase = GetLightPhase();
  auto draw = [&](const RunwayLight& l) {
    if ((l.phaseMask & phase) == 0 || l.colour == kNoLight) return;
    const bool glideLight = l.glideEntry != 0;
    const float scale = glideLight ? 3.0f : l.colour == kStrobe ? 5.0f : 1.0f;
    // On the Glide surface a glide-slope light's colour runs from red (0) to white (254).
    const uint8_t colour =
        glideLight && glide ? (l.colour < 127 ? uint8_t{kRed} : uint8_t{kWhite}) : l.colour;
    const uint8_t shown = colour > kStrobe ? uint8_t{kWhite} : colour;
    LightLook look{kLightIndex[shown], GetLightBitmap(shown == kStrobe ? int{kWhite} : int{shown}),
                   kGlideLightRgb[shown], std::min(1.0f, GetLightIntensity() * scale), false};
    // A glide-slope light runs from red (its colour byte 0) to white (254) on Glide.
    if (glideLight && glide) look.rgb = 0xFF0000u | (uint32_t{l.colour} << 8) | l.colour;
    DrawLightSquare(static_cast<int>(l.vertex), scale, look);
  };
  const std::vector<RunwayLight>& faced = showA ? faceA : faceB;
  const size_t dayCount = static_cast<size_t>(showA ? counts[1] : counts[2]);
  const size_t count = nightLights ? faced.size() : std::min(dayCount, faced.size());
  for (size_t i = 0; i < count; ++i) draw(faced[i]);
  if (nightLights)
    for (const RunwayLight& l : omni) draw(l);
}

void TaxiwayPart::DrawLights(bool nightLights, bool glide) {
  // Taxiway lights are the Glide surface's alone.
  if (!glide || !nightLights || GetLightLevel() == 0) return;
  // Blue of the light level's intensity, their alpha the haze of their depth.
  const LightLook look{kTaxiwayBlueIndex, nullptr,
                       static_cast<uint32_t>(GetLightIntensity() * 255.0f) & 0xFFu, 1.0f, true};
  for (int i = 0; i < counts[2]; ++i) DrawLightSquare(counts[1] + i, 1.0f, look);
}

// ---- The shape ----

RunwayShape::RunwayShape(const RwysAirportRecord& airport) {
  gridNorth = GridNorthAt(airport);
  char name[16];
  std::vector<uint8_t> bytes;
  TaxiwayMesh mesh;
  RKMaterialList* list = GetRunwayMaterials(false);
  if (TaxiwayFileName(airport.ident, name) && ReadRegionFile(name, &bytes) &&
      ParseTaxiways(bytes.data(), bytes.size(), list ? list->GetMaterialCount() : 0, &mesh) &&
      mesh.GetVertexCount() > 0 && mesh.polygons.size() > 1) {
    auto* part = new TaxiwayPart(mesh, gridNorth);
    part->ComputeBounds();
    AppendChild(part);
    GrowSphere(part->GetCenter(), part->GetRadius());
    hasTaxiways = true;
  }
}

void RunwayShape::AddRunway(const RwysAirportRecord& airport, const RwysRunwayRecord& runway) {
  RunwaySettings settings;
  settings.markings = gWorld.GetSceneryGraphicsSetting(kRunwayMarkingsSetting);
  settings.lighting = gWorld.GetSceneryGraphicsSetting(kRunwayLightingSetting);
  auto* part =
      new SingleRunway(airport, runway, airport.IsTrueNorthFeet() ? gridNorth : 0.0f, settings);
  if (!part->IsBuilt()) {
    plat::DebugPrintf("airports: %.4s has a runway without length or width\n", airport.ident);
    delete part;
    return;
  }
  part->ComputeBounds();
  AppendChild(part);
  GrowSphere(part->GetCenter(), part->GetRadius());
  Box3F all = part->GetBox();
  for (i32 i = 0; i < GetCount(); ++i) {
    const Box3F& b = GetChild(i)->GetBox();
    all = Box3F(Point3F(std::min(all.min.x, b.min.x), std::min(all.min.y, b.min.y),
                        std::min(all.min.z, b.min.z)),
                Point3F(std::max(all.max.x, b.max.x), std::max(all.max.y, b.max.y),
                        std::max(all.max.z, b.max.z)));
  }
  SetBox(all);
}

void RunwayShape::GrowSphere(const Point3F& c2, float r2) {
  if (GetCount() <= 1) {
    fCenter = c2;
    fRadius = r2;
    return;
  }
  const float dx = c2.x - fCenter.x, dy = c2.y - fCenter.y, dz = c2.z - fCenter.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d + r2 <= fRadius) return;
  const float g = (r2 + d - fRadius) / 2;
  fRadius += g;
  if (fRadius * 1e-7f >= d) return;
  fCenter = Point3F(fCenter.x + dx / d * g, fCenter.y + dy / d * g, fCenter.z + dz / d * g);
}

void RunwayShape::Render(u32 code) {
  RKMaterialList* list = GetRunwayMaterials(IsGlideSurface());
  // Without its materials the airport's ground cannot be drawn.
  if (!list) return;
  RKMaterialList* previous = SetMaterialList(list);
  // The parts set the palette's haze for their own draw; the scene keeps its own.
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  GFXPalette* palette = surface ? surface->GetPaletteObject() : nullptr;
  const u32 haze = palette ? palette->GetHazeLevel() : 0;
  RKShape::Render(code);
  if (palette) palette->SetHazeLevel(haze);
  SetMaterialList(previous);
}

RKShapeInstance* MakeRunwayShapeInstance(const RwysAirportRecord& airport,
                                         const std::vector<RwysRunwayRecord>& runways) {
  auto* shape = new RunwayShape(airport);
  const int count = airport.GetRunwayCount();
  for (int i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>(airport.firstRunway) + static_cast<size_t>(i);
    if (airport.firstRunway < 0 || index >= runways.size()) break;
    shape->AddRunway(airport, runways[index]);
  }
  if (shape->GetCount() == 0) {
    delete shape;
    return nullptr;
  }
  return new RKShapeInstance(shape, 1);
}

}  // namespace Airport
