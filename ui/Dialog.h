// The base of every dialog of the program. A dialog names its template in the language
// resource library (and optionally a palette the skin loads first), runs modal or modeless
// through one of two dialog procedures, and receives its window messages as calls of the
// numbered virtual operations below, so a derived dialog overrides only what it needs.
// Every dialog is fitted to its background picture (control 1715), gets the dialog font,
// is centred over its parent, can be dragged by its background, opens context help from
// its help button, F1 or a right click, and holds the world's clock while it is up.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/window/Messages.h"

// Controls every dialog template shares.
constexpr int kIdcBackground = 1715;
constexpr int kIdcHelpButton = 1816;
constexpr int kIdcCloseButton = 1817;
constexpr int kIdcFirstTab = 1900;
constexpr int kIdcLastTab = 1919;

// Private messages: a wizard page's activation notice and the page-by-index request.
constexpr uint32_t kMsgPageActivated = plat::kWmUser + 99;
constexpr uint32_t kMsgShowPageByIndex = plat::kWmUser + 100;
// The video window's mode notification, which modal dialogs hand to OnNcLButtonDown.
constexpr uint32_t kMsgVideoMode = plat::kWmUser + 200;
// The skin asks whether a hovered control may take the focus.
constexpr uint32_t kMsgSkinMayFocus = 0x11F1;

class Dialog {
 public:
  Dialog(const char* templateName, uint32_t paletteId);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // 0
  virtual plat::LResult OnInitDialog(plat::Hwnd window);
  // 1: the help button posts the context-help system command.
  virtual plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control);
  // 2
  virtual plat::LResult OnHScroll(int code, int position, plat::Hwnd scrollBar);
  // 3
  virtual plat::LResult OnSetCursor(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam);
  // 4
  virtual plat::LResult OnCtlColorStatic(plat::Hwnd window, plat::WParam dc, plat::LParam control);
  // 5
  virtual plat::LResult OnCtlColorEdit(plat::WParam dc, plat::LParam control);
  // 6: 1, the background is not erased.
  virtual plat::LResult OnEraseBkgnd(plat::Hwnd window, plat::WParam dc, plat::LParam lParam);
  // 7: the property sheets call it after a page is shown.
  virtual plat::LResult OnPageShown(plat::Hwnd sheet);
  // 8
  virtual plat::LResult OnPaint(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam);
  // 9
  virtual plat::LResult OnHelp(const plat::HelpInfo* info);
  // 10
  virtual plat::LResult OnContextMenu(plat::Hwnd clicked, int x, int y);
  // 11
  virtual plat::LResult OnNotify(plat::WParam id, plat::NmHdr* header);
  // 12
  virtual plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item);
  // 13
  virtual plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item);
  // 14
  virtual plat::LResult OnDestroy();
  // 15: modeless dialogs only; a wizard page's activation notice.
  virtual void OnUser99(plat::WParam wParam, int lParamLow);
  // 16
  virtual void OnUser100(plat::WParam wParam);
  // 17: modal dialogs only; non-client clicks that start no drag, and the video window's
  // mode notification.
  virtual plat::LResult OnNcLButtonDown(plat::WParam wParam, plat::LParam lParam);
  // 18: modal dialogs only.
  virtual plat::LResult OnDeviceChange(plat::WParam event, plat::LParam record);
  // 19: opens the dialog modeless; true when a window exists.
  virtual bool Create(plat::Hwnd parent);
  // 20: runs the dialog modal; the value given to EndDialog, -1 when it could not open.
  virtual intptr_t DoModal(plat::Hwnd parent);
  // 21: destroys a modeless dialog's window.
  virtual void Destroy();

  static intptr_t ModelessProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                               plat::LParam lParam);
  static intptr_t ModalProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                            plat::LParam lParam);

  void SetHelpButtonId(int id) { helpButtonId = id; }
  void EndDialog(intptr_t result);
  plat::Hwnd GetParentWindow() const;
  void SetPlacementHides(int on) { placementHides = on != 0; }
  void InvalidateControl(int id);
  static void InitTrackbar(plat::Hwnd trackbar, int position, int minimum, int maximum,
                           int tickFrequency);

  plat::Hwnd GetWindow() const { return window; }
  int GetHorizontalScale() const { return horizontalScale; }
  int GetVerticalScale() const { return verticalScale; }
  plat::Hfont GetFont() const { return font; }
  int32_t GetSpareValue() const { return spare; }
  void SetSpareValue(int32_t value) { spare = value; }

  // Fits the window to the background control and moves the other controls to match;
  // true when the fitting ran.
  bool FitToBackground(int backgroundId);
  // Moves a control by the scales; its size is kept or scaled.
  bool ScaleControl(int id, bool keepSize);
  void CenterOnParent();

 protected:
  void SetDragTarget(plat::Hwnd target) { dragTarget = target; }
  void SetWindowHandle(plat::Hwnd handle) { window = handle; }
  void SetTabbed(int on) { tabbed = on != 0; }
  const char* GetTemplateName() const { return templateName; }
  void ReadWindowRect();
  // Fits to control 1715; a template without it keeps its layout and says so.
  void FitToBackgroundOrSay();

 private:
  static intptr_t Dispatch(Dialog* dialog, bool modal, plat::Hwnd window, uint32_t message,
                           plat::WParam wParam, plat::LParam lParam);
  static intptr_t InitialiseWindow(plat::Hwnd window, plat::LParam object, bool modal);
  // The window's last message: it leaves the list, and a modeless window ends its bracket.
  void WindowGone(plat::Hwnd going, bool modal);
  void EndModelessBracket();
  void LoadPalette();
  void BeginDrag(plat::Point client);
  void MoveDrag(plat::Point client, bool end);
  void ScaleChild(plat::Hwnd child);

  plat::Hwnd window = nullptr;
  int helpButtonId = 0;
  uint32_t helpKey = 0;
  const char* templateName;
  uint32_t paletteId;
  plat::Hwnd dragTarget = nullptr;
  plat::Point dragStart;
  plat::Point dragOrigin;
  bool dragging = false;
  bool tabbed = false;
  int32_t spare = 0;
  plat::Hfont font = nullptr;
  plat::Rect windowSize;
  plat::Rect windowRect;
  plat::Rect clientRect;
  plat::Rect backgroundRect;
  // The client area's top-left corner on the screen before fitting.
  plat::Point clientOrigin;
  // Create opened a modal bracket that the window's end closes.
  bool modelessBracket = false;
  int horizontalScale = 100;
  int verticalScale = 100;
  bool placementHides = true;
};

// Invalidates a control's area of the dialog, erasing it.
void InvalidateDlgItem(plat::Hwnd dialog, int id);
