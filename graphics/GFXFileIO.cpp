/*
 * Ties each stream to the handle beneath it: the constructors attach the stream only when the open
 * succeeds, and teardown closes the stream before the handle. A writer commits through Finish
 * alone; its destructor calls Finish(false), so a writer dropped early discards its temporary
 * file.
 */
#include "graphics/GFXFileIO.h"

#include "graphics/GFXChunk.h"

GfxFileReader::GfxFileReader(const char* path)
    : handle(path ? plat::CreateFile(path, plat::kGenericRead, plat::kFileShareRead,
                                     plat::kOpenExisting)
                  : plat::kInvalidFileHandle) {
  if (IsOpen()) {
    stream.Attach(handle);
  } else if (path) {
    GfxDebug("cannot open %s\n", path);
  }
}

GfxFileReader::~GfxFileReader() {
  stream.Close();
  if (IsOpen()) plat::CloseHandle(handle);
}

GfxFileWriter::GfxFileWriter(const char* path)
    : target(path ? path : ""),
      temporary(target + ".tmp"),
      handle(path ? plat::CreateFile(temporary.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways)
                  : plat::kInvalidFileHandle) {
  if (IsOpen()) {
    stream.Attach(handle);
  } else if (path) {
    GfxDebug("cannot create %s\n", path);
  }
}

bool GfxFileWriter::Finish(bool written) {
  if (!IsOpen()) return false;
  written = written && stream.GetStatus() == kStreamOk;
  stream.Close();
  // The flush stands left of the && so that it runs even after a failed write.
  written = plat::FlushFileBuffers(handle) && written;
  const bool closed = plat::CloseHandle(handle);
  // Marks the writer as finished, so the destructor's call returns at once.
  handle = plat::kInvalidFileHandle;
  bool placed = written && closed && plat::ReplaceFileByRename(temporary.c_str(), target.c_str());
  if (!placed) {
    GfxDebug("%s was not written whole; the old file stays\n", target.c_str());
    plat::DeleteFile(temporary.c_str());
  }
  return placed;
}

GfxFileWriter::~GfxFileWriter() { Finish(false); }
