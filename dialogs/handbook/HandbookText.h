// The handbook's page arithmetic, apart from its pictures: word wrap against a font's glyph
// widths, the contents chapter's links, the scroll bar's steps and thumb, the book kept on
// the screen, and the palette entry nearest a named colour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace handbook {

constexpr int kMaxLineLength = 100;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

using GlyphWidth = std::function<int(unsigned char)>;

struct LineBreak {
  size_t end = 0;    // the line is [start, end)
  size_t next = 0;   // where the next line starts
  bool last = true;  // the text ends with this line
};

// The line that starts at start: it breaks at the last blank before the text grows wider
// than width, or at the character that makes it too wide when there is no blank; CR LF
// ends it at once (a lone CR or LF is an ordinary character). Every line takes at least one
// character, so a glyph wider than the text area still moves on.
LineBreak FindLineBreak(std::string_view text, size_t start, int width, const GlyphWidth& glyph);
// The whole text wrapped; each line is cut to kMaxLineLength characters.
std::vector<std::string> WrapText(std::string_view text, int width, const GlyphWidth& glyph);

struct Link {
  std::string target;  // the link file's name
  std::string text;
  int line = -1;  // the page line that shows it, -1 when none does
};

struct ContentsPage {
  std::string text;  // the chapter with every link's markup taken out
  std::vector<Link> links;
};

// A file name that data may name: plain, with no folder part and no way up.
bool IsPlainFileName(std::string_view name);
// The contents chapter: "<" target ">" link text "<" and one more character make a link
// whose text is a line of its own. A link that names no plain file stays as plain text.
ContentsPage ParseContents(std::string_view text, size_t maxLinks);
// Each link's line: the first line whose text is exactly the link's, so a link wrapped over
// two lines has none and cannot be clicked.
void AssignLinkLines(std::vector<Link>& links, const std::vector<std::string>& lines);
// The words of a link file: the lesson's name first, then the text files of the page.
std::vector<std::string> SplitWords(std::string_view text);

// The text's scroll position and the thumb that shows it.
struct ScrollState {
  int lineCount = 0;
  int linesPerPage = 0;
  int topLine = 0;
  int thumbOffset = 0;  // pixels below the up arrow
  int trackLength = 0;  // the thumb's travel: bar height less the arrows and the thumb

  bool BarShown() const { return lineCount > linesPerPage; }
  int LastTopLine() const { return lineCount > linesPerPage ? lineCount - linesPerPage : 0; }
  // Moves the top line by delta lines, kept on the text, and the thumb with it.
  void Step(int delta);
  // The thumb dragged to offset, kept on its track; the top line follows. False when the
  // thumb did not move.
  bool DragThumb(int offset);
};

// The book's top-left corner kept wholly on the 640 by 480 screen.
void KeepOnScreen(int width, int height, int* x, int* y);

struct PaletteColour {
  uint8_t red, green, blue, flags;
};
// The entry from 1 to 255 nearest the colour by 3 dr^2 + 6 dg^2 + db^2; the first of equal
// entries wins and entry 0 is never chosen.
int NearestPaletteIndex(const PaletteColour (&palette)[256], int red, int green, int blue);

}  // namespace handbook
