// The one display back-end that shows the program's frames: a window (code 1), DirectDraw
// full screen (code 0), Glide (code 4) or none (code 5). Direct3D (code 3) has no back-end
// here and is refused like any unknown code. Switching tears the current display down and
// builds the next one, carrying the palette, the clip settings and the current image across,
// and rebuilds the previous display when the next one cannot be built. The windowed surface
// is the base of every display: it is built first and stays while a full-screen display is
// active.
#pragma once

#include "graphics/GFXSurface.h"

class GFXBitmap;
class GFXCDSSurface;
class GFXMemSurface;

enum : i32 {
  kDisplayDirectDraw = 0,
  kDisplayWindowed = 1,
  kDisplayDirect3D = 3,
  kDisplayGlide = 4,
  kDisplayNone = 5,
};

// ---- Display state (one per process) ----
extern i32 gDisplayMode;
extern SurfaceWindow gDisplayWindow;  // the window full-screen back-ends take over
extern SurfaceWindow gSurfaceWindow;  // the window the windowed surface shows in
extern i32 gPageCount;                // pages of a DirectDraw flip chain: back buffers + 1
extern bool gUseMemoryBuffers;        // each display also gets an 8-bit memory buffer
extern i32 gDisplayWidth;
extern i32 gDisplayHeight;
extern i32 gDisplayDepth;
extern GFXCDSSurface* gWindowedSurface;
extern GFXMemSurface* gWindowedBuffer;
// Page 0 shown, page 1 drawn into (page 0 itself in a chain of one).
extern GFXSurface* gDDPages[4];
extern GFXSurface* gDDBuffer;  // a DirectDraw off-screen surface, or a memory surface
extern GFXSurface* gGlideSurface;
extern GFXMemSurface* gGlideBuffer;

// ---- Operations ----
// Takes effect at the next build. A null surface window means the display window; the
// back-buffer count is kept within what a chain can hold (0 to 3).
void SetDisplayWindow(SurfaceWindow displayWindow, SurfaceWindow surfaceWindow, i32 backBuffers,
                      bool useMemoryBuffers);
// Stores the frame size; with a display up, rebuilds it at that size. False when the rebuild
// failed.
bool SetDisplayMode(i32 width, i32 height, i32 depth);
// Makes code the current display. True when it, or after its failure the previous display,
// was built: gDisplayMode tells which. When neither can be built the display falls back to
// the windowed surface (code 1), which every display keeps, and the result is false.
bool SwitchDisplay(i32 code, i32 flag);
// Kind codes (GFXSurface kinds) of the hardware back-ends present: 32 with a Glide board.
u32 GetHardwareDisplayKinds();

// The application's start-up duty before the first display is built: the software table into
// the memory and windowed classes, and a copy of it whose entry 0 is the DirectDraw colour
// fill into the DirectDraw class.
void InstallSoftwareDrawTables();

// ---- The Glide back-end ----
// The Glide surface lives with its own back-end; the display code reaches it through these.
// Until one is installed the probe finds no board and a Glide display cannot be built.
struct GlideDisplayBackEnd {
  bool (*probe)();                               // a Glide board is present
  GFXSurface* (*create)(i32 width, i32 height);  // null when it cannot be built
  // Reads the whole 5-6-5 back buffer, rows rowBytes apart.
  bool (*readBackBuffer)(GFXSurface* surface, u16* pixels, i32 rowBytes);
};
const GlideDisplayBackEnd* SetGlideDisplayBackEnd(const GlideDisplayBackEnd* backEnd);

// Converts a 5-6-5 frame into the 8-bit bitmap through its palette: each distinct value is
// matched once against entries 10 to 244. The bitmap's rows are its own stride apart.
void ConvertFrame565(const u16* pixels, i32 rowPixels, GFXBitmap* bitmap);
