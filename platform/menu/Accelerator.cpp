// Accelerator tables: keys that stand for menu commands.
#include <memory>
#include <vector>

#include "platform/input/Input.h"
#include "platform/menu/MenuImpl.h"
#include "platform/base/HandleTable.h"
#include "platform/window/WindowInternal.h"

namespace plat {

namespace {

// Keeps tables of key entries behind handles and turns a matching key message into a menu command.
// A table is copied in whole when it is created, from a caller's array or from entries the
// resource provider fills in, and is only read after that. TranslateAccelerator takes the first
// entry that fits the message, checks its command against the window's menu and then sends it.
struct AccelTable {
  std::vector<Accel> entries;
};

HandleTable<AccelTable>& Tables() {
  static HandleTable<AccelTable> table;
  return table;
}

AccelTable* Lookup(Haccel table) { return table ? Tables().Get(HandleValue(table)) : nullptr; }

// The high bit tells that the key is held; the toggle state in the low bit is masked out.
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

Haccel CreateAcceleratorTable(const Accel* entries, int count) {
  // Empty input is refused, so a live table has at least one entry.
  if (!entries || count <= 0 || count > 0x7FFF) return nullptr;
  auto table = std::make_unique<AccelTable>();
  table->entries.assign(entries, entries + count);
  uint32_t value = Tables().Add(std::move(table));
  return value ? HandleFromValue<Haccel>(value) : nullptr;
}

bool DestroyAcceleratorTable(Haccel table) {
  if (!Lookup(table)) return false;
  Tables().Remove(HandleValue(table));
  return true;
}

int CopyAcceleratorTable(Haccel table, Accel* entries, int count) {
  AccelTable* t = Lookup(table);
  if (!t) return 0;
  int n = static_cast<int>(t->entries.size());
  // A null buffer asks for the size. With 5 entries that answers 5, while a buffer with count 3
  // gets the first 3 and the answer 3.
  if (!entries) return n;
  int copied = count < n ? count : n;
  for (int i = 0; i < copied; ++i) entries[i] = t->entries[static_cast<size_t>(i)];
  return copied;
}

Haccel LoadAccelerators(Hinstance module, const char* name) {
  if (!name) return nullptr;
  ResourceProvider* provider = GetResourceProvider();
  std::vector<Accel> entries;
  if (!provider || !provider->LoadAcceleratorTable(module, name, &entries) || entries.empty())
    return nullptr;
  return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

int TranslateAccelerator(Hwnd hwnd, Haccel table, Msg* msg) {
  AccelTable* t = Lookup(table);
  if (!t || !IsWindow(hwnd) || !msg) return 0;
  bool keyMessage = msg->message == kWmKeyDown || msg->message == kWmSysKeyDown;
  bool charMessage = msg->message == kWmChar || msg->message == kWmSysChar;
  if (!keyMessage && !charMessage) return 0;
  bool shift = Down(kVkShift), control = Down(kVkControl);
  // Bit 29 of lParam is set in key messages while Alt is held.
  bool alt = Down(kVkMenu) || (msg->lParam & (1 << 29)) != 0;
  const Accel* match = nullptr;
  for (const Accel& a : t->entries) {
    if (a.fVirt & kFVirtKey) {
      if (!keyMessage || a.key != (msg->wParam & 0xFFFF)) continue;
      // Modifiers must match exactly: an entry with only kFControl does not fire while Shift is
      // down too.
      if (((a.fVirt & kFShift) != 0) != shift) continue;
      if (((a.fVirt & kFControl) != 0) != control) continue;
      if (((a.fVirt & kFAlt) != 0) != alt) continue;
    } else {
      if (!charMessage || a.key != (msg->wParam & 0xFFFF)) continue;
      if (((a.fVirt & kFAlt) != 0) != (msg->message == kWmSysChar)) continue;
    }
    match = &a;
    break;
  }
  if (!match) return 0;
  uint16_t command = match->cmd;
  // A command that is an item of the window's menu follows that item's state, brought up
  // to date by WM_INITMENU first, as the original does.
  Hmenu menu = GetMenu(hwnd);
  size_t index = 0;
  if (menu && menus::FindItem(menu, command, kMfByCommand, &index) && !IsIconic(hwnd) &&
      !GetCapture()) {
    win::Send(hwnd, kWmInitMenu, reinterpret_cast<WParam>(menu), 0);
    // The handler may have destroyed the window or rebuilt the menu, so both are looked up again
    // and the earlier index is not reused.
    if (!IsWindow(hwnd)) return 1;
    menus::MenuObject* owner = menus::FindItem(menu, command, kMfByCommand, &index);
    if (owner && owner->items[index].IsDisabled()) return 1;
  }
  if (command >= 0xF000) {
    win::Send(hwnd, kWmSysCommand, command, 0);
  } else {
    win::Send(hwnd, kWmCommand, MakeWParam(command, 1), 0);
  }
  return 1;
}

}  // namespace plat
