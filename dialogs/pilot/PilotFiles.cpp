/*
 * Reads and writes pilot files as whole blocks of bytes and wraps the few folder operations the
 * pilot code needs. A write passes through WriteAll, a flush, a close and a rename, in that order,
 * and a failure after the temporary file is opened leads to that file's deletion. A fault setting
 * shared by the namespace can cut WriteAll short for tests.
 */
#include "dialogs/pilot/PilotFiles.h"

#include <algorithm>

#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace pilotfiles {

namespace {

// Stays in force for every later write until it is set again.
int64_t gWriteFaultAfter = -1;

// Writes through the handle, stopping where a test's fault would strike.
bool WriteAll(plat::FileHandle file, const std::vector<uint8_t>& bytes) {
  size_t allowed = bytes.size();
  if (gWriteFaultAfter >= 0) allowed = std::min(allowed, static_cast<size_t>(gWriteFaultAfter));
  size_t done = 0;
  while (done < allowed) {
    // Writes at most 1 MiB per call, which also keeps the length within 32 bits.
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(allowed - done, 1u << 20));
    uint32_t written = 0;
    if (!plat::WriteFile(file, bytes.data() + done, chunk, &written) || written != chunk)
      return false;
    done += chunk;
  }
  // With the fault at 10 and 25 bytes to write, 10 reach the file and the result is false. A fault
  // at or beyond the size changes nothing.
  return done == bytes.size();
}

}  // namespace

void SetWriteFaultAfter(int64_t bytes) { gWriteFaultAfter = bytes; }

bool ReadWhole(const std::string& name, std::vector<uint8_t>* bytes, size_t limit) {
  bytes->clear();
  plat::FileHandle file = plat::CreateFile(name.c_str(), plat::kGenericRead, plat::kFileShareRead,
                                           plat::kOpenExisting, plat::kFileAttributeNormal);
  if (file == plat::kInvalidFileHandle) return false;
  uint32_t high = 0;
  const uint64_t size = plat::GetFileSize(file, &high) | (static_cast<uint64_t>(high) << 32);
  bytes->resize(static_cast<size_t>(std::min<uint64_t>(size, limit)));
  uint32_t got = 0;
  // An empty file counts as read successfully, with no bytes; a short read counts as a failure.
  const bool ok = bytes->empty() || (plat::ReadFile(file, bytes->data(),
                                                    static_cast<uint32_t>(bytes->size()), &got) &&
                                     got == bytes->size());
  plat::CloseHandle(file);
  if (!ok) bytes->clear();
  return ok;
}

bool Exists(const std::string& name) {
  const uint32_t attributes = plat::GetFileAttributes(name.c_str());
  return attributes != plat::kInvalidFileAttributes &&
         (attributes & plat::kFileAttributeDirectory) == 0;
}

bool WriteWhole(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string temporary = name + ".tmp";
  plat::FileHandle file = plat::CreateFile(temporary.c_str(), plat::kGenericWrite, 0,
                                           plat::kCreateAlways, plat::kFileAttributeNormal);
  if (file == plat::kInvalidFileHandle) {
    plat::DebugPrintf("Pilot file %s cannot be written (error %u)\n", name.c_str(),
                      plat::GetLastError());
    return false;
  }
  bool ok = WriteAll(file, bytes) && plat::FlushFileBuffers(file);
  // The close stands first in the expression so that it runs even after a failed write. The rename
  // below needs the handle closed, as the file was opened without sharing.
  ok = plat::CloseHandle(file) && ok;
  if (ok) ok = plat::ReplaceFileByRename(temporary.c_str(), name.c_str());
  if (!ok) {
    plat::DebugPrintf("Pilot file %s was not written (error %u); the old one stays\n", name.c_str(),
                      plat::GetLastError());
    plat::DeleteFile(temporary.c_str());
  }
  return ok;
}

bool Remove(const std::string& name) { return plat::DeleteFile(name.c_str()); }

bool RenameTo(const std::string& from, const std::string& to) {
  return plat::MoveFile(from.c_str(), to.c_str());
}

std::vector<std::string> List(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  plat::FindData found;
  const std::string search = folder + "\\" + pattern;
  plat::FindHandle find = plat::FindFirstFile(search.c_str(), &found);
  // No match and a missing folder both end here with an empty list.
  if (find == plat::kInvalidFindHandle) return names;
  do {
    if (!found.isDirectory) names.push_back(found.name);
  } while (plat::FindNextFile(find, &found));
  plat::FindClose(find);
  return names;
}

}  // namespace pilotfiles
