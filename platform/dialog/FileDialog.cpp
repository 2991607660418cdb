// The open and save file dialogs. The template FILEDIALOG holds the layout; every word
// comes from the store's string table, so a language changes the texts without its own
// copy of the template. Folders show as "[name]" at the top of the list; a double click or
// Enter on one opens it, and a name with "*" or "?" typed into the name field lists
// through that pattern instead of the chosen type.
#include "platform/dialog/FileDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/Edit.h"
#include "platform/dialog/Dialog.h"
#include "platform/input/Input.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "resources/common/ids.h"

namespace plat {

namespace {

// The reason the last file dialog failed, shared by open and save. Each run resets it, so 0 after
// a false return means the dialog was left without a choice.
uint32_t gExtendedError = 0;

// ---- The dialog's list: a plain single-selection list of names ----
// It answers the list-box messages the dialog uses, by their numbers.

constexpr const char* kFileListClass = "KestroFileList";
constexpr uint32_t kListAddString = 0x0180;
constexpr uint32_t kListResetContent = 0x0184;
constexpr uint32_t kListSetCurSel = 0x0186;
constexpr uint32_t kListGetCurSel = 0x0188;
constexpr uint32_t kListGetText = 0x0189;
constexpr uint32_t kListGetTextLen = 0x018A;
constexpr uint32_t kListGetCount = 0x018B;
constexpr uint16_t kListSelChange = 1;
constexpr uint16_t kListDblClk = 2;
// In pixels. Painting, hit testing and paging all rely on it, so a row has this height whatever
// the font.
constexpr int kRowHeight = 16;

// Kept per list window. selected is -1 or a valid index into items, and top is the index of the
// first row painted.
struct ListState {
  std::vector<std::string> items;
  int selected = -1;
  int top = 0;
  bool focused = false;
  Hfont font = nullptr;
};

// Counts whole rows only, so a client area 100 pixels high gives 6. The minimum of 1 lets paging
// still move in a list lower than one row.
int VisibleRows(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return std::max(1, r.Height() / kRowHeight);
}

// Apart from a reset, the selection changes only here. The index is clamped, so the key handler
// can add or subtract freely: Page Up from item 3 with 8 rows asks for -5 and gets 0. An empty
// list gives -1.
void Select(Hwnd hwnd, ListState* st, int index, bool notify) {
  int count = static_cast<int>(st->items.size());
  index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
  if (index >= 0) {
    int rows = VisibleRows(hwnd);
    // Scrolls just far enough to show the item: with 10 rows and top at 0, index 12 moves top to
    // 3.
    if (index < st->top) st->top = index;
    if (index >= st->top + rows) st->top = index - rows + 1;
  }
  bool changed = index != st->selected;
  st->selected = index;
  InvalidateRect(hwnd, nullptr, false);
  if (changed && notify) controls::NotifyParent(hwnd, kListSelChange);
}

void PaintList(Hwnd hwnd, Hdc dc, const ListState* st) {
  Rect client;
  GetClientRect(hwnd, &client);
  Hgdiobj old = controls::SelectControlFont(dc, st->font);
  // This comes before GetTextColor because the parent, when asked for the brush, may also set the
  // DC's text colour, which is then used for the rows that are not chosen.
  FillRect(dc, &client, controls::ParentBrush(hwnd, dc, kWmCtlColorListBox));
  ColorRef text = GetTextColor(dc);
  SetBkMode(dc, kTransparent);
  for (int i = st->top; i < static_cast<int>(st->items.size()); ++i) {
    Rect row{client.left, (i - st->top) * kRowHeight, client.right, (i - st->top + 1) * kRowHeight};
    if (row.top >= client.bottom) break;
    bool chosen = i == st->selected;
    if (chosen) FillRect(dc, &row, GetSysColorBrush(kColorHighlight));
    SetTextColor(dc, chosen ? GetSysColor(kColorHighlightText) : text);
    Rect label = row;
    label.left += 2;
    DrawText(dc, st->items[static_cast<size_t>(i)].c_str(), -1, &label,
             kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix | kDtEndEllipsis);
    if (chosen && st->focused) DrawFocusRect(dc, &row);
  }
  SelectObject(dc, old);
}

LResult ListKey(Hwnd hwnd, ListState* st, WParam key, LParam lParam) {
  int rows = VisibleRows(hwnd);
  switch (key) {
    case kVkUp:
      Select(hwnd, st, st->selected - 1, true);
      return 0;
    case kVkDown:
      Select(hwnd, st, st->selected + 1, true);
      return 0;
    case kVkPrior:
      Select(hwnd, st, st->selected - rows, true);
      return 0;
    case kVkNext:
      Select(hwnd, st, st->selected + rows, true);
      return 0;
    case kVkHome:
      Select(hwnd, st, 0, true);
      return 0;
    case kVkEnd:
      Select(hwnd, st, static_cast<int>(st->items.size()) - 1, true);
      return 0;
    default:
      return DefWindowProc(hwnd, kWmKeyDown, key, lParam);
  }
}

// Serves both the length and the text message: a null out copies nothing. The result excludes the
// terminator, so the caller's buffer needs one byte more. A negative index turns into a huge
// unsigned value and gives -1, like any index past the end.
LResult CopyItem(const ListState* st, WParam index, LParam out) {
  if (index >= st->items.size()) return -1;
  const std::string& text = st->items[index];
  if (out) std::memcpy(reinterpret_cast<char*>(out), text.c_str(), text.size() + 1);
  return static_cast<LResult>(text.size());
}

LResult FileListProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // The state is created at WM_NCCREATE and deleted at WM_NCDESTROY; a message outside that span
  // finds none and gets the default handling.
  if (message == kWmNcCreate) controls::CreateState<ListState>(hwnd);
  ListState* st = controls::StateOf<ListState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  LResult common = 0;
  if (controls::CommonMessage(hwnd, message, wParam, lParam, st, PaintList, &common)) return common;
  switch (message) {
    case kWmNcDestroy:
      controls::DeleteState<ListState>(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmGetDlgCode:
      // Makes OnDialogKey leave the arrow keys to this list, so they reach ListKey. Enter is not
      // claimed and stays with the dialog.
      return kDlgcWantArrows;
    case kWmSetFocus:
    case kWmKillFocus:
      st->focused = message == kWmSetFocus;
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case kWmLButtonDown:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other handlers that may destroy this window, so the state is fetched again
      // before use.
      if ((st = controls::StateOf<ListState>(hwnd)) == nullptr) return 0;
      // With top at 3, a click at y 40 gives row 3 + 40 / 16 = 5. A click below the last item
      // changes nothing.
      if (int row = st->top + GetYLParam(lParam) / kRowHeight;
          row < static_cast<int>(st->items.size()))
        Select(hwnd, st, row, true);
      return 0;
    case kWmLButtonDblClk:
      if (st->selected >= 0) controls::NotifyParent(hwnd, kListDblClk);
      return 0;
    case kWmMouseWheel: {
      // A wheel notch of 120 gives -120 / 40 = -3, so turning it forward scrolls up three rows.
      // most stops the list once the last item is in view: 20 items in 8 rows give 12. The
      // selection stays where it is.
      int lines = -static_cast<int16_t>(HiWord(wParam)) / 40;
      int most = std::max(0, static_cast<int>(st->items.size()) - VisibleRows(hwnd));
      st->top = std::clamp(st->top + lines, 0, most);
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    }
    case kWmKeyDown:
      return ListKey(hwnd, st, wParam, lParam);
    case kListAddString:
      st->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
      InvalidateRect(hwnd, nullptr, false);
      return static_cast<LResult>(st->items.size() - 1);
    case kListResetContent:
      st->items.clear();
      st->selected = -1;
      st->top = 0;
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case kListSetCurSel:
      // A selection set by message sends no notice to the parent; clicks and keys do.
      Select(hwnd, st, static_cast<int>(static_cast<intptr_t>(wParam)), false);
      return st->selected;
    case kListGetCurSel:
      return st->selected;
    case kListGetCount:
      return static_cast<LResult>(st->items.size());
    case kListGetTextLen:
      return CopyItem(st, wParam, 0);
    case kListGetText:
      return CopyItem(st, wParam, lParam);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void RegisterFileList() {
  WndClass existing;
  if (GetClassInfo(nullptr, kFileListClass, &existing)) return;
  controls::RegisterControlClass(kFileListClass, FileListProc, kIdcArrow, kCsDblClks);
}

// ---- The dialog ----

struct FileType {
  std::string description;
  std::vector<std::string> patterns;
};

// What one file dialog works with. It lives on RunFileDialog's stack, which is enough because the
// modal call returns only after the dialog is gone, and FileDialogProc finds it through kDwlpUser.
// type indexes types; isFolder has one entry for each list row, in the same order.
struct Run {
  OpenFileName* ofn = nullptr;
  bool save = false;
  std::string title;
  std::vector<FileType> types;
  int type = 0;
  std::string pattern;  // a typed pattern that replaces the type's patterns; empty when none
  std::string folder;   // absolute, "\" form
  std::vector<bool> isFolder;
};

std::string Words(uint32_t id) { return LoadStringText(GetSystemDialogResources(), id); }

// Reads pairs of strings, a description and then its patterns, up to an empty string: "Text",
// "*.txt;*.log", "" gives one type with two patterns. A description without patterns ends the
// parse and is dropped. The result always holds at least one type, which Matches and the clamping
// in RunFileDialog rely on.
std::vector<FileType> ParseFilter(const char* filter) {
  std::vector<FileType> types;
  if (filter) {
    for (const char* p = filter; *p;) {
      FileType type;
      type.description = p;
      p += type.description.size() + 1;
      if (!*p) break;
      std::string list = p;
      p += list.size() + 1;
      size_t start = 0;
      while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) type.patterns.push_back(list.substr(start, end - start));
        start = end + 1;
      }
      types.push_back(std::move(type));
    }
  }
  if (types.empty()) types.push_back(FileType{"*.*", {"*.*"}});
  return types;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }
bool IsAbsolute(const std::string& s) {
  return !s.empty() && (s[0] == '\\' || s[0] == '/' || (s.size() > 1 && s[1] == ':'));
}
std::string Join(const std::string& folder, const std::string& name) {
  // An absolute name replaces the folder, a relative one is added to it. Both go through
  // GetFullPathName, which also deals with the ".." entry of the list.
  if (IsAbsolute(name)) return GetFullPathName(name.c_str());
  std::string joined = folder;
  if (joined.empty() || joined.back() != '\\') joined += '\\';
  return GetFullPathName((joined + name).c_str());
}
bool IsFolderPath(const std::string& path) {
  uint32_t a = GetFileAttributes(path.c_str());
  return a != kInvalidFileAttributes && (a & kFileAttributeDirectory);
}
bool IsFilePath(const std::string& path) {
  uint32_t a = GetFileAttributes(path.c_str());
  return a != kInvalidFileAttributes && !(a & kFileAttributeDirectory);
}
// Index of the first character after the last slash of either kind: 6 for \docs\a.txt, 0 when
// there is no slash, and the full length when the path ends in one.
size_t NameStart(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? 0 : cut + 1;
}

bool Matches(const Run& run, const std::string& name) {
  // A typed pattern wins over the chosen type. Folders are not tested here; FillList lists them
  // whatever the pattern is.
  if (!run.pattern.empty()) return WildcardMatch(run.pattern.c_str(), name.c_str());
  for (const std::string& p : run.types[static_cast<size_t>(run.type)].patterns) {
    if (WildcardMatch(p.c_str(), name.c_str())) return true;
  }
  return false;
}

bool LessFolded(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter: tolower is undefined for negative values other than EOF, which a plain
    // char may give for bytes above 127.
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

void FillList(Hwnd dialog, Run* run) {
  std::vector<std::string> folders, files;
  FindData data;
  FindHandle find = FindFirstFile((run->folder + "\\*").c_str(), &data);
  if (find != kInvalidFindHandle) {
    do {
      if (data.name == "." || data.name == "..") continue;
      if (data.isDirectory) {
        folders.push_back(data.name);
      } else if (Matches(*run, data.name)) {
        files.push_back(data.name);
      }
    } while (FindNextFile(find, &data));
    FindClose(find);
  }
  std::sort(folders.begin(), folders.end(), LessFolded);
  std::sort(files.begin(), files.end(), LessFolded);
  // Inserted after sorting so that ".." stays first. A folder of one character is the root and has
  // no parent to offer.
  if (run->folder.size() > 1) folders.insert(folders.begin(), "..");
  SendDlgItemMessage(dialog, IDC_FILE_LIST, kListResetContent, 0, 0);
  // Rebuilt in step with the rows, folders first, because OnListNotice tells a folder from a file
  // by the row's index and not by its brackets; a file may itself be called "[x]".
  run->isFolder.clear();
  for (const std::string& f : folders) {
    std::string shown = "[" + f + "]";
    SendDlgItemMessage(dialog, IDC_FILE_LIST, kListAddString, 0,
                       reinterpret_cast<LParam>(shown.c_str()));
    run->isFolder.push_back(true);
  }
  for (const std::string& f : files) {
    SendDlgItemMessage(dialog, IDC_FILE_LIST, kListAddString, 0,
                       reinterpret_cast<LParam>(f.c_str()));
    run->isFolder.push_back(false);
  }
  SetDlgItemText(dialog, IDC_FILE_FOLDER, run->folder.c_str());
}

void EnterFolder(Hwnd dialog, Run* run, const std::string& folder) {
  run->folder = GetFullPathName(folder.c_str());
  FillList(dialog, run);
}

std::string ListItem(Hwnd dialog, int index) {
  LResult length = SendDlgItemMessage(dialog, IDC_FILE_LIST, kListGetTextLen, index, 0);
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, IDC_FILE_LIST, kListGetText, index,
                     reinterpret_cast<LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The folder entry's name without its brackets.
std::string FolderName(const std::string& item) {
  return item.size() >= 2 ? item.substr(1, item.size() - 2) : item;
}

// The store's question with the path in place of its "%s". The text comes from a file, so
// it is never used as a printf format: any other "%" stays as it is ("%%" is one "%").
std::string WithPath(const std::string& format, const std::string& path) {
  std::string text;
  bool placed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      // Only the first "%s" takes the path; a later one is copied as it is. The inserted path is
      // not scanned, so a "%" in a file name survives.
      if (format[i + 1] == 's' && !placed) {
        text += path;
        placed = true;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') ++i;
    }
    text += format[i];
  }
  return text;
}

bool Ask(Hwnd dialog, const Run& run, uint32_t textId, const std::string& path, uint32_t style) {
  std::string text = WithPath(Words(textId), path);
  // Only the overwrite question uses this result; for the boxes with just an OK button the callers
  // ignore it.
  return MessageBox(dialog, text.c_str(), run.title.c_str(), style) == kIdYes;
}

// Hands the chosen path back in the caller's buffers; false when they are too small.
bool Deliver(Run* run, const std::string& path) {
  OpenFileName* ofn = run->ofn;
  // The terminator has to fit too, so a path of 11 characters needs an nMaxFile of at least 12.
  if (path.size() + 1 > ofn->nMaxFile) {
    gExtendedError = kFnErrBufferTooSmall;
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  size_t nameAt = NameStart(path);
  size_t dot = path.find_last_of('.');
  ofn->nFileOffset = static_cast<uint16_t>(nameAt);
  // The position after the last dot of the name, or 0 when it has none. The dot in \v1.2\readme
  // lies before nameAt and does not count.
  ofn->nFileExtension =
      static_cast<uint16_t>(dot == std::string::npos || dot < nameAt ? 0 : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string name = path.substr(nameAt);
    size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  // Counted from 1, as the caller's value on entry is.
  ofn->nFilterIndex = static_cast<uint32_t>(run->type + 1);
  return true;
}

std::string WithDefaultExtension(const Run& run, const std::string& name) {
  const char* ext = run.ofn->lpstrDefExt;
  // Searching from the name on ignores dots in folders. With "txt" as the extension "report"
  // becomes "report.txt", while "report." already has a dot and stays.
  if (!ext || !*ext || name.find('.', NameStart(name)) != std::string::npos) return name;
  return name + "." + ext;
}

// OK: a folder opens, a pattern filters, a file name is checked and ends the dialog.
void Accept(Hwnd dialog, Run* run) {
  std::string typed = controls::TextOf(GetDlgItem(dialog, IDC_FILE_NAME));
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  if (typed.empty()) return;
  if (HasWildcard(typed)) {
    // The name part becomes the pattern and a folder before it is listed: sub\*.txt shows *.txt in
    // sub. The pattern stays in force across folders until the type list reports a change.
    run->pattern = typed.substr(NameStart(typed));
    if (NameStart(typed) > 0) run->folder = Join(run->folder, typed.substr(0, NameStart(typed)));
    FillList(dialog, run);
    return;
  }
  std::string path = Join(run->folder, typed);
  // Tested before the default extension is added, so that typing a folder's name opens it.
  if (IsFolderPath(path)) {
    EnterFolder(dialog, run, path);
    SetDlgItemText(dialog, IDC_FILE_NAME, "");
    return;
  }
  path = WithDefaultExtension(*run, path);
  uint32_t flags = run->ofn->Flags;
  // For a file directly in the root the folder comes out empty, and the check below is skipped.
  std::string folder = path.substr(0, NameStart(path) ? NameStart(path) - 1 : 0);
  if ((flags & (kOfnPathMustExist | kOfnFileMustExist)) && !folder.empty() &&
      !IsFolderPath(folder)) {
    Ask(dialog, *run, IDS_FILE_BAD_FOLDER, path, kMbOk | kMbIconExclamation);
    return;
  }
  // When saving, kOfnFileMustExist still demands the folder but not the file.
  if (!run->save && (flags & kOfnFileMustExist) && !IsFilePath(path)) {
    Ask(dialog, *run, IDS_FILE_NOT_FOUND, path, kMbOk | kMbIconExclamation);
    return;
  }
  if (run->save && (flags & kOfnOverwritePrompt) && IsFilePath(path) &&
      !Ask(dialog, *run, IDS_FILE_REPLACE, path, kMbYesNo | kMbIconExclamation)) {
    return;
  }
  // A path too long for the buffer also ends the dialog; kIdAbort makes RunFileDialog return false
  // while the error set by Deliver stays.
  EndDialog(dialog, Deliver(run, path) ? kIdOk : kIdAbort);
}

void OnListNotice(Hwnd dialog, Run* run, uint16_t code) {
  int index = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, kListGetCurSel, 0, 0));
  // Nothing chosen gives -1, so Enter on a list without a selection does nothing.
  if (index < 0 || static_cast<size_t>(index) >= run->isFolder.size()) return;
  std::string item = ListItem(dialog, index);
  bool folder = run->isFolder[static_cast<size_t>(index)];
  // Choosing a folder leaves the name field alone, so a name typed for saving survives a walk
  // through the folders.
  if (code == kListSelChange && !folder) SetDlgItemText(dialog, IDC_FILE_NAME, item.c_str());
  if (code != kListDblClk) return;
  if (folder) {
    EnterFolder(dialog, run, Join(run->folder, FolderName(item)));
  } else {
    Accept(dialog, run);
  }
}

void InitDialog(Hwnd dialog, Run* run) {
  SetWindowText(dialog, run->title.c_str());
  SetDlgItemText(dialog, kIdOk,
                 Words(run->save ? IDS_FILE_SAVE_BUTTON : IDS_FILE_OPEN_BUTTON).c_str());
  SetDlgItemText(dialog, kIdCancel, Words(IDS_BUTTON_CANCEL).c_str());
  SetDlgItemText(dialog, IDC_FILE_LOOK_IN_LABEL, Words(IDS_FILE_LOOK_IN).c_str());
  SetDlgItemText(dialog, IDC_FILE_NAME_LABEL, Words(IDS_FILE_NAME_LABEL).c_str());
  SetDlgItemText(dialog, IDC_FILE_TYPE_LABEL, Words(IDS_FILE_TYPE_LABEL).c_str());
  for (const FileType& type : run->types) {
    SendDlgItemMessage(dialog, IDC_FILE_TYPES, kListAddString, 0,
                       reinterpret_cast<LParam>(type.description.c_str()));
  }
  SendDlgItemMessage(dialog, IDC_FILE_TYPES, kListSetCurSel, static_cast<WParam>(run->type), 0);
  std::string initial = run->ofn->lpstrFile ? run->ofn->lpstrFile : "";
  SetDlgItemText(dialog, IDC_FILE_NAME, initial.substr(NameStart(initial)).c_str());
  FillList(dialog, run);
}

intptr_t FileDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  auto* run = reinterpret_cast<Run*>(GetWindowLongPtr(dialog, kDwlpUser));
  if (message == kWmInitDialog) {
    // Stored before InitDialog, so a command sent while it fills the controls finds the Run.
    SetWindowLongPtr(dialog, kDwlpUser, lParam);
    InitDialog(dialog, reinterpret_cast<Run*>(lParam));
    SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
    SendDlgItemMessage(dialog, IDC_FILE_NAME, kEmSetSel, 0, -1);
    // By the dialog convention, 0 says that the focus was set here and is to be left alone.
    return 0;
  }
  if (message != kWmCommand || !run) return 0;
  uint16_t id = LoWord(wParam), code = HiWord(wParam);
  switch (id) {
    case kIdOk: {
      // Enter on the list opens the folder or takes the file chosen there.
      Hwnd list = GetDlgItem(dialog, IDC_FILE_LIST);
      if (GetFocus() == list) {
        OnListNotice(dialog, run, kListDblClk);
      } else {
        Accept(dialog, run);
      }
      return 1;
    }
    case kIdCancel:
      EndDialog(dialog, kIdCancel);
      return 1;
    case IDC_FILE_LIST:
      OnListNotice(dialog, run, code);
      return 1;
    case IDC_FILE_TYPES:
      if (code == kListSelChange) {
        // An answer of -1, for no selection, falls back to the first type.
        run->type = std::max(
            0, static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, kListGetCurSel, 0, 0)));
        run->pattern.clear();
        FillList(dialog, run);
      }
      return 1;
    default:
      return 0;
  }
}

// The caller's initial folder comes first, then the folder of the name preset in lpstrFile, then
// the current directory.
std::string StartFolder(const OpenFileName* ofn) {
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) return GetFullPathName(ofn->lpstrInitialDir);
  std::string initial = ofn->lpstrFile ? ofn->lpstrFile : "";
  if (NameStart(initial) > 0)
    return GetFullPathName(initial.substr(0, NameStart(initial) - 1).c_str());
  return GetFullPathName(GetCurrentDirectory().c_str());
}

bool RunFileDialog(OpenFileName* ofn, bool save) {
  gExtendedError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OpenFileName)) {
    gExtendedError = kCdErrStructSize;
    return false;
  }
  // lpstrFile holds the preset name and also receives the result, so without a buffer there would
  // be nowhere to put the chosen path.
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    gExtendedError = kCdErrInitialization;
    return false;
  }
  Hinstance store = GetSystemDialogResources();
  DialogTemplate t;
  if (!store || !LoadDialogTemplate(store, "FILEDIALOG", &t)) {
    DebugPrintf("File dialog: no template FILEDIALOG in the language store\n");
    gExtendedError = kCdErrFindResFailure;
    return false;
  }
  RegisterFileList();
  Run run;
  run.ofn = ofn;
  run.save = save;
  run.title =
      ofn->lpstrTitle ? ofn->lpstrTitle : Words(save ? IDS_FILE_SAVE_TITLE : IDS_FILE_OPEN_TITLE);
  run.types = ParseFilter(ofn->lpstrFilter);
  // The caller counts from 1: 2 becomes index 1, while 0 or a number past the end is pulled into
  // range. As ParseFilter gives at least one type, the upper bound cannot fall below 0.
  run.type = std::clamp(static_cast<int>(ofn->nFilterIndex) - 1, 0,
                        static_cast<int>(run.types.size()) - 1);
  run.folder = StartFolder(ofn);
  intptr_t result = DialogBoxIndirectParam(store, &t, ofn->hwndOwner, FileDialogProc,
                                           reinterpret_cast<LParam>(&run));
  if (result < 0) gExtendedError = kCdErrDialogFailure;
  // Cancelling returns false too, but with the extended error still 0.
  return result == kIdOk;
}

}  // namespace

bool GetOpenFileName(OpenFileName* ofn) { return RunFileDialog(ofn, false); }
bool GetSaveFileName(OpenFileName* ofn) { return RunFileDialog(ofn, true); }
uint32_t CommDlgExtendedError() { return gExtendedError; }

}  // namespace plat
