// Menu objects: building, reading and changing menus by position or command, attaching
// them to windows, the window menu and menus from templates.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/menu/MenuImpl.h"
#include "platform/base/HandleTable.h"
#include "platform/window/WindowInternal.h"

namespace plat {
namespace menus {

namespace {

// Keeps menus as lists of items in one handle table and reads or changes them through their
// handles. Many calls use FindItem to turn a position or command into a menu and an index, then
// work on the item there. Inserting, modifying or removing items goes on to DrawMenuBar when the
// given menu is attached to a window, so that the frame is measured again. A menu and its window
// refer to each other: SetMenu makes that link and DestroyMenu undoes it. Templates and the window
// menu are built through the same AppendMenu path as menus made in code.
HandleTable<MenuObject>& Menus() {
  static HandleTable<MenuObject> table;
  return table;
}

Hmenu NewMenu(bool popup) {
  auto menu = std::make_unique<MenuObject>();
  menu->popup = popup;
  uint32_t value = Menus().Add(std::move(menu));
  return value ? HandleFromValue<Hmenu>(value) : nullptr;
}

// Item fields from the MF_ flags of the old-style calls.
bool ItemFromFlags(uint32_t flags, uintptr_t item, const char* text, Item* out) {
  Item it;
  // One flags word carries both type and state, split here by mask: kMfSeparator | kMfGrayed
  // (0x0801) gives type 0x0800 and state 0x0001. kMfByPosition is in neither mask and drops out.
  it.type = flags & (kMftMenuBarBreak | kMftMenuBreak | kMftOwnerDraw | kMftRightJustify |
                     kMftSeparator | kMftBitmap);
  it.state = flags & (kMfGrayed | kMfDisabled | kMfChecked | kMfHilite | kMfDefault);
  if (flags & kMfPopup) {
    Hmenu sub = HandleFromValue<Hmenu>(item);
    // Failing before out is written lets InsertMenu and ModifyMenu give up with the menu
    // unchanged.
    if (!Lookup(sub)) return false;
    it.sub = sub;
    // The id of a pop-up item is its handle value, which the second pass of FindItem relies on.
    it.id = static_cast<uint32_t>(item);
    // A menu made with CreateMenu becomes a pop-up once it hangs inside another.
    Lookup(sub)->popup = true;
  } else {
    it.id = static_cast<uint32_t>(item & 0xFFFFFFFFu);
  }
  // The text pointer may hold an integer resource id instead of characters; it must not be read as
  // a string then.
  if (!(flags & (kMfSeparator | kMfBitmap | kMfOwnerDraw)) && text && !IsIntResource(text))
    it.text = text;
  // A plain item with no text at all turns into a separator; an empty string does not.
  if (!(flags & kMfSeparator) && !(flags & (kMfBitmap | kMfOwnerDraw)) && !text)
    it.type |= kMftSeparator;
  *out = it;
  return true;
}

void RefreshBar(MenuObject* m) {
  // The window link is set on the attached menu, not on the pop-ups inside it, so callers pass the
  // menu they were given rather than the nested one they changed.
  if (m && m->window) DrawMenuBar(m->window);
}

// Top-level windows carry a menu bar; child windows use the same word for their id.
bool CanHaveMenuBar(Hwnd hwnd) {
  return IsWindow(hwnd) && !(static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)) & kWsChild);
}

}  // namespace

MenuObject* Lookup(Hmenu menu) { return menu ? Menus().Get(HandleValue(menu)) : nullptr; }

// By position, item is an index into this menu alone. By command, the search goes depth first in
// item order, so the first match wins and the menu returned may be a nested one; index and owner
// then refer to that menu. When nothing is found, null comes back and index and owner keep their
// old values.
MenuObject* FindItem(Hmenu menu, uint32_t item, uint32_t flags, size_t* index, Hmenu* owner) {
  MenuObject* m = Lookup(menu);
  if (!m) return nullptr;
  if (flags & kMfByPosition) {
    if (item >= m->items.size()) return nullptr;
    *index = item;
    if (owner) *owner = menu;
    return m;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    // Separators are passed over, so a search for command 0 does not stop at one that was appended
    // with id 0.
    if (!it.sub && !it.IsSeparator() && it.id == item) {
      *index = i;
      if (owner) *owner = menu;
      return m;
    }
    if (it.sub) {
      if (MenuObject* found = FindItem(it.sub, item, flags, index, owner)) return found;
    }
  }
  // A pop-up named by its own handle.
  for (size_t i = 0; i < m->items.size(); ++i) {
    // This pass runs last, so a command whose id equals a pop-up's handle value is preferred to
    // the pop-up.
    if (m->items[i].sub && m->items[i].id == item) {
      *index = i;
      if (owner) *owner = menu;
      return m;
    }
  }
  return nullptr;
}

// Splits at the first tab and strips the mnemonic marks from the part before it. "&Close\tAlt+F4"
// gives "Close" and "Alt+F4"; without a tab the accelerator is empty. Either output may be null.
void SplitText(const std::string& text, std::string* label, std::string* accelerator) {
  std::string visible;
  size_t tab = text.find('\t');
  std::string head = tab == std::string::npos ? text : text.substr(0, tab);
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '&') {
      // A doubled mark stands for one visible ampersand, and the extra step keeps the second from
      // being read as a mark of its own: "Save && E&xit" becomes "Save & Exit".
      if (i + 1 < head.size() && head[i + 1] == '&') {
        visible += '&';
        ++i;
      }
      continue;
    }
    visible += head[i];
  }
  if (label) *label = visible;
  if (accelerator) *accelerator = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Finds the first single ampersand and returns the character after it, with ASCII letters in upper
// case: "Mi&nimize" gives 'N'. Doubled ampersands are skipped as pairs, and 0 means there is no
// mnemonic.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = text[i + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return 0;
}

Hfont MenuFont(bool bold) {
  static Hfont normal = nullptr, heavy = nullptr;
  Hfont& f = bold ? heavy : normal;
  // Each weight is created on first use and kept for later calls; it is created again if the kept
  // handle no longer names an object.
  if (!GetObjectType(f)) {
    f = CreateFont(-11, 0, 0, 0, bold ? kFwBold : kFwNormal, 0, 0, 0, kAnsiCharset, 0, 0, 0, 0,
                   "Sans Serif");
  }
  return f;
}

}  // namespace menus

using namespace menus;

Hmenu CreateMenu() { return NewMenu(false); }
Hmenu CreatePopupMenu() { return NewMenu(true); }

bool IsMenu(Hmenu menu) { return Lookup(menu) != nullptr; }

bool DestroyMenu(Hmenu menu) {
  MenuObject* m = Lookup(menu);
  if (!m) return false;
  // The pop-up handles are copied out first, because m and its items must not be touched once the
  // table entry is removed.
  std::vector<Hmenu> subs;
  for (const Item& it : m->items) {
    if (it.sub) subs.push_back(it.sub);
  }
  if (m->window) {
    // A window keeps no menu that is gone.
    Hwnd hwnd = m->window;
    // The window is changed only if it still names this menu, so a bar set since then stays in
    // place.
    if (win::MenuBarOf(hwnd) == menu) {
      win::SetMenuBarOf(hwnd, nullptr);
      m->window = nullptr;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   kSwpFrameChanged | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
    }
  }
  Menus().Remove(HandleValue(menu));
  // A handle that no longer resolves just answers false, so pop-ups destroyed earlier do no harm
  // here.
  for (Hmenu sub : subs) DestroyMenu(sub);
  return true;
}

// Inserts in front of the item named by position. By command that item may sit in a nested pop-up,
// and the new one then goes there too; an unknown command, or 0xFFFFFFFF, appends to the given
// menu.
bool InsertMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char* text) {
  MenuObject* m = Lookup(menu);
  if (!m) return false;
  Item it;
  if (!ItemFromFlags(flags, item, text, &it)) return false;
  size_t at = m->items.size();
  MenuObject* target = m;
  if (flags & kMfByPosition) {
    // Positions past the end are clamped: position 10 in a menu of 3 items inserts at 3.
    at = std::min<size_t>(position, m->items.size());
  } else if (position != 0xFFFFFFFFu) {
    size_t index = 0;
    Hmenu owner = nullptr;
    if (FindItem(menu, position, 0, &index, &owner)) {
      target = Lookup(owner);
      at = index;
    }
  }
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  RefreshBar(m);
  return true;
}

bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t item, const char* text) {
  MenuObject* m = Lookup(menu);
  if (!m) return false;
  // The item count is an index here, so kMfByPosition is forced; without it the count would be
  // searched for as a command id.
  return InsertMenu(menu, static_cast<uint32_t>(m->items.size()), flags | kMfByPosition, item,
                    text);
}

bool ModifyMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char* text) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, position, flags, &index);
  if (!m) return false;
  Item it;
  // The new item is built before the old pop-up is destroyed, so a bad handle leaves the existing
  // item whole.
  if (!ItemFromFlags(flags, item, text, &it)) return false;
  Hmenu oldSub = m->items[index].sub;
  // Passing the same pop-up again keeps it alive, which lets a caller change just the text or
  // flags around it.
  if (oldSub && oldSub != it.sub) DestroyMenu(oldSub);
  // The table may have changed with the destroyed pop-up, so the item is found afresh instead of
  // trusting the old pointer.
  m = FindItem(menu, position, flags, &index);
  if (!m) m = Lookup(menu);
  if (m && index < m->items.size()) m->items[index] = it;
  RefreshBar(Lookup(menu));
  return true;
}

namespace {
bool RemoveItem(Hmenu menu, uint32_t position, uint32_t flags, bool destroy) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, position, flags, &index);
  if (!m) return false;
  // Saved before the erase, which ends the item's life.
  Hmenu sub = m->items[index].sub;
  m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (destroy && sub) DestroyMenu(sub);
  RefreshBar(Lookup(menu));
  return true;
}
}  // namespace

bool DeleteMenu(Hmenu menu, uint32_t position, uint32_t flags) {
  return RemoveItem(menu, position, flags, true);
}
bool RemoveMenu(Hmenu menu, uint32_t position, uint32_t flags) {
  // The pop-up stays alive but is no longer reached from this menu, so destroying the menu will
  // not destroy it; that is left to the caller.
  return RemoveItem(menu, position, flags, false);
}

namespace {
// Writes just the fields that fMask names. InsertMenuItem applies it to a fresh item, where the
// rest keep their defaults, and SetMenuItemInfo to an existing one, where the rest keep their
// values.
void ApplyInfo(Item& it, const MenuItemInfo* info) {
  if (info->fMask & (kMiimType | kMiimFType)) {
    it.type = info->fType;
    // kMiimType carries type and text together, but the text pointer is taken as a string only for
    // plain items. kMiimFType sets the type alone and kMiimString the text alone.
    if ((info->fMask & kMiimType) && !(it.type & (kMftSeparator | kMftBitmap | kMftOwnerDraw)) &&
        info->dwTypeData) {
      it.text = info->dwTypeData;
    }
  }
  if ((info->fMask & kMiimString) && info->dwTypeData) it.text = info->dwTypeData;
  // The state is replaced, not merged: an item at 0x0003 (grayed) given fState kMfsChecked ends at
  // 0x0008 and is enabled again.
  if (info->fMask & kMiimState)
    it.state = info->fState & (kMfsGrayed | kMfsChecked | kMfsHilite | kMfsDefault);
  if (info->fMask & kMiimId) it.id = info->wID;
  if (info->fMask & kMiimSubmenu) {
    // A dead handle leaves the item without a pop-up instead of failing the call.
    it.sub = Lookup(info->hSubMenu) ? info->hSubMenu : nullptr;
    if (it.sub) Lookup(it.sub)->popup = true;
  }
  if (info->fMask & kMiimData) it.data = info->dwItemData;
}
}  // namespace

bool InsertMenuItem(Hmenu menu, uint32_t item, bool byPosition, const MenuItemInfo* info) {
  MenuObject* m = Lookup(menu);
  if (!m || !info) return false;
  Item it;
  ApplyInfo(it, info);
  size_t at = m->items.size();
  if (byPosition) {
    at = std::min<size_t>(item, m->items.size());
  } else {
    size_t index = 0;
    Hmenu owner = nullptr;
    // As in InsertMenu, a command found in a nested pop-up moves the insertion there, and one that
    // is not found appends.
    if (FindItem(menu, item, 0, &index, &owner)) {
      m = Lookup(owner);
      at = index;
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  // Looks up the given menu again, since m may now be a nested one that has no window link.
  RefreshBar(Lookup(menu));
  return true;
}

bool GetMenuItemInfo(Hmenu menu, uint32_t item, bool byPosition, MenuItemInfo* info) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, byPosition ? kMfByPosition : 0, &index);
  if (!m || !info) return false;
  const Item& it = m->items[index];
  if (info->fMask & (kMiimType | kMiimFType)) info->fType = it.type;
  if (info->fMask & kMiimState) info->fState = it.state;
  if (info->fMask & kMiimId) info->wID = it.id;
  if (info->fMask & kMiimSubmenu) info->hSubMenu = it.sub;
  if (info->fMask & kMiimData) info->dwItemData = it.data;
  if (info->fMask & (kMiimType | kMiimString)) {
    // cch is the buffer size on entry and the text length on return. For "Close" and cch 4, three
    // characters and a terminator are written and cch becomes 3. Without a buffer it becomes 5, so
    // a caller sizing one must add 1.
    if (info->dwTypeData && info->cch > 0) {
      size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = 0;
      info->cch = static_cast<uint32_t>(n);
    } else {
      info->cch = static_cast<uint32_t>(it.text.size());
    }
  }
  return true;
}

bool SetMenuItemInfo(Hmenu menu, uint32_t item, bool byPosition, const MenuItemInfo* info) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, byPosition ? kMfByPosition : 0, &index);
  if (!m || !info) return false;
  ApplyInfo(m->items[index], info);
  RefreshBar(Lookup(menu));
  return true;
}

int GetMenuItemCount(Hmenu menu) {
  MenuObject* m = Lookup(menu);
  // -1 tells a dead menu from an empty one, which gives 0.
  return m ? static_cast<int>(m->items.size()) : -1;
}

uint32_t GetMenuItemID(Hmenu menu, int position) {
  MenuObject* m = Lookup(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const Item& it = m->items[static_cast<size_t>(position)];
  return it.sub ? 0xFFFFFFFFu : it.id;
}

Hmenu GetSubMenu(Hmenu menu, int position) {
  MenuObject* m = Lookup(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  // Null also comes back for an item that is a plain command.
  return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuString(Hmenu menu, uint32_t item, char* text, int size, uint32_t flags) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, flags, &index);
  if (!m) {
    // A caller that ignores the result still gets an empty string, not stale buffer contents.
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  const std::string& s = m->items[index].text;
  // Without a buffer the answer is the full length, terminator not counted.
  if (!text || size <= 0) return static_cast<int>(s.size());
  size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  return static_cast<int>(n);
}

uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, flags, &index);
  if (!m) return 0xFFFFFFFFu;
  const Item& it = m->items[index];
  uint32_t state =
      it.state |
      (it.type & (kMftSeparator | kMftMenuBarBreak | kMftMenuBreak | kMftOwnerDraw | kMftBitmap));
  if (it.sub) {
    MenuObject* sub = Lookup(it.sub);
    uint32_t count = sub ? static_cast<uint32_t>(sub->items.size()) : 0;
    // For a pop-up the item count takes the bits from 8 up, so flags above the low byte are cut
    // off to make room. A grayed pop-up with 3 items gives 0x0001 | 0x0010 | 0x0300 = 0x0311.
    return (state & 0xFF) | kMfPopup | (count << 8);
  }
  return state;
}

uint32_t CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, flags, &index);
  if (!m) return 0xFFFFFFFFu;
  Item& it = m->items[index];
  // The answer is 0 or kMfChecked, so it cannot be mistaken for the 0xFFFFFFFF of a missing item.
  uint32_t previous = it.state & kMfChecked;
  if (flags & kMfChecked) {
    it.state |= kMfChecked;
  } else {
    it.state &= ~kMfChecked;
  }
  return previous;
}

// Marks one item of a range and clears the others. With commands 10 to 12 and check 11, all three
// get the radio type, 11 is checked, and 10 and 12 lose their mark.
bool CheckMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags) {
  if (first > last) return false;
  size_t index = 0;
  Hmenu owner = menu;
  MenuObject* m = nullptr;
  if (flags & kMfByPosition) {
    m = Lookup(menu);
    if (!m || last >= m->items.size() || check < first || check > last) return false;
  } else {
    // By command, the menu that holds check is the one worked on; items of the range that sit in
    // other menus are not touched.
    m = FindItem(menu, check, 0, &index, &owner);
    if (!m) return false;
  }
  bool found = false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    bool inRange = (flags & kMfByPosition) ? (i >= first && i <= last)
                                           : (!it.sub && it.id >= first && it.id <= last);
    // Separators inside the range are left alone and get neither the radio type nor a mark.
    if (!inRange || it.IsSeparator()) continue;
    bool on = (flags & kMfByPosition) ? i == check : it.id == check;
    it.type |= kMftRadioCheck;
    if (on) {
      it.state |= kMfChecked;
      found = true;
    } else {
      it.state &= ~kMfChecked;
    }
  }
  return found;
}

int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  size_t index = 0;
  MenuObject* m = FindItem(menu, item, flags, &index);
  if (!m) return -1;
  Item& it = m->items[index];
  int previous = static_cast<int>(it.state & (kMfGrayed | kMfDisabled));
  // Both bits are replaced together, so flags with neither of them (kMfEnabled) enable the item
  // whichever bit was set before.
  it.state = (it.state & ~(kMfGrayed | kMfDisabled)) | (flags & (kMfGrayed | kMfDisabled));
  // The bar is redrawn only on a real change, and only when the given menu is itself attached as a
  // bar.
  if (static_cast<uint32_t>(previous) != (it.state & (kMfGrayed | kMfDisabled))) {
    MenuObject* top = Lookup(menu);
    if (top && top->window && !top->popup) RefreshBar(top);
  }
  return previous;
}

bool SetMenuDefaultItem(Hmenu menu, uint32_t item, bool byPosition) {
  MenuObject* m = Lookup(menu);
  if (!m) return false;
  // The old default goes before the new one is looked for, so an item that is not found leaves
  // this menu's own items without a default. The value 0xFFFFFFFF asks for just that.
  for (Item& it : m->items) it.state &= ~kMfDefault;
  if (item == 0xFFFFFFFFu) return true;
  size_t index = 0;
  MenuObject* owner = FindItem(menu, item, byPosition ? kMfByPosition : 0, &index);
  if (!owner) return false;
  owner->items[index].state |= kMfDefault;
  return true;
}

bool SetMenu(Hwnd hwnd, Hmenu menu) {
  if (!CanHaveMenuBar(hwnd)) return false;
  if (menu && !Lookup(menu)) return false;
  // The old link must be cut before the new one is made: when the same menu is set again, the
  // other order would clear the link just written. The old menu is detached but not destroyed.
  if (MenuObject* old = Lookup(win::MenuBarOf(hwnd))) old->window = nullptr;
  win::SetMenuBarOf(hwnd, menu);
  if (MenuObject* m = Lookup(menu)) m->window = hwnd;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               kSwpFrameChanged | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
  return true;
}

Hmenu GetMenu(Hwnd hwnd) {
  if (!CanHaveMenuBar(hwnd)) return nullptr;
  Hmenu menu = win::MenuBarOf(hwnd);
  // The window's stored handle may name a menu that is gone; callers get null then.
  return Lookup(menu) ? menu : nullptr;
}

bool DrawMenuBar(Hwnd hwnd) {
  if (!CanHaveMenuBar(hwnd)) return false;
  // The bar may need more or fewer lines now: the frame is measured again.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               kSwpFrameChanged | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
  return true;
}

// The window menu is built on the first request and kept with the window, so changes to it last.
// Reverting destroys it and answers null; the next call without revert builds a new one.
Hmenu GetSystemMenu(Hwnd hwnd, bool revert) {
  if (!IsWindow(hwnd)) return nullptr;
  Hmenu current = win::SystemMenuOf(hwnd);
  if (revert) {
    if (Lookup(current)) DestroyMenu(current);
    win::SetSystemMenuOf(hwnd, nullptr);
    return nullptr;
  }
  if (Lookup(current)) return current;
  Hmenu menu = CreatePopupMenu();
  MenuTemplate words;
  ResourceProvider* provider = GetResourceProvider();
  // The provider's template is used only when its first item has children, which become the
  // entries; otherwise the built-in English words serve.
  if (provider && provider->LoadWindowMenuTemplate(&words) && !words.items.empty() &&
      !words.items.front().children.empty()) {
    for (const MenuTemplateItem& item : words.items.front().children) {
      if (item.flags & kMfSeparator) {
        AppendMenu(menu, kMfSeparator, 0, nullptr);
      } else {
        AppendMenu(menu, kMfString, item.id, item.text.c_str());
      }
    }
  } else {
    AppendMenu(menu, kMfString, kScRestore, "&Restore");
    AppendMenu(menu, kMfString, kScMove, "&Move");
    AppendMenu(menu, kMfString, kScSize, "&Size");
    AppendMenu(menu, kMfString, kScMinimize, "Mi&nimize");
    AppendMenu(menu, kMfString, kScMaximize, "Ma&ximize");
    AppendMenu(menu, kMfSeparator, 0, nullptr);
    AppendMenu(menu, kMfString, kScClose, "&Close\tAlt+F4");
  }
  SetMenuDefaultItem(menu, kScClose, false);
  // TrackPopupMenu hands this mark on to the tracking request.
  Lookup(menu)->system = true;
  win::SetSystemMenuOf(hwnd, menu);
  return menu;
}

namespace {
bool AddTemplateItems(Hmenu menu, const std::vector<MenuTemplateItem>& items, int depth) {
  // The top level is depth 0, so 16 levels of pop-ups inside it pass and a 17th makes the build
  // fail.
  if (depth > 16) return false;
  for (const MenuTemplateItem& t : items) {
    if (t.flags & kMfPopup) {
      Hmenu sub = CreatePopupMenu();
      if (!sub || !AddTemplateItems(sub, t.children, depth + 1)) return false;
      // The pop-up is filled first and then attached by its handle value. The separator bit is
      // masked out because ItemFromFlags would drop the text with it.
      AppendMenu(menu, (t.flags & ~kMfSeparator) | kMfPopup, HandleValue(sub), t.text.c_str());
    } else if (t.flags & kMfSeparator) {
      AppendMenu(menu, kMfSeparator, 0, nullptr);
    } else {
      AppendMenu(menu, t.flags & ~kMfPopup, t.id, t.text.c_str());
    }
    MenuObject* m = Lookup(menu);
    // ItemFromFlags does not let the radio bit through, so it is added to the item just appended.
    if (m && !m->items.empty()) m->items.back().type |= t.type & kMftRadioCheck;
  }
  return true;
}
}  // namespace

Hmenu CreateMenuFromTemplate(const MenuTemplate& menuTemplate) {
  Hmenu menu = CreateMenu();
  if (!menu) return nullptr;
  if (!AddTemplateItems(menu, menuTemplate.items, 0)) {
    DestroyMenu(menu);
    DebugPrintf("Menu: a template nests too deeply\n");
    return nullptr;
  }
  return menu;
}

Hmenu LoadMenu(Hinstance module, const char* name) {
  if (!name) return nullptr;
  ResourceProvider* provider = GetResourceProvider();
  MenuTemplate t;
  if (!provider || !provider->LoadMenuTemplate(module, name, &t)) return nullptr;
  return CreateMenuFromTemplate(t);
}

intptr_t TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, int reserved, Hwnd owner,
                        const Rect* rect) {
  (void)reserved;
  if (!Lookup(menu) || !IsWindow(owner)) return 0;
  TrackRequest request;
  request.owner = owner;
  request.popup = menu;
  request.at = Point{x, y};
  request.flags = flags;
  request.exclude = rect;
  request.system = Lookup(menu)->system;
  uint32_t chosen = Track(request);
  if (flags & kTpmReturnCmd) return chosen;
  // Posted, not sent, so the owner handles the command from its message queue. Without
  // kTpmReturnCmd the result is 1 even when nothing was chosen.
  if (chosen && !(flags & kTpmNoNotify)) PostMessage(owner, kWmCommand, chosen, 0);
  return 1;
}

bool EndMenu() { return EndTracking(); }

}  // namespace plat
