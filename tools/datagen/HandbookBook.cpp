// The pilot's handbook of the 172R in every language set: the book's page picture, the four
// tabs in their selected state and the cover, drawn against the world palette, and the
// chapters (checklist, performance, contents with its lesson links, notes), the link files
// and the lesson texts. The performance figures are read from the flight model's own table.
// Texts are Latin-1 with CR LF line ends, as the handbook reads them.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

namespace wp = palette;
using PixelFn = std::function<u8(int x, int y)>;

constexpr const char* kSets[] = {"English", "French", "German", "Italian", "Spanish"};
constexpr int kBookWidth = 365, kBookHeight = 262;
constexpr int kTabTop = 231, kTabHeight = 31;
struct TabBox {
  int x, width;
  const char* file;
};
constexpr TabBox kTabs[4] = {{0, 92, "1_cklist.bmp"},
                             {92, 90, "2_prform.bmp"},
                             {182, 90, "3_tutor.bmp"},
                             {273, 92, "4_notes.bmp"}};

// A tab's sign, drawn in a tab-sized box: ticks, bars, lines of a page, a pencil.
bool TabSign(int tab, int x, int y, int w) {
  const int cx = x - w / 2, cy = y - 15;
  switch (tab) {
    case 0:  // two ticks
      for (int row = -6; row <= 6; row += 12)
        if ((cx >= -12 && cx <= -8 && std::abs(cy - row - (cx + 8)) <= 1) ||
            (cx >= -8 && cx <= 0 && std::abs(cy - row + (cx + 8) / 2) <= 1))
          return true;
      return cx >= 4 && cx <= 14 && (std::abs(cy + 6) <= 1 || std::abs(cy - 6) <= 1);
    case 1:  // three bars
      return (cx >= -12 && cx <= -7 && cy >= 2 && cy <= 9) ||
             (cx >= -3 && cx <= 2 && cy >= -4 && cy <= 9) ||
             (cx >= 6 && cx <= 11 && cy >= -9 && cy <= 9);
    case 2:  // an open page's lines
      return cx >= -12 && cx <= 12 && cx != 0 && (cy == -8 || cy == -3 || cy == 2 || cy == 7);
    default:  // a pencil
      return std::abs(cy + (cx / 2)) <= 2 && cx >= -12 && cx <= 12;
  }
}

u8 PagePixel(int x, int y) {
  if (y >= kTabTop) {
    for (int t = 0; t < 4; ++t) {
      const TabBox& tab = kTabs[t];
      if (x < tab.x || x >= tab.x + tab.width) continue;
      const int lx = x - tab.x, ly = y - kTabTop;
      if (lx == 0 || lx == tab.width - 1 || ly == kTabHeight - 1) return wp::kGreyFirst + 3;
      if (TabSign(t, lx, ly, tab.width)) return wp::kGreyFirst + 5;
      return wp::kGreyFirst + 10;
    }
    return wp::kGreyFirst + 2;
  }
  if (x < 4 || x >= kBookWidth - 4 || y < 4) return wp::kGreyFirst + 2;  // the binding
  if (y < 30) return wp::kGreyFirst + 13;                                // the page's head
  return wp::kWorldWhite;
}

PixelFn TabPixel(int t) {
  return [t](int x, int y) -> u8 {
    const TabBox& tab = kTabs[t];
    if (x == 0 || x == tab.width - 1 || y == kTabHeight - 1) return wp::kGreyFirst + 3;
    if (TabSign(t, x, y, tab.width)) return wp::kBlueFirst;
    return wp::kWorldWhite;
  };
}

// The cover: blue with a gold band and the aircraft from above in white.
u8 CoverPixel(int x, int y) {
  if (y >= 40 && y < 52) return wp::kYellowFirst;
  const int cx = x - kBookWidth / 2, cy = y - 150;
  const bool fuselage = std::abs(cx) <= 6 && cy >= -60 && cy <= 60;
  const bool wing = cy >= -30 && cy <= -14 && std::abs(cx) <= 100;
  const bool tail = cy >= 44 && cy <= 54 && std::abs(cx) <= 34;
  if (fuselage || wing || tail) return wp::kWorldWhite;
  return wp::kBlueFirst + 2;
}

bool WriteBookImage(Context& context, const char* set, const char* name, int width, int height,
                    const PixelFn& pixel) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(width, height, 8));
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) *bitmap->GetAddress(x, y) = pixel(x, y);
  const std::string path = context.SetPath(set, name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  return back && back->GetWidth() == width && back->GetHeight() == height;
}

// ---- Texts ----

struct Lesson {
  const char* title;
  const char* text;
};

struct BookTexts {
  const char* set;
  const char* checklist;
  // Performance lines with %d: maximum weight lb and kg, empty weight lb and kg, fuel
  // gallons, full-power rpm, flap notches.
  const char* performance[7];
  const char* contentsTitle;
  Lesson lessons[10];
  const char* notes;
};

#include "tools/datagen/HandbookTexts.inc"

// UTF-8 to Latin-1, every LF made CR LF.
bool WriteText(Context& context, const char* set, const std::string& name,
               const std::string& text) {
  std::string file;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      file += "\r\n";
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      file += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      file += static_cast<char>(c);
    }
  }
  return WriteHostFile(context.SetPath(set, name), std::vector<u8>(file.begin(), file.end()));
}

std::string Performance(const BookTexts& t) {
  namespace W = ParameterWord;
  const AircraftParameterBlock& table = BuiltInParameterTable(0);
  constexpr double kPoundsPerKilogram = 2.205, kFuelPoundsPerGallon = 6.0;
  const int gross = table.Long(W::kMaxGrossWeight), empty = table.Long(W::kEmptyWeight);
  const int fuel = table.Long(W::kMaxFuelWeight);
  const int values[7][2] = {{0, 0},
                            {static_cast<int>(gross * kPoundsPerKilogram), gross},
                            {static_cast<int>(empty * kPoundsPerKilogram), empty},
                            {static_cast<int>(fuel * kPoundsPerKilogram / kFuelPoundsPerGallon), 0},
                            {static_cast<int>(fuel * kPoundsPerKilogram), fuel},
                            {table.Word(W::kFullPowerSpeed), 0},
                            {table.Word(W::kMaxFlapNotch), 0}};
  std::string text;
  for (int i = 0; i < 7; ++i) {
    char line[256];
    std::snprintf(line, sizeof line, t.performance[i], values[i][0], values[i][1]);
    text += std::string(line) + "\n";
  }
  return text;
}

bool EmitHandbook(Context& context) {
  for (const char* set : kSets) {
    bool ok = WriteBookImage(context, set, "pohfinal.bmp", kBookWidth, kBookHeight, PagePixel) &&
              WriteBookImage(context, set, "172R_cover.bmp", kBookWidth, kBookHeight, CoverPixel);
    for (int t = 0; ok && t < 4; ++t)
      ok = WriteBookImage(context, set, kTabs[t].file, kTabs[t].width, kTabHeight, TabPixel(t));
    if (!ok) {
      std::fprintf(stderr, "handbook: the book's pictures could not be written\n");
      return false;
    }
  }
  for (const BookTexts& t : kBookTexts) {
    std::string contents = std::string(t.contentsTitle) + "\n\n";
    bool ok = true;
    for (int i = 0; i < 10; ++i) {
      char link[32], page[32];
      std::snprintf(link, sizeof link, "lesson%02d.lnk", i + 1);
      std::snprintf(page, sizeof page, "lesson%02d.txt", i + 1);
      contents += std::string("<") + link + ">" + t.lessons[i].title + "<x";
      ok = ok &&
           WriteText(context, t.set, link,
                     std::string("lesson") + std::to_string(i + 1) + " " + page + "\n") &&
           WriteText(context, t.set, page,
                     std::string(t.lessons[i].title) + "\n\n" + t.lessons[i].text + "\n");
    }
    ok = ok && WriteText(context, t.set, "172R_checklist.txt", t.checklist) &&
         WriteText(context, t.set, "172R_performance.txt", Performance(t)) &&
         WriteText(context, t.set, "172R_contents.txt", contents) &&
         WriteText(context, t.set, "172R_notes.txt", t.notes);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("handbook", 62, datagen::EmitHandbook);
