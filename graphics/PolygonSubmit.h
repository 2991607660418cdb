// Polygon submission from materials: the one polygon request every face of the 3D engine
// and the scenery is drawn through, and the family of submit functions that fill it from a
// material and the caller's screen vertices for one kind of face (flat, flat-shaded,
// Gouraud-shaded, textured in the several ways the rasteriser and the hardware back-ends
// fill) and hand it to the current target surface's DrawPolygon.
//
// Every function takes the target (whose flags word the polygon starts from) and the
// material first and draws on gPolygonTarget's surface; outside a Begin/End bracket nothing
// is drawn. The vertex, texture-coordinate and colour arrays stay the caller's: the request
// points at them. A face of more vertices than the rasteriser's tables hold goes as a fan of
// pieces that share the first vertex; a face of fewer than three draws nothing.
#pragma once

#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"
#include "graphics/MaterialView.h"
#include "graphics/PolygonTarget.h"

class GFXSurface;

// Shading records of the request, and the most vertices one piece of a face carries.
constexpr i32 kPolygonShadeRecords = 20;
constexpr i32 kMaxSubmitVertices = 12;

extern GFXPolygon gPolygonRequest;

// Argument kinds: vertices and texture coordinates are arrays of pointers; a colour is three
// i32 channels (red, green, blue, 0..65535) and colours an array of pointers to them; hazes
// is one i32 per vertex of a triangle.
using SubmitVertices = GFXPolyVertex**;
using SubmitTexCoords = GFXPolyTexCoord**;
using SubmitColours = const i32* const*;
using SubmitHazes = const i32*;

// ---- Untextured faces (the polygon's colour is the material's colour index) ----
void SubmitFlatTriangle(PolygonTarget* target, MaterialView* material, SubmitVertices vertices);
void SubmitFlatQuad(PolygonTarget* target, MaterialView* material, SubmitVertices vertices);
void SubmitFlatPolygon(PolygonTarget* target, MaterialView* material, i32 n,
                       SubmitVertices vertices);
void SubmitFlatShadedTriangle(PolygonTarget* target, MaterialView* material,
                              SubmitVertices vertices, SubmitColours colours);
void SubmitFlatShadedHazedTriangle(PolygonTarget* target, MaterialView* material,
                                   SubmitVertices vertices, SubmitColours colours,
                                   SubmitHazes hazes);
void SubmitFlatShadedQuad(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                          SubmitColours colours);
void SubmitFlatShadedPolygon(PolygonTarget* target, MaterialView* material, i32 n,
                             SubmitVertices vertices, SubmitColours colours);
void SubmitMaterialTriangle1(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                             SubmitColours colours);
void SubmitMaterialHazedTriangle1(PolygonTarget* target, MaterialView* material,
                                  SubmitVertices vertices, SubmitColours colours,
                                  SubmitHazes hazes);
void SubmitMaterialQuad1(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                         SubmitColours colours);
void SubmitMaterialPolygon1(PolygonTarget* target, MaterialView* material, i32 n,
                            SubmitVertices vertices, SubmitColours colours);

// ---- Textured faces (flags and alpha from the material, the material's texture) ----
void SubmitMaterialTriangle(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                            SubmitTexCoords texCoords);
void SubmitMaterialQuad(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                        SubmitTexCoords texCoords);
void SubmitMaterialPolygon(PolygonTarget* target, MaterialView* material, i32 n,
                           SubmitVertices vertices, SubmitTexCoords texCoords);
void SubmitMaterialTriangle6(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                             SubmitTexCoords texCoords);
void SubmitMaterialQuad6(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                         SubmitTexCoords texCoords);
void SubmitMaterialPolygon6(PolygonTarget* target, MaterialView* material, i32 n,
                            SubmitVertices vertices, SubmitTexCoords texCoords);
void SubmitTexturedMaterialTriangle(PolygonTarget* target, MaterialView* material,
                                    SubmitVertices vertices, SubmitColours colours,
                                    SubmitTexCoords texCoords);
void SubmitTexturedMaterialQuad(PolygonTarget* target, MaterialView* material,
                                SubmitVertices vertices, SubmitColours colours,
                                SubmitTexCoords texCoords);
void SubmitTexturedMaterialPolygon(PolygonTarget* target, MaterialView* material, i32 n,
                                   SubmitVertices vertices, SubmitColours colours,
                                   SubmitTexCoords texCoords);
void SubmitTexturedMaterialTriangle22(PolygonTarget* target, MaterialView* material,
                                      SubmitVertices vertices, SubmitColours colours,
                                      SubmitTexCoords texCoords);
void SubmitShadedTexturedMaterialTriangle22(PolygonTarget* target, MaterialView* material,
                                            SubmitVertices vertices, SubmitColours colours,
                                            SubmitTexCoords texCoords, SubmitHazes hazes);
// On a Glide surface a translucent quad becomes one queued light instead (see
// SetPolygonLightQueue).
void SubmitTexturedMaterialQuad22(PolygonTarget* target, MaterialView* material,
                                  SubmitVertices vertices, SubmitColours colours,
                                  SubmitTexCoords texCoords);
void SubmitTexturedMaterialPolygon22(PolygonTarget* target, MaterialView* material, i32 n,
                                     SubmitVertices vertices, SubmitColours colours,
                                     SubmitTexCoords texCoords);
void SubmitMaterialTriangle3(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                             SubmitColours colours, SubmitTexCoords texCoords);
void SubmitMaterialQuad3(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                         SubmitColours colours, SubmitTexCoords texCoords);
void SubmitMaterialPolygon3(PolygonTarget* target, MaterialView* material, i32 n,
                            SubmitVertices vertices, SubmitColours colours,
                            SubmitTexCoords texCoords);
void SubmitMaterialTriangle7(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                             SubmitColours colours, SubmitTexCoords texCoords);
void SubmitMaterialHazedTriangle7(PolygonTarget* target, MaterialView* material,
                                  SubmitVertices vertices, SubmitColours colours,
                                  SubmitTexCoords texCoords, SubmitHazes hazes);
void SubmitMaterialQuad7(PolygonTarget* target, MaterialView* material, SubmitVertices vertices,
                         SubmitColours colours, SubmitTexCoords texCoords);
void SubmitMaterialPolygon7(PolygonTarget* target, MaterialView* material, i32 n,
                            SubmitVertices vertices, SubmitColours colours,
                            SubmitTexCoords texCoords);

// The light sprites of the Glide back-end: a translucent textured quad submitted through
// SubmitTexturedMaterialQuad22 onto a surface of KindGlide is handed to this queue as one
// light (the mean of its corners, a size of 1000 times their mean w, the material's colour
// as 0xFFRRGGBB, intensity 0.9), unless a corner's u or v lies strictly inside 0.3 .. 0.7,
// when nothing is drawn. The Glide surface installs its queue; without one the quad is drawn
// like its siblings. Returns the previous queue.
using PolygonLightQueue = void (*)(GFXSurface* surface, const GFXPolyVertex& position, f32 size,
                                   u32 colour, f32 intensity, u32 flags);
PolygonLightQueue SetPolygonLightQueue(PolygonLightQueue queue);
