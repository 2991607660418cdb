// The headless host's force-feedback stick: it keeps the effects it is given and writes down
// every call with the platform clock's time, so that what the stick was told can be read
// back by tests and, through KESTRO_FORCE_LOG, by scripted runs of the program.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"

namespace plat {

// The names end up in the lines of the saved record, so changing one changes what a reader of that
// text has to match. Without a default label, the compiler can warn about a kind that has no case;
// "?" is left for a value outside the enum.
const char* HostForceKindName(HostForceEffect::Kind kind) {
  switch (kind) {
    case HostForceEffect::Kind::Constant:
      return "constant";
    case HostForceEffect::Kind::Sine:
      return "sine";
    case HostForceEffect::Kind::Triangle:
      return "triangle";
    case HostForceEffect::Kind::SawtoothUp:
      return "sawtoothup";
    case HostForceEffect::Kind::SawtoothDown:
      return "sawtoothdown";
    case HostForceEffect::Kind::Ramp:
      return "ramp";
    case HostForceEffect::Kind::Spring:
      return "spring";
    case HostForceEffect::Kind::Damper:
      return "damper";
    case HostForceEffect::Kind::Inertia:
      return "inertia";
    case HostForceEffect::Kind::Friction:
      return "friction";
  }
  return "?";
}

namespace headless {

namespace {

using Op = ForceRecordEntry::Op;

// One list shared by all the devices, so entries of several sticks stand in the order the calls
// came. It outlives the devices and grows until ClearForceRecord empties it.
std::vector<ForceRecordEntry> gRecord;
// Shared by all devices and read at each Create, so a change also reaches devices already open.
int gCapacity = 16;

const char* OpName(Op op) {
  switch (op) {
    case Op::Open:
      return "open";
    case Op::Close:
      return "close";
    case Op::Create:
      return "create";
    case Op::Update:
      return "update";
    case Op::Run:
      return "run";
    case Op::Stop:
      return "stop";
    case Op::Destroy:
      return "destroy";
    case Op::Pause:
      return "pause";
    case Op::Unpause:
      return "unpause";
    case Op::StopAll:
      return "stopall";
    case Op::Autocentre:
      return "autocentre";
  }
  return "?";
}

// Stamps the time and appends one entry. The effect is copied, so a later Update leaves earlier
// entries as they were.
void Note(Op op, int slot, int id = -1, uint32_t value = 0,
          const HostForceEffect* effect = nullptr) {
  ForceRecordEntry entry;
  entry.time = TimeGetTime();
  entry.op = op;
  entry.slot = slot;
  entry.id = id;
  entry.value = value;
  if (effect) entry.effect = *effect;
  gRecord.push_back(entry);
}

// Answers the fields with a leading space, ready to be appended to the head of a line. The fields
// common to all kinds come first, then those of the effect's kind.
std::string EffectFields(const HostForceEffect& e) {
  char text[512];
  int n =
      std::snprintf(text, sizeof text, " %s dir=%d,%d%s len=%d button=%u interval=%u",
                    HostForceKindName(e.kind), e.direction[0], e.direction[1], e.polar ? "p" : "c",
                    e.lengthMs == HostForceEffect::kInfinite ? -1 : static_cast<int>(e.lengthMs),
                    e.button, e.intervalMs);
  // n leaves out the terminating zero, so the second part starts on that zero and continues the
  // same string.
  const size_t room = sizeof text - static_cast<size_t>(n);
  if (e.kind == HostForceEffect::Kind::Constant) {
    std::snprintf(text + n, room, " level=%d", e.level);
  } else if (e.kind == HostForceEffect::Kind::Ramp) {
    std::snprintf(text + n, room, " start=%d end=%d", e.rampStart, e.rampEnd);
  } else if (e.IsPeriodic()) {
    std::snprintf(text + n, room, " period=%u magnitude=%d offset=%d phase=%u", e.periodMs,
                  e.magnitude, e.offset, e.phase);
  } else {
    std::snprintf(text + n, room, " coeff=%d,%d/%d,%d sat=%u,%u/%u,%u centre=%d,%d band=%u,%u",
                  e.rightCoefficient[0], e.leftCoefficient[0], e.rightCoefficient[1],
                  e.leftCoefficient[1], e.rightSaturation[0], e.leftSaturation[0],
                  e.rightSaturation[1], e.leftSaturation[1], e.centre[0], e.centre[1],
                  e.deadBand[0], e.deadBand[1]);
  }
  return text;
}

class RecordingForceDevice : public HostForceDevice {
 public:
  explicit RecordingForceDevice(int slot) : slot_(slot) { Note(Op::Open, slot_); }
  ~RecordingForceDevice() override {
    // Noted before the save, so the file already holds this close. Effects still held get no
    // destroy entry.
    Note(Op::Close, slot_);
    if (const char* path = std::getenv("KESTRO_FORCE_LOG"); path && *path) SaveForceRecord(path);
  }
  int Capacity() override { return gCapacity; }
  int Create(const HostForceEffect& effect) override {
    // A refused Create uses up no number and leaves no entry.
    if (static_cast<int>(effects_.size()) >= gCapacity) return -1;
    const int id = nextId_++;
    effects_[id] = {effect, false, 0, 0};
    Note(Op::Create, slot_, id, 0, &effect);
    return id;
  }
  bool Update(int id, const HostForceEffect& effect) override {
    auto it = effects_.find(id);
    // An effect keeps the kind it was made with; a change of kind is refused and not recorded.
    if (it == effects_.end() || it->second.effect.kind != effect.kind) return false;
    // Only the parameters are replaced. A running effect keeps its start time and iterations, so
    // Status measures the new length from the old start.
    it->second.effect = effect;
    Note(Op::Update, slot_, id, 0, &effect);
    return true;
  }
  bool Run(int id, uint32_t iterations) override {
    auto it = effects_.find(id);
    if (it == effects_.end()) return false;
    it->second.running = true;
    // Running an effect again restarts its time from now.
    it->second.start = TimeGetTime();
    it->second.iterations = iterations;
    Note(Op::Run, slot_, id, iterations);
    return true;
  }
  bool Stop(int id) override {
    auto it = effects_.find(id);
    if (it == effects_.end()) return false;
    it->second.running = false;
    Note(Op::Stop, slot_, id);
    return true;
  }
  void Destroy(int id) override {
    // erase answers 0 for an unknown number, so only an effect that was held is recorded.
    if (effects_.erase(id)) Note(Op::Destroy, slot_, id);
  }
  // Worked out from the clock on each call: the running flag stays set when the time is up, and
  // only Stop or StopAll clears it.
  int Status(int id) override {
    auto it = effects_.find(id);
    if (it == effects_.end() || !it->second.running) return 0;
    const Held& held = it->second;
    if (held.iterations == HostForceEffect::kInfinite ||
        held.effect.lengthMs == HostForceEffect::kInfinite)
      return 1;
    // 64 bits, since length times iterations can pass 32. Length 500, 3 iterations and delay 100
    // give 1600: the answer is 1 at 1599 ms after the start and 0 at 1600.
    const uint64_t total = uint64_t{held.effect.lengthMs} * held.iterations + held.effect.delayMs;
    return uint64_t{TimeGetTime() - held.start} < total ? 1 : 0;
  }
  bool Pause() override {
    Note(Op::Pause, slot_);
    return true;
  }
  bool Unpause() override {
    Note(Op::Unpause, slot_);
    return true;
  }
  bool StopAll() override {
    // The effects stay held and can be run again; the record gets one entry for the whole command,
    // not one for each effect.
    for (auto& [id, held] : effects_) held.running = false;
    Note(Op::StopAll, slot_);
    return true;
  }
  bool SetAutocentre(int percent) override {
    Note(Op::Autocentre, slot_, -1, static_cast<uint32_t>(percent));
    return true;
  }

 private:
  struct Held {
    HostForceEffect effect;
    bool running = false;
    uint32_t start = 0;
    uint32_t iterations = 0;
  };
  int slot_;
  // Counts up and is never reused within a device, so a number in the record means one effect from
  // open to close. Starting at 0 leaves -1 free for "none".
  int nextId_ = 0;
  std::map<int, Held> effects_;
};

}  // namespace

// The live list, not a copy: later calls to a device show up in it, and may move its entries in
// memory.
const std::vector<ForceRecordEntry>& ForceRecord() { return gRecord; }
void ClearForceRecord() { gRecord.clear(); }
// A negative count becomes 0, with which every Create is refused. Lowering the limit drops no
// effect already held.
void SetForceDeviceCapacity(int effects) { gCapacity = effects < 0 ? 0 : effects; }

// Device-wide commands have id -1 and show no number. At time 1500 on slot 0, running effect 2
// three times gives "1500 run 0 2 3", and an auto-centre of 50 gives "1500 autocentre 0 50".
std::string FormatForceRecordEntry(const ForceRecordEntry& entry) {
  char head[96];
  int n = std::snprintf(head, sizeof head, "%u %s %d", entry.time, OpName(entry.op), entry.slot);
  if (entry.id >= 0)
    n += std::snprintf(head + n, sizeof head - static_cast<size_t>(n), " %d", entry.id);
  if (entry.op == Op::Run || entry.op == Op::Autocentre) {
    if (entry.value == HostForceEffect::kInfinite)
      std::snprintf(head + n, sizeof head - static_cast<size_t>(n), " inf");
    else
      std::snprintf(head + n, sizeof head - static_cast<size_t>(n), " %u", entry.value);
  }
  std::string line = head;
  if (entry.op == Op::Create || entry.op == Op::Update) line.append(EffectFields(entry.effect));
  return line;
}

bool SaveForceRecord(const char* path) {
  if (!path || !*path) return false;
  // Replaces the file's old content, so saving the whole record again repeats no lines.
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    DebugPrintf("Force record: %s cannot be written\n", path);
    return false;
  }
  bool ok = true;
  // The write stands before "&& ok", so the remaining lines are still tried after one fails.
  for (const ForceRecordEntry& entry : gRecord)
    ok = std::fprintf(file, "%s\n", FormatForceRecordEntry(entry).c_str()) > 0 && ok;
  // Closing writes out what is still buffered, so its failure counts as a failed save too.
  return std::fclose(file) == 0 && ok;
}

// The constructor records the open. Each call makes a separate device, with no effects and numbers
// from 0, even for a slot opened before.
std::unique_ptr<HostForceDevice> OpenRecordingForceDevice(int slot) {
  return std::make_unique<RecordingForceDevice>(slot);
}

}  // namespace headless
}  // namespace plat
