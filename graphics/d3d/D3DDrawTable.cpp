// The Direct3D draw table and the frame's execute buffer: polygons become transformed and
// lit vertices, fans of triangles and the render states they need, batched into one buffer
// that is executed at its limits, at the end of the frame and before a texture eviction.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/d3d/D3DSurface.h"
#include "graphics/raster/RectClip.h"
#include "graphics/raster/SoftDraw.h"

namespace {

constexpr i32 kVertexBytes = sizeof(plat::D3dTlVertex);
// The instruction area starts with one process-vertices instruction of this size. Its vertex count
// is known only when the buffer is flushed, so the space is reserved first and filled in later.
constexpr i32 kProcessBytes = sizeof(plat::D3dInstruction) + sizeof(plat::D3dProcessVertices);
// The most a polygon's states and its triangle header can add: six states in a new block.
constexpr i32 kPolygonStateBytes = 4 + 6 * 8 + 4;
// Sizes the working slots below and the arrays in DrawPiece; D3DDrawPolygon splits larger polygons
// so that no piece exceeds it.
constexpr i32 kMaxWorkingVertices = 12;
// Depth is divided by this value to bring it into the device's range of 0 to 1: a z of 50000
// becomes 0.25.
constexpr u32 kFarZ = 200000;
constexpr f32 kNearlyOne = 0.9999847412109375f;  // 1 - 2^-16

// Made by the first D3DBeginFrame and kept from frame to frame until ReleaseD3DExecuteBuffer. It
// stays null while the buffer can't be made, and polygons are then dropped.
GFXExecuteBuffer* gExecuteBuffer = nullptr;
bool gInScene = false;
bool gUnlockedForFrame = false;
// The number of locks D3DBeginFrame took off the page, which D3DEndFrame puts back.
i32 gRelockCount = 0;
// The clip the viewport was last matched to. Four times -1 means that no clip has been remembered
// yet.
RectI gRememberedClip(-1, -1, -1, -1);
bool gBufferFailureLogged = false;

bool SameRect(const RectI& a, const RectI& b) {
  return a.Left() == b.Left() && a.Top() == b.Top() && a.Right() == b.Right() &&
         a.Bottom() == b.Bottom();
}

void LogBufferFailureOnce() {
  if (gBufferFailureLogged) return;
  gBufferFailureLogged = true;
  plat::DebugPrintf(
      "Direct3D: the execute buffer could not be made or locked; frames are not drawn\n");
}

// Working polygon slots.
GFXPolygon gWorking;
GFXPolyTexCoord gTexSlots[kMaxWorkingVertices];
GFXPolyTexCoord* gTexPointers[kMaxWorkingVertices];
GFXPolyShade gShadeSlots[kMaxWorkingVertices];
GFXPolyShade* gShadePointers[kMaxWorkingVertices];

// Direct3D can't render to a surface that is locked, so the nested locks are released one by one.
// The count goes to PutBackLocks, which restores the same depth.
i32 TakeOffLocks(GFXSurface* page) {
  i32 count = 0;
  while (page->IsLocked()) {
    page->ReleaseLock();
    ++count;
  }
  return count;
}

void PutBackLocks(GFXSurface* page, i32 count) {
  for (i32 i = 0; i < count; ++i) page->AddLock();
}

// Builds an opaque colour word. Channels above 255 are held there, so that an overbright red can't
// spill into the alpha byte.
u32 Pack(u32 r, u32 g, u32 b) {
  return 0xFF000000u | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

// Shades carry 8 fraction bits: 0x8000 gives 128, a negative value 0, and 0x10000 or more is held
// at 255.
u32 ShadeByte(i32 v) { return static_cast<u32>(std::clamp(v >> 8, 0, 255)); }

// The intensity has 16 fraction bits, so 0x10000 leaves the channel as it is and 0x8000 turns 200
// into 100. The product is formed in 64 bits because a large intensity would overflow 32.
u32 Scaled(i32 intensity, u8 channel) {
  const i64 v = (static_cast<i64>(intensity) * channel) >> 16;
  return static_cast<u32>(std::clamp<i64>(v, 0, 255));
}

// ---- The table's empty entries ----
void NoReserved(GFXSurface*) {}

// Fills, bitmaps and text go through the software drawer into the locked 16-bit page. In a
// frame the polygons queued so far are executed first, so that what is drawn later stays over
// them, in the order the caller drew.
template <class Draw>
void DrawInSoftware(GFXSurface* page, Draw draw) {
  if (gInScene && gExecuteBuffer && gExecuteBuffer->IsLocked()) gExecuteBuffer->Flush();
  page->AddLock();
  // An 8-bit Direct3D page reports no pixel format, so the 16-bit colour table is built only for
  // pages that can use it.
  GFXPixelFormat format;
  if (GFXPalette* palette = page->GetPaletteObject(); palette && page->GetPixelFormat(&format))
    palette->BuildColorTable16(format);
  // When the lock failed there are no pixels and the drawing is skipped; the text functions then
  // return 0.
  if (page->GetPixels()) draw();
  page->ReleaseLock();
}

// The software drawer's lines and points write 8-bit pixels: on the 16-bit page they are
// plotted here, in the page's 16-bit colour of the palette index, cut to the clip.
void PlotLine16(GFXSurface* page, Point2I a, Point2I b, u32 colour) {
  const GFXPalette* palette = page->GetPaletteObject();
  if (!palette || !palette->colorTable16 || page->GetBitDepth() != 16) return;
  RectI clip = page->clipRect;
  // The clip rectangle is cut to the page first. The loop below writes without a bounds check, so
  // both ends of the line must lie inside the page.
  if (!IntersectRect(&clip, RectI(0, 0, page->width - 1, page->height - 1))) return;
  if (!ClipLineToRect(&a, &b, clip)) return;
  const u16 pixel = static_cast<u16>(palette->colorTable16[colour & 0xFF]);
  // Bresenham's line with dy held negative, so one error term serves all directions. From (0,0) to
  // (3,1) the error starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
  const i32 dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const i32 sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  for (i32 error = dx + dy;;) {
    std::memcpy(page->GetPixelAddressXY(a.x, a.y), &pixel, sizeof pixel);
    // The test follows the write, so a line whose ends are equal still plots its one pixel;
    // D3DDrawPoint relies on that.
    if (a.x == b.x && a.y == b.y) break;
    const i32 twice = 2 * error;
    if (twice >= dy) error += dy, a.x += sx;
    if (twice <= dx) error += dx, a.y += sy;
  }
}

void D3DDrawPoint(GFXSurface* page, const Point2I* point, u32 colour) {
  if (point) DrawInSoftware(page, [&] { PlotLine16(page, *point, *point, colour); });
}
void D3DDrawLine(GFXSurface* page, const Point2I* from, const Point2I* to, u32 colour) {
  if (from && to) DrawInSoftware(page, [&] { PlotLine16(page, *from, *to, colour); });
}
void D3DDrawRect(GFXSurface* page, const RectI* rect, u32 colour) {
  DrawInSoftware(page, [&] { SoftDrawRect(page, rect, colour); });
}
void D3DFillRect(GFXSurface* page, const RectI* rect, u32 colour) {
  DrawInSoftware(page, [&] { SoftFillRect(page, rect, colour); });
}
void D3DDrawBitmap(GFXSurface* page, GFXBitmap* bitmap, const Point2I* at, u32 flags) {
  DrawInSoftware(page, [&] { SoftDrawBitmap(page, bitmap, at, flags); });
}
void D3DDrawBitmapRect(GFXSurface* page, GFXBitmap* bitmap, const RectI* source, const Point2I* at,
                       u32 flags) {
  DrawInSoftware(page, [&] { SoftDrawBitmapRect(page, bitmap, source, at, flags); });
}
void D3DFillEllipse(GFXSurface* page, const RectI* rect, u32 colour) {
  DrawInSoftware(page, [&] { SoftFillEllipse(page, rect, colour); });
}
void D3DStretchBitmap(GFXSurface* page, GFXBitmap* bitmap, const Point2I* corner,
                      const Point2I* size, u32 flags) {
  DrawInSoftware(page, [&] { SoftStretchBitmap(page, bitmap, corner, size, flags); });
}
void D3DDrawVertexPoint(GFXSurface* page, const GFXPolyVertex* vertex, u32 colour) {
  if (!vertex) return;
  // The vertex's x and y are taken as whole pixels here; no sub-pixel shift is applied.
  const Point2I at(vertex->x, vertex->y);
  D3DDrawPoint(page, &at, colour);
}
void D3DDrawVertexLine(GFXSurface* page, const GFXPolyVertex* from, const GFXPolyVertex* to,
                       u32 colour, u8, u8) {
  if (!from || !to) return;
  const Point2I a(from->x, from->y), b(to->x, to->y);
  D3DDrawLine(page, &a, &b, colour);
}
// The panel's needles and windows are glyphs of image fonts.
i32 D3DDrawText(GFXSurface* page, GFXFont* font, const Point2I* at, const char* text) {
  i32 width = 0;
  DrawInSoftware(page, [&] { width = SoftDrawText(page, font, at, text); });
  return width;
}
i32 D3DDrawTextInRect(GFXSurface* page, GFXFont* font, const RectI* rect, const char* text) {
  i32 height = 0;
  DrawInSoftware(page, [&] { height = SoftDrawTextInRect(page, font, rect, text); });
  return height;
}

}  // namespace

// ---- The execute buffer ----

GFXExecuteBuffer* GFXExecuteBuffer::Begin(i32 capacity, i32 instructions, i32 vertexReserve,
                                          i32 instructionReserve, plat::Direct3DDevice* device,
                                          plat::Direct3DViewport* viewport) {
  // The instruction area must be larger than the reserved process-vertices instruction, or nothing
  // else would fit into it.
  if (!device || capacity <= 0 || instructions <= kProcessBytes) return nullptr;
  auto* eb = new (std::nothrow) GFXExecuteBuffer;
  if (!eb) return nullptr;
  // 0xFFFFFFFF marks a state whose value on the device is unknown, so the first setting of each
  // state is written out.
  std::fill(std::begin(eb->stateCache), std::end(eb->stateCache), 0xFFFFFFFFu);
  eb->device = device;
  eb->viewport = viewport;
  eb->vertexCapacity = capacity;
  eb->instructionBytes = instructions;
  // The reserves put the flush limits below the real sizes. With the values of D3DBeginFrame, 2048
  // less 10 gives 2038 vertices and 32000 less 100 gives 31900 instruction bytes.
  eb->vertexLimit = capacity - vertexReserve;
  eb->instructionLimit = instructions - instructionReserve;
  eb->description = plat::D3dExecuteBufferDesc{};
  eb->description.dwFlags = plat::kD3ddebBufSize;
  // Vertices and instructions share one allocation, with the vertices in front.
  eb->description.dwBufferSize = static_cast<u32>(instructions + kVertexBytes * capacity);
  // A buffer is handed out only when it is already locked and ready for writing; otherwise the
  // destructor releases whatever was created.
  if (plat::DdFailed(device->CreateExecuteBuffer(&eb->description, &eb->buffer, nullptr)) ||
      !eb->buffer || !eb->LockBuffer()) {
    delete eb;
    return nullptr;
  }
  return eb;
}

GFXExecuteBuffer::~GFXExecuteBuffer() { Release(); }

// A non-null bufferStart means the buffer is locked, so it is unlocked before its release. A
// second call finds no buffer and does nothing. The device and the viewport are not released here.
void GFXExecuteBuffer::Release() {
  if (!buffer) return;
  if (bufferStart) buffer->Unlock();
  buffer->Release();
  buffer = nullptr;
  bufferStart = vertexPointer = writePointer = instructionStart = nullptr;
}

// Maps the buffer and starts it empty, with the instructions placed behind room for vertexCapacity
// vertices. On failure bufferStart stays null, and the writing methods then return without
// touching memory.
bool GFXExecuteBuffer::LockBuffer() {
  bufferStart = nullptr;
  if (!buffer || plat::DdFailed(buffer->Lock(&description)) || !description.lpData) return false;
  bufferStart = vertexPointer = static_cast<u8*>(description.lpData);
  writePointer = instructionStart = bufferStart + kVertexBytes * vertexCapacity;
  openStateHeader = openTriangleHeader = nullptr;
  stateCount = triangleCount = 0;
  vertexCount = 0;
  // Only reserves the space for now; Flush writes the instruction again with the final count.
  WriteProcessVertices(0);
  writePointer = instructionStart + kProcessBytes;
  return true;
}

void GFXExecuteBuffer::WriteHeader(u8* at, u8 opcode, u8 size, u16 count) {
  const plat::D3dInstruction header{opcode, size, count};
  std::memcpy(at, &header, sizeof header);
}

// The vertices are already transformed and lit, so the device is told to copy them rather than to
// process them.
void GFXExecuteBuffer::WriteProcessVertices(u32 count) {
  WriteHeader(instructionStart, plat::kD3dopProcessVertices, sizeof(plat::D3dProcessVertices), 1);
  const plat::D3dProcessVertices entry{
      plat::kD3dprocessverticesCopy | plat::kD3dprocessverticesUpdateExtents, 0, 0, count, 0};
  std::memcpy(instructionStart + sizeof(plat::D3dInstruction), &entry, sizeof entry);
}

// Writes a header with a count of 0, which CloseStateBlock corrects later. A stateCount of 0 means
// that no block is open, so the caller must add a state and count it straight away.
void GFXExecuteBuffer::OpenStateBlock() {
  if (stateCount != 0 || !bufferStart) return;
  openStateHeader = writePointer;
  WriteHeader(writePointer, plat::kD3dopStateRender, sizeof(plat::D3dState), 0);
  writePointer += sizeof(plat::D3dInstruction);
  // Ends an open triangle block by patching its earlier header. Nothing is written at
  // writePointer, so doing this after the new header is harmless, and at most one kind of block
  // stays open.
  CloseTriangleBlock();
}

void GFXExecuteBuffer::CloseStateBlock() {
  if (stateCount == 0) return;
  WriteHeader(openStateHeader, plat::kD3dopStateRender, sizeof(plat::D3dState),
              static_cast<u16>(stateCount));
  stateCount = 0;
}

// The counterpart of OpenStateBlock: consecutive polygons without a state change between them
// share one triangle instruction.
void GFXExecuteBuffer::OpenTriangleBlock() {
  if (triangleCount != 0 || !bufferStart) return;
  openTriangleHeader = writePointer;
  WriteHeader(writePointer, plat::kD3dopTriangle, sizeof(plat::D3dTriangle), 0);
  writePointer += sizeof(plat::D3dInstruction);
  CloseStateBlock();
}

void GFXExecuteBuffer::CloseTriangleBlock() {
  if (triangleCount == 0) return;
  WriteHeader(openTriangleHeader, plat::kD3dopTriangle, sizeof(plat::D3dTriangle),
              static_cast<u16>(triangleCount));
  triangleCount = 0;
}

void GFXExecuteBuffer::SetRenderState(u32 state, u32 value) {
  if (state >= 128 || !bufferStart) return;
  // Values the device already has are skipped. The second test is needed because a real value of
  // 0xFFFFFFFF would otherwise look cached when it only means unknown.
  if (stateCache[state] != value || stateCache[state] == 0xFFFFFFFFu) {
    stateCache[state] = value;
    OpenStateBlock();
    const plat::D3dState entry{state, value};
    std::memcpy(writePointer, &entry, sizeof entry);
    writePointer += sizeof entry;
    ++stateCount;
  }
  // This may execute the buffer, and locking it again can fail, so callers test IsLocked after
  // setting states.
  if (writePointer - instructionStart >= instructionLimit) Flush();
}

// Must be called before a polygon's states and vertices are written. It flushes when the whole
// polygon would not fit.
void GFXExecuteBuffer::MakeRoom(i32 count) {
  if (!bufferStart) return;
  const i64 instructionRoom =
      (bufferStart + kVertexBytes * vertexCapacity + instructionBytes) - writePointer;
  // The last 4 bytes are for the closing exit instruction. A polygon of 12 vertices needs 56 + 80
  // + 4 = 140 bytes, so under a limit of 31900 it flushes once 31760 bytes are in use.
  const i64 needed = kPolygonStateBytes + 8 * std::max(count - 2, 0) + 4;
  // Room in the buffer, and no flush at the instruction limit in the middle of the polygon.
  if (vertexCount + count > vertexCapacity || needed > instructionRoom ||
      (writePointer - instructionStart) + needed >= instructionLimit) {
    Flush();
  }
}

// Turns the n vertices that the caller has already copied to the vertex pointer into a fan, then
// moves past them. With n = 5 and base 20 the triangles are (20,21,22), (20,22,23) and (20,23,24).
void GFXExecuteBuffer::AddPolygon(i32 n) {
  if (!bufferStart || n < 3) return;
  OpenTriangleBlock();
  const i32 base = vertexCount;
  for (i32 i = 2; i < n; ++i) {
    const plat::D3dTriangle t{static_cast<u16>(base), static_cast<u16>(base + i - 1),
                              static_cast<u16>(base + i),
                              static_cast<u16>(i == 2 ? 0x0700 : 0x071F)};
    std::memcpy(writePointer, &t, sizeof t);
    writePointer += sizeof t;
  }
  triangleCount += n - 2;
  vertexPointer += kVertexBytes * n;
  vertexCount += n;
  // The limit is tested after the polygon is complete, so a flush here never splits one.
  if (vertexCount >= vertexLimit) Flush();
}

void GFXExecuteBuffer::Flush() {
  if (!bufferStart) return;
  // Fills in the reserved instruction now that the number of vertices is final.
  WriteProcessVertices(static_cast<u32>(vertexCount));
  // Nothing was queued, so the buffer stays locked and the device isn't called.
  if (writePointer == instructionStart + kProcessBytes) return;
  // With states but no vertices the process-vertices instruction is stepped over. LockBuffer sets
  // instructionStart back afterwards.
  if (vertexCount == 0) instructionStart += kProcessBytes;
  WriteHeader(writePointer, plat::kD3dopExit, 0, 0);
  writePointer += sizeof(plat::D3dInstruction);
  // The block headers lie in the mapped memory, so their counts must be patched before Unlock.
  CloseTriangleBlock();
  CloseStateBlock();
  buffer->Unlock();
  plat::D3dExecuteData data;
  data.dwVertexCount = static_cast<u32>(vertexCount);
  data.dwInstructionOffset = static_cast<u32>(instructionStart - bufferStart);
  data.dwInstructionLength = static_cast<u32>(writePointer - instructionStart);
  buffer->SetExecuteData(&data);
  // The viewport is read from gD3DState and not from the one given to Begin, because
  // CreateD3DViewport may have released that one and made another since.
  device->Execute(buffer, gD3DState.viewport, plat::kD3dexecuteUnclipped);
  // The device keeps its states across executions, and so does the cache.
  if (!LockBuffer()) LogBufferFailureOnce();
}

GFXExecuteBuffer* GetD3DExecuteBuffer() { return gExecuteBuffer; }

// ReleaseDirect3D calls this before it lets go of the device. The remembered clip is forgotten
// too, since it belonged to a viewport that is about to go.
void ReleaseD3DExecuteBuffer() {
  delete gExecuteBuffer;
  gExecuteBuffer = nullptr;
  gInScene = false;
  gRememberedClip = RectI(-1, -1, -1, -1);
}

// ---- Polygons ----

GFXPolygon* PrepareD3DPolygon(GFXPolygon* polygon, GFXPalette*) {
  // Shades and texture coordinates are copied into the shared slots, while the vertices stay the
  // caller's own and are only pointed to.
  GFXPolygon& w = gWorking;
  w = GFXPolygon{};
  w.vertices = polygon->vertices;
  w.vertexCount = std::min(polygon->vertexCount, kMaxWorkingVertices);
  w.flags = polygon->flags;
  w.colour = polygon->colour;
  w.texture = polygon->texture;
  w.subpixelBits = polygon->subpixelBits;
  w.texCoords = gTexPointers;
  w.shades = gShadePointers;
  const u32 f = polygon->flags;
  for (i32 i = 0; i < w.vertexCount; ++i) {
    gTexPointers[i] = &gTexSlots[i];
    gShadePointers[i] = &gShadeSlots[i];
    // The slots keep the values of the previous polygon, so they are emptied before those this
    // polygon supplies are filled in.
    gShadeSlots[i] = GFXPolyShade{};
    gTexSlots[i] = GFXPolyTexCoord{};
  }
  if (polygon->shades) {
    if (f & PolyGouraud) {
      for (i32 i = 0; i < w.vertexCount; ++i) {
        gShadeSlots[i].red = polygon->shades[i]->red;
        gShadeSlots[i].green = polygon->shades[i]->green;
        gShadeSlots[i].blue = polygon->shades[i]->blue;
      }
    } else if (f & (PolyFlatShade | PolyHaze)) {
      // A flat polygon has its colour in slot 0 only; the haze below is still copied for each
      // vertex.
      gShadeSlots[0] = *polygon->shades[0];
    }
    if (f & (PolyHaze | PolyHazePixel)) {
      for (i32 i = 0; i < w.vertexCount; ++i) gShadeSlots[i].haze = polygon->shades[i]->haze;
    }
  }
  if ((f & PolyTextured) && polygon->texCoords) {
    for (i32 i = 0; i < w.vertexCount; ++i) {
      const GFXPolyTexCoord& uv = *polygon->texCoords[i];
      // Perspective coordinates are stored multiplied by w, and DrawPiece divides them again: u =
      // 0.5 with w = 0.25 is held as 0.125 and comes out as 0.5. A w of 0 gives coordinates of 0,
      // which DrawPiece leaves undivided.
      const f32 scale = (f & PolyPerspective) ? polygon->vertices[i]->w : 1.0f;
      gTexSlots[i] = GFXPolyTexCoord{uv.u * scale, uv.v * scale};
    }
  }
  return &w;
}

namespace {

// One polygon of at most 12 vertices.
void DrawPiece(GFXSurface* page, GFXPolygon* polygon) {
  // Builds the finished vertices in a local array first, and touches the execute buffer's vertices
  // only when room is made and the states are set.
  GFXExecuteBuffer* eb = gExecuteBuffer;
  GFXPalette* palette = page->GetPaletteObject();
  const u32 shift = (polygon->flags & PolySubpixel)
                        ? static_cast<u32>(std::clamp(polygon->subpixelBits, 0, 16))
                        : 0u;
  GFXPolygon* w = PrepareD3DPolygon(polygon, palette);
  const i32 n = w->vertexCount;
  if (n < 3) return;
  const u32 f = w->flags;
  const bool textured = (f & PolyTextured) != 0;
  u32 handle = 0;
  // The handle is fetched before anything of this polygon is queued, so if the cache flushes the
  // buffer only earlier polygons are executed. A handle of 0 draws without a texture.
  if (textured && gD3DState.sheetCache && w->texture) {
    handle = gD3DState.sheetCache->GetTextureHandle(w->texture, palette, f, eb);
  }
  plat::D3dTlVertex out[kMaxWorkingVertices];
  // Removes the fraction bits without losing the fraction: with 4 bits the scale is 1/16, and an x
  // of 1608 becomes 100.5.
  const f32 scale = 1.0f / static_cast<f32>(1u << shift);
  for (i32 i = 0; i < n; ++i) {
    const GFXPolyVertex& v = *w->vertices[i];
    out[i] = plat::D3dTlVertex{};
    out[i].sx = static_cast<f32>(v.x) * scale;
    out[i].sy = static_cast<f32>(v.y) * scale;
    const f32 z = static_cast<f32>(v.z) * scale / static_cast<f32>(kFarZ);
    out[i].sz = z > kNearlyOne ? kNearlyOne : z;
  }
  bool gouraud = false;
  bool perspective = false;
  if (!textured) {
    // Without a palette an untextured polygon is black. With one, its colour is the palette entry,
    // multiplied by the shade at each vertex only for Gouraud polygons.
    GFXPaletteEntry e{0, 0, 0, 0};
    if (palette) e = palette->entries[w->colour & 0xFF];
    for (i32 i = 0; i < n; ++i) {
      if (f & PolyGouraud) {
        const GFXPolyShade& s = *w->shades[i];
        out[i].color = Pack(Scaled(s.red, e.red), Scaled(s.green, e.green), Scaled(s.blue, e.blue));
      } else {
        // The true blue: an RGB device shows what it is given.
        out[i].color = Pack(e.red, e.green, e.blue);
      }
    }
    gouraud = (f & PolyGouraud) != 0;
  } else {
    perspective = (f & PolyPerspective) != 0;
    for (i32 i = 0; i < n; ++i) {
      const f32 vw = w->vertices[i]->w;
      if (perspective && vw != 0.0f) {
        out[i].tu = w->texCoords[i]->u / vw;
        out[i].tv = w->texCoords[i]->v / vw;
        out[i].rhw = vw;
      } else {
        out[i].tu = w->texCoords[i]->u;
        out[i].tv = w->texCoords[i]->v;
        out[i].rhw = 1.0f;
      }
      // Gouraud takes the shade of each vertex, flat shading takes the first for the whole
      // polygon, and with neither the vertices are white.
      const GFXPolyShade* s = (f & PolyGouraud)                        ? w->shades[i]
                              : (f & PolyFlatShade) && polygon->shades ? polygon->shades[0]
                                                                       : nullptr;
      out[i].color =
          s ? Pack(ShadeByte(s->red), ShadeByte(s->green), ShadeByte(s->blue)) : 0xFFFFFFFFu;
    }
    gouraud = (f & PolyGouraud) != 0;
  }
  bool fog = false;
  u32 fogColour = 0;
  if (palette && (f & (PolyHaze | PolyHazePixel))) {
    const GFXPaletteEntry& e =
        palette->entries[palette->LookupShadeHaze(1, 0, palette->GetMaxHaze())];
    fogColour = static_cast<u32>(e.red) << 16 | static_cast<u32>(e.green) << 8 | e.blue;
    // Gouraud shading goes with the haze, which can differ between vertices. A flat polygon has
    // equal colours at its vertices, so its colour still looks flat.
    fog = gouraud = true;
    // Direct3D reads the fog factor from the alpha of the specular colour, where 255 is clear and
    // 0 is all fog. A haze of 0x4000 is byte 64 and gives 191.
    for (i32 i = 0; i < n; ++i) out[i].specular = (255u - ShadeByte(w->shades[i]->haze)) << 24;
  } else if (palette && palette->GetHazeLevel() != 0 && palette->GetMaxHaze() != 0) {
    const GFXPaletteEntry& e =
        palette->entries[palette->LookupShadeHaze(1, 0, palette->GetMaxHaze())];
    fogColour = static_cast<u32>(e.red) << 16 | static_cast<u32>(e.green) << 8 | e.blue;
    fog = true;
    // The palette's haze level as a share of its deepest haze.
    const u32 level = std::min(palette->GetHazeLevel(), palette->GetMaxHaze());
    // At level 2 of 8 the share is 2 * 255 / 8 = 63 and the factor 192. The deepest haze gives 0,
    // and the branch's condition rules out a division by zero.
    const u32 factor = 255u - level * 255u / palette->GetMaxHaze();
    for (i32 i = 0; i < n; ++i) out[i].specular = factor << 24;
  } else {
    for (i32 i = 0; i < n; ++i) out[i].specular = 0xFF000000u;
  }
  eb->MakeRoom(n);
  if (!eb->IsLocked()) return;
  // These are the six states counted in kPolygonStateBytes; adding another means raising that
  // constant, or MakeRoom will reserve too little.
  eb->SetTexturePerspective(perspective ? 1 : 0);
  eb->SetFogEnable(fog ? 1 : 0);
  eb->SetFogColour(fogColour);
  eb->SetRenderState(plat::kD3drsMonoEnable, 1);
  eb->SetShadeMode(gouraud ? plat::kD3dshadeGouraud : plat::kD3dshadeFlat);
  eb->SetTextureHandle(handle);
  if (!eb->IsLocked()) return;
  // The copy goes to the current vertex pointer, which AddPolygon then moves on. No flush may come
  // between the two.
  std::memcpy(eb->GetVertexPointer(), out, sizeof(plat::D3dTlVertex) * static_cast<size_t>(n));
  eb->AddPolygon(n);
}

}  // namespace

void D3DDrawPolygon(GFXSurface* page, GFXPolygon* polygon) {
  if (!page || !polygon || !polygon->vertices) return;
  // Between frames (the panel's arrow needles are drawn after the scene's frame ended) the
  // polygon gets a frame of its own, so it is drawn at once and over what lies there.
  if (!gInScene) {
    // D3DBeginFrame sets gInScene for a page that isn't null, so the call below goes one level
    // deep and no further.
    D3DBeginFrame(page);
    D3DDrawPolygon(page, polygon);
    D3DEndFrame(page);
    return;
  }
  if (!gExecuteBuffer || !gExecuteBuffer->IsLocked()) return;
  // The caller's record stays as it was: a copy is drawn, opaque, with red, green and blue
  // through the clipper.
  GFXPolygon copy = *polygon;
  copy.flags = (copy.flags & ~PolyTranslucent) | PolyRGB;
  // A polygon whose flags ask for shades it doesn't bring is dropped whole, and so is a textured
  // one without coordinates.
  if ((copy.flags & PolyGouraud || copy.flags & (PolyFlatShade | PolyHaze | PolyHazePixel)) &&
      !copy.shades)
    return;
  if ((copy.flags & PolyTextured) && !copy.texCoords) return;
  const i32 n = copy.vertexCount;
  if (n < 3) return;
  // The camera sets its clip after the frame began: the device clips to the viewport, so the
  // viewport follows the page's clip, after the polygons queued for the old one are drawn.
  if (!SameRect(gRememberedClip, page->clipRect)) {
    gExecuteBuffer->Flush();
    CreateD3DViewport(&page->clipRect);
    gRememberedClip = page->clipRect;
    if (!gExecuteBuffer->IsLocked()) return;
  }
  // Larger polygons go as fans of at most 12 vertices sharing the first.
  GFXPolyVertex* vertices[kMaxWorkingVertices];
  GFXPolyTexCoord* uvs[kMaxWorkingVertices];
  GFXPolyShade* shades[kMaxWorkingVertices];
  // With n = 20 the first piece takes vertices 0 and 1 to 11, the second 0 and 11 to 19: 10 + 8
  // triangles, the same 18 as the whole fan.
  for (i32 first = 1; first + 1 < n;) {
    const i32 take = std::min(n - first, kMaxWorkingVertices - 1);
    auto pick = [&](i32 slot, i32 index) {
      vertices[slot] = copy.vertices[index];
      uvs[slot] = copy.texCoords ? copy.texCoords[index] : nullptr;
      shades[slot] = copy.shades ? copy.shades[index] : nullptr;
    };
    pick(0, 0);
    for (i32 i = 0; i < take; ++i) pick(i + 1, first + i);
    GFXPolygon piece = copy;
    piece.vertices = vertices;
    piece.texCoords = copy.texCoords ? uvs : nullptr;
    piece.shades = copy.shades ? shades : nullptr;
    piece.vertexCount = take + 1;
    DrawPiece(page, &piece);
    // Steps back by one so that the last vertex of a piece starts the next one and no triangle is
    // left out. Since take is at least 2 here, the loop advances.
    first += take - 1;
  }
}

// Opens the scene with the page unlocked. D3DEndFrame must follow, as it executes what was queued
// and restores the locks.
void D3DBeginFrame(GFXSurface* page) {
  if (!page) return;
  gRelockCount = TakeOffLocks(page);
  gUnlockedForFrame = gRelockCount > 0;
  const RectI& clip = page->clipRect;
  if (SameRect(gRememberedClip, RectI(-1, -1, -1, -1))) {
    gRememberedClip = clip;
  } else if (!SameRect(gRememberedClip, clip)) {
    CreateD3DViewport(&clip);
    gRememberedClip = clip;
  }
  if (!gExecuteBuffer) {
    gExecuteBuffer =
        GFXExecuteBuffer::Begin(2048, 32000, 10, 100, GetD3DDevice(), GetD3DViewport());
    // A later frame tries again to make the buffer, but the failure is reported once.
    if (!gExecuteBuffer) LogBufferFailureOnce();
  }
  if (plat::Direct3DDevice* device = GetD3DDevice()) device->BeginScene();
  // Set even without a device or a buffer, because D3DDrawPolygon would otherwise keep opening
  // frames of its own.
  gInScene = true;
}

void D3DEndFrame(GFXSurface* page) {
  // The queued polygons must be executed while the scene is still open, and the locks can return
  // only after it has ended.
  if (gExecuteBuffer) gExecuteBuffer->Flush();
  if (plat::Direct3DDevice* device = GetD3DDevice()) device->EndScene();
  if (gUnlockedForFrame && page) {
    PutBackLocks(page, gRelockCount);
    gUnlockedForFrame = false;
    gRelockCount = -1;
  }
  gInScene = false;
}

void D3DClear(GFXSurface* page, u32 colour) {
  if (!page || page->GetKind() != GFXSurface::KindDirect3D) return;
  auto* d3d = static_cast<GFXD3DSurface*>(page);
  const i32 locks = TakeOffLocks(page);
  const i32 index = static_cast<i32>(colour & 0xFF);
  // The background material is rebuilt only when the index changes, since that creates a new
  // Direct3D object.
  if (index != GFXD3DSurface::GetBackgroundColour(d3d))
    GFXD3DSurface::SetBackgroundColour(d3d, index);
  GFXD3DSurface::ClearTarget(d3d);
  GFXD3DSurface::ClearDepth(d3d);
  PutBackLocks(page, locks);
}

const GFXDrawTable* GetD3DDrawTable() {
  // The entries are matched to the table's fields by position, so their order must follow the
  // declaration of GFXDrawTable.
  static const GFXDrawTable table = {
      D3DClear,          D3DDrawPoint,   D3DDrawLine,   SoftDrawEllipse,   D3DFillEllipse,
      D3DDrawRect,       D3DFillRect,    D3DDrawBitmap, D3DDrawBitmapRect, D3DStretchBitmap,
      NoReserved,        D3DDrawPolygon, D3DDrawText,   D3DDrawTextInRect, D3DDrawVertexPoint,
      D3DDrawVertexLine, nullptr,        nullptr,       nullptr,           nullptr,
      D3DBeginFrame,     D3DEndFrame};
  return &table;
}
