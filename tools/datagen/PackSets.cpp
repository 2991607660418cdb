// The last step of the generator: each resource set's staging folder becomes its volume in
// the program folder, with the set's loose-file folder beside it for users' own files.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/datagen/DataGen.h"
#include "tools/voltool/VolTool.h"

namespace datagen {

namespace {

struct ResourceSetFiles {
  const char* set;     // staging folder and loose-file folder
  const char* volume;  // the name the program mounts
};

// The names the program mounts its common, region and language sets by.
constexpr ResourceSetFiles kSets[] = {
    {"Common", "Common.Vol"},   {"USA", "USA.vol"},         {"Europe", "Europe.vol"},
    {"English", "English.Vol"}, {"French", "French.Vol"},   {"German", "German.Vol"},
    {"Italian", "Italian.Vol"}, {"Spanish", "Spanish.Vol"},
};

}  // namespace

bool PackResourceSets(const Context& context) {
  namespace fs = std::filesystem;
  voltool::UseHostPaths();
  std::set<std::string> known;
  for (const auto& s : kSets) known.insert(s.set);
  std::error_code ec;
  if (fs::is_directory(context.stagingDir, ec)) {
    for (const auto& entry : fs::directory_iterator(context.stagingDir, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory(ec) && !known.count(name)) {
        std::fprintf(stderr, "kestro_datagen: staging folder \"%s\" is no resource set\n",
                     name.c_str());
        return false;
      }
    }
  }
  voltool::PackOptions options;
  // The threaded reader reads stored and LZH entries only.
  options.coding = voltool::Coding::Auto;
  // Terrain tiles are volumes themselves, copied out whole into the tile cache.
  options.rules.emplace_back("*.ktr", voltool::Coding::Stored);
  for (const auto& s : kSets) {
    const fs::path staging = fs::path(context.stagingDir) / s.set;
    const fs::path volume = fs::path(context.outDir) / s.volume;
    std::string error;
    // A set the generator gave no files still gets its (empty) volume.
    fs::create_directories(staging, ec);
    if (!voltool::PackFolder(staging.string(), volume.string(), options, &error)) {
      std::fprintf(stderr, "kestro_datagen: packing %s: %s\n", s.volume, error.c_str());
      return false;
    }
    fs::create_directories(fs::path(context.outDir) / s.set, ec);
    if (ec) {
      std::fprintf(stderr, "kestro_datagen: cannot make the loose-file folder %s\n", s.set);
      return false;
    }
  }
  return true;
}

}  // namespace datagen
