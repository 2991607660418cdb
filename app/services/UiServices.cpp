#include "app/services/UiServices.h"

#include <cstdio>

#include "app/Application.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace svc {

namespace {

// Commands whose part is not in this build: a subsystem's commands while the stand-in of
// its service answers (before the subsystem is installed). The shell's own commands (pause,
// freeze, the time of day, the rate, slew, the readouts) are always built.
template <class Service>
bool IsInstalled() {
  return ServiceSlot<Service>::Installed() != nullptr;
}

struct MissingCommand {
  int first, last;
  uint32_t part;
  bool (*built)();
};
constexpr MissingCommand kMissingCommands[] = {
    {CMD_AUTO_COORDINATION, CMD_AUTO_COORDINATION, IDS_PART_AUTO_RUDDER,
     IsInstalled<FlightModelService>},
    {CMD_LINKED_ENGINES, CMD_LINKED_ENGINES, IDS_PART_LINKED_ENGINES,
     IsInstalled<FlightModelService>},
    {CMD_TOGGLE_PANEL, CMD_TOGGLE_PANEL, IDS_PART_COCKPIT_VIEWS, IsInstalled<SceneryService>},
    {CMD_SPEECH_LANGUAGE, CMD_SPEECH_LANGUAGE, IDS_PART_ATC_LANGUAGE, IsInstalled<AtcService>},
    {CMD_VIEW_FULL_PANEL, CMD_VIEW_NO_PANEL, IDS_PART_COCKPIT_VIEWS, IsInstalled<SceneryService>},
    {CMD_GPS, CMD_GPS, IDS_PART_GPS, IsInstalled<NavigationService>},
    {CMD_OUTSIDE_VIEW_1, CMD_OUTSIDE_VIEW_4, IDS_PART_OUTSIDE_VIEWS, IsInstalled<SceneryService>},
    {CMD_TOWER_VIEW, CMD_TOWER_VIEW, IDS_PART_TOWER_VIEW, IsInstalled<SceneryService>},
    {CMD_PAN_CAMERA, CMD_PAN_CAMERA, IDS_PART_PANNING, IsInstalled<SceneryService>},
};

}  // namespace

std::string PackText(uint32_t id) { return plat::LoadStringText(gApplication.resourceLibrary, id); }

void ShowNotInThisBuild(plat::Hwnd parent, uint32_t partString) {
  std::string sentence = PackText(IDS_NOT_IN_BUILD);
  std::string part = PackText(partString);
  // The pack tests hold every language's sentence to one "%s"; a pack without it still
  // names the part rather than saying nothing.
  size_t at = sentence.find("%s");
  std::string text = at == std::string::npos ? part : sentence.replace(at, 2, part);
  ::ShowErrorBox(parent, text.c_str(), PackText(IDS_PRODUCT_NAME).c_str(),
                 plat::kMbIconInformation);
}

void SayIfCommandPartMissing(plat::Hwnd window, int command) {
  for (const MissingCommand& m : kMissingCommands) {
    if (command >= m.first && command <= m.last) {
      if (!m.built()) ShowNotInThisBuild(window, m.part);
      return;
    }
  }
}

}  // namespace svc
