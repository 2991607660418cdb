/*
 * Notes a key action by name, a null name as empty.
 */
#include "app/services/KeyActionServices.h"

namespace svc {

void KeyActionService::Run(const char* action) { NoteCall("KeyAction(%s)", action ? action : ""); }

}  // namespace svc
