// The menu bar the overlay draws over the Glide picture, where the window system's own cannot
// be seen: read from the main window's menu (items, check marks, grey states, separators,
// sub-menus, accelerator texts and mnemonics), drawn in the system's menu colours, driven by
// the mouse and the keyboard, and running a command by posting the WM_COMMAND the window
// system's menu would send. Every open level is a hot spot: a rectangle of the screen that
// receives mouse and key events, kept in one list.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class GFXSurface;
class hardMenuPopup;
class hardwareMenu;

namespace overlay {

constexpr int kItemTextLength = 64;
constexpr uint32_t kFirstMadeUpId = 10000000;
constexpr uint32_t kSubMenuShowDelayMs = 250;

// Item states (the window system's menu flags).
constexpr uint32_t kStateGrey = 0x1;
constexpr uint32_t kStateDisabled = 0x2;
constexpr uint32_t kStateChecked = 0x8;
constexpr uint32_t kStateSubMenu = 0x10;
constexpr uint32_t kStateHighlighted = 0x80;
constexpr uint32_t kStateSeparator = 0x800;

// Popup kinds.
constexpr int kKindDropDown = 0;
constexpr int kKindBar = 8;

// Mode bits of the menu.
constexpr uint32_t kModeTracking = 1;
constexpr uint32_t kModeOverMenu = 2;
constexpr uint32_t kModeKeyboard = 4;

// Hot-spot flags and event flags.
constexpr uint32_t kHotSpotHidden = 8;
constexpr uint32_t kEventMouseInside = 16;

// Part codes of measuring and drawing.
enum MenuPart : int {
  kPartHighlight = 1,  // also the popup frame when measuring
  kPartSeparator = 2,
  kPartText = 3,
  kPartCheck = 4,
  kPartArrow = 5,
  kPartBarHighlight = 9,
  kPartBarText = 11,
};

// The keys a popup acts on (a drop-down maps the arrows onto them first).
constexpr uint32_t kKeyPrevious = 0x25;
constexpr uint32_t kKeyCloseLevel = 0x26;
constexpr uint32_t kKeyNext = 0x27;
constexpr uint32_t kKeyOpen = 0x28;

struct MenuRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool Contains(int32_t px, int32_t py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

struct MenuItem {
  uint32_t id = 0;
  int32_t checkKind = 1;  // 1 check mark, 2 bullet
  uint32_t state = 0;
  char text[kItemTextLength] = {};
  MenuItem* next = nullptr;
  MenuItem* child = nullptr;
  hardMenuPopup* popup = nullptr;

  bool IsSeparator() const { return id == 0 && (state & kStateSeparator) != 0; }
  bool IsSelectable() const {
    return !IsSeparator() && (state & (kStateGrey | kStateDisabled)) == 0;
  }
  bool HasSubMenu() const { return child != nullptr; }
};

// The display text of an item: its "&" markers gone ("&&" is one "&"), cut at the tab; the
// accelerator after the tab; and where the underlined letter is (-1 without one).
struct ItemText {
  char label[kItemTextLength] = {};
  char accelerator[kItemTextLength] = {};
  int underline = -1;  // index into label
};
ItemText SplitItemText(const char* text);
// The character after the first single "&", or 0.
char ItemMnemonic(const char* text);
// Copies a menu text into an item's 64 characters without parting a "&" from its letter.
void CopyItemText(char* out, const char* text);

// ---- The hot-spot list ----
// Offers the overlay's mouse to every live hot spot, then deletes the dead ones.
void DispatchMouseToHotSpots();
// Offers the key the same way; true when no hot spot took it.
bool DispatchKeyToHotSpots(uint32_t key);
void DrawHotSpots(GFXSurface* surface);
bool IsMouseInAnyHotSpot();
void DeleteAllHotSpots();
int CountHotSpots();
uint32_t GetPendingKey();

}  // namespace overlay

class hardMenuHotSpot {
 public:
  hardMenuHotSpot();
  virtual ~hardMenuHotSpot();
  hardMenuHotSpot(const hardMenuHotSpot&) = delete;
  hardMenuHotSpot& operator=(const hardMenuHotSpot&) = delete;

  virtual int HandleEvent(uint32_t flags) {
    (void)flags;
    return 2;
  }
  virtual void Draw(GFXSurface* surface) { (void)surface; }
  virtual int HandleKey(uint32_t key) {
    (void)key;
    return 0;
  }
  bool Contains(int32_t px, int32_t py) const { return rect.Contains(px, py); }
  bool IsHidden() const { return (flags & overlay::kHotSpotHidden) != 0; }

  bool dead = false;
  overlay::MenuRect rect;
  uint32_t flags = 0;
  void* owner = nullptr;
  hardMenuHotSpot* next = nullptr;
  hardMenuHotSpot* previous = nullptr;
};

class hardMenuPopup : public hardMenuHotSpot {
 public:
  hardMenuPopup(int kind, overlay::MenuItem* items, hardwareMenu* menu, hardMenuPopup* parent);

  int HandleEvent(uint32_t flags) override;
  void Draw(GFXSurface* surface) override;
  int HandleKey(uint32_t key) override;

  // The rectangle of an item of this popup.
  overlay::MenuRect ItemRect(const overlay::MenuItem* target) const;
  overlay::MenuItem* ItemAt(int32_t px, int32_t py) const;
  // The item after (or before) from, skipping what cannot be chosen, wrapping; from itself
  // when a whole turn finds nothing else.
  overlay::MenuItem* Step(overlay::MenuItem* from, bool forward) const;
  bool MouseInDescendant(int32_t px, int32_t py) const;

  int kind;
  overlay::MenuItem* firstItem;
  hardwareMenu* menu;
  hardMenuPopup* child = nullptr;
  hardMenuPopup* parent;
  overlay::MenuItem* selected = nullptr;
  bool selectedByKey = false;
  bool lastButton = false;
  int32_t lastX = -1, lastY = -1;
  uint32_t closeDeadline = 0;
  uint32_t showDeadline = 0;
  int32_t checkColumn = 0, textColumn = 0, arrowColumn = 0;
  int32_t widestText = 0, widestAccelerator = 0;

 private:
  void Select(overlay::MenuItem* item, bool byKey);
  hardMenuPopup* OpenChild(overlay::MenuItem* item, bool hidden, bool selectFirst);
  void CloseChild();
  void Execute(overlay::MenuItem* item);
  int KeyOnBar(uint32_t key);
  int KeyInDropDown(uint32_t key);
  int Mnemonic(uint32_t key);
};

class hardwareMenu {
 public:
  explicit hardwareMenu(plat::Hmenu menu);
  virtual ~hardwareMenu();
  hardwareMenu(const hardwareMenu&) = delete;
  hardwareMenu& operator=(const hardwareMenu&) = delete;

  virtual void Build(plat::Hmenu menu, overlay::MenuItem* parent);
  virtual void FreeItems(overlay::MenuItem* item);
  virtual hardMenuPopup* CreatePopup(const overlay::MenuRect& r, int kind, overlay::MenuItem* items,
                                     hardMenuPopup* parent);
  virtual void DestroyPopups(hardMenuPopup* popup);
  virtual int DrawItemPart(GFXSurface* surface, overlay::MenuItem* item, const overlay::MenuRect& r,
                           int part);
  virtual void DrawFrame(GFXSurface* surface, const overlay::MenuRect& r, int kind);
  virtual int MeasureItemPart(const overlay::MenuItem* item, overlay::MenuRect* out, int part,
                              overlay::MenuRect* accelerator);
  virtual overlay::MenuItem* FindLinkingItem(const overlay::MenuItem* target,
                                             overlay::MenuItem* start);
  virtual void ShowBar(bool show);

  // Selection cleared, mode 0, every drop-down closed.
  void CloseAll();
  // Posts the item's command to the window the menu came from.
  void PostCommand(const overlay::MenuItem* item);

  hardMenuPopup* root = nullptr;
  overlay::MenuItem* firstItem = nullptr;
  int32_t itemCount = 0;
  uint32_t nextMadeUpId = overlay::kFirstMadeUpId;
  uint32_t mode = 0;
  int32_t margin = 4;
  bool done = false;
  plat::Hwnd commandWindow = nullptr;
  int32_t screenWidth = 640, screenHeight = 480;
};
