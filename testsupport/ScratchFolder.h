// Scratch folders for tests: a fresh folder per test, removed with everything in it when the
// test ends, and host-side file helpers that never go through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Reads and writes the host's files directly, so a test can prepare and check files without
// trusting the file code it tests. Writing creates the missing parent folders.
struct HostFiles {
  static void WriteHost(const std::string& path, const std::string& content);
  static void WriteHost(const std::string& path, const std::vector<uint8_t>& content);
  static std::string ReadHost(const std::string& path);
  static std::vector<uint8_t> ReadHostBytes(const std::string& path);
  static bool ExistsHost(const std::string& path);
  static uint64_t HostSize(const std::string& path);
};

class ScratchFolder : public HostFiles {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Root() const { return root_; }
  // The host path of a name inside the folder; an absolute name stands as it is.
  std::string File(const std::string& name) const;

 private:
  std::string root_;
};

// A test whose program folder and user folder lie in its scratch folder: <scratch>/program,
// also the current directory, and <scratch>/user (made by the code under test when it
// writes). <scratch>/work lies outside both, so names there are used as they stand. A test
// that wants another layout calls UseFolders from its SetUp. The kernel's folders are put
// back afterwards, so no later test runs in a folder already removed.
class ScratchTest : public ::testing::Test, public HostFiles {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Names inside the scratch folder ("" is the folder itself, an absolute path stands as it
  // is); the program folder and the current directory are created.
  void UseFolders(const std::string& program, const std::string& user, const std::string& current);
  std::string WorkFile(const std::string& name) const { return work_ + "/" + name; }

  ScratchFolder scratch_;
  std::string root_, program_, user_, work_;

 private:
  std::string savedProgram_, savedUser_, savedCurrent_;
  bool saved_ = false;
};

}  // namespace testsupport
