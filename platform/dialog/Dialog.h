// The dialog manager: dialogs built from the templates of a language store (or from a
// template in memory), modeless and modal, the dialog keyboard rules, the dialog-item
// helpers and the system message box. Template positions and sizes are pixels; a
// template's size is the size of the dialog's client area, so a background picture that
// fills the template fills the client area exactly.
#pragma once

#include <cstdint>

#include "platform/resources/ResourceStore.h"
#include "platform/window/Window.h"

namespace plat {

// Dialog styles beyond those the window core reads.
constexpr uint32_t kDsAbsAlign = 0x0001;
constexpr uint32_t kDsSysModal = 0x0002;
constexpr uint32_t kDs3dLook = 0x0004;
constexpr uint32_t kDsNoIdleMsg = 0x0100;
constexpr uint32_t kDsSetForeground = 0x0200;
constexpr uint32_t kDsControl = 0x0400;
constexpr uint32_t kDsCenter = 0x0800;
constexpr uint32_t kDsCenterMouse = 0x1000;
constexpr uint32_t kDsContextHelp = 0x2000;

// Answers to WM_GETDLGCODE.
constexpr LResult kDlgcWantArrows = 0x0001;
constexpr LResult kDlgcWantTab = 0x0002;
constexpr LResult kDlgcWantAllKeys = 0x0004;
constexpr LResult kDlgcWantMessage = 0x0004;
constexpr LResult kDlgcHasSetSel = 0x0008;
constexpr LResult kDlgcDefPushButton = 0x0010;
constexpr LResult kDlgcUndefPushButton = 0x0020;
constexpr LResult kDlgcRadioButton = 0x0040;
constexpr LResult kDlgcWantChars = 0x0080;
constexpr LResult kDlgcStatic = 0x0100;
constexpr LResult kDlgcButton = 0x2000;

// The command ids (kIdOk ... kIdNo) and the message-box styles (kMb...) are the window
// system's, in platform/window/Messages.h.

// WM_ENTERIDLE's source.
constexpr WParam kMsgfDialogBox = 0;

// ---- Creating and ending dialogs ----

// One control of a template written in code: a visible child of the class named, at the
// rectangle given in the dialog's client pixels.
DialogItemTemplate DialogItem(const char* className, const char* text, uint32_t id, uint32_t style,
                              Rect rect);

// A modeless dialog from the template of that name in the module's store; null when the
// template is missing or a window cannot be created. The creation hook sees the dialog
// window and then every control, in template order; then each gets WM_SETFONT (when the
// template names a font) and the dialog WM_INITDIALOG with initParam.
Hwnd CreateDialogParam(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc,
                       LParam initParam);
Hwnd CreateDialogIndirectParam(Hinstance module, const DialogTemplate* dialogTemplate, Hwnd parent,
                               DlgProc proc, LParam initParam);
inline Hwnd CreateDialog(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc) {
  return CreateDialogParam(module, templateName, parent, proc, 0);
}
// A modal dialog: the owner is disabled while the dialog runs, every message of every
// window is dispatched, and the call returns the value given to EndDialog once the dialog
// window is destroyed and the owner enabled again. -1 when the dialog cannot be created.
intptr_t DialogBoxParam(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc,
                        LParam initParam);
intptr_t DialogBoxIndirectParam(Hinstance module, const DialogTemplate* dialogTemplate, Hwnd parent,
                                DlgProc proc, LParam initParam);
inline intptr_t DialogBox(Hinstance module, const char* templateName, Hwnd parent, DlgProc proc) {
  return DialogBoxParam(module, templateName, parent, proc, 0);
}
// Ends a modal dialog with the result (its loop leaves once the current message is done);
// hides a modeless one. False for a window that is not a dialog.
bool EndDialog(Hwnd dialog, intptr_t result);

// ---- Dialog items ----
// GetDlgItem, Set/GetDlgItemText, SendDlgItemMessage, GetNextDlgTabItem and
// GetNextDlgGroupItem are declared with the window system.
uint32_t GetDlgItemInt(Hwnd dialog, int id, bool* translated, bool isSigned);
bool SetDlgItemInt(Hwnd dialog, int id, uint32_t value, bool isSigned);
bool CheckDlgButton(Hwnd dialog, int id, uint32_t check);
uint32_t IsDlgButtonChecked(Hwnd dialog, int id);
// Checks the button `check` and unchecks every other button of the ids first..last.
bool CheckRadioButton(Hwnd dialog, int first, int last, int check);

// ---- The system message box ----
// A modal box with the text, the caption (the default "Error" when null), the icon and
// the buttons of the style; the id of the button chosen (IDOK ... IDNO), 0 when no box
// could be shown. Escape and closing give the cancelling button, or the only button.
int MessageBox(Hwnd owner, const char* text, const char* caption, uint32_t style);

// The language store the system's own dialogs (the message box, the file dialogs) take
// their templates and texts from; when none is set, the first store loaded.
void SetSystemDialogResources(Hinstance module);
Hinstance GetSystemDialogResources();

// Platform side: the dialog the current modal loop runs (null when none), for tests and
// the headless modal hook.
Hwnd GetModalDialog();

}  // namespace plat
