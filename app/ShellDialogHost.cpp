#include "app/ShellDialogHost.h"

#include "app/Application.h"
#include "app/InstallInfo.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/display/ScreenModes.h"
#include "app/display/ScreenOverlay.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/window/Icons.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

plat::Hinstance ShellDialogHost::GetResourceLibrary() { return gApplication.resourceLibrary; }

void ShellDialogHost::AddModelessDialog(plat::Hwnd dialog) {
  gApplication.AddModelessDialog(dialog);
}

void ShellDialogHost::RemoveModelessDialog(plat::Hwnd dialog) {
  gApplication.RemoveModelessDialog(dialog);
}

void ShellDialogHost::PrepareForDialog() { MainWindow::PrepareForDialog(); }

void ShellDialogHost::BeginModal(bool begin) {
  // Each begin holds the clock once and each end lets it go once, so nested dialogs keep
  // it held until the last one goes; an end without a begin changes nothing.
  if (!begin && GetModalDepth() == 0) return;
  DialogHost::BeginModal(begin);
  MainWindow::BeginModal(begin);
}

void ShellDialogHost::SetDialogCancelled(bool cancelled) {
  MainWindow::SetDialogCancelled(cancelled);
}

int ShellDialogHost::GetLanguageIndex() { return gApplication.language; }

void ShellDialogHost::HoldForHelp(bool begin) {
  if (begin) {
    gWorld.PauseClock();
    MainWindow::SuspendFullScreenSurface(true);
  } else {
    MainWindow::SuspendFullScreenSurface(false);
    gWorld.ResumeClock();
  }
}

plat::Hwnd ShellDialogHost::PrepareHelpViewer() {
  MainWindow::SwitchToWindowed();
  return gApplication.mainWindow;
}

std::string ShellDialogHost::GetInstallSourceDir() {
  const char* dir = gInstallInfo.GetSourceDir();
  return dir ? dir : "";
}

std::string ShellDialogHost::GetSetting(const char* section, const char* key) {
  return gSettings.GetString(section, key, "");
}

// The press closed a help pop-up; its release must not reach the panel.
void ShellDialogHost::IgnoreNextLeftButtonUp() { gLeftButtonTaken = 1; }

void ShellDialogHost::SetHelpCursor(bool link) {
  // Over a linked text the hand; else the program's arrow, or the system's inside dialogs.
  if (link)
    SetMouseCursor(CUR_HAND);
  else if (GetModalDepth() == 0)
    MouseCursor::ShowArrow();
  else
    plat::SetCursor(plat::LoadCursor(nullptr, plat::MakeIntResource(plat::kIdcArrow)));
}

void ShellDialogHost::ShutdownSound() { gSoundSystem.Shutdown(); }

void ShellDialogHost::StartSound() { gSoundSystem.Init(gApplication.mainWindow); }

void ShellDialogHost::RefreshChildWindows(int) {
  // The desktop is true colour: a palette change needs only a redraw of what the main
  // window shows, its children included.
  if (gApplication.mainWindow)
    plat::RedrawWindow(gApplication.mainWindow, nullptr, nullptr,
                       plat::kRdwInvalidate | plat::kRdwErase | plat::kRdwAllChildren);
}

ShellDialogHost& GetShellDialogHost() {
  static ShellDialogHost host;
  return host;
}

namespace {
// The views are drawn again, with or without the box over them.
void ReapplyViews() {
  if (svc::Scenery().HaveCameraViews()) svc::Scenery().Apply();
}
}  // namespace

bool ShellDialogHost::ShowHelpInOverlay(const char* text, plat::Point anchor,
                                        plat::Rect* linkArea) {
  overlay::HelpBoxLayout layout;
  if (!ScreenOverlay::IsActive() ||
      !ScreenOverlay::LayoutHelpBox(text, anchor.x, anchor.y, &layout))
    return false;
  // The layout's edges are inclusive; the link area's right and bottom are not.
  const RectI& a = layout.textArea;
  if (linkArea)
    *linkArea = plat::Rect{a.upperLeft.x, a.upperLeft.y, a.lowerRight.x + 1, a.lowerRight.y + 1};
  ReapplyViews();
  return true;
}

void ShellDialogHost::HideHelpInOverlay() {
  ScreenOverlay::HideHelpBox();
  ReapplyViews();
}
