/*
 * Resolves a control or key to a help text and shows it, either in the dialog host's overlay or in
 * a pop-up window. Show loads the texts when none are held, looks up the key and offers the text
 * to the overlay first; only if that refuses does RunPopup measure the text, create the window and
 * pump messages until it is destroyed. A click on a text with a topic is only noted by the window
 * procedure, and the help viewer opens once the pop-up is gone. The current text points into the
 * loaded data or the fallback buffer, so neither may change while it is on show.
 */
#include "ui/ContextHelp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/Metrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/help/Help.h"
#include "platform/input/Input.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "platform/resources/Resources.h"
#include "ui/DialogHost.h"
#include "ui/MessageBox.h"
#include "ui/help/HelpEditor.h"
#include "ui/help/HelpRedirection.h"
#include "ui/skin/Wpl.h"

ContextHelp gContextHelp;

namespace {

constexpr const char* kPopupClass = "VelantroHelpClass";
constexpr const char* kPopupCaption = "Velantro Context Help";
// Private message that ends the pop-up: a non-zero wParam asks for the help editor, and lParam
// then carries the owner window.
constexpr uint32_t kMsgClosePopup = plat::kWmUser;
constexpr uint32_t kRecordSize = 12;
constexpr int kEdge = 32;
constexpr int kBelowAnchor = 24;
// Colour values keep blue in the high byte, so this is red 255, green 255, blue 238: a pale
// yellow.
constexpr plat::ColorRef kPopupColour = 0x00EEFFFF;
constexpr plat::ColorRef kLinkColour = 0x008000;
// The language letters by language index; UK English reads the English texts.
constexpr char kLetters[] = {'e', 'f', 'g', 'i', 's', 'e'};
// Where an installation keeps the help files below its source folder.
constexpr const char* kInstallTail = "Velantro07\\help\\";

// Reads a little-endian number byte by byte, whatever the alignment: 34 12 00 00 gives 0x1234.
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool Exists(const std::string& name) {
  return plat::GetFileAttributes(name.c_str()) != plat::kInvalidFileAttributes;
}

// A short read counts as failure, but an empty file succeeds with no bytes, which UseTexts then
// rejects.
bool ReadWhole(const std::string& name, std::vector<uint8_t>* out) {
  plat::FileHandle f =
      plat::CreateFile(name.c_str(), plat::kGenericRead, plat::kFileShareRead, plat::kOpenExisting);
  if (f == plat::kInvalidFileHandle) return false;
  uint32_t size = plat::GetFileSize(f, nullptr);
  bool ok = size != 0xFFFFFFFFu;
  uint32_t got = 0;
  if (ok) {
    out->assign(size, 0);
    ok = size == 0 || (plat::ReadFile(f, out->data(), size, &got) && got == size);
  }
  plat::CloseHandle(f);
  return ok;
}

// The records must lie inside the file and every text start below its end; a damaged
// file is not used at all.
bool TextsAreSound(const std::vector<uint8_t>& data) {
  if (data.size() < 4) return false;
  // The count is widened to 64 bits so the product cannot wrap: in 32 bits, 0x15555556 records of
  // 12 bytes would come to just 8.
  uint64_t count = Get32(data.data());
  if (4 + kRecordSize * count > data.size()) return false;
  for (uint64_t i = 0; i < count; ++i)
    if (Get32(data.data() + 4 + kRecordSize * i + 4) >= data.size()) return false;
  return true;
}

}  // namespace

ContextHelp::~ContextHelp() { Release(); }

// Prefers the help folder under the current directory, so language 1 with ".bin" tries
// "help\fpopups.bin" first. If that is missing and no source folder is known, the local name is
// returned anyway, and the caller's attempt to open it fails. No separator is added after the
// source folder.
std::string ContextHelp::HelpFileName(const char* extension) const {
  int language = GetDialogHost().GetLanguageIndex();
  if (language < 0 || language > 5) language = 0;
  std::string name = std::string(1, kLetters[language]) + "popups" + extension;
  std::string local = "help\\" + name;
  if (Exists(local)) return local;
  std::string source = GetDialogHost().GetInstallSourceDir();
  return source.empty() ? local : source + kInstallTail + name;
}

// Drops the old texts and fonts before reading. A file that can't be read leaves the texts empty
// without a message, and Show tries again next time.
void ContextHelp::LoadTexts() {
  Release();
  std::string name = HelpFileName(".bin");
  std::vector<uint8_t> data;
  if (ReadWhole(name, &data) && !UseTexts(std::move(data)))
    plat::DebugPrintf("Context help: %s is damaged; no texts loaded\n", name.c_str());
}

bool ContextHelp::UseTexts(std::vector<uint8_t> data) {
  texts.clear();
  // The check has to see the true size: after the padding below, an offset just past the file's
  // end would pass.
  if (!TextsAreSound(data)) return false;
  // The texts stay terminated even when the last one runs to the end of the file.
  data.resize(data.size() + kRecordSize, 0);
  texts = std::move(data);
  return true;
}

// Resets all that depends on the texts or the fonts. Setting fontDpi to 0 makes the next MakeFonts
// start afresh, and the null text makes Paint draw no text.
void ContextHelp::Release() {
  texts.clear();
  texts.shrink_to_fit();
  currentText = nullptr;
  for (plat::Hfont* f : {&textFont, &linkFont}) {
    if (*f) plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(*f));
    *f = nullptr;
  }
  if (background) plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(background));
  background = nullptr;
  fontDpi = 0;
}

// Scans the records in order, so the first of two equal keys wins. The result belongs to this
// object: it points into the texts, or into the fallback buffer that the next failed lookup
// overwrites.
const char* ContextHelp::Lookup(uint32_t key, int32_t* topic) {
  // Texts that are not empty have passed TextsAreSound, so the count and offsets can be used
  // unchecked.
  if (!texts.empty()) {
    uint32_t count = Get32(texts.data());
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* r = texts.data() + 4 + kRecordSize * i;
      if (Get32(r) != key) continue;
      // A stored topic of 0xFFFFFFFF reads as -1, which is kNoTopic, so the text is shown without
      // a link.
      if (topic) *topic = static_cast<int32_t>(Get32(r + 8));
      return reinterpret_cast<const char*>(texts.data() + Get32(r + 4));
    }
  }
  // The two numbers are what the help author looks for.
  char format[128] = {};
  if (plat::LoadString(GetDialogHost().GetResourceLibrary(), IDS_HELP_NO_TOPIC, format,
                       sizeof format) <= 0)
    snprintf(format, sizeof format, "(%%d/%%d)");
  // Splits the key into help number and control id: 0x752F0001 gives 29999 and 1. The doubled
  // percent signs in the default above leave "%d" for this call.
  snprintf(fallback, sizeof fallback, format, static_cast<int>(key >> 16),
           static_cast<int>(key & 0xFFFF));
  if (topic) *topic = kNoTopic;
  return fallback;
}

// Help number 100 and control 5 make 0x00640005. A window with id 0 is treated as the dialog
// itself: its own help number goes in the high half and the low half stays 0.
uint32_t ContextHelp::ComposeKey(plat::Hwnd window) {
  int id = plat::GetDlgCtrlID(window);
  if (id == 1 || id == 2 || id == 1816 || id == 1817)
    return (kSharedButtonHelpNumber << 16) | static_cast<uint32_t>(id);
  if (id == 0) return static_cast<uint32_t>(plat::GetWindowLongPtr(window, plat::kDwlpUser)) << 16;
  auto help =
      static_cast<uint32_t>(plat::GetWindowLongPtr(plat::GetParent(window), plat::kDwlpUser));
  // The mask keeps an id of -1, common for static labels, from overwriting the help number; it
  // becomes 0xFFFF.
  return (help << 16) | (static_cast<uint32_t>(id) & 0xFFFF);
}

uint32_t ContextHelp::Redirect(uint32_t composed) {
  // The table ends at a row with both keys 0; a row with one zero key does not stop the search.
  // The first match wins and its result is not redirected again.
  for (const HelpRedirection* r = gHelpRedirections; r->composedKey || r->textKey; ++r)
    if (r->composedKey == composed) return r->textKey;
  return composed;
}

// Centres the text under the anchor, then keeps it 32 pixels from the edges. On 1024 by 768, a 200
// by 40 text at anchor (1000, 750) starts at (900, 774); x is pulled back to 792, and y flips to
// 686 so that the text ends 24 pixels above the anchor.
plat::Point ContextHelp::PlaceText(plat::Point anchor, plat::Size text, plat::Size screen) {
  int x = anchor.x - text.cx / 2, y = anchor.y + kBelowAnchor;
  if (x + text.cx > screen.cx - kEdge) x = screen.cx - kEdge - text.cx;
  if (y + text.cy > screen.cy - kEdge) y -= text.cy + 2 * kBelowAnchor;
  // The lower limits come last, so a text too big for the screen still shows its beginning.
  return plat::Point{std::max(x, kEdge), std::max(y, kEdge)};
}

// Aims at a box four times as wide as high with 1.6 times the area of the single line. For 640 by
// 15 pixels that is 15360 square pixels, giving a width of 247.
int ContextHelp::WrapWidth(int w, int h) {
  return static_cast<int>(std::sqrt(((w * h * 8) / 5) / 4.0) * 4.0);
}

void ContextHelp::MakeFonts(plat::Hdc dc) {
  int dpi = plat::GetSystemMetrics(plat::kSmCxScreen) == 640
                ? 96
                : plat::GetDeviceCaps(dc, plat::kLogPixelsY);
  // Fonts are kept between pop-ups and rebuilt only when the resolution changes.
  if (dpi != fontDpi) {
    for (plat::Hfont* f : {&textFont, &linkFont}) {
      if (*f) plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(*f));
      *f = nullptr;
    }
    fontDpi = dpi;
  }
  if (!textFont) textFont = wplCreateFont(dc, "Arial", nullptr, 9, 0, dpi);
  if (!linkFont) linkFont = wplCreateFont(dc, "Arial", nullptr, 9, kWplFontUnderline, dpi);
}

// Has to run before the window paints, since it makes the fonts that Paint selects. Links are
// measured in the plain font too, which has the same face and size.
plat::Size ContextHelp::Measure(plat::Hwnd window) {
  plat::Hdc dc = plat::GetDC(window);
  MakeFonts(dc);
  plat::Hgdiobj old = plat::SelectObject(dc, reinterpret_cast<plat::Hgdiobj>(textFont));
  plat::Rect r{0, 0, 999999, 999999};
  plat::DrawText(dc, currentText, -1, &r,
                 plat::kDtCalcRect | plat::kDtNoPrefix | plat::kDtSingleLine);
  // The first pass measured one line; a wider text is measured again with wrapping to get its
  // height. Exactly 320 stays on one line.
  if (r.Width() > 320) {
    r = plat::Rect{0, 0, WrapWidth(r.Width(), r.Height()), 999999};
    plat::DrawText(dc, currentText, -1, &r,
                   plat::kDtCalcRect | plat::kDtNoPrefix | plat::kDtWordBreak);
  }
  // The old font goes back before the DC is released, because a font still selected into a DC
  // cannot be deleted properly later.
  plat::SelectObject(dc, old);
  plat::ReleaseDC(window, dc);
  return plat::Size{r.Width(), r.Height()};
}

// A non-zero key is looked up as given and anchored at the mouse. With key 0 the key comes from
// the control, and the anchor is the middle of its left edge.
void ContextHelp::Show(plat::Hwnd window, uint32_t key) {
  if (!window && key == 0) return;
  if (texts.empty()) LoadTexts();
  plat::Point anchor{};
  plat::GetCursorPos(&anchor);
  uint32_t composed = window ? ComposeKey(window) : key;
  if (key == 0) {
    // The editor receives both the composed and the redirected key, and its answer is the one
    // looked up.
    key = gHelpEditor.ResolveKey(composed, Redirect(composed));
    plat::Rect r;
    plat::GetWindowRect(window, &r);
    anchor = plat::Point{r.left, (r.top + r.bottom) / 2};
  }
  clicked = false;
  currentText = Lookup(key, &currentTopic);
  plat::DebugPrintf("Context help: %08X \"%.80s\"\n", static_cast<unsigned>(key), currentText);
  if (ShowInOverlay(key, anchor)) return;
  // Set only for the pop-up, and before it runs, because Space in the pop-up opens the editor with
  // these two keys.
  lastKey = key;
  lastComposed = composed;
  RunPopup(window, anchor);
}

// Copies the text, cut to 511 characters, before asking the host. A refusal returns false and
// leaves the overlay's key and link area as they were.
bool ContextHelp::ShowInOverlay(uint32_t key, plat::Point anchor) {
  snprintf(overlayText, sizeof overlayText, "%s", currentText ? currentText : "");
  plat::Rect link;
  if (!GetDialogHost().ShowHelpInOverlay(overlayText, anchor, &link)) return false;
  overlayKey = key;
  overlayLinkRect = link;
  shownInOverlay = true;
  return true;
}

void ContextHelp::RunPopup(plat::Hwnd owner, plat::Point anchor) {
  if (!background) background = plat::CreateSolidBrush(kPopupColour);
  plat::WndClass wc;
  // The class is registered only if it is not yet known, so later pop-ups reuse it.
  if (!plat::GetClassInfo(nullptr, kPopupClass, &wc)) {
    wc = plat::WndClass{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    plat::RegisterClass(&wc);
  }
  plat::Size text = Measure(owner);
  plat::Size screen{plat::GetSystemMetrics(plat::kSmCxScreen),
                    plat::GetSystemMetrics(plat::kSmCyScreen)};
  plat::Point at = PlaceText(anchor, text, screen);
  // Client coordinates, used for both drawing and hit tests. A 200 by 40 text placed at (792, 686)
  // gets a 216 by 56 window at (784, 678).
  textRect = plat::Rect{8, 6, 8 + text.cx, 6 + text.cy};
  GetDialogHost().HoldForHelp(true);
  popup = plat::CreateWindowEx(0, kPopupClass, kPopupCaption, plat::kWsPopup | plat::kWsBorder,
                               at.x - 8, at.y - 8, text.cx + 16, text.cy + 16, owner, nullptr,
                               nullptr, this);
  bool quit = false;
  int quitCode = 0;
  if (popup) {
    plat::ShowWindow(popup, plat::kSwShowNormal);
    plat::RedrawWindow(popup, nullptr, nullptr,
                       plat::kRdwInvalidate | plat::kRdwUpdateNow | plat::kRdwFrame);
    plat::Msg msg;
    // The window procedure clears popup on destruction, which ends this loop. Messages for the
    // thread's other windows are dispatched here as well.
    while (popup) {
      if (plat::GetMessage(&msg, nullptr, 0, 0) <= 0) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      plat::TranslateMessage(&msg);
      plat::DispatchMessage(&msg);
    }
    // Still set only when the loop was left early, as on a quit.
    if (popup) plat::DestroyWindow(popup);
    // Repaints what the pop-up covered before the viewer opens. Dispatching is what ends this
    // loop, as a paint message keeps coming until its area is validated.
    while (plat::PeekMessage(&msg, nullptr, plat::kWmPaint, plat::kWmPaint, plat::kPmRemove))
      plat::DispatchMessage(&msg);
  }
  if (!quit && clicked && currentTopic != kNoTopic)
    RunWinHelp(plat::kHelpContext, static_cast<uint32_t>(currentTopic));
  // Reached on every path, even when the window could not be created, so each hold is matched by a
  // release.
  GetDialogHost().HoldForHelp(false);
  // The loop took the program's quit; it is the program's to see.
  if (quit) plat::PostQuitMessage(quitCode);
}

// The halves are read as signed because mouse capture reports points left of or above the window
// as negative: 0xFFFB is -5.
bool ContextHelp::InText(plat::LParam lParam) const {
  int x = static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam)));
  int y = static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lParam)));
  return x >= textRect.left && x < textRect.right && y >= textRect.top && y < textRect.bottom;
}

void ContextHelp::Paint(plat::Hwnd window) {
  plat::PaintStruct ps;
  plat::Hdc dc = plat::BeginPaint(window, &ps);
  if (currentText) {
    bool link = currentTopic != kNoTopic;
    plat::SetTextColor(dc, link ? kLinkColour : 0);
    plat::SetBkMode(dc, plat::kTransparent);
    plat::SelectObject(dc, reinterpret_cast<plat::Hgdiobj>(link ? linkFont : textFont));
    plat::Rect r = textRect;
    plat::DrawText(dc, currentText, -1, &r, plat::kDtWordBreak | plat::kDtNoPrefix);
    plat::Rect c;
    plat::GetClientRect(window, &c);
    plat::Hbrush black = plat::CreateSolidBrush(0);
    // Four strips one pixel thick form the edge; right and bottom are exclusive, hence the -1.
    for (plat::Rect edge :
         {plat::Rect{0, 0, c.right, 1}, plat::Rect{0, c.bottom - 1, c.right, c.bottom},
          plat::Rect{0, 0, 1, c.bottom}, plat::Rect{c.right - 1, 0, c.right, c.bottom}})
      plat::FillRect(dc, &edge, black);
    plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(black));
    plat::SetBkMode(dc, plat::kOpaque);
  }
  plat::EndPaint(window, &ps);
}

plat::LResult ContextHelp::PopupProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                                     plat::LParam lParam) {
  // The state is taken from the global object, not from the creation parameter.
  ContextHelp& self = gContextHelp;
  // Posts the close instead of destroying the window inside the input handler. The owner is
  // fetched now, while the window still exists.
  auto close = [&](bool space) {
    plat::ReleaseCapture();
    plat::PostMessage(window, kMsgClosePopup, space ? 1 : 0,
                      reinterpret_cast<plat::LParam>(plat::GetWindow(window, plat::kGwOwner)));
  };
  switch (message) {
    case kWplMayFrameBeSkinned:
      // The pop-up is a pale box with its own edge: a skinned frame would take its erase and
      // leave the text straight over whatever lies below.
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = 0;
      return 0;
    case plat::kWmCreate:
      self.closing = false;
      // With the capture, clicks elsewhere in the program reach the pop-up too and close it.
      plat::SetCapture(window);
      return 0;
    case plat::kWmPaint:
      self.Paint(window);
      return 0;
    case plat::kWmEraseBkgnd: {
      // The brush is the object's, made and freed with its fonts, so the class holds none.
      plat::Rect c;
      plat::GetClientRect(window, &c);
      plat::FillRect(reinterpret_cast<plat::Hdc>(wParam), &c, self.background);
      return 1;
    }
    case plat::kWmMouseMove:
      GetDialogHost().SetHelpCursor(self.currentTopic != kNoTopic && self.InText(lParam));
      break;
    case plat::kWmLButtonDown:
      // Only noted here; RunPopup opens the topic after the window has gone.
      if (self.currentTopic != kNoTopic && self.InText(lParam)) self.clicked = true;
      GetDialogHost().IgnoreNextLeftButtonUp();
      close(false);
      break;
    case plat::kWmKeyDown:
    case plat::kWmSysKeyDown:
    case plat::kWmRButtonDown:
    case plat::kWmMButtonDown:
      // Only a plain Space asks for the editor. Alt+Space arrives as a system key and just closes.
      close(message == plat::kWmKeyDown && wParam == plat::kVkSpace);
      break;
    case plat::kWmActivate:
      // A low word of 0 means the window is losing activation.
      if (plat::LoWord(wParam) == 0) plat::PostMessage(window, kMsgClosePopup, 0, 0);
      break;
    case kMsgClosePopup:
      // Several inputs may each post a close; the flag lets only the first one act.
      if (!self.closing) {
        self.closing = true;
        plat::DestroyWindow(window);
        if (wParam) self.OpenHelpEditor(reinterpret_cast<plat::Hwnd>(lParam));
      }
      return 0;
    case plat::kWmDestroy:
      plat::ReleaseCapture();
      // Ends RunPopup's loop, also when the window is destroyed along with its owner.
      self.popup = nullptr;
      break;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}

// The overlay closes whether or not the link was hit; the viewer opens only for a real click
// inside the link area of a text with a topic.
void ContextHelp::HandleClick(int x, int y, bool wasClicked) {
  const plat::Rect& r = overlayLinkRect;
  if (wasClicked && x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
      currentTopic != kNoTopic) {
    GetDialogHost().HoldForHelp(true);
    RunWinHelp(plat::kHelpContext, static_cast<uint32_t>(currentTopic));
    GetDialogHost().HoldForHelp(false);
  }
  shownInOverlay = false;
  GetDialogHost().HideHelpInOverlay();
}

void ContextHelp::RunWinHelp(uint32_t command, uintptr_t data) {
  plat::Hwnd main = GetDialogHost().PrepareHelpViewer();
  std::string file = plat::GetFullPathName(HelpFileName(".hlp").c_str());
  // A failed quit command stays silent; other failures report the full path of the help file.
  if (plat::WinHelp(main, file.c_str(), command, data) || command == plat::kHelpQuit) return;
  char format[256] = {}, text[600] = {};
  if (plat::LoadString(GetDialogHost().GetResourceLibrary(), IDS_HELP_FILE_MISSING, format,
                       sizeof format) <= 0)
    snprintf(format, sizeof format, "%%s");
  snprintf(text, sizeof text, format, file.c_str());
  ShowErrorBox(main, text, nullptr, plat::kMbIconInformation);
}

// Uses the keys of the last pop-up; texts shown in the overlay do not change them.
int ContextHelp::OpenHelpEditor(plat::Hwnd owner) {
  return gHelpEditor.Open(owner, lastComposed, lastKey);
}
