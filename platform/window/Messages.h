// Window messages, styles and the records messages carry, with the numeric values the
// system's code and data use.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

// ---- Messages ----
constexpr uint32_t kWmNull = 0x0000;
// The numbers do not give the order of delivery. A new window receives kWmNcCreate (0x0081) before
// this message, and at the end kWmNcDestroy (0x0082) comes after kWmDestroy (0x0002).
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmEnable = 0x000A;
constexpr uint32_t kWmSetRedraw = 0x000B;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmGetTextLength = 0x000E;
// This arises from a window's invalid region rather than from a queued post, so a handler that
// returns without validating the region receives it again.
constexpr uint32_t kWmPaint = 0x000F;
// A request, not a fact: a window procedure may ignore it and stay open. Destruction follows from
// the default processing.
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQueryEndSession = 0x0011;
constexpr uint32_t kWmEndSession = 0x0016;
// The lParam of the two session-end messages: the program is made to close (its host
// window went), or the session itself ends (0).
constexpr LParam kEndSessionCloseApp = 0x00000001;
// Belongs to the message queue, not to a window, and carries the exit code in wParam. A nested
// loop that takes it out must post it again, or the outer loop would not learn that the program is
// to end.
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmQueryOpen = 0x0013;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmSysColorChange = 0x0015;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmSettingChange = 0x001A;
// The same number under an older name, so one switch cannot have a case label for both.
constexpr uint32_t kWmWinIniChange = kWmSettingChange;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmCancelMode = 0x001F;
constexpr uint32_t kWmSetCursor = 0x0020;
constexpr uint32_t kWmMouseActivate = 0x0021;
constexpr uint32_t kWmChildActivate = 0x0022;
constexpr uint32_t kWmGetMinMaxInfo = 0x0024;
constexpr uint32_t kWmNextDlgCtl = 0x0028;
constexpr uint32_t kWmDrawItem = 0x002B;
constexpr uint32_t kWmMeasureItem = 0x002C;
constexpr uint32_t kWmDeleteItem = 0x002D;
constexpr uint32_t kWmVKeyToItem = 0x002E;
constexpr uint32_t kWmCharToItem = 0x002F;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmGetFont = 0x0031;
constexpr uint32_t kWmQueryDragIcon = 0x0037;
constexpr uint32_t kWmCompareItem = 0x0039;
// The lParam points to a WindowPos that the receiver may edit before the change takes effect. In
// kWmWindowPosChanged the same record reports what has already happened.
constexpr uint32_t kWmWindowPosChanging = 0x0046;
constexpr uint32_t kWmWindowPosChanged = 0x0047;
constexpr uint32_t kWmNotify = 0x004E;
constexpr uint32_t kWmKeyF1 = 0x004D;
constexpr uint32_t kWmHelp = 0x0053;
constexpr uint32_t kWmContextMenu = 0x007B;
constexpr uint32_t kWmStyleChanging = 0x007C;
constexpr uint32_t kWmStyleChanged = 0x007D;
constexpr uint32_t kWmDisplayChange = 0x007E;
constexpr uint32_t kWmGetIcon = 0x007F;
constexpr uint32_t kWmSetIcon = 0x0080;
constexpr uint32_t kWmNcCreate = 0x0081;
constexpr uint32_t kWmNcDestroy = 0x0082;
// The lParam has two shapes: with a nonzero wParam it points to NcCalcSizeParams, with zero to a
// single Rect. A handler must look at wParam before it casts.
constexpr uint32_t kWmNcCalcSize = 0x0083;
constexpr uint32_t kWmNcHitTest = 0x0084;
constexpr uint32_t kWmNcPaint = 0x0085;
constexpr uint32_t kWmNcActivate = 0x0086;
constexpr uint32_t kWmGetDlgCode = 0x0087;
// The frame's mouse messages run without a gap from here to kWmNcMButtonDblClk (0x00A9). The
// capture loops in NonClient.cpp test them as one range, so a value placed between them is treated
// as mouse input there.
constexpr uint32_t kWmNcMouseMove = 0x00A0;
constexpr uint32_t kWmNcLButtonDown = 0x00A1;
constexpr uint32_t kWmNcLButtonUp = 0x00A2;
constexpr uint32_t kWmNcLButtonDblClk = 0x00A3;
constexpr uint32_t kWmNcRButtonDown = 0x00A4;
constexpr uint32_t kWmNcRButtonUp = 0x00A5;
constexpr uint32_t kWmNcRButtonDblClk = 0x00A6;
constexpr uint32_t kWmNcMButtonDown = 0x00A7;
constexpr uint32_t kWmNcMButtonUp = 0x00A8;
constexpr uint32_t kWmNcMButtonDblClk = 0x00A9;
// A range bound, equal to the first real message, for tests of the form first <= message <= last.
// kWmKeyLast closes the range at 0x0108.
constexpr uint32_t kWmKeyFirst = 0x0100;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmDeadChar = 0x0103;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysChar = 0x0106;
constexpr uint32_t kWmSysDeadChar = 0x0107;
constexpr uint32_t kWmKeyLast = 0x0108;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmHScroll = 0x0114;
constexpr uint32_t kWmVScroll = 0x0115;
constexpr uint32_t kWmInitMenu = 0x0116;
constexpr uint32_t kWmInitMenuPopup = 0x0117;
constexpr uint32_t kWmMenuSelect = 0x011F;
constexpr uint32_t kWmMenuChar = 0x0120;
constexpr uint32_t kWmEnterIdle = 0x0121;
constexpr uint32_t kWmUninitMenuPopup = 0x0125;
// The seven colour messages are consecutive, 0x0132 to 0x0138. The handler's result is a brush
// handle for the control's background, so zero does not mean success here.
constexpr uint32_t kWmCtlColorMsgBox = 0x0132;
constexpr uint32_t kWmCtlColorEdit = 0x0133;
constexpr uint32_t kWmCtlColorListBox = 0x0134;
constexpr uint32_t kWmCtlColorBtn = 0x0135;
constexpr uint32_t kWmCtlColorDlg = 0x0136;
constexpr uint32_t kWmCtlColorScrollBar = 0x0137;
constexpr uint32_t kWmCtlColorStatic = 0x0138;
// Lower bound of the client-area mouse messages. With kWmMouseLast at 0x020A the range takes in
// the wheel, which the modal loops therefore swallow together with moves and buttons.
constexpr uint32_t kWmMouseFirst = 0x0200;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmRButtonDblClk = 0x0206;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMButtonDblClk = 0x0209;
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmMouseLast = 0x020A;
constexpr uint32_t kWmParentNotify = 0x0210;
constexpr uint32_t kWmEnterMenuLoop = 0x0211;
constexpr uint32_t kWmExitMenuLoop = 0x0212;
constexpr uint32_t kWmSizing = 0x0214;
constexpr uint32_t kWmCaptureChanged = 0x0215;
constexpr uint32_t kWmMoving = 0x0216;
constexpr uint32_t kWmDeviceChange = 0x0219;
constexpr uint32_t kWmEnterSizeMove = 0x0231;
constexpr uint32_t kWmExitSizeMove = 0x0232;
constexpr uint32_t kWmQueryNewPalette = 0x030F;
constexpr uint32_t kWmPaletteIsChanging = 0x0310;
constexpr uint32_t kWmPaletteChanged = 0x0311;
constexpr uint32_t kWmPrint = 0x0317;
constexpr uint32_t kWmPrintClient = 0x0318;
// Numbers from here up to just below kWmApp are private to a window class: the same value can mean
// different things to two classes.
constexpr uint32_t kWmUser = 0x0400;
// Start of the numbers for use across one application's windows, clear of the class-private range
// that begins at kWmUser.
constexpr uint32_t kWmApp = 0x8000;

// Dialog messages.
constexpr uint32_t kDmGetDefId = kWmUser + 0;
// The dialog messages lie in the class-private range, so 0x0401 has this meaning only when the
// receiver is a dialog. Another class may use the number for something else.
constexpr uint32_t kDmSetDefId = kWmUser + 1;
// Stands in the high word of the kDmGetDefId result when a default button exists, with its id in
// the low word. For id 1 the result is 0x534B0001.
constexpr uint16_t kDcHasDefId = 0x534B;

// ---- Window styles ----
constexpr uint32_t kWsOverlapped = 0x00000000;
// kWsOverlapped is zero, so no bit test can find it. A window is overlapped when neither this bit
// nor kWsChild is set.
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsClipSiblings = 0x04000000;
constexpr uint32_t kWsClipChildren = 0x02000000;
constexpr uint32_t kWsMaximize = 0x01000000;
// Two bits, kWsBorder | kWsDlgFrame. A test for a nonzero AND would also accept a window with just
// one of them, so compare the masked value with the whole constant, as HasCaption does.
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
// Shares its bit with kWsGroup, as kWsMaximizeBox does with kWsTabStop. The bit means a caption
// button on a window with a caption and system menu, and dialog navigation on a control, so the
// kind of window must be known first.
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;
// Comes to 0x00CF0000. The overlapped part adds nothing because it is zero.
constexpr uint32_t kWsOverlappedWindow =
    kWsOverlapped | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
// Comes to 0x80880000. It has kWsBorder without kWsDlgFrame, so it does not give the window a
// caption.
constexpr uint32_t kWsPopupWindow = kWsPopup | kWsBorder | kWsSysMenu;

constexpr uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr uint32_t kWsExNoParentNotify = 0x00000004;
constexpr uint32_t kWsExTopmost = 0x00000008;
constexpr uint32_t kWsExAcceptFiles = 0x00000010;
constexpr uint32_t kWsExTransparent = 0x00000020;
constexpr uint32_t kWsExMdiChild = 0x00000040;
// Gives the window the small caption height and small close button, and takes away its caption
// icon and its minimize and maximize buttons.
constexpr uint32_t kWsExToolWindow = 0x00000080;
constexpr uint32_t kWsExWindowEdge = 0x00000100;
constexpr uint32_t kWsExClientEdge = 0x00000200;
// The default frame has room for the "?" button only where the minimize and maximize buttons are
// absent; with either box style on a normal caption, this bit draws nothing.
constexpr uint32_t kWsExContextHelp = 0x00000400;
constexpr uint32_t kWsExControlParent = 0x00010000;
constexpr uint32_t kWsExStaticEdge = 0x00020000;
constexpr uint32_t kWsExAppWindow = 0x00040000;
constexpr uint32_t kWsExNoActivate = 0x08000000;

// Dialog styles the window core reads.
constexpr uint32_t kDsModalFrame = 0x80;
constexpr uint32_t kDsSetFont = 0x40;

// Class styles.
constexpr uint32_t kCsVRedraw = 0x0001;
constexpr uint32_t kCsHRedraw = 0x0002;
constexpr uint32_t kCsDblClks = 0x0008;
constexpr uint32_t kCsOwnDc = 0x0020;
constexpr uint32_t kCsClassDc = 0x0040;
constexpr uint32_t kCsParentDc = 0x0080;
// The close button is still drawn, but in grey, and the system menu's close item is greyed when
// that menu opens.
constexpr uint32_t kCsNoClose = 0x0200;
constexpr uint32_t kCsSaveBits = 0x0800;
constexpr uint32_t kCsByteAlignClient = 0x1000;
constexpr uint32_t kCsByteAlignWindow = 0x2000;
constexpr uint32_t kCsGlobalClass = 0x4000;

// Predefined class atoms.
constexpr Atom kMenuClassAtom = 0x8000;     // "#32768"
// Predefined atoms are the decimal numbers in their "#" names: 0x8001 is 32769. They can be passed
// where a class name is expected.
constexpr Atom kDesktopClassAtom = 0x8001;  // "#32769"
constexpr Atom kDialogClassAtom = 0x8002;   // "#32770"

// Show commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
// Equal to kSwShowNormal, as kSwMaximize is to kSwShowMaximized. A switch can list just one of
// each pair.
constexpr int kSwNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwShowMaximized = 3;
constexpr int kSwMaximize = 3;
constexpr int kSwShowNoActivate = 4;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowMinNoActive = 7;
constexpr int kSwShowNa = 8;
constexpr int kSwRestore = 9;
constexpr int kSwShowDefault = 10;

// SetWindowPos.
constexpr uint32_t kSwpNoSize = 0x0001;
// The "No" flags work in reverse: a clear bit means the matching arguments are used. With flags of
// zero, a call moves, sizes and reorders the window at once.
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoRedraw = 0x0008;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpFrameChanged = 0x0020;
constexpr uint32_t kSwpShowWindow = 0x0040;
constexpr uint32_t kSwpHideWindow = 0x0080;
constexpr uint32_t kSwpNoCopyBits = 0x0100;
constexpr uint32_t kSwpNoOwnerZOrder = 0x0200;
constexpr uint32_t kSwpNoSendChanging = 0x0400;
// This is the null handle, so passing nullptr as the insert-after window asks for the top of the
// order. A caller that wants the order left alone must add kSwpNoZOrder.
inline const Hwnd kHwndTop = nullptr;
inline const Hwnd kHwndBottom = HandleFromValue<Hwnd>(1);
// This and the next two are small negative numbers cast to handles. They are markers for
// particular calls, not windows, and must be compared before a handle is looked up.
inline const Hwnd kHwndTopmost = HandleFromValue<Hwnd>(static_cast<uintptr_t>(-1));
inline const Hwnd kHwndNoTopmost = HandleFromValue<Hwnd>(static_cast<uintptr_t>(-2));
inline const Hwnd kHwndMessage = HandleFromValue<Hwnd>(static_cast<uintptr_t>(-3));
inline const Hwnd kHwndBroadcast = HandleFromValue<Hwnd>(0xFFFF);

// CreateWindowEx.
constexpr int kCwUseDefault = static_cast<int>(0x80000000u);

// Window words.
constexpr int kGwlpWndProc = -4;
// The system's own words have negative indexes because offsets from zero upward address the extra
// bytes a class asked for. The sign alone tells the two kinds apart.
constexpr int kGwlpHInstance = -6;
constexpr int kGwlpHwndParent = -8;
constexpr int kGwlpId = -12;
constexpr int kGwlStyle = -16;
constexpr int kGwlExStyle = -20;
constexpr int kGwlpUserData = -21;
// The older names are plain aliases of the pointer-sized indexes, so both reach the same word.
constexpr int kGwlWndProc = kGwlpWndProc;
constexpr int kGwlId = kGwlpId;
constexpr int kGwlUserData = kGwlpUserData;
// Dialog words, in the 64-bit layout (the message result, the dialog procedure, the user word).
constexpr int kDwlpMsgResult = 0;
// These words are byte offsets into the dialog's extra bytes, eight apart because each slot holds
// a 64-bit value. Code that writes 4 or 12 out as literals would land in the middle of a slot.
constexpr int kDwlpDlgProc = 8;
constexpr int kDwlpUser = 16;
constexpr int kDwlMsgResult = kDwlpMsgResult;
constexpr int kDwlUser = kDwlpUser;
// Extra bytes a dialog class must reserve. The three words above take 24 of the 48, from offset 0
// to 23; a program's own extra data begins after the 48.
constexpr int kDlgWindowExtra = 48;

// Class words.
constexpr int kGclpMenuName = -8;
// Class words are negative for the same reason as window words: offsets from zero up reach the
// class's extra bytes.
constexpr int kGclpHbrBackground = -10;
constexpr int kGclpHCursor = -12;
constexpr int kGclpHIcon = -14;
constexpr int kGclpHModule = -16;
constexpr int kGclCbWndExtra = -18;
constexpr int kGclCbClsExtra = -20;
constexpr int kGclpWndProc = -24;
constexpr int kGclStyle = -26;
constexpr int kGcwAtom = -32;
constexpr int kGclpHIconSm = -34;
constexpr int kGclHCursor = kGclpHCursor;
constexpr int kGclHIconSm = kGclpHIconSm;

// GetWindow and GetAncestor.
constexpr uint32_t kGwHwndFirst = 0;
constexpr uint32_t kGwHwndLast = 1;
constexpr uint32_t kGwHwndNext = 2;
constexpr uint32_t kGwHwndPrev = 3;
constexpr uint32_t kGwOwner = 4;
constexpr uint32_t kGwChild = 5;
constexpr uint32_t kGwEnabledPopup = 6;
constexpr uint32_t kGaParent = 1;
constexpr uint32_t kGaRoot = 2;
constexpr uint32_t kGaRootOwner = 3;
constexpr uint32_t kCwpAll = 0x0000;
constexpr uint32_t kCwpSkipInvisible = 0x0001;
constexpr uint32_t kCwpSkipDisabled = 0x0002;
constexpr uint32_t kCwpSkipTransparent = 0x0004;

// Hit-test codes.
constexpr int kHtError = -2;
// Tells the system to look for another window of the same thread beneath this one. Being negative,
// it needs a signed comparison.
constexpr int kHtTransparent = -1;
constexpr int kHtNowhere = 0;
constexpr int kHtClient = 1;
constexpr int kHtCaption = 2;
constexpr int kHtSysMenu = 3;
constexpr int kHtGrowBox = 4;
constexpr int kHtSize = kHtGrowBox;
constexpr int kHtMenu = 5;
constexpr int kHtHScroll = 6;
constexpr int kHtVScroll = 7;
constexpr int kHtMinButton = 8;
constexpr int kHtReduce = kHtMinButton;
constexpr int kHtMaxButton = 9;
constexpr int kHtZoom = kHtMaxButton;
// The eight sizing codes from here to kHtBottomRight (17) must stay consecutive and in this order.
// SizeCommandForHit subtracts kHtLeft and uses the result as a table index.
constexpr int kHtLeft = 10;
constexpr int kHtRight = 11;
constexpr int kHtTop = 12;
constexpr int kHtTopLeft = 13;
constexpr int kHtTopRight = 14;
constexpr int kHtBottom = 15;
constexpr int kHtBottomLeft = 16;
constexpr int kHtBottomRight = 17;
constexpr int kHtBorder = 18;
constexpr int kHtObject = 19;
constexpr int kHtClose = 20;
constexpr int kHtHelp = 21;

// System commands.
constexpr uint32_t kScSize = 0xF000;
// System commands are multiples of 16, and the low four bits carry detail such as the edge being
// dragged. Mask with 0xFFF0 before comparing: 0xF012 is still a move.
constexpr uint32_t kScMove = 0xF010;
constexpr uint32_t kScMinimize = 0xF020;
constexpr uint32_t kScMaximize = 0xF030;
constexpr uint32_t kScNextWindow = 0xF040;
constexpr uint32_t kScPrevWindow = 0xF050;
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kScVScroll = 0xF070;
constexpr uint32_t kScHScroll = 0xF080;
constexpr uint32_t kScMouseMenu = 0xF090;
constexpr uint32_t kScKeyMenu = 0xF100;
constexpr uint32_t kScArrange = 0xF110;
constexpr uint32_t kScRestore = 0xF120;
constexpr uint32_t kScTaskList = 0xF130;
constexpr uint32_t kScScreenSave = 0xF140;
constexpr uint32_t kScHotKey = 0xF150;
constexpr uint32_t kScDefault = 0xF160;
constexpr uint32_t kScMonitorPower = 0xF170;
constexpr uint32_t kScContextHelp = 0xF180;

// Invalidation.
constexpr uint32_t kRdwInvalidate = 0x0001;
constexpr uint32_t kRdwInternalPaint = 0x0002;
constexpr uint32_t kRdwErase = 0x0004;
// The opposite of kRdwInvalidate. Internal paint, erase, children and frame have such pairs too,
// so a clear bit means "leave as it is" and not the opposite action.
constexpr uint32_t kRdwValidate = 0x0008;
constexpr uint32_t kRdwNoInternalPaint = 0x0010;
constexpr uint32_t kRdwNoErase = 0x0020;
constexpr uint32_t kRdwNoChildren = 0x0040;
constexpr uint32_t kRdwAllChildren = 0x0080;
constexpr uint32_t kRdwUpdateNow = 0x0100;
constexpr uint32_t kRdwEraseNow = 0x0200;
constexpr uint32_t kRdwFrame = 0x0400;
constexpr uint32_t kRdwNoFrame = 0x0800;

// Mouse message flags.
constexpr uint32_t kMkLButton = 0x0001;
// These are bits and arrive combined: the left button held with Shift gives 0x0005. Test with AND,
// not with equality.
constexpr uint32_t kMkRButton = 0x0002;
constexpr uint32_t kMkShift = 0x0004;
constexpr uint32_t kMkControl = 0x0008;
constexpr uint32_t kMkMButton = 0x0010;

// Activation.
constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;
constexpr uint32_t kWaClickActive = 2;
constexpr int kMaActivate = 1;
// "Eat" means the window is activated but the click that did so is dropped, so no button message
// follows.
constexpr int kMaActivateAndEat = 2;
constexpr int kMaNoActivate = 3;
constexpr int kMaNoActivateAndEat = 4;

// WM_SIZE kinds.
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;

// WM_NCCALCSIZE results.
constexpr uint32_t kWvrValidRects = 0x0400;

// PeekMessage.
constexpr uint32_t kPmNoRemove = 0x0000;
// kPmNoRemove is zero, so a missing kPmRemove leaves the message in the queue and a loop that
// peeks in that way finds the same one again.
constexpr uint32_t kPmRemove = 0x0001;
constexpr uint32_t kPmNoYield = 0x0002;

// Hooks.
constexpr int kWhCbt = 5;
// The kHcbt values are the codes a kWhCbt hook receives. This first one is zero, so it must not be
// taken for "no code".
constexpr int kHcbtMoveSize = 0;
constexpr int kHcbtMinMax = 1;
constexpr int kHcbtCreateWnd = 3;
constexpr int kHcbtDestroyWnd = 4;
constexpr int kHcbtActivate = 5;
constexpr int kHcbtSetFocus = 9;

// Standard command ids, which are also the answers of a message box.
constexpr int kIdOk = 1;
// Also the answer to Escape or the close button in a box that has a Cancel button, so it does not
// prove that the button itself was pressed.
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Message-box styles: the buttons in the low bits, then the icon, the modality and the rest.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbAbortRetryIgnore = 0x2;
constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbRetryCancel = 0x5;
// The button set is a number in this field, not separate flags: kMbYesNoCancel (3) contains the
// bits of values 1 and 2. Mask first, then compare.
constexpr uint32_t kMbTypeMask = 0xF;
constexpr uint32_t kMbIconHand = 0x10;
constexpr uint32_t kMbIconStop = kMbIconHand;
constexpr uint32_t kMbIconError = kMbIconHand;
constexpr uint32_t kMbIconQuestion = 0x20;
// Equal to the hand and question values combined, so it too must be compared after masking with
// kMbIconMask. A plain AND with kMbIconHand would match a warning.
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr uint32_t kMbIconWarning = kMbIconExclamation;
constexpr uint32_t kMbIconAsterisk = 0x40;
constexpr uint32_t kMbIconInformation = kMbIconAsterisk;
constexpr uint32_t kMbIconMask = 0xF0;
// Zero, so a style that names no default button selects the first one.
constexpr uint32_t kMbDefButton1 = 0x000;
constexpr uint32_t kMbDefButton2 = 0x100;
constexpr uint32_t kMbDefButton3 = 0x200;
constexpr uint32_t kMbDefMask = 0xF00;
// Also zero: application-modal is what remains when neither of the next two bits is set.
constexpr uint32_t kMbApplModal = 0x0000;
constexpr uint32_t kMbSystemModal = 0x1000;
constexpr uint32_t kMbTaskModal = 0x2000;
constexpr uint32_t kMbSetForeground = 0x10000;
constexpr uint32_t kMbTopmost = 0x40000;

// WM_SETICON kinds.
constexpr WParam kIconSmall = 0;
constexpr WParam kIconBig = 1;

// WM_HELP kinds.
constexpr int kHelpInfoWindow = 0x0001;
constexpr int kHelpInfoMenuItem = 0x0002;

// ---- Records ----
struct Msg {
  // Null for a message posted to the thread rather than to a window. Dispatching such a message
  // reaches no window procedure, so a loop has to handle it itself.
  Hwnd hwnd = nullptr;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  uint32_t time = 0;
  // The pointer's position in screen coordinates when the message was made. The drag loops use
  // this rather than the lParam, whose coordinates depend on the kind of message.
  Point pt;
};

// The height comes before the width and y before x, the reverse of the argument order of window
// creation. An initializer list in the usual order would swap them without an error.
struct CreateStruct {
  void* lpCreateParams = nullptr;
  Hinstance hInstance = nullptr;
  Hmenu hMenu = nullptr;
  Hwnd hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  uint32_t style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;  // a name, or a class atom as MakeIntAtom
  uint32_t dwExStyle = 0;
};

// The lParam of kHcbtCreateWnd. It points at the creation record itself, so a hook can change the
// position or size before the window is placed.
struct CbtCreateWnd {
  CreateStruct* lpcs = nullptr;
  Hwnd hwndInsertAfter = nullptr;
};

// A coordinate pair counts only if its "No" flag is clear in flags. A handler that edits the
// position must therefore also clear kSwpNoMove for it to take effect.
struct WindowPos {
  Hwnd hwnd = nullptr;
  Hwnd hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t flags = 0;
};

// On entry rgrc[0] is the proposed window rectangle, and on return the same slot holds the client
// rectangle. The other two matter for copying old contents, together with kWvrValidRects.
struct NcCalcSizeParams {
  Rect rgrc[3];
  WindowPos* lppos = nullptr;
};

// Filled with defaults before it is sent, so a handler need change only the limits it cares about.
// The sizing loop then clamps width and height to the two track sizes.
struct MinMaxInfo {
  Point ptReserved;
  Point ptMaxSize;
  Point ptMaxPosition;
  Point ptMinTrackSize;
  Point ptMaxTrackSize;
};

// While the change is pending, a handler may alter styleNew; styleOld is for comparison.
struct StyleStruct {
  uint32_t styleOld = 0;
  uint32_t styleNew = 0;
};

// Filled when painting begins and handed back when it ends, so the same record must last for the
// whole paint.
struct PaintStruct {
  Hdc hdc = nullptr;
  bool fErase = false;  // true when the background still needs erasing
  Rect rcPaint;
  bool fRestore = false;
  bool fIncUpdate = false;
  uint8_t rgbReserved[32] = {};
};

// The length is preset because callees use it to recognize the record. Zeroing the whole record
// after construction would lose it.
struct WindowPlacement {
  uint32_t length = sizeof(WindowPlacement);
  uint32_t flags = 0;
  uint32_t showCmd = 0;
  Point ptMinPosition;
  Point ptMaxPosition;
  Rect rcNormalPosition;
};

// The lParam of kWmHelp. MousePos is in screen coordinates, and iContextType tells whether
// hItemHandle is a window or a menu.
struct HelpInfo {
  uint32_t cbSize = sizeof(HelpInfo);
  int iContextType = kHelpInfoWindow;
  int iCtrlId = 0;
  Handle hItemHandle = nullptr;
  uintptr_t dwContextId = 0;
  Point MousePos;
};

// Common head of the notification records. A control's larger record begins with it, so the
// receiver reads code first and then casts the same pointer to the full type.
struct NmHdr {
  Hwnd hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  uint32_t code = 0;
};

// One request to paint one item. itemAction says why it is needed and itemState how the item
// should look; both are sets of bits from the constants below.
struct DrawItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemAction = 0;
  uint32_t itemState = 0;
  Hwnd hwndItem = nullptr;
  Hdc hDC = nullptr;
  Rect rcItem;
  uintptr_t itemData = 0;
};

// The owner answers by writing itemWidth and itemHeight into this record, so the sender must read
// them back after the message returns.
struct MeasureItemStruct {
  uint32_t CtlType = 0;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemWidth = 0;
  uint32_t itemHeight = 0;
  uintptr_t itemData = 0;
};

// Owner-draw kinds and states.
constexpr uint32_t kOdtMenu = 1;
constexpr uint32_t kOdtListBox = 2;
constexpr uint32_t kOdtComboBox = 3;
constexpr uint32_t kOdtButton = 4;
constexpr uint32_t kOdtStatic = 5;
// The actions may arrive together. An owner that redraws the whole item for whichever action comes
// can ignore the difference.
constexpr uint32_t kOdaDrawEntire = 0x0001;
constexpr uint32_t kOdaSelect = 0x0002;
constexpr uint32_t kOdaFocus = 0x0004;
constexpr uint32_t kOdsSelected = 0x0001;
constexpr uint32_t kOdsGrayed = 0x0002;
constexpr uint32_t kOdsDisabled = 0x0004;
constexpr uint32_t kOdsChecked = 0x0008;
constexpr uint32_t kOdsFocus = 0x0010;
constexpr uint32_t kOdsDefault = 0x0020;

}  // namespace plat
