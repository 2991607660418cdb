// The single-line edit control. The text lives in the control's state, not in the window
// text, so that WM_GETTEXT always answers what the user sees. The caret is drawn by the
// control itself, a steady one-pixel bar while the edit has the focus, so that a frame of
// a focused edit is the same on every run.
#include "platform/controls/Edit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/ControlSupport.h"
#include "platform/dialog/Dialog.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"

namespace plat {

namespace {

using controls::StateOf;

constexpr int kMargin = 2;

// Positions are byte offsets between 0 and text.size(), and both ends of the selection must stay
// in that range because they index the text and the boundary list directly. Equal anchor and caret
// mean that nothing is selected. The anchor may lie after the caret, so code that needs the ends
// in order uses SelStart and SelEnd.
struct EditState {
  std::string text;
  // Checked only in ReplaceSelection. The creation text and SetText may exceed it, and then
  // nothing can be inserted until enough has been deleted.
  uint32_t limit = kEditDefaultLimit;
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret is
  int scroll = 0;  // pixels of text scrolled out at the left
  bool modified = false;
  bool focused = false;
  // True while a drag that began in this edit extends the selection.
  bool tracking = false;
  // Zero shows the text as it is.
  char password = 0;
  Hfont font = nullptr;

  int SelStart() const { return std::min(anchor, caret); }
  int SelEnd() const { return std::max(anchor, caret); }
};

uint32_t StyleOf(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
void Redraw(Hwnd hwnd) { InvalidateRect(hwnd, nullptr, false); }

// Puts one mask character in place of each byte, so offsets into the shown string and into the
// real text stay interchangeable for measuring, hit testing and drawing.
std::string Shown(const EditState* st) {
  return st->password ? std::string(st->text.size(), st->password) : st->text;
}

// The text's area inside the client rectangle.
Rect TextRect(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  InflateRect(&r, -kMargin, 0);
  // A client area narrower than both margins gives an empty rectangle, never a negative width:
  // with a width of 3 the sides come out as 2 and 1, and right is moved back to 2.
  if (r.right < r.left) r.right = r.left;
  return r;
}

// The x of every character boundary (0 .. size), measured with the control's font.
std::vector<int> Boundaries(Hwnd hwnd, const EditState* st, int* lineHeight) {
  std::string shown = Shown(st);
  // There is one more entry than there are characters, so empty text still yields a single 0 and
  // callers can use back() without a check.
  std::vector<int> xs(shown.size() + 1, 0);
  Hdc dc = GetDC(hwnd);
  Hgdiobj old = controls::SelectControlFont(dc, st->font);
  if (!shown.empty()) {
    std::vector<int> dx(shown.size(), 0);
    int fit = 0;
    Size size{};
    // The huge maximum extent lets the whole string be measured. dx[i] is the extent up to the end
    // of character i, hence the shift by one: widths of 7 and 5 give the boundaries 0, 7, 12.
    GetTextExtentExPoint(dc, shown.c_str(), static_cast<int>(shown.size()), 1 << 30, &fit,
                         dx.data(), &size);
    for (size_t i = 0; i < shown.size(); ++i) xs[i + 1] = dx[i];
  }
  if (lineHeight) {
    TextMetric tm{};
    GetTextMetrics(dc, &tm);
    *lineHeight = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return xs;
}

// Where the text's first character is drawn, in client coordinates.
int TextOrigin(Hwnd hwnd, const EditState* st, int width) {
  Rect r = TextRect(hwnd);
  uint32_t style = StyleOf(hwnd);
  // Alignment applies only while the text is narrower than the area. With 100 pixels of area and
  // 60 of text, right alignment starts at left + 40 and centring at left + 20. Wider text is
  // placed by the scroll offset.
  int room = r.Width() - width;
  if (room > 0 && (style & kEsRight)) return r.left + room;
  if (room > 0 && (style & kEsCenter)) return r.left + room / 2;
  return r.left - st->scroll;
}

// Picks the boundary nearest to x, not the character under it, so a click on the right half of a
// character puts the caret after it. On a tie the earlier boundary wins, because only a strictly
// smaller distance replaces the best: with boundaries 0 and 8, an offset of 4 gives 0 and an
// offset of 5 gives 1.
int CharAt(Hwnd hwnd, const EditState* st, int x) {
  std::vector<int> xs = Boundaries(hwnd, st, nullptr);
  int origin = TextOrigin(hwnd, st, xs.back());
  int best = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (std::abs(origin + xs[i] - x) < std::abs(origin + xs[static_cast<size_t>(best)] - x))
      best = static_cast<int>(i);
  }
  return best;
}

// Scrolls so that the caret shows (ES_AUTOHSCROLL edits only scroll).
void ShowCaret(Hwnd hwnd, EditState* st) {
  std::vector<int> xs = Boundaries(hwnd, st, nullptr);
  int width = TextRect(hwnd).Width();
  int x = xs[static_cast<size_t>(st->caret)];
  // Jumps a quarter of the width further than needed, so that the next few characters do not
  // scroll again. With width 100, scroll 0 and the caret at 150, scroll becomes 76 and the caret
  // shows at 74.
  if (x - st->scroll > width - 1) st->scroll = x - width + 1 + width / 4;
  if (x < st->scroll) st->scroll = std::max(0, x - width / 4);
  // Takes back scroll that would leave a gap after the end of the text. If the text in that
  // example also ends at 150, scroll drops from 76 to 51 and the caret lands on 99, the last
  // visible column.
  if (xs.back() - st->scroll < width - 1) st->scroll = std::max(0, xs.back() - width + 1);
}

// The modified flag is set first, so a parent that asks for it while handling the notice sees the
// new value. The parent may destroy the window in that handler, so the state is not touched after
// the first notice.
void Changed(Hwnd hwnd, EditState* st) {
  st->modified = true;
  controls::NotifyParent(hwnd, kEnUpdate);
  Redraw(hwnd);
  if (IsWindow(hwnd)) controls::NotifyParent(hwnd, kEnChange);
}

// The longest start of `insert` that keeps the whole line inside the control, for edits
// that do not scroll.
size_t FittingPrefix(Hwnd hwnd, EditState* st, const std::string& before, const std::string& insert,
                     const std::string& after) {
  size_t n = insert.size();
  EditState probe = *st;
  int width = TextRect(hwnd).Width();
  // Drops one character at a time from the end and measures the whole line again through a copy of
  // the state, which carries the same font and mask. The result is 0 when not even one character
  // fits.
  while (n > 0) {
    probe.text = before + insert.substr(0, n) + after;
    if (Boundaries(hwnd, &probe, nullptr).back() <= width) break;
    --n;
  }
  return n;
}

// Replaces the selection with text, within the limit (and the width of an edit that does
// not scroll); EN_MAXTEXT when not all of it fits.
void ReplaceSelection(Hwnd hwnd, EditState* st, std::string insert, bool notify) {
  int start = st->SelStart(), end = st->SelEnd();
  std::string before = st->text.substr(0, static_cast<size_t>(start));
  std::string after = st->text.substr(static_cast<size_t>(end));
  size_t kept = before.size() + after.size();
  // Selected characters do not count, since they are about to go. With a limit of 10, 8 characters
  // and 3 of them selected, 5 are kept and 5 may come in; inserting 7 then cuts 2. Comparing
  // before subtracting keeps the unsigned difference from wrapping when the text is already over
  // the limit.
  size_t room = kept >= st->limit ? 0 : st->limit - kept;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  if (!(StyleOf(hwnd) & kEsAutoHScroll)) {
    size_t fits = FittingPrefix(hwnd, st, before, insert, after);
    cut |= fits < insert.size();
    insert.resize(fits);
  }
  // An empty insert over an empty selection changes nothing, so it redraws without marking the
  // text modified or sending the change notices.
  bool changes = !insert.empty() || start != end;
  st->text = before + insert + after;
  st->anchor = st->caret = start + static_cast<int>(insert.size());
  ShowCaret(hwnd, st);
  if (changes && notify) {
    Changed(hwnd, st);
  } else {
    Redraw(hwnd);
  }
  // The change notices may have ended the window, so only the handle is used here, and only after
  // IsWindow confirms it.
  if (cut && IsWindow(hwnd)) controls::NotifyParent(hwnd, kEnMaxText);
}

bool Accepts(Hwnd hwnd, char c) {
  if ((StyleOf(hwnd) & kEsNumber) && !(c >= '0' && c <= '9')) return false;
  return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

void OnChar(Hwnd hwnd, EditState* st, WParam code) {
  uint32_t style = StyleOf(hwnd);
  char c = static_cast<char>(code & 0xFF);
  if (style & kEsReadOnly) {
    if (c >= 0x20 || c == 8) MessageBeep(0);
    return;
  }
  if (c == 8) {
    if (st->anchor == st->caret) {
      if (st->caret == 0) return;
      // Backspace without a selection selects the character before the caret and then deletes it
      // like any other selection.
      st->anchor = st->caret - 1;
    }
    ReplaceSelection(hwnd, st, "", true);
    return;
  }
  // Other control characters, such as Tab and Enter, are dropped before Accepts can refuse them,
  // so they make no beep.
  if (static_cast<unsigned char>(c) < 0x20) return;
  if (!Accepts(hwnd, c)) {
    MessageBeep(0);
    return;
  }
  if (style & kEsUpperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (style & kEsLowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ReplaceSelection(hwnd, st, std::string(1, c), true);
}

void MoveCaret(Hwnd hwnd, EditState* st, int to, bool extend) {
  // Callers may pass a position one step outside the text, as the arrow keys do at either end; the
  // clamp turns that into no movement.
  to = std::clamp(to, 0, static_cast<int>(st->text.size()));
  st->caret = to;
  if (!extend) st->anchor = to;
  ShowCaret(hwnd, st);
  Redraw(hwnd);
}

LResult OnKeyDown(Hwnd hwnd, EditState* st, WParam key, LParam lParam) {
  bool shift = GetKeyState(kVkShift) < 0;
  int size = static_cast<int>(st->text.size());
  bool selection = st->anchor != st->caret;
  switch (key) {
    case kVkLeft:
      // Without Shift, an arrow key collapses a selection to its near end instead of stepping.
      // With anchor 2 and caret 5, Left goes to 2 and Right to 5, while Shift+Left moves only the
      // caret, to 4.
      MoveCaret(hwnd, st, selection && !shift ? st->SelStart() : st->caret - 1, shift);
      return 0;
    case kVkRight:
      MoveCaret(hwnd, st, selection && !shift ? st->SelEnd() : st->caret + 1, shift);
      return 0;
    case kVkHome:
      MoveCaret(hwnd, st, 0, shift);
      return 0;
    case kVkEnd:
      MoveCaret(hwnd, st, size, shift);
      return 0;
    case kVkDelete:
      if (StyleOf(hwnd) & kEsReadOnly) {
        MessageBeep(0);
        return 0;
      }
      if (!selection) {
        if (st->caret >= size) return 0;
        // Selects the character after the caret, so that ReplaceSelection with an empty string
        // removes it.
        st->anchor = st->caret + 1;
      }
      ReplaceSelection(hwnd, st, "", true);
      return 0;
    default:
      return DefWindowProc(hwnd, kWmKeyDown, key, lParam);
  }
}

// Start becomes the anchor and end the caret, in the order given, so a start after the end is kept
// as a backward selection. Both are cut to the text length, and a negative end means the end of
// the text: 0 and -1 select everything with the caret last.
void SetSelection(Hwnd hwnd, EditState* st, intptr_t start, intptr_t end) {
  int size = static_cast<int>(st->text.size());
  if (start < 0) {
    st->anchor = st->caret;  // -1 removes the selection and leaves the caret
  } else {
    if (end < 0 || end > size) end = size;
    st->anchor = static_cast<int>(std::min<intptr_t>(start, size));
    st->caret = static_cast<int>(end);
  }
  ShowCaret(hwnd, st);
  Redraw(hwnd);
}

LResult GetSelection(const EditState* st, WParam wParam, LParam lParam) {
  if (auto* start = reinterpret_cast<uint32_t*>(wParam))
    *start = static_cast<uint32_t>(st->SelStart());
  if (auto* end = reinterpret_cast<uint32_t*>(lParam)) *end = static_cast<uint32_t>(st->SelEnd());
  // The packed answer has only 16 bits for each position; the optional pointers receive the full
  // values.
  return MakeLResult(static_cast<uint32_t>(st->SelStart()), static_cast<uint32_t>(st->SelEnd()));
}

// Setting the text puts the caret at the start and counts as unmodified, but tells the
// parent of the change as typing does.
void SetText(Hwnd hwnd, EditState* st, const char* text) {
  st->text = text ? text : "";
  st->anchor = st->caret = 0;
  st->scroll = 0;
  st->modified = false;
  controls::NotifyParent(hwnd, kEnUpdate);
  Redraw(hwnd);
  if (IsWindow(hwnd)) controls::NotifyParent(hwnd, kEnChange);
}

// ---- Drawing ----

void DrawRun(Hdc dc, int x, int top, const std::string& shown, int from, int to) {
  if (to > from) TextOut(dc, x, top, shown.c_str() + from, to - from);
}

void Paint(Hwnd hwnd, Hdc dc, const EditState* st) {
  uint32_t style = StyleOf(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  Rect client;
  GetClientRect(hwnd, &client);
  Hgdiobj oldFont = controls::SelectControlFont(dc, st->font);
  bool plain = (style & kEsReadOnly) || !enabled;
  // The parent may set the text colour while it supplies the brush, so the grey of a disabled edit
  // has to be applied after this call.
  FillRect(dc, &client,
           controls::ParentBrush(hwnd, dc, plain ? kWmCtlColorStatic : kWmCtlColorEdit));
  if (!enabled) SetTextColor(dc, GetSysColor(kColorGrayText));
  int lineHeight = 0;
  std::vector<int> xs = Boundaries(hwnd, st, &lineHeight);
  std::string shown = Shown(st);
  int origin = TextOrigin(hwnd, st, xs.back());
  int top = (client.Height() - lineHeight) / 2;
  Rect area = TextRect(hwnd);
  // Limits the clip region and background mode to the text drawing. RestoreDC brings back the
  // state with the control's font still selected, so the caller's font is put back after it.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, client.top, area.right, client.bottom);
  SetBkMode(dc, kTransparent);
  int s = st->SelStart(), e = st->SelEnd();
  bool showSelection = s != e && (st->focused || (style & kEsNoHideSel));
  // With no selection to show, both ends move to the end of the text: the first run then draws
  // everything and the last run draws nothing.
  if (!showSelection) s = e = static_cast<int>(shown.size());
  ColorRef normal = GetTextColor(dc);
  DrawRun(dc, origin, top, shown, 0, s);
  if (showSelection) {
    Rect band{origin + xs[static_cast<size_t>(s)], top, origin + xs[static_cast<size_t>(e)],
              top + lineHeight};
    FillRect(dc, &band, GetSysColorBrush(kColorHighlight));
    SetTextColor(dc, GetSysColor(kColorHighlightText));
    DrawRun(dc, origin + xs[static_cast<size_t>(s)], top, shown, s, e);
    SetTextColor(dc, normal);
  }
  DrawRun(dc, origin + xs[static_cast<size_t>(e)], top, shown, e, static_cast<int>(shown.size()));
  if (st->focused) {
    int x = origin + xs[static_cast<size_t>(st->caret)];
    Rect bar{x, top, x + 1, top + lineHeight};
    FillRect(dc, &bar, GetSysColorBrush(kColorWindowText));
  }
  RestoreDC(dc, saved);
  SelectObject(dc, oldFont);
}

// ---- Mouse ----

void OnButtonDown(Hwnd hwnd, EditState* st, LParam lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // SetFocus sends notices to the parents of both edits involved, and a handler may destroy this
  // window. The state is fetched again because the old pointer could be dangling.
  st = StateOf<EditState>(hwnd);
  if (!st) return;
  int at = CharAt(hwnd, st, GetXLParam(lParam));
  // Without Shift this also sets the anchor, which the mouse moves that follow leave in place
  // while they extend the selection.
  MoveCaret(hwnd, st, at, GetKeyState(kVkShift) < 0);
  st->tracking = true;
  SetCapture(hwnd);
}

LResult EditProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // The state has to exist before the lookup below. The message then runs on to DefWindowProc,
  // whose answer lets the creation continue. The window name may be a resource id instead of a
  // string, so it is checked before it is copied.
  if (message == kWmNcCreate) {
    controls::CreateState<EditState>(hwnd);
    auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
    EditState* st = StateOf<EditState>(hwnd);
    if (st && cs && cs->lpszName && !IsIntResource(cs->lpszName)) st->text = cs->lpszName;
    if (st && cs && (cs->style & kEsPassword)) st->password = '*';
  }
  EditState* st = StateOf<EditState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  LResult common = 0;
  // WM_SETTEXT is kept from the shared handler, which would hand the text to DefWindowProc and
  // leave the state's text unchanged.
  if (message != kWmSetText &&
      controls::CommonMessage(hwnd, message, wParam, lParam, st, Paint, &common))
    return common;
  switch (message) {
    case kWmNcDestroy:
      controls::DeleteState<EditState>(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmGetDlgCode:
      return kDlgcWantChars | kDlgcHasSetSel | kDlgcWantArrows;
    case kWmSetText:
      SetText(hwnd, st, reinterpret_cast<const char*>(lParam));
      return 1;
    case kWmGetText: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      // wParam counts the terminator as well: a buffer of 5 takes 4 characters and the zero, and 4
      // is returned.
      size_t n = std::min(st->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, st->text.data(), n);
      out[n] = 0;
      return static_cast<LResult>(n);
    }
    case kWmGetTextLength:
      return static_cast<LResult>(st->text.size());
    case kWmSetFocus:
      st->focused = true;
      Redraw(hwnd);
      controls::NotifyParent(hwnd, kEnSetFocus);
      return 0;
    case kWmKillFocus:
      st->focused = false;
      Redraw(hwnd);
      controls::NotifyParent(hwnd, kEnKillFocus);
      return 0;
    case kWmChar:
      OnChar(hwnd, st, wParam);
      return 0;
    case kWmKeyDown:
      return OnKeyDown(hwnd, st, wParam, lParam);
    case kWmLButtonDown:
      OnButtonDown(hwnd, st, lParam);
      return 0;
    case kWmMouseMove:
      if (st->tracking && GetCapture() == hwnd) {
        MoveCaret(hwnd, st, CharAt(hwnd, st, GetXLParam(lParam)), true);
      }
      return 0;
    case kWmLButtonUp:
      if (st->tracking) {
        // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds the
        // drag already over.
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case kWmCaptureChanged:
      st->tracking = false;
      return 0;
    case kEmGetSel:
      return GetSelection(st, wParam, lParam);
    case kEmSetSel:
      // Going through int32_t makes a 32-bit -1 negative again when the parameter is wider than
      // that.
      SetSelection(hwnd, st, static_cast<intptr_t>(static_cast<int32_t>(wParam)),
                   static_cast<intptr_t>(static_cast<int32_t>(lParam)));
      return 0;
    case kEmReplaceSel: {
      const char* text = reinterpret_cast<const char*>(lParam);
      // A null text deletes the selection. The read-only style is not consulted here; only OnChar
      // and OnKeyDown refuse input because of it.
      ReplaceSelection(hwnd, st, text ? text : "", true);
      return 0;
    }
    case kEmLimitText:
      // Zero asks for the largest limit. The cap is applied at WParam's full width, before the
      // value is narrowed.
      st->limit = wParam == 0 ? kEditMaxLimit
                              : static_cast<uint32_t>(std::min<WParam>(wParam, kEditMaxLimit));
      return 0;
    case kEmGetLimitText:
      return static_cast<LResult>(st->limit);
    case kEmGetModify:
      return st->modified ? 1 : 0;
    case kEmSetModify:
      st->modified = wParam != 0;
      return 0;
    case kEmGetLineCount:
      return 1;
    case kEmGetRect:
      if (auto* r = reinterpret_cast<Rect*>(lParam)) *r = TextRect(hwnd);
      return 0;
    case kEmSetReadOnly: {
      uint32_t style = StyleOf(hwnd);
      // The style bit is the only record of the read-only state; typing, deleting and painting
      // read it afresh each time.
      SetWindowLong(hwnd, kGwlStyle,
                    static_cast<int32_t>(wParam ? style | kEsReadOnly : style & ~kEsReadOnly));
      Redraw(hwnd);
      return 1;
    }
    case kEmSetPasswordChar:
      st->password = static_cast<char>(wParam & 0xFF);
      Redraw(hwnd);
      return 0;
    case kEmGetPasswordChar:
      // The unsigned cast keeps a mask character of 0x80 or above from coming back negative.
      return static_cast<uint8_t>(st->password);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The I-beam is the class cursor, and the edit adds no class styles of its own.
void RegisterEditClass() { controls::RegisterControlClass(kEditClass, EditProc, kIdcIBeam); }

}  // namespace plat
