// Hands the window system's resource calls (LoadMenu, LoadAccelerators, LoadCursor,
// LoadIcon, LoadBitmap) to the language stores. LoadResourceLibrary installs it.
#pragma once

#include "platform/window/ResourceProvider.h"

namespace plat {

void InstallStoreResourceProvider();

}  // namespace plat
