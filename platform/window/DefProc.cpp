// Default processing for every window (the dialog class's own is with the dialog manager).
#include <algorithm>
#include <cstring>

#include "platform/input/Input.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {

using namespace win;

namespace {

// True from the first press of Alt until another key press arrives here or Alt is released; it
// decides whether the release opens the menu bar. One flag serves all windows.
bool gAltAlone = false;

// Opposite edges and corners share a cursor. Null means that the hit is no sizing edge, and the
// caller falls back to the arrow.
Hcursor SizingCursor(int hit) {
  switch (hit) {
    case kHtLeft:
    case kHtRight:
      return LoadCursor(nullptr, MakeIntResource(kIdcSizeWe));
    case kHtTop:
    case kHtBottom:
      return LoadCursor(nullptr, MakeIntResource(kIdcSizeNs));
    case kHtTopLeft:
    case kHtBottomRight:
      return LoadCursor(nullptr, MakeIntResource(kIdcSizeNwse));
    case kHtTopRight:
    case kHtBottomLeft:
      return LoadCursor(nullptr, MakeIntResource(kIdcSizeNesw));
    default:
      return nullptr;
  }
}

// The character a key stands for as a menu mnemonic; 0 for keys that are none.
uint8_t MnemonicOfKey(uint8_t vk) {
  // Letter and digit key codes equal their ASCII capitals and digits, so they need no lookup.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  const State& s = S();
  // Space is left out here because Alt with space opens the system menu by way of kWmSysChar.
  if (vk <= kVkSpace || (vk >= kVkF1 && vk <= kVkF24)) return 0;
  // Other keys, such as punctuation, depend on the keyboard layout, so the character recorded with
  // the last key press is used, provided it belongs to this same key.
  if (s.lastKeyDown.key.vk == vk && s.lastKeyDown.character > ' ') return s.lastKeyDown.character;
  return 0;
}

// Sends the request to the root window but names the window that had the key as the item. The
// structure lives on this stack, so a handler must not keep the pointer.
void SendHelpForKey(Hwnd hwnd) {
  Hwnd top = GetAncestor(hwnd, kGaRoot);
  if (!top) return;
  HelpInfo info;
  info.iContextType = kHelpInfoWindow;
  info.iCtrlId = GetDlgCtrlID(hwnd);
  info.hItemHandle = hwnd;
  GetCursorPos(&info.MousePos);
  Send(top, kWmHelp, 0, reinterpret_cast<LParam>(&info));
}

LResult OnSysCommand(Hwnd hwnd, WParam wParam, LParam lParam) {
  Window* w = Get(hwnd);
  // The low four bits carry a detail such as the hit code and are masked off to find the command:
  // 0xF012, a move by the caption, becomes 0xF010. The move loop and the menu case read them from
  // the full wParam.
  uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
  Point pt{GetXLParam(lParam), GetYLParam(lParam)};
  switch (command) {
    case kScMove:
    case kScSize:
      // A position of (0, 0) is taken as none given, and the cursor's place is used instead.
      if (pt.x == 0 && pt.y == 0) GetCursorPos(&pt);
      RunMoveSizeLoop(hwnd, static_cast<uint32_t>(wParam), pt);
      return 0;
    case kScMinimize:
      ShowWindow(hwnd, kSwMinimize);
      return 0;
    case kScMaximize:
      ShowWindow(hwnd, kSwShowMaximized);
      return 0;
    case kScRestore:
      ShowWindow(hwnd, kSwRestore);
      return 0;
    case kScClose:
      // Sends kWmClose instead of destroying the window, so its procedure can still refuse. A
      // class with the no-close style ignores the command.
      if (w && !(w->cls->style & kCsNoClose)) Send(hwnd, kWmClose, 0, 0);
      return 0;
    case kScMouseMenu:
      if ((wParam & 0x0F) == static_cast<WParam>(kHtSysMenu)) {
        SystemMenuCommand(hwnd, Point{});
      } else {
        menubar::Track(hwnd, pt, false, 0);
      }
      return 0;
    case kScKeyMenu:
      // Here lParam is a character, not a point: space opens the system menu, a letter picks from
      // the menu bar, and 0 enters the bar with nothing picked.
      if (lParam == ' ') {
        SystemMenuCommand(hwnd, Point{});
      } else if (w && !(w->style & kWsChild) && w->menu) {
        menubar::Track(hwnd, Point{}, true, static_cast<uint8_t>(lParam));
      } else if (lParam) {
        // Only a letter that finds no menu beeps; F10 or Alt alone stays silent.
        MessageBeep(0);
      }
      return 0;
    case kScContextHelp:
      RunContextHelpMode(hwnd);
      return 0;
    default:
      // Screen savers, monitor power, task switching and the rest do nothing here.
      return 0;
  }
}

// Turns presses on the frame into system commands. They go through the window's own procedure as
// messages, so a program can catch or change them before OnSysCommand acts.
LResult OnNcLButtonDown(Hwnd hwnd, WParam wParam, LParam lParam) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  int hit = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (hit) {
    case kHtCaption:
      // A maximised window is not dragged by its caption.
      if (!(w->style & kWsMaximize)) Send(hwnd, kWmSysCommand, kScMove + kHtCaption, lParam);
      return 0;
    case kHtSysMenu:
      Send(hwnd, kWmSysCommand, kScMouseMenu + kHtSysMenu, lParam);
      return 0;
    case kHtMenu:
      Send(hwnd, kWmSysCommand, kScMouseMenu + kHtMenu, lParam);
      return 0;
    case kHtMinButton:
    case kHtMaxButton:
    case kHtClose:
    case kHtHelp:
      RunCaptionButton(hwnd, hit);
      return 0;
    default:
      // Hits that are no sizing edge give 0 and send nothing.
      if (uint32_t size = FrameSizeCommand(hit)) Send(hwnd, kWmSysCommand, size, lParam);
      return 0;
  }
}

// Sets the colours in the control's device context and answers the brush for its background. Edits
// and list boxes get window colours; scroll bars get a brush of their own and keep their text
// colour; the remaining kinds get the 3D face.
LResult CtlColor(uint32_t message, WParam wParam) {
  Hdc dc = HandleFromValue<Hdc>(wParam);
  if (message == kWmCtlColorEdit || message == kWmCtlColorListBox) {
    SetTextColor(dc, GetSysColor(kColorWindowText));
    SetBkColor(dc, GetSysColor(kColorWindow));
    return reinterpret_cast<LResult>(GetSysColorBrush(kColorWindow));
  }
  if (message == kWmCtlColorScrollBar) {
    SetBkColor(dc, GetSysColor(kColorWindow));
    return reinterpret_cast<LResult>(GetSysColorBrush(kColorScrollBar));
  }
  SetTextColor(dc, GetSysColor(kColorWindowText));
  SetBkColor(dc, GetSysColor(kColor3dFace));
  return reinterpret_cast<LResult>(GetSysColorBrush(kColor3dFace));
}

}  // namespace

LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (message) {
    case kWmNcCreate: {
      auto* cs = reinterpret_cast<CreateStruct*>(lParam);
      // The name may be a resource number instead of a pointer, and then it must not be read as
      // text.
      if (cs && cs->lpszName && !IsIntResource(cs->lpszName)) w->text = cs->lpszName;
      // A nonzero answer lets the creation go on.
      return 1;
    }
    case kWmNcCalcSize:
      // With wParam set, the first rectangle of the structure holds the proposed window area and
      // is replaced by the client area; otherwise lParam is that rectangle itself.
      if (wParam) {
        auto* params = reinterpret_cast<NcCalcSizeParams*>(lParam);
        if (params) params->rgrc[0] = DefaultClientRect(w, params->rgrc[0]);
      } else if (auto* rect = reinterpret_cast<Rect*>(lParam)) {
        *rect = DefaultClientRect(w, *rect);
      }
      return 0;
    case kWmNcHitTest:
      return DefaultNcHitTest(w, Point{GetXLParam(lParam), GetYLParam(lParam)});
    case kWmNcPaint:
      // A child has no active state of its own and is painted as inactive.
      DefaultNcPaint(hwnd, IsTopLevel(w) ? w->ncActive : false);
      return 0;
    case kWmNcActivate:
      // Stored even if nothing is painted now, so that a later frame paint shows the right state.
      w->ncActive = wParam != 0;
      if (HasCaption(w) && IsReallyVisible(w)) DefaultNcPaint(hwnd, w->ncActive);
      return 1;
    case kWmSetText: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      if (HasCaption(w) && IsReallyVisible(w)) DefaultNcPaint(hwnd, w->ncActive);
      if (hwnd == s.mainWindow) MainWindowChanged();
      return 1;
    }
    case kWmGetText: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      // The buffer size includes the closing zero: with wParam 5, "Window" is cut to "Wind" and 4
      // is answered. The test for 0 above keeps the subtraction from wrapping round.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = 0;
      return static_cast<LResult>(n);
    }
    case kWmGetTextLength:
      return static_cast<LResult>(w->text.size());
    case kWmPaint: {
      PaintStruct ps;
      // The empty begin and end pair marks the area as painted; without it the window would be
      // asked to paint again and again.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case kWmEraseBkgnd: {
      Hbrush brush = w->cls->background;
      // With no class brush the answer 0 tells the caller that the background was not erased.
      if (!brush) return 0;
      Rect r;
      GetClientRect(hwnd, &r);
      FillRect(HandleFromValue<Hdc>(wParam), &r, brush);
      return 1;
    }
    case kWmClose:
      DestroyWindow(hwnd);
      return 0;
    case kWmSysCommand:
      return OnSysCommand(hwnd, wParam, lParam);
    case kWmNcLButtonDown:
      return OnNcLButtonDown(hwnd, wParam, lParam);
    case kWmNcLButtonDblClk:
      // A double click on the caption switches between maximised and restored, provided the window
      // has a maximise box; on the system menu icon it closes the window.
      if (wParam == static_cast<WParam>(kHtCaption) && (w->style & kWsMaximizeBox) &&
          IsTopLevel(w)) {
        Send(hwnd, kWmSysCommand, (w->style & kWsMaximize) ? kScRestore : kScMaximize, lParam);
      } else if (wParam == static_cast<WParam>(kHtSysMenu)) {
        Send(hwnd, kWmSysCommand, kScClose, lParam);
      }
      return 0;
    case kWmRButtonUp: {
      Point p{GetXLParam(lParam), GetYLParam(lParam)};
      // This message has client coordinates while kWmContextMenu takes screen ones; the non-client
      // message below already carries screen coordinates.
      ClientToScreen(hwnd, &p);
      Send(hwnd, kWmContextMenu, reinterpret_cast<WParam>(hwnd), PointToLParam(p));
      return 0;
    }
    case kWmNcRButtonUp:
      Send(hwnd, kWmContextMenu, reinterpret_cast<WParam>(hwnd), lParam);
      return 0;
    case kWmContextMenu:
      if (w->style & kWsChild) {
        // Climbs to the parent, with wParam still naming the window that was clicked.
        return Send(w->parent, kWmContextMenu, wParam, lParam);
      } else {
        Point p{GetXLParam(lParam), GetYLParam(lParam)};
        LResult hit = DefaultNcHitTest(w, p);
        // A top-level window answers with its system menu only over the caption or the icon.
        if (hit == kHtCaption || hit == kHtSysMenu) SystemMenuCommand(hwnd, p);
      }
      return 0;
    case kWmHelp:
      // Help climbs from child to parent and then from owned window to owner, until a window
      // handles it or the chain ends.
      if (w->style & kWsChild) return Send(w->parent, kWmHelp, wParam, lParam);
      if (w->owner) return Send(w->owner, kWmHelp, wParam, lParam);
      return 0;
    case kWmKeyF1:
      SendHelpForKey(hwnd);
      return 0;
    case kWmKeyDown:
      gAltAlone = false;
      if (wParam == kVkF1) SendHelpForKey(hwnd);
      return 0;
    case kWmSysKeyDown:
      if (wParam == kVkMenu) {
        // Bit 30 is set when the key was already down. Skipping these repeats keeps a held Alt
        // from looking alone again after Alt with a letter.
        if (!(lParam & (1 << 30))) gAltAlone = true;
        return 0;
      }
      gAltAlone = false;
      // Bit 29 tells that Alt is held. The command goes to the top-level window, so Alt+F4 in a
      // child closes the whole window.
      if (wParam == kVkF4 && (lParam & (1 << 29))) {
        Window* top = TopLevelOf(w);
        if (top) Send(top->handle, kWmSysCommand, kScClose, 0);
      } else if (wParam == kVkF10) {
        Window* top = TopLevelOf(w);
        if (top) Send(top->handle, kWmSysCommand, kScKeyMenu, 0);
      } else if (wParam == kVkF1) {
        SendHelpForKey(hwnd);
      } else if (uint8_t letter = MnemonicOfKey(static_cast<uint8_t>(wParam));
                 letter && (lParam & (1 << 29))) {
        // Alt with a letter opens the menu it underlines, even where the window swallows the
        // system character; that character is dropped so the letter acts only once.
        Window* top = TopLevelOf(w);
        // Without a menu the system character is left in place, and kWmSysChar decides what
        // happens.
        if (top && top->menu) {
          DropTranslatedCharacter(hwnd, kWmSysChar);
          Send(top->handle, kWmSysCommand, kScKeyMenu, static_cast<LParam>(letter));
        }
      }
      return 0;
    case kWmSysKeyUp:
      // Alone means no key came between, also one the window took without passing it here.
      if (wParam == kVkMenu && gAltAlone && S().lastKeyDown.key.vk == kVkMenu) {
        // Cleared before the command is sent, because the send returns only once the command has
        // been dealt with.
        gAltAlone = false;
        Window* top = TopLevelOf(w);
        if (top && top->menu) Send(top->handle, kWmSysCommand, kScKeyMenu, 0);
      }
      return 0;
    case kWmSysChar: {
      Window* top = TopLevelOf(w);
      // Space needs no menu bar, as it opens the system menu; another character without a bar
      // beeps.
      if (top && (wParam == ' ' || top->menu)) {
        Send(top->handle, kWmSysCommand, kScKeyMenu, static_cast<LParam>(wParam));
      } else {
        MessageBeep(0);
      }
      return 0;
    }
    case kWmSetCursor: {
      // The hit code is signed: kHtError is -2 and arrives as 0xFFFE, which would read as 65534
      // without the cast.
      int hit = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
      uint32_t mouse = HiWord(static_cast<uintptr_t>(lParam));
      if ((w->style & kWsChild) && w->parent) {
        // The parent is asked first, and a nonzero answer means that it has set the cursor.
        if (Send(w->parent, kWmSetCursor, wParam, lParam)) return 1;
        // The parent's handler may have destroyed this window, so the pointer is looked up again;
        // if the window is gone, 1 ends the matter.
        w = Get(hwnd);
        if (!w) return 1;
      }
      if (hit == kHtError) {
        if (mouse == kWmLButtonDown || mouse == kWmRButtonDown || mouse == kWmMButtonDown) {
          // A click on a window held by a modal pop-up brings that pop-up forward.
          Hwnd root = GetAncestor(hwnd, kGaRootOwner);
          Hwnd popup = GetLastActivePopup(root);
          // When no pop-up is open the last active one is the root itself, and only the beep
          // remains.
          if (popup && popup != root) SetActiveWindow(popup);
          MessageBeep(0);
        }
        return 0;
      }
      if (hit == kHtClient) {
        if (w->cls->cursor) {
          SetCursor(w->cls->cursor);
          return 1;
        }
        // Without a class cursor the current one is left alone, for the program to set its own.
        return 0;
      }
      if (Hcursor sizing = (w->style & kWsThickFrame) ? SizingCursor(hit) : nullptr) {
        SetCursor(sizing);
        return 1;
      }
      SetCursor(LoadCursor(nullptr, MakeIntResource(kIdcArrow)));
      return 1;
    }
    case kWmMouseActivate:
      if ((w->style & kWsChild) && w->parent) {
        // A parent can decide the activation for its child; 0 counts as no opinion.
        LResult r = Send(w->parent, kWmMouseActivate, wParam, lParam);
        if (r) return r;
      }
      return kMaActivate;
    case kWmActivate:
      // The high word is nonzero for a minimised window, which takes no focus.
      if (LoWord(wParam) != kWaInactive && !HiWord(wParam)) {
        Hwnd focus = GetFocus();
        // Focus already on a descendant stays there, so activation does not pull it away from a
        // control.
        if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case kWmWindowPosChanging: {
      auto* wp = reinterpret_cast<WindowPos*>(lParam);
      if (wp && !(wp->flags & kSwpNoSize) && IsTopLevel(w) &&
          (w->style & (kWsThickFrame | kWsCaption)) && !(w->style & (kWsMinimize | kWsMaximize))) {
        MinMaxInfo info;
        FillMinMaxInfo(w, &info);
        // The defaults are filled in first, so the window only has to change the limits it cares
        // about.
        Send(hwnd, kWmGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
        if (w->style & kWsThickFrame) {
          // std::clamp needs an upper bound no lower than the lower one, hence the max: a minimum
          // of 200 with a maximum of 150 gives 200. Windows without a sizing frame are asked for
          // limits but keep their size.
          wp->cx = std::clamp(wp->cx, static_cast<int>(info.ptMinTrackSize.x),
                              std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
          wp->cy = std::clamp(wp->cy, static_cast<int>(info.ptMinTrackSize.y),
                              std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
        }
      }
      return 0;
    }
    case kWmWindowPosChanged: {
      auto* wp = reinterpret_cast<WindowPos*>(lParam);
      if (!wp) return 0;
      // These flags say that the client area kept its size or its place; the matching message is
      // then left out.
      constexpr uint32_t kNoClientSize = 0x0800, kNoClientMove = 0x1000;
      if (!(wp->flags & kNoClientMove)) {
        // Masking to 16 bits keeps a negative position from spilling into the other half: -5
        // travels as 0xFFFB and is read back as signed.
        Send(hwnd, kWmMove, 0,
             MakeLParam(static_cast<uint32_t>(w->client.left) & 0xFFFF,
                        static_cast<uint32_t>(w->client.top) & 0xFFFF));
        // A kWmMove handler may destroy the window, so it is looked up again before its size is
        // read.
        w = Get(hwnd);
        if (!w) return 0;
      }
      if (!(wp->flags & kNoClientSize)) {
        uint32_t kind = (w->style & kWsMinimize)   ? kSizeMinimized
                        : (w->style & kWsMaximize) ? kSizeMaximized
                                                   : kSizeRestored;
        Send(hwnd, kWmSize, kind,
             MakeLParam(static_cast<uint32_t>(w->client.Width()),
                        static_cast<uint32_t>(w->client.Height())));
      }
      return 0;
    }
    case kWmSetRedraw:
      // Redraw off hides the window from painting without hiding it, as on the original.
      if (wParam) {
        w->style |= kWsVisible;
      } else {
        w->style &= ~kWsVisible;
      }
      // The style bit was changed directly and not through ShowWindow, so the change has to be
      // announced here.
      GeometryChanged();
      return 0;
    case kWmCtlColorMsgBox:
    case kWmCtlColorEdit:
    case kWmCtlColorListBox:
    case kWmCtlColorBtn:
    case kWmCtlColorDlg:
    case kWmCtlColorScrollBar:
    case kWmCtlColorStatic:
      return CtlColor(message, wParam);
    case kWmGetIcon:
      return reinterpret_cast<LResult>(wParam == kIconBig ? w->iconBig : w->iconSmall);
    case kWmSetIcon: {
      // The old icon is read before it is replaced, since the caller gets it back as the answer.
      Hicon previous = wParam == kIconBig ? w->iconBig : w->iconSmall;
      (wParam == kIconBig ? w->iconBig : w->iconSmall) = reinterpret_cast<Hicon>(lParam);
      if (HasCaption(w) && IsReallyVisible(w)) DefaultNcPaint(hwnd, w->ncActive);
      return reinterpret_cast<LResult>(previous);
    }
    case kWmQueryOpen:
    case kWmQueryEndSession:
      // Agrees to being restored from an icon and to the session's end; a program that objects
      // answers 0 itself.
      return 1;
    case kWmCancelMode:
      // Capture held by another window is left alone.
      if (s.capture == hwnd) ReleaseCapture();
      return 0;
    default:
      return 0;
  }
}

}  // namespace plat
