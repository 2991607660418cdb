// The static control. A picture static names its picture in its text ("#745" for the
// bitmap or icon resource 745 of the instance it is created with) and takes the picture's
// size, unless SS_CENTERIMAGE keeps the control's size and centres the picture in it;
// SS_RIGHTJUST keeps the right edge where the template put it.
#include "platform/controls/Static.h"

#include <cstdlib>

#include "platform/base/Metrics.h"
#include "platform/controls/ControlSupport.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Icons.h"

namespace plat {

namespace {

using controls::StateOf;

// Shows a text, a picture, a shape, an etched line or an owner-drawn item, chosen by the type bits
// of the control's style. StaticProc creates the state at WM_NCCREATE, offers each message except
// WM_ENABLE to the shared handler, with Paint as the drawing function, and handles the rest
// itself. A picture comes from the template at WM_CREATE or later through a set-image message;
// both ways store it in the state and let FitToPicture resize the control. Only a bitmap loaded
// from the template belongs to the control, so FreeOwnedBitmap must run before that handle is
// overwritten or the state is deleted.
struct StaticState {
  Hfont font = nullptr;
  Hbitmap bitmap = nullptr;
  Hicon icon = nullptr;
  Handle metafile = nullptr;
  bool ownsBitmap = false;  // loaded from the template's resource, freed with the control
};

uint32_t StyleOf(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
uint32_t TypeOf(Hwnd hwnd) { return StyleOf(hwnd) & kSsTypeMask; }
void Redraw(Hwnd hwnd) { InvalidateRect(hwnd, nullptr, false); }

bool IsTextType(uint32_t type) {
  return type == kSsLeft || type == kSsCenter || type == kSsRight || type == kSsSimple ||
         type == kSsLeftNoWordWrap;
}

uint32_t TextFormat(uint32_t style) {
  uint32_t format = 0;
  switch (style & kSsTypeMask) {
    case kSsCenter:
      format = kDtCenter | kDtWordBreak | kDtExpandTabs;
      break;
    case kSsRight:
      format = kDtRight | kDtWordBreak | kDtExpandTabs;
      break;
    case kSsSimple:
      format = kDtLeft | kDtSingleLine;
      break;
    // Long lines are not wrapped, but line breaks in the text still count because the single-line
    // flag is absent.
    case kSsLeftNoWordWrap:
      format = kDtLeft | kDtExpandTabs;
      break;
    default:
      format = kDtLeft | kDtWordBreak | kDtExpandTabs;
      break;
  }
  if (style & kSsNoPrefix) format |= kDtNoPrefix;
  // DrawText centres vertically only in single-line mode, so word breaking has to go.
  if (style & kSsCenterImage) format = (format & ~kDtWordBreak) | kDtVCenter | kDtSingleLine;
  // The ellipsis bits form one field and are compared whole: the word value 0xC000 contains both
  // the end value 0x4000 and the path value 0x8000, so testing single bits would confuse them.
  switch (style & kSsEllipsisMask) {
    case kSsEndEllipsis:
      format |= kDtEndEllipsis;
      break;
    case kSsPathEllipsis:
      format |= kDtPathEllipsis;
      break;
    case kSsWordEllipsis:
      format |= kDtWordEllipsis;
      break;
    default:
      break;
  }
  return format;
}

// An icon shows at the system's icon size unless SS_REALSIZEIMAGE keeps its own.
Size PictureSize(Hwnd hwnd, const StaticState* st) {
  // A bitmap takes precedence: when both are set, the size is the bitmap's and the system icon
  // size is not used.
  if (st->icon && !st->bitmap && !(StyleOf(hwnd) & kSsRealSizeImage))
    return Size{GetSystemMetrics(kSmCxIcon), GetSystemMetrics(kSmCyIcon)};
  return controls::PictureSize(st->bitmap, st->icon);
}

// A picture static takes its picture's size, keeping the left edge (or the right edge
// with SS_RIGHTJUST); SS_CENTERIMAGE keeps the control as it is.
void FitToPicture(Hwnd hwnd, const StaticState* st) {
  uint32_t style = StyleOf(hwnd);
  Size size = PictureSize(hwnd, st);
  // Without a usable size the control keeps its own, so a missing picture does not collapse it to
  // nothing.
  if ((style & kSsCenterImage) || size.cx <= 0 || size.cy <= 0) return;
  Rect r;
  GetWindowRect(hwnd, &r);
  Point topLeft{r.left, r.top};
  // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
  // coordinates. Only the corner needs converting, since the width is the same in both.
  ScreenToClient(GetParent(hwnd), &topLeft);
  // With SS_RIGHTJUST, a control at 100 that is 50 wide and takes a picture 32 wide moves to 118,
  // so its right edge stays at 150.
  int left = (style & kSsRightJust) ? topLeft.x + r.Width() - size.cx : topLeft.x;
  SetWindowPos(hwnd, nullptr, left, topLeft.y, size.cx, size.cy, kSwpNoZOrder | kSwpNoActivate);
}

// Leaves st->bitmap holding the old handle, so the caller must overwrite it or drop the state
// straight afterwards.
void FreeOwnedBitmap(StaticState* st) {
  if (st->ownsBitmap && st->bitmap) DeleteObject(HandleCast<Hgdiobj>(st->bitmap));
  st->ownsBitmap = false;
}

// The picture a template names in the control's text: "#745" or a resource name.
void LoadTemplatePicture(Hwnd hwnd, StaticState* st, const CreateStruct* cs) {
  // The order of these tests matters: an integer resource is a number in place of a pointer, so
  // the first character may be read only after that case and null are ruled out.
  if (!cs || !cs->lpszName || IsIntResource(cs->lpszName) || !cs->lpszName[0]) return;
  const char* name = cs->lpszName;
  const char* resource = name;
  if (name[0] == '#') {
    long id = std::strtol(name + 1, nullptr, 10);
    // Text without leading digits parses as 0 and is refused, while "#12ab" is taken as 12. An id
    // above 0xFFFF does not fit an integer resource name.
    if (id <= 0 || id > 0xFFFF) return;
    resource = MakeIntResource(static_cast<uint32_t>(id));
  }
  uint32_t type = cs->style & kSsTypeMask;
  if (type == kSsBitmap) {
    st->bitmap = LoadBitmap(cs->hInstance, resource);
    // Ownership is claimed only for a bitmap that was really loaded. Icons get no such mark and
    // are not freed here.
    st->ownsBitmap = st->bitmap != nullptr;
    if (!st->bitmap) DebugPrintf("Static: no bitmap %s\n", name);
  } else {
    st->icon = LoadIcon(cs->hInstance, resource);
    // The system's own pictures (the message box's) when the module has none of that id.
    if (!st->icon && IsIntResource(resource) && IntResourceId(resource) >= kIdiApplication &&
        IntResourceId(resource) <= kIdiWinLogo)
      st->icon = LoadIcon(nullptr, resource);
    if (!st->icon) DebugPrintf("Static: no icon %s\n", name);
  }
  FitToPicture(hwnd, st);
}

LResult SetImage(Hwnd hwnd, StaticState* st, WParam kind, LParam image) {
  LResult old = 0;
  if (kind == kImageBitmap) {
    old = reinterpret_cast<LResult>(st->bitmap);
    // Must come before the assignment below, which overwrites the handle. It also clears the
    // ownership mark, so a bitmap handed in by a caller is not deleted with the control.
    FreeOwnedBitmap(st);
    st->bitmap = reinterpret_cast<Hbitmap>(image);
  } else if (kind == kImageIcon || kind == kImageCursor) {
    old = reinterpret_cast<LResult>(st->icon);
    st->icon = reinterpret_cast<Hicon>(image);
  } else if (kind == kImageEnhMetaFile) {
    old = reinterpret_cast<LResult>(st->metafile);
    st->metafile = reinterpret_cast<Handle>(image);
  } else {
    // An unknown kind changes nothing, so there is no resize or redraw either.
    return 0;
  }
  FitToPicture(hwnd, st);
  Redraw(hwnd);
  return old;
}

LResult GetImage(const StaticState* st, WParam kind) {
  if (kind == kImageBitmap) return reinterpret_cast<LResult>(st->bitmap);
  if (kind == kImageIcon || kind == kImageCursor) return reinterpret_cast<LResult>(st->icon);
  if (kind == kImageEnhMetaFile) return reinterpret_cast<LResult>(st->metafile);
  return 0;
}

// ---- Drawing ----

void DrawPicture(Hwnd hwnd, Hdc dc, const StaticState* st, const Rect& r) {
  Size size = PictureSize(hwnd, st);
  Point at{r.left, r.top};
  if (StyleOf(hwnd) & kSsCenterImage) {
    // A picture larger than the control gets a negative offset and is cut evenly on both sides: 32
    // wide in 20 starts at -6.
    at = Point{r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2};
  }
  controls::DrawPicture(dc, st->bitmap, st->icon, at, size);
}

void DrawShape(Hdc dc, uint32_t type, const Rect& r) {
  int color = kColorWindowFrame;
  if (type == kSsGrayRect || type == kSsGrayFrame) color = kColorBackground;
  if (type == kSsWhiteRect || type == kSsWhiteFrame) color = kColorWindow;
  // Relies on the order of the type values: the three filled rectangles (4 to 6) come before the
  // three frames (7 to 9). The caller passes only types in that range.
  if (type <= kSsWhiteRect) {
    FillRect(dc, &r, GetSysColorBrush(color));
  } else {
    FrameRect(dc, &r, GetSysColorBrush(color));
  }
}

void DrawEtched(Hdc dc, uint32_t type, Rect r) {
  // An etched line is a single side of an etched rectangle, its top or its left; only the frame
  // type draws all four.
  uint32_t sides = type == kSsEtchedHorz ? kBfTop : type == kSsEtchedVert ? kBfLeft : kBfRect;
  DrawEdge(dc, &r, kEdgeEtched, sides);
}

void DrawOwnerDrawn(Hwnd hwnd, Hdc dc, const Rect& r) {
  DrawItemStruct item;
  item.CtlType = kOdtStatic;
  item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
  item.itemAction = kOdaDrawEntire;
  item.itemState = IsWindowEnabled(hwnd) ? 0 : kOdsDisabled;
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = r;
  // The item lives on this stack frame, which is enough because SendMessage returns only after the
  // parent has drawn.
  SendMessage(GetParent(hwnd), kWmDrawItem, item.CtlID, reinterpret_cast<LParam>(&item));
}

void Paint(Hwnd hwnd, Hdc dc, const StaticState* st) {
  uint32_t style = StyleOf(hwnd);
  uint32_t type = style & kSsTypeMask;
  Rect r;
  GetClientRect(hwnd, &r);
  // Owner-drawn items, shapes and etched lines return early, so they neither ask the parent for a
  // brush nor get the sunken edge at the end.
  if (type == kSsOwnerDraw) {
    DrawOwnerDrawn(hwnd, dc, r);
    return;
  }
  if ((type >= kSsBlackRect && type <= kSsWhiteFrame)) {
    DrawShape(dc, type, r);
    return;
  }
  if (type >= kSsEtchedHorz && type <= kSsEtchedFrame) {
    DrawEtched(dc, type, r);
    return;
  }
  Hgdiobj oldFont = controls::SelectControlFont(dc, st->font);
  Hbrush brush = controls::ParentBrush(hwnd, dc, kWmCtlColorStatic);
  if (brush) FillRect(dc, &r, brush);
  if (type == kSsBitmap || type == kSsIcon) {
    DrawPicture(hwnd, dc, st, r);
  } else if (IsTextType(type)) {
    std::string text = controls::TextOf(hwnd);
    SetBkMode(dc, kTransparent);
    // Comes after ParentBrush, so that grey replaces a text colour the parent may have set on the
    // DC while supplying its brush.
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(kColorGrayText));
    // DrawText gets a copy because it may change the rectangle, and r is still needed for the
    // sunken edge.
    Rect box = r;
    DrawText(dc, text.c_str(), -1, &box, TextFormat(style));
  }
  if (style & kSsSunken) DrawEdge(dc, &r, kBdrSunkenOuter, kBfRect);
  SelectObject(dc, oldFont);
}

LResult StaticProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmNcCreate) controls::CreateState<StaticState>(hwnd);
  StaticState* st = StateOf<StaticState>(hwnd);
  // Messages that arrive before the state exists or after it is deleted get the default handling.
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  LResult common = 0;
  // WM_ENABLE is kept from the shared handler so that the case below runs and the parent gets its
  // notification.
  if (message != kWmEnable &&
      controls::CommonMessage(hwnd, message, wParam, lParam, st, Paint, &common))
    return common;
  switch (message) {
    case kWmCreate: {
      uint32_t type = TypeOf(hwnd);
      if (type == kSsBitmap || type == kSsIcon)
        LoadTemplatePicture(hwnd, st, reinterpret_cast<const CreateStruct*>(lParam));
      return 0;
    }
    case kWmNcDestroy:
      FreeOwnedBitmap(st);
      // st points to nothing after this, so only the default procedure may follow.
      controls::DeleteState<StaticState>(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmNcHitTest:
      return (StyleOf(hwnd) & kSsNotify) ? kHtClient : kHtTransparent;
    case kWmGetDlgCode:
      return kDlgcStatic;
    case kWmEnable:
      Redraw(hwnd);
      if (StyleOf(hwnd) & kSsNotify)
        controls::NotifyParent(hwnd, wParam ? kStnEnable : kStnDisable);
      return 0;
    case kWmLButtonDown:
      // A click message sent straight to the control skips the hit test, so the style is checked
      // here as well.
      if (StyleOf(hwnd) & kSsNotify) controls::NotifyParent(hwnd, kStnClicked);
      return 0;
    case kWmLButtonDblClk:
      if (StyleOf(hwnd) & kSsNotify) controls::NotifyParent(hwnd, kStnDblClk);
      return 0;
    case kStmSetImage:
      return SetImage(hwnd, st, wParam, lParam);
    case kStmGetImage:
      return GetImage(st, wParam);
    case kStmSetIcon:
      // This older message carries the icon in wParam, where the general one has the kind, so the
      // arguments are rearranged for SetImage.
      return SetImage(hwnd, st, kImageIcon, static_cast<LParam>(wParam));
    case kStmGetIcon:
      return reinterpret_cast<LResult>(st->icon);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() {
  // Without the double-click class style the window would get no double-click messages, and the
  // parent no such notification.
  controls::RegisterControlClass(kStaticClass, StaticProc, kIdcArrow, kCsDblClks);
}

}  // namespace plat
