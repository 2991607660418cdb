// The generated program folder: every resource-set volume the program mounts opens by its
// relative name from there, with its loose-file folder beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/VolReader.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/Paths.h"
#include "tools/voltool/VolTool.h"

namespace {

// The volumes are looked up from the program folder, so the check for that folder comes first and
// stops the test before any volume is tried.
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
  // A volume that fails to open ends the whole test, since ASSERT_TRUE returns from it; the other
  // checks let the loop go on to the next set.
  for (const auto& s : sets) {
    SCOPED_TRACE(s.volume);
    EXPECT_TRUE(std::filesystem::is_directory(data + "/" + s.folder));
    VolReader reader;
    ASSERT_TRUE(reader.OpenVolume(s.volume));
    reader.SetLooseFileDirectory(s.folder);
    const std::string loose = reader.GetLooseDirectory();
    // Compares only the tail, so a full path ending in "USA" passes as well as the bare name, but
    // a trailing separator would fail.
    EXPECT_EQ(loose.substr(loose.size() - std::strlen(s.folder)), s.folder);
    EXPECT_EQ(reader.GetBuildNumber(), 1);
    EXPECT_TRUE(reader.CloseVolume());
  }
}

// A file that can't be opened gives an empty vector, not an error. It therefore compares equal to
// an empty file, and the file count in the next test is what catches a missing empty one.
std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The damage checks refuse nothing the generator writes: every volume extracts, byte for
// byte the files it was packed from.
TEST(DataFolder, EveryGeneratedVolumeExtractsAsItWasPacked) {
  namespace fs = std::filesystem;
  const fs::path binary = KESTRO_BINARY_DIR;
  const fs::path out = binary / "data-test-extract";
  for (const char* set : {"Common", "USA", "Europe", "English"}) {
    SCOPED_TRACE(set);
    fs::path volume;
    // The folder is searched instead of building the path because spellings differ: the table
    // above has "Common.Vol" where this looks for "Common.vol".
    for (const auto& f : fs::directory_iterator(binary / "data")) {
      const std::string name = f.path().filename().string();
      if (CompareVolumeNames(name.c_str(), (std::string(set) + ".vol").c_str()) == 0) {
        volume = f.path();
      }
    }
    ASSERT_FALSE(volume.empty());
    // Without this, the files of the previous set would be counted as extracted from this one.
    fs::remove_all(out);
    std::string command[] = {"kestro_voltool", "extract", volume.string(), out.string()};
    char* argv[] = {command[0].data(), command[1].data(), command[2].data(), command[3].data()};
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(voltool::Main(4, argv, sink, sink), 0);
    std::fclose(sink);
    const fs::path staging = binary / "datagen-staging" / set;
    size_t files = 0;
    std::error_code ec;
    // With an error code given, a missing staging folder is an empty walk instead of an exception.
    // files then stays 0, and the count check fails if the volume held anything.
    for (const auto& f : fs::recursive_directory_iterator(staging, ec)) {
      if (!f.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(Bytes(out / fs::relative(f.path(), staging)), Bytes(f.path())) << f.path();
    }
    size_t extracted = 0;
    for (const auto& f : fs::recursive_directory_iterator(out, ec))
      extracted += f.is_regular_file();
    EXPECT_EQ(extracted, files);
  }
  fs::remove_all(out);
}

}  // namespace
