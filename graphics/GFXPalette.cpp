/*
 * Holds 256 colours with the lookup tables that go with them: reads and writes them as chunks,
 * finds nearest colours and builds 16-bit conversion tables. Reading drops the old tables first,
 * fills colours, shades, translucency and mask as their chunks turn up, and derives the haze
 * colour last. The raw table pointers point into owned storage blocks or, for translucency,
 * possibly at a shared identity table, so a pointer and its block must change together. Shade and
 * translucency lookups fall back to identity rows when there is no table. The 16-bit tables are
 * copies of the colours at the time of the build call, so they have to be built after the entries
 * are set.
 */
#include "graphics/GFXPalette.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <new>

#include "graphics/GFXChunk.h"
#include "graphics/GFXFileIO.h"

namespace {

// Beyond these a shade table stops being a table: 2^(6 + 5 + 8) bytes is half a megabyte.
constexpr u32 kMaxShadeShift = 6;
constexpr u32 kMaxHazeShift = 5;
// Limits the rows as a file stores them, not the memory they take. 16 colours at 18 levels are 16
// * 16 * 256 = 65536 bytes in the file, just allowed, but expand to 16 full tables, or one
// megabyte.
constexpr u32 kMaxTranslucencyBytes = 65536;

// The rows a palette without tables hands out: every colour stays itself, every blend leaves
// the destination alone.
struct IdentityTables {
  u8 row[256];
  u8 blend[65536];
  IdentityTables() {
    for (u32 i = 0; i < 256; ++i) row[i] = static_cast<u8>(i);
    // The high byte of the index picks the row and the low byte is the destination colour, so
    // entry 0x2A07 holds 7 whatever the row is.
    for (u32 i = 0; i < 65536; ++i) blend[i] = static_cast<u8>(i & 0xFF);
  }
};

// Built on first use and shared by every palette. Some callers cast the const away to fit their
// pointer types, but nobody may write through those pointers.
const IdentityTables& Identity() {
  static const IdentityTables tables;
  return tables;
}

// Slots of the colour cache shared by every palette, and the cursor of the last store.
u8 gClosestCache[8] = {};
int gClosestCursor = -1;

// rgb carries red in its low byte, then green, then blue. The result is the squared distance, at
// most 3 * 255 * 255 = 195075, so the searches can start from 0x30000 (196608) and any entry they
// consider beats it.
u32 Distance(const GFXPaletteEntry& e, u32 rgb) {
  const i32 dr = static_cast<i32>(e.red) - static_cast<i32>(rgb & 0xFF);
  const i32 dg = static_cast<i32>(e.green) - static_cast<i32>((rgb >> 8) & 0xFF);
  const i32 db = static_cast<i32>(e.blue) - static_cast<i32>((rgb >> 16) & 0xFF);
  return static_cast<u32>(dr * dr + dg * dg + db * db);
}

// The alignment must be a power of two for the mask to work. The pointer can move up by as much as
// alignment - 1 bytes, which the caller's block must have to spare: 0x1234 aligned to 0x400
// becomes 0x1400.
u8* AlignUp(u8* p, uintptr_t alignment) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<u8*>((v + alignment - 1) & ~(alignment - 1));
}

bool SkipRest(StreamIO& stream, i64 end) { return StreamSeek(stream, end); }

}  // namespace

// Keeps the top bits of each 8-bit channel and moves them to the channel's place: 255 in 5 bits at
// shift 11 gives 31 << 11 = 0xF800. Widths above 8 are cut to 8 so that the right shift can't go
// negative, and a width of 0 leaves the channel out.
u32 PackColor(const GFXPixelFormat& f, u32 r, u32 g, u32 b, u32 a) {
  auto channel = [](u32 v, u32 bits, u32 shift) -> u32 {
    if (bits == 0) return 0;
    if (bits > 8) bits = 8;
    return ((v & 0xFF) >> (8 - bits)) << (shift & 31);
  };
  return channel(r, f.redBits, f.redShift) | channel(g, f.greenBits, f.greenShift) |
         channel(b, f.blueBits, f.blueShift) | channel(a, f.alphaBits, f.alphaShift);
}

u32 PackColorRGB(const GFXPixelFormat& f, u32 r, u32 g, u32 b) {
  GFXPixelFormat noAlpha = f;
  noAlpha.alphaBits = 0;
  return PackColor(noAlpha, r, g, b, 0);
}

GFXPalette::GFXPalette() { std::memset(entries, 0, sizeof entries); }

GFXPalette::~GFXPalette() = default;

GFXPalette* GFXPalette::CreateFromEntries(const GFXPaletteEntry* source) {
  auto* palette = new (std::nothrow) GFXPalette;
  if (palette) palette->SetEntries(source);
  return palette;
}

GFXPalette* GFXPalette::CreateFromColorTable(const u8* quads) {
  auto* palette = new (std::nothrow) GFXPalette;
  if (palette) palette->SetFromColorTable(quads);
  return palette;
}

// With free false only the destructor runs: the tables are released, but the object's own memory
// stays with the caller.
void GFXPalette::Delete(GFXPalette* palette, bool free) {
  if (!palette) return;
  if (free) {
    delete palette;
  } else {
    palette->~GFXPalette();
  }
}

// Exchanges every member, so a new field has to be added here as well. The raw pointers stay valid
// because they point at heap blocks or the static identity table, not into the palette object
// itself.
void GFXPalette::SwapContents(GFXPalette& other) {
  using std::swap;
  swap(version, other.version);
  swap(count, other.count);
  swap(entries, other.entries);
  swap(shadeShift, other.shadeShift);
  swap(hazeShift, other.hazeShift);
  swap(hazeLevel, other.hazeLevel);
  swap(translucentBase, other.translucentBase);
  swap(translucentCount, other.translucentCount);
  swap(translucentLevel, other.translucentLevel);
  swap(translucentLevels, other.translucentLevels);
  swap(shadeTable, other.shadeTable);
  swap(translucentTable, other.translucentTable);
  swap(translucentTableBlock, other.translucentTableBlock);
  swap(pixelFormatCache, other.pixelFormatCache);
  swap(colorTable16, other.colorTable16);
  swap(textureTable16, other.textureTable16);
  swap(componentRed, other.componentRed);
  swap(componentGreen, other.componentGreen);
  swap(componentBlue, other.componentBlue);
  swap(shadeFormat, other.shadeFormat);
  swap(colorTo332, other.colorTo332);
  swap(blendTable, other.blendTable);
  swap(hazeColor, other.hazeColor);
  swap(transparency, other.transparency);
  // The tables live in the storage blocks, which move with their pointers.
  swap(shadeTableStorage, other.shadeTableStorage);
  swap(translucentStorage, other.translucentStorage);
  swap(allowedMask, other.allowedMask);
  swap(colorTableStorage, other.colorTableStorage);
  swap(textureTableStorage, other.textureTableStorage);
  swap(colorTableBuilt, other.colorTableBuilt);
  swap(componentStorage, other.componentStorage);
  swap(colorTo332Storage, other.colorTo332Storage);
  swap(blendTableStorage, other.blendTableStorage);
}

// Changing the colours makes a built 16-bit table stale: the next build redoes it.
void GFXPalette::SetEntries(const GFXPaletteEntry* source) {
  colorTableBuilt = false;
  std::memcpy(entries, source, sizeof(GFXPaletteEntry) * std::min<u32>(count, 256));
}

void GFXPalette::GetEntries(GFXPaletteEntry* out) const {
  std::memcpy(out, entries, sizeof(GFXPaletteEntry) * std::min<u32>(count, 256));
}

// Takes 1024 bytes in blue, green, red order; the fourth byte of each group is ignored and
// GetColorTable writes it as 0. The flags are set afresh, so earlier ones are lost.
void GFXPalette::SetFromColorTable(const u8* quads) {
  colorTableBuilt = false;
  for (u32 i = 0; i < 256; ++i) {
    entries[i].red = quads[i * 4 + 2];
    entries[i].green = quads[i * 4 + 1];
    entries[i].blue = quads[i * 4 + 0];
    entries[i].flags = kPaletteNoCollapse;
  }
}

void GFXPalette::GetColorTable(u8* quads) const {
  for (u32 i = 0; i < 256; ++i) {
    quads[i * 4 + 0] = entries[i].blue;
    quads[i * 4 + 1] = entries[i].green;
    quads[i * 4 + 2] = entries[i].red;
    quads[i * 4 + 3] = 0;
  }
}

// ---- Tables ----

void GFXPalette::FreeShadeTables() {
  // Clearing the pointer along with its block is what sends GetShadeRow and LookupShadeHaze to
  // their identity results. The current haze level goes too, since it only has meaning within the
  // old table's range.
  shadeTableStorage.reset();
  shadeTable = nullptr;
  shadeShift = 0;
  hazeShift = 0;
  hazeLevel = 0;
}

void GFXPalette::FreeTranslucency() {
  translucentStorage.reset();
  translucentTable = nullptr;
  translucentTableBlock = nullptr;
  translucentBase = 0;
  translucentCount = 0;
  translucentLevel = 0;
  translucentLevels = 0;
}

void GFXPalette::ResetTables() {
  // The colours themselves stay. The 16-bit colour table is only marked stale, so its storage is
  // used again by the next build.
  FreeShadeTables();
  FreeTranslucency();
  allowedMask.reset();
  hazeColor = 0;
  colorTableBuilt = false;
}

// The table has one 256-byte row per shade, with all shades of one haze level together. Shifts 4
// and 2 give 16 shades, 4 haze levels and 1 << 14 = 16384 bytes, aligned to the 4096 bytes of one
// haze level. On failure the old table is untouched. On success the old one is freed before the
// copy, so the source must not lie inside it, and the haze level is back at 0. A null source
// leaves the table zeroed for the caller to fill.
bool GFXPalette::SetShadeTable(u32 newShadeShift, u32 newHazeShift, const u8* table) {
  if (newShadeShift > kMaxShadeShift || newHazeShift > kMaxHazeShift) return false;
  const u32 size = 1u << (newShadeShift + newHazeShift + 8);
  const u32 alignment = 1u << (newShadeShift + 8);
  std::unique_ptr<u8[]> storage(new (std::nothrow) u8[size + alignment]);
  if (!storage) return false;
  FreeShadeTables();
  shadeTableStorage = std::move(storage);
  shadeTable = AlignUp(shadeTableStorage.get(), alignment);
  shadeShift = newShadeShift;
  hazeShift = newHazeShift;
  if (table) {
    std::memcpy(shadeTable, table, size);
  } else {
    std::memset(shadeTable, 0, size);
  }
  return true;
}

// Only levels - 2 tables are stored, as the opaque and the invisible level need none. The rows
// arrive packed, with just the colours of the translucent range, and are spread into full
// 65536-byte tables. The old storage is freed before the rows are copied, so they must not point
// into it; a failure before that leaves the old tables in place.
bool GFXPalette::SetTranslucencyTable(u32 base, u32 colours, u32 levels, const u8* rows) {
  if (colours < 1 || colours > 256 || base + colours > 256 || levels < 2 || levels > 255)
    return false;
  const u64 fileBytes = static_cast<u64>(levels - 2) * colours * 256;
  if (fileBytes > kMaxTranslucencyBytes) return false;
  const u32 tables = levels - 2;
  std::unique_ptr<u8[]> storage;
  if (tables > 0) {
    storage.reset(new (std::nothrow) u8[static_cast<size_t>(tables) * 65536]);
    if (!storage) return false;
  }
  FreeTranslucency();
  translucentStorage = std::move(storage);
  translucentBase = base;
  translucentCount = colours;
  translucentLevels = levels;
  for (u32 level = 0; level < tables; ++level) {
    u8* table = translucentStorage.get() + static_cast<size_t>(level) * 65536;
    // Starting from the identity means that rows outside the translucent range leave the
    // destination as it is. Only the rows from base onwards are then replaced.
    std::memcpy(table, Identity().blend, 65536);
    if (rows) {
      std::memcpy(table + base * 256, rows + static_cast<size_t>(level) * colours * 256,
                  colours * 256);
    }
  }
  // With no rows at all (two levels: opaque and invisible) the block is the identity.
  translucentTableBlock =
      translucentStorage ? translucentStorage.get() : const_cast<u8*>(Identity().blend);
  translucentTable = translucentTableBlock;
  return true;
}

// Level 1 is the first stored table. With 4 levels there are two tables: levels 1 and 2 get them,
// and level 3 and above get the identity, which draws nothing. Levels below 1 are treated as 1.
u8* GFXPalette::GetTranslucencyRow(i32 level) const {
  u8* identity = const_cast<u8*>(Identity().blend);
  if (!translucentStorage) return identity;
  if (level < 1) level = 1;
  if (static_cast<u32>(level) + 1 >= translucentLevels) return identity;
  return translucentStorage.get() + static_cast<size_t>(level - 1) * 65536;
}

u32 GFXPalette::SetTranslucentLevel(u32 level) {
  const u32 previous = translucentLevel;
  translucentLevel = level;
  // The level is kept as given and only the row choice is limited. Without a block the pointer
  // stays null, and the level is merely remembered.
  if (translucentTableBlock)
    translucentTable = GetTranslucencyRow(level == 0 ? 1 : static_cast<i32>(level));
  return previous;
}

u32 GFXPalette::SetHazeLevel(u32 level) {
  const u32 previous = hazeLevel;
  hazeLevel = std::min(level, GetMaxHaze());
  return previous;
}

// Maps 0 to 65535 onto the haze levels as a 16-bit fraction, rounding down: with a highest level
// of 3, 32768 gives 1.5 and so level 1.
void GFXPalette::SetHaze(i32 value) {
  value = std::clamp(value, 0, 65535);
  hazeLevel = static_cast<u32>((static_cast<u64>(GetMaxHaze()) * static_cast<u32>(value)) >> 16);
}

// The intensity is a 16.16 fraction limited to 0 to 0x10000, where 0x10000 reaches the highest
// shade exactly. With a highest shade of 15, 0x8000 gives 7.5 and so row 7. The row belongs to the
// current haze level and holds 256 bytes, one for each colour.
const u8* GFXPalette::GetShadeRow(i32 intensity) const {
  if (!shadeTable) return Identity().row;
  intensity = std::clamp(intensity, 0, 0x10000);
  const u32 shade =
      static_cast<u32>((static_cast<u64>(GetMaxShade()) * static_cast<u32>(intensity)) >> 16);
  const u32 haze = std::min(hazeLevel, GetMaxHaze());
  return shadeTable + (static_cast<size_t>(haze) << (shadeShift + 8)) +
         (static_cast<size_t>(shade) << 8);
}

u8 GFXPalette::LookupShadeHaze(u32 colour, u32 shade, u32 haze) const {
  if (!shadeTable) return static_cast<u8>(colour);
  colour &= 0xFF;
  shade = std::min(shade, GetMaxShade());
  haze = std::min(haze, GetMaxHaze());
  return shadeTable[(static_cast<size_t>(haze) << (shadeShift + 8)) +
                    (static_cast<size_t>(shade) << 8) + colour];
}

// Reads the colour index that entry 10 turns into at the darkest shade row and full haze.
// SetShadeTable doesn't do this itself, so it has to be called once the table holds its data, as
// ReadChunks does at its end.
void GFXPalette::UpdateHazeColor() {
  hazeColor = shadeTable ? LookupShadeHaze(10, 0, GetMaxHaze()) : 0;
}

void GFXPalette::SetAllowedMask(const u32* mask) {
  if (!mask) {
    allowedMask.reset();
    return;
  }
  if (!allowedMask) allowedMask.reset(new u32[8]);
  // The 256 bits are copied, so the caller keeps its own array; passing null lifts the restriction
  // instead.
  std::memcpy(allowedMask.get(), mask, 32);
}

// ---- Colour matching ----

bool GFXPalette::IsAllowed(u32 index) const {
  // One bit per colour in eight words: index 70 is bit 6 of word 2. Without a mask every index up
  // to 255 is allowed.
  if (!allowedMask || index > 255) return index <= 255;
  return (allowedMask[index >> 5] >> (index & 31)) & 1;
}

// Searches entries 10 to 244 only and honours the mask. On equal distances the lowest index wins,
// and 0, which lies outside the range, means the mask allowed none of them.
u32 GFXPalette::FindClosestNonStatic(u32 rgb) const {
  u32 best = 0x30000, result = 0;
  for (u32 i = 10; i <= 244; ++i) {
    if (allowedMask && !IsAllowed(i)) continue;
    const u32 d = Distance(entries[i], rgb);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

u32 GFXPalette::FindClosest(u32 rgb) const {
  u32 best = 0x30000, result = 0;
  for (u32 i = 0; i <= 255; ++i) {
    if (allowedMask && !IsAllowed(i)) continue;
    const u32 d = Distance(entries[i], rgb);
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

// Looks only at the two ends of the palette and ignores the mask. Entry 0 isn't compared, but it
// is also the starting result.
u32 GFXPalette::FindClosestStatic(u32 rgb) const {
  u32 best = 0x30000, result = 0;
  auto consider = [&](u32 i) {
    const u32 d = Distance(entries[i], rgb);
    if (d < best) {
      best = d;
      result = i;
    }
  };
  for (u32 i = 1; i <= 9; ++i) consider(i);
  for (u32 i = 245; i <= 255; ++i) consider(i);
  return result;
}

// The cache keeps slot numbers, not colours, and each is checked against this palette's own
// entries. That lets all palettes share it: a slot stored by another palette counts only if the
// colour here matches exactly. Zero marks an empty slot, which is unambiguous because the search
// starts at 10. A miss overwrites the eight slots in turn.
u32 GFXPalette::FindClosestCached(u32 rgb, u32 goodEnough) const {
  for (u8 slot : gClosestCache) {
    if (slot == 0) continue;
    const GFXPaletteEntry& e = entries[slot];
    if (e.red == (rgb & 0xFF) && e.green == ((rgb >> 8) & 0xFF) && e.blue == ((rgb >> 16) & 0xFF))
      return slot;
  }
  gClosestCursor = (gClosestCursor + 1) & 7;
  u32 best = 0x30000, result = 0;
  for (u32 i = 10; i <= 244; ++i) {
    const u32 d = Distance(entries[i], rgb);
    if (d < best) {
      best = d;
      result = i;
      // Gives up the nearest match for speed: the first entry closer than goodEnough ends the
      // search. With goodEnough 0 this never happens and the whole range is compared.
      if (d < goodEnough) break;
    }
  }
  gClosestCache[gClosestCursor] = static_cast<u8>(result);
  return result;
}

// ---- Reading ----

GFXPalette* GFXPalette::LoadStream(StreamIO& stream, u32 flags) {
  auto* palette = new (std::nothrow) GFXPalette;
  if (!palette) return nullptr;
  if (!palette->ReadStream(stream, flags)) {
    delete palette;
    return nullptr;
  }
  return palette;
}

GFXPalette* GFXPalette::LoadFile(const char* path) {
  GfxFileReader file(path);
  return file.IsOpen() ? LoadStream(file.Stream(), 0) : nullptr;
}

bool GFXPalette::ReadFile(const char* path, u32 flags) {
  GfxFileReader file(path);
  return file.IsOpen() && ReadStream(file.Stream(), flags);
}

bool GFXPalette::SaveFile(const GFXPalette* palette, const char* path, u32 flags) {
  if (!palette) return false;
  GfxFileWriter file(path);
  return file.IsOpen() && file.Finish(SaveStream(palette, file.Stream(), flags));
}

bool GFXPalette::ReadStream(StreamIO& stream, u32 flags) {
  (void)flags;
  return ReadChunks(stream, -1);
}

bool GFXPalette::ReadBody(StreamIO& stream, i64 containerEnd) {
  return ReadChunks(stream, containerEnd);
}

bool GFXPalette::ReadChunks(StreamIO& stream, i64 containerEnd) {
  // Old tables go before anything is read, so a palette whose reading fails has lost them and may
  // hold some of the new data. LoadStream deletes such a palette, while a caller of ReadStream has
  // to heed the result.
  ResetTables();
  ChunkReader reader(stream, containerEnd);
  bool sawHead = false;
  for (;;) {
    const ChunkReader::Result next = reader.Next();
    if (next == ChunkReader::kDone) break;
    if (next == ChunkReader::kFail) return false;
    switch (reader.tag) {
      case kTagPPAL:
        // Skips the EndChunk call below, because the container's contents are still to be read as
        // chunks of their own.
        reader.EnterContainer();
        continue;
      case kTagRIFF:
        if (!reader.IsFirst()) {
          GfxDebug("PPAL: RIFF chunk inside a palette\n");
          return false;
        }
        // A RIFF file has a layout of its own, so its reader takes over completely and the head
        // chunk check below doesn't apply.
        return ReadRiffBody(stream, reader.size);
      case kTagHead: {
        u32 chunks = 0;
        if (sawHead || reader.size < 4 || !stream.ReadU32(&chunks)) {
          GfxDebug("PPAL: bad head chunk\n");
          return false;
        }
        sawHead = true;
        // Only the low 24 bits of the head's value count the chunks still to come.
        reader.SetChunksLeft(chunks & 0xFFFFFF);
        count = 256;
        version = 0x300;
        break;
      }
      case kTagData:
        // A longer chunk is read only as far as the array goes; a shorter one replaces just the
        // first entries.
        if (!stream.ReadBytes(std::min<u32>(reader.size, sizeof entries), entries)) {
          GfxDebug("PPAL: colour data cut short\n");
          return false;
        }
        break;
      case kTagPspl:
        if (!ReadShadeChunk(stream, reader.size)) return false;
        break;
      case kTagPtpl:
        if (!ReadTranslucencyChunk(stream, reader.size)) return false;
        break;
      case kTagPcmt: {
        u32 mask[8];
        if (reader.size < sizeof mask || !stream.ReadBytes(sizeof mask, mask)) {
          GfxDebug("PPAL: colour mask cut short\n");
          return false;
        }
        SetAllowedMask(mask);
        break;
      }
      default:
        // An unknown chunk is passed over so that other additions don't stop the reading, but as
        // the very first chunk it means the data is no palette.
        if (reader.IsFirst()) {
          GfxDebug("PPAL: not a palette\n");
          return false;
        }
        break;
    }
    if (!reader.EndChunk()) return false;
  }
  if (!reader.Leave()) return false;
  if (!sawHead) {
    GfxDebug("PPAL: no head chunk\n");
    return false;
  }
  UpdateHazeColor();
  return true;
}

bool GFXPalette::ReadShadeChunk(StreamIO& stream, u32 size) {
  u8 shifts[2];
  if (size < 2 || !stream.ReadBytes(2, shifts)) {
    GfxDebug("PPAL: shade chunk cut short\n");
    return false;
  }
  if (shifts[0] > kMaxShadeShift || shifts[1] > kMaxHazeShift) {
    GfxDebug("PPAL: shade shifts %u and %u are too large\n", shifts[0], shifts[1]);
    return false;
  }
  // The shifts are checked first, so this is at most 1 << 19. The size was found to be at least 2
  // above, so subtracting the two shift bytes below can't wrap.
  const u32 tableSize = 1u << (shifts[0] + shifts[1] + 8);
  if (size - 2 < tableSize) {
    GfxDebug("PPAL: shade table of %u bytes holds %u\n", tableSize, size - 2);
    return false;
  }
  // Allocates a zeroed table and reads straight into it, saving a second buffer. If the data ends
  // early the table is dropped, so no half-filled one remains.
  if (!SetShadeTable(shifts[0], shifts[1], nullptr)) return false;
  if (!stream.ReadBytes(tableSize, shadeTable)) {
    FreeShadeTables();
    return false;
  }
  return true;
}

bool GFXPalette::ReadTranslucencyChunk(StreamIO& stream, u32 size) {
  u8 header[3];
  if (size < 3 || !stream.ReadBytes(3, header)) {
    GfxDebug("PPAL: translucency chunk cut short\n");
    return false;
  }
  // The colour count is stored less one so that 256 fits in a byte. The header bytes 32, 15, 18
  // mean colours 32 to 47 and 18 levels, which makes 16 tables of 16 rows.
  const u32 base = header[0], colours = header[1] + 1u, levels = header[2];
  const u64 rowBytes = levels >= 2 ? static_cast<u64>(levels - 2) * colours * 256 : 0;
  if (levels < 2 || base + colours > 256 || rowBytes > kMaxTranslucencyBytes) {
    GfxDebug("PPAL: translucency base %u, %u colours, %u levels do not fit\n", base, colours,
             levels);
    return false;
  }
  if (size - 3 < rowBytes) {
    GfxDebug("PPAL: translucency rows cut short\n");
    return false;
  }
  // Two levels carry no rows at all; one byte is allocated then so that the pointer is still
  // valid, and SetTranslucencyTable copies nothing from it.
  std::unique_ptr<u8[]> rows(new (std::nothrow) u8[rowBytes ? rowBytes : 1]);
  if (!rows || (rowBytes && !stream.ReadBytes(static_cast<u32>(rowBytes), rows.get())))
    return false;
  return SetTranslucencyTable(base, colours, levels, rows.get());
}

bool GFXPalette::ReadRiff(StreamIO& stream) {
  u32 first = 0, second = 0;
  if (!stream.ReadU32(&first) || !stream.ReadU32(&second)) return false;
  if (first != kTagRIFF) {
    GfxDebug("RIFF palette: not a RIFF file\n");
    return false;
  }
  return ReadRiffBody(stream, second);
}

// After "RIFF" and its size: the form type, then the sub-chunks up to "data".
bool GFXPalette::ReadRiffBody(StreamIO& stream, u32 riffSize) {
  ResetTables();
  const i64 start = stream.GetPosition();
  // Every position is kept in 64 bits, so adding a 32-bit size from the file can't wrap round and
  // slip past the limit checks below.
  const i64 end = start + riffSize;
  u32 form = 0;
  if (riffSize < 4 || !stream.ReadU32(&form) || form != kTagPAL) {
    GfxDebug("RIFF palette: form is not PAL\n");
    return false;
  }
  for (;;) {
    u32 id = 0, size = 0;
    const i64 at = stream.GetPosition();
    if (at + 8 > end || !stream.ReadU32(&id) || !stream.ReadU32(&size)) {
      GfxDebug("RIFF palette: no data chunk\n");
      return false;
    }
    if (at + 8 + size > end) {
      GfxDebug("RIFF palette: chunk of %u bytes runs past the file\n", size);
      return false;
    }
    if (id != kTagData) {
      // RIFF chunks are padded to an even length: a 5-byte chunk starting at 12 ends at 25, and
      // the next one begins at 26.
      if (!SkipRest(stream, at + 8 + size + (size & 1))) return false;
      continue;
    }
    u16 header[2];
    if (size < 4 || !stream.ReadBytes(4, header)) {
      GfxDebug("RIFF palette: data chunk of %u bytes\n", size);
      return false;
    }
    // The number of colours comes from the chunk size, not from the header just read: 1028 bytes
    // less the 4-byte header make 256. Anything beyond 256 is ignored.
    const u32 colours = std::min<u32>(size / 4 - 1, 256);
    if (!stream.ReadBytes(colours * 4, entries)) return false;
    version = 0x300;
    return true;
  }
}

// ---- Writing ----

u32 GFXPalette::GetStoredSize() const {
  // The base is the head chunk (8 + 4) plus the colour chunk (8 + 1024). Each optional part adds
  // its 8-byte chunk header: 2 more bytes for the shade shifts, 3 for the translucency header, 32
  // for the mask. The outer PPAL header isn't included. This must be kept in step with what
  // SaveStream writes.
  u32 size = 1044;
  if (shadeTable) size += 10 + GetShadeTableSize();
  if (translucentTableBlock) size += 11 + (translucentLevels - 2) * translucentCount * 256;
  if (allowedMask) size += 40;
  return size;
}

bool GFXPalette::SaveStream(const GFXPalette* p, StreamIO& stream, u32 flags) {
  if (!p) return false;
  if (flags & kPaletteSaveRiff) {
    // The data chunk is 4 + 1024 = 0x404 bytes, and the RIFF size adds the form type and that
    // chunk's header: 4 + 8 + 0x404 = 0x410. This form holds the colours alone, without any
    // tables.
    WriteChunkHeader(stream, kTagRIFF, 0x410);
    stream.WriteU32(kTagPAL);
    WriteChunkHeader(stream, kTagData, 0x404);
    stream.WriteU16(0x300);
    stream.WriteU16(256);
    stream.WriteBytes(sizeof p->entries, p->entries);
    return stream.GetStatus() == kStreamOk;
  }
  WriteChunkHeader(stream, kTagPPAL, p->GetStoredSize());
  // Counts the chunks after the head, not the head itself: the colours, plus each optional part
  // that is present.
  const u32 chunks =
      1 + (p->shadeTable ? 1 : 0) + (p->translucentTableBlock ? 1 : 0) + (p->allowedMask ? 1 : 0);
  WriteChunkHeader(stream, kTagHead, 4);
  stream.WriteU32(chunks);
  WriteChunkHeader(stream, kTagData, 1024);
  stream.WriteBytes(sizeof p->entries, p->entries);
  if (p->shadeTable) {
    const u32 n = p->GetShadeTableSize();
    WriteChunkHeader(stream, kTagPspl, n + 2);
    stream.WriteU8(static_cast<u8>(p->shadeShift));
    stream.WriteU8(static_cast<u8>(p->hazeShift));
    stream.WriteBytes(n, p->shadeTable);
  }
  if (p->translucentTableBlock) {
    const u32 tables = p->translucentLevels - 2;
    WriteChunkHeader(stream, kTagPtpl, tables * p->translucentCount * 256 + 3);
    stream.WriteU8(static_cast<u8>(p->translucentBase));
    stream.WriteU8(static_cast<u8>(p->translucentCount - 1));
    stream.WriteU8(static_cast<u8>(p->translucentLevels));
    for (u32 level = 0; level < tables; ++level) {
      // Writes back just the rows of the translucent range, the packed form SetTranslucencyTable
      // expects. With two levels there is no storage, but then the loop doesn't run either.
      const u8* table = p->translucentStorage.get() + static_cast<size_t>(level) * 65536;
      stream.WriteBytes(p->translucentCount * 256, table + p->translucentBase * 256);
    }
  }
  if (p->allowedMask) {
    WriteChunkHeader(stream, kTagPcmt, 32);
    stream.WriteBytes(32, p->allowedMask.get());
  }
  return stream.GetStatus() == kStreamOk;
}

// ---- Hi-colour helpers ----

void GFXPalette::BuildColorTable16(const GFXPixelFormat& format) {
  // Nothing is done when the table is current and the first six words of the format match. Code
  // that writes to entries directly has to clear colorTableBuilt, or the old colours stay in use.
  if (colorTableBuilt && std::memcmp(&pixelFormatCache, &format, 6 * sizeof(u32)) == 0) return;
  if (!colorTableStorage) {
    // The table needs 1024 bytes; the other 1024 leave room to align it.
    colorTableStorage.reset(new (std::nothrow) u8[2048]);
    if (!colorTableStorage) return;
    colorTable16 = reinterpret_cast<u32*>(AlignUp(colorTableStorage.get(), 1024));
  }
  pixelFormatCache = format;
  colorTableBuilt = true;
  for (u32 i = 0; i < 256; ++i) {
    colorTable16[i] =
        PackColorRGB(format, entries[i].red, entries[i].green, entries[i].blue) & 0xFFFF;
  }
}

void GFXPalette::BuildTextureTable16(bool translucent) {
  if (!textureTableStorage) {
    textureTableStorage.reset(new (std::nothrow) u8[2048]);
    if (!textureTableStorage) return;
    textureTable16 = reinterpret_cast<u32*>(AlignUp(textureTableStorage.get(), 1024));
  }
  textureTable16[0] = 0;
  const u32 n = translucentCount;
  // A palette without a usable translucent range gets the plain table: there is nothing to
  // split the index into.
  if (!translucent || n == 0 || n > 256) {
    for (u32 i = 1; i < 256; ++i) {
      const GFXPaletteEntry& e = entries[i];
      // One opaque bit above five bits each of red, green and blue: pure red gives 0x8000 | 0x7C00
      // = 0xFC00. Entry 0 stays 0, which is transparent.
      textureTable16[i] =
          0x8000 | ((e.red & 0xF8u) << 7) | ((e.green & 0xF8u) << 2) | (e.blue >> 3);
    }
    return;
  }
  const u32 levels = std::max<u32>(256 / n, 1);
  // Here the index holds both a colour and a translucency step. With base 32 and 16 colours, index
  // 35 is colour 32 + 3 at step 2, so its alpha is 15 - 2 = 13 and the top four bits are 0xD. With
  // 32 colours there are only 8 steps, and the alpha goes into the top three bits. The first
  // colour of the range is fully transparent at every step.
  for (u32 i = 1; i < 256; ++i) {
    const u32 c = std::min<u32>(translucentBase + i % n, 255);
    const u32 step = std::min<u32>(i / n, levels - 1);
    const u32 alpha = (levels - 1) - step;
    if (c == translucentBase) {
      textureTable16[i] = 0;
      continue;
    }
    const GFXPaletteEntry& e = entries[c];
    const u32 colour = ((e.red & 0xF0u) << 4) | (e.green & 0xF0u) | (e.blue >> 4);
    textureTable16[i] = colour | (levels - 1 == 15 ? alpha << 12 : alpha << 13);
  }
}

bool GFXPalette::BuildColorConversion(const GFXPixelFormat& f) {
  const u32 bits = f.redBits + f.greenBits + f.blueBits;
  // These limits keep the shifts below from going negative and every pixel value within the 65536
  // entries.
  if (f.redBits < 3 || f.greenBits < 3 || f.blueBits < 2 || f.redBits > 8 || f.greenBits > 8 ||
      f.blueBits > 8 || bits > 16 || f.redBits + f.redShift > 16 ||
      f.greenBits + f.greenShift > 16 || f.blueBits + f.blueShift > 16) {
    return false;
  }
  if (!colorTo332Storage) {
    colorTo332Storage.reset(new (std::nothrow) u8[65536]);
    blendTableStorage.reset(new (std::nothrow) u32[65536]);
    // The two tables exist together or not at all, as the test above looks only at the first one.
    if (!colorTo332Storage || !blendTableStorage) {
      colorTo332Storage.reset();
      blendTableStorage.reset();
      colorTo332 = nullptr;
      blendTable = nullptr;
      return false;
    }
    colorTo332 = colorTo332Storage.get();
    blendTable = blendTableStorage.get();
  }
  // Pixel values with bits outside the three channels aren't reached by the loops, so they stay 0.
  std::memset(colorTo332, 0, 65536);
  for (u32 r = 0; r < (1u << f.redBits); ++r) {
    for (u32 g = 0; g < (1u << f.greenBits); ++g) {
      for (u32 b = 0; b < (1u << f.blueBits); ++b) {
        const u32 at = (r << f.redShift) | (g << f.greenShift) | (b << f.blueShift);
        // Keeps the top three bits of red and green and the top two of blue. In a 5-6-5 format the
        // pixel 0xFFFF gives 7 << 5 | 7 << 2 | 3 = 255.
        colorTo332[at & 0xFFFF] =
            static_cast<u8>(((r >> (f.redBits - 3)) << 5) | ((g >> (f.greenBits - 3)) << 2) |
                            (b >> (f.blueBits - 2)));
      }
    }
  }
  for (u32 a = 0; a < 16; ++a) {
    for (u32 p = 0; p < 16; ++p) {
      for (u32 c = 0; c < 256; ++c) {
        const u32 cr = (c >> 5) << (f.redBits - 3);
        const u32 cg = ((c >> 2) & 7) << (f.greenBits - 3);
        const u32 cb = (c & 3) << (f.blueBits - 2);
        const GFXPaletteEntry& e = entries[p];
        // The index is made of four bits of weight, four bits of palette entry and eight bits of
        // 3-3-2 colour, which fills the 65536 entries exactly. Only the first 16 palette entries
        // take part.
        blendTable[a * 4096 + p * 256 + c] =
            PackColorRGB(f, (cr * a + e.red * (16 - a)) >> 4, (cg * a + e.green * (16 - a)) >> 4,
                         (cb * a + e.blue * (16 - a)) >> 4);
      }
    }
  }
  return true;
}

bool GFXPalette::BuildComponentShade(const GFXPixelFormat& format, u32 shadeBits, u32 hazeBits,
                                     u32 hazeColour, ShadeCurve curve) {
  if (shadeBits > kMaxShadeShift || hazeBits > kMaxHazeShift) return false;
  const size_t n = static_cast<size_t>(256) << (shadeBits + hazeBits);
  // The block's size depends only on the sum of the two shifts, so going from 4 and 2 to 5 and 1
  // uses the same block again. A different sum needs a new one.
  if (componentStorage && shadeFormat[0] + shadeFormat[1] != shadeBits + hazeBits) {
    componentStorage.reset();
    componentRed = componentBlue = nullptr;
    componentGreen = nullptr;
  }
  if (!componentStorage) {
    componentStorage.reset(new (std::nothrow) u8[n * sizeof(u32) + 2 * n]);
    if (!componentStorage) return false;
    // The 32-bit green values come first so that they are aligned; the red and blue bytes follow
    // and need no alignment.
    componentGreen = reinterpret_cast<u32*>(componentStorage.get());
    componentRed = componentStorage.get() + n * sizeof(u32);
    componentBlue = componentRed + n;
  }
  shadeFormat[0] = shadeBits;
  shadeFormat[1] = hazeBits;
  const u32 hazeLevels = 1u << hazeBits, shadeLevels = 1u << shadeBits;
  const u32 hazeChannel[3] = {hazeColour & 0xFF, (hazeColour >> 8) & 0xFF,
                              (hazeColour >> 16) & 0xFF};
  for (u32 h = 0; h < hazeLevels; ++h) {
    const f32 fh = hazeLevels > 1 ? static_cast<f32>(h) / static_cast<f32>(hazeLevels - 1) : 0.0f;
    for (u32 s = 0; s < shadeLevels; ++s) {
      const f32 x =
          shadeLevels > 1 ? static_cast<f32>(s) / static_cast<f32>(shadeLevels - 1) : 0.0f;
      // The curve receives the shade as a fraction from 0 to 1; without one the light rises
      // evenly.
      const f32 light = curve ? curve(x) : x;
      for (u32 c = 0; c < 256; ++c) {
        const u32 channel[3] = {entries[c].red, entries[c].green, entries[c].blue};
        u32 w[3];
        for (int k = 0; k < 3; ++k) {
          const f32 v = static_cast<f32>(static_cast<i32>(light * static_cast<f32>(channel[k])));
          // Haze level 0 leaves the lit colour alone and the last level replaces it entirely with
          // the haze colour; those between mix the two evenly. The result is then limited to 0 to
          // 255, as a curve may return more than 1.
          const f32 mixed = static_cast<f32>(hazeChannel[k]) * fh + (1.0f - fh) * v;
          const i32 t = static_cast<i32>(mixed);
          w[k] = t >= 255 ? 255u : static_cast<u32>(std::max(t, 0));
        }
        const size_t at =
            (static_cast<size_t>(h) << (shadeBits + 8)) + (static_cast<size_t>(s) << 8) + c;
        // Red keeps bits 8 to 15 of its packed value and blue bits 0 to 7, so the format must
        // place them there; green may cross the byte boundary and is kept whole. In a 5-6-5 format
        // full red packs to 0xF800 and is stored as 0xF8.
        componentRed[at] = static_cast<u8>(PackColorRGB(format, w[0], 0, 0) >> 8);
        componentGreen[at] = PackColorRGB(format, 0, w[1], 0);
        componentBlue[at] = static_cast<u8>(PackColorRGB(format, 0, 0, w[2]));
      }
    }
  }
  return true;
}
