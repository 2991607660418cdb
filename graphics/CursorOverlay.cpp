/*
 * Keeps the one mouse cursor and paints it into a surface in a way that can be undone. Draw first
 * copies the pixels about to be covered into the save surface and then draws the image over them;
 * Restore copies them back to where Draw took them. The calls share gCursor, whose save surface
 * holds one patch, so a Draw has to be undone before the next one overwrites that patch.
 */
#include "graphics/CursorOverlay.h"

#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"

namespace {

struct CursorState {
  Point2I hotSpot{0, 0};
  Point2I position{0, 0};
  // Restore goes by this and not by position, so a SetPosition between Draw and Restore does not
  // shift the patch.
  Point2I drawnPosition{0, 0};
  GFXMemSurface* saveSurface = nullptr;  // owned
  GFXBitmap* image = nullptr;            // not owned
  bool drawn = false;
};

CursorState gCursor;

i32 ImageHeight(const GFXBitmap* image) {
  return image->height < 0 ? -image->height : image->height;
}

bool SaveSurfaceHolds(const GFXBitmap* image) {
  return gCursor.saveSurface && gCursor.saveSurface->GetWidth() >= image->width &&
         gCursor.saveSurface->GetHeight() >= ImageHeight(image);
}

}  // namespace

void CursorOverlay::CreateSaveSurface(i32 width, i32 height) {
  DestroySaveSurface();
  gCursor.saveSurface = GFXMemSurface::Create(width, height, 8);
}

void CursorOverlay::DestroySaveSurface() {
  delete gCursor.saveSurface;
  gCursor.saveSurface = nullptr;
}

void CursorOverlay::SetImage(GFXBitmap* image, const Point2I* hotSpot) {
  gCursor.image = image;
  gCursor.hotSpot = hotSpot ? *hotSpot : Point2I(0, 0);
  if (image && image->width > 0 && !SaveSurfaceHolds(image))
    CreateSaveSurface(image->width, ImageHeight(image));
}

void CursorOverlay::SetPosition(const Point2I* position) {
  if (position) gCursor.position = *position;
}

void CursorOverlay::Draw(GFXSurface* surface) {
  GFXBitmap* image = gCursor.image;
  if (!image || !surface) {
    gCursor.drawn = false;
    return;
  }
  // Asked again here because CreateSaveSurface and DestroySaveSurface can change the surface after
  // SetImage.
  if (!SaveSurfaceHolds(image)) CreateSaveSurface(image->width, ImageHeight(image));
  if (!gCursor.saveSurface) {
    gCursor.drawn = false;  // nowhere to keep the pixels: the cursor is not drawn
    return;
  }
  gCursor.drawn = true;
  gCursor.drawnPosition = gCursor.position;
  GFXMemSurface* save = gCursor.saveSurface;
  save->AddLock();
  const RectI whole(0, 0, surface->GetWidth() - 1, surface->GetHeight() - 1);
  // With the cursor at (100, 50) and hot spot (3, 2) this is (-97, -48), which brings surface
  // pixel (97, 48) to the save surface's corner.
  const Point2I saveAt(gCursor.hotSpot.x - gCursor.drawnPosition.x,
                       gCursor.hotSpot.y - gCursor.drawnPosition.y);
  save->Blit(surface, &whole, &saveAt);
  save->ReleaseLock();

  surface->AddLock();
  const RectI source(0, 0, image->width - 1, ImageHeight(image) - 1);
  const Point2I at(gCursor.position.x - gCursor.hotSpot.x, gCursor.position.y - gCursor.hotSpot.y);
  DrawBitmapRectOnSurface(surface, image, &source, &at, 0);
  surface->ReleaseLock();
}

void CursorOverlay::Restore(GFXSurface* surface) {
  if (!gCursor.drawn || !surface || !gCursor.saveSurface) return;
  surface->AddLock();
  // Near an edge the saved patch hangs over the surface and has to be clipped.
  surface->AddFlags(GFXSurface::RectClip);
  GFXMemSurface* save = gCursor.saveSurface;
  const RectI whole(0, 0, save->GetWidth() - 1, save->GetHeight() - 1);
  const Point2I at(gCursor.drawnPosition.x - gCursor.hotSpot.x,
                   gCursor.drawnPosition.y - gCursor.hotSpot.y);
  surface->Blit(save, &whole, &at);
  surface->ReleaseLock();
}

GFXMemSurface* CursorOverlay::GetSaveSurface() { return gCursor.saveSurface; }

bool CursorOverlay::IsDrawn() { return gCursor.drawn; }
