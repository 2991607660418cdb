/*
 * Plays video files in a window that reports its mode changes back, and those reports drive what
 * follows. A stop report ends a single video, or in the training sequence loads the next clip into
 * the same window. The sequenceRunning flag decides which: while it is set, Close leaves the
 * window, the pause and the sound as they are. TakeOver and Close are a pair around the life of a
 * window.
 */
#include "app/VideoPlayer.h"

#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "platform/video/VideoWindow.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

VideoPlayer gVideoPlayer;
bool gVideoPlaying = false;

const char* const VideoPlayer::kSequence[kSequenceLength] = {"train\\f03.avi", "train\\f02.avi",
                                                             "train\\f04.avi", "train\\f05.avi",
                                                             "train\\f06.avi", "train\\f07.avi"};

namespace {

VideoPlayerFactory gFactory = nullptr;

plat::Hwnd MakeWindow(plat::Hwnd parent, plat::Hinstance instance, uint32_t style,
                      const char* file) {
  VideoPlayerFactory make = gFactory ? gFactory : plat::MCIWndCreate;
  return make(parent, instance, style, file);
}

}  // namespace

void SetVideoPlayerFactory(VideoPlayerFactory factory) { gFactory = factory; }

void VideoPlayer::TakeOver() {
  gSoundSystem.Shutdown();
  pausedBefore = gWorld.IsPaused();
  gWorld.SetPaused(1);
}

void VideoPlayer::Play(plat::Hwnd parent, plat::Hinstance instance, const char* file) {
  Close(parent);
  TakeOver();
  window = MakeWindow(parent, instance, kPopupStyle, file);
  if (window) plat::SendMessage(window, plat::kMciPlay, 0, 0);
}

void VideoPlayer::PlaySequence(plat::Hwnd parent, plat::Hinstance instance, const char* file) {
  gVideoPlaying = true;
  if (!sequenceRunning) {
    Close(parent);
    // Close has just cleared the flag, so it is set again.
    gVideoPlaying = true;
    TakeOver();
    window = MakeWindow(parent, instance, kSequenceStyle, file);
  } else if (window) {
    plat::SendMessage(window, plat::kMciWndmOpen, 0, reinterpret_cast<plat::LParam>(file));
  }
  if (window) plat::SendMessage(window, plat::kMciPlay, 0, 0);
}

void VideoPlayer::Close(plat::Hwnd parent) {
  gVideoPlaying = false;
  if (sequenceRunning || !window) return;
  plat::SendMessage(window, plat::kWmClose, 0, 0);
  window = nullptr;
  // The user's own pause outlives the video.
  if (!pausedBefore) gWorld.SetPaused(0);
  gSoundSystem.Init(parent);
}

void VideoPlayer::StartSequence(plat::Hwnd parent, plat::Hinstance instance) {
  sequenceFinished = false;
  // Cleared so that PlaySequence takes its opening branch and makes a new window; set again after
  // the call so that later clips reuse it.
  sequenceRunning = false;
  PlaySequence(parent, instance, kSequence[0]);
  sequenceRunning = true;
  nextIndex = 1;
}

void VideoPlayer::OnModeNotify(plat::Hwnd parent, plat::Hinstance instance, plat::LParam mode) {
  if (mode != plat::kMciModeStop) return;
  Close(parent);
  if (!sequenceRunning) return;
  // nextIndex is 1 after the start, so the first five stops load clips 1 to 5, and the sixth, at
  // 6, falls through to the end.
  if (nextIndex < kSequenceLength) {
    PlaySequence(parent, instance, kSequence[nextIndex++]);
    return;
  }
  // The last clip has stopped: the sequence ends as a single video does.
  sequenceRunning = false;
  sequenceFinished = true;
  Close(parent);
}
