/*
 * Coerces weather values, holds an editable copy of the wind layers and turns both numbers and
 * layers into text. The checks and steps are pure functions: a spin passes wrap to jump to the
 * opposite end of the range, and typed input is clamped. A table is filled by LoadFromWeather,
 * edited through its rows, and reaches the simulation again when StoreToWeather runs. The text
 * functions take their words from one static Words object, so LoadWeatherDialogStrings comes
 * first. BriefingLines mixes two sources, the plan record and the live wind layers, so both must
 * describe the same place.
 */
#include "dialogs/weather/WeatherForms.h"

#include <algorithm>
#include <cstdio>

#include "app/services/UiServices.h"
#include "resources/common/ids.h"
#include "ui/TextPlaces.h"
#include "world/weather/Weather.h"

namespace wxform {
namespace {

// Altitudes shown in the list, in thousands of feet, indexed by row. They are fixed and are not
// read from the layers' own bases.
constexpr int kLayerThousands[WindsAloftTable::kRows] = {0, 3, 6, 9, 12, 18, 24, 30, 34, 39};

// The conversions of a format from the pack, in order ('d' integer, 'f' double, 's' text),
// so that a pack line is only handed to the formatter with the arguments it asks for.
std::string Conversions(const std::string& format) {
  std::string kinds;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    // Skips flags, width and precision. A length modifier as in %ld, or a * width, is not in this
    // set, so it ends up as "?" below, which matches no expected string.
    while (j < format.size() &&
           std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos)
      ++j;
    if (j >= format.size()) return "?";
    const char c = format[j];
    if (c == '%') {
      i = j;
      continue;
    }
    if (c == 'd' || c == 'i' || c == 'u')
      kinds += 'd';
    else if (c == 'f' || c == 'g' || c == 'e')
      kinds += 'f';
    else if (c == 's')
      kinds += 's';
    else
      return "?";
    i = j;
  }
  return kinds;
}

// The caller's expected string must list its arguments in order, such as "ssds". On a mismatch the
// result is an empty string and nothing is formatted; longer results are cut at 255 characters.
template <typename... Args>
std::string Format(const std::string& format, const char* expected, Args... args) {
  if (Conversions(format) != expected) return {};
  char line[256];
  std::snprintf(line, sizeof line, format.c_str(), args...);
  return line;
}

}  // namespace

const Words& LoadWeatherDialogStrings() {
  static Words words;
  static bool loaded = false;
  if (loaded) return words;
  loaded = true;
  words.steady = svc::PackText(IDS_WX_STEADY);
  words.gusty = svc::PackText(IDS_WX_GUSTY);
  // The array words are fetched by adding the index to the first id, so the ids of each group must
  // stay consecutive and in order.
  for (int i = 0; i < 5; ++i) words.turbulence[i] = svc::PackText(IDS_WX_TURBULENCE_0 + i);
  for (int i = 0; i < 3; ++i) words.duration[i] = svc::PackText(IDS_WX_DURATION_0 + i);
  words.calm = svc::PackText(IDS_WX_CALM);
  words.gustLabel = svc::PackText(IDS_WX_GUST_LABEL);
  words.knots = svc::PackText(IDS_WX_KNOTS);
  for (int i = 0; i < 6; ++i) words.headings[i] = svc::PackText(IDS_WX_HEADING_FIRST + i);
  for (int i = 0; i < 9; ++i) words.coverage[i] = svc::PackText(IDS_WX_COVERAGE_0 + i);
  words.temperatureLabel = svc::PackText(IDS_WX_BRIEF_TEMPERATURE);
  words.degreeSuffix = svc::PackText(IDS_WX_BRIEF_DEGREES);
  words.windsAloftLabel = svc::PackText(IDS_WX_BRIEF_WINDS_ALOFT);
  for (int i = 0; i < 4; ++i) words.sky[i] = svc::PackText(IDS_WX_BRIEF_SKY_CLEAR + i);
  words.celsius = svc::PackText(IDS_WX_CELSIUS_TEXT);
  return words;
}

// Each field wraps by itself without a carry: 29.99 spun up by one hundredth becomes 29.00, not
// 30.00.
void ValidatePressure(int& inches, int& hundredths, bool wrap) {
  if (wrap) {
    if (inches > 31) inches = 28;
    if (inches < 28) inches = 31;
    if (hundredths > 99) hundredths = 0;
    if (hundredths < 0) hundredths = 99;
  } else {
    inches = std::clamp(inches, 28, 31);
    hundredths = std::clamp(hundredths, 0, 99);
  }
  // Runs after both fields are in range, since the floor depends on the final inches. Spinning
  // 28.10 down gives 28.09 and returns to 28.10 instead of wrapping.
  if (inches == 28 && hundredths < 10) hundredths = 10;
}

int ValidateTemperature(int fahrenheit, bool wrap) {
  if (!wrap) return std::clamp(fahrenheit, -50, 120);
  if (fahrenheit < -50) return 120;
  if (fahrenheit > 120) return -50;
  return fahrenheit;
}

// Multiplying before dividing keeps the precision. The division truncates toward zero: 59 gives
// 15, and 31 gives 0.
int CelsiusOf(int fahrenheit) { return (fahrenheit - 32) * 5 / 9; }

std::string CelsiusText(int fahrenheit, const Words& words) {
  return Format(words.celsius, "d", CelsiusOf(fahrenheit));
}

// Typed 0 becomes 1 here, while WrapDirection turns it into 360.
int ValidateDirection(int degrees) { return std::clamp(degrees, 1, 360); }

int ValidateSpeed(int knots, bool wrap) {
  if (!wrap) return std::clamp(knots, 0, 120);
  if (knots > 120) return 0;
  if (knots < 0) return 120;
  return knots;
}

// The upper limit is applied last, so a speed above 120 still yields a gust of 120.
int ValidateGust(int gust, int speed) { return std::min(std::max(gust, speed), 120); }

int WrapDirection(int degrees) {
  if (degrees < 1) return 360;
  if (degrees > 360) return 1;
  return degrees;
}

// A wrapping step lands exactly on the opposite end and drops the overshoot. The band's bottom
// must not exceed its top, as std::clamp requires.
int StepBase(int base, int delta, bool wrap, int bandBottom, int bandTop) {
  const int value = base + delta;
  if (!wrap) return std::clamp(value, bandBottom, bandTop);
  if (value < bandBottom) return bandTop;
  if (value > bandTop) return bandBottom;
  return value;
}

// A base above the band's top leaves no room and gives thickness 0; the inner max also keeps the
// clamp bounds in order.
int ClampThickness(int thickness, int base, int bandTop) {
  return std::clamp(thickness, 0, std::max(0, bandTop - base));
}

// The maximum depends on the base, so a changed base calls for the thickness to be checked again.
// With base 5000 and top 8000 it is 3000: 2900 plus 200 wraps to 0, or stops at 3000 without wrap.
int StepThickness(int thickness, int delta, bool wrap, int base, int bandTop) {
  const int maximum = std::max(0, bandTop - base);
  const int value = thickness + delta;
  if (!wrap) return std::clamp(value, 0, maximum);
  if (value < 0) return maximum;
  if (value > maximum) return 0;
  return value;
}

int StepCeiling(int ceiling, int delta, bool wrap) {
  const int value = ceiling + delta;
  if (!wrap) return std::clamp(value, 50, 1000);
  if (value < 50) return 1000;
  if (value > 1000) return 50;
  return value;
}

// The factor slightly above 10 offsets the truncating cast: 2.29999 miles gives 23, where a plain
// 10 would give 22. Zero miles becomes position 1.
int VisibilityPosition(double miles) { return SliderPosition(static_cast<int>(miles * 10.001)); }

int SliderPosition(int position) { return std::clamp(position, 1, 200); }

void WindsAloftTable::LoadFromWeather(const Weather& weather) {
  // Starts at 1 because layer 0 is the surface wind; row 0 keeps its defaults, and StoreToWeather
  // skips it too.
  for (int i = 1; i < kRows; ++i) {
    const WindLayer& layer = weather.GetWindLayer(i);
    // The values are positional and must follow the field order of WindRow.
    rows_[i] = {layer.GetDirection(), layer.GetSpeed(),      layer.GetCharacter(),
                layer.GetGustSpeed(), layer.GetTurbulence(), layer.GetDuration()};
  }
}

void WindsAloftTable::StoreToWeather(Weather& weather) const {
  for (int i = 1; i < kRows; ++i) {
    WindLayer& layer = weather.GetWindLayer(i);
    const WindRow& row = rows_[i];
    layer.SetDirection(row.direction);
    layer.SetSpeed(row.speed);
    layer.SetGustSpeed(row.gust);
    layer.SetTurbulence(row.turbulence);
    layer.SetDuration(row.duration);
    layer.SetCharacter(row.character);
  }
  weather.RestartUpdateCycle();
}

std::string WindsAloftTable::FormatRow(int row, const Words& words) const {
  if (row < 0 || row >= kRows) return {};
  const WindRow& r = rows_[row];
  const int thousands = kLayerThousands[row];
  const char* character = r.character ? words.gusty.c_str() : words.steady.c_str();
  // The clamps keep an out-of-range turbulence or duration from indexing past the word arrays.
  const char* turbulence = words.turbulence[std::clamp(r.turbulence, 0, 4)].c_str();
  const char* duration = words.duration[std::clamp(r.duration, 0, 2)].c_str();
  char cells[4][64];
  std::snprintf(cells[0], sizeof cells[0], "%2d,000\t%03d\t", thousands, r.direction);
  if (r.speed == 0)
    std::snprintf(cells[1], sizeof cells[1], "%s\t", words.calm.c_str());
  else
    std::snprintf(cells[1], sizeof cells[1], "%3d\t", r.speed);
  // A gusty layer shows its gust even when its speed cell reads calm.
  if (!r.character)
    std::snprintf(cells[2], sizeof cells[2], "%s\t", character);
  else if (r.turbulence == 0 && r.speed != 0)
    std::snprintf(cells[2], sizeof cells[2], "%s %s: %3d %s\t", character, words.gustLabel.c_str(),
                  r.gust, words.knots.c_str());
  else
    std::snprintf(cells[2], sizeof cells[2], "%s %s:%3d %s\t", character, words.gustLabel.c_str(),
                  r.gust, words.knots.c_str());
  // Calm air ends the row with a tab, which SplitCells turns into five cells; turbulent air adds
  // the duration as a sixth.
  if (r.turbulence == 0)
    std::snprintf(cells[3], sizeof cells[3], "%s\t", turbulence);
  else
    std::snprintf(cells[3], sizeof cells[3], "%s\t%s", turbulence, duration);
  return std::string(cells[0]) + cells[1] + cells[2] + cells[3];
}

// Empty cells between tabs are kept, but nothing is added after a final tab. Empty text gives no
// cells.
std::vector<std::string> SplitCells(const std::string& text) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    if (tab == std::string::npos) {
      if (start < text.size()) cells.push_back(text.substr(start));
      return cells;
    }
    cells.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
}

std::vector<std::string> BriefingLines(const BriefingRecord& record, const Weather& weather,
                                       const char* place, const Words& words) {
  std::vector<std::string> lines;
  const int temperature = record.temperature / 256;
  // The word scales to hundredths of an inch above 28.00: 15729 * 800 >> 16 is 192, so the
  // pressure is 29.92. The 64-bit product keeps large words from overflowing.
  const double pressure =
      static_cast<double>(((static_cast<int64_t>(record.pressureWord) * 800) >> 16) + 2800) / 100.0;
  if (place)
    lines.push_back(Format(std::string("%s: %s %d%s"), "ssds", place,
                           words.temperatureLabel.c_str(), temperature,
                           words.degreeSuffix.c_str()));
  else
    lines.push_back(Format(std::string("%s %d%s"), "sds", words.temperatureLabel.c_str(),
                           temperature, words.degreeSuffix.c_str()));

  char surface[128];
  // The surface wind comes from the live layer 0, not from the record.
  weather.GetWindLayer(0).Describe(surface, sizeof surface);
  char pressureText[32];
  std::snprintf(pressureText, sizeof pressureText, "%.2f", pressure);
  const int sky = record.coverage <= 0   ? 0
                  : record.coverage <= 3 ? 1
                  : record.coverage <= 7 ? 2
                                         : 3;
  lines.push_back(FillPlaces(
      words.sky[sky],
      {{"pressure", pressureText}, {"base", std::to_string(record.cloudBase)}, {"wind", surface}}));

  // Metres to feet plus a 100-foot margin: 500 m gives 1740, and layers based below that are left
  // out.
  const int lowest = static_cast<int>(record.elevation * 3.2808) + 100;
  for (std::string& wind : WindsAloftLines(weather, lowest, words.windsAloftLabel))
    lines.push_back(std::move(wind));
  return lines;
}

std::vector<std::string> WindsAloftLines(const Weather& weather, int lowestFeet,
                                         const std::string& label) {
  std::vector<std::string> lines;
  std::string line = label;
  // Starting at 1 counts the label as one entry, so the first line fills after two layers and
  // later ones after three.
  int counter = 1;
  bool firstOnLine = true;
  for (int i = 1; i < Weather::kWindLayers; ++i) {
    const WindLayer& layer = weather.GetWindLayer(i);
    if (layer.GetBase() < lowestFeet) continue;
    // Layers on one line are parted by a dash; a line never starts with one.
    if (!firstOnLine) line += " - ";
    firstOnLine = false;
    char text[128];
    line += layer.Describe(text, sizeof text);
    ++counter;
    if (counter % 3 == 0) {
      lines.push_back(line);
      line = "   ";
      firstOnLine = true;
    }
  }
  // Pushes a part-filled line. With no layers the counter is still 1 and the label stands alone;
  // with five it is 6, so the fresh indent is dropped.
  if (counter % 3 != 0) lines.push_back(line);
  return lines;
}

}  // namespace wxform
