// The one display back-end that shows the program's frames: a window (code 1), DirectDraw
// full screen (code 0), Direct3D (code 3, asked for by nothing in the menus), Glide (code 4)
// or none (code 5). Switching tears the current display down and
// builds the next one, carrying the palette, the clip settings and the current image across,
// and rebuilds the previous display when the next one cannot be built. The windowed surface
// is the base of every display: it is built first and stays while a full-screen display is
// active.
#pragma once

#include <memory>

#include "graphics/GFXSurface.h"

class GFXBitmap;
class GFXCDSSurface;
class GFXD3DSurface;
class GFXMemSurface;
struct GlideDisplayBackEnd;

enum : i32 {
  kDisplayDirectDraw = 0,
  kDisplayWindowed = 1,
  kDisplayDirect3D = 3,
  kDisplayGlide = 4,
  kDisplayNone = 5,
};

// ---- Display state (one per process) ----
// The current code, the window and options displays are built with, the frame size, and the
// surfaces each display consists of, which the state owns. The operations below change it;
// everything else reads it.
class GFXDisplay {
 public:
  GFXDisplay();
  ~GFXDisplay();
  GFXDisplay(const GFXDisplay&) = delete;
  GFXDisplay& operator=(const GFXDisplay&) = delete;

  // The current display code; kDisplayNone at start.
  i32 GetMode() const { return mode_; }
  i32 GetWidth() const { return width_; }
  i32 GetHeight() const { return height_; }
  // The windowed display, which every display but kDisplayNone keeps, and its memory buffer.
  GFXCDSSurface* GetWindowedSurface() const { return windowedSurface_.get(); }
  GFXMemSurface* GetWindowedBuffer() const { return windowedBuffer_.get(); }
  // A page of the DirectDraw chain: page 0 shown, page 1 drawn into (page 0 itself in a
  // chain of one); null past the chain.
  GFXSurface* GetDDPage(i32 index) const;
  // A DirectDraw off-screen surface, or a memory surface.
  GFXSurface* GetDDBuffer() const { return ddBuffer_.get(); }
  GFXSurface* GetGlideSurface() const { return glideSurface_.get(); }
  // A page of the Direct3D pair: page 0 shown, page 1 drawn into; null without the display.
  GFXSurface* GetD3DPage(i32 index) const;
  GFXMemSurface* GetGlideBuffer() const { return glideBuffer_.get(); }

 private:
  friend void SetDisplayWindow(SurfaceWindow, SurfaceWindow, i32, bool);
  friend bool SetDisplayMode(i32, i32, i32);
  friend bool SwitchDisplay(i32, i32);
  friend u32 GetHardwareDisplayKinds();
  friend const GlideDisplayBackEnd* SetGlideDisplayBackEnd(const GlideDisplayBackEnd*);
  friend void ReleaseGlideSurface();

  static constexpr i32 kMaxPages = 4;

  bool Build(i32 code);
  void TearDown(i32 code);
  bool BuildWindowed();
  bool BuildDirectDraw();
  bool FailDirectDraw();
  void TearDownDirectDraw();
  void DestroyDirectDrawPages();
  void CloseDirectDraw();
  bool BuildGlide();
  void TearDownGlide();
  void CopyGlideFrameToWindow();
  bool BuildDirect3D();
  void TearDownDirect3D();
  void DestroyDirect3DPages();
  void ReleaseAll();

  i32 mode_ = kDisplayNone;
  SurfaceWindow displayWindow_ = nullptr;  // the window full-screen back-ends take over
  SurfaceWindow surfaceWindow_ = nullptr;  // the window the windowed surface shows in
  i32 pageCount_ = 3;                      // pages of a DirectDraw flip chain: back buffers + 1
  bool useMemoryBuffers_ = false;          // each display also gets an 8-bit memory buffer
  i32 width_ = 640;
  i32 height_ = 480;
  i32 depth_ = 8;
  std::unique_ptr<GFXCDSSurface> windowedSurface_;
  std::unique_ptr<GFXMemSurface> windowedBuffer_;
  std::unique_ptr<GFXSurface> ddPages_[kMaxPages];
  i32 ddPagesBuilt_ = 0;  // entries of ddPages_ in use
  std::unique_ptr<GFXSurface> ddBuffer_;
  std::unique_ptr<GFXSurface> glideSurface_;
  std::unique_ptr<GFXMemSurface> glideBuffer_;
  const GlideDisplayBackEnd* glide_ = nullptr;
  GFXD3DSurface* d3dPages_[2] = {};
};

// The one display state. It lives until the process ends and is never destroyed, so that no
// surface it still holds then is torn down after the window system has gone.
extern GFXDisplay& gDisplay;

// ---- Operations ----
// Takes effect at the next build. A null surface window means the display window; the
// back-buffer count is kept within what a chain can hold (0 to 3).
void SetDisplayWindow(SurfaceWindow displayWindow, SurfaceWindow surfaceWindow, i32 backBuffers,
                      bool useMemoryBuffers);
// Stores the frame size; with a display up, rebuilds it at that size. False when the rebuild
// failed.
bool SetDisplayMode(i32 width, i32 height, i32 depth);
// Makes code the current display. True when it, or after its failure the previous display,
// was built: gDisplay.GetMode() tells which. When neither can be built the display falls back
// to the windowed surface (code 1), which every display keeps, and the result is false.
// flag is read by no display: it belongs to the call as the shell has always made it (the
// shell passes 1), and keeping it keeps every caller's form.
bool SwitchDisplay(i32 code, i32 flag);
// Kind codes (GFXSurface kinds) of the hardware back-ends present: 32 with a Glide board.
u32 GetHardwareDisplayKinds();

// The application's start-up duty before the first display is built: the software table into
// the memory and windowed classes, a copy of it whose entry 0 is the DirectDraw colour fill
// into the DirectDraw class, and the Direct3D table into the Direct3D pages.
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
// A display switch keeps the Glide surface once built, even through kDisplayNone; Glide's
// shutdown at exit destroys it (and its buffer) here.
void ReleaseGlideSurface();

// Converts a 5-6-5 frame into the 8-bit bitmap through its palette: each distinct value is
// matched once against entries 10 to 244. The bitmap's rows are its own stride apart.
void ConvertFrame565(const u16* pixels, i32 rowPixels, GFXBitmap* bitmap);
