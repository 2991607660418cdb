// The files a build tool read from the system rather than from the repository or the build
// tree (fonts, voices, anything installed by a package). Each tool writes them one path a
// line when asked to (--system-files <list>); the package check then asks which Debian
// package holds each and whether build.sh installs it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace buildtools {

class SystemFileLog {
 public:
  void Note(const std::string& path) {
    files_.insert(std::filesystem::absolute(path).lexically_normal().string());
  }

  // An empty list is still written, so a tool that ran is told from one that did not.
  bool Write(const std::string& listPath) const {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::string temp = listPath + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (const std::string& file : files_) ok = std::fprintf(f, "%s\n", file.c_str()) > 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok && std::rename(temp.c_str(), listPath.c_str()) == 0;
  }

 private:
  std::set<std::string> files_;
};

inline SystemFileLog& SystemFiles() {
  static SystemFileLog log;
  return log;
}

}  // namespace buildtools
