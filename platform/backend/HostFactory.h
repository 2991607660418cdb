// Inside the platform: the two back-ends.
#pragma once

#include <memory>

#include "platform/backend/Host.h"

namespace plat {

std::unique_ptr<HostBackend> MakeHeadlessHost();
std::unique_ptr<HostBackend> MakeSdlHost();

}  // namespace plat
