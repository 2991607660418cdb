/*
 * Edits which help topic belongs to a dialog control by rewriting a table of assignments in a C++
 * source file. Opening the editor loads that file and the defines of its headers once, then runs a
 * modal dialog whose handler works on the global editor and on the view state set just before. OK
 * passes the chosen topic to SetItem, which updates the entries in memory and then the file;
 * ResolveKey answers from the same entries. Names turn into numbers through the defines, so a
 * define must be read before an assignment that uses it.
 */
#include "ui/help/HelpEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Metrics.h"
#include "platform/controls/ListBox.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/FileFaults.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/ContextHelp.h"
#include "ui/DialogHost.h"
#include "ui/MessageBox.h"

HelpEditor gHelpEditor;

namespace {

constexpr const char* kSourceName = "helpArray.cpp";
// Names the editor never offers nor keeps: bitmaps, strings and the panels' own keys.
constexpr const char* kSkippedPrefixes[] = {"IDB_",     "IDS_",      "HPAN_172_", "HPAN_V35_",
                                            "HPAN_58_", "HPAN_525_", "HPAN_B22_"};
constexpr const char* kPanelPrefix = "HPAN_";
constexpr size_t kDefineOverhead = 8;  // a record's link and value beside its name
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Tests by opening for reading, so a file that exists but can't be read counts as missing.
bool FileExists(const std::string& name) {
  std::FILE* f = plat::FileOpen(name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Whole lines with their own endings, however long.
bool ReadLines(const std::string& name, std::vector<std::string>* lines) {
  std::FILE* f = plat::FileOpen(name.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  std::fclose(f);
  lines->clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed is kept as it is: "a\r\nb" gives "a\r\n" and "b". Joining
    // the lines therefore gives back the exact file text, which RewriteSource relies on.
    end = end == std::string::npos ? text.size() : end + 1;
    lines->push_back(text.substr(start, end - start));
    start = end;
  }
  return true;
}

std::string TrimLeft(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string PackText(uint32_t id) {
  return plat::LoadStringText(GetDialogHost().GetResourceLibrary(), id);
}

// The dialog, control and topic words of an assignment line; false for any other line.
bool AssignmentWords(const std::string& line, std::string words[3]) {
  // Words are split at white space alone: "HELPITEM( A, B, C )," gives "A,", "B," and "C", while
  // "HELPITEM(A,B,C)," is one word and so no assignment.
  size_t item = line.find("HELPITEM");
  if (item == std::string::npos) return false;
  size_t open = line.find('(', item);
  if (open == std::string::npos) return false;
  size_t at = open + 1;
  for (int i = 0; i < 3; ++i) {
    at = line.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) return false;
    size_t end = line.find_first_of(" \t\r\n", at);
    if (end == std::string::npos) end = line.size();
    words[i] = line.substr(at, end - at);
    at = end;
  }
  for (int i = 0; i < 2; ++i)
    if (!words[i].empty() && words[i].back() == ',') words[i].pop_back();
  // Cuts a bracket that touches the topic, so "C)," becomes "C".
  size_t close = words[2].find(')');
  if (close != std::string::npos) words[2].erase(close);
  return !words[0].empty() && !words[1].empty() && !words[2].empty();
}

bool IsCommentedOut(const std::string& line) { return StartsWith(TrimLeft(line), "//"); }

// RewriteSource puts new assignments just above this line.
bool IsEndOfList(const std::string& line) {
  return StartsWith(line, "#define") && line.find("ENDOFLIST") != std::string::npos;
}

std::string AssignmentLine(const char* lead, const std::string& dialog, const std::string& control,
                           const std::string& topic, const std::string& comment) {
  // The padding keeps the words apart for AssignmentWords, provided a name with its comma is
  // shorter than its column.
  char text[256];
  std::snprintf(text, sizeof text, "%sHELPITEM( %-25s%-30s%-50s ),", lead, (dialog + ",").c_str(),
                (control + ",").c_str(), topic.c_str());
  std::string out = text;
  if (!comment.empty()) out += "  " + comment;
  return out + "\n";
}

// The comment from the first "/" after the "(" to the end of the line.
std::string CommentOf(const std::string& line) {
  // Starting from the bracket passes over the leading slashes of a commented-out assignment.
  // Callers must pass a line AssignmentWords has accepted, so that both searches find something.
  size_t open = line.find('(', line.find("HELPITEM"));
  size_t slash = line.find('/', open);
  if (slash == std::string::npos) return {};
  std::string comment = line.substr(slash);
  while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r')) comment.pop_back();
  return comment;
}

std::string NumberAndName(int32_t value, const char* name) {
  char text[160];
  // Value 42 named IDH_X shows as "   42 - IDH_X"; a null name shows the pack's text for an
  // undefined one.
  std::snprintf(text, sizeof text, "%5d - %s", value,
                name ? name : PackText(IDS_HELPEDIT_UNDEFINED).c_str());
  return text;
}

// What the dialog holds between its messages.
struct EditorView {
  int32_t dialog = 0;
  int32_t control = 0;
  uint32_t composed = 0;
  uint32_t key = 0;
};
EditorView gView;

void ShowTopic(plat::Hwnd dialog, uint32_t key, const char* name) {
  plat::SetDlgItemText(dialog, IDC_HELPEDIT_TOPIC,
                       NumberAndName(static_cast<int32_t>(key), name).c_str());
  plat::SetDlgItemText(dialog, IDC_HELPEDIT_TEXT, gContextHelp.Lookup(key, nullptr));
}

std::string SelectedName(plat::Hwnd dialog) {
  plat::Hwnd list = plat::GetDlgItem(dialog, IDC_HELPEDIT_LIST);
  auto index = plat::SendMessage(list, plat::kLbGetCurSel, 0, 0);
  // With nothing selected the index is negative and the empty name results, which ValueOf turns
  // into -1.
  if (index < 0) return {};
  auto length = plat::SendMessage(list, plat::kLbGetTextLen, static_cast<plat::WParam>(index), 0);
  if (length < 0) return {};
  // The extra character takes the terminating null that the list box writes; the resize below
  // drops it again.
  std::string name(static_cast<size_t>(length) + 1, '\0');
  plat::SendMessage(list, plat::kLbGetText, static_cast<plat::WParam>(index),
                    reinterpret_cast<plat::LParam>(name.data()));
  name.resize(std::strlen(name.c_str()));
  return name;
}

void CentreOnScreen(plat::Hwnd window) {
  plat::Rect r;
  plat::GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  plat::MoveWindow(window, (plat::GetSystemMetrics(plat::kSmCxScreen) - w) / 2,
                   (plat::GetSystemMetrics(plat::kSmCyScreen) - h) / 2, w, h, true);
}

}  // namespace

// Clearing the loaded mark makes the next Open read the source and its headers again.
void HelpEditor::Reset() {
  defines.clear();
  defineBytes = 0;
  entries.clear();
  filesRead.clear();
  loaded = false;
  fullReported = false;
  sourcePath.clear();
  owner = nullptr;
}

int HelpEditor::Open(plat::Hwnd window, uint32_t composed, uint32_t key) {
  // Set before loading, because Load may already report conflicting defines and needs a parent for
  // the message box.
  owner = window;
  if (!Load()) return 0;
  // The upper 16 bits hold the dialog's number, so a value this small has none and can't be
  // assigned a topic.
  if (composed <= 0xFFFF) {
    Report(IDS_HELPEDIT_NO_DIALOG_ID, IDS_HELPEDIT_NO_DIALOG_ID_TITLE, plat::kMbIconWarning, {});
    return 0;
  }
  // For example, 0x006403E9 splits into dialog 100 and control 1001.
  gView = {static_cast<int32_t>(composed >> 16), static_cast<int32_t>(composed & 0xFFFF), composed,
           key};
  return static_cast<int>(plat::DialogBoxParam(GetDialogHost().GetResourceLibrary(), "HelpEditor",
                                               owner, DialogProc, 0));
}

bool HelpEditor::Load() {
  if (loaded) return true;
  sourcePath = kSourceName;
  // The current directory is tried first, then the folder from the settings. If neither has the
  // file, the loaded mark stays false and the next Open tries again.
  if (!FileExists(sourcePath)) {
    std::string dir = GetDialogHost().GetSetting("Help", "sourceDir");
    sourcePath = dir + "\\" + kSourceName;
    if (!FileExists(sourcePath)) return false;
  }
  // The rewrite goes back where the source was read, never to the user's folder.
  sourcePath = plat::GetFullPathName(sourcePath.c_str());
  filesRead.clear();
  if (!ReadSource(sourcePath, true, 0)) return false;
  loaded = true;
  return true;
}

// Reads a header on its own for its defines; assignments in it are ignored, and depth 1 counts it
// as one include down.
bool HelpEditor::ReadInclude(const std::string& name) {
  return ReadSource(FindInclude(name), false, 1);
}

std::string HelpEditor::FindInclude(const std::string& name) const {
  if (FileExists(name)) return name;
  std::string list = GetDialogHost().GetSetting("Help", "IncludeDir");
  for (size_t start = 0; start < list.size();) {
    // The last folder has no semicolon after it, so the end is held to the list's size. In
    // "inc;;src" the empty middle part is skipped.
    size_t end = std::min(list.find(';', start), list.size());
    std::string candidate = list.substr(start, end - start) + "\\" + name;
    if (end > start && FileExists(candidate)) return candidate;
    start = end + 1;
  }
  // When no folder has it, the bare name goes back and the caller's read fails on it.
  return name;
}

bool HelpEditor::ReadSource(const std::string& path, bool assignments, int depth) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return false;
  // A header that includes itself, or one already read, adds nothing new.
  if (!filesRead.insert(path).second) return true;
  for (const std::string& line : lines) {
    if (StartsWith(line, "#include")) {
      size_t open = line.find('"');
      size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      // Includes in angle brackets have no quotes and are skipped.
      if (close == std::string::npos) continue;
      if (depth >= kMaxIncludeDepth) {
        plat::DebugPrintf("Help editor: includes nest deeper than %d at %s\n", kMaxIncludeDepth,
                          path.c_str());
        continue;
      }
      // The header is read at the point of its include, so its defines are ready for the
      // assignments further down. A header that can't be read is passed over and its names stay
      // unknown.
      ReadSource(FindInclude(line.substr(open + 1, close - open - 1)), false, depth + 1);
    } else if (StartsWith(line, "#define")) {
      AddDefine(line);
    } else if (assignments) {
      AddAssignment(line);
    }
  }
  return true;
}

void HelpEditor::AddAssignment(const std::string& line) {
  std::string words[3];
  if (!AssignmentWords(line, words)) return;
  // A commented-out assignment is kept as an explicit "no topic" rather than dropped, so
  // ResolveKey can tell it from a control that was never listed.
  int32_t topic = IsCommentedOut(line) ? kNoTopic : ValueOf(words[2]);
  // A dialog or control name without a value becomes -1, which SetItem refuses. Writing is off
  // because loading must not change the file.
  SetItem(ValueOf(words[0]), ValueOf(words[1]), topic, false);
}

void HelpEditor::AddDefine(const std::string& line) {
  char name[1024] = {};
  int value = 0;
  // Keeps only a name followed by a decimal number. Zero is left out because it means "nothing" to
  // NameOf and GetTopic; a hexadecimal value reads as 0 here and goes the same way.
  if (line.size() >= sizeof name ||
      std::sscanf(line.c_str(), "#define%1023s%d", name, &value) != 2 || value == 0)
    return;
  for (const char* prefix : kSkippedPrefixes)
    if (StartsWith(name, prefix)) return;
  // The first value of a name stays. A repeat with the same number is silent, and one with another
  // number is reported but not taken over.
  for (const Define& d : defines) {
    if (d.name != name) continue;
    if (d.value != value) {
      char detail[1200];
      std::snprintf(detail, sizeof detail, "%s  %d and %d", name, d.value, value);
      Report(IDS_HELPEDIT_DUPLICATE, IDS_HELPEDIT_DUPLICATE_TITLE, plat::kMbIconError, detail);
    }
    return;
  }
  // A name of five letters counts as 8 + 5 + 1 = 14 bytes.
  size_t bytes = kDefineOverhead + std::strlen(name) + 1;
  if (defineBytes + bytes > kDefineBytes) {
    if (!fullReported)
      plat::DebugPrintf("Help editor: the defines pass %zu bytes; %s and later left out\n",
                        kDefineBytes, name);
    fullReported = true;
    return;
  }
  defineBytes += bytes;
  defines.push_back({name, value});
}

int32_t HelpEditor::ValueOf(const std::string& name) const {
  for (const Define& d : defines)
    if (d.name == name) return d.value;
  // The editor writes a name without a define as its number.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
      name.size() < 10)
    return static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 10));
  // Nine digits at most are accepted above, so the number always fits 32 bits. Everything else,
  // the empty name included, is -1.
  return -1;
}

// Where several names share a value, the first one read wins. The pointer leads into the defines
// and holds only until they change.
const char* HelpEditor::NameOf(int32_t value) const {
  if (value == 0) return nullptr;
  for (const Define& d : defines)
    if (d.value == value) return d.name.c_str();
  return nullptr;
}

std::string HelpEditor::NameOrNumber(int32_t value) const {
  const char* name = NameOf(value);
  return name ? std::string(name) : std::to_string(value);
}

void HelpEditor::SetItem(int32_t dialog, int32_t control, int32_t topic, bool write) {
  // Topic 0 is refused because GetTopic returns 0 for a control without an entry.
  if (dialog < 0 || control < 0 || topic == 0) return;
  Entry* entry = nullptr;
  for (Entry& e : entries)
    if (e.dialog == dialog && e.control == control) entry = &e;
  if (entry) {
    entry->topic = topic;
  } else if (entries.size() < kMaxEntries) {
    entries.push_back({dialog, control, topic});
  } else {
    // The same flag covers the limit on defines, so only the first of the two limits to be hit is
    // logged.
    if (!fullReported)
      plat::DebugPrintf("Help editor: more than %zu assignments; later ones left out\n",
                        kMaxEntries);
    fullReported = true;
  }
  if (write && !RewriteSource(dialog, control, topic))
    Report(IDS_HELPEDIT_NOT_SAVED, IDS_HELPEDIT_NOT_SAVED_TITLE, plat::kMbIconWarning, {});
}

bool HelpEditor::RewriteSource(int32_t dialog, int32_t control, int32_t topic) {
  std::vector<std::string> lines;
  // The file is read afresh for each rewrite, so changes made to it since loading are kept.
  if (sourcePath.empty() || !ReadLines(sourcePath, &lines)) return false;
  std::string dialogName = NameOrNumber(dialog), controlName = NameOrNumber(control);
  std::string topicName = NameOrNumber(topic);
  std::string out;
  bool matched = false;
  for (const std::string& line : lines) {
    std::string words[3];
    // The macro's own definition also contains HELPITEM and a bracket, so define lines are ruled
    // out first.
    bool assignment = !StartsWith(line, "#define") && AssignmentWords(line, words);
    // Matching by value as well as by name finds a line that uses another name for the same
    // number, or the bare number.
    if (assignment && (words[0] == dialogName || ValueOf(words[0]) == dialog) &&
        (words[1] == controlName || ValueOf(words[1]) == control)) {
      // One line per control: the first is rewritten, later repeats go.
      if (!matched) {
        // Clearing comments the line out but keeps its old topic word, and the next load reads
        // that as "no topic". Setting a topic writes the line without the slashes, which also
        // revives a cleared one. The line's own dialog and control words and its comment are kept
        // either way.
        out += topic == kNoTopic
                   ? AssignmentLine("// ", words[0], words[1], words[2], CommentOf(line))
                   : AssignmentLine("   ", words[0], words[1], topicName, CommentOf(line));
      }
      matched = true;
      continue;
    }
    // A control not listed so far gets its line here, above the end marker. Clearing such a
    // control adds nothing.
    if (IsEndOfList(line) && !matched && topic != kNoTopic) {
      out += AssignmentLine("   ", dialogName, controlName, topicName, {});
      matched = true;
    }
    out += line;
  }
  // The new text replaces the old in one rename, so a failure leaves the source whole.
  return plat::WriteFileWhole(sourcePath.c_str(), out.data(), out.size());
}

int32_t HelpEditor::GetTopic(uint32_t composed) const {
  auto dialog = static_cast<int32_t>(composed >> 16),
       control = static_cast<int32_t>(composed & 0xFFFF);
  for (const Entry& e : entries)
    if (e.dialog == dialog && e.control == control) return e.topic;
  return 0;
}

// Has three outcomes. With key 500, a control without an entry gives 500, one assigned topic 42
// gives 42, and a cleared one gives the composed value itself, which the dialog takes as "no
// topic".
uint32_t HelpEditor::ResolveKey(uint32_t composed, uint32_t key) const {
  int32_t topic = GetTopic(composed);
  if (topic == 0) return key;
  return topic == kNoTopic ? composed : static_cast<uint32_t>(topic);
}

void HelpEditor::FillTopicList(plat::Hwnd list) const {
  std::string none = PackText(IDS_HELPEDIT_NO_TOPIC);
  // The "no topic" text is added before the names. Panel names are held back from the list, though
  // NameOf still finds them.
  plat::SendMessage(list, plat::kLbAddString, 0, reinterpret_cast<plat::LParam>(none.c_str()));
  for (const Define& d : defines)
    if (!StartsWith(d.name, kPanelPrefix))
      plat::SendMessage(list, plat::kLbAddString, 0,
                        reinterpret_cast<plat::LParam>(d.name.c_str()));
}

void HelpEditor::Report(uint32_t textId, uint32_t titleId, uint32_t style,
                        const std::string& detail) {
  std::string text = PackText(textId);
  if (!detail.empty()) text += "\n" + detail;
  // The owner of an earlier pop-up may be gone by now.
  plat::Hwnd parent = owner && plat::IsWindow(owner) ? owner : nullptr;
  ShowErrorBox(parent, text.c_str(), PackText(titleId).c_str(), style);
}

intptr_t HelpEditor::DialogProc(plat::Hwnd dialog, uint32_t message, plat::WParam wParam,
                                plat::LParam) {
  // The procedure is static and gets no object passed in, so it works on the global editor.
  HelpEditor& self = gHelpEditor;
  if (message == plat::kWmInitDialog) {
    CentreOnScreen(dialog);
    self.FillTopicList(plat::GetDlgItem(dialog, IDC_HELPEDIT_LIST));
    plat::SetDlgItemText(dialog, IDC_HELPEDIT_DIALOG,
                         NumberAndName(gView.dialog, self.NameOf(gView.dialog)).c_str());
    plat::SetDlgItemText(dialog, IDC_HELPEDIT_CONTROL,
                         NumberAndName(gView.control, self.NameOf(gView.control)).c_str());
    uint32_t key = gView.key;
    // A key equal to the composed value means no topic is assigned, so no name is looked up even
    // if a define happens to have that number.
    const char* name = key == gView.composed ? nullptr : self.NameOf(static_cast<int32_t>(key));
    ShowTopic(dialog, key, name);
    std::string select = name ? name : PackText(IDS_HELPEDIT_NO_TOPIC);
    // The -1 makes the search begin at the top of the list.
    plat::SendDlgItemMessage(dialog, IDC_HELPEDIT_LIST, plat::kLbSelectString,
                             static_cast<plat::WParam>(-1),
                             reinterpret_cast<plat::LParam>(select.c_str()));
    return 0;
  }
  if (message != plat::kWmCommand) return 0;
  int id = plat::LoWord(wParam);
  if (id == IDC_HELPEDIT_LIST) {
    std::string name = SelectedName(dialog);
    int32_t value = self.ValueOf(name);
    // The "no topic" item and unknown names fail this test and show the control's own composed
    // value instead.
    if (value > 0 && self.NameOf(value))
      ShowTopic(dialog, static_cast<uint32_t>(value), name.c_str());
    else
      ShowTopic(dialog, gView.composed, nullptr);
  } else if (id == IDC_HELPEDIT_TOPIC || id == IDC_HELPEDIT_TEXT) {
    plat::Hwnd item = plat::GetDlgItem(dialog, id);
    plat::InvalidateRect(item, nullptr, true);
    plat::UpdateWindow(item);
  } else if (id == kIdOk) {
    // The selection is read before the dialog is told to end, while its list can still be asked.
    std::string name = SelectedName(dialog);
    plat::EndDialog(dialog, kIdOk);
    // The first item, and any name without a define, clears the assignment.
    int32_t topic = self.ValueOf(name);
    // With no selection the value is -1, so OK then clears the assignment too. This is the call
    // that writes to the source file; Cancel changes nothing.
    self.SetItem(gView.dialog, gView.control, topic > 0 ? topic : kNoTopic, true);
  } else if (id == kIdCancel) {
    plat::EndDialog(dialog, kIdCancel);
  }
  return 0;
}
