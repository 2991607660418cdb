/*
 * Moves the visible parts of the aircraft by choosing a frame for each node of its shape instance.
 * Two mechanisms share the work: AircraftAnimation objects follow the flight controls towards a
 * target frame, and table-driven parts play frame lists for propellers, gear and lights. The
 * tables live in one static store and outlast any aircraft; SelectPartTable picks the current one
 * before the shape is built. Operations such as SetStrobes or RetractGear set a part's index and
 * state, and StepAnimations then advances it.
 */
#include "aircraft/AircraftAnimations.h"

#include <algorithm>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/CockpitServices.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"

namespace {

FlightModelState& Fm() { return gFlightModelState; }

// The control-surface lists are ordered from one end of the travel to the other and hold the
// shape's frame numbers. In the aileron, elevator and rudder lists the middle entry is frame 0,
// the neutral position.
constexpr int32_t kAileronFrames[7] = {6, 5, 4, 0, 1, 2, 3};
constexpr int32_t kElevatorFrames[9] = {8, 7, 6, 5, 0, 1, 2, 3, 4};
constexpr int32_t kRudderFrames[11] = {10, 9, 8, 7, 6, 0, 1, 2, 3, 4, 5};
constexpr int32_t kFlapsFrames[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

constexpr int32_t kAileronNode = 14, kOppositeAileronNode = 15, kElevatorNode = 16;
constexpr int32_t kRudderNode = 17, kFlapsNode = 18, kTailLightNode = 23;
// Lies just past the rudder frames 0 to 10, so it never matches a deflection.
constexpr int32_t kTailLightOffFrame = 11;

// Both ends are included and the direction follows from their order: Ramp(0, 3) gives 0, 1, 2, 3
// and Ramp(7, 0) counts down through eight frames.
std::vector<int32_t> Ramp(int32_t first, int32_t last) {
  std::vector<int32_t> frames;
  const int32_t step = first <= last ? 1 : -1;
  for (int32_t f = first;; f += step) {
    frames.push_back(f);
    if (f == last) break;
  }
  return frames;
}

// Mode 0 plays once and stops, mode 1 loops. A new part has state 0, so it stands still until an
// operation starts it.
AnimatedPart Part(int16_t mode, int32_t node, int16_t delay, std::vector<int32_t> frames,
                  int32_t index = 0) {
  return AnimatedPart{mode, 0, 0, index, node, delay, std::move(frames)};
}

// The slots every type shares: the lights.
void AddLights(std::vector<std::pair<int, AnimatedPart>>& parts, int16_t navDelay) {
  parts.push_back({kSlotNavLights, Part(0, 2, navDelay, {0, 1})});
  // Twelve frames of 2 steps make a 24-step cycle with two short flashes, at entries 1 and 4, and
  // then a long dark gap.
  parts.push_back({kSlotStrobes, Part(1, 3, 2, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})});
  parts.push_back({kSlotBeacon, Part(1, 4, 12, {0, 1})});
  parts.push_back({kSlotLandingLight, Part(0, 5, 1, {0, 1})});
  parts.push_back({kSlotTaxiLight, Part(0, 6, 1, {0, 1})});
}

// The gear members of the retractable types: nodes 7 upward, 3 ticks a frame. Their frame
// lists belong to shapes this program does not carry; each member runs its frames in order.
void AddGear(std::vector<std::pair<int, AnimatedPart>>& parts, std::initializer_list<int> counts) {
  int slot = kSlotFirstGear;
  for (int count : counts) {
    // Slot and node advance together, so seven counts take nodes 7 to 13, just below the aileron
    // node. A count of 17 runs frames 0 to 16.
    parts.push_back({slot, Part(0, 7 + slot - kSlotFirstGear, 3, Ramp(0, count - 1))});
    ++slot;
  }
}

std::vector<std::pair<int, AnimatedPart>> PartsOfType(int type) {
  std::vector<std::pair<int, AnimatedPart>> parts;
  switch (type) {
    case 0:
    case 1:
      parts.push_back({kSlotEngine1Start, Part(0, 0, 1, Ramp(0, 11))});
      // Start and run drive the same node with different frames, so only one of them should be
      // active. The initial index 12 is one past the list's end, and the first step wraps it to 0.
      parts.push_back({kSlotEngine1Run, Part(1, 0, 1, Ramp(12, 23), 12)});
      break;
    case 2:
    case 3:
      parts.push_back({kSlotEngine1Start, Part(0, 0, 1, Ramp(8, 15), 8)});
      parts.push_back({kSlotEngine1Run, Part(1, 0, 1, Ramp(0, 7), 8)});
      if (type == 2) {
        parts.push_back({kSlotEngine2Start, Part(0, 1, 1, Ramp(8, 15), 8)});
        parts.push_back({kSlotEngine2Run, Part(1, 1, 1, Ramp(0, 7), 8)});
      } else {
        // Type 3 plays the second engine's frames in descending order, the reverse of its first
        // engine.
        parts.push_back({kSlotEngine2Start, Part(0, 1, 1, Ramp(15, 8), 8)});
        parts.push_back({kSlotEngine2Run, Part(1, 1, 1, Ramp(7, 0), 8)});
      }
      break;
    case 4:
      for (int engine = 0; engine < 2; ++engine) {
        // Relies on the slots being numbered start, run, start, run, so that adding 2 reaches the
        // same part of the second engine.
        parts.push_back({kSlotEngine1Start + 2 * engine, Part(0, engine, 1, Ramp(0, 3))});
        parts.push_back({kSlotEngine1Run + 2 * engine, Part(1, engine, 1, {4, 5}, 2)});
      }
      break;
    default:
      break;
  }
  AddLights(parts, type == 0 ? 1 : 18);
  if (type == 1) AddGear(parts, {17, 24, 24, 14, 21, 14, 21});
  if (type == 2) AddGear(parts, {17, 23, 23, 15, 24, 16, 24});
  if (type == 3) AddGear(parts, {11, 18, 18, 12, 21, 21});
  if (type == 4) AddGear(parts, {12, 18, 18, 15, 17, 17});
  return parts;
}

// The records own the parts and the tables only point into them; a null entry means the type has
// no such part. A copy of this struct would still point into the original's records.
struct PartTables {
  std::array<std::array<AnimatedPart, kSlotCount>, 5> records{};
  std::array<AnimatedPartTable, 5> tables{};

  PartTables() { Reset(); }
  // Rewrites the records in place, so the selected table pointer stays valid while each part
  // returns to its starting index, mode and state.
  void Reset() {
    for (int type = 0; type < 5; ++type) {
      tables[type].fill(nullptr);
      for (auto& [slot, part] : PartsOfType(type)) {
        records[type][slot] = part;
        tables[type][slot] = &records[type][slot];
      }
    }
  }
};

// Built on first use, which makes it independent of the order in which globals are initialized.
PartTables& Tables() {
  static PartTables tables;
  return tables;
}

AnimatedPartTable* gCurrentPartTable = nullptr;

// Null means either that no table is selected or that the type lacks the part, so callers need a
// single test.
AnimatedPart* SlotOf(int slot) {
  return gCurrentPartTable ? (*gCurrentPartTable)[static_cast<size_t>(slot)] : nullptr;
}

void ShowPart(const Aircraft& aircraft, const AnimatedPart& part) {
  if (part.frames.empty()) return;
  // The index may lie outside the list between steps: index 8 of an eight-frame part shows the
  // last frame.
  const int32_t index = std::clamp<int32_t>(part.index, 0, part.Count() - 1);
  SetShapeNodeFrame(aircraft.GetShapeInstance(), part.node, static_cast<u32>(part.frames[index]));
}

// State 0 rests, 1 plays forwards and other values play backwards. The countdown spreads the
// frames, so a delay of 12 changes the frame on every twelfth call. At the end of the list a mode
// 0 part stays on its last frame and goes back to state 0, while a looping part wraps round.
void StepPart(const Aircraft& aircraft, AnimatedPart& part) {
  if (part.state == 0 || part.frames.empty()) return;
  if (--part.countdown > 0) return;
  if (part.state == 1) {
    if (++part.index >= part.Count()) {
      if (part.mode == 0) {
        part.index = part.Count() - 1;
        part.state = 0;
      } else {
        part.index = 0;
      }
    }
  } else {
    if (--part.index < 0) {
      if (part.mode == 0) {
        part.index = 0;
        part.state = 0;
      } else {
        part.index = part.Count() - 1;
      }
    }
  }
  part.countdown = part.delay;
  ShowPart(aircraft, part);
}

bool SameTextureName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  // Equal only if both names ended together; a name that is merely the start of the other does not
  // match.
  return *a == *b;
}

// The strobe lamps of the shape glow red or white whatever the light.
void ColourStrobeMaterials(RKShape* shape) {
  RKMaterialList* list = shape ? shape->GetMaterialList() : nullptr;
  if (!list) return;
  for (i32 i = 0; i < list->GetMaterialCount(); ++i) {
    RKMaterial* material = list->GetMaterial(i);
    if (!material) continue;
    const bool red = SameTextureName(material->GetName(), "bon_strr.bmp");
    const bool white = SameTextureName(material->GetName(), "bon_strb.bmp");
    if (!red && !white) continue;
    material->SetMaterialFlags(material->GetMaterialFlags() | 2);
    material->SetColour(255, white ? 255 : 0, white ? 255 : 0, 0);
  }
}

}  // namespace

// There are five tables, for types 0 to 4. Type 5 and above use the table of type 0, and a
// negative type gives null.
AnimatedPartTable* PartTableOfType(int type) {
  if (type < 0) return nullptr;
  return &Tables().tables[static_cast<size_t>(type == 5 || type > 5 ? 0 : type)];
}
AnimatedPartTable* GetCurrentPartTable() { return gCurrentPartTable; }
// Only switches the pointer. Parts keep the index and state they had when the table was last in
// use, unless ResetAnimatedParts is called.
void SelectPartTable(AnimatedPartTable* table) { gCurrentPartTable = table; }
void ResetAnimatedParts() { Tables().Reset(); }

// ---- Control-surface animations ----

AircraftAnimation::AircraftAnimation(Aircraft* owner, const int32_t* frames, int32_t count,
                                     int32_t node)
    : owner_(owner),
      frames_(frames),
      count_(count),
      target_(count / 2),
      current_(count / 2),
      scale_(static_cast<float>(count) / 10000.0f),
      node_(node) {}

// Scales the input to frames around the middle of the list. For the ailerons, with 7 frames, a
// value of 3000 gives 2.1, rounded to 2, and target 3 + 2 = 5. The clamp keeps large inputs on the
// end frames.
void AircraftAnimation::ComputeTarget() {
  const int32_t t = static_cast<int32_t>(static_cast<float>(ReadInput()) * scale_ + 0.5f);
  target_ = std::clamp(t + count_ / 2, 0, count_ - 1);
}

// Moves at most one frame per call, so a surface sweeps to a new position instead of jumping: the
// aileron needs three calls from neutral to its end.
void AircraftAnimation::Step() {
  ComputeTarget();
  if (current_ < target_)
    ++current_;
  else if (current_ > target_)
    --current_;
  ShowNode(node_, frames_[current_]);
}

void AircraftAnimation::ShowNode(int32_t node, int32_t frame) const {
  if (owner_) SetShapeNodeFrame(owner_->GetShapeInstance(), node, static_cast<u32>(frame));
}

AileronAnimation::AileronAnimation(Aircraft* owner)
    : AircraftAnimation(owner, kAileronFrames, 7, kAileronNode) {}
int32_t AileronAnimation::ReadInput() const { return -int32_t{Fm().FMAil}; }
void AileronAnimation::Step() {
  AircraftAnimation::Step();
  // The other aileron reads the list from the opposite end. With current_ at 5 one side shows
  // frame 2 and this one shows frame 5.
  ShowNode(kOppositeAileronNode, frames_[count_ - 1 - current_]);
}

ElevatorAnimation::ElevatorAnimation(Aircraft* owner)
    : AircraftAnimation(owner, kElevatorFrames, 9, kElevatorNode) {}
int32_t ElevatorAnimation::ReadInput() const { return Fm().FMElv; }

RudderAnimation::RudderAnimation(Aircraft* owner)
    : AircraftAnimation(owner, kRudderFrames, 11, kRudderNode) {}
int32_t RudderAnimation::ReadInput() const {
  const int type = owner_ ? owner_->GetType() : 0;
  // Types 3 and 4 take the rudder input with the opposite sign.
  return (type == 3 || type == 4) ? -int32_t{Fm().FMRud} : Fm().FMRud;
}
void RudderAnimation::Step() {
  AircraftAnimation::Step();
  if (!owner_ || !owner_->Is172()) return;
  // The tail light sits on the rudder and turns with it.
  ShowNode(kTailLightNode, owner_->GetNavLightsOn() ? frames_[current_] : kTailLightOffFrame);
}

FlapsAnimation::FlapsAnimation(Aircraft* owner)
    : AircraftAnimation(owner, kFlapsFrames, 13, kFlapsNode) {
  // The base class starts in the middle of the list, which for flaps would be half extended, so
  // both values go back to the retracted end.
  target_ = current_ = 0;
}
int32_t FlapsAnimation::ReadInput() const { return Fm().FMFlaps; }
// Flap settings 0 to 3 map to list positions 0, 4, 8 and 12. Step still passes through the
// positions between, so the flaps travel gradually.
void FlapsAnimation::ComputeTarget() { target_ = std::clamp<int32_t>(ReadInput(), 0, 3) * 4; }

// ---- The aircraft's animation operations ----

void Aircraft::CreateAnimations() {
  if (AnimatedPartTable* table = gCurrentPartTable) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      AnimatedPart* part = (*table)[static_cast<size_t>(slot)];
      // The run parts are left out because they share a node with the start parts, and their first
      // frame would replace the resting propeller.
      if (!part || slot == kSlotEngine1Run || slot == kSlotEngine2Run || part->frames.empty())
        continue;
      SetShapeNodeFrame(GetShapeInstance(), part->node, static_cast<u32>(part->frames[0]));
    }
  }
  animations_[0] = std::make_unique<AileronAnimation>(this);
  animations_[3] = std::make_unique<FlapsAnimation>(this);
  // Other types leave these two entries null, which StepAnimations allows for.
  if (Is172()) {
    animations_[1] = std::make_unique<ElevatorAnimation>(this);
    animations_[2] = std::make_unique<RudderAnimation>(this);
  }
  // An engine that was already running when the shape was built gets its running propeller at
  // once, without the start sequence.
  if (Fm().FMEngines & 1) SetEngineRunningParts(0);
  svc::CockpitService& panel = svc::Cockpit();
  // The lights take their state from the cockpit switches, so a rebuilt shape matches the panel.
  SetStrobes(panel.IsOn(svc::PanelGaugeId::StrobeSwitch));
  SetBeacon(panel.IsOn(svc::PanelGaugeId::BeaconSwitch));
  SetNavLights(panel.IsOn(svc::PanelGaugeId::NavLightsSwitch));
  SetTaxiLight(panel.IsOn(svc::PanelGaugeId::TaxiLightSwitch));
  SetLandingLight(panel.IsOn(svc::PanelGaugeId::LandingLightSwitch));
  ColourStrobeMaterials(shape_);
}

void Aircraft::DeleteAnimations() {
  for (auto& animation : animations_) animation.reset();
}

void Aircraft::StepAnimations() {
  for (int which : {0, 3, 2, 1})
    if (animations_[which]) animations_[which]->Step();
  if (!gCurrentPartTable) return;
  for (AnimatedPart* part : *gCurrentPartTable)
    if (part) StepPart(*this, *part);
}

// navLightsOn_ is kept apart from the part because RudderAnimation reads it to choose the tail
// light's frame. With no table selected the call changes nothing.
void Aircraft::SetNavLights(int on) {
  AnimatedPart* part = SlotOf(kSlotNavLights);
  if (!gCurrentPartTable) return;
  if (part) {
    part->index = on ? 1 : 0;
    ShowPart(*this, *part);
  }
  navLightsOn_ = static_cast<uint8_t>(on != 0);
}

namespace {
void SetLoopingLight(const Aircraft& aircraft, int slot, int on) {
  AnimatedPart* part = SlotOf(slot);
  if (!part) return;
  // Starting at index 1 shows the light lit straight away, and state 1 lets StepPart carry on the
  // flashing. Switching off returns to the dark frame and stops the cycle.
  part->index = on ? 1 : 0;
  part->state = on ? 1 : 0;
  ShowPart(aircraft, *part);
}

// The state is left alone, so the lamp is steady. Switching off works for every type that has the
// part, while switching on changes the index only for types 0 and 5.
void SetLamp(const Aircraft& aircraft, int slot, int on) {
  AnimatedPart* part = SlotOf(slot);
  if (!part) return;
  if (!on)
    part->index = 0;
  else if (aircraft.Is172())
    part->index = 1;
  ShowPart(aircraft, *part);
}

// Engine 0 is the first; other numbers select the second engine's parts.
AnimatedPart* EngineSlot(int engine, bool running) {
  return SlotOf(engine == 0 ? (running ? kSlotEngine1Run : kSlotEngine1Start)
                            : (running ? kSlotEngine2Run : kSlotEngine2Start));
}
}  // namespace

void Aircraft::SetStrobes(int on) { SetLoopingLight(*this, kSlotStrobes, on); }
void Aircraft::SetBeacon(int on) { SetLoopingLight(*this, kSlotBeacon, on); }
void Aircraft::SetLandingLight(int on) { SetLamp(*this, kSlotLandingLight, on); }
void Aircraft::SetTaxiLight(int on) { SetLamp(*this, kSlotTaxiLight, on); }

void Aircraft::RetractGear() {
  if (type_ == 3) SetLandingLight(0);
  if (type_ >= 1 && type_ <= 3) SetTaxiLight(0);
  for (int slot = kSlotFirstGear; slot < kSlotCount; ++slot) {
    if (AnimatedPart* part = SlotOf(slot)) {
      // Retraction plays forwards from the first frame, wherever an earlier movement had got to.
      // As one-shot parts, the gear members stop by themselves at the last frame.
      part->index = 0;
      part->state = 1;
    }
  }
}

void Aircraft::ExtendGear() {
  svc::CockpitService& panel = svc::Cockpit();
  if (type_ == 3) SetLandingLight(panel.IsOn(svc::PanelGaugeId::LandingLightSwitch));
  if (type_ >= 1 && type_ <= 3) SetTaxiLight(panel.IsOn(svc::PanelGaugeId::TaxiLightSwitch));
  for (int slot = kSlotFirstGear; slot < kSlotCount; ++slot) {
    if (AnimatedPart* part = SlotOf(slot)) {
      // Extension is the same list played backwards from its last frame, ending at index 0.
      part->index = part->Count() - 1;
      part->state = 2;
    }
  }
}

void Aircraft::StartEngineAnimation(int engine) {
  if (AnimatedPart* start = EngineSlot(engine, false)) {
    // Looping keeps the propeller turning for as long as the start lasts; SetEngineRunningParts
    // ends it.
    start->mode = 1;
    start->state = 1;
  }
}

// Hands the shared node from the start part to the run part. If both stayed active, they would set
// different frames on it in the same step.
void Aircraft::SetEngineRunningParts(int engine) {
  if (AnimatedPart* start = EngineSlot(engine, false)) start->state = 0;
  if (AnimatedPart* run = EngineSlot(engine, true)) run->state = 1;
}

// Also puts the start part back to one-shot mode, undoing StartEngineAnimation. No frame is set
// here, so the propeller stays as last shown.
void Aircraft::StopEngineAnimation(int engine) {
  if (AnimatedPart* run = EngineSlot(engine, true)) run->state = 0;
  if (AnimatedPart* start = EngineSlot(engine, false)) {
    start->index = 0;
    start->mode = 0;
    start->state = 0;
  }
}

void Aircraft::UpdateEngineAnimation(int engine) {
  const FlightModelState& fm = Fm();
  int32_t value;
  if (engine == 0)
    value = Is172() ? fm.FME1n1 : (type_ == 3 ? fm.FME1n2 : gPropSpeed1);
  else
    value = type_ == 3 ? fm.FME2n2 : gPropSpeed2;
  // In the air with the engine speed not yet zero, the start part loops so that the propeller
  // keeps turning. On the ground, or at zero speed, it plays once and comes to rest.
  const bool windmilling = !fm.FMOTG && value != 0;
  if (AnimatedPart* run = EngineSlot(engine, true)) run->state = 0;
  if (AnimatedPart* start = EngineSlot(engine, false)) {
    start->index = 0;
    start->mode = windmilling ? 1 : 0;
    start->state = 1;
  }
}
