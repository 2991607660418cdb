// The handbook over test files and a fixed-width test font: opening without its font or
// picture, the cover and the tabs, the scroll bar after a page and a line more, a contents
// link to a lesson page and back, the drag kept on the screen and the cover of a new type.
#include "dialogs/handbook/PilotHandbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"

namespace {

constexpr int kGlyph = 7;  // every glyph's width
constexpr int kLine = 10;  // the font's line height: 190 / 10 = 19 lines a page

GFXFont* MakeFont() {
  auto* font = new GFXFont();
  font->Allocate(224, 4, true);
  for (int i = 0; i < 224; ++i) {
    GFXBitmap* g = GFXBitmap::Create(kGlyph, kLine, 8);
    std::memset(g->GetAddress(0, 0), 255, static_cast<size_t>(g->GetStride()) * kLine);
    font->keys[i] = 32 + i;
    font->SetBitmap(i, g);
    std::memset(font->userData + i * 4, 0, 4);
  }
  font->flags = kFontRecolourable;
  font->height = kLine;
  return font;
}

class FakeFiles : public HandbookFiles {
 public:
  GFXFont* LoadFont(const char*) override { return withFont ? MakeFont() : nullptr; }
  GFXBitmap* LoadBitmap(const char* name) override {
    ++bitmapLoads[name];
    if (std::strcmp(name, "pohfinal.bmp") == 0 && !withPage) return nullptr;
    return GFXBitmap::Create(365, 262, 8);
  }
  bool ReadText(const char* name, std::string* text) override {
    auto it = texts.find(name);
    if (it == texts.end()) return false;
    *text = it->second;
    return true;
  }
  bool withFont = true, withPage = true;
  std::map<std::string, std::string> texts;
  std::map<std::string, int> bitmapLoads;
};

class FakeHost : public HandbookHost {
 public:
  int GetAircraftType() override { return type; }
  int GetViewMode() override { return 0; }
  int GetLookDirection() override { return 0; }
  uint32_t Now() override { return 1000; }
  void GetPalette(handbook::PaletteColour (&entries)[256]) override {
    for (int i = 0; i < 256; ++i)
      entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  }
  bool ConfirmCloseFlightPlan() override {
    ++asked;
    return confirm;
  }
  void SetHandCursor() override {}
  int GetPanelMouseMode() override { return 0; }
  int GetPanelMouseX() override { return 0; }
  int GetPanelMouseY() override { return 0; }
  GFXSurface* GetDisplay() override { return nullptr; }
  int type = 5;
  int asked = 0;
  bool confirm = true;
};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class PilotHandbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.texts["172R_checklist.txt"] = Lines(19);
    files.texts["172R_performance.txt"] = Lines(20);
    files.texts["172R_contents.txt"] =
        "Lessons\r\n<turns.lnk>Turns<x<long.lnk>A link whose text is far too long to stand on "
        "one line of the page<x";
    files.texts["turns.lnk"] = "Turns turns1.txt turns2.txt";
    files.texts["turns1.txt"] = "Bank gently. ";
    files.texts["turns2.txt"] = "Look out first.";
    files.texts["172R_notes.txt"] = "";
  }
  // A press inside the book, by book coordinates.
  bool Press(int bx, int by) {
    const bool taken = book.OnLButtonDown(book.GetX() + bx, book.GetY() + by);
    book.OnLButtonUp(book.GetX() + bx, book.GetY() + by);
    return taken;
  }
  void Tab(int t) { Press(10 + t * 91, 240); }
  FakeFiles files;
  FakeHost host;
  PilotHandbook book{files, host};
};

TEST_F(PilotHandbookTest, AMissingFontOrPictureLeavesItClosed) {
  files.withFont = false;
  EXPECT_FALSE(book.Open());
  EXPECT_FALSE(book.IsShown());
  files.withFont = true;
  files.withPage = false;
  EXPECT_FALSE(book.Open());
  EXPECT_FALSE(book.IsShown());
  EXPECT_FALSE(book.Contains(300, 100));
  files.withPage = true;
  EXPECT_TRUE(book.Open());
  EXPECT_TRUE(book.Contains(269, 5));
  EXPECT_TRUE(book.Contains(269 + 365, 5 + 262));  // edges included
}

TEST_F(PilotHandbookTest, TheCoverGoesOnAClickAndTheScrollBarNeedsMoreThanAPage) {
  ASSERT_TRUE(book.Open());
  book.RenderPage();
  EXPECT_TRUE(book.IsCoverShown());
  EXPECT_TRUE(Press(100, 100));
  EXPECT_FALSE(book.IsCoverShown());
  EXPECT_EQ(book.GetCurrentTab(), 0);
  EXPECT_EQ(book.GetScroll().linesPerPage, 19);
  EXPECT_FALSE(book.IsScrollBarShown());  // exactly a page

  Tab(1);
  EXPECT_EQ(book.GetCurrentTab(), 1);
  EXPECT_TRUE(book.IsScrollBarShown());
  // The down arrow steps once; stepping past the end stays at the last position.
  const RectI& bar = book.GetScrollBar();
  for (int i = 0; i < 3; ++i) Press(bar.upperLeft.x + 5, bar.lowerRight.y - 5);
  EXPECT_EQ(book.GetScroll().topLine, 1);

  // A missing chapter leaves the old text; the tab still changes.
  files.texts.erase("172R_notes.txt");
  Tab(3);
  EXPECT_EQ(book.GetCurrentTab(), 3);
  EXPECT_EQ(book.GetLines().size(), 20u);
}

TEST_F(PilotHandbookTest, AContentsLinkOpensItsLessonAndTheBackButtonReturns) {
  ASSERT_TRUE(book.Open());
  book.RenderPage();
  Press(100, 100);
  Tab(2);
  ASSERT_EQ(book.GetLinks().size(), 2u);
  EXPECT_EQ(book.GetLinks()[0].line, 1);
  EXPECT_EQ(book.GetLinks()[1].line, -1);  // wrapped: not clickable
  const RectI& text = book.GetTextArea();

  host.confirm = false;  // the user keeps the flight plan: no lesson
  Press(text.upperLeft.x + 2, text.upperLeft.y + kLine + 2);
  EXPECT_EQ(host.asked, 1);
  EXPECT_FALSE(book.IsLessonShown());

  host.confirm = true;
  Press(text.upperLeft.x + 2, text.upperLeft.y + kLine + 2);
  ASSERT_TRUE(book.IsLessonShown());
  ASSERT_EQ(book.GetLines().size(), 1u);
  EXPECT_EQ(book.GetLines()[0], "Bank gently. Look out first.");

  // Another tab and back to the contents keeps the lesson; its back button leaves it.
  Tab(0);
  Tab(2);
  EXPECT_TRUE(book.IsLessonShown());
  Press(text.upperLeft.x + 5, text.upperLeft.y - 10);
  EXPECT_FALSE(book.IsLessonShown());
  EXPECT_EQ(book.GetLinks().size(), 2u);
}

TEST_F(PilotHandbookTest, DraggingStopsAtTheScreenEdge) {
  ASSERT_TRUE(book.Open());
  book.RenderPage();
  Press(100, 100);
  const int startX = book.GetX() + 100, startY = book.GetY() + 100;
  ASSERT_TRUE(book.OnLButtonDown(startX, startY));
  EXPECT_TRUE(book.OnMouseMove(startX + 250, startY + 20));
  EXPECT_EQ(book.GetX(), 640 - 365);
  EXPECT_EQ(book.GetY(), 25);
  book.OnLButtonUp(startX + 250, startY + 20);
  EXPECT_FALSE(book.OnMouseMove(10, 10));  // no drag after the release
}

TEST_F(PilotHandbookTest, ANewAircraftTypeBringsItsCoverBack) {
  ASSERT_TRUE(book.Open());
  book.RenderPage();
  Press(100, 100);
  book.RenderPage();
  EXPECT_FALSE(book.IsCoverShown());
  host.type = 0;
  book.RenderPage();
  EXPECT_TRUE(book.IsCoverShown());
  EXPECT_EQ(files.bitmapLoads["172P_cover.bmp"], 1);
  EXPECT_TRUE(book.OnRButtonDown(book.GetX() + 5, book.GetY() + 5));
  EXPECT_FALSE(book.IsCoverShown());
}

}  // namespace
