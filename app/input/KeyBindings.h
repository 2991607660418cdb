// Key actions and their tables. Every keyboard command, joystick button and hat direction
// is an action: a named entry of a key-binding table whose code is both the action's
// default key and its identity. Tables are linked into one list in descending priority,
// and dispatch takes the first entry with a handler, walking the list.
//
// Key code (u32): bits 0-15 the key (a virtual-key code; 1, 2 and 4 the mouse buttons;
// 0x101-0x120 joystick buttons 1-32; 0x200-0x207 the hat directions), then the Shift, Ctrl,
// Alt and Slew bits. The repeat bit belongs to a table entry (repeat while held) and is
// ignored whenever codes are compared.
#pragma once

#include <cstdint>

namespace key {
constexpr uint32_t kKeyMask = 0xFFFF;
constexpr uint32_t kShift = 0x10000;
constexpr uint32_t kCtrl = 0x20000;
constexpr uint32_t kAlt = 0x40000;
constexpr uint32_t kSlew = 0x100000;
constexpr uint32_t kRepeat = 0x200000;
// The code of the action NoFunction: a key mapped to it is disabled.
constexpr uint32_t kNoKey = 0xFFFFFFFF;
constexpr uint32_t kFirstButton = 0x100;  // button n is 0x100 + n
constexpr uint32_t kHatForwardLeft = 0x200;

// Codes compare without their repeat bit.
constexpr bool SameKey(uint32_t a, uint32_t b) { return ((a ^ b) & ~kRepeat) == 0; }
}  // namespace key

struct KeyBinding;
// An action's handler; it is given its own entry, so that one function can serve actions
// that differ only by name.
using KeyHandler = void (*)(const KeyBinding& entry);

struct KeyBinding {
  uint32_t code;
  KeyHandler handler;  // may be null: the entry matches its key and does nothing
  const char* name;    // may repeat within a table when several keys share one action
};

class KeyBindingTable {
 public:
  // Links the table into the list; with null entries it is not linked.
  KeyBindingTable(const KeyBinding* entries, int32_t count, int32_t priority);
  ~KeyBindingTable();
  KeyBindingTable(const KeyBindingTable&) = delete;
  KeyBindingTable& operator=(const KeyBindingTable&) = delete;

  const KeyBinding* GetEntries() const { return entries_; }
  int32_t GetCount() const { return count_; }
  int32_t GetPriority() const { return priority_; }
  const KeyBindingTable* GetNext() const { return next_; }
  // The first entry of this table whose code equals (repeat bit ignored); null for none.
  const KeyBinding* Find(uint32_t code) const;

 private:
  const KeyBinding* entries_;
  int32_t count_;
  int32_t priority_;
  KeyBindingTable* next_ = nullptr;
  bool linked_ = false;
};

// The first registered table; the rest follow through GetNext.
const KeyBindingTable* GetKeyBindingTables();

// Runs the first entry with a handler for the code, in list order; 1 when a handler ran.
int DispatchKeyCommand(uint32_t code);
// Runs one entry (when it has a handler) and records its repeat bit.
void RunKeyBinding(const KeyBinding& entry);
// 1 when the entry dispatch last ran carries the repeat bit.
int GetLastKeyRepeats();

// The first entry, in list order, whose name equals without regard to case; null for a
// null name or none.
const KeyBinding* FindKeyBindingByName(const char* name);
// That entry's code (repeat bit included), or 0.
uint32_t FindKeyCodeByName(const char* name);
// The name of the first entry whose code equals; null for code 0 or none.
const char* FindKeyNameByCode(uint32_t code);
