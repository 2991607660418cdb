// A canvas and a host that record what the chart view does with them, and a fixture that
// installs both on a fresh view over a scripted aircraft.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "navigation/chart/ChartCanvas.h"
#include "navigation/chart/MapHost.h"
#include "navigation/chart/MapView.h"

// Holds one drawing call with the pen, brush, text colour and font in force at that moment, so a
// later SetPen leaves it unchanged. The layout of v follows the op: a line has x0, y0, x1, y1,
// while a text has its position.
struct CanvasCall {
  std::string op;  // "line", "polyline", "ellipse", "triangle", "pixel", "text"
  int pen = 0, width = 0, brush = 0, text = 0;
  ChartFont font = ChartFont::Label;
  std::vector<int> v;  // coordinates
  std::string s;       // the text
};

// The setters only change the current state; the drawing methods go through Add, which stamps that
// state on a new entry at the end of calls.
class RecordingCanvas : public ChartCanvas {
 public:
  // Drops the recorded calls but keeps the pen, brush and font, so tests see what was drawn since
  // the last clear.
  void Clear() override { calls.clear(); }
  void SetPen(int index, int w) override {
    pen = index;
    width = w;
  }
  void SetBrush(int index) override { brush = index; }
  void SetTextColor(int index) override { text = index; }
  void SetFont(ChartFont f) override { font = f; }
  void Line(int x0, int y0, int x1, int y1) override { Add("line", {x0, y0, x1, y1}); }
  void Polyline(const plat::Point* p, int n) override {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
      v.push_back(p[i].x);
      v.push_back(p[i].y);
    }
    Add("polyline", v);
  }
  void Ellipse(int l, int t, int r, int b) override { Add("ellipse", {l, t, r, b}); }
  void Triangle(plat::Point a, plat::Point b, plat::Point c) override {
    Add("triangle", {a.x, a.y, b.x, b.y, c.x, c.y});
  }
  // The colour goes into the recorded call alone; the current pen stays as it was for the lines
  // that follow.
  void SetPixel(int x, int y, int index) override {
    Add("pixel", {x, y});
    calls.back().pen = index;
  }
  void Text(int x, int y, const char* t) override {
    Add("text", {x, y});
    calls.back().s = t;
  }
  // Fixed metrics make layouts predictable without real fonts: "KAAA" measures 24 by 12, or 16 by
  // 8 in the small font.
  plat::Size TextExtent(const char* t) override {
    const int n = static_cast<int>(std::string(t).size());
    return font == ChartFont::Small ? plat::Size{4 * n, 8} : plat::Size{6 * n, 12};
  }
  // The call list stands in for the bitmap: restoring forgets whatever was drawn after the save,
  // but does not bring back the pen or brush.
  void SaveBackground() override { saved = calls; }
  void RestoreBackground() override { calls = saved; }

  std::vector<CanvasCall> Of(const std::string& op) const {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const CanvasCall& c : calls)
      if (c.op == "text") out.push_back(c.s);
    return out;
  }
  bool HasText(const std::string& t) const {
    for (const CanvasCall& c : calls)
      if (c.op == "text" && c.s == t) return true;
    return false;
  }

  std::vector<CanvasCall> calls, saved;
  int pen = 0, width = 1, brush = 0, text = 0;
  ChartFont font = ChartFont::Label;

 private:
  void Add(const char* op, std::vector<int> v) {
    CanvasCall c;
    c.op = op;
    c.pen = pen;
    c.width = width;
    c.brush = brush;
    c.text = text;
    c.font = font;
    c.v = std::move(v);
    calls.push_back(c);
  }
};

class RecordingHost : public MapHost {
 public:
  struct Placed {
    int x, y, w, h;
    bool shown;
  };
  // Placing a control also shows it again after HideControl.
  void PlaceControl(int id, int x, int y, int w, int h) override {
    controls[id] = {x, y, w, h, true};
  }
  void HideControl(int id) override { controls[id].shown = false; }
  void SetControlText(int id, const char* t) override { texts[id] = t; }
  void InvalidateControl(int) override {}
  // A constant offset stands in for the chart's place in the dialog, so chart pixel (0, 100)
  // becomes (52, 134). Caption tests rely on these two numbers.
  plat::Point ChartToDialog(plat::Point p) override { return {p.x + 52, p.y + 34}; }
  void SetButtonEnabled(int command, bool on) override { enabled[command] = on; }
  void SetButtonChecked(int command, bool on) override { checked[command] = on; }
  void ReleaseButton(int command) override {
    enabled[command] = true;
    checked[command] = false;
  }
  bool IsButtonChecked(int command) override { return checked[command]; }
  void InvalidateChart() override { ++invalidations; }
  // Records the id in every case, but reports success only for 0 and the two zoom cursors.
  bool SetChartCursor(int id) override {
    cursor = id;
    return id == 0 || id == chart::kCursorZoomIn || id == chart::kCursorZoomOut;
  }
  void ShowWaitCursor() override {}
  void ShowArrowCursor() override {}
  // Returns at once with placementResult, which a test can change beforehand to play another
  // dialog outcome.
  intptr_t RunPlacementDialog(PlacementTool tool, int record) override {
    dialogs.push_back({tool, record});
    return placementResult;
  }

  // The count check comes first because indexing the map would add an entry for a control that was
  // never placed.
  int ShownCount(const int* ids, int n) {
    int shown = 0;
    for (int i = 0; i < n; ++i)
      if (controls.count(ids[i]) && controls[ids[i]].shown) ++shown;
    return shown;
  }

  std::map<int, Placed> controls;
  std::map<int, std::string> texts;
  std::map<int, bool> enabled, checked;
  int invalidations = 0;
  int cursor = -1;
  std::vector<std::pair<PlacementTool, int>> dialogs;
  intptr_t placementResult = 1;
};
