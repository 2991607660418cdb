// A scratch folder per test, made the program folder and the current directory, with host
// helpers that do not go through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/Types.h"
#include "platform/kernel/Paths.h"

class VolumeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      root_ = (base / ("kestro-vol-" + std::to_string(rd()) + std::to_string(rd()))).string();
      if (std::filesystem::create_directory(root_)) break;
    }
    // The work folder lies outside the program and user folders, so names there are used
    // as they stand and the host helpers see the same files.
    std::filesystem::create_directories(root_ + "/program");
    plat::SetProgramFolder(root_ + "/program");
    plat::SetUserFolder(root_ + "/user");
    work_ = root_ + "/work";
    std::filesystem::create_directories(work_);
    plat::SetCurrentDirectory(work_.c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& name) const { return work_ + "/" + name; }

  static void WriteHost(const std::string& path, const std::vector<u8>& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
  }
  static void WriteHost(const std::string& path, const std::string& content) {
    WriteHost(path, std::vector<u8>(content.begin(), content.end()));
  }
  static std::vector<u8> ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static u64 HostSize(const std::string& path) { return std::filesystem::file_size(path); }

  std::string root_;
  std::string work_;
};
