/*
 * Opens named files through one VolReader per set and hands them out as raw bytes, lines or
 * finished objects. Mount stores the names and tries the volume; OpenVolume looks under the plain
 * name, then under the installation source, then asks for the disc. OpenFile and the typed loaders
 * share OpenNamedFile, which may reopen the volume and so bring up that prompt in the middle of a
 * load. The source path and the disc question are file-wide, so the sets share them.
 */
#include "app/resources/ResourceSet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/resources/Wave.h"
#include "app/services/UiServices.h"
#include "foundation/VolReader.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "ui/MessageBox.h"

ResourceSet gCommonResources;
ResourceSet gRegionResources;
ResourceSet gLanguageResources;

namespace {

char gSourcePath[256] = "";
char gDiscQuestion[128] = "";
bool gDiscQuestionLoaded = false;

constexpr int kDataDisc = 1;
constexpr uint32_t kStyleRetryCancel = 5;
constexpr uint32_t kStyleOkCancel = 1;
constexpr int kAnswerOk = 1;
constexpr int kNoBox = -1;
constexpr int kDiscPromptRounds = 8;
constexpr uint32_t kDiscQuestionString = 63;
// Debugger lines are cut to this many characters.
constexpr size_t kDebugLineLength = 127;

// Cuts to size - 1 characters and terminates; null becomes an empty string. A 32-byte name field
// thus keeps 31 characters.
void CopyCut(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// The format must hold exactly one %s, which takes the name.
void DebugLine(const char* format, const char* name) {
  char line[kDebugLineLength + 1];
  if (std::snprintf(line, sizeof line, format, name ? name : "") < 0) return;
  plat::OutputDebugString(line);
}

}  // namespace

ResourceSet::ResourceSet() : reader_(std::make_unique<VolReader>()) {}

// Defined here because unique_ptr needs the complete VolReader to delete it, and the header only
// declares that class.
ResourceSet::~ResourceSet() = default;

void ResourceSet::SetSourcePath(const char* path) {
  CopyCut(gSourcePath, sizeof gSourcePath, path);
}

const char* ResourceSet::GetSourcePath() { return gSourcePath; }

bool ResourceSet::Mount(const char* volume, const char* folder) {
  CopyCut(folder_, sizeof folder_, folder ? folder : ".");
  CopyCut(volume_, sizeof volume_, volume);
  // Without this OpenVolume would find the reader open and return true with the old archive still
  // in place.
  reader_->CloseVolume();
  const bool open = OpenVolume();
  // Set whether or not the volume opened, so the loose folder follows the new mount either way.
  reader_->SetLooseFileDirectory(folder_);
  return open;
}

void ResourceSet::Unmount() { reader_->CloseVolume(); }

bool ResourceSet::EnsureOpen() {
  // The result is not used, since the reader's own state decides below. This call can bring up the
  // disc prompt.
  if (!reader_->IsOpen()) OpenVolume();
  const u32 status = reader_->GetStatus();
  // With no file open the reader answers that it has nothing to read from; that is no
  // error of the set.
  return reader_->IsOpen() && (status == kStreamOk || status == kStreamNoParent);
}

bool ResourceSet::OpenVolume() {
  if (reader_->IsOpen()) return true;
  if (reader_->OpenVolume(volume_)) return true;
  // Without a source or a volume name there is no path to look for, so the user is not asked.
  if (!gSourcePath[0] || !volume_[0]) return false;
  // The source must end with its separator: "D:\" and "a.vol" give "D:\Velantro07\Kestro\a.vol".
  std::string path = std::string(gSourcePath) + "Velantro07\\Kestro\\" + volume_;
  if (path.size() > 255) path.resize(255);
  if (reader_->OpenVolume(path.c_str())) return true;
  PromptForDisc(path.c_str());
  if (reader_->OpenVolume(path.c_str())) return true;
  // The prompt found the file and it still does not open: asking again would never end.
  DebugLine("ResourceSet: %s is there but cannot be opened\n", path.c_str());
  return false;
}

void ResourceSet::PromptForDisc(const char* path) {
  // A user who neither brings the disc nor quits is asked a bounded number of times; a
  // box that cannot be shown cannot ask again. Either way the volume stays missing.
  for (int round = 0; round < kDiscPromptRounds; ++round) {
    if (FindDataFileOrPrompt(gApplication.mainWindow, kDataDisc, path, kStyleRetryCancel)) return;
    LoadDiscPromptText();
    int answer = ShowMessageBox(gApplication.mainWindow, gDiscQuestion, kStyleOkCancel);
    // OK confirms quitting. Another answer starts the next round, which looks for the file again,
    // up to eight rounds.
    if (answer == kAnswerOk) {
      MainWindow::EmergencyExit();
      return;  // only where the exit is replaced (tests)
    }
    if (answer == kNoBox) break;
  }
  DebugLine("ResourceSet: gave up asking for %s\n", path);
}

void ResourceSet::LoadDiscPromptText() {
  if (gDiscQuestionLoaded) return;
  // Set before the load, so a string that fails to load is not tried again and the question keeps
  // what the buffer holds.
  gDiscQuestionLoaded = true;
  plat::LoadString(gApplication.resourceLibrary, kDiscQuestionString, gDiscQuestion,
                   sizeof gDiscQuestion);
}

bool ResourceSet::OpenNamedFile(const char* name) {
  if (!name) return false;
  if (reader_->OpenByName(name)) return true;
  if (!gSourcePath[0]) return false;
  // A reader in error may have lost its volume. OpenVolume returns at once if it is still open,
  // and the name is then tried a second time.
  if (reader_->GetStatus() != kStreamOk) OpenVolume();
  return reader_->OpenByName(name);
}

bool ResourceSet::OpenFile(const char* name) { return OpenNamedFile(name); }

void ResourceSet::CloseFile() { reader_->Close(); }

u32 ResourceSet::Read(void* buffer, u32 elementSize, u32 count) {
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32. The upper bound keeps the count
  // within the signed position.
  const u64 bytes = static_cast<u64>(elementSize) * count;
  if (!buffer || bytes == 0 || bytes > 0x7FFFFFFF) return 0;
  const i32 before = reader_->GetPosition();
  reader_->Read(static_cast<u32>(bytes), buffer);
  // Measuring by position makes a read cut short return the bytes it did get.
  const i32 after = reader_->GetPosition();
  return after > before ? static_cast<u32>(after - before) : 0;
}

bool ResourceSet::Seek(i32 position) {
  if (position < 0 || reader_->GetStatus() != kStreamOk) return false;
  return reader_->SetPosition(position);
}

char* ResourceSet::ReadLine(char* buffer, u32 limit) {
  if (!buffer || limit == 0) return nullptr;
  buffer[0] = '\0';
  if (reader_->GetStatus() != kStreamOk) return nullptr;
  for (u32 stored = 0; stored < limit; ++stored) {
    u8 byte = 0;
    // A last line without a carriage return ends here: the result is null, though the buffer holds
    // its characters.
    if (!reader_->Read(1, &byte)) {
      buffer[stored] = '\0';
      return nullptr;
    }
    // Tested before the full-buffer check, so limit 4 still takes "abc": its carriage return
    // arrives at stored 3. With "abcd" the d arrives there and the line is refused.
    if (byte == '\r') {
      buffer[stored] = '\0';
      u8 lineFeed = 0;
      // The byte after the carriage return is dropped without a look at its value.
      reader_->Read(1, &lineFeed);
      return buffer;
    }
    // A line that fills the buffer is refused, and the buffer is still terminated.
    if (stored + 1 == limit) {
      buffer[stored] = '\0';
      return nullptr;
    }
    buffer[stored] = static_cast<char>(byte);
  }
  return nullptr;
}

// The load function gets the reader with the file open and returns a new object or null. The file
// is closed again after success and failure alike.
template <class T, class LoadFn>
T* ResourceSet::LoadTyped(const char* name, const char* failure, LoadFn&& load) {
  T* object = nullptr;
  if (OpenNamedFile(name)) {
    object = load(*reader_);
    CloseFile();
  }
  if (!object) DebugLine(failure, name);
  return object;
}

GFXBitmap* ResourceSet::LoadBitmap(const char* name, u32 flags) {
  return LoadTyped<GFXBitmap>(name, "BMP Load Failed: %s\n", [&](StreamIO& stream) {
    return GFXBitmap::LoadStream(stream, flags, 0);
  });
}

GFXFont* ResourceSet::LoadFont(const char* name) {
  return LoadTyped<GFXFont>(name, "Font Load Failed: %s\n",
                            [](StreamIO& stream) { return GFXFont::LoadStream(stream); });
}

GFXPalette* ResourceSet::LoadPalette(const char* name, u32 flags) {
  return LoadTyped<GFXPalette>(name, "PAL Load Failed: %s\n", [&](StreamIO& stream) {
    return GFXPalette::LoadStream(stream, flags);
  });
}

CWave* ResourceSet::LoadWave(u32 number) {
  const std::string name = CWave::MakeFileName(nullptr, number);
  return LoadTyped<CWave>(name.c_str(), "WAV Load Failed: %s\n", [](VolReader& reader) {
    // Held by a unique_ptr so that a failed load frees the wave; release passes it to the caller
    // on success.
    auto wave = std::make_unique<CWave>();
    VolFileStream* file = reader.GetCurrentFile();
    // The body size inside the file is checked against the file's own size.
    const u32 available = file ? file->GetSize() : 0;
    return wave->LoadFromStream(&reader, available) ? wave.release() : nullptr;
  });
}
