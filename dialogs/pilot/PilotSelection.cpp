/*
 * Lists the pilot folder by name, holds the marks for deletion until OK, and adds up logbook hours
 * for display. Open comes first, since it rebuilds names, marks and selection from disk.
 * MarkSelectedForDeletion then moves a name between the two lists in memory, and Accept makes the
 * chosen name current before it removes marked files. Open, Accept and MayCancel each construct
 * their own PilotRecord, so no record is held between calls.
 */
#include "dialogs/pilot/PilotSelection.h"

#include <algorithm>
#include <cstdio>

#include "app/services/UiServices.h"
#include "dialogs/pilot/PilotFiles.h"
#include "platform/kernel/Paths.h"
#include "resources/common/ids.h"

namespace {

// Folds A to Z alone; accented letters compare by their raw char value, whatever the locale.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) < lower(y);
  });
}

std::string FormatHours(double hours) {
  char text[48];
  std::snprintf(text, sizeof text, "%1.1f", hours);
  return text;
}

// The pack's text with its "%s" markers replaced in order.
std::string Fill(std::string text, const std::vector<std::string>& values) {
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    // The search resumes behind the inserted value, so a "%s" inside a value is not filled again.
    // Surplus values are dropped and surplus markers stay in the text.
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

}  // namespace

void SelectPilotModel::Open(const std::string& noPilotName) {
  names.clear();
  marked.clear();
  PilotRecord record;
  hasCurrent = record.LoadCurrent() != 0;
  damagedCopy = record.GetDamagedCopy();
  for (std::string file : pilotfiles::List(PilotRecord::FolderName(), "*.PLT")) {
    // "ANN.PLT" gives "ANN"; a bare ".PLT" has four characters and is skipped.
    if (file.size() > 4) names.push_back(file.substr(0, file.size() - 4));
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  selected = -1;
  if (hasCurrent) {
    for (size_t i = 0; i < names.size(); ++i)
      if (plat::NamesEqual(names[i].c_str(), record.GetName())) selected = static_cast<int>(i);
  } else {
    // Added after the sort, so it stays last whatever its text.
    names.push_back(noPilotName);
    selected = static_cast<int>(names.size()) - 1;
  }
}

void SelectPilotModel::MarkSelectedForDeletion() {
  if (selected < 0 || !CanDelete()) return;
  marked.push_back(names[static_cast<size_t>(selected)]);
  names.erase(names.begin() + selected);
  selected = names.empty() ? -1 : 0;
}

SelectPilotModel::Answer SelectPilotModel::Accept(const std::string& name) {
  if (name.empty()) return Answer::MissingName;
  if (!IsValidPilotName(name)) return Answer::BadName;
  PilotRecord record;
  // Create runs before any removal: when it fails, the files and the marks are still there for
  // another OK.
  const int created = record.Create(name.c_str());
  damagedCopy = record.GetDamagedCopy();
  if (!created) return Answer::NotCreated;
  for (const std::string& gone : marked) {
    // The pilot who is now current keeps the file, even when it was marked before.
    if (plat::NamesEqual(gone.c_str(), name.c_str())) continue;
    pilotfiles::Remove(PilotRecord::PilotFileName(gone));
  }
  marked.clear();
  hasCurrent = true;
  return Answer::Done;
}

bool SelectPilotModel::MayCancel() const {
  // Asks the disk again instead of hasCurrent, which dates from Open or the last Accept.
  PilotRecord record;
  return record.LoadCurrent() != 0;
}

std::vector<PilotStatusRow> BuildPilotStatusRows(const PilotRecord& record) {
  double byConditions[3] = {0, 0, 0};
  double total = 0;
  // GetEntry is not const; the loop just reads through it.
  PilotRecord& r = const_cast<PilotRecord&>(record);
  for (int i = 0; i < r.GetEntryCount(); ++i) {
    const LogbookEntry* e = r.GetEntry(i);
    // Negative hours and NaN both fail the comparison and count as 0.
    const double hours = e->hours > 0 ? e->hours : 0;
    // Conditions beyond 2 count under 0, so the three sums still add up to the total: 1.5 hours
    // with conditions 7 add 1.5 to the first.
    byConditions[e->conditions < 3 ? e->conditions : 0] += hours;
    total += hours;
  }
  auto mark = [](double hours) {
    return hours > 0 ? PilotStatusMark::Green : PilotStatusMark::None;
  };
  std::vector<PilotStatusRow> rows;
  rows.push_back({Fill(svc::PackText(IDS_PILOT_STATUS_TOTAL), {FormatHours(total)}), mark(total)});
  for (int c = 0; c < 3; ++c) {
    rows.push_back({Fill(svc::PackText(IDS_PILOT_STATUS_CONDITIONS),
                         {PilotRecord::GetConditionsName(c), FormatHours(byConditions[c])}),
                    mark(byConditions[c])});
  }
  return rows;
}
