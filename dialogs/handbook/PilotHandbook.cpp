/*
 * Runs the pilot's handbook: it loads the art and chapters, renders the page into a surface of its
 * own and answers the mouse. Open loads the art once; after that Draw runs each frame, renders
 * when the time is due and copies the surface to the display. Mouse calls change the tab, lesson,
 * scroll position or place of the book and ask for a fresh render. Wrapped lines, links, scroll
 * state and layout belong together: SetText rebuilds the layout and lines, and its callers replace
 * the links. Mouse points come in screen pixels and are turned into page pixels before the page's
 * areas are tested.
 */
#include "dialogs/handbook/PilotHandbook.h"

#include <algorithm>
#include <cstdio>

#include "app/resources/ResourceSet.h"
#include "app/services/ServiceLog.h"
#include "app/services/UiServices.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/System.h"
#include "resources/common/ids.h"

namespace {

// These values index both kNamedColours and the matched palette entries in colours, so the order
// of the two lists must agree.
enum Colour { kNormalText, kClickableText, kWhite, kLightGrey, kDarkGrey };
struct NamedColour {
  int red, green, blue;
};
constexpr NamedColour kNamedColours[5] = {
    {0, 0, 0}, {128, 0, 128}, {255, 255, 255}, {192, 192, 192}, {128, 128, 128}};

// Aircraft codes by type, 0 to 5.
constexpr const char* kAircraftCodes[6] = {"172P", "V35", "B58", "B200", "CJ", "172R"};
constexpr const char* kTabPictures[PilotHandbook::kTabs] = {"1_cklist.bmp", "2_prform.bmp",
                                                            "3_tutor.bmp", "4_notes.bmp"};
// The tab whose page can hold links or a lesson, and which has a band above its text.
constexpr int kContentsTab = 2;
// Milliseconds, on the clock that HandbookHost::Now reads.
constexpr uint32_t kRenderInterval = 500;
// Height in pixels of the strip above the contents text that holds the heading or the back button.
constexpr int kBand = 20;
constexpr int kArrow = 15;
constexpr int kBarWidth = 15;
// A palette index used as it stands, not matched to a named colour as the other page colours are.
constexpr uint8_t kUnderlineEntry = 1;

// Both edges count as inside, which suits the inclusive corners that Box makes.
bool Holds(const RectI& r, int px, int py) {
  return px >= r.upperLeft.x && px <= r.lowerRight.x && py >= r.upperLeft.y && py <= r.lowerRight.y;
}

// The lower right corner is the last pixel inside: Box(9, 35, 335, 190) covers x 9 to 343 and y 35
// to 224.
RectI Box(int left, int top, int w, int h) { return RectI(left, top, left + w - 1, top + h - 1); }

void Fill(GFXSurface* s, const RectI& r, uint8_t colour) { FillRectOnSurface(s, &r, colour); }

void Line(GFXSurface* s, int x0, int y0, int x1, int y1, uint8_t colour) {
  const Point2I a(x0, y0), b(x1, y1);
  DrawLineOnSurface(s, &a, &b, colour);
}

void Outline(GFXSurface* s, const RectI& r, uint8_t colour) {
  Line(s, r.upperLeft.x, r.upperLeft.y, r.lowerRight.x, r.upperLeft.y, colour);
  Line(s, r.upperLeft.x, r.lowerRight.y, r.lowerRight.x, r.lowerRight.y, colour);
  Line(s, r.upperLeft.x, r.upperLeft.y, r.upperLeft.x, r.lowerRight.y, colour);
  Line(s, r.lowerRight.x, r.upperLeft.y, r.lowerRight.x, r.lowerRight.y, colour);
}

}  // namespace

// ---- The program's files and state ----

GFXFont* HandbookFiles::LoadFont(const char* name) { return gCommonResources.LoadFont(name); }

GFXBitmap* HandbookFiles::LoadBitmap(const char* name) {
  return gLanguageResources.LoadBitmap(name, 0);
}

// A file that cannot be opened leaves the caller's text as it was. An empty file succeeds with
// empty text.
bool HandbookFiles::ReadText(const char* name, std::string* text) {
  if (!gLanguageResources.OpenFile(name)) return false;
  text->clear();
  char buffer[4096];
  for (;;) {
    const u32 got = gLanguageResources.Read(buffer, 1, sizeof buffer);
    if (got == 0) break;
    text->append(buffer, got);
  }
  gLanguageResources.CloseFile();
  return true;
}

// ---- The handbook ----

PilotHandbook::PilotHandbook(HandbookFiles& files, HandbookHost& host)
    : files(files),
      host(host),
      tabs{{0, 231, 92, 31, "_checklist.txt"},
           {92, 231, 90, 31, "_performance.txt"},
           {182, 231, 90, 31, "_contents.txt"},
           {273, 231, 92, 31, "_notes.txt"}} {}

PilotHandbook::~PilotHandbook() { Release(); }

// Clearing loaded makes the next Open load the art again, and without a surface Draw and
// RenderPage return at once.
void PilotHandbook::Release() {
  font.reset();
  surface.reset();
  pagePicture.reset();
  cover.reset();
  for (auto& t : tabPictures) t.reset();
  loaded = false;
  shown = false;
}

bool PilotHandbook::LoadArt() {
  font.reset(files.LoadFont("textmain.pft"));
  // Lines per page divide by the font's line height: no font, no handbook.
  if (!font || font->GetLineHeight() <= 0) {
    plat::OutputDebugString("Handbook: no usable font textmain.pft\n");
    font.reset();
    return false;
  }
  pagePicture.reset(files.LoadBitmap("pohfinal.bmp"));
  if (!pagePicture || pagePicture->GetWidth() <= 0 || pagePicture->GetHeight() <= 0) {
    plat::OutputDebugString("Handbook: no page picture pohfinal.bmp\n");
    Release();
    return false;
  }
  // The page picture sets the book's size, which the surface, the hit test and the limits on
  // moving all use.
  width = pagePicture->GetWidth();
  height = pagePicture->GetHeight();
  surface.reset(GFXMemSurface::Create(width, height, 8));
  if (!surface) {
    Release();
    return false;
  }
  // The page holds world-palette indices; the surface's own palette is never shown.
  static GFXPalette* const kPalette = new GFXPalette();
  surface->SetWholePalette(kPalette, 0);
  // A missing tab picture is no failure; RenderPage leaves it out.
  for (int i = 0; i < kTabs; ++i) tabPictures[i].reset(files.LoadBitmap(kTabPictures[i]));
  backLabel = svc::PackText(IDS_HANDBOOK_BACK);
  lineHeight = font->GetLineHeight();
  UpdateColours();
  LayoutAreas(false);
  // The book starts closed. Its cover picture is loaded by RenderPage when it sees a new aircraft
  // type, and the first press turns to chapter 0.
  coverShown = true;
  loaded = true;
  return true;
}

// When the art fails to load the book stays hidden, and the next call tries again.
bool PilotHandbook::Open() {
  if (!loaded && !LoadArt()) return false;
  shown = true;
  svc::NoteStep("PilotHandbook: shown");
  ForceRender();
  return true;
}

void PilotHandbook::Close() {
  // Cleared before ShowChapter, which would otherwise open the lesson again in place of the
  // contents.
  lessonShown = false;
  if (loaded && currentTab == kContentsTab) ShowChapter(kContentsTab);
}

bool PilotHandbook::Contains(int px, int py) const {
  return shown && px >= x && px <= x + width && py >= y && py <= y + height;
}

void PilotHandbook::UpdateColours() {
  // The palette is kept so that Draw can tell when the world's colours have changed and the
  // matched indices no longer fit.
  host.GetPalette(savedPalette);
  for (int i = 0; i < 5; ++i) {
    const NamedColour& c = kNamedColours[i];
    colours[i] =
        static_cast<uint8_t>(handbook::NearestPaletteIndex(savedPalette, c.red, c.green, c.blue));
  }
}

// Places the text area and everything measured from it. The band takes 20 pixels off the top of
// the text and leaves its bottom at y 224, so the text height is 190 without the band and 170 with
// it.
void PilotHandbook::LayoutAreas(bool band) {
  textArea = band ? Box(9, 35 + kBand, 335, 190 - kBand) : Box(9, 35, 335, 190);
  const int barX = textArea.lowerRight.x + 1 + 2;
  const int barTop = textArea.upperLeft.y;
  const int barHeight = textArea.lowerRight.y - barTop + 1;
  scrollBar = Box(barX, barTop, kBarWidth, barHeight);
  upArrow = Box(barX, barTop, kArrow, kArrow);
  downArrow = Box(barX, barTop + barHeight - 16, kArrow, kArrow);
  // The thumb's place at the top of its track. It is not moved by scrolling; drawing and hit tests
  // add scroll.thumbOffset to a copy.
  thumb = Box(barX, barTop + kArrow, kArrow, kArrow);
  // The two arrows and the thumb take 45 pixels, which leaves a travel of 145 without the band and
  // 125 with it.
  scroll.trackLength = barHeight - 2 * kArrow - kArrow;
}

// Type 1 with the contents tab gives "V35_contents.txt". A type outside 0 to 5 takes the nearest
// end of the list, so the index stays in range.
std::string PilotHandbook::ChapterName(int tab) const {
  const int type = std::clamp(host.GetAircraftType(), 0, 5);
  return std::string(kAircraftCodes[type]) + tabs[tab].suffix;
}

// Wrapping measures with the font that also draws the page, one character at a time.
int PilotHandbook::GlyphWidth(unsigned char c) const {
  const char text[2] = {static_cast<char>(c), 0};
  return font->GetStringWidth(text);
}

void PilotHandbook::SetText(const std::string& text, bool band) {
  // The layout comes first, because the wrap width and the lines per page are read from the text
  // area it sets.
  LayoutAreas(band);
  lines = handbook::WrapText(text, textArea.lowerRight.x - textArea.upperLeft.x + 1,
                             [this](unsigned char c) { return GlyphWidth(c); });
  scroll.lineCount = static_cast<int>(lines.size());
  // A part line at the bottom does not count: with a line height of 12, 190 pixels hold 15 lines
  // and 170 hold 14.
  scroll.linesPerPage = (textArea.lowerRight.y - textArea.upperLeft.y + 1) / lineHeight;
  scroll.topLine = 0;
  scroll.thumbOffset = 0;
  scrollBarShown = scroll.BarShown();
}

bool PilotHandbook::LoadChapterText(const std::string& name) {
  std::string text;
  if (!files.ReadText(name.c_str(), &text)) return false;
  // Link lines are indices into the page's lines, so links of the old page must not outlive it.
  // This comes after the read, so a missing file leaves page and links as they were.
  links.clear();
  SetText(text, false);
  return true;
}

bool PilotHandbook::LoadContentsPage(const std::string& name) {
  std::string text;
  if (!files.ReadText(name.c_str(), &text)) return false;
  contentsHeading = true;
  handbook::ContentsPage page = handbook::ParseContents(text, kMaxLinks);
  // The links are matched last, against the lines that SetText has just wrapped.
  SetText(page.text, true);
  links = std::move(page.links);
  handbook::AssignLinkLines(links, lines);
  return true;
}

// Reads every part before it changes the page, so a bad name or a missing file returns false with
// the present page and its links intact.
bool PilotHandbook::OpenLesson(const std::string& linkFile, bool remember) {
  if (!handbook::IsPlainFileName(linkFile)) return false;
  std::string list;
  if (!files.ReadText(linkFile.c_str(), &list)) return false;
  const std::vector<std::string> words = handbook::SplitWords(list);
  std::string page;
  // Starts at 1 because the first word is the lesson's name, not a file. The parts are joined with
  // nothing between them.
  for (size_t i = 1; i < words.size(); ++i) {
    std::string part;
    if (!handbook::IsPlainFileName(words[i]) || !files.ReadText(words[i].c_str(), &part))
      return false;
    page += part;
  }
  links.clear();
  SetText(page, true);
  lessonShown = true;
  svc::NoteStep("PilotHandbook: lesson %s, %d lines", linkFile.c_str(), scroll.lineCount);
  // A lesson chosen by its link is remembered; ShowChapter passes false when it brings the
  // remembered one back.
  if (remember) {
    currentLesson = linkFile;
    backLabel = svc::PackText(IDS_HANDBOOK_BACK);
  }
  return true;
}

void PilotHandbook::ShowChapter(int tab) {
  ForceRender();
  if (tab == kContentsTab) {
    // A lesson left open by going to another tab returns when the contents tab is picked again.
    // The back button clears lessonShown first and so gets the list of links.
    if (lessonShown && !currentLesson.empty())
      OpenLesson(currentLesson, false);
    else
      LoadContentsPage(ChapterName(tab));
  } else {
    LoadChapterText(ChapterName(tab));
  }
  currentTab = tab;
  svc::NoteStep("PilotHandbook: tab %d, %d lines", tab, scroll.lineCount);
}

void PilotHandbook::LoadCover(int type) {
  char name[32];
  std::snprintf(name, sizeof name, "%s_cover.bmp", kAircraftCodes[std::clamp(type, 0, 5)]);
  cover.reset(files.LoadBitmap(name));
  // A change of aircraft closes the book, so the next press loads chapter 0 for the new type and
  // no lesson of the old one remains.
  coverShown = true;
  lessonShown = false;
  contentsHeading = false;
}

void PilotHandbook::Draw() {
  if (!surface) return;
  const int mode = host.GetViewMode();
  // The book is left out in view modes 4 and 5 and whenever the look direction is not 0. Nothing
  // is rendered or scrolled then either.
  if (mode == 4 || mode == 5 || host.GetLookDirection() != 0) return;
  handbook::PaletteColour now[256];
  host.GetPalette(now);
  // The page surface holds palette indices, so a changed world palette would show it in wrong
  // colours until the colours are matched again and the page is rendered.
  if (!std::equal(std::begin(now), std::end(now), std::begin(savedPalette),
                  [](const auto& a, const auto& b) {
                    return a.red == b.red && a.green == b.green && a.blue == b.blue &&
                           a.flags == b.flags;
                  })) {
    UpdateColours();
    ForceRender();
  }
  // Panel mouse mode 3 over the book keeps a pressed arrow scrolling, one line for each drawn
  // frame. The point is made relative to the page first, as OnScrollBarClick expects.
  if (host.GetPanelMouseMode() == 3 && Contains(host.GetPanelMouseX(), host.GetPanelMouseY())) {
    mouseX = host.GetPanelMouseX() - x;
    mouseY = host.GetPanelMouseY() - y;
    if (arrowState != 0 || thumbDragging) OnScrollBarClick();
  }
  const uint32_t time = host.Now();
  // Other frames copy the stored page as it is. A render at 10000 sets the next for 10500 unless
  // something asks for one sooner.
  if (time >= nextRender) {
    nextRender = time + kRenderInterval;
    RenderPage();
  }
  GFXSurface* display = host.GetDisplay();
  if (!display) return;
  const RectI saved = *display->GetClipRectPtr();
  const RectI whole(0, 0, handbook::kScreenWidth - 1, handbook::kScreenHeight - 1);
  // The clip is widened to the whole screen so that a narrower one cannot cut the book, and the
  // saved one is put back for whoever draws next.
  display->SetClipRect(&whole);
  const RectI source(0, 0, width - 1, height - 1);
  const Point2I at(x, y);
  // Pixels at hand mean that the display is locked already. It is then neither locked again nor
  // unlocked here, so the lock stays with its holder.
  const bool locked = display->GetPixels() != nullptr;
  if (!locked) display->Lock();
  display->Blit(surface.get(), &source, &at);
  if (!locked) display->Unlock();
  display->SetClipRect(&saved);
}

void PilotHandbook::RenderPage() {
  if (!surface) return;
  const int type = host.GetAircraftType();
  // Done before the surface is locked and before coverShown is tested, because LoadCover sets that
  // flag.
  if (type != lastType) {
    lastType = type;
    LoadCover(type);
  }
  surface->Lock();
  GFXSurface* s = surface.get();
  const Point2I origin(0, 0);
  if (coverShown) {
    // The grey shows where the cover picture does not reach, or everywhere when there is none.
    Fill(s, RectI(0, 0, width - 1, height - 1), colours[kDarkGrey]);
    if (cover) DrawBitmapOnSurface(s, cover.get(), &origin, 0);
    surface->Unlock();
    return;
  }
  // The page picture goes first and wipes out the last render; text, scroll bar, band and tab are
  // drawn over it.
  DrawBitmapOnSurface(s, pagePicture.get(), &origin, 0);
  DrawText(s);
  if (scrollBarShown) DrawScrollBar(s);
  DrawBand(s);
  if (GFXBitmap* tab = tabPictures[currentTab].get()) {
    const Point2I at(tabs[currentTab].x, tabs[currentTab].y);
    DrawBitmapOnSurface(s, tab, &at, 0);
  }
  surface->Unlock();
}

int PilotHandbook::TextY(int lineTop) const {
  // For a line top of 35 and a height of 12, a font with baseline 0 gets 47 and other fonts get
  // 35.
  return font->baseline == 0 ? lineTop + lineHeight : lineTop;
}

bool PilotHandbook::LinkVisible(const handbook::Link& link) const {
  return link.line >= scroll.topLine && link.line < scroll.topLine + scroll.linesPerPage;
}

void PilotHandbook::DrawText(GFXSurface* s) {
  const int last = std::min<int>(scroll.lineCount, scroll.topLine + scroll.linesPerPage);
  for (int i = scroll.topLine; i < last; ++i) {
    const int lineY = textArea.upperLeft.y + (i - scroll.topLine) * lineHeight;
    // A line whose last pixel row would fall below the text area is not drawn at all.
    if (lineY + lineHeight - 1 > textArea.lowerRight.y) break;
    bool link = false;
    for (const handbook::Link& l : links) link = link || l.line == i;
    const uint8_t colour = colours[link ? kClickableText : kNormalText];
    if (font->foreColor != colour) font->SetColor(colour);
    // A font without a baseline of its own draws upwards from the point: it is given the
    // line's bottom.
    const Point2I at(textArea.upperLeft.x, TextY(lineY));
    DrawTextOnSurface(s, font.get(), &at, lines[static_cast<size_t>(i)].c_str());
  }
  // Underlines are a second pass in the bottom pixel row of the link's line, as wide as the link's
  // text.
  for (handbook::Link& l : links) {
    if (l.line < 0 || !LinkVisible(l)) continue;
    const int top = textArea.upperLeft.y + (l.line - scroll.topLine) * lineHeight;
    const int linkWidth = font->GetStringWidth(l.text.c_str());
    Line(s, textArea.upperLeft.x, top + lineHeight - 1, textArea.upperLeft.x + linkWidth - 1,
         top + lineHeight - 1, kUnderlineEntry);
  }
}

// Draws one pixel inside the outline, so the black frame stays whole. Swapping the light and dark
// edges makes the part look pushed in.
void PilotHandbook::Bevel(GFXSurface* s, const RectI& r, bool pressed) {
  const uint8_t light = colours[pressed ? kDarkGrey : kWhite];
  const uint8_t dark = colours[pressed ? kWhite : kDarkGrey];
  const int l = r.upperLeft.x + 1, t = r.upperLeft.y + 1;
  const int rr = r.lowerRight.x - 1, b = r.lowerRight.y - 1;
  Line(s, l, t, rr, t, light);
  Line(s, l, t, l, b, light);
  Line(s, l, b, rr, b, dark);
  Line(s, rr, t, rr, b, dark);
}

void PilotHandbook::DrawScrollBar(GFXSurface* s) {
  const uint8_t black = colours[kNormalText];
  Fill(s, scrollBar, colours[kLightGrey]);
  Outline(s, scrollBar, black);
  RectI thumbNow = thumb;
  thumbNow.upperLeft.y += scroll.thumbOffset;
  thumbNow.lowerRight.y += scroll.thumbOffset;
  const struct {
    RectI r;
    bool pressed;
    int glyph;  // -1 narrow end up, 1 down, 0 none
  } parts[3] = {
      {upArrow, arrowState == -1, -1}, {downArrow, arrowState == 1, 1}, {thumbNow, false, 0}};
  for (const auto& p : parts) {
    Outline(s, p.r, black);
    Bevel(s, p.r, p.pressed);
    if (p.glyph == 0) continue;
    // Three lines 5, 3 and 1 pixels long, each a pixel further in.
    for (int k = 0; k < 3; ++k) {
      // For the up arrow, k = 0 draws 5 pixels at row 8 of the box and k = 2 draws 1 pixel at row
      // 6, so the point is at the top. The down arrow takes the same rows in reverse.
      const int len = 5 - 2 * k;
      const int gx = p.r.upperLeft.x + 5 + k;
      const int gy = p.r.upperLeft.y + 6 + (p.glyph < 0 ? 2 - k : k);
      Line(s, gx, gy, gx + len - 1, gy, black);
    }
  }
}

// Worked out from the text area, so it holds for the layout with the band: x 9 to 118 and y 35 to
// 54, just above the text. Drawing and hit test both call it and so agree.
RectI PilotHandbook::BackButton() const {
  const int left = textArea.upperLeft.x;
  const int textWidth = textArea.lowerRight.x - left + 1;
  return RectI(left, textArea.upperLeft.y - kBand, left + textWidth / 3 - 2,
               textArea.upperLeft.y - 1);
}

void PilotHandbook::DrawBand(GFXSurface* s) {
  if (currentTab != kContentsTab) return;
  const uint8_t black = colours[kNormalText];
  if (font->foreColor != black) font->SetColor(black);
  const int labelWidth = font->GetStringWidth(backLabel.c_str());
  const int bandTop = textArea.upperLeft.y - kBand;
  if (lessonShown) {
    const RectI b = BackButton();
    Fill(s, b, colours[kLightGrey]);
    Outline(s, b, black);
    Bevel(s, b, false);
    // Half of what the label leaves over goes on each side: a 40-pixel label on a button from 9 to
    // 118 starts at 44.
    const int cx = (b.upperLeft.x + b.lowerRight.x + 1 - labelWidth) / 2;
    const int ty = bandTop + (kBand - lineHeight) / 2;
    const Point2I at(cx, TextY(ty));
    DrawTextOnSurface(s, font.get(), &at, backLabel.c_str());
  } else if (contentsHeading) {
    const int cx =
        textArea.upperLeft.x + (textArea.lowerRight.x - textArea.upperLeft.x + 1 - labelWidth) / 2;
    const int ty = bandTop + (kBand - lineHeight) / 2;
    const Point2I at(cx, TextY(ty));
    DrawTextOnSurface(s, font.get(), &at, backLabel.c_str());
    const int underline = ty + lineHeight - 2;
    Line(s, cx + 1, underline, cx + labelWidth - 2, underline, black);
  }
}

// ---- Mouse ----

void PilotHandbook::ScrollBy(int delta) {
  scroll.Step(delta);
  svc::NoteStep("PilotHandbook: top line %d", scroll.topLine);
  ForceRender();
}

// Takes the page point from mouseX and mouseY. True means that the point is on the bar, so the
// caller must not treat the press as a tab, a link or the start of a move.
bool PilotHandbook::OnScrollBarClick() {
  if (!Holds(scrollBar, mouseX, mouseY)) return false;
  RectI thumbNow = thumb;
  thumbNow.upperLeft.y += scroll.thumbOffset;
  thumbNow.lowerRight.y += scroll.thumbOffset;
  // A thumb in hand is moved by OnMouseMove. Without this return, the repeat call from Draw could
  // page the text during a drag.
  if (thumbDragging) return true;
  if (Holds(upArrow, mouseX, mouseY)) {
    // Remembered while the button is down: it draws the arrow pressed and lets Draw repeat the
    // step.
    arrowState = -1;
    ScrollBy(-1);
  } else if (Holds(downArrow, mouseX, mouseY)) {
    arrowState = 1;
    ScrollBy(1);
  } else if (Holds(thumbNow, mouseX, mouseY)) {
    thumbDragging = true;
    // Keeps the distance from thumb offset to mouse. Grabbed at 60 with the thumb at 10 it is 50,
    // so a drag to 75 gives offset 25 and the thumb does not jump.
    grabOffset = mouseY - scroll.thumbOffset;
  } else if (mouseY < thumbNow.upperLeft.y) {
    // A press on the bar above the thumb goes back a whole page, below it forward;
    // ScrollState::Step keeps the result on the text.
    ScrollBy(-scroll.linesPerPage);
  } else {
    ScrollBy(scroll.linesPerPage);
  }
  return true;
}

void PilotHandbook::SetPosition(int px, int py) {
  handbook::KeepOnScreen(width, height, &px, &py);
  x = px;
  y = py;
}

bool PilotHandbook::OnLButtonDown(int px, int py) {
  if (!Contains(px, py)) return false;
  // The press that opens the cover does nothing else, whatever part of the book it hits.
  if (coverShown) {
    coverShown = false;
    ShowChapter(0);
    return true;
  }
  mouseX = px - x;
  mouseY = py - y;
  if (scrollBarShown && OnScrollBarClick()) return true;
  const Tab& first = tabs[0];
  // The tab strip takes every press inside it, so a press there cannot start a move.
  if (mouseX >= first.x && mouseX < first.x + 4 * first.width && mouseY >= first.y &&
      mouseY < first.y + first.height) {
    for (int t = 0; t < kTabs; ++t) {
      if (mouseX >= tabs[t].x && mouseX < tabs[t].x + tabs[t].width) {
        ShowChapter(t);
      }
    }
    return true;
  }
  if (currentTab == kContentsTab) {
    if (lessonShown && Holds(BackButton(), mouseX, mouseY)) {
      lessonShown = false;
      ShowChapter(kContentsTab);
      return true;
    }
    for (const handbook::Link& l : links) {
      if (l.line < 0 || !LinkVisible(l)) continue;
      const int top = textArea.upperLeft.y + (l.line - scroll.topLine) * lineHeight;
      const RectI r =
          Box(textArea.upperLeft.x, top, font->GetStringWidth(l.text.c_str()), lineHeight);
      if (!Holds(r, mouseX, mouseY)) continue;
      // Asked before the lesson loads. A refusal keeps the contents page, and the press is used up
      // either way.
      if (host.ConfirmCloseFlightPlan()) {
        const std::string target = l.target;  // the links go with the page
        if (OpenLesson(target, true)) ForceRender();
      }
      return true;
    }
  }
  // Nothing else took the press, so the book itself is held. mouseX and mouseY keep the grabbed
  // point, which stays under the pointer during the move.
  moving = true;
  return true;
}

bool PilotHandbook::OnLButtonUp(int px, int py) {
  if (!Contains(px, py)) {
    thumbDragging = false;
    arrowState = 0;
    return false;
  }
  if (moving) {
    SetPosition(px - mouseX, py - mouseY);
    moving = false;
    svc::NoteStep("PilotHandbook: moved to %d,%d", x, y);
  } else if (thumbDragging) {
    thumbDragging = false;
  } else {
    // Ends the arrow's repeat; the render below draws it released.
    arrowState = 0;
  }
  ForceRender();
  return true;
}

// Opens a closed book as the left button does, but picks no tab or link and starts no move.
bool PilotHandbook::OnRButtonDown(int px, int py) {
  if (!Contains(px, py)) return false;
  if (coverShown) {
    coverShown = false;
    ShowChapter(0);
  }
  return true;
}

bool PilotHandbook::OnMouseMove(int px, int py) {
  if (!shown || px < 0 || px > handbook::kScreenWidth || py < 0 || py > handbook::kScreenHeight)
    return false;
  if (thumbDragging) {
    // Only the height of the pointer counts, so the drag goes on when the mouse slips off the side
    // of the bar.
    if (scroll.DragThumb(py - y - grabOffset)) ForceRender();
    return true;
  }
  if (moving) {
    SetPosition(px - mouseX, py - mouseY);
    ForceRender();
    return true;
  }
  return false;
}

bool PilotHandbook::OnSetCursor(int px, int py) {
  // While the book is moved the hand stays even off the book, since the pointer can run on after
  // the book has stopped at the screen's edge.
  if (!moving && !Contains(px, py)) return false;
  host.SetHandCursor();
  return true;
}
