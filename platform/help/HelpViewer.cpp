// The help viewer's window: one topic's title and text, or the index of the file's topics
// in a list where choosing one shows it. Topic 0 of a file names its index.
#include <algorithm>
#include <strings.h>

#include <cstring>

#include "platform/base/Metrics.h"
#include "platform/controls/ListBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/help/Help.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace plat {

namespace {

constexpr const char* kViewerClass = "KestroHelpViewer";
constexpr int kListId = 100;
constexpr int kMargin = 12;
// Lies outside the range of a uint32_t topic number, so current can hold either.
constexpr int64_t kIndex = -1;

// State of the single viewer. A null window means none is open, and a null list means a topic is
// showing or nothing is open. The pointers Find returns point into topics, so they die when that
// list is replaced or cleared.
struct Viewer {
  Hwnd window = nullptr;
  Hwnd list = nullptr;
  std::vector<help::Topic> topics;
  int64_t current = kIndex;
  Hfont titleFont = nullptr;
};
Viewer gViewer;

bool ReadTopics(const char* file, std::vector<help::Topic>* topics) {
  FileHandle f = CreateFile(file, kGenericRead, kFileShareRead, kOpenExisting);
  if (f == kInvalidFileHandle) {
    DebugPrintf("Help file not found: %s\n", file);
    return false;
  }
  uint32_t size = GetFileSize(f, nullptr);
  // A failed size gives an empty buffer; got then stays 0 and ParseTopics refuses the file as too
  // short.
  std::vector<uint8_t> bytes(size == 0xFFFFFFFFu ? 0 : size);
  uint32_t got = 0;
  bool ok = bytes.empty() || ReadFile(f, bytes.data(), size, &got);
  CloseHandle(f);
  // Passing got, not size, keeps a short read from parsing bytes that never arrived.
  return ok && help::ParseTopics(bytes.data(), got, topics);
}

// With duplicate numbers the first in file order wins.
const help::Topic* Find(uint32_t number) {
  for (const help::Topic& t : gViewer.topics)
    if (t.number == number) return &t;
  return nullptr;
}

void Layout() {
  if (!gViewer.list) return;
  Rect c;
  GetClientRect(gViewer.window, &c);
  MoveWindow(gViewer.list, kMargin, kMargin, c.Width() - 2 * kMargin, c.Height() - 2 * kMargin,
             true);
}

void ShowIndex() {
  gViewer.current = kIndex;
  const help::Topic* name = Find(0);
  SetWindowText(gViewer.window, name ? name->title.c_str() : "");
  // An index already up keeps its list box, which is emptied and refilled below. The 10 by 10 size
  // is a placeholder until Layout runs.
  if (!gViewer.list)
    gViewer.list = CreateWindowEx(
        0, "listbox", "", kWsChild | kWsVisible | kWsBorder | kWsVScroll | kLbsNotify, 0, 0, 10, 10,
        gViewer.window, HandleFromValue<Hmenu>(kListId), nullptr, nullptr);
  SendMessage(gViewer.list, kLbResetContent, 0, 0);
  for (const help::Topic& t : gViewer.topics) {
    // Topic 0 supplies the window's caption and gets no row.
    if (t.number == 0) continue;
    auto at = SendMessage(gViewer.list, kLbAddString, 0, reinterpret_cast<LParam>(t.title.c_str()));
    // Each row carries its topic number, so a selection finds its topic without relying on row
    // order or on the skipped topic 0.
    SendMessage(gViewer.list, kLbSetItemData, static_cast<WParam>(at), t.number);
  }
  Layout();
  InvalidateRect(gViewer.window, nullptr, true);
}

void ShowTopic(const help::Topic& t) {
  // The list goes away entirely, so Layout has nothing to move and the next ShowIndex builds a new
  // one.
  if (gViewer.list) DestroyWindow(gViewer.list);
  gViewer.list = nullptr;
  gViewer.current = t.number;
  SetWindowText(gViewer.window, t.title.c_str());
  DebugPrintf("Help viewer: topic %u \"%s\"\n", t.number, t.title.c_str());
  InvalidateRect(gViewer.window, nullptr, true);
}

void Paint(Hwnd w) {
  PaintStruct ps;
  Hdc dc = BeginPaint(w, &ps);
  // The topic is looked up by number at each paint, so no pointer outlives a change of topics. For
  // the index nothing is drawn, but BeginPaint and EndPaint still run to validate the window.
  const help::Topic* t =
      gViewer.current == kIndex ? nullptr : Find(static_cast<uint32_t>(gViewer.current));
  if (t) {
    Rect c;
    GetClientRect(w, &c);
    Rect r{kMargin, kMargin, c.right - kMargin, c.bottom - kMargin};
    SetBkMode(dc, kTransparent);
    SetTextColor(dc, GetSysColor(kColorWindowText));
    // Made at the first topic paint and kept until kWmDestroy frees it.
    if (!gViewer.titleFont)
      gViewer.titleFont = CreateFont(-16, 0, 0, 0, kFwBold, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    Hgdiobj old = SelectObject(dc, reinterpret_cast<Hgdiobj>(gViewer.titleFont));
    Rect title = r;
    int h = DrawText(dc, t->title.c_str(), -1, &title, kDtWordBreak | kDtNoPrefix);
    SelectObject(dc, GetStockObject(kDefaultGuiFont));
    // DrawText returned the title's height, so the text starts one margin below it: a title 20
    // high puts the text at 12 + 20 + 12 = 44.
    r.top += h + kMargin;
    DrawText(dc, t->text.c_str(), -1, &r, kDtWordBreak | kDtNoPrefix);
    // The old font goes back before EndPaint, so titleFont is in no device context when it is
    // deleted.
    SelectObject(dc, old);
  }
  EndPaint(w, &ps);
}

LResult ViewerProc(Hwnd w, uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case kWmPaint:
      Paint(w);
      return 0;
    case kWmSize:
      Layout();
      return 0;
    case kWmCommand:
      if (LoWord(wp) == kListId && HiWord(wp) == kLbnSelChange) {
        auto sel = SendMessage(gViewer.list, kLbGetCurSel, 0, 0);
        auto number = static_cast<uint32_t>(
            SendMessage(gViewer.list, kLbGetItemData, static_cast<WParam>(sel), 0));
        // A negative selection means no row is chosen, and the number fetched for it is ignored.
        if (const help::Topic* t = sel >= 0 ? Find(number) : nullptr) ShowTopic(*t);
      }
      return 0;
    // Closing by the user and kHelpQuit both end here. The list is a child window and goes with
    // its parent, so its handle is just dropped.
    case kWmDestroy:
      gViewer.window = nullptr;
      gViewer.list = nullptr;
      gViewer.topics.clear();
      if (gViewer.titleFont) DeleteObject(reinterpret_cast<Hgdiobj>(gViewer.titleFont));
      gViewer.titleFont = nullptr;
      return 0;
    default:
      return DefWindowProc(w, m, wp, lp);
  }
}

bool OpenViewer(Hwnd owner) {
  // An open viewer is reused and keeps its first owner.
  if (gViewer.window) return true;
  WndClass wc;
  // The class outlives the window, so a second opening finds it registered.
  if (!GetClassInfo(nullptr, kViewerClass, &wc)) {
    wc = WndClass{};
    wc.lpfnWndProc = ViewerProc;
    // A system colour used as a class brush is passed plus one, the Win32 convention that keeps
    // colour 0 apart from a null brush.
    wc.hbrBackground = HandleFromValue<Hbrush>(kColorWindow + 1);
    wc.lpszClassName = kViewerClass;
    RegisterClass(&wc);
  }
  gViewer.window = CreateWindowEx(0, kViewerClass, "", kWsOverlappedWindow | kWsVisible, 80, 60,
                                  480, 360, owner, nullptr, nullptr, nullptr);
  return gViewer.window != nullptr;
}

// A keyword that begins a title (without regard to case) shows that topic.
const help::Topic* ByKeyword(const char* keyword) {
  size_t n = keyword ? strlen(keyword) : 0;
  if (n == 0) return nullptr;
  // The first match in file order wins: "sc" finds "Scoring" before a later "Screen". Topic 0 is
  // passed over because it names the index.
  for (const help::Topic& t : gViewer.topics)
    if (t.number != 0 && t.title.size() >= n && strncasecmp(t.title.c_str(), keyword, n) == 0)
      return &t;
  return nullptr;
}

}  // namespace

bool WinHelp(Hwnd owner, const char* file, uint32_t command, uintptr_t data) {
  if (command == kHelpQuit) {
    if (gViewer.window) DestroyWindow(gViewer.window);
    return true;
  }
  std::vector<help::Topic> topics;
  // The file is read before any window is touched, so a bad file leaves an open viewer as it was.
  if (!file || !ReadTopics(file, &topics)) return false;
  if (!OpenViewer(owner)) return false;
  // The move must come before the lookup, since Find and ByKeyword search gViewer.topics.
  gViewer.topics = std::move(topics);
  // The meaning of data depends on the command: a number for kHelpContext, a string pointer for
  // kHelpKey. Other commands end at the index.
  const help::Topic* t = command == kHelpContext ? Find(static_cast<uint32_t>(data))
                         : command == kHelpKey   ? ByKeyword(reinterpret_cast<const char*>(data))
                                                 : nullptr;
  if (t && t->number != 0)
    ShowTopic(*t);
  else
    ShowIndex();
  return true;
}

namespace help {
Hwnd ViewerWindow() { return gViewer.window; }
// current keeps its last value after the window closes, hence the test of window.
int64_t ViewerTopic() { return gViewer.window ? gViewer.current : kIndex; }
}  // namespace help

}  // namespace plat
