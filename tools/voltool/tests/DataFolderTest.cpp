// The generated program folder: every resource-set volume the program mounts opens by its
// relative name from there, with its loose-file folder beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>

#include "foundation/VolReader.h"
#include "platform/kernel/Paths.h"

namespace {

TEST(DataFolder, EveryMountedVolumeOpens) {
  const std::string data = std::string(KESTRO_BINARY_DIR) + "/data";
  ASSERT_TRUE(std::filesystem::is_directory(data)) << "the data target has not run";
  plat::SetProgramFolder(data);
  plat::SetUserFolder(std::string(KESTRO_BINARY_DIR) + "/data-test-user");
  const struct {
    const char* volume;
    const char* folder;
  } sets[] = {{"Common.Vol", "Common"},   {"USA.vol", "USA"},        {"Europe.vol", "Europe"},
              {"English.Vol", "English"}, {"French.Vol", "French"},  {"German.Vol", "German"},
              {"Italian.Vol", "Italian"}, {"Spanish.Vol", "Spanish"}};
  for (const auto& s : sets) {
    SCOPED_TRACE(s.volume);
    EXPECT_TRUE(std::filesystem::is_directory(data + "/" + s.folder));
    VolReader reader;
    ASSERT_TRUE(reader.OpenVolume(s.volume));
    reader.SetLooseFileDirectory(s.folder);
    const std::string loose = reader.GetLooseDirectory();
    EXPECT_EQ(loose.substr(loose.size() - std::strlen(s.folder)), s.folder);
    EXPECT_EQ(reader.GetBuildNumber(), 1);
    EXPECT_TRUE(reader.CloseVolume());
  }
}

}  // namespace
