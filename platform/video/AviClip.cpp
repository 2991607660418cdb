/*
 * Loads an AVI file whole into memory, validates it, and then gives out its 8-bit frames one
 * picture at a time. Parse reads the headers first, then gathers frames and sound through the
 * index or, without one, by walking the movie list. Frames stay as offsets into bytes_, while the
 * sound is copied out into one run. Each frame is drawn over the one before it in picture_, and
 * decoded_ records which frame that buffer holds. Loading decodes every frame once, so a clip with
 * a bad frame is refused before playback.
 */
#include "platform/video/AviClip.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace plat::video {

namespace {

// The first character lands in the low byte, matching what Get32 reads from the file: "RIFF"
// becomes 0x46464952.
constexpr uint32_t Tag(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr uint32_t kRiff = Tag("RIFF");
constexpr uint32_t kAvi = Tag("AVI ");
constexpr uint32_t kList = Tag("LIST");
constexpr uint32_t kHeaderList = Tag("hdrl");
constexpr uint32_t kMainHeader = Tag("avih");
constexpr uint32_t kStreamList = Tag("strl");
constexpr uint32_t kStreamHeader = Tag("strh");
constexpr uint32_t kStreamFormat = Tag("strf");
constexpr uint32_t kMovies = Tag("movi");
constexpr uint32_t kRecord = Tag("rec ");
constexpr uint32_t kIndex = Tag("idx1");
constexpr uint32_t kVideoType = Tag("vids");
constexpr uint32_t kAudioType = Tag("auds");
// The header and format sizes are minimums, so longer chunks pass; the index entry size is an
// exact stride.
constexpr uint32_t kMainHeaderSize = 56;
constexpr uint32_t kStreamHeaderSize = 56;
constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint32_t kWaveFormatSize = 16;
constexpr uint32_t kIndexEntrySize = 16;

// Does no bounds check: the caller must have shown that at + 3 lies inside b. Assembling single
// bytes makes the result independent of alignment and host byte order.
uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, uint32_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool Fail(const char* why) {
  DebugPrintf("AVI Load Failed: %s\n", why);
  return false;
}

// Walks the chunks of [begin, end), each checked to lie inside; false at the first that
// does not or that the visitor refuses.
template <typename Visit>
bool WalkChunks(const std::vector<uint8_t>& b, uint32_t begin, uint32_t end, Visit visit) {
  uint32_t at = begin;
  while (at < end) {
    if (end - at < 8) return Fail("a chunk header runs past its list");
    const uint32_t id = Get32(b, at);
    const uint32_t size = Get32(b, at + 4);
    // Subtracting from end cannot wrap, since the check above left at least 8 bytes; at + 8 + size
    // could wrap for a huge size and slip through.
    if (size > end - at - 8) return Fail("a chunk size runs past the end");
    if (!visit(id, at + 8, size)) return false;
    // Chunks are padded to an even length, so 5 bytes of data advance by 8 + 5 + 1 = 14. The sum
    // is taken in 64 bits and cut to end, which accepts a last odd chunk whose pad byte is absent.
    const uint64_t next = static_cast<uint64_t>(at) + 8 + size + (size & 1);
    at = static_cast<uint32_t>(std::min<uint64_t>(next, end));
  }
  return true;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

std::unique_ptr<AviClip> AviClip::Open(const char* path) {
  FileHandle file = CreateFile(path, kGenericRead, kFileShareRead, kOpenExisting);
  if (file == kInvalidFileHandle) {
    DebugPrintf("AVI Load Failed: %s\n", path ? path : "(null)");
    return nullptr;
  }
  uint32_t high = 0;
  const uint32_t size = GetFileSize(file, &high);
  std::vector<uint8_t> bytes;
  // Offsets are 32-bit throughout, so a file with a nonzero high size word is refused.
  bool ok = high == 0 && size != 0xFFFFFFFFu;
  if (ok) {
    bytes.resize(size);
    uint32_t read = 0;
    // An empty file skips the read and is turned down by Parse for lacking a RIFF header; a short
    // read counts as failure.
    ok = size == 0 || (ReadFile(file, bytes.data(), size, &read) && read == size);
  }
  CloseHandle(file);
  if (!ok) {
    DebugPrintf("AVI Load Failed: %s cannot be read\n", path);
    return nullptr;
  }
  auto clip = FromBytes(std::move(bytes));
  // Parse has already logged the reason by now; this adds which file it was.
  if (!clip) DebugPrintf("AVI Load Failed: %s\n", path);
  return clip;
}

std::unique_ptr<AviClip> AviClip::FromBytes(std::vector<uint8_t> bytes) {
  std::unique_ptr<AviClip> clip(new AviClip());
  clip->bytes_ = std::move(bytes);
  if (!clip->Parse()) return nullptr;
  return clip;
}

bool AviClip::Parse() {
  const auto& b = bytes_;
  if (b.size() < 12 || Get32(b, 0) != kRiff || Get32(b, 8) != kAvi)
    return Fail("not a RIFF AVI file");
  // The RIFF size counts from byte 8, so the chunks run from 12, after the form type, to 8 +
  // riffSize. Bytes beyond that are ignored.
  const uint32_t riffSize = Get32(b, 4);
  if (riffSize < 4 || riffSize > b.size() - 8) return Fail("the RIFF size runs past the end");
  bool headers = false;
  uint32_t indexBegin = 0;
  uint32_t indexSize = 0;
  bool indexed = false;
  const bool walked = WalkChunks(b, 12, 8 + riffSize, [&](uint32_t id, uint32_t at, uint32_t size) {
    if (id == kList) {
      if (size < 4) return Fail("a list without its type");
      const uint32_t type = Get32(b, at);
      if (type == kHeaderList) {
        headers = true;
        return ParseHeaders(at + 4, at + size);
      }
      if (type == kMovies) {
        // This points at the list's type, not its first chunk, because index offsets count from
        // there; ParseMovies is therefore started 4 bytes further on.
        moviesBegin_ = at;
        moviesEnd_ = at + size;
      }
    } else if (id == kIndex) {
      indexed = true;
      indexBegin = at;
      indexSize = size;
    }
    return true;
  });
  if (!walked) return false;
  if (!headers) return Fail("no header list");
  if (videoStream_ < 0) return Fail("no video stream");
  if (moviesEnd_ == 0) return Fail("no movie list");
  // Waits until the walk is over: the index may come after the movie list, and Collect needs the
  // stream numbers that the headers supply.
  const bool collected = indexed ? ReadIndex(indexBegin, indexBegin + indexSize)
                                 : ParseMovies(moviesBegin_ + 4, moviesEnd_);
  if (!collected) return false;
  if (frames_.empty() || frames_.size() != declaredFrames_)
    return Fail("the frame count does not match the frames");
  // The remainder is only taken when there is sound, whose format check guarantees a block size of
  // at least 1.
  if (hasAudio_ && audio_.size() % audioFormat_.nBlockAlign != 0)
    return Fail("the sound ends inside a sample");
  return CheckAllFrames();
}

bool AviClip::ParseHeaders(uint32_t begin, uint32_t end) {
  const auto& b = bytes_;
  bool mainHeader = false;
  const bool walked = WalkChunks(b, begin, end, [&](uint32_t id, uint32_t at, uint32_t size) {
    if (id == kMainHeader) {
      if (size < kMainHeaderSize) return Fail("short main header");
      mainHeader = true;
      microSecondsPerFrame_ = Get32(b, at);
      declaredFrames_ = Get32(b, at + 16);
      // These dimensions are only range-checked; the picture takes its size from the video
      // stream's bitmap header.
      const uint32_t width = Get32(b, at + 32);
      const uint32_t height = Get32(b, at + 36);
      if (width == 0 || height == 0 || width > kMaxClipWidth || height > kMaxClipHeight)
        return Fail("the frame size is outside 640 by 480");
    } else if (id == kList && size >= 4 && Get32(b, at) == kStreamList) {
      // Streams are numbered from their order in the header list, and chunk ids in the movie list
      // refer to them by that number.
      return ParseStream(at + 4, at + size, streams_++);
    }
    return true;
  });
  if (!walked) return false;
  if (!mainHeader) return Fail("no main header");
  if (microSecondsPerFrame_ == 0) return Fail("no frame rate");
  return true;
}

bool AviClip::ParseStream(uint32_t begin, uint32_t end, int stream) {
  // type carries over from the stream header to the format chunk. It stays 0 until a header is
  // seen, so a format that comes first falls through to the refusal at the end.
  const auto& b = bytes_;
  uint32_t type = 0;
  uint32_t length = 0;
  return WalkChunks(b, begin, end, [&](uint32_t id, uint32_t at, uint32_t size) {
    if (id == kStreamHeader) {
      if (size < kStreamHeaderSize) return Fail("short stream header");
      type = Get32(b, at);
      length = Get32(b, at + 32);
      if (type != kVideoType && type != kAudioType) return Fail("a stream neither video nor sound");
      if (type == kVideoType && videoStream_ >= 0) return Fail("a second video stream");
      if (type == kAudioType && audioStream_ >= 0) return Fail("a second sound stream");
      return true;
    }
    if (id != kStreamFormat) return true;
    if (type == kVideoType) {
      if (size < kBitmapHeaderSize) return Fail("short bitmap header");
      const int32_t width = static_cast<int32_t>(Get32(b, at + 4));
      const int32_t height = static_cast<int32_t>(Get32(b, at + 8));
      const uint16_t bits = Get16(b, at + 14);
      compression_ = Get32(b, at + 16);
      uint32_t colors = Get32(b, at + 32);
      if (bits != 8) return Fail("frames are not 8-bit");
      if (compression_ != kClipRgb && compression_ != kClipRle8) return Fail("unknown compression");
      // Uncompressed rows may run top-down (a negative height); run-length rows never do.
      topDown_ = height < 0 && compression_ == kClipRgb;
      // Widening before the negation matters because the lowest 32-bit height has no positive
      // 32-bit counterpart. A negative height on run-length data stays negative here and is
      // refused below.
      const int64_t rows = topDown_ ? -static_cast<int64_t>(height) : height;
      if (width <= 0 || rows <= 0 || width > kMaxClipWidth || rows > kMaxClipHeight)
        return Fail("the frame size is outside 640 by 480");
      // Zero stands for the full table of 256 colours, which then needs 256 * 4 = 1024 bytes after
      // the bitmap header.
      if (colors == 0) colors = 256;
      if (colors > 256 || size - kBitmapHeaderSize < colors * 4) return Fail("bad colour table");
      for (uint32_t i = 0; i < colors; ++i) {
        const uint32_t q = at + kBitmapHeaderSize + i * 4;
        // File entries are blue, green, red and an unused byte, so the first three are read in
        // reverse.
        palette_[i] = {b[q + 2], b[q + 1], b[q]};
      }
      width_ = width;
      height_ = static_cast<int>(rows);
      videoStream_ = stream;
      // When the stream's length disagrees with the main header, the count becomes a value no
      // frame list reaches, and Parse fails on its frame count check.
      declaredFrames_ = length == declaredFrames_ ? length : UINT32_MAX;
    } else if (type == kAudioType) {
      if (size < kWaveFormatSize) return Fail("short sound format");
      audioFormat_.wFormatTag = Get16(b, at);
      audioFormat_.nChannels = Get16(b, at + 2);
      audioFormat_.nSamplesPerSec = Get32(b, at + 4);
      audioFormat_.nAvgBytesPerSec = Get32(b, at + 8);
      audioFormat_.nBlockAlign = Get16(b, at + 12);
      audioFormat_.wBitsPerSample = Get16(b, at + 14);
      // The derived fields must agree with the basic ones: 16-bit stereo at 22050 gives a block of
      // 2 * 16 / 8 = 4 bytes and 88200 bytes a second.
      const WaveFormatEx& f = audioFormat_;
      const uint32_t rate = f.nSamplesPerSec;
      if (f.wFormatTag != kWaveFormatPcm || (f.nChannels != 1 && f.nChannels != 2) ||
          (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) ||
          (rate != 11025 && rate != 22050 && rate != 44100) ||
          f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 ||
          f.nAvgBytesPerSec != rate * f.nBlockAlign)
        return Fail("sound is not PCM of the supported formats");
      audioStream_ = stream;
      hasAudio_ = true;
    } else {
      return Fail("a stream format before its header");
    }
    return true;
  });
}

// Splits an id such as "01wb" into stream 1 and kind "wb". The caller must have checked that
// offset and size lie inside bytes_. Chunks of other streams or kinds are passed over.
bool AviClip::Collect(uint32_t id, uint32_t offset, uint32_t size) {
  const uint8_t c0 = id & 0xFF;
  const uint8_t c1 = (id >> 8) & 0xFF;
  if (!IsDigit(c0) || !IsDigit(c1)) return true;  // padding and other chunks
  const int stream = (c0 - '0') * 10 + (c1 - '0');
  const uint16_t kind = static_cast<uint16_t>(id >> 16);
  if (stream == videoStream_ && (kind == ('d' | 'b' << 8) || kind == ('d' | 'c' << 8))) {
    frames_.push_back({offset, size});
  } else if (stream == audioStream_ && kind == ('w' | 'b' << 8)) {
    // Sound pieces lie between the frames, so they are joined here in the order they are met.
    audio_.insert(audio_.end(), bytes_.begin() + offset, bytes_.begin() + offset + size);
  } else if (stream == videoStream_ && kind == ('p' | 'c' << 8)) {
    // A single palette_ serves the whole clip, so a change midway could not be shown.
    return Fail("palette changes are not supported");
  }
  return true;
}

bool AviClip::ParseMovies(uint32_t begin, uint32_t end) {
  return WalkChunks(bytes_, begin, end, [&](uint32_t id, uint32_t at, uint32_t size) {
    if (id == kList) {
      // Record lists only group chunks and are walked like the movie list itself; other lists are
      // skipped.
      if (size < 4 || Get32(bytes_, at) != kRecord) return true;
      return ParseMovies(at + 4, at + size);
    }
    return Collect(id, at, size);
  });
}

bool AviClip::ReadIndex(uint32_t begin, uint32_t end) {
  const auto& b = bytes_;
  if ((end - begin) % kIndexEntrySize != 0) return Fail("the index ends inside an entry");
  // Offsets count from the movie list's type, as writers do; some count from the file start.
  uint32_t base = moviesBegin_;
  for (uint32_t at = begin; at < end; at += kIndexEntrySize) {
    const uint32_t id = Get32(b, at);
    const uint32_t where = Get32(b, at + 8);
    const uint32_t size = Get32(b, at + 12);
    // A record entry refers to a list, whose chunk starts with "LIST" and not with this id, so it
    // would fail the match below.
    if (id == kRecord) continue;
    // The range is tested before Get32 touches the chunk header, and that header must repeat the
    // entry's id and size. The 64-bit sum keeps a large offset from wrapping back into range.
    auto fits = [&](uint32_t from) {
      const uint64_t chunk = static_cast<uint64_t>(from) + where;
      return chunk >= moviesBegin_ + 4 && chunk + 8 <= moviesEnd_ &&
             Get32(b, static_cast<uint32_t>(chunk)) == id &&
             Get32(b, static_cast<uint32_t>(chunk) + 4) == size && chunk + 8 + size <= moviesEnd_;
    };
    // With the list type at 2048, the first chunk is at 2052: an offset of 4 fits the list base,
    // while 2052 fits only the file start. The choice then holds for the entries that follow.
    if (at == begin && !fits(base) && fits(0)) base = 0;
    if (!fits(base)) return Fail("an index entry points outside the movie list");
    if (!Collect(id, base + where + 8, size)) return false;
  }
  return true;
}

bool AviClip::CheckAllFrames() {
  picture_.assign(static_cast<size_t>(width_) * height_, 0);
  for (const Span& frame : frames_) {
    if (!DecodeInto(frame)) return false;
  }
  // The buffer now holds the last frame, so asking for an earlier one makes DecodeFrame start
  // over.
  decoded_ = FrameCount() - 1;
  return true;
}

bool AviClip::DecodeInto(const Span& frame) {
  const uint8_t* data = bytes_.data() + frame.offset;
  if (frame.size == 0) return true;  // a dropped frame repeats the last one
  if (compression_ == kClipRle8) return DecodeRle(data, frame.size);
  // Uncompressed rows are padded to 4 bytes: a width of 322 gives a stride of 324. picture_ has no
  // padding, hence the copy row by row.
  const uint32_t stride = (static_cast<uint32_t>(width_) + 3) & ~3u;
  if (frame.size < stride * static_cast<uint32_t>(height_)) return Fail("a frame is short");
  for (int row = 0; row < height_; ++row) {
    const int to = topDown_ ? row : height_ - 1 - row;
    std::memcpy(&picture_[static_cast<size_t>(to) * width_], data + row * stride,
                static_cast<size_t>(width_));
  }
  return true;
}

bool AviClip::DecodeRle(const uint8_t* d, uint32_t size) {
  int x = 0;
  int row = 0;  // from the bottom
  uint32_t p = 0;
  // Reserves count pixels in the current row and moves x past them, or gives null if they do not
  // fit. It relies on x never exceeding width_, which the check after a skip maintains.
  auto place = [&](int count) -> uint8_t* {
    if (row >= height_ || count > width_ - x) return nullptr;
    uint8_t* out = &picture_[static_cast<size_t>(height_ - 1 - row) * width_ + x];
    x += count;
    return out;
  };
  while (p < size) {
    if (size - p < 2) return Fail("a run is cut short");
    const uint8_t count = d[p];
    const uint8_t value = d[p + 1];
    p += 2;
    // A nonzero count repeats one colour: the bytes 4, 7 write four pixels of colour 7. A zero
    // count makes the second byte a command or a literal length.
    if (count > 0) {
      uint8_t* out = place(count);
      if (!out) return Fail("a run runs outside the frame");
      std::memset(out, value, count);
    } else if (value == 0) {
      x = 0;
      // The row may pass the top here, since a line end after the last row is harmless; place
      // refuses only when pixels would be written there.
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (size - p < 2) return Fail("a skip is cut short");
      // Skipped pixels keep what the previous frame left, which is why frames must be decoded in
      // order.
      x += d[p];
      row += d[p + 1];
      p += 2;
      if (x > width_) return Fail("a skip runs outside the frame");
    } else {
      // Literal runs are padded to an even length, so 5 pixels take 6 bytes; the pad may be absent
      // at the very end of the data.
      const uint32_t padded = value + (value & 1u);
      if (size - p < value) return Fail("a literal run is cut short");
      uint8_t* out = place(value);
      if (!out) return Fail("a literal run runs outside the frame");
      std::memcpy(out, d + p, value);
      p += std::min(padded, size - p);
    }
  }
  return true;
}

const uint8_t* AviClip::DecodeFrame(int index) {
  if (index < 0 || index >= FrameCount()) return nullptr;
  // Going back means replaying from a cleared picture: from frame 10 to 3 decodes 0 through 3,
  // while from 10 to 12 decodes just 11 and 12.
  if (index < decoded_) {
    std::fill(picture_.begin(), picture_.end(), 0);
    decoded_ = -1;
  }
  while (decoded_ < index) DecodeInto(frames_[static_cast<size_t>(++decoded_)]);
  // The pointer leads into the clip's own buffer, width_ bytes per row from the top, and a later
  // call may overwrite the pixels.
  return picture_.data();
}

uint32_t AviClip::LengthMs() const {
  // The product needs 64 bits, as microseconds pass the 32-bit range after about 71 minutes. The
  // result rounds down: 100 frames of 66667 give 6666 ms.
  return static_cast<uint32_t>(static_cast<uint64_t>(microSecondsPerFrame_) * frames_.size() /
                               1000);
}

}  // namespace plat::video
