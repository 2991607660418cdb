// The training-video player: one video over the main window, or the training sequence of six
// clips one after the other, with the world paused and the program's sound off while it
// plays. The pause the user had before the video is the one it leaves; the sound comes back
// and the window goes once the last clip has stopped.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

// The world's video-playing flag: the frame driver draws no frame while it is set.
extern bool gVideoPlaying;

class VideoPlayer {
 public:
  static constexpr uint32_t kPopupStyle = 0x91000102;     // visible maximised pop-up, notify mode
  static constexpr uint32_t kSequenceStyle = 0x50000100;  // visible child, notify mode
  static constexpr int kSequenceLength = 6;
  static const char* const kSequence[kSequenceLength];

  void Play(plat::Hwnd parent, plat::Hinstance instance, const char* file);
  void PlaySequence(plat::Hwnd parent, plat::Hinstance instance, const char* file);
  void Close(plat::Hwnd parent);
  // Starts the training sequence at its first clip, as the main window would.
  void StartSequence(plat::Hwnd parent, plat::Hinstance instance);
  // The video window's mode notification to the main window.
  void OnModeNotify(plat::Hwnd parent, plat::Hinstance instance, plat::LParam mode);

  bool IsSequenceRunning() const { return sequenceRunning; }
  bool IsSequenceFinished() const { return sequenceFinished; }
  int GetNextIndex() const { return nextIndex; }
  plat::Hwnd GetWindow() const { return window; }

 private:
  void TakeOver();

  plat::Hwnd window = nullptr;
  bool sequenceRunning = false;
  bool sequenceFinished = false;
  int nextIndex = 0;
  bool pausedBefore = false;
};

extern VideoPlayer gVideoPlayer;

// How the player makes its window: the platform's by default; tests put a fake in its place.
using VideoPlayerFactory = plat::Hwnd (*)(plat::Hwnd parent, plat::Hinstance instance,
                                          uint32_t style, const char* file);
void SetVideoPlayerFactory(VideoPlayerFactory factory);  // null: the platform's
