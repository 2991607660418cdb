/*
 * Draws the sky's backdrop as a few large quads and a band of cloud panels that keep their place
 * around the observer and turn with the heading. Draw sets the origin, the forward and right
 * directions and the current pass record, which DrawQuad and DrawCloudBand then rely on. Pass 1
 * draws the sky upward from the horizon; pass 0 draws the part below, a low strip and the band.
 * Each piece is moved into camera space, clipped at the near plane, projected and given colours
 * that suit the kind of surface.
 */
#include "world/weather/HorizonBox.h"

#include <algorithm>
#include <cmath>

#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXPolygon.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {

constexpr float kPi = 3.14159265f;
// Indexed by the cloud state, 0 to 2.
constexpr const char* kBandNames[3] = {"hzc-cld.bmp", "hzd-cld.bmp", "hz-cld.bmp"};
constexpr float kBandPanelWidth = 500.0f;
// The bitmap holds two panel pictures, one above the other. Even panels take v from about 0.506 to
// 0.996 and odd ones from 0.004 to 0.494, each range stopping just short of its half so that the
// other picture doesn't bleed in.
constexpr float kBandTop[2] = {0.50588238f, 0.003921569f};  // even, odd parity
constexpr float kBandBottom[2] = {0.99607843f, 0.49411765f};
// PolyRGB also decides the shading in DrawQuad: with it the vertex colour is shown as it stands,
// without it the light is matched to the palette.
constexpr unsigned kGradientFlags = PolyGouraud | PolyRGB;

// Corners as right, forward and up from the observer. The first two of each quad are its upper
// edge, on which DrawQuad depends for the colours. Quads 2, 3 and 4 share edges, so a changed
// corner must be changed in both neighbours or a gap opens. The last quad is the band panel, of
// which only forward and up are used.
constexpr float kCorners[HorizonBox::kQuads][4][3] = {
    {{-10000, 1000, 0}, {10000, 1000, 0}, {10000, -1000, -1000}, {-10000, -1000, -1000}},
    {{-10000, 1000, 10}, {10000, 1000, 10}, {10000, 1000, 0}, {-10000, 1000, 0}},
    {{-10000, 1000, 100}, {10000, 1000, 100}, {10000, 1000, 0}, {-10000, 1000, 0}},
    {{-10000, 500, 500}, {10000, 500, 500}, {10000, 1000, 100}, {-10000, 1000, 100}},
    {{-10000, -1000, 1000}, {10000, -1000, 1000}, {10000, 500, 500}, {-10000, 500, 500}},
    {{0, 1000, 85}, {500, 1000, 85}, {500, 1000, -15}, {0, 1000, -15}},
};

// A corner in camera space with what the clipper carries along.
struct ClipVertex {
  Point3F p;
  HorizonBox::Colour c;
  float u = 0, v = 0;
};

// Blends in camera space, before the projection, where positions, colours and texture coordinates
// all change evenly along an edge.
ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex o;
  o.p = Point3F(a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t,
                a.p.z + (b.p.z - a.p.z) * t);
  o.c = {a.c.red + (b.c.red - a.c.red) * t, a.c.green + (b.c.green - a.c.green) * t,
         a.c.blue + (b.c.blue - a.c.blue) * t};
  o.u = a.u + (b.u - a.u) * t;
  o.v = a.v + (b.v - a.v) * t;
  return o;
}

// The part in front of the near plane; the screen edges are the rasteriser's.
int ClipNear(const ClipVertex* in, int n, float nearDistance, ClipVertex* out) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    const bool aIn = a.p.y > nearDistance, bIn = b.p.y > nearDistance;
    if (aIn) out[count++] = a;
    if (aIn != bIn) out[count++] = Mix(a, b, (nearDistance - a.p.y) / (b.p.y - a.p.y));
  }
  return count;
}

// The quad clipped at the near plane and projected into vertices and their list; the vertex
// count, 0 when less than a triangle is left.
int ClipAndProject(RKCamera* camera, const ClipVertex* in, ClipVertex* out, GFXPolyVertex* vertices,
                   GFXPolyVertex** list) {
  const int n = ClipNear(in, 4, std::max(camera->GetNearDistance(), 1.0f), out);
  if (n < 3) return 0;
  for (int i = 0; i < n; ++i) {
    RKProjectedPoint p;
    camera->ProjectPoint(out[i].p, &p);
    vertices[i] = GFXPolyVertex(p.x, p.y, 0, p.invDepth);
    list[i] = &vertices[i];
  }
  return n;
}

// Without a sky it counts as night, 0.
float Daylight() {
  Sky* sky = GetSky();
  return sky ? sky->GetDaylight() : 0.0f;
}

bool IsImc() {
  const Weather* weather = GetWeather();
  return weather && weather->IsImc();
}

GFXSurface* TargetSurface() { return PolygonTarget::GetSurface(GetPolygonTarget()); }

bool OnGlide() {
  GFXSurface* surface = TargetSurface();
  return surface && surface->GetKind() == GFXSurface::KindGlide;
}

GFXPalette* TargetPalette() {
  GFXSurface* surface = TargetSurface();
  return surface ? surface->GetPaletteObject() : nullptr;
}

// Weighs green as a half and red and blue as a quarter each, so full white, 65536 in all three,
// gives 65536 again.
i32 IntensityOf(const GFXPolyShade& s) { return (s.green >> 1) + (s.red >> 2) + (s.blue >> 2); }

// An RGB device that modulates the palette colour by the vertex light is given the light
// that makes it show what the palette's shading shows on the 8-bit surfaces, so that the
// sky looks the same on either.
void MatchPaletteShading(GFXPolyShade& s, const GFXPalette& palette, int colourIndex) {
  const GFXPaletteEntry& base = palette.entries[colourIndex & 0xFF];
  const GFXPaletteEntry& shaded =
      palette.entries[palette.GetShadeRow(IntensityOf(s))[colourIndex & 0xFF]];
  auto factor = [](int lit, int full) { return full ? std::min(65536, lit * 65536 / full) : 0; };
  s.red = factor(shaded.red, base.red);
  s.green = factor(shaded.green, base.green);
  s.blue = factor(shaded.blue, base.blue);
}

// A device that takes the vertex colour as it stands (the Glide gradient) is given the
// colour the palette's shading shows, else the night sky would keep the palette's own blue,
// which only the shading takes to near black.
void TakePaletteShading(GFXPolyShade& s, const GFXPalette& palette, int colourIndex) {
  const GFXPaletteEntry& shaded =
      palette.entries[palette.GetShadeRow(IntensityOf(s))[colourIndex & 0xFF]];
  s.red = shaded.red * 65536 / 255;
  s.green = shaded.green * 65536 / 255;
  s.blue = shaded.blue * 65536 / 255;
}

}  // namespace

HorizonBox::HorizonBox() {
  for (int q = 0; q < kQuads; ++q)
    for (int v = 0; v < 4; ++v)
      corners[q][v] = Point3F(kCorners[q][v][0], kCorners[q][v][1], kCorners[q][v][2]);
  SetCloudState(0);
}

HorizonBox::~HorizonBox() = default;

// Drops the old texture before loading the new one. For a state outside 0 to 2, or when the bitmap
// can't be loaded, no texture is held and DrawCloudBand places its panels without drawing them.
void HorizonBox::SetCloudState(int state) {
  cloudState = state;
  bandTexture.reset();
  if (state >= 0 && state < 3) {
    bandTexture.reset(gCommonResources.LoadBitmap(kBandNames[state], 0));
    if (bandTexture) bandTexture->flags |= kBitmapTransparent;
  }
}

// Without a palette, or with an index outside it, the result is a default Colour.
HorizonBox::Colour HorizonBox::Base(const GFXPalette* palette, int index) {
  if (!palette || index < 0 || index > 255) return {};
  const GFXPaletteEntry& e = palette->entries[index];
  return {e.red / 255.0f, e.green / 255.0f, e.blue / 255.0f};
}

// Full daylight doubles the colour, none leaves it: at daylight 1, 0.3 becomes 0.6 and 0.6 stops
// at 1.
HorizonBox::Colour HorizonBox::Bright(const Colour& base, float daylight) {
  const float k = 1.0f + daylight;
  return {std::min(1.0f, base.red * k), std::min(1.0f, base.green * k),
          std::min(1.0f, base.blue * k)};
}

// The colour overhead is scaled by daylight alone and is black at night, whatever the horizon's
// colour.
HorizonBox::Colour HorizonBox::Zenith(float daylight) {
  return {daylight * 50 / 255.0f, daylight * 111 / 255.0f, daylight * 171 / 255.0f};
}

// Divides the full circle into kBandPanels panels and finds the one at the left of the view. The
// fraction of u slides the row left by up to one panel: if there were 8 panels, an angle of 0.3 pi
// would give u = 2.8, thus a first x of -1100 and even parity. The panel count must be even, or
// the two pictures would not alternate where the angle jumps from pi to -pi.
void HorizonBox::BandPlacement(float forwardAngle, float* firstX, bool* oddParity) {
  const float u = (kPi - forwardAngle) * kBandPanels / (2 * kPi);
  const float whole = std::floor(u);
  *firstX = -700.0f - (u - whole) * kBandPanelWidth;
  *oddParity = (static_cast<long>(whole) & 1) != 0;
}

void HorizonBox::Draw(const Point3F& observer, float heading, int pass, int colourIndex) {
  current = &record[pass ? 1 : 0];
  *current = PassRecord{};
  RKCamera* camera = GetCurrentCamera();
  GFXSurface* surface = TargetSurface();
  if (!camera || !surface) return;
  Matrix3F identity;
  identity.Identity();
  // DrawQuad and DrawCloudBand pass corners that are already world positions, so no object's
  // transform may remain in force.
  camera->SetObjectTransform(identity);
  origin = observer;
  forward = Point3F(std::cos(heading), std::sin(heading), 0);
  right = Point3F(forward.y, -forward.x, 0);
  const float daylight = Daylight();
  const bool imc = IsImc();
  const bool glide = OnGlide();
  GFXPalette* palette = TargetPalette();
  if (pass == 1) {
    // In instrument conditions the sky takes the palette's haze colour instead of the caller's.
    if (imc && palette) colourIndex = static_cast<int>(palette->GetHazeColor());
    current->colourIndex = colourIndex;
    const Colour base = Base(palette, colourIndex);
    const Colour bright = Bright(base, daylight);
    const Colour zenith = Zenith(daylight);
    const unsigned flags = !imc && glide ? kGradientFlags : PolyGouraud;
    // Each quad begins with the colour its lower neighbour ended with: bright to base, base to
    // zenith, then zenith throughout. Seams would show if the pairs didn't match.
    DrawQuad(2, bright, base, colourIndex, flags);
    DrawQuad(3, base, zenith, colourIndex, flags);
    DrawQuad(4, zenith, zenith, colourIndex, flags);
    return;
  }
  current->colourIndex = colourIndex;
  const Colour base = Base(palette, colourIndex);
  const Colour bright = Bright(base, daylight);
  DrawQuad(0, base, base, colourIndex, PolyGouraud);
  const bool texture = Sky::Setting(Sky::kSkyTexture) != 0;
  const unsigned flags = !imc && !texture && glide ? kGradientFlags : PolyGouraud;
  DrawQuad(1, base, bright, colourIndex, flags);
  // Comes after the strip of quad 1, which lies at the same distance, so that the clouds are
  // painted over it.
  if (!imc && texture) DrawCloudBand();
}

void HorizonBox::DrawQuad(int quad, const Colour& lower, const Colour& upper, int colourIndex,
                          unsigned flags) {
  RKCamera* camera = GetCurrentCamera();
  ClipVertex in[4], out[8];
  for (int v = 0; v < 4; ++v) {
    const Point3F& c = corners[quad][v];
    // Adds the observer's place to the corner turned by the heading; the box moves along with the
    // eye and can't be approached.
    const Point3F world(origin.x + right.x * c.x + forward.x * c.y,
                        origin.y + right.y * c.x + forward.y * c.y, origin.z + c.z);
    camera->TransformToCamera(world, in[v].p);
    in[v].c = v < 2 ? upper : lower;
  }
  // Recorded before the clipping, so the colours are there even for a quad that is out of view;
  // quadDrawn tells whether it was drawn.
  current->upper[quad] = upper;
  current->lower[quad] = lower;
  GFXPolyVertex vertices[8];
  GFXPolyVertex* vertexList[8];
  const int n = ClipAndProject(camera, in, out, vertices, vertexList);
  if (n == 0) return;
  GFXPolyShade shades[8];
  GFXPolyShade* shadeList[8];
  GFXSurface* surface = TargetSurface();
  const u32 kind = surface->GetKind();
  // Only these two kinds need their vertex colours adapted; for others the palette stays null and
  // the plain light is passed on.
  const GFXPalette* palette =
      kind == GFXSurface::KindDirect3D || kind == GFXSurface::KindGlide ? TargetPalette() : nullptr;
  for (int i = 0; i < n; ++i) {
    shades[i].red = static_cast<i32>(out[i].c.red * 65536);
    shades[i].green = static_cast<i32>(out[i].c.green * 65536);
    shades[i].blue = static_cast<i32>(out[i].c.blue * 65536);
    // Must be taken before the components are rewritten below, since it is the intensity of the
    // original light.
    shades[i].shade = IntensityOf(shades[i]);
    if (palette && (flags & PolyRGB))
      TakePaletteShading(shades[i], *palette, colourIndex);
    else if (palette)
      MatchPaletteShading(shades[i], *palette, colourIndex);
    shadeList[i] = &shades[i];
  }
  GFXPolygon polygon;
  polygon.vertices = vertexList;
  polygon.shades = shadeList;
  polygon.vertexCount = n;
  polygon.colour = static_cast<u32>(colourIndex);
  const i32 bits = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  polygon.flags = flags | (bits ? PolySubpixel : 0u);
  polygon.subpixelBits = bits;
  DrawPolygonOnSurface(surface, &polygon);
  current->quadDrawn[quad] = true;
  ++current->quadsDrawn;
}

void HorizonBox::DrawCloudBand() {
  if (forward.x == 0 && forward.y == 0) return;
  float x0 = 0;
  bool odd = false;
  BandPlacement(std::atan2(forward.y, forward.x), &x0, &odd);
  current->bandFirstX = x0;
  current->bandOddFirst = odd;
  GFXSurface* surface = TargetSurface();
  FXSurface* glide = OnGlide() ? FXSurface::From(surface) : nullptr;
  u32 savedKey = 0;
  if (glide) {
    // The colour to be left out when the band is drawn, packed with red in bits 16 to 23, green in
    // 8 to 15 and blue in 0 to 7. The former key is put back after the loop, so the loop must not
    // return early.
    const Colour key = Base(TargetPalette(), Sky::kCloudyColour);
    savedKey = glide->SetChromakey((static_cast<u32>(key.red * 255) << 16) |
                                   (static_cast<u32>(key.green * 255) << 8) |
                                   static_cast<u32>(key.blue * 255));
  }
  RKCamera* camera = GetCurrentCamera();
  // Four panels cover 2000 units from a start between -1200 and -700, so the row reaches at least
  // 800 to the right. The parity flips with each panel to alternate the two pictures.
  for (int k = 0; k < 4; ++k, odd = !odd) {
    const float left = x0 + kBandPanelWidth * k;
    const float t0 = kBandTop[odd ? 1 : 0], t1 = kBandBottom[odd ? 1 : 0];
    const float xs[4] = {left, left + kBandPanelWidth, left + kBandPanelWidth, left};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {t0, t0, t1, t1};
    ClipVertex in[4], out[8];
    for (int v = 0; v < 4; ++v) {
      const Point3F& c = corners[5][v];
      const Point3F world(origin.x + right.x * xs[v] + forward.x * c.y,
                          origin.y + right.y * xs[v] + forward.y * c.y, origin.z + c.z);
      camera->TransformToCamera(world, in[v].p);
      in[v].u = us[v];
      in[v].v = vs[v];
    }
    // Counts panels placed, including those without a texture or clipped away.
    ++current->bandPanels;
    if (!bandTexture) continue;
    GFXPolyVertex vertices[8];
    GFXPolyVertex* vertexList[8];
    const int n = ClipAndProject(camera, in, out, vertices, vertexList);
    if (n == 0) continue;
    GFXPolyTexCoord tex[8];
    GFXPolyTexCoord* texList[8];
    for (int i = 0; i < n; ++i) {
      tex[i].u = out[i].u;
      tex[i].v = out[i].v;
      texList[i] = &tex[i];
    }
    GFXPolygon polygon;
    polygon.vertices = vertexList;
    polygon.texCoords = texList;
    polygon.vertexCount = n;
    polygon.texture = bandTexture.get();
    const i32 bits = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
    polygon.flags = PolyTextured | PolyTransparent | PolyHardware2000 | (bits ? PolySubpixel : 0u);
    polygon.subpixelBits = bits;
    DrawPolygonOnSurface(surface, &polygon);
  }
  if (glide) glide->SetChromakey(savedKey);
}
