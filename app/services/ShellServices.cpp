#include "app/services/ShellServices.h"

#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/services/AircraftServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/UiServices.h"
#include "resources/common/ids.h"
#include "platform/gdi/Gdi.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/Window.h"
#include "ui/MessageBox.h"

using svc::NoteCall;

// ---- Slew ----

namespace {
int gSlewActive = 0;
}

bool SlewControl::IsActive() { return gSlewActive != 0; }
void SlewControl::SetActive(int on) {
  gSlewActive = on ? 1 : 0;
  NoteCall("SlewControl::SetActive(%d)", gSlewActive);
}
