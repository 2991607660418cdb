// The system message box and the open and save file dialogs, with the English language
// store the build writes beside the program.
#include <filesystem>

#include "platform/dialog/FileDialog.h"
#include "platform/kernel/Paths.h"
#include "platform/tests/DialogTestSupport.h"
#include "resources/common/ids.h"

namespace plat::testing {
namespace {

// Fixture with the English store loaded and a visible main window to own the dialogs. The dialogs
// run their own modal loop, so each test hands its actions to a ModalScript beforehand and checks
// what they recorded once the call returns.
class SystemDialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Starts from an empty set of libraries, so a store left by an earlier test cannot answer for
    // this one.
    ForgetResourceLibraries();
    std::string store = std::string(KESTRO_BINARY_DIR) + "/data/eResources";
    // The store is a build product; without it the setup stops here with a hint instead of failing
    // later in each dialog.
    ASSERT_TRUE(std::filesystem::exists(store)) << "build the language stores first";
    english_ = LoadResourceLibrary(store.c_str());
    ASSERT_NE(english_, nullptr);
    SetSystemDialogResources(english_);
    RegisterTestClass("Main");
    main_ = CreateWindowEx(0, "Main", "Main", kWsOverlappedWindow | kWsVisible, 0, 0, 640, 480,
                           nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The dialogs let go of the store before the libraries are forgotten, so they are not left
    // holding a handle to one that is gone.
    SetSystemDialogResources(nullptr);
    ForgetResourceLibraries();
    WindowTest::TearDown();
  }
  static std::string ItemText(Hwnd dialog, int id) {
    char text[256];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
  static std::string Caption(Hwnd dialog) {
    char text[256];
    GetWindowText(dialog, text, sizeof text);
    return text;
  }
  // Stays valid until ForgetResourceLibraries, which a test may call early; after that the handle
  // must not be used.
  Hinstance english_ = nullptr;
  Hwnd main_ = nullptr;
};

// ---- The message box ----

struct BoxSeen {
  std::string caption;
  std::vector<std::string> buttons;  // the texts of IDOK ... IDNO, empty when absent
  std::string text;
  bool icon = false;
  // Starts as true, the value the test rejects, so a box that was never looked at cannot pass.
  bool ownerEnabled = true;
};

// Has to run while the box is open, because its window and controls are gone once MessageBox
// returns. It copies what it finds into plain values for later checks.
BoxSeen Look(Hwnd box, Hwnd owner) {
  BoxSeen seen;
  char text[128];
  GetWindowText(box, text, sizeof text);
  seen.caption = text;
  // Relies on the ids from kIdOk to kIdNo being consecutive and starting at 1: the button with a
  // given id ends up at index id - 1, the order in which the test's table lists them.
  for (int id = kIdOk; id <= kIdNo; ++id) {
    Hwnd b = GetDlgItem(box, id);
    GetWindowText(b, text, sizeof text);
    // An absent button gives a null window, and then the buffer may hold anything, so the handle
    // decides and not the text.
    seen.buttons.push_back(b ? text : "");
  }
  GetDlgItemText(box, 0xFFFF, text, sizeof text);
  seen.text = text;
  seen.icon = SendDlgItemMessage(box, 20, kStmGetIcon, 0, 0) != 0;
  seen.ownerEnabled = IsWindowEnabled(owner);
  return seen;
}

// Each row opens a box with one style, presses a key and checks the buttons shown and the id
// returned. The Return rows also prove which button is the default: with kMbDefButton2, Yes/No
// answers No.
TEST_F(SystemDialogs, TheMessageBoxShowsTheStylesButtonsAndReturnsTheOneChosen) {
  struct Case {
    uint32_t style;
    std::vector<std::string> buttons;  // IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO
    uint8_t key;                       // pressed in the box
    int result;
  } cases[] = {
      {kMbOk, {"OK", "", "", "", "", "", ""}, kVkEscape, kIdOk},
      {kMbOkCancel | kMbIconQuestion, {"OK", "Cancel", "", "", "", "", ""}, kVkEscape, kIdCancel},
      {kMbRetryCancel, {"", "Cancel", "", "&Retry", "", "", ""}, kVkReturn, kIdRetry},
      {kMbYesNo | kMbDefButton2, {"", "", "", "", "", "&Yes", "&No"}, kVkReturn, kIdNo},
      {kMbYesNoCancel, {"", "Cancel", "", "", "", "&Yes", "&No"}, kVkEscape, kIdCancel},
      {kMbAbortRetryIgnore, {"", "", "&Abort", "&Retry", "&Ignore", "", ""}, kVkReturn, kIdAbort},
  };
  for (const Case& c : cases) {
    BoxSeen seen;
    // Escape does nothing in a box without a cancelling button or a single OK.
    bool ignoresEscape = c.buttons[kIdCancel - 1].empty() && c.buttons[kIdOk - 1].empty();
    ModalScript script;
    // The first step records the box and presses a key. The second matters only where Escape is
    // ignored: for Yes/No the first step presses Escape, the box stays open, and the second
    // presses Return to get kIdNo.
    script.steps = {[&](Hwnd box) {
                      seen = Look(box, main_);
                      headless::InjectKeyPress(ignoresEscape ? kVkEscape : c.key);
                    },
                    [&](Hwnd) { headless::InjectKeyPress(c.key); }};
    // The other boxes close on the first key, so a second step would have no box to act on.
    if (!ignoresEscape) script.steps.pop_back();
    script.Install();
    int result = MessageBox(main_, "Save the flight before you quit?", "Velantro 07", c.style);
    EXPECT_EQ(result, c.result) << c.style;
    EXPECT_EQ(seen.caption, "Velantro 07");
    EXPECT_EQ(seen.buttons, c.buttons) << c.style;
    EXPECT_EQ(seen.text, "Save the flight before you quit?");
    EXPECT_EQ(seen.icon, (c.style & kMbIconMask) != 0);
    // The owner is disabled while the box is open, which makes it modal, and has to be usable
    // again afterwards.
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(main_));
  }
}

TEST_F(SystemDialogs, TheMessageBoxTakesItsWordsFromTheStoreAndWorksWithoutOne) {
  std::string caption;
  std::string ok;
  int clicks = 0;
  ModalScript script;
  auto look = [&](Hwnd box) {
    caption = Caption(box);
    ok = ItemText(box, kIdOk);
    ClickControl(GetDlgItem(box, kIdOk));
    ++clicks;
  };
  script.steps = {look};
  script.Install();
  // With a null caption the box takes the word from the store. Comparing with both the store's
  // string and "Error" shows where the text comes from and that it is the English one.
  EXPECT_EQ(MessageBox(nullptr, "Disk full", nullptr, kMbOk | kMbIconHand), kIdOk);
  EXPECT_EQ(caption, LoadStringText(english_, IDS_SYSTEM_ERROR_CAPTION));
  EXPECT_EQ(caption, "Error");
  // Before any store is loaded the box still comes up, with the platform's own words.
  SetSystemDialogResources(nullptr);
  ForgetResourceLibraries();
  // Rewinds the script so that the same step serves the second box; the click count below confirms
  // that it ran twice.
  script.next = 0;
  EXPECT_EQ(MessageBox(nullptr, "No language library", nullptr, kMbOk), kIdOk);
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(clicks, 2);
}

// ---- The file dialogs ----

class FileDialogs : public SystemDialogs {
 protected:
  // The base setup comes first, since root_ and the main window are needed here. The files differ
  // in type, case and depth to exercise the filter, the order and the folder changes.
  void SetUp() override {
    SystemDialogs::SetUp();
    folder_ = root_ + "/flights";
    for (const char* name : {"b.flt", "A.flt", "notes.txt", "sub/c.flt"})
      WriteHost(folder_ + "/" + name, "x");
    std::filesystem::create_directories(folder_ + "/empty");
    // The same folder as the dialogs name it, with backslashes. It is a member because Request
    // hands out a pointer to its text.
    folderName_ = GetFullPathName(folder_.c_str());
  }
  // The result points into this fixture's buffers, so all requests share file_ and title_, and a
  // new one clears the path of the last. The filter is a list of name and pattern pairs; the
  // literal's own null after the last "\0" ends the list.
  OpenFileName Request(const char* title, uint32_t flags) {
    OpenFileName ofn;
    ofn.hwndOwner = main_;
    ofn.lpstrFilter = "Flights\0*.flt\0Everything\0*.txt;*.flt\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = sizeof file_;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = sizeof title_;
    ofn.lpstrInitialDir = folderName_.c_str();
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = "flt";
    ofn.Flags = flags;
    file_[0] = 0;
    return ofn;
  }
  // Asks the list box for its row count, then copies each row's text, so the result keeps the
  // order shown on screen.
  static std::vector<std::string> Listed(Hwnd dialog) {
    std::vector<std::string> names;
    int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, 0x018B, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256];
      SendDlgItemMessage(dialog, IDC_FILE_LIST, 0x0189, static_cast<WParam>(i),
                         reinterpret_cast<LParam>(text));
      names.push_back(text);
    }
    return names;
  }
  // Types a name into the name field and presses Enter.
  static void Type(Hwnd dialog, const char* name) {
    SetDlgItemText(dialog, IDC_FILE_NAME, name);
    // Enter goes to the control with the focus, so the name field must have it before the key is
    // injected.
    SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
    headless::InjectKeyPress(kVkReturn);
  }
  std::string folder_, folderName_;
  char file_[260] = {};
  char title_[64] = {};
};

// One dialog is led through five steps: list and switch the filter, enter "sub", go back, ask for
// a missing file, dismiss the complaint, and finally pick "b". A folder name or a refused file
// keeps the dialog open, so only the last name ends it.
TEST_F(FileDialogs, OpenListsTheFolderThroughTheFilterAndRefusesAMissingFile) {
  std::vector<std::string> first, everything, inSub;
  std::string caption, openButton, question, shownFolder;
  ModalScript script;
  script.steps = {
      [&](Hwnd d) {
        caption = Caption(d);
        openButton = ItemText(d, kIdOk);
        shownFolder = ItemText(d, IDC_FILE_FOLDER);
        first = Listed(d);
        // Another type of the filter.
        SendDlgItemMessage(d, IDC_FILE_TYPES, 0x0186, 1, 0);
        // Selecting a row by message does not notify the dialog, so the command that a user's
        // click would cause is sent by hand.
        SendMessage(d, kWmCommand, MakeWParam(IDC_FILE_TYPES, 1),
                    reinterpret_cast<LParam>(GetDlgItem(d, IDC_FILE_TYPES)));
        everything = Listed(d);
        Type(d, "sub");
      },
      [&](Hwnd d) {
        inSub = Listed(d);
        Type(d, "..");
      },
      [&](Hwnd d) { Type(d, "missing"); },
      [&](Hwnd box) {
        // This step runs in the message box raised over the file dialog. The question names
        // "missing.flt": the default extension was added before the file was looked for.
        question = ItemText(box, 0xFFFF);
        headless::InjectKeyPress(kVkReturn);
      },
      [&](Hwnd d) { Type(d, "b"); },
  };
  script.Install();
  OpenFileName ofn = Request(nullptr, kOfnFileMustExist | kOfnHideReadOnly);
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(caption, "Open");
  EXPECT_EQ(openButton, "&Open");
  EXPECT_EQ(shownFolder, folderName_);
  // The parent comes first, then the folders in brackets, then the files. Folders are listed
  // whatever the filter says; "notes.txt" appears only with the second one.
  EXPECT_EQ(first, (std::vector<std::string>{"[..]", "[empty]", "[sub]", "A.flt", "b.flt"}));
  EXPECT_EQ(everything,
            (std::vector<std::string>{"[..]", "[empty]", "[sub]", "A.flt", "b.flt", "notes.txt"}));
  EXPECT_EQ(inSub, (std::vector<std::string>{"[..]", "c.flt"}));
  EXPECT_NE(question.find(folderName_ + "\\missing.flt"), std::string::npos) << question;
  EXPECT_NE(question.find("not found"), std::string::npos);
  std::string path = folderName_ + "\\b.flt";
  EXPECT_STREQ(file_, path.c_str());
  EXPECT_STREQ(title_, "b.flt");
  // Both offsets count from the start of the path. The name begins after the folder and one
  // backslash; the extension begins after the dot, three characters before the end for "flt".
  EXPECT_EQ(ofn.nFileOffset, folderName_.size() + 1);
  EXPECT_EQ(ofn.nFileExtension, path.size() - 3);
  // The index counts from 1 and is written back, so the switch to the second filter shows up here.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAndCancelGivesFalse) {
  std::string caption, question;
  int questions = 0;
  ModalScript script;
  // Builds a step that answers the question. The key is captured by value because this parameter
  // is gone by the time the step runs; the test's own variables outlive it and are captured by
  // reference.
  auto answer = [&](uint8_t key) {
    return [&, key](Hwnd box) {
      question = ItemText(box, 0xFFFF);
      ++questions;
      headless::InjectKeyPress(key == 'N' ? kVkRight : kVkReturn);  // Yes is the default
      if (key == 'N') headless::InjectKeyPress(kVkReturn);
    };
  };
  // "A" becomes "A.flt", which exists, so the question appears. No returns to the dialog, where
  // the name is entered again, and Yes accepts it: two questions in one call.
  script.steps = {[&](Hwnd d) {
                    caption = Caption(d);
                    Type(d, "A");
                  },
                  answer('N'), [&](Hwnd d) { Type(d, "A.flt"); }, answer('Y')};
  script.Install();
  OpenFileName ofn = Request("Save Flight", kOfnOverwritePrompt);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(caption, "Save Flight");
  EXPECT_EQ(questions, 2);
  EXPECT_NE(question.find("already exists"), std::string::npos) << question;
  EXPECT_STREQ(file_, (folderName_ + "\\A.flt").c_str());
  // A new name is taken at once; Escape cancels.
  script.steps = {[&](Hwnd d) { Type(d, "new"); }};
  script.next = 0;
  // A fresh request empties file_, so the path from the previous save cannot satisfy the check
  // below.
  ofn = Request(nullptr, kOfnOverwritePrompt);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file_, (folderName_ + "\\new.flt").c_str());
  script.steps = {[](Hwnd) { headless::InjectKeyPress(kVkEscape); }};
  script.next = 0;
  ofn = Request(nullptr, 0);
  EXPECT_FALSE(GetSaveFileName(&ofn));
  // Cancelling also returns false, and the error code of 0 is what tells it from a failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The two folders are shown as one list, and the chosen path is the full name of
// "Flights\saved.flt", with no sign of which host folder holds it.
TEST_F(FileDialogs, AProgramFolderListsTheUsersFilesBesideThePrograms) {
  WriteHost(program_ + "/Flights/startup.flt", "x");
  WriteHost(user_ + "/Flights/saved.flt", "x");
  std::vector<std::string> listed;
  ModalScript script;
  script.steps = {[&](Hwnd d) {
    listed = Listed(d);
    Type(d, "saved");
  }};
  script.Install();
  OpenFileName ofn = Request(nullptr, kOfnFileMustExist);
  ofn.lpstrInitialDir = "Flights";
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "saved.flt", "startup.flt"}));
  EXPECT_STREQ(file_, GetFullPathName("Flights\\saved.flt").c_str());
}

// Builds a store with a working file dialog but an odd "not found" text, then makes the dialog
// show that text.
TEST_F(FileDialogs, AStoresQuestionIsNeverUsedAsAFormat) {
  // A translated question with stray conversions in it: only its "%s" takes the path.
  DialogTemplate t;
  // The dialog template is copied from the English store, since the dialog could not open from a
  // store that held only the string.
  ASSERT_TRUE(LoadDialogTemplate(english_, "FILEDIALOG", &t));
  ResourceStoreWriter writer;
  writer.Add(ResourceKey::Number(kRtDialog), ResourceKey::Named("FILEDIALOG"), EncodeDialog(t));
  // "%%" becomes "%" and the first "%s" becomes the path; "%n", "%d" and the second "%s" come out
  // as written. Given to printf, this text would read arguments that are not there and "%n" would
  // write to memory.
  writer.AddString(IDS_FILE_NOT_FOUND, "%n%d 100%% %s %s");
  std::vector<uint8_t> bytes = writer.Finish();
  // The store is binary, so the string is built from the byte range; building it from a pointer
  // would stop at the first zero.
  WriteHost(root_ + "/xResources", std::string(bytes.begin(), bytes.end()));
  Hinstance odd = LoadResourceLibrary((root_ + "/xResources").c_str());
  ASSERT_NE(odd, nullptr);
  SetSystemDialogResources(odd);
  std::string question;
  ModalScript script;
  // The refused name leaves the file dialog open beneath the question, so Escape is needed at the
  // end and the call returns false.
  script.steps = {[](Hwnd d) { Type(d, "gone"); },
                  [&](Hwnd box) {
                    question = ItemText(box, 0xFFFF);
                    headless::InjectKeyPress(kVkReturn);
                  },
                  [](Hwnd) { headless::InjectKeyPress(kVkEscape); }};
  script.Install();
  OpenFileName ofn = Request(nullptr, kOfnFileMustExist);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(question, "%n%d 100% " + folderName_ + "\\gone.flt %s");
}

// The first two requests are made before a script is installed, so they have to be refused without
// a dialog opening.
TEST_F(FileDialogs, BadRequestsFailWithTheirReasons) {
  OpenFileName ofn = Request(nullptr, 0);
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), kCdErrStructSize);
  ofn = Request(nullptr, 0);
  ofn.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), kCdErrInitialization);
  // A buffer too small for the path chosen.
  ModalScript script;
  script.steps = {[](Hwnd d) { Type(d, "b.flt"); }};
  script.Install();
  ofn = Request(nullptr, 0);
  // The full path of "b.flt" cannot fit in 8 bytes. That is known only once a file is chosen, so
  // this case needs a script that goes through the dialog.
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), kFnErrBufferTooSmall);
  // Without a store there is no template.
  SetSystemDialogResources(nullptr);
  ForgetResourceLibraries();
  ofn = Request(nullptr, 0);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), kCdErrFindResFailure);
}

}  // namespace
}  // namespace plat::testing
