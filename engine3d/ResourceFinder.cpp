/*
 * Finds resources by name and opens them as streams, from registered volume providers or else from
 * the folders of a search path on disk. Once a provider is registered, Open asks only the
 * providers, from the top down, and returns the matching provider itself as the stream. Close
 * therefore has to tell providers, which are only closed, from disk streams, which are also
 * deleted. All calls share one static state, and SearchPathScope changes its search path for the
 * length of a scope.
 */
#include "engine3d/ResourceFinder.h"

#include <cstring>

#include "foundation/DynArray.h"
#include "foundation/FileStream.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"

namespace {

struct FinderState {
  std::string searchPath = ".";
  // Not owned: removing or replacing a provider does not delete it.
  DynArray<VolumeStream*> providers{5};  // index 0 is the top
  VolumeStream* openProvider = nullptr;
};

FinderState& State() {
  static FinderState state;
  return state;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A folder of the search path as the path search joins it: without trailing separators,
// except for a root.
std::string TrimFolder(const std::string& folder) {
  // "data//" becomes "data", while a lone "/" stays.
  std::string f = folder;
  while (f.size() > 1 && IsSeparator(f.back())) f.pop_back();
  return f;
}

std::string CleanPathList(const std::string& list) {
  std::string out;
  size_t start = 0;
  // The <= keeps an empty last entry, so "a/;" becomes "a;" rather than "a".
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    // The test on start keeps the separator after an empty first folder: ";b" stays ";b".
    if (!out.empty() || start > 0) out += ';';
    out += TrimFolder(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

void ResourceFinder::SetSearchPath(const char* path) {
  std::string p = path ? path : "";
  // A longer path is cut at the limit, not refused; null counts as empty.
  if (p.size() > kMaxSearchPath) p.resize(kMaxSearchPath);
  State().searchPath = p;
}

// The pointer holds only until the next SetSearchPath, so SearchPathScope keeps a copy.
const char* ResourceFinder::GetSearchPath() { return State().searchPath.c_str(); }

std::string ResourceFinder::Search(const char* name) {
  if (!IsSafeName(name)) return std::string();
  const std::string list = CleanPathList(State().searchPath);
  return plat::SearchPath(list.c_str(), name);
}

u32 ResourceFinder::Search(const char* name, u32 bufferLength, char* buffer) {
  const std::string full = Search(name);
  // A path of exactly bufferLength characters is refused because the null needs a place: 11
  // characters need a buffer of 12.
  if (full.empty() || !buffer || full.size() >= bufferLength) return 0;
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  return static_cast<u32>(full.size());
}

void ResourceFinder::PushProvider(VolumeStream* provider) {
  if (provider) State().providers.Insert(0, provider);
}

VolumeStream* ResourceFinder::PopProvider() {
  FinderState& s = State();
  if (s.providers.Size() == 0) return nullptr;
  VolumeStream* top = s.providers[0];
  s.providers.Remove(0);
  // Close knows a provider's stream only by openProvider and the provider list, and deletes a
  // stream found in neither. Close a provider's stream before popping or replacing the provider.
  if (s.openProvider == top) s.openProvider = nullptr;
  return top;
}

void ResourceFinder::SetTopProvider(VolumeStream* provider) {
  FinderState& s = State();
  if (!provider) return;
  if (s.providers.Size() == 0) {
    s.providers.PushBack(provider);
    return;
  }
  if (s.openProvider == s.providers[0]) s.openProvider = nullptr;
  // Replaces the top entry instead of pushing above it; the old provider is not returned.
  s.providers[0] = provider;
}

VolumeStream* ResourceFinder::GetTopProvider() {
  FinderState& s = State();
  return s.providers.Size() ? s.providers[0] : nullptr;
}

i32 ResourceFinder::GetProviderCount() { return State().providers.Size(); }

VolumeStream* ResourceFinder::GetOpenProvider() { return State().openProvider; }

bool ResourceFinder::IsSafeName(const char* name) {
  if (!name || !name[0]) return false;
  if (IsSeparator(name[0])) return false;
  if (std::strchr(name, ':')) return false;  // a drive, or a stream name
  const char* p = name;
  while (*p) {
    const char* end = p;
    while (*end && !IsSeparator(*end)) ++end;
    // Only a whole component of two dots is refused: "a/../b" fails, while "a..b" and "..." pass.
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end ? end + 1 : end;
  }
  return true;
}

void ResourceStreamCloser::operator()(StreamIO* stream) const { ResourceFinder::Close(stream); }

ResourceStream ResourceFinder::Open(const char* name) {
  if (!IsSafeName(name)) {
    plat::DebugPrintf("ResourceFinder: the name \"%s\" leaves the data and is not opened\n",
                      name ? name : "");
    return nullptr;
  }
  FinderState& s = State();
  if (s.providers.Size() != 0) {
    // With providers registered the disk is never searched.
    for (VolumeStream* provider : s.providers) {
      // The first provider that has the name wins, so one nearer the top hides the same name
      // further down.
      if (provider && provider->OpenByName(name)) {
        s.openProvider = provider;
        return ResourceStream(provider);
      }
    }
    return nullptr;
  }
  const std::string full = Search(name);
  if (full.empty()) return nullptr;
  // Held by a unique_ptr so that a failed open deletes the stream; release hands it to the closer.
  auto stream = std::make_unique<FileRStream>();
  if (!stream->Open(full.c_str()) || stream->GetStatus() != kStreamOk) return nullptr;
  return ResourceStream(stream.release());
}

void ResourceFinder::Close(StreamIO* stream) {
  if (!stream) return;
  FinderState& s = State();
  if (s.openProvider && stream == static_cast<StreamIO*>(s.openProvider)) {
    s.openProvider->Close();
    s.openProvider = nullptr;
    return;
  }
  for (VolumeStream* provider : s.providers) {
    if (stream == static_cast<StreamIO*>(provider)) {
      // A provider's stream that a later open took over; the provider is never deleted.
      provider->Close();
      return;
    }
  }
  // In neither place, so it is a disk stream that Open allocated.
  stream->Close();
  delete stream;
}

SearchPathScope::SearchPathScope(const char* path) {
  if (!ResourceFinder::IsSafeName(path)) {
    valid = false;
    plat::DebugPrintf("ResourceFinder: the path \"%s\" leaves the data and is not searched\n",
                      path ? path : "");
    return;
  }
  const std::string p = path;
  size_t cut = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    // Ends up just past the last separator: "models/jet.rk2" gives 7, so the folder is "models/"
    // and the file "jet.rk2".
    if (IsSeparator(p[i])) cut = i + 1;
  }
  directory = p.substr(0, cut);
  file = p.substr(cut);
  if (!directory.empty()) {
    saved = ResourceFinder::GetSearchPath();
    // The folder replaces the whole search path instead of being added to it. A name without a
    // folder leaves the path alone.
    ResourceFinder::SetSearchPath(directory.c_str());
    active = true;
  }
}

SearchPathScope::~SearchPathScope() {
  // Nested scopes must end in reverse order, since each puts back the path it found.
  if (active) ResourceFinder::SetSearchPath(saved.c_str());
}
