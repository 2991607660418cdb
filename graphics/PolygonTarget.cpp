#include "graphics/PolygonTarget.h"

#include "graphics/GFXSurface.h"

PolygonTarget* gPolygonTarget = nullptr;

bool BeginPolygonTarget(PolygonTarget* target) {
  gPolygonTarget = target;
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  if (!surface) return false;
  surface->AddLock();
  return surface->IsLocked();
}

bool EndPolygonTarget(PolygonTarget* target) {
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  bool released = false;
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
