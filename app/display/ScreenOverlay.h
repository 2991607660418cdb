// What the pilot sees over the Glide picture, which the window system cannot draw on: the
// mouse cursor as a bitmap, status text with a contrast shadow (the pixels under it saved and
// put back), the hiding of an idle cursor, the program's own menu bar over a frozen picture,
// and the context-help box. Also the table of named screen colours matched to the current
// palette, which the status lines use in every mode. Everything does nothing while the
// current surface is not the Glide surface.
#pragma once

#include <cstdint>

#include "foundation/Rect.h"

class GFXFont;
class GFXPalette;
class GFXSurface;
class hardwareMenu;

namespace overlay {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kQueueSize = 4;
constexpr int kTextLength = 128;
constexpr int kBandCount = 8;
constexpr int kBandLines = 15;
constexpr int kColourCount = 14;
constexpr int kNightColourOffset = 7;
constexpr int kHelpLineLength = 256;
constexpr uint32_t kMenuDelayMs = 500;
constexpr uint32_t kCursorIdleMs = 2000;
constexpr int kFramesBeforeMenu = 3;
constexpr int kTopEdgeHeight = 10;

struct ScreenColour {
  int32_t index;
  int32_t red, green, blue;
  int32_t contrastIndex;
};

struct QueuedText {
  int32_t x, y;
  char text[kTextLength];
  int32_t colour;
  uint8_t night;
};

struct TextBand {
  int32_t left, y, right;
  int32_t state;  // 0 free, 2 drawn this frame, lowered by one at each restore
};

// Where the help box of a text goes; the two lines' start and end points, the box and the
// area whose click opens the topic.
struct HelpBoxLayout {
  char lines[2][kHelpLineLength];
  Point2I start[2];
  Point2I end[2];
  RectI box;
  RectI textArea;
};

// The named colour table (ids 0 to 6 by day, 7 to 13 by night).
const ScreenColour& GetScreenColour(int id);
// A component's contrast, as an integer that may pass 255 (a font byte takes it modulo 256).
int32_t ContrastComponent(int32_t c);
// The nearest palette entry by weighted distance; entry 0 is never chosen, ties keep the
// first; 0 without a palette.
int32_t FindNearestColour(int32_t red, int32_t green, int32_t blue, const GFXPalette* palette);
// Refills the colour table's palette indices when the world's palette changed.
void UpdateOverlayColors();

// The help-box layout for a text in the given font (or, with no font, widths from
// measure): split when wider than 320, clamped to the screen's margins.
using TextMeasure = void (*)(const char* text, int32_t* width, int32_t* height);
bool ComputeHelpBoxLayout(const char* text, int mouseX, int mouseY, TextMeasure measure,
                          HelpBoxLayout* out);

}  // namespace overlay

class ScreenOverlay {
 public:
  static bool IsActive();
  static void LoadSettings();

  // ---- Cursor ----
  static void SetCursorBitmap(int32_t id);
  static void ShowCursor(bool show);
  static void AutoHideCursor();

  // ---- Mouse and keys from the main window ----
  static void OnMouseMove(int x, int y);
  static void OnLButtonDown(int x, int y);
  static void OnLButtonUp(int x, int y);
  static void OnRButtonDown(int x, int y);
  static void OnRButtonUp(int x, int y);
  // True when the key was taken.
  static bool HandleKey(uint32_t virtualKey, int down);
  static bool HandleSysKey(uint32_t virtualKey, int down, int16_t repeats, uint16_t flags);

  // ---- Menu bar ----
  static void TrackMenuBar();
  static bool IsMenuOpen();
  static void UpdateMenu();
  static void ShowMenuBar();
  static void HideMenuBar();
  static bool IsMouseAtTop();

  // ---- Text and frame ----
  static void QueueText(int x, int y, const char* text, int colour, int night);
  static void Draw();
  static void DrawQueuedText();
  static void EndFrame();

  // ---- Help box ----
  // Lays out the text (two lines of 256 characters) at the mouse and shows the box until
  // HideHelpBox; false when the overlay is inactive or has no help font.
  static bool LayoutHelpBox(const char* text, int x, int y, overlay::HelpBoxLayout* out);
  static void HideHelpBox();

  // ---- State read by the menu bar and the tests ----
  static int MouseX();
  static int MouseY();
  static bool LeftButtonDown();
  static bool RightButtonDown();
  static GFXFont* GetMenuFont();
  static hardwareMenu* GetMenuBar();
  static int GetQueueTop();
  static const overlay::QueuedText& GetQueued(int i);
  static const overlay::TextBand& GetBand(int i);
  static int32_t GetCursorShape();
  static int GetFrameCount();
  static bool IsMenuHeld();
  // Back to the state at start-up: fonts, menu and snapshot freed.
  static void Reset();
};
