// What the chart's drawing and interaction files share: an airport's facility-directory
// detail read by its record's offset, and the frequency texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "navigation/FacilityDirectory.h"

namespace chart {

struct AirportDetail {
  uint32_t detailOffset = 0;
  std::string name;
  AirportDetailHead head{};
  std::vector<RunwayRecord> runways;
};

// Opens "flp.sms" in the region set, reads the directory record at the offset, its detail
// head and (when asked) the runways; false when the file or the record is not there.
bool ReadAirportDetail(uint32_t directoryOffset, AirportDetail* out, bool withRunways);
// "ATIS 127.85" from a BCD word; with 25 kHz spacing a last digit other than 0 or 5 gets a 5.
std::string AtisText(uint16_t bcd, bool quarterSpacing);
// A MHz x 100 key as "%f" cut after six characters.
std::string FrequencyText(int16_t key);
// The pen width of a runway of that width in feet at the nearest level: 2 to 9 pixels.
int RunwayPenWidth(uint16_t widthFeet);
// "LDA", "SDF" or "LOC" (with "/GS" for a localizer with a glideslope); an unflagged
// localizer is a "LOC" too.
const char* LocalizerCaption(uint16_t flags, char* text, size_t size);

// An airway designator at a segment's midpoint. Labels within 4 pixels of each other merge
// into one text, cut at kAirwayLabelChars.
struct AirwayLabel {
  int x, y;
  std::string text;
};
void AddAirwayLabel(std::vector<AirwayLabel>& labels, int x, int y, const char* text);

}  // namespace chart
