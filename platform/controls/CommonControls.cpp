// Registration of the control classes and the pieces the controls share.
#include "platform/controls/CommonControls.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ListBox.h"
#include "platform/window/Icons.h"

namespace plat {

namespace controls {

// Registers the window classes of the controls and holds the helpers they share for notifying
// parents, choosing fonts and colours, drawing arrows, and copying or comparing text.
// RegisterListControls and InitCommonControlsEx call each control's own registration function, and
// RegisterControlClass does the common part. It reports success for a name that already exists, so
// asking for the same group twice does no harm.
bool RegisterControlClass(const char* name, WndProc proc, uint32_t classStyle, Hbrush background) {
  WndClassEx existing;
  if (GetClassInfoEx(nullptr, name, &existing)) return true;
  WndClassEx wc;
  // The global flag lets any module in the process create the control by its class name.
  wc.style = classStyle | kCsGlobalClass;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kStateExtra;
  wc.hCursor = LoadCursor(nullptr, MakeIntResource(kIdcArrow));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterSystemClass(&wc) != 0;
}

// Fills in the header even when there is no parent, then returns the parent's answer, or 0 without
// one. The header must be the first member of any larger notification record, since the parent
// gets only its address. The call is synchronous, so the record can live on the caller's stack.
LResult NotifyTo(Hwnd parent, Hwnd from, uintptr_t id, uint32_t code, NmHdr* header) {
  header->hwndFrom = from;
  header->idFrom = id;
  header->code = code;
  if (!parent) return 0;
  return SendMessage(parent, kWmNotify, id, reinterpret_cast<LParam>(header));
}

LResult Notify(Hwnd control, uint32_t code, NmHdr* header) {
  return NotifyTo(GetParent(control), control, static_cast<uintptr_t>(GetDlgCtrlID(control)), code,
                  header);
}

// Packs the control's ID into the low word and the code into the high word: ID 5 with code 1 gives
// 0x00010005. The parent's handler runs before this returns and may destroy the control, so
// callers have to check before using it again.
void Command(Hwnd control, uint16_t code) {
  Hwnd parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, kWmCommand, MakeWParam(static_cast<uint32_t>(GetDlgCtrlID(control)), code),
              reinterpret_cast<LParam>(control));
}

// Falls back to the stock font if the handle is null or no longer names a font, as when a program
// deletes a font it had set. The caller doesn't own the result and mustn't delete it.
Hfont DrawingFont(Hfont font) {
  if (font && GetObjectType(HandleCast<Handle>(font)) == kObjFont) return font;
  return HandleCast<Hfont>(GetStockObject(kDefaultGuiFont));
}

// Measures in a temporary memory context, so no window is needed. The old font is selected back
// before the context is deleted, and 13 is returned if no height can be read.
int LineHeight(Hfont font) {
  Hdc dc = CreateCompatibleDC(nullptr);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(font)));
  TextMetric tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

// Lets the parent choose the colours by message; a parent that returns a brush is expected to have
// set the text colours too. A null answer or no parent gives the system colours. The brush belongs
// to the parent or the system, so the caller mustn't delete it.
Hbrush ControlColors(Hwnd control, Hdc dc, uint32_t message, int defaultBackground) {
  Hwnd parent = GetParent(control);
  Hbrush brush = nullptr;
  if (parent) {
    brush = reinterpret_cast<Hbrush>(SendMessage(parent, message, reinterpret_cast<WParam>(dc),
                                                 reinterpret_cast<LParam>(control)));
  }
  if (!brush) {
    SetTextColor(dc, GetSysColor(kColorWindowText));
    SetBkColor(dc, GetSysColor(defaultBackground));
    brush = GetSysColorBrush(defaultBackground);
  }
  return brush;
}

void FillSys(Hdc dc, const Rect& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

// Builds the triangle from one-pixel lines around the centre. In a 15 by 15 rectangle size is 5,
// so a Down arrow starts 9 pixels wide at y 5 and narrows by two a line to 1 pixel at y 9. Up and
// Left grow from the tip instead.
void DrawArrow(Hdc dc, const Rect& r, Arrow arrow, ColorRef color) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int size = std::min(r.Width(), r.Height()) / 3;
  if (size < 2) size = 2;
  Hbrush brush = CreateSolidBrush(color);
  for (int i = 0; i < size; ++i) {
    Rect line;
    switch (arrow) {
      case Arrow::Up:
        line = Rect{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1};
        break;
      case Arrow::Down:
        line = Rect{cx - (size - 1 - i), cy - size / 2 + i, cx + (size - 1 - i) + 1,
                    cy - size / 2 + i + 1};
        break;
      case Arrow::Left:
        line = Rect{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1};
        break;
      case Arrow::Right:
        line = Rect{cx - size / 2 + i, cy - (size - 1 - i), cx - size / 2 + i + 1,
                    cy + (size - 1 - i) + 1};
        break;
    }
    FillRect(dc, &line, brush);
  }
  DeleteObject(HandleCast<Hgdiobj>(brush));
}

void DrawArrowButton(Hdc dc, const Rect& r, Arrow arrow, bool pressed, bool disabled) {
  Rect face = r;
  FillSys(dc, face, kColor3dFace);
  DrawEdge(dc, &face, pressed ? kBdrSunkenOuter : kEdgeRaised, kBfRect);
  Rect glyph = r;
  // Moving the arrow one pixel right and down along with the sunken edge makes the button look
  // pressed.
  if (pressed) OffsetRect(&glyph, 1, 1);
  DrawArrow(dc, glyph, arrow, GetSysColor(disabled ? kColorGrayText : kColorBtnText));
}

// Cuts the text to fit, terminates it and returns the count without the terminator: "Hello" into 4
// bytes writes "Hel" and returns 3. A null buffer or a size of zero or less writes nothing and
// returns 0.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

namespace {

// Only the ASCII letters fold; every other character compares by its code.
unsigned char Lower(char c) {
  // Without this conversion, characters above 127 could be negative and would sort before the
  // letters.
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

}  // namespace

// An empty text matches every item, and a text longer than the item never matches. The text
// mustn't be null.
bool PrefixMatches(const std::string& item, const char* text) {
  size_t n = std::strlen(text);
  if (n > item.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Lower(item[i]) != Lower(text[i])) return false;
  }
  return true;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int c = Lower(a[i]) - Lower(b[i]);
    if (c != 0) return c;
  }
  // When one string begins with the other, the shorter sorts first: "ab" against "ABC" gives -1.
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// With equal lengths, a matching prefix is a match of the whole string.
bool EqualsNoCase(const std::string& item, const char* text) {
  return std::strlen(text) == item.size() && PrefixMatches(item, text);
}

}  // namespace controls

void RegisterListControls() {
  controls::RegisterListBoxClasses();
  controls::RegisterComboBoxClass();
}

bool InitCommonControlsEx(const InitCommonControlsExRecord* record) {
  // The size field shows that the caller's record has the layout expected here; on a mismatch
  // nothing is registered.
  if (!record || record->dwSize != sizeof(InitCommonControlsExRecord)) return false;
  // Each group has its own bit and is tested separately, so one call can register several. A
  // request that includes progress bars still registers the other groups before it returns false.
  uint32_t icc = record->dwICC;
  if (icc & kIccListViewClasses) controls::RegisterListViewClasses();
  if (icc & kIccBarClasses) {
    controls::RegisterTrackbarClass();
    controls::RegisterToolbarClasses();
  }
  if (icc & kIccUpDownClass) controls::RegisterUpDownClass();
  if (icc & kIccTreeViewClasses) controls::RegisterTreeViewClass();
  if (icc & kIccTabClasses) controls::RegisterTabControlClass();
  if (icc & kIccAnimateClass) controls::RegisterAnimateClass();
  // Progress bars are not part of this platform.
  return (icc & kIccProgressClass) == 0;
}

void InitCommonControls() {
  InitCommonControlsExRecord all;
  all.dwICC = kIccWin95Classes & ~kIccProgressClass;  // every group this platform has
  InitCommonControlsEx(&all);
}

}  // namespace plat
