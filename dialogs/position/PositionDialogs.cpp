/*
 * Runs the chart dialog for positioning the aircraft and the three modal dialogs that place it at
 * a VOR, on an approach or on a runway. The chart dialog passes toolbar commands and mouse events
 * to the shared gMapView, which holds the tool modes, the drag and the pending target. A chart
 * click with a placement tool active opens that tool's dialog, and a nonzero result closes the
 * chart as OK does. The en-route and approach dialogs set radios and compute a target with the
 * Placement functions, while the runway dialog gives gMapView the selected row. The target has to
 * be resolved before the chart is destroyed, and Finish keeps that order.
 */
#include "dialogs/position/PositionDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "aircraft/Aircraft.h"
#include "app/Application.h"
#include "app/display/MouseCursor.h"
#include "app/services/AircraftServices.h"
#include "app/services/UiServices.h"
#include "dialogs/position/MapToolbar.h"
#include "dialogs/position/Placement.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "navigation/chart/MagneticVariation.h"
#include "navigation/chart/MapView.h"
#include "navigation/chart/SetupTuning.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Toolbar.h"
#include "platform/controls/UpDown.h"
#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/input/Input.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

constexpr uint32_t kPositionHelp = 20016;
constexpr uint32_t kRunwayHelp = 20017;
constexpr uint32_t kEnrouteHelp = 20018;
constexpr uint32_t kApproachHelp = 20019;
constexpr uint32_t kToolbarStyle = 0x44000146;
// The highest image index a button uses is 18, so the strip has to hold 19 images.
constexpr int kToolbarImages = 19;
constexpr int kIdCancelRunway = 3;
// The kind names of the facility directory's ILS list.
constexpr uint32_t kIlsKindText = IDS_ILS_KIND_1;
constexpr uint32_t kSdfKindText = IDS_ILS_KIND_1 + 5;
constexpr uint32_t kLdaKindText = IDS_ILS_KIND_1 + 6;

// The help topic is stored in the dialog window's own user slot, so it must be set again for each
// new window.
void InitPlacementDialog(Dialog* dialog, plat::Hwnd window, uint32_t help) {
  plat::SetWindowLongPtr(window, plat::kDwlpUser, help);
  dialog->SetHelpButtonId(kIdcHelpButton);
}

bool Checked(plat::Hwnd window, int id) {
  return plat::IsDlgButtonChecked(window, id) == plat::kBstChecked;
}

void Check(plat::Hwnd window, int id, bool on) {
  plat::CheckDlgButton(window, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

void Enable(plat::Hwnd window, int id, bool on) {
  plat::EnableWindow(plat::GetDlgItem(window, id), on);
}

// Empty or unreadable text reads as 0, which the callers' lower limits then raise where needed.
// The mask keeps a huge unsigned entry from turning into a negative int.
int ReadNumber(plat::Hwnd window, int id) {
  return static_cast<int>(plat::GetDlgItemInt(window, id, nullptr, false) & 0x7FFFFFFF);
}

void WriteNumber(plat::Hwnd window, int id, int value) {
  plat::SetDlgItemInt(window, id, static_cast<uint32_t>(value), false);
}

void InitSpin(plat::Hwnd window, int spin, int buddy, int position) {
  // The low word is the upper limit 360 and the high word the lower limit 1. The range goes first
  // because an up-down control holds its position inside the range it has at that moment.
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetRange, 0, (1 << 16) | 360);
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetPos, 0, position);
  plat::SendDlgItemMessage(window, spin, plat::kUdmSetBuddy,
                           reinterpret_cast<plat::WParam>(plat::GetDlgItem(window, buddy)), 0);
}

// A number field brought into its limits; on leaving the field the limited value is shown.
int LimitedField(plat::Hwnd window, int id, int low, int high, int notifyCode) {
  // While the user types, only the returned value is limited and the text stays as it is, so a
  // half-typed number is not overwritten. The write on leaving raises a change notification that
  // comes back here with another code, so it does not write again.
  const int value = LimitField(ReadNumber(window, id), low, high);
  if (notifyCode == plat::kEnKillFocus) WriteNumber(window, id, value);
  return value;
}

// The key counts hundredths: 11005 gives "110.05", where the padding keeps the zero.
std::string FrequencyText(int key) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", key / 100, key % 100);
  return text;
}

// The altitude and magnetic heading of the aircraft, as the placement dialogs show them.
int ShownAltitude() {
  const NavAircraftState a = NavEnv().GetAircraft();
  // A sum of 78048 gives about 1000.2 and shows as 1000, which matches what FeetToAltitude makes
  // of 1000 feet. The two factors differ slightly, so at great heights a round trip can be some
  // feet off.
  const double gridUnits = (static_cast<double>(a.y) + a.terrainOffset) / 100.584;
  return static_cast<int>(std::trunc(gridUnits * 1.2890625 + 0.5));
}

int ShownHeading() {
  // The cast lets the subtraction wrap through north: heading 0 less a correction of 910 is 64626,
  // or 355 degrees. North is returned as 360 because the heading fields run from 1 to 360.
  const uint16_t magnetic = static_cast<uint16_t>(NavEnv().GetAircraft().heading -
                                                  gNavRadios.GetOutputs().magneticCorrection);
  const int degrees = AngleToDegrees(magnetic);
  return degrees == 0 ? 360 : degrees;
}

// The aircraft in its en-route configuration; the flight a restart reloads stays the same.
void StartEnRoute() {
  MouseCursor::ShowWait();
  // The name is read before the en-route start and put back afterwards, so nothing the start does
  // to it remains. Both Place methods call this before they set radios and target, so their
  // settings land on top of the en-route state.
  const std::string flight = svc::FlightFile().GetCurrentFlightName();
  if (Aircraft* aircraft = GetAircraft()) aircraft->StartEnRouteFlight();
  svc::FlightFile().SetCurrentFlightName(flight);
}

// Hands the target to gMapView only. The chart dialog's Finish later calls ResolvePlacement on it.
void ApplyTarget(const PlacementTarget& t) {
  gMapView.SetAircraftX(t.x);
  gMapView.SetAircraftZ(t.z);
  gMapView.SetAircraftAltitude(t.altitude);
  gMapView.SetAircraftHeading(t.heading);
}

// For aircraft types 0 and 5 the heading card's course is set to 0 instead of the chosen course.
bool HsiCourseIsZero() {
  const int type = NavEnv().GetAircraftType();
  return type == 0 || type == 5;
}

std::string PackOr(uint32_t id, const char* fallback) {
  std::string text = svc::PackText(id);
  return text.empty() ? fallback : text;
}

}  // namespace

// ---- PositionAircraftDialog ----

PositionAircraftDialog::PositionAircraftDialog()
    : Dialog("PositionAircraft", PAL_POSITION_AIRCRAFT) {
  // The cursor setting belongs to the shared gMapView and outlives this dialog, so it is reset
  // here and again in the destructor.
  gMapView.SetCursor(0);
}

// After a normal close Finish has already destroyed the chart, so Destroy must tolerate a second
// call.
PositionAircraftDialog::~PositionAircraftDialog() {
  gMapView.SetCursor(0);
  // A window that went without OK, Cancel or the close button still gives the chart back.
  gMapView.Destroy();
}

// Must agree with CreateToolbar. The shared part gives 16 entries with europe set and 17 without,
// counting three separators, and the placement tools add three more.
int PositionAircraftDialog::ButtonCount(int region) { return region == 1 ? 19 : 20; }

// Creates the toolbar with no size; OnInitDialog moves it into place once the chart is ready. If
// creation fails, toolbar_ stays null and the dialog carries on without it.
void PositionAircraftDialog::CreateToolbar(plat::Hwnd window) {
  toolbar_ = plat::CreateWindowEx(0, "ToolbarWindow32", "", kToolbarStyle, 0, 410, 0, 0, window,
                                  reinterpret_cast<plat::Hmenu>(static_cast<uintptr_t>(1)),
                                  gApplication.instance, nullptr);
  if (!toolbar_) return;
  // A toolbar has to know the size of the button structure before it is given bitmaps or buttons.
  plat::SendMessage(toolbar_, plat::kTbButtonStructSize, sizeof(plat::TbButton), 0);
  const uintptr_t ex = static_cast<uintptr_t>(plat::GetWindowLongPtr(toolbar_, plat::kGwlExStyle));
  plat::SetWindowLongPtr(toolbar_, plat::kGwlExStyle, ex | plat::kWsExTransparent);
  // The background brush belongs to the window class, so this affects other toolbars of that class
  // in the process as well. The old value is kept for Finish to put back. With a null brush the
  // toolbar does not paint over what lies behind it.
  savedToolbarBrush_ =
      plat::SetClassLongPtr(toolbar_, plat::kGclpHbrBackground,
                            reinterpret_cast<uintptr_t>(plat::GetStockObject(plat::kNullBrush)));
  // A separate flag is needed because the saved brush value may itself be zero.
  brushSaved_ = true;
  plat::TbAddBitmapRecord images;
  images.hInst = gApplication.resourceLibrary;
  images.nID = BMP_MAP_TOOLBAR;
  plat::SendMessage(toolbar_, plat::kTbAddBitmap, kToolbarImages,
                    reinterpret_cast<plat::LParam>(&images));
  std::vector<plat::TbButton> buttons = MapToolbarButtons(gMapView.GetRegionFlag() != 0);
  // Images 13 to 15 follow directly on the scroll images 9 to 12 in the same strip.
  AddMapToolbarButton(buttons, 13, chart::kCmdRunwayTool, plat::kTbstyleCheck);
  AddMapToolbarButton(buttons, 14, chart::kCmdEnrouteTool, plat::kTbstyleCheck);
  AddMapToolbarButton(buttons, 15, chart::kCmdApproachTool, plat::kTbstyleCheck);
  plat::SendMessage(toolbar_, plat::kTbAddButtons, buttons.size(),
                    reinterpret_cast<plat::LParam>(buttons.data()));
}

plat::LResult PositionAircraftDialog::OnInitDialog(plat::Hwnd window) {
  Dialog::OnInitDialog(window);
  InitPlacementDialog(this, window, kPositionHelp);
  CreateToolbar(window);
  // CreateToolbar has to come first because its handle is passed on here, and the windows are set
  // before Init starts the chart.
  gMapView.SetWindows(window, plat::GetDlgItem(window, chart::kChartControl), toolbar_);
  gMapView.Init();
  if (toolbar_) {
    plat::MoveWindow(toolbar_, 10, 441, 422, 26, true);
    plat::ShowWindow(toolbar_, plat::kSwShow);
  }
  return 1;
}

// The single way out for OK, Cancel and a completed placement. The target is resolved while the
// chart still exists, and the class brush is restored while the toolbar window is still there to
// reach its class through. Clearing brushSaved_ keeps a second call from writing the brush again.
void PositionAircraftDialog::Finish(intptr_t result, bool resolve) {
  if (resolve) gMapView.ResolvePlacement();
  gMapView.Destroy();
  if (toolbar_ && brushSaved_) {
    plat::SetClassLongPtr(toolbar_, plat::kGclpHbrBackground, savedToolbarBrush_);
    brushSaved_ = false;
  }
  EndDialog(result);
}

// Keeps at most one of the five tools active. The toolbar has already flipped the clicked check
// button, so its state says whether the tool goes on or off; clicking the active tool again
// switches it off.
void PositionAircraftDialog::ChooseTool(int command) {
  MapHost& host = gMapView.Host();
  const int on = host.IsButtonChecked(command) ? 1 : 0;
  struct Tool {
    int command;
    void (*set)(int);
    bool active;
  };
  // The active flags are a snapshot taken before any setter runs, so the loop below works from the
  // state at the click.
  const Tool tools[] = {
      {chart::kCmdZoomIn, [](int v) { gMapView.SetZoomInMode(v); }, gMapView.GetZoomInTool() != 0},
      {chart::kCmdZoomOut, [](int v) { gMapView.SetZoomOutMode(v); },
       gMapView.GetZoomOutTool() != 0},
      {chart::kCmdRunwayTool, [](int v) { gMapView.SetRunwayTool(v); },
       gMapView.GetRunwayTool() != 0},
      {chart::kCmdEnrouteTool, [](int v) { gMapView.SetEnrouteTool(v); },
       gMapView.GetEnrouteTool() != 0},
      {chart::kCmdApproachTool, [](int v) { gMapView.SetApproachTool(v); },
       gMapView.GetApproachTool() != 0},
  };
  // The other tools are cleared and their buttons released first. The chosen tool's setter runs
  // last, so no clearing call can undo what it did.
  for (const Tool& t : tools) {
    if (t.command == command) continue;
    if (t.active) {
      t.set(0);
      host.ReleaseButton(t.command);
    }
  }
  for (const Tool& t : tools)
    if (t.command == command) t.set(on);
}

plat::LResult PositionAircraftDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  // Indexed by the distance of the command from kCmdAirports, so the entries must stay in command
  // id order and the range up to kCmdAirways must not outgrow these six.
  static constexpr chart::Layer kCommandLayers[] = {chart::kAirports,      chart::kVors,
                                                    chart::kNdbs,          chart::kIls,
                                                    chart::kIntersections, chart::kAirways};
  if (id >= chart::kCmdAirports && id <= chart::kCmdAirways) {
    gMapView.ToggleLayer(kCommandLayers[id - chart::kCmdAirports]);
    gMapView.Refresh();
    return 1;
  }
  switch (id) {
    case chart::kCmdReserved:
      gMapView.ToggleLayer(chart::kReserved);
      gMapView.Refresh();
      return 1;
    case chart::kCmdFrequencies:
      // Copies the button's state instead of toggling, so layer and button cannot drift apart.
      gMapView.SetLayer(chart::kFrequencies, gMapView.Host().IsButtonChecked(id) ? 1 : 0);
      gMapView.Refresh();
      return 1;
    case chart::kCmdZoomIn:
    case chart::kCmdZoomOut:
    case chart::kCmdRunwayTool:
    case chart::kCmdEnrouteTool:
    case chart::kCmdApproachTool:
      ChooseTool(id);
      return 1;
    case chart::kCmdScrollUp:
    case chart::kCmdScrollDown:
    case chart::kCmdScrollLeft:
    case chart::kCmdScrollRight:
      // The direction is the offset from kCmdScrollUp, 0 to 3, so the order of the scroll ids
      // matters.
      gMapView.Scroll(id - chart::kCmdScrollUp);
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      Finish(0, false);
      return 1;
    case plat::kIdOk:
      Finish(1, true);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// Handles mouse activity over the chart control, as reported through OnSetCursor. That message
// carries no coordinates, so the position is fetched from the system and converted to the
// control's own coordinates.
plat::LResult PositionAircraftDialog::OnChartMouse(uint32_t message) {
  plat::Point p{0, 0};
  plat::GetCursorPos(&p);
  plat::ScreenToClient(plat::GetDlgItem(GetWindow(), chart::kChartControl), &p);
  // Must come before the calls below, since the drag, hit-test and click methods of gMapView are
  // given no position of their own.
  gMapView.SetPointer(p.x, p.y);
  if (message == plat::kWmMouseMove) {
    if (gMapView.IsDragging()) gMapView.DragAircraft();
    gMapView.ShowCursorPosition(p.x, p.y);
    InvalidateControl(chart::kLatitudeReadout);
    InvalidateControl(chart::kLongitudeReadout);
  } else if (message == plat::kWmLButtonUp && gMapView.IsDragging()) {
    gMapView.DropAircraft();
  } else if (message == plat::kWmLButtonDown) {
    // A press on the aircraft symbol starts a drag even when a tool is active.
    if (gMapView.IsOnAircraftSymbol()) {
      gMapView.BeginDrag();
      return 1;
    }
    // The active placement tool opens its dialog from here. With none active, the click goes to
    // the zoom handling, whose result becomes the message result.
    int placed = 0;
    if (gMapView.GetEnrouteTool())
      placed = gMapView.OpenEnrouteDialog();
    else if (gMapView.GetRunwayTool())
      placed = gMapView.OpenRunwayDialog();
    else if (gMapView.GetApproachTool())
      placed = gMapView.OpenApproachDialog();
    else
      return gMapView.ApplyZoomClick();
    // A cancelled placement returns 0 and leaves the chart open for another try.
    if (placed) Finish(1, true);
  }
  return 1;
}

// The set-cursor message reaches the dialog even when the pointer is over a child control, which
// is how it sees the chart's mouse events. wParam is the window under the pointer, and the high
// word of lParam is the mouse message that caused it.
plat::LResult PositionAircraftDialog::OnSetCursor(plat::Hwnd, plat::WParam wParam,
                                                  plat::LParam lParam) {
  const uint32_t message = static_cast<uint32_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
  const plat::Hwnd under = reinterpret_cast<plat::Hwnd>(wParam);
  if (under && under == plat::GetDlgItem(GetWindow(), chart::kChartControl))
    return OnChartMouse(message);
  // Past this point the pointer is off the chart, which matters only during a drag. Moving
  // repaints the chart, and releasing the button cancels the drag instead of dropping the
  // aircraft.
  if (!gMapView.IsDragging()) return 0;
  if (message == plat::kWmMouseMove) {
    gMapView.Invalidate();
    return 1;
  }
  if (message == plat::kWmLButtonUp) gMapView.CancelDrag();
  return 0;
}

// The base handler runs for its side effects, but its result is discarded and 0 is returned in its
// place.
plat::LResult PositionAircraftDialog::OnCtlColorStatic(plat::Hwnd window, plat::WParam dc,
                                                       plat::LParam control) {
  Dialog::OnCtlColorStatic(window, dc, control);
  return 0;
}

plat::LResult PositionAircraftDialog::OnNotify(plat::WParam, plat::NmHdr* header) {
  if (header && header->code == plat::kTtnNeedText) {
    auto* info = reinterpret_cast<plat::NmTtDispInfo*>(header);
    // The toolbar's command id doubles as the text id of its tip, so renumbering a command also
    // needs a matching text. The tip is cut to 30 characters.
    const std::string tip = svc::PackText(static_cast<uint32_t>(header->idFrom)).substr(0, 30);
    std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
    // Points at the buffer inside the notification, because the local string is gone when this
    // method returns.
    info->lpszText = info->szText;
  }
  return 0;
}

// ---- MapEnrouteDialog ----

MapEnrouteDialog::MapEnrouteDialog() : Dialog("MapEnroute", PAL_POSITION_AIRCRAFT) {}

// Picks a text id by column (VORTAC, DME or plain) and row (high, low, terminal or unclassified).
// Earlier tests win: bit 0x0040 outranks kDme, and high altitude outranks low. A station with kDme
// and kLowAltitude gets kIds[1][1], which is 522.
uint32_t MapEnrouteDialog::KindTextId(uint16_t flags) {
  int column = 2;
  if (flags & 0x0040)
    column = 0;
  else if (flags & station::kDme)
    column = 1;
  static constexpr uint32_t kIds[4][3] = {
      {525, 521, 529},
      {526, 522, 530},
      {524, 520, 528},
      {IDS_VOR_KIND_VORTAC, IDS_VOR_KIND_DME, IDS_VOR_KIND_PLAIN}};
  int row = 3;
  if (flags & station::kHighAltitude)
    row = 0;
  else if (flags & station::kLowAltitude)
    row = 1;
  else if (flags & station::kTerminal)
    row = 2;
  return kIds[row][column];
}

// Shows heading_ in both the spin control and the field, so heading_ must be set beforehand.
// Writing the field sends a change notification, and OnCommand then reads the same value back.
void MapEnrouteDialog::ResetHeadingSpin() {
  InitSpin(GetWindow(), IDC_MAP_HEADING_SPIN, IDC_MAP_HEADING, heading_);
  WriteNumber(GetWindow(), IDC_MAP_HEADING, heading_);
}

// Fills the fields from the chosen VOR and the aircraft's present state. SetVorIndex has to be
// called before the dialog opens; with an index out of range the station texts are not filled in,
// and Place later does nothing.
plat::LResult MapEnrouteDialog::OnInitDialog(plat::Hwnd window) {
  SetPlacementHides(0);
  Dialog::OnInitDialog(window);
  InitPlacementDialog(this, window, kEnrouteHelp);
  Enable(window, IDC_MAP_SET_OBS, false);
  Check(window, IDC_MAP_NAV1, gSetupTuneNav1 != 0);
  Check(window, IDC_MAP_NAV2, gSetupTuneNav2 != 0);
  // The course can be set only on a radio that is being tuned, so the box needs NAV1 or NAV2
  // checked.
  Enable(window, IDC_MAP_SET_OBS, gSetupTuneNav1 || gSetupTuneNav2);
  if (vorIndex_ >= 0 && vorIndex_ < gNavAidDatabase.GetVorCount()) {
    const VorRecord& vor = gNavAidDatabase.GetVors()[vorIndex_];
    char ident[8];
    CopyIdent(ident, sizeof ident, vor.ident, sizeof vor.ident);
    plat::SetDlgItemText(window, IDC_MAP_IDENT, ident);
    plat::SetDlgItemText(window, IDC_MAP_KIND, svc::PackText(KindTextId(vor.flags)).c_str());
    plat::SetDlgItemText(window, IDC_MAP_FREQUENCY, FrequencyText(vor.key).c_str());
  }
  distance_ = 0;
  WriteNumber(window, IDC_MAP_DISTANCE, distance_);
  altitude_ = ShownAltitude();
  WriteNumber(window, IDC_MAP_ALTITUDE, altitude_);
  heading_ = ShownHeading();
  ResetHeadingSpin();
  Check(window, IDC_MAP_INBOUND, true);
  // The dialog starts inbound, so the radial is the reciprocal of the heading: 90 gives radial
  // 270, and 270 gives 450, which wraps to 90.
  radial_ = WrapDegrees(heading_ + 180);
  InitSpin(window, IDC_MAP_RADIAL_SPIN, IDC_MAP_RADIAL, radial_);
  WriteNumber(window, IDC_MAP_RADIAL, radial_);
  return 1;
}

plat::LResult MapEnrouteDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_MAP_NAV1:
    case IDC_MAP_NAV2:
      // These flags are shared and change at the click, so the choice survives Cancel and shows
      // again the next time the dialog opens.
      gSetupTuneNav1 = Checked(w, IDC_MAP_NAV1);
      gSetupTuneNav2 = Checked(w, IDC_MAP_NAV2);
      Enable(w, IDC_MAP_SET_OBS, gSetupTuneNav1 || gSetupTuneNav2);
      return 1;
    case IDC_MAP_RADIAL:
      // A new radial leaves heading_ alone; checking the inbound or outbound box lines the heading
      // up again.
      radial_ = LimitedField(w, id, 1, placement::kMaxRadial, notifyCode);
      return 1;
    case IDC_MAP_DISTANCE:
      // distance_ follows the field only when focus leaves it, so Place reads the field again.
      if (notifyCode == plat::kEnKillFocus) {
        const int typed = ReadNumber(w, id);
        distance_ = LimitField(typed, 0, placement::kMaxEnrouteDistance);
        if (distance_ != typed) WriteNumber(w, id, distance_);
      }
      return 1;
    case IDC_MAP_ALTITUDE: {
      const int typed = ReadNumber(w, id);
      altitude_ = LimitField(typed, 1, placement::kMaxAltitudeFeet);
      // Too large a value is corrected at once, so 35000 becomes 30000 while typing. Too small a
      // value waits until the field is left, because the user may still be entering digits.
      if (typed > placement::kMaxAltitudeFeet || notifyCode == plat::kEnKillFocus)
        if (typed != altitude_) WriteNumber(w, id, altitude_);
      return 1;
    }
    case IDC_MAP_HEADING:
      heading_ = LimitedField(w, id, 1, 360, notifyCode);
      return 1;
    case IDC_MAP_OUTBOUND:
      // A click that clears the box leaves the heading as it is.
      if (!Checked(w, id)) return 1;
      heading_ = radial_;
      ResetHeadingSpin();
      Check(w, IDC_MAP_OUTBOUND, true);
      Check(w, IDC_MAP_INBOUND, false);
      return 1;
    case IDC_MAP_INBOUND:
      if (!Checked(w, id)) return 1;
      // Flying towards the station means the reciprocal of the radial: 200 gives 380, which wraps
      // to 20.
      heading_ = WrapDegrees(radial_ + 180);
      ResetHeadingSpin();
      Check(w, IDC_MAP_INBOUND, true);
      Check(w, IDC_MAP_OUTBOUND, false);
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    case plat::kIdOk:
      // Place reads the controls, so it has to run before the dialog is ended.
      Place();
      EndDialog(1);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// Carries out the placement: en-route state first, then radio frequencies, the optional course,
// and finally the target position. An index out of range returns before the flight is touched.
void MapEnrouteDialog::Place() {
  const plat::Hwnd w = GetWindow();
  if (vorIndex_ < 0 || vorIndex_ >= gNavAidDatabase.GetVorCount()) return;
  const VorRecord& vor = gNavAidDatabase.GetVors()[vorIndex_];
  StartEnRoute();
  RadioPanel& p = gRadioPanel;
  if (gSetupTuneNav1) p.nav1Radio.SetActiveFrequency(vor.key);
  if (gSetupTuneNav2) p.nav2Radio.SetActiveFrequency(vor.key);
  // The field as limited, not as typed: a radial of 400 is the 360 radial.
  radial_ = LimitField(ReadNumber(w, IDC_MAP_RADIAL), 1, placement::kMaxRadial);
  // Read again because OK can arrive by keyboard while the field still has focus, before distance_
  // was updated. Altitude and heading need no rereading, as their members follow each
  // notification.
  distance_ = LimitField(ReadNumber(w, IDC_MAP_DISTANCE), 0, placement::kMaxEnrouteDistance);
  if (Checked(w, IDC_MAP_SET_OBS)) {
    // Inbound, the course is the reciprocal, so radial 90 gives 270; outbound it is the radial
    // itself.
    const int course = WrapDegrees(radial_ + (Checked(w, IDC_MAP_INBOUND) ? 180 : 0));
    if (gSetupTuneNav1) {
      gNavRadios.ClearSelection();
      p.nav1Radio.Select();
      // The card turns against the course: 270 sets it to 90, and 360 sets it to 0.
      p.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - course));
      p.headingCard.SetCourse(static_cast<int16_t>(HsiCourseIsZero() ? 0 : course));
      // The course in degrees goes in first, then is stored as an angle, and the retune comes
      // after both.
      gNavRadios.SetObs1Degrees(course);
      gNavRadios.StoreDegreesAsAngle();
      gNavRadios.RetuneNav1();
    }
    if (gSetupTuneNav2) {
      // When both radios are tuned this block runs second, so NAV2 ends up as the selected radio.
      gNavRadios.ClearSelection();
      p.nav2Radio.Select();
      p.nav2Cdi.SetCardHeading(static_cast<int16_t>(360 - course));
      p.rmiGauge.SetButton(2, 1);
      gNavRadios.RetuneNav2();
    }
  }
  ApplyTarget(PlaceOnRadial(vor.x, vor.z, radial_, distance_, altitude_, heading_));
  plat::DebugPrintf(
      "En-route placement: VOR at %d, %d, radial %d, %d NM, NAV1 %d, NAV2 %d, "
      "course %s\n",
      vor.x, vor.z, radial_, distance_, gSetupTuneNav1, gSetupTuneNav2,
      Checked(w, IDC_MAP_SET_OBS) ? "set" : "kept");
  // Runs whether or not a course was set, after all changes to the radios and cards.
  gNavRadios.SyncObs();
}

// ---- MapApproachDialog ----

MapApproachDialog::MapApproachDialog() : Dialog("MapApproach", PAL_POSITION_AIRCRAFT) {}

// The first matching type wins, with the localizer tested before LDA, SDF and ILS. The DME suffix
// is added independently, so a kIls station with kDme and no pack text reads "ILS/DME".
std::string MapApproachDialog::KindText(uint16_t flags) {
  std::string text;
  if (flags & station::kLocalizer) {
    text = svc::PackText(IDS_LOCALIZER_KIND).substr(0, 31);
    if (flags & 0x03E8) text += svc::PackText(IDS_LOCALIZER_SECOND).substr(0, 63);
  } else if (flags & station::kLda) {
    text = PackOr(kLdaKindText, "LDA");
  } else if (flags & station::kSdf) {
    text = PackOr(kSdfKindText, "SDF");
  } else if (flags & station::kIls) {
    text = PackOr(kIlsKindText, "ILS");
  }
  if (flags & station::kDme) text += "/DME";
  return text;
}

// Fills the fields from the chosen ILS and the aircraft's altitude. An index out of range skips
// the station part and leaves course_ at the value it had before.
plat::LResult MapApproachDialog::OnInitDialog(plat::Hwnd window) {
  SetPlacementHides(0);
  Dialog::OnInitDialog(window);
  InitPlacementDialog(this, window, kApproachHelp);
  Check(window, IDC_MAP_FROM_GLIDESLOPE, true);
  Check(window, IDC_MAP_FROM_MARKER, false);
  if (ilsIndex_ >= 0 && ilsIndex_ < gNavAidDatabase.GetIlsCount()) {
    const IlsRecord& ils = gNavAidDatabase.GetIls()[ilsIndex_];
    char ident[8];
    CopyIdent(ident, sizeof ident, ils.ident, sizeof ils.ident);
    plat::SetDlgItemText(window, IDC_MAP_IDENT, ident);
    plat::SetDlgItemText(window, IDC_MAP_KIND, KindText(ils.flags).c_str());
    plat::SetDlgItemText(window, IDC_MAP_FREQUENCY, FrequencyText(ils.key).c_str());
    // A marker position of 0, 0 stands for no marker, so starting from it is not offered.
    if (ils.markers[2][0] == 0 && ils.markers[2][1] == 0)
      Enable(window, IDC_MAP_FROM_MARKER, false);
    int16_t variation = 0, convergence = 0;
    GetMagneticVariation(ils.referenceX, ils.referenceZ, variation, convergence);
    // Takes the variation and convergence off the world course to get magnetic degrees, the
    // reverse of what PlaceOnApproach adds. A course of 16384 with a correction of 910 gives
    // 15474, or 85 degrees.
    course_ =
        AngleToDegrees(static_cast<uint16_t>(ils.localizerCourse - (variation + convergence)));
    course_ = LimitField(course_ == 0 ? 360 : course_, 1, 360);
  }
  distance_ = 0;
  WriteNumber(window, IDC_MAP_APPR_DISTANCE, distance_);
  altitude_ = ShownAltitude();
  WriteNumber(window, IDC_MAP_APPR_ALTITUDE, altitude_);
  InitSpin(window, IDC_MAP_COURSE_SPIN, IDC_MAP_COURSE, course_);
  WriteNumber(window, IDC_MAP_COURSE, course_);
  // The aircraft is placed on the reciprocal side of the start point, so a heading equal to the
  // course points it along the approach.
  heading_ = course_;
  InitSpin(window, IDC_MAP_APPR_HEADING_SPIN, IDC_MAP_APPR_HEADING, heading_);
  WriteNumber(window, IDC_MAP_APPR_HEADING, heading_);
  return 1;
}

plat::LResult MapApproachDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  const plat::Hwnd w = GetWindow();
  switch (id) {
    case IDC_MAP_FROM_GLIDESLOPE:
    case IDC_MAP_FROM_MARKER:
      if (notifyCode == plat::kBnClicked) {
        const int other =
            id == IDC_MAP_FROM_GLIDESLOPE ? IDC_MAP_FROM_MARKER : IDC_MAP_FROM_GLIDESLOPE;
        // Gives the other box the opposite state, so the two starting points are never both
        // checked after a click.
        Check(w, other, !Checked(w, id));
      }
      return 1;
    case IDC_MAP_COURSE:
      course_ = LimitedField(w, id, 1, 360, notifyCode);
      return 1;
    case IDC_MAP_APPR_HEADING:
      heading_ = LimitedField(w, id, 1, 360, notifyCode);
      return 1;
    case IDC_MAP_APPR_ALTITUDE:
      altitude_ = LimitedField(w, id, 1, placement::kMaxAltitudeFeet, notifyCode);
      return 1;
    case IDC_MAP_APPR_DISTANCE:
      distance_ = LimitedField(w, id, 0, placement::kMaxApproachDistance, notifyCode);
      return 1;
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    case plat::kIdOk:
      Place();
      EndDialog(1);
      return 1;
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// Places the aircraft out along the approach. NAV1 is always tuned to the station, while NAV2
// follows the shared flag that the en-route dialog's checkbox sets. The course is reread from its
// field; distance, altitude and heading come from the members OnCommand keeps current.
void MapApproachDialog::Place() {
  const plat::Hwnd w = GetWindow();
  if (ilsIndex_ < 0 || ilsIndex_ >= gNavAidDatabase.GetIlsCount()) return;
  const IlsRecord& ils = gNavAidDatabase.GetIls()[ilsIndex_];
  StartEnRoute();
  RadioPanel& p = gRadioPanel;
  p.nav1Radio.SetActiveFrequency(ils.key);
  if (gSetupTuneNav2) p.nav2Radio.SetActiveFrequency(ils.key);
  course_ = LimitField(ReadNumber(w, IDC_MAP_COURSE), 1, 360);
  const bool fromMarker = Checked(w, IDC_MAP_FROM_MARKER);
  // The distance is measured from the third marker when that box is checked, otherwise from the
  // station's reference point.
  const int32_t startX = fromMarker ? ils.markers[2][0] : ils.referenceX;
  const int32_t startZ = fromMarker ? ils.markers[2][1] : ils.referenceZ;
  p.headingCard.SetCourse(static_cast<int16_t>(HsiCourseIsZero() ? 0 : course_));
  ApplyTarget(PlaceOnApproach(startX, startZ, course_, distance_, altitude_, heading_));
  gNavRadios.RetuneNav1();
}

// ---- MapRunwayDialog ----

MapRunwayDialog::MapRunwayDialog() : Dialog("MapRunway", PAL_POSITION_AIRCRAFT) {}

// The runways are released however the dialog ended. By then ApplyRunwaySelection has already run,
// since it is called before the modal loop returns.
MapRunwayDialog::~MapRunwayDialog() { gMapView.ReleaseRunways(); }

plat::LResult MapRunwayDialog::OnInitDialog(plat::Hwnd window) {
  SetPlacementHides(0);
  Dialog::OnInitDialog(window);
  InitPlacementDialog(this, window, kRunwayHelp);
  std::string name;
  // The row number in the list box is later passed to ApplyRunwaySelection, so the entries must be
  // added in this order and the list must not sort them.
  const std::vector<std::string> entries = gMapView.FillRunwayList(airportIndex_, &name);
  plat::SetDlgItemText(window, IDC_MAP_RUNWAY_AIRPORT, name.c_str());
  plat::SendDlgItemMessage(window, IDC_MAP_RUNWAY_LIST, plat::kLbResetContent, 0, 0);
  // Tab stops in dialog units, which line up the tab-separated columns of an entry.
  int stops[4] = {30, 45, 55, 65};
  plat::SendDlgItemMessage(window, IDC_MAP_RUNWAY_LIST, plat::kLbSetTabStops, 4,
                           reinterpret_cast<plat::LParam>(stops));
  for (const std::string& e : entries)
    plat::SendDlgItemMessage(window, IDC_MAP_RUNWAY_LIST, plat::kLbAddString, 0,
                             reinterpret_cast<plat::LParam>(e.c_str()));
  // Selects the first runway so that OK works at once. An empty list makes this fail with a
  // negative result, which is only logged.
  if (plat::SendDlgItemMessage(window, IDC_MAP_RUNWAY_LIST, plat::kLbSetCurSel, 0, 0) < 0)
    plat::DebugPrintf("Error setting runway list box selection.\n");
  return 1;
}

plat::LResult MapRunwayDialog::OnCommand(int notifyCode, int id, plat::Hwnd control) {
  switch (id) {
    case kIdCancelRunway:
    case plat::kIdCancel:
    case kIdcCloseButton:
      EndDialog(0);
      return 1;
    case plat::kIdOk:
    case IDC_MAP_RUNWAY_PLACE: {
      // With nothing selected this is negative and is passed on as it is; ApplyRunwaySelection
      // decides whether a placement was made, and so whether the chart closes.
      const int selection = static_cast<int>(
          plat::SendDlgItemMessage(GetWindow(), IDC_MAP_RUNWAY_LIST, plat::kLbGetCurSel, 0, 0));
      EndDialog(gMapView.ApplyRunwaySelection(selection) ? 1 : 0);
      return 1;
    }
    default:
      return Dialog::OnCommand(notifyCode, id, control);
  }
}

// ---- Launching ----

intptr_t RunPlacementDialog(PlacementTool tool, int recordIndex, plat::Hwnd parent) {
  // recordIndex counts VORs, airports or ILS stations depending on the tool. It is set before
  // DoModal because OnInitDialog already looks the record up. The result is nonzero after a
  // placement and 0 after Cancel.
  switch (tool) {
    case PlacementTool::Enroute: {
      MapEnrouteDialog dialog;
      dialog.SetVorIndex(recordIndex);
      return dialog.DoModal(parent);
    }
    case PlacementTool::Runway: {
      MapRunwayDialog dialog;
      dialog.SetAirportIndex(recordIndex);
      return dialog.DoModal(parent);
    }
    default: {
      MapApproachDialog dialog;
      dialog.SetIlsIndex(recordIndex);
      return dialog.DoModal(parent);
    }
  }
}

// Registers the launcher as a function pointer, so the code that calls it needs no knowledge of
// the dialog classes. It has to run before a placement tool is used.
void InstallPositionDialogs() { SetPlacementDialogRunner(&RunPlacementDialog); }
