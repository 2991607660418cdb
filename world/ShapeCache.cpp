/*
 * Lends out shapes by name and destroys one when its last holder gives it back. Acquire searches
 * the entries in a line and loads on a miss, while Release and GetCount find the entry by the
 * shape's address. The cache owns the shapes; callers hold plain pointers that stay good until
 * their reference is returned.
 */
#include "world/ShapeCache.h"

#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMesh.h"
#include "platform/kernel/System.h"

bool gEnlargeShapeBounds = false;

namespace {

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    // Folds only the letters A to Z, whatever the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  // Both names must end together; otherwise "hut" would match "hut2".
  return i == a.size() && b[i] == 0;
}

}  // namespace

RKShape* ShapeCache::Acquire(const char* name) {
  if (!name) return nullptr;
  for (const auto& entry : entries_) {
    if (SameName(entry->name, name)) {
      ++entry->count;
      return entry->shape.get();
    }
  }
  std::unique_ptr<ShapeCacheEntry> entry = LoadShape(name);
  // Only a fresh load is enlarged. A shape already cached keeps its radii, whatever the flag says,
  // so they are not doubled twice.
  if (gEnlargeShapeBounds && entry->shape) EnlargeBounds(entry->shape.get());
  ++entry->count;
  // Taken before the entry is moved away. The shape has its own allocation, so the address
  // survives growth and reordering of the list.
  RKShape* shape = entry->shape.get();
  entries_.push_back(std::move(entry));
  return shape;
}

std::unique_ptr<ShapeCacheEntry> ShapeCache::LoadShape(const char* name) const {
  plat::OutputDebugString("LoadShape ");
  plat::OutputDebugString(name);
  auto entry = std::make_unique<ShapeCacheEntry>();
  entry->name = name;
  entry->shape = RKShape::Load(name, palette_);
  plat::OutputDebugString(" Done\n");
  return entry;
}

void ShapeCache::Release(RKShape* shape) {
  if (!shape) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->shape.get() != shape) continue;
    if (--entries_[i]->count > 0) return;
    // Constant-time removal: the last entry takes the freed slot.
    entries_[i] = std::move(entries_.back());
    entries_.pop_back();
    return;
  }
}

int ShapeCache::GetCount(const RKShape* shape) const {
  for (const auto& entry : entries_)
    if (entry->shape.get() == shape) return entry->count;
  return 0;
}

void ShapeCache::EnlargeBounds(RKShape* shape) {
  if (!shape) return;
  shape->SetRadius(shape->GetRadius() * 2.0f);
  // Only the shape, its first part and that part's first mesh are looked at; a shape built
  // differently gets just the outer radius doubled.
  auto* detail = dynamic_cast<RKDetailPart*>(shape->GetChild(0));
  if (!detail) return;
  if (auto* mesh = dynamic_cast<RKMesh*>(detail->GetChild(0)))
    mesh->SetRadius(mesh->GetRadius() * 2.0f);
}
