/*
 * Turns the bytes of the region's files into tables and meshes. ReadRegionFile is the one function
 * here that touches the resource set; the parsers work on bytes already in memory, so a caller
 * loads first and parses after. The functions that fill a vector or a mesh clear it first, so
 * nothing of an earlier call survives. The tables are lenient, dropping single records and keeping
 * the rest, while a taxiway mesh is refused whole for a fault in its vertices or polygons.
 */
#include "world/artifacts/ArtifactRecords.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/resources/ResourceSet.h"
#include "platform/kernel/System.h"

namespace {

// Little-endian fields at a running offset; the caller checks the room first.
class LeReader {
 public:
  LeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // pos_ must not pass size_, or this unsigned difference would wrap and report plenty of room.
  bool Has(size_t bytes) const { return bytes <= size_ - pos_; }
  size_t Left() const { return size_ - pos_; }
  uint8_t U8() { return data_[pos_++]; }
  uint16_t U16() {
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint32_t v = 0;
    // Built from the highest byte down, so the result does not depend on the byte order of the
    // machine: 01 02 00 00 gives 0x0201.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void Bytes(void* out, size_t n) {
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The records a count promises, cut to what the bytes hold.
uint32_t RecordsThatFit(const char* file, uint32_t count, size_t left, uint32_t recordSize) {
  // The division drops a partial record at the end: 40 bytes left with records of 16 give 2.
  const size_t fit = left / recordSize;
  if (count <= fit) return count;
  plat::DebugPrintf("%s: %u records announced, %zu in the file\n", file, count, fit);
  return static_cast<uint32_t>(fit);
}

RwysAirportRecord ReadAirport(LeReader& in) {
  RwysAirportRecord r;
  r.x = in.I32();
  r.y = in.I32();
  in.Bytes(r.ident, 4);
  r.firstRunway = in.I16();
  r.areaId = in.U8();
  r.flags = in.U8();
  return r;
}

// The order of the reads is the file layout, 12 + 4 + 3 + 4 + 4 = 27 bytes. The struct is padded
// in memory, so it cannot be copied over in one piece.
RwysRunwayRecord ReadRunway(LeReader& in) {
  RwysRunwayRecord r;
  r.x = in.I32();
  r.y = in.I32();
  r.heading = in.F32();
  r.width = in.I16();
  r.length = in.I16();
  r.designator1 = in.U8();
  r.designator2 = in.U8();
  r.surface = in.U8();
  r.displacement1 = in.I16();
  r.displacement2 = in.I16();
  r.lights = in.U32();
  return r;
}

}  // namespace

bool ParseRwys(const uint8_t* data, size_t size, RwysTables* out) {
  out->airports.clear();
  out->runways.clear();
  LeReader in(data, size);
  if (!in.Has(4)) {
    plat::DebugPrintf("rwys.bin: no airport count\n");
    return false;
  }
  const uint32_t airports = RecordsThatFit("rwys.bin", in.U32(), in.Left(), 16);
  for (uint32_t i = 0; i < airports; ++i) out->airports.push_back(ReadAirport(in));
  // A file that ends after its airports is still accepted, with an empty runway table.
  if (in.Has(4)) {
    const uint32_t announced = in.U32();
    // A larger count leaves the runway table empty instead of cutting it to the limit.
    if (announced <= kRwysMaxRunways) {
      const uint32_t runways =
          RecordsThatFit("rwys.bin", announced, in.Left(), kRwysRunwayRecordSize);
      for (uint32_t i = 0; i < runways; ++i) out->runways.push_back(ReadRunway(in));
    }
  }
  const size_t table = out->runways.size();
  for (RwysAirportRecord& a : out->airports) {
    const int count = a.GetRunwayCount();
    // With an empty runway table the airports keep the counts they were read with.
    if (count == 0 || table == 0) continue;
    // The sign is tested first because a negative index would turn huge in the cast. With 10
    // runways, first 8 and count 2 reach 10 and pass; count 3 reaches 11 and fails.
    if (a.firstRunway < 0 || static_cast<size_t>(a.firstRunway) + count > table) {
      plat::DebugPrintf("rwys.bin: airport %.4s names runways %d..%d of %zu\n", a.ident,
                        a.firstRunway, a.firstRunway + count - 1, table);
      // Only the count bits are cleared, so the frame bit stays: 0x23 becomes 0x20.
      a.flags = static_cast<uint8_t>(a.flags & ~0x0F);
    }
  }
  return true;
}

bool ParseBuildings(const uint8_t* data, size_t size, std::vector<BuildingRecord>* out) {
  out->clear();
  LeReader in(data, size);
  if (!in.Has(4)) {
    plat::DebugPrintf("buildings.bin: no count\n");
    return false;
  }
  const uint32_t count = RecordsThatFit("buildings.bin", in.U32(), in.Left(), kBuildingRecordSize);
  for (uint32_t i = 0; i < count; ++i) {
    BuildingRecord r;
    r.x = in.I32();
    r.y = in.I32();
    r.heading = in.F32();
    in.Bytes(r.name, sizeof r.name);
    r.areaId = in.U8();
    r.buildingClass = static_cast<int8_t>(in.U8());
    // Tested after the whole record is read, so that skipping it leaves the reader at the start of
    // the next one.
    if (std::memchr(r.name, 0, sizeof r.name) == nullptr) {
      plat::DebugPrintf("buildings.bin: record %u has an unterminated name\n", i);
      continue;
    }
    out->push_back(r);
  }
  return true;
}

// Splits the line in place and ignores what follows the third token. On false, *out is left as it
// was.
bool ParseRunwayOffsetLine(const char* line, RunwayOffsetRecord* out) {
  // Only the blank separates the tokens, as the file has always been written.
  const char* tokens[3] = {};
  size_t lengths[3] = {};
  int found = 0;
  const char* p = line;
  while (*p != '\0' && found < 3) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    tokens[found] = p;
    while (*p != '\0' && *p != ' ') ++p;
    lengths[found] = static_cast<size_t>(p - tokens[found]);
    ++found;
  }
  if (found < 3) return false;
  RunwayOffsetRecord r;
  // A short ident keeps the zero bytes of the fresh record behind it, and a long one is cut to
  // four characters.
  std::memcpy(r.ident, tokens[0], lengths[0] < 4 ? lengths[0] : 4);
  // The tokens are not terminated; strtol stops by itself at the blank. A token that is no number
  // gives 0.
  r.dx = static_cast<int32_t>(std::strtol(tokens[1], nullptr, 10));
  r.dy = static_cast<int32_t>(std::strtol(tokens[2], nullptr, 10));
  *out = r;
  return true;
}

void ParseRunwayOffsets(const char* text, size_t size, std::vector<RunwayOffsetRecord>* out) {
  out->clear();
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && text[end] != '\n') ++end;
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    // At most 255 characters, which leaves room for the terminator. A longer line is dropped
    // whole, not cut, since a cut number would still parse.
    if (stop - start < 256) {
      char line[256];
      std::memcpy(line, text + start, stop - start);
      line[stop - start] = '\0';
      RunwayOffsetRecord r;
      if (ParseRunwayOffsetLine(line, &r)) out->push_back(r);
    } else {
      plat::DebugPrintf("RunwayOffsets.txt: a line of %zu characters\n", stop - start);
    }
    start = end + 1;
  }
}

bool ParseTaxiways(const uint8_t* data, size_t size, int materialCount, TaxiwayMesh* out) {
  *out = TaxiwayMesh();
  LeReader in(data, size);
  auto refuse = [&](const char* why) {
    plat::DebugPrintf("taxiway file: %s\n", why);
    *out = TaxiwayMesh();
    return false;
  };
  if (!in.Has(2)) return refuse("no vertex count");
  const int16_t n = in.I16();
  if (n < 0 || n > kTaxiwayMaxEntries) return refuse("vertex count out of range");
  // The extra 2 bytes are the entry count that follows: 3 vertices need 24 + 2 = 26 bytes.
  if (!in.Has(static_cast<size_t>(n) * 8 + 2)) return refuse("vertices cut short");
  out->xy.resize(static_cast<size_t>(n) * 2);
  for (float& v : out->xy) v = in.F32();
  const int16_t m = in.I16();
  if (m < 0 || m > kTaxiwayMaxEntries) return refuse("entry count out of range");
  if (!in.Has(static_cast<size_t>(m) * 2)) return refuse("polygons cut short");
  out->polygons.resize(static_cast<size_t>(m));
  for (int16_t& e : out->polygons) e = in.I16();
  // Every polygon names a material it may use and vertices the file has.
  size_t i = 0;
  // Walks the list as its users would. In 2, 0, 1, 2, -1, -1 the first 2 is the material, 0, 1, 2
  // are the vertices, the first -1 ends the polygon and the second ends the list. Entries after
  // that end are kept but not checked, and a list that simply stops after a finished polygon is
  // accepted too.
  while (i < out->polygons.size()) {
    const int16_t material = out->polygons[i++];
    if (material == -1) break;
    if (material < 0 || (materialCount > 0 && material >= materialCount))
      return refuse("material out of range");
    while (i < out->polygons.size() && out->polygons[i] != -1) {
      if (out->polygons[i] < 0 || out->polygons[i] >= n) return refuse("vertex out of range");
      ++i;
    }
    if (i >= out->polygons.size()) return refuse("polygon not ended");
    ++i;
  }
  out->dayCount = n;
  // The trailer is the magic and three 16-bit fields, 8 bytes in all. The mesh is already complete
  // here, so a bad trailer does not refuse it.
  if (in.Has(8) && in.U16() == kTaxiwayTrailerMagic) {
    const int32_t day = in.I16(), count = in.I16(), first = in.I16();
    // The fields are widened to 32 bits, so the sum cannot overflow. With 100 vertices, first 80
    // and count 20 pass; count 21 reaches 101 and is ignored.
    if (day >= 0 && day <= n && count >= 0 && first >= 0 && first + count <= n) {
      out->dayCount = day;
      out->lightCount = count;
      out->firstLight = first;
    } else {
      plat::DebugPrintf("taxiway file: light range %d+%d, day count %d of %d vertices\n", first,
                        count, day, n);
    }
  }
  return true;
}

bool TaxiwayFileName(const char ident[4], char out[16]) {
  int length = 0;
  while (length < 4 && ident[length] != '\0') {
    // Letters and digits alone keep dots and path separators out of the name. The cast is needed
    // because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(ident[length]))) {
      plat::DebugPrintf("taxiways: ident %.4s is no file name\n", ident);
      return false;
    }
    ++length;
  }
  if (length == 0) return false;
  std::memcpy(out, ident, static_cast<size_t>(length));
  // Five bytes, so the terminator is copied too; the longest name takes 9 of the 16.
  std::memcpy(out + length, ".tax", 5);
  return true;
}

bool ReadRegionFile(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  if (!gRegionResources.OpenFile(name)) return false;
  uint8_t chunk[4096];
  for (;;) {
    const uint32_t got = gRegionResources.Read(chunk, 1, sizeof chunk);
    out->insert(out->end(), chunk, chunk + got);
    // A short read marks the end. A file of exactly 4096 bytes takes a second read, which adds
    // nothing. An empty file that opens gives true with no bytes.
    if (got < sizeof chunk) break;
  }
  gRegionResources.CloseFile();
  return true;
}
