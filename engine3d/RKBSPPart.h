// A part list whose children are drawn back to front: a tree of planes in the part's space
// decides, from the side the eye is on, which children go first. The side away from the eye
// is drawn first, so a shape whose pieces hide one another from different directions draws
// right from all of them.
#pragma once

#include "engine3d/RKPart.h"

// A link of a node: empty, a child of the list or another node.
constexpr u32 kBSPLinkEmpty = 0x80000000u;
constexpr u32 kBSPLinkChild = 0x40000000u;
constexpr u32 kBSPLinkIndexMask = 0x3FFFFFFFu;

constexpr u32 BSPChildLink(u32 child) { return kBSPLinkChild | (child & kBSPLinkIndexMask); }

// The plane normal . p = coeff; front is the side the normal points to.
struct RKBSPNode {
  Point3F normal;
  f32 coeff;
  u32 front;
  u32 back;
};
static_assert(sizeof(RKBSPNode) == 24, "the stored node record");

class RKBSPPart : public RKPartList {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(71);
  static constexpr u32 kOldClassTag = MakeEngineTag(70);
  static constexpr u32 kVersion = 1;

  RKBSPPart() = default;
  ~RKBSPPart() override;

  void Render(u32 code) override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  // Version 0 keeps the planes in 16.16 fixed point. Refuses a part without nodes and links
  // that do not make a tree: a node link names a later node that no other link names, a child
  // link a child the list has.
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Replaces the tree with copies (transforms may be null: every node in the part's space);
  // false, and nothing changed, when the links do not lead down the tree.
  bool SetNodes(const RKBSPNode* nodes, const i32* transforms, i32 count);
  i32 GetNodeCount() const { return nodeCount; }
  const RKBSPNode* GetNodes() const { return nodes; }
  const i32* GetTransforms() const { return transforms; }

 private:
  // How far the eye lies in front of node k's plane (negative: behind it).
  f64 Distance(i32 k, const Point3F& eye) const;
  bool LinksLeadDown(const RKBSPNode* list, i32 count) const;
  void ReleaseNodes();

  i32 nodeCount = 0;
  RKBSPNode* nodes = nullptr;
  i32* transforms = nullptr;  // per node; -1: the part's own space
};
