// The receiver's bezel: measuring the bitmap into frame tiles and button images, drawing the
// frame and the button strip, the mouse (buttons, moving, resizing, cursors) and, on the
// 172R, the course hand-over to NAV1 and the co-pilot with the waypoint alert.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/World.h"
#include "app/display/MouseCursor.h"
#include "app/resources/ResourceSet.h"
#include "app/services/AtcServices.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "navigation/gps/GPSReceiver.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

using namespace gps;

namespace {

constexpr const char* kBezelFiles[6] = {"172gps.bmp", "bongps.bmp", "bargps.bmp",
                                        "knggps.BMP", "citgps.bmp", "172gps.bmp"};

// Reads pixels of the bitmap; every read is inside it.
struct BezelReader {
  const GFXBitmap* b;
  int w, h;
  uint8_t At(int x, int y) const { return *b->GetAddress(x, y); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // The length of the non-zero run from (x, y) in direction (dx, dy), stopping at the edge.
  int Run(int x, int y, int dx, int dy) const {
    int n = 0;
    while (Inside(x, y) && At(x, y) != 0) {
      ++n;
      x += dx;
      y += dy;
    }
    return n;
  }
};

}  // namespace

bool GPSReceiver::LoadBezel() {
  delete bezel;
  bezel = nullptr;
  if (aircraftType < 0 || aircraftType > 5) return false;
  GFXBitmap* loaded = gCommonResources.LoadBitmap(kBezelFiles[aircraftType], 0);
  if (!loaded) return false;
  if (!MeasureBezel(loaded)) {
    plat::OutputDebugString("GPS: the bezel does not measure; the display stays empty\n");
    delete loaded;
    return false;
  }
  bezel = loaded;
  return true;
}

bool GPSReceiver::MeasureBezel(const GFXBitmap* bitmap) {
  if (!bitmap || bitmap->GetWidth() < 3 || bitmap->GetHeight() < 3) return false;
  const BezelReader r{bitmap, bitmap->GetWidth(), bitmap->GetHeight()};
  const int w = r.w, h = r.h;
  const int left = r.Run(0, h / 2, 1, 0), right = r.Run(w - 1, h / 2, -1, 0);
  const int top = r.Run(w / 2, 0, 0, 1), bottom = r.Run(w / 2, h - 1, 0, -1);
  // A frame must leave an inside: a bitmap of all ink (or none) is no bezel.
  if (left == 0 || right == 0 || top == 0 || bottom == 0 || left + right >= w || top + bottom >= h)
    return false;
  TileRect tiles[8] = {{0, top, left, h - top - bottom},
                       {w - right, top, right, h - top - bottom},
                       {left, 0, w - left - right, top},
                       {left, h - bottom, w - left - right, bottom},
                       {0, 0, left, top},
                       {w - right, 0, right, top},
                       {0, h - bottom, left, bottom},
                       {w - right, h - bottom, right, bottom}};
  TileRect images[26];
  const int x1 = left + 1;
  int y = top + 1;
  for (int row = 0; row < 13; ++row) {
    if (!r.Inside(x1, y) || r.At(x1, y) == 0) return false;
    const int w1 = r.Run(x1, y, 1, 0);
    int x2 = x1 + w1;
    while (r.Inside(x2, y) && r.At(x2, y) == 0) ++x2;
    // The lit image lies beside the normal one, inside the frame.
    if (x2 >= w - right) return false;
    const int w2 = r.Run(x2, y, 1, 0);
    const int hr = r.Run(x1, y, 0, 1);
    images[2 * row] = {x1, y, w1, hr};
    images[2 * row + 1] = {x2, y, w2, hr};
    if (row < 3 && x2 < w - right) images[2 * row].width = x2 + w2 - x1;
    y += hr;
    if (row < 12) {
      while (r.Inside(x1, y) && r.At(x1, y) == 0) ++y;
      if (!r.Inside(x1, y)) return false;
    }
  }
  std::copy(std::begin(tiles), std::end(tiles), frameTiles);
  std::copy(std::begin(images), std::end(images), buttonImages);
  frameLeft = left;
  frameRight = right;
  frameTop = top;
  frameBottom = bottom;
  return true;
}

void GPSReceiver::BlitTile(const TileRect& tile, int32_t x, int32_t y, int32_t maxWidth,
                           int32_t maxHeight) {
  int32_t width = maxWidth ? std::min(tile.width, maxWidth) : tile.width;
  int32_t height = maxHeight ? std::min(tile.height, maxHeight) : tile.height;
  width = std::min(width, displayWidth - x);
  height = std::min(height, displayHeight - y);
  if (width <= 0 || height <= 0 || !bezel) return;
  const RectI clip(x, y, x + width - 1, y + height - 1);
  target_->SetClipRect(&clip);
  const Point2I at(x - tile.x, y - tile.y);
  DrawBitmapOnSurface(target_, bezel, &at, 0);
}

void GPSReceiver::DrawFrame() {
  const RectI whole(0, 0, displayWidth - 1, displayHeight - 1);
  target_->SetClipRect(&whole);
  FillRectOnSurface(target_, &whole, PaletteIndex(BgnFill));
  const int32_t stepY = std::max(1, frameTiles[0].height), stepX = std::max(1, frameTiles[2].width);
  for (int32_t y = frameTop; y < displayHeight - frameBottom; y += stepY) {
    BlitTile(frameTiles[0], 0, y, 0, displayHeight - frameBottom - y);
    BlitTile(frameTiles[1], displayWidth - frameRight, y, 0, displayHeight - frameBottom - y);
  }
  for (int32_t x = frameLeft; x < displayWidth - frameRight; x += stepX) {
    BlitTile(frameTiles[2], x, 0, displayWidth - frameRight - x, 0);
    BlitTile(frameTiles[3], x, displayHeight - frameBottom, displayWidth - frameRight - x, 0);
  }
  BlitTile(frameTiles[4], 0, 0, 0, 0);
  BlitTile(frameTiles[5], displayWidth - frameRight, 0, 0, 0);
  BlitTile(frameTiles[6], 0, displayHeight - frameBottom, 0, 0);
  BlitTile(frameTiles[7], displayWidth - frameRight, displayHeight - frameBottom, 0, 0);
  // The content's clip comes next; the tiles left theirs behind.
  target_->SetClipRect(&whole);
}

void GPSReceiver::LayOutButtons() {
  int hmax = 0, total = 24;
  for (int k = kKeyWaypoint; k <= kKeyZoomIn; k += 2) {
    hmax = std::max(hmax, buttonImages[k].height);
    total += buttonImages[k].width;
  }
  int x = (displayWidth - total) / 2;
  const int y0 = displayHeight - frameBottom / 2 - hmax / 2;
  buttonRects[0] = {x - 4, y0, total + 8, hmax};
  for (int k = kKeyWaypoint; k <= kKeyZoomIn; k += 2) {
    if (k == kKeyMenu || k == kKeyUp || k == kKeyLeft || k == kKeyZoomOut) x += 6;
    const TileRect& image = buttonImages[k];
    buttonRects[k / 2] = {x, y0 + (hmax - image.height) / 2, image.width, hmax};
    x += image.width;
  }
}

void GPSReceiver::DrawButtons() {
  LayOutButtons();
  const RectI whole(0, 0, displayWidth - 1, displayHeight - 1);
  for (int k = kKeyWaypoint; k <= kKeyZoomIn; k += 2) {
    const int lit = (k <= kKeyNear && k == 2 * mode + 6) || (k >= kKeyMenu && k == lastKey);
    BlitTile(buttonImages[k + lit], buttonRects[k / 2].x, buttonRects[k / 2].y, 0, 0);
  }
  target_->SetClipRect(&whole);
  if (lastKey != 0) {
    lastKey = 0;
    RequestRedraw();
  }
}

bool GPSReceiver::HitTest(int x, int y) const {
  return isOpen && x >= displayX && x <= displayX + displayWidth && y >= displayY &&
         y <= displayY + displayHeight;
}

namespace {
bool InRect(const GpsRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
}  // namespace

int GPSReceiver::BorderCode(int gx, int gy, bool stripIsMinusOne) const {
  if (stripIsMinusOne && InRect(buttonRects[0], gx, gy)) return -1;
  int code = 0;
  if (gx < frameLeft) code |= 1;
  if (gx > displayWidth - frameLeft) code |= 2;
  if (gy < frameTop) code |= 4;
  if (gy > displayHeight - frameTop) code |= 8;
  if (code & 12) {
    if (gx < 2 * frameLeft) code |= 1;
    if (gx > displayWidth - 2 * frameLeft) code |= 2;
  }
  if (code & 3) {
    if (gy < 2 * frameTop) code |= 4;
    if (gy > displayHeight - 2 * frameTop) code |= 8;
  }
  return code;
}

void GPSReceiver::OnMouseDown(int x, int y) {
  if (!HitTest(x, y)) return;
  grabX = x - displayX;
  grabY = y - displayY;
  if (InRect(buttonRects[0], grabX, grabY)) {
    for (int i = 3; i <= 12; ++i)
      if (InRect(buttonRects[i], grabX, grabY)) PressKey(2 * i);
    return;
  }
  const int code = BorderCode(grabX, grabY, false);
  resizeEdges = static_cast<uint32_t>(code);
  moving = code == 0;
}

void GPSReceiver::OnMouseMove(int x, int y) {
  if (!isOpen || (!moving && !resizeEdges)) return;
  if (x < 0 || x > 640 || y < 0 || y > 480) return;
  int dx = x - grabX - displayX, dy = y - grabY - displayY;
  const int minimumWidth = std::max(128, buttonRects[0].width + frameLeft + frameRight);
  int nx = displayX, ny = displayY, nw = displayWidth, nh = displayHeight;
  if (moving) {
    nx += dx;
    ny += dy;
    RequestRedraw();
  } else {
    if (resizeEdges & 1) {
      dx = std::min(dx, nw - minimumWidth);
      nx += dx;
      nw -= dx;
    }
    if (resizeEdges & 2) {
      dx = std::max(dx, minimumWidth - nw);
      nw += dx;
      grabX += dx;
    }
    if (resizeEdges & 4) {
      dy = std::min(dy, nh - 144);
      ny += dy;
      nh -= dy;
    }
    if (resizeEdges & 8) {
      dy = std::max(dy, 144 - nh);
      nh += dy;
      grabY += dy;
    }
  }
  SetPlacement(nx, ny, nw, nh);
}

void GPSReceiver::OnMouseUp(int x, int y) {
  if (!moving && !resizeEdges) return;
  OnMouseMove(x, y);
  moving = 0;
  resizeEdges = 0;
}

bool GPSReceiver::SetCursorForPosition(plat::Hwnd window) {
  if (!isOpen) return false;
  int code = 0;
  if (moving) {
    code = -1;
  } else if (resizeEdges) {
    code = static_cast<int>(resizeEdges);
  } else {
    plat::Point p;
    plat::GetCursorPos(&p);
    plat::ScreenToClient(window, &p);
    if (p.x >= displayX && p.x < displayX + displayWidth && p.y >= displayY &&
        p.y < displayY + displayHeight)
      code = BorderCode(p.x - displayX, p.y - displayY, true);
  }
  switch (code) {
    case 1:
    case 2:
      SetMouseCursor(CUR_SIZE_EW);
      break;
    case 4:
    case 8:
      SetMouseCursor(CUR_SIZE_NS);
      break;
    case 5:
    case 10:
      SetMouseCursor(CUR_SIZE_NWSE);
      break;
    case 6:
    case 9:
      SetMouseCursor(CUR_SIZE_NESW);
      break;
    case -1:
      SetMouseCursor(CUR_ARROW);
      break;
    default:
      break;
  }
  return code != 0;
}

void GPSReceiver::SetGpsCourse(double b) {
  if (!gWorld.HasActiveFlightPlan() || courseSet) return;
  gGpsReferenceRadial = static_cast<uint16_t>(static_cast<int64_t>((b + 180.0) * 182.04) & 0xFFFF);
  courseSet = 1;
  if (svc::Atc().IsCoPilotCoursePending()) {
    char line[64];
    std::snprintf(line, sizeof line, "GPS: course %03d handed to the co-pilot\n",
                  static_cast<int>(b + 0.5));
    plat::OutputDebugString(line);
    svc::Atc().SetCoPilotNavCourse(b);
  }
}

void GPSReceiver::CoupleToActiveWaypoint() {
  if (!gWorld.HasActiveFlightPlan()) return;
  const GpsTarget* t = activeTarget.valid ? &activeTarget
                       : fromTarget.valid ? &fromTarget
                                          : nullptr;
  if (!t) return;
  const NavAircraftState a = NavEnv().GetAircraft();
  SetGpsCourse(BearingDegrees((static_cast<double>(t->x) - a.x) / 100.584,
                              (static_cast<double>(t->z) - a.z) / 100.584,
                              svc::Navigation().GetNavOutputs().magneticCorrection));
}

void StepWaypointAlert(bool powered) {
  if (!powered) {
    gWaypointAlertCount = 0;
    gRadioPanel.gpsNavSwitch.SetButton(3, 0);
    return;
  }
  if (gWaypointAlertCount <= 0) return;
  --gWaypointAlertCount;
  gRadioPanel.gpsNavSwitch.SetButton(3, (gWaypointAlertCount & 1) == 0 && gWaypointAlertCount > 0);
}
