#include "app/Application.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/ShellDialogHost.h"
#include "app/input/KeyMap.h"
#include "app/input/KeyTables.h"
#include "app/resources/ResourceSet.h"
#include "app/services/GraphicsServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/controls/CommonControls.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/ContextHelp.h"
#include "ui/DialogSkin.h"
#include "ui/skin/Wpl.h"

// Constructed before the entry point, in this order, and destroyed after it returns.
Application gApplication;
SettingsFile gSettings;

namespace {

constexpr const char* kWindowClass = "Kestro";
constexpr const char* kWindowTitle = "Velantro 07 Demo";
constexpr uint32_t kClassStyle = 0x1028;  // own device context, double clicks, byte-aligned client
constexpr uint32_t kWindowStyle = 0xB0000;  // system menu, minimise and maximise boxes
// Images sized to themselves, centred in their buttons, drawn without their key colour.
constexpr uint32_t kSkinFlags = kWplSizeToImage | kWplCentreButtonImage | kWplTransparentImages;
constexpr uint32_t kSkinTransparent = 0x02FF00FF;  // palette-relative magenta

// The dialogs load their palettes into the skinning library's palette, which the pictures
// they draw by palette index (the chart) take their colours from.
class LibraryDialogSkin : public DialogSkin {
 public:
  void LoadPalette(plat::Hinstance module, uint32_t id) override {
    if (!wplLoadPalette(module, plat::MakeIntResource(id), plat::kPaletteResourceType))
      plat::DebugPrintf("Application: palette %u did not load\n", id);
  }
};

LibraryDialogSkin gLibraryDialogSkin;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Application::Application() { SetDialogHost(&GetShellDialogHost()); }

Application::~Application() = default;

bool Application::Init(plat::Hinstance inst, plat::Hinstance previous, const char* line, int show) {
  (void)previous;
  instance = inst;
  commandLine = line ? line : "";
  showCommand = show;

  // Asking for the options shows them and starts nothing, whether or not a copy runs.
  if (AsksForHelp(commandLine)) {
    usageShown = ShowUsage();
    if (usageShown) return false;
  }

  // Another copy is running: hand it the focus and end without showing anything.
  if (plat::Hwnd other = plat::FindWindow(kWindowClass, nullptr)) {
    plat::Hwnd popup = plat::GetLastActivePopup(other);
    plat::BringWindowToTop(other);
    if (plat::IsIconic(popup)) {
      plat::ShowWindow(popup, plat::kSwRestore);
    } else {
      plat::SetForegroundWindow(popup);
    }
    return false;
  }

  ParseCommandLine();
  // Explicitly and in one order, so that the dispatch order never hangs on the order in
  // which static objects happen to be built.
  RegisterKeyBindingTables(IsDeveloperKeysEnabled());

  int index = (language >= 0 && language <= 5) ? language : 0;
  resourceLibraryName = std::string(1, kLanguageLetters[index]) + "Resources.dll";
  resourceLibrary = plat::LoadResourceLibrary(resourceLibraryName.c_str());
  bool libraryLoaded = resourceLibrary != nullptr;
  // The system's own dialogs (message box, file dialogs) speak the program's language.
  if (libraryLoaded) plat::SetSystemDialogResources(resourceLibrary);
  if (!libraryLoaded) {
    plat::DebugPrintf("Application::Init: %s did not load (error %u)\n",
                      resourceLibraryName.c_str(), plat::GetLastError());
  }

  plat::WndClass wc;
  wc.style = kClassStyle;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = libraryLoaded ? plat::LoadIcon(resourceLibrary, "kestro") : nullptr;
  wc.hCursor =
      libraryLoaded ? plat::LoadCursor(resourceLibrary, plat::MakeIntResource(631)) : nullptr;
  wc.lpszClassName = kWindowClass;
  classRegistered = plat::RegisterClass(&wc) != 0;

  // A missing table is not reported: the program runs without accelerators.
  accelerators = libraryLoaded ? plat::LoadAccelerators(resourceLibrary, "KESTROACCEL") : nullptr;

  return libraryLoaded && classRegistered;
}

void Application::ParseCommandLine() {
  // The whole line is taken, however long; pieces are split at blanks.
  const std::string& line = commandLine;
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) pieces.push_back(line.substr(start, i - start));
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    const std::string& piece = pieces[p];
    if (piece[0] != '-') continue;
    std::string option = piece.substr(1);
    // A letter that takes a value may have it as the next piece ("-T E" as "-TE").
    bool takesValue = option.size() == 1 && std::strchr("LTR", Upper(option[0])) != nullptr;
    if (takesValue && p + 1 < pieces.size() && pieces[p + 1][0] != '-') option += pieces[++p];
    HandleOption(option.c_str());
  }
}

bool Application::AsksForHelp(const std::string& line) {
  size_t at = line.find("--help");
  while (at != std::string::npos) {
    size_t end = at + 6;
    bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
    bool ends = end == line.size() || line[end] == ' ' || line[end] == '\t';
    if (starts && ends) return true;
    at = line.find("--help", end);
  }
  return false;
}

bool Application::ShowUsage() {
  ParseCommandLine();
  int index = (language >= 0 && language <= 5) ? language : 0;
  std::string name = std::string(1, kLanguageLetters[index]) + "Resources.dll";
  plat::Hinstance library = plat::LoadResourceLibrary(name.c_str());
  if (!library) return false;
  std::string usage = plat::LoadStringText(library, STR_USAGE);
  plat::FreeLibrary(library);
  if (usage.empty()) return false;
  if (usage.back() != '\n') usage += '\n';
  plat::WriteConsoleText(usage, false);
  return true;
}

void Application::HandleOption(const char* option) {
  plat::SeedRandom(plat::TimeGetTime());
  char kind = Upper(option[0]);
  char value = kind ? Upper(option[1]) : '\0';
  if (kind == 'L') {
    static const char* const kNames[] = {"English", "French", "German", "Italian", "Spanish", "UK"};
    const char* letters = "EFGISU";
    const char* found = value ? std::strchr(letters, value) : nullptr;
    language = found ? static_cast<int32_t>(found - letters) : 0;
    plat::DebugPrintf("Using %s Language\n", kNames[language]);
  } else if (kind == 'T') {
    if (value == 'E') {
      sceneryRegion = 1;
      plat::DebugPrintf("Using Europe Scenery\n");
    } else {
      sceneryRegion = 0;
      plat::DebugPrintf("Using USA Scenery\n");
    }
  } else if (kind == 'R') {
    plat::SeedRandom(static_cast<uint32_t>(SettingsAtoi(option + 1)));
  }
}

bool Application::CreateMainWindow() {
  plat::Hmenu menu = plat::LoadMenu(resourceLibrary, "MAINPULLDOWN");
  // The creation message runs inside this call (timer, display back-end).
  mainWindow = plat::CreateWindowEx(0, kWindowClass, kWindowTitle, kWindowStyle, 0, 0, 640, 480,
                                    nullptr, menu, instance, nullptr);
  if (!mainWindow && menu) plat::DestroyMenu(menu);

  wplInitPalette(0);
  SetDialogSkin(&gLibraryDialogSkin);
  // The font style names are the language's own words.
  std::string names[4];
  const uint32_t ids[4] = {STR_FONT_STYLE_BOLD, STR_FONT_STYLE_ITALIC, STR_FONT_STYLE_BOLD_ITALIC,
                           STR_FONT_STYLE_REGULAR};
  for (int i = 0; i < 4; ++i) names[i] = svc::PackText(ids[i]);
  wplSetFontStyleNames(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str());
  WplOptions options;
  options.size = kWplOptionsSize;
  options.flags = kSkinFlags;
  options.instance = instance;
  options.skinModule = resourceLibrary;
  options.firstSkinNumber = SKIN_BASE;
  options.palette = wplGetPalette();
  options.transparentColour = kSkinTransparent;
  options.loadBitmap = &Application::OnSkinBitmapLoad;
  // Without a skin the windows keep the platform's look.
  if (!wplInit(&options)) plat::DebugPrintf("Application: windows keep the plain look\n");

  gWorld.MountVolumes();

  if (!mainWindow) return false;

  gSoundSystem.Init(mainWindow);
  // The dialogs' up-down controls, list views and track bars need their classes.
  plat::InitCommonControls();
  plat::ShowWindow(mainWindow, showCommand);
  // The key maps load at every activation; a program that starts in the foreground gets
  // its first one here.
  LoadKeyboardMap();
  plat::UpdateWindow(mainWindow);
  MainWindow::LoadPlacement(mainWindow);
  return true;
}

bool Application::Idle() { return IdleStep(); }

int Application::MessageLoop() {
  uint32_t lastIdle = plat::TimeGetTime();
  try {
    for (;;) {
      plat::Msg msg;
      while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove)) {
        bool taken = false;
        for (int32_t i = 0; i < modelessDialogs.Size() && !taken;) {
          plat::Hwnd dialog = modelessDialogs[i];
          // A dialog that went without telling the list is dropped from it.
          if (!plat::IsWindow(dialog)) {
            RemoveModelessDialog(dialog);
            continue;
          }
          taken = plat::IsDialogMessage(dialog, &msg);
          ++i;
        }
        if (taken) continue;
        if (msg.message == plat::kWmQuit) return Shutdown();
        if (!mainWindow || !plat::TranslateAccelerator(mainWindow, accelerators, &msg)) {
          plat::TranslateMessage(&msg);
          plat::DispatchMessage(&msg);
        }
        if (plat::TimeGetTime() - lastIdle > 250) {
          // A burst of messages held the frame back: the next frame runs no catch-up ticks.
          gWorld.ResetFramePacer();
          break;
        }
      }
      bool drew = Idle();
      lastIdle = plat::TimeGetTime();
      // With nothing drawn, wait for a message (or the next timer) rather than spin; while
      // frames are drawn, input gets its turn between them.
      if (drew ? !plat::PollForInput() : !plat::WaitMessage()) {
        plat::DebugPrintf("Application::MessageLoop: nothing more can arrive; ending\n");
        // No close ran: the world saves its preferences and goes while the platform is up.
        gWorld.Shutdown();
        return Shutdown();
      }
    }
  } catch (...) {
    if (plat::Hwnd tray = plat::FindWindow("Shell_TrayWnd", nullptr))
      plat::ShowWindow(tray, plat::kSwShowDefault);
    if (svc::IsCurrentSurfaceGlide()) svc::ReleaseGlideDisplay();
    MainWindow::SwitchToWindowed();
    throw;
  }
}

int Application::Shutdown() {
  // The help's brush and fonts go while the drawing layer is still there; at exit it is not.
  gContextHelp.Release();
  wplShutdown();
  if (svc::IsGlideOpen()) svc::ShutdownGlide();
  gSoundSystem.Shutdown();
  gKeyboardMap.Clear();
  gJoystickButtonMap.Clear();
  UnregisterKeyBindingTables();
  // The volumes close while the platform's files and threads are still there; the sets
  // themselves outlive the entry point.
  gCommonResources.Unmount();
  gRegionResources.Unmount();
  gLanguageResources.Unmount();
  if (resourceLibrary) {
    plat::FreeLibrary(resourceLibrary);
    resourceLibrary = nullptr;
    resourceLibraryName.clear();
  }
  return 0;
}

void Application::AddModelessDialog(plat::Hwnd dialog) { modelessDialogs.PushBack(dialog); }

void Application::RemoveModelessDialog(plat::Hwnd dialog) {
  for (int32_t i = 0; i < modelessDialogs.Size(); ++i) {
    if (modelessDialogs[i] == dialog) {
      modelessDialogs[i] = *modelessDialogs.Last();
      modelessDialogs.PopBack();
      return;
    }
  }
}

plat::Hbitmap Application::OnSkinBitmapLoad(uintptr_t idOrName) {
  if (idOrName >> 16) {
    plat::DebugPrintf("BMP Load: %s\n", reinterpret_cast<const char*>(idOrName));
  } else {
    plat::DebugPrintf("BMP Load: %d\n", static_cast<int>(idOrName & 0xFFFF));
  }
  return wplLoadBitmap(gApplication.resourceLibrary, idOrName);
}

int WinMain(plat::Hinstance instance, plat::Hinstance previous, const char* commandLine,
            int showCommand) {
  if (!gApplication.Init(instance, previous, commandLine, showCommand))
    return gApplication.usageShown ? 0 : -1;
  if (!gApplication.CreateMainWindow()) {
    if (gApplication.mainWindow) plat::DestroyWindow(gApplication.mainWindow);
    gApplication.mainWindow = nullptr;
    gApplication.Shutdown();
    // A window that cannot be made is a failed start, not a clean exit.
    return -1;
  }
  plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, 101, 0);
  return gApplication.MessageLoop();
}
