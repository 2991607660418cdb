#include "dialogs/aircraft/AircraftSelection.h"

#include <cstdio>

#include "aircraft/Aircraft.h"
#include "app/Application.h"
#include "app/resources/ResourceSet.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/skin/Wpl.h"

namespace {

constexpr uint32_t kAircraftSelectionHelp = 20010;
constexpr uint32_t kInfoLineLimit = 257;  // 256 characters and the end

struct AircraftRow {
  int type;
  int button;
  const char* picture;
  const char* namePicture;
  bool flies;  // only the types this program has a flight model for are offered
};
constexpr AircraftRow kAircraft[] = {
    {0, IDC_AIRCRAFT_172, "172IMAGE", "172TEXT", false},
    {5, IDC_AIRCRAFT_172R, "172RIMAGE", "172RTEXT", true},
    {1, IDC_AIRCRAFT_BONANZA, "BONANZAIMAGE", "BONANZATEXT", false},
    {2, IDC_AIRCRAFT_BARON, "BARONIMAGE", "BARONTEXT", false},
    {3, IDC_AIRCRAFT_KING, "KINGIMAGE", "KINGTEXT", false},
    {4, IDC_AIRCRAFT_CITATION, "CITATIONIMAGE", "CITATIONTEXT", false},
};
constexpr int kRows = static_cast<int>(sizeof kAircraft / sizeof kAircraft[0]);

int RowOfButton(int button) {
  for (int i = 0; i < kRows; ++i)
    if (kAircraft[i].button == button) return i;
  return -1;
}

int RowOfType(int type) {
  for (int i = 0; i < kRows; ++i)
    if (kAircraft[i].type == type) return i;
  return -1;
}

}  // namespace

std::vector<std::string> LoadAircraftInfoLines(ResourceSet& resources, int type) {
  std::vector<std::string> lines;
  char name[32];
  std::snprintf(name, sizeof name, "plninfo%d.txt", type);
  if (!resources.OpenFile(name)) return lines;
  lines = ReadInfoLines(
      [](void* set, char* buffer, uint32_t size) {
        return static_cast<ResourceSet*>(set)->ReadLine(buffer, size);
      },
      &resources);
  resources.CloseFile();
  return lines;
}

std::vector<std::string> ReadInfoLines(InfoLineReader read, void* context) {
  std::vector<std::string> lines;
  char line[kInfoLineLimit];
  while (read(context, line, sizeof line)) lines.emplace_back(line);
  return lines;
}

AircraftSelectionDialog::AircraftSelectionDialog() : Dialog("FlightModel", PAL_FLIGHT_MODEL) {}

AircraftSelectionDialog::~AircraftSelectionDialog() { FreeBitmaps(); }

void AircraftSelectionDialog::FreeBitmaps() {
  for (plat::Hbitmap bitmap : bitmaps)
    if (bitmap) plat::DeleteObject(reinterpret_cast<plat::Hgdiobj>(bitmap));
  bitmaps.clear();
}

plat::LResult AircraftSelectionDialog::OnInitDialog(plat::Hwnd window) {
  const Aircraft* aircraft = GetAircraft();
  initialType = aircraft ? aircraft->GetType() : 5;
  selectedType = initialType;
  Dialog::OnInitDialog(window);
  plat::SetWindowLongPtr(window, plat::kDwlpUser, kAircraftSelectionHelp);
  SetHelpButtonId(IDC_HELP_BUTTON);
  FreeBitmaps();
  for (const AircraftRow& row : kAircraft) {
    // A missing picture leaves its control empty.
    bitmaps.push_back(
        wplLoadBitmap(gApplication.resourceLibrary, reinterpret_cast<uintptr_t>(row.picture)));
    bitmaps.push_back(
        wplLoadBitmap(gApplication.resourceLibrary, reinterpret_cast<uintptr_t>(row.namePicture)));
    if (!row.flies) plat::ShowWindow(plat::GetDlgItem(window, row.button), plat::kSwHide);
  }
  const int row = RowOfType(initialType);
  if (row >= 0 && kAircraft[row].flies) {
    Choose(kAircraft[row].button);
    plat::SendDlgItemMessage(window, kAircraft[row].button, plat::kBmSetState, 1, 0);
  }
  return 1;
}

void AircraftSelectionDialog::Choose(int button) {
  const int row = RowOfButton(button);
  if (row < 0) return;
  const plat::Hwnd w = GetWindow();
  selectedType = kAircraft[row].type;
  for (const AircraftRow& other : kAircraft)
    plat::SendDlgItemMessage(w, other.button, plat::kBmSetCheck, other.button == button, 0);
  plat::SendDlgItemMessage(w, IDC_AIRCRAFT_PICTURE, plat::kStmSetImage, plat::kImageBitmap,
                           reinterpret_cast<plat::LParam>(bitmaps[static_cast<size_t>(row) * 2]));
  plat::SendDlgItemMessage(
      w, IDC_AIRCRAFT_NAME, plat::kStmSetImage, plat::kImageBitmap,
      reinterpret_cast<plat::LParam>(bitmaps[static_cast<size_t>(row) * 2 + 1]));
  plat::SendDlgItemMessage(w, IDC_AIRCRAFT_INFO, plat::kLbResetContent, 0, 0);
  infoLines = LoadAircraftInfoLines(gLanguageResources, selectedType);
  for (const std::string& line : infoLines)
    plat::SendDlgItemMessage(w, IDC_AIRCRAFT_INFO, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(line.c_str()));
}

plat::LResult AircraftSelectionDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  if (RowOfButton(id) >= 0) {
    Choose(id);
    return 1;
  }
  switch (id) {
    case plat::kIdOk:
      EndDialog(selectedType);
      return 1;
    case plat::kIdCancel:
    case IDC_CLOSE_BUTTON:
      EndDialog(initialType);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

plat::LResult AircraftSelectionDialog::OnCtlColorStatic(plat::Hwnd window, plat::WParam dc,
                                                        plat::LParam control) {
  Dialog::OnCtlColorStatic(window, dc, control);
  return 0;
}
