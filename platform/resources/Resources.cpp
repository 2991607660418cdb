/*
 * Ties module handles to resource stores and answers system-style resource calls from them.
 * Loading or attaching turns a name into a file path, reads the file into a ResourceStore and
 * records it under a module handle in one shared LibraryState. A read goes from the handle through
 * StoreOf to its store, which finds or decodes the payload. A handle therefore needs a store
 * before reads on it succeed; without one they give null, false, zero or empty text. Pointers
 * handed out lead into stores the map owns, so they last only as long as the map entry.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/resources/ProgramResources.h"
#include "platform/resources/StoreProvider.h"

namespace plat {

namespace {

// The key is the folded base name, by which a repeated load is recognised; the store is owned here
// and dies with the map entry.
struct Attached {
  std::string key;
  std::unique_ptr<ResourceStore> store;
};

// The mutex guards the three members below it. A repeated load changes current but adds nothing to
// order.
struct LibraryState {
  std::mutex mutex;
  std::map<ModuleHandle, Attached> byHandle;
  ModuleHandle current = nullptr;
  std::vector<ModuleHandle> order;  // as loaded
};

LibraryState& Libraries() {
  static LibraryState state;
  return state;
}

// "C:\Kestro\GResources.DLL" and "gresources" name one library.
std::string LibraryBaseName(const char* name) {
  // Only the extension is folded here, so the result keeps the caller's case for the file lookup.
  // The length test leaves a bare ".dll" as it is rather than making an empty name.
  std::string text(name);
  size_t cut = text.find_last_of("\\/");
  if (cut != std::string::npos) text.erase(0, cut + 1);
  if (text.size() > 4) {
    std::string ext = text.substr(text.size() - 4);
    for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    if (ext == ".dll") text.resize(text.size() - 4);
  }
  return text;
}

// Folds A to Z only, whatever the locale; other bytes stay as they are.
std::string FoldedKey(const std::string& base) {
  std::string key = base;
  for (char& c : key) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return key;
}

bool IsPlainFile(const std::string& name) {
  uint32_t attributes = GetFileAttributes(name.c_str());
  return attributes != kInvalidFileAttributes && !(attributes & kFileAttributeDirectory);
}

// Where the system would find the library: a name with a folder is taken as it stands;
// a bare name is looked for beside the program, then in the current directory.
std::string FindStoreFile(const char* name, const std::string& base) {
  std::string given(name);
  size_t cut = given.find_last_of("\\/");
  if (cut != std::string::npos) {
    // The path is rebuilt from the base name, so "C:\Kestro\GResources.DLL" is looked for as
    // "C:\Kestro\GResources". There is no fallback to other folders.
    std::string path = given.substr(0, cut + 1) + base;
    return IsPlainFile(path) ? path : std::string();
  }
  std::string beside = GetProgramFolder() + "/" + base;
  if (IsPlainFile(beside)) return beside;
  if (IsPlainFile(base)) return base;
  return std::string();
}

// Where FindStoreFile looked, for the one line that tells a user which file is missing: a
// bare name goes through the user folder and the program folder, then the current
// directory when that is elsewhere.
std::string PlacesLookedIn(const char* name, const std::string& base) {
  std::string given(name);
  size_t cut = given.find_last_of("\\/");
  if (cut != std::string::npos) return given.substr(0, cut + 1) + base;
  std::string places = GetUserFolder() + "/" + base + ", " + GetProgramFolder() + "/" + base;
  std::string current = GetCurrentDirectory();
  // The comparison below is by text, so the separators are made alike first; otherwise one folder
  // could be listed twice.
  std::replace(current.begin(), current.end(), '\\', '/');
  if (current != GetProgramFolder()) places += ", " + current + "/" + base;
  return places;
}

// The lock covers the lookup only. The pointer returned is borrowed: it dangles once
// ForgetResourceLibraries runs or AttachProgramResources replaces this module's store.
const ResourceStore* StoreOf(ModuleHandle module) {
  if (!module) return nullptr;
  LibraryState& state = Libraries();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.byHandle.find(module);
  return it == state.byHandle.end() ? nullptr : it->second.store.get();
}

bool KeyFrom(const char* pointer, ResourceKey* key) {
  return ResourceKey::FromPointer(pointer, key);
}

}  // namespace

ModuleHandle LoadResourceLibrary(const char* name) {
  if (!name || !name[0]) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::string base = LibraryBaseName(name);
  std::string key = FoldedKey(base);
  LibraryState& state = Libraries();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The map is ordered by handle, so a name has to be searched for. A match becomes current and
    // goes through LoadLibrary again, but the file is not read a second time.
    for (auto& [handle, attached] : state.byHandle) {
      if (attached.key == key) {
        state.current = handle;
        return LoadLibrary(base.c_str());
      }
    }
  }
  std::string path = FindStoreFile(name, base);
  if (path.empty()) {
    DebugPrintf("LoadLibrary: %s not found\n", name);
    // Without its language pack the program ends before it can show anything, so this line
    // is all a user learns of why.
    std::fprintf(stderr, "kestro: the language pack %s is missing (looked for %s)\n", base.c_str(),
                 PlacesLookedIn(name, base).c_str());
    // Set after the messages, so that nothing called for them can overwrite the code the caller
    // reads.
    SetLastError(kErrorModNotFound);
    return nullptr;
  }
  std::unique_ptr<ResourceStore> store = ResourceStore::FromFile(path);
  if (!store) {
    SetLastError(kErrorBadExeFormat);
    return nullptr;
  }
  InstallStoreResourceProvider();
  // The name is registered before LoadLibrary is asked for it; the handle that comes back is the
  // key the store is filed under.
  RegisterBuiltinModule(base.c_str(), nullptr, 0);
  ModuleHandle handle = LoadLibrary(base.c_str());
  if (!handle) return nullptr;
  // Taken only now, so other threads' lookups do not wait while the file is read and checked.
  std::lock_guard<std::mutex> lock(state.mutex);
  state.byHandle[handle] = Attached{key, std::move(store)};
  state.current = handle;
  state.order.push_back(handle);
  return handle;
}

// Gives an existing module a store, replacing and freeing one it already had. Current and order
// are left alone, so the program's own store does not become the current or first library here.
bool AttachProgramResources(ModuleHandle module, const char* storeName) {
  if (!module || !storeName || !storeName[0]) return false;
  std::string base = LibraryBaseName(storeName);
  std::string path = FindStoreFile(storeName, base);
  std::unique_ptr<ResourceStore> store = path.empty() ? nullptr : ResourceStore::FromFile(path);
  if (!store) {
    DebugPrintf("Resources: the program's store %s is %s\n", base.c_str(),
                path.empty() ? "missing" : "damaged");
    return false;
  }
  InstallStoreResourceProvider();
  LibraryState& state = Libraries();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.byHandle[module] = Attached{FoldedKey(base), std::move(store)};
  return true;
}

ModuleHandle GetCurrentResourceLibrary() {
  LibraryState& state = Libraries();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.current;
}

const ResourceStore* GetResourceStore(ModuleHandle module) { return StoreOf(module); }

// Destroys the stores, so resource handles and data pointers obtained earlier must not be used
// afterwards.
void ForgetResourceLibraries() {
  LibraryState& state = Libraries();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.byHandle.clear();
  state.current = nullptr;
  state.order.clear();
}

ModuleHandle FirstResourceLibrary() {
  LibraryState& state = Libraries();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.order.empty() ? nullptr : state.order.front();
}

// The name comes before the type here, while the store's Find takes the type first. An Hrsrc is
// simply a pointer to the store's own record. The error code tells a module without a store from
// an unusable name or type.
Hrsrc FindResource(ModuleHandle module, const char* name, const char* type) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey typeKey, nameKey;
  if (!store || !KeyFrom(type, &typeKey) || !KeyFrom(name, &nameKey)) {
    SetLastError(store ? kErrorInvalidParameter : kErrorInvalidHandle);
    return nullptr;
  }
  Hrsrc found = store->Find(typeKey, nameKey);
  if (!found) SetLastError(1814);  // the system's "resource name not found"
  return found;
}

// Gives an address inside the store's bytes, with nothing copied or to be freed. The resource must
// come from this same module, since its offset is applied to this module's store.
const void* LoadResource(ModuleHandle module, Hrsrc resource) {
  const ResourceStore* store = StoreOf(module);
  if (!store || !resource) return nullptr;
  return store->Data(*resource);
}

const void* LockResource(const void* loaded) { return loaded; }

uint32_t SizeofResource(ModuleHandle module, Hrsrc resource) {
  return (StoreOf(module) && resource) ? resource->size : 0;
}

// Returns the bytes copied without the terminator; longer text is cut. With a bufferSize of 10, a
// 20-character string gives 9 characters, a NUL and a result of 9. The text is Windows-1252, one
// byte a character, so a cut cannot split one.
int LoadString(ModuleHandle module, uint32_t id, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  buffer[0] = '\0';
  const ResourceStore* store = StoreOf(module);
  std::string text;
  // The range is checked before the cast to 16 bits; otherwise id 65537 would wrap and read string
  // 1.
  if (!store || id == 0 || id > 0xFFFF || !store->GetString(static_cast<uint16_t>(id), &text))
    return 0;
  size_t count = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

// Returns the text uncut; a missing string and an empty one look the same to the caller.
std::string LoadStringText(ModuleHandle module, uint32_t id) {
  const ResourceStore* store = StoreOf(module);
  std::string text;
  if (!store || id == 0 || id > 0xFFFF || !store->GetString(static_cast<uint16_t>(id), &text))
    return std::string();
  return text;
}

// The tests run left to right, so without a store or a usable name the output is not touched. The
// menu, accelerator, cursor, icon and bitmap loaders below work the same way.
bool LoadDialogTemplate(ModuleHandle module, const char* name, DialogTemplate* out) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetDialog(key, out);
}

bool LoadMenuResource(ModuleHandle module, const char* name, std::vector<StoreMenuItem>* out) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetMenu(key, out);
}

bool LoadAcceleratorResource(ModuleHandle module, const char* name, std::vector<StoreAccel>* out) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetAccelerators(key, out);
}

bool LoadCursorResource(ModuleHandle module, const char* name, StoreImage* out) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetCursor(key, out);
}

bool LoadIconResource(ModuleHandle module, const char* name, StoreImage* out) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetIcon(key, out);
}

bool LoadBitmapResource(ModuleHandle module, const char* name, std::vector<uint8_t>* packedDib) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  return store && KeyFrom(name, &key) && store->GetBitmap(key, packedDib);
}

bool LoadPaletteResource(ModuleHandle module, const char* name, std::vector<uint8_t>* riff) {
  const ResourceStore* store = StoreOf(module);
  ResourceKey key;
  if (!store || !KeyFrom(name, &key)) return false;
  // Palettes are filed under a named type rather than a number, and have no typed read in the
  // store, so the lookup and the check are done here.
  const ResourceStore::Resource* r = store->Find(ResourceKey::Named(kPaletteResourceType), key);
  if (!r) return false;
  if (!CheckRiffPalette(store->Data(*r), r->size)) {
    DebugPrintf("Resource store %s: palette is damaged\n", store->Label().c_str());
    return false;
  }
  // Copies the whole RIFF image, headers included, so the result outlives the store. On the
  // failures above the caller's vector keeps its old contents.
  riff->assign(store->Data(*r), store->Data(*r) + r->size);
  return true;
}

}  // namespace plat
