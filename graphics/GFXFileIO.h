// The files of the graphics loaders and writers: a reader opens with shared reading of an
// existing file, a writer writes a temporary file beside the target and puts it in place
// only when all of it was written, so a failed write leaves the old file as it was; both
// close the handle when they go.
#pragma once

#include <string>

#include "foundation/FileStream.h"

class GfxFileReader {
 public:
  explicit GfxFileReader(const char* path);
  ~GfxFileReader();
  GfxFileReader(const GfxFileReader&) = delete;
  GfxFileReader& operator=(const GfxFileReader&) = delete;
  bool IsOpen() const { return handle != plat::kInvalidFileHandle; }
  StreamIO& Stream() { return stream; }

 private:
  plat::FileHandle handle;
  FileRStream stream;
};

class GfxFileWriter {
 public:
  explicit GfxFileWriter(const char* path);
  ~GfxFileWriter();
  GfxFileWriter(const GfxFileWriter&) = delete;
  GfxFileWriter& operator=(const GfxFileWriter&) = delete;
  bool IsOpen() const { return handle != plat::kInvalidFileHandle; }
  StreamIO& Stream() { return stream; }
  // Closes the file and puts it in place; false (the old file untouched) when the data did
  // not all reach it.
  bool Finish(bool written);

 private:
  std::string target;
  std::string temporary;
  plat::FileHandle handle;
  FileWStream stream;
};
