/*
 * Runs the registered emitters and then packs what they staged. Emitters add themselves to one
 * shared list from static objects before main starts; main reads the folders, empties the staging
 * tree, sorts the list and calls the emitters in turn on one Context. The first failure ends the
 * run with exit code 1, so nothing is packed from a partial set.
 */
#include "tools/datagen/DataGen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/SystemFiles.h"

namespace datagen {

namespace {

struct Emitter {
  std::string name;
  int order;
  EmitFn fn;
};

// The list is a function-local static, built on first use, so a registration from another source
// file works whatever order the static objects are initialised in.
std::vector<Emitter>& Emitters() {
  static std::vector<Emitter> emitters;
  return emitters;
}

std::string Prepare(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  return path.string();
}

}  // namespace

EmitterRegistration::EmitterRegistration(const char* name, int order, EmitFn fn) {
  Emitters().push_back({name, order, fn});
}

std::string Context::SetPath(const std::string& set, const std::string& name) const {
  return Prepare(std::filesystem::path(stagingDir) / set / name);
}

std::string Context::ProgramPath(const std::string& name) const {
  return Prepare(std::filesystem::path(outDir) / name);
}

}  // namespace datagen

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: kestro_datagen --out <program folder> --staging <folder> [--source <repo>]"
      " [--system-files <list>]\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  datagen::Context context;
  std::string systemFiles;
  // Options are read as name and value pairs: a last name without a value is not read, so "--out d
  // --staging" leaves stagingDir empty and ends in the usage text.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--out") == 0)
      context.outDir = argv[i + 1];
    else if (std::strcmp(argv[i], "--staging") == 0)
      context.stagingDir = argv[i + 1];
    else if (std::strcmp(argv[i], "--source") == 0)
      context.sourceDir = argv[i + 1];
    else if (std::strcmp(argv[i], "--system-files") == 0)
      systemFiles = argv[i + 1];
  }
  if (context.outDir.empty() || context.stagingDir.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  // Everything under the staging folder is deleted, so that leftovers of an earlier run are not
  // packed; the program folder keeps its files.
  std::filesystem::remove_all(context.stagingDir, ec);
  std::filesystem::create_directories(context.stagingDir);
  std::filesystem::create_directories(context.outDir);

  auto emitters = datagen::Emitters();
  // Registration order across source files is not fixed, so the sort alone sets the sequence: at
  // order 40 "loading screen" runs before "start-up and canned flights", and "cloud flights" at 41
  // finds the flights it copies.
  std::sort(emitters.begin(), emitters.end(), [](const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  for (const auto& e : emitters) {
    if (!e.fn(context)) {
      std::fprintf(stderr, "kestro_datagen: emitter \"%s\" failed\n", e.name.c_str());
      return 1;
    }
  }
  if (!datagen::PackResourceSets(context)) return 1;
  if (!systemFiles.empty() && !buildtools::SystemFiles().Write(systemFiles)) {
    std::fprintf(stderr, "kestro_datagen: cannot write %s\n", systemFiles.c_str());
    return 1;
  }
  return 0;
}
