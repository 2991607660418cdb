// Text: extents, ExtTextOut and DrawText with its line breaking, prefixes, alignment and
// ellipses. Widths are sums of whole-pixel advances of the built-in strikes, so every
// layout (the message box's among them) comes out the same on every run.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObjects.h"

namespace plat {
namespace gdi {

namespace {

// What measuring and drawing need from the selected font, gathered once per call. The strike is
// borrowed from the font object.
struct TextFont {
  const FontStrike* strike = nullptr;
  bool underline = false;
  bool strikeOut = false;
  int extra = 0;
};

// Fails without touching the output when no usable font is selected.
bool FontOf(DcObject* dc, TextFont* out) {
  FontObject* font = LookupFont(dc->state.font);
  if (!font || !font->strike) return false;
  out->strike = font->strike;
  out->underline = font->logFont.lfUnderline != 0;
  out->strikeOut = font->logFont.lfStrikeOut != 0;
  out->extra = dc->state.charExtra;
  return true;
}

// Measuring and pen movement share this sum, so a string without a dx array is drawn exactly as
// wide as it was measured. The extra spacing also follows the last character.
int Advance(const TextFont& f, uint8_t c) { return f.strike->Glyph(c).advance + f.extra; }

int Measure(const TextFont& f, const char* text, int count) {
  int w = 0;
  for (int i = 0; i < count; ++i) w += Advance(f, static_cast<uint8_t>(text[i]));
  return w;
}

// SetValue has no bounds check, so these tests are the guard before the write. Coordinates are
// those of the surface, with right and bottom exclusive.
void Plot(Raster& r, int x, int y, uint32_t value, const Rect* limit) {
  if (limit && (x < limit->left || x >= limit->right || y < limit->top || y >= limit->bottom))
    return;
  if (!r.clip.Contains(x, y)) return;
  r.surface->SetValue(x, y, value);
}

// Takes the box by value because it is narrowed to the limit first. Each clip rectangle then fills
// its own share, and just that share is passed to Touch.
void FillBox(Raster& r, Rect box, uint32_t value, const Rect* limit) {
  if (limit && !IntersectRect(&box, &box, limit)) return;
  for (const Rect& c : r.clip.Rects()) {
    Rect part;
    if (!IntersectRect(&part, &c, &box)) continue;
    for (int y = part.top; y < part.bottom; ++y)
      r.surface->FillSpan(part.left, part.right, y, value);
    Touch(r, part);
  }
}

// Draws glyphs at a baseline (surface coordinates); returns the run's width.
int DrawRun(Raster& r, const TextFont& f, int x, int baseline, const char* text, int count,
            const int* dx, uint32_t value, const Rect* limit, int underlineIndex = -1) {
  int pen = x;
  for (int i = 0; i < count; ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    const FontGlyph& g = f.strike->Glyph(c);
    // Glyph rows are padded to whole bytes: a glyph 10 pixels wide takes 2 bytes per row.
    int rowBytes = (g.width + 7) / 8;
    int gx = pen + g.left, gy = baseline - g.top;
    for (int row = 0; row < g.height; ++row) {
      const uint8_t* bits = g.bits + static_cast<size_t>(row) * static_cast<size_t>(rowBytes);
      for (int col = 0; col < g.width; ++col) {
        if (bits[col >> 3] & (0x80 >> (col & 7))) Plot(r, gx + col, gy + row, value, limit);
      }
    }
    // Caller-supplied advances replace the natural ones completely, including the extra spacing.
    int advance = dx ? dx[i] : Advance(f, c);
    if (i == underlineIndex) {
      for (int ux = pen; ux < pen + g.advance; ++ux) Plot(r, ux, baseline + 1, value, limit);
    }
    pen += advance;
  }
  // This is the distance the pen travelled, not the extent of the ink; DrawText adds it to its pen
  // to place what follows.
  int width = pen - x;
  // Line thickness grows with the font but never drops below one pixel: an em of 40 gives 2.
  int thick = std::max(1, f.strike->em / 16);
  if (f.underline) {
    for (int t = 0; t < thick; ++t) {
      for (int ux = x; ux < pen; ++ux) Plot(r, ux, baseline + 1 + t, value, limit);
    }
  }
  if (f.strikeOut) {
    // The strike sits at 27 percent of the em above the baseline, rounded: an em of 16 gives (432
    // + 50) / 100 = 4 rows. Thicker strikes grow upwards from there.
    int sy = baseline - std::max(1, (f.strike->em * 27 + 50) / 100);
    for (int t = 0; t < thick; ++t) {
      for (int ux = x; ux < pen; ++ux) Plot(r, ux, sy - t, value, limit);
    }
  }
  // Deliberately larger than the pen's path: glyphs may reach past their advance, and underlines
  // lie below the baseline. The max keeps the right edge in order when negative dx values move the
  // pen left of its start.
  Rect box{x, baseline - f.strike->ascent - 2, std::max(pen, x) + f.strike->maxWidth,
           baseline + f.strike->descent + thick + 1};
  Touch(r, box);
  return width;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

bool GetTextExtentPoint32(Hdc handle, const char* text, int count, Size* size) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !size || count < 0 || (!text && count > 0)) return false;
  TextFont f;
  if (!FontOf(dc, &f)) return false;
  size->cx = Measure(f, text, count);
  size->cy = f.strike->Height();
  return true;
}

// Measures the whole string while noting how many leading characters stay within maxExtent. With
// advances of 6 and a maximum of 14 the running widths are 6, 12 and 18, so fit becomes 2 while
// the size still reports 18.
bool GetTextExtentExPoint(Hdc handle, const char* text, int count, int maxExtent, int* fit, int* dx,
                          Size* size) {
  DcObject* dc = LookupDc(handle);
  if (!dc || count < 0 || (!text && count > 0)) return false;
  TextFont f;
  if (!FontOf(dc, &f)) return false;
  int w = 0, fitted = 0;
  // Once a character overflows this stays false, so the count is always a prefix even if negative
  // spacing later brings the width back under the maximum.
  bool stillFits = true;
  for (int i = 0; i < count; ++i) {
    w += Advance(f, static_cast<uint8_t>(text[i]));
    if (stillFits && w <= maxExtent) {
      fitted = i + 1;
    } else {
      stillFits = false;
    }
    // When the caller asks for fit, entries past the fitting characters are left unwritten;
    // without it the array is filled for the whole string.
    if (dx && (!fit || stillFits)) dx[i] = w;
  }
  if (fit) *fit = fitted;
  if (size) *size = Size{w, f.strike->Height()};
  return true;
}

// The array needs last - first + 1 entries. These are the strike's own advances, without the extra
// spacing of the device context.
bool GetCharWidth32(Hdc handle, uint32_t first, uint32_t last, int* widths) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !widths || first > last || last > 255) return false;
  TextFont f;
  if (!FontOf(dc, &f)) return false;
  for (uint32_t c = first; c <= last; ++c)
    widths[c - first] = f.strike->Glyph(static_cast<uint8_t>(c)).advance;
  return true;
}

// Resolves the reference point, measures, aligns and moves the current position, then paints
// background before glyphs. The count limit allows the later cast to int.
bool ExtTextOut(Hdc handle, int x, int y, uint32_t options, const Rect* rect, const char* text,
                uint32_t count, const int* dx) {
  DcObject* dc = LookupDc(handle);
  if (!dc || (!text && count > 0) || count > 0x7FFFFFFFu) return false;
  TextFont f;
  bool haveFont = FontOf(dc, &f);
  // Without a font an empty string is still accepted, since the call may serve just to fill the
  // rectangle.
  if (!haveFont && count > 0) return false;
  uint32_t align = dc->state.textAlign;
  if (align & kTaUpdateCp) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  // The width has to be known before drawing, because right and centre alignment derive the start
  // from it.
  int width = 0;
  if (haveFont) {
    for (uint32_t i = 0; i < count; ++i)
      width += dx ? dx[i] : Advance(f, static_cast<uint8_t>(text[i]));
  }
  int startX = x;
  // Horizontal alignment is a two-bit field, so it is compared as a whole instead of testing
  // single flags.
  switch (align & 6) {
    case kTaRight:
      startX = x - width;
      break;
    case kTaCenter:
      startX = x - width / 2;
      break;
    default:
      break;
  }
  // The position moves to the far end of the text: from x = 100 and a width of 30, left alignment
  // gives 130 and right alignment 70, while centring leaves it at 100. This comes before
  // PrepareRaster so that it happens even when nothing can be drawn.
  if (align & kTaUpdateCp) {
    if ((align & 6) == kTaRight)
      dc->state.position.x = x - width;
    else if ((align & 6) != kTaCenter)
      dc->state.position.x = x + width;
  }
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  int baseline = y;
  if (haveFont) {
    // The vertical field works the same way; with neither top nor bottom set, y already is the
    // baseline.
    uint32_t vertical = align & 24;
    if (vertical == kTaTop) {
      baseline = y + f.strike->ascent;
    } else if (vertical == kTaBottom) {
      baseline = y - f.strike->descent;
    }
  }
  // From here on coordinates are those of the surface, shifted by the raster's origin.
  int sx = startX + r.ox, sb = baseline + r.oy;
  Rect limit{};
  bool clipped = (options & kEtoClipped) && rect;
  if (rect)
    limit = Rect{rect->left + r.ox, rect->top + r.oy, rect->right + r.ox, rect->bottom + r.oy};
  uint32_t back = ColorToValue(r, dc->state.bkColor);
  // Needs no limit, as the box is the limit itself. It must precede the text, which it would
  // otherwise cover.
  if ((options & kEtoOpaque) && rect) FillBox(r, limit, back, nullptr);
  if (haveFont && count > 0) {
    if (dc->state.bkMode == kOpaque) {
      FillBox(r, Rect{sx, sb - f.strike->ascent, sx + width, sb + f.strike->descent}, back,
              clipped ? &limit : nullptr);
    }
    DrawRun(r, f, sx, sb, text, static_cast<int>(count), dx, ColorToValue(r, dc->state.textColor),
            clipped ? &limit : nullptr);
  }
  FinishRaster(r);
  return true;
}

bool TextOut(Hdc handle, int x, int y, const char* text, int count) {
  if (count < 0) return false;
  return ExtTextOut(handle, x, y, 0, nullptr, text, static_cast<uint32_t>(count), nullptr);
}

namespace {

// One output line. The underline index refers to text, so code that cuts text must shift or drop
// it.
struct Line {
  std::string text;
  int underline = -1;  // index of the character after a single "&"
  int width = 0;
};

// Line layout for DrawText, which strips prefixes first, then breaks, then shortens with an
// ellipsis. It keeps a reference to the TextFont, which has to outlive it.
class Layout {
 public:
  Layout(const TextFont& f, uint32_t format) : f_(f), format_(format) {
    // With kDtTabStop, bits 8 to 15 of the format hold the tab distance in average characters;
    // otherwise, or when they are zero, it is 8.
    int tabChars = (format & kDtTabStop) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    if (tabChars == 0) tabChars = 8;
    // At least 1, because Step divides by it.
    tabWidth_ = std::max(1, tabChars * f.strike->aveWidth);
  }

  int Width(const std::string& s) const { return WidthOf(s.data(), static_cast<int>(s.size())); }
  // Adds up from the start of the line, since the width of a tab depends on where it begins.
  int WidthOf(const char* s, int n) const {
    int x = 0;
    for (int i = 0; i < n; ++i) x = Step(x, static_cast<uint8_t>(s[i]));
    return x;
  }
  // A tab always moves on to the next stop: with stops every 48 pixels, both x = 48 and x = 50
  // lead to 96.
  int Step(int x, uint8_t c) const {
    if (c == '\t' && (format_ & kDtExpandTabs)) return (x / tabWidth_ + 1) * tabWidth_;
    return x + Advance(f_, c);
  }

  // Strips "&" markers, remembering which character the first single one underlines.
  Line Prefixed(const std::string& s) const {
    Line line;
    if (format_ & kDtNoPrefix) {
      line.text = s;
      return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '&') {
        if (i + 1 < s.size() && s[i + 1] == '&') {
          line.text += '&';
          ++i;
          continue;
        }
        // For "A&&B &File" the text becomes "A&B File" with underline 4, the F. A lone "&" at the
        // end is dropped, and later single markers vanish without an underline.
        if (i + 1 < s.size() && line.underline < 0 && !(format_ & kDtHidePrefix)) {
          line.underline = static_cast<int>(line.text.size());
        }
        continue;
      }
      line.text += s[i];
    }
    return line;
  }

  // Breaks one paragraph at blanks so each line fits the width; a word longer than the
  // width stands alone on its line.
  void Break(const Line& para, int maxWidth, std::vector<Line>& out) const {
    const std::string& p = para.text;
    size_t n = p.size();
    // An empty paragraph still yields a line, which preserves blank lines in the output.
    if (n == 0) {
      out.push_back(Line{});
      return;
    }
    size_t start = 0;
    while (start < n) {
      int x = 0;
      size_t i = start;
      size_t lastBlank = std::string::npos;
      while (i < n) {
        int next = Step(x, static_cast<uint8_t>(p[i]));
        // The first character is accepted even if too wide, so the loop advances for a zero or
        // negative width as well.
        if (next > maxWidth && i > start) break;
        if (p[i] == ' ' || p[i] == '\t') lastBlank = i;
        x = next;
        ++i;
      }
      size_t end, resume;
      if (i >= n) {
        end = n;
        resume = n;
      } else if (p[i] == ' ' || p[i] == '\t') {
        // The blank itself overflowed, so the word before it fits exactly.
        end = i;
        resume = i;
      } else if (lastBlank != std::string::npos && lastBlank > start) {
        // The overflow fell inside a word, so the line goes back to the last blank. With 6-pixel
        // characters and a width of 48, "hello big world" overflows at the g of "big" and the
        // first line is "hello".
        end = lastBlank;
        resume = lastBlank;
      } else {
        // One word wider than the line: keep it whole.
        end = i;
        while (end < n && p[end] != ' ' && p[end] != '\t') ++end;
        resume = end;
      }
      // Trailing spaces are cut so that they do not shift centred or right-aligned lines.
      size_t trimmed = end;
      while (trimmed > start && (p[trimmed - 1] == ' ')) --trimmed;
      Line line;
      line.text = p.substr(start, trimmed - start);
      // The index is made relative to the line holding the character: paragraph index 7 in a line
      // starting at 6 becomes 1. On the other lines it stays -1.
      if (para.underline >= static_cast<int>(start) && para.underline < static_cast<int>(trimmed)) {
        line.underline = para.underline - static_cast<int>(start);
      }
      out.push_back(line);
      // The blanks at a break are swallowed, so a new line starts with a word and trailing blanks
      // add no empty line.
      start = resume;
      while (start < n && (p[start] == ' ' || p[start] == '\t')) ++start;
    }
  }

  // Drops characters from the end until the rest plus the dots fits: 8 characters of 6 pixels in a
  // width of 36 become 3 characters and "...". If not even the dots fit, they stand alone.
  void EndEllipsis(Line& line, int maxWidth) const {
    if (Width(line.text) <= maxWidth) return;
    std::string dots = "...";
    int dotsWidth = Width(dots);
    size_t keep = line.text.size();
    while (keep > 0 && WidthOf(line.text.data(), static_cast<int>(keep)) + dotsWidth > maxWidth)
      --keep;
    line.text = line.text.substr(0, keep) + dots;
    // The marked character was cut off, so its underline must not land on the dots.
    if (line.underline >= static_cast<int>(keep)) line.underline = -1;
  }

  // Keeps as much as possible of what follows the last backslash and takes characters
  // out of the middle.
  void PathEllipsis(Line& line, int maxWidth) const {
    if (Width(line.text) <= maxWidth) return;
    const std::string& s = line.text;
    size_t slash = s.find_last_of("\\/");
    // The tail keeps its separator. Without one the whole string is the tail, and it is shortened
    // from the front.
    std::string tail = slash == std::string::npos ? s : s.substr(slash);
    std::string head = slash == std::string::npos ? std::string() : s.substr(0, slash);
    std::string dots = "...";
    size_t keep = head.size();
    while (keep > 0 && Width(head.substr(0, keep) + dots + tail) > maxWidth) --keep;
    // The head shrinks first: at 16 characters' width, "C:\docs\report.txt" becomes
    // "C:...\report.txt".
    std::string result = head.substr(0, keep) + dots + tail;
    // Reached with a result still too wide only when the head is used up. The last character of
    // the tail remains even if it does not fit.
    while (Width(result) > maxWidth && tail.size() > 1) {
      tail.erase(0, 1);
      result = dots + tail;
    }
    line.text = result;
    line.underline = -1;
  }

 private:
  const TextFont& f_;
  uint32_t format_;
  int tabWidth_ = 8;
};

}  // namespace

// Splits the text into paragraphs, turns them into lines, then either measures or draws them.
// Returns 0 on failure, otherwise a height.
int DrawText(Hdc handle, const char* text, int count, Rect* rect, uint32_t format) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !rect || (!text && count != 0)) return 0;
  TextFont f;
  if (!FontOf(dc, &f)) return 0;
  std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
  Layout layout(f, format);
  int lineHeight = f.strike->Height();
  int maxWidth = rect->right - rect->left;

  // Paragraphs end at CR, LF or CR LF, unless everything stays on one line.
  std::vector<std::string> paragraphs;
  if (format & kDtSingleLine) {
    std::string one;
    for (char c : all) {
      // Line breaks are removed without a blank in their place, so words on either side join up.
      if (c != '\r' && c != '\n') one += c;
    }
    paragraphs.push_back(one);
  } else {
    std::string current;
    for (size_t i = 0; i < all.size(); ++i) {
      char c = all[i];
      if (c == '\r' || c == '\n') {
        paragraphs.push_back(current);
        current.clear();
        // Consumes the LF of a CR LF pair, which would otherwise add an empty paragraph.
        if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      } else {
        current += c;
      }
    }
    // Added even when empty, so text ending in a line break counts one more line and empty text
    // counts as one.
    paragraphs.push_back(current);
  }
  std::vector<Line> lines;
  for (const std::string& para : paragraphs) {
    Line prefixed = layout.Prefixed(para);
    if ((format & kDtWordBreak) && !(format & kDtSingleLine)) {
      layout.Break(prefixed, maxWidth, lines);
    } else {
      lines.push_back(prefixed);
    }
  }
  // When just measuring, the lines keep their full length so that the caller learns the size of
  // the unshortened text.
  if (!(format & kDtCalcRect)) {
    for (Line& line : lines) {
      if (format & kDtPathEllipsis) {
        layout.PathEllipsis(line, maxWidth);
      } else if (format & (kDtEndEllipsis | kDtWordEllipsis)) {
        layout.EndEllipsis(line, maxWidth);
      }
    }
  }
  // Measured after the ellipses, because alignment needs the widths of the final text.
  int widest = 0;
  for (Line& line : lines) {
    line.width = layout.Width(line.text);
    widest = std::max(widest, line.width);
  }
  int height = static_cast<int>(lines.size()) * lineHeight;
  if (format & kDtCalcRect) {
    // Left and top stay fixed, and nothing is drawn.
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & kDtSingleLine) {
    if (format & kDtVCenter) {
      // A line of 16 in a rectangle of 40 starts 12 below its top. Centring takes precedence over
      // bottom alignment.
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (format & kDtBottom) {
      top = rect->bottom - lineHeight;
    }
  }
  Raster r;
  if (PrepareRaster(dc, r)) {
    Rect limit{rect->left + r.ox, rect->top + r.oy, rect->right + r.ox, rect->bottom + r.oy};
    // Without the limit, drawing is still held to the raster's clip.
    const Rect* clip = (format & kDtNoClip) ? nullptr : &limit;
    uint32_t textValue = ColorToValue(r, dc->state.textColor);
    uint32_t backValue = ColorToValue(r, dc->state.bkColor);
    int y = top;
    for (const Line& line : lines) {
      int x = rect->left;
      if (format & kDtCenter) {
        x = rect->left + (maxWidth - line.width) / 2;
      } else if (format & kDtRight) {
        x = rect->right - line.width;
      }
      int sx = x + r.ox, sy = y + r.oy;
      if (dc->state.bkMode == kOpaque && !line.text.empty()) {
        FillBox(r, Rect{sx, sy, sx + line.width, sy + lineHeight}, backValue, clip);
      }
      if (!(format & kDtPrefixOnly)) {
        // Tabs move the pen; characters between them are drawn as runs.
        int pen = sx;
        size_t runStart = 0;
        const std::string& s = line.text;
        // Runs one step past the end so that the last run is drawn too: "ab\tcd" draws "ab" at
        // index 2 and "cd" at index 5.
        for (size_t i = 0; i <= s.size(); ++i) {
          bool tab = i < s.size() && s[i] == '\t' && (format & kDtExpandTabs);
          if (i == s.size() || tab) {
            // The underline index is converted from line to run; a run without the marked
            // character gets -1.
            int underline =
                line.underline >= static_cast<int>(runStart) && line.underline < static_cast<int>(i)
                    ? line.underline - static_cast<int>(runStart)
                    : -1;
            pen += DrawRun(r, f, pen, sy + f.strike->ascent, s.data() + runStart,
                           static_cast<int>(i - runStart), nullptr, textValue, clip, underline);
            // Tab stops count from the start of the line, as in Width, so drawn and measured
            // positions agree.
            if (tab) pen = sx + layout.Step(pen - sx, '\t');
            runStart = i + 1;
          }
        }
      } else if (line.underline >= 0) {
        // Draws the prefix underline alone, in the same row below the baseline that DrawRun uses.
        int ux = sx + layout.WidthOf(line.text.data(), line.underline);
        int w =
            f.strike->Glyph(static_cast<uint8_t>(line.text[static_cast<size_t>(line.underline)]))
                .advance;
        for (int px = ux; px < ux + w; ++px)
          Plot(r, px, sy + f.strike->ascent + 1, textValue, clip);
        Touch(r, Rect{ux, sy, ux + w, sy + lineHeight});
      }
      y += lineHeight;
    }
    FinishRaster(r);
  }
  // For a centred or bottom-aligned line the result counts from the rectangle's top to the line's
  // lower edge: 12 + 16 = 28 in the case above.
  if (format & kDtSingleLine && (format & (kDtVCenter | kDtBottom)))
    return top - rect->top + lineHeight;
  return height;
}

}  // namespace plat
