// The software mouse cursor: painted into a surface's drawing buffer just before the buffer is
// shown and taken out again just after, so the buffer stays as the program drew it. The
// back-ends' Update and Flip call Draw and Restore for surfaces with the CursorOverlay flag.
#pragma once

#include "foundation/Point.h"
#include "foundation/Types.h"

class GFXBitmap;
class GFXMemSurface;
class GFXSurface;

class CursorOverlay {
 public:
  // Replaces the save surface by an 8-bit memory surface of that size (none on failure).
  static void CreateSaveSurface(i32 width, i32 height);
  static void DestroySaveSurface();
  // The cursor bitmap (not owned; null hides the cursor) and its hot spot. The save surface
  // is made, or grown, to the image's size here, so that every drawn pixel can be restored.
  static void SetImage(GFXBitmap* image, const Point2I* hotSpot);
  static void SetPosition(const Point2I* position);
  // Saves the pixels under the cursor and draws it.
  static void Draw(GFXSurface* surface);
  // Puts the saved pixels back; nothing when no cursor was drawn.
  static void Restore(GFXSurface* surface);

  static GFXMemSurface* GetSaveSurface();
  static bool IsDrawn();
};
