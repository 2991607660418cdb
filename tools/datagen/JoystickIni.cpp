// The joystick button defaults beside the program, "joystick.ini": a section named after
// the stick (a stick without a name of its own is "Generic" with its button count) binds
// its buttons to actions by name, in the key-map form. The section holds the program's own
// bindings of a generic 8-button stick, so that a user sees where to change them.
#include <cstdio>
#include <string>
#include <vector>

#include "app/input/KeyBindings.h"
#include "app/input/KeyNames.h"
#include "app/input/KeyTables.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

constexpr int kGenericButtons = 8;

bool EmitJoystickIni(Context& context) {
  RegisterKeyBindingTables(false);
  std::string text =
      "; Velantro 07 joystick button maps. Each section is named after a joystick; each line\r\n"
      "; binds a button (Button1 to Button32) or a hat direction (PovForward, PovBack, ...)\r\n"
      "; to one or more actions: Button1=Action[, Action...]. A section in the program's\r\n"
      "; settings file of the same name takes the place of the one here.\r\n";
  char section[32];
  std::snprintf(section, sizeof section, "[Generic %d-button]\r\n", kGenericButtons);
  text += section;
  bool ok = true;
  int written = 0;
  for (const KeyBindingTable* t = GetKeyBindingTables(); t; t = t->GetNext()) {
    for (int32_t i = 0; i < t->GetCount(); ++i) {
      const KeyBinding& entry = t->GetEntries()[i];
      const uint32_t code = entry.code & ~key::kRepeat;
      if (code <= key::kFirstButton || code > key::kFirstButton + kGenericButtons) continue;
      const std::string keyText = FormatKeyName(code);
      // Each button's own default, found again by its name: the line changes nothing.
      const KeyBinding* named = FindKeyBindingByName(entry.name);
      if (ParseKeyName(keyText.c_str()) != code || !named || !key::SameKey(named->code, code)) {
        std::fprintf(stderr, "joystick.ini: %s=%s is not a default\n", keyText.c_str(), entry.name);
        ok = false;
      }
      text += keyText + "=" + entry.name + "\r\n";
      ++written;
    }
  }
  UnregisterKeyBindingTables();
  if (!ok || written != kGenericButtons) return false;
  const std::vector<u8> bytes(text.begin(), text.end());
  return WriteHostFile(context.ProgramPath("joystick.ini"), bytes);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("joystick.ini", 21, datagen::EmitJoystickIni);
