// Logical palettes as data. The display is true colour, so nothing is realised into a
// hardware palette; palettes are set, read, matched and selected into DCs, where they
// resolve PALETTEINDEX colours.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiObjects.h"

namespace plat {

using namespace gdi;

namespace {

// The twenty static colours of a palette display, at 0-9 and 246-255.
constexpr uint8_t kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// One setting shared by all device contexts. In this file it is stored and reported but changes no
// drawing.
uint32_t gSystemPaletteUse = kSysPalStatic;

// Upper limit for both CreatePalette and ResizePalette; it also keeps the count within the 16 bits
// GetObject returns.
constexpr uint32_t kMaxEntries = 1024;

}  // namespace

// The entries are copied, so the caller may release its LogPalette afterwards. An empty or
// oversized palette is refused with null.
Hpalette CreatePalette(const LogPalette* logPalette) {
  if (!logPalette || logPalette->palNumEntries == 0 || logPalette->palNumEntries > kMaxEntries)
    return nullptr;
  auto palette = std::make_unique<PaletteObject>();
  palette->entries.assign(logPalette->palPalEntry,
                          logPalette->palPalEntry + logPalette->palNumEntries);
  return HandleCast<Hpalette>(AddObject(std::move(palette)));
}

// With a null buffer the call returns the palette's size; otherwise it returns how many entries
// were copied.
uint32_t GetPaletteEntries(Hpalette handle, uint32_t start, uint32_t count, PaletteEntry* entries) {
  PaletteObject* palette = LookupPalette(HandleCast<Hgdiobj>(handle));
  if (!palette) return 0;
  uint32_t size = static_cast<uint32_t>(palette->entries.size());
  if (!entries) return size;
  // This test must come before the subtraction, since size - start is unsigned and would wrap.
  // With 20 entries, start 16 and count 10, the count becomes 4.
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy_n(palette->entries.begin() + start, count, entries);
  return count;
}

uint32_t SetPaletteEntries(Hpalette handle, uint32_t start, uint32_t count,
                           const PaletteEntry* entries) {
  PaletteObject* palette = LookupPalette(HandleCast<Hgdiobj>(handle));
  // Stock palettes are shared by every DC, so they are read-only here and in AnimatePalette and
  // ResizePalette.
  if (!palette || !entries || palette->stock) return 0;
  uint32_t size = static_cast<uint32_t>(palette->entries.size());
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy_n(entries, count, palette->entries.begin() + start);
  return count;
}

// As on a palette display, only entries created with PC_RESERVED take part in animation;
// here that only changes the entries.
bool AnimatePalette(Hpalette handle, uint32_t start, uint32_t count, const PaletteEntry* entries) {
  PaletteObject* palette = LookupPalette(HandleCast<Hgdiobj>(handle));
  if (!palette || !entries || palette->stock) return false;
  uint32_t size = static_cast<uint32_t>(palette->entries.size());
  if (start >= size) return false;
  count = std::min(count, size - start);
  for (uint32_t i = 0; i < count; ++i) {
    PaletteEntry& e = palette->entries[start + i];
    // Entries without the flag are passed over but still count towards the range. The flags of a
    // changed entry are kept, so it can be animated again.
    if (e.peFlags & kPcReserved) {
      e.peRed = entries[i].peRed;
      e.peGreen = entries[i].peGreen;
      e.peBlue = entries[i].peBlue;
    }
  }
  return true;
}

bool ResizePalette(Hpalette handle, uint32_t count) {
  PaletteObject* palette = LookupPalette(HandleCast<Hgdiobj>(handle));
  if (!palette || palette->stock || count == 0 || count > kMaxEntries) return false;
  // Growing adds black entries without flags, and shrinking drops the tail. Existing entries keep
  // their index.
  palette->entries.resize(count, PaletteEntry{0, 0, 0, 0});
  return true;
}

// Returns an index into the palette, or 0xFFFFFFFF when the handle is not a palette or holds no
// entries.
uint32_t GetNearestPaletteIndex(Hpalette handle, ColorRef color) {
  PaletteObject* palette = LookupPalette(HandleCast<Hgdiobj>(handle));
  if (!palette || palette->entries.empty()) return 0xFFFFFFFFu;
  std::vector<uint32_t> table(palette->entries.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const PaletteEntry& e = palette->entries[i];
    // Packed as 0xRRGGBB to match the converted search colour. A ColorRef has red in its low byte,
    // so comparing without that conversion would swap red and blue.
    table[i] =
        (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
  }
  uint32_t rgb = ColorRefToRgb(color & 0xFFFFFF);
  // A high byte of 1 marks a PALETTEINDEX colour, which already names its entry. No search is
  // made: 0x01000005 gives 5, or 0 if the palette has five entries or fewer.
  if ((color >> 24) == 1) {
    uint32_t index = color & 0xFFFF;
    return index < table.size() ? index : 0;
  }
  return static_cast<uint32_t>(
      NearestColorIndex(table.data(), static_cast<int>(table.size()), rgb));
}

ColorRef GetNearestColor(Hdc handle, ColorRef color) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kClrInvalid;
  if (dc->memory) {
    BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
    if (bitmap && bitmap->surface.IsIndexed()) {
      const Surface& s = bitmap->surface;
      // The colour goes to a table index and back, which yields the entry that drawing on this
      // bitmap would really use. Other surfaces skip this and return the resolved colour.
      return RgbToColorRef(s.ValueToRgb(s.RgbToValue(ResolveRgb(dc, color, nullptr))));
    }
  }
  return RgbToColorRef(ResolveRgb(dc, color, nullptr));
}

// Swaps the palette held by the DC and moves the hold count with it. The old handle is returned so
// the caller can select it again; null means the DC or the palette was invalid.
Hpalette SelectPalette(Hdc handle, Hpalette palette, bool forceBackground) {
  (void)forceBackground;
  DcObject* dc = LookupDc(handle);
  if (!dc || !LookupPalette(HandleCast<Hgdiobj>(palette))) return nullptr;
  Hgdiobj previous = dc->state.palette;
  // Selecting the same palette leaves its hold count unchanged.
  if (previous == HandleCast<Hgdiobj>(palette)) return palette;
  Retain(HandleCast<Hgdiobj>(palette));
  dc->state.palette = HandleCast<Hgdiobj>(palette);
  // ReleaseSelection may free the old palette if a delete was waiting, so the DC must already
  // refer to the new one.
  ReleaseSelection(previous);
  return HandleCast<Hpalette>(previous);
}

// Reports that no entries were remapped; 0xFFFFFFFF is the error value for an unknown DC.
uint32_t RealizePalette(Hdc handle) {
  if (!LookupDc(handle)) return 0xFFFFFFFFu;
  return 0;
}

uint32_t SetSystemPaletteUse(Hdc handle, uint32_t use) {
  // A null DC is accepted, since the setting does not belong to any one DC. Only a handle that is
  // given but unknown is an error.
  if (handle && !LookupDc(handle)) return kSysPalError;
  if (use < kSysPalStatic || use > kSysPalNoStatic256) return kSysPalError;
  uint32_t previous = gSystemPaletteUse;
  gSystemPaletteUse = use;
  return previous;
}

uint32_t GetSystemPaletteUse(Hdc handle) {
  if (handle && !LookupDc(handle)) return kSysPalError;
  return gSystemPaletteUse;
}

// Fills in the twenty static colours and leaves the entries between them black. A null buffer
// returns the table size, 256.
uint32_t GetSystemPaletteEntries(Hdc handle, uint32_t start, uint32_t count,
                                 PaletteEntry* entries) {
  if (handle && !LookupDc(handle)) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min<uint32_t>(count, 256 - start);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = start + i;
    PaletteEntry e{0, 0, 0, 0};
    // Maps a system index to a row of kStatic: 0-9 map to themselves and 246-255 to 10-19, since
    // 246 - 236 is 10. The -1 marks an index with no static colour.
    int s =
        index < 10 ? static_cast<int>(index) : (index >= 246 ? static_cast<int>(index) - 236 : -1);
    if (s >= 0) e = PaletteEntry{kStatic[s][0], kStatic[s][1], kStatic[s][2], 0};
    entries[i] = e;
  }
  return count;
}

// There is no hardware palette whose change could leave old pixels wrong, so only the DC is
// checked.
bool UpdateColors(Hdc handle) { return LookupDc(handle) != nullptr; }

}  // namespace plat
