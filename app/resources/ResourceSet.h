// A named set of data files kept in one volume archive, with a folder of loose files beside
// it whose files win over the archive's entries. Typed loaders give a bitmap, font, palette
// or wave by file name; a small file interface serves the files the parts parse themselves.
// When a volume is not where the program runs, the set looks for it on the installation
// source and asks for the data disc.
//
// The reader holds one current file: callers open, read and close in sequence. Every loaded
// object belongs to the caller.
#pragma once

#include <memory>

#include "foundation/Types.h"

class CWave;
class GFXBitmap;
class GFXFont;
class GFXPalette;
class VolReader;

class ResourceSet {
 public:
  ResourceSet();
  ~ResourceSet();
  ResourceSet(const ResourceSet&) = delete;
  ResourceSet& operator=(const ResourceSet&) = delete;

  // The installation source folder (ending with a separator), or none for null.
  static void SetSourcePath(const char* path);
  static const char* GetSourcePath();

  // Stores the names (null folder: "."), reopens the volume and sets the loose folder;
  // whether the volume is open.
  bool Mount(const char* volume, const char* folder);
  // Closes the volume (its worker ends); the names stay, so Mount could open it again.
  void Unmount();
  VolReader* GetManager() { return reader_.get(); }
  VolReader* GetManagerForScenery() { return reader_.get(); }
  const char* GetVolumeName() const { return volume_; }
  const char* GetFolder() const { return folder_; }
  // Opens the volume when none is open; true when the reader is open and without error.
  bool EnsureOpen();

  bool OpenFile(const char* name);
  void CloseFile();
  // Reads elementSize x count bytes; the bytes by which the position advanced.
  u32 Read(void* buffer, u32 elementSize, u32 count);
  // False for a negative position or a reader in error.
  bool Seek(i32 position);
  // One line ended by a carriage return and line feed, stored without them and always
  // terminated; null at the end, on an error, or for a line of limit bytes or more.
  char* ReadLine(char* buffer, u32 limit);

  // Null, with a debug line, when the file is missing or does not load.
  GFXBitmap* LoadBitmap(const char* name, u32 flags);
  GFXFont* LoadFont(const char* name);
  GFXPalette* LoadPalette(const char* name, u32 flags);
  // The sound of that number: the file "<number>.wav".
  CWave* LoadWave(u32 number);

 private:
  bool OpenVolume();
  bool OpenNamedFile(const char* name);
  // Returns once the file at path is there; the user may end the program instead.
  void PromptForDisc(const char* path);
  static void LoadDiscPromptText();
  template <class T, class LoadFn>
  T* LoadTyped(const char* name, const char* failure, LoadFn&& load);

  std::unique_ptr<VolReader> reader_;
  char folder_[32] = ".";
  char volume_[32] = "";
};

extern ResourceSet gCommonResources;
extern ResourceSet gRegionResources;
extern ResourceSet gLanguageResources;
