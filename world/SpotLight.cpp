/*
 * Draws the patches of light that an aircraft's taxi and landing lights throw on the ground. Each
 * light is a four-sided beam fixed to the aircraft; its corner rays are cut with a ground plane,
 * and the resulting polygon is drawn with a spot image projected from the lamp.
 * RenderAircraftSpotLights is the entry for each frame: it reads the switches, keeps a set of
 * lights for the current aircraft type and supplies the terrain as ground. Patches are drawn only
 * on a Glide surface.
 */
#include "world/SpotLight.h"

#include <cmath>
#include <memory>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/resources/ResourceSet.h"
#include "app/services/CockpitServices.h"
#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridRayQuery.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "world/terrain/Terrain.h"
#include "world/views/CameraViews.h"
#include "world/weather/Sky.h"
#include "world/weather/WeatherSubsystem.h"

// ---- Matrices ----

SpotMatrix SpotMatrix::Identity() {
  SpotMatrix r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

SpotMatrix SpotMatrix::Of(const Matrix3F& transform) {
  SpotMatrix r;
  // The indices are swapped because the engine's matrices take points as rows, while Apply treats
  // them as columns. Element(0, 1), which carries x into y, therefore lands in m[1][0], and the
  // translation goes into the last column.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) r.m[c][k] = transform.Element(k, c);
  r.m[0][3] = transform.t.x;
  r.m[1][3] = transform.t.y;
  r.m[2][3] = transform.t.z;
  r.m[3][3] = 1.0f;
  return r;
}

// In a product the right-hand matrix acts on the point first.
SpotMatrix SpotMatrix::operator*(const SpotMatrix& b) const {
  SpotMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      f32 sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// The point is taken with w = 1. The fourth output is the resulting w, and dividing by it is left
// to the caller.
void SpotMatrix::Apply(const Point3F& p, f32 out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
}

// ---- The ground ----

bool TerrainSpotGround::IntersectArea(const Point3F& under, const Point3F& start,
                                      const Point3F& end, Point3F* hit, Point3F* normal) {
  // The areas answer in the local frame, as the terrain's height queries ask them.
  SceneryArea* area = terrain_.GetAreaAtLocal(static_cast<int32_t>(under.x - shift_.x),
                                              static_cast<int32_t>(under.y - shift_.y));
  if (!area || !area->IsAreaLoaded()) return false;
  // The ray is moved into the local frame and the hit moved back by the same shift. Heights are
  // equal in both frames, and a shift does not alter a normal.
  GridRayQuery query(area);
  if (!query.Intersect(Point3F(start.x - shift_.x, start.y - shift_.y, start.z),
                       Point3F(end.x - shift_.x, end.y - shift_.y, end.z), -1))
    return false;
  const Point3F& h = query.GetHitPoint();
  *hit = Point3F(h.x + shift_.x, h.y + shift_.y, h.z);
  *normal = query.GetHitNormal();
  return true;
}

bool TerrainSpotGround::Intersect(const Point3F& start, const Point3F& end, Point3F* hit,
                                  Point3F* normal) {
  // A ray can start over one area and meet the ground in the next, so the area under its end is
  // tried when the first gives no hit.
  return IntersectArea(start, start, end, hit, normal) ||
         IntersectArea(end, start, end, hit, normal);
}

// ---- One light ----

SpotLight::SpotLight(const Point3F& mount, const Point3F& aim, f32 spread, f32 reach) {
  // Stretches the way from mount to aim, so spread must stay below 1. With 0.9 the factor is 10:
  // mount (0, 5, -0.8) and aim (0, 40, -3) give d = (0, 350, -22) and a beam about 351 long.
  const f32 k = 1.0f / (1.0f - spread);
  const Point3F d((aim.x - mount.x) * k, (aim.y - mount.y) * k, (aim.z - mount.z) * k);
  const f32 far = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);

  Matrix3F orientation;
  orientation.Identity();
  orientation.kind = kRotationGeneral;
  // Turns the beam's y axis towards the aim, first up or down about x, then sideways about z. For
  // d = (0, 350, -22) the tilt is about -0.063 radians and the sideways turn is zero.
  orientation.RotateX(std::atan2(d.z, d.y));
  orientation.RotateZ(std::atan2(-d.x, d.y));
  orientation.t = mount;

  const f32 wide = reach * k;
  // The half width shrinks in proportion to the distance, so the four edges would meet at the
  // mount.
  const f32 narrow = wide * kNear / far;
  // The corners go round the beam in order. GroundPolygon relies on neighbours being one index
  // apart.
  const f32 sides[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int c = 0; c < 4; ++c) {
    const Point3F nearPoint(sides[c][0] * narrow, kNear, sides[c][1] * narrow);
    const Point3F farPoint(sides[c][0] * wide, far, sides[c][1] * wide);
    Point3F::MultiplyMatrix3F(nearPoint, orientation, rays_[c][0]);
    Point3F::MultiplyMatrix3F(farPoint, orientation, rays_[c][1]);
  }

  // A perspective along y with x and z across it, the window w wide at the near distance.
  SpotMatrix projection;
  // A point at the window's edge, x = narrow and y = kNear, comes out as 1 after the division by
  // w; the last row makes w the distance along y.
  projection.m[0][0] = 2.0f * kNear / (2.0f * narrow);
  projection.m[1][2] = 2.0f * kNear / (2.0f * narrow);
  // These two terms map the near distance to -1 and the far distance to 1 after the division.
  projection.m[2][1] = (far + kNear) / (far - kNear);
  projection.m[2][3] = -2.0f * far * kNear / (far - kNear);
  projection.m[3][1] = 1.0f;
  // The inverse brings a point from the aircraft's frame into the lamp's, so lightMatrix_ accepts
  // aircraft coordinates.
  Matrix3F inverse = orientation;
  inverse.Inverse();
  lightMatrix_ = projection * SpotMatrix::Of(inverse);
}

int SpotLight::GroundPolygon(const Matrix3F& aircraft, SpotGround& ground, f32 brightness,
                             ClipVertex out[kMaxPolygon]) const {
  ClipVertex nearV[4], farV[4];
  for (int c = 0; c < 4; ++c) {
    Point3F::MultiplyMatrix3F(rays_[c][0], aircraft, nearV[c].position);
    Point3F::MultiplyMatrix3F(rays_[c][1], aircraft, farV[c].position);
    // The light is strongest at the lamp and gone at the far end; kClipShade has the shade carried
    // along to the cut points, so distant ground is lit less.
    nearV[c].shade = brightness * 0.25f;
    farV[c].shade = 0.0f;
  }
  Point3F hit, normal;
  bool found = false;
  // The first ray that meets the ground supplies the plane for the whole patch. The ground is
  // treated as flat around it, which avoids a terrain query for each remaining ray.
  for (int c = 0; c < 4 && !found; ++c)
    found = ground.Intersect(nearV[c].position, farV[c].position, &hit, &normal);
  if (!found) return 0;

  const Plane plane = Plane::FromPointNormal(hit, normal);
  ClipVertex crossing[4];
  bool crosses[4];
  for (int c = 0; c < 4; ++c)
    crosses[c] = IntersectEdge(plane, nearV[c], farV[c], &crossing[c], kClipShade);
  int count = 0;
  for (int c = 0; c < 4; ++c) {
    if (crosses[c]) {
      out[count++] = crossing[c];
      continue;
    }
    // A ray that ends above the ground: the footprint's edge runs along the far rim.
    const int previous = (c + 3) % 4, next = (c + 1) % 4;
    // If the lower rays 0 and 3 cross and the upper rays 1 and 2 do not, corner 1 adds a point on
    // the rim towards 0 and corner 2 one towards 3, giving four points. Testing the previous
    // neighbour before the next keeps them in order round the patch.
    ClipVertex rim;
    if (crosses[previous] && IntersectEdge(plane, farV[c], farV[previous], &rim, kClipShade))
      out[count++] = rim;
    if (crosses[next] && IntersectEdge(plane, farV[c], farV[next], &rim, kClipShade))
      out[count++] = rim;
  }
  // Fewer than three points enclose no area; 0 tells Render to draw nothing.
  return count >= 3 ? count : 0;
}

bool SpotLight::Render(const Matrix3F& aircraft, f32 nearDistance, SpotGround& ground,
                       f32 brightness) {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  if (!surface || surface->GetKind() != GFXSurface::KindGlide) return false;
  FXSurface* fx = FXSurface::From(surface);
  if (!fx) return false;
  ClipVertex polygon[kMaxPolygon];
  const int count = GroundPolygon(aircraft, ground, brightness, polygon);
  if (count == 0) return false;

  Matrix3F toAircraft = aircraft;
  toAircraft.Inverse();
  // Read from the right: world to aircraft, then aircraft to the lamp's projection. It gives each
  // ground point its place in the spot image.
  const SpotMatrix texture = lightMatrix_ * SpotMatrix::Of(toAircraft);

  GFXBitmap* image = GetSpotLightImage();
  auto* camera = dynamic_cast<RKPerspectiveCamera*>(GetCurrentCamera());
  if (!image || !camera) return false;
  Matrix3F identity;
  identity.Identity();
  identity.kind = kRotationIdentity;
  // The polygon is already in the camera's world, so a transform left by an earlier object must
  // not be applied to it.
  camera->SetObjectTransform(identity);

  Matrix3F cameraToWorld = camera->GetWorldToCamera();
  cameraToWorld.Inverse();
  // The translation of the inverted camera matrix is the eye's position, which the clipper needs.
  const FrustumClipper clipper(*camera, cameraToWorld.t, 1000000.0f, nearDistance);
  ClipVertex clipped[kClipScratchSize];
  ClipVertexList in{count, polygon}, shown{0, clipped};
  if (!clipper.ClipPolygon(in, &shown, kClipShade)) return false;

  if (!fx->SelectPolygonTexture(image)) return false;
  const auto* resident = reinterpret_cast<const GlideTexture*>(image->ownerLink);
  const f32 sExtent = resident ? static_cast<f32>(resident->sExtent) : 256.0f;
  const f32 tExtent = resident ? static_cast<f32>(resident->tExtent) : 256.0f;
  fx->SetCombineMode(12);
  fx->SetConstantColor(0x00FFFFFFu);
  fx->SetDepthBufferFunction(3);
  // The hints and the depth mask are remembered here and put back after drawing, along with the
  // depth bias. No return may be added in between without restoring them.
  const u32 hints = fx->GetHints();
  fx->SetHints(2);
  // The patch lies on ground that is already drawn. It writes no depth of its own, and the bias
  // keeps it from tying with the surface beneath.
  const bool depthMask = fx->SetDepthMask(false);
  gGlideApi.grDepthBiasLevel(-100);

  const i32 bits = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  // Projected coordinates are whole numbers with fraction bits: with 3 bits, 1283 becomes 160.375.
  // The limits of 0 and 16 keep the shift valid.
  const f32 scale = 1.0f / static_cast<f32>(1 << (bits < 0 ? 0 : bits > 16 ? 16 : bits));
  GlideVertex vertices[kClipScratchSize];
  for (int i = 0; i < shown.count; ++i) {
    const ClipVertex& c = shown.vertices[i];
    RKProjectedPoint projected;
    camera->TransformProjectPoint(c.position, &projected);
    GlideVertex& v = vertices[i];
    v.x = static_cast<f32>(projected.x) * scale;
    v.y = static_cast<f32>(projected.y) * scale;
    const f32 oow = projected.invDepth * gGlideWScale;
    v.oow = v.ooz = oow;
    v.a = c.shade * 255.0f;
    f32 light[4];
    texture.Apply(c.position, light);
    // w is the distance from the lamp along the beam; the tiny substitute avoids dividing by zero.
    const f32 wl = light[3] != 0.0f ? light[3] : 1e-6f;
    // Moves the projected range from -1..1 to 0..1, so the beam's axis falls on 0.5, the middle of
    // the image.
    const f32 s = (light[0] / wl + 1.0f) * 0.5f, t = (light[1] / wl + 1.0f) * 0.5f;
    v.tmu[0].sow = s * sExtent * wl * oow;
    v.tmu[0].tow = t * tExtent * wl * oow;
    // The texture has its own w, as it is projected from the lamp and not from the eye. Both
    // coordinates above carry the same factor, so the division at each pixel gives back s *
    // sExtent without bending the image across the patch.
    v.tmu[0].oow = wl * oow;
    f32 xy[2] = {v.x, v.y};
    SnapToSubpixel(xy);
    v.x = xy[0];
    v.y = xy[1];
  }
  // A fan around vertex 0, which covers the patch because it is convex; five corners make three
  // triangles.
  for (int i = 2; i < shown.count; ++i)
    gGlideApi.grDrawTriangle(&vertices[0], &vertices[i - 1], &vertices[i]);
  fx->SetHints(hints);
  fx->SetDepthMask(depthMask);
  fx->ResetDepthBias();
  return true;
}

// ---- The aircraft's lights ----

SpotSwitches SpotLightsShining(bool taxiSwitch, bool landingSwitch, bool masterSwitch,
                               bool crashView) {
  SpotSwitches on;
  // The master switch feeds both lights, and the crash view overrides all the switches.
  if (!masterSwitch || crashView) return on;
  on.taxi = taxiSwitch;
  on.landing = landingSwitch;
  return on;
}

namespace {

struct SpotMount {
  int type;
  bool landing;
  Point3F mount, aim;
};

constexpr f32 kSpread = 0.9f;
constexpr f32 kReach = 25.0f;

// One row for each lamp, in the aircraft's frame with y forward and z up. A type may repeat a
// kind: type 2 has one taxi lamp and two landing lamps, one on each side.
const SpotMount kSpotMounts[] = {
    {0, false, {0, 5, -0.8f}, {0, 40, -3}},
    {0, true, {0, 5, -0.8f}, {0, 60, -3}},
    {1, false, {0, 4.8f, -2}, {0, 40, -3}},
    {1, true, {0, 5.3f, -0.7f}, {0, 60, -3}},
    {2, false, {0, 4.7f, -1.7f}, {0, 40, -3}},
    {2, true, {-11.4f, 0.4f, 0.4f}, {-11.4f, 60, -3}},
    {2, true, {11.4f, 0.4f, 0.4f}, {11.4f, 60, -3}},
    {3, false, {0, 8.1f, -1.3f}, {0, 40, -3}},
    {3, true, {-4.5f, 0.9f, -0.6f}, {-6, 60, -3}},
    {3, true, {4.5f, 0.9f, -0.6f}, {6, 60, -3}},
    {4, false, {0.5f, 1, -1.3f}, {0.5f, 40, -3}},
    {4, true, {-0.5f, 1, -1.3f}, {-0.5f, 60, -3}},
    {5, false, {-6.9f, 1.5f, 1.6f}, {0, 40, -3}},
    {5, true, {-6.9f, 1.5f, 1.6f}, {0, 60, -3}},
};

}  // namespace

void AircraftSpotLights::Build(int type) {
  taxi_.clear();
  landing_.clear();
  // Stored even if no row matches, so that an unlisted type ends up with no lamps and is not built
  // again each frame.
  type_ = type;
  for (const SpotMount& m : kSpotMounts) {
    if (m.type != type) continue;
    (m.landing ? landing_ : taxi_)
        .push_back(std::make_unique<SpotLight>(m.mount, m.aim, kSpread, kReach));
  }
}

int AircraftSpotLights::Render(const Matrix3F& aircraft, f32 nearDistance, SpotGround& ground,
                               f32 brightness, SpotSwitches on) {
  int drawn = 0;
  if (on.taxi)
    for (auto& light : taxi_) drawn += light->Render(aircraft, nearDistance, ground, brightness);
  if (on.landing)
    for (auto& light : landing_) drawn += light->Render(aircraft, nearDistance, ground, brightness);
  return drawn;
}

GFXBitmap* GetSpotLightImage() {
  static std::unique_ptr<GFXBitmap> image;
  // Kept apart from the pointer because a failed load also leaves that null; without it the file
  // would be tried again every frame.
  static bool tried = false;
  if (!tried) {
    tried = true;
    image.reset(gCommonResources.LoadBitmap("SpotLite.bmp", 0));
  }
  return image.get();
}

void RenderAircraftSpotLights(f32 nearDistance) {
  svc::CockpitService& panel = svc::Cockpit();
  const SpotSwitches on =
      SpotLightsShining(panel.IsOn(svc::PanelGaugeId::TaxiLightSwitch),
                        panel.IsOn(svc::PanelGaugeId::LandingLightSwitch),
                        panel.IsOn(svc::PanelGaugeId::MasterSwitch), gCrashViewFlag != 0);
  if (!on.taxi && !on.landing) return;
  Aircraft* aircraft = GetAircraft();
  Terrain* terrain = GetTerrain();
  CameraViews* views = GetCameraViews();
  if (!aircraft || !terrain || !views) return;
  // Lives across frames and is rebuilt only when the aircraft's type changes.
  static AircraftSpotLights lights;
  if (lights.GetType() != aircraft->GetType()) lights.Build(aircraft->GetType());

  // The camera's world is the local frame moved into the viewer's tile.
  Point3F eye;
  float angles[3];
  views->GetEyePosition(&eye, angles);
  // The same shift PrepareScene gives the camera. With another one the patches would lie away from
  // the drawn ground.
  const Point3F shift = Terrain::GetDrawShift(eye);
  const Point3F local = terrain->GetAircraftLocal();
  float attitude[3];
  Aircraft::GetAttitudeRadians(attitude);
  Matrix3F transform;
  transform.Set(EulerF(attitude[0], attitude[1], attitude[2]),
                Point3F(local.x + shift.x, local.y + shift.y, local.z));
  const Sky* sky = GetSky();
  // The lights fade as the day brightens: daylight 0.75 leaves 0.25, which GroundPolygon turns
  // into a shade of 0.0625 at the lamp. Without a sky they shine at full strength.
  const f32 brightness = 1.0f - (sky ? sky->GetDaylight() : 0.0f);
  TerrainSpotGround ground(*terrain, shift);
  lights.Render(transform, nearDistance, ground, brightness, on);
}
