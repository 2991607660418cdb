// Icons and cursors: pictures with a hot spot, loaded from the resource provider or made
// from an image, plus the system's own shapes by their ids.
#pragma once

#include "platform/window/ResourceProvider.h"
#include "platform/base/WinTypes.h"

namespace plat {

// System cursor and icon ids.
constexpr uint16_t kIdcArrow = 32512;
constexpr uint16_t kIdcIBeam = 32513;
constexpr uint16_t kIdcWait = 32514;
constexpr uint16_t kIdcCross = 32515;
constexpr uint16_t kIdcUpArrow = 32516;
constexpr uint16_t kIdcSizeNwse = 32642;
constexpr uint16_t kIdcSizeNesw = 32643;
constexpr uint16_t kIdcSizeWe = 32644;
constexpr uint16_t kIdcSizeNs = 32645;
constexpr uint16_t kIdcSizeAll = 32646;
constexpr uint16_t kIdcNo = 32648;
constexpr uint16_t kIdcHand = 32649;
constexpr uint16_t kIdcAppStarting = 32650;
constexpr uint16_t kIdcHelp = 32651;
constexpr uint16_t kIdiApplication = 32512;
constexpr uint16_t kIdiHand = 32513;
constexpr uint16_t kIdiQuestion = 32514;
constexpr uint16_t kIdiExclamation = 32515;
constexpr uint16_t kIdiAsterisk = 32516;
constexpr uint16_t kIdiWinLogo = 32517;

// Loads by id or name: a null module asks for the system's shapes, any other module the
// resource provider (a system id the provider lacks falls back to the system shape).
Hcursor LoadCursor(Hinstance module, const char* name);
Hicon LoadIcon(Hinstance module, const char* name);
Hicon CreateIconFromImage(const IconImage& image, bool cursor);
bool DestroyIcon(Hicon icon);
bool DestroyCursor(Hcursor cursor);
Hicon CopyIcon(Hicon icon);

// Inside the platform: the picture behind an icon or cursor, and a cursor's system id
// (0 for pictures from resources).
const IconImage* LookupIconImage(Hicon icon);
uint16_t SystemCursorId(Hcursor cursor);

}  // namespace plat
