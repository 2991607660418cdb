// 2D images into the Glide frame buffer: 8-bit palettised pixels written as 16-bit colours
// (or, into the depth buffer, as a depth mask), blits from other surfaces and the
// screenshot of the back buffer.
#include <cstring>
#include <memory>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFileIO.h"
#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/raster/RectClip.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace {

constexpr int kWriteOnly = 1;
constexpr int kAuxBuffer = 2;
constexpr int kAnyWriteMode = 0xFF;
constexpr u32 kMirror = 0x1;
constexpr u32 kFlip = 0x2;

// Each channel loses its low bits by shifting, without rounding. Red 255, green 128 and blue 8
// give 0xFC01 in 5-6-5 and 0x7E01 in 5-5-5, where green keeps five bits and red sits one bit
// lower.
u16 Pack16(bool rgb555, const GFXPaletteEntry& c) {
  if (rgb555) return static_cast<u16>(((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
  return static_cast<u16>(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

// The screenshot's headers: a 640 by 480 bottom-up 16-bit bit-field bitmap.
struct ScreenshotHeader {
  // 14 bytes of file header, 40 of info header and 12 of colour masks; a plain byte array leaves
  // no room for compiler padding.
  u8 bytes[66];
};
ScreenshotHeader MakeScreenshotHeader(u32 width, u32 height) {
  ScreenshotHeader h{};
  // For 640 by 480 this is 614400, which makes the file size below 614466. Rows are not padded,
  // which the format allows only while width * 2 is a multiple of four, as 1280 is.
  const u32 imageSize = width * height * 2;
  // Both writers store the low byte first, one byte at a time, so neither the machine's byte order
  // nor the alignment of an offset such as 2 matters.
  auto put16 = [&h](int at, u32 v) {
    h.bytes[at] = static_cast<u8>(v);
    h.bytes[at + 1] = static_cast<u8>(v >> 8);
  };
  auto put32 = [&h](int at, u32 v) {
    for (int i = 0; i < 4; ++i) h.bytes[at + i] = static_cast<u8>(v >> (8 * i));
  };
  h.bytes[0] = 'B';
  h.bytes[1] = 'M';
  put32(2, 66 + imageSize);
  put32(10, 66);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 16);
  // Compression 3 means bit fields: a reader takes the channel layout from the three masks at
  // offset 54, which describe 5-6-5 pixels.
  put32(30, 3);
  put32(34, imageSize);
  put32(54, 0xF800);
  put32(58, 0x07E0);
  put32(62, 0x001F);
  return h;
}

}  // namespace

u32 PackRgb16Pair(bool rgb555, const GFXPaletteEntry* first, const GFXPaletteEntry* second) {
  const u32 low = first ? Pack16(rgb555, *first) : 0u;
  const u32 high = second ? Pack16(rgb555, *second) : 0u;
  return low | (high << 16);
}

// The whole picture is read into memory before the file is opened, so a failed read never touches
// the named file.
bool FXSurface::SaveScreenshot(const char* fileName) {
  if (!fileName) return false;
  const size_t pixelsCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<u16[]> frame(new (std::nothrow) u16[pixelsCount]);
  if (!frame) {
    plat::OutputDebugString("Glide screenshot: no memory for the frame\n");
    return false;
  }
  const i32 rowBytes = width * 2;
  if (!ReadRegion(0, 0, width, height, rowBytes, frame.get())) {
    plat::OutputDebugString("Glide screenshot: the back buffer could not be read\n");
    return false;
  }
  bool written = false;
  {
    GfxFileWriter file(fileName);
    if (!file.IsOpen()) return false;
    const ScreenshotHeader header =
        MakeScreenshotHeader(static_cast<u32>(width), static_cast<u32>(height));
    bool ok = file.Stream().Write(sizeof header.bytes, header.bytes);
    // The positive height in the header promises bottom-up rows, so the frame is walked backwards;
    // the first failed write ends the loop and Finish is told of it.
    for (i32 y = height - 1; ok && y >= 0; --y) {
      ok = file.Stream().Write(static_cast<u32>(rowBytes),
                               frame.get() + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    written = file.Finish(ok);
  }
  if (!written) plat::DebugPrintf("Glide screenshot: %s could not be written whole\n", fileName);
  return written;
}

// Copies without scaling and turns the source's 8-bit indices into colours through this surface's
// palette, not the source's.
void FXSurface::Blit(GFXSurface* source, const RectI* sourceRect, const Point2I* destination) {
  if (!palette || !source || !sourceRect || !destination) return;
  GlideLfbInfo info;
  // Glide reads the structure's size from this field, so it has to be set before the lock.
  info.size = 20;
  if (!gGlideApi.grLfbLock(kWriteOnly, lfbBuffer, kAnyWriteMode, 0, false, &info)) return;
  // The source is released below only if it was locked here, so a lock the caller already holds
  // outlives the call.
  const bool tookLock = !source->IsLocked();
  if (tookLock) source->AddLock();
  // Both rectangles are cut first: to the source's pixels and to this screen.
  RectI from = *sourceRect;
  RectI sourceBounds;
  source->GetBounds(&sourceBounds);
  // Right and Bottom are inclusive: source columns 10 to 19 placed at x 100 cover 100 to 109.
  RectI to(destination->x, destination->y, destination->x + from.Right() - from.Left(),
           destination->y + from.Bottom() - from.Top());
  RectI screen;
  GetBounds(&screen);
  // A source that fails these tests copies nothing but still runs on to the unlock calls;
  // returning here would leave the frame buffer locked.
  if (source->GetPixels() && source->GetBitDepth() == 8 &&
      ClipBlitRects(&from, sourceBounds, &to, screen)) {
    LfbBlit8To16(source->GetStride(), source->GetPixels(), from, to.upperLeft, info, false, 0);
  }
  if (tookLock) source->ReleaseLock();
  gGlideApi.grLfbUnlock(kWriteOnly, lfbBuffer);
}

// A mirrored or flipped image loses what is cut from the destination on the opposite side
// of the source.
void FXSurface::LfbBlitBitmapClipped(GFXBitmap* bitmap, const RectI& source,
                                     const Point2I& destination, const GlideLfbInfo& info,
                                     bool transparent, u32 flips) {
  if (!bitmap || !bitmap->bits) return;
  RectI from = source;
  RectI bitmapBounds(0, 0, bitmap->width - 1, std::abs(bitmap->height) - 1);
  const RectI wanted = from;
  if (!IntersectRect(&from, bitmapBounds)) return;
  Point2I at(destination.x + (from.Left() - wanted.Left()),
             destination.y + (from.Top() - wanted.Top()));
  RectI to(at.x, at.y, at.x + from.Right() - from.Left(), at.y + from.Bottom() - from.Top());
  if (to.Right() < clipRect.Left() || to.Left() > clipRect.Right() ||
      to.Bottom() < clipRect.Top() || to.Top() > clipRect.Bottom())
    return;
  const RectI whole = to;
  if (!IntersectRect(&to, clipRect)) return;
  const i32 cutLeft = to.Left() - whole.Left(), cutRight = whole.Right() - to.Right();
  const i32 cutTop = to.Top() - whole.Top(), cutBottom = whole.Bottom() - to.Bottom();
  const bool mirror = (flips & kMirror) != 0, flip = (flips & kFlip) != 0;
  // Take source columns 0 to 9 drawn at x -3 with the clip starting at 0, so cutLeft is 3.
  // Unmirrored, the source becomes 3 to 9. Mirrored, it becomes 0 to 6, because screen column 0
  // then shows source column 6.
  from.Left() += mirror ? cutRight : cutLeft;
  from.Right() -= mirror ? cutLeft : cutRight;
  from.Top() += flip ? cutBottom : cutTop;
  from.Bottom() -= flip ? cutTop : cutBottom;
  if (from.Left() > from.Right() || from.Top() > from.Bottom()) return;
  LfbBlit8To16(bitmap->stride, bitmap->bits, from, to.upperLeft, info, transparent, flips);
}

void FXSurface::LfbBlit8To16(i32 sourceStride, const u8* sourcePixels, const RectI& source,
                             const Point2I& destination, const GlideLfbInfo& info, bool transparent,
                             u32 flips) {
  if (!sourcePixels || !info.buffer || !palette) return;
  const i32 w = source.Right() - source.Left() + 1, h = source.Bottom() - source.Top() + 1;
  const bool depthMode = lfbBuffer == kAuxBuffer;
  const bool rgb555 = info.writeMode != 0;
  for (i32 r = 0; r < h; ++r) {
    const i32 y = destination.y + r;
    if (y < 0 || y >= height) continue;
    const i32 sourceRow = (flips & kFlip) ? source.Top() + h - 1 - r : source.Top() + r;
    const u8* from =
        sourcePixels + static_cast<std::ptrdiff_t>(sourceRow) * sourceStride + source.Left();
    u16* to = reinterpret_cast<u16*>(static_cast<u8*>(info.buffer) +
                                     static_cast<std::ptrdiff_t>(y) * info.stride);
    // Every pixel is tested on its own: the second of a pair never lands past the last column.
    for (i32 j = 0; j < w; ++j) {
      const i32 x = destination.x + j;
      if (x < 0 || x >= width) continue;
      const u8 index = from[(flips & kMirror) ? w - 1 - j : j];
      if (depthMode) {
        // In the depth buffer a non-zero index becomes the nearest depth and index 0 the farthest.
        // The transparent flag has no say here: index 0 is written too, which clears older mask
        // pixels.
        to[x] = index ? 0x0000 : 0xFFFF;
      } else if (!(transparent && index == 0)) {
        to[x] = Pack16(rgb555, palette->entries[index]);
      }
    }
  }
}
