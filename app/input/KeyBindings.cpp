/*
 * Keeps the key-binding tables in one linked list, highest priority first, and resolves key codes
 * and names through it. A table links itself in when constructed and takes itself out when
 * destroyed; it holds only a pointer to its entries, so the array must outlive it. Lookups walk
 * from the head and the first match wins, except that dispatch moves on past a match without a
 * handler.
 */
#include "app/input/KeyBindings.h"

#include "app/input/KeyNames.h"

namespace {

KeyBindingTable* gKeyBindingTables = nullptr;
int gLastKeyRepeats = 0;

}  // namespace

KeyBindingTable::KeyBindingTable(const KeyBinding* entries, int32_t count, int32_t priority)
    : entries_(entries), count_(entries ? count : 0), priority_(priority) {
  // A table without entries stays out of the list.
  if (!entries) return;
  // Before the first table whose priority is not higher: among equals the newest leads.
  KeyBindingTable** link = &gKeyBindingTables;
  while (*link && (*link)->priority_ > priority_) link = &(*link)->next_;
  next_ = *link;
  *link = this;
  linked_ = true;
}

KeyBindingTable::~KeyBindingTable() {
  if (!linked_) return;
  for (KeyBindingTable** link = &gKeyBindingTables; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

const KeyBinding* KeyBindingTable::Find(uint32_t code) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (key::SameKey(entries_[i].code, code)) return &entries_[i];
  }
  return nullptr;
}

const KeyBindingTable* GetKeyBindingTables() { return gKeyBindingTables; }

void RunKeyBinding(const KeyBinding& entry) {
  if (entry.handler) entry.handler(entry);
  // Set after the handler, because a handler that dispatches another key would overwrite the flag.
  gLastKeyRepeats = (entry.code & key::kRepeat) ? 1 : 0;
}

int DispatchKeyCommand(uint32_t code) {
  gLastKeyRepeats = 0;
  for (const KeyBindingTable* table = gKeyBindingTables; table; table = table->GetNext()) {
    const KeyBinding* entry = table->Find(code);
    if (!entry) continue;
    RunKeyBinding(*entry);
    // An entry without a handler does not claim the key, so a later table may still handle it.
    if (entry->handler) return 1;
  }
  return 0;
}

int GetLastKeyRepeats() { return gLastKeyRepeats; }

const KeyBinding* FindKeyBindingByName(const char* name) {
  if (!name) return nullptr;
  for (const KeyBindingTable* table = gKeyBindingTables; table; table = table->GetNext()) {
    for (int32_t i = 0; i < table->GetCount(); ++i) {
      const KeyBinding& entry = table->GetEntries()[i];
      if (entry.name && SameNameNoCase(entry.name, name)) return &entry;
    }
  }
  return nullptr;
}

uint32_t FindKeyCodeByName(const char* name) {
  const KeyBinding* entry = FindKeyBindingByName(name);
  return entry ? entry->code : 0;
}

const char* FindKeyNameByCode(uint32_t code) {
  if (code == 0) return nullptr;
  for (const KeyBindingTable* table = gKeyBindingTables; table; table = table->GetNext()) {
    // The first table holding the code decides, even if its entry has no name.
    if (const KeyBinding* entry = table->Find(code)) return entry->name;
  }
  return nullptr;
}
