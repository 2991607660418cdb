/*
 * Carries the ATC dialogue between the globals gAtcPilot and gAtc and the [ATCComm] section of a
 * settings file, and answers small questions about frequency texts and step targets. LoadState
 * fills the globals group by group through Reader, then ClampLoaded repairs what was read, so the
 * repair has to come last. SaveState walks the same groups through Writer. The two sides are tied
 * together only by the spelling of the keys, so a key renamed on one side has to be renamed on the
 * other. Values pass through the file as 32-bit integers or text, which costs floating-point
 * fields their fractions.
 */
#include "atc/AtcState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/SettingsFile.h"
#include "atc/AirportData.h"
#include "atc/AtcController.h"
#include "platform/kernel/System.h"

namespace atc {

const char kNone[] = "NONE";

AtcPilotState gAtcPilot;
AtcGlobals gAtc;

namespace {

constexpr const char* kSection = "ATCComm";

struct RowDefault {
  int32_t flag;
  uint32_t radius;
};
// Indexed by row, not by step: StepTargetFor maps a step to its row, normally step + 1. Row 3 with
// radius 90 therefore belongs to step 2.
constexpr RowDefault kRows[kStepRows] = {
    {0, 20480}, {0, 525},  {0, 525},  {0, 90},   {1, 750},  {1, 750},  {1, 750},  {1, 3000},
    {1, 1000},  {1, 2050}, {0, 500},  {0, 0},    {1, 3000}, {1, 3000}, {1, 3000}, {1, 3000},
    {1, 3000},  {1, 3000}, {1, 3000}, {1, 3000}, {1, 3000}, {1, 3000}};

// The reading side of [ATCComm]: every key through one file, integers defaulting as given.
class Reader {
 public:
  explicit Reader(const SettingsFile& file) : file_(file) {}
  int32_t Int(const char* key, int32_t fallback = 0) const {
    return file_.GetInt(kSection, key, fallback);
  }
  // Builds numbered keys, so prefix "atcX_" with index 3 reads "atcX_3". The buffer holds 31
  // characters, and a longer key would be cut short.
  int32_t Indexed(const char* prefix, int index, int32_t fallback = 0) const {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", prefix, index);
    return Int(key, fallback);
  }
  // The array size is deduced from the field, so the copy is bounded by the real buffer. A missing
  // key overwrites the field with the fallback text instead of keeping what it held.
  template <int N>
  void Text(const char* key, char (&field)[N]) const {
    CopyText(field, file_.GetString(kSection, key, "").c_str());
  }

 private:
  // Held by reference, so the file has to outlive the reader; LoadState keeps its reader local for
  // that reason.
  const SettingsFile& file_;
};

// Collects the outcome of a whole run of writes: one failed key makes Ok() false for good, while
// later keys are still attempted.
class Writer {
 public:
  explicit Writer(const SettingsFile& file) : file_(file) {}
  // The write stands left of &&, so it runs even after an earlier failure; with the operands
  // swapped, the first failure would skip all later keys.
  void Int(const char* key, int32_t value) { ok_ = file_.PutInt(kSection, key, value) && ok_; }
  void Indexed(const char* prefix, int index, int32_t value) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", prefix, index);
    Int(key, value);
  }
  void Text(const char* key, const char* value) {
    ok_ = file_.PutString(kSection, key, value) && ok_;
  }
  bool Ok() const { return ok_; }

 private:
  const SettingsFile& file_;
  bool ok_ = true;
};

// Keeps the low 16 bits, so a number outside the int16_t range wraps instead of saturating: 65541
// becomes 5.
int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }
// Cuts toward zero, 92.7 to 92 and -3.7 to -3. The value has to fit into int32_t, as the cast is
// undefined beyond it.
int32_t Truncated(double v) { return static_cast<int32_t>(v); }

// Option keys keep the value the state holds when the file does not have them, so that a
// flight saved without [ATCComm] leaves ATC as the user set it.
void ReadOptions(const Reader& r) {
  AtcGlobals& g = gAtc;
  // No held value is passed here, so a missing key gives 0. The same goes for repMsg, missed,
  // tandgo and reqClosed below; only the keys with a second argument keep their setting.
  g.atcOn = r.Int("atcOn");
  g.atcCan = r.Int("atcCan");
  g.lHand = r.Int("lHand", g.lHand);
  g.listen = r.Int("listen", g.listen);
  g.autoTaxi = r.Int("autoTaxi", g.autoTaxi);
  g.repMsg = r.Int("repMsg");
  g.missed = r.Int("missed");
  g.tandgo = r.Int("tandgo");
  g.reqClosed = r.Int("reqClosed");
  g.listenVP = r.Int("listenVP", g.listenVP);
  g.seeVP = r.Int("seeVP", g.seeVP);
}

void ReadFrequencies(const Reader& r) {
  AtcGlobals& g = gAtc;
  r.Text("clearFreq", g.clearFreq);
  r.Text("groundFreq", g.groundFreq);
  r.Text("towerFreq", g.towerFreq);
  r.Text("departFreq", g.departFreq);
  r.Text("approachFreq", g.approachFreq);
  r.Text("centerFreq", g.centerFreq);
}

void ReadRecord(const Reader& r) {
  AtcPilotState& p = gAtcPilot;
  p.flags = static_cast<uint32_t>(r.Int("spEval"));
  p.spPos = Low16(r.Int("spPos"));
  p.spCom = Low16(r.Int("spCom"));
  p.spPCom = Low16(r.Int("spPCom"));
  p.spVoice = Low16(r.Int("spVoice"));
  // Unsigned waits and stamps travel as signed integers with the same bits. A stamp of 3000000000
  // is saved as -1294967296, and this cast turns it back into 3000000000.
  p.spWait = static_cast<uint32_t>(r.Int("spWait"));
  p.spTick = static_cast<uint32_t>(r.Int("spTick"));
  p.spActive = r.Int("spActive");
  p.spROC = Low16(r.Int("spROC"));
  p.spROD = Low16(r.Int("spROD"));
  p.spPropAlt = r.Int("spPropAlt");
  p.spPropAS = Low16(r.Int("spPropAS"));
  p.spDestX = r.Int("spDestX");
  p.spDestY = r.Int("spDestY");
  p.spPropRad = static_cast<uint16_t>(r.Int("spPropRad"));
  p.spDist = static_cast<uint32_t>(r.Int("spDist"));
  p.spD2D = static_cast<uint32_t>(r.Int("spD2D"));
  p.spR2D = static_cast<uint16_t>(r.Int("spR2D"));
  p.spHOff = static_cast<uint16_t>(r.Int("spHOff"));
  p.spVFlag = r.Int("spVFlag");
  p.spHdgWait = static_cast<uint32_t>(r.Int("spHdgWait"));
  p.spHsgTick = static_cast<uint32_t>(r.Int("spHsgTick"));
  p.spAltWait = static_cast<uint32_t>(r.Int("spAltWait"));
  p.spAltTick = static_cast<uint32_t>(r.Int("spAltTick"));
  p.spAirWait = static_cast<uint32_t>(r.Int("spAirWait"));
  p.spAirTick = static_cast<uint32_t>(r.Int("spAirTick"));
  p.spGenWait = static_cast<uint32_t>(r.Int("spGenWait"));
  p.spGenTick = static_cast<uint32_t>(r.Int("spGenTick"));
  p.spSeq = r.Int("spSeq");
  r.Text("spPropHead", p.spPropHead);
  p.spTHand = r.Int("spTHand");
  p.spTCon = r.Int("spTCon");
}

void ReadTraffic(const Reader& r) {
  // The count of two has to match the loop in WriteTrafficAndRunways, which writes the same
  // suffixes 0 and 1.
  for (int i = 0; i < 2; ++i) {
    TrafficRecord& t = gAtc.traffic[static_cast<size_t>(i)];
    t.vpNum = Low16(r.Indexed("vpNum_", i));
    t.vpPos = Low16(r.Indexed("vpPos_", i));
    t.vpCom = Low16(r.Indexed("vpCom_", i));
    t.vpVoice = Low16(r.Indexed("vpVoice_", i));
    t.vpDestX = r.Indexed("vpDestX_", i);
    t.vpDestY = r.Indexed("vpDestY_", i);
    t.vpPLocX = r.Indexed("vpPLocX_", i);
    t.vpPLocY = r.Indexed("vpPLocY_", i);
    t.vpD2D = r.Indexed("vpD2D_", i);
    t.vpAngle = r.Indexed("vpAngle_", i);
    t.vpActive = r.Indexed("vpActive_", i);
  }
}

void ReadRunways(const Reader& r) {
  AtcGlobals& g = gAtc;
  g.pickedRwy = r.Int("pickedRwy");
  g.enabledATC = r.Int("enabledATC", g.enabledATC);
  g.nonTwrdDept = r.Int("nonTwrdDept");
  g.airportIndex = r.Int("airportIndex");
  g.selRwy = r.Int("selRwy");
  g.numOfRwys = r.Int("numOfRwys");
  g.takeRwyNum = r.Int("takeRwyNum");
  g.startPos = r.Int("startPos");
  g.rwyAngle = r.Int("rwyAngle");
  g.RwyLen = r.Int("RwyLen");
  g.RwyElev = r.Int("RwyElev");
  // Reads the full table whatever numOfRwys says, since that count is not brought into range until
  // ClampLoaded.
  for (int i = 0; i < kRunwayEntries; ++i) {
    RunwayEntry& e = g.runways[static_cast<size_t>(i)];
    e.heading = static_cast<uint16_t>(r.Indexed("rwySelHdg_", i));
    e.length = static_cast<uint16_t>(r.Indexed("rwySelLen_", i));
    e.ils = Low16(r.Indexed("rwySelILS_", i));
    e.usable = r.Indexed("rwySelPos_", i);
  }
  for (int i = 0; i < kStepRows; ++i) {
    // Only the points are saved: the rows' flags and radii are fixed, and a row with radius 0
    // is never reached.
    StepTarget& t = g.targets[static_cast<size_t>(i)];
    // The defaults go in first because they replace the whole row; set after the points, they
    // would wipe the loaded x and z.
    t = DefaultStepTarget(i);
    t.x = r.Indexed("atcX_", i);
    // The key says Y but the field is z; the writer uses the same pairing.
    t.z = r.Indexed("atcY_", i);
  }
}

// Lists the start positions a loaded file may carry; ClampLoaded turns anything else into 0.
bool IsKnownStart(int32_t startPos) {
  return startPos == 0 || startPos == 3 || startPos == 6 || startPos == 8 || startPos == 9 ||
         startPos == 25;
}

// Indexes into the tables and numbers the controller switches on are brought into range,
// so that a damaged file gives a usable (if reset) dialogue, never a read past a table.
void ClampLoaded() {
  AtcGlobals& g = gAtc;
  AtcPilotState& p = gAtcPilot;
  // The limit is one below the row count because a step normally uses row step + 1. With 22 rows,
  // step 20 is the last one accepted and uses row 21.
  const bool badPos = p.spPos < 0 || p.spPos >= kStepRows - 1;
  const bool badFac = g.fac < kNoFacility || g.fac > kApproach;
  // Both range tests rely on the order of the enumerators, so a new phase or facility has to lie
  // between the named ends or move them.
  const bool badSeq = p.spSeq < kDeparture || p.spSeq > kEnroute;
  // Step, facility and phase describe one dialogue, so a single bad value resets all three and
  // switches ATC off rather than leaving a mixed state.
  if (badPos || badFac || badSeq) {
    // Printed before the resets, so that the message shows the values as loaded.
    plat::DebugPrintf("ATCComm: step %d, facility %d, phase %d out of range; ATC starts over\n",
                      p.spPos, g.fac, p.spSeq);
    p.spPos = 0;
    p.spSeq = kDeparture;
    g.fac = kNoFacility;
    g.atcOn = 0;
  }
  // Has to precede the selRwy test, which uses the count as its limit. With 3 runways, a selRwy of
  // 3 goes back to 0; with none, 0 is still the accepted index.
  g.numOfRwys = std::clamp(g.numOfRwys, 0, kRunwayEntries);
  if (g.selRwy < 0 || g.selRwy >= std::max(g.numOfRwys, 1)) g.selRwy = 0;
  if (!IsKnownStart(g.startPos)) g.startPos = 0;
  // Loops over pointers so that the correction lands in the state itself. A number outside 0 to 99
  // becomes 0, not the nearest limit.
  for (int16_t* n :
       {&g.clearNum, &g.groundNum, &g.towerNum, &g.departNum, &g.approachNum, &g.centerNum})
    if (*n < 0 || *n > 99) *n = 0;
}

}  // namespace

// The size counts the terminator, so a field of 8 takes 7 characters and longer text is cut. The
// "%s" format keeps percent signs in the text literal, and a null text never reaches snprintf. The
// text must not overlap the field.
void CopyText(char* field, int size, const char* text) {
  if (!field || size <= 0) return;
  std::snprintf(field, static_cast<size_t>(size), "%s", text ? text : "");
}

// Tests the form only: three digits, a point, two digits. "118.30" and "118.300" pass, as
// characters after the sixth are not looked at, while "118.3" is too short. "000.00" passes too,
// so a caller that must tell a dead radio apart needs a further test. The length check comes first
// because it makes the indexes up to 5 valid.
bool IsFrequencyText(const char* text) {
  if (!text || std::strlen(text) < 6) return false;
  for (int i : {0, 1, 2, 4, 5})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return text[3] == '.';
}

bool HasFrequency(const char* text) { return IsFrequencyText(text); }

// A row outside the table yields a default-constructed target instead of reading past kRows. For a
// valid row only flag and radius are set; the point stays as StepTarget initialises it.
StepTarget DefaultStepTarget(int row) {
  StepTarget t;
  if (row < 0 || row >= kStepRows) return t;
  t.vectorFlag = kRows[row].flag;
  t.radius = kRows[row].radius;
  return t;
}

// Three steps leave the step + 1 rule and share a row with another step: 6 uses row 8 like step 7,
// 9 uses row 3 like step 2, and 19 uses row 12 like step 11. The clamp sends steps below -1 to row
// 0 and steps past the table to the last row.
StepTarget StepTargetFor(int step) {
  int row = step + 1;
  if (step == 6) row = 8;
  if (step == 9) row = 3;
  if (step == 19) row = 12;
  row = std::clamp(row, 0, kStepRows - 1);
  StepTarget t = gAtc.targets[static_cast<size_t>(row)];
  // Changes the returned copy only. Step 9 shares the point of row 3 but gets flag 1 and radius
  // 512, while step 2 still sees the row's own values, 0 and 90 by default.
  if (step == 9) {
    t.vectorFlag = 1;
    t.radius = 512;
  }
  return t;
}

// Replaces whole rows, so the points are lost along with any changed flag or radius.
void ResetStepTargets() {
  for (int i = 0; i < kStepRows; ++i) gAtc.targets[static_cast<size_t>(i)] = DefaultStepTarget(i);
}

// Writes straight into the globals, so the previous dialogue is overwritten as the keys are read.
bool LoadState(const SettingsFile& file) {
  const Reader r(file);
  AtcGlobals& g = gAtc;
  r.Text("toRwy", g.toRwy);
  r.Text("lndRwy", g.lndRwy);
  r.Text("atisFreq", g.atisFreq);
  // The letter is stored as its character code; 65 is 'A', used when the key is missing.
  g.atisLetter = static_cast<int8_t>(r.Int("atisLetter", 65));
  ReadOptions(r);
  g.clearTuned = r.Int("clearTuned");
  g.groundTuned = r.Int("groundTuned");
  g.towerTuned = r.Int("towerTuned");
  g.departTuned = r.Int("departTuned");
  g.approachTuned = r.Int("approachTuned");
  g.centerTuned = r.Int("centerTuned");
  g.clearNum = Low16(r.Int("clearNum"));
  g.groundNum = Low16(r.Int("groundNum"));
  g.towerNum = Low16(r.Int("towerNum"));
  g.departNum = Low16(r.Int("departNum"));
  g.approachNum = Low16(r.Int("approachNum"));
  g.centerNum = Low16(r.Int("centerNum"));
  // Starts at 0 on every load, although SaveState writes a pilotNum key.
  g.pilotNum = 0;
  ReadFrequencies(r);
  g.fac = Low16(r.Int("fac"));
  r.Text("squawk", g.squawk);
  g.xRwy = r.Int("xRwy");
  g.zRwy = r.Int("zRwy");
  g.headRwy = r.Int("headRwy");
  g.lenRwy = r.Int("lenRwy");
  g.elev = r.Int("elev");
  g.patAlt = r.Int("patAlt");
  g.ceilAlt = r.Int("ceilAlt");
  g.finalLen = r.Int("finalLen");
  g.vPilots = r.Int("vPilots");
  g.initAlt = r.Int("initAlt");
  ReadRecord(r);
  ReadTraffic(r);
  ReadRunways(r);
  ClampLoaded();
  // A rate of 0 would stall the altitude checks (they divide by it): the type's own rates.
  if (gAtcPilot.spROC <= 0 || gAtcPilot.spROD <= 0) SetAircraftPerformance();
  // Missing or damaged values are replaced rather than reported, so the result is true in every
  // case.
  return true;
}

namespace {

// Mirrors ReadRecord key by key; a field added to one needs its line in the other, or it falls
// back to 0 on load.
void WriteRecord(Writer& w) {
  const AtcPilotState& p = gAtcPilot;
  w.Int("spEval", p.GetFlags());
  w.Int("spPos", p.spPos);
  w.Int("spCom", p.spCom);
  w.Int("spPCom", p.spPCom);
  w.Int("spVoice", p.spVoice);
  w.Int("spWait", static_cast<int32_t>(p.spWait));
  w.Int("spTick", static_cast<int32_t>(p.spTick));
  w.Int("spActive", p.spActive);
  w.Int("spROC", p.spROC);
  w.Int("spROD", p.spROD);
  w.Int("spPropAlt", p.spPropAlt);
  w.Int("spPropAS", p.spPropAS);
  w.Int("spDestX", p.spDestX);
  w.Int("spDestY", p.spDestY);
  w.Int("spPropRad", p.spPropRad);
  w.Int("spDist", static_cast<int32_t>(p.spDist));
  w.Int("spD2D", static_cast<int32_t>(p.spD2D));
  w.Int("spR2D", p.spR2D);
  w.Int("spHOff", p.spHOff);
  w.Int("spVFlag", p.spVFlag);
  w.Int("spHdgWait", static_cast<int32_t>(p.spHdgWait));
  w.Int("spHsgTick", static_cast<int32_t>(p.spHsgTick));
  w.Int("spAltWait", static_cast<int32_t>(p.spAltWait));
  w.Int("spAltTick", static_cast<int32_t>(p.spAltTick));
  w.Int("spAirWait", static_cast<int32_t>(p.spAirWait));
  w.Int("spAirTick", static_cast<int32_t>(p.spAirTick));
  w.Int("spGenWait", static_cast<int32_t>(p.spGenWait));
  w.Int("spGenTick", static_cast<int32_t>(p.spGenTick));
  w.Int("spSeq", p.spSeq);
  w.Text("spPropHead", p.spPropHead);
  w.Int("spTHand", p.spTHand);
  w.Int("spTCon", p.spTCon);
}

void WriteTrafficAndRunways(Writer& w) {
  const AtcGlobals& g = gAtc;
  for (int i = 0; i < 2; ++i) {
    const TrafficRecord& t = g.traffic[static_cast<size_t>(i)];
    w.Indexed("vpNum_", i, t.vpNum);
    w.Indexed("vpPos_", i, t.vpPos);
    w.Indexed("vpCom_", i, t.vpCom);
    w.Indexed("vpVoice_", i, t.vpVoice);
    w.Indexed("vpDestX_", i, t.vpDestX);
    w.Indexed("vpDestY_", i, t.vpDestY);
    w.Indexed("vpPLocX_", i, t.vpPLocX);
    w.Indexed("vpPLocY_", i, t.vpPLocY);
    w.Indexed("vpD2D_", i, t.vpD2D);
    // The angle loses its fraction here, as do rwyAngle, RwyLen and RwyElev below.
    w.Indexed("vpAngle_", i, Truncated(t.vpAngle));
    w.Indexed("vpActive_", i, t.vpActive);
  }
  w.Int("pickedRwy", g.pickedRwy);
  w.Int("enabledATC", g.enabledATC);
  w.Int("nonTwrdDept", g.nonTwrdDept);
  w.Int("airportIndex", g.airportIndex);
  w.Int("selRwy", g.selRwy);
  w.Int("numOfRwys", g.numOfRwys);
  w.Int("takeRwyNum", g.takeRwyNum);
  w.Int("startPos", g.startPos);
  w.Int("rwyAngle", Truncated(g.rwyAngle));
  w.Int("RwyLen", Truncated(g.RwyLen));
  w.Int("RwyElev", Truncated(g.RwyElev));
  for (int i = 0; i < kRunwayEntries; ++i) {
    const RunwayEntry& e = g.runways[static_cast<size_t>(i)];
    w.Indexed("rwySelHdg_", i, e.heading);
    w.Indexed("rwySelLen_", i, e.length);
    w.Indexed("rwySelILS_", i, e.ils);
    w.Indexed("rwySelPos_", i, e.usable);
  }
  for (int i = 0; i < kStepRows; ++i) {
    // A point moves by less than one unit toward zero on its first save; once reloaded it is
    // whole, so further saves do not shift it.
    w.Indexed("atcX_", i, Truncated(g.targets[static_cast<size_t>(i)].x));
    w.Indexed("atcY_", i, Truncated(g.targets[static_cast<size_t>(i)].z));
  }
}

}  // namespace

// Returns true only if every key was written. A failure does not stop the run, so a false result
// can leave a file that mixes new and old keys.
bool SaveState(const SettingsFile& file) {
  Writer w(file);
  const AtcGlobals& g = gAtc;
  w.Text("toRwy", g.toRwy);
  w.Text("lndRwy", g.lndRwy);
  w.Text("atisFreq", g.atisFreq);
  w.Int("atisLetter", g.atisLetter);
  // The 16-bit numbers widen to int32_t without loss, which lets flags and call numbers share one
  // table and one loop.
  const std::pair<const char*, int32_t> flags[] = {{"atcOn", g.atcOn},
                                                   {"atcCan", g.atcCan},
                                                   {"lHand", g.lHand},
                                                   {"listen", g.listen},
                                                   {"autoTaxi", g.autoTaxi},
                                                   {"repMsg", g.repMsg},
                                                   {"missed", g.missed},
                                                   {"tandgo", g.tandgo},
                                                   {"reqClosed", g.reqClosed},
                                                   {"listenVP", g.listenVP},
                                                   {"seeVP", g.seeVP},
                                                   {"clearTuned", g.clearTuned},
                                                   {"groundTuned", g.groundTuned},
                                                   {"towerTuned", g.towerTuned},
                                                   {"departTuned", g.departTuned},
                                                   {"approachTuned", g.approachTuned},
                                                   {"centerTuned", g.centerTuned},
                                                   {"clearNum", g.clearNum},
                                                   {"groundNum", g.groundNum},
                                                   {"towerNum", g.towerNum},
                                                   {"departNum", g.departNum},
                                                   {"approachNum", g.approachNum},
                                                   {"centerNum", g.centerNum},
                                                   {"pilotNum", g.pilotNum}};
  for (const auto& [key, value] : flags) w.Int(key, value);
  w.Text("clearFreq", g.clearFreq);
  w.Text("groundFreq", g.groundFreq);
  w.Text("towerFreq", g.towerFreq);
  w.Text("departFreq", g.departFreq);
  w.Text("approachFreq", g.approachFreq);
  w.Text("centerFreq", g.centerFreq);
  w.Int("fac", g.fac);
  w.Text("squawk", g.squawk);
  const std::pair<const char*, int32_t> airport[] = {
      {"xRwy", g.xRwy},       {"zRwy", g.zRwy},         {"headRwy", g.headRwy},
      {"lenRwy", g.lenRwy},   {"elev", g.elev},         {"patAlt", g.patAlt},
      {"ceilAlt", g.ceilAlt}, {"finalLen", g.finalLen}, {"vPilots", g.vPilots},
      {"initAlt", g.initAlt}};
  for (const auto& [key, value] : airport) w.Int(key, value);
  WriteRecord(w);
  WriteTrafficAndRunways(w);
  return w.Ok();
}

}  // namespace atc
