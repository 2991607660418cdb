/*
 * Opens the Glide board on demand and wraps its 640 by 480 screen in a surface that switches the
 * board's output on and off. ProbeGlide finds the board and opens the screen; CreateFXSurface
 * builds on that, and the constructor sends the starting state on which the cached setters rely.
 * Flip ends a frame: it draws the cursor as a textured square into the back buffer, swaps, and
 * then wipes the older cursor from the buffer that comes back. The board facts found by the probe
 * are shared state that decides how output is released and whether the cursor is drawn.
 */
#include "graphics/glide/FXSurface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXPalette.h"
#include "graphics/MaterialView.h"
#include "graphics/PolygonSubmit.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"

namespace {

bool gGlideOpen = false;
GlideHwConfig gGlideHwConfig;
bool gGlideBoardIsType1 = false;
bool gGlideHighRevisionBoard = false;
// Makes Flip do its cursor work for one more frame after the cursor is hidden, since the buffer
// that comes back still holds a drawn cursor.
bool gGlideCursorShownLastFrame = false;

constexpr i32 kScreenWidth = 640;
constexpr i32 kScreenHeight = 480;
constexpr int kResolution640x480 = 7;
constexpr u32 kOutputActivate = 1;
constexpr u32 kOutputRelease = 2;
constexpr int kBackBuffer = 1;
constexpr int kDitherOff = 0;
constexpr int kDither4x4 = 2;
constexpr int kPaletteTable = 2;
constexpr int kBothMipmapHalves = 3;
constexpr i32 kCursorSide = 32;
constexpr i32 kCursorLod = 3;
constexpr i32 kSquareAspect = 3;
// The most polls of the pending-swap count before a flip swaps anyway.
constexpr int kMaxPendingPolls = 1000;

bool ReadBackBuffer(GFXSurface* surface, u16* pixels, i32 rowBytes) {
  FXSurface* fx = FXSurface::From(surface);
  return fx && fx->ReadRegion(0, 0, fx->GetWidth(), fx->GetHeight(), rowBytes, pixels);
}

const GlideDisplayBackEnd kGlideBackEnd = {ProbeGlide, CreateFXSurface, ReadBackBuffer};

}  // namespace

// Once Glide is open, further calls return at once. The board flags are cleared first and set only
// after the output opens, so a failed probe leaves both false.
bool ProbeGlide() {
  if (gGlideOpen) return true;
  if (!LoadGlideApi()) return false;
  const GlideApi& g = gGlideApi;
  gGlideBoardIsType1 = false;
  gGlideHighRevisionBoard = false;
  gGlideHwConfig.boardCount = 0;
  g.grSstQueryBoards(&gGlideHwConfig);
  if (gGlideHwConfig.boardCount == 0) return false;
  g.grGlideInit();
  if (!g.grSstQueryHardware(&gGlideHwConfig)) return false;
  g.grSstSelect(0);
  // An output that does not open is no Glide: the probe fails, and the next one tries again.
  if (!g.grSstWinOpen(nullptr, kResolution640x480, 0, 0, 0, 2, 1)) {
    plat::DebugPrintf("Glide: the 640 x 480 output did not open\n");
    g.grGlideShutdown();
    return false;
  }
  gGlideOpen = true;
  const plat::glide::GlideBoard& first = gGlideHwConfig.boards[0];
  gGlideBoardIsType1 = first.type == 1;
  gGlideHighRevisionBoard = first.type == 0 && first.revision > 0x1000;
  return true;
}

// Asking can open the board: while Glide is closed this runs the probe, as the flags mean nothing
// before it.
bool GlideSharesDisplay() {
  if (!gGlideOpen) ProbeGlide();
  return gGlideBoardIsType1 || gGlideHighRevisionBoard;
}

bool IsGlideHighRevisionBoard() { return gGlideHighRevisionBoard; }
bool IsGlideOpen() { return gGlideOpen; }

void ShutdownGlide() {
  if (!gGlideOpen) return;
  gGlideApi.grSstWinClose();
  gGlideApi.grGlideShutdown();
  gGlideOpen = false;
}

GFXSurface* CreateFXSurface(i32 width, i32 height) {
  if (!ProbeGlide() || width != kScreenWidth || height != kScreenHeight) return nullptr;
  FXSurface* surface = new (std::nothrow) FXSurface;
  if (!surface) return nullptr;
  surface->width = width;
  surface->height = height;
  surface->stride = 2048;
  // Inclusive corners, 0 to 639 and 0 to 479; the constructor does not know the size, so the clip
  // is set here.
  const RectI whole(0, 0, width - 1, height - 1);
  surface->SetClipRect(&whole);
  return surface;
}

void InstallGlideDisplayBackEnd() {
  SetGlideDisplayBackEnd(&kGlideBackEnd);
  SetPolygonLightQueue(&QueueGlideLight);
}

FXSurface* FXSurface::From(GFXSurface* surface) {
  return surface && surface->GetKind() == KindGlide ? dynamic_cast<FXSurface*>(surface) : nullptr;
}

// State goes to Glide directly because the cached setters would see their own default values and
// send nothing. InitTextureMemory follows the query for the lowest texture address, and
// SetDepthBufferMode clears and swaps both buffers.
FXSurface::FXSurface() {
  const GlideApi& g = gGlideApi;
  textureList.reserve(300);
  lightQueue.reserve(5);
  kind = KindGlide;
  depth = 16;
  isPrimary = 1;
  g.grConstantColorValue(constantColor);
  g.grFogMode(0);
  g.grFogColorValue(fogColor);
  g.grChromakeyValue(chromakeyValue);
  g.grChromakeyMode(0);
  g.grTexMipMapMode(0, 0, false);
  texMinAddress = g.grTexMinAddress(0);
  // The info points at the surface's own cursorImage, so the pointer stays valid as long as the
  // surface does.
  cursorTexInfo = GlideTexInfo{kCursorLod, kCursorLod, kSquareAspect,
                               plat::glide::kTexFormatPalette8, cursorImage};
  InitTextureMemory();
  SetDepthBufferMode(2);
  savedDepthFunction = -1;
  lfbBuffer = 1;
  g.grTexCombine(0, 1, 0, 1, 0, false, false);
  g.grTexFilterMode(0, 1, 1);
  g.grTexClampMode(0, 1, 1);
  g.grGammaCorrectionValue(1.0f);
  g.grCullMode(0);
  ActivateGlideOutput();
}

FXSurface::~FXSurface() {
  ReleaseTextures();
  SetMaterialTextureMode(kMaterialTextureSoftware);
  // An empty value counts as set.
  if (!std::getenv("SST_DUALHEAD")) DeactivateGlideOutput();
  // Textures and output are let go while Glide is still open. A board that does not share the
  // display stays open, so the next surface finds the probe already done.
  if (GlideSharesDisplay()) ShutdownGlide();
}

void FXSurface::ActivateGlideOutput() {
  if (!GlideSharesDisplay() && gGlideOpen) gGlideApi.grSstControl(kOutputActivate);
}

void FXSurface::DeactivateGlideOutput() {
  if (!GlideSharesDisplay() && gGlideOpen) gGlideApi.grSstControl(kOutputRelease);
}

// The range arguments are ignored and the whole table is rebuilt. Entry 0 equals the starting
// chroma key, 1, so index 0 can be keyed out; 254 and 255 are fixed as black and white.
// Frame-buffer copies read the palette itself, but textures use this table, so entries edited
// later reach textures only through another call.
void FXSurface::SetPalette(GFXPalette* newPalette, i32, i32, u8) {
  palette = newPalette;
  if (palette) {
    // The haze colour is used as an index into 256 entries, so a value above 255 is replaced, in
    // the caller's palette itself.
    if (palette->GetHazeColor() > 255) palette->SetHazeColor(87);
    texturePalette[0] = 0x00000001u;
    texturePalette[254] = 0xFF000000u;
    texturePalette[255] = 0xFFFFFFFFu;
    for (i32 i = 1; i <= 253; ++i) {
      const GFXPaletteEntry& e = palette->entries[i];
      texturePalette[i] = 0xFF000000u | (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
    }
  } else {
    std::fill(std::begin(texturePalette), std::end(texturePalette), 0u);
  }
  gGlideApi.grTexDownloadTable(0, kPaletteTable, texturePalette);
}

void FXSurface::SetPaletteDeferred(GFXPalette* newPalette, i32 first, i32 count, u8) {
  SetPalette(newPalette, first, count, 1);
}

void FXSurface::SetClipRect(const RectI* rect) {
  if (!rect) return;
  // The rectangle is kept as given, while Glide's window has exclusive ends: a right edge of 639
  // is sent as 640.
  clipRect = *rect;
  // The clip window cannot start left of or above the screen.
  gGlideApi.grClipWindow(static_cast<u32>(std::max(0, rect->Left())),
                         static_cast<u32>(std::max(0, rect->Top())),
                         static_cast<u32>(std::max(0, rect->Right() + 1)),
                         static_cast<u32>(std::max(0, rect->Bottom() + 1)));
}

void FXSurface::Flip() {
  const GlideApi& g = gGlideApi;
  allocateUpward ^= 1;
  i32 restore = 3;
  // With the depth mask off the cursor's square leaves no depth behind.
  SetDepthMask(false);
  const bool cursorWork = !gGlideBoardIsType1 && (cursorPresent || gGlideCursorShownLastFrame);
  if (cursorWork) {
    restore = SetDepthBufferFunction(7);
    // cursorSaveRect still holds the previous frame's cursor place. The pixels there are taken
    // from the new picture before the cursor is drawn; after the swap, the returning buffer shows
    // the old cursor at that same place, and RestoreUnderCursor paints them over it.
    SaveUnderCursor();
    // Marks the saved picture as absent until SaveUnderShownCursor succeeds, so that
    // ReadFrontRegion never patches in stale pixels.
    shownCursorRect.x = -1;
    if (cursorPresent) {
      SaveUnderShownCursor(cursorPosition);
      DrawCursor(cursorPosition);
    }
  }
  for (int polls = 0; polls < kMaxPendingPolls && g.grBufferNumPending() > 1; ++polls) {
    plat::Sleep(0);
  }
  g.grBufferSwap(1);
  SetDepthMask(true);
  if (cursorWork) {
    SetDepthBufferFunction(restore);
    RestoreUnderCursor();
    // Must follow the restore, which still needs the old rectangle; from here on it describes the
    // cursor just shown.
    SetCursorSaveRect(&cursorPosition);
    gGlideCursorShownLastFrame = cursorPresent;
  }
}

// The image is copied into the surface's own 32 by 32 buffer, so that any bitmap is safe to
// give: a smaller one is padded with the transparent index 0, a larger one is cut.
void FXSurface::SetCursor(GFXBitmap* image, const Point2I* hotSpot) {
  cursorPresent = image != nullptr;
  if (!image) return;
  if (image->depth != 8 || !image->bits) {
    plat::DebugPrintf("Glide cursor: a %d-bit bitmap cannot be the cursor\n", image->depth);
    cursorPresent = false;
    return;
  }
  // The hot spot is subtracted only in SetCursorPosition, so a new one takes effect at the next
  // move.
  cursorHotSpot = hotSpot ? *hotSpot : Point2I(0, 0);
  DownloadCursorImage(image);
}

void FXSurface::DownloadCursorImage(GFXBitmap* bitmap) {
  std::fill(std::begin(cursorImage), std::end(cursorImage), u8{0});
  const i32 w = std::min(bitmap->width, kCursorSide);
  const i32 h = std::min(bitmap->height < 0 ? -bitmap->height : bitmap->height, kCursorSide);
  // Going through GetAddress row by row copes with any stride and with a negative height.
  for (i32 y = 0; y < h; ++y)
    std::memcpy(cursorImage + y * kCursorSide, bitmap->GetAddress(0, y), w);
  cursorTexInfo.data = cursorImage;
  gGlideApi.grTexDownloadMipMap(0, texMinAddress, kBothMipmapHalves, &cursorTexInfo);
}

void FXSurface::SetCursorPosition(const Point2I* position) {
  if (!position) return;
  cursorPosition.Set(position->x - cursorHotSpot.x, position->y - cursorHotSpot.y);
}

// Also clamps the caller's point in place, so Flip pulls cursorPosition itself onto the screen. At
// x 630 on a 640 wide screen the saved width is 10 instead of 32.
void FXSurface::SetCursorSaveRect(Point2I* position) {
  position->x = std::clamp(position->x, 0, width - 1);
  position->y = std::clamp(position->y, 0, height - 1);
  cursorSaveRect = {position->x, position->y, std::min(width - position->x, kCursorSide),
                    std::min(height - position->y, kCursorSide)};
}

void FXSurface::SaveUnderCursor() {
  if (cursorSaveRect.x <= -1) return;
  gGlideApi.grLfbReadRegion(kBackBuffer, static_cast<u32>(cursorSaveRect.x),
                            static_cast<u32>(cursorSaveRect.y),
                            static_cast<u32>(cursorSaveRect.width),
                            static_cast<u32>(cursorSaveRect.height), 64, cursorSaveBuffer);
}

void FXSurface::RestoreUnderCursor() {
  if (cursorSaveRect.x <= -1) return;
  const GlideApi& g = gGlideApi;
  g.grDitherMode(kDitherOff);
  g.grLfbWriteRegion(kBackBuffer, static_cast<u32>(cursorSaveRect.x),
                     static_cast<u32>(cursorSaveRect.y), 0, static_cast<u32>(cursorSaveRect.width),
                     static_cast<u32>(cursorSaveRect.height), 64, cursorSaveBuffer);
  g.grDitherMode(kDither4x4);
}

// Uses the same clamping as DrawCursor, so the saved pixels lie exactly under the square. Rows
// stay 32 pixels apart even when the rectangle is cut, as ReadFrontRegion expects.
void FXSurface::SaveUnderShownCursor(Point2I position) {
  position.x = std::clamp(position.x, clipRect.Left(), clipRect.Right());
  position.y = std::clamp(position.y, clipRect.Top(), clipRect.Bottom());
  const CursorSaveRect r{position.x, position.y, std::min(width - position.x, kCursorSide),
                         std::min(height - position.y, kCursorSide)};
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0) return;
  if (gGlideApi.grLfbReadRegion(kBackBuffer, static_cast<u32>(r.x), static_cast<u32>(r.y),
                                static_cast<u32>(r.width), static_cast<u32>(r.height),
                                kCursorSide * 2, shownCursorUnder))
    shownCursorRect = r;
}

void FXSurface::DrawCursor(Point2I position) {
  position.x = std::clamp(position.x, clipRect.Left(), clipRect.Right());
  position.y = std::clamp(position.y, clipRect.Top(), clipRect.Bottom());
  const f32 x = static_cast<f32>(position.x), y = static_cast<f32>(position.y);
  const f32 corners[4][4] = {
      {x, y, 0, 0}, {x + 32, y, 255, 0}, {x + 32, y + 32, 255, 255}, {x, y + 32, 0, 255}};
  for (i32 i = 0; i < 4; ++i) {
    GlideVertex& v = vertexBuffer[i];
    v = GlideVertex{};
    v.x = corners[i][0];
    v.y = corners[i][1];
    v.oow = v.tmu[0].oow = 1.0f;
    v.ooz = 1.0f;
    v.r = v.g = v.b = v.a = 255.0f;
    v.tmu[0].sow = corners[i][2];
    v.tmu[0].tow = corners[i][3];
  }
  // Fog would tint the cursor. Mode 5 draws the texture opaquely, and the chroma key removes its
  // index 0 texels. These settings stay in force after the swap, but the caches know of them.
  SetFogState(false, 0);
  SetCombineMode(5);
  SetChromakeyEnable(true);
  const GlideApi& g = gGlideApi;
  g.grTexSource(0, texMinAddress, kBothMipmapHalves, &cursorTexInfo);
  // Point sampling keeps the key colour from blending into the cursor's edges. The filter has no
  // cache, so it is put back by hand after the draw.
  g.grTexFilterMode(0, 0, 0);
  DrawFan(4, false, false);
  g.grTexFilterMode(0, 1, 1);
}

// Four vertices give triangles 0, 1, 2 and 0, 2, 3; fewer than three draw nothing, and a count
// above the buffer's 16 is cut.
void FXSurface::DrawFan(i32 count, bool clip, bool antiAlias) {
  const GlideApi& g = gGlideApi;
  count = std::min(count, kVertexCapacity);
  for (i32 i = 0; i + 2 < count; ++i) {
    const GlideVertex* a = &vertexBuffer[0];
    const GlideVertex* b = &vertexBuffer[i + 1];
    const GlideVertex* c = &vertexBuffer[i + 2];
    if (clip && antiAlias) {
      g.guAADrawTriangleWithClip(a, b, c);
    } else if (clip) {
      g.guDrawTriangleWithClip(a, b, c);
    } else if (antiAlias) {
      g.grAADrawTriangle(a, b, c, 1, 1, 1);
    } else {
      g.grDrawTriangle(a, b, c);
    }
  }
}
