/*
 * Turns the main window's key messages into actions and keeps the user's re-bindings. A message
 * goes to the screen overlay, then to the shared key handling, which adds the modifier bits and
 * dispatches the code through the joystick map, the keyboard map and the built-in tables until one
 * takes it. What nobody takes goes to the default window procedure. The maps are filled from
 * settings sections and hold pointers to table entries, so the tables must be registered before a
 * section is read.
 */
#include "app/input/KeyMap.h"

#include <cstdio>

#include "app/SettingsFile.h"
#include "app/UserFileNotice.h"
#include "app/input/KeyNames.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/input/Input.h"
#include "platform/kernel/Files.h"
#include "platform/profile/Profile.h"
#include "platform/window/Window.h"
#include "ui/ContextHelp.h"

KeyMap gKeyboardMap;
KeyMap gJoystickButtonMap;

namespace {

int gKeyHandled = 0;

constexpr size_t kMaxLineLength = 1023;
constexpr size_t kMaxActionNameLength = 63;

// One line without its line end; lines longer than the limit are cut there. False at the
// end of the file.
bool ReadTextLine(std::FILE* file, std::string* line) {
  line->clear();
  int c = std::fgetc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (c != '\r' && line->size() < kMaxLineLength) line->push_back(static_cast<char>(c));
  }
  return true;
}

// A line that begins with "[" and holds a "]"; its name is the text between them.
bool IsSectionHeader(const std::string& line, std::string* name) {
  if (line.empty() || line[0] != '[') return false;
  size_t close = line.find(']');
  // A bare "[" is also a key text: "[=GearDown" has no "]" and so stays a key line.
  if (close == std::string::npos) return false;
  if (name) *name = line.substr(1, close - 1);
  return true;
}

// A blank line is not a comment here; AddLine drops it because it has no "=".
bool IsComment(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  if (line[first] == ';') return true;
  return line[first] == '#' && !IsKeyCodeForm(line.c_str() + first);
}

bool IsActionSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) <= 32; }

}  // namespace

// Adds one key line to the map. Unknown action names are skipped, and a line left with no action
// makes no record, so its key keeps its built-in meaning. A key listed twice gets two records, of
// which FindRecord returns the first.
bool KeyMap::AddLine(const std::string& line) {
  const uint32_t code = ParseKeyName(line.c_str());
  size_t equals = line.find('=');
  if (equals == std::string::npos || code == 0) return false;
  while (equals < line.size() && line[equals] == '=') ++equals;
  Record record;
  record.code = code;
  size_t i = equals;
  while (i < line.size()) {
    while (i < line.size() && IsActionSeparator(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsActionSeparator(line[i])) ++i;
    if (i == start) break;
    // A name this long is no action; the rest of the line is not read.
    if (i - start > kMaxActionNameLength) break;
    const std::string name = line.substr(start, i - start);
    if (const KeyBinding* entry = FindKeyBindingByName(name.c_str())) {
      record.actions.push_back(entry);
    }
  }
  if (record.actions.empty()) return false;
  records_.push_back(std::move(record));
  return true;
}

void KeyMap::ReadSection(const SettingsFile& file, const char* section) {
  if (!section) return;
  std::FILE* in = plat::FileOpen(file.GetPath().c_str(), "rb");
  if (!in) return;
  std::string line;
  std::string name;
  bool found = false;
  // found is tested before the next read, so the line after the header is not swallowed.
  while (!found && ReadTextLine(in, &line)) {
    found = IsSectionHeader(line, &name) && SameNameNoCase(name.c_str(), section);
  }
  if (found) {
    // Cleared only once the section is found; a missing file or section leaves the old map in
    // force.
    records_.clear();
    while (ReadTextLine(in, &line) && !IsSectionHeader(line, nullptr)) {
      if (!IsComment(line)) AddLine(line);
    }
  }
  std::fclose(in);
}

bool KeyMap::WriteSection(const SettingsFile& file, const char* section) const {
  std::vector<std::string> lines;
  for (const Record& record : records_) {
    std::string text = FormatKeyName(record.code);
    // A code without any text could not be read back, so its record is not written.
    if (text.empty()) continue;
    text += '=';
    for (size_t i = 0; i < record.actions.size(); ++i) {
      if (i) text += ", ";
      if (record.actions[i]->name) text += record.actions[i]->name;
    }
    lines.push_back(std::move(text));
  }
  if (plat::WritePrivateProfileSection(section, lines, file.GetPath().c_str())) return true;
  TellUserFileNotWritten(UserFileKind::Settings, file.GetPath());
  return false;
}

const KeyMap::Record* KeyMap::FindRecord(uint32_t code) const {
  for (const Record& record : records_) {
    if (key::SameKey(record.code, code)) return &record;
  }
  return nullptr;
}

int KeyMap::Dispatch(uint32_t code) const {
  const Record* record = FindRecord(code);
  if (!record) return 0;
  // Copied: an action may reload the map it was found in.
  const std::vector<const KeyBinding*> actions = record->actions;
  for (const KeyBinding* entry : actions) RunKeyBinding(*entry);
  return 1;
}

int KeyMap::GetActionCount(uint32_t code) const {
  const Record* record = FindRecord(code);
  return record ? static_cast<int>(record->actions.size()) : 0;
}

// For an unmapped key out is left untouched; out may be null when only the count is wanted.
int KeyMap::GetActions(uint32_t code, std::vector<const KeyBinding*>* out) const {
  const Record* record = FindRecord(code);
  if (!record) return 0;
  if (out) *out = record->actions;
  return static_cast<int>(record->actions.size());
}

// The second read replaces the first rather than adding to it: when "keyboard.ini" has a "Default"
// section, nothing from "Keyboard" remains.
void LoadKeyboardMap() {
  gKeyboardMap.ReadSection(gSettings, "Keyboard");
  gKeyboardMap.ReadSection(SettingsFile("keyboard.ini"), "Default");
}

// ---- Dispatch ----

namespace {

int JoystickMapStep(uint32_t code) { return gJoystickButtonMap.Dispatch(code); }
int KeyboardMapStep(uint32_t code) { return gKeyboardMap.Dispatch(code); }

using DispatchStep = int (*)(uint32_t code);
// The user's maps come before the built-in tables, so a mapped key hides its default action.
constexpr DispatchStep kDispatchSteps[] = {JoystickMapStep, KeyboardMapStep, DispatchKeyCommand};

// The modifiers as they stood when the key message was taken, not as they stand now: while
// frames run, a key's release may already have arrived when its press is handled.
bool IsDown(int virtualKey) { return (plat::GetKeyState(virtualKey) & 0x8000) != 0; }

// Clears the whole state byte of the key, both its pressed bit and its toggle bit. It runs on the
// press and on the release, so Num Lock cannot stay on.
void ForceNumLockOff() {
  uint8_t state[256];
  if (!plat::GetKeyboardState(state)) return;
  state[plat::kVkNumLock] = 0;
  plat::SetKeyboardState(state);
}

// The steps both key messages share after the overlay had its look; true when the key
// was taken.
bool HandleKey(uint32_t virtualKey, int down) {
  // Reset for each message; KeyboardDispatch sets it again when an action is found.
  gKeyHandled = 0;
  if (virtualKey == plat::kVkNumLock) {
    ForceNumLockOff();
    return true;
  }
  if (gContextHelp.IsShownInOverlay()) {
    gContextHelp.HandleClick(0, 0, false);
    return true;
  }
  // Only presses dispatch, and a modifier pressed alone is no command. A release therefore returns
  // false and reaches the default procedure.
  if (down && virtualKey != plat::kVkControl && virtualKey != plat::kVkShift &&
      virtualKey != plat::kVkMenu) {
    uint32_t code = virtualKey & key::kKeyMask;
    if (IsDown(plat::kVkControl)) code |= key::kCtrl;
    if (IsDown(plat::kVkShift)) code |= key::kShift;
    if (IsDown(plat::kVkMenu)) code |= key::kAlt;
    KeyboardDispatch(code);
  }
  return gKeyHandled != 0;
}

plat::LResult DefaultKey(plat::Hwnd window, uint32_t message, uint32_t virtualKey, int16_t repeats,
                         uint16_t flags) {
  return plat::DefWindowProc(window, message, virtualKey,
                             plat::MakeLParam(static_cast<uint16_t>(repeats), flags));
}

}  // namespace

int KeyboardDispatch(uint32_t code) {
  // Set before the steps run, so an action that asks GetKeyHandled reads 1; it returns to 0 only
  // when no step took the code.
  gKeyHandled = 1;
  // An action may switch slew mode, so it is asked again before each step.
  for (DispatchStep step : kDispatchSteps) {
    // With slewing on, the up arrow 0x26 is tried first as 0x100026 and finds SlewMoveForwards. A
    // key with no slew meaning falls through to the plain pass below.
    if (!SlewControl::IsActive()) break;
    if (int result = step(code | key::kSlew)) return result;
  }
  for (DispatchStep step : kDispatchSteps) {
    if (int result = step(code)) return result;
  }
  gKeyHandled = 0;
  return 0;
}

int GetKeyHandled() { return gKeyHandled; }

plat::LResult OnKeyMessage(plat::Hwnd window, uint32_t virtualKey, int down, int16_t repeats,
                           uint16_t flags) {
  if (ScreenOverlay::HandleKey(virtualKey, down)) return 0;
  if (HandleKey(virtualKey, down)) return 0;
  return DefaultKey(window, down ? plat::kWmKeyDown : plat::kWmKeyUp, virtualKey, repeats, flags);
}

// Windows sends keys pressed with Alt here, so the Alt bindings arrive this way. Untaken ones must
// reach the default procedure, which provides the system's own Alt keys.
plat::LResult OnSysKeyMessage(plat::Hwnd window, uint32_t virtualKey, int down, int16_t repeats,
                              uint16_t flags) {
  if (ScreenOverlay::HandleSysKey(virtualKey, down, repeats, flags)) return 0;
  if (HandleKey(virtualKey, down)) return 0;
  return DefaultKey(window, down ? plat::kWmSysKeyDown : plat::kWmSysKeyUp, virtualKey, repeats,
                    flags);
}
