// Shared pieces of the terrain grid: the byte budget every terrain object charges, with the
// terrain's per-frame render counters and fixed render switches, and the list of volume
// readers in which terrain material data is looked up.
#pragma once

#include <vector>

#include "foundation/Types.h"

class VolReader;
class VolFileStream;

class GridMemoryBudget {
 public:
  void Add(u32 count) { bytes += count; }
  void Subtract(u32 count) { bytes -= count; }
  u32 GetBytes() const { return bytes; }

  // Set to zero at the start of every terrain view update.
  void ResetFrameCounters();
  void CountSquare() { ++squaresDrawn; }
  void CountVertex() { ++verticesMade; }
  void CountPolygon() { ++polygonsDrawn; }
  void CountClippedPolygon() { ++polygonsClipped; }
  void CountTexturedPolygon() { ++polygonsTextured; }
  void CountObject() { ++objectsDrawn; }
  void CountBlock() { ++blocksVisited; }

  u32 bytes = 0;
  u32 interpolation = 1;
  u32 outlineColour = 0;
  u8 textures = 1;
  u8 vertexShades = 1;
  u8 debugOutlines = 0;
  u8 drawInOrder = 1;
  u8 depthFlags = 0;
  u32 squaresDrawn = 0;
  u32 verticesMade = 0;
  u32 polygonsDrawn = 0;
  u32 polygonsClipped = 0;
  u32 polygonsTextured = 0;
  u32 objectsDrawn = 0;
  u32 blocksVisited = 0;
};

extern GridMemoryBudget gGridMemoryBudget;

// The readers are not owned; a reader added later hides the same name in earlier ones.
class GridVolumeList {
 public:
  void AddVolume(VolReader* reader);
  void RemoveLast();
  VolFileStream* FindFile(const char* name);
  // With flush, every posted terrain load has completed when this returns; either way the
  // finished loads are collected.
  void Service(bool flush);
  i32 GetCount() const { return static_cast<i32>(readers.size()); }

 private:
  std::vector<VolReader*> readers;
};

extern GridVolumeList gGridVolumes;
