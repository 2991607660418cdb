// Context help: a short text about a control or an instrument in a small pop-up, and the
// topic of the language's help file when the user clicks a text that has one. The texts
// come from "help\<letter>popups.bin": a record count, records of key, text offset and
// topic (u32 each), then the NUL-terminated texts. One object, gContextHelp, serves the
// whole program; the pop-up runs its own message loop, so Show returns when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/window/Messages.h"

// The help number every dialog's shared buttons (OK, Cancel, help, close) use.
constexpr uint32_t kSharedButtonHelpNumber = 29999;
constexpr int32_t kNoTopic = -1;

class ContextHelp {
 public:
  ContextHelp() = default;
  ContextHelp(const ContextHelp&) = delete;
  ContextHelp& operator=(const ContextHelp&) = delete;
  ~ContextHelp();

  // The pop-up for a window's control (key 0) or for a key; nothing for null and 0.
  void Show(plat::Hwnd window, uint32_t key);
  void LoadTexts();
  // Takes a text file's bytes; false (and nothing kept) when its records or offsets do
  // not fit in it.
  bool UseTexts(std::vector<uint8_t> data);
  void Release();
  // The text of a key and its topic (kNoTopic when none); the fallback names the key.
  const char* Lookup(uint32_t key, int32_t* topic);
  // Closes the full-screen help; a click inside its link opens the topic first.
  void HandleClick(int x, int y, bool clicked);
  bool IsShownInOverlay() const { return shownInOverlay; }
  void SetShownInOverlay(bool shown) { shownInOverlay = shown; }
  // The text area of the overlay's help box, where a click opens the topic.
  void SetOverlayLinkRect(const plat::Rect& rect) { overlayLinkRect = rect; }
  // Opens the language's help file in the help viewer over the main window.
  void RunWinHelp(uint32_t command, uintptr_t data);
  // The help editor for the last pop-up's control; 0 when it did not open.
  int OpenHelpEditor(plat::Hwnd owner);

  // The key a control's pop-up asks for before redirection: the dialog's help number in
  // the high half and the control id below; the shared buttons under 29999.
  static uint32_t ComposeKey(plat::Hwnd window);
  // The text key for a composed key: the redirection table's, else the key itself.
  static uint32_t Redirect(uint32_t composed);
  // Where the box's text goes for an anchor point on a screen of the given size.
  static plat::Point PlaceText(plat::Point anchor, plat::Size text, plat::Size screen);
  // The wrapping width for a one-line text of w by h pixels wider than 320.
  static int WrapWidth(int w, int h);

  plat::Hwnd PopupWindow() const { return popup; }
  uint32_t LastComposedKey() const { return lastComposed; }
  // The text the overlay shows, cut to what its box holds.
  const char* OverlayText() const { return overlayText; }
  uint32_t OverlayKey() const { return overlayKey; }

 private:
  static plat::LResult PopupProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                 plat::LParam lParam);
  std::string HelpFileName(const char* extension) const;
  void MakeFonts(plat::Hdc dc);
  plat::Size Measure(plat::Hwnd window);
  bool ShowInOverlay(uint32_t key, plat::Point anchor);
  void RunPopup(plat::Hwnd owner, plat::Point anchor);
  void Paint(plat::Hwnd window);
  bool InText(plat::LParam lParam) const;

  std::vector<uint8_t> texts;
  plat::Hbrush background = nullptr;
  plat::Hfont textFont = nullptr;
  plat::Hfont linkFont = nullptr;
  const char* currentText = nullptr;
  int32_t currentTopic = kNoTopic;
  plat::Rect textRect;
  plat::Hwnd popup = nullptr;
  bool clicked = false;
  bool shownInOverlay = false;
  plat::Rect overlayLinkRect;
  uint32_t lastKey = 0;
  uint32_t lastComposed = 0;
  int fontDpi = 0;
  bool closing = false;
  char fallback[128] = {};
  char overlayText[512] = {};
  uint32_t overlayKey = 0;
};

extern ContextHelp gContextHelp;
