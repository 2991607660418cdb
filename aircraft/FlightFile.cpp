/*
 * Turns a flight name or a dialog choice into a path, checks it, has gWorld read it and then
 * brings the aircraft, scenery and ATC into step. LoadByName, LoadFromFolder and LoadStartup go
 * through LoadDataName, which confines the name to the Flights tree before Load runs.
 * OpenWithDialog goes through ChooseFile and hands its path to Load directly. It also records that
 * path in chosenPath_, the one name LoadDataName accepts without confinement. Load is the common
 * end of both routes and the place where currentName_ follows a successful load.
 */
#include "aircraft/FlightFile.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/display/ScreenModes.h"
#include "app/services/AtcServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "platform/dialog/FileDialog.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Messages.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

namespace {

constexpr int kRegionNames = 3;
constexpr size_t kFileBufferSize = 256;

// The texts every flight file shares, loaded once.
struct FlightFileTexts {
  std::string title, filter, regions[kRegionNames], missing, wrongRegion;
  bool loaded = false;
};
FlightFileTexts gTexts;

// The texts load on first use, once the language library is open.
const FlightFileTexts& Texts();

std::string Pack(uint32_t id) { return plat::LoadStringText(gApplication.resourceLibrary, id); }

// The four-iterator std::equal also compares lengths, so a longer name such as "Flights2" does not
// match "Flights". The casts matter because tolower is undefined for negative char values.
bool EqualsNoCase(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                    [](char x, char y) {
                      return std::tolower(static_cast<unsigned char>(x)) ==
                             std::tolower(static_cast<unsigned char>(y));
                    });
}

// Empty parts are kept: "\a" gives "" and "a", and an empty path gives one empty part.
// ConfineDataName relies on this to recognise leading and doubled separators, and the result
// always has a front element.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

}  // namespace

FlightFile::FlightFile() = default;

namespace {
const FlightFileTexts& Texts() {
  if (gTexts.loaded) return gTexts;
  gTexts.title = Pack(IDS_FLIGHT_OPEN_TITLE).substr(0, 32);
  gTexts.filter = Pack(IDS_FLIGHT_FILTER).substr(0, 64);
  for (int i = 0; i < kRegionNames; ++i)
    gTexts.regions[i] = Pack(IDS_REGION_NAME_FIRST + i).substr(0, 32);
  gTexts.missing = Pack(IDS_FLIGHT_MISSING).substr(0, 64);
  gTexts.wrongRegion = Pack(IDS_FLIGHT_WRONG_REGION).substr(0, 128);
  // An empty title leaves the flag false, so a call made before the texts can be read is followed
  // by another attempt on the next one.
  gTexts.loaded = !gTexts.title.empty();
  return gTexts;
}
}  // namespace

std::string FlightFile::RegionFolder() {
  return gApplication.sceneryRegion == 1 ? "Flights\\Europe" : "Flights\\USA";
}

// Works in one pass and falls back as soon as a conversion has no value. "Made for %s" with the
// values USA and Europe leaves one value over, so the result is "Made for %s USA Europe".
std::string FlightFile::FillFormat(const std::string& format,
                                   std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  bool sound = true;
  for (size_t i = 0; i < format.size() && sound; ++i) {
    if (format[i] != '%') {
      out += format[i];
    } else if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 's' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      sound = false;
    }
  }
  if (sound && next == values.end()) return out;
  plat::DebugPrintf("FlightFile: the text \"%s\" does not take %zu names\n", format.c_str(),
                    values.size());
  out = format;
  for (const std::string& v : values) out += " " + v;
  return out;
}

bool FlightFile::ConfineDataName(const std::string& name, const std::string& folder,
                                 std::string* path) {
  if (name.empty()) return false;
  std::vector<std::string> parts = SplitPath(name);
  // A bare name gets its folder before the checks, so both kinds of name pass the same tests:
  // "a.flt" with "Flights\USA" becomes "Flights\USA\a.flt", while "USA\a.flt" is refused because
  // its first part is not Flights. The output path is written only on success.
  if (parts.size() == 1) parts = SplitPath(folder + "\\" + name);
  // Absolute ("\x", "/x") and drive ("C:x") names and ".." steps leave the tree.
  if (parts.front().empty() || name.find(':') != std::string::npos) return false;
  for (const std::string& part : parts)
    if (part.empty() || part == "." || part == "..") return false;
  if (parts.size() < 2 || !EqualsNoCase(parts.front(), "Flights")) return false;
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  *path = joined;
  return true;
}

void FlightFile::ShowMissing(const std::string& path) {
  plat::DebugPrintf("FlightFile: %s not found\n", path.c_str());
  ShowErrorBox(gApplication.mainWindow, FillFormat(Texts().missing, {path}).c_str(), nullptr,
               plat::kMbOk);
}

int FlightFile::LoadDataName(const char* name, const std::string& folder, int full) {
  if (!name) return 0;
  const std::string given = name;
  // Load stores the full path in currentName_, so that name given back after a dialog load matches
  // here even when it lies outside the Flights tree. The empty test keeps an empty name from
  // matching before the dialog has been used.
  if (!chosenPath_.empty() && given == chosenPath_) return Load(given, full) ? 1 : 0;
  std::string path;
  if (!ConfineDataName(given, folder, &path)) {
    ShowMissing(given);
    return 0;
  }
  return Load(path, full) ? 1 : 0;
}

int FlightFile::LoadByName(const char* name, int full) {
  svc::NoteStep("FlightFile::LoadByName(%s, %d)", name ? name : "(null)", full);
  return LoadDataName(name, "Flights", full);
}

int FlightFile::LoadFromFolder(const char* name, int full) {
  svc::NoteStep("FlightFile::LoadFromFolder(%s, %d)", name ? name : "(null)", full);
  return LoadDataName(name, RegionFolder(), full);
}

int FlightFile::LoadStartup(const char* path) {
  svc::NoteStep("FlightFile::LoadStartup(%s)", path ? path : "(null)");
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // throughout the call.
  return LoadDataName(path ? path : (RegionFolder() + "\\startup.flt").c_str(), RegionFolder(), 1);
}

// The existence and region checks come before LoadSituation, so a refused file leaves the running
// flight and currentName_ as they were.
bool FlightFile::Load(const std::string& path, int full) {
  if (!SettingsFile::Exists(path.c_str())) {
    ShowMissing(path);
    return false;
  }
  const SettingsFile file(path.c_str());
  const int region = gApplication.sceneryRegion;
  const int area = file.GetInt("World", "area", region);
  if (area != region) {
    // Areas other than 0 and 1 share the third name, which keeps the index inside regions. Area 7
    // against region 1 shows regions[2] and regions[1].
    const int made = area == 0 || area == 1 ? area : 2;
    const int current = region == 0 || region == 1 ? region : 2;
    const std::string text =
        FillFormat(Texts().wrongRegion, {Texts().regions[made], Texts().regions[current]});
    ShowErrorBox(gApplication.mainWindow, text.c_str(), nullptr, plat::kMbOk);
    return false;
  }
  const bool loaded = gWorld.LoadSituation(file, full);
  // Kept whole, so that a restart reloads exactly this file.
  if (loaded) currentName_ = path;
  // This part runs whether or not LoadSituation succeeded. The engine animations are set from the
  // FMEngines bits: mask 1 for engine 0, mask 2 for engine 1.
  if (Aircraft* aircraft = GetAircraft()) {
    aircraft->LoadPanelHeights();
    svc::Scenery().Apply();
    for (int engine = 0; engine < 2; ++engine) {
      if (gFlightModelState.FMEngines & (1 << engine))
        aircraft->SetEngineRunningParts(engine);
      else
        aircraft->StopEngineAnimation(engine);
    }
  } else {
    svc::Scenery().Apply();
  }
  svc::Atc().Reset();
  return loaded;
}

bool FlightFile::ChooseFile(std::string* path, plat::Hwnd owner) {
  // The dialog expects pairs of null-terminated strings closed by one more null. The nulls are
  // appended as single characters because appending a literal stops at its first null. The filter
  // and folder strings must outlive the dialog call, since ofn holds only pointers into them.
  std::string filter = Texts().filter + " (*.Flt)";
  filter += '\0';
  filter += "*.Flt";
  filter += '\0';
  filter += '\0';
  const std::string folder = RegionFolder();
  char file[kFileBufferSize] = {};
  plat::OpenFileName ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kFileBufferSize;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = Texts().title.empty() ? nullptr : Texts().title.c_str();
  ofn.lpstrDefExt = "Flt";
  // The no-change-directory flag matters because the "Flights\..." paths built here are relative.
  ofn.Flags = plat::kOfnHideReadOnly | plat::kOfnNoChangeDir | plat::kOfnFileMustExist;
  // Through the shell, which brackets the dialog with the screen mode (full screen gives way).
  if (!MainWindow::GetOpenFileName(ofn)) return false;
  *path = file;
  return true;
}

bool FlightFile::OpenWithDialog(plat::Hwnd owner, int full) {
  std::string path;
  svc::NoteStep("FlightFile::OpenWithDialog(%d)", full);
  if (!ChooseFile(&path, owner)) return false;
  // Remembered before the load, so the choice stays accepted by LoadDataName even if this load
  // fails.
  chosenPath_ = path;
  MouseCursor::ShowWait();
  gWorld.SetLoading(1);
  const bool loaded = Load(path, full);
  gWorld.SetLoading(0);
  return loaded;
}

void InstallFlightFile() {
  // Static, so the address given to the slot stays valid after this function returns.
  static FlightFile flightFile;
  svc::ServiceSlot<svc::FlightFileService>::Set(&flightFile);
}
