/*
 * Registers the button, static, edit and list classes together. The button class goes first and
 * marks that the work has already been done.
 */
#include "platform/controls/Controls.h"

#include "platform/controls/ListBox.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/window/Window.h"

namespace plat {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();

void RegisterStandardControls() {
  WndClass existing;
  if (GetClassInfo(nullptr, kButtonClass, &existing)) return;
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListControls();
}

}  // namespace plat
