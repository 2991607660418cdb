// Feeds one input to each of the six nav-aid loaders and then reads what was kept the way
// the radios, the chart and the route finder do: every record, every airway point, every
// ident as text, and a tuning on the first record's key.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "navigation/NavAidDatabase.h"

namespace {

template <class Record>
void TouchRecords(const Record* records, int32_t count) {
  volatile uint32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    char ident[8];
    CopyIdent(ident, sizeof ident, records[i].ident, sizeof records[i].ident);
    sum = sum + static_cast<uint32_t>(std::strlen(ident)) + static_cast<uint32_t>(records[i].x);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  NavAidDatabase db;
  db.ParseVors(data, size);
  db.ParseNdbs(data, size);
  db.ParseIls(data, size);
  db.ParseAirports(data, size);
  db.ParseWaypoints(data, size);
  db.ParseAirways(data, size);
  TouchRecords(db.GetVors(), db.GetVorCount());
  TouchRecords(db.GetNdbs(), db.GetNdbCount());
  TouchRecords(db.GetIls(), db.GetIlsCount());
  TouchRecords(db.GetAirports(), db.GetAirportCount());
  TouchRecords(db.GetWaypoints(), db.GetWaypointCount());
  for (int32_t i = 0; i < db.GetAirwayCount(); ++i) {
    TouchRecords(db.GetAirways()[i].points, db.GetAirways()[i].pointCount);
  }
  TunedStation station;
  if (db.GetVorCount()) db.TuneVorInto(db.GetVors()[0].key, &station);
  if (db.GetIlsCount()) db.TuneIlsInto(db.GetIls()[0].key, &station);
  if (db.GetAirportCount() < 1) __builtin_trap();
  return 0;
}
