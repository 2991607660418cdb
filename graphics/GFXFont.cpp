/*
 * Measures text, recolours glyphs, and reads and writes fonts as chunks. Measuring goes through
 * GetGlyph, which hands out a cached box for characters without a glyph, so fixed-width strings
 * are the one case that needs no lookup. Recolouring rewrites the glyph pixels in place, and
 * foreColor and backColor record which pixel values now stand for text and background. Reading
 * replaces the font's contents chunk by chunk; saving writes the same order back, with sizes
 * computed beforehand.
 */
#include "graphics/GFXFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXChunk.h"
#include "graphics/GFXFileIO.h"
#include "graphics/GFXPalette.h"

namespace {

// The record of a character without a glyph, and of glyphs whose records are too short.
const u8 kZeroRecord[16] = {};

// Eleven 32-bit words, from flags to spacing; the chunk count before them in the head chunk is not
// included.
constexpr u32 kFontBlockSize = 44;
// The largest scale a font file may carry, 256 times in 16.16.
constexpr i32 kFontMaxScale = 256 << 16;

}  // namespace

GFXFont::GFXFont() : scale(0x10000, 0x10000) {}

GFXFont::~GFXFont() {
  // The box is held outside the glyph array, so it is deleted separately.
  GFXBitmap::Delete(missingGlyph, true);
  delete palette;
}

void GFXFont::SetPalette(GFXPalette* newPalette) {
  // Installing the palette already held must not delete it.
  if (palette != newPalette) delete palette;
  palette = newPalette;
}

// ---- Glyphs and measuring ----

void GFXFont::GetGlyph(u32 character, GFXBitmap** bitmap, const u8** record) {
  // The range check comes before the cast, so a large code cannot turn into a negative key.
  GFXBitmap* glyph = character <= static_cast<u32>(kBitmapArrayMaxKey)
                         ? GetBitmap(static_cast<i32>(character))
                         : nullptr;
  if (glyph) {
    if (record) {
      const u8* data = recordSize >= 4 ? GetUserData(static_cast<i32>(character)) : nullptr;
      *record = data ? data : kZeroRecord;
    }
    *bitmap = glyph;
    return;
  }
  // Half the cell width but at least 5: a cell 12 wide gives a box of 6, a cell 0 wide one of 5.
  const i32 boxWidth = std::clamp(std::max(width / 2, 5), 1, kBitmapMaxSide);
  const i32 boxHeight = std::clamp(height, 1, kBitmapMaxSide);
  // The box is reused until the cell size changes, which frees the old one; a pointer from an
  // earlier call is then stale. If creation fails, the caller gets a null bitmap.
  if (!missingGlyph || missingGlyph->width != boxWidth || missingGlyph->height != boxHeight) {
    GFXBitmap::Delete(missingGlyph, true);
    missingGlyph = GFXBitmap::Create(boxWidth, boxHeight, 8);
    if (missingGlyph) std::memset(missingGlyph->bits, kMissingGlyphColour, missingGlyph->imageSize);
  }
  if (record) *record = kZeroRecord;
  *bitmap = missingGlyph;
}

template <typename Unit>
void GFXFont::ForEachCharacter(const void* text, auto&& visit) {
  const u8* p = static_cast<const u8*>(text);
  for (;; p += sizeof(Unit)) {
    Unit c;
    // Copied bytewise, so 16-bit text needs no alignment. It ends at a whole zero unit, not at the
    // first zero byte.
    std::memcpy(&c, p, sizeof c);
    if (c == 0) break;
    visit(static_cast<u32>(c));
  }
}

i32 GFXFont::GetStringWidth(const void* text) {
  i64 total = 0;
  auto add = [&](u32 c) {
    if (flags & kFontFixedWidth) {
      // Each character adds its spacing, and the one after the last is taken off below. Three
      // characters of width 8 and spacing 1 make 27 - 1 = 26, or 39 at a scale of 0x18000.
      total += static_cast<i64>(width) + spacing;
    } else {
      GFXBitmap* glyph = nullptr;
      GetGlyph(c, &glyph, nullptr);
      total += (glyph ? glyph->width : 0) + static_cast<i64>(spacing);
    }
  };
  if (text) {
    if (flags & kFontWideCharacters) {
      ForEachCharacter<u16>(text, add);
    } else {
      ForEachCharacter<u8>(text, add);
    }
  }
  // Held to 32 bits before scaling, so the 64-bit product cannot overflow however long the
  // text is or whatever a font file says.
  const i64 span = std::clamp<i64>(total - spacing, INT32_MIN, INT32_MAX);
  return static_cast<i32>(std::clamp<i64>((span * scale.x) >> 16, INT32_MIN, INT32_MAX));
}

i32 GFXFont::GetStringHeight(const void* text) {
  i64 tallest = 0;
  auto look = [&](u32 c) {
    GFXBitmap* glyph = nullptr;
    GetGlyph(c, &glyph, nullptr);
    // Takes the bitmap height alone; the vertical offset in the glyph's record plays no part.
    if (glyph) tallest = std::max<i64>(tallest, glyph->height);
  };
  if (text) {
    if (flags & kFontWideCharacters) {
      ForEachCharacter<u16>(text, look);
    } else {
      ForEachCharacter<u8>(text, look);
    }
  }
  return static_cast<i32>((tallest * scale.y) >> 16);
}

i32 GFXFont::GetLineHeight() const {
  // Uses the font's cell height, not its glyphs, and rounds down: 15 at a scale of 0x18000 gives
  // 22.
  return static_cast<i32>((static_cast<i64>(height) * scale.y) >> 16);
}

i32 GFXFont::GetCharHeight(u32 character) {
  GFXBitmap* glyph = nullptr;
  GetGlyph(character, &glyph, nullptr);
  return glyph ? static_cast<i32>((static_cast<i64>(glyph->height) * scale.y) >> 16) : 0;
}

i32 GFXFont::GetCharWidth(u32 character) {
  GFXBitmap* glyph = nullptr;
  GetGlyph(character, &glyph, nullptr);
  return glyph ? static_cast<i32>((static_cast<i64>(glyph->width) * scale.x) >> 16) : 0;
}

// ---- Colours ----

void GFXFont::Translate(const u8* table) {
  for (i32 i = 0; i < count; ++i) {
    GFXBitmap* glyph = bitmaps ? bitmaps[i] : nullptr;
    // Only 8-bit pixels can index the 256-entry table. The missing-glyph box is not in this array
    // and keeps its colour.
    if (!glyph || !glyph->bits || glyph->depth != 8) continue;
    for (u32 k = 0; k < glyph->imageSize; ++k) glyph->bits[k] = table[glyph->bits[k]];
  }
}

void GFXFont::SetColor(u32 colour) {
  if (!(flags & kFontRecolourable)) return;
  u8 table[256];
  for (u32 i = 0; i < 256; ++i) table[i] = static_cast<u8>(i);
  // The background entry is set first, so the foreground wins when both colours are equal. With
  // foreground 255 and background 0, SetColor(7) turns 255 into 7 and leaves 0 alone. A colour of
  // 256 or more matches no pixel and gets no entry.
  if (backColor < 256) table[backColor] = static_cast<u8>(backColor);
  if (foreColor < 256) table[foreColor] = static_cast<u8>(colour);
  Translate(table);
  // The next call looks for this value. Pixels that already had it can no longer be told from the
  // text.
  foreColor = colour;
}

void GFXFont::SetBackColor(u32 colour) {
  if (!(flags & kFontRecolourable)) return;
  u8 table[256];
  for (u32 i = 0; i < 256; ++i) table[i] = static_cast<u8>(i);
  if (backColor < 256) table[backColor] = static_cast<u8>(colour);
  // Written last, so that pixels shared by both colours stay with the foreground.
  if (foreColor < 256) table[foreColor] = static_cast<u8>(foreColor);
  Translate(table);
  backColor = colour;
}

void GFXFont::RemapColors(const u8* table) {
  // The caller's table decides every pixel, whether or not the font is recolourable; foreColor is
  // left as it was.
  backColor = 0;
  Translate(table);
}

void GFXFont::SetTransparentBackground(bool on) {
  // Changes the recorded colour, not the pixels; passing false does nothing.
  if (on) backColor = 0;
}

// ---- Files ----

GFXFont* GFXFont::LoadStream(StreamIO& stream) {
  auto* font = new (std::nothrow) GFXFont;
  if (!font) return nullptr;
  if (!font->ReadStream(stream)) {
    // A failed read can leave a half-filled font, so it is not handed out.
    delete font;
    return nullptr;
  }
  return font;
}

GFXFont* GFXFont::LoadFile(const char* path) {
  GfxFileReader file(path);
  return file.IsOpen() ? LoadStream(file.Stream()) : nullptr;
}

bool GFXFont::ReadFile(const char* path) {
  GfxFileReader file(path);
  return file.IsOpen() && ReadStream(file.Stream());
}

bool GFXFont::ReadStream(StreamIO& stream) {
  Destroy();
  // Reading works in place: a failure further on returns with the old palette already gone.
  SetPalette(nullptr);
  ChunkReader reader(stream);
  bool sawHead = false;
  for (;;) {
    const ChunkReader::Result next = reader.Next();
    if (next == ChunkReader::kDone) break;
    if (next == ChunkReader::kFail) return false;
    switch (reader.tag) {
      case kTagPFNT:
        reader.EnterContainer();
        // Skips EndChunk, because the chunks inside the container come next.
        continue;
      case kTagHead: {
        u32 head[1 + kFontBlockSize / 4];
        if (sawHead || reader.size < sizeof head || !stream.ReadBytes(sizeof head, head)) {
          GfxDebug("PFNT: bad head chunk\n");
          return false;
        }
        // Every value is checked before any is stored, so a refused head leaves the metrics
        // unchanged.
        const i32 cellHeight = static_cast<i32>(head[4]), cellWidth = static_cast<i32>(head[5]);
        if (cellHeight < 0 || cellHeight > kBitmapMaxSide || cellWidth < 0 ||
            cellWidth > kBitmapMaxSide) {
          GfxDebug("PFNT: cell of %d x %d\n", cellWidth, cellHeight);
          return false;
        }
        const i32 scaleX = static_cast<i32>(head[9]), scaleY = static_cast<i32>(head[10]);
        const i32 gap = static_cast<i32>(head[11]);
        if (scaleX <= 0 || scaleX > kFontMaxScale || scaleY <= 0 || scaleY > kFontMaxScale) {
          GfxDebug("PFNT: scale of 0x%X x 0x%X\n", head[9], head[10]);
          return false;
        }
        // Negative spacing is allowed and draws characters closer together.
        if (gap < -kBitmapMaxSide || gap > kBitmapMaxSide) {
          GfxDebug("PFNT: spacing of %d\n", gap);
          return false;
        }
        sawHead = true;
        // The low 24 bits count the chunks after the head: SaveStream writes 2 with a palette and
        // 1 without.
        reader.SetChunksLeft(head[0] & 0xFFFFFF);
        flags = head[1];
        justify = head[2];
        reserved = head[3];
        height = cellHeight;
        width = cellWidth;
        foreColor = head[6];
        backColor = head[7];
        baseline = static_cast<i32>(head[8]);
        scale.x = scaleX;
        scale.y = scaleY;
        spacing = gap;
        break;
      }
      case kTagPPAL: {
        auto* loaded = new (std::nothrow) GFXPalette;
        if (loaded && !loaded->ReadBody(stream, reader.BodyEnd())) {
          delete loaded;
          loaded = nullptr;
          GfxDebug("PFNT: palette does not load\n");
        }
        // A palette that fails to load is not fatal; the font goes on with none.
        SetPalette(loaded);
        break;
      }
      case kTagPBMA:
        // A glyph array that does not load leaves the font without glyphs: every character
        // then draws as the missing-glyph box.
        if (!GFXBitmapArray::ReadStream(stream, 0, reader.BodyEnd()))
          GfxDebug("PFNT: glyphs do not load\n");
        break;
      default:
        // An unknown chunk is refused only in first place; later ones are passed over.
        if (reader.IsFirst()) {
          GfxDebug("PFNT: not a font\n");
          return false;
        }
        break;
    }
    if (!reader.EndChunk()) return false;
  }
  if (!reader.Leave()) return false;
  if (!sawHead) {
    GfxDebug("PFNT: no head chunk\n");
    return false;
  }
  return true;
}

u32 GFXFont::GetStoredSize() const {
  // 56 is the head chunk: an 8-byte header, the 4-byte count and the 44-byte block. The font's own
  // header is not counted.
  return 56 + (palette ? 8 + palette->GetStoredSize() : 0) + 8 + GFXBitmapArray::GetStoredSize(0);
}

bool GFXFont::SaveStream(const GFXFont* font, StreamIO& stream) {
  if (!font) return false;
  // The size goes out before the contents, so GetStoredSize must match exactly what is written
  // below.
  WriteChunkHeader(stream, kTagPFNT, font->GetStoredSize());
  WriteChunkHeader(stream, kTagHead, 4 + kFontBlockSize);
  // The order must match the head indices in ReadStream.
  const u32 head[1 + kFontBlockSize / 4] = {
      font->palette ? 2u : 1u,
      font->flags,
      font->justify,
      font->reserved,
      static_cast<u32>(font->height),
      static_cast<u32>(font->width),
      font->foreColor,
      font->backColor,
      static_cast<u32>(font->baseline),
      static_cast<u32>(font->scale.x),
      static_cast<u32>(font->scale.y),
      static_cast<u32>(font->spacing),
  };
  stream.WriteBytes(sizeof head, head);
  if (font->palette && !GFXPalette::SaveStream(font->palette, stream, 0)) return false;
  if (!GFXBitmapArray::SaveStream(font, stream, 0)) return false;
  // The header and head writes are not checked one by one; the stream's status reports their
  // failure here.
  return stream.GetStatus() == kStreamOk;
}

bool GFXFont::SaveFile(const GFXFont* font, const char* path) {
  if (!font) return false;
  GfxFileWriter file(path);
  return file.IsOpen() && file.Finish(SaveStream(font, file.Stream()));
}
