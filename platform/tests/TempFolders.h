// A program folder and a user folder made fresh in a temporary folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/Paths.h"

namespace plat::testing {

// A derived fixture that overrides SetUp or TearDown has to call these versions too, or the
// folders are neither set nor removed.
class TempFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six trailing X characters and overwrites them in place, so pattern holds
    // the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestro-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    program_ = root_ + "/program";
    user_ = root_ + "/user";
    // Only the program folder is created. The user folder is just a name at this point and does
    // not exist yet.
    std::filesystem::create_directories(program_);
    SetProgramFolder(program_);
    SetUserFolder(user_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Host-side helpers, independent of the code under test.
  static void WriteHost(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  static std::string ReadHost(const std::string& path) {
    // A file that cannot be opened reads as an empty string; ExistsHost tells a missing file from
    // an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool ExistsHost(const std::string& path) { return std::filesystem::exists(path); }

  std::string root_, program_, user_;
};

}  // namespace plat::testing
