/*
 * Turns frames, a palette and optional sound into the bytes of an AVI clip, built in memory.
 * WriteClip lays down the headers, then the movie list, where a frame's chunk is followed by its
 * share of the sound, then the index if asked for. Chunks nest through Out, which leaves a gap for
 * a size and fills it when the chunk ends, so an inner chunk must be closed before the one around
 * it. Compressed frames come from EncodeRle8, which finds the stretches that changed since the
 * previous frame and has EmitSpan code them; uncompressed ones come from RawFrame.
 */
#include <cstring>

#include "platform/video/AviClip.h"

namespace plat::video {

namespace {

class Out {
 public:
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Put16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void PutTag(const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }
  void PutBytes(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
  // Opens a chunk (a list when type is given) and answers where its size goes.
  size_t Begin(const char* id, const char* type = nullptr) {
    PutTag(id);
    // The position handed back is that of the size field, not of the id. A list's type tag comes
    // after the field and so counts towards the size.
    const size_t at = bytes.size();
    Put32(0);
    if (type) PutTag(type);
    return at;
  }
  void End(size_t at) {
    // The id and the size field itself are not counted. An odd body is followed by a zero byte
    // that keeps the next chunk on an even offset: a body of 5 bytes stores 5 but takes 6, and the
    // enclosing list counts the 6.
    const uint32_t size = static_cast<uint32_t>(bytes.size() - at - 4);
    std::memcpy(&bytes[at], &size, 4);
    if (size & 1) bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

// Rate divided by scale is the number of units a second. For video that is 1000000 over the frame
// time, so 100000 microseconds give 10 frames a second; for sound it is bytes a second over bytes
// a block.
void PutStreamHeader(Out& o, const char* type, uint32_t handler, uint32_t scale, uint32_t rate,
                     uint32_t length, uint32_t sampleSize, int width, int height) {
  const size_t h = o.Begin("strh");
  o.PutTag(type);
  o.Put32(handler);
  o.Put32(0);  // flags
  o.Put32(0);  // priority and language
  o.Put32(0);  // initial frames
  o.Put32(scale);
  o.Put32(rate);
  o.Put32(0);  // start
  o.Put32(length);
  o.Put32(0);  // suggested buffer size
  o.Put32(0xFFFFFFFFu);
  o.Put32(sampleSize);
  o.Put16(0);
  o.Put16(0);
  o.Put16(static_cast<uint16_t>(width));
  o.Put16(static_cast<uint16_t>(height));
  o.End(h);
}

void PutHeaders(Out& o, const ClipWriterInput& in) {
  const size_t hdrl = o.Begin("LIST", "hdrl");
  const size_t avih = o.Begin("avih");
  const uint32_t frames = static_cast<uint32_t>(in.frames.size());
  o.Put32(in.microSecondsPerFrame);
  o.Put32(0);
  o.Put32(0);
  o.Put32(in.withIndex ? 0x10u : 0u);  // has an index
  o.Put32(frames);
  o.Put32(0);
  o.Put32(in.withAudio ? 2 : 1);
  o.Put32(0);
  o.Put32(static_cast<uint32_t>(in.width));
  o.Put32(static_cast<uint32_t>(in.height));
  for (int i = 0; i < 4; ++i) o.Put32(0);
  o.End(avih);

  // The order of the stream lists numbers the streams: video is 0 and sound is 1, which the chunk
  // ids 00dc and 01wb in WriteClip depend on.
  const size_t vstrl = o.Begin("LIST", "strl");
  PutStreamHeader(o, "vids", in.runLength ? 0x656C726Du /* mrle */ : 0u, in.microSecondsPerFrame,
                  1000000, frames, 0, in.width, in.height);
  const size_t vstrf = o.Begin("strf");
  const uint32_t stride = (static_cast<uint32_t>(in.width) + 3) & ~3u;
  o.Put32(40);
  o.Put32(static_cast<uint32_t>(in.width));
  // A positive height declares the rows bottom-up, the order in which RawFrame and EncodeRle8
  // write them.
  o.Put32(static_cast<uint32_t>(in.height));
  o.Put16(1);
  o.Put16(8);
  o.Put32(in.runLength ? kClipRle8 : kClipRgb);
  o.Put32(stride * static_cast<uint32_t>(in.height));
  o.Put32(0);
  o.Put32(0);
  o.Put32(256);
  o.Put32(0);
  for (const ClipColor& c : in.palette) {
    o.bytes.push_back(c.blue);
    o.bytes.push_back(c.green);
    o.bytes.push_back(c.red);
    o.bytes.push_back(0);
  }
  o.End(vstrf);
  o.End(vstrl);

  if (in.withAudio) {
    const WaveFormatEx& f = in.audioFormat;
    const size_t astrl = o.Begin("LIST", "strl");
    PutStreamHeader(o, "auds", 0, f.nBlockAlign, f.nAvgBytesPerSec,
                    static_cast<uint32_t>(in.audio.size() / f.nBlockAlign), f.nBlockAlign, 0, 0);
    const size_t astrf = o.Begin("strf");
    o.Put16(f.wFormatTag);
    o.Put16(f.nChannels);
    o.Put32(f.nSamplesPerSec);
    o.Put32(f.nAvgBytesPerSec);
    o.Put16(f.nBlockAlign);
    o.Put16(f.wBitsPerSample);
    o.End(astrf);
    o.End(astrl);
  }
  o.End(hdrl);
}

std::vector<uint8_t> RawFrame(const std::vector<uint8_t>& frame, int width, int height) {
  // Rows are padded with zeros to a multiple of four bytes, so a width of 5 takes 8.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  std::vector<uint8_t> out(stride * height, 0);
  for (int row = 0; row < height; ++row) {
    std::memcpy(&out[row * stride], &frame[static_cast<size_t>(height - 1 - row) * width],
                static_cast<size_t>(width));
  }
  return out;
}

}  // namespace

std::vector<uint8_t> WriteClip(const ClipWriterInput& in) {
  struct Entry {
    const char* id;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<Entry> index;
  Out o;
  const size_t riff = o.Begin("RIFF", "AVI ");
  PutHeaders(o, in);
  const size_t movi = o.Begin("LIST", "movi");
  // Index offsets count from the list's type tag, four bytes past its size field, so the first
  // frame's chunk lies at offset 4.
  const size_t moviType = movi + 4;
  const size_t frames = in.frames.size();
  // Sound is dealt out in whole blocks, so nBlockAlign must not be zero when there is sound;
  // leftover bytes short of a block are dropped.
  const uint32_t align = in.withAudio ? in.audioFormat.nBlockAlign : 1;
  const size_t blocks = in.withAudio ? in.audio.size() / align : 0;
  size_t audioDone = 0;
  for (size_t i = 0; i < frames; ++i) {
    std::vector<uint8_t> data =
        in.runLength ? EncodeRle8(in.frames[i].data(), i ? in.frames[i - 1].data() : nullptr,
                                  in.width, in.height)
                     : RawFrame(in.frames[i], in.width, in.height);
    const uint32_t at = static_cast<uint32_t>(o.bytes.size() - moviType);
    const size_t chunk = o.Begin("00dc");
    o.PutBytes(data.data(), data.size());
    o.End(chunk);
    // Only a frame that needs no earlier one is flagged as a key frame: the first, or any
    // uncompressed one.
    index.push_back({"00dc", i == 0 || !in.runLength ? kKeyFrameFlag : 0u, at,
                     static_cast<uint32_t>(data.size())});
    if (!in.withAudio) continue;
    // The running total is divided, not the share, so rounding never adds up: 10 blocks over 4
    // frames reach 2, 5, 7 and 10, giving chunks of 2, 3, 2 and 3 blocks.
    const size_t upTo = i + 1 == frames ? blocks : blocks * (i + 1) / frames;
    if (upTo <= audioDone) continue;
    const uint32_t where = static_cast<uint32_t>(o.bytes.size() - moviType);
    const size_t a = o.Begin("01wb");
    o.PutBytes(in.audio.data() + audioDone * align, (upTo - audioDone) * align);
    o.End(a);
    index.push_back(
        {"01wb", kKeyFrameFlag, where, static_cast<uint32_t>((upTo - audioDone) * align)});
    audioDone = upTo;
  }
  o.End(movi);
  if (in.withIndex) {
    const size_t idx = o.Begin("idx1");
    for (const Entry& e : index) {
      o.PutTag(e.id);
      o.Put32(e.flags);
      o.Put32(e.offset);
      o.Put32(e.size);
    }
    o.End(idx);
  }
  o.End(riff);
  return std::move(o.bytes);
}

namespace {

// Codes the pixels from a up to but not including b; an empty span writes nothing. Equal pixels
// become a count and a value, others a literal block: 7 7 7 7 1 2 3 becomes 4 7, then 0 3 1 2 3
// and a padding 0.
void EmitSpan(std::vector<uint8_t>& out, const uint8_t* px, int a, int b) {
  auto runAt = [&](int i) {
    int r = 1;
    while (i + r < b && r < 255 && px[i + r] == px[i]) ++r;
    return r;
  };
  int i = a;
  while (i < b) {
    const int r = runAt(i);
    if (r >= 3) {
      out.push_back(static_cast<uint8_t>(r));
      out.push_back(px[i]);
      i += r;
      continue;
    }
    int j = i;
    while (j < b && j - i < 255 && runAt(j) < 3) ++j;
    const int n = j - i;
    // After a zero byte the values 0, 1 and 2 mean end of line, end of picture and move, so a
    // literal block needs at least 3 pixels. One or two pixels go out as runs of one.
    if (n >= 3) {
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), px + i, px + j);
      if (n & 1) out.push_back(0);
    } else {
      for (int k = i; k < j; ++k) {
        out.push_back(1);
        out.push_back(px[k]);
      }
    }
    i = j;
  }
}

}  // namespace

std::vector<uint8_t> EncodeRle8(const uint8_t* frame, const uint8_t* previous, int width,
                                int height) {
  constexpr int kWorthSkipping = 4;
  std::vector<uint8_t> out;
  for (int row = 0; row < height; ++row) {
    const size_t base = static_cast<size_t>(height - 1 - row) * width;
    const uint8_t* px = frame + base;
    const uint8_t* was = previous ? previous + base : nullptr;
    int x = 0;
    int spanStart = 0;
    while (x < width) {
      int same = 0;
      while (was && x + same < width && px[x + same] == was[x + same]) ++same;
      // Fewer than four unchanged pixels stay in the pending span, since a move costs four bytes
      // itself. Stepping by at least 1 keeps the loop going when the pixel differs.
      if (same < kWorthSkipping && x + same < width) {
        x += same ? same : 1;
        continue;
      }
      EmitSpan(out, px, spanStart, x);
      // Unchanged pixels that reach the row's end need no move, as the end-of-line code passes
      // over them.
      if (x + same >= width) {
        x = width;
        spanStart = width;
        break;
      }
      // A move carries at most 255 columns, so skipping 300 writes moves of 255 and 45.
      for (int left = same; left > 0; left -= 255) {
        out.insert(out.end(), {0, 2, static_cast<uint8_t>(left > 255 ? 255 : left), 0});
      }
      x += same;
      spanStart = x;
    }
    EmitSpan(out, px, spanStart, width);
    out.push_back(0);
    out.push_back(row + 1 == height ? 1 : 0);
  }
  return out;
}

}  // namespace plat::video
