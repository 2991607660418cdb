// The Glide back-end: display code 4. Its surface draws into the Glide board's 640 by 480
// 16-bit screen through the functions of gGlideApi: 3D polygons, lines and points as Glide
// primitives, bitmaps, text and the cursor's save-under through the linear frame buffer.
// The surface keeps a copy of every Glide state it sets and calls Glide only on a change;
// its texture cache places bitmaps in the memory of texture unit 0.
#pragma once

#include <vector>

#include "foundation/Point.h"
#include "graphics/GFXSurface.h"
#include "graphics/glide/GlideApi.h"

class GFXBitmap;
class GFXFont;

// One resident texture. Its first field is what the bitmap's ownerLink points at.
struct GlideTexture {
  GFXBitmap* bitmap = nullptr;
  GlideTexInfo info;  // smallLod, largeLod, aspect, format, data
  u32 startAddress = 0;
  u32 size = 0;
  i32 sExtent = 256;
  i32 tExtent = 256;
};

// The frame-buffer rectangle saved under the cursor; x = -1 means none.
struct CursorSaveRect {
  i32 x = -1;
  i32 y = -1;
  i32 width = 32;
  i32 height = 32;
};

// A light queued for the end of the frame; x and y carry 3 fraction bits.
struct GlideLight {
  GFXPolyVertex position;
  f32 size = 0.0f;
  u32 colour = 0;
  f32 intensity = 0.0f;
  u8 flag = 0;
};

// The Glide side of the w of every vertex the system builds: 1/w = w x gGlideWScale.
extern f32 gGlideWScale;
// The glow image of the light sprites (set by the scenery at world start).
extern GFXBitmap* gGlidePointTexture;
void SetGlidePointTexture(GFXBitmap* bitmap);

i32 GlideLodForSize(i32 side);
i32 GlideAspectForSize(i32 width, i32 height);
// Two 16-bit pixels of palette colours in one word, the first in the low half.
u32 PackRgb16Pair(bool rgb555, const GFXPaletteEntry* first, const GFXPaletteEntry* second);

// Polygon submission's light queue: a light for the Glide surface's queue.
void QueueGlideLight(GFXSurface* surface, const GFXPolyVertex& position, f32 size, u32 colour,
                     f32 intensity, u32 flags);

// ---- Library, probe and lifetime ----
bool ProbeGlide();
bool GlideSharesDisplay();
bool IsGlideHighRevisionBoard();
bool IsGlideOpen();
void ShutdownGlide();
GFXSurface* CreateFXSurface(i32 width, i32 height);
// Installs the back-end into the display switching (display code 4) and the light queue
// into polygon submission.
void InstallGlideDisplayBackEnd();

class FXSurface : public GFXSurface {
 public:
  static constexpr i32 kVertexCapacity = 16;

  FXSurface();
  ~FXSurface() override;

  // The Glide surface behind a surface pointer, or null.
  static FXSurface* From(GFXSurface* surface);

  void SetPalette(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void SetPaletteDeferred(GFXPalette* palette, i32 first, i32 count, u8 flag) override;
  void Lock() override {}
  void Unlock() override {}
  void GetDC() override {}
  void ReleaseDC() override {}
  const GFXDrawTable* GetDrawTable() const override;
  void Flip() override;
  void Present() override { Flip(); }
  void Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) override;
  bool SaveScreenshot(const char* fileName) override;
  void SetClipRect(const RectI* rect) override;
  void SetCursor(GFXBitmap* image, const Point2I* hotSpot) override;
  void SetCursorPosition(const Point2I* position) override;

  void ActivateGlideOutput();
  void DeactivateGlideOutput();
  // Triangles (0, i + 1, i + 2) of the vertex buffer's first count entries.
  void DrawFan(i32 count, bool clip, bool antiAlias);

  // ---- Render state ----
  void SetCombineMode(i32 mode);
  void SetConstantColor(u32 argb);
  void SetChromakeyEnable(bool on);
  u32 SetChromakey(u32 colour);
  void SetFogState(bool enable, u32 colour);
  void SetFog(bool on);
  void SetFogTable(f32 density, f32 exponent, f32 range);
  void SetDepthBufferMode(i32 mode);
  void SetDepthBufferModeOnly(i32 mode);
  i32 GetDepthBufferMode() const { return depthBufferMode; }
  i32 SetDepthBufferFunction(i32 function);
  bool SetDepthMask(bool on);
  void ResetDepthBias();
  void OverrideDepthFunction();
  void RestoreDepthFunction();
  void SetPanelDepthMask(bool on) { panelDepthMask = on; }
  bool IsPanelDepthMaskOn() const { return panelDepthMask; }
  void SelectLfbBuffer(bool auxiliary);
  bool ReadRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination);
  // The picture on show, which the last swap put in front.
  bool ReadFrontRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination);
  bool ReadDepthRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, void* destination);
  void WriteRegion(i32 x, i32 y, i32 w, i32 h, i32 rowStride, const void* source);
  void SetHints(u32 mask);
  u32 GetHints() const { return hints; }
  void SetTextureClamp(bool clamp);

  // ---- Textures ----
  void InitTextureMemory();
  void ReleaseTextures();
  bool SetTexture(GFXBitmap* bitmap);
  bool SelectPolygonTexture(GFXBitmap* bitmap);
  GlideTexture* DownloadTexture(GFXBitmap* bitmap, bool alphaForm);
  void RefreshTexture(GFXBitmap* bitmap);
  void EvictTextureRange(u32 low, u32 high);
  const std::vector<GlideTexture*>& GetTextureList() const { return textureList; }
  u32 GetCacheBase() const { return cacheBase; }
  u32 GetCacheTop() const { return cacheTop; }
  u32 GetCacheCursor() const { return cacheCursor; }
  bool IsAllocatingUpward() const { return allocateUpward != 0; }

  // ---- Frame-buffer transfers ----
  void LfbBlitBitmapClipped(GFXBitmap* bitmap, const RectI& source, const Point2I& destination,
                            const GlideLfbInfo& info, bool transparent, u32 flips);
  void LfbBlit8To16(i32 sourceStride, const u8* sourcePixels, const RectI& source,
                    const Point2I& destination, const GlideLfbInfo& info, bool transparent,
                    u32 flips);

  // ---- Drawing ----
  void DrawPolygonHw(const GFXPolygon& polygon);
  void DrawPointHw(const GFXPolyVertex& vertex, u32 colour, bool antiAlias, u8 alpha);
  void DrawLineHw(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour, bool antiAlias,
                  u8 alpha);
  void DrawRectOutline(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour, bool antiAlias,
                       u8 alpha);
  void FillQuad(const GFXPolyVertex& a, const GFXPolyVertex& b, u32 colour, bool antiAlias,
                u8 alpha);
  void DrawBitmapRectLfb(GFXBitmap* bitmap, const RectI& source, const Point2I& at, u32 flags);
  i32 DrawTextLfb(GFXFont* font, const Point2I& at, const char* text);
  void QueueLight(const GFXPolyVertex* vertex, f32 size, u32 colour, f32 intensity, u8 flag);
  void DrawQueuedLights();
  void DrawLight(const GFXPolyVertex& vertex, f32 size, u32 colour, f32 intensity, u8 flag);
  size_t GetQueuedLightCount() const { return lightQueue.size(); }

  // The 0x00RRGGBB constant colour of a draw colour: bit 31 gives it directly, otherwise a
  // palette index (black without a palette).
  u32 ResolveColour(u32 colour) const;
  i32 GetCombineMode() const { return combineMode; }
  u32 GetConstantColor() const { return constantColor; }
  u32 GetFogColor() const { return fogColor; }
  bool IsFogEnabled() const { return fogEnabled; }
  const u8* GetFogTable() const { return fogTable; }
  bool IsChromakeyEnabled() const { return chromakeyEnabled; }
  i32 GetLfbBuffer() const { return lfbBuffer; }
  const u32* GetTexturePalette() const { return texturePalette; }
  const CursorSaveRect& GetCursorSaveRect() const { return cursorSaveRect; }
  void SetCursorSaveRect(Point2I* position);

 private:
  void SaveUnderCursor();
  void RestoreUnderCursor();
  void DrawCursor(Point2I position);
  void SaveUnderShownCursor(Point2I position);
  void DownloadCursorImage(GFXBitmap* bitmap);
  bool SelectTexture(GFXBitmap* bitmap, bool alphaForm);
  static void ClearBitmapHandle(GlideTexture* entry);
  u32 ChooseTextureStart(u32 size);
  void SetVertexPositions(const GFXPolygon& polygon, i32 count);
  void SetVertexTexCoords(const GFXPolygon& polygon, i32 count, const GlideTexture* texture);
  GlideVertex MakeVertex(f32 x, f32 y, f32 w, u8 alpha) const;
  // Applies a bitmap's or font's own palette around a frame-buffer draw.
  GFXPalette* UseOwnPalette(GFXPalette* own);
  void RestorePalette(GFXPalette* kept, GFXPalette* own);

  u32 allocateUpward = 0;
  u32 texMinAddress = 0;
  u32 cacheBase = 0;
  u32 cacheTop = 0;
  u32 cacheCursor = 0;
  std::vector<GlideTexture*> textureList;
  i32 combineMode = 0;
  u32 constantColor = 0xFFFFFFFFu;
  bool fogEnabled = false;
  u32 fogColor = 0xFFFFFFFFu;
  f32 fogDensity = -1.0f;
  f32 fogExponent = -1.0f;
  f32 fogRange = -1.0f;
  bool chromakeyEnabled = false;
  u32 chromakeyValue = 1;
  bool mipmapEnabled = false;
  u32 texturePalette[256] = {};
  GlideVertex vertexBuffer[kVertexCapacity];
  u8 fogTable[64] = {};
  CursorSaveRect cursorSaveRect;
  bool cursorPresent = false;
  u16 cursorSaveBuffer[32 * 32] = {};
  // The picture under the cursor the front buffer shows, for reading the front buffer as
  // the picture alone.
  CursorSaveRect shownCursorRect;
  u16 shownCursorUnder[32 * 32] = {};
  Point2I cursorHotSpot{0, 0};
  GlideTexInfo cursorTexInfo;
  u8 cursorImage[32 * 32] = {};
  i32 depthFunction = 3;
  i32 depthBufferMode = 0;
  bool depthMask = true;
  i16 depthBias = 0;
  bool panelDepthMask = false;
  i32 lfbBuffer = 1;
  i32 savedDepthFunction = -1;
  u32 hints = 0;
  bool textureClamp = true;
  std::vector<GlideLight> lightQueue;
};
