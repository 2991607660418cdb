/*
 * Gives each test a uniquely named folder under the system's temporary directory and points the
 * platform's program, user and current folders into it. ScratchTest's folder member exists before
 * SetUp runs and is removed only after TearDown, so the previous folders are back in force before
 * the tree disappears. UseFolders saves those previous folders on its first call, and TearDown
 * restores them. The host helpers use the standard library directly, so a missing file reads as
 * empty.
 */
#include "testsupport/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/kernel/Paths.h"

namespace testsupport {

namespace fs = std::filesystem;

void HostFiles::WriteHost(const std::string& path, const std::string& content) {
  WriteHost(path, std::vector<uint8_t>(content.begin(), content.end()));
}

void HostFiles::WriteHost(const std::string& path, const std::vector<uint8_t>& content) {
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name has an empty parent path, which leaves nothing to create.
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
}

std::string HostFiles::ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> HostFiles::ReadHostBytes(const std::string& path) {
  const std::string bytes = ReadHost(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool HostFiles::ExistsHost(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

uint64_t HostFiles::HostSize(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // On an error file_size yields the largest uintmax_t, so a missing file is reported as 0, just
  // like an empty one.
  return ec ? 0 : static_cast<uint64_t>(size);
}

ScratchFolder::ScratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info ? info->name() : "test";
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    const fs::path candidate = base / ("kestro-" + test.substr(0, 40) + "-" +
                                       std::to_string(random()) + std::to_string(random()));
    // False means the folder already exists, so the loop draws new random numbers; other errors
    // throw instead of looping forever.
    if (fs::create_directory(candidate)) {
      root_ = candidate.string();
      break;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

std::string ScratchFolder::File(const std::string& name) const {
  if (name.empty()) return root_;
  return (fs::path(root_) / name).string();
}

void ScratchTest::SetUp() { UseFolders("program", "user", "program"); }

void ScratchTest::TearDown() {
  if (!saved_) return;
  plat::SetProgramFolder(savedProgram_);
  plat::SetUserFolder(savedUser_);
  plat::SetCurrentDirectory(savedCurrent_.c_str());
  saved_ = false;
}

void ScratchTest::UseFolders(const std::string& program, const std::string& user,
                             const std::string& current) {
  // A derived SetUp may call this again after the base one; saving twice would record the scratch
  // folders as the ones to restore.
  if (!saved_) {
    savedProgram_ = plat::GetProgramFolder();
    savedUser_ = plat::GetUserFolder();
    savedCurrent_ = plat::GetCurrentDirectory();
    saved_ = true;
  }
  root_ = scratch_.Root();
  program_ = scratch_.File(program);
  user_ = scratch_.File(user);
  work_ = scratch_.File("work");
  const std::string currentFolder = scratch_.File(current);
  fs::create_directories(program_);
  fs::create_directories(work_);
  fs::create_directories(currentFolder);
  plat::SetProgramFolder(program_);
  plat::SetUserFolder(user_);
  ASSERT_TRUE(plat::SetCurrentDirectory(currentFolder.c_str()));
}

}  // namespace testsupport
