// Feeds one input to every graphics loader: bitmaps (with every stop level), bitmap arrays,
// fonts and palettes, each as a fresh stream over the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/MemStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXBitmapArray.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  std::vector<u8> bytes(data, data + size);
  auto stream = [&bytes](MemRWStream& s) {
    s.Attach(static_cast<u32>(bytes.size()), bytes.data());
  };
  MemRWStream s;
  for (u32 stop = 0; stop < 3; ++stop) {
    stream(s);
    GFXBitmap::Delete(GFXBitmap::LoadStream(s, kBitmapLoadPalette, stop), true);
  }
  stream(s);
  delete GFXBitmapArray::LoadStream(s, kBitmapLoadPalette | kBitmapArrayExpand);
  stream(s);
  if (GFXFont* font = GFXFont::LoadStream(s)) {
    // Zero-terminated both as bytes and as 16-bit characters, whatever the font's flags say.
    const u16 text[] = {0x4B4B, 0xE9E9, 0};
    font->GetStringWidth(text);
    font->GetStringHeight(text);
    font->SetColor(12);
    delete font;
  }
  stream(s);
  if (GFXPalette* palette = GFXPalette::LoadStream(s, 0)) {
    volatile u8 sink = palette->GetShadeRow(0x8000)[255];
    sink = palette->GetTranslucencyRow(1)[0xFFFF];
    (void)sink;
    palette->BuildTextureTable16(true);
    delete palette;
  }
  return 0;
}
