// How the SDL back-end shows the desktop's frames in its window.
//
// A frame the size of the window goes straight into the window's own surface: no renderer is
// made, so a machine without a GPU does not load a software GL driver (with its threads and
// its mapped libraries) just to copy pixels. A window of another size (resized or maximised)
// is scaled by SDL's software renderer, with black bars where the shapes differ. Full screen
// flips through an accelerated renderer synchronised with the display, which is made only
// then.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/backend/Host.h"

namespace plat {

class SdlPresenter {
 public:
  SdlPresenter() = default;
  ~SdlPresenter() { Release(); }
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Whether the window can show a frame of this size; sets up what it needs for one.
  bool Prepare(SDL_Window* window, int width, int height, bool fullScreen);
  void Present(SDL_Window* window, const HostFrame& frame, bool fullScreen);
  // True when showing a frame of this size would make the accelerated renderer, which puts a
  // window that was not made for GL in place of the old one (a new native window).
  bool WouldRemakeWindow(SDL_Window* window, int width, int height, bool fullScreen) const;

  // Destroys the renderer and its texture; the window's surface goes with the window.
  void Release();
  // The window was destroyed from outside: its objects are dropped without asking SDL.
  void Forget();

  // Between window pixels and frame pixels (the same while the frame fills the window).
  void WindowToFrame(float wx, float wy, float* fx, float* fy) const;
  void FrameToWindow(int fx, int fy, int* wx, int* wy) const;

 private:
  enum class Mode { None, Surface, Scaled, Flipped };
  Mode Wanted(SDL_Window* window, int width, int height, bool fullScreen) const;
  bool Enter(SDL_Window* window, Mode mode);
  bool SizeTexture(int width, int height);
  bool PresentToSurface(SDL_Window* window, const HostFrame& frame);
  void PresentThroughRenderer(const HostFrame& frame);

  Mode mode_ = Mode::None;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<uint32_t> row_;  // a converted row for a surface of another pixel format
};

}  // namespace plat
