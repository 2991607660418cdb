// The about box's credit lines in each language set: the program, the libraries and tools
// it is built with and their licences, and where the world's data comes from. Lines end with
// CR LF and are Latin-1, as the program's line reader and fonts expect.
#include <string>
#include <vector>

#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

// One language's complete text. The entries stand alone and nothing compares them, so a line added
// to one language has to be added to the others by hand.
struct Credits {
  // The resource set that receives the file, used as it stands for the path; two entries with the
  // same set would name the same credits.txt.
  const char* set;
  // Each line is held without its ending, and an empty string gives a blank line. Accented letters
  // are written as hex escapes of one Latin-1 byte. Such an escape takes in every hex digit that
  // follows, so a literal is split where the next character is 0 to 9 or a to f: after \xE9 in
  // front of "es", but not after \xE8 in front of "ques". Joined up, the first case would be one
  // number too large for a char.
  std::vector<const char*> lines;
};

// Names of libraries and licences stay as their authors write them.
// clang-format off
const Credits kCredits[] = {
    {"English",
     {"Velantro\xA0" "07, a flight simulator for Linux",
      "Written and drawn by the project's developers.",
      "",
      "Libraries and tools:",
      "  SDL 2 - zlib licence",
      "  zlib - zlib licence",
      "  FreeType - FreeType licence",
      "    (draws the fonts when the program is built)",
      "  DejaVu fonts - Bitstream Vera licence and public domain",
      "  eSpeak NG - GNU General Public Licence 3",
      "    (records the voices when the program is built)",
      "",
      "World data:",
      "  Airports, runways, frequencies and radio aids from",
      "  published charts and airport directories; terrain,",
      "  scenery, pictures and sounds made by the project's",
      "  data generator.",
      ""}},
    {"French",
     {"Velantro\xA0" "07, un simulateur de vol pour Linux",
      "\xC9" "crit et dessin\xE9 par les d\xE9" "veloppeurs du projet.",
      "",
      "Biblioth\xE8ques et outils :",
      "  SDL 2 - licence zlib",
      "  zlib - licence zlib",
      "  FreeType - licence FreeType",
      "    (dessine les polices \xE0 la construction)",
      "  Polices DejaVu - licence Bitstream Vera et domaine public",
      "  eSpeak NG - GNU General Public Licence 3",
      "    (enregistre les voix \xE0 la construction)",
      "",
      "Donn\xE9" "es du monde :",
      "  A\xE9roports, pistes, fr\xE9quences et aides radio",
      "  d'apr\xE8s les cartes et annuaires publi\xE9s ; relief,",
      "  d\xE9" "cor, images et sons cr\xE9\xE9s par le g\xE9n\xE9rateur",
      "  de donn\xE9" "es du projet.",
      ""}},
    {"German",
     {"Velantro\xA0" "07, ein Flugsimulator f\xFCr Linux",
      "Geschrieben und gezeichnet von den Entwicklern des Projekts.",
      "",
      "Bibliotheken und Werkzeuge:",
      "  SDL 2 - zlib-Lizenz",
      "  zlib - zlib-Lizenz",
      "  FreeType - FreeType-Lizenz",
      "    (zeichnet die Schriften beim Erstellen)",
      "  DejaVu-Schriften - Bitstream-Vera-Lizenz und gemeinfrei",
      "  eSpeak NG - GNU General Public Licence 3",
      "    (nimmt die Stimmen beim Erstellen auf)",
      "",
      "Weltdaten:",
      "  Flugh\xE4" "fen, Pisten, Frequenzen und Funkfeuer nach",
      "  ver\xF6" "ffentlichten Karten und Flughafenverzeichnissen;",
      "  Gel\xE4nde, Szenerie, Bilder und T\xF6ne vom",
      "  Datengenerator des Projekts.",
      ""}},
    {"Italian",
     {"Velantro\xA0" "07, un simulatore di volo per Linux",
      "Scritto e disegnato dagli sviluppatori del progetto.",
      "",
      "Librerie e strumenti:",
      "  SDL 2 - licenza zlib",
      "  zlib - licenza zlib",
      "  FreeType - licenza FreeType",
      "    (disegna i caratteri durante la compilazione)",
      "  Caratteri DejaVu - licenza Bitstream Vera e pubblico dominio",
      "  eSpeak NG - GNU General Public Licence 3",
      "    (registra le voci durante la compilazione)",
      "",
      "Dati del mondo:",
      "  Aeroporti, piste, frequenze e radioassistenze da",
      "  carte e annuari pubblicati; terreno, scenario,",
      "  immagini e suoni creati dal generatore di dati",
      "  del progetto.",
      ""}},
    {"Spanish",
     {"Velantro\xA0" "07, un simulador de vuelo para Linux",
      "Escrito y dibujado por los desarrolladores del proyecto.",
      "",
      "Bibliotecas y herramientas:",
      "  SDL 2 - licencia zlib",
      "  zlib - licencia zlib",
      "  FreeType - licencia FreeType",
      "    (dibuja las fuentes al compilar)",
      "  Fuentes DejaVu - licencia Bitstream Vera y dominio p\xFA" "blico",
      "  eSpeak NG - GNU General Public Licence 3",
      "    (graba las voces al compilar)",
      "",
      "Datos del mundo:",
      "  Aeropuertos, pistas, frecuencias y radioayudas seg\xFAn",
      "  cartas y gu\xED" "as publicadas; terreno, escenario,",
      "  im\xE1genes y sonidos creados por el generador de",
      "  datos del proyecto.",
      ""}},
};

// clang-format on

bool EmitCredits(Context& context) {
  // The sets are written in table order and the first failure ends the run; files of earlier sets
  // stay on the disk and later sets are not tried.
  for (const Credits& c : kCredits) {
    std::string text;
    // The ending is added here for every line, the last included, so the table must not carry its
    // own. The closing empty string of each entry therefore ends the file with a blank line. The
    // std::string is needed because two character pointers cannot be added.
    for (const char* line : c.lines) text += std::string(line) + "\r\n";
    // The characters go over one byte each with no change of encoding, so \xE9 arrives as the
    // single byte E9, and no terminating zero is written.
    if (!WriteHostFile(context.SetPath(c.set, "credits.txt"),
                       std::vector<u8>(text.begin(), text.end())))
      return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

// Stands outside the namespace, so the function is named with datagen in front; the unnamed
// namespace inside it needs no name of its own.
KESTRO_DATAGEN_EMITTER("menu texts", 60, datagen::EmitCredits);
