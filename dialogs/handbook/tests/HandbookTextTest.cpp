// The handbook's page arithmetic with a fixed-width test font: wrapping, the contents
// links, the scroll bar and thumb, the book kept on the screen and the palette match.
#include "dialogs/handbook/HandbookText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handbook {
namespace {

// Every glyph 10 pixels wide but 'W', which is wider than any text area here.
int TestGlyph(unsigned char c) { return c == 'W' ? 500 : 10; }

std::vector<std::string> Wrap(const std::string& text, int width = 50) {
  return WrapText(text, width, TestGlyph);
}

TEST(HandbookWrapTest, BreaksKeepEveryCharacter) {
  struct Row {
    const char* text;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"ab cd ef", {"ab cd", "ef"}},   // five glyphs fit: the break is at the last blank
      {"abcdefgh", {"abcde", "fgh"}},  // no blank: broken where the width is exceeded
      {"ab\r\ncd", {"ab", "cd"}},      // CR LF ends a line
      {"ab\ncd", {"ab\ncd"}},          // a lone LF is a character
      {"ab\rc", {"ab\rc"}},
      {"aWb", {"a", "W", "b"}},  // a glyph wider than the area still advances
      {"W", {"W"}},
      {"", {}},
      {"abc\r\n", {"abc"}},
  };
  for (const Row& row : rows) EXPECT_EQ(Wrap(row.text), row.lines) << row.text;
}

TEST(HandbookWrapTest, LinesAreCutToTheLineLength) {
  const std::string longWord(150, 'a');
  const std::vector<std::string> lines = Wrap(longWord, 10000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(kMaxLineLength));
}

TEST(HandbookContentsTest, LinksBecomeLinesAndOnlyPlainNamesLink) {
  const ContentsPage page = ParseContents(
      "Lessons\r\n<turns.lnk>Turns<x<../secret>Up<x<a/b>Folder<x<pattern.lnk>The traffic "
      "pattern<x",
      256);
  EXPECT_EQ(page.text, "Lessons\r\nTurns\r\nUp\r\nFolder\r\nThe traffic pattern\r\n");
  ASSERT_EQ(page.links.size(), 2u);
  EXPECT_EQ(page.links[0].target, "turns.lnk");
  EXPECT_EQ(page.links[1].text, "The traffic pattern");

  // The long link wraps over two lines: it gets no line and cannot be clicked.
  std::vector<Link> links = page.links;
  const std::vector<std::string> lines = WrapText(page.text, 100, TestGlyph);
  AssignLinkLines(links, lines);
  EXPECT_EQ(links[0].line, 1);
  EXPECT_EQ(links[1].line, -1);

  EXPECT_EQ(ParseContents("<a>b<x<c>d<x", 1).links.size(), 1u);
  // An unfinished link is text as it stands.
  EXPECT_EQ(ParseContents("see <half>open", 256).text, "see <half>open");
  EXPECT_EQ(SplitWords(" Turns\tturns1.txt\r\nturns2.txt "),
            (std::vector<std::string>{"Turns", "turns1.txt", "turns2.txt"}));
  EXPECT_FALSE(IsPlainFileName(""));
  EXPECT_FALSE(IsPlainFileName("c:x.txt"));
  EXPECT_TRUE(IsPlainFileName("172R_notes.txt"));
}

TEST(HandbookScrollTest, StepsAndThumbStayOnTheText) {
  ScrollState s;
  s.lineCount = 10;
  s.linesPerPage = 10;
  EXPECT_FALSE(s.BarShown());  // exactly a page
  s.lineCount = 11;
  EXPECT_TRUE(s.BarShown());

  s.lineCount = 30;
  s.trackLength = 100;
  s.Step(+10);
  EXPECT_EQ(s.topLine, 10);
  EXPECT_EQ(s.thumbOffset, 50);
  s.Step(+10);
  s.Step(+1);  // stepping down from the last position stays there
  EXPECT_EQ(s.topLine, 20);
  EXPECT_EQ(s.thumbOffset, 100);
  s.Step(-100);
  EXPECT_EQ(s.topLine, 0);

  EXPECT_TRUE(s.DragThumb(25));
  EXPECT_EQ(s.topLine, 5);
  EXPECT_TRUE(s.DragThumb(400));  // kept on the track
  EXPECT_EQ(s.thumbOffset, 100);
  EXPECT_EQ(s.topLine, 20);
  EXPECT_FALSE(s.DragThumb(100));

  ScrollState none;  // no text: nothing divides by zero
  none.Step(3);
  EXPECT_EQ(none.topLine, 0);
  EXPECT_EQ(none.thumbOffset, 0);
}

TEST(HandbookScrollTest, TheBookStaysOnTheScreen) {
  int x = 600, y = -20;
  KeepOnScreen(365, 262, &x, &y);
  EXPECT_EQ(x, 640 - 365);
  EXPECT_EQ(y, 0);
  x = -5;
  y = 400;
  KeepOnScreen(365, 262, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 480 - 262);
}

TEST(HandbookPaletteTest, NearestEntrySkipsZeroAndTheFirstWinsATie) {
  PaletteColour palette[256] = {};
  for (auto& c : palette) c = {255, 255, 255, 0};
  palette[0] = {0, 0, 0, 0};  // exact, but never chosen
  palette[7] = {10, 0, 0, 0};
  palette[9] = {10, 0, 0, 0};
  EXPECT_EQ(NearestPaletteIndex(palette, 0, 0, 0), 7);
  // Green weighs most: blue 40 off is nearer than green 20 off.
  palette[7] = {0, 20, 0, 0};
  palette[9] = {0, 0, 40, 0};
  EXPECT_EQ(NearestPaletteIndex(palette, 0, 0, 0), 9);
}

}  // namespace
}  // namespace handbook
