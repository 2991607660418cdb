// The world's store of loaded shapes, keyed by name without regard to case and counted by
// holders, so that a building placed a hundred times is loaded once. A name that loads
// nothing stays cached with a null shape: later acquisitions do not try the files again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"

class GFXPalette;

struct ShapeCacheEntry {
  std::string name;
  std::unique_ptr<RKShape> shape;  // null when the load failed
  int count = 0;
};

// Set by a building while it acquires its shape: a shape loaded meanwhile gets doubled
// bounding radii, so that its wide roof is not culled early.
extern bool gEnlargeShapeBounds;

class ShapeCache {
 public:
  // The palette the shapes' textures are prepared against (null: none); not owned.
  explicit ShapeCache(const GFXPalette* palette = nullptr) : palette_(palette) {}
  // Deletes every shape whatever its count.
  ~ShapeCache() = default;
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // The shape of that name, loaded on first use; its count grows by one in every case, also
  // when the shape is null.
  RKShape* Acquire(const char* name);
  // Gives one reference back; the shape goes when its count reaches 0. Null, or a shape the
  // cache does not hold, is ignored.
  void Release(RKShape* shape);

  static void EnlargeBounds(RKShape* shape);

  size_t GetEntryCount() const { return entries_.size(); }
  // The holders of the shape's entry; 0 for a shape the cache does not hold.
  int GetCount(const RKShape* shape) const;

 private:
  std::unique_ptr<ShapeCacheEntry> LoadShape(const char* name) const;

  std::vector<std::unique_ptr<ShapeCacheEntry>> entries_;
  const GFXPalette* palette_ = nullptr;
};
