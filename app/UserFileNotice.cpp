/*
 * Logs a failed write of a user's file every time, then shows at most one error box for each kind
 * of file until a reset, and only once notices have been enabled. Two file-level variables hold
 * that state.
 */
#include "app/UserFileNotice.h"

#include "app/Application.h"
#include "app/services/UiServices.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

bool gEnabled = false;
bool gTold[static_cast<int>(UserFileKind::kCount)] = {};

}  // namespace

void EnableUserFileNotices(bool enabled) { gEnabled = enabled; }

void ResetUserFileNotices() {
  for (bool& told : gTold) told = false;
}

void TellUserFileNotWritten(UserFileKind kind, const std::string& path) {
  plat::DebugPrintf("User file %s was not written (error %u)\n", path.c_str(),
                    plat::GetLastError());
  bool& told = gTold[static_cast<int>(kind)];
  if (!gEnabled || told) return;
  // Set before the box goes up, so a second failure of the same kind that arrives while the box is
  // open is only logged.
  told = true;
  const uint32_t text =
      kind == UserFileKind::Settings ? IDS_SETTINGS_NOT_SAVED : IDS_SCREENSHOT_NOT_SAVED;
  std::string message = svc::PackText(text);
  const size_t at = message.find("%s");
  message = at == std::string::npos ? message + " " + path : message.replace(at, 2, path);
  ::ShowErrorBox(gApplication.mainWindow, message.c_str(),
                 svc::PackText(IDS_USER_FILE_TITLE).c_str(), plat::kMbIconError);
}
