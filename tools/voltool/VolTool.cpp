/*
 * Packs a folder of host files into one volume, lists a volume's entries and extracts them again.
 * Main picks the command, which checks its arguments and gives exit code 0 for success, 1 for a
 * failure and 2 for wrong usage. Packing collects and checks the files first and creates the
 * volume afterwards, so a bad name or too many files leaves an existing volume alone. Extracting
 * resolves its arguments to entries and writes them one at a time, keeping the paths already
 * written so that a second entry for the same path is refused.
 */
#include "tools/voltool/VolTool.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "foundation/LZHStream.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/Paths.h"

namespace fs = std::filesystem;

namespace voltool {

namespace {

// Extraction copies through a buffer of this size, so its memory use does not grow with the entry.
constexpr u32 kChunk = 64 * 1024;

// Counts what a coder hands on, to decide whether coding pays.
class CountingStream : public StreamIO {
 public:
  u32 count = 0;
  i32 GetPosition() override { return static_cast<i32>(count); }
  bool Write(u32 n, const void*) override {
    count += n;
    return true;
  }
};

// Turns the requested coding into the value stored with the entry. Auto decides between LZH and
// stored by a trial run; it does not try run length.
u32 ChooseCompression(Coding coding, const std::vector<u8>& data) {
  switch (coding) {
    case Coding::Stored:
      return kVolumeStored;
    case Coding::RunLength:
      return kVolumeRunLength;
    case Coding::LZH:
      return kVolumeLZH;
    case Coding::Auto:
      break;
  }
  // Data this short are stored without a trial.
  if (data.size() < 64) return kVolumeStored;
  CountingStream sink;
  LZHWStream coder(&sink);
  coder.Write(static_cast<u32>(data.size()), data.data());
  // Without the flush, output still held back in the coder would be missing from the count.
  coder.Flush();
  // Coding must save a tenth to be worth the decoding time.
  return static_cast<u64>(sink.count) * 10 < static_cast<u64>(data.size()) * 9 ? kVolumeLZH
                                                                               : kVolumeStored;
}

// An empty file succeeds with an empty vector; false is for a file that could not be opened or
// read.
bool ReadHostFile(const fs::path& path, std::vector<u8>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Accepts eight hexadecimal digits, alone or followed by a dot and anything else: "0000002A.bin"
// gives 42, while "0000002AB" is refused. This is the form in which ExtractEntry writes entries
// without a name, so packing with --ids turns such files back into id entries. On false, id is
// left unset.
bool IsIdName(const std::string& name, u32* id) {
  if (name.size() < 8 || (name.size() > 8 && name[8] != '.')) return false;
  u32 value = 0;
  for (int k = 0; k < 8; ++k) {
    const char c = name[static_cast<size_t>(k)];
    u32 digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<u32>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<u32>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<u32>(c - 'A' + 10);
    } else {
      return false;
    }
    // Each digit moves the earlier ones up four bits: "2A" at the end gives 2, then 2 * 16 + 10 =
    // 42.
    value = value << 4 | digit;
  }
  // This value marks a free slot and cannot serve as an entry's id.
  if (value == kVolumeFreeId) return false;
  *id = value;
  return true;
}

// Works on the text of the path, so the file need not exist yet: "a/../b.vol" in /work becomes
// "/work/b.vol".
std::string HostPath(const std::string& p) {
  return fs::absolute(fs::path(p)).lexically_normal().string();
}

// name is filled in for id entries too, since sorting, the duplicate check and the coding rules go
// by it. id has a meaning only when byId is set.
struct SourceFile {
  fs::path path;
  std::string name;  // entry name, "\" between folders
  bool byId = false;
  u32 id = 0;
};

// Where an entry goes when extracted: its name split at "\" and "/", every part a plain
// name. A name that would leave the target folder is refused.
bool SafeRelativePath(const std::string& name, fs::path* out) {
  fs::path result;
  size_t start = 0;
  // The comparison includes the end of the name so that a trailing separator yields one last empty
  // part: "a\" gives "a", then "", and is refused. An empty name is refused the same way.
  while (start <= name.size()) {
    size_t stop = name.find_first_of("\\/", start);
    if (stop == std::string::npos) stop = name.size();
    const std::string part = name.substr(start, stop - start);
    // An empty part also covers leading and doubled separators. The colon matters on Windows,
    // where appending a part such as "C:" would replace the path built so far.
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
      return false;
    result /= part;
    start = stop + 1;
  }
  if (result.empty()) return false;
  *out = result;
  return true;
}

// The "#" form for entries without a name can be given back to extract as an argument.
std::string EntryLabel(const VolumeStream& v, const VolumeEntry& e) {
  if (e.named) return v.GetEntryName(e);
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", e.id);
  return text;
}

// Why a file of the folder could not come back out under the same name, or null.
const char* UnextractableName(const std::string& part) {
  // Host systems that allow "\" inside a file name make this case possible.
  if (part.find('\\') != std::string::npos)
    return "\"\\\" separates folders in a volume, so it would extract as a folder";
  if (part.find(':') != std::string::npos) return "extract refuses \":\" in a name";
  return nullptr;
}

// The volume's own account of what is damaged, after a colon, or nothing.
std::string DamageOf(const VolumeStream& v) {
  return v.GetDamage().empty() ? std::string() : ": " + v.GetDamage();
}

// Writes the entry's bytes to target through a temporary name beside it, so that a failure
// leaves no file.
bool WriteEntryFile(VolumeRStream& v, const VolumeEntry& e, const fs::path& target, std::FILE* err,
                    bool* damaged) {
  // A name of its own, never one an entry extracted before already holds.
  fs::path temporary;
  std::error_code ec;
  // Runs at least once because temporary starts empty, then goes on while the name is taken:
  // "x.extracting", "x.extracting1", "x.extracting2".
  for (int k = 0; temporary.empty() || fs::exists(temporary, ec); ++k) {
    temporary = target;
    temporary += ".extracting" + (k ? std::to_string(k) : std::string());
  }
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  if (!file) {
    std::fprintf(err, "kestro_voltool: cannot write %s\n", target.string().c_str());
    return false;
  }
  std::unique_ptr<u8[]> buffer(new u8[kChunk]);
  bool ok = true;
  // An entry of 150000 bytes is copied as 65536, 65536 and 18928. An entry of size 0 skips the
  // loop and becomes an empty file. A failed read ends the loop and is reported to the caller
  // through damaged, whereas host write errors are reported here.
  for (u32 left = e.size; left > 0 && ok;) {
    const u32 n = std::min(left, kChunk);
    ok = v.Read(n, buffer.get());
    if (ok) file.write(reinterpret_cast<const char*>(buffer.get()), n);
    left -= n;
  }
  *damaged = !ok;
  // Closing writes out what is still buffered, so the stream is tested after it; a full disk may
  // not show before this point.
  file.close();
  if (ok && !file) {
    std::fprintf(err, "kestro_voltool: writing %s failed\n", target.string().c_str());
    ok = false;
  }
  // The rename replaces a file already at the target. Until then that file is untouched, so a
  // failed extraction keeps the old one.
  if (ok) fs::rename(temporary, target, ec);
  if (ok && ec) {
    std::fprintf(err, "kestro_voltool: cannot write %s: %s\n", target.string().c_str(),
                 ec.message().c_str());
    ok = false;
  }
  if (!ok) fs::remove(temporary, ec);
  return ok;
}

// Returns the exit code for wrong usage, so callers can return its result directly.
int Usage(std::FILE* err) {
  std::fprintf(
      err,
      "usage: kestro_voltool pack <folder> <volume> [--coding stored|rle|lzh|auto]\n"
      "                           [--code <pattern>=<coding>]... [--ids]\n"
      "                           [--spare-entries N] [--spare-strings N]\n"
      "       kestro_voltool list <volume>\n"
      "       kestro_voltool extract <volume> <folder> [<name>|#<hex id>|--id <hex id>]...\n"
      "A name may use \"\\\" or \"/\" between folders; a name that exists wins over an id.\n");
  return 2;
}

int Pack(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc < 4) return Usage(err);
  PackOptions options;
  for (int k = 4; k < argc; ++k) {
    const std::string arg = argv[k];
    // Reads the next argument as a decimal number and moves k past it. Trailing text, as in "12x",
    // is refused. The bound keeps the value within 32 bits; PackFolder checks the totals
    // afterwards.
    auto number = [&](u32* target) {
      if (k + 1 >= argc) return false;
      char* end = nullptr;
      const unsigned long v = std::strtoul(argv[++k], &end, 10);
      if (!end || *end || v > kVolumeMaxStrings) return false;
      *target = static_cast<u32>(v);
      return true;
    };
    // An option at the end of the line without its value fails this test and falls through to the
    // usage message.
    if (arg == "--coding" && k + 1 < argc) {
      if (!ParseCoding(argv[++k], &options.coding)) return Usage(err);
    } else if (arg == "--code" && k + 1 < argc) {
      const std::string rule = argv[++k];
      // Splitting at the last "=" lets the pattern contain one: "a=b*.txt=lzh" gives the pattern
      // "a=b*.txt" and the coding lzh.
      const size_t eq = rule.rfind('=');
      Coding c;
      if (eq == std::string::npos || eq == 0 || !ParseCoding(rule.substr(eq + 1), &c))
        return Usage(err);
      options.rules.emplace_back(rule.substr(0, eq), c);
    } else if (arg == "--ids") {
      options.ids = true;
    } else if (arg == "--spare-entries") {
      if (!number(&options.spareEntries)) return Usage(err);
    } else if (arg == "--spare-strings") {
      if (!number(&options.spareStrings)) return Usage(err);
    } else {
      return Usage(err);
    }
  }
  std::string error;
  if (!PackFolder(argv[2], argv[3], options, &error)) {
    std::fprintf(err, "kestro_voltool: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(out, "packed %s into %s\n", argv[2], argv[3]);
  return 0;
}

int List(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc != 3) return Usage(err);
  VolumeRStream v;
  if (!v.Open(HostPath(argv[2]).c_str())) {
    std::fprintf(err, "kestro_voltool: %s is not a volume or its directory is damaged%s\n", argv[2],
                 DamageOf(v).c_str());
    return 1;
  }
  const VolumeDirectory& d = v.GetDirectory();
  std::fprintf(out, "%-40s %10s %10s  %s\n", "name or id", "size", "coded", "coding");
  int bad = 0;
  // Slots from liveCount on are spare and hold no entry.
  for (u32 k = 0; k < d.liveCount; ++k) {
    const VolumeEntry& e = d.entries[k];
    const u32 stored = v.GetStoredSize(&e);
    // Stored data take exactly the entry's size, so a difference reveals damage; for coded data
    // the two sizes may differ. A damaged entry is listed and counted, and the listing goes on.
    if (stored == kVolumeNoSize || (e.compression == kVolumeStored && stored != e.size)) {
      std::fprintf(out, "%-40s %10u %10s  %s\n", EntryLabel(v, e).c_str(), e.size, "damaged",
                   CodingName(e.compression));
      ++bad;
    } else {
      std::fprintf(out, "%-40s %10u %10u  %s\n", EntryLabel(v, e).c_str(), e.size, stored,
                   CodingName(e.compression));
    }
  }
  std::fprintf(out, "%u entries, %zu slots, %u of %zu name bytes used\n", d.liveCount,
               d.entries.size(), d.usedLength, d.strings.size());
  if (bad) {
    std::fprintf(err, "kestro_voltool: %d entries of %s are damaged\n", bad, argv[2]);
    return 1;
  }
  return 0;
}

// Returns false when the entry was skipped or failed, after printing the reason; the caller
// carries on with the next one.
bool ExtractEntry(VolumeRStream& v, const VolumeEntry& e, const fs::path& folder,
                  std::vector<std::pair<fs::path, std::string>>* written, std::FILE* err) {
  const std::string label = EntryLabel(v, e);
  fs::path relative;
  if (e.named) {
    if (!SafeRelativePath(v.GetEntryName(e), &relative)) {
      std::fprintf(err,
                   "kestro_voltool: entry \"%s\" has a name that is not a plain path; skipped\n",
                   label.c_str());
      return false;
    }
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%08X.bin", e.id);
    relative = text;
  }
  const fs::path target = folder / relative;
  // Different entries can lead to one path: an entry with the id 2A and one named "0000002A.bin"
  // both become that file. The first one written keeps it.
  for (const auto& [path, earlier] : *written) {
    if (path == target) {
      std::fprintf(err, "kestro_voltool: entry \"%s\" would overwrite \"%s\" at %s; skipped\n",
                   label.c_str(), earlier.c_str(), target.string().c_str());
      return false;
    }
  }
  if (!v.OpenEntry(&e)) {
    std::fprintf(err, "kestro_voltool: entry \"%s\" cannot be opened%s\n", label.c_str(),
                 v.GetDamage().empty() ? ": its chunk is damaged or its coding unknown"
                                       : DamageOf(v).c_str());
    return false;
  }
  std::error_code ec;
  // The error is not examined here, because a missing folder shows up when WriteEntryFile cannot
  // create its file.
  fs::create_directories(target.parent_path(), ec);
  bool damaged = false;
  const bool ok = WriteEntryFile(v, e, target, err, &damaged);
  if (damaged) {
    if (v.GetDamage().empty()) {
      std::fprintf(
          err,
          "kestro_voltool: entry \"%s\" ends before its size of %u bytes: its data are damaged\n",
          label.c_str(), e.size);
    } else {
      std::fprintf(err, "kestro_voltool: %s\n", v.GetDamage().c_str());
    }
  }
  v.Close();
  // A failed entry is not recorded, so a later one may still use its path.
  if (ok) written->emplace_back(target, label);
  return ok;
}

// An id written in hexadecimal, with or without a leading "#".
bool ParseId(const char* text, u32* id) {
  if (*text == '#') ++text;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 16);
  // Refusing values from kVolumeFreeId upwards also means that the cast to 32 bits below loses
  // nothing. "#2A" and "2A" both give 42; "#" alone is refused as empty.
  if (!*text || !end || *end || value >= kVolumeFreeId) return false;
  *id = static_cast<u32>(value);
  return true;
}

// The entry an argument names: a name (with "\" or "/" between folders) that exists wins,
// else "#" and a hexadecimal id; --id takes the id alone.
const VolumeEntry* FindArgument(const VolumeRStream& v, const char* arg, bool idOnly) {
  u32 id = 0;
  if (idOnly) return ParseId(arg, &id) ? v.FindById(id) : nullptr;
  std::string name = arg;
  // Volume names have "\" between folders, so "maps/a.txt" is looked up as "maps\a.txt".
  std::replace(name.begin(), name.end(), '/', '\\');
  if (const VolumeEntry* e = v.FindByName(name.c_str())) return e;
  return arg[0] == '#' && ParseId(arg, &id) ? v.FindById(id) : nullptr;
}

int Extract(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc < 4) return Usage(err);
  VolumeRStream v;
  if (!v.Open(HostPath(argv[2]).c_str())) {
    std::fprintf(err, "kestro_voltool: %s is not a volume or its directory is damaged%s\n", argv[2],
                 DamageOf(v).c_str());
    return 1;
  }
  const fs::path folder = argv[3];
  // These point into the directory of v and are used across the Close after each entry, so that
  // call has to leave the directory in place.
  std::vector<const VolumeEntry*> wanted;
  bool failed = false;
  if (argc == 4) {
    const VolumeDirectory& d = v.GetDirectory();
    for (u32 k = 0; k < d.liveCount; ++k) wanted.push_back(&d.entries[k]);
  } else {
    for (int k = 4; k < argc; ++k) {
      const bool idOnly = std::strcmp(argv[k], "--id") == 0;
      // Moves k on to the id itself, so that the loop does not read it again as a name.
      if (idOnly && ++k >= argc) return Usage(err);
      const VolumeEntry* e = FindArgument(v, argv[k], idOnly);
      if (!e) {
        std::fprintf(err, "kestro_voltool: no entry %s\"%s\" in %s\n", idOnly ? "with the id " : "",
                     argv[k], argv[2]);
        // An unknown name makes the exit code 1, but the remaining arguments are still extracted.
        // Naming one entry twice also ends in 1, since the second copy meets the overwrite check.
        failed = true;
        continue;
      }
      wanted.push_back(e);
    }
  }
  int done = 0;
  std::vector<std::pair<fs::path, std::string>> written;
  for (const VolumeEntry* e : wanted) {
    if (ExtractEntry(v, *e, folder, &written, err)) {
      ++done;
    } else {
      failed = true;
    }
  }
  std::fprintf(out, "extracted %d of %zu entries into %s\n", done, wanted.size(),
               folder.string().c_str());
  return failed ? 1 : 0;
}

}  // namespace

// The match is exact and case-sensitive; on false, out keeps its value.
bool ParseCoding(const std::string& text, Coding* out) {
  if (text == "stored") {
    *out = Coding::Stored;
  } else if (text == "rle") {
    *out = Coding::RunLength;
  } else if (text == "lzh") {
    *out = Coding::LZH;
  } else if (text == "auto") {
    *out = Coding::Auto;
  } else {
    return false;
  }
  return true;
}

// Names the coding recorded in an entry. "auto" is absent because ChooseCompression settles it
// before anything is written.
const char* CodingName(u32 compression) {
  switch (compression) {
    case kVolumeStored:
      return "stored";
    case kVolumeRunLength:
      return "rle";
    case kVolumeLZH:
      return "lzh";
    default:
      return "unknown";
  }
}

// Makes the working folder both the program and the user folder of the path layer, so Main calls
// it before a command opens a volume. If the working folder cannot be read, both are left as they
// were.
void UseHostPaths() {
  std::error_code ec;
  const std::string cwd = fs::current_path(ec).string();
  if (ec) return;
  plat::SetProgramFolder(cwd);
  plat::SetUserFolder(cwd);
}

bool PackFolder(const std::string& folder, const std::string& volumePath,
                const PackOptions& options, std::string* error) {
  std::vector<SourceFile> files;
  std::error_code ec;
  const fs::path root = fs::path(folder);
  if (fs::is_directory(root, ec)) {
    // Linked folders are not followed, so a link back up the tree cannot loop.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
         !ec && it != end; it.increment(ec)) {
      // Folders get no entry of their own, so an empty folder leaves no trace in the volume.
      if (!it->is_regular_file(ec)) continue;
      SourceFile f;
      f.path = it->path();
      const fs::path rel = fs::relative(it->path(), root, ec);
      for (const auto& part : rel) {
        // Joins the parts in the volume's form: sub/a.txt becomes "sub\a.txt".
        if (!f.name.empty()) f.name += '\\';
        f.name += part.string();
      }
      // Only files directly in the root can become id entries, because extraction writes those
      // without a folder.
      if (options.ids && rel.has_filename() && rel.parent_path().empty())
        f.byId = IsIdName(f.name, &f.id);
      files.push_back(std::move(f));
    }
    if (ec) {
      *error = "cannot list " + folder + ": " + ec.message();
      return false;
    }
  } else if (fs::exists(root, ec)) {
    *error = folder + " is not a folder";
    return false;
  } else {
    *error = "there is no folder " + folder;
    return false;
  }
  // Goes back to the host path because f.name no longer tells a "\" inside a file name from one
  // that was put between folders.
  for (const auto& f : files) {
    for (const auto& part : fs::relative(f.path, root, ec)) {
      if (const char* why = UnextractableName(part.string())) {
        *error = "cannot pack " + f.path.string() + ": " + why;
        return false;
      }
    }
  }
  // Sorting by the volume's own comparison puts equal names side by side, so the next loop needs
  // to compare neighbours only. It also makes the packing order independent of the order in which
  // the host lists files.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) {
    return CompareVolumeNames(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (size_t k = 1; k < files.size(); ++k) {
    if (CompareVolumeNames(files[k - 1].name.c_str(), files[k].name.c_str()) == 0) {
      *error =
          "two files differ only in letter case: " + files[k - 1].name + " and " + files[k].name;
      return false;
    }
  }
  u64 nameBytes = 0;
  for (const auto& f : files) {
    // The extra byte is for the terminator: "sub\a.txt" has 9 characters and takes 10 bytes. Id
    // entries need no name space.
    if (!f.byId) nameBytes += f.name.size() + 1;
  }
  // A volume has at least one slot: a directory without any is no volume.
  const u64 entries = std::max<u64>(1, files.size() + options.spareEntries);
  // Both totals are 64-bit so that they cannot wrap before they are compared with the limits.
  const u64 strings = nameBytes + options.spareStrings;
  if (entries > kVolumeMaxEntries || strings > kVolumeMaxStrings) {
    *error = "too many files for one volume";
    return false;
  }
  const std::string target = HostPath(volumePath);
  fs::create_directories(fs::path(target).parent_path(), ec);
  VolumeRWStream volume;
  if (!volume.Create(target.c_str(), static_cast<u32>(entries), static_cast<u32>(strings))) {
    *error = "cannot create " + volumePath;
    return false;
  }
  // A half-written volume is not left behind.
  auto fail = [&](const std::string& why) {
    *error = why;
    // The volume is closed before the removal because some systems, Windows among them, refuse to
    // delete an open file.
    volume.CloseVolume();
    fs::remove(target, ec);
    return false;
  };
  for (const auto& f : files) {
    std::vector<u8> data;
    // The size limit lies just under 2 GiB, so the conversion to 32 bits below is exact.
    if (!ReadHostFile(f.path, &data) || data.size() > 0x7FFFFFF0u)
      return fail("cannot read " + f.path.string());
    Coding coding = options.coding;
    // The first matching rule wins, so "--code *.txt=lzh --code *=stored" codes the text files and
    // stores the rest. Patterns are matched against the whole entry name, folders included.
    for (const auto& rule : options.rules) {
      if (plat::WildcardMatch(rule.first.c_str(), f.name.c_str())) {
        coding = rule.second;
        break;
      }
    }
    const u32 compression = ChooseCompression(coding, data);
    const u32 size = static_cast<u32>(data.size());
    bool ok = f.byId ? volume.AddById(f.id, compression, size)
                     : volume.AddByName(f.name.c_str(), compression, size);
    ok = ok && (data.empty() || volume.Write(size, data.data()));
    // CloseEntry stands on the left so that it runs even when adding or writing has failed.
    ok = volume.CloseEntry() && ok;
    if (!ok) return fail("writing entry " + f.name + " into " + volumePath + " failed");
  }
  // Closing writes the directory, without which the entries could not be found, so a failure here
  // discards the whole volume.
  if (!volume.CloseVolume()) return fail("writing the directory of " + volumePath + " failed");
  return true;
}

int Main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc < 2) return Usage(err);
  const std::string command = argv[1];
  // Help that was asked for goes to out and gives 0, so the 2 returned by Usage is dropped.
  if (command == "--help" && argc == 2) {
    Usage(out);
    return 0;
  }
  UseHostPaths();
  if (command == "pack") return Pack(argc, argv, out, err);
  if (command == "list") return List(argc, argv, out, err);
  if (command == "extract") return Extract(argc, argv, out, err);
  return Usage(err);
}

}  // namespace voltool
