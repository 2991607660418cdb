/*
 * Runs four modal boxes: ground lessons, co-pilot options, exit and about. Each sets itself up in
 * OnInitDialog and takes button presses in OnCommand, where a handled id returns 1 and the rest go
 * to Dialog::OnCommand. EndDialog gets 0 on a dismissal and 1 on an acceptance. The lessons box
 * also switches between its list and a clip in the shared gVideoWindow, and whether that window is
 * open decides what OK does. The co-pilot box reads and writes gCoPilot directly.
 */
#include "dialogs/menus/MenuDialogs.h"

#include <cstdio>

#include "app/InstallInfo.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/services/ServiceLog.h"
#include "app/services/UiServices.h"
#include "atc/AtcState.h"
#include "atc/CoPilot.h"
#include "dialogs/menus/MainMenuStates.h"
#include "foundation/VolReader.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/System.h"
#include "platform/video/VideoWindow.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/DialogHost.h"
#include "ui/MessageBox.h"
#include "ui/VideoWindow.h"

namespace {

constexpr uint32_t kCopilotHelp = 20051;
constexpr uint32_t kExitHelp = 20057;
// This clip belongs to lesson index 3, the first numbered one; finding it stands for the whole
// folder being there.
constexpr char kFirstClip[] = "f01.avi";
constexpr int kCreditLineLimit = 256;

void InitMenuDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  // A help value of 0 leaves the window's user slot as it was.
  if (help) plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(IDC_HELP_BUTTON);
}

// Cancel, which a standard Windows dialog also sends for Escape, and the box's own close button
// count as the same answer.
bool IsDismiss(int id) { return id == plat::kIdCancel || id == IDC_CLOSE_BUTTON; }

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

// An empty folder gives the bare name, a path relative to the working directory. A folder already
// ending in either slash gets no second one: "a/" and "b" give "a/b", as do "a" and "b".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

}  // namespace

// ---- Ground lessons ----

int LessonVideoNumber(int lesson) {
  // An index outside the list gives 0, a number no lesson has.
  if (lesson < 0 || lesson >= kLessonCount) return 0;
  // Indexes 0, 1 and 2 give clips 99, 98 and 97; index 3 gives clip 1 and the last index, 30,
  // gives clip 28.
  return lesson < 3 ? 99 - lesson : lesson - 2;
}

std::string LessonFileName(int lesson) {
  char name[16];
  // The remainder holds the number to two digits, so the name is seven characters and fits the
  // buffer. Index 0 gives f99.avi and index 3 gives f01.avi.
  std::snprintf(name, sizeof name, "f%02d.avi", LessonVideoNumber(lesson) % 100);
  return name;
}

// The program's own folder wins when both hold the clip. An empty source is skipped, or JoinPath
// would turn it into a plain relative train folder.
std::string FindLessonFolder(const std::string& programFolder, const std::string& sourceFolder) {
  const std::string own = JoinPath(programFolder, "train");
  if (FileExists(JoinPath(own, kFirstClip).c_str())) return own;
  if (sourceFolder.empty()) return {};
  const std::string source = JoinPath(sourceFolder, "train");
  if (FileExists(JoinPath(source, kFirstClip).c_str())) return source;
  return {};
}

void RunGroundLessons() {
  // The empty program folder makes the first place tried train under the working directory.
  const std::string folder = FindLessonFolder("", gInstallInfo.GetSourceDir());
  if (folder.empty()) {
    plat::OutputDebugString("Ground lessons: no lesson clips in train or on the source\n");
    return;
  }
  GroundLessonDialog dialog(folder);
  dialog.DoModal(gWorld.GetMainWindow());
}

GroundLessonDialog::GroundLessonDialog(std::string folder)
    : Dialog("GroundInstruction", PAL_GROUND_LESSONS), folder(std::move(folder)) {}

plat::LResult GroundLessonDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitMenuDialog(this, window, 0);
  plat::SetDlgItemText(window, plat::kIdCancel, svc::PackText(IDS_LESSON_CANCEL).c_str());
  plat::SetDlgItemText(window, plat::kIdOk, svc::PackText(IDS_LESSON_PLAY).c_str());
  plat::SendDlgItemMessage(window, IDC_LESSON_LIST, plat::kLbResetContent, 0, 0);
  for (int i = 0; i < kLessonCount; ++i) {
    const std::string name = svc::PackText(IDS_LESSON_NAME_FIRST + static_cast<uint32_t>(i));
    plat::SendDlgItemMessage(window, IDC_LESSON_LIST, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(name.c_str()));
  }
  // The selection follows the lesson member, so the list and the description start out on the same
  // entry.
  plat::SendDlgItemMessage(window, IDC_LESSON_LIST, plat::kLbSetCurSel,
                           static_cast<plat::WParam>(lesson), 0);
  ShowDescription();
  return 1;
}

void GroundLessonDialog::ShowDescription() {
  plat::SetDlgItemText(
      GetWindow(), IDC_LESSON_TEXT,
      svc::PackText(IDS_LESSON_TEXT_FIRST + static_cast<uint32_t>(lesson)).c_str());
}

// Cancel is disabled while the list is hidden, so during a clip the OK button, then labelled as
// stop, is the one to press.
void GroundLessonDialog::ShowList(bool show) {
  const plat::Hwnd w = GetWindow();
  plat::EnableWindow(plat::GetDlgItem(w, plat::kIdCancel), show);
  plat::ShowWindow(plat::GetDlgItem(w, IDC_LESSON_LIST), show ? plat::kSwShow : plat::kSwHide);
  plat::ShowWindow(plat::GetDlgItem(w, IDC_LESSON_TEXT), show ? plat::kSwShow : plat::kSwHide);
}

// Swaps the list for the clip. A missing file and a failed window creation both return before the
// dialog's controls have changed, so the list stays usable.
void GroundLessonDialog::Play() {
  const std::string name = LessonFileName(lesson);
  const std::string path = JoinPath(folder, name);
  const plat::Hwnd w = GetWindow();
  // The lessons are installed with the program: a clip that is missing is said, and the
  // list stays for another choice.
  if (!FileExists(path.c_str())) {
    char text[512];
    std::snprintf(text, sizeof text, svc::PackText(IDS_LESSON_MISSING).c_str(), name.c_str());
    ::ShowMessageBox(w, text, plat::kMbOk);
    return;
  }
  const plat::Hwnd video = gVideoWindow.CreateOverControl(w, 0, -1);
  if (!video) return;
  const bool introduction = lesson < 3;
  // The no-size flag makes the two zeros ignored. Only the position is set, with the introductions
  // placed nearer the top left corner than the other lessons.
  plat::SetWindowPos(video, nullptr, introduction ? 15 : 62, introduction ? 21 : 80, 0, 0,
                     plat::kSwpNoSize | plat::kSwpNoZOrder);
  plat::SetDlgItemText(w, plat::kIdOk, svc::PackText(IDS_LESSON_STOP).c_str());
  ShowList(false);
  const bool playing = gVideoWindow.Play(path.c_str());
  svc::NoteStep("GroundLessonDialog: lesson %d, %s %s", lesson, name.c_str(),
                playing ? "playing" : "did not play");
}

// Closes the clip and puts the play label back; callers bring the list back themselves with
// ShowList(true).
void GroundLessonDialog::EndVideo() {
  gVideoWindow.Close();
  plat::SetDlgItemText(GetWindow(), plat::kIdOk, svc::PackText(IDS_LESSON_PLAY).c_str());
}

plat::LResult GroundLessonDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  // The description takes no focus. The dialog itself would hand the focus straight back
  // to the control that had it last, so the list takes it.
  if (id == IDC_LESSON_TEXT && notifyCode == plat::kEnSetFocus) {
    plat::SetFocus(plat::GetDlgItem(w, IDC_LESSON_LIST));
    return 1;
  }
  if (id == IDC_LESSON_LIST) {
    const auto chosen = plat::SendDlgItemMessage(w, IDC_LESSON_LIST, plat::kLbGetCurSel, 0, 0);
    // A list with nothing selected answers -1, and the lesson chosen before is then kept.
    if (chosen >= 0 && chosen < kLessonCount) lesson = static_cast<int>(chosen);
    ShowDescription();
    // A double-click posts an OK press instead of calling Play, so the clip starts after this
    // notification is finished and through the same branch as the button.
    if (notifyCode == plat::kLbnDblClk)
      plat::PostMessage(w, plat::kWmCommand, plat::MakeWParam(plat::kIdOk, 0), 0);
    return 1;
  }
  if (id == plat::kIdOk) {
    // OK is a toggle: with the video window open it stops the clip and returns to the list,
    // otherwise it plays the chosen lesson.
    if (gVideoWindow.IsOpen()) {
      ShowList(true);
      EndVideo();
    } else {
      Play();
    }
    return 1;
  }
  if (IsDismiss(id)) {
    // A clip may still be open over this dialog, so it is closed before the dialog ends.
    gVideoWindow.Close();
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

plat::LResult GroundLessonDialog::OnNcLButtonDown(plat::WParam wParam, plat::LParam lParam) {
  // The video window reports a mode change with its own handle in wParam and the mode in lParam.
  // Matching the handle tells that report from an ordinary mouse press, which goes on to the base
  // class.
  const bool fromVideo =
      gVideoWindow.IsOpen() && wParam == reinterpret_cast<plat::WParam>(gVideoWindow.GetWindow());
  if (fromVideo && lParam == plat::kMciModeStop) {
    svc::NoteStep("GroundLessonDialog: the clip ended");
    ShowList(true);
    EndVideo();
    return 0;
  }
  return Dialog::OnNcLButtonDown(wParam, lParam);
}

// ---- The co-pilot ----

namespace {

// The boxes whose last uncheck turns the co-pilot off.
constexpr int kCopilotOptions[] = {IDC_COPILOT_HEADING, IDC_COPILOT_NAVIGATION, IDC_COPILOT_RADIOS,
                                   IDC_COPILOT_TAKEOFF, IDC_COPILOT_ALTITUDE,   IDC_COPILOT_ADVICE};
// Advice, altitude and heading reminders are the 172's alone.
constexpr int kSingleEngineOptions[] = {IDC_COPILOT_ADVICE, IDC_COPILOT_ALTITUDE,
                                        IDC_COPILOT_HEADING};

}  // namespace

CopilotAssitanceDialog::CopilotAssitanceDialog() : Dialog("CopilotBox", PAL_COPILOT) {}

plat::LResult CopilotAssitanceDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitMenuDialog(this, window, kCopilotHelp);
  CoPilot& c = gCoPilot;
  Check(window, IDC_COPILOT_ON, c.IsEnabled() == 1);
  Check(window, IDC_COPILOT_TAKEOFF, c.takeoff == 1);
  Check(window, IDC_COPILOT_RADIOS, c.radios == 1);
  Check(window, IDC_COPILOT_NAVIGATION, c.navigation == 1);
  const int type = CurrentAircraftType();
  const bool is172 = type == 0 || type == 5;
  // For other types these three options are cleared in gCoPilot itself as the box opens, before
  // their check marks are read from it.
  if (!is172) c.advice = c.altitude = c.heading = 0;
  for (int id : kSingleEngineOptions) plat::EnableWindow(plat::GetDlgItem(window, id), is172);
  Check(window, IDC_COPILOT_ADVICE, c.advice == 1);
  Check(window, IDC_COPILOT_ALTITUDE, c.altitude == 1);
  Check(window, IDC_COPILOT_HEADING, c.heading == 1);
  return 1;
}

plat::LResult CopilotAssitanceDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  for (int option : kCopilotOptions) {
    if (id != option) continue;
    // The whole set is looked at afresh on each press. With none left checked the main box is
    // cleared too, but checking an option does not set it. The co-pilot's mode itself changes only
    // on OK.
    bool any = false;
    for (int other : kCopilotOptions) any = any || Checked(w, other);
    if (!any) Check(w, IDC_COPILOT_ON, false);
    return 1;
  }
  if (id == plat::kIdOk) {
    CoPilot& c = gCoPilot;
    c.takeoff = Checked(w, IDC_COPILOT_TAKEOFF);
    c.radios = Checked(w, IDC_COPILOT_RADIOS);
    if (c.radios) atc::gAtc.presetCom = 1;
    atc::gAtc.pilotNum = 0;
    c.advice = Checked(w, IDC_COPILOT_ADVICE);
    c.altitude = Checked(w, IDC_COPILOT_ALTITUDE);
    c.navigation = Checked(w, IDC_COPILOT_NAVIGATION);
    c.heading = Checked(w, IDC_COPILOT_HEADING);
    // The mode is written as 2 or 0, the two values for which the main menu checks its co-pilot
    // and pilot in command items.
    gWorld.SetCopilotMode(Checked(w, IDC_COPILOT_ON) ? 2 : 0);
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

// ---- Exit ----

ExitDialog::ExitDialog() : Dialog("Exit", PAL_EXIT) {}

plat::LResult ExitDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitMenuDialog(this, window, kExitHelp);
  return 1;
}

// Yes ends with 1, and No or a dismissal with 0. MenuSetupService::RunDialog relies on these
// values to tell an answer from the -1 of a box that did not open.
plat::LResult ExitDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (id == plat::kIdYes) {
    // The program closes: the display is left as it is when the box goes.
    GetDialogHost().SetDialogCancelled(true);
    EndDialog(1);
    return 1;
  }
  if (id == plat::kIdNo || IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}

// ---- About ----

AboutDialog::AboutDialog() : Dialog("ABOUTBOX", PAL_ABOUT), credits(LoadCredits()) {}

// An absent file gives an empty list, not a failure, and the box then shows the build lines alone.
// The file is opened on the shared gLanguageResources, so it is closed again before returning.
std::vector<std::string> AboutDialog::LoadCredits() {
  std::vector<std::string> lines;
  if (!gLanguageResources.OpenFile("credits.txt")) {
    plat::OutputDebugString("About box: no credits.txt in the language set\n");
    return lines;
  }
  char line[kCreditLineLimit];
  while (gLanguageResources.ReadLine(line, sizeof line)) lines.emplace_back(line);
  gLanguageResources.CloseFile();
  return lines;
}

// Each text is a format that takes the build number. A null set stands for the program itself; a
// set without a manager shows build 0.
std::vector<std::string> AboutDialog::BuildLines() {
  struct Volume {
    uint32_t text;
    ResourceSet* set;
  };
  const Volume kVolumes[] = {{IDS_ABOUT_PROGRAM_BUILD, nullptr},
                             {IDS_ABOUT_COMMON_BUILD, &gCommonResources},
                             {IDS_ABOUT_LANGUAGE_BUILD, &gLanguageResources},
                             {IDS_ABOUT_AREA_BUILD, &gRegionResources}};
  std::vector<std::string> lines;
  for (const Volume& v : kVolumes) {
    int build = 1;  // the program's own
    if (v.set) {
      const VolReader* reader = v.set->GetManager();
      build = reader ? reader->GetBuildNumber() : 0;
    }
    char text[128];
    std::snprintf(text, sizeof text, svc::PackText(v.text).c_str(), build);
    lines.emplace_back(text);
  }
  return lines;
}

plat::LResult AboutDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitMenuDialog(this, window, 0);
  plat::SendDlgItemMessage(window, IDC_ABOUT_LIST, plat::kLbResetContent, 0, 0);
  int tabStop = 25;
  plat::SendDlgItemMessage(window, IDC_ABOUT_LIST, plat::kLbSetTabStops, 1,
                           reinterpret_cast<plat::LParam>(&tabStop));
  auto add = [window](const std::string& line) {
    plat::SendDlgItemMessage(window, IDC_ABOUT_LIST, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(line.c_str()));
  };
  // The credits were read when the dialog was constructed, while the build numbers are read here,
  // as the box opens.
  for (const std::string& line : credits) add(line);
  for (const std::string& line : BuildLines()) add(line);
  plat::SendDlgItemMessage(window, IDC_ABOUT_LIST, plat::kLbSetCurSel, 1, 0);
  return 1;
}

plat::LResult AboutDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (id == plat::kIdOk) {
    EndDialog(1);
    return 1;
  }
  if (IsDismiss(id)) {
    EndDialog(0);
    return 1;
  }
  return Dialog::OnCommand(notifyCode, id, control);
}
