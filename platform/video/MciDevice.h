// The media control commands on a video device of its own, without a window of the video
// class: what an animation control does with a clip. A device is opened on a clip under an
// alias, plays a range of frames (once or repeating) against the clock with a notification
// at its end and, when asked, a signal at every frame; it draws into the window it is given
// at the place put for it, and updates its picture into any device context. Positions are
// frames. These devices play no sound. Answers are 0 or an error code that
// MciGetErrorString turns into a text for the debug output.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

using MciDevice = uint32_t;

// Messages to the windows a device was told to notify.
constexpr uint32_t kMmMciNotify = 0x03B9;  // wParam: kMciNotify*; lParam: the device
constexpr uint32_t kMmMciSignal = 0x03CB;  // wParam: the device; lParam: the frame
constexpr WParam kMciNotifySuccessful = 0x0001;
constexpr WParam kMciNotifySuperseded = 0x0002;
constexpr WParam kMciNotifyAborted = 0x0004;

constexpr uint32_t kMciErrInvalidDevice = 257 + 0;
constexpr uint32_t kMciErrOutOfRange = 257 + 5;
constexpr uint32_t kMciErrCannotOpenFile = 257 + 18;
constexpr uint32_t kMciErrDuplicateAlias = 257 + 32;

// Opens the clip as a device named by the alias (which may be null); notify hears of
// the end of plays started without a window of their own.
uint32_t MciOpenVideo(const char* file, const char* alias, Hwnd notify, MciDevice* device);
uint32_t MciClose(MciDevice device);
MciDevice MciGetDeviceId(const char* alias);  // 0 when no device has it
// Plays from one frame to another (-1: from the current frame, to the last); the notify
// window gets kMmMciNotify at the end, or aborted or superseded when stopped or replayed.
uint32_t MciPlay(MciDevice device, int from, int to, bool repeat, Hwnd notify);
uint32_t MciStop(MciDevice device);
uint32_t MciSeek(MciDevice device, int frame);
uint32_t MciStatusLength(MciDevice device, uint32_t* frames);
uint32_t MciStatusPosition(MciDevice device, uint32_t* frame);
// The clip's palette; the device keeps it.
uint32_t MciStatusPalette(MciDevice device, Hpalette* palette);
// The palette pictures are drawn with on a palette display; a true-colour desktop keeps the
// clip's own colours, so it is only remembered.
uint32_t MciSetVideoPalette(MciDevice device, Hpalette palette);
// The window the pictures are drawn into (null: none).
uint32_t MciWindow(MciDevice device, Hwnd window);
// The clip's frame rectangle, and where in the window pictures go (empty: the frame size at
// the top-left).
uint32_t MciWhereSource(MciDevice device, Rect* source);
uint32_t MciPutDestination(MciDevice device, const Rect& destination);
// Draws the current frame at the destination into the device context.
uint32_t MciUpdate(MciDevice device, Hdc dc);
// Every frame shown from now on sends kMmMciSignal to the window (null: no more signals).
uint32_t MciSignalEveryFrame(MciDevice device, Hwnd notify);
bool MciGetErrorString(uint32_t error, char* text, int size);

}  // namespace plat
