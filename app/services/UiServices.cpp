#include "app/services/UiServices.h"

#include <cstdio>
#include <deque>

#include "app/Application.h"
#include "app/services/ServiceLog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"

namespace svc {

// The plain window that asks on the SDL back-end (MessageWindow.cpp).
int AskWithMessageWindow(const MessageBoxRequest& request);

namespace {

MessageBoxHandler gHandler = nullptr;
std::vector<MessageBoxRequest> gRecorded;
std::deque<int> gQueuedButtons;

int DefaultHandler(const MessageBoxRequest& request) {
  gRecorded.push_back(request);
  plat::DebugPrintf("Message box: %s\n", request.text.c_str());
  if (plat::GetBackend() == plat::Backend::Sdl) return AskWithMessageWindow(request);
  int button = plat::kIdYes;
  if (!gQueuedButtons.empty()) {
    button = gQueuedButtons.front();
    gQueuedButtons.pop_front();
  }
  return MapMessageBoxResult(request.style, button);
}

// Commands whose part is not in this build, by ranges of command ids.
struct MissingCommand {
  int first, last;
  uint32_t part;
};
constexpr MissingCommand kMissingCommands[] = {
    {CMD_PILOT_IN_COMMAND, CMD_PILOT_IN_COMMAND, IDS_PART_COPILOT},
    {CMD_MAGNETIC_COMPASS, CMD_MAGNETIC_COMPASS, IDS_PART_COMPASS},
    {CMD_DAWN, CMD_NIGHT, IDS_PART_TIME_OF_DAY},
    {CMD_SLEW, CMD_SLEW, IDS_PART_SLEW},
    {CMD_PAUSE, CMD_PAUSE, IDS_PART_PAUSE},
    {CMD_RATE_1, CMD_RATE_16, IDS_PART_SIM_RATE},
    {CMD_HANDBOOK, CMD_HANDBOOK, IDS_PART_HANDBOOK},
    {CMD_CRASH_DETECTION, CMD_CRASH_DETECTION, IDS_PART_CRASH_DETECTION},
    {CMD_RESTART_FLIGHT, CMD_RESTART_FLIGHT, IDS_PART_RESTART},
    {CMD_AUTO_COORDINATION, CMD_AUTO_COORDINATION, IDS_PART_AUTO_RUDDER},
    {CMD_LINKED_ENGINES, CMD_LINKED_ENGINES, IDS_PART_LINKED_ENGINES},
    {CMD_AUTO_DETAIL, CMD_AUTO_DETAIL, IDS_PART_AUTO_DETAIL},
    {CMD_ALTERNATE_GRAPHICS, CMD_ALTERNATE_GRAPHICS, IDS_PART_ALTERNATE_GRAPHICS},
    {CMD_DIGITAL_READOUT, CMD_DIGITAL_READOUT, IDS_PART_DIGITAL_READOUT},
    {CMD_TOGGLE_PANEL, CMD_TOGGLE_PANEL, IDS_PART_COCKPIT_VIEWS},
    {CMD_FREEZE, CMD_FREEZE, IDS_PART_FREEZE},
    {CMD_SPEECH_LANGUAGE, CMD_SPEECH_LANGUAGE, IDS_PART_ATC_LANGUAGE},
    {CMD_VIEW_FULL_PANEL, CMD_VIEW_NO_PANEL, IDS_PART_COCKPIT_VIEWS},
    {CMD_GPS, CMD_GPS, IDS_PART_GPS},
    {CMD_OUTSIDE_VIEW_1, CMD_OUTSIDE_VIEW_4, IDS_PART_OUTSIDE_VIEWS},
    {CMD_TOWER_VIEW, CMD_TOWER_VIEW, IDS_PART_TOWER_VIEW},
    {CMD_PAN_CAMERA, CMD_PAN_CAMERA, IDS_PART_PANNING},
};

int Show(plat::Hwnd parent, const char* text, const char* title, uint32_t style) {
  MessageBoxRequest request;
  request.parent = parent;
  request.text = text ? text : "";
  request.title = title ? title : "";
  request.style = style;
  return (gHandler ? gHandler : DefaultHandler)(request);
}

}  // namespace

int MapMessageBoxResult(uint32_t style, int button) {
  switch (style & kMessageBoxButtonBits) {
    case plat::kMbOk:
    case plat::kMbOkCancel:
      return button == plat::kIdYes ? plat::kIdOk : button;
    case plat::kMbRetryCancel:
      return button == plat::kIdYes ? plat::kIdRetry : button;
    default:
      return button;
  }
}

int ShowMessageBox(plat::Hwnd parent, const char* text, uint32_t style) {
  return Show(parent, text, nullptr, style);
}

int ShowErrorBox(plat::Hwnd parent, const char* text, const char* title, uint32_t style) {
  return Show(parent, text, title, style);
}

int AskSaveFlightPlan(plat::Hwnd parent) {
  return Show(parent, PackText(IDS_FP_SAVE_QUESTION).c_str(),
              PackText(IDS_FLIGHT_PLAN_TITLE).c_str(), plat::kMbYesNoCancel);
}

int AskCloseFlightPlan(plat::Hwnd parent) {
  int answer = Show(parent, PackText(IDS_FP_CLOSE_QUESTION).c_str(),
                    PackText(IDS_FLIGHT_PLAN_TITLE).c_str(), plat::kMbOkCancel);
  return answer == plat::kIdOk ? 1 : 0;
}

std::string PackText(uint32_t id) { return plat::LoadStringText(gApplication.resourceLibrary, id); }

void ShowNotInThisBuild(plat::Hwnd parent, uint32_t partString) {
  std::string sentence = PackText(IDS_NOT_IN_BUILD);
  std::string part = PackText(partString);
  // The pack tests hold every language's sentence to one "%s"; a pack without it still
  // names the part rather than saying nothing.
  size_t at = sentence.find("%s");
  std::string text = at == std::string::npos ? part : sentence.replace(at, 2, part);
  Show(parent, text.c_str(), PackText(IDS_PRODUCT_NAME).c_str(), plat::kMbIconInformation);
}

void SayIfCommandPartMissing(plat::Hwnd window, int command) {
  for (const MissingCommand& m : kMissingCommands) {
    if (command >= m.first && command <= m.last) {
      ShowNotInThisBuild(window, m.part);
      return;
    }
  }
}

bool FindDataFileOrPrompt(plat::Hwnd, int disc, const char* path, uint32_t style) {
  NoteCall("FindDataFileOrPrompt(%d, %s, %u)", disc, path ? path : "", style);
  return path && plat::GetFileAttributes(path) != plat::kInvalidFileAttributes;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { gHandler = handler; }
const std::vector<MessageBoxRequest>& RecordedMessages() { return gRecorded; }
void ClearRecordedMessages() {
  gRecorded.clear();
  gQueuedButtons.clear();
}
void QueueMessageBoxButton(int button) { gQueuedButtons.push_back(button); }

namespace ContextHelp {

void RunWinHelp(plat::Hwnd window, uint32_t command, uintptr_t data) {
  // A keyword search passes a text, a topic search a number.
  if (command == kHelpKey) {
    NoteCall("ContextHelp::RunWinHelp(%u, \"%s\")", command,
             data ? reinterpret_cast<const char*>(data) : "");
  } else {
    NoteCall("ContextHelp::RunWinHelp(%u, %u)", command, static_cast<uint32_t>(data));
  }
  ShowNotInThisBuild(window, IDS_PART_HELP);
}

bool IsShownInOverlay() { return false; }

void HandleClick(int x, int y, int flag) {
  NoteCall("ContextHelp::HandleClick(%d, %d, %d)", x, y, flag);
}

}  // namespace ContextHelp

}  // namespace svc
