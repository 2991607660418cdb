// The pop-up help under a right click on the panel: per aircraft type, the hot spots of its
// instruments and controls with the key of each one's text.
#pragma once

#include <cstdint>

class PanelPopups {
 public:
  // One row: enabled, help id, x1, y1, x2, y2 (y relative to the panel y offset, both
  // bounds included). A row of all -1 ends a table.
  struct Row {
    int32_t enabled, helpId, x1, y1, x2, y2;
  };

  PanelPopups() = default;
  // The help id under the point for the aircraft type and view mode, 0 when none.
  int HitTest(int type, int viewMode, int x, int y);
  int ScanTable(const Row* table, int x, int y);
  bool IsInCurrentRow() const;

  // The table of a type (for type 2: 0 main, 1 radio stack, 2 the swapped lower panel).
  static const Row* Table(int type, int which = 0);

 private:
  const Row* row_ = nullptr;
  int32_t x_ = 0;
  int32_t y_ = 0;
};
