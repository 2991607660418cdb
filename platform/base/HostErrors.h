// The host's error numbers as the Windows-numbered error codes the system reads back from
// GetLastError; every module that calls the host's file functions reports through it.
#pragma once

#include <cstdint>

namespace plat::detail {

// errno to the Windows-numbered error code.
uint32_t ErrorFromErrno(int error);

}  // namespace plat::detail
