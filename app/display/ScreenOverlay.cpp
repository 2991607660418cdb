/*
 * Draws the cursor, short texts, a help box and the menu bar straight onto the Glide picture and
 * feeds mouse and key events to the open menu. One static state object is shared by the methods,
 * and drawing needs the current surface to be a Glide one. Texts are queued during a frame;
 * DrawQueuedText saves the pixels under them and draws them, and EndFrame puts those pixels back
 * and empties the queue. While the menu is open, UpdateMenu runs whole frames of its own over a
 * snapshot of the screen, with the world's clock paused. Closing is mostly requested by a flag,
 * which UpdateMenu acts on.
 */
#include "app/display/ScreenOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/display/MouseCursor.h"
#include "app/display/OverlayMenu.h"
#include "app/display/ScreenModes.h"
#include "app/resources/ResourceSet.h"
#include "app/services/CockpitServices.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace overlay {
namespace {

// The palette indices start at 0 until UpdateOverlayColors matches them. DrawQueuedText picks a
// night colour by adding kNightColourOffset to the day colour's number, so the order of the
// entries matters.
ScreenColour gColours[kColourCount] = {
    {0, 1, 1, 1, 0},       {0, 255, 0, 0, 0},     {0, 0, 255, 0, 0},     {0, 0, 0, 255, 0},
    {0, 255, 255, 0, 0},   {0, 143, 143, 143, 0}, {0, 255, 255, 255, 0}, {0, 255, 255, 255, 0},
    {0, 0, 255, 255, 0},   {0, 255, 0, 255, 0},   {0, 255, 255, 0, 0},   {0, 0, 0, 255, 0},
    {0, 111, 111, 111, 0}, {0, 1, 1, 1, 0},
};
// The palette the indices were last matched to. Only its address is compared, so the same object
// is not matched twice.
const GFXPalette* gColoursPalette = nullptr;

}  // namespace

// An id out of range gets the nearest end of the table: -1 gives the first entry.
const ScreenColour& GetScreenColour(int id) {
  return gColours[std::clamp(id, 0, kColourCount - 1)];
}

// Moves a component by 170, up or down: 0 gives 170 and 255 gives 85. From 86 to 170 the sum
// passes 255; 143 gives 313, of which SetFontColour keeps the low eight bits, 57, while
// FindNearestColour measures from 313 itself.
int32_t ContrastComponent(int32_t c) { return c < 171 ? c + 170 : c - 170; }

// Compares squared distances weighted 3 to 6 to 1 for red, green and blue, so a difference of 10
// costs 300, 600 or 100. Entry 0 is never a candidate; 0 is the answer only without a palette.
int32_t FindNearestColour(int32_t red, int32_t green, int32_t blue, const GFXPalette* palette) {
  if (!palette) return 0;
  int32_t best = 0;
  int64_t bestDistance = 0;
  for (int32_t i = 1; i < 256; ++i) {
    const GFXPaletteEntry& e = palette->entries[i];
    const int64_t dr = red - e.red, dg = green - e.green, db = blue - e.blue;
    const int64_t distance = dr * dr * 300 / 100 + dg * dg * 600 / 100 + db * db * 100 / 100;
    // As the search starts at 1, a best of 0 means nothing was found yet. Of equally near entries
    // the lowest index stays.
    if (best == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Without a current palette the old indices are kept.
void UpdateOverlayColors() {
  const GFXPalette* palette = gWorld.GetCurrentPalette();
  if (!palette || palette == gColoursPalette) return;
  for (ScreenColour& c : gColours) {
    c.index = FindNearestColour(c.red, c.green, c.blue, palette);
    const GFXPaletteEntry& e = palette->entries[c.index];
    // The contrast is taken from the entry that was found, not from the colour that was wanted, so
    // it stands against what the index really shows.
    c.contrastIndex = FindNearestColour(ContrastComponent(e.red), ContrastComponent(e.green),
                                        ContrastComponent(e.blue), palette);
  }
  gColoursPalette = palette;
}

namespace {

// Copies up to limit - 1 characters and terminates.
void CopyBounded(char* out, size_t limit, const char* text) {
  size_t n = 0;
  while (text && text[n] && n + 1 < limit) ++n;
  // A null text leaves n at 0, and memcpy must not be given a null pointer. The terminator is
  // written in any case, so limit must be at least 1.
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

// The first line keeps the words that fit in the width, cut at the last space before it.
void SplitHelpText(const char* text, int32_t targetWidth, TextMeasure measure, char* first,
                   char* second) {
  const size_t length = std::strlen(text);
  // Stays the whole length when no space yields a fitting first line; the second line is then
  // empty. If "Open the" is the longest probe that fits in "Open the map", the cut is 8 and the
  // second line is "map".
  size_t cut = length;
  size_t lastSpace = 0;
  char probe[kHelpLineLength * 2];
  for (size_t i = 0; i < length && i + 1 < sizeof probe; ++i) {
    // Only the text before a space is measured, so a word is never parted. A space at index 0
    // counts as none, because lastSpace stays 0.
    if (text[i] != ' ') continue;
    std::memcpy(probe, text, i);
    probe[i] = '\0';
    int32_t w = 0, h = 0;
    measure(probe, &w, &h);
    if (w > targetWidth) break;
    lastSpace = i;
  }
  if (lastSpace > 0) cut = lastSpace;
  const size_t firstLength = std::min(cut, size_t(kHelpLineLength - 1));
  std::memcpy(first, text, firstLength);
  first[firstLength] = '\0';
  const char* rest = text + cut;
  while (*rest == ' ') ++rest;
  CopyBounded(second, kHelpLineLength, rest);
}

// What two lines cannot hold ends the second line in an ellipsis at a word boundary.
void FitSecondLine(char* line, int32_t width, TextMeasure measure) {
  int32_t w = 0, h = 0;
  measure(line, &w, &h);
  if (w <= width) return;
  static constexpr char kEllipsis[] = "...";
  size_t length = std::strlen(line);
  // Each round drops one more word from the kept length and writes the dots after it: "alpha beta
  // gamma" becomes "alpha beta...", then "alpha...". The length does not count the dots, so they
  // are overwritten in the next round.
  while (length > 0) {
    while (length > 0 && line[length - 1] != ' ') --length;  // drop the last word
    while (length > 0 && line[length - 1] == ' ') --length;
    // sizeof counts the terminator, so four bytes must still fit in the line's buffer; otherwise
    // another word goes first.
    if (length + sizeof kEllipsis > kHelpLineLength) continue;
    std::memcpy(line + length, kEllipsis, sizeof kEllipsis);
    measure(line, &w, &h);
    if (w <= width) return;
  }
  // Not one word fits: the line is cut to the ellipsis alone.
  std::memcpy(line, kEllipsis, sizeof kEllipsis);
}

}  // namespace

// The y of a line is its lower edge. A text 100 wide and 14 high with the mouse at (320, 200)
// starts at x 270, y 214, in a box from (262, 198) to (378, 216). Null arguments answer false and
// leave out untouched.
bool ComputeHelpBoxLayout(const char* text, int mouseX, int mouseY, TextMeasure measure,
                          HelpBoxLayout* out) {
  if (!text || !measure || !out) return false;
  *out = HelpBoxLayout{};
  int32_t w1 = 0, h1 = 0;
  measure(text, &w1, &h1);
  constexpr int kMargin = 32, kRight = 608, kBottom = 448;
  if (w1 >= 321) {
    // Aims at a block four times as wide as high, with 8/5 of the text's area for slack. A text
    // 500 wide and 14 high has the area 11200; a quarter is 2800, its root 52, and the target 208.
    const int64_t area = int64_t(w1) * h1 * 8 / 5;
    auto target = static_cast<int32_t>(std::sqrt(static_cast<double>(area) / 4.0)) * 4;
    // A long text would leave a second line wider than the screen: the first line then
    // takes the whole width between the margins.
    constexpr int32_t kWidest = kRight - kMargin;
    // A text 1000 wide and 14 high has the target 296, which would leave 704 for the second line;
    // the target becomes 576.
    if (w1 - target > kWidest) target = kWidest;
    SplitHelpText(text, target, measure, out->lines[0], out->lines[1]);
    // Until here w1 and h1 described the whole text; the placing below needs the first line's
    // size.
    measure(out->lines[0], &w1, &h1);
    FitSecondLine(out->lines[1], kWidest, measure);
  } else {
    CopyBounded(out->lines[0], kHelpLineLength, text);
  }
  int32_t x, y1, y2;
  int32_t w2 = 0, h2 = 0;
  if (out->lines[1][0] == '\0') {
    x = mouseX - w1 / 2;
    y1 = mouseY + h1;
    // The right edge is corrected before the left one, so a line too wide for both margins keeps
    // its beginning visible.
    if (x + w1 > kRight) x = kRight - w1;
    // With y1 at 446 the box, which reaches two pixels lower, ends on 448.
    if (y1 > kBottom) y1 = 446;
    if (x < kMargin) x = kMargin;
    if (y1 - h1 < kMargin) y1 = kMargin;
    y2 = y1;
    out->box = {x - 8, y1 - h1 - 2, x + w1 + 8, y1 + 2};
    out->textArea = {x, y1 - h1, x + w1, y1 + 3};
  } else {
    measure(out->lines[1], &w2, &h2);
    const int32_t wide = std::max(w1, w2);
    const int32_t tall = w1 >= w2 ? h1 : h2;
    x = mouseX - wide / 2;
    y1 = mouseY + h1;
    y2 = mouseY + tall + h2 + 2;
    if (x + wide > kRight) x = kRight - wide;
    // At the bottom the second line is placed first and the first line is set above it: with h2 at
    // 14, y2 is 444 and y1 is 428.
    if (y2 > kBottom) {
      y2 = 444;
      y1 = y2 - h2 - 2;
    }
    if (x < kMargin) x = kMargin;
    // Pulled down to the margin, the second line stays below the first.
    if (y1 - h1 < kMargin) {
      y1 = kMargin;
      y2 = y1 + h2 + 2;
    }
    out->box = {x - 8, y1 - h1 - 2, x + wide + 8, y2 + 2};
    out->textArea = {x, y1 - h1, x + wide, y2 + 3};
  }
  out->start[0] = {x, y1};
  out->start[1] = {x, y2};
  // The end points give DrawHelpBox the length of each underline. With a single line, w2 is 0 and
  // the second pair falls together.
  out->end[0] = {x + w1, y1};
  out->end[1] = {x + w2, y2};
  return true;
}

}  // namespace overlay

using namespace overlay;

namespace {

// Everything the overlay remembers between calls. The fonts are owned raw pointers, which Reset
// deletes; the menu bar and the pixel buffers free themselves.
struct OverlayState {
  QueuedText queue[kQueueSize] = {};
  TextBand bands[kBandCount] = {};
  // The 16-bit pixels under each band, in rows as long as the screen is wide whatever the band's
  // width. DrawQueuedText fills them and EndFrame writes them back.
  std::vector<uint16_t> bandPixels[kBandCount];
  // Index of the last queued text; -1 means an empty queue.
  int queueTop = -1;
  GFXFont* textFont = nullptr;
  GFXFont* menuFont = nullptr;
  GFXFont* helpFont = nullptr;
  // Set at the first attempt, so that a font that fails to load is not looked for again until
  // Reset.
  bool textFontTried = false, menuFontTried = false, helpFontTried = false;
  int32_t cursorShape = -2;
  bool cursorDefined = false;
  uint32_t cursorHideTime = 0;
  int32_t hideCursorSetting = 1;
  int mouseX = 0, mouseY = 0;
  int lastCursorX = -1, lastCursorY = -1;
  uint32_t leftButton = 0, rightButton = 0;
  std::unique_ptr<hardwareMenu> menuBar;
  // A close request waits for UpdateMenu, so the popups still exist for the event dispatch that
  // follows it in the mouse handlers.
  bool menuOpen = false, closeRequested = false;
  uint32_t openTimer = 0, closeTimer = 0;
  // A held menu is left alone by TrackMenuBar's timers. The second flag pairs the menu's pause of
  // the clock with exactly one resume.
  bool menuHeld = false, clockPausedByMenu = false;
  std::vector<uint16_t> snapshot;
  int frameCount = 0;
  bool helpShown = false;
  HelpBoxLayout help = {};
  // Alt went down and no other key since: only its release toggles the menu, so that Alt
  // with a key (Alt+Return among them) never opens it.
  bool altAlone = false;
};

OverlayState& State() {
  static OverlayState state;
  return state;
}

struct CursorShape {
  int32_t id;
  const char* bitmap;
  int32_t hotX, hotY;
};
constexpr CursorShape kCursorShapes[] = {
    {631, "cur_arrow.bmp", 0, 0},     {741, "cur_wait.bmp", 15, 15},
    {747, "cur_hand.bmp", 7, 1},      {732, "cur_size_ew.bmp", 15, 15},
    {730, "cur_size_ne.bmp", 15, 15}, {731, "cur_size_ns.bmp", 15, 15},
    {729, "cur_size_sw.bmp", 15, 15},
};

// Null unless the current back-end shows its frames through Glide. The other methods use this as
// their test for having anything to draw on.
FXSurface* Surface() {
  GFXSurface* s = MainWindow::GetCurrentSurface();
  return s && s->GetKind() == GFXSurface::KindGlide ? FXSurface::From(s) : nullptr;
}

// The text, menu and help slots load the same resource but are deleted one by one in Reset, so
// each slot must own its font.
GFXFont* EnsureFont(GFXFont*& font, bool& tried) {
  if (!font && !tried) {
    tried = true;
    font = gCommonResources.LoadFont("textmain.pft");
  }
  return font;
}

// The font's glyph colour as it stands in its palette.
void SetFontColour(GFXFont* font, int32_t red, int32_t green, int32_t blue) {
  // The colour is written into the font's palette and stays there, so every drawing with another
  // colour has to set it first.
  if (!font || !font->palette) return;
  if (font->foreColor > 255) font->foreColor = 1;
  GFXPaletteEntry& e = font->palette->entries[font->foreColor];
  e.red = static_cast<uint8_t>(red & 0xFF);
  e.green = static_cast<uint8_t>(green & 0xFF);
  e.blue = static_cast<uint8_t>(blue & 0xFF);
}

// A band within the screen; false when nothing of it is left.
bool ClampBand(const TextBand& band, RectI* out) {
  // Cuts the band to the screen: one from x -10 to 50 is read and written from 0 to 50. Both the
  // saving and the restoring go through here and so agree on the rectangle.
  const int32_t left = std::max(band.left, 0);
  const int32_t right = std::min(band.right, kScreenWidth);
  const int32_t top = std::max(band.y, 0);
  const int32_t bottom = std::min(band.y + kBandLines, kScreenHeight);
  if (left >= right || top >= bottom) return false;
  *out = {left, top, right, bottom};
  return true;
}

// The callback has no argument for a font, so it is taken from the state. LayoutHelpBox loads it
// beforehand; without it each size is 0.
void MeasureInHelpFont(const char* text, int32_t* width, int32_t* height) {
  GFXFont* font = State().helpFont;
  *width = font ? font->GetStringWidth(text) : 0;
  *height = font ? font->GetStringHeight(text) : 0;
}

void DrawHelpBox(FXSurface* surface) {
  OverlayState& s = State();
  GFXFont* font = s.helpFont;
  if (!font) return;
  RectI clip{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  surface->SetClipRect(&clip);
  const HelpBoxLayout& h = s.help;
  // One pixel larger on each side and filled first, so that its rim remains as the frame around
  // the box.
  RectI outer{h.box.Left() - 1, h.box.Top() - 1, h.box.Right() + 1, h.box.Bottom() + 1};
  FillRectOnSurface(surface, &outer, 0x80010101u);
  FillRectOnSurface(surface, &h.box, 0x80FFFFC8u);
  SetFontColour(font, 0, 128, 0);
  for (int line = 0; line < 2; ++line) {
    if (h.lines[line][0] == '\0') continue;
    DrawTextOnSurface(surface, font, &h.start[line], h.lines[line]);
    const Point2I a{h.start[line].x, h.start[line].y - 2};
    const Point2I b{h.end[line].x, h.end[line].y - 2};
    DrawLineOnSurface(surface, &a, &b, 0x80008000u);
  }
}

}  // namespace

// ---- State ----

bool ScreenOverlay::IsActive() { return Surface() != nullptr; }

void ScreenOverlay::LoadSettings() {
  State().hideCursorSetting = gSettings.GetInt("Settings", "HideCursor", 1);
  // The Alt+Return that made the switch went to the accelerators, never here: its release
  // is not an Alt alone.
  State().altAlone = false;
}

int ScreenOverlay::MouseX() { return State().mouseX; }
int ScreenOverlay::MouseY() { return State().mouseY; }
bool ScreenOverlay::LeftButtonDown() { return (State().leftButton & 1) != 0; }
bool ScreenOverlay::RightButtonDown() { return (State().rightButton & 1) != 0; }
GFXFont* ScreenOverlay::GetMenuFont() {
  OverlayState& s = State();
  return EnsureFont(s.menuFont, s.menuFontTried);
}
hardwareMenu* ScreenOverlay::GetMenuBar() { return State().menuBar.get(); }
int ScreenOverlay::GetQueueTop() { return State().queueTop; }
const QueuedText& ScreenOverlay::GetQueued(int i) {
  return State().queue[std::clamp(i, 0, kQueueSize - 1)];
}
const TextBand& ScreenOverlay::GetBand(int i) {
  return State().bands[std::clamp(i, 0, kBandCount - 1)];
}
int32_t ScreenOverlay::GetCursorShape() { return State().cursorShape; }
int ScreenOverlay::GetFrameCount() { return State().frameCount; }
bool ScreenOverlay::IsMenuOpen() { return State().menuOpen; }
bool ScreenOverlay::IsMenuHeld() { return State().menuHeld; }

void ScreenOverlay::Reset() {
  OverlayState& s = State();
  // HideMenuBar resumes the clock the menu paused. The new state below would forget that pause,
  // and the clock would stay held.
  if (s.menuOpen) HideMenuBar();
  s.menuBar.reset();
  DeleteAllHotSpots();
  delete s.textFont;
  delete s.menuFont;
  delete s.helpFont;
  // The state is rebuilt in place, so the static object keeps its address, and its destructor at
  // program end finds a live object.
  s.~OverlayState();
  new (&s) OverlayState();
  gColoursPalette = nullptr;
}

// ---- Cursor ----

void ScreenOverlay::SetCursorBitmap(int32_t id) {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (!surface) return;
  if (id == s.cursorShape && s.cursorDefined) return;
  // An id of 0 or less, or one not in the table, shows the arrow. EnterGlideMode passes 0 for it.
  const CursorShape* shape = &kCursorShapes[0];
  for (const CursorShape& c : kCursorShapes)
    if (id > 0 && c.id == id) shape = &c;
  GFXBitmap* bitmap = gCommonResources.LoadBitmap(shape->bitmap, 0);
  // The remembered shape is unchanged after a failed load, so the next call with this id tries
  // again.
  if (!bitmap) return;
  const Point2I hot{shape->hotX, shape->hotY};
  surface->SetCursor(bitmap, &hot);
  GFXBitmap::Delete(bitmap, true);
  s.cursorShape = id;
  s.cursorDefined = true;
}

void ScreenOverlay::ShowCursor(bool show) {
  FXSurface* surface = Surface();
  if (!surface) return;
  if (show) {
    const int32_t id = State().cursorShape;
    // Otherwise the id would count as already set, and SetCursorBitmap would return before giving
    // the surface its bitmap back.
    State().cursorShape = -2;
    SetCursorBitmap(id);
  } else {
    const Point2I origin{0, 0};
    surface->SetCursor(nullptr, &origin);
  }
}

void ScreenOverlay::AutoHideCursor() {
  OverlayState& s = State();
  if (s.hideCursorSetting == 0) return;
  const uint32_t now = plat::TimeGetTime();
  const bool buttonDown = (s.leftButton & 1) || (s.rightButton & 1) ||
                          (plat::GetAsyncKeyState(plat::kVkMButton) & 0x8000);
  const bool mayHide =
      !s.menuOpen && !gWorld.IsLoading() && !gWorld.IsAwaitingFirstFrame() && !buttonDown;
  const uint32_t shown = MouseCursor::GetShownTime();
  const bool due = shown != 0 && now - shown >= kCursorIdleMs && s.mouseX == s.lastCursorX &&
                   s.mouseY == s.lastCursorY;
  if (!(mayHide && due)) {
    // Whatever keeps the cursor up, such as a move, a pressed button or the open menu, starts the
    // idle delay anew.
    s.cursorHideTime = now + kCursorIdleMs;
    s.lastCursorX = s.mouseX;
    s.lastCursorY = s.mouseY;
  }
  // The signed difference holds when the 32-bit millisecond counter wraps: at time 5 a deadline of
  // 0xFFFFFFFB gives 10 and has passed.
  const bool passed = static_cast<int32_t>(now - s.cursorHideTime) >= 0;
  if (shown != 0 && passed) {
    HideMouseCursor();
  } else if (shown == 0 && !passed) {
    ShowMouseCursor();
  }
}

// ---- Mouse and keys ----

void ScreenOverlay::OnMouseMove(int x, int y) {
  OverlayState& s = State();
  s.mouseX = x;
  s.mouseY = y;
  if (FXSurface* surface = Surface()) {
    const Point2I at{x, y};
    surface->SetCursorPosition(&at);
  }
}

// Position and button are recorded even without a Glide surface, so they are right when one comes.
// A press in the menu holds it open, one outside asks for its closing; the hot spots are told
// last, with the new state already in place.
void ScreenOverlay::OnLButtonDown(int x, int y) {
  OverlayState& s = State();
  s.mouseX = x;
  s.mouseY = y;
  s.leftButton |= 1;
  if (!IsActive()) return;
  if (s.menuOpen) {
    if (IsMouseInAnyHotSpot())
      s.menuHeld = true;
    else
      s.closeRequested = true;
  }
  DispatchMouseToHotSpots();
}

void ScreenOverlay::OnLButtonUp(int x, int y) {
  OverlayState& s = State();
  s.mouseX = x;
  s.mouseY = y;
  s.leftButton &= ~1u;
  if (!IsActive()) return;
  // A release outside the menu ends the hold, and TrackMenuBar's close delay can run again.
  if (!IsMouseInAnyHotSpot()) s.menuHeld = false;
  DispatchMouseToHotSpots();
}

void ScreenOverlay::OnRButtonDown(int x, int y) {
  (void)x;
  (void)y;
  // The right button's handlers ignore their coordinates; the position of the last move or left
  // click stays in force.
  State().rightButton |= 1;
  if (IsActive()) DispatchMouseToHotSpots();
}

void ScreenOverlay::OnRButtonUp(int x, int y) {
  (void)x;
  (void)y;
  State().rightButton &= ~1u;
  if (IsActive()) DispatchMouseToHotSpots();
}

// While the menu is open the answer is true for presses and releases alike, though only presses
// reach the hot spots.
bool ScreenOverlay::HandleKey(uint32_t virtualKey, int down) {
  if (down && virtualKey != plat::kVkMenu) State().altAlone = false;
  if (!IsActive() || !State().menuOpen) return false;
  if (down) DispatchKeyToHotSpots(virtualKey);
  return true;
}

bool ScreenOverlay::HandleSysKey(uint32_t virtualKey, int down, int16_t repeats, uint16_t flags) {
  (void)repeats;
  (void)flags;
  OverlayState& s = State();
  // With Alt+Return, Alt sets the flag and Return clears it, so the release of Alt does nothing. A
  // repeated Alt press leaves it set.
  if (down) s.altAlone = virtualKey == plat::kVkMenu;
  if (!IsActive()) return false;
  if (virtualKey == plat::kVkTab) {
    if (!MainWindow::IsDualHead()) MainWindow::SwitchToWindowed();
    return false;
  }
  if (virtualKey == plat::kVkMenu && !down) {
    if (!s.altAlone) return false;
    s.altAlone = false;
    if (s.menuOpen) {
      s.menuHeld = false;
      s.closeRequested = true;
    } else {
      ShowMenuBar();
      // The mouse may be anywhere when Alt opens the bar; without the hold TrackMenuBar would
      // close it again after its delay.
      s.menuHeld = true;
      DispatchKeyToHotSpots(plat::kVkMenu);
    }
    return true;
  }
  return false;
}

// ---- Menu bar ----

bool ScreenOverlay::IsMouseAtTop() {
  OverlayState& s = State();
  // Closed, only the strip along the upper edge counts. Open, any level does, so a mouse deep in a
  // drop-down still keeps the menu up.
  if (!s.menuOpen) return s.mouseY >= 0 && s.mouseY < kTopEdgeHeight;
  return IsMouseInAnyHotSpot();
}

// Opens the bar when the mouse has rested at the top for kMenuDelayMs and asks for its closing
// when it has been away as long. A timer of 0 is not running; the first call that finds the
// condition sets the deadline, and a later one acts on it.
void ScreenOverlay::TrackMenuBar() {
  OverlayState& s = State();
  if (!IsActive() || s.frameCount < kFramesBeforeMenu) return;
  AutoHideCursor();
  if (s.menuHeld) return;
  const uint32_t now = plat::TimeGetTime();
  auto passed = [now](uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; };
  if (s.menuOpen && s.menuBar && s.menuBar->done) {
    s.openTimer = s.closeTimer = 0;
    s.closeRequested = true;
  }
  if (IsMouseAtTop()) {
    s.closeTimer = 0;
    if (!s.menuOpen) {
      if (s.openTimer == 0)
        s.openTimer = now + kMenuDelayMs;
      else if (passed(s.openTimer))
        ShowMenuBar();
    }
  } else if (s.menuOpen) {
    if (s.closeTimer == 0) {
      s.closeTimer = now + kMenuDelayMs;
    } else if (passed(s.closeTimer)) {
      s.openTimer = s.closeTimer = 0;
      s.closeRequested = true;
    }
  } else {
    // Away from the top before the delay ran out: the next rest starts a new one.
    s.openTimer = 0;
  }
}

void ScreenOverlay::ShowMenuBar() {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (!surface || s.menuOpen) return;
  s.menuBar.reset();
  plat::Hwnd window = MainWindow::GetScreenState().mainWindow;
  plat::Hmenu menu = window ? plat::GetMenu(window) : nullptr;
  if (!menu) return;
  // The window sets its check marks and grey states in answer to this message. SendMessage returns
  // only after that, so the items must be read afterwards.
  plat::SendMessage(window, plat::kWmInitMenu, reinterpret_cast<plat::WParam>(menu), 0);
  s.menuBar = std::make_unique<hardwareMenu>(menu);
  if (s.menuBar->itemCount == 0) {
    s.menuBar.reset();
    return;
  }
  s.menuBar->ShowBar(true);
  s.menuOpen = true;
  // The picture as it was shown before the menu, two bytes a pixel. EndFrame lays it down again to
  // wipe the menu's last drawing; if it cannot be read, the buffer is emptied and EndFrame skips
  // that step.
  s.snapshot.assign(size_t(kScreenWidth) * kScreenHeight, 0);
  if (!surface->ReadFrontRegion(0, 0, kScreenWidth, kScreenHeight, kScreenWidth * 2,
                                s.snapshot.data()))
    s.snapshot.clear();
  gWorld.PauseClock();
  s.clockPausedByMenu = true;
  s.openTimer = s.closeTimer = 0;
}

// One frame of the open menu. A command or key that sets done here is seen at the start of the
// next call, after this frame is finished.
void ScreenOverlay::UpdateMenu() {
  OverlayState& s = State();
  if (s.closeRequested || !s.menuBar || s.menuBar->done) {
    HideMenuBar();
    return;
  }
  FXSurface* surface = Surface();
  if (!surface) {
    HideMenuBar();
    return;
  }
  UpdateOverlayColors();
  DispatchMouseToHotSpots();
  // The menu is drawn without writing depth, and the former setting is put back afterwards.
  const bool depth = surface->SetDepthMask(false);
  DrawHotSpots(surface);
  surface->SetDepthMask(depth);
  // Returns at once while the menu is open; EndFrame below still empties the queue, so texts
  // queued meanwhile are dropped.
  DrawQueuedText();
  surface->Present();
  EndFrame();
}

// May be called with no menu open, as the mode switches do: the clock and the cockpit are then
// left untouched.
void ScreenOverlay::HideMenuBar() {
  OverlayState& s = State();
  s.snapshot.clear();
  s.snapshot.shrink_to_fit();
  // Read before the flags are cleared, since the steps below depend on it.
  const bool wasOpen = s.menuOpen;
  s.menuOpen = s.menuHeld = s.closeRequested = false;
  s.openTimer = s.closeTimer = 0;
  s.menuBar.reset();
  if (wasOpen) {
    svc::Cockpit().ResetFlags();
    gWorld.ClearPanelDrawn();
  }
  if (s.clockPausedByMenu) {
    s.clockPausedByMenu = false;
    gWorld.ResumeClock();
  }
}

// ---- Text ----

void ScreenOverlay::QueueText(int x, int y, const char* text, int colour, int night) {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (!surface || !text || !EnsureFont(s.textFont, s.textFontTried)) return;
  // Texts beyond the queue's size are dropped until EndFrame empties it.
  if (s.queueTop + 1 >= kQueueSize) return;
  QueuedText& q = s.queue[++s.queueTop];
  q.x = x;
  q.y = y;
  CopyBounded(q.text, sizeof q.text, text);
  // Kept within the day colours, so that adding the night offset later lands on the matching night
  // colour.
  q.colour = std::clamp(colour, 0, kNightColourOffset - 1);
  q.night = night ? 1 : 0;
  if (!surface->IsPanelDepthMaskOn()) return;
  const int32_t width = s.textFont->GetStringWidth(q.text);
  if (width < 1) return;
  const int32_t right = x + width + s.textFont->spacing;
  // A text drawn in the same place frame after frame reuses its band instead of taking a new one.
  for (int i = kBandCount - 1; i >= 0; --i) {
    TextBand& b = s.bands[i];
    if (b.state > 0 && b.y == y && b.left <= x && b.right >= x + width) {
      b.state = 2;
      b.right = right;
      return;
    }
  }
  // When no slot is free the text is still drawn, but the pixels under it are not saved for it.
  for (int i = kBandCount - 1; i >= 0; --i) {
    TextBand& b = s.bands[i];
    if (b.state < 1) {
      b = {x, y, right, 2};
      return;
    }
  }
}

void ScreenOverlay::DrawQueuedText() {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (!surface || s.menuOpen) return;
  // All bands are read before any text is drawn; otherwise a band could save a neighbour's letters
  // and EndFrame would put them back.
  for (int i = 0; i < kBandCount; ++i) {
    RectI r;
    if (s.bands[i].state <= 0 || !ClampBand(s.bands[i], &r)) continue;
    s.bandPixels[i].resize(size_t(kScreenWidth) * kBandLines);
    surface->ReadRegion(r.upperLeft.x, r.upperLeft.y, r.lowerRight.x - r.upperLeft.x,
                        r.lowerRight.y - r.upperLeft.y, kScreenWidth * 2, s.bandPixels[i].data());
  }
  if (!s.textFont) return;
  // Goes from the newest to the oldest, so where texts overlap the one queued first ends on top.
  for (int i = s.queueTop; i >= 0; --i) {
    const QueuedText& q = s.queue[i];
    const ScreenColour& c = GetScreenColour(q.colour + kNightColourOffset * q.night);
    SetFontColour(s.textFont, ContrastComponent(c.red), ContrastComponent(c.green),
                  ContrastComponent(c.blue));
    // The shadow goes first, one pixel right of and below the text: queued at (100, 50), the
    // shadow is drawn at (101, 63) and the text at (100, 62).
    const Point2I shadow{q.x + 1, q.y + 13};
    DrawTextOnSurface(surface, s.textFont, &shadow, q.text);
    SetFontColour(s.textFont, c.red, c.green, c.blue);
    const Point2I at{q.x, q.y + 12};
    DrawTextOnSurface(surface, s.textFont, &at, q.text);
  }
}

void ScreenOverlay::EndFrame() {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (surface) {
    if (s.menuOpen) {
      if (!s.snapshot.empty())
        surface->WriteRegion(0, 0, kScreenWidth, kScreenHeight, kScreenWidth * 2,
                             s.snapshot.data());
    } else {
      for (int i = 0; i < kBandCount; ++i) {
        TextBand& b = s.bands[i];
        if (b.state <= 0) continue;
        RectI r;
        if (ClampBand(b, &r) && !s.bandPixels[i].empty())
          surface->WriteRegion(r.upperLeft.x, r.upperLeft.y, r.lowerRight.x - r.upperLeft.x,
                               r.lowerRight.y - r.upperLeft.y, kScreenWidth * 2,
                               s.bandPixels[i].data());
        // A band starts at 2 and loses one per frame, so it is restored for two frames after its
        // last text and its slot is then free. Bands are not counted down while the menu is open.
        --b.state;
      }
    }
  }
  // Done even without a surface, so that no text is carried over into a later frame.
  s.queueTop = -1;
}

void ScreenOverlay::Draw() {
  OverlayState& s = State();
  FXSurface* surface = Surface();
  if (!surface) {
    // Counts the frames since Glide came on; TrackMenuBar waits for kFramesBeforeMenu of them
    // before the menu can open.
    s.frameCount = 0;
    return;
  }
  ++s.frameCount;
  UpdateOverlayColors();
  if (s.helpShown) DrawHelpBox(surface);
}

// ---- Help box ----

bool ScreenOverlay::LayoutHelpBox(const char* text, int x, int y, HelpBoxLayout* out) {
  (void)x;
  (void)y;
  // The box is placed by the overlay's own mouse position, not by x and y, and stays there until
  // the next layout. Draw shows it in each frame until HideHelpBox.
  OverlayState& s = State();
  if (!IsActive() || !EnsureFont(s.helpFont, s.helpFontTried)) return false;
  if (!ComputeHelpBoxLayout(text, s.mouseX, s.mouseY, MeasureInHelpFont, &s.help)) return false;
  s.helpShown = true;
  if (out) *out = s.help;
  return true;
}

void ScreenOverlay::HideHelpBox() { State().helpShown = false; }
