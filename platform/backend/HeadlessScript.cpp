// Scripted input for a headless run of the whole program: the file KESTRO_SCRIPT names
// holds one step per line, taken each time the program's loop would wait for input.
//   key <vk>       press and release a virtual key (hex "0x47" or one character "G")
//   down <vk>      hold a key; up <vk> releases it
//   advance <ms>   move a manual clock on (ignored on the real clock)
// Blank lines and lines starting with "#" are skipped. After the last step nothing more
// arrives and the loop ends as any undriven headless run does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"

namespace plat::headless {

namespace {

std::vector<std::string> gSteps;
size_t gNextStep = 0;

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

void RunStep(const std::string& step) {
  char verb[16] = {};
  char argument[32] = {};
  if (std::sscanf(step.c_str(), "%15s %31s", verb, argument) < 1) return;
  uint8_t vk = 0;
  const bool hasKey = ParseVirtualKey(argument, &vk);
  if (std::strcmp(verb, "key") == 0 && hasKey) {
    InjectKeyPress(vk);
  } else if (std::strcmp(verb, "down") == 0 && hasKey) {
    InjectKey(vk, true);
  } else if (std::strcmp(verb, "up") == 0 && hasKey) {
    InjectKey(vk, false);
  } else if (std::strcmp(verb, "advance") == 0) {
    AdvanceTime(static_cast<uint32_t>(std::strtoul(argument, nullptr, 10)));
  } else {
    DebugPrintf("headless script: cannot read \"%s\"\n", step.c_str());
  }
}

void ScriptHook(ModalLoop loop, Hwnd, void*) {
  if (loop != ModalLoop::Wait) return;
  if (gNextStep < gSteps.size()) RunStep(gSteps[gNextStep++]);
}

}  // namespace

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
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    gSteps.push_back(line);
  }
  SetModalHook(&ScriptHook, nullptr);
  return true;
}

}  // namespace plat::headless
