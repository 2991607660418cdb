// The one map projection of the system: a Lambert conformal conic that ties the world's
// flat coordinates (x east, z north, 1/256 metre) to latitude and longitude (degrees;
// longitude positive west). The chart, the GPS, the planner and saved flights all go
// through it; slewing stays inside the scenery area through its edge wrap.
#pragma once

#include <cstdint>

// Either output may be null.
void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z);
void LatLongToWorld(int32_t* x, int32_t* z, double latitude, double longitude);

// "%3d°%2d'%2d.%02d\"%c" for each axis, the hemisphere letter from the language pack.
// Each buffer takes at least kLatLongTextSize bytes.
constexpr int kLatLongTextSize = 16;
void FormatLatLong(char* latitudeText, char* longitudeText, int32_t x, int32_t z);

void SetCentralMeridian(double degrees);
double GetCentralMeridian();

// A longitude is taken only when -360 < value <= 360, a latitude only when
// -90 <= value <= 90; other values leave that limit as it is.
void SetSceneryAreaBounds(double west, double east, double north, double south);

// Moves a position that left the scenery area to the inside of its opposite edge, five
// degrees in, and tells the main window once per crossing. True when it moved.
bool WrapToSceneryArea(int32_t* x, int32_t* z);

// The grid-survey cell of a position and the offset inside it, in grid units.
void GridCellOfPosition(int32_t x, int32_t z, int16_t* cellX, int16_t* cellZ, uint32_t* offsetX,
                        uint32_t* offsetZ);

// The projection's state back to its start: central meridian 0, the initial limits, no
// hemisphere letters loaded. For tests and a region change before start-up.
void ResetMapProjection();
