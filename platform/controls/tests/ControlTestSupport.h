// The control tests create each control as a child of a plain parent window whose procedure
// records what the controls tell it: commands, notifications with the fields of their
// records, scroll messages, and owner-draw requests (which it answers with a row height).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/CommonControls.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Toolbar.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/UpDown.h"
#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {

struct Event {
  uint32_t message = 0;
  uint32_t id = 0;    // the control id (commands, notifications, owner draw)
  uint32_t code = 0;  // notification or scroll code
  Hwnd from = nullptr;
  int a = 0;  // the record's fields: item, position, delta, row...
  int b = 0;
  uint32_t newState = 0;
  uint32_t oldState = 0;
  uintptr_t data = 0;
  Rect rect;
};

struct ParentSetup {
  int measureHeight = 0;     // the answer to WM_MEASUREITEM (0: leave it)
  uint32_t refuseCode = 0;   // a notification the parent answers with 1
  const char* tipText = "";  // the answer to a tool-tip request
  int treeImage = -1;        // the image a tree's item deferring its picture is given
  std::vector<Event> events;
};

inline ParentSetup& Parent() {
  static ParentSetup setup;
  return setup;
}

inline LResult ControlParentProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  ParentSetup& p = Parent();
  Event e;
  e.message = message;
  switch (message) {
    case kWmCommand: {
      e.id = LoWord(wParam);
      e.code = HiWord(wParam);
      e.from = reinterpret_cast<Hwnd>(lParam);
      char cls[32] = {};
      if (e.from && GetClassName(e.from, cls, sizeof cls) && std::string(cls) == kToolbarClass) {
        // A tool bar button's checked state as the handler sees it.
        e.a = static_cast<int>(SendMessage(e.from, kTbIsButtonChecked, e.id, 0));
      }
      p.events.push_back(e);
      return 0;
    }
    case kWmNotify: {
      auto* hdr = reinterpret_cast<NmHdr*>(lParam);
      e.id = static_cast<uint32_t>(hdr->idFrom);
      e.code = hdr->code;
      e.from = hdr->hwndFrom;
      if (hdr->code == kUdnDeltaPos) {
        auto* nm = reinterpret_cast<NmUpDown*>(lParam);
        e.a = nm->iPos;
        e.b = nm->iDelta;
      } else if (hdr->code == kLvnItemChanging || hdr->code == kLvnItemChanged) {
        auto* nm = reinterpret_cast<NmListView*>(lParam);
        e.a = nm->iItem;
        e.newState = nm->uNewState;
        e.oldState = nm->uOldState;
        e.data = static_cast<uintptr_t>(nm->lParam);
      } else if (hdr->code >= kHdnTrack && hdr->code <= kHdnItemChanging) {
        auto* nm = reinterpret_cast<NmHeader*>(lParam);
        e.a = nm->iItem;
        e.b = nm->pitem ? nm->pitem->cxy : -1;
      } else if (hdr->code == kTvnGetDispInfo) {
        auto* nm = reinterpret_cast<NmTvDispInfo*>(lParam);
        e.a = static_cast<int>(nm->item.mask);
        if (nm->item.mask & kTvifImage) nm->item.iImage = p.treeImage;
        if (nm->item.mask & kTvifSelectedImage) nm->item.iSelectedImage = p.treeImage + 1;
      } else if (hdr->code == kTtnNeedText) {
        auto* nm = reinterpret_cast<NmTtDispInfo*>(lParam);
        std::snprintf(nm->szText, sizeof nm->szText, "%s", p.tipText);
      }
      p.events.push_back(e);
      return hdr->code == p.refuseCode ? 1 : 0;
    }
    case kWmHScroll:
    case kWmVScroll:
      e.code = LoWord(wParam);
      e.a = static_cast<int16_t>(HiWord(wParam));
      e.from = reinterpret_cast<Hwnd>(lParam);
      p.events.push_back(e);
      return 0;
    case kWmMeasureItem: {
      auto* mi = reinterpret_cast<MeasureItemStruct*>(lParam);
      e.id = mi->CtlID;
      e.code = mi->CtlType;
      e.a = static_cast<int>(mi->itemID);
      e.data = mi->itemData;
      p.events.push_back(e);
      if (p.measureHeight) mi->itemHeight = static_cast<uint32_t>(p.measureHeight);
      return 1;
    }
    case kWmDeleteItem: {
      auto* di = reinterpret_cast<DeleteItemStruct*>(lParam);
      e.id = di->CtlID;
      e.a = static_cast<int>(di->itemID);
      e.data = di->itemData;
      p.events.push_back(e);
      return 1;
    }
    case kWmDrawItem: {
      auto* di = reinterpret_cast<DrawItemStruct*>(lParam);
      e.id = di->CtlID;
      e.code = di->CtlType;
      e.a = static_cast<int>(di->itemID);
      e.newState = di->itemState;
      e.data = di->itemData;
      e.rect = di->rcItem;
      e.from = di->hwndItem;
      p.events.push_back(e);
      return 1;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Parent() = ParentSetup{};
    RegisterListControls();
    InitCommonControls();
    RegisterTestClass("ControlParent", ControlParentProc);
    parent_ = Popup("ControlParent", Rect{0, 0, 400, 300});
    ASSERT_NE(parent_, nullptr);
    headless::PumpUntilIdle();
  }

  Hwnd Make(const char* cls, int id, Rect r, uint32_t style, uint32_t exStyle = 0) {
    return Child(parent_, cls, id, r, style, exStyle);
  }
  static std::vector<Event>& Events() { return Parent().events; }
  static std::vector<Event> Of(uint32_t message, uint32_t code = 0xFFFFFFFFu) {
    std::vector<Event> out;
    for (const Event& e : Events()) {
      if (e.message == message && (code == 0xFFFFFFFFu || e.code == code)) out.push_back(e);
    }
    return out;
  }
  static std::vector<uint32_t> Codes(uint32_t message) {
    std::vector<uint32_t> out;
    for (const Event& e : Events()) {
      if (e.message == message) out.push_back(e.code);
    }
    return out;
  }
  // A click at a client point of a control.
  static void ClickAt(Hwnd hwnd, int x, int y) {
    Point p = ScreenPoint(hwnd, x, y);
    headless::InjectClick(p.x, p.y);
    headless::PumpUntilIdle();
  }
  static void Press(uint8_t key) {
    headless::InjectKeyPress(key);
    headless::PumpUntilIdle();
  }

  Hwnd parent_ = nullptr;
};

}  // namespace plat::testing
