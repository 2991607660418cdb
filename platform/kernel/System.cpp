#include "platform/kernel/System.h"

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
Backend gBackend = Backend::Sdl;
}

bool InitPlatform(int argc, char** argv) {
  (void)argc;
  (void)argv;
  const char* which = std::getenv("KESTRO_PLATFORM");
  gBackend = (which && std::strcmp(which, "headless") == 0) ? Backend::Headless : Backend::Sdl;
  return true;
}

void ShutdownPlatform() {}

Backend GetBackend() { return gBackend; }

}  // namespace plat
