// A table of damaged volumes made from one good volume, shared by the reader tests and the
// volume tool's tests. Each case says whether the directory itself must be refused, or
// whether the volume opens and the named entry must fail when it is read.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/VolumeStream.h"
#include "foundation/tests/TestStreams.h"

namespace corrupt {

constexpr const char* kStoredName = "plain.txt";
constexpr const char* kPackedName = "packed.bin";

inline std::vector<u8> StoredData() { return MixedBytes(5000, 41); }
inline std::vector<u8> PackedData() { return MixedBytes(40000, 42); }

// Writes the good volume at path; false when the writer failed.
inline bool WriteGoodVolume(const std::string& path) {
  VolumeRWStream w;
  if (!w.Create(path.c_str(), 5, 64)) return false;
  const auto stored = StoredData();
  const auto packed = PackedData();
  bool ok = w.AddByName(kStoredName, kVolumeStored, static_cast<u32>(stored.size())) &&
            w.Write(static_cast<u32>(stored.size()), stored.data()) && w.CloseEntry();
  ok = ok && w.AddByName(kPackedName, kVolumeLZH, static_cast<u32>(packed.size())) &&
       w.Write(static_cast<u32>(packed.size()), packed.data()) && w.CloseEntry();
  return w.CloseVolume() && ok;
}

inline void Put32(std::vector<u8>& f, size_t at, u32 v) {
  if (at + 4 <= f.size()) std::memcpy(f.data() + at, &v, 4);
}
inline u32 Get32(const std::vector<u8>& f, size_t at) {
  u32 v = 0;
  if (at + 4 <= f.size()) std::memcpy(&v, f.data() + at, 4);
  return v;
}

struct Case {
  const char* name;
  bool refusedAtOpen;  // else the volume opens and reading `entry` must fail
  const char* entry;
  std::function<void(std::vector<u8>& file, const VolumeDirectory& d)> damage;
};

// Index of a named entry in the good directory.
inline size_t EntryIndex(const VolumeDirectory& d, const char* name) {
  for (size_t k = 0; k < d.liveCount; ++k) {
    if (d.entries[k].named && std::strcmp(d.NameOf(d.entries[k]), name) == 0) return k;
  }
  return 0;
}
inline size_t EntryField(const VolumeDirectory& d, const char* name, size_t field) {
  return d.entriesOffset + EntryIndex(d, name) * sizeof(VolumeEntry) + field;
}

inline std::vector<Case> Cases() {
  return {
      {"truncated directory", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) { f.resize(d.entriesOffset + 10); }},
      {"truncated to a header", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory&) { f.resize(6); }},
      {"not a volume", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory&) { f[0] = 'X'; }},
      {"directory size past the end", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory&) { Put32(f, 4, 0xFFFFFFF0u); }},
      {"chunk past the directory", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.entriesOffset - 4, 0x80FFFFFFu);
       }},
      {"string area too small for its length word", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.stringsOffset - 4, 0x80000002u);
       }},
      {"used length past the string area", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.stringsOffset, 0x7FFFFFFFu);
       }},
      {"no entry chunk", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.entriesOffset - 8, MakeBlockTag('x', 'x', 'x', 'x'));
       }},
      {"name offset past the string area", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kPackedName, 0), 1000000);
       }},
      {"names without a zero byte", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         std::memset(f.data() + d.stringsOffset + 4, 'A', d.strings.size());
       }},
      {"unknown named flag", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) { f[EntryField(d, kStoredName, 13)] = 7; }},
      {"entry offset past the end", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kPackedName, 4), static_cast<u32>(f.size()));
       }},
      {"stored size past the end", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kStoredName, 8), static_cast<u32>(f.size()));
       }},
      {"wrong block tag", false, kStoredName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         f[d.entries[EntryIndex(d, kStoredName)].offset] = 'X';
       }},
      {"block size past the end", false, kPackedName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.entries[EntryIndex(d, kPackedName)].offset + 4, 0x80FFFFFFu);
       }},
      {"LZH stream cut short", false, kPackedName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.entries[EntryIndex(d, kPackedName)].offset + 4, 0x80000000u | 100);
       }},
      {"stored block shorter than its entry", false, kStoredName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, d.entries[EntryIndex(d, kStoredName)].offset + 4, 0x80000000u | 100);
       }},
      // Damage that reads back wrong bytes while every chunk is still in place.
      {"stored size below its chunk", false, kStoredName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kStoredName, 8), Get32(f, EntryField(d, kStoredName, 8)) - 10);
       }},
      {"names out of order", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         const u32 first = Get32(f, EntryField(d, kStoredName, 0));
         Put32(f, EntryField(d, kStoredName, 0), Get32(f, EntryField(d, kPackedName, 0)));
         Put32(f, EntryField(d, kPackedName, 0), first);
       }},
      {"two entries of one name", true, nullptr,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kPackedName, 0), Get32(f, EntryField(d, kStoredName, 0)));
       }},
      // (Raised by one, this entry's extra byte is coded by zero bits that fit in the padding
      // of its last group: those bytes are what a valid entry one byte longer would hold, and
      // no reader can tell them apart. Four bytes more need the terminating zero group.)
      {"LZH size raised by four", false, kPackedName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kPackedName, 8), Get32(f, EntryField(d, kPackedName, 8)) + 4);
       }},
      {"LZH size lowered by one", false, kPackedName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         Put32(f, EntryField(d, kPackedName, 8), Get32(f, EntryField(d, kPackedName, 8)) - 1);
       }},
      {"stored entry marked as LZH", false, kStoredName,
       [](std::vector<u8>& f, const VolumeDirectory& d) {
         f[EntryField(d, kStoredName, 12)] = kVolumeLZH;
       }},
      {"unknown coding", false, kStoredName,
       [](std::vector<u8>& f, const VolumeDirectory& d) { f[EntryField(d, kStoredName, 12)] = 2; }},
  };
}

}  // namespace corrupt
