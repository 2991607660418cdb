// How the 3D library opens its files (shapes, material lists, textures) by name. A stack of
// stream providers, the volume archives of the resource sets, is asked first, top down; with
// no provider registered the name is looked up along a search path on disk. A load given a
// path with a directory makes that directory the search path for its duration, so the
// files it pulls in by bare name are found beside it.
//
// Names come from data files, so the finder serves only names inside the data: a name with
// a drive, a leading separator or a ".." component is refused. Both "\" and "/" separate,
// and names match without regard to case.
#pragma once

#include <memory>
#include <string>

#include "foundation/Stream.h"
#include "foundation/Types.h"

class VolumeStream;

// Gives a stream from ResourceFinder::Open back through ResourceFinder::Close.
struct ResourceStreamCloser {
  void operator()(StreamIO* stream) const;
};
// An open resource file: a provider reading it (never deleted) or a disk stream of its own.
using ResourceStream = std::unique_ptr<StreamIO, ResourceStreamCloser>;

class ResourceFinder {
 public:
  // The longest search path kept.
  static constexpr u32 kMaxSearchPath = 259;

  static void SetSearchPath(const char* path);
  static const char* GetSearchPath();
  // The platform's path search of name along the search path: the length of the full path
  // written into buffer, 0 when not found (or when it does not fit).
  static u32 Search(const char* name, u32 bufferLength, char* buffer);
  static std::string Search(const char* name);

  static void PushProvider(VolumeStream* provider);
  // Removes and returns the top provider; null when there is none.
  static VolumeStream* PopProvider();
  // Replaces the top provider, or pushes when the stack is empty.
  static void SetTopProvider(VolumeStream* provider);
  static VolumeStream* GetTopProvider();
  static i32 GetProviderCount();
  // The provider that served the last successful open and has not been closed.
  static VolumeStream* GetOpenProvider();

  // A read stream of the named file, or null. A provider-served stream is the provider
  // itself, reading that file until it is closed.
  static ResourceStream Open(const char* name);
  // Closes a stream from Open (what its owner does when it goes). Providers stay
  // registered; disk streams are deleted.
  static void Close(StreamIO* stream);

  // Whether a name stays inside the data: not empty, no drive, no leading separator, no
  // ".." component.
  static bool IsSafeName(const char* name);
};

// Splits a path into its directory and file parts; a directory part becomes the whole
// search path until the scope ends. A path the finder would refuse gives an empty file
// part, so that nothing is opened through the scope.
class SearchPathScope {
 public:
  explicit SearchPathScope(const char* path);
  ~SearchPathScope();
  SearchPathScope(const SearchPathScope&) = delete;
  SearchPathScope& operator=(const SearchPathScope&) = delete;

  const char* GetFileName() const { return file.c_str(); }
  const char* GetDirectory() const { return directory.c_str(); }
  bool IsActive() const { return active; }
  bool IsValid() const { return valid; }

 private:
  std::string saved;
  std::string directory;
  std::string file;
  bool active = false;
  bool valid = true;
};
