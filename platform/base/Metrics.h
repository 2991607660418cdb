// System colours and metrics of the virtual desktop, with the classic values the system's
// layouts were designed against, and the desktop size (a platform setting).
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

// System colour indices.
constexpr int kColorScrollBar = 0;
constexpr int kColorBackground = 1;
constexpr int kColorDesktop = kColorBackground;
constexpr int kColorActiveCaption = 2;
constexpr int kColorInactiveCaption = 3;
constexpr int kColorMenu = 4;
constexpr int kColorWindow = 5;
constexpr int kColorWindowFrame = 6;
constexpr int kColorMenuText = 7;
constexpr int kColorWindowText = 8;
constexpr int kColorCaptionText = 9;
constexpr int kColorActiveBorder = 10;
constexpr int kColorInactiveBorder = 11;
constexpr int kColorAppWorkspace = 12;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnFace = 15;
constexpr int kColor3dFace = kColorBtnFace;
constexpr int kColorBtnShadow = 16;
constexpr int kColor3dShadow = kColorBtnShadow;
constexpr int kColorGrayText = 17;
constexpr int kColorBtnText = 18;
constexpr int kColorInactiveCaptionText = 19;
constexpr int kColorBtnHighlight = 20;
constexpr int kColor3dHighlight = kColorBtnHighlight;
constexpr int kColor3dDkShadow = 21;
constexpr int kColor3dLight = 22;
constexpr int kColorInfoText = 23;
constexpr int kColorInfoBk = 24;
constexpr int kColorHotLight = 26;
constexpr int kColorGradientActiveCaption = 27;
constexpr int kColorGradientInactiveCaption = 28;
constexpr int kSysColorCount = 29;

ColorRef GetSysColor(int index);
// A brush that always paints the current system colour; never deleted.
Hbrush GetSysColorBrush(int index);
bool SetSysColors(int count, const int* indices, const ColorRef* colors);

// System metric indices.
constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;
constexpr int kSmCxVScroll = 2;
constexpr int kSmCyHScroll = 3;
constexpr int kSmCyCaption = 4;
constexpr int kSmCxBorder = 5;
constexpr int kSmCyBorder = 6;
constexpr int kSmCxDlgFrame = 7;
constexpr int kSmCyDlgFrame = 8;
constexpr int kSmCxFixedFrame = kSmCxDlgFrame;
constexpr int kSmCyFixedFrame = kSmCyDlgFrame;
constexpr int kSmCyVThumb = 9;
constexpr int kSmCxHThumb = 10;
constexpr int kSmCxIcon = 11;
constexpr int kSmCyIcon = 12;
constexpr int kSmCxCursor = 13;
constexpr int kSmCyCursor = 14;
constexpr int kSmCyMenu = 15;
constexpr int kSmCxFullScreen = 16;
constexpr int kSmCyFullScreen = 17;
constexpr int kSmMousePresent = 19;
constexpr int kSmCyVScroll = 20;
constexpr int kSmCxHScroll = 21;
constexpr int kSmDebug = 22;
constexpr int kSmSwapButton = 23;
constexpr int kSmCxMin = 28;
constexpr int kSmCyMin = 29;
constexpr int kSmCxSize = 30;
constexpr int kSmCySize = 31;
constexpr int kSmCxFrame = 32;
constexpr int kSmCyFrame = 33;
constexpr int kSmCxSizeFrame = kSmCxFrame;
constexpr int kSmCySizeFrame = kSmCyFrame;
constexpr int kSmCxMinTrack = 34;
constexpr int kSmCyMinTrack = 35;
constexpr int kSmCxDoubleClk = 36;
constexpr int kSmCyDoubleClk = 37;
constexpr int kSmCxIconSpacing = 38;
constexpr int kSmCyIconSpacing = 39;
constexpr int kSmMenuDropAlignment = 40;
constexpr int kSmCMouseButtons = 43;
constexpr int kSmCxEdge = 45;
constexpr int kSmCyEdge = 46;
constexpr int kSmCxSmIcon = 49;
constexpr int kSmCySmIcon = 50;
constexpr int kSmCySmCaption = 51;
constexpr int kSmCxSmSize = 52;
constexpr int kSmCySmSize = 53;
constexpr int kSmCxMenuSize = 54;
constexpr int kSmCyMenuSize = 55;
constexpr int kSmCxMinimized = 57;
constexpr int kSmCyMinimized = 58;
constexpr int kSmCxMaxTrack = 59;
constexpr int kSmCyMaxTrack = 60;
constexpr int kSmCxMaximized = 61;
constexpr int kSmCyMaximized = 62;
constexpr int kSmCxMenuCheck = 71;
constexpr int kSmCyMenuCheck = 72;
constexpr int kSmCxVirtualScreen = 78;
constexpr int kSmCyVirtualScreen = 79;
constexpr int kSmCMonitors = 80;

int GetSystemMetrics(int index);

// The virtual desktop the host window shows. It defaults to the outer size of a 640 by
// 480 client area with a fixed frame, a caption and a one-line menu bar; the setting
// KESTRO_DESKTOP=WIDTHxHEIGHT or SetDesktopSize (before the first window) changes it.
Size GetDesktopSize();
bool SetDesktopSize(int width, int height);
// Dots per inch the display reports.
constexpr int kScreenDpi = 96;

}  // namespace plat
