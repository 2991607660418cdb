// The software draw table: the drawing entries of memory and windowed surfaces (and, with
// entry 0 replaced, of DirectDraw surfaces). The entries clip, fill the span list or the
// rasteriser's state and hand the work to the span builders, walkers, blitters, polygon set-up
// and span fillers. Every entry keeps its writes inside the surface and, with RectClip, inside
// the clip rectangle; 8-bit entries draw nothing on other depths; an unlocked surface draws
// nothing.
#pragma once

#include "graphics/GFXSurface.h"

// The table. The application installs it into the memory and windowed surface classes (and a
// copy into the DirectDraw class) before the first display is built.
const GFXDrawTable* GetSoftwareDrawTable();

// The entries, for the back-ends that reuse some of them.
void SoftClear(GFXSurface* surface, u32 colour);
void SoftDrawPoint(GFXSurface* surface, const Point2I* point, u32 colour);
void SoftDrawLine(GFXSurface* surface, const Point2I* from, const Point2I* to, u32 colour);
void SoftDrawEllipse(GFXSurface* surface, const RectI* rect, u32 colour);
void SoftFillEllipse(GFXSurface* surface, const RectI* rect, u32 colour);
void SoftDrawRect(GFXSurface* surface, const RectI* rect, u32 colour);
void SoftFillRect(GFXSurface* surface, const RectI* rect, u32 colour);
void SoftDrawBitmap(GFXSurface* surface, GFXBitmap* bitmap, const Point2I* at, u32 flags);
void SoftDrawBitmapRect(GFXSurface* surface, GFXBitmap* bitmap, const RectI* source,
                        const Point2I* at, u32 flags);
void SoftStretchBitmap(GFXSurface* surface, GFXBitmap* bitmap, const Point2I* corner,
                       const Point2I* size, u32 flags);
void SoftDrawPolygon(GFXSurface* surface, GFXPolygon* polygon);
i32 SoftDrawText(GFXSurface* surface, GFXFont* font, const Point2I* at, const char* text);
i32 SoftDrawTextInRect(GFXSurface* surface, GFXFont* font, const RectI* rect, const char* text);
// Where entry 13 starts a text in a rectangle, by the font's justification. With
// scale-to-fit the font's scale is set for the rectangle (the caller restores it); false when
// there is nothing to fit.
bool PlaceTextInRect(GFXFont* font, const RectI& rect, const char* text, Point2I* at);
void SoftDrawVertexPoint(GFXSurface* surface, const GFXPolyVertex* vertex, u32 colour);
void SoftDrawVertexLine(GFXSurface* surface, const GFXPolyVertex* from, const GFXPolyVertex* to,
                        u32 colour, u8 hardwareA, u8 hardwareB);

// The fill mode and walker a polygon's flags select once the front end has made them agree:
// translucent textured modes drop their shade bits, and a mode is refused (-1) when it has no
// filler, no walker, or a walker that does not publish what its filler reads.
i32 ResolveFillMode(u32 flags);

// Snaps each value to a multiple of 1/16 (round half to even).
void SnapToSubpixel(f32* xy);

// The rasteriser log: a text file appended to.
bool OpenRasterLog(const char* path);
void WriteRasterLog(const char* text);
void CloseRasterLog();
// Writes a polygon record to the rasteriser log.
void DumpPolygon(const GFXPolygon* polygon);
