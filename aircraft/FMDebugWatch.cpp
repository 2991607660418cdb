/*
 * Prints chosen fields of the global flight-model record to the debug output, using a table that
 * pairs printable names with member pointers. The table index ties the parts together: it selects
 * the name, the field and the level read from the options file. The settings are read on the first
 * question about the switch or a level and then kept. Control runs from ToggleDisplay, which needs
 * the switch on, to Tick, which formats each row whose level is 0 or more through DescribeWatch.
 */
#include "aircraft/FMDebugWatch.h"

#include <variant>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "foundation/FormatString.h"
#include "platform/kernel/System.h"

// Its members start from plain constants and read nothing, so the order in which globals are
// constructed does not matter to it.
FMDebugWatch gFMDebugWatch;

namespace {

// Opened only when the main switch is on; the levels stand in its [Debug] section, keyed by the
// watched names.
constexpr char kOptionsFile[] = "FMDebug.Ini";

using S = FlightModelState;
using Field = std::variant<std::monostate, int32_t S::*, uint16_t S::*, int16_t S::*, int8_t S::*>;

// One row of the table. The struct shares its name with a static method of FMDebugWatch, so inside
// that class's methods it must be written ::WatchName.
struct WatchName {
  // Serves both as the key in the options file and as the printed label, so renaming a row also
  // changes which key is read.
  const char* name;
  // A pointer to the member, not a copy of its value, so a row shows the record as it stands when
  // printed. An empty {} holds std::monostate: a name with no field behind it.
  Field field;
};

// The watched names, in the order of the levels of the options file; the fields of the
// record beside each name that has one.
const WatchName kWatchNames[] = {
    {"FMPosX", &S::FMPosX},
    {"FMPosY", &S::FMPosY},
    {"FMPosZ", &S::FMPosZ},
    {"FMPitch", &S::FMPitch},
    {"FMBank", &S::FMBank},
    {"FMHead", &S::FMHead},
    {"FMHVel", &S::FMHVel},
    {"FMVVel", &S::FMVVel},
    {"FMSVel", &S::FMSVel},
    {"FMTAVel", &S::FMTAVel},
    {"FMYVel", &S::FMYVel},
    {"FMRVel", &S::FMRVel},
    {"FMDeltaX", &S::FMDeltaX},
    {"FMDeltaY", &S::FMDeltaY},
    {"FMDeltaZ", &S::FMDeltaZ},
    {"FMElvCur", &S::FMElvCur},
    {"FMWndANG", &S::FMWndANG},
    {"FMAllowWA", &S::FMAllowWA},
    {"FMCNAdj", &S::FMCNAdj},
    {"FMDeltaH", &S::FMDeltaH},
    {"FMOTG", &S::FMOTG},
    {"FMInvert", &S::FMInvert},
    {"FMEngines", &S::FMEngines},
    {"FMOGV", &S::FMOGV},
    {"FMSpoil", &S::FMSpoil},
    {"FMElv", &S::FMElv},
    {"FMAil", &S::FMAil},
    {"FMRud", &S::FMRud},
    {"FMThrot", &S::FMThrot},
    {"FMFlaps", &S::FMFlaps},
    {"FMGear", &S::FMGear},
    {"FMUnused", {}},
    {"FMAfter", &S::FMAfter},
    {"FMRBrake", &S::FMRBrake},
    {"FMLBrake", &S::FMLBrake},
    {"FMRThrust", &S::FMRThrust},
    {"FMAutoC", &S::FMAutoC},
    {"FMFuel1", &S::FMFuel1},
    {"FMFuel2", &S::FMFuel2},
    {"FMFuel3", &S::FMFuel3},
    {"FMPLoad", &S::FMPLoad},
    {"FMDWeight", &S::FMDWeight},
    {"FMMXGW", &S::FMMXGW},
    {"FMMXFW", &S::FMMXFW},
    {"FMHeadCNG", &S::FMHeadCNG},
    {"FMVSquared", &S::FMVSquared},
    {"FMWeight", &S::FMWeight},
    {"FMLift", &S::FMLift},
    {"FMDrag", &S::FMDrag},
    {"FMThrust", &S::FMThrust},
    {"FMCDrag", {}},
    {"FMCLift", {}},
    {"FMC2Alpha", {}},
    {"FMAlpha", &S::FMAlpha},
    {"FMVAlpha", &S::FMVAlpha},
    {"FMFAlpha", &S::FMFAlpha},
    {"FMCRud", &S::FMCRud},
    {"FMCurAil", &S::FMCurAil},
    {"FMYF", &S::FMYF},
    {"FMNegYF", &S::FMNegYF},
    {"FMHF", &S::FMHF},
    {"FMNegHF", &S::FMNegHF},
    {"FMSF", &S::FMSF},
    {"FMNegSF", {}},
    {"FMHAccel", &S::FMHAccel},
    {"FMVAccel", &S::FMVAccel},
    {"FMSAccel", {}},
    {"FMAltCOR", {}},
    {"FMPCos", &S::FMPCos},
    {"FMPABSSin", &S::FMPABSSin},
    {"FMPNegSin", &S::FMPNegSin},
    {"FMBSin", &S::FMBSin},
    {"FMBNegSin", &S::FMBNegSin},
    {"FMBABSCos", &S::FMBABSCos},
    {"FMWANegSin", &S::FMWANegSin},
    {"FMWACos", &S::FMWACos},
    {"FMWAABSSin", &S::FMWAABSSin},
    {"FMHSin", &S::FMHSin},
    {"FMHCos", &S::FMHCos},
    {"FMH90Sin", &S::FMH90Sin},
    {"FMH90Cos", &S::FMH90Cos},
    {"FMTat", &S::FMTat},
    {"FMITat", &S::FMITat},
    {"FMIASFact", &S::FMIASFact},
    {"FMIAS", &S::FMIAS},
    {"FMMachF", {}},
    {"FMMach", &S::FMMach},
    {"FMSOS", {}},
    {"FMAltAGL", &S::FMAltAGL},
    {"FMPHgt", &S::FMPHgt},
    {"FMMinCtrlSP", &S::FMMinCtrlSP},
    {"FMFlpHalf", {}},
    {"FMFlpFull", {}},
    {"FMFlpTO", {}},
    {"FMFlpMax", &S::FMFlpMax},
    {"FMFlpLift", &S::FMFlpLift},
    {"FMFlpLiftGl", &S::FMFlpLiftGl},
    {"FMFlpDrag", &S::FMFlpDrag},
    {"FMFlpDragGl", &S::FMFlpDragGl},
    {"FMFlpALGl", &S::FMFlpALGl},
    {"FMAlFF", {}},
    {"FMElvTrimFac", &S::FMElvTrimFac},
    {"FMElvGrEff", {}},
    {"FMElvFlpEff", {}},
    {"FMFlpElvGl", {}},
    {"FMDoCtrlCnt", &S::FMDoCtrlCnt},
    {"FMDoCtrlBase", &S::FMDoCtrlBase},
    {"FMElvLAdj", &S::FMElvLAdj},
    {"FMElvSAdj", &S::FMElvSAdj},
    {"FMTimeB", &S::FMTimeB},
    {"FME1ff", &S::FME1ff},
    {"FME2ff", &S::FME2ff},
    {"FME3ff", &S::FME3ff},
    {"FME4ff", &S::FME4ff},
    {"FME1epr", &S::FME1epr},
    {"FME2epr", &S::FME2epr},
    {"FME3epr", &S::FME3epr},
    {"FME4epr", &S::FME4epr},
    {"FME1n1", &S::FME1n1},
    {"FME2n1", &S::FME2n1},
    {"FME3n1", &S::FME3n1},
    {"FME4n1", &S::FME4n1},
    {"FME1n2", &S::FME1n2},
    {"FME2n2", &S::FME2n2},
    {"FME3n2", &S::FME3n2},
    {"FME4n2", &S::FME4n2},
    {"FME1egt", &S::FME1egt},
    {"FME2egt", &S::FME2egt},
    {"FME3egt", &S::FME3egt},
    {"FME4egt", &S::FME4egt},
    {"FME1OilP", &S::FME1OilP},
    {"FME2OilP", &S::FME2OilP},
    {"FME3OilP", &S::FME3OilP},
    {"FME4OilP", &S::FME4OilP},
    {"FME1OilT", &S::FME1OilT},
    {"FME2OilT", &S::FME2OilT},
    {"FME3OilT", &S::FME3OilT},
    {"FME4OilT", &S::FME4OilT},
    {"FME1OilQ", &S::FME1OilQ},
    {"FME2OilQ", &S::FME2OilQ},
    {"FME3OilQ", &S::FME3OilQ},
    {"FME4OilQ", &S::FME4OilQ},
    {"FMEAdjPtr", &S::FMEAdjPtr},
    {"FMEAdjFrac", &S::FMEAdjFrac},
    {"FMMXFuelFlo", &S::FMMXFuelFlo},
    {"FMTStage", {}},
    {"FMPGl", {}},
    {"FMPTarget", {}},
    {"FMASPCDN", {}},
    {"FMOldSum", {}},
    {"FMVVPtr", {}},
    {"FMVVSum", {}},
    {"FMVVBuff", {}},
    {"FMClcNewP", {}},
    {"FMMState", {}},
    {"FMAhState", {}},
    {"FMCntDn", {}},
    {"FMOldGS", {}},
    {"FMGSDelay", {}},
    {"FMinEqu", {}},
    {"FMAltTmpAdj", &S::FMAltTmpAdj},
    {"FMWndCorAng", {}},
    {"FMHTarget", {}},
    {"FMAPAltState", {}},
    {"FMAPAltTarget", {}},
    {"FMAutoPilot", {}},
    {"FMHeadBgTar", {}},
    {"FMASTarget", {}},
    {"FMAutoThrot", {}},
    {"FMVAlphaFF", {}},
    {"FMTOTrim", {}},
    {"FMSlpSkdPos", &S::FMSlpSkdPos},
    {"FMMass", &S::FMMass},
    {"FME1Indff", {}},
    {"FME2Indff", {}},
    {"FME3Indff", {}},
    {"FME4Indff", {}},
    {"FMElvPropWash", {}},
    {"FMLWt", &S::FMLWt},
    {"FMAdjTach", &S::FMAdjTach},
    {"FMAdjTach2", &S::FMAdjTach2},
    {"FMAdjThrust", &S::FMAdjThrust},
};
// levels_ is sized by kWatchCount and shares its indexes with this table, so adding or dropping a
// row without changing the count stops the build here.
static_assert(sizeof kWatchNames / sizeof kWatchNames[0] == FMDebugWatch::kWatchCount);

}  // namespace

// An index outside 0 to 181 gives an empty string, not null, so the result can go straight to a
// %s.
const char* FMDebugWatch::WatchName(int index) {
  return index >= 0 && index < kWatchCount ? kWatchNames[index].name : "";
}

std::string FMDebugWatch::DescribeWatch(int index) {
  if (index < 0 || index >= kWatchCount) return "";
  const ::WatchName& watch = kWatchNames[index];
  // The lambda is compiled once for each alternative of Field, and the type the variant holds
  // picks the one that runs.
  return std::visit(
      [&](auto field) -> std::string {
        // This must be if constexpr: for std::monostate the member access below would not compile,
        // so that branch has to be discarded. The integer types are widened to match %d, so a
        // uint16_t of 65535 prints as 65535 and an int8_t of -1 as -1.
        if constexpr (std::is_same_v<decltype(field), std::monostate>)
          return watch.name;
        else
          return FormatString("%s = %d", watch.name,
                              static_cast<int32_t>(gFlightModelState.*field));
      },
      watch.field);
}

// The settings exist only after start-up, so the options wait for their first use.
FMDebugWatch& FMDebugWatch::Options() {
  // IsEnabled and GetLevel both come through here, so whichever is called first does the reading.
  if (!optionsRead_) ReadOptions();
  return *this;
}

void FMDebugWatch::ReadOptions() {
  // Set before the early return below, so a watch that is switched off does not look its setting
  // up again at each query.
  optionsRead_ = true;
  enabled_ = gSettings.GetInt("Debug", "DebugFM", 0) != 0 ? 1 : 0;
  // With the switch off the levels stay as they were, zeros at first. Zero counts as a level to
  // print, so the levels mean nothing until the watch is enabled.
  if (!enabled_) return;
  const SettingsFile options(kOptionsFile);
  // A name without a level gets -1 and stays silent. Levels are narrowed to 8 bits, so they need
  // to lie between -128 and 127.
  for (int i = 0; i < kWatchCount; ++i)
    levels_[i] = static_cast<int8_t>(options.GetInt("Debug", kWatchNames[i].name, -1));
}

// The window handle is not used, because the lines go to the debug output. IsEnabled may itself
// trigger the first reading of the options.
void FMDebugWatch::ToggleDisplay(plat::Hwnd) {
  if (!IsEnabled()) return;
  displayOn_ = !displayOn_;
  plat::DebugPrintf("FMDebugWatch: display %s\n", displayOn_ ? "on" : "off");
}

// Reads levels_ directly: the display can go on only after ToggleDisplay found the watch enabled,
// and by then the levels have been loaded.
void FMDebugWatch::Tick() {
  if (!displayOn_) return;
  for (int i = 0; i < kWatchCount; ++i)
    if (levels_[i] >= 0) plat::DebugPrintf("FMDebugWatch: %s\n", DescribeWatch(i).c_str());
}
