/*
 * Keeps the surface that the engine's polygons go to and brackets each frame's drawing on it.
 * BeginPolygonTarget makes a target current, locks its surface and opens the back-end's frame;
 * EndPolygonTarget undoes these steps in reverse and leaves no current target. The sub-pixel bits
 * are held both in the target and in gPolygonRequest, so change them through the functions here.
 */
#include "graphics/PolygonTarget.h"

#include "graphics/GFXSurface.h"
#include "graphics/PolygonSubmit.h"

PolygonTarget* gPolygonTarget = nullptr;

void InitPolygonTarget(PolygonTarget* target, GFXSurface* surface) {
  if (!target) return;
  target->surface = surface;
  target->materialList = nullptr;
  target->subpixelBits = 0;
  target->flags = 0;
  gPolygonRequest.subpixelBits = 0;
}

void PolygonTarget::SetSubpixelBits(PolygonTarget* target, i32 bits) {
  if (!target) return;
  // The rasteriser shifts by these bits; a shift past 16 would leave no integer part.
  if (bits < 0) bits = 0;
  if (bits > 16) bits = 16;
  target->subpixelBits = bits;
  target->flags = bits != 0 ? (target->flags | kSubpixelFlag) : (target->flags & ~kSubpixelFlag);
  gPolygonRequest.subpixelBits = bits;
}

void* PolygonTarget::SwapMaterialList(PolygonTarget* target, void* list) {
  if (!target) return nullptr;
  void* previous = target->materialList;
  target->materialList = list;
  return previous;
}

bool PolygonTarget::SetRectClip(PolygonTarget* target, bool on) {
  GFXSurface* surface = GetSurface(target);
  if (!surface) return false;
  const bool was = surface->TestFlags(GFXSurface::RectClip) != 0;
  if (on) {
    surface->AddFlags(GFXSurface::RectClip);
  } else {
    surface->ClearFlags(GFXSurface::RectClip);
  }
  return was;
}

bool BeginPolygonTarget(PolygonTarget* target) {
  gPolygonTarget = target;
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  if (!surface) return false;
  surface->AddLock();
  // A back-end that batches its polygons (Direct3D) opens its frame; the others do nothing.
  BeginSurfaceFrame(surface);
  // A Direct3D page counts as ready although it is no longer locked, because D3DBeginFrame takes
  // its locks off for the frame.
  return surface->IsLocked() || surface->GetKind() == GFXSurface::KindDirect3D;
}

bool EndPolygonTarget(PolygonTarget* target) {
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  bool released = false;
  // The frame ends before the lock is tested: D3DEndFrame puts back the locks taken off at its
  // start, and only then is there one to release.
  if (surface) EndSurfaceFrame(surface);
  if (surface && surface->IsLocked()) {
    surface->ReleaseLock();
    released = true;
  }
  gPolygonTarget = nullptr;
  return released;
}

void DrawMaterialLine(PolygonTarget* target, u32 colour, const Point2I& from, const Point2I& to) {
  DrawLineOnSurface(PolygonTarget::GetSurface(target), &from, &to, colour);
}
