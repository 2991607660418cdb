// The program's own resources. A program carries resources in itself (the boxes of a skinned
// tree view are loaded from the program's module, not from a language pack); here they are
// a store file beside the program that is attached to the program's module handle, so the
// resource calls on that handle find them like those on a language pack's.
#pragma once

#include "platform/kernel/System.h"

namespace plat {

// Finds the store the way a language pack is found (beside the program, then in the current
// directory) and attaches it to the module. The pack order and the current pack stay as they
// are. False, with a debug line, when the store is missing or damaged: the module then holds
// no resources, as before.
bool AttachProgramResources(ModuleHandle module, const char* storeName);

}  // namespace plat
