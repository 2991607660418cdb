/*
 * Stores, loads, saves and draws a keyframed triangle mesh. SetKeyframes and Read put the vertices
 * in place before the faces are checked against them, since FacesFit judges every index by
 * vertexCount. Render runs in passes over shared scratch arrays: project the vertices, pick the
 * faces that will draw, light just their corners, then submit whole or cut triangles. Later passes
 * rely on flags the earlier ones left in the scratch vertices. The arrays a mesh holds are its own
 * PersistAlloc copies, given back by ReleaseKeyframes and ReleaseFaces.
 */
#include "engine3d/RKAnimMesh.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine3d/FaceDrawing.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "graphics/PolygonTarget.h"

namespace {

// Only the duration is stored ahead of a keyframe's vertices; the pointer in RKAnimKeyframe has no
// place in the stream.
constexpr u32 kKeyframeHeadBytes = 4;
constexpr u32 kVertexBytes = 16;
constexpr u32 kTexCoordBytes = 8;
constexpr u32 kFaceBytes = 32;

// Scratch for one vertex during one draw. The screen point is valid only while behind is 0, and
// the shade only for vertices that some visible face marked as used.
struct WorkVertex {
  Point3F camera;
  GFXPolyVertex screen;
  i32 shade[3];
  u8 used;
  u8 behind;
};

// Points into the mesh's face array, so an entry means nothing after the draw that filled it.
struct VisibleFace {
  const RKAnimFace* face;
  RKMaterial* material;
};

// The working arrays, shared by every animated mesh and sized to the largest drawn so far, so
// that no count in a file can overrun them; drawing is single-threaded.
std::vector<WorkVertex> gWork;
std::vector<VisibleFace> gVisible;
// Four are enough because one plane cuts a triangle into at most a quadrilateral.
FaceClipSlot gSlots[4];
const Point2F kNoTexCoord(0.0f, 0.0f);

// What the near plane leaves of a face, by the code of its corners behind it (bit k for
// corner k): up to four slots, each a corner copied (a == b) or the crossing of the edge from
// corner a, behind, to corner b.
struct ClipCase {
  i32 count;
  i32 slot[4][2];
};
// Slots follow the face's own corner order, so a cut face keeps its winding. Code 1 (corner 0
// behind) gives the crossing on edge 0-1, corner 1, corner 2, then the crossing on edge 0-2. Codes
// 0 and 7 are empty: whole faces are drawn without the table, and faces wholly behind are dropped
// before it.
const ClipCase kClipCases[8] = {
    {0, {}},
    {4, {{0, 1}, {1, 1}, {2, 2}, {0, 2}}},
    {4, {{0, 0}, {1, 0}, {1, 2}, {2, 2}}},
    {3, {{1, 2}, {2, 2}, {0, 2}}},
    {4, {{0, 0}, {1, 1}, {2, 1}, {2, 0}}},
    {3, {{0, 1}, {1, 1}, {2, 1}}},
    {3, {{0, 0}, {1, 0}, {2, 0}}},
    {0, {}},
};

// Null means either nothing to copy or no memory, so a caller must look at its count to tell the
// two apart.
void* CopyArray(const void* source, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = PersistAlloc(bytes);
  if (p) std::memcpy(p, source, bytes);
  return p;
}

// The sign of the face as the eye sees it, from the camera-space corners: the projected
// facing value has the sign of p0 . (p1 x p2) wherever the corners lie, so a face with a
// corner behind the eye is judged as well as one in front.
bool FacesEyeInCamera(const Point3F& p0, const Point3F& p1, const Point3F& p2) {
  const f64 cx = static_cast<f64>(p1.y) * p2.z - static_cast<f64>(p1.z) * p2.y;
  const f64 cy = static_cast<f64>(p1.z) * p2.x - static_cast<f64>(p1.x) * p2.z;
  const f64 cz = static_cast<f64>(p1.x) * p2.y - static_cast<f64>(p1.y) * p2.x;
  // Corners (0,1,0), (0,1,1), (1,1,0) give the cross product (-1,1,0) and the value 1, which faces
  // the eye. Zero, a face seen edge-on, passes too.
  return p0.x * cx + p0.y * cy + p0.z * cz >= 0.0;
}

// The same verdict as FacesEyeInCamera, but only usable when all three corners were projected.
// Points (0,0), (10,0), (0,10) give 100, a front face; swapping the last two gives -100.
bool FacesEyeOnScreen(const GFXPolyVertex& s0, const GFXPolyVertex& s1, const GFXPolyVertex& s2) {
  // Projected points may be anywhere in the i32 range: differences and products are taken in
  // doubles, exact for every point of a face that fits on a screen.
  auto d = [](i32 a, i32 b) { return static_cast<f64>(static_cast<i64>(a) - b); };
  const f64 value = d(s2.x, s1.x) * d(s0.y, s1.y) - d(s2.y, s1.y) * d(s0.x, s1.x);
  return value >= 0.0;
}

}  // namespace

RKAnimMesh::~RKAnimMesh() {
  ReleaseKeyframes();
  ReleaseFaces();
}

void RKAnimMesh::ReleaseKeyframes() {
  // The vertex arrays go first, while the array that points to them and its count still stand.
  for (i32 i = 0; i < keyframeCount; ++i) PersistFree(keyframes[i].vertices);
  PersistFree(keyframes);
  keyframes = nullptr;
  // Pointed into the freed array; Render takes null to mean there is nothing to draw.
  current = nullptr;
  keyframeCount = 0;
  vertexCount = 0;
}

void RKAnimMesh::ReleaseFaces() {
  PersistFree(faces);
  PersistFree(texCoords);
  faces = nullptr;
  texCoords = nullptr;
  faceCount = texCoordCount = 0;
}

// Indices are unsigned, so one comparison covers the range: with 3 vertices, 0 to 2 pass. With no
// texture coordinates the tex indices go unchecked, because drawing then never uses them.
bool RKAnimMesh::FacesFit(const RKAnimFace* list, i32 count, i32 texCount) const {
  const u32 nv = static_cast<u32>(vertexCount);
  const u32 nt = static_cast<u32>(texCount);
  for (i32 f = 0; f < count; ++f) {
    for (i32 k = 0; k < 3; ++k) {
      if (list[f].vert[k] >= nv) return false;
      if (nt > 0 && list[f].tex[k] >= nt) return false;
    }
  }
  return true;
}

// Builds the full copy before touching the mesh, so a false return leaves the old keyframes in
// place.
bool RKAnimMesh::SetKeyframes(const RKAnimKeyframe* source, i32 count, i32 vertices) {
  if (count < 0 || vertices < 0 || (count > 0 && !source)) return false;
  auto* copy = static_cast<RKAnimKeyframe*>(
      count ? PersistAlloc(sizeof(RKAnimKeyframe) * static_cast<size_t>(count)) : nullptr);
  if (count && !copy) return false;
  const size_t bytes = sizeof(RKAnimVertex) * static_cast<size_t>(vertices);
  for (i32 i = 0; i < count; ++i) {
    copy[i].duration = source[i].duration;
    copy[i].vertices = static_cast<RKAnimVertex*>(CopyArray(source[i].vertices, bytes));
    if (bytes && (!source[i].vertices || !copy[i].vertices)) {
      // Stops at i because later elements of the raw allocation hold no pointers yet.
      for (i32 j = 0; j <= i; ++j) PersistFree(copy[j].vertices);
      PersistFree(copy);
      return false;
    }
  }
  ReleaseKeyframes();
  keyframes = copy;
  keyframeCount = count;
  vertexCount = vertices;
  currentIndex = -1;
  current = count ? &keyframes[0] : nullptr;
  // Old faces survive only if every index still fits. Going from 10 vertices to 8 with one face
  // naming vertex 9 drops all faces and texture coordinates, and the call still returns true.
  if (!FacesFit(faces, faceCount, texCoordCount)) ReleaseFaces();
  return true;
}

bool RKAnimMesh::SetFaces(const RKAnimFace* list, i32 count, const Point2F* coords, i32 nt) {
  if (count < 0 || nt < 0 || (count && !list) || (nt && !coords)) return false;
  // Checked against the present vertexCount, so the keyframes must be set first: a mesh without
  // vertices refuses any face.
  if (!FacesFit(list, count, nt)) return false;
  auto* f =
      static_cast<RKAnimFace*>(CopyArray(list, sizeof(RKAnimFace) * static_cast<size_t>(count)));
  auto* t = static_cast<Point2F*>(CopyArray(coords, sizeof(Point2F) * static_cast<size_t>(nt)));
  if ((count && !f) || (nt && !t)) {
    PersistFree(f);
    PersistFree(t);
    return false;
  }
  // The old arrays go only after both copies exist, so the arguments may even be the mesh's own
  // arrays.
  ReleaseFaces();
  faces = f;
  faceCount = count;
  texCoords = t;
  texCoordCount = nt;
  return true;
}

// ---- Drawing ----

void RKAnimMesh::Render(u32 code) {
  if (faceCount == 0 || !current) return;
  // Must precede the camera calls below, which are given positions in the mesh's own space.
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  PolygonTarget* target = GetPolygonTarget();
  if (!camera || !target) return;
  RKLightSet* lights = GetCurrentLightSet();
  if (lights) lights->PrepareLights(fCenter, fRadius);
  // Code 0 skips the sphere test and leaves vis at 0, which also turns off the near-plane test and
  // the rectangle clip below.
  const u32 vis = code == 0 ? 0 : camera->ClassifySphere(fCenter, fRadius);
  if (vis == kClassifyOutside) return;
  auto* list = static_cast<RKMaterialList*>(PolygonTarget::GetMaterialList(target));
  if (!list) return;

  EnsureWorkSize(gWork, vertexCount);
  EnsureWorkSize(gVisible, faceCount);
  // Taken after the resize, which may move the array.
  WorkVertex* work = gWork.data();
  const RKAnimVertex* verts = current->vertices;
  const bool nearCut = (vis & kClassifyCrossesNear) != 0;
  const f32 nearDistance = camera->GetNearDistance();
  bool anyBehind = false;
  for (i32 v = 0; v < vertexCount; ++v) {
    WorkVertex& w = work[v];
    camera->TransformToCamera(verts[v].position, w.camera);
    // The array still holds flags from whichever mesh was drawn last.
    w.used = 0;
    // Depth runs along camera y. When the sphere does not cross the near plane, no vertex is
    // tested and all count as in front.
    w.behind = nearCut && w.camera.y < nearDistance;
    if (w.behind) {
      anyBehind = true;
      // No projection for a vertex behind the plane, so its screen field is stale and must not be
      // read.
      continue;
    }
    RKProjectedPoint p;
    camera->ProjectPoint(w.camera, &p);
    w.screen = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
  }

  // Faces that look at the eye and have a material that draws; their corners get lit.
  i32 visible = 0;
  for (i32 f = 0; f < faceCount; ++f) {
    const RKAnimFace& face = faces[f];
    const WorkVertex& w0 = work[face.vert[0]];
    const WorkVertex& w1 = work[face.vert[1]];
    const WorkVertex& w2 = work[face.vert[2]];
    const u32 behind = w0.behind + w1.behind + w2.behind;
    if (behind == 3) continue;
    // One corner behind is enough to rule out the screen test, since that corner has no projected
    // point.
    const bool front = behind ? FacesEyeInCamera(w0.camera, w1.camera, w2.camera)
                              : FacesEyeOnScreen(w0.screen, w1.screen, w2.screen);
    if (!front) continue;
    // An index above the i32 range would turn negative in the cast, so it counts as having no
    // material.
    RKMaterial* material =
        face.material <= 0x7FFFFFFFu ? list->GetMaterial(static_cast<i32>(face.material)) : nullptr;
    if (!material || material->kind == kMaterialNull || !material->IsDrawable() ||
        !HasFaceDrawRoutine(material->shadingMode))
      continue;
    gVisible[static_cast<size_t>(visible++)] = {&face, material};
    // Marks corners behind the plane as well: their shades are needed to blend colours along cut
    // edges.
    for (u32 k : face.vert) work[k].used = 1;
  }
  // A separate pass, so a vertex shared by several visible faces is lit once and one used by none
  // is not lit at all.
  for (i32 v = 0; v < vertexCount; ++v) {
    WorkVertex& w = work[v];
    if (!w.used) continue;
    if (lights) {
      lights->ShadeVertexByNormalIndex(verts[v].position, verts[v].normalIndex, w.shade);
    } else {
      w.shade[0] = w.shade[1] = w.shade[2] = kFullLight;
    }
    w.used = 0;
  }

  // A mesh without texture coordinates gets the shared (0,0), so its unchecked tex indices are
  // never followed.
  auto texOf = [&](const RKAnimFace& face, i32 k) -> const Point2F* {
    return texCoords ? &texCoords[face.tex[k]] : &kNoTexCoord;
  };
  bool wasClipping = false;
  if (!anyBehind) wasClipping = PolygonTarget::SetRectClip(target, vis != 0);
  for (i32 i = 0; i < visible; ++i) {
    const VisibleFace& vf = gVisible[static_cast<size_t>(i)];
    const RKAnimFace& face = *vf.face;
    FaceCorners corners;
    // The flat shade is corner 0's even when that corner is cut away.
    corners.flat = work[face.vert[0]].shade;
    // Corners 0 and 2 behind give 1 + 4 = 5, whose case is a triangle: the crossing on edge 0-1,
    // corner 1, and the crossing on edge 2-1.
    const u32 code3 =
        work[face.vert[0]].behind + 2u * work[face.vert[1]].behind + 4u * work[face.vert[2]].behind;
    if (code3 == 0) {
      corners.n = 3;
      for (i32 k = 0; k < 3; ++k) {
        WorkVertex& w = work[face.vert[k]];
        corners.vertices[k] = &w.screen;
        corners.colours[k] = w.shade;
        corners.tex[k] = texOf(face, k);
      }
      DrawFaceCorners(target, vf.material, corners);
      continue;
    }
    const ClipCase& cut = kClipCases[code3];
    const bool textured = vf.material->kind == kMaterialTexture;
    const bool smooth = vf.material->type == kMaterialSmooth;
    for (i32 s = 0; s < cut.count; ++s) {
      const i32 a = cut.slot[s][0];
      const i32 b = cut.slot[s][1];
      const WorkVertex& wa = work[face.vert[a]];
      FaceClipSlot& slot = gSlots[s];
      if (a == b) {
        slot.screen = wa.screen;
        std::memcpy(slot.colour, wa.shade, sizeof slot.colour);
        slot.tex = *texOf(face, a);
      } else {
        const WorkVertex& wb = work[face.vert[b]];
        const f32 t = NearCrossing(wa.camera.y, wb.camera.y, nearDistance);
        // t runs from the corner behind to the one in front: with t = 0.25, x going from 0 to 8
        // crosses at 2. The depth is set to the near distance itself, so rounding cannot move the
        // point off the plane.
        const Point3F at(wa.camera.x + t * (wb.camera.x - wa.camera.x), nearDistance,
                         wa.camera.z + t * (wb.camera.z - wa.camera.z));
        RKProjectedPoint p;
        camera->ProjectPoint(at, &p);
        slot.screen = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
        const Point2F& ta = *texOf(face, a);
        const Point2F& tb = *texOf(face, b);
        slot.tex = textured ? Point2F(ta.x + t * (tb.x - ta.x), ta.y + t * (tb.y - ta.y)) : ta;
        for (i32 ch = 0; ch < 3; ++ch) {
          // Without smooth shading the crossing takes the colour of the corner in front, with no
          // blend.
          slot.colour[ch] =
              smooth ? static_cast<i32>(static_cast<f32>(wa.shade[ch]) +
                                        t * static_cast<f32>(wb.shade[ch] - wa.shade[ch]))
                     : wb.shade[ch];
        }
      }
      corners.vertices[s] = &slot.screen;
      corners.colours[s] = slot.colour;
      corners.tex[s] = &slot.tex;
    }
    corners.n = cut.count;
    if (corners.n > 0) DrawFaceCorners(target, vf.material, corners);
  }
  // Same condition as the call that saved the old setting; otherwise wasClipping holds nothing to
  // restore.
  if (!anyBehind) PolygonTarget::SetRectClip(target, wasClipping);
}

void RKAnimMesh::RemapMaterials(const u32* table) {
  if (!table) return;
  // The table is indexed by the old material number, so it must reach the largest one any face
  // holds. With the table {2, 0}, material 0 becomes 2 and 1 becomes 0.
  for (i32 f = 0; f < faceCount; ++f) faces[f].material = table[faces[f].material];
}

void RKAnimMesh::ComputeBounds() {
  RKPartBase::ComputeBounds();
  // Covers every keyframe, not just the drawn one, and widens the box the base class has set up.
  for (i32 k = 0; k < keyframeCount; ++k) {
    for (i32 v = 0; v < vertexCount; ++v) {
      box.min.SetMin(keyframes[k].vertices[v].position);
      box.max.SetMax(keyframes[k].vertices[v].position);
    }
  }
}

// ---- Persistence ----

u32 RKAnimMesh::GetSavedSize() const {
  // Must match what Write puts out. Two keyframes of 3 vertices, 3 texture coordinates and 1 face
  // take 8 + 96 + 24 + 32 = 160 bytes, plus 20 for the version word and counts, plus the base
  // part.
  const u64 k = static_cast<u64>(keyframeCount);
  const u64 size = 4 + kBaseSavedSize + 16 + k * kKeyframeHeadBytes +
                   k * kVertexBytes * static_cast<u64>(vertexCount) +
                   static_cast<u64>(kTexCoordBytes) * texCoordCount +
                   static_cast<u64>(kFaceBytes) * faceCount;
  // Zero stands for a size that 32 bits cannot hold.
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKAnimMesh::GetObjectSize() const {
  const u64 k = static_cast<u64>(keyframeCount);
  const u64 size =
      sizeof(RKAnimMesh) + sizeof(RKAnimFace) * static_cast<u64>(faceCount) +
      sizeof(Point2F) * static_cast<u64>(texCoordCount) +
      k * (sizeof(RKAnimKeyframe) + sizeof(RKAnimVertex) * static_cast<u64>(vertexCount));
  // Unlike the saved size, this one is capped at the largest u32 when it overflows.
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKAnimMesh::Read(StreamIO& stream, u32 version) {
  // The old contents go at once, so a failed load does not bring them back.
  ReleaseKeyframes();
  ReleaseFaces();
  u32 own = 0;
  if (GetPayloadRemaining(stream) < kHeadSize + kBaseSavedSize) {
    FailCurrentLoad("an animated mesh shorter than its head");
    return false;
  }
  if (!stream.Read(4, &own) || !RKPartBase::Read(stream, version)) return false;
  u32 counts[4];  // faces, vertices, keyframes, texture coordinates
  if (!stream.Read(sizeof counts, counts)) return false;
  const u64 room = GetPayloadRemaining(stream);
  const u64 nf = counts[0], nv = counts[1], nk = counts[2], nt = counts[3];
  // Each count alone first, so that the products below cannot wrap.
  bool fits = nf <= room / kFaceBytes && nv <= room / kVertexBytes &&
              nk <= room / kKeyframeHeadBytes && nt <= room / kTexCoordBytes;
  // Counts that fit alone can still be too many together: with 64 bytes left, 1 keyframe of 4
  // vertices and 1 face each pass, but need 68 + 32 = 100.
  fits =
      fits &&
      nk * (kKeyframeHeadBytes + kVertexBytes * nv) + kTexCoordBytes * nt + kFaceBytes * nf <= room;
  if (!fits) {
    FailCurrentLoad("an animated mesh counts more than its chunk holds");
    return false;
  }
  // Keyframes are kept as they arrive, so a chunk that claims more than its stream holds
  // fails before it has claimed memory for what never comes.
  std::vector<RKAnimKeyframe> read;
  // Frees the vertex arrays gathered so far; it returns false so that callers can return its
  // result directly.
  auto dropRead = [&]() {
    for (RKAnimKeyframe& frame : read) PersistFree(frame.vertices);
    return false;
  };
  for (u64 k = 0; k < nk; ++k) {
    RKAnimKeyframe frame;
    if (!stream.Read(4, &frame.duration)) return dropRead();
    frame.vertices = static_cast<RKAnimVertex*>(PersistReadRecords(stream, nv, kVertexBytes));
    // With no vertices a null array is the normal result, not a failure.
    if (nv && !frame.vertices) return dropRead();
    read.push_back(frame);
  }
  auto* t = static_cast<Point2F*>(PersistReadRecords(stream, nt, kTexCoordBytes));
  auto* f = static_cast<RKAnimFace*>(PersistReadRecords(stream, nf, kFaceBytes));
  if (nk) keyframes = static_cast<RKAnimKeyframe*>(PersistAlloc(sizeof(RKAnimKeyframe) * nk));
  // If this fails after keyframes was allocated, keyframeCount is still 0, so ReleaseKeyframes
  // later frees the array without reading its unfilled elements.
  if ((nt && !t) || (nf && !f) || (nk && !keyframes)) {
    PersistFree(t);
    PersistFree(f);
    return dropRead();
  }
  // The vertex arrays now belong to the mesh; calling dropRead after this would free them under
  // it.
  for (u64 k = 0; k < nk; ++k) keyframes[k] = read[k];
  keyframeCount = static_cast<i32>(nk);
  vertexCount = static_cast<i32>(nv);
  current = nk ? &keyframes[0] : nullptr;
  texCoords = t;
  texCoordCount = static_cast<i32>(nt);
  faces = f;
  faceCount = static_cast<i32>(nf);
  // Runs last because FacesFit needs the new vertexCount. On failure only the faces and texture
  // coordinates are dropped; the keyframes stay.
  if (!FacesFit(faces, faceCount, texCoordCount)) {
    ReleaseFaces();
    FailCurrentLoad("an animated mesh face names a vertex or texture coordinate it does not have");
    return false;
  }
  return true;
}

bool RKAnimMesh::Write(StreamIO& stream, u32 version) const {
  const u32 own = kVersion;
  if (!stream.Write(4, &own) || !RKPartBase::Write(stream, version)) return false;
  // The counts are in a different order from the data, which runs keyframes, texture coordinates,
  // faces. Read depends on both orders.
  const u32 counts[4] = {static_cast<u32>(faceCount), static_cast<u32>(vertexCount),
                         static_cast<u32>(keyframeCount), static_cast<u32>(texCoordCount)};
  if (!stream.Write(sizeof counts, counts)) return false;
  for (i32 k = 0; k < keyframeCount; ++k) {
    if (!stream.Write(4, &keyframes[k].duration)) return false;
    // Vertex records go out as they lie in memory; the size assertion on RKAnimVertex keeps that
    // layout at 16 bytes.
    if (vertexCount && !stream.Write(kVertexBytes * counts[1], keyframes[k].vertices)) return false;
  }
  return (texCoordCount == 0 || stream.Write(kTexCoordBytes * counts[3], texCoords)) &&
         (faceCount == 0 || stream.Write(kFaceBytes * counts[0], faces));
}

void RKAnimMesh::Dump(i32 depth, i32 indent) const {
  RKPartBase::Dump(depth, indent);
  // Depth 0 prints only the base part.
  if (depth == 0) return;
  auto d = [](f32 f) { return static_cast<double>(f); };
  // The padded space makes the indent: 4 prints four spaces, but 0 still prints one.
  std::printf("%*cfnFaces: %d\n", indent, ' ', faceCount);
  for (i32 i = 0; i < faceCount; ++i) {
    const RKAnimFace& f = faces[i];
    std::printf("%*cFace: %d Material: %d\n", indent, ' ', i, static_cast<int>(f.material));
    std::printf("%*c Verts: %d %d %d, Texts: %d %d %d\n", indent, ' ', static_cast<int>(f.vert[0]),
                static_cast<int>(f.vert[1]), static_cast<int>(f.vert[2]),
                static_cast<int>(f.tex[0]), static_cast<int>(f.tex[1]), static_cast<int>(f.tex[2]));
  }
  std::printf("%*cfnTextureCoords: %d\n", indent, ' ', texCoordCount);
  for (i32 i = 0; i < texCoordCount; ++i)
    std::printf("%*cT[%3d]: (%8f,%8f\n", indent, ' ', i, d(texCoords[i].x), d(texCoords[i].y));
  std::printf("%*cfnKeyframes: %d  fnVertices: %d\n", indent, ' ', keyframeCount, vertexCount);
  for (i32 k = 0; k < keyframeCount; ++k) {
    std::printf("%*cKeyframe %d: duration: %8f\n", indent, ' ', k, d(keyframes[k].duration));
    // Prints the vertices of every keyframe, so the output grows with keyframes times vertices.
    for (i32 v = 0; v < vertexCount; ++v) {
      const RKAnimVertex& p = keyframes[k].vertices[v];
      std::printf("%*cV[%3d]: (%8f,%8f,%8f) (%3d)\n", indent, ' ', v, d(p.position.x),
                  d(p.position.y), d(p.position.z), static_cast<int>(p.normalIndex));
    }
  }
}
