// Scripted input for a headless run of the whole program: the file KESTRO_SCRIPT names
// holds one step per line, taken each time the program's loop would wait for input or, while
// it draws frames, once between two frames. A modal dialog is cancelled at once, as in an
// undriven run, unless the script has said "dialogs": from then on its steps are taken in
// dialogs' loops too, so that its keys and clicks answer them.
//   key <vk>            press and release a virtual key (hex "0x47" or one character "G")
//   down <vk>           hold a key; up <vk> releases it
//   move <x> <y>        the mouse to a point of what the host shows (the desktop, or the
//                       Glide board's screen while it shows)
//   click <x> <y> [b]   press and release button b (0 left, 1 right) there
//   press <x> <y> [b]   move there and hold button b down; release <x> <y> [b] lets it go
//                       there (a drag is a press, moves and a release)
//   mousedown <x> <y> [b], mouseup <x> <y> [b]   the same as press and release
//   command <id>        the main window's menu command id (a WM_COMMAND from a menu)
//   post <message>      a private message of the program (from WM_USER up) to its main window
//   advance <ms>        move the clock on by ms (the clock becomes manual; the simulation
//                       clock follows it at the simulation rate)
//   advance <ms> <step> the same in steps of step ms, the program running between them
//   wait <ms>           let ms of real time pass while the program runs
//   frames <n>          let the loop come round n times (a frame each while frames run)
//   save <path>         save the desktop as a BMP (a relative name lands in the user
//                       folder, as every file the program writes)
//   end                 end the run as a log-off does (exit-time saves, no question)
//   dialogs             the following steps answer modal dialogs as well
//   display <code>      switch the display to code (0 DirectDraw, 1 window, 3 Direct3D,
//                       4 Glide); a refused switch is logged, the run goes on
//   stick plug <axes> <buttons> <hat 0|1> [ff] [name]
//                       plug in a scripted joystick (the rest of the line is its name);
//                       "ff" gives it force feedback, whose record KESTRO_FORCE_LOG names
//   stick unplug        pull the last plugged stick out (it keeps its slot)
//   stick axis <n> <v>  set axis n of that stick to v, 0 to 65535 (32768 centred)
//   stick press <n>     hold button n (1 to 32); stick release <n> lets it go
//   stick hat <h>       the hat at h hundredths of a degree clockwise from forward, or
//                       "centre"
//   sample <label>      print a "Sample <label>:" debug line with the resident memory, the
//                       open files and the program's own counts (for long-run checks)
//   clock scripted      (first step only) the clock is manual from the program's start, so
//                       that two runs of one script see the same times from the first frame
// Blank lines and lines starting with "#" are skipped. After the last step nothing more
// arrives and the loop ends as any undriven headless run does.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"

namespace plat::headless {

namespace {

std::vector<std::string> gSteps;
DisplaySwitchHandler gDisplaySwitch = nullptr;
SampleReporter gSampleReporter = nullptr;
size_t gNextStep = 0;
bool gDriveDialogs = false;
constexpr char kDialogsStep[] = "dialogs";
constexpr char kScriptedClockStep[] = "clock scripted";
// Far from 0, which some timers take for "never".
constexpr uint32_t kScriptedClockStartMs = 1000000;
// A step that holds the script: until this real time, or for this many more turns.
std::chrono::steady_clock::time_point gHoldUntil{};
long gHoldTurns = 0;

bool ParseVirtualKey(const std::string& text, uint8_t* vk) {
  if (text.size() == 1) {
    *vk = static_cast<uint8_t>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
    return true;
  }
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (!end || *end || value == 0 || value > 0xFF) return false;
  *vk = static_cast<uint8_t>(value);
  return true;
}

// A number argument: decimal or hex, no more than limit; false for anything else.
bool ParseNumber(const char* text, long limit, long* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 0);
  if (!end || *end || v < 0 || v > limit) return false;
  *value = v;
  return true;
}

bool RunKeyStep(const char* verb, const char* argument) {
  uint8_t vk = 0;
  if (!ParseVirtualKey(argument, &vk)) return false;
  if (std::strcmp(verb, "key") == 0) {
    InjectKeyPress(vk);
  } else if (std::strcmp(verb, "down") == 0) {
    InjectKey(vk, true);
  } else {
    InjectKey(vk, false);
  }
  return true;
}

bool RunMouseStep(const char* verb, const char* xs, const char* ys, const char* bs) {
  long x = 0, y = 0, button = 0;
  if (!ParseNumber(xs, 8192, &x) || !ParseNumber(ys, 8192, &y)) return false;
  if (*bs && !ParseNumber(bs, 1, &button)) return false;
  if (std::strcmp(verb, "move") == 0) {
    InjectMouseMove(static_cast<int>(x), static_cast<int>(y));
  } else if (std::strcmp(verb, "press") == 0 || std::strcmp(verb, "release") == 0 ||
             std::strcmp(verb, "mousedown") == 0 || std::strcmp(verb, "mouseup") == 0) {
    InjectMouseMove(static_cast<int>(x), static_cast<int>(y));
    InjectMouseButton(static_cast<int>(button),
                      std::strcmp(verb, "press") == 0 || std::strcmp(verb, "mousedown") == 0);
  } else {
    InjectClick(static_cast<int>(x), static_cast<int>(y), static_cast<int>(button));
  }
  return true;
}

bool RunTimeStep(const char* verb, const char* argument, const char* stepText) {
  long value = 0;
  if (!ParseNumber(argument, 3600000, &value)) return false;
  if (std::strcmp(verb, "advance") == 0) {
    long step = value;
    if (*stepText && (!ParseNumber(stepText, 3600000, &step) || step == 0)) return false;
    step = std::min(step, value);
    AdvanceTime(static_cast<uint32_t>(step));
    // The rest comes as the next step, so the program's timers run between the steps.
    if (value > step) {
      gSteps.insert(gSteps.begin() + static_cast<std::ptrdiff_t>(gNextStep),
                    "advance " + std::to_string(value - step) + " " + std::to_string(step));
    }
  } else if (std::strcmp(verb, "wait") == 0) {
    gHoldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(value);
  } else {
    gHoldTurns = value;
  }
  return true;
}

bool RunCommandStep(const char* argument) {
  long id = 0;
  if (!ParseNumber(argument, 0xFFFF, &id)) return false;
  Hwnd main = GetMainWindow();
  return main && PostMessage(main, kWmCommand, static_cast<WParam>(id), 0);
}

// A message of the program's own to its main window, as the program would post it.
bool RunPostStep(const char* argument) {
  long message = 0;
  if (!ParseNumber(argument, 0xFFFF, &message) || message < static_cast<long>(kWmUser))
    return false;
  Hwnd main = GetMainWindow();
  return main && PostMessage(main, static_cast<uint32_t>(message), 0, 0);
}

int gStickSlot = -1;

bool RunStickStep(const std::string& step, const char* what, const char* a, const char* b) {
  long x = 0, y = 0;
  if (!std::strcmp(what, "plug")) {
    char hat[8] = {};
    int consumed = 0;
    if (std::sscanf(step.c_str(), "%*s %*s %ld %ld %7s %n", &x, &y, hat, &consumed) < 3)
      return false;
    if (std::strcmp(hat, "0") && std::strcmp(hat, "1")) return false;
    const char* name = consumed > 0 ? step.c_str() + consumed : "";
    const bool force = !std::strncmp(name, "ff", 2) && (name[2] == ' ' || name[2] == '\0');
    if (force) name += name[2] ? 3 : 2;
    gStickSlot = PlugJoystick(name, static_cast<int>(x), static_cast<int>(y), hat[0] == '1', force);
    return gStickSlot >= 0;
  }
  if (!std::strcmp(what, "unplug")) return UnplugJoystick(gStickSlot);
  if (!std::strcmp(what, "axis")) {
    return ParseNumber(a, 7, &x) && ParseNumber(b, 65535, &y) &&
           SetJoystickAxis(gStickSlot, static_cast<int>(x), static_cast<int32_t>(y - 32768));
  }
  if (!std::strcmp(what, "press") || !std::strcmp(what, "release")) {
    return ParseNumber(a, 32, &x) &&
           SetJoystickButton(gStickSlot, static_cast<int>(x), what[0] == 'p');
  }
  if (!std::strcmp(what, "hat")) {
    if (!std::strcmp(a, "centre")) return SetJoystickHat(gStickSlot, -1);
    return ParseNumber(a, 35999, &x) && SetJoystickHat(gStickSlot, static_cast<int32_t>(x));
  }
  return false;
}

void RunStep(const std::string& step) {
  char verb[16] = {}, a[256] = {}, b[32] = {}, c[32] = {};
  if (std::sscanf(step.c_str(), "%15s %255s %31s %31s", verb, a, b, c) < 1) return;
  bool ok = false;
  if (!std::strcmp(verb, "key") || !std::strcmp(verb, "down") || !std::strcmp(verb, "up")) {
    ok = RunKeyStep(verb, a);
  } else if (!std::strcmp(verb, "move") || !std::strcmp(verb, "click") ||
             !std::strcmp(verb, "press") || !std::strcmp(verb, "release") ||
             !std::strcmp(verb, "mousedown") || !std::strcmp(verb, "mouseup")) {
    ok = RunMouseStep(verb, a, b, c);
  } else if (!std::strcmp(verb, "advance") || !std::strcmp(verb, "wait") ||
             !std::strcmp(verb, "frames")) {
    ok = RunTimeStep(verb, a, b);
  } else if (!std::strcmp(verb, "command")) {
    ok = RunCommandStep(a);
  } else if (!std::strcmp(verb, "post")) {
    ok = RunPostStep(a);
  } else if (!std::strcmp(verb, "save")) {
    ok = a[0] && SaveDesktopBmp(a);
  } else if (!std::strcmp(verb, "end")) {
    ok = std::raise(SIGTERM) == 0;
  } else if (!std::strcmp(verb, "display")) {
    long code = 0;
    ok = gDisplaySwitch && ParseNumber(a, 5, &code);
    if (ok && !gDisplaySwitch(static_cast<int>(code)))
      DebugPrintf("headless script: display %ld was refused\n", code);
  } else if (!std::strcmp(verb, "sample")) {
    const std::string counts = gSampleReporter ? gSampleReporter() : std::string();
    DebugPrintf("Sample %s: rss_kb=%llu files=%d %s\n", a[0] ? a : "-",
                static_cast<unsigned long long>(ResidentKilobytes()), OpenFileCount(),
                counts.c_str());
    ok = true;
  } else if (!std::strcmp(verb, "stick")) {
    ok = RunStickStep(step, a, b, c);
  } else if (!std::strcmp(verb, kDialogsStep)) {
    gDriveDialogs = true;
    ok = true;
  }
  if (!ok) DebugPrintf("headless script: cannot run \"%s\"\n", step.c_str());
}

// One turn of the script: false once it is done.
bool TakeTurn() {
  if (gHoldTurns > 0) {
    --gHoldTurns;
    return true;
  }
  if (std::chrono::steady_clock::now() < gHoldUntil) return true;
  if (gNextStep < gSteps.size()) {
    // A copy: a step may add the next one to the list.
    const std::string step = gSteps[gNextStep++];
    RunStep(step);
    // A loop that draws nothing (a video plays, the program waits) would end when a step
    // leaves nothing to do; the script has more to give, so the loop is woken to ask again.
    if (Hwnd main = GetMainWindow()) PostMessage(main, kWmNull, 0, 0);
    return true;
  }
  // The script is done: from here the run is an undriven one.
  SetModalHook(nullptr, nullptr);
  return false;
}

void ScriptHook(ModalLoop loop, Hwnd window, void*) {
  if (loop != ModalLoop::Wait && loop != ModalLoop::Dialog) return;
  const bool dialogsNext = gNextStep < gSteps.size() && gSteps[gNextStep] == kDialogsStep;
  if (loop == ModalLoop::Dialog && !gDriveDialogs && !dialogsNext) return;
  // A dialog's loop gives up when a turn leaves nothing to do; a step that holds the script
  // or saves a frame keeps it waiting for the next step instead.
  if (!TakeTurn()) return;
  if (loop == ModalLoop::Dialog && window) {
    PostMessage(window, kWmNull, 0, 0);
  } else if (loop == ModalLoop::Wait) {
    // A loop of its own (a help pop-up's) waits in GetMessage and would end on a held turn.
    if (Hwnd main = GetMainWindow()) PostMessage(main, kWmNull, 0, 0);
  }
}

}  // namespace

void SetDisplaySwitchHandler(DisplaySwitchHandler handler) { gDisplaySwitch = handler; }

void SetSampleReporter(SampleReporter reporter) { gSampleReporter = reporter; }

uint64_t ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

int OpenFileCount() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') ++count;
  closedir(folder);
  return count - 1;  // the search's own descriptor
}

bool UseScriptFromEnvironment() {
  const char* path = std::getenv("KESTRO_SCRIPT");
  if (!path || !*path) return false;
  std::ifstream in(path);
  if (!in) {
    DebugPrintf("headless script: %s cannot be read\n", path);
    return false;
  }
  gSteps.clear();
  gNextStep = 0;
  gDriveDialogs = false;
  gHoldTurns = 0;
  gHoldUntil = {};
  gStickSlot = -1;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    gSteps.push_back(line);
  }
  if (!gSteps.empty() && gSteps.front() == kScriptedClockStep) {
    gSteps.erase(gSteps.begin());
    UseManualClock(kScriptedClockStartMs);
  }
  SetModalHook(&ScriptHook, nullptr);
  return true;
}

}  // namespace plat::headless
