#include "graphics/GFXIdentityPalette.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

GFXIdentityPalette gIdentityPalette;
plat::Hpalette gCurrentGdiPalette = nullptr;

namespace {

// The static colours Windows keeps at both ends of a palette display.
constexpr u8 kLowStatics[8][3] = {{0, 0, 0},   {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192}};
constexpr u8 kHighStatics[9][3] = {{160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                   {0, 255, 0},     {255, 255, 0},   {0, 0, 255},
                                   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

u32 ReadScreenPalette(plat::Hdc dc, u32 start, u32 count, plat::PaletteEntry* entries) {
  return plat::GetSystemPaletteEntries(dc, start, count, entries);
}

GFXIdentityPalette::SystemPaletteReader gReadSystemPalette = ReadScreenPalette;

bool IsBlack(const plat::PaletteEntry& e) {
  return e.peRed == 0 && e.peGreen == 0 && e.peBlue == 0;
}
bool IsBlack(const GFXPaletteEntry& e) { return e.red == 0 && e.green == 0 && e.blue == 0; }

// The system palette through the screen's device context (null stands for the screen).
void ReadSystemPalette(plat::PaletteEntry* out) {
  std::memset(out, 0, 256 * sizeof(plat::PaletteEntry));
  gReadSystemPalette(nullptr, 0, 256, out);
}

// A LOGPALETTE of 256 entries built from a palette's header and entries.
std::vector<u8> MakeLogPalette(const GFXPalette* palette) {
  std::vector<u8> storage(sizeof(plat::LogPalette) + 255 * sizeof(plat::PaletteEntry));
  auto* log = reinterpret_cast<plat::LogPalette*>(storage.data());
  log->palVersion = 0x300;
  log->palNumEntries = 256;
  std::memcpy(log->palPalEntry, palette->entries, 256 * sizeof(plat::PaletteEntry));
  return storage;
}

static_assert(sizeof(plat::PaletteEntry) == sizeof(GFXPaletteEntry),
              "the two entry records are one layout");

}  // namespace

GFXIdentityPalette::GFXIdentityPalette() = default;

// The GDI palette is not deleted here: this object outlives the GDI's own object table at
// program exit, and the GDI palette goes with the process.
GFXIdentityPalette::~GFXIdentityPalette() {
  delete paletteCopy;
  paletteCopy = nullptr;
}

GFXIdentityPalette::SystemPaletteReader GFXIdentityPalette::SetSystemPaletteReader(
    SystemPaletteReader reader) {
  SystemPaletteReader previous = gReadSystemPalette;
  gReadSystemPalette = reader ? reader : ReadScreenPalette;
  return previous;
}

void GFXIdentityPalette::Build(GFXPalette* palette) {
  if (!palette) return;
  plat::PaletteEntry system[256];
  ReadSystemPalette(system);
  // In exclusive mode the system palette reads back as black; the snapshot taken before the
  // display changed still holds the real statics.
  if (snapshotValid && IsBlack(system[1])) std::memcpy(system, snapshot, sizeof(system));
  for (int i = 0; i < 8; ++i)
    system[i] = plat::PaletteEntry{kLowStatics[i][0], kLowStatics[i][1], kLowStatics[i][2], 0};
  for (int i = 0; i < 9; ++i) {
    system[247 + i] =
        plat::PaletteEntry{kHighStatics[i][0], kHighStatics[i][1], kHighStatics[i][2], 0};
  }
  GFXPaletteEntry* entries = palette->entries;
  for (int i = 0; i < 10; ++i) {
    entries[i] = GFXPaletteEntry{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
    entries[246 + i] =
        GFXPaletteEntry{system[246 + i].peRed, system[246 + i].peGreen, system[246 + i].peBlue, 0};
  }
  for (int i = 10; i < 246; ++i) {
    GFXPaletteEntry& e = entries[i];
    e.flags = kPaletteNoCollapse;
    // A colour equal to a high static would be folded onto it: move it one step away.
    for (int j = 246; j < 256; ++j) {
      const GFXPaletteEntry& s = entries[j];
      if (e.red != s.red || e.green != s.green || e.blue != s.blue) continue;
      if (e.red != 0) {
        --e.red;
      } else if (e.green != 0) {
        --e.green;
      } else if (e.blue != 0) {
        --e.blue;
      }
    }
  }
}

void GFXIdentityPalette::RememberRealized(const GFXPalette* palette) {
  if (!paletteCopy) paletteCopy = new (std::nothrow) GFXPalette;
  if (!paletteCopy || paletteCopy == palette) return;
  // Header and entries only: the copy must never share the tables the palette owns.
  paletteCopy->version = palette->version;
  paletteCopy->count = palette->count;
  std::memcpy(paletteCopy->entries, palette->entries, sizeof(paletteCopy->entries));
}

void GFXIdentityPalette::Realize(plat::Hdc dc, GFXPalette* palette) {
  if (palette && gdiPalette) {
    Build(palette);
    plat::SetPaletteEntries(gdiPalette, 0, 256,
                            reinterpret_cast<const plat::PaletteEntry*>(palette->entries));
    if (dc) plat::RealizePalette(dc);
    // Every realisation that brings data refreshes the copy, so that a later SetEntries of a
    // range starts from this palette and not from the first one ever realised.
    RememberRealized(palette);
    return;
  }
  if (!palette) {
    if (gdiPalette && dc) {
      plat::SelectPalette(dc, gdiPalette, false);
      plat::RealizePalette(dc);
    }
    return;
  }
  Build(palette);
  std::vector<u8> log = MakeLogPalette(palette);
  gdiPalette = plat::CreatePalette(reinterpret_cast<const plat::LogPalette*>(log.data()));
  if (!gdiPalette) return;  // the next realisation with data tries again
  gCurrentGdiPalette = gdiPalette;
  plat::Hpalette displaced = nullptr;
  if (dc) {
    displaced = plat::SelectPalette(dc, gdiPalette, false);
    plat::RealizePalette(dc);
  }
  RememberRealized(palette);
  if (!previousPalette) {
    previousPalette = displaced;
  } else if (displaced && displaced != gdiPalette) {
    plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(displaced));  // stock palettes ignore this
  }
}

void GFXIdentityPalette::SetEntries(plat::Hdc dc, i32 first, i32 count, const GFXPalette* palette) {
  if (!paletteCopy || !palette) return;
  const i32 begin = std::clamp(first, 0, 256);
  const i32 end = std::clamp(first + std::max(count, 0), begin, 256);
  for (i32 i = begin; i < end; ++i) paletteCopy->entries[i] = palette->entries[i];
  Realize(dc, paletteCopy);
}

void GFXIdentityPalette::Release(plat::Hdc dc) {
  if (previousPalette && dc) plat::SelectPalette(dc, previousPalette, false);
  if (gdiPalette) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(gdiPalette));
  if (gCurrentGdiPalette == gdiPalette) gCurrentGdiPalette = nullptr;
  gdiPalette = nullptr;
  previousPalette = nullptr;
}

void GFXIdentityPalette::SnapshotSystemPalette() {
  plat::PaletteEntry system[256];
  ReadSystemPalette(system);
  std::memcpy(snapshot, system, sizeof(snapshot));
  snapshotValid = 1;
  if (!IsBlack(snapshot[1])) return;
  // The stock palette holds the twenty statics: entries 0 to 19 of it land at 0 to 19 here.
  plat::Hpalette stock =
      plat::HandleCast<plat::Hpalette>(plat::GetStockObject(plat::kDefaultPalette));
  plat::GetPaletteEntries(stock, 0, 256, reinterpret_cast<plat::PaletteEntry*>(snapshot));
  if (IsBlack(snapshot[255])) {
    plat::GetPaletteEntries(stock, 10, 10, reinterpret_cast<plat::PaletteEntry*>(&snapshot[246]));
  }
}
