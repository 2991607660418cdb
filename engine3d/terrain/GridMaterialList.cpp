#include "engine3d/terrain/GridMaterialList.h"

#include <utility>

#include "engine3d/RKMaterial.h"

GridMaterialList::GridMaterialList() = default;
GridMaterialList::GridMaterialList(std::unique_ptr<RKMaterialList> l) : list(std::move(l)) {}
GridMaterialList::~GridMaterialList() = default;

void GridMaterialList::SetMaterialList(std::unique_ptr<RKMaterialList> loaded) {
  list = std::move(loaded);
}
