// Inside the GDI: the objects behind GDI handles and device contexts, and the raster
// context every drawing call prepares. The window system supplies window DCs through a
// DcTarget, which tells where the window's pixels are and what part of them is visible.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace plat {

struct FontStrike;

namespace gdi {

enum class Kind : uint8_t { Pen = 1, Brush = 2, Palette = 5, Font = 6, Bitmap = 7, Region = 8 };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selectCount = 0;         // how many device contexts hold it
  bool deletePending = false;  // DeleteObject while selected: freed when the last DC lets go
};

struct PenObject : Object {
  PenObject() : Object(Kind::Pen) {}
  uint32_t style = kPsSolid;
  int width = 1;
  ColorRef color = 0;
  bool dcPen = false;  // the DC_PEN stock pen takes the DC's pen colour
};

struct BrushObject : Object {
  BrushObject() : Object(Kind::Brush) {}
  uint32_t style = kBsSolid;
  ColorRef color = 0;
  int hatch = 0;
  int sysColor = -1;  // system colour brushes follow the current system colour
  bool dcBrush = false;
  std::unique_ptr<Surface> pattern;  // pattern brushes keep their own copy
};

struct BitmapObject : Object {
  BitmapObject() : Object(Kind::Bitmap) {}
  Surface surface;
  bool dibSection = false;
  uint32_t selectedDc = 0;  // a bitmap lives in at most one memory DC
};

struct FontObject : Object {
  FontObject() : Object(Kind::Font) {}
  LogFont logFont;
  const FontStrike* strike = nullptr;
};

struct PaletteObject : Object {
  PaletteObject() : Object(Kind::Palette) {}
  std::vector<PaletteEntry> entries;
};

struct RegionObject : Object {
  RegionObject() : Object(Kind::Region) {}
  Region region;
};

Hgdiobj AddObject(std::unique_ptr<Object> object);
Object* Lookup(Hgdiobj handle);
PenObject* LookupPen(Hgdiobj handle);
BrushObject* LookupBrush(Hgdiobj handle);
BitmapObject* LookupBitmap(Hgdiobj handle);
FontObject* LookupFont(Hgdiobj handle);
PaletteObject* LookupPalette(Hgdiobj handle);
RegionObject* LookupRegion(Hgdiobj handle);
Hgdiobj Stock(int index);
// Counts one more holder (a DC or a saved DC state).
void Retain(Hgdiobj handle);
// The object is no longer held by a DC; frees it when a delete was waiting for that.
void ReleaseSelection(Hgdiobj handle);

// ---- Device contexts ----

class DcTarget {
 public:
  virtual ~DcTarget() = default;
  // The pixels to draw into (null when nothing is visible), the DC's origin in them and
  // the visible part in surface coordinates.
  virtual Surface* Resolve(Point* origin, const Region** visible) = 0;
  // Pixels inside the rectangle (surface coordinates) changed.
  virtual void Touched(const Rect& surfaceRect) { (void)surfaceRect; }
  // Window DCs report the window; memory DCs none.
  virtual uintptr_t Window() const { return 0; }
};

struct DcState {
  Hgdiobj font = nullptr;
  Hgdiobj brush = nullptr;
  Hgdiobj pen = nullptr;
  Hgdiobj palette = nullptr;
  Hgdiobj bitmap = nullptr;  // memory DCs only
  ColorRef textColor = 0;
  ColorRef bkColor = 0xFFFFFF;
  ColorRef dcBrushColor = 0xFFFFFF;
  ColorRef dcPenColor = 0;
  int bkMode = kOpaque;
  int rop2 = kR2CopyPen;
  uint32_t textAlign = 0;
  int stretchMode = kBlackOnWhite;
  int charExtra = 0;
  Point viewportOrg;
  Point windowOrg;
  Point position;
  std::optional<Region> clip;  // device coordinates of the DC (before its origin)
};

struct DcObject {
  uint32_t handle = 0;
  bool memory = false;
  std::unique_ptr<DcTarget> target;  // window and screen DCs
  DcState state;
  std::vector<DcState> saved;
};

DcObject* LookupDc(Hdc dc);
// Window system side: a DC over a target; released with DestroyDc.
Hdc CreateTargetDc(std::unique_ptr<DcTarget> target);
bool DestroyDc(Hdc dc);
// Resets a DC's attributes to the defaults (used when a cached DC is handed out again).
void ResetDcState(DcObject* dc);

// What one drawing call works with: the surface, the visible area clipped by the DC's own
// clip, and the offset from logical coordinates to surface pixels.
struct Raster {
  DcObject* dc = nullptr;
  Surface* surface = nullptr;
  Region clip;
  int ox = 0;
  int oy = 0;
  Point deviceOrigin;  // the DC's device (0, 0) in surface pixels; brushes align to it
  Rect touched{};
  bool touchedAny = false;
};
bool PrepareRaster(DcObject* dc, Raster& raster);
// Reports the touched area to the target.
void FinishRaster(Raster& raster);
void Touch(Raster& raster, const Rect& surfaceRect);

// Colours as the DC resolves them: palette indices through the selected palette.
uint32_t ResolveRgb(const DcObject* dc, ColorRef color, int* paletteIndex);
uint32_t ColorToValue(const Raster& raster, ColorRef color);

// Fills the clipped rectangle (surface coordinates) with a brush and a raster operation.
void FillWithBrush(Raster& raster, const Rect& surfaceRect, Hgdiobj brush, uint32_t rop3Code);
// A brush handle (or a system colour index + 1) as a brush object; null for none.
const BrushObject* BrushFor(Hgdiobj brush, BrushObject& scratch);
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
uint32_t Rop2(int mode, uint32_t pen, uint32_t d, uint32_t mask);

// Copies (or combines) a source surface rectangle onto the raster's surface; the
// destination rectangle is in surface pixels, negative sizes mirror.
bool BlitSurfaces(Raster& raster, int dx, int dy, int dw, int dh, const Surface* src, int sx,
                  int sy, int sw, int sh, uint32_t rop, uint32_t sourceBackRgb);

// The surface behind a memory DC or a window DC (for blit sources).
Surface* SourceSurface(DcObject* dc, Point* origin);

}  // namespace gdi
}  // namespace plat
