// The material list a terrain block names: shared by reference between the block-list entry
// and the loaded block, and answering the engine material list it holds once loaded.
#pragma once

#include <memory>

#include "foundation/SmartPtr.h"

class RKMaterialList;

class GridMaterialList : public SmartPtrBase {
 public:
  GridMaterialList();
  explicit GridMaterialList(std::unique_ptr<RKMaterialList> list);
  ~GridMaterialList() override;

  // Null while the list has not loaded.
  RKMaterialList* GetMaterialList() const { return list.get(); }
  void SetMaterialList(std::unique_ptr<RKMaterialList> loaded);

 private:
  std::unique_ptr<RKMaterialList> list;
};
