// What the DirectDraw and the Direct3D halves of the display module tell each other.
#pragma once

#include <cstdint>

#include "platform/display/DirectDraw.h"

namespace plat::display {

struct SurfaceMemory {
  uint8_t* bits = nullptr;
  int pitch = 0, width = 0, height = 0, bpp = 0;
  uint32_t caps = 0;
  bool lost = false;
  bool keyed = false;
  uint32_t key = 0;
  DdPixelFormat format;
};
// False for a surface that no longer exists. The bits move on Flip: ask again each time.
bool DescribeSurface(DirectDrawSurface* surface, SurfaceMemory* out);
// Something was drawn into the surface; the host shows it if it is the front.
void MarkSurfaceChanged(DirectDrawSurface* surface);

HResult QueryDirect3D(DirectDraw* owner, const Guid& iid, void** out);
HResult QuerySurfaceInterface(DirectDrawSurface* surface, const Guid& iid, void** out);
bool ChargeTextureMemory(uint32_t bytes);
void RefundTextureMemory(uint32_t bytes);

}  // namespace plat::display
