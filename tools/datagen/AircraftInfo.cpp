// The aircraft selection dialog's info file of the 172R ("plninfo5.txt") in each language
// set, its figures taken from the flight model's own table, so that what the pilot reads is
// what the aircraft does. Lines end with CR LF and are Latin-1.
#include <cstdio>
#include <string>
#include <vector>

#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

// The loading dialog's conversions: pounds per kilogram and pounds of fuel per gallon.
constexpr double kPoundsPerKilogram = 2.205;
constexpr double kFuelPoundsPerGallon = 6.0;
constexpr int k172RTable = 0;

// Weights stay in whole kilograms and are converted only for printing. Both conversions drop the
// fraction: 100 kg is 220.5 lb and prints as 220, and as fuel it is 36.75 gallons and prints as
// 36.
struct Figures {
  int maxGrossKg, emptyKg, fuelKg, payloadKg, flapNotches, fullPowerRpm;
  int Pounds(int kg) const { return static_cast<int>(kg * kPoundsPerKilogram); }
  int Gallons(int kg) const {
    return static_cast<int>(kg * kPoundsPerKilogram / kFuelPoundsPerGallon);
  }
};

// The values fill Figures by position, and all its members are int, so a changed order here or in
// the struct still compiles but puts figures under the wrong text.
Figures ReadFigures() {
  namespace W = ParameterWord;
  const AircraftParameterBlock& table = BuiltInParameterTable(k172RTable);
  return {table.Long(W::kMaxGrossWeight), table.Long(W::kEmptyWeight),
          table.Long(W::kMaxFuelWeight),  table.Long(W::kPayload),
          table.Word(W::kMaxFlapNotch),   table.Word(W::kFullPowerSpeed)};
}

// Each language's lines; %d stand in order for the figures given in Lines below.
struct InfoTexts {
  // The language set whose folder receives the file.
  const char* set;
  const char* lines[8];
};

// clang-format off
const InfoTexts kTexts[] = {
    {"English",
     {"172R, a four-seat single-engine training and touring aircraft.",
      "Maximum take-off weight: %d lb (%d kg)",
      "Empty weight: %d lb (%d kg)",
      "Useful load: %d lb (%d kg)",
      "Fuel: %d gallons in two wing tanks of %d gallons",
      "Payload as loaded: %d lb (%d kg)",
      "One piston engine with a fixed-pitch propeller, full power at %d rpm",
      "Flaps in %d notches"}},
    {"French",
     {"172R, avion d'\xE9" "cole et de voyage monomoteur \xE0 quatre places.",
      "Masse maximale au d\xE9" "collage : %d lb (%d kg)",
      "Masse \xE0 vide : %d lb (%d kg)",
      "Charge utile : %d lb (%d kg)",
      "Carburant : %d gallons dans deux r\xE9servoirs d'aile de %d gallons",
      "Chargement actuel : %d lb (%d kg)",
      "Un moteur \xE0 pistons et une h\xE9lice \xE0 pas fixe, pleine puissance \xE0 %d tr/min",
      "Volets en %d crans"}},
    {"German",
     {"172R, ein viersitziges einmotoriges Schul- und Reiseflugzeug.",
      "H\xF6" "chstabflugmasse: %d lb (%d kg)",
      "Leermasse: %d lb (%d kg)",
      "Zuladung: %d lb (%d kg)",
      "Kraftstoff: %d Gallonen in zwei Fl\xFCgeltanks zu %d Gallonen",
      "Beladung: %d lb (%d kg)",
      "Ein Kolbenmotor mit Festpropeller, volle Leistung bei %d U/min",
      "Klappen in %d Stufen"}},
    {"Italian",
     {"172R, aereo monomotore da scuola e da turismo a quattro posti.",
      "Peso massimo al decollo: %d lb (%d kg)",
      "Peso a vuoto: %d lb (%d kg)",
      "Carico utile: %d lb (%d kg)",
      "Carburante: %d galloni in due serbatoi alari da %d galloni",
      "Carico a bordo: %d lb (%d kg)",
      "Un motore a pistoni con elica a passo fisso, piena potenza a %d giri/min",
      "Flap in %d posizioni"}},
    {"Spanish",
     {"172R, avioneta monomotor de escuela y turismo de cuatro plazas.",
      "Peso m\xE1ximo al despegue: %d lb (%d kg)",
      "Peso en vac\xEDo: %d lb (%d kg)",
      "Carga \xFAtil: %d lb (%d kg)",
      "Combustible: %d galones en dos dep\xF3sitos de ala de %d galones",
      "Carga a bordo: %d lb (%d kg)",
      "Un motor de pistones con h\xE9lice de paso fijo, plena potencia a %d rpm",
      "Flaps en %d posiciones"}},
};
// clang-format on

std::string Format(const char* format, int a, int b = 0) {
  // snprintf cuts a longer line at 255 characters and still terminates it.
  char line[256];
  // Formats with a single %d leave b unused; printf ignores surplus arguments.
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

std::string InfoFile(const InfoTexts& texts, const Figures& f) {
  // Taken in kilograms before conversion, so the printed pounds can differ by one from the other
  // two lines: 1005 kg less 602 kg prints 2216, 1327 and 888 lb, though 2216 - 1327 is 889.
  const int usefulKg = f.maxGrossKg - f.emptyKg;
  // The order must follow the texts' line numbers. The tank figure halves the kilograms in integer
  // arithmetic before converting, so two tanks may add up to less than the total: 101 kg gives 37
  // gallons, but each tank's 50 kg gives 18.
  const std::vector<std::string> lines = {
      texts.lines[0],
      "",
      Format(texts.lines[1], f.Pounds(f.maxGrossKg), f.maxGrossKg),
      Format(texts.lines[2], f.Pounds(f.emptyKg), f.emptyKg),
      Format(texts.lines[3], f.Pounds(usefulKg), usefulKg),
      Format(texts.lines[4], f.Gallons(f.fuelKg), f.Gallons(f.fuelKg / 2)),
      Format(texts.lines[5], f.Pounds(f.payloadKg), f.payloadKg),
      Format(texts.lines[6], f.fullPowerRpm),
      Format(texts.lines[7], f.flapNotches),
  };
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

// Reads the figures once, so every language shows the same numbers. The first failed write ends
// the run with false, and files already written for earlier languages stay in place.
bool EmitAircraftInfo(Context& context) {
  const Figures figures = ReadFigures();
  for (const InfoTexts& texts : kTexts) {
    const std::string file = InfoFile(texts, figures);
    if (!WriteHostFile(context.SetPath(texts.set, "plninfo5.txt"),
                       std::vector<u8>(file.begin(), file.end())))
      return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("aircraft info", 61, datagen::EmitAircraftInfo);
