#include "app/InstallInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"

namespace {

class InstallInfoTest : public testsupport::ScratchTest {};

// The info file beside or above the start directory names the source folder, which always
// ends with a backslash; without the file or its key there is none.
TEST_F(InstallInfoTest, TheSourceFolderComesFromTheInfoFile) {
  const std::tuple<int, std::string, std::string, std::string> cases[] = {
      {1, "/Talmor.Inf", "[Misc]\nSourceDir=\\media\\disc\n", "\\media\\disc\\"},
      {1, "/Talmor.Inf", "[Misc]\nSourceDir=\\media\\disc\\\n", "\\media\\disc\\"},
      {0, "/program/Talmor.Inf", "[Misc]\nSourceDir=D:\\\n", "D:\\"},
      {1, "/Talmor.Inf", "[Misc]\nOther=1\n", ""},
      {1, "/elsewhere.inf", "[Misc]\nSourceDir=\\x\n", ""},
      // A value too long for a path keeps its first 259 characters and still gets its
      // separator.
      {1, "/Talmor.Inf", "[Misc]\nSourceDir=" + std::string(300, 'd') + "\n",
       std::string(259, 'd') + "\\"},
  };
  for (const auto& [flag, name, content, source] : cases) {
    HostFiles::WriteHost(root_ + name, content);
    InstallInfo info;
    info.Read(flag);
    EXPECT_EQ(info.GetSourceDir(), source) << name << " " << content;
    EXPECT_STREQ(info.GetStartDirectory(), plat::GetCurrentDirectory().c_str());
    std::remove((root_ + name).c_str());
  }
}

// Started in a folder below the info file, flag 1 looks in the folder above the start.
TEST_F(InstallInfoTest, TheInfoFileIsLookedForAboveTheStartDirectory) {
  HostFiles::WriteHost(work_ + "/b/marker", "");
  HostFiles::WriteHost(work_ + "/Talmor.Inf", "[Misc]\nSourceDir=\\from\\a\n");
  HostFiles::WriteHost(work_ + "/b/Talmor.Inf", "[Misc]\nSourceDir=\\from\\b\n");
  ASSERT_TRUE(plat::SetCurrentDirectory((work_ + "/b").c_str()));
  InstallInfo info;
  info.Read(1);
  EXPECT_STREQ(info.GetSourceDir(), "\\from\\a\\");
  info.Read(0);
  EXPECT_STREQ(info.GetSourceDir(), "\\from\\b\\");
}

// The start directory is the one current at the first reading.
TEST_F(InstallInfoTest, TheStartDirectoryIsTakenOnce) {
  InstallInfo info;
  info.Read(1);
  const std::string start = info.GetStartDirectory();
  ASSERT_FALSE(start.empty());
  HostFiles::WriteHost(work_ + "/marker", "");
  ASSERT_TRUE(plat::SetCurrentDirectory(work_.c_str()));
  info.Read(1);
  EXPECT_EQ(info.GetStartDirectory(), start);
}

}  // namespace
