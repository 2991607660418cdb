// Codec and archive throughput: LZH decoding and encoding, and reading whole entries out of a
// volume through the threaded reader, each timed beside zlib's inflate or deflate of the very
// same bytes in the same run. The counter "vs_zlib" is the LZH time over the zlib time (2.0:
// LZH takes twice as long); the decoder's "vs_baseline" is the time of the decoder as it was
// before its fast path (bench/BaselineLZH) over today's (1.5: today's is 1.5 times as fast).
#if __has_include(<zlib.h>)

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BaselineLZH.h"
#include "foundation/LZHStream.h"
#include "foundation/MemStream.h"
#include "foundation/VolReader.h"
#include "foundation/VolumeStream.h"
#include "platform/kernel/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Something like the archives' contents: text records, runs and stretches of noise.
std::vector<u8> SampleData(size_t n, u32 seed) {
  std::mt19937 gen(seed);
  static const char* words[] = {"runway ",   "heading ", "approach ", "tower ",
                                "altitude ", "VOR ",     "\r\n"};
  std::vector<u8> v;
  v.reserve(n);
  while (v.size() < n) {
    const u32 pick = gen() % 10;
    if (pick < 6) {
      const char* w = words[gen() % 7];
      v.insert(v.end(), w, w + std::strlen(w));
    } else if (pick < 8) {
      v.insert(v.end(), 1 + gen() % 200, static_cast<u8>(gen()));
    } else {
      for (int k = 0; k < 24; ++k) v.push_back(static_cast<u8>(gen()));
    }
  }
  v.resize(n);
  return v;
}

class SinkStream : public StreamIO {
 public:
  std::vector<u8> bytes;
  i32 GetPosition() override { return static_cast<i32>(bytes.size()); }
  bool Write(u32 n, const void* p) override {
    bytes.insert(bytes.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
    return true;
  }
};

std::vector<u8> LzhEncode(const std::vector<u8>& in) {
  SinkStream sink;
  LZHWStream w(&sink);
  w.Write(static_cast<u32>(in.size()), in.data());
  w.Flush();
  return sink.bytes;
}

std::vector<u8> Deflate(const std::vector<u8>& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<u8> out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

void Inflate(const std::vector<u8>& coded, std::vector<u8>* out) {
  uLongf size = static_cast<uLongf>(out->size());
  uncompress(out->data(), &size, coded.data(), static_cast<uLong>(coded.size()));
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void Report(benchmark::State& state, size_t bytes, double ours, double zlib, size_t codedOurs,
            size_t codedZlib) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["vs_zlib"] = zlib > 0 ? ours / zlib : 0;
  state.counters["zlib_MB/s"] = zlib > 0 ? state.iterations() * bytes / zlib / 1e6 : 0;
  state.counters["ratio_lzh"] = static_cast<double>(codedOurs) / bytes;
  state.counters["ratio_zlib"] = static_cast<double>(codedZlib) / bytes;
}

constexpr size_t kSampleSize = 4 << 20;

// Incompressible bytes, as most of the default data's images and sounds are to this coder.
std::vector<u8> NoiseData(size_t n, u32 seed) {
  std::mt19937 gen(seed);
  std::vector<u8> v(n);
  for (auto& b : v) b = static_cast<u8>(gen());
  return v;
}

// Argument 0: the mixed sample; 1: noise.
void BM_LZHDecode(benchmark::State& state) {
  const auto data = state.range(0) ? NoiseData(kSampleSize, 3) : SampleData(kSampleSize, 1);
  auto lzh = LzhEncode(data);
  const auto z = Deflate(data);
  std::vector<u8> out(data.size());
  std::vector<u8> before(data.size());
  std::vector<u8> inflated(data.size());
  double ours = 0, baseline = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      MemRWStream mem(static_cast<u32>(lzh.size()), lzh.data());
      LZHRStream r(&mem);
      r.Read(static_cast<u32>(out.size()), out.data());
    }
    const auto t1 = Clock::now();
    Inflate(z, &inflated);
    const auto t2 = Clock::now();
    {
      MemRWStream mem(static_cast<u32>(lzh.size()), lzh.data());
      lzhbaseline::LZHRStream r(&mem);
      r.Read(static_cast<u32>(before.size()), before.data());
    }
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(before.data());
    benchmark::DoNotOptimize(inflated.data());
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    baseline += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (out != data || before != data || inflated != data) {
    state.SkipWithError("a decoder did not give back its input");
  }
  Report(state, data.size(), ours, theirs, lzh.size(), z.size());
  state.counters["vs_baseline"] = ours > 0 ? baseline / ours : 0;
}
BENCHMARK(BM_LZHDecode)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LZHEncode(benchmark::State& state) {
  const auto data = SampleData(kSampleSize, 2);
  double ours = 0, theirs = 0;
  size_t codedOurs = 0, codedZlib = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const auto lzh = LzhEncode(data);
    const auto t1 = Clock::now();
    const auto z = Deflate(data);
    const auto t2 = Clock::now();
    codedOurs = lzh.size();
    codedZlib = z.size();
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, data.size(), ours, theirs, codedOurs, codedZlib);
}
BENCHMARK(BM_LZHEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

// A volume of 64 entries of 64 KB each, stored or LZH, read whole through the threaded
// reader's stream interface (as the resource sets read), against inflating the same 64
// entries from memory.
struct EntryVolume {
  std::string folder;
  std::string path;
  std::vector<std::vector<u8>> entries;
  std::vector<std::vector<u8>> deflated;
  explicit EntryVolume(u32 compression, size_t entrySize = 64 * 1024) {
    std::random_device rd;
    folder = (std::filesystem::temp_directory_path() / ("kestro-bench-" + std::to_string(rd())))
                 .string();
    std::filesystem::create_directories(folder);
    path = folder + "/bench.vol";
    VolumeRWStream w;
    w.Create(path.c_str(), 80, 2048);
    for (int k = 0; k < 64; ++k) {
      entries.push_back(SampleData(entrySize, 100 + k));
      deflated.push_back(Deflate(entries.back()));
      const std::string name = "entry" + std::to_string(k) + ".dat";
      w.AddByName(name.c_str(), compression, static_cast<u32>(entries.back().size()));
      w.Write(static_cast<u32>(entries.back().size()), entries.back().data());
      w.CloseEntry();
    }
    w.CloseVolume();
  }
  ~EntryVolume() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void ReadEntries(benchmark::State& state, u32 compression) {
  EntryVolume vol(compression);
  VolReader reader;
  if (!reader.OpenVolume(vol.path.c_str())) {
    state.SkipWithError("volume did not open");
    return;
  }
  std::vector<u8> out(64 * 1024);
  double ours = 0, theirs = 0;
  size_t total = 0;
  for (const auto& e : vol.entries) total += e.size();
  size_t coded = 0, codedZ = 0;
  for (const auto& d : vol.deflated) codedZ += d.size();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < 64; ++k) {
      const std::string name = "entry" + std::to_string(k) + ".dat";
      reader.OpenByName(name.c_str());
      reader.Read(static_cast<u32>(out.size()), out.data());
      reader.Close();
    }
    const auto t1 = Clock::now();
    for (const auto& d : vol.deflated) Inflate(d, &out);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(out.data());
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  coded = static_cast<size_t>(std::filesystem::file_size(vol.path));
  Report(state, total, ours, theirs, coded, codedZ);
}

void BM_VolumeReadLZHEntries(benchmark::State& state) { ReadEntries(state, kVolumeLZH); }
BENCHMARK(BM_VolumeReadLZHEntries)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VolumeReadStoredEntries(benchmark::State& state) { ReadEntries(state, kVolumeStored); }
BENCHMARK(BM_VolumeReadStoredEntries)->UseManualTime()->Unit(benchmark::kMillisecond);

// Small stored files, the resource sets' usual case: 64 entries of the argument's size opened,
// read whole and closed through the reader's stream interface, against positioned reads of the
// very same bytes through one handle of the same file. "vs_pread" is the reader's time over
// the plain reads' (2.0: the reader takes twice as long).
void BM_VolumeReadSmallStored(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  EntryVolume vol(kVolumeStored, size);
  VolReader reader;
  if (!reader.OpenVolume(vol.path.c_str())) {
    state.SkipWithError("volume did not open");
    return;
  }
  std::vector<std::string> names;
  std::vector<u32> offsets;
  for (int k = 0; k < 64; ++k) {
    names.push_back("entry" + std::to_string(k) + ".dat");
    offsets.push_back(reader.FindEntry(names.back().c_str())->offset + 8);
  }
  plat::FileHandle file = plat::CreateFile(vol.path.c_str(), plat::kGenericRead,
                                           plat::kFileShareRead, plat::kOpenExisting, 0);
  std::vector<u8> out(size);
  std::vector<u8> plain(size);
  double ours = 0, theirs = 0;
  bool same = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const auto& name : names) {
      reader.OpenByName(name.c_str());
      reader.Read(static_cast<u32>(size), out.data());
      reader.Close();
    }
    const auto t1 = Clock::now();
    for (u32 offset : offsets) {
      u32 got = 0;
      plat::SetFilePointer(file, static_cast<i32>(offset), nullptr, plat::kFileBegin);
      plat::ReadFile(file, plain.data(), static_cast<u32>(size), &got);
    }
    const auto t2 = Clock::now();
    same = same && out == plain;
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  plat::CloseHandle(file);
  if (!same) state.SkipWithError("the reader and the plain reads disagree");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size * names.size()));
  state.counters["vs_pread"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_VolumeReadSmallStored)
    ->Arg(1024)
    ->Arg(16 * 1024)
    ->Arg(64 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
