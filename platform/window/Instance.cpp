// One copy of the program at a time. Another process's windows cannot be searched on this
// desktop, so a lock file in the user folder stands for "a window of this class exists":
// a program that looks for its own class with FindWindow takes the lock when it creates an
// overlapped window of that class. A second copy's FindWindow then finds the lock held and
// answers a stand-in window; bringing that one forward leaves a request file, and the first
// copy comes to the front when it sees it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/kernel/Paths.h"
#include "platform/window/WindowImpl.h"

namespace plat::win {

namespace {

struct Lock {
  int fd = -1;
  int windows = 0;
  std::string path;
};

std::map<std::string, Lock>& Locks() {
  static std::map<std::string, Lock> locks;
  return locks;
}

std::vector<std::string>& Wanted() {
  static std::vector<std::string> names;
  return names;
}

std::vector<std::unique_ptr<WindowClass>>& RemoteClasses() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

std::string Key(const std::string& className) {
  std::string key;
  for (char c : className) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    key += ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || l == '_') ? l : '_';
  }
  return key;
}

std::string LockPath(const std::string& key) { return GetUserFolder() + "/" + key + ".instance"; }
std::string RaisePath(const std::string& key) { return GetUserFolder() + "/" + key + ".raise"; }

uint32_t gLastService = 0;
bool gServiced = false;

}  // namespace

bool InstanceClaim(Window* w) {
  if (!w || !w->cls) return false;
  std::string key = Key(w->cls->name);
  bool wanted = false;
  for (const std::string& name : Wanted()) wanted |= name == key;
  if (!wanted) return false;
  Lock& lock = Locks()[key];
  if (lock.fd < 0) {
    std::error_code ignored;
    std::filesystem::create_directories(GetUserFolder(), ignored);
    lock.path = LockPath(key);
    int fd = ::open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      DebugPrintf("Instance: another copy holds %s\n", lock.path.c_str());
      return false;
    }
    lock.fd = fd;
    ::unlink(RaisePath(key).c_str());
  }
  ++lock.windows;
  return true;
}

void InstanceRelease(Window* w) {
  if (!w || !w->cls || w->parent || (w->style & kWsPopup)) return;
  std::string key = Key(w->cls->name);
  auto found = Locks().find(key);
  if (found == Locks().end() || found->second.fd < 0) return;
  if (--found->second.windows > 0) return;
  ::flock(found->second.fd, LOCK_UN);
  ::close(found->second.fd);
  Locks().erase(found);
}

Hwnd InstanceFindRemote(const char* className) {
  State& s = S();
  std::string key = Key(className);
  bool known = false;
  for (const std::string& name : Wanted()) known |= name == key;
  if (!known) Wanted().push_back(key);
  auto held = Locks().find(key);
  if (held != Locks().end() && held->second.fd >= 0)
    return nullptr;  // ours, and no window of it now
  int fd = ::open(LockPath(key).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!busy) ::flock(fd, LOCK_UN);
  ::close(fd);
  if (!busy) return nullptr;
  // A stand-in for the other copy's window.
  auto cls = std::make_unique<WindowClass>();
  cls->name = className;
  cls->proc = DefWindowProc;
  cls->system = true;
  auto object = std::make_unique<Window>();
  Window* w = object.get();
  uint32_t value = s.windows.Add(std::move(object));
  if (!value) return nullptr;
  w->handle = HandleFromValue<Hwnd>(value);
  w->cls = cls.get();
  w->proc = DefWindowProc;
  w->style = kWsVisible | kWsCaption;
  w->created = true;
  w->remote = key;
  RemoteClasses().push_back(std::move(cls));
  return w->handle;
}

bool InstanceRequestRaise(Window* w) {
  if (!w || w->remote.empty()) return false;
  int fd = ::open(RaisePath(w->remote).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  ssize_t written = ::write(fd, pid.data(), pid.size());
  (void)written;
  ::close(fd);
  return true;
}

void InstanceServiceRequests() {
  if (Locks().empty()) return;
  uint32_t now = TimeGetTime();
  if (gServiced && now - gLastService < 200) return;
  gServiced = true;
  gLastService = now;
  for (auto& entry : Locks()) {
    std::string path = RaisePath(entry.first);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) continue;
    ::unlink(path.c_str());
    Hwnd main = GetMainWindow();
    if (!main) continue;
    GetHost()->Raise();
    if (IsIconic(main)) {
      ShowWindow(main, kSwRestore);
    } else {
      SetForegroundWindow(GetLastActivePopup(main));
    }
  }
}

void InstanceReset() {
  State& s = S();
  std::vector<uint32_t> proxies;
  s.windows.ForEach([&](uint32_t handle, Window* w) {
    if (!w->remote.empty()) proxies.push_back(handle);
  });
  for (uint32_t h : proxies) s.windows.Remove(h);
  RemoteClasses().clear();
  for (auto& entry : Locks()) {
    if (entry.second.fd >= 0) {
      ::flock(entry.second.fd, LOCK_UN);
      ::close(entry.second.fd);
    }
  }
  Locks().clear();
  Wanted().clear();
  gLastService = 0;
  gServiced = false;
}

}  // namespace plat::win
