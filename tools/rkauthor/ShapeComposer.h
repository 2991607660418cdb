// Builds a shape whose parts draw correctly without a depth buffer. The software rasteriser
// paints in submission order and the engine draws a shape's parts, and a mesh's faces, in the
// order they are stored; with back faces dropped, a stored order that puts every face after
// the faces it hides looks right.
//
// No single order is right from every eye for a shape of many pieces (a face can hide
// another from one side and be hidden by it from the other), so the composer looks at the
// faces from a fixed set of directions all round, notes how much of each face every other
// covers in those views, and chooses the order that draws the least of that area wrong. Static
// faces are placed one by one; the faces of an animated piece (a cell-animation part, one child
// mesh per frame) are placed in groups by the way they face, the same faces of every frame
// together. Runs of static faces become meshes.
#pragma once

#include <string>
#include <vector>

#include "engine3d/RKShape.h"
#include "tools/rkauthor/BSPBuilder.h"
#include "tools/rkauthor/RKAuthor.h"

namespace rkauthor {

struct ComposeReport {
  u32 faces = 0;          // static faces, plus every frame's faces of the animated pieces
  u32 meshes = 0;         // static meshes (the animated pieces' frames not counted)
  u32 animated = 0;       // cell-animation parts
  u32 views = 0;          // directions the faces were looked at from
  u32 coveredViews = 0;   // (face pair, view) cases of one face covering another
  f32 wrongShare = 0.0f;  // share of the covered area, over all views, the order draws wrong
  BSPReport tree;         // what BuildTree made
};

class ShapeComposer {
 public:
  // The directions the faces are looked at from.
  static constexpr u32 kViewDirections = 96;

  // Faces of one rigid piece; they are ordered among everything else one by one.
  void AddStatic(const std::string& piece, const std::vector<AuthorFace>& faces);
  // A cell-animation part driven by sequence node: frame i shows frames[i] (each frame one mesh).
  void AddAnimated(i32 node, const std::vector<std::vector<AuthorFace>>& frames);

  // The shape with its parts in drawing order, bounds fitted and the sequence table attached;
  // null when a mesh cannot be made.
  RKShape* Build(const std::vector<u32>& sequenceLengths, ComposeReport* report = nullptr) const;
  // The shape as one tree of planes over the same pieces (BSPBuilder), right from every eye
  // rather than from most; null when a part cannot be made.
  RKShape* BuildTree(const std::vector<u32>& sequenceLengths,
                     ComposeReport* report = nullptr) const;

  // In how many of the directions face g lies in front of part of face f, both facing the eye.
  static u32 CoverViews(const AuthorFace& g, const AuthorFace& f);

 private:
  struct Piece {
    std::string name;
    bool animated = false;
    i32 node = 0;
    std::vector<AuthorFace> faces;                // static
    std::vector<std::vector<AuthorFace>> frames;  // animated
  };
  std::vector<Piece> pieces;
};

}  // namespace rkauthor
