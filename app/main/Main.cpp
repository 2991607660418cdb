// The program's entry point.
#include "platform/kernel/System.h"

int main(int argc, char** argv) {
  if (!plat::InitPlatform(argc, argv)) {
    return 1;
  }
  plat::ShutdownPlatform();
  return 0;
}
