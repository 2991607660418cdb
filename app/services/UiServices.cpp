#include "app/services/UiServices.h"

#include <cstdio>

#include "app/Application.h"
#include "app/services/ServiceLog.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace svc {

namespace {

// Commands whose part is not in this build, by ranges of command ids.
struct MissingCommand {
  int first, last;
  uint32_t part;
};
constexpr MissingCommand kMissingCommands[] = {
    {CMD_PILOT_IN_COMMAND, CMD_PILOT_IN_COMMAND, IDS_PART_COPILOT},
    {CMD_MAGNETIC_COMPASS, CMD_MAGNETIC_COMPASS, IDS_PART_COMPASS},
    {CMD_SLEW, CMD_SLEW, IDS_PART_SLEW},
    {CMD_PAUSE, CMD_PAUSE, IDS_PART_PAUSE},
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
      ShowNotInThisBuild(window, m.part);
      return;
    }
  }
}

}  // namespace svc
