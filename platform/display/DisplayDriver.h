// What the display "hardware" behind the DirectDraw stand-in offers, and how the display
// reaches the host. The defaults are a card with video memory for a triple-buffered chain;
// tests narrow them (fewer back buffers, no video memory, write-only memory, a 5-5-5 mode)
// or make single operations fail, so that every fallback of the callers can be reached.
#pragma once

#include <cstdint>

namespace plat::display {

enum DriverFailure : uint32_t {
  kFailCreate = 0x0001,            // DirectDrawCreate: no display hardware
  kFailCooperativeLevel = 0x0002,  // SetCooperativeLevel
  kFailCaps = 0x0004,              // GetCaps
  kFailSetMode = 0x0008,           // SetDisplayMode
  kFailCreatePalette = 0x0010,     // CreatePalette
  kFailEnumAttached = 0x0020,      // EnumAttachedSurfaces
  kFailLock = 0x0040,              // Lock
  kFailGetDC = 0x0080,             // GetDC
  kFailColorFill = 0x0100,         // Blt with kDdbltColorFill
  kFailBltFast = 0x0200,           // BltFast
  kFailOffscreen = 0x0400,         // CreateSurface of an off-screen surface
  kFailPrimary = 0x0800,           // CreateSurface of a primary surface
  kFailAttachPalette = 0x1000,     // SetPalette
};

struct DriverConfig {
  int maxBackBuffers = 3;             // a chain asking for more is refused
  bool videoMemory = true;            // false: surfaces asking for video memory are refused
  bool writeOnlyVideoMemory = false;  // reported in the driver's surface capabilities
  bool rgb565 = true;                 // 16-bit modes: 5-6-5, else 5-5-5
  int pitchPadding = 0;               // bytes added to every row beyond the 16-byte rounding
  uint32_t failures = 0;              // DriverFailure bits
};
DriverConfig& Driver();
// Back to the defaults (and the statistics to zero).
void ResetDriver();

struct DriverStats {
  int flips = 0;
  int presents = 0;     // frames handed to the host
  int paletteSets = 0;  // SetEntries calls on palettes
  int vblankWaits = 0;
  int colorFills = 0;
  int fastBlits = 0;
  int modeSets = 0;
  int modeRestores = 0;
};
DriverStats& Stats();

// True while a display holds the exclusive level with a mode set: the host shows its frames.
bool IsExclusiveActive();
// The page shown is the memory GDI draws into: the windows' drawing is on the screen then.
bool IsGdiSurfaceShown();
// Objects alive now (tests check that every build and teardown gives back what it made).
int LiveDirectDrawCount();
int LiveSurfaceCount();
int LivePaletteCount();
// Every surface of the display reports lost, as after the user switched away from it.
void LoseSurfaces();

}  // namespace plat::display
