// The user's key maps and the keyboard dispatch of the main window.
//
// A key map re-binds keys and joystick buttons to lists of actions by name. It is read from
// a section of a settings file, one line per key: the key text (KeyNames.h), "=", then the
// action names separated by commas or blanks ("Ctrla=ThrottleUp, ToggleGear"). Lines that
// begin with ";" (or with "#" not followed by a key code) are comments. Each name is
// resolved to its table entry when the section is read, so a mapped action runs exactly
// that action, whatever other action shares its default key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/KeyBindings.h"
#include "platform/base/WinTypes.h"

class SettingsFile;

class KeyMap {
 public:
  struct Record {
    uint32_t code = 0;
    std::vector<const KeyBinding*> actions;
  };

  // Replaces the whole map with the section when it exists; otherwise nothing changes.
  void ReadSection(const SettingsFile& file, const char* section);
  // Replaces the section with the map, one line per record; false when it cannot be written.
  bool WriteSection(const SettingsFile& file, const char* section) const;
  void Clear() { records_.clear(); }
  // Runs the actions of the first record of the code (repeat bit ignored); 1 when the key
  // is mapped, whatever the actions did.
  int Dispatch(uint32_t code) const;
  int GetActionCount(uint32_t code) const;
  // The actions of the first record of the code; their count.
  int GetActions(uint32_t code, std::vector<const KeyBinding*>* out) const;
  const std::vector<Record>& GetRecords() const { return records_; }
  bool IsEmpty() const { return records_.empty(); }

 private:
  const Record* FindRecord(uint32_t code) const;
  bool AddLine(const std::string& line);

  std::vector<Record> records_;
};

extern KeyMap gKeyboardMap;
extern KeyMap gJoystickButtonMap;

// The keyboard map as the application loads it at each activation: section "Keyboard" of
// the program's settings file, then section "Default" of "keyboard.ini".
void LoadKeyboardMap();

// The joystick button map, the keyboard map, then the tables; while slewing the code with
// the Slew bit goes through the same three first. The result of the step that handled the
// key, 0 when none did.
int KeyboardDispatch(uint32_t code);
// Whether the key message being processed found an action.
int GetKeyHandled();

// WM_KEYDOWN (down 1) and WM_KEYUP (down 0), WM_SYSKEYDOWN and WM_SYSKEYUP of the main
// window; keys nothing takes go to the default window procedure.
plat::LResult OnKeyMessage(plat::Hwnd window, uint32_t virtualKey, int down, int16_t repeats,
                           uint16_t flags);
plat::LResult OnSysKeyMessage(plat::Hwnd window, uint32_t virtualKey, int down, int16_t repeats,
                              uint16_t flags);
