// What the chart draws with: palette-index pens and brushes, GDI lines (the end pixel is not
// set), polylines, ellipses, filled triangles, pixels and transparent text in two fonts. The
// chart view draws through this interface only, so a test can record the calls; the program
// draws into the picture control's 8-bit bitmap through the GDI.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

enum class ChartFont { Label, Small };
constexpr int kNoBrush = -1;

class ChartCanvas {
 public:
  virtual ~ChartCanvas() = default;
  // The whole picture black.
  virtual void Clear() = 0;
  virtual void SetPen(int index, int width) = 0;
  virtual void SetBrush(int index) = 0;  // kNoBrush for none
  virtual void SetTextColor(int index) = 0;
  virtual void SetFont(ChartFont font) = 0;
  virtual void Line(int x0, int y0, int x1, int y1) = 0;
  virtual void Polyline(const plat::Point* points, int count) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void Triangle(plat::Point a, plat::Point b, plat::Point c) = 0;
  virtual void SetPixel(int x, int y, int index) = 0;
  // Text with its top-left corner at (x, y) in the current font and text colour.
  virtual void Text(int x, int y, const char* text) = 0;
  virtual plat::Size TextExtent(const char* text) = 0;
  // The copy of the picture that a drag draws the aircraft symbol over.
  virtual void SaveBackground() = 0;
  virtual void RestoreBackground() = 0;
};

// Draws into an 8-bit DIB section of the skin's palette; the bitmap becomes the picture
// control's image and stays the control's.
class GdiChartCanvas : public ChartCanvas {
 public:
  GdiChartCanvas(plat::Hwnd control, int width, int height);
  ~GdiChartCanvas() override;
  GdiChartCanvas(const GdiChartCanvas&) = delete;
  GdiChartCanvas& operator=(const GdiChartCanvas&) = delete;
  bool IsReady() const { return dc_ != nullptr && bits_ != nullptr; }
  plat::Hbitmap GetBitmap() const { return bitmap_; }

  void Clear() override;
  void SetPen(int index, int width) override;
  void SetBrush(int index) override;
  void SetTextColor(int index) override;
  void SetFont(ChartFont font) override;
  void Line(int x0, int y0, int x1, int y1) override;
  void Polyline(const plat::Point* points, int count) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Triangle(plat::Point a, plat::Point b, plat::Point c) override;
  void SetPixel(int x, int y, int index) override;
  void Text(int x, int y, const char* text) override;
  plat::Size TextExtent(const char* text) override;
  void SaveBackground() override;
  void RestoreBackground() override;

 private:
  // The bitmap is in the canvas's own DC only while a primitive draws: a bitmap can be
  // selected into one DC at a time, and the chart control selects it into its own to paint.
  class Drawing {
   public:
    explicit Drawing(GdiChartCanvas& canvas);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

   private:
    GdiChartCanvas& canvas_;
  };

  void Select(plat::Hgdiobj object, plat::Hgdiobj* current);

  plat::Hwnd control_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  plat::Hdc dc_ = nullptr;
  plat::Hbitmap bitmap_ = nullptr;
  plat::Hbitmap previousImage_ = nullptr;
  uint8_t* bits_ = nullptr;
  std::vector<uint8_t> background_;
  plat::Hgdiobj originalBitmap_ = nullptr;
  plat::Hgdiobj originalPen_ = nullptr;
  plat::Hgdiobj originalBrush_ = nullptr;
  plat::Hpalette originalPalette_ = nullptr;
  plat::Hgdiobj originalFont_ = nullptr;
  plat::Hgdiobj pen_ = nullptr;
  plat::Hgdiobj brush_ = nullptr;
  plat::Hgdiobj labelFont_ = nullptr;
  plat::Hgdiobj smallFont_ = nullptr;
};
