// The entry point of every test binary. Tests run on the headless platform whoever starts
// them: ctest, a developer by hand, or a debugger. A run that names a platform keeps it: a
// test that wants the real window starts its own child process with KESTRO_PLATFORM=sdl.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("KESTRO_PLATFORM", "headless", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
