// A bitmap font: a bitmap array of glyphs keyed by character code, each with a user record
// whose first word is the glyph's vertical offset, plus the font's metrics, colours and an
// optional palette. Stored as "PFNT" files (".pft").
#pragma once

#include "foundation/Point.h"
#include "graphics/GFXBitmapArray.h"

class GFXBitmap;
class GFXPalette;

// flags
constexpr u32 kFontFixedWidth = 0x2;
constexpr u32 kFontRecolourable = 0x4;
constexpr u32 kFontTransparentZero = 0x40;
constexpr u32 kFontWideCharacters = 0x200;

// justify
constexpr u32 kFontJustifyRight = 2;
constexpr u32 kFontJustifyCentre = 4;
constexpr u32 kFontJustifyMiddle = 8;
constexpr u32 kFontJustifyBottom = 32;
constexpr u32 kFontJustifyScaleToFit = 0x40;

// The colour of the box drawn for characters without a glyph.
constexpr u8 kMissingGlyphColour = 253;

class GFXFont : public GFXBitmapArray {
 public:
  GFXFont();
  ~GFXFont() override;

  static GFXFont* LoadFile(const char* path);
  static GFXFont* LoadStream(StreamIO& stream);
  bool ReadFile(const char* path);
  bool ReadStream(StreamIO& stream);
  static bool SaveFile(const GFXFont* font, const char* path);
  static bool SaveStream(const GFXFont* font, StreamIO& stream);
  u32 GetStoredSize() const;

  // The glyph of a character and, when asked, its user record. A character without a glyph
  // gets the missing-glyph box and a record of zeros; so does the record of a glyph whose
  // record is shorter than its offset word.
  void GetGlyph(u32 character, GFXBitmap** bitmap, const u8** record);
  // Text is zero-terminated 8-bit characters, or 16-bit ones with kFontWideCharacters.
  i32 GetStringWidth(const void* text);
  i32 GetStringHeight(const void* text);
  i32 GetLineHeight() const;
  i32 GetCharHeight(u32 character);
  i32 GetCharWidth(u32 character);

  void SetColor(u32 colour);
  void SetBackColor(u32 colour);
  void RemapColors(const u8* table);
  void SetTransparentBackground(bool on);

  // Installs a palette the font then owns (the previous one is deleted).
  void SetPalette(GFXPalette* newPalette);

  // The 44-byte block of the file, in this order.
  u32 flags = 1;
  u32 justify = 0;
  u32 reserved = 0;
  i32 height = 0;
  i32 width = 0;
  u32 foreColor = 255;
  u32 backColor = 0;
  i32 baseline = 0;
  Point2I scale;
  i32 spacing = 0;
  // Read from the file; the font owns it and deletes it.
  GFXPalette* palette = nullptr;
  GFXBitmap* missingGlyph = nullptr;

 private:
  void Translate(const u8* table);
  template <typename Unit>
  void ForEachCharacter(const void* text, auto&& visit);
};
