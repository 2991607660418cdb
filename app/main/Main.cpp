// The program's entry point: starts the platform and hands the command line to WinMain.
#include <string>

#include "aircraft/AircraftSubsystem.h"
#include "aircraft/flightmodel/FlightModelService.h"
#include "app/Application.h"
#include "app/DebugWindow.h"
#include "app/LongRunCounts.h"
#include "app/UserFileNotice.h"
#include "app/World.h"
#include "atc/AtcSubsystem.h"
#include "cockpit/CockpitSubsystem.h"
#include "dialogs/facility/FacilityPages.h"
#include "dialogs/menus/MenuSetup.h"
#include "dialogs/options/OptionSetup.h"
#include "dialogs/pilot/PilotSetup.h"
#include "dialogs/planner/FlightPlanner.h"
#include "dialogs/weather/WeatherDialogs.h"
#include "navigation/NavigationSubsystem.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/resources/ProgramResources.h"
#include "platform/window/Window.h"
#include "world/ScenerySubsystem.h"
#include "world/WorldObjects.h"
#include "world/survey/GridSurvey.h"
#include "world/weather/WeatherSubsystem.h"

int main(int argc, char** argv) {
  if (!plat::InitPlatform(argc, argv)) return 1;
  plat::CatchSessionSignals();
  // The system's command line holds the program name too, and the pieces as typed.
  std::string commandLine;
  for (int i = 0; i < argc; ++i) {
    if (i) commandLine += ' ';
    commandLine += argv[i];
  }
  if (plat::GetBackend() == plat::Backend::Headless) plat::headless::UseScriptFromEnvironment();
  // The subsystems above the shell install what the shell reaches them through.
  InstallFlightModelService();
  plat::RegisterBuiltinModule("kestro", nullptr, 0);
  InstallNavigationSubsystem();
  InstallAtcSubsystem();
  InstallPilotRecords();
  InstallFacilityDialogs();
  InstallOptionDialogs();
  InstallMenuDialogs();
  InstallWorldObjects();
  InstallAircraftSubsystem();
  InstallCockpitSubsystem();
  // Inside the scenery: the sky draws once the scenery has set up the frame's camera.
  InstallWeatherSubsystem();
  InstallScenerySubsystem();
  InstallWeatherDialogs();
  InstallPlannerDialog();
  InstallGridSurvey();
  InstallDebugKeys();
  EnableUserFileNotices(true);
  InstallLongRunCounts();
  plat::Hinstance instance = plat::LoadLibrary("kestro");
  // What the program's own module holds (the skinned tree view's boxes).
  plat::AttachProgramResources(instance, "kestroResources");
  int code = WinMain(instance, nullptr, commandLine.c_str(), plat::kSwShowNormal);
  // A session that ended while the start-up dialogs were up closed the window before the world
  // came up, so nothing shut the world down: it goes now, while the services it saves through
  // still exist (after main they are destroyed before it).
  gWorld.Shutdown();
  plat::ShutdownWindowSystem();
  plat::ShutdownPlatform();
  return code;
}
