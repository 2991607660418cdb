// The main menu's smaller dialogs: the ground lessons, each a clip played inside the
// dialog; the co-pilot's assistance options; the exit confirmation; the about box with the
// credit lines and the build numbers of the program and its volumes.
#pragma once

#include <string>
#include <vector>

#include "ui/Dialog.h"

constexpr int kLessonCount = 31;

// The clip number of a lesson by its list index: the three introductions first, then the
// numbered lessons.
int LessonVideoNumber(int lesson);
// "f07.avi" for clip 7.
std::string LessonFileName(int lesson);
// The lesson folder the lessons menu command plays from: the program's own, else the
// installation source's; empty when neither holds the first clip.
std::string FindLessonFolder(const std::string& programFolder, const std::string& sourceFolder);
// Runs the lessons dialog over the main window when the lessons are there.
void RunGroundLessons();

class GroundLessonDialog : public Dialog {
 public:
  explicit GroundLessonDialog(std::string folder);
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnNcLButtonDown(plat::WParam wParam, plat::LParam lParam) override;

  int GetLesson() const { return lesson; }

 private:
  void ShowDescription();
  void Play();
  void ShowList(bool show);
  void EndVideo();

  std::string folder;
  int lesson = 0;
};

class CopilotAssitanceDialog : public Dialog {
 public:
  CopilotAssitanceDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class ExitDialog : public Dialog {
 public:
  ExitDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class AboutDialog : public Dialog {
 public:
  AboutDialog();
  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;

  // The credit lines of the language set's "credits.txt", as many as it holds.
  static std::vector<std::string> LoadCredits();
  // The program's build line and the build lines of the common, language and region volumes.
  static std::vector<std::string> BuildLines();

 private:
  std::vector<std::string> credits;
};
