// Damaged and hostile chunks: every one is refused with a null result, and nothing reads
// outside the bytes it was given (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKAnimMesh.h"
#include "engine3d/RKBSPPart.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "engine3d/RKPart.h"
#include "engine3d/RKShape.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "platform/kernel/System.h"

using e3dtest::Bytes;
using e3dtest::ByteStream;

namespace {

constexpr u32 kList = RKMaterialList::kClassTag;
constexpr u32 kMat = RKMaterial::kClassTag;
constexpr u32 kParts = RKPartList::kClassTag;

// Writes eight 4-byte fields, 32 bytes, and then the name. The stated length and the name are
// separate arguments so that a case can make them disagree; the name gets no NUL unless the caller
// includes one.
Bytes MaterialPayload(u32 kind, u32 type, u32 nameLength, const std::string& name) {
  Bytes b;
  b.U32(kind).F32(1.0f).U32(type).U32(0).U32(5).U32(0x00302010).U32(0).U32(nameLength).Str(name);
  return b;
}

// Takes 40 bytes as a chunk: 8 of header and 32 of payload, with a name length of 0.
Bytes GoodMaterial() { return Bytes::Chunk(kMat, MaterialPayload(1, 1, 0, "")); }

// The 24 bytes of base fields that begin a part's payload. A part list also needs a child count
// after them, which each caller adds.
Bytes PartBase() {
  Bytes b;
  b.I32(-1).I32(1).F32(1).F32(0).F32(0).F32(0);
  return b;
}

// Bytes with the exact size of their contents on the heap, so that any read past them is
// caught by the sanitizer.
std::unique_ptr<ClassItem> LoadExact(const std::vector<u8>& bytes, bool seekable) {
  ByteStream s(bytes);
  // Turning seeking off changes the stream's capability answer and makes SetPosition fail, while
  // GetPosition keeps working.
  s.seekable = seekable;
  return ClassItem::Load(s, 1);
}

struct Case {
  const char* what;
  Bytes file;
};

// Builds each file with one piece of damage in an otherwise valid frame, so a refusal can be
// traced to that damage. The text is shown when the case fails.
std::vector<Case> CorruptCases() {
  std::vector<Case> cases;
  auto add = [&](const char* what, Bytes b) { cases.push_back({what, std::move(b)}); };

  // Four bytes, which is the tag without its size word.
  add("half a header", Bytes().U32(kList));
  add("an empty stream", Bytes());
  add("unknown class tag", Bytes::Chunk(MakeEngineTag(4321), Bytes().U32(1).U32(1)));
  add("foreign tag nobody reads", Bytes::Chunk(0x80000000u | 7, Bytes().U32(1)));
  {
    Bytes p;
    p.U32(1).U32(1).Append(GoodMaterial());
    // The payload really holds 8 + 40 = 48 bytes.
    add("size past the end of the file", Bytes::ChunkClaiming(kList, 5000, p));
  }
  {
    Bytes p;
    p.U32(1000).U32(1).Append(GoodMaterial());
    add("material count past the payload", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // The product of the two counts is 0x100010000, which cut to 32 bits is only 0x10000, so a
    // 32-bit product would hide the true count.
    p.U32(0x10000).U32(0x10001).Append(GoodMaterial());
    add("material count that overflows", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // Cut to 32 bits this product is 1, so a wrapped count would look like a list of a single
    // material.
    p.U32(0x7FFFFFFF).U32(0x7FFFFFFF);
    add("huge counts and no materials", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // Zero levels make the number of slots zero, yet the list is refused and not loaded as empty.
    p.U32(1).U32(0).Append(GoodMaterial());
    add("no detail levels", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // A part list leaves a null slot for an unknown child, but a material list is refused when a
    // slot cannot be filled.
    p.U32(2)
        .U32(1)
        .Append(GoodMaterial())
        .Append(Bytes::Chunk(MakeEngineTag(4321), Bytes().U32(0)));
    add("material slot with an unknown tag", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // The second chunk is a valid part list, so the kind of object is the only thing wrong with
    // it.
    p.U32(2).U32(1).Append(GoodMaterial()).Append(Bytes::Chunk(kParts, PartBase().U32(0)));
    add("material slot holding a part list", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    p.U32(2).U32(1).Append(GoodMaterial()).Append(Bytes::Chunk(MakeEngineTag(5), Bytes().U32(0)));
    add("material slot holding an obsolete class", Bytes::Chunk(kList, p));
  }
  {
    Bytes p;
    // The list's own size is right; the inner chunk claims 400 bytes where 32 remain, so it has to
    // be checked against the chunk around it.
    p.U32(1).U32(1).Append(Bytes::ChunkClaiming(kMat, 400, MaterialPayload(1, 1, 0, "")));
    add("material chunk running past its list", Bytes::Chunk(kList, p));
  }
  // The chunk does hold all 30 bytes, so it is the fixed name field that sets the limit. A length
  // of 20 still loads, as a later test shows.
  add("material name longer than its field",
      Bytes::Chunk(kMat, MaterialPayload(3, 1, 30, std::string(30, 'n'))));
  // Adding the 32 bytes of fixed fields to 0xFFFFFFF0 wraps to 16, which would seem to fit in this
  // payload of 35.
  add("material name length near 4 GB",
      Bytes::Chunk(kMat, MaterialPayload(3, 1, 0xFFFFFFF0u, "abc")));
  // The ten name bytes are in the stream but lie behind the claimed 32, so a check against the
  // stream's end alone would let them through.
  add("material name past its chunk",
      Bytes::ChunkClaiming(kMat, 32, MaterialPayload(3, 1, 10, "texture.bm")).U32(0));
  add("material shorter than its fields", Bytes::Chunk(kMat, Bytes().U32(1).U32(2).U32(3)));
  // A claim of 36 leaves 4 bytes for a name of 12.
  add("material whose chunk ends inside the name",
      Bytes::ChunkClaiming(kMat, 36, MaterialPayload(3, 1, 12, "abcd")));
  add("part list shorter than its base fields", Bytes::Chunk(kParts, Bytes().U32(1).U32(2).U32(3)));
  add("part list counting two billion children", Bytes::Chunk(kParts, PartBase().U32(0x7FFFFFFFu)));
  // Read as a signed number this count is -1, which a test against an upper bound alone would
  // accept.
  add("part list counting four billion children",
      Bytes::Chunk(kParts, PartBase().U32(0xFFFFFFFFu)));
  add("part list counting more children than it holds",
      Bytes::Chunk(kParts, PartBase().U32(3).Append(Bytes::Chunk(kParts, PartBase().U32(0)))));
  add("part child running past its list",
      Bytes::Chunk(kParts,
                   PartBase().U32(1).Append(Bytes::ChunkClaiming(kParts, 200, PartBase().U32(0)))));
  // Counts within a size that claims nearly 4 GB: only what is there is ever allocated.
  add("part list claiming 4 GB and half a billion children",
      Bytes::ChunkClaiming(
          kParts, 0xFFFFFFF0u,
          PartBase().U32(0x1FFFFFFFu).Append(Bytes::Chunk(kParts, PartBase().U32(0)))));
  {
    // The counts multiply to about 117 million slots. At 8 bytes of header each that is under 1
    // GB, so the claimed size alone does not rule them out.
    Bytes p;
    p.U32(0x00FFFFFF).U32(7).Append(GoodMaterial());
    add("material list claiming 4 GB and a hundred million materials",
        Bytes::ChunkClaiming(kList, 0xFFFFFFF0u, p));
  }
  // The material is valid and its class is known, so this slot is not left empty as it would be
  // for an unknown tag.
  add("part list holding a material",
      Bytes::Chunk(kParts, PartBase().U32(1).Append(GoodMaterial())));
  {
    // The damage is two levels down: the whole tree is refused.
    Bytes inner =
        Bytes::Chunk(kParts, PartBase().U32(1).Append(Bytes::Chunk(kParts, PartBase().U32(9))));
    // The innermost list counts 9 children and holds none, and its failure has to travel up
    // through both lists around it.
    add("corrupt grandchild", Bytes::Chunk(kParts, PartBase().U32(1).Append(inner)));
  }
  return cases;
}

class CorruptChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassRegistry::Reset();
    RegisterEngineClasses();
  }
  void TearDown() override { ClassRegistry::Reset(); }
};

}  // namespace

TEST_F(CorruptChunkTest, EveryDamagedChunkIsRefused) {
  for (const Case& c : CorruptCases()) {
    // Both modes are run because a loader can skip and measure by seeking in one and has only
    // reading in the other.
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (seekable ? "" : " (no seeking)"));
      std::unique_ptr<ClassItem> item(LoadExact(c.file.data, seekable));
      EXPECT_EQ(item, nullptr);
    }
  }
}

// A few bytes claiming gigabytes, with counts that fit the claim: the claim is checked against
// the stream before any loader sizes an allocation by it.
TEST_F(CorruptChunkTest, ClaimsPastTheStreamAreRefusedBeforeLoading) {
  Bytes mesh;
  mesh.U32(1).I32(-1).I32(7).F32(3).F32(0).F32(0).F32(0).I32(50000000).I32(0).I32(0);
  Bytes shape;
  // Even at four bytes each, 0x3FFFFF00 sequences come to 0xFFFFFC00, still below the claimed
  // size, so the count is consistent with the header.
  shape.U32(1).I32(-1).I32(0).F32(1).F32(0).F32(0).F32(0).U32(0).U32(0x3FFFFF00u);
  const Case cases[] = {
      {"mesh of fifty million vertices",
       Bytes::ChunkClaiming(RKMesh::kClassTag, 0xFFFFFFF0u, mesh)},
      {"shape of a billion sequences",
       Bytes::ChunkClaiming(RKShape::kClassTag, 0xFFFFFFF0u, shape)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string lines;
    // Debug text is gathered in the string passed as the second argument. The lambda captures
    // nothing, since the sink is a plain function with a context pointer.
    plat::SetDebugSink(
        [](const char* text, void* out) { static_cast<std::string*>(out)->append(text); }, &lines);
    std::unique_ptr<ClassItem> item(LoadExact(c.file.data, true));
    // The sink is removed before the string goes out of scope; a later message would otherwise be
    // appended to a destroyed object.
    plat::SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(item, nullptr);
    // A null result alone would also come from a loader that ran out of bytes, so the message is
    // what proves the claim was refused up front.
    EXPECT_NE(lines.find("more than the stream holds"), std::string::npos) << lines;
  }
}

TEST_F(CorruptChunkTest, TheSameFramesLoadWhenTheyAreWhole) {
  // Guards the table above: each damage is what refuses the chunk, not the frame around it.
  Bytes list;
  list.U32(2)
      .U32(1)
      .Append(GoodMaterial())
      .Append(Bytes::Chunk(kMat, MaterialPayload(3, 1, 4, std::string("abc\0", 4))));
  std::unique_ptr<ClassItem> a(LoadExact(Bytes::Chunk(kList, list).data, true));
  ASSERT_TRUE(a);
  EXPECT_STREQ(static_cast<RKMaterialList*>(a.get())->GetMaterial(1)->GetName(), "abc");
  Bytes inner =
      Bytes::Chunk(kParts, PartBase().U32(1).Append(Bytes::Chunk(kParts, PartBase().U32(0))));
  std::unique_ptr<ClassItem> b(
      LoadExact(Bytes::Chunk(kParts, PartBase().U32(1).Append(inner)).data, false));
  // Three nested lists load without seeking, the same shape as the corrupt grandchild case but
  // with a true count at the bottom.
  EXPECT_TRUE(b);
}

TEST_F(CorruptChunkTest, KindsAndTypesOutsideTheTableAreReadAsNull) {
  struct Case {
    // Either value out of range is enough: 4 is past the kinds and 3 past the types. The material
    // still loads, with both fields reset, even when the other one was valid.
    u32 kind, type;
  } cases[] = {{4, 1}, {0xFFFFFFFF, 0}, {3, 3}, {1, 0x80000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.type));
    std::unique_ptr<ClassItem> item(
        LoadExact(Bytes::Chunk(kMat, MaterialPayload(c.kind, c.type, 0, "")).data, true));
    ASSERT_TRUE(item);
    auto* m = static_cast<RKMaterial*>(item.get());
    EXPECT_EQ(m->kind, kMaterialNull);
    EXPECT_EQ(m->type, kMaterialUnlit);
    // Called to show that a null material stays undrawable afterwards, with shading mode 0.
    m->LoadTexture(nullptr, false);
    EXPECT_EQ(m->shadingMode, 0u);
    EXPECT_FALSE(m->IsDrawable());
  }
  // A name without its NUL is ended inside its field.
  std::unique_ptr<ClassItem> item(
      LoadExact(Bytes::Chunk(kMat, MaterialPayload(3, 1, 20, "twenty_characters_xy")).data, true));
  ASSERT_TRUE(item);
  // All 20 bytes are accepted, but the last gives way to the NUL, which leaves 19 characters.
  EXPECT_STREQ(static_cast<RKMaterial*>(item.get())->GetName(), "twenty_characters_x");
}

// A header may claim far more than its stream holds, and counts that fit the claim must not
// make a loader reserve memory for records that never arrive: each fails at the stream's end.
TEST_F(CorruptChunkTest, CountsWithinAClaimedButAbsentPayloadLoadAsNothing) {
  // Just under 2 GB, so the claim is still positive when taken as a signed size, unlike the
  // 0xFFFFFFF0 used above.
  constexpr u32 kClaim = 0x7FFFFF00u;
  const struct {
    const char* name;
    u32 tag;
    Bytes payload;
  } cases[] = {
      {"mesh vertices", RKMesh::kClassTag,
       Bytes().U32(1).Append(PartBase()).U32(0x04000000u).U32(0).U32(0)},
      {"animated mesh keyframes", RKAnimMesh::kClassTag,
       Bytes().U32(1).Append(PartBase()).U32(0).U32(1).U32(0x04000000u).U32(0)},
      {"BSP nodes", RKBSPPart::kClassTag,
       Bytes().U32(1).Append(PartBase()).U32(0).U32(0x04000000u)},
      {"shape sequences", RKShape::kClassTag,
       Bytes().U32(1).Append(PartBase()).U32(0).U32(0x10000000u)},
  };
  for (const auto& c : cases) {
    const Bytes chunk = Bytes::ChunkClaiming(c.tag, kClaim, c.payload);
    // The returned pointer is tested as a temporary, so an object that did load would be freed at
    // once.
    EXPECT_FALSE(LoadExact(chunk.data, true)) << c.name;
  }
}
