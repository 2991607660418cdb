/*
 * Hands a clip's colours and decoded frames to GDI, as a logical palette and as a stretched 8-bit
 * bitmap.
 */
#include "platform/video/ClipDrawing.h"

#include <cstring>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace plat::video {

Hpalette CreateClipPalette(const ClipPalette& colors) {
  // LogPalette already holds one entry, so room for 255 more makes 256. The caller owns the
  // palette returned and has to delete it.
  std::vector<uint8_t> storage(sizeof(LogPalette) + 255 * sizeof(PaletteEntry));
  auto* log = reinterpret_cast<LogPalette*>(storage.data());
  log->palVersion = 0x300;
  log->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    log->palPalEntry[i] = {colors[i].red, colors[i].green, colors[i].blue, 0};
  return CreatePalette(log);
}

void DrawClipFrame(Hdc dc, const AviClip& clip, const uint8_t* pixels, const Rect& to) {
  if (!dc || !pixels) return;
  const int width = clip.Width(), height = clip.Height();
  std::vector<uint8_t> storage(sizeof(BitmapInfoHeader) + 256 * sizeof(RgbQuad));
  auto* info = reinterpret_cast<BitmapInfo*>(storage.data());
  // The negative height marks the rows as top-down, matching the order DecodeFrame gives; a
  // positive one would draw the picture upside down.
  info->bmiHeader = {sizeof(BitmapInfoHeader), width, -height, 1, 8, kBiRgb, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) {
    const ClipColor& c = clip.Palette()[i];
    info->bmiColors[i] = {c.blue, c.green, c.red, 0};
  }
  // Rows of a DIB are whole words: the clip's rows are copied into padded ones.
  const int stride = (width + 3) & ~3;
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&rows[static_cast<size_t>(y) * stride], pixels + static_cast<size_t>(y) * width,
                static_cast<size_t>(width));
  StretchDIBits(dc, to.left, to.top, to.Width(), to.Height(), 0, 0, width, height, rows.data(),
                info, kDibRgbColors, kSrcCopy);
}

}  // namespace plat::video
