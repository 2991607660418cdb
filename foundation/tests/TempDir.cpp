/*
 * Creates the program folder before making it the current directory, because changing to a missing
 * folder would fail.
 */
#include "TempDir.h"

#include "platform/kernel/Paths.h"

void InTempFolders::SetUp() {
  const std::string program = dir.File("program");
  std::filesystem::create_directories(program);
  plat::SetProgramFolder(program);
  plat::SetUserFolder(dir.Path().string());
  ASSERT_TRUE(plat::SetCurrentDirectory(program.c_str()));
}
