// The 256-colour palette of the 8-bit graphics and the lookup tables that let the rasterisers
// shade, haze and blend palette indexes without leaving 8 bits: the shade/haze table, the
// translucency tables and the mask of indexes colour matching may return. Files: the chunked
// "PPAL" form and RIFF "PAL " palettes, both read and written.
#pragma once

#include <memory>

#include "foundation/Stream.h"
#include "foundation/Types.h"

// One palette entry, laid out as a Windows palette entry.
struct GFXPaletteEntry {
  u8 red;
  u8 green;
  u8 blue;
  u8 flags;
};
static_assert(sizeof(GFXPaletteEntry) == 4, "palette entries are 4 bytes in every file");

constexpr u8 kPaletteNoCollapse = 4;

// The channel layout of a 15- or 16-bit pixel; a channel's mask is ((1 << bits) - 1) << shift.
struct GFXPixelFormat {
  u32 redBits;
  u32 redShift;
  u32 greenBits;
  u32 greenShift;
  u32 blueBits;
  u32 blueShift;
  u32 alphaShift;
  u32 alphaBits;
};
static_assert(sizeof(GFXPixelFormat) == 32, "eight words");

u32 PackColor(const GFXPixelFormat& format, u32 r, u32 g, u32 b, u32 a);
u32 PackColorRGB(const GFXPixelFormat& format, u32 r, u32 g, u32 b);

// Save flag: write the RIFF form instead of "PPAL".
constexpr u32 kPaletteSaveRiff = 0x80000000u;

class GFXPalette {
 public:
  GFXPalette();
  ~GFXPalette();
  GFXPalette(const GFXPalette&) = delete;
  GFXPalette& operator=(const GFXPalette&) = delete;

  static GFXPalette* CreateFromEntries(const GFXPaletteEntry* source);
  // 256 Windows colour-table entries (blue, green, red, reserved).
  static GFXPalette* CreateFromColorTable(const u8* quads);
  static void Delete(GFXPalette* palette, bool free);

  void SetEntries(const GFXPaletteEntry* source);
  void GetEntries(GFXPaletteEntry* out) const;
  // Exchanges everything the two palettes hold, colours and tables, so that a palette the
  // surfaces point at can take a newly loaded one's contents without changing its address.
  void SwapContents(GFXPalette& other);
  void SetFromColorTable(const u8* quads);
  void GetColorTable(u8* quads) const;

  // ---- Files ----
  static GFXPalette* LoadFile(const char* path);
  static GFXPalette* LoadStream(StreamIO& stream, u32 flags);
  bool ReadFile(const char* path, u32 flags);
  // Reads "PPAL" chunks or a RIFF palette from the stream's position.
  bool ReadStream(StreamIO& stream, u32 flags);
  // The same, carrying on inside a container whose header the caller read (its end known).
  bool ReadBody(StreamIO& stream, i64 containerEnd);
  bool ReadRiff(StreamIO& stream);
  static bool SaveFile(const GFXPalette* palette, const char* path, u32 flags);
  static bool SaveStream(const GFXPalette* palette, StreamIO& stream, u32 flags);
  u32 GetStoredSize() const;

  // ---- Colour matching; colours are red | green << 8 | blue << 16 ----
  bool IsAllowed(u32 index) const;
  u32 FindClosestNonStatic(u32 rgb) const;  // 10 to 244
  u32 FindClosest(u32 rgb) const;           // 0 to 255
  u32 FindClosestStatic(u32 rgb) const;     // 1 to 9, 245 to 255
  u32 FindClosestCached(u32 rgb, u32 goodEnough) const;
  // Replaces the allowed mask (32 bytes, bit i & 31 of word i >> 5); null removes it.
  void SetAllowedMask(const u32* mask);

  // ---- Tables read by the drawing code ----
  u32 GetMaxShade() const { return (1u << shadeShift) - 1; }
  u32 GetMaxHaze() const { return (1u << hazeShift) - 1; }
  u32 GetHazeLevel() const { return hazeLevel; }
  // Stores the level (held within the table) and gives back the previous one.
  u32 SetHazeLevel(u32 level);
  // Haze from a 0..65535 distance value: ((2^hazeShift - 1) x value) >> 16.
  void SetHaze(i32 value);
  u32 GetHazeColor() const { return hazeColor; }
  void SetHazeColor(u32 index) { hazeColor = index; }
  u8 GetTransparency() const { return transparency; }
  u8* GetTranslucencyTable() const { return translucentTable; }
  // The 256 x 256 table of a level, indexed by (source << 8) | destination. Sources outside the
  // translucent range leave the destination as it is, and so does the invisible level; the
  // result is never null.
  u8* GetTranslucencyRow(i32 level) const;
  // Sets the level the drawing code uses and points translucentTable at its table.
  u32 SetTranslucentLevel(u32 level);
  // The 256-byte row of a light level (16.16, 0 to 1) at the current haze level; an identity
  // row when the palette has no shade table.
  const u8* GetShadeRow(i32 intensity) const;
  u8 LookupShadeHaze(u32 colour, u32 shade, u32 haze) const;
  u32 GetShadeTableSize() const { return shadeTable ? 1u << (shadeShift + hazeShift + 8) : 0; }

  // Installs tables built elsewhere (the data generator): the shade/haze table of
  // 2^(shadeShift + hazeShift + 8) bytes, and the translucency rows of levels 1 to levels - 2
  // for the colours base .. base + count - 1, laid out as in the file. False for sizes the
  // file form cannot carry.
  bool SetShadeTable(u32 newShadeShift, u32 newHazeShift, const u8* table);
  bool SetTranslucencyTable(u32 base, u32 count, u32 levels, const u8* rows);
  // hazeColor from the shade table, as after a load.
  void UpdateHazeColor();
  bool HasShadeTable() const { return shadeTable != nullptr; }
  bool HasTranslucency() const { return translucentTableBlock != nullptr; }
  const u32* GetAllowedMask() const { return allowedMask.get(); }

  // ---- Hi-colour helpers ----
  void BuildColorTable16(const GFXPixelFormat& format);
  void BuildTextureTable16(bool translucent);
  bool BuildColorConversion(const GFXPixelFormat& format);
  using ShadeCurve = f32 (*)(f32 x);
  bool BuildComponentShade(const GFXPixelFormat& format, u32 shadeBits, u32 hazeBits,
                           u32 hazeColour, ShadeCurve curve);

  // ---- Fields ----
  u16 version = 0x300;
  u16 count = 256;
  GFXPaletteEntry entries[256];
  u32 shadeShift = 0;
  u32 hazeShift = 0;
  u32 hazeLevel = 0;
  u32 translucentBase = 0;
  u32 translucentCount = 0;
  u32 translucentLevel = 0;
  u32 translucentLevels = 0;
  u8* shadeTable = nullptr;
  // Every level's table is stored whole (256 rows of 256), so that any source colour can
  // index it; the file carries only the rows of the translucent range.
  u8* translucentTable = nullptr;
  u8* translucentTableBlock = nullptr;
  GFXPixelFormat pixelFormatCache = {};
  u32* colorTable16 = nullptr;
  u32* textureTable16 = nullptr;
  // Hi-colour shading: red and blue byte tables and a u32 green table of
  // 256 << (shadeBits + hazeBits) entries each; shadeFormat holds the two exponents.
  u8* componentRed = nullptr;
  u32* componentGreen = nullptr;
  u8* componentBlue = nullptr;
  u32 shadeFormat[2] = {0, 0};
  u8* colorTo332 = nullptr;
  u32* blendTable = nullptr;
  u32 hazeColor = 0;
  u8 transparency = 255;

 private:
  void FreeShadeTables();
  void FreeTranslucency();
  bool ReadChunks(StreamIO& stream, i64 containerEnd);
  bool ReadRiffBody(StreamIO& stream, u32 riffSize);
  bool ReadShadeChunk(StreamIO& stream, u32 size);
  bool ReadTranslucencyChunk(StreamIO& stream, u32 size);
  void ResetTables();

  std::unique_ptr<u8[]> shadeTableStorage;
  std::unique_ptr<u8[]> translucentStorage;
  std::unique_ptr<u32[]> allowedMask;
  std::unique_ptr<u8[]> colorTableStorage;
  std::unique_ptr<u8[]> textureTableStorage;
  bool colorTableBuilt = false;
  std::unique_ptr<u8[]> componentStorage;
  std::unique_ptr<u8[]> colorTo332Storage;
  std::unique_ptr<u32[]> blendTableStorage;
};
