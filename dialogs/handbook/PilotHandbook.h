// The on-screen pilot's handbook of the current aircraft: a picture of an open book drawn
// over the view while the camera looks straight ahead, with a cover, four chapters behind
// tabs, word-wrapped pages with a scroll bar, and lesson pages opened from the contents. It
// renders into a page surface of its own at most every half second (or when an action
// forces it) and is copied onto the display every frame; the user drags it about.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/handbook/HandbookText.h"
#include "foundation/Rect.h"

class GFXBitmap;
class GFXFont;
class GFXMemSurface;
class GFXSurface;

// Where the handbook's art and texts come from: the resource sets in the program, files the
// tests lay out in theirs. Every object returned belongs to the caller.
class HandbookFiles {
 public:
  virtual ~HandbookFiles() = default;
  virtual GFXFont* LoadFont(const char* name);
  virtual GFXBitmap* LoadBitmap(const char* name);
  // The whole file, false when it cannot be opened.
  virtual bool ReadText(const char* name, std::string* text);
};

// What the handbook asks of the program around it.
class HandbookHost {
 public:
  virtual ~HandbookHost() = default;
  virtual int GetAircraftType();
  // The camera's view mode (4 and 5 are outside views) and look direction (0 ahead).
  virtual int GetViewMode();
  virtual int GetLookDirection();
  virtual uint32_t Now();
  // The world palette's 256 entries.
  virtual void GetPalette(handbook::PaletteColour (&entries)[256]);
  // Asked before a lesson opens: false when the user keeps the flight plan.
  virtual bool ConfirmCloseFlightPlan();
  virtual void SetHandCursor();
  // The panel mouse's mode and point, for a held arrow or thumb between events.
  virtual int GetPanelMouseMode();
  virtual int GetPanelMouseX();
  virtual int GetPanelMouseY();
  virtual GFXSurface* GetDisplay();
};

class PilotHandbook {
 public:
  static constexpr int kTabs = 4;
  static constexpr size_t kMaxLinks = 256;

  PilotHandbook(HandbookFiles& files, HandbookHost& host);
  ~PilotHandbook();
  PilotHandbook(const PilotHandbook&) = delete;
  PilotHandbook& operator=(const PilotHandbook&) = delete;

  // The first call loads the font and the art and shows the cover; a missing font or page
  // picture leaves the handbook closed. Every call shows it.
  bool Open();
  void Hide() { shown = false; }
  bool IsShown() const { return shown; }
  // Before a new flight: a lesson page goes, the contents page comes back.
  void Close();
  void Draw();
  bool Contains(int px, int py) const;

  bool OnLButtonDown(int px, int py);
  bool OnLButtonUp(int px, int py);
  bool OnRButtonDown(int px, int py);
  bool OnMouseMove(int px, int py);
  bool OnSetCursor(int px, int py);

  // What a test reads back.
  bool IsCoverShown() const { return coverShown; }
  bool IsLessonShown() const { return lessonShown; }
  int GetCurrentTab() const { return currentTab; }
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  const std::vector<std::string>& GetLines() const { return lines; }
  const std::vector<handbook::Link>& GetLinks() const { return links; }
  const handbook::ScrollState& GetScroll() const { return scroll; }
  bool IsScrollBarShown() const { return scrollBarShown; }
  const RectI& GetTextArea() const { return textArea; }
  const RectI& GetScrollBar() const { return scrollBar; }
  uint8_t GetColour(int index) const { return colours[index]; }
  // Renders now, as the frame does when the render time is due.
  void RenderPage();

 private:
  struct Tab {
    int x, y, width, height;
    const char* suffix;
  };

  bool LoadArt();
  void Release();
  void UpdateColours();
  void LayoutAreas(bool band);
  void ShowChapter(int tab);
  bool LoadChapterText(const std::string& name);
  bool LoadContentsPage(const std::string& name);
  bool OpenLesson(const std::string& linkFile, bool remember);
  void SetText(const std::string& text, bool band);
  void LoadCover(int type);
  std::string ChapterName(int tab) const;
  bool OnScrollBarClick();
  void ScrollBy(int delta);
  void SetPosition(int px, int py);
  void DrawText(GFXSurface* s);
  void DrawScrollBar(GFXSurface* s);
  void DrawBand(GFXSurface* s);
  void Bevel(GFXSurface* s, const RectI& r, bool pressed);
  void ForceRender() { nextRender = 0; }
  int GlyphWidth(unsigned char c) const;
  bool LinkVisible(const handbook::Link& link) const;
  int TextY(int lineTop) const;
  RectI BackButton() const;

  HandbookFiles& files;
  HandbookHost& host;
  std::unique_ptr<GFXBitmap> pagePicture;
  std::unique_ptr<GFXBitmap> tabPictures[kTabs];
  std::unique_ptr<GFXBitmap> cover;
  std::unique_ptr<GFXMemSurface> surface;
  std::unique_ptr<GFXFont> font;
  bool loaded = false;
  int x = 269, y = 5, width = 0, height = 0;
  uint32_t nextRender = 0;
  RectI textArea, scrollBar, upArrow, downArrow, thumb;
  handbook::ScrollState scroll;
  int arrowState = 0;  // -1 up pressed, 1 down pressed
  bool coverShown = true;
  bool scrollBarShown = false;
  bool thumbDragging = false;
  int grabOffset = 0;
  int lineHeight = 0;
  bool lessonShown = false;
  bool contentsHeading = false;
  std::string backLabel;
  std::string currentLesson;
  int lastType = -1;
  Tab tabs[kTabs];
  int currentTab = 0;
  bool shown = false;
  bool moving = false;
  int mouseX = 0, mouseY = 0;  // relative to the book at the last press
  uint8_t colours[5] = {};
  handbook::PaletteColour savedPalette[256] = {};
  std::vector<std::string> lines;
  std::vector<handbook::Link> links;
};
