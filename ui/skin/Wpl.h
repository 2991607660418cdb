// The window-skinning library: it draws the frames of the program's dialogs and bordered
// windows, and the controls of its dialogs, from the bitmaps of a skin module instead of
// the platform's plain look. It skins windows without their help: a creation hook sees
// every window being made and replaces the procedure of dialogs and framed windows; each
// skinned dialog replaces the procedures of its controls by class name. Windows refuse
// skinning through the private messages below. It keeps its state in globals and runs on
// the thread that owns the hooked windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Messages.h"

// ---- Options ----
// The record's mark: fifteen fields, as the program and the library agree on them.
constexpr uint32_t kWplOptionsSize = 60;

// Option flags.
constexpr uint32_t kWplSizeToImage = 0x1;  // buttons and bitmap statics take their image's size
constexpr uint32_t kWplKeepButtonCentre = 0x2;    // a resized push button stays centred
constexpr uint32_t kWplCentreButtonImage = 0x4;   // button images centred in the button
constexpr uint32_t kWplHoverFocus = 0x8;          // hovered buttons take the focus
constexpr uint32_t kWplAlwaysSkinFont = 0x10;     // skinned text always in the skin's font
constexpr uint32_t kWplTransparentImages = 0x20;  // images drawn leaving out the key colour
constexpr uint32_t kWplScaleToScreen = 0x40;      // dialogs and fonts scaled to the screen
constexpr uint32_t kWplTooltips = 0x80;
constexpr uint32_t kWplPlainTooltips = 0x100;
constexpr uint32_t kWplNoFrames = 0x200;
constexpr uint32_t kWplNoDialogs = 0x400;
constexpr uint32_t kWplNoHook = 0x800;
constexpr uint32_t kWplSixButtonFrames = 0x1000;
constexpr uint32_t kWplDefaultButtonRow = 0x2000;
constexpr uint32_t kWplHoverDefault = 0x4000;
constexpr uint32_t kWplFilesFirst = 0x80000000u;

// What the button-command callback is told about the control of a command.
constexpr uint32_t kWplKindCheck = 100;
constexpr uint32_t kWplKindRadio = 101;
constexpr uint32_t kWplKindButton = 4;
constexpr uint32_t kWplKindNotSkinned = 999;

using WplButtonCommandFn = void (*)(plat::Hwnd dialog, int id, plat::Hwnd control, uint32_t code,
                                    uint32_t kind);
// A skin bitmap by number (a small value) or name (a pointer to its text).
using WplBitmapLoaderFn = plat::Hbitmap (*)(uintptr_t idOrName);
// Merges a playing video's palette into the library's: (video entries, library entries, n).
using WplVideoPaletteFn = void (*)(plat::PaletteEntry* video, plat::PaletteEntry* library,
                                   uint32_t count);

struct WplOptions {
  uint32_t size = 0;  // kWplOptionsSize
  uint32_t flags = 0;
  plat::Hinstance instance = nullptr;    // for the tooltip class and windows
  plat::Hinstance skinModule = nullptr;  // skin bitmaps, tooltip and text-style strings
  uint32_t firstSkinNumber = 0;  // element i is bitmap first + i, style n string first + 500 + n
  plat::Hpalette palette = nullptr;  // selected for every skin drawing
  plat::ColorRef transparentColour = 0;
  uint32_t designDpi = 0;  // 0: 96
  plat::Hcursor buttonCursor = nullptr;
  WplButtonCommandFn buttonCommand = nullptr;
  uint32_t tooltipStringBase = 0;
  uint32_t tooltipShowDelay = 0;  // ms
  uint32_t tooltipHideDelay = 0;  // ms
  WplBitmapLoaderFn loadBitmap = nullptr;
  WplVideoPaletteFn videoPalette = nullptr;
};

// ---- Private messages (lParam points to a u32 flag the receiver may change) ----
constexpr uint32_t kWplMayDialogBeSkinned = 0x11F0;
constexpr uint32_t kWplMayHoverFocus = 0x11F1;
constexpr uint32_t kWplMayFrameBeSkinned = 0x11F2;
constexpr uint32_t kWplMayHoverDefault = 0x11F3;

// ---- Start-up and shut-down ----
// Non-zero when skinning is enabled: the skin set loaded and the hook is in.
uintptr_t wplInit(const WplOptions* options);
void wplShutdown();
void wplReloadSkins();
// The options in force; null while skinning is off.
const WplOptions* wplGetOptions();
bool wplIsEnabled();

// A formatted line to the debugger, cut at 1,023 characters.
void wplDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Controls ----
constexpr uint32_t kWplAllControls = 0xFFFF;
bool wplSubclassControl(plat::Hwnd window, uint32_t mask);
void wplSubclassChildren(plat::Hwnd parent, uint32_t mask);
// The skinned-control code of a class: whether a control is skinned (its style and the
// requested mask), what changes once its procedure is replaced, and the procedure itself.
// Owner-drawn items of the class's kind come to drawItem and measureItem through the
// skinned dialog (true: handled).
struct WplControlSkin {
  bool (*accept)(plat::Hwnd window, uint32_t style, uint32_t mask) = nullptr;
  void (*afterSubclass)(plat::Hwnd window) = nullptr;
  plat::WndProc proc = nullptr;
  bool (*drawItem)(plat::Hwnd dialog, const plat::DrawItemStruct* item) = nullptr;
  bool (*measureItem)(plat::Hwnd dialog, plat::MeasureItemStruct* item) = nullptr;
};
// Gives a class of the table its skinning code; false for a class the table does not skin.
bool wplSetControlSkin(const char* className, const WplControlSkin& skin);
// The procedure a skinned window's own procedure replaced, for its unhandled messages.
plat::WndProc wplGetOldProc(plat::Hwnd window);
// Every replaced procedure's fall-back: the stored procedure, else the default one.
plat::LResult wplCallOldProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                             plat::LParam lParam);

// ---- Skinned controls ----
// The push-button element (35 to 39) whose frame fits the rectangle best, a later one
// winning a tie; element 35 without a rectangle.
int wplBestPushElement(const plat::Rect* rect);
// The frame of a skinned button for its owner-draw state.
int wplButtonFrameIndex(uint32_t state);
// The skin bitmap a button's caption names: its letters and digits ("O.K." names OK).
void wplButtonImageName(const char* caption, char* out, size_t size);
// A trackbar thumb's offset along its span (client minus thumb) for a position, and the
// position a thumb offset stands for, kept within the range.
int wplTrackbarThumbOffset(int position, int min, int max, int span);
int wplTrackbarValue(int offset, int min, int max, int span);
// The frame of a skinned tab for its owner-draw state; -1 for a state the skin has none for.
int wplTabFrameIndex(uint32_t state);
// The tab under a client point of a row of equal tabs from the left (or ending at the
// client area's right edge); -1 for none.
int wplTabAtPoint(plat::Point point, plat::Size tab, int count, int clientRight, bool rightAligned);
// Which tree box an item shows: 0 none, 1 collapsed, 2 expanded.
constexpr int kWplTreeNoBox = 0, kWplTreeCollapsedBox = 1, kWplTreeExpandedBox = 2;
int wplTreeBoxKind(uint32_t treeStyle, int depth, uint32_t itemState, bool hasChildren);

// ---- Scaling (option kWplScaleToScreen) ----
void wplScaleDialog(plat::Hwnd dialog);
plat::Hfont wplScaleFont(plat::Hwnd window, plat::Hfont font);

// ---- Bitmaps, palette, fonts ----
plat::Hbitmap wplLoadBitmap(plat::Hinstance module, uintptr_t idOrName);
plat::Hbitmap wplLoadSkinBitmap(uintptr_t idOrName);
bool wplInitPalette(uint32_t value);
plat::Hpalette wplGetPalette();
void wplSetPaletteRange(uint32_t first, uint32_t count, const uint32_t* colours);
bool wplLoadPalette(plat::Hinstance module, const char* name, const char* type);
// The library's copy of its 256 entries.
const plat::RgbQuad* wplPaletteQuads();
void wplSetVideoPlaying(bool playing);
bool wplIsVideoPlaying();
// The style names fonts are asked for by: bold, italic, bold italic, regular (the
// program gives its language's words before the first font is made).
void wplSetFontStyleNames(const char* bold, const char* italic, const char* boldItalic,
                          const char* regular);
constexpr uint32_t kWplFontItalic = 0x1;
constexpr uint32_t kWplFontUnderline = 0x2;
constexpr uint32_t kWplFontStrikeOut = 0x4;
constexpr uint32_t kWplFontBold = 0x8;
constexpr uint32_t kWplFontMustExist = 0x10;
plat::Hfont wplCreateFont(plat::Hdc dc, const char* face, const char* style, int size,
                          uint32_t flags, int resolution);

// ---- Drawing ----
// Alignment flags.
constexpr uint32_t kWplAlignLeft = 0x1;
constexpr uint32_t kWplAlignRight = 0x2;
constexpr uint32_t kWplAlignHCentre = 0x4;
constexpr uint32_t kWplAlignTop = 0x10;
constexpr uint32_t kWplAlignBottom = 0x20;
constexpr uint32_t kWplAlignVCentre = 0x40;
// Tiling modes.
constexpr int kWplTileOnce = 0;
constexpr int kWplTileVertical = 1;
constexpr int kWplTileHorizontal = 2;
constexpr int kWplTileFill = 3;
bool wplBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect, plat::Point source);
bool wplStretchBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                    const plat::Rect& sourceRect);
bool wplTransparentBlit(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                        plat::Point source, plat::ColorRef transparent);
bool wplDrawImage(plat::Hdc dest, plat::Hbitmap bitmap, const plat::Rect& destRect,
                  plat::Point source);
plat::Point wplAlignRect(plat::Size size, const plat::Rect& rect, uint32_t flags);
void wplTileBitmap(plat::Hdc dc, const plat::Rect& rect, plat::Hbitmap bitmap, uint32_t alignment,
                   int mode);
void wplRedrawBelow(plat::Hwnd control, const plat::Rect* rect);
plat::Size wplBitmapSize(plat::Hbitmap bitmap);

// ---- Tooltips (option kWplTooltips) ----
void wplTrackTooltip(plat::Hwnd control, int x, int y);
void wplTooltipDialogMouseMove(plat::Hwnd dialog);
void wplHideTooltip();
// 0 idle, 1 waiting to show, 2 shown, 3 waiting to hide.
int wplTooltipState();
plat::Hwnd wplTooltipWindow();

// ---- Skin set ----
constexpr int kWplElementCount = 59;
constexpr int kWelThinBorder = 1;
constexpr int kWelSizingBorder = 9;
constexpr int kWelCaptionActive = 17;
constexpr int kWelCaptionInactive = 18;
constexpr int kWelMinimize = 19;
constexpr int kWelMaximize = 20;
constexpr int kWelClose = 22;
constexpr int kWelHelp = 23;
constexpr int kWelClientBackground = 25;
constexpr int kWelDialogBorder = 26;
constexpr int kWelMenuBar = 34;
constexpr int kWelPushButtonFirst = 35;
constexpr int kWelPushButtonLast = 39;
constexpr int kWelTabImage = 41;
constexpr int kWelRadio = 42;
constexpr int kWelCheck = 43;
constexpr int kWelTabPage = 44;
constexpr int kWelTrackThumbH = 45;
constexpr int kWelTrackThumbV = 46;
constexpr int kWelTrackBackH = 47;
constexpr int kWelTrackBackV = 48;
constexpr int kWelSpareBorder = 51;
constexpr int kWelTabVoid = 59;
// Within a border set starting at b.
constexpr int kWelTopLeft = 0, kWelTop = 1, kWelTopRight = 2, kWelRight = 3, kWelBottomRight = 4,
              kWelBottom = 5, kWelBottomLeft = 6, kWelLeft = 7;

// Text styles 1 to 8.
constexpr int kWplStyleActiveTitle = 1;
constexpr int kWplStyleInactiveTitle = 2;
constexpr int kWplStyleMenuBar = 3;
constexpr int kWplStyleText = 4;
constexpr int kWplStyleButtonColours = 5;
constexpr int kWplStyleTab = 6;
constexpr int kWplStyleTree = 8;
constexpr int kWplTextStyleCount = 8;
constexpr int kWplTextStyleEntries = 12;
constexpr uint32_t kWplTextAlignUnset = 0, kWplTextAlignLeft = 1, kWplTextAlignRight = 2,
                   kWplTextAlignCentre = 4;

struct WplTextStyleEntry {
  plat::Hfont font = nullptr;
  bool hasColour = false;
  plat::ColorRef colour = 0;
};
struct TextStyleSet {
  uint32_t count = 0;
  WplTextStyleEntry entries[kWplTextStyleEntries];
  uint32_t alignment = kWplTextAlignUnset;
  plat::Hfont Font(uint32_t i) const;
  plat::ColorRef Colour(uint32_t i) const;
  bool HasColour(uint32_t i) const;
};
// What one style string describes before its fonts are made.
struct WplTextStyleSpec {
  struct Entry {
    int red = 0, green = 0, blue = 0;
    bool hasColour = false;
    char face[80] = {};
    char style[80] = {};
    int size = 8;
  };
  uint32_t count = 0;
  Entry entries[kWplTextStyleEntries];
  uint32_t alignment = kWplTextAlignUnset;
};
WplTextStyleSpec wplParseTextStyle(const char* text);

bool wplLoadSkinSet(plat::Hinstance skinModule, uint32_t firstSkinNumber);
void wplFreeSkinSet();
// An element's bitmap (1 to 59), null when the slot is empty.
plat::Hbitmap wplGetElement(int element);
plat::Size wplElementSize(int element);
const TextStyleSet& wplGetTextStyle(int style);
plat::Hbitmap wplGetTreeBox(bool expanded);
// The faults the last load's size checks found (empty when the skin keeps its rules).
int wplSkinSetFaultCount();
const char* wplSkinSetFault(int index);
int wplGetSystemMetrics(int index);

// ---- Skinned frames ----
plat::LResult wplFrameProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam);
plat::LResult wplDialogProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                            plat::LParam lParam);
void wplDrawElement(plat::Hdc dc, const plat::Rect& rect, int element, uint32_t alignment,
                    int mode);
void wplDrawCorner(plat::Hdc dc, const plat::Rect& rect, int element, uint32_t alignment);
bool wplCaptionRect(plat::Hwnd window, plat::Rect* out, bool menuBar);
bool wplHitRect(plat::Hwnd window, int hitCode, plat::Rect* out);
void wplNcPaint(plat::Hwnd window, bool active);
void wplDrawCaptionButton(plat::Hdc dc, plat::Hwnd window, int hitCode, bool pressed);
// The submenu position of the skinned menu bar's item under a screen point; -1 for none.
int wplMenuBarItemAt(plat::Hwnd window, plat::Point screen);
bool wplShowSystemMenu(plat::Hwnd window);
