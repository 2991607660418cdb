// The user's key map file beside the program, "keyboard.ini": its "Default" section binds
// keys to actions by name. The defaults keep the program's own bindings; the file lists
// every action of the keyboard tables with its default key, as comments for the user to
// copy and change.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/input/KeyBindings.h"
#include "app/input/KeyNames.h"
#include "app/input/KeyTables.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

struct ActiveLine {
  const char* key;
  uint32_t code;
  const char* action;
};

// Lines in force: each the key's own default, so that the file shows the form and changes
// nothing until the user edits it.
constexpr ActiveLine kActive[] = {
    {"p", 0x50, "Pause"},
    {"Pause", 0x13, "Pause"},
};

bool EmitKeyboardIni(Context& context) {
  RegisterKeyBindingTables(false);
  std::string text =
      "; Velantro 07 key map. Each line binds a key to one or more actions:\r\n"
      ";   key=Action[, Action...]\r\n"
      "; A key is written as its modifiers (Shift, Ctrl, Alt) followed by the key, without\r\n"
      "; separators: CtrlF7, Shifta, Alt==. The = key is written ==. Lines starting with ;\r\n"
      "; are comments. A key bound to NoFunction is disabled.\r\n"
      "[Default]\r\n";
  bool ok = true;
  for (const ActiveLine& line : kActive) {
    const char* owner = FindKeyNameByCode(line.code);
    if (!FindKeyBindingByName(line.action) || !owner || std::strcmp(owner, line.action) != 0 ||
        ParseKeyName(line.key) != line.code) {
      std::fprintf(stderr, "keyboard.ini: %s=%s is not a default\n", line.key, line.action);
      ok = false;
    }
    text += std::string(line.key) + "=" + line.action + "\r\n";
  }
  text += "; The actions and their default keys:\r\n";
  std::set<std::string> listed;
  for (const KeyBindingTable* t = GetKeyBindingTables(); t; t = t->GetNext()) {
    for (int32_t i = 0; i < t->GetCount(); ++i) {
      const KeyBinding& entry = t->GetEntries()[i];
      // Slew keys and joystick buttons have their own maps and modes.
      if (entry.code == key::kNoKey || (entry.code & (key::kSlew | 0xFF00))) continue;
      const std::string keyText = FormatKeyName(entry.code);
      if (ParseKeyName(keyText.c_str()) != (entry.code & ~key::kRepeat)) {
        std::fprintf(stderr, "keyboard.ini: %s does not read back as %x\n", keyText.c_str(),
                     entry.code);
        ok = false;
      }
      if (!listed.insert(keyText).second) continue;
      text += ";" + keyText + "=" + entry.name + "\r\n";
    }
  }
  UnregisterKeyBindingTables();
  if (!ok) {
    return false;
  }
  const std::vector<u8> bytes(text.begin(), text.end());
  return WriteHostFile(context.ProgramPath("keyboard.ini"), bytes);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("keyboard.ini", 20, datagen::EmitKeyboardIni);
