/*
 * Runs a menu bar and its drop-downs on the overlay surface. Build copies a platform menu into a
 * tree of items, and popups, kept in one list of hot spots, show one level of that tree each. A
 * dispatch hands every live hot spot the mouse state, and a key if there is one, and the popup's
 * handler then moves the selection, opens or closes levels, or posts the chosen item's command.
 * Closing a popup during this merely marks it dead; the end of the dispatch deletes it, so
 * handlers may go on using their own object. Drawing walks the same list in order of creation,
 * which puts children over their parents.
 */
#include "app/display/OverlayMenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/display/ScreenModes.h"
#include "app/display/ScreenOverlay.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/base/Metrics.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

using namespace overlay;

namespace {

hardMenuHotSpot* gHead = nullptr;
hardMenuHotSpot* gTail = nullptr;
// The key on offer during a dispatch, 0 when there is none or a popup has used it. Clearing it is
// how a handler reports the key as consumed.
uint32_t gPendingKey = 0;

// Both borders together: items start half of this, 2 pixels, inside the popup's edge.
constexpr int kFrameSize = 4;
constexpr int kSeparatorHeight = 10;
constexpr int kReadLimit = 1024;

// System colour indices.
constexpr int kMenuBackground = 4;
constexpr int kMenuText = 7;
constexpr int kHighlight = 13;
constexpr int kHighlightText = 14;
constexpr int kButtonShadow = 16;
constexpr int kGreyText = 17;
constexpr int kButtonHighlight = 20;
constexpr int kDarkShadow = 21;

constexpr uint32_t kEnter = 13, kAlt = 18, kEscape = 27;
constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

// The surface's colour form of a system colour: 0x80RRGGBB.
uint32_t SystemColour(int index) {
  // A ColorRef keeps red in its low byte, so red and blue change places: 0x00112233 becomes
  // 0x80332211.
  const plat::ColorRef c = plat::GetSysColor(index);
  return 0x80000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

struct Glyph {
  int width, height;
  const char* rows[7];
};
constexpr Glyph kArrowGlyph{4, 7, {"#", "##", "###", "####", "###", "##", "#"}};
constexpr Glyph kCheckGlyph{
    7, 7, {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."}};
constexpr Glyph kBulletGlyph{5, 5, {".###.", "#####", "#####", "#####", ".###."}};

void DrawGlyph(GFXSurface* surface, const Glyph& glyph, int x, int y, uint32_t colour) {
  for (int row = 0; row < glyph.height; ++row) {
    // A row ends at its terminator, so rows may be shorter than the glyph's width.
    for (int col = 0; glyph.rows[row][col]; ++col) {
      if (glyph.rows[row][col] != '#') continue;
      const Point2I p{x + col, y + row};
      DrawPointOnSurface(surface, &p, colour);
    }
  }
}

void SetFontColour(GFXFont* font, uint32_t colour) {
  if (!font || !font->palette) return;
  // The colour is changed in the font's own palette, so it holds for later text in this font too.
  // The index is first brought within the 256 entries.
  if (font->foreColor > 255) font->foreColor = 1;
  GFXPaletteEntry& e = font->palette->entries[font->foreColor];
  e.red = static_cast<uint8_t>(colour >> 16);
  e.green = static_cast<uint8_t>(colour >> 8);
  e.blue = static_cast<uint8_t>(colour);
}

int32_t TextWidth(GFXFont* font, const char* text) {
  return font && text[0] ? font->GetStringWidth(text) : 0;
}
int32_t TextHeight(GFXFont* font, const char* text) {
  return font && text[0] ? font->GetStringHeight(text) : 0;
}

// The menu places a text by the bottom of its character cell, with the underline one row
// below the letters' baseline; our fonts place a glyph's baseline at the text point and its
// cell's descent below it, so the point is lifted by that descent.
int32_t CellDescent(GFXFont* font) {
  GFXBitmap* glyph = nullptr;
  const uint8_t* record = nullptr;
  font->GetGlyph('A', &glyph, &record);
  int32_t descent = 0;
  // The descent is read from the first four bytes of the glyph's record; without a glyph it stays
  // 0.
  if (glyph && record) std::memcpy(&descent, record, sizeof descent);
  return std::clamp(descent, 0, font->height);
}

// Taking the difference as signed keeps this right when the millisecond clock wraps: now 5 and
// deadline 0xFFFFFFF0 differ by 21, so the deadline has passed. The two must lie less than 2^31 ms
// apart.
bool Passed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

}  // namespace

namespace overlay {

// Splits at the first tab and removes the markers. "Save && E&xit\tAlt+X" gives the label "Save &
// Exit", underline 8 (the x) and the accelerator "Alt+X". The underline stays negative when the
// label has no marker.
ItemText SplitItemText(const char* text) {
  ItemText out;
  size_t n = 0;
  char* target = out.label;
  bool inAccelerator = false;
  for (size_t i = 0; text[i] && n + 1 < sizeof out.label; ++i) {
    const char c = text[i];
    if (c == '\t' && !inAccelerator) {
      target[n] = '\0';
      target = out.accelerator;
      n = 0;
      inAccelerator = true;
      continue;
    }
    if (c == '&') {
      if (text[i + 1] == '&') {
        target[n++] = '&';
        ++i;
        continue;
      }
      // The first marker in the label sets the underline; later ones, and those in the
      // accelerator, are dropped without effect.
      if (!inAccelerator && out.underline < 0 && text[i + 1] && text[i + 1] != '\t')
        out.underline = static_cast<int>(n);
      continue;
    }
    target[n++] = c;
  }
  target[n] = '\0';
  return out;
}

// Finds the same letter that SplitItemText underlines, in the case it was written, or 0 when the
// label marks none. A doubled '&' is a literal character and is stepped over.
char ItemMnemonic(const char* text) {
  for (size_t i = 0; text[i] && text[i] != '\t'; ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1] == '\t' ? 0 : text[i + 1];
  }
  return 0;
}

void CopyItemText(char* out, const char* text) {
  size_t n = 0;
  while (text[n] && n + 1 < kItemTextLength) ++n;
  // A marker cut from its letter would underline nothing: leave it out with the letter.
  if (n > 0 && text[n] != '\0') {
    size_t amps = 0;
    while (amps < n && text[n - 1 - amps] == '&') ++amps;
    // Pairs are literal ampersands, so only an odd run leaves a lone marker at the cut: "&&&" is
    // one literal and one marker, while "&&" is kept whole.
    if (amps % 2 == 1) --n;
  }
  std::memcpy(out, text, n);
  out[n] = '\0';
}

void DispatchMouseToHotSpots() {
  const int32_t mx = ScreenOverlay::MouseX(), my = ScreenOverlay::MouseY();
  // A hot spot created by a handler joins the tail and so still gets its turn in this pass. That
  // is why a used key must be cleared at once: the new drop-down would otherwise act on it again.
  for (hardMenuHotSpot* h = gHead; h; h = h->next) {
    if (h->dead) continue;
    // Hot spots away from the mouse are called as well, with no flags, since they have timers,
    // keys and button releases to follow. A result of 4 keeps the event from the rest.
    if (h->HandleEvent(h->Contains(mx, my) ? kEventMouseInside : 0) == 4) break;
  }
  // Dead hot spots go only now, when no handler is running on them. The successor is read before
  // the delete.
  for (hardMenuHotSpot* h = gHead; h;) {
    hardMenuHotSpot* following = h->next;
    if (h->dead) delete h;
    h = following;
  }
}

// Offers the key through a full mouse dispatch and returns true when nobody used it, so the caller
// can treat it as an ordinary key.
bool DispatchKeyToHotSpots(uint32_t key) {
  gPendingKey = key;
  DispatchMouseToHotSpots();
  const bool pending = gPendingKey != 0;
  gPendingKey = 0;
  return pending;
}

void DrawHotSpots(GFXSurface* surface) {
  for (hardMenuHotSpot* h = gHead; h; h = h->next)
    if (!h->dead) h->Draw(surface);
}

bool IsMouseInAnyHotSpot() {
  const int32_t mx = ScreenOverlay::MouseX(), my = ScreenOverlay::MouseY();
  for (hardMenuHotSpot* h = gHead; h; h = h->next)
    if (!h->dead && !h->IsHidden() && h->Contains(mx, my)) return true;
  return false;
}

// The destructor moves gHead on to the next entry, which ends this loop.
void DeleteAllHotSpots() {
  while (gHead) delete gHead;
}

int CountHotSpots() {
  int n = 0;
  for (hardMenuHotSpot* h = gHead; h; h = h->next)
    if (!h->dead) ++n;
  return n;
}

uint32_t GetPendingKey() { return gPendingKey; }

}  // namespace overlay

// ---- Hot spots ----

hardMenuHotSpot::hardMenuHotSpot() {
  // Joining at the tail keeps parents ahead of the children they open, for events as well as for
  // drawing.
  previous = gTail;
  if (gTail)
    gTail->next = this;
  else
    gHead = this;
  gTail = this;
}

hardMenuHotSpot::~hardMenuHotSpot() {
  if (previous)
    previous->next = next;
  else
    gHead = next;
  if (next)
    next->previous = previous;
  else
    gTail = previous;
}

// ---- Popups ----

hardMenuPopup::hardMenuPopup(int popupKind, MenuItem* items, hardwareMenu* owningMenu,
                             hardMenuPopup* parentPopup)
    : kind(popupKind), firstItem(items), menu(owningMenu), parent(parentPopup) {
  // The menu's destructor finds its popups in the shared list by this pointer.
  owner = owningMenu;
}

// Positions are not stored but summed from the item sizes on each call, rightwards on a bar and
// downwards in a drop-down. On a bar at x 0 with a first item 52 wide, the items start at x 2 and
// x 54. An item of another level gives an empty rectangle.
MenuRect hardMenuPopup::ItemRect(const MenuItem* target) const {
  MenuRect r{rect.x + kFrameSize / 2, rect.y + kFrameSize / 2, 0, 0};
  for (MenuItem* item = firstItem; item; item = item->next) {
    MenuRect text, check, arrow, accelerator;
    if (kind == kKindBar) {
      menu->MeasureItemPart(item, &text, kPartBarText, &accelerator);
      r.width = text.width;
      r.height = text.height;
    } else {
      menu->MeasureItemPart(item, &text, kPartText, &accelerator);
      menu->MeasureItemPart(item, &check, kPartCheck, nullptr);
      menu->MeasureItemPart(item, &arrow, kPartArrow, nullptr);
      r.width = rect.width - kFrameSize;
      // CreatePopup adds up the same maximum for the popup's height; the two must agree or the
      // last rows would leave the frame.
      r.height = std::max({text.height, check.height, arrow.height});
    }
    if (item == target) return r;
    if (kind == kKindBar)
      r.x += r.width;
    else
      r.y += r.height;
  }
  return MenuRect{};
}

MenuItem* hardMenuPopup::ItemAt(int32_t px, int32_t py) const {
  for (MenuItem* item = firstItem; item; item = item->next)
    if (ItemRect(item).Contains(px, py)) return item;
  return nullptr;
}

// Moves to the next or previous item that can be chosen, wrapping at both ends. From null it
// begins at the first item going forward and at the last going back. An item that is the sole
// choice comes back to itself after a full turn.
MenuItem* hardMenuPopup::Step(MenuItem* from, bool forward) const {
  int count = 0;
  for (MenuItem* item = firstItem; item; item = item->next) ++count;
  if (count == 0) return from;
  auto after = [this](MenuItem* item) { return item && item->next ? item->next : firstItem; };
  auto before = [this](MenuItem* item) {
    MenuItem* last = firstItem;
    MenuItem* prior = nullptr;
    // The items are linked forwards only, so the one before is found by a scan from the start.
    for (MenuItem* i = firstItem; i; i = i->next) {
      if (i->next == item) prior = i;
      last = i;
    }
    return item == firstItem || !item ? last : prior;
  };
  MenuItem* at = from;
  // One whole turn at most: a level with nothing to choose keeps what it had.
  for (int i = 0; i < count; ++i) {
    at = forward ? after(at) : before(at);
    if (at && at->IsSelectable()) return at;
  }
  return from;
}

// An open submenu may overlap its parent. The parent leaves the mouse alone there, or it would
// select the item underneath and close the submenu.
bool hardMenuPopup::MouseInDescendant(int32_t px, int32_t py) const {
  for (const hardMenuPopup* c = child; c; c = c->child)
    if (!c->dead && !c->IsHidden() && c->Contains(px, py)) return true;
  return false;
}

void hardMenuPopup::Select(MenuItem* item, bool byKey) {
  selected = item;
  // A selection made by key survives the mouse being elsewhere; one made by the mouse is dropped
  // when it leaves.
  selectedByKey = byKey;
}

hardMenuPopup* hardMenuPopup::OpenChild(MenuItem* item, bool hidden, bool selectFirst) {
  if (!item || !item->HasSubMenu()) return nullptr;
  CloseChild();
  hardMenuPopup* opened = menu->CreatePopup(ItemRect(item), kKindDropDown, item->child, this);
  if (hidden) {
    opened->flags |= kHotSpotHidden;
    opened->showDeadline = plat::TimeGetTime() + kSubMenuShowDelayMs;
    // 0 means that no deadline is set, so a sum that wraps to exactly 0 is moved to 1.
    if (opened->showDeadline == 0) opened->showDeadline = 1;
  }
  if (selectFirst) opened->Select(opened->Step(nullptr, true), true);
  child = opened;
  return opened;
}

void hardMenuPopup::CloseChild() {
  if (child) menu->DestroyPopups(child);
  child = nullptr;
}

void hardMenuPopup::Execute(MenuItem* item) {
  menu->PostCommand(item);
  // This may mark the very popup that is running as dead, but its memory lasts until the dispatch
  // ends, so the next line can still use it.
  menu->CloseAll();
  menu->done = true;
}

// Works in a fixed order: deadlines, the bar's mode flags, selection by mouse, then the key or
// button release, and last the state kept for the next call. A click is seen as the button being
// up now and down at the previous call.
int hardMenuPopup::HandleEvent(uint32_t eventFlags) {
  const uint32_t now = plat::TimeGetTime();
  const int32_t mx = ScreenOverlay::MouseX(), my = ScreenOverlay::MouseY();
  const bool button = ScreenOverlay::LeftButtonDown();
  const bool inside = (eventFlags & kEventMouseInside) != 0 && !IsHidden();

  if (closeDeadline != 0) {
    if (Passed(now, closeDeadline)) {
      menu->DestroyPopups(this);
      return 2;
    }
    if (inside && parent) {
      // The mouse has come back in time: the popup becomes its parent's open child again, and the
      // item that leads to it is highlighted.
      closeDeadline = 0;
      if (parent->child != this) parent->CloseChild();
      parent->child = this;
      for (MenuItem* i = parent->firstItem; i; i = i->next)
        if (i->child == firstItem) parent->Select(i, false);
    }
  }
  if (showDeadline != 0) {
    if (Passed(now, showDeadline)) {
      showDeadline = 0;
      flags &= ~kHotSpotHidden;
    }
    // A submenu still waiting takes no input, and neither does it in the call that reveals it.
    return 2;
  }
  if (kind == kKindBar) {
    if (IsMouseInAnyHotSpot())
      menu->mode |= kModeOverMenu;
    else
      menu->mode &= ~kModeOverMenu;
    // Moving the mouse over the menu ends keyboard mode. A mouse at rest does not, so it cannot
    // pull the selection away from the arrow keys.
    if ((menu->mode & kModeOverMenu) && (mx != lastX || my != lastY)) menu->mode &= ~kModeKeyboard;
  }

  const bool hover =
      inside && ((menu->mode & kModeTracking) || kind == kKindBar) && !(menu->mode & kModeKeyboard);
  if ((hover || (button && inside)) && !MouseInDescendant(mx, my)) {
    MenuItem* item = ItemAt(mx, my);
    bool switched = false;
    // The child's first item tells which item it was opened from. If the mouse is now on another,
    // the old submenu closes; on the bar, the neighbour's then opens without a new press.
    if (item && child && child->firstItem != item->child) {
      CloseChild();
      switched = kind == kKindBar;
    }
    if (item) {
      if (!item->IsSelectable()) {
        Select(nullptr, false);
      } else {
        Select(item, false);
        // In a drop-down, hovering is enough and the submenu appears after the delay. The bar
        // needs a press or a switch from an open neighbour, and opens at once.
        if (item->HasSubMenu() && !child && (kind == kKindDropDown || switched || button))
          OpenChild(item, kind == kKindDropDown, false);
      }
    }
  }

  if (!inside || gPendingKey != 0) {
    if (!child && gPendingKey == 0 && !selectedByKey) selected = nullptr;
    // A button released away from every hot spot closes a menu that was not yet held open by a
    // completed click or by the keyboard.
    if (!IsMouseInAnyHotSpot() && !(menu->mode & (kModeTracking | kModeKeyboard)) && !button &&
        lastButton)
      menu->CloseAll();
    // Having no child marks the deepest open level, and that one gets the key.
    if (gPendingKey != 0 && !child && !button && !dead) {
      uint32_t key = gPendingKey;
      // Only drop-downs have their arrows translated: up and down step through the items, left
      // closes the level and right opens one. The bar receives the key as it came.
      if (kind == kKindDropDown) {
        if (key == kLeft)
          key = kKeyCloseLevel;
        else if (key == kUp)
          key = kKeyPrevious;
        else if (key == kRight)
          key = kKeyOpen;
        else if (key == kDown)
          key = kKeyNext;
      }
      HandleKey(key);
    }
  } else if (!child && selected && !selected->HasSubMenu() && !button && lastButton) {
    // Releasing over a selected item without a submenu runs it, whether it was clicked or reached
    // by dragging.
    Execute(selected);
  } else if (kind == kKindBar && (menu->mode & kModeTracking) && !button && lastButton) {
    menu->CloseAll();
  }
  // This comes after the release tests on purpose. The first click on a bar item opens its menu,
  // and its release turns tracking on here, so the menu stays; the release of a second click finds
  // tracking on and closes it.
  if (child && !button) menu->mode |= kModeTracking;
  lastButton = button;
  lastX = mx;
  lastY = my;
  return 2;
}

// Returns 1 for a key the bar handles, and -1 for others, which HandleKey then tries as a
// mnemonic.
int hardMenuPopup::KeyOnBar(uint32_t key) {
  switch (key) {
    case kKeyPrevious:
    case kKeyNext:
      CloseChild();
      Select(Step(selected, key == kKeyNext), true);
      menu->mode |= kModeKeyboard;
      return 1;
    case kKeyCloseLevel:
    case kKeyOpen:
      // A bar has no level to close, so both keys open the selected item's drop-down with its
      // first choice selected.
      if (selected && selected->HasSubMenu()) {
        OpenChild(selected, false, true);
        menu->mode |= kModeTracking | kModeKeyboard;
      }
      return 1;
    case kEscape:
      CloseChild();
      Select(nullptr, false);
      menu->mode = 0;
      return 1;
    default:
      return -1;
  }
}

int hardMenuPopup::KeyInDropDown(uint32_t key) {
  switch (key) {
    case kKeyPrevious:
    case kKeyNext:
      Select(Step(selected, key == kKeyNext), true);
      menu->mode |= kModeKeyboard;
      return 1;
    case kKeyCloseLevel: {
      // The parent is fetched before this popup is given up. Under the bar, the key goes on to the
      // previous bar item and opens its menu; deeper down it just returns to the level above.
      hardMenuPopup* up = parent;
      menu->DestroyPopups(this);
      if (up && up->kind == kKindBar) {
        up->Select(up->Step(up->selected, false), true);
        up->OpenChild(up->selected, false, true);
      }
      menu->mode |= kModeKeyboard;
      return 1;
    }
    case kKeyOpen:
      // With nothing further to open, the key moves along the bar: on a plain item under the first
      // of three bar menus it closes that menu and opens the second.
      if (!selected || !selected->HasSubMenu()) {
        hardMenuPopup* bar = menu->root;
        if (bar) {
          bar->CloseChild();
          bar->Select(bar->Step(bar->selected, true), true);
          bar->OpenChild(bar->selected, false, true);
        }
      } else {
        OpenChild(selected, false, true);
      }
      menu->mode |= kModeTracking | kModeKeyboard;
      return 1;
    case kEscape: {
      menu->DestroyPopups(this);
      // Keyboard mode stays on when one level closes, so the level above still counts as active
      // and takes the next key.
      menu->mode |= kModeKeyboard;
      menu->mode &= ~kModeTracking;
      return 1;
    }
    default:
      return -1;
  }
}

// Looks for marked letters first, and for first letters of texts without any '&' only when no mark
// fits. One hit is opened or run; several only move the selection. With "&Save" and "&Send",
// repeated S goes from one to the other and Enter runs the selected one.
int hardMenuPopup::Mnemonic(uint32_t key) {
  const int wanted = std::toupper(static_cast<unsigned char>(key));
  // Starting behind the selected item makes a repeated letter advance; the selected item itself is
  // tested last.
  MenuItem* start = Step(selected ? selected : firstItem, true);
  if (!start) return 0;
  MenuItem* found[2] = {nullptr, nullptr};
  int hits = 0;
  for (int pass = 0; pass < 2 && hits == 0; ++pass) {
    MenuItem* at = start;
    for (int guard = 0; guard < 1024; ++guard) {
      if (at->IsSelectable()) {
        const char m = ItemMnemonic(at->text);
        const bool match =
            pass == 0 ? m != 0 && std::toupper(static_cast<unsigned char>(m)) == wanted
                      : m == 0 && std::strchr(at->text, '&') == nullptr &&
                            std::toupper(static_cast<unsigned char>(at->text[0])) == wanted;
        if (match) {
          if (hits < 2) found[hits] = at;
          ++hits;
        }
      }
      at = Step(at, true);
      if (at == start || !at->IsSelectable()) break;
    }
  }
  if (hits == 0) {
    // Without a match the key stays pending, so DispatchKeyToHotSpots reports it as unused; on the
    // bar it also ends the menu mode.
    if (kind == kKindBar) menu->mode = 0;
    return 0;
  }
  gPendingKey = 0;
  Select(found[0], true);
  if (hits == 1) {
    if (found[0]->HasSubMenu()) {
      OpenChild(found[0], false, true);
      menu->mode |= kModeTracking | kModeKeyboard;
    } else {
      Execute(found[0]);
    }
  }
  return 0;
}

int hardMenuPopup::HandleKey(uint32_t key) {
  // A menu that is not in use must leave keys to the program, so apart from Alt, and Enter with
  // nothing selected, keys are refused until this is true.
  const bool active =
      (menu->mode & (kModeTracking | kModeKeyboard)) != 0 || (kind == kKindBar && selected);
  auto handled = [] {
    gPendingKey = 0;
    return 1;
  };
  // Alt toggles: it selects the bar's first choice and starts keyboard mode, or closes everything
  // when a mode is already on.
  if (key == kAlt) {
    if (!(menu->mode & (kModeTracking | kModeKeyboard))) {
      hardMenuPopup* bar = menu->root ? menu->root : this;
      bar->Select(bar->Step(nullptr, true), true);
      menu->mode = kModeKeyboard;
    } else {
      menu->CloseAll();
    }
    return handled();
  }
  if (key == kEnter) {
    if (!selected) {
      // Enter with nothing selected acts like Alt, but over the menu it is swallowed without
      // effect.
      if (!IsMouseInAnyHotSpot()) return HandleKey(kAlt);
      return handled();
    }
    if (!active) return 0;
    if (!selected->HasSubMenu()) {
      Execute(selected);
      return handled();
    }
    key = kKeyOpen;
  }
  if (!active) return 0;
  const int r = kind == kKindBar ? KeyOnBar(key) : KeyInDropDown(key);
  if (r >= 0) return handled();
  return Mnemonic(key);
}

void hardMenuPopup::Draw(GFXSurface* surface) {
  if (IsHidden() || dead) return;
  RectI clip{0, 0, 639, 479};
  surface->SetClipRect(&clip);
  menu->DrawFrame(surface, rect, kind);
  for (MenuItem* item = firstItem; item; item = item->next) {
    const MenuRect r = ItemRect(item);
    if (r.width <= 0 || r.height <= 0) continue;
    // The highlight bit is lent to the item for this drawing and taken back below, so the stored
    // state keeps only what the menu itself says.
    const uint32_t kept = item->state;
    if (item == selected) item->state |= kStateHighlighted;
    menu->DrawItemPart(surface, item, r, kind == kKindBar ? kPartBarHighlight : kPartHighlight);
    if (kind == kKindBar) {
      menu->DrawItemPart(surface, item, r, kPartBarText);
    } else if (item->IsSeparator()) {
      menu->DrawItemPart(surface, item, r, kPartSeparator);
    } else {
      MenuRect check = r;
      check.width = checkColumn;
      menu->DrawItemPart(surface, item, check, kPartCheck);
      MenuRect text = r;
      // Each row has three columns as wide as the level's widest entry: check mark, text, then
      // arrow.
      text.x += checkColumn;
      text.width = textColumn;
      menu->DrawItemPart(surface, item, text, kPartText);
      if (item->HasSubMenu()) {
        MenuRect arrow = r;
        arrow.x += checkColumn + textColumn;
        arrow.width = arrowColumn;
        menu->DrawItemPart(surface, item, arrow, kPartArrow);
      }
    }
    item->state = kept;
  }
}

// ---- The menu ----

hardwareMenu::hardwareMenu(plat::Hmenu menu) {
  commandWindow = MainWindow::GetScreenState().mainWindow;
  Build(menu, nullptr);
}

hardwareMenu::~hardwareMenu() {
  ShowBar(false);
  if (root) root->dead = true;
  // The popups refer to this menu and its items, so they are deleted right here, before the items
  // are freed, and not left to the next dispatch.
  for (hardMenuHotSpot* h = gHead; h;) {
    hardMenuHotSpot* following = h->next;
    if (h->owner == this) delete h;
    h = following;
  }
  FreeItems(nullptr);
}

void hardwareMenu::Build(plat::Hmenu menu, MenuItem* parent) {
  // Numbering starts again for the top level only; the recursive calls go on counting, so the
  // made-up ids differ throughout the tree.
  if (!parent) nextMadeUpId = kFirstMadeUpId;
  const int count = plat::GetMenuItemCount(menu);
  MenuItem** tail = parent ? &parent->child : &firstItem;
  while (*tail) tail = &(*tail)->next;
  for (int position = 0; position < count; ++position) {
    auto* item = new MenuItem;
    item->id = plat::GetMenuItemID(menu, position);
    const uint32_t state =
        plat::GetMenuState(menu, static_cast<uint32_t>(position), plat::kMfByPosition);
    // All bits set is the platform's sign for a failed query, and would otherwise read as every
    // state at once.
    item->state = state == 0xFFFFFFFFu ? 0 : state;
    char text[kReadLimit] = {};
    if (plat::GetMenuString(menu, static_cast<uint32_t>(position), text, sizeof text,
                            plat::kMfByPosition) <= 0)
      text[0] = '\0';
    CopyItemText(item->text, text);
    item->checkKind = 1;
    *tail = item;
    tail = &item->next;
    ++itemCount;
    if (plat::Hmenu sub = plat::GetSubMenu(menu, position)) {
      // The platform gives no id to an item that opens a submenu, so it gets a made-up one. Any
      // other item without an id gets 0.
      item->id = nextMadeUpId++;
      item->state |= kStateSubMenu;
      Build(sub, item);
    } else if (item->id == 0xFFFFFFFFu) {
      item->id = 0;
    }
  }
}

// Frees the item, its later siblings and all levels below them; null stands for the whole tree.
void hardwareMenu::FreeItems(MenuItem* item) {
  MenuItem* at = item ? item : firstItem;
  if (at == firstItem) firstItem = nullptr;
  while (at) {
    MenuItem* following = at->next;
    if (at->child) FreeItems(at->child);
    delete at;
    --itemCount;
    at = following;
  }
}

// Measures every item to size the popup, then places it by r, the rectangle of the item it opens
// from. A bar spans the screen and is as high as its tallest item.
hardMenuPopup* hardwareMenu::CreatePopup(const MenuRect& r, int kind, MenuItem* items,
                                         hardMenuPopup* parent) {
  auto* popup = new hardMenuPopup(kind, items, this, parent);
  popup->rect.x = r.x;
  popup->rect.y = r.y;
  for (MenuItem* item = items; item; item = item->next) {
    item->popup = popup;
    MenuRect text, accelerator, check, arrow;
    MeasureItemPart(item, &text, kind == kKindBar ? kPartBarText : kPartText, &accelerator);
    popup->widestText = std::max(popup->widestText, text.width);
    popup->widestAccelerator = std::max(popup->widestAccelerator, accelerator.width);
    // Labels and accelerators have separate maxima so that the accelerators line up: labels of 40
    // and 60 with accelerators of 50 and 0 need 110, though no single row is wider than 90.
    popup->textColumn = std::max(popup->textColumn, popup->widestText + popup->widestAccelerator);
    if (kind == kKindBar) {
      popup->rect.height = std::max(popup->rect.height, text.height);
    } else {
      MeasureItemPart(item, &check, kPartCheck, nullptr);
      MeasureItemPart(item, &arrow, kPartArrow, nullptr);
      popup->checkColumn = std::max(popup->checkColumn, check.width);
      popup->arrowColumn = std::max(popup->arrowColumn, arrow.width);
      popup->rect.height += std::max({text.height, check.height, arrow.height});
    }
  }
  popup->rect.height += kFrameSize;
  popup->rect.width =
      kind == kKindBar ? screenWidth
                       : popup->checkColumn + popup->textColumn + popup->arrowColumn + kFrameSize;
  if (kind != kKindBar && parent) {
    MenuRect& p = popup->rect;
    if (parent->kind == kKindBar) {
      p.y += r.height;
      if (p.x + p.width > screenWidth) p.x = screenWidth - p.width;
    } else {
      // Raising the popup by its border puts its first row level with the item that opened it.
      p.y -= kFrameSize / 2;
      p.x += r.width - kFrameSize / 2 - margin;
      // When the right side lacks room the submenu flips to the left of its parent's item: from an
      // item at x 450, a popup 200 wide starts at 252.
      if (p.x + p.width > screenWidth) p.x = r.x + kFrameSize / 2 - p.width;
    }
    if (p.y + p.height > screenHeight) p.y = screenHeight - p.height;
  }
  return popup;
}

// Detaches the popup from its parent and marks it and the chain of open children below it as dead;
// the deletion comes at the end of a dispatch.
void hardwareMenu::DestroyPopups(hardMenuPopup* popup) {
  if (!popup) return;
  if (popup->parent && popup->parent->child == popup) popup->parent->child = nullptr;
  for (hardMenuPopup* p = popup; p; p = p->child) {
    p->dead = true;
    for (MenuItem* item = p->firstItem; item; item = item->next)
      if (item->popup == p) item->popup = nullptr;
  }
  if (popup == root) root = nullptr;
}

// Returns to the resting state: all drop-downs go, while the bar stays without a selection.
void hardwareMenu::CloseAll() {
  mode = 0;
  if (!root) return;
  root->selected = nullptr;
  root->selectedByKey = false;
  if (root->child) DestroyPopups(root->child);
  root->child = nullptr;
}

void hardwareMenu::PostCommand(const MenuItem* item) {
  // The command is queued, so the window handles it after the menu's own work here is done.
  if (item && commandWindow) plat::PostMessage(commandWindow, plat::kWmCommand, item->id, 0);
}

void hardwareMenu::ShowBar(bool show) {
  if (root) {
    // Open drop-downs close in both cases. An existing bar is kept, so showing it twice makes no
    // second one.
    DestroyPopups(root->child);
    root->child = nullptr;
  }
  if (!show) return;
  if (!root) root = CreatePopup(MenuRect{0, 0, 0, 0}, kKindBar, firstItem, nullptr);
}

// Searches the tree for the item whose submenu begins with the target, so the target must be the
// first of its level. Null finds nothing, although plain items have a null child.
MenuItem* hardwareMenu::FindLinkingItem(const MenuItem* target, MenuItem* start) {
  for (MenuItem* item = start ? start : firstItem; item; item = item->next) {
    if (item->child == target && target) return item;
    if (item->child)
      if (MenuItem* found = FindLinkingItem(target, item->child)) return found;
  }
  return nullptr;
}

int hardwareMenu::MeasureItemPart(const MenuItem* item, MenuRect* out, int part,
                                  MenuRect* accelerator) {
  MenuRect size{};
  MenuRect acc{};
  GFXFont* font = ScreenOverlay::GetMenuFont();
  switch (part) {
    case kPartHighlight:
      size.width = size.height = kFrameSize;
      break;
    case kPartText:
    case kPartBarText:
      if (item->IsSeparator()) {
        size.height = kSeparatorHeight;
        break;
      } else {
        const ItemText t = SplitItemText(item->text);
        size.width = TextWidth(font, t.label);
        size.height = TextHeight(font, t.label);
        // The extra 12 cover the gap before the accelerator, of which DrawItemPart uses 10, and 2
        // behind it.
        if (t.accelerator[0]) acc.width = TextWidth(font, t.accelerator) + 12;
        if (part == kPartText) {
          size.height += 2;
        } else {
          // Six pixels on each side of a bar text: a label of 40 takes 52, and DrawItemPart starts
          // it 6 in.
          size.width += 12;
          size.height += 2;
        }
      }
      break;
    case kPartCheck:
      size.width = 16;
      size.height = item->checkKind == 2 ? 5 : 7;
      break;
    case kPartArrow:
      size.width = 20;
      size.height = 7;
      break;
    default:
      break;
  }
  if (out) *out = size;
  if (accelerator) *accelerator = acc;
  return size.height;
}

void hardwareMenu::DrawFrame(GFXSurface* surface, const MenuRect& r, int kind) {
  // The far corner is inclusive, hence the minus one: x 10 and width 5 fill columns 10 to 14.
  const RectI whole{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
  FillRectOnSurface(surface, &whole, SystemColour(kMenuBackground));
  if (kind == kKindBar) return;
  auto line = [surface](int x0, int y0, int x1, int y1, uint32_t colour) {
    const Point2I a{x0, y0}, b{x1, y1};
    DrawLineOnSurface(surface, &a, &b, colour);
  };
  const int left = r.x, top = r.y, right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  const uint32_t light = SystemColour(kButtonHighlight);
  // Light edges at the top and left and dark ones opposite make the popup look raised. The dark
  // lines come last and take over the corners they share.
  line(left, top, right, top, light);
  line(left, top + 1, right - 1, top + 1, light);
  line(left, top, left, bottom, light);
  line(left + 1, top, left + 1, bottom - 1, light);
  line(right - 1, top + 1, right - 1, bottom - 1, SystemColour(kButtonShadow));
  line(left + 1, bottom - 1, right - 1, bottom - 1, SystemColour(kButtonShadow));
  line(right, top, right, bottom, SystemColour(kDarkShadow));
  line(left, bottom, right, bottom, SystemColour(kDarkShadow));
}

int hardwareMenu::DrawItemPart(GFXSurface* surface, MenuItem* item, const MenuRect& r, int part) {
  const bool grey = (item->state & kStateGrey) != 0;
  const bool lit = (item->state & kStateHighlighted) != 0;
  // Grey wins over the highlight, so a disabled item keeps its grey ink even when lit.
  const uint32_t ink =
      grey ? SystemColour(kGreyText) : SystemColour(lit ? kHighlightText : kMenuText);
  const uint32_t emboss = SystemColour(kButtonHighlight);
  GFXFont* font = ScreenOverlay::GetMenuFont();
  switch (part) {
    case kPartHighlight:
    case kPartBarHighlight: {
      if (!lit) break;
      const RectI fill{r.x + 1, r.y + (part == kPartBarHighlight ? 1 : 0), r.x + r.width - 1,
                       r.y + r.height - 1};
      FillRectOnSurface(surface, &fill, SystemColour(kHighlight));
      break;
    }
    case kPartSeparator: {
      const int mid = r.y + r.height / 2;
      const Point2I a{r.x + 3, mid}, b{r.x + r.width - 3, mid};
      DrawLineOnSurface(surface, &a, &b, emboss);
      // A dark line directly above a light one reads as a groove.
      const Point2I c{r.x + 3, mid - 1}, d{r.x + r.width - 3, mid - 1};
      DrawLineOnSurface(surface, &c, &d, SystemColour(kButtonShadow));
      break;
    }
    case kPartText:
    case kPartBarText: {
      if (!font) break;
      const ItemText t = SplitItemText(item->text);
      const int x0 = r.x + (part == kPartBarText ? 6 : 0);
      const int y0 = r.y + (part == kPartBarText ? 1 : 0);
      const int lift = CellDescent(font);
      const int widest = item->popup ? item->popup->widestText : 0;
      auto draw = [&](int dx, int dy, uint32_t colour) {
        SetFontColour(font, colour);
        const Point2I at{x0 + dx, y0 + 13 + dy - lift};
        DrawTextOnSurface(surface, font, &at, t.label);
        if (t.accelerator[0]) {
          // The accelerator starts behind the widest label of the level, not behind its own, which
          // forms the column.
          const Point2I accAt{x0 + 10 + widest + dx, y0 + 14 - lift};
          DrawTextOnSurface(surface, font, &accAt, t.accelerator);
        }
      };
      // The light copy, one pixel right and down, has to be drawn first so that the grey ink lies
      // on top of it.
      if (grey) draw(1, 1, emboss);
      draw(0, 0, ink);
      if (t.underline >= 0) {
        char before[kItemTextLength];
        std::memcpy(before, t.label, size_t(t.underline));
        before[t.underline] = '\0';
        // The width of the text in front of the letter gives the underline's start.
        const int w = TextWidth(font, before);
        const int c =
            font->GetCharWidth(static_cast<unsigned char>(t.label[t.underline])) + font->spacing;
        // A very narrow letter would get almost no line, so it grows by a pixel at each end: an
        // advance of 2 gives 3 pixels instead of 1.
        const int grow = c < 3 ? 1 : 0;
        const Point2I a{x0 + w - grow, y0 + 11}, b{x0 + w - 2 + c + grow, y0 + 11};
        DrawLineOnSurface(surface, &a, &b, ink);
      }
      break;
    }
    case kPartCheck:
      if (item->state & kStateChecked) {
        // Kind 2 is drawn as a round bullet, and other kinds as a tick; MeasureItemPart allows 5
        // and 7 rows to match.
        const Glyph& g = item->checkKind == 2 ? kBulletGlyph : kCheckGlyph;
        if (grey) DrawGlyph(surface, g, r.x + 5, r.y + 4, emboss);
        DrawGlyph(surface, g, r.x + 4, r.y + 3, ink);
      }
      break;
    case kPartArrow:
      if (grey) DrawGlyph(surface, kArrowGlyph, r.x + 9, r.y + 3, emboss);
      DrawGlyph(surface, kArrowGlyph, r.x + 8, r.y + 2, ink);
      break;
    default:
      break;
  }
  return r.height;
}
