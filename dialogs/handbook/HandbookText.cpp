/*
 * Turns chapter text into page lines and does the number work for scrolling, placing and colouring
 * the book, with no drawing and no state outside its arguments. A contents chapter goes through
 * ParseContents first, then WrapText, and AssignLinkLines last, since a link's line is known only
 * after wrapping. WrapText walks the text by asking FindLineBreak for one line at a time.
 */
#include "dialogs/handbook/HandbookText.h"

#include <algorithm>

namespace handbook {

namespace {

// A CR as the very last character is no pair, and the size test comes first so nothing is read
// past the end.
bool IsCrLf(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

}  // namespace

LineBreak FindLineBreak(std::string_view text, size_t start, int width, const GlyphWidth& glyph) {
  LineBreak result;
  size_t lastBlank = std::string_view::npos;
  int sum = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (IsCrLf(text, i)) {
      result.end = i;
      result.next = i + 2;
      result.last = result.next >= text.size();
      return result;
    }
    sum += glyph(static_cast<unsigned char>(text[i]));
    // A blank that does not fit is the break itself: the words before it fill the line.
    if (sum > width && text[i] == ' ') lastBlank = i;
    // With 10-pixel glyphs and width 50, "hi there" passes the width at index 5 and breaks at the
    // blank: end 2, next 3. "abcdefg" has no blank, so end and next are both 5.
    if (sum > width) {
      if (lastBlank != std::string_view::npos) {
        result.end = lastBlank;
        result.next = lastBlank + 1;
      } else {
        // The character that makes the line too wide starts the next one, unless it is the
        // line's first: then it goes alone, or the paging would never move on.
        result.end = i > start ? i : i + 1;
        result.next = result.end;
      }
      result.last = result.next >= text.size();
      return result;
    }
    if (text[i] == ' ') lastBlank = i;
  }
  result.end = result.next = text.size();
  result.last = true;
  return result;
}

std::vector<std::string> WrapText(std::string_view text, int width, const GlyphWidth& glyph) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty text gives no lines, and a CR LF that closes the text adds no empty line after it.
  while (start < text.size()) {
    const LineBreak b = FindLineBreak(text, start, width, glyph);
    lines.emplace_back(text.substr(start, std::min<size_t>(b.end - start, kMaxLineLength)));
    if (b.last) break;
    start = b.next;
  }
  return lines;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

ContentsPage ParseContents(std::string_view text, size_t maxLinks) {
  ContentsPage page;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      page.text += text[i++];
      continue;
    }
    const size_t close = text.find('>', i + 1);
    const size_t end = close == std::string_view::npos ? close : text.find('<', close + 1);
    // An unfinished link ends the parsing: the rest of the text joins the page unchanged.
    if (end == std::string_view::npos || end + 1 >= text.size()) {
      page.text += text.substr(i);
      break;
    }
    const std::string_view target = text.substr(i + 1, close - i - 1);
    const std::string_view linkText = text.substr(close + 1, end - close - 1);
    page.text += linkText;
    page.text += "\r\n";
    if (IsPlainFileName(target) && page.links.size() < maxLinks)
      page.links.push_back({std::string(target), std::string(linkText), -1});
    // Steps over the closing "<" and the character after it. In "<a.txt>Stalls<>" the second "<"
    // is at 13, so reading goes on at 15.
    i = end + 2;
  }
  return page;
}

void AssignLinkLines(std::vector<Link>& links, const std::vector<std::string>& lines) {
  for (Link& link : links) {
    link.line = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Links with equal text all get the same first line.
      if (lines[i] == link.text) {
        link.line = static_cast<int>(i);
        break;
      }
    }
  }
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

void ScrollState::Step(int delta) {
  topLine = std::clamp(topLine + delta, 0, LastTopLine());
  const int divisor = lineCount - linesPerPage;
  thumbOffset = divisor > 0 ? topLine * trackLength / divisor : 0;
}

bool ScrollState::DragThumb(int offset) {
  offset = std::clamp(offset, 0, std::max(0, trackLength));
  if (offset == thumbOffset) return false;
  // The thumb stays where it was dragged and does not snap to the line it stands for.
  thumbOffset = offset;
  if (trackLength > 0)
    topLine = std::clamp((lineCount - linesPerPage) * thumbOffset / trackLength, 0, LastTopLine());
  return true;
}

void KeepOnScreen(int width, int height, int* x, int* y) {
  *x = std::clamp(*x, 0, std::max(0, kScreenWidth - width));
  *y = std::clamp(*y, 0, std::max(0, kScreenHeight - height));
}

int NearestPaletteIndex(const PaletteColour (&palette)[256], int red, int green, int blue) {
  int best = 1;
  // Minus one means no entry measured yet. The strict comparison below keeps the first of equal
  // entries.
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = palette[i].red - red, dg = palette[i].green - green,
               db = palette[i].blue - blue;
    const long distance = 3 * dr * dr + 6 * dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace handbook
