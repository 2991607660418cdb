// Builds a shape tree that draws right from every eye without a depth buffer. Planes split the
// shape's pieces into the two sides of each node of a BSP part; the side away from the eye is
// drawn first, so nothing on the far side of a plane is ever drawn over what lies on the near
// side. The planes are chosen along the faces' own directions at gaps between the pieces, so
// that pieces are separated whole where they can be; a static face that no plane clears is cut
// in two. The splitting stops where what is left can be drawn in one stored order from every
// eye (a convex set is: with back faces dropped none of its faces covers another) and becomes
// one mesh.
//
// Animated pieces move between frames, so they are never cut: each is kept whole, as the
// volume all its frames sweep, and drawn by a cell-animation part whose frames are built the
// same way (a mesh, or a BSP part of their own). A piece whose frames fall apart into
// components that sweep apart is drawn by one cell-animation part per component.
#pragma once

#include <vector>

#include "engine3d/RKPart.h"
#include "tools/rkauthor/RKAuthor.h"

namespace rkauthor {

struct BSPReport {
  u32 nodes = 0;      // planes of every BSP part made (the frames' own included)
  u32 leaves = 0;     // meshes and cell-animation parts the planes lead to
  u32 cuts = 0;       // static faces cut in two by a plane
  u32 fallbacks = 0;  // sets no plane could split, drawn in stored order
  u32 animated = 0;   // cell-animation parts
};

class BSPBuilder {
 public:
  // Faces that never move.
  void AddStatic(const std::vector<AuthorFace>& faces);
  // A piece drawn by cell-animation parts of the node: frame i shows frames[i].
  void AddAnimated(i32 node, const std::vector<std::vector<AuthorFace>>& frames);

  // The tree over everything added: a mesh when it is all one convex set, else a BSP part;
  // bounds fitted. Null when nothing was added or a part cannot be made.
  RKPartBase* Build(BSPReport* report = nullptr) const;

  // Whether no face of the set has a corner of another in front of its plane.
  static bool IsConvex(const std::vector<AuthorFace>& faces);
  // An order of the faces in which none is ever drawn over one that lies in front of it, from
  // any eye (a convex set in any order is one); false when there is none to be found.
  static bool SafeOrder(const std::vector<AuthorFace>& faces, std::vector<AuthorFace>* out);
  // The face cut by the plane normal . p = offset into its parts in front of and behind it
  // (each a list: a cut quad may leave five corners, drawn as a quad and a triangle).
  static void CutFace(const AuthorFace& face, const Point3F& normal, f64 offset,
                      std::vector<AuthorFace>* front, std::vector<AuthorFace>* back);

 private:
  struct Animated {
    i32 node;
    std::vector<std::vector<AuthorFace>> frames;
  };
  std::vector<AuthorFace> statics;
  std::vector<Animated> animated;
};

}  // namespace rkauthor
