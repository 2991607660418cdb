// The drawable form of one cloud layer of the weather: its height band in scenery units, its
// coverage, the two textures the coverage chooses (the look from below and the mask, the look
// from above), a density map that gives every cloud texel its own column height and an edge
// map of the column sides a neighbour leaves exposed, and the render items that lie above its
// base and must be drawn in step with it.
//
// The texture repeats every 65536 scenery units; one texel covers a 256 x 256 unit cell.
#pragma once

#include <functional>
#include <vector>

#include "foundation/Point.h"
#include "foundation/Types.h"

class FXSurface;
class FrustumClipper;
class GFXBitmap;
class RKRenderItem;

class CloudLayer {
 public:
  static constexpr int kSide = 256;
  static constexpr int kTexels = kSide * kSide;
  // Scenery units per foot.
  static constexpr float kFeetPerUnit = 1.2890625f;

  CloudLayer(float baseFeet, float topFeet, int coverage, float cellSize = 256.0f);
  ~CloudLayer();
  CloudLayer(const CloudLayer&) = delete;
  CloudLayer& operator=(const CloudLayer&) = delete;

  // (Re)loads the textures of the coverage from the common resources and builds the maps for
  // the surface: on the Glide surface the textures carry the coverage's alpha and the layer
  // has a sprite texture. False when a texture is missing or not 256 x 256 (the layer then
  // draws nothing).
  bool Build(bool glide = false);
  // Takes the two 8-bit bitmaps (owned from here) and builds the maps from the mask; a mask of
  // another size than 256 x 256 is refused and released.
  bool Adopt(GFXBitmap* texture, GFXBitmap* mask);
  // The software density map of a mask (colour index 0 = no cloud): random full columns
  // eroded towards the mask's edges, and the edge map of exposed sides.
  static void BuildSoftwareMaps(const u8* mask, u8* density, u8* edges);
  // The Glide form from 8-bit bitmaps (all owned from here, and released): the texture and the
  // mask each interleaved with the coverage's alpha, the sprite texture with its own alpha,
  // and a random column height at every cloud texel. False when the texture or the mask is
  // missing or refused.
  bool AdoptHardware(GFXBitmap* texture, GFXBitmap* mask, GFXBitmap* alpha, GFXBitmap* sprite,
                     GFXBitmap* spriteAlpha);
  // A Glide density from one draw of the 15-bit generator: 0..255, never wrapping to 0.
  static u8 HardwareDensity(int draw);
  // A 16-bit bitmap of colour index then alpha per texel, level by level; null (with a debug
  // line) when the two differ in size or detail levels or are not 8-bit. The sources stay.
  static GFXBitmap* InterleaveAlpha(const GFXBitmap* colour, const GFXBitmap* alpha);
  void ReleaseTextures();

  bool TestPosition(const double position[3], float radius, RKRenderItem* item);
  bool TestLocalPosition(const float position[3], float radius, RKRenderItem* item);
  // Renders and empties the two lists.
  void DrawAboveList();
  void DrawInsideList();

  // The passes for the eye below the base, above the top and between them (both ends
  // belong); each does nothing for another place of the eye. The items queued with the
  // layer are drawn even when its textures are missing: they are nowhere else.
  void DrawFromBelow(const Point3F& eye, float heading);
  void DrawFromAbove(const Point3F& eye, float heading);
  void DrawInside(const Point3F& eye, float heading);
  // The sheet in the base plane around the eye; false when nothing was drawn.
  bool DrawSheet(const Point3F& eye, float heading);
  // The Glide sheets: three quarters up (the mask), a quarter up (the texture), and half way
  // (the texture from below, the mask from above).
  enum class SheetMode { Upper = 0, Lower = 1, Middle = 2 };
  bool DrawSheetHardware(const Point3F& eye, float heading, float alpha, SheetMode mode);
  // The Glide near cloud: a camera-facing puff at every mask texel whose alpha is the key
  // within range cells of the eye's cell, drawn far to near, faded out with distance.
  void DrawSprites(const Point3F& eye, int range, u8 key, float alpha, bool fade);
  struct Sprite {
    float x0, y0;  // the eye's cell-aligned position when collected
    i32 dx, dy;    // cell offset from the eye's cell
    i32 texel;
    float distance;  // from the eye to the sprite's point at the base height
  };
  static constexpr int kMaxSprites = 14700;
  // The marked texels in scan order (dx outer, then dy, each from -range to range - 1), at most
  // kMaxSprites of them, sorted farthest first; the shared list is valid until the next call.
  const std::vector<Sprite>& CollectSprites(const Point3F& eye, int range, u8 key) const;
  // The fade of a sprite at a cell offset: full within a third of the range, none at it.
  static float SpriteFade(i32 dx, i32 dy, int range);
  // The near cloud columns around the eye's cell, far to near in each quadrant.
  void DrawCells(const Point3F& eye);
  static void VisitNearCells(const std::function<void(int dx, int dy)>& visit);
  // The sheet's half side from the "CloudDistance" scenery setting (0..100).
  static float SheetRadius();

  float SurfaceHeightAt(int texel) const { return base + density[texel] * heightStep; }
  float SurfaceHeightAtOffset(int texel, int dx, int dy) const;
  static int TexelAt(float x, float y);
  // The colour index filling the view when the eye is inside a cloud body, else 0.
  int FogColourAt(const Point3F& eye) const;
  // Glide: whether the eye is within 500 units of the band and under an opaque texel.
  bool IsEyeInCloud(const Point3F& eye) const;

  float GetBase() const { return base; }
  float GetTop() const { return top; }
  float GetHeightStep() const { return heightStep; }
  int GetCoverage() const { return coverage; }
  float GetFogAlpha() const { return fogAlpha; }
  void SetFogAlpha(float alpha);
  bool IsClear() const { return coverage == 0; }
  bool IsHeavy() const { return coverage == 5 || coverage == 7 || coverage == 8; }
  bool HasTextures() const { return texture && mask; }
  GFXBitmap* GetTexture() const { return texture; }
  GFXBitmap* GetMask() const { return mask; }
  GFXBitmap* GetSpriteTexture() const { return spriteTexture; }
  bool IsBuiltForGlide() const { return hardware; }
  u8 MaskAt(int texel) const;
  // The alpha byte of a Glide texture's texel (0 on an 8-bit one).
  static u8 AlphaAt(const GFXBitmap* bitmap, int texel);
  u8 DensityAt(int texel) const { return density[texel]; }
  u8 EdgesAt(int texel) const { return edges[texel]; }
  size_t AboveCount() const { return above.size(); }
  size_t InsideCount() const { return inside.size(); }

  // 255 - |plane - height| x 255 / distance, within 0..255.
  static int FadeAlpha(float plane, float height, float distance);

 private:
  bool Queue(float height, RKRenderItem* item);
  void DrawFromBelowHardware(const Point3F& eye, float heading);
  void DrawFromAboveHardware(const Point3F& eye, float heading);
  void DrawInsideHardware(const Point3F& eye, float heading);
  void DrawSprite(const Sprite& sprite, const FrustumClipper& clipper, float alpha, float halfWidth,
                  float halfHeight);
  // A thick layer's upper and lower sheets (each when asked for and not faded out), or a thin
  // layer's middle one at full alpha.
  void DrawSheetsHardware(const Point3F& eye, float heading, float upperAlpha, float lowerAlpha,
                          bool upper, bool lower);

  GFXBitmap* texture = nullptr;
  GFXBitmap* mask = nullptr;
  GFXBitmap* spriteTexture = nullptr;
  bool hardware = false;
  float base = 0;
  float top = 0;
  float heightStep = 0;
  int coverage = 0;
  float cellSize = 256;
  float tileSize = 65536;
  float fogAlpha = 0;
  std::vector<RKRenderItem*> above;
  std::vector<RKRenderItem*> inside;
  u8 density[kTexels] = {};
  u8 edges[kTexels] = {};
};

// A corner of a world quad on the screen: fixed-point screen position (the polygon target's
// subpixel bits), 1/w and its texture coordinates.
struct CloudScreenPoint {
  i32 x, y;
  f32 invDepth;
  f32 u, v;
};
// Room for a clipped quad's points.
constexpr int kCloudMaxPoints = 20;
// A convex polygon of world points (fewer than kCloudMaxPoints) clipped at the near plane and
// projected with the current camera: the number of points written, 0 when nothing lies in
// front of the eye.
int ProjectWorldPolygon(const Point3F* world, const float* u, const float* v, int count,
                        CloudScreenPoint* out);

// A convex polygon of world points (a quad unless count says otherwise), clipped at the near
// plane, projected and drawn on the current polygon target: textured when a bitmap is given
// (u and v at the corners), else flat in colour. False when nothing of it lies in front of the
// eye.
bool DrawWorldQuad(const Point3F* world, const float* u, const float* v, GFXBitmap* bitmap,
                   u32 colour, int count = 4);

// A quad around the eye cut to the current camera's view frustum, so that its projected
// corners stay within the Glide board's coordinate range however far it reaches: the number
// of points written to out (room for kCloudMaxPoints).
int ClipQuadToView(const Point3F& eye, const Point3F* quad, Point3F* out);

// The current polygon target's surface when it is the Glide surface, else null.
FXSurface* CloudGlideTarget();

// The cloud column faces and their light: the world's light set shades one normal of each at
// the origin, once a frame (ResetCloudLights at the frame's scene preparation, then
// PrepareCloudLights before a pass shades faces, which sets the identity object transform).
// Without a light set the faces are fully lit.
enum CloudFace {
  kCloudFacePlusX,
  kCloudFaceMinusX,
  kCloudFacePlusY,
  kCloudFaceMinusY,
  kCloudFaceTop
};
constexpr int kCloudFaces = 5;
void PrepareCloudLights();
void ResetCloudLights();
// A face's light as a shade level, 0 .. 65536 (the shade table's intensity scale).
i32 CloudLightLevel(int face);

// Packed greys 0xRRGGBB of a coverage at a daylight: the in-cloud overlay's and the sprites'.
u32 CloudOverlayColour(int coverage, float daylight);
u32 CloudSpriteColour(int coverage, float daylight);
