// The parts an airport's shape is built of: the taxiway mesh of the airport and one runway
// per runway record, each a polygon mesh in its own frame (x across, y along, z up) placed
// into the airport's frame, with the runway's lights as vertices and light records. Also the
// module's pilot-controlled light level and the flasher phase.
#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/RKPart.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "world/artifacts/ArtifactRecords.h"

class RKMaterialList;

namespace Airport {

constexpr float kFeet = 1.0f / 1.2890625f;  // scenery units per foot
constexpr float kFeetToUnits = 0.77575755f;

// ---- Light level and phase ----
int GetLightLevel();
float GetLightIntensity();
// 0..5; anything else becomes 3.
void SetLightLevel(int level);
void CycleLightLevel();  // 5 wraps to 0
uint32_t GetLightPhase();
void SetLightPhase(uint32_t phase);
void AdvanceLightPhase();  // doubles; 32768 becomes 1

// Colours of light records.
enum LightColour : uint8_t {
  kGreen = 0,
  kAmber = 1,
  kRed = 2,
  kWhite = 3,
  kStrobe = 4,
  kNoLight = 255
};

struct RunwayLight {
  uint32_t vertex = 0;
  uint16_t phaseMask = 0xFFFF;
  uint8_t colour = kNoLight;
  uint8_t glideEntry = 0;
};

// The glide angle of an entry (1..10), radians.
float GlideAngle(int entry);
// The colour a glide-slope light shows from an eye offset d (eye minus light) in the part's
// frame: on the Glide surface 0 (red) .. 254 (white), 127 on the path; elsewhere red or white.
uint8_t GlideSlopeColour(const Point3F& d, int entry, bool glide);
// The fade of the painted markings for an eye at x across the runway and z above it: true
// with the alpha (0 .. 1) while the eye looks at them at a grazing angle, false when they
// show whole.
bool MarkingFade(float x, float z, float* alpha);

class AirportPart : public RKPartBase {
 public:
  AirportPart(const Matrix2F& placement, float elevation, int fan, int chroma);
  void Render(u32 code) override;
  void ComputeBounds() override;

  int AddVertex(float x, float y, float z);
  void AddQuad(int material, float xa, float xb, float ya, float yb, float sa, float sb, float ta,
               float tb);
  virtual int GetDrawVertexCount(bool night) const;
  // Before the polygons of a draw: the part's say on its materials for an eye in its frame.
  virtual void PrepareMaterials(RKMaterialList& list, const Point3F& eye, bool glide) {
    (void)list;
    (void)eye;
    (void)glide;
  }
  // The lights after the polygons, from the camera points and outside codes of this draw.
  virtual void DrawLights(bool night, bool glide) {
    (void)night;
    (void)glide;
  }

  const std::vector<Point3F>& GetVertices() const { return vertices; }
  const std::vector<Point2F>& GetTexCoords() const { return texCoords; }
  const std::vector<int32_t>& GetPolygons() const { return polygons; }
  const Matrix2F& GetPlacement() const { return placement; }
  int GetFanFlag() const { return fanFlag; }
  int GetChromaIndex() const { return chromaIndex; }
  // The triangles of the polygon list as vertex index triples (strips or fans), with the
  // material of each.
  struct Triangle {
    int material;
    int v[3];
  };
  std::vector<Triangle> Triangles() const;

 protected:
  Matrix2F placement;
  float elevation = 0.0f;
  std::vector<Point3F> vertices;
  std::vector<Point2F> texCoords;
  std::vector<int32_t> polygons;
  int fanFlag = 0;
  int chromaIndex = 0;
  int32_t counts[3] = {0, 0, 0};
};

// The near-plane clip of one triangle by the code k = ka + 2 kb + 4 kc (each 1 behind): the
// corner list of the clipped polygon, edges as (from, to) pairs with from behind the plane.
// Codes 0 and 7 (and above) give the triangle whole or nothing.
struct ClipCorner {
  int a, b;  // a == b: the vertex itself; else the crossing of the edge a-b
};
int NearPlaneClip(int code, ClipCorner out[4]);
// The new vertex where an edge crosses the near plane at depth nearZ (camera space, depth z).
Point3F NearPlaneCrossing(const Point3F& inside, const Point3F& behind, float nearZ, float* t);

class TaxiwayPart : public AirportPart {
 public:
  // Placement turns the feet of the file by -g and into scenery units.
  TaxiwayPart(const TaxiwayMesh& mesh, float gridNorthRadians);
  int GetDrawVertexCount(bool night) const override {
    return night ? static_cast<int>(vertices.size()) : counts[0];
  }
  void DrawLights(bool night, bool glide) override;
  int GetFirstLight() const { return counts[1]; }
  int GetLightCount() const { return counts[2]; }
  // Blue, from the light level; alpha from the haze 0..65535, clamped to 255.
  static uint32_t LightAlpha(int32_t haze);
};

// The settings that act when a runway is built.
struct RunwaySettings {
  int markings = 0;  // 1: no touchdown-zone marks or stripes; 2: also no designators, displacements
  int lighting = 0;  // 1: no centreline, touchdown, approach, glide slope; 2: also no edge lights
};

class SingleRunway : public AirportPart {
 public:
  static constexpr int kGlyphMaterial = 6;  // the designators
  static constexpr int kMarkMaterial = 7;   // every other painted mark
  SingleRunway(const RwysAirportRecord& airport, const RwysRunwayRecord& runway,
               float gridNorthRadians, const RunwaySettings& settings);
  bool IsBuilt() const { return built; }
  int GetDrawVertexCount(bool night) const override {
    return night ? static_cast<int>(vertices.size()) : counts[0];
  }
  const std::vector<RunwayLight>& GetOmni() const { return omni; }
  const std::vector<RunwayLight>& GetFaceA() const { return faceA; }
  const std::vector<RunwayLight>& GetFaceB() const { return faceB; }
  const std::vector<uint32_t>& GetGlideRefs() const { return glideRefs; }
  int GetDayCountA() const { return counts[1]; }
  int GetDayCountB() const { return counts[2]; }
  int GetMiddleRepeat() const { return middleRepeat; }
  int GetSideIntervals() const { return sideIntervals; }
  float GetSideSpacing() const { return sideSpacing; }
  void DrawLights(bool night, bool glide) override;
  // On the Glide surface the designators and marks (materials 6 and 7) fade at grazing angles.
  void PrepareMaterials(RKMaterialList& list, const Point3F& eye, bool glide) override;
  // Colours the glide-slope lights for an eye in the part's frame.
  void ColourGlideSlopes(const Point3F& eye, bool glide);
  // The lights a frame shows: by day (or at level 0) only the glide-slope indicators.
  static bool NightLighting(bool daylight, bool imc);

  void AddLight(float x, float y, uint8_t colourA, uint8_t colourB, uint16_t mask);
  void AddGlideSlopeLight(float x, float y, uint8_t entryA, uint8_t entryB);

 private:
  struct End {
    int tens = 0, units = 0, letter = 0;
    float d = 0.0f;
    bool displaced = false, bar = false;
    bool tdzMarks = false, caution = false, stripes = false, designator = false;
    bool centreline = false, tdzLights = false, strobe = false;
    int approach = 0, glide = 0;
  };
  void Decode(const RwysRunwayRecord& r, const RunwaySettings& s);
  void BuildSurface();
  void BuildMarkings();
  void BuildDesignator(const End& e, bool second, float* y);
  void BuildLights();
  void BuildGlideSlope(const End& e, bool second);
  void BuildEdgeLights();
  void BuildCentreline();
  void BuildTouchdown();
  void BuildApproach(const End& e, bool second);
  void AddEndLight(bool second, float x, float outward, uint8_t colour, uint16_t mask);

  float W = 0, L = 0, u = 0;
  int surface = 0;
  End ends[2];
  bool edgeLights = true;
  bool built = false;
  int middleRepeat = 0;
  int sideIntervals = 0;
  float sideSpacing = 0.0f;
  std::vector<RunwayLight> omni, faceA, faceB;
  std::vector<uint32_t> glideRefs;
};

}  // namespace Airport
