// Skinned trackbars: the skin's track and thumb, the track drawn around the thumb so that
// nothing flickers, and a thumb drag of the library's own.
#include <algorithm>

#include "platform/controls/Trackbar.h"
#include "platform/input/Input.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Replaces the painting and mouse handling of a trackbar while the replaced procedure keeps range
// and position. TrackbarProc sends range, position and key messages through Changed, which
// compares the thumb's rectangle before and after and repaints what moved. A press on the thumb
// starts a drag; each move turns the pointer's distance into a value, sets it by message and then
// tells the parent. One drag record serves all trackbars, and ThumbRect is the common source for
// painting, hit testing and dragging.
struct Drag {
  bool active = false;
  plat::Point start;
  // The thumb's top left corner at the press. Moves are reckoned from here and from start, so the
  // thumb keeps its place under the pointer and errors do not add up.
  plat::Point thumbStart;
  // Control ID of the trackbar that has the focus, 0 for none.
  int focusId = 0;
  // Set while the replaced procedure handles a change; paint messages arriving then go to it
  // instead of Paint.
  bool suppress = false;
};
Drag gDrag;

bool Vertical(plat::Hwnd t) {
  return (static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlStyle)) & plat::kTbsVert) != 0;
}
plat::Hbitmap Background(plat::Hwnd t) {
  return wplGetElement(Vertical(t) ? kWelTrackBackV : kWelTrackBackH);
}
plat::Hbitmap Thumb(plat::Hwnd t) {
  if (static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlStyle)) & plat::kTbsNoThumb)
    return nullptr;
  return wplGetElement(Vertical(t) ? kWelTrackThumbV : kWelTrackThumbH);
}

struct Range {
  int min, max, pos;
};
// Asks the replaced procedure directly, so these queries do not pass through TrackbarProc again.
Range RangeOf(plat::Hwnd t) {
  auto get = [&](uint32_t m) { return static_cast<int>(wplCallOldProc(t, m, 0, 0)); };
  return Range{get(plat::kTbmGetRangeMin), get(plat::kTbmGetRangeMax), get(plat::kTbmGetPos)};
}

// The thumb's rectangle for the trackbar's position; empty without a thumb.
plat::Rect ThumbRect(plat::Hwnd t) {
  plat::Hbitmap thumb = Thumb(t);
  if (!thumb) return plat::Rect{};
  plat::Size ts = wplBitmapSize(thumb);
  plat::Rect c;
  plat::GetClientRect(t, &c);
  Range r = RangeOf(t);
  int x, y;
  if (Vertical(t)) {
    y = wplTrackbarThumbOffset(r.pos, r.min, r.max, c.Height() - ts.cy);
    x = (c.Width() - ts.cx) / 2;
  } else {
    x = wplTrackbarThumbOffset(r.pos, r.min, r.max, c.Width() - ts.cx);
    y = (c.Height() - ts.cy) / 2;
  }
  return plat::Rect{x, y, x + ts.cx, y + ts.cy};
}

// The focus frame lies on the dialog around the control.
void DrawFocus(plat::Hwnd t) {
  plat::Hwnd parent = plat::GetParent(t);
  if (!parent) return;
  plat::Rect r;
  plat::GetClientRect(t, &r);
  // The rectangle is mapped as two points, its top left and bottom right corners.
  plat::MapWindowPoints(t, parent, reinterpret_cast<plat::Point*>(&r), 2);
  r.top -= 1;
  r.bottom += 1;
  // A control taller than wide gets room above and below only, so the frame's sides run along its
  // own outermost columns.
  if (r.Width() >= r.Height()) {
    r.left -= 1;
    r.right += 1;
  }
  plat::Hdc dc = plat::GetDC(parent);
  plat::DrawFocusRect(dc, &r);
  plat::ReleaseDC(parent, dc);
}

// Area serves as both target and source offset, so the picture must line up with the client area;
// TrackbarAfterSubclass sizes the control to it. Empty or inverted areas are dropped, which lets
// Paint pass bands without checking them.
void CopyBackground(plat::Hdc dc, plat::Hbitmap back, const plat::Rect& area) {
  if (area.right > area.left && area.bottom > area.top)
    wplDrawImage(dc, back, area, plat::Point{area.left, area.top});
}

void Paint(plat::Hwnd t) {
  plat::PaintStruct ps;
  plat::Hdc dc = plat::BeginPaint(t, &ps);
  plat::Hbitmap back = Background(t), thumb = Thumb(t);
  const plat::Rect& p = ps.rcPaint;
  plat::Rect tr = ThumbRect(t), meet;
  // Drawing around the thumb works only if its picture covers its whole rectangle. With
  // transparent images the track must lie beneath it too, so the full area is drawn.
  bool around =
      thumb && plat::IntersectRect(&meet, &p, &tr) && !(S().options.flags & kWplTransparentImages);
  if (around) {
    // Four bands leave the thumb's place untouched. For a paint area of 200 by 30 and a thumb at
    // 90,5 to 110,25, they are x 0 to 90 and 110 to 200 at full height, then y 0 to 5 and 25 to 30
    // between them.
    CopyBackground(dc, back, plat::Rect{p.left, p.top, tr.left, p.bottom});
    CopyBackground(dc, back, plat::Rect{tr.right, p.top, p.right, p.bottom});
    int l = std::max(p.left, tr.left), r = std::min(p.right, tr.right);
    CopyBackground(dc, back, plat::Rect{l, p.top, r, tr.top});
    CopyBackground(dc, back, plat::Rect{l, tr.bottom, r, p.bottom});
  } else {
    CopyBackground(dc, back, p);
  }
  if (thumb) wplDrawImage(dc, thumb, tr, plat::Point{0, 0});
  plat::EndPaint(t, &ps);
  if (gDrag.focusId && gDrag.focusId == plat::GetDlgCtrlID(t) && plat::GetFocus() == t)
    DrawFocus(t);
}

// The replaced procedure carries the message out unseen; only what changed is repainted.
plat::LResult Changed(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp, bool whole) {
  // Earlier damage is painted now, because the ValidateRect below would otherwise discard it.
  plat::UpdateWindow(t);
  plat::Rect before = ThumbRect(t);
  gDrag.suppress = true;
  plat::LResult r = wplCallOldProc(t, m, wp, lp);
  gDrag.suppress = false;
  // The replaced procedure may notify the parent, whose handler can destroy the trackbar.
  if (!plat::IsWindow(t)) return r;
  plat::ValidateRect(t, nullptr);
  plat::Rect after = ThumbRect(t);
  if (whole) {
    // A new range repaints everything, even if the thumb stayed where it was.
    plat::InvalidateRect(t, nullptr, false);
  } else if (!plat::EqualRect(&before, &after)) {
    // The old place needs the track back and the new one needs the thumb. When both are equal, as
    // in a drag shorter than one step, nothing is drawn.
    for (const plat::Rect* rect : {&before, &after}) {
      wplRedrawBelow(t, rect);
      plat::InvalidateRect(t, rect, false);
    }
  }
  plat::UpdateWindow(t);
  return r;
}

// The words are read as signed because a captured pointer can lie left of or above the control:
// 0xFFFB is -5, not 65531.
plat::Point PointOf(plat::LParam lp) {
  return plat::Point{static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lp))),
                     static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lp)))};
}

// The value travels in 16 bits, so 70000 arrives as 4464; a parent with a larger range has to ask
// the trackbar in lParam for its position.
void Notify(plat::Hwnd t, uint16_t code, int value) {
  plat::Hwnd parent = plat::GetParent(t);
  if (!parent) return;
  plat::SendMessage(parent, Vertical(t) ? plat::kWmVScroll : plat::kWmHScroll,
                    plat::MakeWParam(code, static_cast<uint16_t>(value)),
                    reinterpret_cast<plat::LParam>(t));
}

void MouseDown(plat::Hwnd t, plat::LParam lp) {
  plat::SetFocus(t);
  if (gDrag.active) return;
  plat::Point p = PointOf(lp);
  plat::Rect tr = ThumbRect(t);
  if (Thumb(t) && p.x >= tr.left && p.x < tr.right && p.y >= tr.top && p.y < tr.bottom) {
    gDrag.active = true;
    gDrag.start = p;
    gDrag.thumbStart = plat::Point{tr.left, tr.top};
    plat::SetCapture(t);
    return;
  }
  // Beside the thumb a press acts as a page key. It is sent to the trackbar itself, so the
  // replaced procedure does the paging and Changed the repainting. A press level with the thumb
  // but off to its side does nothing.
  int at = Vertical(t) ? p.y : p.x;
  int nearSide = Vertical(t) ? tr.top : tr.left, farSide = Vertical(t) ? tr.bottom : tr.right;
  if (at >= farSide)
    plat::SendMessage(t, plat::kWmKeyDown, plat::kVkNext, 0);
  else if (at < nearSide)
    plat::SendMessage(t, plat::kWmKeyDown, plat::kVkPrior, 0);
}

void MouseMove(plat::Hwnd t, plat::LParam lp) {
  if (!gDrag.active || plat::GetCapture() != t) return;
  plat::Point p = PointOf(lp);
  plat::Rect c, tr = ThumbRect(t);
  plat::GetClientRect(t, &c);
  Range r = RangeOf(t);
  int value = Vertical(t) ? wplTrackbarValue(gDrag.thumbStart.y + p.y - gDrag.start.y, r.min, r.max,
                                             c.Height() - tr.Height())
                          : wplTrackbarValue(gDrag.thumbStart.x + p.x - gDrag.start.x, r.min, r.max,
                                             c.Width() - tr.Width());
  // The message comes back through TrackbarProc to Changed, so position and picture are up to date
  // before the parent hears of them.
  plat::SendMessage(t, plat::kTbmSetPos, 1, value);
  Notify(t, plat::kTbThumbTrack, value);
}

void MouseUp(plat::Hwnd t, plat::LParam lp) {
  if (gDrag.active) {
    // The release point counts as a last move, so the final position includes any distance since
    // the previous one.
    MouseMove(t, lp);
    Notify(t, plat::kTbThumbPosition, RangeOf(t).pos);
    gDrag.active = false;
    if (plat::GetCapture() == t) plat::ReleaseCapture();
  }
  // Sent for every release, whether a drag or a page step came before it.
  Notify(t, plat::kTbEndTrack, RangeOf(t).pos);
}

plat::LResult TrackbarProc(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmPaint:
      if (gDrag.suppress) return wplCallOldProc(t, m, wp, lp);
      Paint(t);
      return 0;
    case plat::kWmEraseBkgnd:
      // Claims the erasing as done; Paint covers the area itself, and a separate fill would
      // flicker.
      return 1;
    case plat::kWmSetFocus:
      gDrag.focusId = plat::GetDlgCtrlID(t);
      DrawFocus(t);
      return wplCallOldProc(t, m, wp, lp);
    case plat::kWmKillFocus:
      if (gDrag.focusId == plat::GetDlgCtrlID(t)) {
        gDrag.focusId = 0;
        DrawFocus(t);  // the dotted frame is its own inverse
      }
      return wplCallOldProc(t, m, wp, lp);
    case plat::kWmLButtonDown:
      MouseDown(t, lp);
      return 0;
    case plat::kWmMouseMove:
      MouseMove(t, lp);
      return 0;
    case plat::kWmLButtonUp:
      MouseUp(t, lp);
      return 0;
    case plat::kTbmSetRange:
    case plat::kTbmSetRangeMin:
    case plat::kTbmSetRangeMax:
      return Changed(t, m, wp, lp, true);
    case plat::kWmKeyDown:
    case plat::kTbmSetPos:
      return Changed(t, m, wp, lp, false);
    case plat::kWmNcDestroy:
      if (gDrag.active && plat::GetCapture() == t) gDrag.active = false;
      return wplControlDestroyed(t, m, wp, lp);
    default:
      return wplCallOldProc(t, m, wp, lp);
  }
}

// Refuses a trackbar whose direction has no track picture in the skin, so later steps can count on
// a background.
bool TrackbarAccept(plat::Hwnd, uint32_t style, uint32_t) {
  return wplGetElement((style & plat::kTbsVert) ? kWelTrackBackV : kWelTrackBackH) != nullptr;
}

void TrackbarAfterSubclass(plat::Hwnd t) {
  plat::Size size = wplBitmapSize(Background(t));
  plat::SetWindowPos(t, nullptr, 0, 0, size.cx, size.cy,
                     plat::kSwpNoMove | plat::kSwpNoZOrder | plat::kSwpNoActivate);
  plat::SetWindowLong(
      t, plat::kGwlExStyle,
      plat::GetWindowLong(t, plat::kGwlExStyle) | static_cast<int32_t>(plat::kWsExTransparent));
}

}  // namespace

// The product is taken in 64 bits so that a wide range times the span cannot overflow. A reversed
// range works too, as the signs cancel: position 4 in 10 to 0 over 180 gives 108.
int wplTrackbarThumbOffset(int position, int min, int max, int span) {
  if (max == min) return 0;
  return static_cast<int>(static_cast<int64_t>(position - min) * span / (max - min));
}

// Turns a pixel offset back into a position: 90 of 180 in 0 to 10 gives 5, and 200 gives 11, which
// is clamped to 10. Without room to move, the answer is min.
int wplTrackbarValue(int offset, int min, int max, int span) {
  if (span <= 0) return min;
  int value = static_cast<int>(static_cast<int64_t>(offset) * (max - min) / span + min);
  // std::clamp needs its bounds in order, hence the min and max for a reversed range.
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

namespace wplint {
WplControlSkin TrackbarSkin() {
  WplControlSkin skin;
  skin.accept = TrackbarAccept;
  skin.afterSubclass = TrackbarAfterSubclass;
  skin.proc = TrackbarProc;
  return skin;
}
}  // namespace wplint
