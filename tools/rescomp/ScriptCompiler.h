// The resource compiler: reads resource scripts and writes a language resource store.
//
// A script is plain UTF-8 text in the familiar resource-script shape:
//
//   #include "../common/ids.h"        // shared #define lines
//   #define IDM_EXIT 168
//   STRINGTABLE BEGIN 56, "OK" END
//   MAINPULLDOWN MENU BEGIN POPUP "&File" BEGIN MENUITEM "E&xit", IDM_EXIT END END
//   KESTROACCEL ACCELERATORS BEGIN VK_PAUSE, 464, VIRTKEY END
//   GENERIC DIALOG 0, 0, 320, 150 STYLE DS_MODALFRAME | WS_POPUP CAPTION "Message"
//     FONT 8, "Arial" BEGIN CONTROL 745, 1715, "Static", SS_BITMAP, 0, 0, 320, 150 END
//   631 CURSOR PAINT arrow
//   kestro ICON PAINT kestro
//   745 BITMAP PAINT panel, 320, 150, 0x4060A0
//   745 PALETTE PAINT ramp, 0x4060A0
//
// Positions and sizes are pixels. Texts are converted to Windows-1252; a character that
// has no code there is an error. Images are drawn by the painters (Painters.h).
#pragma once

#include <string>
#include <vector>

#include "platform/resources/ResourceStore.h"

namespace rescomp {

struct CompileResult {
  bool ok = true;
  std::vector<std::string> errors;  // "file:line: message"
};

// Compiles the scripts in order into the writer; a later resource of the same type and
// name replaces an earlier one, which is how a language's scripts override the base set.
CompileResult CompileFile(const std::string& path, plat::ResourceStoreWriter* writer);
CompileResult CompileText(const std::string& text, const std::string& label,
                          const std::string& folder, plat::ResourceStoreWriter* writer);

// Every "*.rc" file of the folder, in name order.
std::vector<std::string> ScriptsInFolder(const std::string& folder);

// UTF-8 to Windows-1252; false on invalid UTF-8 or a character outside the code page.
bool ToWindows1252(const std::string& utf8, std::string* out);

}  // namespace rescomp
