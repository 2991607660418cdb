/*
 * Helpers that control window procedures call for class registration, notices to the parent,
 * colours, fonts, frames, pictures and window text. They keep no data between calls and work from
 * the handles passed in. While painting, a control selects its font and gets its background brush
 * here, and it has to select the returned font back into the device context when it is done.
 */
#include "platform/controls/ControlSupport.h"

#include "platform/base/Metrics.h"
#include "platform/window/Icons.h"

namespace plat::controls {

void RegisterControlClass(const char* name, WndProc proc, uint16_t cursor, uint32_t style) {
  WndClassEx wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  // Reserves the window word where CreateState puts the state pointer and StateOf reads it back.
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, MakeIntResource(cursor));
  wc.lpszClassName = name;
  RegisterSystemClass(&wc);
}

void NotifyParent(Hwnd hwnd, uint16_t code) {
  Hwnd parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, kWmCommand, MakeWParam(static_cast<uint32_t>(GetDlgCtrlID(hwnd)), code),
              reinterpret_cast<LParam>(hwnd));
}

Hbrush ParentBrush(Hwnd hwnd, Hdc dc, uint32_t message) {
  Hwnd parent = GetParent(hwnd);
  // The parent's handler may set text colours on dc before it answers with a brush. With no parent
  // or a zero answer, DefWindowProc gets the same message.
  LResult answer = parent ? SendMessage(parent, message, reinterpret_cast<WParam>(dc),
                                        reinterpret_cast<LParam>(hwnd))
                          : 0;
  if (answer) return reinterpret_cast<Hbrush>(answer);
  return reinterpret_cast<Hbrush>(
      DefWindowProc(hwnd, message, reinterpret_cast<WParam>(dc), reinterpret_cast<LParam>(hwnd)));
}

Hgdiobj SelectControlFont(Hdc dc, Hfont font) {
  return SelectObject(dc, font ? HandleCast<Hgdiobj>(font) : GetStockObject(kDefaultGuiFont));
}

Rect DrawFrame3d(Hdc dc, Rect r, bool sunken) {
  DrawEdge(dc, &r, sunken ? kEdgeSunken : kEdgeRaised, kBfRect | kBfAdjust);
  return r;
}

Size PictureSize(Hbitmap bitmap, Hicon icon) {
  if (bitmap) {
    Bitmap info{};
    // A top-down bitmap has a negative height, so -16 is returned as 16. If GetObject fails, the
    // icon is tried next.
    if (GetObject(HandleCast<Hgdiobj>(bitmap), sizeof info, &info))
      return Size{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
  }
  if (icon) {
    if (const IconImage* image = LookupIconImage(icon)) return Size{image->width, image->height};
  }
  return Size{};
}

void DrawPicture(Hdc dc, Hbitmap bitmap, Hicon icon, Point at, Size size) {
  if (bitmap) {
    Hdc memory = CreateCompatibleDC(dc);
    Hgdiobj old = SelectObject(memory, HandleCast<Hgdiobj>(bitmap));
    BitBlt(dc, at.x, at.y, size.cx, size.cy, memory, 0, 0, kSrcCopy);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else if (icon) {
    DrawIconEx(dc, at.x, at.y, icon, size.cx, size.cy, 0, nullptr, kDiNormal);
  }
}

bool InsideClient(Hwnd hwnd, LParam lParam) {
  Rect client;
  GetClientRect(hwnd, &client);
  return PtInRect(&client, Point{GetXLParam(lParam), GetYLParam(lParam)});
}

bool ClassIs(Hwnd hwnd, const char* name) {
  char cls[64];
  int n = hwnd ? GetClassName(hwnd, cls, sizeof cls) : 0;
  if (n <= 0) return false;
  // Folds only a to z. The loop ends at the first difference or at the terminator both share, so
  // "edit" matches "Edit" but not "Edit2".
  for (int i = 0;; ++i) {
    char a = cls[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
    if (!a) return true;
  }
}

std::string TextOf(Hwnd hwnd) {
  int length = GetWindowTextLength(hwnd);
  // The extra character holds the terminator, which the resize to the copied count removes again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowText(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

}  // namespace plat::controls
