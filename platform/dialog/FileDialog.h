// The open and save file dialogs: a modal dialog built from the template FILEDIALOG of the
// language store the system dialogs read, listing a folder through a filter.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat {

struct OpenFileName {
  uint32_t lStructSize = sizeof(OpenFileName);
  Hwnd hwndOwner = nullptr;
  Hinstance hInstance = nullptr;
  // Pairs of a description and a ";"-separated pattern list, each ending in a NUL, the
  // whole list ending in a second NUL: "Flights\0*.flt\0All files\0*.*\0".
  const char* lpstrFilter = nullptr;
  char* lpstrCustomFilter = nullptr;
  uint32_t nMaxCustFilter = 0;
  uint32_t nFilterIndex = 0;  // 1 for the first pair; answers the pair chosen
  char* lpstrFile = nullptr;  // the initial name in, the chosen path out
  uint32_t nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // the chosen name without its folder
  uint32_t nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;  // null: the store's "Open" or "Save As"
  uint32_t Flags = 0;
  uint16_t nFileOffset = 0;           // where the name starts in lpstrFile
  uint16_t nFileExtension = 0;        // where the extension starts (after the dot); 0 without one
  const char* lpstrDefExt = nullptr;  // added to a name typed without an extension
  LParam lCustData = 0;
  void* lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
};

constexpr uint32_t kOfnReadOnly = 0x00000001;
constexpr uint32_t kOfnOverwritePrompt = 0x00000002;
constexpr uint32_t kOfnHideReadOnly = 0x00000004;
constexpr uint32_t kOfnNoChangeDir = 0x00000008;
constexpr uint32_t kOfnNoValidate = 0x00000100;
constexpr uint32_t kOfnPathMustExist = 0x00000800;
constexpr uint32_t kOfnFileMustExist = 0x00001000;
constexpr uint32_t kOfnCreatePrompt = 0x00002000;
constexpr uint32_t kOfnNoReadOnlyReturn = 0x00008000;
constexpr uint32_t kOfnExplorer = 0x00080000;

// CommDlgExtendedError codes.
constexpr uint32_t kCdErrStructSize = 0x0001;
constexpr uint32_t kCdErrInitialization = 0x0002;
constexpr uint32_t kCdErrFindResFailure = 0x0006;
constexpr uint32_t kCdErrDialogFailure = 0xFFFF;
constexpr uint32_t kFnErrInvalidFilename = 0x3002;
constexpr uint32_t kFnErrBufferTooSmall = 0x3003;

// True with the chosen path in lpstrFile; false when cancelled (CommDlgExtendedError 0) or
// when the dialog could not run (the error says why).
bool GetOpenFileName(OpenFileName* ofn);
bool GetSaveFileName(OpenFileName* ofn);
uint32_t CommDlgExtendedError();

}  // namespace plat
