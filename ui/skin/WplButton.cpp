// Skinned buttons: push buttons, check boxes and radio buttons drawn from the skin's own
// bitmap of their caption or from its button elements, as owner-drawn buttons whose check
// state the library keeps.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/input/Input.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Check states live in a window property as the two low bits plus this mark. A property value of 0
// can't be told from a missing property, so unchecked is stored as 0x8000 and checked as 0x8001; a
// button without the mark has had no state stored yet.
constexpr uint32_t kCheckValid = 0x8000;
constexpr uint32_t kCheckMask = 0x3;

uint32_t StyleOf(plat::Hwnd w) {
  return static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlStyle));
}
uint32_t StoredStyle(plat::Hwnd w) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plat::GetProp(w, kPropStyle)));
}
bool IsCheckType(uint32_t t) {
  return t == plat::kBsCheckBox || t == plat::kBsAutoCheckBox || t == plat::kBs3State ||
         t == plat::kBsAuto3State;
}
bool IsRadioType(uint32_t t) { return t == plat::kBsRadioButton || t == plat::kBsAutoRadioButton; }
bool IsPushType(uint32_t t) { return t == plat::kBsPushButton || t == plat::kBsDefPushButton; }
bool OwnerDrawn(plat::Hwnd w) { return (StyleOf(w) & plat::kBsTypeMask) == plat::kBsOwnerDraw; }
// The type a button had before it was skinned; its own type when it never was.
uint32_t OriginalType(plat::Hwnd w) {
  // Once skinned, the live type reads as owner-draw for every kind of button, so code that tells
  // push, check and radio buttons apart must ask for the stored style.
  return (plat::GetProp(w, kPropStyle) ? StoredStyle(w) : StyleOf(w)) & plat::kBsTypeMask;
}

uint32_t StoredCheck(plat::Hwnd w) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plat::GetProp(w, kPropCheck)));
}
void StoreCheck(plat::Hwnd w, uint32_t state) {
  plat::SetProp(
      w, kPropCheck,
      reinterpret_cast<plat::Handle>(static_cast<uintptr_t>((state & kCheckMask) | kCheckValid)));
}

// Button bitmaps hold their frames side by side, so widths are divided by this count before use:
// 300 pixels are six frames of 50 or five of 60.
int FramesAcross() { return (S().options.flags & kWplSixButtonFrames) ? 6 : 5; }
int FrameRows() { return (S().options.flags & kWplDefaultButtonRow) ? 2 : 1; }

// May return null when the skin's slot is empty; both callers test for that. Only push buttons
// depend on the rectangle, so a null or changed rectangle matters to them alone.
plat::Hbitmap ElementImage(uint32_t type, const plat::Rect* rect) {
  if (IsRadioType(type)) return wplGetElement(kWelRadio);
  if (IsCheckType(type)) return wplGetElement(kWelCheck);
  return wplGetElement(wplBestPushElement(rect));
}

void SetImageOf(plat::Hwnd button, plat::Hbitmap image) {
  // BM_SETIMAGE hands back the image the button held before, which is deleted here unless it is
  // the same bitmap. An image set on a button earlier must therefore not be used by anyone else
  // afterwards.
  plat::LResult old = plat::SendMessage(button, plat::kBmSetImage, plat::kImageBitmap,
                                        reinterpret_cast<plat::LParam>(image));
  if (old && reinterpret_cast<plat::Hbitmap>(old) != image)
    plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(old));
}

void SizeToImage(plat::Hwnd button, plat::Hbitmap image, bool element, uint32_t type) {
  plat::Rect r;
  plat::GetWindowRect(button, &r);
  plat::Hwnd parent = plat::GetParent(button);
  // The window rectangle is in screen coordinates while SetWindowPos takes a child's position in
  // its parent's client area; the rectangle is mapped as its two corner points.
  if (parent) plat::MapWindowPoints(nullptr, parent, reinterpret_cast<plat::Point*>(&r), 2);
  plat::Size is = wplBitmapSize(image);
  int w = is.cx / FramesAcross(), h = is.cy / FrameRows();
  // Check and radio elements have their caption beside them, so the button keeps its own width,
  // adjusted by how far the frame differs from 16: a 100 pixel button with a 20 pixel frame
  // becomes 104 wide. The height may grow to the frame's but never shrinks, leaving the caption
  // its room.
  if (element && !IsPushType(type)) {
    w += r.Width() - 16;
    h = std::max(h, r.Height());
  }
  int x = r.left, y = r.top;
  // Half the difference moves the corner so that the centre stays: a 100 pixel wide button
  // shrinking to 80 moves right by 10, and one growing to 120 moves left by 10.
  if (IsPushType(type) && (S().options.flags & kWplKeepButtonCentre)) {
    x += (r.Width() - w) / 2;
    y += (r.Height() - h) / 2;
  }
  plat::SetWindowPos(button, nullptr, x, y, w, h, plat::kSwpNoZOrder | plat::kSwpNoActivate);
}

// Turns a plain button into an owner-drawn one. The original style must be saved before the type
// is overwritten, since later checks of the button's kind rest on it. A bitmap named by the
// caption is preferred, and the shared element is looked up only when there is none.
void ButtonAfterSubclass(plat::Hwnd b) {
  const WplOptions& o = S().options;
  // This sets the cursor of the whole window class, so it reaches other buttons of that class in
  // the process as well.
  if (o.buttonCursor)
    plat::SetClassLongPtr(b, plat::kGclpHCursor, reinterpret_cast<uintptr_t>(o.buttonCursor));
  uint32_t style = StyleOf(b);
  plat::SetProp(b, kPropStyle, reinterpret_cast<plat::Handle>(static_cast<uintptr_t>(style)));
  plat::SetWindowLong(
      b, plat::kGwlExStyle,
      plat::GetWindowLong(b, plat::kGwlExStyle) | static_cast<int32_t>(plat::kWsExTransparent));
  char caption[80] = {}, name[80] = {};
  plat::GetWindowText(b, caption, sizeof caption);
  wplButtonImageName(caption, name, sizeof name);
  uint32_t type = style & plat::kBsTypeMask;
  plat::Hbitmap image = name[0] ? wplLoadSkinBitmap(reinterpret_cast<uintptr_t>(name)) : nullptr;
  plat::Rect client;
  plat::GetClientRect(b, &client);
  plat::Hbitmap element = image ? nullptr : ElementImage(type, &client);
  if (image) {
    style |= plat::kBsBitmap;
    SetImageOf(b, image);
  } else if (!element) {
    // The live type is not yet owner-draw here, so the check and click cases of ButtonProc leave
    // such a button's state to the replaced procedure, although its style property is already set.
    return;  // neither image: the system look stays
  }
  // BS_NOTIFY makes the button also send its parent the focus notifications, which a plain button
  // keeps to itself.
  if (o.buttonCommand) style |= plat::kBsNotify;
  // The type is a number in the low bits and not a set of flags, so the old value must be cleared
  // before the new one is put in.
  style = (style & ~plat::kBsTypeMask) | plat::kBsOwnerDraw;
  plat::SetWindowLong(b, plat::kGwlStyle, static_cast<int32_t>(style));
  if (o.flags & kWplSizeToImage) SizeToImage(b, image ? image : element, !image, type);
}

// Judges the style before skinning. Group boxes and buttons that the program already draws itself
// are none of the three kinds and are refused.
bool ButtonAccept(plat::Hwnd, uint32_t style, uint32_t) {
  uint32_t t = style & plat::kBsTypeMask;
  return IsPushType(t) || IsCheckType(t) || IsRadioType(t);
}

// Auto check boxes advance when pressed, as their plain look does on the click.
void AdvanceCheck(plat::Hwnd b, plat::WParam highlight) {
  uint32_t type = OriginalType(b);
  if (!highlight || !IsCheckType(type)) return;
  // ButtonProc calls this before the replaced procedure sees BM_SETSTATE, so the pushed bit still
  // shows the earlier state. A repeated highlight message on a pressed button therefore does not
  // advance the check again.
  if (plat::SendMessage(b, plat::kBmGetState, 0, 0) & plat::kBstPushed) return;
  uint32_t check = static_cast<uint32_t>(plat::SendMessage(b, plat::kBmGetCheck, 0, 0));
  if (type == plat::kBsAutoCheckBox)
    plat::SendMessage(b, plat::kBmSetCheck, check ? 0 : 1, 0);
  else if (type == plat::kBsAuto3State)
    plat::SendMessage(b, plat::kBmSetCheck, (check + 1) % 3, 0);
}

// The other auto radio buttons of the WS_GROUP run the button stands in.
void UncheckRadioGroup(plat::Hwnd b) {
  plat::Hwnd parent = plat::GetParent(b);
  if (!parent) return;
  std::vector<plat::Hwnd> run;
  bool mine = false;
  for (plat::Hwnd c = plat::GetWindow(parent, plat::kGwChild); c;
       c = plat::GetWindow(c, plat::kGwHwndNext)) {
    if (StyleOf(c) & plat::kWsGroup) {
      if (mine) break;
      run.clear();
    }
    if (c == b) mine = true;
    run.push_back(c);
  }
  for (plat::Hwnd c : run) {
    // The run can hold labels and other buttons, so class and original type are both tested; the
    // live type would not show an auto radio button once it is skinned.
    if (c != b && ClassIs(c, "button") && OriginalType(c) == plat::kBsAutoRadioButton)
      plat::SendMessage(c, plat::kBmSetCheck, 0, 0);
  }
}

// A completed click checks a skinned radio button; the button itself still tells the
// parent once, as it does for every owner-drawn button.
void CompleteRadioClick(plat::Hwnd b) {
  // The replaced procedure has already told the parent of the click, and the parent may have
  // destroyed the button in answer.
  if (!plat::IsWindow(b)) return;
  plat::SendMessage(b, plat::kBmSetCheck, 1, 0);
  if (OriginalType(b) == plat::kBsAutoRadioButton) UncheckRadioGroup(b);
}

bool PointInClient(plat::Hwnd b, plat::LParam lp) {
  plat::Rect c;
  plat::GetClientRect(b, &c);
  // Coordinates are signed 16-bit values: a release left of the button while the mouse is captured
  // can arrive as 0xFFFF, which must read as -1 and not 65535.
  int x = static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lp)));
  int y = static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lp)));
  return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// The receiver changes the flag through the pointer during the call. A window that leaves it
// alone, or a null window, yields the starting value, so the library's option acts as the default
// the parent may override.
uint32_t AskFlag(plat::Hwnd window, uint32_t message, uint32_t start) {
  uint32_t flag = start;
  if (window) plat::SendMessage(window, message, 0, reinterpret_cast<plat::LParam>(&flag));
  return flag;
}

void MakeDefault(plat::Hwnd b) {
  plat::Hwnd dialog = plat::GetParent(b);
  auto def = static_cast<uintptr_t>(plat::SendMessage(dialog, plat::kDmGetDefId, 0, 0));
  int id = plat::GetDlgCtrlID(b);
  // DM_GETDEFID puts a mark in the high word when there is a default button and its id in the low
  // word; without the mark the low word means nothing.
  if (plat::HiWord(def) == plat::kDcHasDefId) {
    if (static_cast<int>(plat::LoWord(def)) == id) return;
    plat::Hwnd old = plat::GetDlgItem(dialog, plat::LoWord(def));
    // A plain default button has to be given the push-button style to lose its heavy border. A
    // skinned one is owner-drawn and only needs repainting, as its look follows the item state.
    if (old && (StyleOf(old) & plat::kBsTypeMask) == plat::kBsDefPushButton)
      plat::SendMessage(old, plat::kBmSetStyle, plat::kBsPushButton, 1);
    else if (old)
      plat::InvalidateRect(old, nullptr, false);
  }
  plat::SendMessage(dialog, plat::kDmSetDefId, static_cast<plat::WParam>(id), 0);
  plat::InvalidateRect(b, nullptr, false);
}

void Hover(plat::Hwnd b, plat::LParam lp) {
  const WplOptions& o = S().options;
  if (o.flags & kWplTooltips)
    wplTrackTooltip(b, static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lp))),
                    static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lp))));
  // The tooltip is tracked before this test, so a focused button still gets one, while the default
  // and focus steps are skipped for it.
  if (plat::GetFocus() == b) return;
  plat::Hwnd parent = plat::GetParent(b);
  if (AskFlag(parent, kWplMayHoverDefault, (o.flags & kWplHoverDefault) ? 1 : 0) &&
      IsPushType(OriginalType(b)))
    MakeDefault(b);
  if (AskFlag(parent, kWplMayHoverFocus, (o.flags & kWplHoverFocus) ? 1 : 0)) plat::SetFocus(b);
}

// Cases that break go on to the replaced procedure; those that return have answered the message in
// full or called that procedure themselves. Check messages are answered here only for owner-drawn
// buttons, because the platform keeps no check state for that type.
plat::LResult ButtonProc(plat::Hwnd b, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmSetFont:
      return wplCallOldProc(
          b, m, reinterpret_cast<plat::WParam>(wplScaleFont(b, reinterpret_cast<plat::Hfont>(wp))),
          lp);
    case plat::kWmNcDestroy:
      plat::RemoveProp(b, kPropCheck);
      plat::RemoveProp(b, kPropStyle);
      return wplControlDestroyed(b, m, wp, lp);
    case plat::kBmSetCheck:
      if (!OwnerDrawn(b)) break;
      StoreCheck(b, static_cast<uint32_t>(wp));
      plat::InvalidateRect(b, nullptr, false);
      return 0;
    case plat::kBmGetCheck:
      if (!OwnerDrawn(b)) break;
      return (StoredCheck(b) & kCheckValid) ? (StoredCheck(b) & kCheckMask) : 0;
    case plat::kBmSetState:
      wplHideTooltip();
      if (OwnerDrawn(b)) AdvanceCheck(b, wp);
      break;
    case plat::kWmLButtonUp: {
      // Decided before the call below, because the replaced procedure releases the capture and the
      // test would then fail. A release outside the button does not count as a click.
      bool done = OwnerDrawn(b) && IsRadioType(OriginalType(b)) && plat::GetCapture() == b &&
                  PointInClient(b, lp);
      plat::LResult r = wplCallOldProc(b, m, wp, lp);
      if (done) CompleteRadioClick(b);
      return r;
    }
    case plat::kWmKeyUp:
    case plat::kBmClick: {
      bool radio = OwnerDrawn(b) && IsRadioType(OriginalType(b));
      // The pushed state is also read before the replaced procedure clears it. A space key
      // released without having pressed this button, or BM_CLICK on a disabled one, leaves the
      // radio button as it was.
      bool done =
          radio && (m == plat::kBmClick
                        ? plat::IsWindowEnabled(b)
                        : wp == plat::kVkSpace &&
                              (plat::SendMessage(b, plat::kBmGetState, 0, 0) & plat::kBstPushed));
      plat::LResult r = wplCallOldProc(b, m, wp, lp);
      if (done) CompleteRadioClick(b);
      return r;
    }
    case plat::kWmMouseMove:
      Hover(b, lp);
      break;
    case plat::kWmEraseBkgnd:
      // Claims the background is done without painting it, so what lies beneath stays visible
      // around the image and caption.
      return 1;
    default:
      break;
  }
  return wplCallOldProc(b, m, wp, lp);
}

// ---- Drawing ----

plat::Hfont ButtonFont(plat::Hwnd b, plat::Hwnd dialog) {
  // The order is the button's own font, then that of the dialog's parent, then the skin's; the
  // always-skin-font option puts the skin's first. The result can be null, in which case the
  // caption is drawn in the font the device context already has.
  auto font = reinterpret_cast<plat::Hfont>(plat::SendMessage(b, plat::kWmGetFont, 0, 0));
  plat::Hwnd outer = plat::GetParent(dialog);
  if (!font && outer)
    font = reinterpret_cast<plat::Hfont>(plat::SendMessage(outer, plat::kWmGetFont, 0, 0));
  plat::Hfont skinFont = wplGetTextStyle(kWplStyleText).Font(0);
  if (((S().options.flags & kWplAlwaysSkinFont) || !font) && skinFont) font = skinFont;
  return font;
}

uint32_t TextFlags(uint32_t style, bool push) {
  uint32_t flags = plat::kDtSingleLine;
  // Centre is the left and right bits together, so the field is compared as a whole; testing
  // single bits would take centred buttons for left or right ones. The vertical field below works
  // the same way.
  switch (style & plat::kBsCenter) {
    case plat::kBsCenter:
      flags |= plat::kDtCenter;
      break;
    case plat::kBsRight:
      flags |= plat::kDtRight;
      break;
    case plat::kBsLeft:
      break;
    default:
      flags |= push ? plat::kDtCenter : 0;
      break;
  }
  switch (style & plat::kBsVCenter) {
    case plat::kBsBottom:
      flags |= plat::kDtBottom;
      break;
    case plat::kBsTop:
      break;
    default:
      flags |= plat::kDtVCenter;
      break;
  }
  return flags;
}

// The caption beside or on the element image, with the focus frame around it.
void DrawCaption(const plat::DrawItemStruct* item, plat::Hwnd dialog, const plat::Rect& image,
                 int frame, uint32_t state) {
  plat::Hwnd b = item->hwndItem;
  char text[256] = {};
  plat::GetWindowText(b, text, sizeof text);
  plat::Hdc dc = item->hDC;
  plat::Hfont font = ButtonFont(b, dialog);
  if (font) plat::SelectObject(dc, reinterpret_cast<plat::Hgdiobj>(font));
  const TextStyleSet& colours = wplGetTextStyle(kWplStyleButtonColours);
  plat::SetTextColor(dc, colours.HasColour(static_cast<uint32_t>(frame))
                             ? colours.Colour(static_cast<uint32_t>(frame))
                             : plat::GetSysColor(plat::kColorBtnText));
  plat::SetBkMode(dc, plat::kTransparent);
  // Alignment comes from the live style, but the kind must come from the stored one, as the live
  // type is owner-draw.
  uint32_t style = StyleOf(b), type = StoredStyle(b) & plat::kBsTypeMask;
  plat::Rect area = item->rcItem;
  if (IsPushType(type) && (state & plat::kOdsSelected)) {
    area.left += 1;
    area.top += 1;
  }
  if (!IsPushType(type)) {
    plat::TextMetric tm{};
    int gap = plat::GetTextMetrics(dc, &tm) ? tm.tmAveCharWidth / 2 : 2;
    if (style & plat::kBsLeftText)
      area.right = image.left - gap;
    else
      area.left = image.right + gap;
  }
  uint32_t flags = TextFlags(style, IsPushType(type));
  plat::Rect placed = area;
  // This call only measures. The position is then worked out by hand because the focus frame needs
  // the text's real bounds: text 40 wide centred in an area from 0 to 100 lies from 30 to 70, and
  // its frame runs from 29 to 71.
  plat::DrawText(dc, text, -1, &placed, flags | plat::kDtCalcRect);
  int w = placed.Width(), h = placed.Height();
  placed.left = (flags & plat::kDtCenter)  ? area.left + (area.Width() - w) / 2
                : (flags & plat::kDtRight) ? area.right - w
                                           : area.left;
  placed.top = (flags & plat::kDtVCenter)  ? area.top + (area.Height() - h) / 2
               : (flags & plat::kDtBottom) ? area.bottom - h
                                           : area.top;
  placed.right = placed.left + w;
  placed.bottom = placed.top + h;
  if (state & plat::kOdsFocus) {
    plat::Rect focus{placed.left - 1, placed.top, placed.right + 1, placed.bottom};
    plat::DrawFocusRect(dc, &focus);
  }
  // The rectangle is already in place, so the alignment flags are taken out and the text starts at
  // its top left corner.
  plat::DrawText(dc, text, -1, &placed,
                 flags & ~(plat::kDtCenter | plat::kDtRight | plat::kDtVCenter | plat::kDtBottom));
}

// Each half is rounded down on its own, which can differ by a pixel from halving the difference:
// 20 and 9 give 10 - 4 = 6, not 5.
int Centre(int span, int inner) { return span / 2 - inner / 2; }

// Gives an offset from the item's top left corner. Elements are centred vertically and stand at
// the left, or at the right for BS_LEFTTEXT. For a caption's own bitmap the centring option is
// only the starting point, and an alignment style overrides it on its axis.
plat::Point ImagePlace(uint32_t style, bool element, const plat::Rect& item, plat::Size frame) {
  int iw = item.Width(), ih = item.Height();
  plat::Point p{0, 0};
  if (S().options.flags & kWplCentreButtonImage) p = {Centre(iw, frame.cx), Centre(ih, frame.cy)};
  if (element) {
    p.y = Centre(ih, frame.cy);
    p.x = (style & plat::kBsLeftText) ? iw - frame.cx : 0;
    return p;
  }
  switch (style & plat::kBsCenter) {
    case plat::kBsCenter:
      p.x = Centre(iw, frame.cx);
      break;
    case plat::kBsRight:
      p.x = iw - frame.cx;
      break;
    case plat::kBsLeft:
      p.x = 0;
      break;
    default:
      break;
  }
  switch (style & plat::kBsVCenter) {
    case plat::kBsVCenter:
      p.y = Centre(ih, frame.cy);
      break;
    case plat::kBsBottom:
      p.y = ih - frame.cy;
      break;
    case plat::kBsTop:
      p.y = 0;
      break;
    default:
      break;
  }
  return p;
}

bool DrawButton(plat::Hwnd dialog, const plat::DrawItemStruct* item) {
  plat::Hwnd b = item->hwndItem;
  // The stored style marks a button this library skinned; false tells the caller that the item was
  // not handled.
  if (!b || !plat::GetProp(b, kPropStyle)) return false;
  auto image = reinterpret_cast<plat::Hbitmap>(
      plat::SendMessage(b, plat::kBmGetImage, plat::kImageBitmap, 0));
  bool element = !image;
  // Chosen again at each drawing from the current rectangle, so a push button that was resized may
  // take a different element.
  if (element) image = ElementImage(StoredStyle(b) & plat::kBsTypeMask, &item->rcItem);
  if (!image) return false;
  uint32_t state = item->itemState;
  uint32_t check = StoredCheck(b);
  if (check & kCheckValid) {
    // For a button with a stored check, the selected bit shows the check and not the press.
    // ODS_SELECTED is bit 0, so the check's low bit can be put in directly.
    state = (state & ~plat::kOdsSelected) | (check & 1);
  } else if (plat::SendMessage(b, plat::kBmGetCheck, 0, 0)) {
    state |= plat::kOdsSelected;
    StoreCheck(b, 1);
  }
  int frame = wplButtonFrameIndex(state);
  plat::Size is = wplBitmapSize(image);
  plat::Size fs{is.cx / FramesAcross(), is.cy / FrameRows()};
  // With a 200 pixel bitmap of five frames, each is 40 wide and frame 3 starts at 120.
  plat::Point source{frame * fs.cx, 0};
  if ((S().options.flags & kWplDefaultButtonRow) && (state & plat::kOdsDefault)) source.y = fs.cy;
  // A frame larger than the item is cut at its right and bottom edges and not scaled, so drawing
  // stays inside the item.
  plat::Size drawn{std::min(fs.cx, item->rcItem.Width()), std::min(fs.cy, item->rcItem.Height())};
  // The caption code selects a font and changes the text colour and background mode; restoring the
  // context undoes all of it before the caller gets it back.
  int saved = plat::SaveDC(item->hDC);
  plat::Point at = ImagePlace(StyleOf(b), element, item->rcItem, drawn);
  plat::Rect dest{item->rcItem.left + at.x, item->rcItem.top + at.y,
                  item->rcItem.left + at.x + drawn.cx, item->rcItem.top + at.y + drawn.cy};
  wplDrawImage(item->hDC, image, dest, source);
  if (element) DrawCaption(item, dialog, dest, frame, state);
  plat::RestoreDC(item->hDC, saved);
  return true;
}

}  // namespace

int wplBestPushElement(const plat::Rect* rect) {
  if (!rect) return kWelPushButtonFirst;
  int best = kWelPushButtonFirst, bestW = 999, bestH = 999;
  for (int e = kWelPushButtonFirst; e <= kWelPushButtonLast; ++e) {
    if (!wplGetElement(e)) continue;
    plat::Size s = wplElementSize(e);
    int dw = std::abs(s.cx / FramesAcross() - rect->Width());
    int dh = std::abs(s.cy / FrameRows() - rect->Height());
    // A candidate must be at least as close in both width and height. For an 80 by 25 rectangle, a
    // 75 by 25 frame followed by an 80 by 30 one keeps the first, since the second is worse in
    // height. Sizes compared are those of one frame.
    if (dw <= bestW && dh <= bestH) {
      best = e;
      bestW = dw;
      bestH = dh;
    }
  }
  return best;
}

int wplButtonFrameIndex(uint32_t state) {
  constexpr uint32_t kSelDis = plat::kOdsSelected | plat::kOdsDisabled;
  constexpr uint32_t kSelFocus = plat::kOdsSelected | plat::kOdsFocus;
  // The state is matched as a whole, so a combination not listed gets frame 0.
  switch (state) {
    case plat::kOdsSelected:
      return 3;
    case plat::kOdsDisabled:
      return 1;
    case kSelDis:
      // Frame 5 exists only in six-frame bitmaps; with five it would lie past the right edge of
      // the image.
      return (S().options.flags & kWplSixButtonFrames) ? 5 : 0;
    case plat::kOdsFocus:
      return 2;
    case kSelFocus:
      return 4;
    default:
      return 0;
  }
}

void wplButtonImageName(const char* caption, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = 0;
  // Reads at most 79 characters and keeps room for the ending zero. "&Set-up 2..." gives "Setup2";
  // a null caption or one without ASCII letters or digits gives an empty name, for which the
  // caller uses an element instead.
  for (size_t i = 0; caption && caption[i] && i < 79 && n + 1 < size; ++i) {
    auto c = static_cast<unsigned char>(caption[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
}

namespace wplint {
// The size measuring entry stays null, as skinned buttons get their size when they are subclassed.
WplControlSkin ButtonSkin() {
  WplControlSkin skin;
  skin.accept = ButtonAccept;
  skin.afterSubclass = ButtonAfterSubclass;
  skin.proc = ButtonProc;
  skin.drawItem = DrawButton;
  return skin;
}
}  // namespace wplint
