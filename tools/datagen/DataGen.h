// The default-data generator's frame. Each emitter writes its files into the staging folder
// of a resource set ("Common", "USA", "Europe", "English", ...) or straight into the program
// folder; once every emitter has run, each resource set's staging folder is packed into its
// volume archive beside the program, with an empty loose-file folder next to it.
#pragma once

#include <string>

namespace datagen {

struct Context {
  std::string outDir;      // the program folder (build/data)
  std::string stagingDir;  // scratch tree, one folder per resource set
  std::string sourceDir;   // the repository, for inputs such as resource scripts

  // Native path of a file inside a resource set's staging folder; directories are created.
  std::string SetPath(const std::string& set, const std::string& name) const;
  // Native path of a file placed directly in the program folder; directories are created.
  std::string ProgramPath(const std::string& name) const;
};

using EmitFn = bool (*)(Context& context);

// Packs each resource set's staging folder into its volume in the program folder and makes
// the set's loose-file folder beside it; runs once every emitter is done.
bool PackResourceSets(const Context& context);

// Emitters run in ascending order (ties by name); a failing emitter fails the build.
struct EmitterRegistration {
  EmitterRegistration(const char* name, int order, EmitFn fn);
};

// Grid north's angle from true north at an absolute scenery position, in degrees, as the
// area's ".nor" grid holds it for that cell (the scenery turns its true-north runways by it).
double GridNorthDegreesAt(double ax, double ay);

}  // namespace datagen

#define KESTRO_DATAGEN_CONCAT2(a, b) a##b
#define KESTRO_DATAGEN_CONCAT(a, b)  KESTRO_DATAGEN_CONCAT2(a, b)
#define KESTRO_DATAGEN_EMITTER(name, order, fn) \
  static ::datagen::EmitterRegistration KESTRO_DATAGEN_CONCAT(gEmitter, __LINE__)(name, order, fn)
