// One airport drawn as one shape: its taxiway part and a part per runway, all drawn with the
// two runway material lists the module loads at world start ("runway.rkm" on the Glide
// surface, "runways.rkm" on the others).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/RKShape.h"
#include "world/airports/AirportParts.h"

class GFXBitmap;
class RKMaterialList;
class RKShapeInstance;

namespace Airport {

// Init loads the light bitmaps and hands the last to the Glide surface as its point glow;
// Shutdown takes it back and deletes them.
void Init();
void Shutdown();
constexpr int kLightBitmaps = 5;
// The software light bitmap of colour 0 to 3, null when it did not load.
GFXBitmap* GetLightBitmap(int colour);
void LoadRunwayMaterials();
void ReleaseRunwayMaterials();
RKMaterialList* GetRunwayMaterials(bool glide);

// The grid-north value of the ".nor" grid of the area holding an absolute position; false
// when the position lies in the aircraft's area (the loaded grid serves) or the file is missing.
bool GetNorthCorrection(int32_t x, int32_t y, int16_t* out);
// The grid-north angle at an airport, radians.
float GridNorthAt(const RwysAirportRecord& airport);

class RunwayShape : public RKShape {
 public:
  explicit RunwayShape(const RwysAirportRecord& airport);
  void AddRunway(const RwysAirportRecord& airport, const RwysRunwayRecord& runway);
  void Render(u32 code) override;
  // The first part added sets the sphere; later ones grow it to hold theirs.
  void GrowSphere(const Point3F& centre, float radius);
  bool HasTaxiways() const { return hasTaxiways; }

 private:
  bool hasTaxiways = false;
  float gridNorth = 0.0f;
};

// The runway shape and instance of an airport (null without runways), for the artifact manager.
RKShapeInstance* MakeRunwayShapeInstance(const RwysAirportRecord& airport,
                                         const std::vector<RwysRunwayRecord>& runways);

}  // namespace Airport
