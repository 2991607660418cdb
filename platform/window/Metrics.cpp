/*
 * Answers questions about system colours, their brushes and window measurements from fixed classic
 * values instead of asking the host. Colours live in one table that can be changed at run time,
 * and brushes are made from it when first asked for and then kept. The desktop size is settled
 * once, by the first size query or by an explicit setting, and the screen metrics derive from it.
 * The table, the brush cache and the size are plain globals without a lock.
 */
#include "platform/base/Metrics.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/GdiObjects.h"

namespace plat {

namespace {

// The classic scheme, as 0x00BBGGRR.
ColorRef gSysColors[kSysColorCount] = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3D dark shadow
    0xDFDFDF,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0xC0C0C0,  // (unused)
    0xFF0000,  // hot light
    0xD08410,  // gradient of the active caption
    0xB5B5B5,  // gradient of the inactive caption
};

// Null means not made yet. The handles belong to this cache, so callers use them without deleting
// them.
Hbrush gSysBrushes[kSysColorCount] = {};

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kFixedFrame = 3;
constexpr int kCaption = 19;
constexpr int kMenu = 19;

// A width of zero marks the size as undecided; InitDesktopSize depends on that.
Size gDesktop{0, 0};

// The default is stored before the setting is read, so a missing or rejected setting leaves a
// usable size and the complaint prints once. The default fits a 640x480 client area in a fixed
// frame with caption and menu: 640 + 6 = 646 wide, 480 + 6 + 19 + 19 = 524 high.
void InitDesktopSize() {
  if (gDesktop.cx > 0) return;
  gDesktop =
      Size{kClientWidth + 2 * kFixedFrame, kClientHeight + 2 * kFixedFrame + kCaption + kMenu};
  const char* setting = std::getenv("KESTRO_DESKTOP");
  if (!setting || !setting[0]) return;
  int w = 0, h = 0;
  char rest = 0;
  // The extra %c catches trailing text. "800x600" converts two fields and passes, "800x600a"
  // converts three and fails, and "800" converts one.
  if (std::sscanf(setting, "%dx%d%c", &w, &h, &rest) == 2 && w >= 320 && h >= 200 && w <= 8192 &&
      h <= 8192) {
    gDesktop = Size{w, h};
    return;
  }
  // A size the user asked for and does not get is worth a line where they look.
  std::fprintf(stderr,
               "kestro: KESTRO_DESKTOP \"%s\" is not a size from 320x200 to 8192x8192; "
               "using %dx%d\n",
               setting, gDesktop.cx, gDesktop.cy);
  DebugPrintf("Metrics: KESTRO_DESKTOP \"%s\" unusable; the desktop is %d x %d\n", setting,
              gDesktop.cx, gDesktop.cy);
}

}  // namespace

// An index out of range gives 0, which is also black, so the result cannot serve as an error
// check.
ColorRef GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  return gSysColors[index];
}

Hbrush GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  if (!gSysBrushes[index]) {
    auto brush = std::make_unique<gdi::BrushObject>();
    brush->stock = true;
    // The brush keeps its index as well as its present colour, which ties it to a slot of the
    // table.
    brush->sysColor = index;
    brush->color = gSysColors[index];
    gSysBrushes[index] = HandleCast<Hbrush>(gdi::AddObject(std::move(brush)));
  }
  return gSysBrushes[index];
}

// Out-of-range indices are skipped and the result is still true. If an index occurs twice, the
// later colour wins. Nothing is repainted here.
bool SetSysColors(int count, const int* indices, const ColorRef* colors) {
  if (count < 0 || (count > 0 && (!indices || !colors))) return false;
  for (int i = 0; i < count; ++i) {
    if (indices[i] >= 0 && indices[i] < kSysColorCount)
      gSysColors[indices[i]] = colors[i] & 0xFFFFFF;
  }
  return true;
}

// Unknown indices give 0. The frame, caption and menu values here must agree with the default
// desktop size, since both use the same constants.
int GetSystemMetrics(int index) {
  InitDesktopSize();
  switch (index) {
    case kSmCxScreen:
    case kSmCxVirtualScreen:
    case kSmCxFullScreen:
    case kSmCxMaxTrack:
      return gDesktop.cx;
    case kSmCyScreen:
    case kSmCyVirtualScreen:
    case kSmCyMaxTrack:
      return gDesktop.cy;
    case kSmCyFullScreen:
      return gDesktop.cy - kCaption;
    case kSmCxMaximized:
      // A maximized window hangs its 4-pixel sizing frame over each side of the desktop: 646
      // becomes 654.
      return gDesktop.cx + 2 * 4;
    case kSmCyMaximized:
      return gDesktop.cy + 2 * 4;
    case kSmCxVScroll:
    case kSmCyHScroll:
    case kSmCyVThumb:
    case kSmCxHThumb:
    case kSmCyVScroll:
    case kSmCxHScroll:
      return 16;
    case kSmCyCaption:
      return kCaption;
    case kSmCxBorder:
    case kSmCyBorder:
      return 1;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
      return kFixedFrame;
    case kSmCxIcon:
    case kSmCyIcon:
    case kSmCxCursor:
    case kSmCyCursor:
      return 32;
    case kSmCyMenu:
      return kMenu;
    case kSmMousePresent:
      return 1;
    case kSmCMouseButtons:
      return 3;
    case kSmCMonitors:
      return 1;
    case kSmCxMin:
      return 112;
    case kSmCyMin:
      return 27;
    case kSmCxSize:
    case kSmCySize:
    case kSmCxMenuSize:
    case kSmCyMenuSize:
      return 18;
    case kSmCxFrame:
    case kSmCyFrame:
      return 4;
    case kSmCxMinTrack:
      return 112;
    case kSmCyMinTrack:
      return 27;
    case kSmCxDoubleClk:
    case kSmCyDoubleClk:
      return 4;
    case kSmCxIconSpacing:
    case kSmCyIconSpacing:
      return 75;
    case kSmCxEdge:
    case kSmCyEdge:
      return 2;
    case kSmCxSmIcon:
    case kSmCySmIcon:
      return 16;
    case kSmCySmCaption:
      return 15;
    case kSmCxSmSize:
    case kSmCySmSize:
      return 12;
    case kSmCxMinimized:
      return 160;
    case kSmCyMinimized:
      return 24;
    case kSmCxMenuCheck:
    case kSmCyMenuCheck:
      return 13;
    default:
      return 0;
  }
}

Size GetDesktopSize() {
  InitDesktopSize();
  return gDesktop;
}

// When called before the first query, this makes the width nonzero, so the environment setting is
// not read at all. A later call replaces the size already chosen.
bool SetDesktopSize(int width, int height) {
  if (width < 320 || height < 200 || width > 8192 || height > 8192) return false;
  gDesktop = Size{width, height};
  return true;
}

}  // namespace plat
