// The program's message box and its prompts. GenericDialog, on the template "GENERIC",
// sizes itself to its text and shows one, two or three buttons with captions from the
// language resource library; ShowMessageBox and ShowErrorBox put it to use with the
// system's button styles and result codes, and FindDataFileOrPrompt asks for a data disc
// until a file can be found. Two fixed dialogs ask about the active flight plan.
#pragma once

#include <cstdint>

#include "ui/Dialog.h"

// Control and resource numbers of the message dialogs.
constexpr int kIdcMessageText = 2023;
constexpr uint32_t kGenericPalette = 745;
constexpr uint32_t kSaveFlightPlanPalette = 761;
constexpr uint32_t kCloseFlightPlanPalette = 766;
constexpr uint32_t kMessageBoxHelpNumber = 20058;
// The message box's three buttons, numbered as the system numbers yes, no and cancel.
constexpr int kFirstButton = plat::kIdYes;
constexpr int kSecondButton = plat::kIdNo;
constexpr int kThirdButton = plat::kIdCancel;
// While a disc prompt is up the file is looked for again this often, this many times.
constexpr uint32_t kDiscRetestMs = 1000;
constexpr int kDiscRetests = 600;

class GenericDialog : public Dialog {
 public:
  GenericDialog();
  ~GenericDialog() override;

  // The button captions and the disc prompt's format, loaded once per run.
  static void LoadButtonTexts();
  static void ForgetButtonTexts();  // a new resource library (tests)
  static const char* ButtonText(uint32_t stringId);
  static const char* DiscPromptFormat();

  void SetFirstButtonText(const char* text) { buttonTexts[0] = text; }
  void SetSecondButtonText(const char* text) { buttonTexts[1] = text; }
  void SetThirdButtonText(const char* text) { buttonTexts[2] = text; }
  void SetText(const char* text) { message = text ? text : ""; }
  void SetFilePath(const char* path) { filePath = path; }
  void SetDiscNumber(int number) { discNumber = number; }
  // Shown as the caption when set; otherwise the template's.
  void SetTitle(const char* text) { title = text; }
  // The captions by the style's low three bits, and the default button by its 0x300 bits.
  void ChooseButtons(uint32_t style);

  plat::LResult OnInitDialog(plat::Hwnd window) override;
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
  plat::LResult OnDestroy() override;
  plat::LResult OnDeviceChange(plat::WParam event, plat::LParam record) override;

 private:
  void LayOut(plat::Rect textBox, plat::Rect startWindow);
  void StartRetestTimer();
  static void Retest(plat::Hwnd window, uint32_t, uintptr_t id, uint32_t);

  const char* buttonTexts[3] = {};
  const char* message = "";
  const char* filePath = nullptr;
  const char* title = nullptr;
  int discNumber = -1;
  int defaultButton = 0;  // index into the visible buttons
  int retestsLeft = 0;
  plat::Hfont textFont = nullptr;
};

// Runs the message box; the system's result code for the button chosen.
int ShowMessageBox(plat::Hwnd parent, const char* text, uint32_t style);
// The same, with the title as the caption.
int ShowErrorBox(plat::Hwnd parent, const char* text, const char* title, uint32_t style);
// The result the style gives for one of the three buttons (others pass unchanged).
int MapMessageBoxResult(uint32_t style, int button);
// True when the file is there or the user made it available; false for a null path or
// when the user declined.
bool FindDataFileOrPrompt(plat::Hwnd parent, int discNumber, const char* path, uint32_t style);
bool FileExists(const char* path);

class SaveFPDialog : public Dialog {
 public:
  SaveFPDialog();
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

class CloseFPDialog : public Dialog {
 public:
  CloseFPDialog();
  plat::LResult OnCommand(int notifyCode, int id, plat::Hwnd control) override;
};

// kIdYes save, kIdNo do not save, kIdCancel cancel.
int AskSaveFlightPlan(plat::Hwnd parent);
// 1 close the plan, 0 leave it active.
int AskCloseFlightPlan(plat::Hwnd parent);
