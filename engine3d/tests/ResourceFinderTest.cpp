/*
 * Checks how resource names are resolved, either through a stack of volume archives or, while that
 * stack is empty, along a search path on disk. The stack, the search path and the currently open
 * provider are state shared by the whole program, so the fixture sets the path before each test
 * and clears both afterwards. Test bodies write files and volumes into a work folder, push volumes
 * where needed, and mostly observe results through a helper that turns a lookup into a string. The
 * later tests cover path scopes, refused names and the lifetime of stream handles.
 */
#include "engine3d/ResourceFinder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine3d/tests/EngineTestUtil.h"
#include "foundation/VolumeStream.h"

using e3dtest::ReadRest;
using e3dtest::ToBytes;
using e3dtest::VolumeFile;

namespace {

class ResourceFinderTest : public e3dtest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ResourceFinder::SetSearchPath(".");
  }
  void TearDown() override {
    // Tests push addresses of their own local volumes, which have ended by now, so leftovers must
    // not stay for the next test. PopProvider returns null on an empty stack, which ends the loop.
    while (ResourceFinder::PopProvider()) {}
    ResourceFinder::SetSearchPath(".");
    DataFolderTest::TearDown();
  }

  // Opens, reads whole and closes a file through the finder; "<none>" when it is not found.
  static std::string Fetch(const char* name) {
    // The handle closes when this function returns, after ReadRest has built the string, so a
    // provider is free for the next Fetch.
    ResourceStream s = ResourceFinder::Open(name);
    if (!s) return "<none>";
    return ReadRest(*s);
  }
};

}  // namespace

TEST_F(ResourceFinderTest, ProvidersAreAskedTopDownAndTheDiskIsNotSearchedThen) {
  // The two volumes hold the same name in different case, so the answer shows which one was asked.
  // "Only.Common" exists only in the lower volume and is stored with kVolumeLZH.
  ASSERT_TRUE(e3dtest::WriteVolume(
      WorkFile("common.vol"),
      {{"shared.txt", ToBytes("common")}, {"Only.Common", ToBytes("c-only"), kVolumeLZH}}));
  ASSERT_TRUE(e3dtest::WriteVolume(WorkFile("region.vol"), {{"SHARED.TXT", ToBytes("region")}}));
  WriteHost(WorkFile("disk.txt"), "on disk");
  VolumeRStream common;
  VolumeRStream region;
  ASSERT_TRUE(common.Open(WorkFile("common.vol").c_str()));
  ASSERT_TRUE(region.Open(WorkFile("region.vol").c_str()));

  EXPECT_EQ(Fetch("disk.txt"), "on disk");  // no provider yet: the search path
  ResourceFinder::PushProvider(&common);
  ResourceFinder::PushProvider(&region);
  EXPECT_EQ(ResourceFinder::GetTopProvider(), &region);
  EXPECT_EQ(ResourceFinder::GetProviderCount(), 2);

  EXPECT_EQ(Fetch("shared.txt"), "region");  // the region's archive is asked first
  EXPECT_EQ(Fetch("only.common"), "c-only");
  // The file is still on disk and was found above; one pushed provider is enough to turn the disk
  // search off.
  EXPECT_EQ(Fetch("disk.txt"), "<none>");

  ResourceStream s = ResourceFinder::Open("Shared.Txt");
  // The handle points at the provider itself, not at a new stream, so resetting it must close the
  // entry without deleting the volume.
  ASSERT_EQ(s.get(), static_cast<StreamIO*>(&region));
  EXPECT_EQ(ResourceFinder::GetOpenProvider(), &region);
  s.reset();
  EXPECT_EQ(ResourceFinder::GetOpenProvider(), nullptr);
  EXPECT_EQ(ResourceFinder::GetProviderCount(), 2);
  EXPECT_EQ(Fetch("shared.txt"), "region");  // the provider serves the next open as well

  EXPECT_EQ(ResourceFinder::PopProvider(), &region);
  EXPECT_EQ(Fetch("shared.txt"), "common");
  // Replaces the top entry instead of stacking on it: common goes, the count stays 1, and the
  // second pop below finds nothing.
  ResourceFinder::SetTopProvider(&region);
  EXPECT_EQ(ResourceFinder::GetProviderCount(), 1);
  EXPECT_EQ(ResourceFinder::GetTopProvider(), &region);
  EXPECT_EQ(ResourceFinder::PopProvider(), &region);
  EXPECT_EQ(ResourceFinder::PopProvider(), nullptr);
  ResourceFinder::SetTopProvider(&common);  // pushes on an empty stack
  EXPECT_EQ(ResourceFinder::GetTopProvider(), &common);
}

TEST_F(ResourceFinderTest, DiskNamesMatchWithoutCaseAndWithEitherSeparator) {
  WriteHost(WorkFile("Art/Sub/Brick.BMP"), "brick");
  EXPECT_EQ(Fetch("art\\sub\\brick.bmp"), "brick");
  EXPECT_EQ(Fetch("ART/SUB/BRICK.bmp"), "brick");
  EXPECT_EQ(Fetch("brick.bmp"), "<none>");  // not along the search path
  // The search path gets the same leniency as names: other case, backslashes and a trailing
  // separator.
  ResourceFinder::SetSearchPath("art\\sub\\");
  EXPECT_EQ(Fetch("BRICK.BMP"), "brick");
  char buffer[260];
  // The result is the length of the path written, without the terminator; 0 means failure, whether
  // the file is missing or the buffer too small.
  const u32 n = ResourceFinder::Search("brick.bmp", sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buffer).size(), n);
  EXPECT_EQ(ResourceFinder::Search("brick.bmp", 4, buffer), 0u);  // does not fit
  EXPECT_EQ(ResourceFinder::Search("missing.bmp", sizeof buffer, buffer), 0u);
}

TEST_F(ResourceFinderTest, AScopeMakesTheDirectoryTheWholeSearchPathForItsDuration) {
  WriteHost(WorkFile("shapes/plane.rkm"), "list");
  WriteHost(WorkFile("shapes/skin.bmp"), "beside");
  WriteHost(WorkFile("skin.bmp"), "elsewhere");
  EXPECT_EQ(Fetch("skin.bmp"), "elsewhere");
  {
    // The name is split after its last separator, so the directory part keeps its backslash.
    SearchPathScope scope("shapes\\plane.rkm");
    EXPECT_TRUE(scope.IsActive());
    EXPECT_STREQ(scope.GetDirectory(), "shapes\\");
    EXPECT_STREQ(scope.GetFileName(), "plane.rkm");
    EXPECT_STREQ(ResourceFinder::GetSearchPath(), "shapes\\");
    EXPECT_EQ(Fetch(scope.GetFileName()), "list");
    EXPECT_EQ(Fetch("skin.bmp"), "beside");  // only the scope's directory is searched
  }
  // Leaving the block ended the scope, which put the previous path back.
  EXPECT_STREQ(ResourceFinder::GetSearchPath(), ".");
  {
    // Without a directory part there is nothing to switch to, so the scope stays inactive and the
    // path is untouched.
    SearchPathScope bare("plane.rkm");
    EXPECT_FALSE(bare.IsActive());
    EXPECT_STREQ(bare.GetFileName(), "plane.rkm");
    EXPECT_STREQ(ResourceFinder::GetSearchPath(), ".");
  }
  {
    SearchPathScope forward("shapes/plane.rkm");
    EXPECT_STREQ(forward.GetFileName(), "plane.rkm");
    EXPECT_EQ(Fetch("skin.bmp"), "beside");
  }
}

TEST_F(ResourceFinderTest, ALongSearchPathIsCut) {
  const std::string longPath(300, 'd');
  ResourceFinder::SetSearchPath(longPath.c_str());
  // Of 300 characters the first 259 are kept, which with the terminator makes 260.
  EXPECT_EQ(std::string(ResourceFinder::GetSearchPath()), longPath.substr(0, 259));
}

TEST_F(ResourceFinderTest, NamesThatLeaveTheDataAreRefused) {
  // Files that exist, reachable only by names the finder refuses.
  WriteHost(root_ + "/outside.txt", "secret");
  // This also creates the "inside" folder, so the refused names that pass through it start from a
  // real directory.
  WriteHost(WorkFile("inside/ok.txt"), "fine");
  // Covers parent steps with both separators, rooted names, drive letters with and without a
  // separator, and the empty name. "inside/.." would not even leave the folder, yet its ".."
  // component is enough for refusal.
  const char* refused[] = {"..\\outside.txt",
                           "../outside.txt",
                           "inside\\..\\..\\outside.txt",
                           "\\tmp\\outside.txt",
                           "/tmp/outside.txt",
                           "C:\\outside.txt",
                           "C:outside.txt",
                           "",
                           "inside/.."};
  for (const char* name : refused) {
    EXPECT_FALSE(ResourceFinder::IsSafeName(name)) << name;
    EXPECT_EQ(Fetch(name), "<none>") << name;
    SearchPathScope scope(name);
    EXPECT_FALSE(scope.IsValid()) << name;
    EXPECT_FALSE(scope.IsActive()) << name;
    EXPECT_STREQ(scope.GetFileName(), "") << name;
    EXPECT_STREQ(ResourceFinder::GetSearchPath(), ".");
  }
  EXPECT_EQ(Fetch("inside/ok.txt"), "fine");
  EXPECT_TRUE(ResourceFinder::IsSafeName("a..b\\c.d"));  // dots inside a name are no component
  EXPECT_EQ(Fetch(nullptr), "<none>");
}

TEST_F(ResourceFinderTest, ClosingAProviderThatLostItsFileKeepsIt) {
  ASSERT_TRUE(
      e3dtest::WriteVolume(WorkFile("a.vol"), {{"one", ToBytes("1")}, {"two", ToBytes("2")}}));
  VolumeRStream v;
  ASSERT_TRUE(v.Open(WorkFile("a.vol").c_str()));
  ResourceFinder::PushProvider(&v);
  ResourceStream first = ResourceFinder::Open("one");
  // Both handles now hold the same pointer, though only the later open is current. Resetting the
  // second clears that, so the first is released when its provider is no longer the open one; v is
  // a local object and must survive both.
  ResourceStream second = ResourceFinder::Open("two");  // the same provider now reads "two"
  ASSERT_EQ(first.get(), second.get());
  second.reset();
  first.reset();  // not the open provider any more: closed, never deleted
  EXPECT_EQ(ResourceFinder::GetProviderCount(), 1);
  EXPECT_EQ(Fetch("one"), "1");
}
