/*
 * Draws one child out of a part list, chosen afresh at every Render call. An animated part takes
 * the current frame of its sequence, looks it up in a cell table and draws the child named there.
 * A detail part projects its bounding sphere through the current camera and compares the size with
 * one threshold per child, within limits shared by the whole process. Both own their table through
 * PersistAlloc and PersistFree. In a stream the table follows the list's own data, because its
 * entries are checked against, or counted by, the children loaded before it.
 */
#include "engine3d/RKCellAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine3d/RKShape.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"

namespace {

// These three settings act on each detail part at once. The setters keep whatever they are given;
// negative or oversized bounds are brought into range in ChooseChild.
i32 gDetailFirst = 0;
i32 gDetailDrop = 0;
f32 gDetailScale = 1.0f;

// Casting a float outside the i32 range is undefined in C++, so the limits and NaN are caught
// first. As a float 2147483647 rounds up to 2147483648, which is why the test is >= and not >.
// Fractions drop towards zero: 12.9 gives 12.
i32 TruncateToI32(f32 value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<i32>(value);
}

}  // namespace

void SetDetailFirst(i32 n) { gDetailFirst = n; }
void SetDetailDrop(i32 n) { gDetailDrop = n; }
i32 GetDetailFirst() { return gDetailFirst; }
i32 GetDetailDrop() { return gDetailDrop; }
void SetDetailScale(f32 scale) { gDetailScale = scale; }
f32 GetDetailScale() { return gDetailScale; }

// ---- Cell-animation part ----

RKCellAnimPart::~RKCellAnimPart() { ReleaseCells(); }

// Pointer and count are cleared together, so GetCurrentChild finds an empty table and not a count
// without cells.
void RKCellAnimPart::ReleaseCells() {
  PersistFree(cells);
  cells = nullptr;
  cellCount = 0;
}

// The copy is made before the old table is freed, so a failed allocation leaves the part as it
// was. Child indices are not checked here; GetCurrentChild checks the one it uses. A count of 0
// clears the table.
bool RKCellAnimPart::SetCells(i32 count, const u32* table) {
  if (count < 0 || (count > 0 && !table)) return false;
  u32* copy = nullptr;
  if (count > 0) {
    copy = static_cast<u32*>(PersistAlloc(sizeof(u32) * static_cast<size_t>(count)));
    if (!copy) return false;
    std::memcpy(copy, table, sizeof(u32) * static_cast<size_t>(count));
  }
  ReleaseCells();
  cells = copy;
  cellCount = count;
  return true;
}

// With cells {0, 2, 1}, frame 1 gives child 2, and frame 7 is held at the last cell and gives
// child 1.
i32 RKCellAnimPart::GetCurrentChild() const {
  if (cellCount <= 0 || !cells) return -1;
  const RKAnimationState* state = GetCurrentAnimationState();
  u32 frame = state ? state->GetFrame(animSequence) : 0;
  // A frame past the table shows the table's last cell.
  if (frame >= static_cast<u32>(cellCount)) frame = static_cast<u32>(cellCount - 1);
  const u32 child = cells[frame];
  // SetCells accepts any index, so one past the children is turned into -1 here before it can
  // reach fParts.
  return child < static_cast<u32>(fnParts) ? static_cast<i32>(child) : -1;
}

// The result is also null when the cell names an empty slot, so callers test the pointer and not
// the index.
RKPartBase* RKCellAnimPart::CurrentPart() const {
  const i32 child = GetCurrentChild();
  return child >= 0 ? fParts[child] : nullptr;
}

void RKCellAnimPart::Render(u32 code) {
  ApplyTransform(this);
  if (RKPartBase* part = CurrentPart()) part->Render(code);
}

void RKCellAnimPart::RenderBounds(u32 code) {
  ApplyTransform(this);
  if (RKPartBase* part = CurrentPart()) part->RenderBounds(code);
}

// Only the child shown at this moment contributes, so the result can change from frame to frame.
u32 RKCellAnimPart::CollectParts(PartCollectList* list) {
  RKPartBase* part = CurrentPart();
  return part ? part->CollectParts(list) : 0;
}

// The 8 bytes are the sequence and the cell count that Write puts before the table: 3 cells add 8
// + 12 = 20 bytes to the list. The two functions must change together. A 0 from the list is passed
// on, and a total past 32 bits also gives 0.
u32 RKCellAnimPart::GetSavedSize() const {
  const u32 list = RKPartList::GetSavedSize();
  if (list == 0) return 0;
  const u64 size = static_cast<u64>(list) + 8 + 4 * static_cast<u64>(cellCount);
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

// The base object's size is swapped for this class's, then the table is added. A total too large
// for 32 bits is held at the maximum here, where GetSavedSize gives 0.
u32 RKCellAnimPart::GetObjectSize() const {
  const u64 size = static_cast<u64>(RKPartList::GetObjectSize()) - sizeof(RKPartList) +
                   sizeof(RKCellAnimPart) + 4 * static_cast<u64>(cellCount);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKCellAnimPart::Read(StreamIO& stream, u32 version) {
  ReleaseCells();
  if (!RKPartList::Read(stream, version)) return false;
  u32 sequence = 0;
  u32 count = 0;
  if (!stream.Read(4, &sequence) || !stream.Read(4, &count)) return false;
  // The first bound keeps the later cast to i32 from going negative. The second rejects a count
  // the chunk cannot hold before memory is requested for it; dividing the remainder by 4 avoids an
  // overflow that multiplying the count could cause.
  if (count > 0x7FFFFFFFu || count > GetPayloadRemaining(stream) / 4) {
    FailCurrentLoad("a cell-animation part counts more cells than its chunk holds");
    return false;
  }
  if (fnParts < 1) {
    FailCurrentLoad("a cell-animation part without children");
    return false;
  }
  animSequence = static_cast<i32>(sequence);
  // An empty table is accepted; the part then loads and shows nothing.
  if (count == 0) return true;
  auto* table = static_cast<u32*>(PersistReadRecords(stream, count, 4));
  if (!table) return false;
  // The table is attached to the part only after each entry has passed, so a refused load leaves
  // the part without cells.
  for (u32 i = 0; i < count; ++i) {
    if (table[i] >= static_cast<u32>(fnParts)) {
      PersistFree(table);
      FailCurrentLoad("a cell-animation part names a child it does not have");
      return false;
    }
  }
  cells = table;
  cellCount = static_cast<i32>(count);
  return true;
}

// The list saves only the children it has (an obsolete chunk loads as an empty slot), so each
// cell is written as its child's place among the saved ones. A cell on an empty slot has no
// such place: the part is refused before anything is written rather than saved as a file
// that names a child it does not have.
bool RKCellAnimPart::Write(StreamIO& stream, u32 version) const {
  std::vector<u32> savedIndex(static_cast<size_t>(std::max(fnParts, 0)));
  u32 saved = 0;
  // With children {A, empty, B} the saved places are {0, 0, 1}, so a cell holding 2 is written as
  // 1. The 0 given to an empty slot is a filler that the loop below refuses to use.
  for (i32 i = 0; i < fnParts; ++i) savedIndex[static_cast<size_t>(i)] = fParts[i] ? saved++ : 0;
  std::vector<u32> table(static_cast<size_t>(std::max(cellCount, 0)));
  for (size_t i = 0; i < table.size(); ++i) {
    const u32 child = cells[i];
    if (child >= static_cast<u32>(fnParts) || !fParts[child]) {
      plat::DebugPrintf("RKCellAnimPart: cell %zu shows child %u, which is not saved\n", i, child);
      return false;
    }
    table[i] = savedIndex[child];
  }
  if (!RKPartList::Write(stream, version)) return false;
  const u32 sequence = static_cast<u32>(animSequence);
  const u32 count = static_cast<u32>(table.size());
  return stream.Write(4, &sequence) && stream.Write(4, &count) &&
         (count == 0 || stream.Write(4 * count, table.data()));
}

void RKCellAnimPart::Dump(i32 depth, i32 indent) const {
  RKPartList::Dump(depth, indent);
  if (depth == 0) return;
  std::printf("%*cAnimSequence: %d\n", indent, ' ', animSequence);
  std::printf("%*cNumber of Cells: %d\n", indent, ' ', cellCount);
  for (i32 i = 0; i < cellCount; ++i)
    std::printf(" %*cCell %d: %d\n", indent, ' ', i, static_cast<int>(cells[i]));
}

// ---- Detail part ----

RKDetailPart::~RKDetailPart() { ReleaseSizes(); }

// A null list is a valid state: ChooseChild then settles on the first allowed child and Write
// stores zeros.
void RKDetailPart::ReleaseSizes() {
  PersistFree(fpSizeList);
  fpSizeList = nullptr;
}

// No length is kept beside the thresholds; ChooseChild and Write index them by child, so the count
// has to equal fnParts.
bool RKDetailPart::SetSizes(i32 count, const f32* sizes) {
  if (count != fnParts || count <= 0 || !sizes) return false;
  auto* copy = static_cast<f32*>(PersistAlloc(sizeof(f32) * static_cast<size_t>(count)));
  if (!copy) return false;
  std::memcpy(copy, sizes, sizeof(f32) * static_cast<size_t>(count));
  ReleaseSizes();
  fpSizeList = copy;
  return true;
}

// Climbs from the first allowed child while the size exceeds the current child's threshold. With
// four children, thresholds {10, 30, 80, 200}, first 0 and drop 1, the last allowed is 2; a size
// of 50 passes 10 and 30 and stops at child 2.
i32 RKDetailPart::ChooseChild(f32 size) const {
  const i32 n = fnParts;
  if (n <= 0) return -1;
  const i32 drop = gDetailDrop < 0 ? 0 : gDetailDrop;
  const i32 firstBound = gDetailFirst < 0 ? 0 : gDetailFirst;
  // Dropping as many children as there are still leaves child 0. If first lies above last, the
  // loop does not run and first is the answer.
  const i32 last = drop < n ? n - drop - 1 : 0;
  const i32 first = firstBound < n ? firstBound : n - 1;
  i32 i = first;
  // Without thresholds the first allowed child stands for every size.
  if (!fpSizeList) return i;
  while (i < last && size > fpSizeList[i]) ++i;
  return i;
}

void RKDetailPart::Render(u32 code) {
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  if (!camera || fnParts <= 0) return;
  // The distance is the eye's from the object's origin, not from fCenter.
  f32 d = static_cast<f32>(camera->GetEyeInObject().Length()) - fRadius;
  // With the eye inside or on the sphere the difference is not positive, so a distance of 1 is
  // used.
  if (d <= 0.0f) d = 1.0f;
  f32 size = camera->ProjectSize(fRadius, d);
  const i32 shift = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  // The projected size counts subpixels while the thresholds are in pixels: with 4 bits, 320
  // becomes 20. The range test also keeps the shift defined.
  if (shift > 0 && shift <= 16) size /= static_cast<f32>(1 << shift);
  // The floor comes before the scale, so a scale of 0.5 can still bring the size down to 0.5.
  if (size < 1.0f) size = 1.0f;
  size *= gDetailScale;
  const i32 child = ChooseChild(size);
  if (child >= 0 && fParts[child]) fParts[child]->Render(code);
}

// Child 0 is collected whatever Render would choose, which keeps the result independent of the
// camera and the detail settings.
u32 RKDetailPart::CollectParts(PartCollectList* list) {
  if (fnParts <= 0 || !fParts[0]) return 0;
  return fParts[0]->CollectParts(list);
}

u32 RKDetailPart::GetSavedSize() const {
  const u32 list = RKPartList::GetSavedSize();
  if (list == 0) return 0;
  // One threshold per stored child: the list writes no empty slot.
  u64 stored = 0;
  for (i32 i = 0; i < fnParts; ++i) stored += fParts[i] ? 1 : 0;
  const u64 size = static_cast<u64>(list) + 4 * stored;
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKDetailPart::GetObjectSize() const {
  const u64 size = static_cast<u64>(RKPartList::GetObjectSize()) - sizeof(RKPartList) +
                   sizeof(RKDetailPart) + 4 * static_cast<u64>(fnParts);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKDetailPart::Read(StreamIO& stream, u32 version) {
  ReleaseSizes();
  if (!RKPartList::Read(stream, version)) return false;
  if (fnParts < 1) {
    FailCurrentLoad("a detail part without children");
    return false;
  }
  const u32 n = static_cast<u32>(fnParts);
  // The stream holds no threshold count; the number of child slots, empty ones included, says how
  // many to read, so entry i stays with child i.
  if (n > GetPayloadRemaining(stream) / 4) {
    FailCurrentLoad("a detail part's thresholds run past its chunk");
    return false;
  }
  auto* sizes = static_cast<f32*>(PersistAlloc(sizeof(f32) * n));
  if (!sizes) return false;
  for (u32 i = 0; i < n; ++i) {
    i32 v = 0;
    if (!stream.Read(4, &v)) {
      PersistFree(sizes);
      return false;
    }
    sizes[i] = static_cast<f32>(v);
  }
  fpSizeList = sizes;
  return true;
}

bool RKDetailPart::Write(StreamIO& stream, u32 version) const {
  if (!RKPartList::Write(stream, version)) return false;
  for (i32 i = 0; i < fnParts; ++i) {
    // Skipping empty slots keeps the thresholds in step with the children the list wrote and with
    // the size GetSavedSize reports.
    if (!fParts[i]) continue;
    const i32 v = fpSizeList ? TruncateToI32(fpSizeList[i]) : 0;
    if (!stream.Write(4, &v)) return false;
  }
  return true;
}

void RKDetailPart::Dump(i32 depth, i32 indent) const {
  RKPartList::Dump(depth, indent);
  if (depth == 0) return;
  for (i32 i = 0; i < fnParts; ++i) {
    std::printf("%*cfpSizeList[%d]: %f\n", indent, ' ', i,
                static_cast<double>(fpSizeList ? fpSizeList[i] : 0.0f));
  }
}
