/*
 * Remembers the start directory and reads the installation source folder from an info file in it
 * or one level up.
 */
#include "app/InstallInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/Paths.h"
#include "platform/profile/Profile.h"

InstallInfo gInstallInfo;

void InstallInfo::Read(int flag) {
  if (!startDirectory_[0]) {
    std::snprintf(startDirectory_, sizeof startDirectory_, "%s",
                  plat::GetCurrentDirectory().c_str());
  }
  std::string file;
  if (flag == 0) {
    file = std::string(startDirectory_) + "\\Talmor.Inf";
  } else {
    const std::string start = startDirectory_;
    const size_t cut = start.find_last_of('\\');
    // The cut keeps its backslash: "C:\Sim\Bin" gives "C:\Sim\Talmor.Inf".
    file = (cut == std::string::npos ? std::string() : start.substr(0, cut + 1)) + "Talmor.Inf";
  }
  plat::GetPrivateProfileString("Misc", "SourceDir", "", sourceDir_, kPathSize, file.c_str());
  const size_t length = std::strlen(sourceDir_);
  // A value of 259 characters gets its backslash at index 259 and the terminator at 260, the last
  // element.
  if (length && sourceDir_[length - 1] != '\\') {
    sourceDir_[length] = '\\';
    sourceDir_[length + 1] = 0;
  }
}
