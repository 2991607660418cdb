// The program's GDI palette. On a palette display the 256 colours of a GFXPalette must reach
// the screen unremapped: the first and last ten entries have to be the system's static
// colours and the 236 between must be marked so that GDI does not fold them onto the
// statics. One object builds such identity palettes, keeps the one GDI palette the program
// realises into its device contexts, and holds a snapshot of the system palette taken just
// before DirectDraw takes the screen (the system palette read in exclusive mode cannot be
// trusted).
#pragma once

#include "foundation/Types.h"
#include "graphics/GFXPalette.h"
#include "platform/gdi/Gdi.h"

class GFXIdentityPalette {
 public:
  GFXIdentityPalette();
  ~GFXIdentityPalette();
  GFXIdentityPalette(const GFXIdentityPalette&) = delete;
  GFXIdentityPalette& operator=(const GFXIdentityPalette&) = delete;

  // Turns the palette into an identity palette in place; nothing for null.
  void Build(GFXPalette* palette);
  // With a palette: makes it an identity palette, creates or updates the GDI palette from it
  // and realises it into the device context. Without one: selects and realises the existing
  // GDI palette again.
  void Realize(plat::Hdc dc, GFXPalette* palette);
  // Copies entries first .. first + count - 1 into the palette last realised and realises
  // that; nothing before the first realisation with data.
  void SetEntries(plat::Hdc dc, i32 first, i32 count, const GFXPalette* palette);
  // Gives the device context its previous palette back and deletes the GDI palette.
  void Release(plat::Hdc dc);

  void SnapshotSystemPalette();
  void InvalidateSnapshot() { snapshotValid = 0; }
  const GFXPaletteEntry* GetSnapshotEntries() const { return snapshot; }

  // Where the system palette is read from (the screen's, unless a test puts another there).
  using SystemPaletteReader = u32 (*)(plat::Hdc dc, u32 start, u32 count,
                                      plat::PaletteEntry* entries);
  static SystemPaletteReader SetSystemPaletteReader(SystemPaletteReader reader);

  // ---- Fields ----
  plat::Hpalette gdiPalette = nullptr;
  plat::Hpalette previousPalette = nullptr;
  // The palette last realised: its header and 256 entries only, never its tables.
  GFXPalette* paletteCopy = nullptr;
  GFXPaletteEntry snapshot[256] = {};
  u32 snapshotValid = 0;

 private:
  void RememberRealized(const GFXPalette* palette);
};

extern GFXIdentityPalette gIdentityPalette;
// The GDI palette as soon as it exists; the DirectDraw back-end selects it into the device
// contexts it hands out, the application into its own.
extern plat::Hpalette gCurrentGdiPalette;
