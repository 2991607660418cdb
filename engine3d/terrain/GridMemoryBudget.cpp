/*
 * Holds the shared byte budget and reader list and drives the terrain's loads: names are looked up
 * from the newest reader back to the oldest, and a service pass collects mip maps before material
 * lists.
 */
#include "engine3d/terrain/GridMemoryBudget.h"

#include "engine3d/terrain/GridMaterialList.h"
#include "foundation/VolReader.h"

GridMemoryBudget gGridMemoryBudget;
GridVolumeList gGridVolumes;

void GridMemoryBudget::ResetFrameCounters() {
  squaresDrawn = 0;
  verticesMade = 0;
  polygonsDrawn = 0;
  polygonsClipped = 0;
  polygonsTextured = 0;
  objectsDrawn = 0;
  blocksVisited = 0;
}

void GridVolumeList::AddVolume(VolReader* reader) {
  if (reader) readers.push_back(reader);
}

void GridVolumeList::RemoveLast() {
  if (!readers.empty()) readers.pop_back();
}

VolFileStream* GridVolumeList::FindFile(const char* name) {
  for (auto it = readers.rbegin(); it != readers.rend(); ++it) {
    if (VolFileStream* file = (*it)->OpenFile(name)) return file;
  }
  return nullptr;
}

void GridVolumeList::Service(bool flush) {
  // Drains the queues first, because collecting mip maps stops at the first unfinished record.
  if (flush) {
    for (VolReader* reader : readers) reader->WaitForQueue();
  }
  GridMaterialMipMap::ServicePending();
  GridMaterialList::ServicePending();
}
