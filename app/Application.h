// The program's start and end: the entry point, the application object with its
// single-instance test, command line, language resource library, window class,
// accelerators and main window, and the message loop that runs the idle step between
// messages.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/DynArray.h"
#include "platform/base/WinTypes.h"

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // True when the program may go on: no other copy runs, the resource library loaded and
  // the window class is registered.
  bool Init(plat::Hinstance instance, plat::Hinstance previous, const char* commandLine,
            int showCommand);
  bool CreateMainWindow();
  // Runs until the quit message; the exit code.
  int MessageLoop();
  // Releases what Init and CreateMainWindow acquired; 0.
  int Shutdown();
  // The idle step between messages; true when it drew a frame.
  bool Idle();
  void ParseCommandLine();
  // True when the line holds the piece "--help".
  static bool AsksForHelp(const std::string& line);
  // Prints the options from the language pack the line selects; false when it has none.
  bool ShowUsage();
  // One option, without its leading "-".
  void HandleOption(const char* option);
  void AddModelessDialog(plat::Hwnd dialog);
  void RemoveModelessDialog(plat::Hwnd dialog);
  // The skinning library's bitmap loader: a resource number or a name pointer.
  static plat::Hbitmap OnSkinBitmapLoad(uintptr_t idOrName);
  // Command 101: builds the world and loads the first flight.
  void StartFirstFlight();

  // The language letters, by language index 0 to 5.
  static constexpr char kLanguageLetters[7] = "efgisu";

  plat::Hwnd mainWindow = nullptr;
  plat::Hinstance instance = nullptr;
  plat::Hinstance resourceLibrary = nullptr;
  int showCommand = 0;
  std::string commandLine;    // the whole line, however long
  int32_t sceneryRegion = 0;  // 0 North America, 1 Europe
  int32_t language = 0;       // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 UK English
  plat::Haccel accelerators = nullptr;
  DynArray<plat::Hwnd> modelessDialogs{5};
  // The resource library's file name while it is loaded.
  std::string resourceLibraryName;
  bool classRegistered = false;
  // Init printed the options instead of starting: the program ends with 0.
  bool usageShown = false;
};

extern Application gApplication;

// The entry point as the system calls it; the exit code.
int WinMain(plat::Hinstance instance, plat::Hinstance previous, const char* commandLine,
            int showCommand);

// The message loop waits this long for a message when the idle step drew nothing.
constexpr uint32_t kIdleWaitMs = 10;
