/*
 * Reads and edits INI files without a cache: each call that needs the contents loads the file into
 * a list of classified lines and searches it. A write changes that list and saves all of it again.
 * Lines keep their raw text beside the parsed name and value, so comments and malformed lines
 * survive an edit. Names are compared without regard to ASCII case, and the first match wins. Save
 * writes a temporary file and renames it into place, and failed writes leave their reason in
 * SetLastError. The commit hook is the only state kept here between calls.
 */
#include "platform/profile/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/kernel/FileFaults.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/base/HostErrors.h"

namespace plat {

namespace {

// Atomic, so that it can be set while another thread is saving; null means that no hook runs.
std::atomic<ProfileCommitHook> gCommitHook{nullptr};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Used for default values, which lose trailing blanks but keep leading ones.
std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

// Folds only A to Z; any other bytes, such as those of accented letters, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Foreign is a line that opens a bracket and never closes it. It is kept in the file but matches
// no lookup.
enum class Kind { Blank, Comment, Section, Key, Foreign };

// Save writes only raw, while lookups use name and value. A changed line must therefore go through
// Classify again, so that the two agree.
struct Line {
  std::string raw;  // as it stands in the file, without its line end
  Kind kind = Kind::Foreign;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed, quotes kept
};

// Splits one line into its parts: " Width = 80 " becomes a key with name "Width" and value "80". A
// semicolon starts a comment only as the first character that is not blank; later in the line it
// belongs to the value.
Line Classify(std::string raw, bool first) {
  Line line;
  line.raw = std::move(raw);
  std::string_view text(line.raw);
  // A UTF-8 byte order mark would hide a section header on the first line. It is skipped for
  // parsing only and stays in raw, so it is written back.
  if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string t = Trim(text);
  if (t.empty()) {
    line.kind = Kind::Blank;
  } else if (t[0] == ';') {
    line.kind = Kind::Comment;
  } else if (t[0] == '[') {
    size_t close = t.find(']');
    if (close == std::string::npos) {
      line.kind = Kind::Foreign;
    } else {
      line.kind = Kind::Section;
      // Anything after the first closing bracket is ignored for the name.
      line.name = Trim(std::string_view(t).substr(1, close - 1));
    }
  } else {
    line.kind = Kind::Key;
    size_t equals = t.find('=');
    if (equals == std::string::npos) {
      // A line without "=" counts as a key with an empty value.
      line.name = t;
    } else {
      line.name = Trim(std::string_view(t).substr(0, equals));
      // Only the first "=" separates, so "a=b=c" has the value "b=c".
      line.value = Trim(std::string_view(t).substr(equals + 1));
    }
  }
  return line;
}

struct Profile {
  std::vector<Line> lines;

  // Index of the first section header with this name, or -1.
  int FindSection(std::string_view section) const {
    // A later section with the same name is never reached by name.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == Kind::Section && SameName(lines[i].name, section))
        return static_cast<int>(i);
    }
    return -1;
  }
  // One past the last line of the section whose header is at index header.
  size_t SectionEnd(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
    return i;
  }
  int FindKey(int header, std::string_view key) const {
    // Accepts the -1 of a failed FindSection, so callers can chain the two without a test between
    // them.
    if (header < 0) return -1;
    size_t end = SectionEnd(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
      if (lines[i].kind == Kind::Key && SameName(lines[i].name, key)) return static_cast<int>(i);
    }
    return -1;
  }
  // Where a new line of the section goes: after its last line that is not blank.
  size_t InsertionPoint(int header) const {
    size_t end = SectionEnd(header);
    // With a header at 4, keys at 5 and 6, a blank line at 7 and the next header at 8, this
    // returns 7, so the blank line still separates the sections. A section without content gives
    // the line after its header.
    size_t at = static_cast<size_t>(header) + 1;
    for (size_t i = at; i < end; ++i) {
      if (lines[i].kind != Kind::Blank) at = i + 1;
    }
    return at;
  }
};

Profile Load(const char* fileName) {
  Profile profile;
  if (!fileName || !fileName[0]) return profile;
  std::string path = ResolvePathForRead(fileName);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return profile;  // a missing file reads as empty
  struct stat st;
  // Opening a directory for reading succeeds on POSIX systems, so it has to be ruled out here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return profile;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  size_t start = 0;
  // A line end at the very end of the file adds no empty line: "a\r\nb\r\n" gives just "a" and
  // "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    // Save ends each line with "\r\n", so a carriage return kept here would be doubled on every
    // write.
    if (stop > start && text[stop - 1] == '\r') --stop;
    profile.lines.push_back(Classify(text.substr(start, stop - start), profile.lines.empty()));
    start = end + 1;
  }
  return profile;
}

// AdmitWrite sets how many bytes may be written. If it admits 100 of 250, those 100 are written
// and the call then fails with the error it supplied.
bool WriteAll(int fd, const std::string& text) {
  uint32_t faultError = kErrorSuccess;
  const size_t admitted = detail::AdmitWrite(text.size(), &faultError);
  size_t done = 0;
  while (done < admitted) {
    ssize_t n = write(fd, text.data() + done, admitted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      SetLastError(n < 0 ? detail::ErrorFromErrno(errno) : kErrorDiskFull);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (admitted < text.size()) {
    SetLastError(faultError);
    return false;
  }
  return true;
}

// Writes the whole file under a temporary name and renames it over the old one, so that
// the file on disk is always either the old or the new content.
bool Save(const Profile& profile, const char* fileName) {
  std::string path = ResolvePathForWrite(fileName);
  struct stat st;
  bool existed = stat(path.c_str(), &st) == 0;
  // A rename needs write permission only on the directory, so without this test a read-only file
  // would be replaced.
  if (existed && (S_ISDIR(st.st_mode) || access(path.c_str(), W_OK) != 0)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  std::string text;
  // Every line, the last included, gets "\r\n", so a file with plain "\n" line ends is converted
  // by its first write.
  for (const Line& line : profile.lines) {
    text += line.raw;
    text += "\r\n";
  }
  // The temporary file sits beside the target, because rename cannot move a file to another file
  // system.
  std::string temp = path + ".kestro-tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    // With O_CREAT, ENOENT means that a directory in the path is missing, not the file itself.
    SetLastError(errno == ENOENT ? kErrorPathNotFound : detail::ErrorFromErrno(errno));
    return false;
  }
  bool ok = WriteAll(fd, text);
  // The new file keeps the permissions of the one it replaces.
  if (ok && existed) (void)fchmod(fd, st.st_mode & 07777);
  // The data goes to disk before the rename, so that a crash cannot leave the new name on
  // unwritten content. EINVAL and EROFS mean that the file does not support syncing and are let
  // through.
  if (ok && fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    SetLastError(detail::ErrorFromErrno(errno));
    ok = false;
  }
  // The file is closed in every case, but a close error is reported only if no earlier step
  // failed, so the first error stands.
  if (close(fd) != 0 && ok) {
    SetLastError(detail::ErrorFromErrno(errno));
    ok = false;
  }
  ProfileCommitHook hook = gCommitHook.load();
  // The hook sees the finished temporary file before it replaces the old one; returning false
  // abandons the save.
  if (ok && hook && !hook(temp.c_str(), path.c_str())) {
    SetLastError(kErrorWriteFault);
    ok = false;
  }
  uint32_t faultError = kErrorSuccess;
  if (ok && !detail::AdmitRename(&faultError)) {
    SetLastError(faultError);
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    SetLastError(detail::ErrorFromErrno(errno));
    ok = false;
  }
  // After any failure the temporary file is removed; the old file has not been touched.
  if (!ok) unlink(temp.c_str());
  return ok;
}

// A value may not break the file into more lines than the one it is written on.
std::string OneLine(const char* text) {
  std::string out(text);
  size_t cut = out.find_first_of("\r\n");
  if (cut != std::string::npos) out.resize(cut);
  return out;
}

std::string StripQuotes(const std::string& value) {
  // Removes one matching pair only. The size test keeps a single quote character from counting as
  // both ends.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Copies a list of NUL-terminated strings with a final NUL, truncated the Win32 way.
uint32_t CopyList(const std::vector<std::string>& items, char* buffer, uint32_t size) {
  // The strings "ab" and "c" make a list of 5 bytes. A buffer of 6 holds it with the final NUL and
  // the result is 5; a buffer of 5 gets the first 3 bytes and two NULs, and the result is 3.
  std::string list;
  for (const std::string& item : items) {
    list += item;
    list.push_back('\0');
  }
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    // An empty list still ends in two NULs, for callers that look for a double NUL.
    if (list.empty() && size >= 2) buffer[1] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

// Names come in file order, and a key that occurs twice is listed twice.
std::vector<std::string> KeyNames(const Profile& profile, int header) {
  std::vector<std::string> names;
  if (header < 0) return names;
  size_t end = profile.SectionEnd(header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (profile.lines[i].kind == Kind::Key) names.push_back(profile.lines[i].name);
  }
  return names;
}

std::vector<std::string> SectionNames(const Profile& profile) {
  std::vector<std::string> names;
  for (const Line& line : profile.lines) {
    if (line.kind == Kind::Section) names.push_back(line.name);
  }
  return names;
}

// The value of [section] key, or false when the section or the key is missing.
bool Lookup(const Profile& profile, const char* section, const char* key, std::string* value) {
  int header = profile.FindSection(Trim(section));
  int at = profile.FindKey(header, Trim(key));
  if (at < 0) return false;
  *value = StripQuotes(profile.lines[static_cast<size_t>(at)].value);
  return true;
}

}  // namespace

void SetProfileCommitHook(ProfileCommitHook hook) { gCommitHook.store(hook); }

std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const char* fileName) {
  std::string value;
  // A key that exists with an empty value returns the empty string, not the default.
  if (section && key && Lookup(Load(fileName), section, key, &value)) return value;
  return TrimRight(defaultValue ? defaultValue : "");
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, uint32_t size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  Profile profile = Load(fileName);
  // A null section asks for all section names, and a null key for the key names of one section.
  if (!section) return CopyList(SectionNames(profile), buffer, size);
  if (!key) return CopyList(KeyNames(profile, profile.FindSection(Trim(section))), buffer, size);
  std::string value;
  if (!Lookup(profile, section, key, &value)) value = TrimRight(defaultValue ? defaultValue : "");
  // Leaves room for the NUL: "hello" in a buffer of 4 becomes "hel", and the result is 3.
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(value.size(), size - 1));
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return count;
}

// Converts as far as the digits go: "0x1F" gives 31, "-12abc" gives -12 and "abc" gives 0. The
// default is used only when the key is missing or its value is empty.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* fileName) {
  std::string value;
  if (!section || !key || !Lookup(Load(fileName), section, key, &value)) return defaultValue;
  if (value.empty()) return defaultValue;
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  uint32_t base = 10;
  // Only a letter after the zero changes the base, so "010" is decimal 10. A lone "0" has no
  // second character and stays decimal.
  if (i + 1 < value.size() && value[i] == '0') {
    char p = value[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t result = 0;
  for (; i < value.size(); ++i) {
    char c = value[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    // Hex letters are decoded for every base, so this is what stops "12a" at 12 in decimal.
    if (digit >= base) break;
    result = result * base + digit;  // wraps at 32 bits, as the system's conversion does
  }
  // Negated as an unsigned number, where wrapping is well defined; negating the most negative
  // int32_t would overflow.
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
}

// Sets, adds or deletes by what is null: a null value deletes the key, and a null key deletes the
// whole section.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (!fileName || !fileName[0]) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (!section) {
    if (!key && !value) return true;  // a request to flush: nothing is cached
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  Profile profile = Load(fileName);
  std::string sectionName = Trim(section);
  int header = profile.FindSection(sectionName);
  if (!key) {
    // Deleting what is not there succeeds without rewriting the file.
    if (header < 0) return true;
    size_t end = profile.SectionEnd(header);
    // Removes the header and everything up to the next header, comments and blank lines included.
    profile.lines.erase(profile.lines.begin() + header,
                        profile.lines.begin() + static_cast<long>(end));
    return Save(profile, fileName);
  }
  std::string keyName = Trim(key);
  int at = profile.FindKey(header, keyName);
  if (!value) {
    if (at < 0) return true;
    profile.lines.erase(profile.lines.begin() + at);
    return Save(profile, fileName);
  }
  std::string text = OneLine(value);
  if (at >= 0) {
    Line& line = profile.lines[static_cast<size_t>(at)];
    // Keeps the key's spelling from the file rather than the caller's; any spaces around the old
    // "=" are lost.
    line = Classify(line.name + "=" + text, at == 0);
  } else if (header >= 0) {
    size_t where = profile.InsertionPoint(header);
    profile.lines.insert(profile.lines.begin() + static_cast<long>(where),
                         Classify(keyName + "=" + text, false));
  } else {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!profile.lines.empty() && profile.lines.back().kind != Kind::Blank) {
      profile.lines.push_back(Classify("", false));
    }
    profile.lines.push_back(Classify("[" + sectionName + "]", profile.lines.empty()));
    profile.lines.push_back(Classify(keyName + "=" + text, false));
  }
  return Save(profile, fileName);
}

// Returns "name=value" for each key and the bare name for a key without "=", leaving out comments.
// Unlike a lookup of one key, it keeps the quotes around values.
std::vector<std::string> GetPrivateProfileSection(const char* section, const char* fileName) {
  std::vector<std::string> out;
  if (!section) return out;
  Profile profile = Load(fileName);
  int header = profile.FindSection(Trim(section));
  if (header < 0) return out;
  size_t end = profile.SectionEnd(header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    const Line& line = profile.lines[i];
    if (line.kind != Kind::Key) continue;
    out.push_back(line.raw.find('=') == std::string::npos ? line.name
                                                          : line.name + "=" + line.value);
  }
  return out;
}

// Replaces the body of a section but leaves an existing header as it stands, or appends a new
// section at the end of the file.
bool WritePrivateProfileSection(const char* section, const std::vector<std::string>& lines,
                                const char* fileName) {
  if (!section || !fileName || !fileName[0]) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  Profile profile = Load(fileName);
  std::string sectionName = Trim(section);
  int header = profile.FindSection(sectionName);
  std::vector<Line> body;
  for (const std::string& text : lines) {
    Line line = Classify(OneLine(text.c_str()), false);
    // Blank lines from the caller are dropped; comments are kept.
    if (line.kind != Kind::Blank) body.push_back(std::move(line));
  }
  if (header < 0) {
    if (!profile.lines.empty() && profile.lines.back().kind != Kind::Blank) {
      profile.lines.push_back(Classify("", false));
    }
    profile.lines.push_back(Classify("[" + sectionName + "]", profile.lines.empty()));
    profile.lines.insert(profile.lines.end(), body.begin(), body.end());
    return Save(profile, fileName);
  }
  size_t begin = static_cast<size_t>(header) + 1;
  size_t end = profile.SectionEnd(header);
  // Worked out before the erase, which shifts the lines and makes end stale.
  bool followed = end < profile.lines.size();
  profile.lines.erase(profile.lines.begin() + static_cast<long>(begin),
                      profile.lines.begin() + static_cast<long>(end));
  // The erase also took the blank line before the next header, so one is put back.
  if (followed) body.push_back(Classify("", false));
  profile.lines.insert(profile.lines.begin() + static_cast<long>(begin), body.begin(), body.end());
  return Save(profile, fileName);
}

std::vector<std::string> GetPrivateProfileSectionNames(const char* fileName) {
  return SectionNames(Load(fileName));
}

}  // namespace plat
