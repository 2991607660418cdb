// The context-help texts "help\<letter>popups.bin" and the help topics
// "help\<letter>popups.hlp" of five languages (UK English reads the English ones), from the
// translated sources resources/<language>/helptexts.txt. Each file is read back through
// the help viewer's reader.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/help/Help.h"
#include "tools/datagen/DataGen.h"

namespace datagen {

namespace {

struct Language {
  const char* folder;
  char letter;
};
constexpr Language kLanguages[] = {
    {"english", 'e'}, {"french", 'f'}, {"german", 'g'}, {"italian", 'i'}, {"spanish", 's'}};

struct Popup {
  uint32_t key, topic;
  std::string text;
};

// The sources are UTF-8; the program draws 8-bit Latin-1 texts. A character Latin-1 lacks
// becomes "?" and sets lost.
std::string ToLatin1(const std::string& utf8, bool* lost = nullptr) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // Two-byte sequences reach U+07FF; only those up to U+00FF have a Latin-1 character.
      unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += code <= 0xFF ? static_cast<char>(code) : '?';
      if (code > 0xFF && lost) *lost = true;
    } else {
      out += '?';
      if (lost) *lost = true;
      // One mark for the whole character, not one per continuation byte.
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t bar = line.find('|', start);
    if (bar == std::string::npos) break;
    parts.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  parts.push_back(line.substr(start));
  return parts;
}

bool ReadSource(const std::string& path, std::vector<Popup>* popups,
                std::vector<plat::help::Topic>* topics) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "help texts: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> p = Split(line);
    // A character the 8-bit texts cannot hold would show as "?": the translation needs a
    // Latin-1 spelling ("oe" for the ligature).
    bool lost = false;
    ToLatin1(line, &lost);
    if (lost) {
      std::fprintf(stderr, "help texts: a character outside Latin-1 in %s: %s\n", path.c_str(),
                   line.c_str());
      return false;
    }
    if (p.size() != 4) {
      std::fprintf(stderr, "help texts: bad line in %s: %s\n", path.c_str(), line.c_str());
      return false;
    }
    auto number = static_cast<uint32_t>(std::strtoul(p[1].c_str(), nullptr, 0));
    if (p[0] == "topic") {
      topics->push_back({number, ToLatin1(p[2]), ToLatin1(p[3])});
    } else if (p[0] == "popup") {
      uint32_t topic =
          p[2] == "-" ? 0xFFFFFFFFu : static_cast<uint32_t>(std::strtoul(p[2].c_str(), nullptr, 0));
      popups->push_back({number, topic, ToLatin1(p[3])});
    }
  }
  return true;
}

void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> PopupFile(const std::vector<Popup>& popups) {
  std::vector<uint8_t> out(4 + 12 * popups.size(), 0);
  Put32(&out, 0, static_cast<uint32_t>(popups.size()));
  for (size_t i = 0; i < popups.size(); ++i) {
    Put32(&out, 4 + 12 * i, popups[i].key);
    Put32(&out, 8 + 12 * i, static_cast<uint32_t>(out.size()));
    Put32(&out, 12 + 12 * i, popups[i].topic);
    out.insert(out.end(), popups[i].text.begin(), popups[i].text.end());
    out.push_back(0);
  }
  return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Every popup's topic must be one the language's help file holds.
bool TopicsKnown(const std::vector<Popup>& popups, const std::vector<plat::help::Topic>& topics) {
  for (const Popup& p : popups) {
    if (p.topic == 0xFFFFFFFFu) continue;
    bool found = false;
    for (const plat::help::Topic& t : topics) found = found || t.number == p.topic;
    if (!found) {
      std::fprintf(stderr, "help texts: text %08X links to missing topic %u\n", p.key, p.topic);
      return false;
    }
  }
  return true;
}

bool EmitHelpFiles(Context& context) {
  for (const Language& l : kLanguages) {
    std::vector<Popup> popups;
    std::vector<plat::help::Topic> topics;
    std::string source = context.sourceDir + "/resources/" + l.folder + "/helptexts.txt";
    if (!ReadSource(source, &popups, &topics) || !TopicsKnown(popups, topics)) return false;
    std::string base = std::string("help/") + l.letter + "popups";
    std::vector<uint8_t> hlp = plat::help::WriteTopics(topics);
    std::vector<plat::help::Topic> back;
    if (!plat::help::ParseTopics(hlp.data(), hlp.size(), &back) || back.size() != topics.size()) {
      std::fprintf(stderr, "help texts: %s.hlp does not read back\n", base.c_str());
      return false;
    }
    if (!Write(context.ProgramPath(base + ".bin"), PopupFile(popups)) ||
        !Write(context.ProgramPath(base + ".hlp"), hlp))
      return false;
  }
  return true;
}

}  // namespace

KESTRO_DATAGEN_EMITTER("help texts", 90, EmitHelpFiles);

}  // namespace datagen
