// What the pilot selection and pilot status dialogs decide, apart from their controls: the
// pilots listed, the ones marked for deletion, which name becomes current on OK and whether
// the dialog may be cancelled; and the status rows of the current pilot.
#pragma once

#include <string>
#include <vector>

#include "dialogs/pilot/PilotRecord.h"

class SelectPilotModel {
 public:
  enum class Answer { Done, BadName, MissingName, NotCreated };

  // Lists the pilot files and the current pilot; without one the list offers noPilotName.
  void Open(const std::string& noPilotName);

  const std::vector<std::string>& Names() const { return names; }
  int GetSelected() const { return selected; }
  void Select(int index) {
    selected = index >= 0 && index < static_cast<int>(names.size()) ? index : -1;
  }
  bool HasCurrentPilot() const { return hasCurrent; }
  bool CanDelete() const { return names.size() >= 2; }
  // The selected pilot leaves the list and is marked; its file goes only on OK.
  void MarkSelectedForDeletion();
  const std::vector<std::string>& Marked() const { return marked; }

  // OK with the name in the box: it becomes current, then the marked files go, except the
  // file of the pilot who is now current.
  Answer Accept(const std::string& name);
  // Cancel is allowed only while a current pilot exists; nothing is deleted.
  bool MayCancel() const;
  // The copy a damaged pilot file was kept as while the list was read or a pilot was made
  // current; empty when there was none.
  const std::string& GetDamagedCopy() const { return damagedCopy; }

 private:
  std::string damagedCopy;
  std::vector<std::string> names;
  std::vector<std::string> marked;
  int selected = -1;
  bool hasCurrent = false;
};

// One row of the pilot status list: its text and the mark shown beside it.
enum class PilotStatusMark { Green = 0, Grey = 1, RedCross = 2, None = 3 };
struct PilotStatusRow {
  std::string text;
  PilotStatusMark mark = PilotStatusMark::None;
};
// A row for the logbook's total hours and one for the hours of each flight condition,
// checked when the pilot has flown any.
std::vector<PilotStatusRow> BuildPilotStatusRows(const PilotRecord& record);
