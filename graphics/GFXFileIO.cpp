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
    : handle(path ? plat::CreateFile(path, plat::kGenericWrite, 0, plat::kCreateAlways)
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
  const bool closed = plat::CloseHandle(handle);
  handle = plat::kInvalidFileHandle;
  return written && closed;
}

GfxFileWriter::~GfxFileWriter() { Finish(false); }
