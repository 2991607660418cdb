/*
 * Draws the chart's primitives through the GDI into an 8-bit bitmap that a control displays. The
 * constructor makes the DC, the bitmap and the fonts and hands the bitmap to the control; the
 * destructor undoes this in reverse dependency order. Each primitive that paints holds a Drawing
 * object, which selects the bitmap for that call, while pen, brush, font and text colour stay
 * selected between calls. Clear and the background copy work on the pixel bytes directly. Until
 * IsReady holds, the drawing methods do nothing.
 */
#include "navigation/chart/ChartCanvas.h"

#include <cstring>

#include "platform/controls/Static.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/skin/Wpl.h"

namespace {

plat::ColorRef Index(int index) { return plat::PaletteIndex(static_cast<uint16_t>(index)); }

// The picture's colour table: the skin's palette, so that the chart's indexes name its colours.
void FillColourTable(plat::RgbQuad* colours) {
  // The entries start zeroed, so without a skin palette the whole colour table is black.
  plat::PaletteEntry entries[256] = {};
  if (plat::Hpalette palette = wplGetPalette()) plat::GetPaletteEntries(palette, 0, 256, entries);
  // A palette entry stores red first and a bitmap colour blue first, hence the swapped order.
  for (int i = 0; i < 256; ++i)
    colours[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

}  // namespace

GdiChartCanvas::GdiChartCanvas(plat::Hwnd control, int width, int height)
    : control_(control), width_(width), height_(height) {
  // CreateDIBSection expects the colour table directly behind the header, so both share one
  // buffer.
  std::vector<uint8_t> info(sizeof(plat::BitmapInfoHeader) + 256 * sizeof(plat::RgbQuad));
  auto* header = reinterpret_cast<plat::BitmapInfoHeader*>(info.data());
  header->biSize = sizeof(plat::BitmapInfoHeader);
  header->biWidth = width;
  // A negative height makes the bitmap top-down: bits_ points to the top row.
  header->biHeight = -height;
  header->biPlanes = 1;
  header->biBitCount = 8;
  header->biCompression = plat::kBiRgb;
  header->biClrUsed = 256;
  FillColourTable(reinterpret_cast<plat::RgbQuad*>(info.data() + sizeof(plat::BitmapInfoHeader)));
  // The control's DC only serves as the model for the memory DC and is released at once.
  plat::Hdc screen = plat::GetDC(control);
  dc_ = plat::CreateCompatibleDC(screen);
  plat::ReleaseDC(control, screen);
  void* bits = nullptr;
  bitmap_ = plat::CreateDIBSection(dc_, reinterpret_cast<plat::BitmapInfo*>(info.data()),
                                   plat::kDibRgbColors, &bits, nullptr, 0);
  bits_ = static_cast<uint8_t*>(bits);
  // On failure the fonts and the control are left alone, and IsReady stays false.
  if (!dc_ || !bitmap_) return;
  labelFont_ = plat::HandleCast<plat::Hgdiobj>(
      plat::CreateFont(12, 6, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, "Sans Serif"));
  smallFont_ = plat::HandleCast<plat::Hgdiobj>(
      plat::CreateFont(8, 4, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, "V Sans Serif"));
  // SelectObject returns the object it replaces. The DC's own objects are kept so that the
  // destructor can put them back before it deletes ours.
  originalBitmap_ = plat::SelectObject(dc_, plat::HandleCast<plat::Hgdiobj>(bitmap_));
  originalFont_ = plat::SelectObject(dc_, labelFont_);
  originalPen_ = plat::GetCurrentObject(dc_, plat::kObjPen);
  originalBrush_ = plat::GetCurrentObject(dc_, plat::kObjBrush);
  plat::SetBkMode(dc_, plat::kTransparent);
  // The pens, brushes and text take their palette indexes from the palette the bitmap's
  // colour table was made of; without it they would name the first twenty colours of the
  // default palette, and every higher index (coasts, borders, the plan's legs) black.
  if (plat::Hpalette palette = wplGetPalette())
    originalPalette_ = plat::SelectPalette(dc_, palette, false);
  // The bitmap was selected only to learn the DC's own one; it is out again before the control
  // receives it.
  plat::SelectObject(dc_, originalBitmap_);
  if (control_) {
    // The template's control is a plain static, so the skin has no picture of its own to
    // put back over the chart; it shows the chart as its bitmap from here on.
    const uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(control_, plat::kGwlStyle));
    // Only the type bits change; the other style bits of the control are kept.
    plat::SetWindowLong(control_, plat::kGwlStyle,
                        static_cast<int32_t>((style & ~plat::kSsTypeMask) | plat::kSsBitmap));
    // The message returns the image shown before, which the destructor hands back.
    previousImage_ = reinterpret_cast<plat::Hbitmap>(plat::SendMessage(
        control_, plat::kStmSetImage, plat::kImageBitmap, reinterpret_cast<plat::LParam>(bitmap_)));
  }
}

GdiChartCanvas::~GdiChartCanvas() {
  // The control has to let go of the bitmap before it is deleted below.
  if (control_ && bitmap_)
    plat::SendMessage(control_, plat::kStmSetImage, plat::kImageBitmap,
                      reinterpret_cast<plat::LParam>(previousImage_));
  if (dc_) {
    // A GDI object must not be deleted while a DC has it selected, so the original objects go back
    // first, then the DC goes, then the objects made here.
    if (originalBitmap_) plat::SelectObject(dc_, originalBitmap_);
    if (originalFont_) plat::SelectObject(dc_, originalFont_);
    if (originalPen_) plat::SelectObject(dc_, originalPen_);
    if (originalBrush_) plat::SelectObject(dc_, originalBrush_);
    if (originalPalette_) plat::SelectPalette(dc_, originalPalette_, false);
    plat::DeleteDC(dc_);
  }
  for (plat::Hgdiobj o :
       {pen_, brush_, labelFont_, smallFont_, plat::HandleCast<plat::Hgdiobj>(bitmap_)})
    if (o) plat::DeleteObject(o);
}

GdiChartCanvas::Drawing::Drawing(GdiChartCanvas& canvas) : canvas_(canvas) {
  plat::SelectObject(canvas_.dc_, plat::HandleCast<plat::Hgdiobj>(canvas_.bitmap_));
}

GdiChartCanvas::Drawing::~Drawing() { plat::SelectObject(canvas_.dc_, canvas_.originalBitmap_); }

// The new object is selected before the old one is deleted, because the old one is in use until
// then. The canvas owns whatever current points to.
void GdiChartCanvas::Select(plat::Hgdiobj object, plat::Hgdiobj* current) {
  plat::SelectObject(dc_, object);
  if (*current) plat::DeleteObject(*current);
  *current = object;
}

void GdiChartCanvas::Clear() {
  // Bitmap rows are padded to four bytes: a width of 301 takes 304 bytes per row. Leaving out the
  // padding would miss the last rows.
  if (IsReady()) std::memset(bits_, 0, static_cast<size_t>(((width_ + 3) & ~3) * height_));
}

void GdiChartCanvas::SetPen(int index, int width) {
  if (!IsReady()) return;
  Select(plat::HandleCast<plat::Hgdiobj>(plat::CreatePen(plat::kPsSolid, width, Index(index))),
         &pen_);
}

void GdiChartCanvas::SetBrush(int index) {
  if (!IsReady()) return;
  if (index == kNoBrush) {
    // The stock brush is not the canvas's to delete, so brush_ becomes null instead of holding it.
    plat::SelectObject(dc_, plat::GetStockObject(plat::kNullBrush));
    if (brush_) plat::DeleteObject(brush_);
    brush_ = nullptr;
    return;
  }
  Select(plat::HandleCast<plat::Hgdiobj>(plat::CreateSolidBrush(Index(index))), &brush_);
}

void GdiChartCanvas::SetTextColor(int index) {
  if (IsReady()) plat::SetTextColor(dc_, Index(index));
}

void GdiChartCanvas::SetFont(ChartFont font) {
  if (IsReady()) plat::SelectObject(dc_, font == ChartFont::Small ? smallFont_ : labelFont_);
}

void GdiChartCanvas::Line(int x0, int y0, int x1, int y1) {
  if (!IsReady()) return;
  const Drawing on(*this);
  plat::MoveToEx(dc_, x0, y0, nullptr);
  plat::LineTo(dc_, x1, y1);
}

void GdiChartCanvas::Polyline(const plat::Point* points, int count) {
  if (!IsReady()) return;
  const Drawing on(*this);
  plat::Polyline(dc_, points, count);
}

void GdiChartCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (!IsReady()) return;
  const Drawing on(*this);
  plat::Ellipse(dc_, left, top, right, bottom);
}

void GdiChartCanvas::Triangle(plat::Point a, plat::Point b, plat::Point c) {
  const plat::Point points[3] = {a, b, c};
  if (!IsReady()) return;
  const Drawing on(*this);
  // Polygon closes the figure itself, outlines it with the current pen and fills it with the
  // current brush.
  plat::Polygon(dc_, points, 3);
}

void GdiChartCanvas::SetPixel(int x, int y, int index) {
  if (!IsReady()) return;
  const Drawing on(*this);
  plat::SetPixelV(dc_, x, y, Index(index));
}

void GdiChartCanvas::Text(int x, int y, const char* text) {
  if (!IsReady()) return;
  const Drawing on(*this);
  plat::TextOut(dc_, x, y, text, static_cast<int>(std::strlen(text)));
}

plat::Size GdiChartCanvas::TextExtent(const char* text) {
  plat::Size size{0, 0};
  // Measuring depends on the font in the DC and not on the bitmap, so no Drawing object is needed.
  // The size is 0 by 0 when the canvas is not ready.
  if (IsReady()) plat::GetTextExtentPoint32(dc_, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

void GdiChartCanvas::SaveBackground() {
  if (!IsReady()) return;
  // The byte count includes the row padding, as in Clear, so the copy can go back in one block.
  const size_t bytes = static_cast<size_t>(((width_ + 3) & ~3) * height_);
  background_.assign(bits_, bits_ + bytes);
}

void GdiChartCanvas::RestoreBackground() {
  // With nothing saved the picture stays as it is.
  if (IsReady() && !background_.empty()) std::memcpy(bits_, background_.data(), background_.size());
}
