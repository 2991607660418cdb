// What the weather dialogs compute without a window: the checks that coerce typed and spun
// values, the rows of the winds-aloft list, the steps of the cloud fields and the lines of
// the weather briefing. The dialogs only move values between these and their controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Weather;

namespace wxform {

// The weather words of the dialogs, loaded from the language pack once per run.
struct Words {
  std::string steady, gusty;
  std::string turbulence[5];
  std::string duration[3];
  std::string calm, gustLabel, knots;
  std::string headings[6];
  std::string coverage[9];
  std::string temperatureLabel, degreeSuffix, windsAloftLabel;
  std::string sky[4];   // clear, 1..3, 4..7 and 8 eighths
  std::string celsius;  // the text beside the temperature, with the Celsius value
};
const Words& LoadWeatherDialogStrings();

// Inches 28..31 with hundredths 0..99, the lowest pressure 28.10. A spin wraps at the ends.
void ValidatePressure(int& inches, int& hundredths, bool wrap);
int ValidateTemperature(int fahrenheit, bool wrap);
int CelsiusOf(int fahrenheit);
std::string CelsiusText(int fahrenheit, const Words& words);
int ValidateDirection(int degrees);
int ValidateSpeed(int knots, bool wrap);
// A gust is never below the steady speed.
int ValidateGust(int gust, int speed);
// The winds-aloft direction spin wraps 0 to 360 and 361 to 1.
int WrapDirection(int degrees);

// A cloud layer's base is kept in its band and its thickness below the band's top.
int StepBase(int base, int delta, bool wrap, int bandBottom, int bandTop);
int ClampThickness(int thickness, int base, int bandTop);
int StepThickness(int thickness, int delta, bool wrap, int base, int bandTop);
int StepCeiling(int ceiling, int delta, bool wrap);
// The visibility slider: tenths of a mile, 1..200.
int VisibilityPosition(double miles);
int SliderPosition(int position);

struct WindRow {
  int direction = 360, speed = 0, character = 0, gust = 0, turbulence = 0, duration = 0;
  bool operator==(const WindRow&) const = default;
};

// The nine wind layers aloft as the winds-aloft dialog edits them (row i is layer i).
class WindsAloftTable {
 public:
  static constexpr int kRows = 10;
  void LoadFromWeather(const Weather& weather);
  void StoreToWeather(Weather& weather) const;
  WindRow& Row(int i) { return rows_[i]; }
  const WindRow& Row(int i) const { return rows_[i]; }
  // Six tab-separated cells: altitude, direction, speed, character, turbulence, duration
  // (the last only when the air is turbulent).
  std::string FormatRow(int row, const Words& words) const;

 private:
  WindRow rows_[kRows];
};

// Splits a row's text at its tabs.
std::vector<std::string> SplitCells(const std::string& text);

// What the briefing reads of one weather record of a flight plan.
struct BriefingRecord {
  int32_t pressureWord = 0;  // encoded like the weather's pressure word
  int32_t temperature = 0;   // 1/256 degree Celsius
  int32_t cloudBase = 0;     // feet
  int32_t coverage = 0;      // eighths
  int32_t elevation = 0;     // metres
};
// The lines of one briefing section: the temperature (with the place when there is one),
// the sky, then the winds of the layers above the elevation, the label and two on the
// first line and three on each further line.
std::vector<std::string> BriefingLines(const BriefingRecord& record, const Weather& weather,
                                       const char* place, const Words& words);

// The winds-aloft lines of a briefing: the label and two layers on the first line, three on
// each further one, the layers below lowestFeet left out.
std::vector<std::string> WindsAloftLines(const Weather& weather, int lowestFeet,
                                         const std::string& label);

}  // namespace wxform
