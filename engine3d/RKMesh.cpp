/*
 * Draws, loads and saves meshes of triangles and quads that share vertices. Render first picks the
 * faces that can be seen and marks the vertices they use, then lights and projects only the marked
 * ones, and last hands the faces to the drawing routines, cutting those that cross the near plane.
 * The working arrays are shared by all meshes, and the marks must be zero again when Render ends.
 * Loading and SetArrays both pass through FacesAreValid, so the drawing code indexes vertices and
 * texture coordinates without further checks.
 */
#include "engine3d/RKMesh.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine3d/FaceDrawing.h"
#include "engine3d/RKMaterial.h"
#include "foundation/PoolAlloc.h"
#include "graphics/PolygonSubmit.h"
#include "graphics/PolygonTarget.h"

namespace {

// Vertex marks of the working arrays.
constexpr u8 kMarkLight = 1;
constexpr u8 kMarkProject = 2;
// Replaces the other marks of a vertex nearer than the near distance. It outlives the vertex loop,
// as the clipping code reads it for each face.
constexpr u8 kMarkBehind = 4;

// Stored record sizes of the two versions.
constexpr u32 kVertexBytes1 = 24;
constexpr u32 kTexCoordBytes1 = 8;
constexpr u32 kFaceBytes1 = 48;
constexpr u32 kVertexBytes0 = 24;
constexpr u32 kTexCoordBytes0 = 8;
// Ten 16-bit numbers and two 4-byte fields: 20 + 8 = 28.
constexpr u32 kFaceBytes0 = 28;

// Filled only as far as needed: camera when the mesh crosses the near plane, screen for vertices
// in front of it, colour for vertices marked for light. The rest holds values of earlier meshes.
struct VertexWork {
  Point3F camera;
  GFXPolyVertex screen;
  i32 colour[3];
};

// Points into the mesh and the current material list, so an entry is good only within the Render
// call that made it.
struct VisibleFace {
  const RKMeshFace* face;
  RKMaterial* material;
};

// The working arrays, shared by every mesh and sized to the largest drawn so far; drawing is
// single-threaded.
std::vector<u8> gMarks;
std::vector<VertexWork> gWork;
std::vector<VisibleFace> gVisible;
// Corners of one clipped face. Five is the most a quad can give: three corners in front and two
// cuts.
FaceClipSlot gSlots[5];
// Stands in when there are no texture coordinates, so corner pointers are never null.
const Point2F kNoTexCoord(0.0f, 0.0f);

// Adds up over all meshes until ResetMeshStats is called.
RKMeshStats gStats;

}  // namespace

RKMeshStats& GetMeshStats() { return gStats; }
void ResetMeshStats() { gStats = RKMeshStats(); }

// ---- Pool ----

PoolAlloc& RKMesh::GetPool() {
  static PoolAlloc pool(static_cast<u16>(sizeof(RKMesh)), 8000);
  return pool;
}

void* RKMesh::operator new(std::size_t size) noexcept { return GetPool().AllocForSize(size); }
void RKMesh::operator delete(void* p, std::size_t size) noexcept { GetPool().FreeForSize(p, size); }

void RKMesh::ConfigurePool(u16 count) {
  if (count > 0) GetPool().SetBlockCount(count);
}

RKMesh::~RKMesh() { ReleaseArrays(); }

void RKMesh::ReleaseArrays() {
  PersistFree(vertices);
  PersistFree(texCoords);
  PersistFree(faces);
  vertices = nullptr;
  texCoords = nullptr;
  faces = nullptr;
  vertexCount = texCoordCount = faceCount = 0;
}

// All four vertex indices are checked even for a triangle, because Render marks all four. Texture
// indices matter only if the mesh has coordinates. Material indices are not tested here; the
// material list answers null for one outside its level.
bool RKMesh::FacesAreValid() const {
  for (i32 f = 0; f < faceCount; ++f) {
    const RKMeshFace& face = faces[f];
    for (i32 i = 0; i < 4; ++i) {
      if (face.vertex[i] < 0 || face.vertex[i] >= vertexCount) return false;
      if (texCoordCount > 0 && (face.texCoord[i] < 0 || face.texCoord[i] >= texCoordCount))
        return false;
    }
    if (face.centre < 0 || face.centre >= vertexCount) return false;
  }
  return true;
}

// Replaces the mesh's arrays by copies, so the caller keeps its own. If the arguments or an
// allocation fail the old arrays stay; if a face index is out of range the mesh ends up empty.
bool RKMesh::SetArrays(const RKMeshVertex* v, i32 nv, const Point2F* t, i32 nt, const RKMeshFace* f,
                       i32 nf) {
  if (nv < 0 || nt < 0 || nf < 0 || (nv && !v) || (nt && !t) || (nf && !f)) return false;
  auto copy = [](const void* source, size_t bytes) -> void* {
    // An empty array is null by rule, so below a null pointer means failure only when its count is
    // not 0.
    if (bytes == 0) return nullptr;
    void* p = PersistAlloc(bytes);
    if (p) std::memcpy(p, source, bytes);
    return p;
  };
  auto* nvArray =
      static_cast<RKMeshVertex*>(copy(v, sizeof(RKMeshVertex) * static_cast<size_t>(nv)));
  auto* ntArray = static_cast<Point2F*>(copy(t, sizeof(Point2F) * static_cast<size_t>(nt)));
  auto* nfArray = static_cast<RKMeshFace*>(copy(f, sizeof(RKMeshFace) * static_cast<size_t>(nf)));
  if ((nv && !nvArray) || (nt && !ntArray) || (nf && !nfArray)) {
    PersistFree(nvArray);
    PersistFree(ntArray);
    PersistFree(nfArray);
    return false;
  }
  // Released only after all three copies exist, which also lets the sources be the mesh's own
  // arrays.
  ReleaseArrays();
  vertices = nvArray;
  vertexCount = nv;
  texCoords = ntArray;
  texCoordCount = nt;
  faces = nfArray;
  faceCount = nf;
  if (!FacesAreValid()) {
    ReleaseArrays();
    return false;
  }
  return true;
}

// ---- Drawing ----

void RKMesh::Render(u32 code) {
  // Comes first because the centre, radius and vertices used below are in the mesh's own
  // coordinates, and the camera has to know this object's transform to work with them.
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  PolygonTarget* target = GetPolygonTarget();
  if (!camera || !target) return;
  RKLightSet* lights = GetCurrentLightSet();
  if (lights) lights->PrepareLights(fCenter, fRadius);
  // Code 0 skips the test and treats the mesh as wholly inside: no near cutting, and rectangle
  // clipping off. A caller may pass it only when that is true.
  const u32 c = code == 0 ? 0 : camera->ClassifySphere(fCenter, fRadius);
  if (c == kClassifyOutside) return;
  // Without a material list there is nothing to index: the faces are not drawn.
  auto* list = static_cast<RKMaterialList*>(PolygonTarget::GetMaterialList(target));
  if (!list || faceCount == 0) return;
  ++gStats.meshesDrawn;

  // The face loop ORs into the marks, so it relies on finding them zero. The early returns are
  // above this point, before any mark is set.
  EnsureWorkSize(gMarks, vertexCount);
  EnsureWorkSize(gWork, vertexCount);
  EnsureWorkSize(gVisible, faceCount);
  u8* marks = gMarks.data();
  VertexWork* work = gWork.data();

  // Visible faces: front-facing by their centre vertex, with a material that draws.
  i32 visible = 0;
  for (i32 f = 0; f < faceCount; ++f) {
    const RKMeshFace& face = faces[f];
    const RKMeshVertex& centre = vertices[face.centre];
    const RKFaceRecord record{centre.position, centre.normal};
    // One test with the centre vertex's position and normal decides for the whole face.
    if (camera->FaceOrientation(record) == kFaceBack) continue;
    RKMaterial* material = list->GetMaterial(face.material);
    if (!material || material->kind == kMaterialNull || !material->IsDrawable()) continue;
    const u32 mode = material->shadingMode;
    if (!HasFaceDrawRoutine(mode)) continue;
    // A textured face cannot be drawn without coordinates, so it is dropped before its vertices
    // cost any work.
    if (IsTextureShadingMode(mode) && !texCoords) continue;
    gVisible[static_cast<size_t>(visible++)] = {&face, material};
    // Only smooth shading needs a colour at each corner. Flat shading lights the centre vertex
    // alone, and unlit faces light nothing.
    const u8 mark = kMarkProject | (IsSmoothShadingMode(mode) ? kMarkLight : 0);
    for (i32 i = 0; i < 4; ++i) marks[face.vertex[i]] |= mark;
    // The centre needs the project mark as well, since the vertex loop passes by any vertex
    // without it: the centre would get no colour and its mark would never be cleared.
    if (IsFlatShadingMode(mode)) marks[face.centre] |= kMarkProject | kMarkLight;
  }
  gStats.facesVisible += static_cast<u32>(visible);

  // With lighting off every vertex gets full light, so the colours are valid either way.
  auto light = [&](i32 v) {
    if (lights) {
      lights->ShadeVertex(vertices[v], work[v].colour);
    } else {
      work[v].colour[0] = work[v].colour[1] = work[v].colour[2] = kFullLight;
    }
  };
  auto setScreen = [&](i32 v, const RKProjectedPoint& p) {
    work[v].screen = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
  };

  bool anyBehind = false;
  const bool nearCut = (c & kClassifyCrossesNear) != 0;
  for (i32 v = 0; v < vertexCount; ++v) {
    const u8 mark = marks[v];
    if (!(mark & kMarkProject)) continue;
    ++gStats.verticesTransformed;
    // Lighting comes before the near test, because vertices behind the plane need colours too:
    // cuts blend from them, and a flat face may have its centre there.
    if (mark & kMarkLight) light(v);
    RKProjectedPoint p;
    if (nearCut) {
      camera->TransformToCamera(vertices[v].position, work[v].camera);
      // Such a vertex is not projected. Its camera position is kept for computing the cuts.
      if (work[v].camera.y < camera->GetNearDistance()) {
        marks[v] = kMarkBehind;
        anyBehind = true;
        continue;
      }
      camera->ProjectPoint(work[v].camera, &p);
    } else {
      // No vertex can lie behind the plane here, so the camera position is not needed and one call
      // does both steps.
      camera->TransformProjectPoint(vertices[v].position, &p);
    }
    setScreen(v, p);
    marks[v] = 0;
  }

  auto cornersOf = [&](const VisibleFace& vf, FaceCorners& out) {
    const RKMeshFace& face = *vf.face;
    out.n = face.IsTriangle() ? 3 : 4;
    for (i32 i = 0; i < out.n; ++i) {
      VertexWork& w = work[face.vertex[i]];
      out.vertices[i] = &w.screen;
      out.colours[i] = w.colour;
      out.tex[i] = texCoords ? &texCoords[face.texCoord[i]] : &kNoTexCoord;
    }
    // Set for every mode, though the centre's colour has been computed only for flat faces.
    out.flat = work[face.centre].colour;
  };

  if (!anyBehind) {
    bool wasClipping = false;
    // Rectangle clipping is on only if the sphere test found the mesh not wholly inside. The
    // target is shared, so its earlier state is put back after the faces are drawn.
    if (!nearCut) wasClipping = PolygonTarget::SetRectClip(target, c != 0);
    for (i32 i = 0; i < visible; ++i) {
      FaceCorners corners;
      cornersOf(gVisible[static_cast<size_t>(i)], corners);
      DrawFaceCorners(target, gVisible[static_cast<size_t>(i)].material, corners);
    }
    if (!nearCut) PolygonTarget::SetRectClip(target, wasClipping);
    return;
  }

  // Near clipping by cases: the behind corners of each face decide what is left of it.
  const f32 nearDistance = camera->GetNearDistance();
  for (i32 i = 0; i < visible; ++i) {
    const VisibleFace& vf = gVisible[static_cast<size_t>(i)];
    const RKMeshFace& face = *vf.face;
    const i32 n = face.IsTriangle() ? 3 : 4;
    // Bit k stands for corner k: a quad with corners 0 and 1 behind has the mask 3.
    u32 behind = 0;
    for (i32 k = 0; k < n; ++k) {
      if (marks[face.vertex[k]] & kMarkBehind) behind |= 1u << k;
    }
    FaceCorners corners;
    if (behind == 0) {
      cornersOf(vf, corners);
      DrawFaceCorners(target, vf.material, corners);
      continue;
    }
    const u32 all = (1u << n) - 1;
    // Masks 5 and 10 are quads with two opposite corners behind. They would give two front corners
    // and four cuts, six slots where gSlots has five, so they are dropped along with faces wholly
    // behind.
    if (behind == all || (n == 4 && (behind == 5 || behind == 10))) {
      ++gStats.facesDropped;
      continue;
    }
    ++gStats.facesClipped;
    const bool textured = IsTextureShadingMode(vf.material->shadingMode);
    const bool smooth = IsSmoothShadingMode(vf.material->shadingMode);
    auto texOf = [&](i32 k) -> const Point2F& {
      return texCoords ? texCoords[face.texCoord[k]] : kNoTexCoord;
    };
    i32 slots = 0;
    // Walks the edges in order, storing each front corner and then the cut on the edge that leaves
    // it or returns to it, so the slots keep the face's winding. A quad with corner 0 behind
    // gives: cut 0-1, corner 1, corner 2, corner 3, cut 3-0.
    for (i32 k = 0; k < n; ++k) {
      const i32 next = (k + 1) % n;
      const bool kBehind = (behind >> k) & 1u;
      const bool nextBehind = (behind >> next) & 1u;
      if (!kBehind) {
        FaceClipSlot& s = gSlots[slots++];
        const VertexWork& w = work[face.vertex[k]];
        s.screen = w.screen;
        std::memcpy(s.colour, w.colour, sizeof s.colour);
        s.tex = texOf(k);
      }
      if (kBehind != nextBehind) {
        // a is the corner behind the plane, b the one in front.
        const i32 a = kBehind ? k : next;
        const i32 b = kBehind ? next : k;
        const VertexWork& wa = work[face.vertex[a]];
        const VertexWork& wb = work[face.vertex[b]];
        // t is measured from the corner behind to the one in front whichever way the walk goes, so
        // two faces sharing an edge compute the same cut and leave no gap.
        const f32 t = NearCrossing(wa.camera.y, wb.camera.y, nearDistance);
        // y is set to the near distance itself and not interpolated, so rounding cannot put the
        // cut before the plane. For x, corners at 0 and 8 with t = 0.25 give 2.
        const Point3F cut(wa.camera.x + (wb.camera.x - wa.camera.x) * t, nearDistance,
                          wa.camera.z + (wb.camera.z - wa.camera.z) * t);
        RKProjectedPoint p;
        camera->ProjectPoint(cut, &p);
        FaceClipSlot& s = gSlots[slots++];
        s.screen = GFXPolyVertex(p.x, p.y, p.depth, p.invDepth);
        if (textured) {
          const Point2F& ta = texOf(a);
          const Point2F& tb = texOf(b);
          s.tex.Set(ta.x + (tb.x - ta.x) * t, ta.y + (tb.y - ta.y) * t);
        } else {
          s.tex = kNoTexCoord;
        }
        // Smooth colours are blended with the same t: 1000 behind and 5000 in front at 0.25 give
        // 2000. Other modes have no corner colours to blend, so the front corner's are just
        // copied.
        for (int ch = 0; ch < 3; ++ch) {
          s.colour[ch] = smooth
                             ? static_cast<i32>(static_cast<f32>(wa.colour[ch]) +
                                                static_cast<f32>(wb.colour[ch] - wa.colour[ch]) * t)
                             : wb.colour[ch];
        }
      }
    }
    // The corners point into gSlots, so they must be drawn before the next face overwrites the
    // slots.
    auto slotCorners = [&](std::initializer_list<i32> order) {
      corners.n = 0;
      for (i32 s : order) {
        corners.vertices[corners.n] = &gSlots[s].screen;
        corners.colours[corners.n] = gSlots[s].colour;
        corners.tex[corners.n] = &gSlots[s].tex;
        ++corners.n;
      }
      corners.flat = work[face.centre].colour;
    };
    // Three slots come from a triangle with two corners behind; four from a triangle with one
    // behind or a quad with two neighbouring ones behind.
    if (slots == 3) {
      slotCorners({0, 1, 2});
      DrawFaceCorners(target, vf.material, corners);
    } else if (slots == 4) {
      slotCorners({0, 1, 2, 3});
      DrawFaceCorners(target, vf.material, corners);
    } else if (slots == 5) {
      // Five corners are drawn as a quad and a triangle that share the edge between slots 0 and 3.
      slotCorners({0, 1, 2, 3});
      DrawFaceCorners(target, vf.material, corners);
      slotCorners({0, 3, 4});
      DrawFaceCorners(target, vf.material, corners);
    }
  }
  // Clears the behind marks, which would otherwise be taken for marks of the next mesh drawn.
  for (i32 v = 0; v < vertexCount; ++v) marks[v] = 0;
}

// The table is indexed by the old material number and must reach the largest one used: with {4,
// 7}, material 1 becomes 7. Negative numbers are left as they are.
void RKMesh::RemapMaterials(const u32* table) {
  if (!table) return;
  for (i32 f = 0; f < faceCount; ++f) {
    if (faces[f].material >= 0) faces[f].material = static_cast<i32>(table[faces[f].material]);
  }
}

// The vertices widen the box that the base class leaves, so the base has to run first.
void RKMesh::ComputeBounds() {
  RKPartBase::ComputeBounds();
  for (i32 v = 0; v < vertexCount; ++v) {
    box.min.SetMin(vertices[v].position);
    box.max.SetMax(vertices[v].position);
  }
}

// ---- Persistence ----

u32 RKMesh::GetSavedSize() const {
  // Sizes are summed in 64 bits. Eight vertices, four coordinates and six faces add 192 + 32 + 288
  // = 512 bytes to the fixed part. A size beyond 32 bits is reported as 0.
  const u64 size = kBaseSavedSize + kHeadSize + static_cast<u64>(kVertexBytes1) * vertexCount +
                   static_cast<u64>(kTexCoordBytes1) * texCoordCount +
                   static_cast<u64>(kFaceBytes1) * faceCount;
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKMesh::GetObjectSize() const {
  const u64 size = sizeof(RKMesh) + sizeof(RKMeshVertex) * static_cast<u64>(vertexCount) +
                   sizeof(Point2F) * static_cast<u64>(texCoordCount) +
                   sizeof(RKMeshFace) * static_cast<u64>(faceCount);
  // Held to the largest value, unlike the saved size, which turns to 0.
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

// Turns version 0 integers into the current records. Vertices and coordinates are rewritten in
// place, so their counts must already be set. Faces are larger now and go into a new array; if
// that allocation fails, faces stays null and Read notices. The face count is left to Read.
void RKMesh::ConvertVersionZero(const u8* storedFaces, i32 storedFaceCount) {
  for (i32 i = 0; i < vertexCount; ++i) {
    i32 v[6];
    // Copied out first, because the floats are written over the same bytes.
    std::memcpy(v, &vertices[i], sizeof v);
    vertices[i].position.Set(static_cast<f32>(v[0]), static_cast<f32>(v[1]),
                             static_cast<f32>(v[2]));
    // Normals and texture coordinates are stored in units of 1/65536, so 32768 becomes 0.5;
    // positions are whole units and are not scaled.
    vertices[i].normal.Set(static_cast<f32>(v[3]) / 65536.0f, static_cast<f32>(v[4]) / 65536.0f,
                           static_cast<f32>(v[5]) / 65536.0f);
  }
  for (i32 i = 0; i < texCoordCount; ++i) {
    i32 t[2];
    std::memcpy(t, &texCoords[i], sizeof t);
    texCoords[i].Set(static_cast<f32>(t[0]) / 65536.0f, static_cast<f32>(t[1]) / 65536.0f);
  }
  const u32 nf = storedFaces && storedFaceCount > 0 ? static_cast<u32>(storedFaceCount) : 0;
  if (nf == 0) return;
  faces = static_cast<RKMeshFace*>(PersistAlloc(sizeof(RKMeshFace) * nf));
  if (!faces) return;
  for (u32 i = 0; i < nf; ++i) {
    const u8* record = storedFaces + static_cast<size_t>(i) * kFaceBytes0;
    // Vertices are numbers 0 to 3, texture coordinates 4 to 7, then the centre and the material.
    // They are signed, so a material of -1 stays -1 when widened.
    i16 s[10];
    std::memcpy(s, record, sizeof s);
    RKMeshFace& f = faces[i];
    for (int k = 0; k < 4; ++k) {
      f.vertex[k] = s[k];
      f.texCoord[k] = s[4 + k];
    }
    f.centre = s[8];
    f.material = s[9];
    std::memcpy(&f.extra1, record + sizeof s, 4);
    std::memcpy(&f.extra2, record + sizeof s + 4, 4);
  }
}

bool RKMesh::Read(StreamIO& stream, u32 version) {
  ReleaseArrays();
  if (!RKPartBase::Read(stream, version)) return false;
  u32 counts[3];
  if (!stream.Read(sizeof counts, counts)) return false;
  const bool v1 = version != 0;
  // Computed in 64 bits so that large counts cannot wrap round and pass the test against the bytes
  // left in the chunk.
  const u64 need = static_cast<u64>(counts[0]) * (v1 ? kVertexBytes1 : kVertexBytes0) +
                   static_cast<u64>(counts[1]) * (v1 ? kTexCoordBytes1 : kTexCoordBytes0) +
                   static_cast<u64>(counts[2]) * (v1 ? kFaceBytes1 : kFaceBytes0);
  if (counts[0] > 0x7FFFFFFFu || counts[1] > 0x7FFFFFFFu || counts[2] > 0x7FFFFFFFu ||
      need > GetPayloadRemaining(stream)) {
    FailCurrentLoad(
        "a mesh counts more vertices, texture coordinates or faces than its chunk holds");
    return false;
  }
  const i32 nv = static_cast<i32>(counts[0]);
  const i32 nt = static_cast<i32>(counts[1]);
  const i32 nf = static_cast<i32>(counts[2]);
  // The records are read straight into these structures, so a change to their layout breaks the
  // file format and has to stop here.
  static_assert(sizeof(RKMeshVertex) == kVertexBytes1 && sizeof(Point2F) == kTexCoordBytes1 &&
                sizeof(RKMeshFace) == kFaceBytes1 && kVertexBytes0 == kVertexBytes1 &&
                kTexCoordBytes0 == kTexCoordBytes1);
  // The stored records, taken as the stream delivers them; version 0 is converted in place
  // (its vertex and coordinate records have the sizes of ours) or, for faces, copied over.
  vertices = static_cast<RKMeshVertex*>(PersistReadRecords(stream, counts[0], kVertexBytes1));
  texCoords = static_cast<Point2F*>(PersistReadRecords(stream, counts[1], kTexCoordBytes1));
  void* storedFaces = PersistReadRecords(stream, counts[2], v1 ? kFaceBytes1 : kFaceBytes0);
  // A count is set only when its array exists, so the conversion never walks a null array.
  vertexCount = vertices ? nv : 0;
  texCoordCount = texCoords ? nt : 0;
  if ((nv && !vertices) || (nt && !texCoords) || (nf && !storedFaces)) {
    // The stored faces do not belong to the mesh yet, so ReleaseArrays would miss them.
    PersistFree(storedFaces);
    ReleaseArrays();
    return false;
  }
  if (v1) {
    faces = static_cast<RKMeshFace*>(storedFaces);
  } else {
    ConvertVersionZero(static_cast<const u8*>(storedFaces), nf);
    PersistFree(storedFaces);
    if (nf && !faces) {
      ReleaseArrays();
      return false;
    }
  }
  // Set before the check, which goes through faceCount faces; with 0 it would pass without looking
  // at one.
  faceCount = nf;
  if (!FacesAreValid()) {
    ReleaseArrays();
    FailCurrentLoad("a mesh face names a vertex or texture coordinate the mesh does not have");
    return false;
  }
  return true;
}

// Saves in the current version whatever version is asked for. The version number goes ahead of the
// base part; Read does not fetch it but receives it as an argument.
bool RKMesh::Write(StreamIO& stream, u32 version) const {
  (void)version;
  const u32 v = kVersion;
  if (!stream.Write(4, &v) || !RKPartBase::Write(stream, kVersion)) return false;
  const u32 counts[3] = {static_cast<u32>(vertexCount), static_cast<u32>(texCoordCount),
                         static_cast<u32>(faceCount)};
  if (!stream.Write(sizeof counts, counts)) return false;
  // Arrays are written as they lie in memory, which the size check in Read makes equal to the
  // stored form. Empty arrays are skipped because their pointers are null.
  return (vertexCount == 0 || stream.Write(kVertexBytes1 * counts[0], vertices)) &&
         (texCoordCount == 0 || stream.Write(kTexCoordBytes1 * counts[1], texCoords)) &&
         (faceCount == 0 || stream.Write(kFaceBytes1 * counts[2], faces));
}

void RKMesh::Dump(i32 depth, i32 indent) const {
  RKPartBase::Dump(depth, indent);
  // At depth 0 the base class's output is all that is printed.
  if (depth == 0) return;
  auto d = [](f32 f) { return static_cast<double>(f); };
  std::printf("%*cfnVertices: %d\n", indent, ' ', vertexCount);
  for (i32 i = 0; i < vertexCount; ++i) {
    const RKMeshVertex& v = vertices[i];
    std::printf("%*cV[%3d]: (%8f,%8f,%8f) (%8f,%8f,%8f)\n", indent, ' ', i, d(v.position.x),
                d(v.position.y), d(v.position.z), d(v.normal.x), d(v.normal.y), d(v.normal.z));
  }
  std::printf("%*cfnTextureCoords: %d\n", indent, ' ', texCoordCount);
  for (i32 i = 0; i < texCoordCount; ++i) {
    std::printf("%*cT[%3d]: (%8f,%8f\n", indent, ' ', i, d(texCoords[i].x), d(texCoords[i].y));
  }
  std::printf("%*cfnFaces: %d\n", indent, ' ', faceCount);
  for (i32 i = 0; i < faceCount; ++i) {
    const RKMeshFace& f = faces[i];
    std::printf("%*cFace: %d Center: %d Material: %d\n", indent, ' ', i, f.centre, f.material);
    std::printf("%*c Verts: %d %d %d %d, Texts: %d %d %d %d\n", indent, ' ', f.vertex[0],
                f.vertex[1], f.vertex[2], f.vertex[3], f.texCoord[0], f.texCoord[1], f.texCoord[2],
                f.texCoord[3]);
  }
}
