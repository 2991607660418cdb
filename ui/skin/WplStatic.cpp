// Skinned statics: texts in the skin's text style over the dialog's artwork, and bitmap
// statics whose picture comes from the skin (a text naming a skin bitmap becomes one).
#include <cstring>

#include "platform/controls/Static.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Paints static controls from the skin and lets their text or picture sit on whatever lies behind
// them. StaticAccept picks the types it can handle, StaticAfterSubclass loads a picture and may
// turn a text static into a bitmap one, and StaticProc takes the messages from then on. Paint
// reads the type from the window style each time, so that conversion alone decides between picture
// and text. The picture is held by the control itself and reached by messages; messages not
// handled here go to the previous procedure.
uint32_t StyleOf(plat::Hwnd w) {
  return static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlStyle));
}
uint32_t TypeOf(plat::Hwnd w) { return StyleOf(w) & plat::kSsTypeMask; }

// The text is drawn without a background, so siblings underneath must be painted first, which this
// style asks of the platform. The other extended style bits are kept.
void MakeTransparent(plat::Hwnd w) {
  plat::SetWindowLong(
      w, plat::kGwlExStyle,
      plat::GetWindowLong(w, plat::kGwlExStyle) | static_cast<int32_t>(plat::kWsExTransparent));
}

void SayOnce(const char* text) { wplint::SayOnce("VURUR Internal Error", text); }

// Hands the bitmap to the control and deletes the one it replaces. The window takes the picture's
// size only if both the skin option and the control's real-size style ask for it.
void SetImage(plat::Hwnd s, plat::Hbitmap image) {
  if ((S().options.flags & kWplSizeToImage) && (StyleOf(s) & plat::kSsRealSizeImage)) {
    plat::Size size = wplBitmapSize(image);
    plat::SetWindowPos(s, nullptr, 0, 0, size.cx, size.cy,
                       plat::kSwpNoMove | plat::kSwpNoZOrder | plat::kSwpNoActivate);
  }
  plat::LResult old = plat::SendMessage(s, plat::kStmSetImage, plat::kImageBitmap,
                                        reinterpret_cast<plat::LParam>(image));
  // Setting the same bitmap again returns that very handle, and deleting it would destroy the
  // picture now on show.
  if (old && reinterpret_cast<plat::Hbitmap>(old) != image)
    plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(old));
}

// The window text says which resource the picture came from: either a name, or the byte 0xFF
// followed by the number in one byte. The bytes FF 2A mean resource 42; FF followed by zero
// carries no number and is reported.
void ReloadBitmap(plat::Hwnd s) {
  char text[80] = {};
  plat::GetWindowText(s, text, sizeof text);
  // One parameter carries either a pointer to a name or a small number, as platform resource calls
  // do. The pointer is to a local buffer and good only until this function returns.
  uintptr_t id = reinterpret_cast<uintptr_t>(text);
  if (static_cast<unsigned char>(text[0]) == 0xFF) {
    if (!text[1]) {
      SayOnce(
          "Reload of a Static bitmap failed because the resource ID number could not be "
          "determined. (ID >= 256)");
      return;
    }
    id = static_cast<unsigned char>(text[1]);
  } else if (!text[0]) {
    SayOnce(
        "Reload of a Static bitmap failed because no original resource name or number could be "
        "found.");
    return;
  }
  // If the load fails, the control keeps the picture it has.
  if (plat::Hbitmap image = wplLoadSkinBitmap(id)) SetImage(s, image);
}

// A bitmap static reloads its picture from the skin. For other types the text is tried as a bitmap
// name: a static reading "LOGO" becomes a picture if the skin has a bitmap LOGO, and otherwise
// stays a text.
void StaticAfterSubclass(plat::Hwnd s) {
  MakeTransparent(s);
  if (TypeOf(s) == plat::kSsBitmap) {
    ReloadBitmap(s);
    return;
  }
  char text[80] = {};
  plat::GetWindowText(s, text, sizeof text);
  plat::Hbitmap image = text[0] ? wplLoadSkinBitmap(reinterpret_cast<uintptr_t>(text)) : nullptr;
  if (!image) return;
  // The type has to change before the picture is set, since the control takes a bitmap only as a
  // bitmap static. Only the type bits are exchanged.
  plat::SetWindowLong(s, plat::kGwlStyle,
                      static_cast<int32_t>((StyleOf(s) & ~plat::kSsTypeMask) | plat::kSsBitmap));
  SetImage(s, image);
}

// Types not listed are accepted, among them the etched ones, which Paint gives back to the old
// procedure.
bool StaticAccept(plat::Hwnd, uint32_t style, uint32_t) {
  switch (style & plat::kSsTypeMask) {
    case plat::kSsBlackRect:
    case plat::kSsGrayRect:
    case plat::kSsWhiteRect:
    case plat::kSsBlackFrame:
    case plat::kSsGrayFrame:
    case plat::kSsWhiteFrame:
    case plat::kSsOwnerDraw:
    case plat::kSsEnhMetaFile:
      return false;
    default:
      return true;
  }
}

// The control's own font comes first, then its parent's; the skin's font replaces either when the
// option demands it, or fills in when there is none. The result can be null.
plat::Hfont StaticFont(plat::Hwnd s) {
  // Asks the old procedure directly: a sent message would come back through StaticProc into this
  // function without end.
  auto font = reinterpret_cast<plat::Hfont>(wplCallOldProc(s, plat::kWmGetFont, 0, 0));
  plat::Hwnd parent = plat::GetParent(s);
  if (!font && parent)
    font = reinterpret_cast<plat::Hfont>(plat::SendMessage(parent, plat::kWmGetFont, 0, 0));
  plat::Hfont skinFont = wplGetTextStyle(kWplStyleText).Font(0);
  if (((S().options.flags & kWplAlwaysSkinFont) || !font) && skinFont) font = skinFont;
  return font;
}

// Without the real-size style the picture is stretched over the client area. With it, the picture
// keeps its size and is placed by the style, centring taking precedence over right alignment.
void PaintBitmap(plat::Hwnd s, plat::Hdc dc, const plat::Rect& paint) {
  auto image = reinterpret_cast<plat::Hbitmap>(
      plat::SendMessage(s, plat::kStmGetImage, plat::kImageBitmap, 0));
  if (!image) return;
  plat::Rect client;
  plat::GetClientRect(s, &client);
  plat::Size size = wplBitmapSize(image);
  uint32_t style = StyleOf(s);
  if (!(style & plat::kSsRealSizeImage)) {
    wplStretchBlit(dc, image, client, plat::Rect{0, 0, size.cx, size.cy});
    return;
  }
  uint32_t align = (style & plat::kSsCenterImage) ? (kWplAlignHCentre | kWplAlignVCentre)
                   : (style & plat::kSsRightJust) ? (kWplAlignRight | kWplAlignTop)
                                                  : (kWplAlignLeft | kWplAlignTop);
  plat::Point at = wplAlignRect(size, client, align);
  // Only the part inside the paint rectangle is drawn, and the source offset follows it: a picture
  // placed at x 40 with painting from x 50 is read from its column 10.
  plat::Rect whole{at.x, at.y, at.x + size.cx, at.y + size.cy}, part;
  if (!plat::IntersectRect(&part, &whole, &paint)) return;
  wplDrawImage(dc, image, part, plat::Point{part.left - at.x, part.top - at.y});
}

// A simple static stays on one line, the no-wrap type breaks only at line breaks in the text, and
// the rest wrap at words. A centred static with an end ellipsis gives centre, word break and end
// ellipsis.
uint32_t TextFlags(uint32_t style) {
  uint32_t type = style & plat::kSsTypeMask;
  uint32_t f = type == plat::kSsCenter  ? plat::kDtCenter
               : type == plat::kSsRight ? plat::kDtRight
                                        : 0;
  if (type == plat::kSsSimple)
    f |= plat::kDtSingleLine;
  else if (type != plat::kSsLeftNoWordWrap)
    f |= plat::kDtWordBreak;
  // The ellipsis bits form one field, so the masked value is compared as a whole, not tested bit
  // by bit.
  if ((style & plat::kSsEllipsisMask) == plat::kSsEndEllipsis) f |= plat::kDtEndEllipsis;
  if ((style & plat::kSsEllipsisMask) == plat::kSsPathEllipsis) f |= plat::kDtPathEllipsis;
  if (style & plat::kSsNoPrefix) f |= plat::kDtNoPrefix;
  return f;
}

void PaintText(plat::Hwnd s, plat::Hdc dc) {
  // The parent is asked first so that it can prepare the device context; the font, colour and
  // background mode set afterwards override its choices. The brush it returns is not used.
  if (plat::Hwnd parent = plat::GetParent(s))
    plat::SendMessage(parent, plat::kWmCtlColorStatic, reinterpret_cast<plat::WParam>(dc),
                      reinterpret_cast<plat::LParam>(s));
  if (plat::Hfont font = StaticFont(s))
    plat::SelectObject(dc, reinterpret_cast<plat::Hgdiobj>(font));
  const TextStyleSet& style = wplGetTextStyle(kWplStyleText);
  plat::SetTextColor(
      dc, style.HasColour(0) ? style.Colour(0) : plat::GetSysColor(plat::kColorWindowText));
  plat::SetBkMode(dc, plat::kTransparent);
  // The buffer limits what is drawn to 1023 characters.
  char text[1024] = {};
  plat::GetWindowText(s, text, sizeof text);
  plat::Rect client;
  plat::GetClientRect(s, &client);
  plat::DrawText(dc, text, -1, &client, TextFlags(StyleOf(s)));
}

plat::LResult Paint(plat::Hwnd s, uint32_t m, plat::WParam wp, plat::LParam lp) {
  uint32_t type = TypeOf(s);
  // This must be decided before BeginPaint, which validates the update region and would leave the
  // old procedure nothing to paint.
  if (type == plat::kSsEtchedHorz || type == plat::kSsEtchedVert || type == plat::kSsEtchedFrame ||
      type == plat::kSsUserItem)
    return wplCallOldProc(s, m, wp, lp);
  plat::PaintStruct ps;
  plat::Hdc dc = plat::BeginPaint(s, &ps);
  // Restoring this state takes the font and colours chosen below out of the device context again
  // before EndPaint.
  int saved = plat::SaveDC(dc);
  if (type == plat::kSsBitmap) {
    PaintBitmap(s, dc, ps.rcPaint);
  } else if (type == plat::kSsIcon) {
    auto icon = reinterpret_cast<plat::Hicon>(plat::SendMessage(s, plat::kStmGetIcon, 0, 0));
    if (icon) plat::DrawIcon(dc, 0, 0, icon);
  } else {
    PaintText(s, dc);
  }
  plat::RestoreDC(dc, saved);
  plat::EndPaint(s, &ps);
  return 0;
}

plat::LResult StaticProc(plat::Hwnd s, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmPaint:
      return Paint(s, m, wp, lp);
    case plat::kWmSetText: {
      // Redrawing is off while the old procedure stores the text, so it cannot paint in its own
      // look. Afterwards the background is redrawn to remove the old text, and only then is the
      // control painted, without an erase.
      plat::SendMessage(s, plat::kWmSetRedraw, 0, 0);
      plat::LResult r = wplCallOldProc(s, m, wp, lp);
      plat::SendMessage(s, plat::kWmSetRedraw, 1, 0);
      wplRedrawBelow(s, nullptr);
      plat::InvalidateRect(s, nullptr, false);
      plat::UpdateWindow(s);
      return r;
    }
    // Reports the font PaintText really uses, so whoever measures with it gets matching sizes.
    case plat::kWmGetFont:
      return reinterpret_cast<plat::LResult>(StaticFont(s));
    case plat::kWmSetFont:
      return wplCallOldProc(
          s, m, reinterpret_cast<plat::WParam>(wplScaleFont(s, reinterpret_cast<plat::Hfont>(wp))),
          lp);
    case plat::kWmNcDestroy:
      return wplControlDestroyed(s, m, wp, lp);
    default:
      return wplCallOldProc(s, m, wp, lp);
  }
}

}  // namespace

namespace wplint {
WplControlSkin StaticSkin() {
  WplControlSkin skin;
  skin.accept = StaticAccept;
  skin.afterSubclass = StaticAfterSubclass;
  skin.proc = StaticProc;
  return skin;
}
}  // namespace wplint
