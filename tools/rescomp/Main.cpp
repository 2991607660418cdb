// kestro_rescomp --out <store> <script folder>...
// Compiles every "*.rc" script of each folder, in folder order and then name order, into one
// language resource store; a later folder's resources replace the earlier ones of the same
// type and name. The build gives each store the shared pictures and its language's folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resources/ResourceStore.h"
#include "tools/rescomp/ScriptCompiler.h"

namespace {

// Reads the store back as the program will and decodes each resource once.
bool CheckStore(const std::vector<uint8_t>& bytes, const std::string& label) {
  auto store = plat::ResourceStore::FromBytes(bytes, label);
  if (!store) return false;
  for (const auto& r : store->Resources()) {
    // The decoded values are thrown away; what counts is whether the store can decode them.
    bool ok = true;
    std::vector<plat::StoreMenuItem> menu;
    std::vector<plat::StoreAccel> accel;
    plat::DialogTemplate dialog;
    plat::StoreImage image;
    std::vector<uint8_t> dib;
    switch (r.type.id) {
      case plat::kRtMenu:
        ok = store->GetMenu(r.name, &menu);
        break;
      case plat::kRtAccelerator:
        ok = store->GetAccelerators(r.name, &accel);
        break;
      case plat::kRtDialog:
        ok = store->GetDialog(r.name, &dialog);
        break;
      case plat::kRtCursor:
        ok = store->GetCursor(r.name, &image);
        break;
      case plat::kRtIcon:
        ok = store->GetIcon(r.name, &image);
        break;
      case plat::kRtBitmap:
        ok = store->GetBitmap(r.name, &dib);
        break;
      // A resource with type id 0 has to be a RIFF palette; any other content stored under that id
      // stops the build here.
      case 0:
        ok = plat::CheckRiffPalette(store->Data(r), r.size);
        break;
      // Types without a case pass without being decoded.
      default:
        break;
    }
    if (!ok) {
      std::fprintf(stderr, "kestro_rescomp: %s: a resource does not read back\n", label.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: kestro_rescomp --out <store> <script folder>...\n";
  std::string out;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // As the last argument, --out has no value and is taken for a folder; with no earlier --out
    // the path stays empty and the usage text follows.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else {
      folders.push_back(argv[i]);
    }
  }
  if (out.empty() || folders.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // One writer serves all folders, which is what lets a later folder replace resources of an
  // earlier one.
  plat::ResourceStoreWriter writer;
  bool ok = true;
  for (const std::string& folder : folders) {
    if (!std::filesystem::is_directory(folder)) {
      std::fprintf(stderr, "kestro_rescomp: %s is not a folder\n", folder.c_str());
      return 1;
    }
    for (const std::string& file : rescomp::ScriptsInFolder(folder)) {
      rescomp::CompileResult result = rescomp::CompileFile(file, &writer);
      for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
      // A failed script does not end the loop, so one run reports the errors of all scripts.
      // Nothing is written unless every one compiled.
      ok = ok && result.ok;
    }
  }
  if (!ok) return 1;
  std::vector<uint8_t> bytes = writer.Finish();
  // Checked in memory before the disk is touched, so a store that fails leaves the existing file
  // as it was.
  if (!CheckStore(bytes, out)) return 1;
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  // Written beside the target and then renamed over it, so a failed write does not damage the old
  // store.
  std::string temporary = out + ".tmp";
  {
    // The enclosing block destroys the stream, which closes the temporary file before it is
    // renamed.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "kestro_rescomp: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  // With an error code the rename reports failure here instead of throwing.
  std::error_code ec;
  std::filesystem::rename(temporary, out, ec);
  if (ec) {
    std::fprintf(stderr, "kestro_rescomp: cannot replace %s\n", out.c_str());
    return 1;
  }
  return 0;
}
