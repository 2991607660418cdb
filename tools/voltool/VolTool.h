// The volume tool: packs a folder into a volume archive with a coding chosen per entry,
// lists a volume and extracts its entries. The data generator packs the resource sets with
// the same code.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Types.h"

namespace voltool {

enum class Coding { Stored, RunLength, LZH, Auto };

// "stored", "rle", "lzh" or "auto"; false for anything else.
bool ParseCoding(const std::string& text, Coding* out);
const char* CodingName(u32 compression);

struct PackOptions {
  Coding coding = Coding::Auto;  // for files no rule names
  // Wildcard pattern (matched against the entry name, ignoring case) and its coding; the
  // first matching rule wins.
  std::vector<std::pair<std::string, Coding>> rules;
  // Files at the top of the folder named by eight hex digits (000000AB.bmp) become id
  // entries, as the terrain's volumes keep them.
  bool ids = false;
  u32 spareEntries = 16;   // room left for entries added later
  u32 spareStrings = 512;  // and for their names
};

// Packs every file under folder (sub-folders included; names relative to the folder with
// "\" between the parts) into a new volume at volumePath, replacing any file there. A
// missing folder, or a file whose name could not be extracted again, is an error. Paths are
// host paths.
bool PackFolder(const std::string& folder, const std::string& volumePath,
                const PackOptions& options, std::string* error);

// Makes the kernel use host paths as they stand: relative names from the process's working
// directory, writes where they are named.
void UseHostPaths();

// The command line: pack, list, extract. Returns the exit code: 0 done, 1 failed, 2 usage.
int Main(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace voltool
