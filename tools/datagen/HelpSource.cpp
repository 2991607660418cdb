// The help assignments' source "helpArray.cpp" and the headers it includes, copied into
// "helpsource\" of the program folder in the layout of the source tree. The help editor
// finds them when [Help] sourceDir names "helpsource\ui\help" and IncludeDir "helpsource";
// without those settings the program runs as installed, with the editor closed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/datagen/DataGen.h"

namespace datagen {

namespace {

constexpr const char* kFiles[] = {"ui/help/helpArray.cpp", "ui/help/helpArray.h",
                                  "ui/help/HelpRedirection.h", "resources/common/ids.h"};

bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// The editor inserts new assignments before this line; a source without it takes none.
bool HasEndOfList(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("#define", 0) == 0 && line.find("ENDOFLIST") != std::string::npos) return true;
  return false;
}

bool EmitHelpSource(Context& context) {
  for (const char* file : kFiles) {
    std::string text;
    if (!ReadWhole(context.sourceDir + "/" + file, &text)) {
      std::fprintf(stderr, "help source: cannot read %s\n", file);
      return false;
    }
    if (std::string(file).ends_with("helpArray.cpp") && !HasEndOfList(text)) {
      std::fprintf(stderr, "help source: %s has no ENDOFLIST line\n", file);
      return false;
    }
    std::ofstream out(context.ProgramPath(std::string("helpsource/") + file), std::ios::binary);
    out << text;
    if (!out) return false;
  }
  return true;
}

}  // namespace

KESTRO_DATAGEN_EMITTER("help source", 91, EmitHelpSource);

}  // namespace datagen
