/*
 * Keeps the list of modeless windows and the count of open brackets, and hands out the installed
 * host, or a built-in one while none is set.
 */
#include "ui/DialogHost.h"

#include <algorithm>

#include "platform/resources/Resources.h"
#include "ui/ContextHelp.h"

namespace {

DialogHost gPlainHost;
DialogHost* gHost = nullptr;

}  // namespace

plat::Hinstance DialogHost::GetResourceLibrary() { return plat::FirstResourceLibrary(); }

void DialogHost::AddModelessDialog(plat::Hwnd dialog) { modeless.push_back(dialog); }

void DialogHost::RemoveModelessDialog(plat::Hwnd dialog) {
  // Order is not kept: the last entry fills the gap, and an unknown handle changes nothing.
  auto it = std::find(modeless.begin(), modeless.end(), dialog);
  if (it == modeless.end()) return;
  *it = modeless.back();
  modeless.pop_back();
}

void DialogHost::BeginModal(bool begin) {
  if (begin) {
    ++modalDepth;
  } else if (modalDepth > 0) {
    --modalDepth;
  }
}

void SetDialogHost(DialogHost* host) { gHost = host; }

DialogHost& GetDialogHost() { return gHost ? *gHost : gPlainHost; }

void DialogHost::ShowContextHelp(plat::Hwnd window, uint32_t key) {
  gContextHelp.Show(window, key);
}
