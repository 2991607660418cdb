// The render target of the 3D drawing: the surface the engine's polygons and lines go to
// between BeginPolygonTarget and EndPolygonTarget of a frame, with the sub-pixel precision
// of their coordinates. gPolygonTarget is null outside that bracket.
#pragma once

#include "foundation/Point.h"
#include "foundation/Types.h"

class GFXSurface;

struct PolygonTarget {
  static constexpr u32 kSubpixelFlag = 0x800;  // ORed into every polygon while subpixelBits != 0

  GFXSurface* surface = nullptr;
  // The material list of the shape being drawn, kept here for the 3D engine, which alone
  // knows its type.
  void* materialList = nullptr;
  i32 subpixelBits = 0;  // fraction bits of projected x and y
  u32 flags = 0;

  static GFXSurface* GetSurface(const PolygonTarget* target) {
    return target ? target->surface : nullptr;
  }
  static i32 GetSubpixelBits(const PolygonTarget* target) {
    return target ? target->subpixelBits : 0;
  }
  // Stores the bits (0 to 16; others are held to that range) and keeps the sub-pixel flag
  // and the polygon request in step.
  static void SetSubpixelBits(PolygonTarget* target, i32 bits);
  // Installs the material list the engine's faces index into and returns the previous one.
  static void* SwapMaterialList(PolygonTarget* target, void* list);
  static void* GetMaterialList(const PolygonTarget* target) {
    return target ? target->materialList : nullptr;
  }
  // Switches the rectangle clipping of the target's surface on or off and answers whether it
  // was on. Off, polygons are still held to the surface itself.
  static bool SetRectClip(PolygonTarget* target, bool on);
};

extern PolygonTarget* gPolygonTarget;
inline PolygonTarget* GetPolygonTarget() { return gPolygonTarget; }

// target = (surface, no list, 0 bits, no flags); the polygon request takes its own shading
// records and no sub-pixel bits.
void InitPolygonTarget(PolygonTarget* target, GFXSurface* surface);
// Locks the target's surface and makes the target current; the lock's result.
bool BeginPolygonTarget(PolygonTarget* target);
// Releases the lock when the surface is locked and clears the current target.
bool EndPolygonTarget(PolygonTarget* target);
// A line in pixel coordinates on the target's surface.
void DrawMaterialLine(PolygonTarget* target, u32 colour, const Point2I& from, const Point2I& to);
