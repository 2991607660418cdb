// The abstract drawing surface every frame, panel and overlay goes through, the 22-entry
// table of drawing operations each back-end provides, and the inline wrappers through which
// the rest of the program draws.
#pragma once

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXPolygon.h"

class GFXBitmap;
class GFXFont;
class GFXSurface;
struct SpanRegion;

// Handles of the window system a surface may be bound to. The platform's window and device
// context objects stand behind them; the surfaces here only store and pass them on.
using SurfaceDC = void*;
using SurfaceWindow = void*;

// The drawing operations of one back-end. Every entry takes the surface first; the table
// itself holds no state. Entries 16 to 19 are null in every table.
struct GFXDrawTable {
  void (*Clear)(GFXSurface* surface, u32 colour);
  void (*DrawPoint)(GFXSurface* surface, const Point2I* point, u32 colour);
  void (*DrawLine)(GFXSurface* surface, const Point2I* from, const Point2I* to, u32 colour);
  void (*DrawEllipse)(GFXSurface* surface, const RectI* rect, u32 colour);
  void (*FillEllipse)(GFXSurface* surface, const RectI* rect, u32 colour);
  void (*DrawRect)(GFXSurface* surface, const RectI* rect, u32 colour);
  void (*FillRect)(GFXSurface* surface, const RectI* rect, u32 colour);
  void (*DrawBitmap)(GFXSurface* surface, GFXBitmap* bitmap, const Point2I* at, u32 flags);
  void (*DrawBitmapRect)(GFXSurface* surface, GFXBitmap* bitmap, const RectI* source,
                         const Point2I* at, u32 flags);
  void (*StretchBitmap)(GFXSurface* surface, GFXBitmap* bitmap, const Point2I* corner,
                        const Point2I* size, u32 flags);
  void (*Reserved10)(GFXSurface* surface);
  void (*DrawPolygon)(GFXSurface* surface, GFXPolygon* polygon);
  i32 (*DrawText)(GFXSurface* surface, GFXFont* font, const Point2I* at, const char* text);
  i32 (*DrawTextInRect)(GFXSurface* surface, GFXFont* font, const RectI* rect, const char* text);
  void (*DrawVertexPoint)(GFXSurface* surface, const GFXPolyVertex* vertex, u32 colour);
  void (*DrawVertexLine)(GFXSurface* surface, const GFXPolyVertex* from, const GFXPolyVertex* to,
                         u32 colour, u8 hardwareA, u8 hardwareB);
  void (*Unused16)(GFXSurface* surface);
  void (*Unused17)(GFXSurface* surface);
  void (*Unused18)(GFXSurface* surface);
  void (*Unused19)(GFXSurface* surface);
  void (*BeginFrame)(GFXSurface* surface);
  void (*EndFrame)(GFXSurface* surface);
};
static_assert(sizeof(GFXDrawTable) == 22 * sizeof(void (*)()), "the draw table has 22 entries");

class GFXSurface {
 public:
  // Flag bits.
  enum : u32 {
    RectClip = 0x1,            // drawing is clipped to clipRect
    SpanClip = 0x2,            // drawing is clipped to spanRegion
    WriteOnlyMemory = 0x8,     // pages in write-only video memory
    CursorOverlay = 0x20,      // the software cursor is drawn into each shown frame
    CopyBackAfterFlip = 0x40,  // flip chains in video memory copy the shown page back
    NoPaletteRealize = 0x100,  // palette changes never touch the window system's palette
  };
  // Back-end codes (kind); single bits.
  enum : u32 {
    KindDirectDraw = 1,
    KindWindowed = 2,
    KindMemory = 4,
    KindDirect3D = 16,
    KindGlide = 32,
  };

  GFXSurface();
  GFXSurface(const GFXSurface&) = delete;
  GFXSurface& operator=(const GFXSurface&) = delete;

  // ---- Virtual operations, in their order ----
  // Whole-palette rule: first 0 and count 256 store the palette pointer itself; any other
  // range is copied into the current palette.
  virtual void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) = 0;
  // The same, applied to the screen at the next Update or Flip.
  virtual void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) = 0;
  virtual void Lock() = 0;    // pixels and stride become valid
  virtual void Unlock() = 0;  // pixels null, stride 0
  virtual void GetDC() = 0;   // dc = a device context of the surface, or null
  virtual void ReleaseDC() = 0;
  virtual ~GFXSurface();
  virtual const GFXDrawTable* GetDrawTable() const = 0;
  // Fills the channel layout of a 15- or 16-bit surface; false on 8-bit surfaces.
  virtual bool GetPixelFormat(GFXPixelFormat* out) const;
  virtual void AttachWindow(SurfaceWindow window);
  virtual void Flip() = 0;
  virtual void Update(const RectI* rect);
  virtual void Present();
  virtual void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) = 0;
  virtual bool SaveScreenshot(const char* fileName);
  virtual void SetClipRect(const RectI* rect);
  virtual void SetCursor(GFXBitmap* image, const Point2I* hotSpot);
  virtual void SetCursorPosition(const Point2I* position);

  // ---- Counted lock and device context ----
  void AddLock();
  void ReleaseLock();
  bool IsLocked() const { return lockCount != 0; }
  void AcquireDC();
  void ReleaseDCRef();
  SurfaceDC GetDCHandle() const { return dc; }

  // ---- Fields through accessors ----
  u32 GetFlags() const { return flags; }
  void SetFlags(u32 word) { flags = word; }
  u32 TestFlags(u32 mask) const { return flags & mask; }
  void AddFlags(u32 bits) { flags |= bits; }
  void ClearFlags(u32 mask) { flags &= ~mask; }
  i32 GetWidth() const { return width; }
  i32 GetHeight() const { return height; }
  i32 GetBitDepth() const { return depth; }
  u32 GetKind() const { return kind; }
  GFXPalette* GetPaletteObject() const { return palette; }
  u8* GetPixels() const { return pixels; }
  i32 GetStride() const { return stride; }
  RectI* GetClipRectPtr() { return &clipRect; }
  RectI* GetDrawnBoundsPtr() { return &drawnBounds; }
  SpanRegion* GetSpanRegion() const { return spanRegion; }
  void SetSpanRegion(SpanRegion* region) { spanRegion = region; }
  u32 GetPolygonFlagsOn() const { return polygonFlagsOn; }
  u32 GetPolygonFlagsMask() const { return polygonFlagsMask; }
  i32 GetPageCount() const { return pageCount; }
  GFXSurface* GetNextPage() const { return nextPage; }
  void SetNextPage(GFXSurface* page) { nextPage = page; }
  void SetCopyBack(bool on) { copyBackCount = on ? pageCount - 1 : 0; }
  void SetWholePalette(GFXPalette* wholePalette, u8 flag) {
    SetPalette(wholePalette, 0, 256, flag);
  }
  void GetBounds(RectI* out) const { out->Set(0, 0, width - 1, height - 1); }
  // Makes the bitmap alias the locked surface's pixels (it does not own them).
  void DescribeAsBitmap(GFXBitmap* bitmap) const;
  // pixels + y x stride + x x (depth / 8); meaningful while locked.
  u8* GetPixelAddressXY(i32 x, i32 y) const;
  u8* GetPixelAddress(const Point2I& p) const { return GetPixelAddressXY(p.x, p.y); }

  // ---- Fields, in their order ----
  u32 flags = RectClip;
  RectI clipRect{0, 0, 1, 1};
  RectI drawnBounds{0, 0, 1, 1};
  SpanRegion* spanRegion = nullptr;
  GFXPalette* palette = nullptr;  // not owned
  u8* pixels = nullptr;
  i32 stride = 0;
  i32 width = 0;
  i32 height = 0;
  i32 depth = 8;
  GFXSurface* nextPage = this;
  i32 pageCount = 1;
  u32 isPrimary = 0;
  u32 kind = 0;
  i32 copyBackCount = 0;
  i32 lockCount = 0;
  i32 dcCount = 0;
  SurfaceDC dc = nullptr;
  u32 polygonFlagsOn = 0;
  u32 polygonFlagsMask = 0xFFFFFFFFu;
  Point2I cursorPosition{0, 0};

 protected:
  // The whole-palette rule shared by every back-end. A partial update on a surface that has
  // no palette yet has nothing to copy into and is ignored.
  void ApplyPaletteRule(GFXPalette* source, i32 first, i32 count);
  // Copies a rectangle of another surface into this one through a bitmap that aliases the
  // source's pixels, with this surface's own DrawBitmapRect; span clipping is off meanwhile.
  void BlitThroughBitmapAlias(GFXSurface* source, const RectI* sourceRect,
                              const Point2I* destination);
};

// ---- The display surface ----
// The display code decides which surface the current back-end draws into and installs the
// lookup; without one (display off) GetDisplaySurface returns null.
using DisplaySurfaceLookup = GFXSurface* (*)(i32 page);
DisplaySurfaceLookup SetDisplaySurfaceLookup(DisplaySurfaceLookup lookup);
GFXSurface* GetDisplaySurface(i32 page);

// ---- Inline draw wrappers ----
// Each calls one entry of the surface's own table. A table that was never installed, or an
// entry a table leaves null, draws nothing.
inline const GFXDrawTable* GetSurfaceDrawTable(GFXSurface* surface) {
  return surface ? surface->GetDrawTable() : nullptr;
}
inline void ClearSurface(GFXSurface* s, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->Clear) t->Clear(s, colour);
}
inline void DrawPointOnSurface(GFXSurface* s, const Point2I* p, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawPoint) t->DrawPoint(s, p, colour);
}
inline void DrawLineOnSurface(GFXSurface* s, const Point2I* a, const Point2I* b, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawLine) t->DrawLine(s, a, b, colour);
}
inline void DrawEllipseOnSurface(GFXSurface* s, const RectI* r, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawEllipse) t->DrawEllipse(s, r, colour);
}
inline void FillEllipseOnSurface(GFXSurface* s, const RectI* r, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->FillEllipse) t->FillEllipse(s, r, colour);
}
inline void DrawRectOnSurface(GFXSurface* s, const RectI* r, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawRect) t->DrawRect(s, r, colour);
}
inline void FillRectOnSurface(GFXSurface* s, const RectI* r, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->FillRect) t->FillRect(s, r, colour);
}
inline void DrawBitmapOnSurface(GFXSurface* s, GFXBitmap* b, const Point2I* at, u32 flags) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawBitmap) t->DrawBitmap(s, b, at, flags);
}
inline void DrawBitmapRectOnSurface(GFXSurface* s, GFXBitmap* b, const RectI* source,
                                    const Point2I* at, u32 flags) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawBitmapRect)
    t->DrawBitmapRect(s, b, source, at, flags);
}
inline void StretchBitmapOnSurface(GFXSurface* s, GFXBitmap* b, const Point2I* corner,
                                   const Point2I* size, u32 flags) {
  if (auto t = GetSurfaceDrawTable(s); t && t->StretchBitmap)
    t->StretchBitmap(s, b, corner, size, flags);
}
inline void DrawPolygonOnSurface(GFXSurface* s, GFXPolygon* polygon) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawPolygon) t->DrawPolygon(s, polygon);
}
inline i32 DrawTextOnSurface(GFXSurface* s, GFXFont* font, const Point2I* at, const char* text) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawText) return t->DrawText(s, font, at, text);
  return 0;
}
inline i32 DrawTextInRectOnSurface(GFXSurface* s, GFXFont* font, const RectI* rect,
                                   const char* text) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawTextInRect)
    return t->DrawTextInRect(s, font, rect, text);
  return 0;
}
inline void DrawVertexPointOnSurface(GFXSurface* s, const GFXPolyVertex* v, u32 colour) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawVertexPoint) t->DrawVertexPoint(s, v, colour);
}
inline void DrawVertexLineOnSurface(GFXSurface* s, const GFXPolyVertex* a, const GFXPolyVertex* b,
                                    u32 colour, u8 hardwareA, u8 hardwareB) {
  if (auto t = GetSurfaceDrawTable(s); t && t->DrawVertexLine)
    t->DrawVertexLine(s, a, b, colour, hardwareA, hardwareB);
}
inline void BeginSurfaceFrame(GFXSurface* s) {
  if (auto t = GetSurfaceDrawTable(s); t && t->BeginFrame) t->BeginFrame(s);
}
inline void EndSurfaceFrame(GFXSurface* s) {
  if (auto t = GetSurfaceDrawTable(s); t && t->EndFrame) t->EndFrame(s);
}

// Polygon wrappers that first set the colour or add fill-mode bits to the record.
inline void DrawPolygonOnSurface(GFXSurface* s, GFXPolygon* polygon, u32 colour) {
  polygon->colour = colour;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags1(GFXSurface* s, GFXPolygon* polygon, u32 colour) {
  polygon->colour = colour;
  polygon->flags |= 0x01;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceEx(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x02;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags3(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x03;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags6(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x06;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags7(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x07;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags18(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x12;
  DrawPolygonOnSurface(s, polygon);
}
inline void DrawPolygonOnSurfaceFlags22(GFXSurface* s, GFXPolygon* polygon) {
  polygon->flags |= 0x16;
  DrawPolygonOnSurface(s, polygon);
}

// The deferred whole-palette change of a surface.
inline void SetSurfacePalette(GFXSurface* surface, GFXPalette* palette, u8 flag) {
  if (surface) surface->SetPaletteDeferred(palette, 0, 256, flag);
}
