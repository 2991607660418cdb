/*
 * Turns plain authoring data (corner lists, colours, texture names) into engine materials, meshes,
 * animated meshes and part trees, fits their bounds, and saves them. Faces come from MakeFace,
 * which settles corner order and normal; MeshBuilder pools their vertices and texture coordinates,
 * while MakeAnimMesh unrolls them into triangles for each keyframe. Bounds are fitted last,
 * because they are read from the finished geometry. Saving goes through MemoryWriter, so a host
 * file is opened only after the whole object has been serialised in memory. Makers report failure
 * by returning null or false.
 */
#include "tools/rkauthor/RKAuthor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"

namespace rkauthor {

// Clears an end-of-stream status but no other failure, so an earlier error keeps blocking seeks.
// The position may equal the size, which is where appending starts, but not pass it; writes
// therefore never leave a gap.
bool MemoryWriter::SetPosition(i32 pos) {
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  if (pos < 0 || static_cast<size_t>(pos) > bytes.size()) {
    status = kStreamOsFailure;
    return false;
  }
  cursor = static_cast<size_t>(pos);
  return true;
}

u32 MemoryWriter::HasCapability(u32 n) {
  if (n == kStreamCapKind) return kStreamKindMemRW;
  return (n == kStreamCapWrite || n == kStreamCapSeek) ? 1 : 0;
}

// Overwrites from the cursor and grows the buffer only for what runs past its end: with 10 bytes
// held and the cursor at 8, writing 4 replaces two bytes and extends the buffer to 12.
bool MemoryWriter::Write(u32 count, const void* buffer) {
  if (status != kStreamOk) return false;
  if (cursor + count > bytes.size()) bytes.resize(cursor + count);
  if (count) std::memcpy(bytes.data() + cursor, buffer, count);
  cursor += count;
  return true;
}

// Reading is unsupported, and the attempt leaves an error status that makes later writes and seeks
// fail as well.
bool MemoryWriter::Read(u32, void*) {
  status = kStreamBadArgument;
  return false;
}

// The caller's bytes are replaced only on success; a null object or a failed save leaves them as
// they were.
bool SaveObject(const ClassItem* object, std::vector<u8>* bytes, u32 version) {
  MemoryWriter writer;
  if (!object || !ClassItem::Save(object, writer, version)) return false;
  *bytes = std::move(writer.bytes);
  return true;
}

// Replaces an existing file. If the open fails, the stream is already in a failed state, so the
// write does nothing and the result is false.
bool WriteHostFile(const std::string& hostPath, const std::vector<u8>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool SaveObjectFile(const ClassItem* object, const std::string& hostPath, u32 version) {
  std::vector<u8> bytes;
  return SaveObject(object, &bytes, version) && WriteHostFile(hostPath, bytes);
}

// ---- Materials ----

namespace {

RKMaterial* NewMaterial(u32 kind, u32 type) {
  auto* m = new RKMaterial;
  if (!m) return nullptr;
  m->kind = kind;
  m->type = type;
  return m;
}

}  // namespace

RKMaterial* MakeNullMaterial() { return NewMaterial(kMaterialNull, kMaterialUnlit); }

RKMaterial* MakePaletteMaterial(u32 colourIndex, u32 type) {
  RKMaterial* m = NewMaterial(kMaterialPalette, type);
  // Only the low eight bits count, so 256 wraps to 0 and 300 to 44.
  if (m) m->SetColourIndex(colourIndex & 255);
  return m;
}

RKMaterial* MakeRGBMaterial(u8 red, u8 green, u8 blue, u32 type) {
  RKMaterial* m = NewMaterial(kMaterialRGB, type);
  if (!m) return nullptr;
  m->SetColour(red, green, blue);
  return m;
}

RKMaterial* MakeTextureMaterial(const char* textureName, u32 type, u32 mapping, u32 flags) {
  // The name must be shorter than the material's name field to leave room for its terminator, and
  // the mapping must be 0 to 7.
  if (!textureName || !textureName[0] || std::strlen(textureName) >= kMaterialNameSize ||
      mapping > 7)
    return nullptr;
  RKMaterial* m = NewMaterial(kMaterialTexture, type);
  if (!m) return nullptr;
  m->SetName(textureName);
  // Mapping bits already present in flags are dropped first, so the mapping argument decides them
  // alone.
  m->SetMaterialFlags((flags & ~kMaterialMappingMask) | (mapping << kMaterialMappingShift));
  return m;
}

// Frees only what is still held: Build empties the vector once a list has taken the materials
// over.
MaterialListBuilder::~MaterialListBuilder() {
  for (RKMaterial* m : materials) delete m;
}

MaterialListBuilder& MaterialListBuilder::Add(RKMaterial* material) {
  // A null is remembered rather than reported here, so calls can be chained and the whole list is
  // refused later in Build.
  if (!material) failed = true;
  materials.push_back(material);
  return *this;
}

// The materials run level after level, perLevel to each, so their count must divide evenly: 6
// materials with perLevel 3 make 2 levels, while 7 are refused. On any failure the builder still
// owns the materials.
RKMaterialList* MaterialListBuilder::Build() {
  if (failed || perLevel <= 0 || materials.empty() ||
      materials.size() % static_cast<size_t>(perLevel) != 0) {
    return nullptr;
  }
  auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*) * materials.size()));
  auto* list = new RKMaterialList;
  if (!array || !list) {
    PersistFree(array);
    delete list;
    return nullptr;
  }
  std::copy(materials.begin(), materials.end(), array);
  const i32 levels = static_cast<i32>(materials.size() / static_cast<size_t>(perLevel));
  if (!list->SetMaterials(array, perLevel, levels)) {
    PersistFree(array);
    delete list;
    return nullptr;
  }
  // The list now holds these pointers; keeping them here would make the destructor delete them a
  // second time.
  materials.clear();
  return list;
}

// ---- Parts ----

void FitBounds(RKPartBase* part) {
  if (!part) return;
  part->ComputeBounds();
  const Box3F& box = part->GetBox();
  Point3F centre = box.min + box.max;
  centre *= 0.5f;
  Point3F half = box.max - centre;
  // Half the box diagonal: a box from (0,0,0) to (2,4,4) has its centre at (1,2,2) and radius 3.
  f64 radius = half.Length();
  if (auto* list = dynamic_cast<RKPartList*>(part)) {
    for (i32 i = 0; i < list->GetCount(); ++i) {
      const RKPartBase* child = list->GetChild(i);
      if (!child) continue;
      // A child's sphere can bulge out of the box, so the radius grows to reach its far side: a
      // child 4 away with radius 1.5 needs 5.5.
      Point3F d = child->GetCenter() - centre;
      radius = std::max(radius, d.Length() + child->GetRadius());
    }
  }
  part->SetCenter(centre);
  part->SetRadius(static_cast<f32>(radius));
  // The box now holds the fitted centre as well.
  part->GetBounds()->min.SetMin(centre);
  part->GetBounds()->max.SetMax(centre);
}

RKPartList* MakePartList(i32 id, const std::vector<RKPartBase*>& children) {
  auto* list = new RKPartList;
  if (!list) return nullptr;
  list->fIDnumber = id;
  for (RKPartBase* child : children) {
    if (!list->AppendChild(child)) {
      // A refused child did not join the list, so it is deleted separately from it.
      delete child;
      delete list;
      return nullptr;
    }
  }
  // The list's own centre takes part in its box: start it at the first child's.
  if (list->GetCount() > 0 && list->GetChild(0)) list->SetCenter(list->GetChild(0)->GetCenter());
  FitBounds(list);
  return list;
}

// ---- Textures ----

bool SaveTexture(GFXBitmap* bitmap, const GFXPalette* palette, const std::string& hostPath,
                 bool windowsBitmap) {
  // Only 8-bit bitmaps are accepted, matching the 256 palette entries copied below.
  if (!bitmap || bitmap->GetBitDepth() != 8) return false;
  GFXPalette* own = bitmap->palette;
  GFXPalette* copy = nullptr;
  if (palette) {
    GFXPaletteEntry entries[256];
    palette->GetEntries(entries);
    copy = GFXPalette::CreateFromEntries(entries);
    if (!copy) return false;
    // The replacement palette is lent to the bitmap just for the save. Without a palette argument
    // the bitmap is saved with its own.
    bitmap->palette = copy;
  }
  MemoryWriter writer;
  const bool ok = GFXBitmap::SaveStream(bitmap, writer,
                                        windowsBitmap ? kBitmapSaveWindows : kBitmapSavePalette);
  // Restored whether or not the save worked, and before the copy is deleted, so the bitmap never
  // points at a freed palette.
  bitmap->palette = own;
  GFXPalette::Delete(copy, true);
  return ok && WriteHostFile(hostPath, writer.bytes);
}

}  // namespace rkauthor

// ---- Meshes ----

namespace rkauthor {

namespace {

Point3F Cross(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
f64 Dot(const Point3F& a, const Point3F& b) {
  // Each factor is widened before multiplying, so the products and the sum keep double precision.
  return static_cast<f64>(a.x) * b.x + static_cast<f64>(a.y) * b.y + static_cast<f64>(a.z) * b.z;
}

}  // namespace

Point3F AuthorFace::Centre() const {
  Point3F c(0.0f, 0.0f, 0.0f);
  for (i32 i = 0; i < count; ++i) c += corners[i];
  // With no corners the origin is returned instead of dividing by zero.
  if (count > 0) c *= 1.0f / static_cast<f32>(count);
  return c;
}

AuthorFace MakeFace(const std::vector<Point3F>& corners, const std::vector<Point2F>& uv,
                    i32 material, const Point3F& outward) {
  AuthorFace face;
  const size_t n = corners.size();
  if (n < 3 || n > 4) return face;
  // The normal of the corner order by the right-hand rule, from the widest cross product.
  Point3F normal(0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const Point3F& a = corners[i];
    const Point3F& b = corners[(i + 1) % n];
    const Point3F& c = corners[(i + 2) % n];
    // Every corner adds its cross product, so one lying on a straight edge adds nothing and the
    // others still give the direction. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to
    // (0,0,4), scaled below to (0,0,1).
    Point3F cross = Cross(b - a, c - b);
    normal += cross;
  }
  const f64 length = normal.Length();
  // Corners in a line or at one point give no usable normal; the face goes back before its count
  // is set.
  if (length < 1e-9) return face;
  normal *= static_cast<f32>(1.0 / length);
  // Clockwise on the screen seen from outside means the right-hand normal points inward.
  const bool flip = Dot(normal, outward) > 0.0;
  face.count = static_cast<i32>(n);
  face.material = material;
  for (size_t i = 0; i < n; ++i) {
    // For that square with outward (0,0,1) the corners are stored as 3, 2, 1, 0 and the normal
    // stays; with outward (0,0,-1) the order stays and the normal is negated. An outward at right
    // angles to the normal counts as no flip.
    const size_t from = flip ? n - 1 - i : i;
    face.corners[i] = corners[from];
    // Texture coordinates follow their corner through the reversal; missing ones become (0,0).
    face.uv[i] = from < uv.size() ? uv[from] : Point2F(0.0f, 0.0f);
  }
  if (!flip) normal.Negate();
  face.normal = normal;
  return face;
}

AuthorFace MakeFace(const std::vector<Point3F>& corners, i32 material, const Point3F& outward) {
  return MakeFace(corners, {}, material, outward);
}

// Shares a vertex only when position and normal match exactly, so faces meeting at an angle keep
// separate vertices along their edge. The search is linear, so cost grows with the square of the
// vertex count.
i32 MeshBuilder::VertexOf(const Point3F& position, const Point3F& normal) {
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i].position == position && vertices[i].normal == normal)
      return static_cast<i32>(i);
  }
  vertices.push_back({position, normal});
  return static_cast<i32>(vertices.size() - 1);
}

i32 MeshBuilder::TexCoordOf(const Point2F& uv) {
  for (size_t i = 0; i < texCoords.size(); ++i) {
    if (texCoords[i] == uv) return static_cast<i32>(i);
  }
  texCoords.push_back(uv);
  return static_cast<i32>(texCoords.size() - 1);
}

bool MeshBuilder::Add(const AuthorFace& face) {
  if (face.count < 3 || face.count > 4) return false;
  RKMeshFace f{};
  for (i32 i = 0; i < 4; ++i) {
    // A triangle repeats its last corner to fill the fourth slot, giving corners 0, 1, 2, 2.
    const i32 corner = i < face.count ? i : face.count - 1;
    f.vertex[i] = VertexOf(face.corners[corner], face.normal);
    f.texCoord[i] = TexCoordOf(face.uv[corner]);
    // One coordinate other than (0,0) is enough for Build to store texture coordinates for the
    // whole mesh.
    if (face.uv[corner] != Point2F(0.0f, 0.0f)) anyTexture = true;
  }
  // Its own centre: no other face's vertex stands in for it, even at the same place.
  vertices.push_back({face.Centre(), face.normal});
  f.centre = static_cast<i32>(vertices.size() - 1);
  f.material = face.material;
  faces.push_back(f);
  return true;
}

RKMesh* MeshBuilder::Build(i32 id) const {
  auto* mesh = new RKMesh;
  if (!mesh) return nullptr;
  mesh->fIDnumber = id;
  // A copy, since the indices may be rewritten below while the builder itself stays unchanged.
  std::vector<RKMeshFace> stored = faces;
  const Point2F* uv = nullptr;
  i32 uvCount = 0;
  if (anyTexture) {
    uv = texCoords.data();
    uvCount = static_cast<i32>(texCoords.size());
  } else {
    // No coordinate array is passed in this case, so the indices are reset rather than left
    // pointing into it.
    for (RKMeshFace& f : stored) f.texCoord[0] = f.texCoord[1] = f.texCoord[2] = f.texCoord[3] = 0;
  }
  if (!mesh->SetArrays(vertices.data(), static_cast<i32>(vertices.size()), uv, uvCount,
                       stored.data(), static_cast<i32>(stored.size()))) {
    delete mesh;
    return nullptr;
  }
  FitMeshBounds(mesh);
  return mesh;
}

void FitMeshBounds(RKMesh* mesh) {
  if (!mesh || mesh->GetVertexCount() == 0) return;
  const RKMeshVertex* v = mesh->GetVertices();
  // Starts at a real vertex; starting at zero would pull the origin into the box of a mesh that
  // lies away from it.
  Box3F box{v[0].position, v[0].position};
  for (i32 i = 1; i < mesh->GetVertexCount(); ++i) {
    box.min.SetMin(v[i].position);
    box.max.SetMax(v[i].position);
  }
  Point3F centre = box.min + box.max;
  centre *= 0.5f;
  f64 radius = 0.0;
  for (i32 i = 0; i < mesh->GetVertexCount(); ++i) {
    // Measuring to the vertices can give a smaller sphere than half the box diagonal: with points
    // one unit out along each axis the radius is 1, not about 1.73.
    const f64 d = (v[i].position - centre).Length();
    if (d > radius) radius = d;
  }
  mesh->SetCenter(centre);
  // Float rounding of the centre and the distances must not leave a vertex outside.
  mesh->SetRadius(static_cast<f32>(radius * (1.0 + 1e-6)));
  mesh->ComputeBounds();
}

}  // namespace rkauthor

namespace rkauthor {

namespace {

// Walks lists recursively and takes animated vertices from all keyframes, so the result covers the
// whole motion. Positions are used as stored, and other kinds of part add nothing.
void CollectVertices(const RKPartBase* part, std::vector<Point3F>& out) {
  if (const auto* mesh = dynamic_cast<const RKMesh*>(part)) {
    for (i32 i = 0; i < mesh->GetVertexCount(); ++i) out.push_back(mesh->GetVertices()[i].position);
  } else if (const auto* anim = dynamic_cast<const RKAnimMesh*>(part)) {
    for (i32 k = 0; k < anim->GetKeyframeCount(); ++k) {
      for (i32 i = 0; i < anim->GetVertexCount(); ++i)
        out.push_back(anim->GetKeyframe(k)->vertices[i].position);
    }
  } else if (const auto* list = dynamic_cast<const RKPartList*>(part)) {
    for (i32 i = 0; i < list->GetCount(); ++i) {
      if (list->GetChild(i)) CollectVertices(list->GetChild(i), out);
    }
  }
}

}  // namespace

u32 NearestNormalIndex(const Point3F& normal) {
  u32 best = 0;
  // Below any dot product of two unit vectors, so the first entry is taken at once. Ties keep the
  // lower index.
  f64 bestDot = -2.0;
  for (u32 i = 0; i < kNormalTableSize; ++i) {
    const f64 d = Dot(*NormalFromIndex(i), normal);
    if (d > bestDot) {
      bestDot = d;
      best = i;
    }
  }
  return best;
}

// The first keyframe supplies triangles, materials and texture coordinates; later ones supply only
// positions and normals. They must therefore match it face by face in number and corner count.
RKAnimMesh* MakeAnimMesh(i32 id, const std::vector<std::vector<AuthorFace>>& keyframes,
                         f32 duration) {
  if (keyframes.empty() || keyframes[0].empty()) return nullptr;
  for (const auto& frame : keyframes) {
    if (frame.size() != keyframes[0].size()) return nullptr;
    for (size_t f = 0; f < frame.size(); ++f) {
      if (frame[f].count != keyframes[0][f].count || frame[f].count < 3) return nullptr;
    }
  }
  // The triangles of a face: its corners 0, 1, 2 and, for four corners, 0, 2, 3.
  const i32 fans[2][3] = {{0, 1, 2}, {0, 2, 3}};
  std::vector<RKAnimFace> faces;
  std::vector<Point2F> uv;
  for (const AuthorFace& f : keyframes[0]) {
    for (i32 t = 0; t + 2 < f.count; ++t) {
      RKAnimFace face{};
      for (i32 k = 0; k < 3; ++k) {
        // Triangles share no vertices, so one running index serves both position and texture
        // coordinate. A triangle followed by a quad takes 0 to 2, then 3 to 5 and 6 to 8.
        face.vert[k] = face.tex[k] = static_cast<u32>(uv.size());
        uv.push_back(f.uv[fans[t][k]]);
      }
      face.material = static_cast<u32>(f.material);
      faces.push_back(face);
    }
  }
  // Sized up front, so the data pointers stored in the frames are not disturbed by the outer
  // vector growing.
  std::vector<std::vector<RKAnimVertex>> vertices(keyframes.size());
  std::vector<RKAnimKeyframe> frames(keyframes.size());
  for (size_t k = 0; k < keyframes.size(); ++k) {
    for (const AuthorFace& f : keyframes[k]) {
      const u32 normal = NearestNormalIndex(f.normal);
      for (i32 t = 0; t + 2 < f.count; ++t) {
        // Visits faces and fans in the same order as the index loop above, so a given index means
        // the same corner in every keyframe.
        for (i32 c : fans[t]) vertices[k].push_back({f.corners[c], normal});
      }
    }
    frames[k].vertices = vertices[k].data();
    frames[k].duration = duration;
  }
  auto mesh = std::make_unique<RKAnimMesh>();
  mesh->fIDnumber = id;
  if (!mesh->SetKeyframes(frames.data(), static_cast<i32>(frames.size()),
                          static_cast<i32>(vertices[0].size())) ||
      !mesh->SetFaces(faces.data(), static_cast<i32>(faces.size()), uv.data(),
                      static_cast<i32>(uv.size()))) {
    return nullptr;
  }
  mesh->ComputeBounds();
  const Box3F& box = mesh->GetBox();
  Point3F centre = box.min + box.max;
  centre *= 0.5f;
  f64 radius = 0.0;
  for (const auto& frame : vertices) {
    // The farthest vertex over all keyframes, so one sphere serves the whole animation.
    for (const RKAnimVertex& v : frame) radius = std::max(radius, (v.position - centre).Length());
  }
  mesh->SetCenter(centre);
  mesh->SetRadius(static_cast<f32>(radius * (1.0 + 1e-6)));
  mesh->ComputeBounds();
  return mesh.release();
}

RKBitmapFramePart* MakeBitmapFrame(i32 id, i32 material, f32 scale, i32 xOffset, i32 yOffset,
                                   bool squishRotate, const Point3F& centre, f32 radius) {
  auto* part = new RKBitmapFramePart;
  if (!part) return nullptr;
  part->fIDnumber = id;
  part->mat = material;
  part->scale = scale;
  part->xOffset = xOffset;
  part->yOffset = yOffset;
  part->squishRotate = squishRotate ? 1 : 0;
  // Centre and radius are taken from the caller as given, with no fitting to geometry.
  part->SetCenter(centre);
  part->SetRadius(radius);
  part->ComputeBounds();
  return part;
}

// Refits meshes and lists from the bottom up and leaves other parts as they are. Unlike FitBounds,
// it measures a list by the vertices beneath it rather than by its children's spheres, which
// avoids adding up their slack at each level.
void FitTreeBounds(RKPartBase* part) {
  if (!part) return;
  if (auto* mesh = dynamic_cast<RKMesh*>(part)) {
    FitMeshBounds(mesh);
    return;
  }
  auto* list = dynamic_cast<RKPartList*>(part);
  if (!list) return;
  for (i32 i = 0; i < list->GetCount(); ++i) FitTreeBounds(list->GetChild(i));
  std::vector<Point3F> points;
  CollectVertices(list, points);
  // A list with no vertices beneath it keeps the bounds it already has.
  if (points.empty()) return;
  Box3F box{points[0], points[0]};
  for (const Point3F& p : points) {
    box.min.SetMin(p);
    box.max.SetMax(p);
  }
  Point3F centre = box.min + box.max;
  centre *= 0.5f;
  f64 radius = 0.0;
  for (const Point3F& p : points) radius = std::max(radius, (p - centre).Length());
  list->SetCenter(centre);
  list->SetRadius(static_cast<f32>(radius * (1.0 + 1e-6)));
  list->ComputeBounds();
}

}  // namespace rkauthor
