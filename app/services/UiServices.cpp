#include "app/services/UiServices.h"

#include <cstdio>
#include <deque>

#include "app/services/ServiceLog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace svc {

// The plain window that asks on the SDL back-end (MessageWindow.cpp).
int AskWithMessageWindow(const MessageBoxRequest& request);

namespace {

MessageBoxHandler gHandler = nullptr;
std::vector<MessageBoxRequest> gRecorded;
std::deque<int> gQueuedButtons;
WplOptions gWplOptions;
bool gWplInitialised = false;

int DefaultHandler(const MessageBoxRequest& request) {
  gRecorded.push_back(request);
  plat::DebugPrintf("Message box: %s\n", request.text.c_str());
  if (plat::GetBackend() == plat::Backend::Sdl) return AskWithMessageWindow(request);
  int button = 6;
  if (!gQueuedButtons.empty()) {
    button = gQueuedButtons.front();
    gQueuedButtons.pop_front();
  }
  return MapMessageBoxResult(request.style, button);
}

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
  switch (style & 7u) {
    case 0:
    case 1:
      return button == 6 ? 1 : button;
    case 5:
      return button == 6 ? 4 : button;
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
  return Show(parent,
              "Your flight plan has changed since it was last saved. Save it before it is closed?",
              "Flight Plan", 3);
}

int AskCloseFlightPlan(plat::Hwnd parent) {
  int answer =
      Show(parent, "A flight plan is active. Close it and start the new flight without it?",
           "Flight Plan", 1);
  return answer == 1 ? 1 : 0;
}

void ShowNotInThisBuild(plat::Hwnd parent, const char* feature) {
  char text[256];
  std::snprintf(text, sizeof text, "%s is not in this build of Velantro 07.", feature);
  Show(parent, text, "Velantro 07", 0x40);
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
  if (command == 0x101) {
    NoteCall("ContextHelp::RunWinHelp(%u, \"%s\")", command,
             data ? reinterpret_cast<const char*>(data) : "");
  } else {
    NoteCall("ContextHelp::RunWinHelp(%u, %u)", command, static_cast<uint32_t>(data));
  }
  ShowNotInThisBuild(window, "The help viewer");
}

bool IsShownInOverlay() { return false; }

void HandleClick(int x, int y, int flag) {
  NoteCall("ContextHelp::HandleClick(%d, %d, %d)", x, y, flag);
}

}  // namespace ContextHelp

bool wplInitPalette(uint32_t value) {
  NoteCall("wplInitPalette(%u)", value);
  return false;
}

plat::Hpalette wplGetPalette() { return nullptr; }

bool wplInit(const WplOptions* options) {
  if (!options) return false;
  gWplOptions = *options;
  gWplInitialised = true;
  NoteCall("wplInit(flags 0x%X, first skin %u)", options->flags, options->firstSkinNumber);
  return true;
}

void wplShutdown() {
  if (gWplInitialised) NoteCall("wplShutdown()");
  gWplInitialised = false;
}

plat::Hbitmap wplLoadBitmap(plat::Hinstance module, uintptr_t idOrName) {
  (void)module;
  NoteCall("wplLoadBitmap(%s)", (idOrName >> 16) ? reinterpret_cast<const char*>(idOrName)
                                                 : std::to_string(idOrName).c_str());
  return nullptr;
}

const WplOptions* wplGetOptions() { return gWplInitialised ? &gWplOptions : nullptr; }

}  // namespace svc
