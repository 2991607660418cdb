/*
 * Shows frames in an SDL window by one of three routes: the window's surface, a software renderer
 * or an accelerated one. The route is chosen afresh for each frame: Wanted names it, Enter drops
 * the old route's objects and sets up the new one, and SizeTexture fits the texture where a
 * renderer is used. The surface route has no renderer, so the coordinate conversions take a null
 * renderer_ to mean that window and frame pixels are the same.
 */
#include "platform/backend/SdlPresenter.h"

#include "platform/kernel/System.h"

namespace plat {

namespace {

// Both formats keep red, green and blue in the same bits and differ only in the top byte, so
// converted rows can be written straight into such a surface.
bool IsXrgb32(const SDL_PixelFormat* format) {
  return format->format == SDL_PIXELFORMAT_RGB888 || format->format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

SdlPresenter::Mode SdlPresenter::Wanted(SDL_Window* window, int width, int height,
                                        bool fullScreen) const {
  if (fullScreen) return Mode::Flipped;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return w == width && h == height ? Mode::Surface : Mode::Scaled;
}

bool SdlPresenter::WouldRemakeWindow(SDL_Window* window, int width, int height,
                                     bool fullScreen) const {
  // Once the mode is Flipped the change has already happened, and a window with the OpenGL flag
  // can be used as it is.
  return window && mode_ != Mode::Flipped &&
         Wanted(window, width, height, fullScreen) == Mode::Flipped &&
         !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
}

void SdlPresenter::Release() {
  // The texture goes first: destroying a renderer frees its textures, which would leave this
  // pointer dangling.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  Forget();
}

void SdlPresenter::Forget() {
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  // With no mode set, the next Enter builds everything anew.
  mode_ = Mode::None;
}

bool SdlPresenter::Enter(SDL_Window* window, Mode mode) {
  if (mode == mode_) return true;
  Release();
  if (mode == Mode::Surface) {
    if (!SDL_GetWindowSurface(window)) {
      DebugPrintf("SDL: cannot draw into the window: %s\n", SDL_GetError());
      return false;
    }
  } else {
    if (mode == Mode::Flipped) {
      renderer_ =
          SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    // Serves the scaled mode, and full screen when no accelerated renderer can be made. In that
    // case the mode still becomes Flipped, so the accelerated one is not tried again on each
    // frame.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      DebugPrintf("SDL: cannot draw into the window: %s\n", SDL_GetError());
      return false;
    }
  }
  // Set only after success: a failed attempt leaves the mode at None from Release, and the next
  // frame tries again.
  mode_ = mode;
  return true;
}

// A frame of another size than the last (an exclusive display's mode) gets a texture of its
// size, scaled into the window with black bars where the shapes differ.
bool SdlPresenter::SizeTexture(int width, int height) {
  if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
  SDL_Texture* sized = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!sized) {
    DebugPrintf("SDL: cannot make the desktop texture: %s\n", SDL_GetError());
    return false;
  }
  // The old texture is dropped only once the new one exists, so a failure leaves the texture and
  // its recorded size in step.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = sized;
  textureWidth_ = width;
  textureHeight_ = height;
  // SDL scales and centres by this size, and the coordinate conversions use it too. A 640x480
  // frame on a 1920x1080 window is scaled by 2.25 to 1440x1080, with bars 240 pixels wide at the
  // left and right.
  SDL_RenderSetLogicalSize(renderer_, width, height);
  return true;
}

bool SdlPresenter::Prepare(SDL_Window* window, int width, int height, bool fullScreen) {
  if (!window || width <= 0 || height <= 0) return false;
  if (!Enter(window, Wanted(window, width, height, fullScreen))) return false;
  return mode_ == Mode::Surface || SizeTexture(width, height);
}

void SdlPresenter::Present(SDL_Window* window, const HostFrame& frame, bool fullScreen) {
  if (!Prepare(window, frame.width, frame.height, fullScreen)) return;
  if (mode_ == Mode::Surface) {
    // The window may have changed size since it was asked: then the frame is scaled.
    if (PresentToSurface(window, frame)) return;
    if (!Enter(window, Mode::Scaled) || !SizeTexture(frame.width, frame.height)) return;
  }
  PresentThroughRenderer(frame);
}

bool SdlPresenter::PresentToSurface(SDL_Window* window, const HostFrame& frame) {
  // Asked for on each frame because SDL makes the surface invalid when the window is resized. A
  // size that no longer matches returns false, and Present turns to scaling.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w != frame.width || surface->h != frame.height) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const bool direct = IsXrgb32(surface->format);
  if (!direct) row_.resize(static_cast<size_t>(frame.width));
  for (int y = 0; y < frame.height; ++y) {
    // Rows are stepped by the pitch in bytes, which may be larger than the width times the pixel
    // size.
    auto* line = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    if (direct) {
      ConvertFrameRow(frame, y, reinterpret_cast<uint32_t*>(line));
      continue;
    }
    ConvertFrameRow(frame, y, row_.data());
    SDL_ConvertPixels(frame.width, 1, SDL_PIXELFORMAT_RGB888, row_.data(), frame.width * 4,
                      surface->format->format, line, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
  return true;
}

void SdlPresenter::PresentThroughRenderer(const HostFrame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < frame.height; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(
        static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch));
    ConvertFrameRow(frame, y, out);
    // The texture's format has an alpha byte, so it is made opaque: 0x00123456 becomes 0xFF123456.
    for (int x = 0; x < frame.width; ++x) out[x] |= 0xFF000000u;
  }
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the bars, since the copy covers only the frame's area.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlPresenter::WindowToFrame(float wx, float wy, float* fx, float* fy) const {
  if (renderer_) {
    // SDL takes whole window pixels here, so 10.7 goes in as 10; without a renderer the fraction
    // is kept.
    SDL_RenderWindowToLogical(renderer_, static_cast<int>(wx), static_cast<int>(wy), fx, fy);
    return;
  }
  *fx = wx;
  *fy = wy;
}

void SdlPresenter::FrameToWindow(int fx, int fy, int* wx, int* wy) const {
  if (renderer_) {
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(fx), static_cast<float>(fy), wx, wy);
    return;
  }
  *wx = fx;
  *wy = fy;
}

}  // namespace plat
