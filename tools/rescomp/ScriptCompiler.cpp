/*
 * Turns resource script text into entries of a resource store. Compilation has two passes over
 * shared state: Lex fills one flat token list, running #include and #define as it meets them, and
 * Run then walks that list by recursive descent, with one method for each kind of resource. A
 * finished resource is encoded and handed to the store writer, with images, bitmaps and palettes
 * coming from the painters. Script text is UTF-8 until ToWindows1252 converts it for the store.
 * The parser does not start if lexing reported an error, and it stops at its first syntax error.
 */
#include "tools/rescomp/ScriptCompiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tools/rescomp/Painters.h"

namespace rescomp {

namespace {

using plat::DialogItemTemplate;
using plat::DialogTemplate;
using plat::NameOrOrdinal;
using plat::ResourceKey;
using plat::StoreAccel;
using plat::StoreMenuItem;

// ---- Symbols the scripts may use ----

const std::map<std::string, int64_t>& BuiltinSymbols() {
  // Built once, on the first call. Keys are case-sensitive, unlike the script's keywords, and
  // several names may share a value, as WS_GROUP and WS_MINIMIZEBOX do with 0x00020000.
  static const std::map<std::string, int64_t> table = [] {
    std::map<std::string, int64_t> t = {
        // Window styles.
        {"WS_OVERLAPPED", 0},
        {"WS_POPUP", 0x80000000LL},
        {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000},
        {"WS_VISIBLE", 0x10000000},
        {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000},
        {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000},
        {"WS_BORDER", 0x00800000},
        {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000},
        {"WS_HSCROLL", 0x00100000},
        {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000},
        {"WS_GROUP", 0x00020000},
        {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_EX_DLGMODALFRAME", 0x1},
        {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_TRANSPARENT", 0x20},
        {"WS_EX_TOOLWINDOW", 0x80},
        {"WS_EX_CLIENTEDGE", 0x200},
        {"WS_EX_CONTEXTHELP", 0x400},
        {"WS_EX_STATICEDGE", 0x20000},
        // Dialog styles.
        {"DS_ABSALIGN", 0x1},
        {"DS_SYSMODAL", 0x2},
        {"DS_3DLOOK", 0x4},
        {"DS_FIXEDSYS", 0x8},
        {"DS_SETFONT", 0x40},
        {"DS_MODALFRAME", 0x80},
        {"DS_NOIDLEMSG", 0x100},
        {"DS_SETFOREGROUND", 0x200},
        {"DS_CONTROL", 0x400},
        {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000},
        {"DS_CONTEXTHELP", 0x2000},
        // Static styles.
        {"SS_LEFT", 0x0},
        {"SS_CENTER", 0x1},
        {"SS_RIGHT", 0x2},
        {"SS_ICON", 0x3},
        {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5},
        {"SS_WHITERECT", 0x6},
        {"SS_BLACKFRAME", 0x7},
        {"SS_SIMPLE", 0xB},
        {"SS_LEFTNOWORDWRAP", 0xC},
        {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE},
        {"SS_ETCHEDHORZ", 0x10},
        {"SS_NOPREFIX", 0x80},
        {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200},
        {"SS_RIGHTJUST", 0x400},
        {"SS_REALSIZEIMAGE", 0x800},
        {"SS_SUNKEN", 0x1000},
        {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000},
        // Button styles.
        {"BS_PUSHBUTTON", 0x0},
        {"BS_DEFPUSHBUTTON", 0x1},
        {"BS_CHECKBOX", 0x2},
        {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4},
        {"BS_3STATE", 0x5},
        {"BS_AUTO3STATE", 0x6},
        {"BS_GROUPBOX", 0x7},
        {"BS_AUTORADIOBUTTON", 0x9},
        {"BS_OWNERDRAW", 0xB},
        {"BS_LEFTTEXT", 0x20},
        {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80},
        {"BS_LEFT", 0x100},
        {"BS_RIGHT", 0x200},
        {"BS_CENTER", 0x300},
        {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800},
        {"BS_VCENTER", 0xC00},
        {"BS_PUSHLIKE", 0x1000},
        {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000},
        {"BS_FLAT", 0x8000},
        // Edit, list and combo box styles.
        {"ES_LEFT", 0x0},
        {"ES_CENTER", 0x1},
        {"ES_RIGHT", 0x2},
        {"ES_MULTILINE", 0x4},
        {"ES_AUTOVSCROLL", 0x40},
        {"ES_AUTOHSCROLL", 0x80},
        {"ES_READONLY", 0x800},
        {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        {"LBS_NOTIFY", 0x1},
        {"LBS_SORT", 0x2},
        {"LBS_OWNERDRAWFIXED", 0x10},
        {"LBS_HASSTRINGS", 0x40},
        {"LBS_NOINTEGRALHEIGHT", 0x100},
        {"CBS_DROPDOWN", 0x2},
        {"CBS_DROPDOWNLIST", 0x3},
        {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200},
        // Dialog result ids.
        {"IDOK", 1},
        {"IDCANCEL", 2},
        {"IDABORT", 3},
        {"IDRETRY", 4},
        {"IDIGNORE", 5},
        {"IDYES", 6},
        {"IDNO", 7},
        {"IDC_STATIC", -1},
        // Virtual keys.
        {"VK_LBUTTON", 0x01},
        {"VK_RBUTTON", 0x02},
        {"VK_MBUTTON", 0x04},
        {"VK_BACK", 0x08},
        {"VK_TAB", 0x09},
        {"VK_CLEAR", 0x0C},
        {"VK_RETURN", 0x0D},
        {"VK_SHIFT", 0x10},
        {"VK_CONTROL", 0x11},
        {"VK_MENU", 0x12},
        {"VK_PAUSE", 0x13},
        {"VK_CAPITAL", 0x14},
        {"VK_ESCAPE", 0x1B},
        {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21},
        {"VK_NEXT", 0x22},
        {"VK_END", 0x23},
        {"VK_HOME", 0x24},
        {"VK_LEFT", 0x25},
        {"VK_UP", 0x26},
        {"VK_RIGHT", 0x27},
        {"VK_DOWN", 0x28},
        {"VK_SNAPSHOT", 0x2C},
        {"VK_INSERT", 0x2D},
        {"VK_DELETE", 0x2E},
        {"VK_HELP", 0x2F},
        {"VK_MULTIPLY", 0x6A},
        {"VK_ADD", 0x6B},
        {"VK_SEPARATOR", 0x6C},
        {"VK_SUBTRACT", 0x6D},
        {"VK_DECIMAL", 0x6E},
        {"VK_DIVIDE", 0x6F},
        {"VK_NUMLOCK", 0x90},
        {"VK_SCROLL", 0x91},
    };
    // The digit keys of the numeric pad follow each other from 0x60, so VK_NUMPAD7 is 0x67.
    for (int i = 0; i <= 9; ++i) t["VK_NUMPAD" + std::to_string(i)] = 0x60 + i;
    // Counting starts at 1, so the base is one below the first key: VK_F1 is 0x6F + 1 = 0x70 and
    // VK_F24 is 0x87.
    for (int i = 1; i <= 24; ++i) t["VK_F" + std::to_string(i)] = 0x6F + i;
    return t;
  }();
  return table;
}

// ---- Tokens ----

enum class Tok { Ident, Number, String, Punct, End };

// A default-built token is the end marker, which Peek relies on. The number field has meaning for
// Number tokens and text for the other kinds; a macro's tokens carry the place where the macro was
// used.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier, decoded string (UTF-8) or punctuation
  int64_t number = 0;
  std::string where;  // "file:line"
};

// Fixed ASCII ranges keep the answer independent of the C locale and give a plain false for the
// bytes of a multi-byte UTF-8 character.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Changes ASCII letters alone, which is enough for keywords and window class names; other bytes
// pass through as they are.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  return text;
}

// Compiles one script. Errors come in two strengths: Error records a message and lets work go on,
// so one run can report several, while Fail also stops the parser. Lex has to be finished before
// Run, because the parser holds references into tokens_ that a later push_back could invalidate.
class Compiler {
 public:
  Compiler(plat::ResourceStoreWriter* writer, CompileResult* result)
      : writer_(writer), result_(result) {}

  // Clears ok but leaves failed_ alone, so a caller that goes on after this still ends with a
  // failed result.
  void Error(const std::string& where, const std::string& message) {
    result_->ok = false;
    result_->errors.push_back(where + ": " + message);
  }

  // Tokenises a file into tokens_, running #include and #define.
  void Lex(const std::string& text, const std::string& label, const std::string& folder,
           int depth) {
    // Stops a file that includes itself, directly or through others. The script is depth 0, and
    // each #include or #define value adds one, so depth 16 is still lexed and 17 is refused.
    if (depth > 16) {
      Error(label, "#include nested too deeply");
      return;
    }
    size_t i = 0;
    int line = 1;
    bool lineStart = true;
    // Captures line by reference, so it gives the line reached at the moment of the call.
    auto where = [&]() { return label + ":" + std::to_string(line); };
    while (i < text.size()) {
      char c = text[i];
      if (c == '\n') {
        ++line;
        ++i;
        lineStart = true;
        continue;
      }
      // lineStart is left as it is, so an indented # still counts as the first thing on its line.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      // Stops in front of the newline rather than behind it, so that the newline branch above
      // counts the line and sets lineStart again.
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        while (i < text.size() && text[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        size_t end = text.find("*/", i + 2);
        if (end == std::string::npos) {
          Error(where(), "comment without its end");
          return;
        }
        // Newlines inside the comment are skipped in one jump, so they are added here; otherwise
        // later messages would name too low a line.
        line += static_cast<int>(std::count(text.begin() + static_cast<long>(i),
                                            text.begin() + static_cast<long>(end), '\n'));
        i = end + 2;
        continue;
      }
      // A directive takes the rest of its line and has no continuation lines. The newline stays
      // unread for the line counter.
      if (c == '#' && lineStart) {
        size_t end = text.find('\n', i);
        std::string directive =
            text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end;
        Directive(directive, where(), folder, depth);
        continue;
      }
      lineStart = false;
      Token t;
      t.where = where();
      if (IsIdentStart(c)) {
        size_t start = i;
        while (i < text.size() && IsIdentChar(text[i])) ++i;
        t.kind = Tok::Ident;
        t.text = text.substr(start, i - start);
        // Macros are expanded while lexing, so a name must be defined above its use, and it is
        // replaced wherever an identifier can stand, keywords and resource names included. The
        // stored tokens were already expanded when the macro was defined and are not looked up
        // again. They are spliced in without brackets: with X defined as 1 + 2, the text 4 - X is
        // read as 4 - 1 + 2 and gives 5.
        auto macro = macros_.find(t.text);
        if (macro != macros_.end()) {
          for (Token m : macro->second) {
            // Messages about the expanded tokens should point to the use, not to the #define.
            m.where = t.where;
            tokens_.push_back(m);
          }
          continue;
        }
      } else if (c >= '0' && c <= '9') {
        size_t start = i;
        // There is no octal form: 010 is ten.
        int base = 10;
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
          base = 16;
          i += 2;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (i < text.size()) {
          char d = text[i];
          int v = (d >= '0' && d <= '9')                 ? d - '0'
                  : (base == 16 && d >= 'a' && d <= 'f') ? d - 'a' + 10
                  : (base == 16 && d >= 'A' && d <= 'F') ? d - 'A' + 10
                                                         : -1;
          if (v < 0) break;
          value = value * base + v;
          // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication
          // and the 64-bit arithmetic cannot overflow. Starting again from 0 lets the remaining
          // digits be read.
          if (value > 0xFFFFFFFFLL) {
            Error(t.where, "number too large");
            value = 0;
          }
          ++digits;
          ++i;
        }
        // The C suffixes are accepted and dropped, so 0x10L and 16 are the same token.
        while (i < text.size() &&
               (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u'))
          ++i;
        // Catches "0x" with no digit behind it and digits that run into letters, such as 12ab. The
        // rest of the word is skipped so that it does not come back as an identifier, and a Number
        // token is still pushed.
        if (digits == 0 || (i < text.size() && IsIdentChar(text[i]))) {
          Error(t.where, "bad number \"" + text.substr(start, i - start + 1) + "\"");
          while (i < text.size() && IsIdentChar(text[i])) ++i;
        }
        t.kind = Tok::Number;
        t.number = value;
      } else if (c == '"') {
        ++i;
        std::string value;
        bool closed = false;
        while (i < text.size()) {
          char d = text[i++];
          // A string cannot run over a line end; a long text is written as several quoted pieces,
          // which Text joins.
          if (d == '\n') break;
          if (d == '"') {
            if (i < text.size() && text[i] == '"') {  // "" is one quote
              value += '"';
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (d == '\\' && i < text.size()) {
            char e = text[i++];
            switch (e) {
              case 'n':
                value += '\n';
                break;
              case 't':
                value += '\t';
                break;
              case 'r':
                value += '\r';
                break;
              case '\\':
                value += '\\';
                break;
              case '"':
                value += '"';
                break;
              // Takes at most two hex digits, so a third one is ordinary text. The value is
              // written as UTF-8 because token texts are UTF-8 until converted: \xE9 becomes the
              // bytes C3 A9, which ToWindows1252 turns back into E9.
              case 'x': {
                int v = 0, n = 0;
                while (i < text.size() && n < 2 &&
                       std::isxdigit(static_cast<unsigned char>(text[i]))) {
                  char h = text[i++];
                  // Setting bit 0x20 folds a letter to lower case, so one subtraction serves both
                  // cases: 'E' becomes 'e', which is 4 + 10 = 14.
                  v = v * 16 + ((h >= '0' && h <= '9') ? h - '0' : (h | 0x20) - 'a' + 10);
                  ++n;
                }
                if (n == 0) Error(t.where, "\\x without digits");
                // A byte of the code page: kept as the character of that code.
                if (v < 0x80) {
                  value += static_cast<char>(v);
                } else {
                  value += static_cast<char>(0xC0 | (v >> 6));
                  value += static_cast<char>(0x80 | (v & 0x3F));
                }
                break;
              }
              // Both characters of an unknown escape are left out of the text, and reading goes on
              // behind them.
              default:
                Error(t.where, std::string("unknown escape \\") + e);
            }
            continue;
          }
          value += d;
        }
        // The token is pushed in spite of the error, so lexing can go on and report further
        // mistakes.
        if (!closed) Error(t.where, "string without its closing quote");
        t.kind = Tok::String;
        t.text = value;
      } else if (std::string(",|(){}-+~").find(c) != std::string::npos) {
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++i;
      } else {
        // Skips the single character and goes on, so one run can list several stray characters.
        Error(t.where, std::string("unexpected character '") + c + "'");
        ++i;
        continue;
      }
      tokens_.push_back(t);
    }
  }

  // Runs one directive line. It calls Lex again for included files and macro values, with depth +
  // 1, so the nesting limit there covers both.
  void Directive(const std::string& directive, const std::string& where, const std::string& folder,
                 int depth) {
    // Drops the #. Reading the word with >> skips blanks, so "#  define" works too.
    std::istringstream in(directive.substr(1));
    std::string word;
    in >> word;
    if (word == "include") {
      std::string rest;
      std::getline(in, rest);
      size_t a = rest.find('"');
      size_t b = rest.rfind('"');
      // With a single quote on the line both searches find the same position, so b == a means that
      // the closing quote is absent. Names in angle brackets end here too.
      if (a == std::string::npos || b == a) {
        Error(where, "#include needs a quoted file name");
        return;
      }
      // The name is taken relative to the folder of the including file, and the included file's
      // own folder is passed on for what it includes in turn.
      std::filesystem::path path = std::filesystem::path(folder) / rest.substr(a + 1, b - a - 1);
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        Error(where, "cannot open included file " + path.string());
        return;
      }
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The included tokens land in tokens_ at the place of the #include, and macros defined there
      // stay defined afterwards. Nothing guards against repetition: a file included twice is lexed
      // twice.
      Lex(text, path.string(), path.parent_path().string(), depth + 1);
    } else if (word == "define") {
      std::string name, rest;
      in >> name;
      std::getline(in, rest);
      if (name.empty() || !IsIdentStart(name[0])) {
        Error(where, "#define needs a name");
        return;
      }
      // The value is lexed like script text, so it may use other names.
      std::vector<Token> saved;
      // Lex appends to tokens_, so the tokens read so far are set aside while the value is lexed
      // into an empty list. Without the swap the value would become part of the script itself.
      saved.swap(tokens_);
      Lex(rest, where, folder, depth + 1);
      // The nested Lex labels its tokens with the directive's place plus a line of its own, as in
      // "a.rc:12:1"; this puts back the plain place.
      for (Token& t : tokens_) t.where = where;
      // A later #define of the same name replaces the value for the uses below it; earlier uses
      // have already been expanded. A name without a value is stored as an empty list, so its uses
      // vanish.
      macros_[name] = tokens_;
      tokens_.swap(saved);
    } else if (word == "pragma" || word.empty()) {
      // Ignored, as resource compilers do.
    } else {
      // Conditional directives such as #ifdef end here as well, since none are supported.
      Error(where, "unknown directive #" + word);
    }
  }

  // ---- Parsing ----

  const Token& Peek(size_t ahead = 0) const {
    // One shared End token answers for each position past the last token, so the parsing methods
    // can look ahead without checking bounds.
    static const Token end;
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
  }
  // At the end of the tokens the position stays put and End is returned again. The reference stays
  // valid because tokens_ does not change during parsing.
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < tokens_.size()) ++pos_;
    return t;
  }
  // The End token carries no place of its own, so at the end of the script a message names the
  // start of the resource being read, which Run keeps in last_.
  std::string Where() const { return Peek().kind == Tok::End ? last_ : Peek().where; }
  // Keywords match in any letter case, but word itself has to be given in upper case.
  bool IsWord(const Token& t, const char* word) const {
    return t.kind == Tok::Ident && Upper(t.text) == word;
  }
  bool IsPunct(const Token& t, char c) const { return t.kind == Tok::Punct && t.text[0] == c; }
  bool AcceptPunct(char c) {
    if (IsPunct(Peek(), c)) {
      Next();
      return true;
    }
    return false;
  }
  bool AcceptWord(const char* word) {
    if (IsWord(Peek(), word)) {
      Next();
      return true;
    }
    return false;
  }
  // On a mismatch nothing is consumed; the caller runs on until a check of failed_ ends it.
  void ExpectComma() {
    if (!AcceptPunct(',')) Fail("expected ','");
  }
  // Records the first message only, since later ones would mostly follow from the parser having
  // lost its place. It does not unwind: loops test failed_ and callers may run on a little, so
  // values returned after a failure must not be relied on.
  void Fail(const std::string& message) {
    if (!failed_) Error(Where(), message);
    failed_ = true;
  }
  // The word and the brace are interchangeable, and a block opened with one may be closed with the
  // other.
  bool AcceptBegin() { return AcceptWord("BEGIN") || AcceptPunct('{'); }
  bool AcceptEnd() { return AcceptWord("END") || AcceptPunct('}'); }
  void ExpectBegin() {
    if (!AcceptBegin()) Fail("expected BEGIN");
  }

  // Reads one operand: a number, a bracketed expression, a signed or inverted operand, or a
  // built-in symbol. On failure it returns 0 with failed_ set.
  int64_t Primary() {
    const Token& t = Peek();
    if (t.kind == Tok::Number) {
      Next();
      return t.number;
    }
    if (AcceptPunct('(')) {
      int64_t v = Expression();
      if (!AcceptPunct(')')) Fail("expected ')'");
      return v;
    }
    if (AcceptPunct('-')) return -Primary();
    // The mask keeps the result an unsigned 32-bit value: ~0x10000000 is 0xEFFFFFFF. For the same
    // reason ~0 is 4294967295 and not -1, so Id16 refuses it.
    if (AcceptPunct('~')) return ~Primary() & 0xFFFFFFFFLL;
    if (t.kind == Tok::Ident) {
      // Only built-in symbols are looked up, because the lexer has already replaced the script's
      // own macros. A macro with the name of a built-in symbol therefore wins.
      auto it = BuiltinSymbols().find(t.text);
      if (it != BuiltinSymbols().end()) {
        Next();
        return it->second;
      }
      Fail("unknown name " + t.text);
      Next();
      return 0;
    }
    Fail("expected a number");
    return 0;
  }
  // The three operators have equal rank and are taken from left to right, unlike in C: 1 | 1 + 1
  // is (1 | 1) + 1 = 2, where C gives 3.
  int64_t Expression() {
    int64_t value = Primary();
    for (;;) {
      if (AcceptPunct('|'))
        value |= Primary();
      else if (AcceptPunct('+'))
        value += Primary();
      else if (AcceptPunct('-'))
        value -= Primary();
      else
        return value;
    }
  }
  // A style: the default bits, then each "|" term added or, after NOT, removed.
  uint32_t Style(uint32_t value) {
    // Reads operands with Primary rather than Expression, which would swallow the "|" and hide a
    // NOT behind it. Terms apply from left to right onto the default: starting at 0x50010000, NOT
    // WS_TABSTOP leaves 0x50000000.
    do {
      bool negate = AcceptWord("NOT");
      uint32_t bits = static_cast<uint32_t>(Primary());
      if (negate)
        value &= ~bits;
      else
        value |= bits;
    } while (AcceptPunct('|'));
    return value;
  }
  int16_t Coordinate() {
    int64_t v = Expression();
    // The value must fit the 16-bit field it is cast to below.
    if (v < -32768 || v > 32767) Fail("coordinate out of range");
    return static_cast<int16_t>(v);
  }
  uint16_t Id16() {
    int64_t v = Expression();
    // Lets IDC_STATIC, which is -1, through as 0xFFFF; other negative values are refused.
    if (v == -1) return 0xFFFF;
    if (v < 0 || v > 0xFFFF) Fail("id out of range");
    return static_cast<uint16_t>(v);
  }
  std::string Text() {
    const Token& t = Peek();
    if (t.kind != Tok::String) {
      Fail("expected a quoted text");
      return std::string();
    }
    Next();
    // Quoted texts that follow each other are one text, so a long one can span lines.
    std::string joined = t.text;
    while (Peek().kind == Tok::String) {
      joined += Peek().text;
      Next();
    }
    std::string converted;
    if (!ToWindows1252(joined, &converted)) {
      // Uses Error and not Fail, because the tokens are still in order: parsing goes on and may
      // find more such texts, while the result is already marked as failed.
      Error(t.where, "text has a character outside Windows-1252: " + joined);
    }
    return converted;
  }
  // A resource name: a number (or a defined number), or a name.
  ResourceKey Name() {
    const Token& t = Peek();
    if (t.kind == Tok::Number) {
      Next();
      // Zero is refused because a key's id of 0 stands for a named resource, as Dialog assumes
      // when it reads a MENU option.
      if (t.number <= 0 || t.number > 0xFFFF) Fail("resource number out of range");
      return ResourceKey::Number(static_cast<uint16_t>(t.number));
    }
    if (t.kind == Tok::Ident || t.kind == Tok::String) {
      Next();
      // An identifier is taken literally, so IDOK here is the name "IDOK" and not 1. A name
      // defined as a number arrives as a Number token, but a definition in brackets, such as
      // (101), is refused.
      std::string name = t.kind == Tok::String ? Text_(t) : t.text;
      if (name.empty() || name.size() > plat::kStoreMaxNameLength) Fail("bad resource name");
      return ResourceKey::Named(name);
    }
    Fail("expected a resource name");
    return ResourceKey();
  }
  // Converts just the one token it is given, where Text joins neighbouring strings and moves the
  // position.
  std::string Text_(const Token& t) {
    std::string converted;
    if (!ToWindows1252(t.text, &converted))
      Error(t.where, "text has a character outside Windows-1252");
    return converted;
  }

  void Run() {
    while (Peek().kind != Tok::End && !failed_) {
      // Remembered for Where, for scripts that break off in the middle of this resource.
      last_ = Peek().where;
      // Tested before Name because a string table has no name in front of its keyword.
      if (AcceptWord("STRINGTABLE")) {
        StringTable();
        continue;
      }
      ResourceKey name = Name();
      if (failed_) break;
      const Token kind = Next();
      if (IsWord(kind, "MENU"))
        Menu(name);
      else if (IsWord(kind, "ACCELERATORS"))
        Accelerators(name);
      else if (IsWord(kind, "DIALOG") || IsWord(kind, "DIALOGEX"))
        Dialog(name);
      else if (IsWord(kind, "CURSOR"))
        Image(name, plat::kRtCursor);
      else if (IsWord(kind, "ICON"))
        Image(name, plat::kRtIcon);
      else if (IsWord(kind, "BITMAP"))
        Bitmap(name);
      else if (IsWord(kind, "PALETTE"))
        Palette(name);
      else
        Fail("unknown resource kind " + kind.text);
    }
  }

  void StringTable() {
    ExpectBegin();
    while (!failed_ && !AcceptEnd()) {
      if (Peek().kind == Tok::End) {
        // Without this test a script that breaks off would be reported as "expected a number".
        Fail("STRINGTABLE without END");
        return;
      }
      int64_t id = Expression();
      // The comma between id and text is optional.
      AcceptPunct(',');
      std::string text = Text();
      if (id <= 0 || id > 0xFFFF) {
        Fail("string id out of range");
        return;
      }
      if (text.size() > plat::kStoreMaxTextLength) Fail("string too long");
      writer_->AddString(static_cast<uint16_t>(id), text);
    }
  }

  // Reads options in whatever order and number they come, with commas optional, and leaves the
  // first word it does not know for the caller. RADIOCHECK goes to *type; the other options are
  // bits of the returned flags.
  uint16_t MenuOptions(uint16_t* type) {
    uint16_t flags = 0;
    for (;;) {
      AcceptPunct(',');
      if (AcceptWord("CHECKED"))
        flags |= plat::kStoreMenuChecked;
      else if (AcceptWord("GRAYED"))
        flags |= plat::kStoreMenuGrayed;
      else if (AcceptWord("INACTIVE"))
        flags |= plat::kStoreMenuDisabled;
      else if (AcceptWord("HELP"))
        flags |= plat::kStoreMenuHelp;
      else if (AcceptWord("MENUBREAK"))
        flags |= plat::kStoreMenuBreak;
      else if (AcceptWord("MENUBARBREAK"))
        flags |= plat::kStoreMenuBarBreak;
      else if (AcceptWord("RADIOCHECK"))
        *type |= plat::kStoreMenuRadioCheck;
      else
        return flags;
    }
  }

  // Reads one block of items and calls itself for each POPUP. Menu starts it at depth 1. A menu
  // that is too deep sets failed_ before the loop, which also ends the recursion.
  void MenuItems(std::vector<StoreMenuItem>* items, int depth) {
    ExpectBegin();
    if (depth > static_cast<int>(plat::kStoreMaxMenuDepth)) Fail("menu nested too deeply");
    while (!failed_ && !AcceptEnd()) {
      StoreMenuItem item;
      if (AcceptWord("MENUITEM")) {
        if (AcceptWord("SEPARATOR")) {
          item.flags = plat::kStoreMenuSeparator;
        } else {
          item.text = Text();
          ExpectComma();
          item.id = Id16();
          item.flags = MenuOptions(&item.type);
        }
      } else if (AcceptWord("POPUP")) {
        item.text = Text();
        // A popup has no id in the script; its options follow the text directly. The cast is
        // needed because | widens both operands to int.
        item.flags = static_cast<uint16_t>(MenuOptions(&item.type) | plat::kStoreMenuPopup);
        MenuItems(&item.children, depth + 1);
      } else {
        Fail("expected MENUITEM, POPUP or END");
        return;
      }
      items->push_back(std::move(item));
    }
  }

  void Menu(const ResourceKey& name) {
    std::vector<StoreMenuItem> items;
    MenuItems(&items, 1);
    if (!failed_) writer_->Add(ResourceKey::Number(plat::kRtMenu), name, plat::EncodeMenu(items));
  }

  void Accelerators(const ResourceKey& name) {
    ExpectBegin();
    std::vector<StoreAccel> table;
    while (!failed_ && !AcceptEnd()) {
      StoreAccel a;
      const Token key = Peek();
      std::string keyText;
      // Separates keys written as text from numeric ones. VK_NUMPAD1 is 0x61, the code of 'a', and
      // must not be changed to 'A' by the case folding below.
      bool fromText = false;
      if (key.kind == Tok::String) {
        Next();
        keyText = Text_(key);
        fromText = true;
        if (keyText.size() == 2 && keyText[0] == '^') {
          // The low five bits of a letter are its control character: "^C" gives 0x43 & 0x1F = 3,
          // and "^c" gives the same.
          a.key = static_cast<uint16_t>((keyText[1] & 0x1F));
        } else if (keyText.size() == 1) {
          // Going through uint8_t avoids sign extension where char is signed: the character E9
          // becomes key 0x00E9 and not 0xFFE9.
          a.key = static_cast<uint8_t>(keyText[0]);
        } else {
          Fail("an accelerator text is one character or ^ and a letter");
        }
      } else {
        a.key = Id16();
      }
      ExpectComma();
      a.cmd = Id16();
      while (AcceptPunct(',')) {
        if (AcceptWord("VIRTKEY"))
          a.fVirt |= plat::kStoreAccelVirtKey;
        else if (AcceptWord("ASCII"))
          a.fVirt &= static_cast<uint8_t>(~plat::kStoreAccelVirtKey);
        else if (AcceptWord("SHIFT"))
          a.fVirt |= plat::kStoreAccelShift;
        else if (AcceptWord("CONTROL"))
          a.fVirt |= plat::kStoreAccelControl;
        else if (AcceptWord("ALT"))
          a.fVirt |= plat::kStoreAccelAlt;
        else if (AcceptWord("NOINVERT"))
          a.fVirt |= plat::kStoreAccelNoInvert;
        else
          Fail("unknown accelerator option " + Peek().text);
      }
      // A virtual key named by a letter is the upper-case letter's key code.
      if ((a.fVirt & plat::kStoreAccelVirtKey) && fromText && a.key >= 'a' && a.key <= 'z') {
        a.key = static_cast<uint16_t>(a.key - 'a' + 'A');
      }
      // Checked after the whole option list, since VIRTKEY may stand behind the modifiers that
      // need it.
      if ((a.fVirt & (plat::kStoreAccelShift | plat::kStoreAccelControl | plat::kStoreAccelAlt)) &&
          !(a.fVirt & plat::kStoreAccelVirtKey)) {
        Fail("SHIFT, CONTROL and ALT need VIRTKEY");
      }
      table.push_back(a);
    }
    if (table.empty()) Fail("an accelerator table needs at least one key");
    if (!failed_)
      writer_->Add(ResourceKey::Number(plat::kRtAccelerator), name,
                   plat::EncodeAccelerators(table));
  }

  // The six predefined window classes are stored by their ordinals and matched in any letter case,
  // so "Button" becomes 0x80. Other class names are kept as written.
  static NameOrOrdinal ClassField(const std::string& text) {
    static const std::map<std::string, uint16_t> predefined = {
        {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
        {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
    NameOrOrdinal field;
    auto it = predefined.find(Upper(text));
    if (it != predefined.end()) {
      field.isOrdinal = true;
      field.ordinal = it->second;
    } else {
      field.text = text;
    }
    return field;
  }
  static NameOrOrdinal Ordinal(uint16_t value) {
    NameOrOrdinal field;
    field.isOrdinal = true;
    field.ordinal = value;
    return field;
  }

  // text: a quoted text, or a number naming an image resource.
  NameOrOrdinal ControlText() {
    NameOrOrdinal field;
    if (Peek().kind == Tok::String) {
      field.text = Text();
    } else {
      // The numeric form serves controls that show an image, such as those with SS_ICON or
      // SS_BITMAP.
      field = Ordinal(Id16());
    }
    return field;
  }

  // Reads x, y, width and height in that order. The position may be negative, but the size may
  // not.
  void Placement(DialogItemTemplate* item) {
    item->x = Coordinate();
    ExpectComma();
    item->y = Coordinate();
    ExpectComma();
    item->cx = Coordinate();
    ExpectComma();
    item->cy = Coordinate();
    if (item->cx < 0 || item->cy < 0) Fail("negative control size");
  }

  // Accepts the same range as Id16 but returns 32 bits, and likewise turns -1 into 0xFFFF.
  uint32_t ControlId() {
    int64_t v = Expression();
    if (v < -1 || v > 0xFFFF) Fail("control id out of range");
    return static_cast<uint32_t>(v == -1 ? 0xFFFF : v);
  }

  // Reads one control in either of two forms. The general CONTROL form gives class and style
  // before the placement; the shorthand words imply a class and take an optional style after it.
  // Returns false, with failed_ set, when neither form begins here.
  bool Control(DialogItemTemplate* item) {
    constexpr uint32_t kChildVisible = 0x50000000u;  // WS_CHILD | WS_VISIBLE
    struct Shorthand {
      const char* word;
      uint16_t cls;
      uint32_t style;
      // False for EDITTEXT, LISTBOX and COMBOBOX, whose first field is the id.
      bool hasText;
    };
    // The styles combine window and control bits: 0x00020000 is WS_GROUP, 0x00010000 is
    // WS_TABSTOP, and the 0x00810000 of EDITTEXT is WS_BORDER | WS_TABSTOP. RADIOBUTTON and
    // AUTORADIOBUTTON come without a tab stop, so a script adds it where it is wanted.
    static const Shorthand shorthands[] = {
        {"LTEXT", 0x82, 0x00020000u, true},         {"CTEXT", 0x82, 0x00020001u, true},
        {"RTEXT", 0x82, 0x00020002u, true},         {"PUSHBUTTON", 0x80, 0x00010000u, true},
        {"DEFPUSHBUTTON", 0x80, 0x00010001u, true}, {"GROUPBOX", 0x80, 0x00000007u, true},
        {"CHECKBOX", 0x80, 0x00010002u, true},      {"AUTOCHECKBOX", 0x80, 0x00010003u, true},
        {"RADIOBUTTON", 0x80, 0x00000004u, true},   {"AUTORADIOBUTTON", 0x80, 0x00000009u, true},
        {"EDITTEXT", 0x81, 0x00810000u, false},     {"LISTBOX", 0x83, 0x00800001u, false},
        {"COMBOBOX", 0x85, 0x00010000u, false},
    };
    if (AcceptWord("CONTROL")) {
      item->text = ControlText();
      ExpectComma();
      item->id = ControlId();
      ExpectComma();
      const Token cls = Peek();
      if (cls.kind == Tok::String) {
        Next();
        item->windowClass = ClassField(Text_(cls));
      } else {
        item->windowClass = Ordinal(Id16());
      }
      ExpectComma();
      // Child and visible are preset, so a script hides a control with NOT WS_VISIBLE, which
      // leaves 0x40000000.
      item->style = Style(kChildVisible);
      ExpectComma();
      Placement(item);
      if (AcceptPunct(',')) item->exStyle = Style(0);
      return true;
    }
    for (const Shorthand& s : shorthands) {
      if (!AcceptWord(s.word)) continue;
      if (s.hasText) {
        item->text = ControlText();
        ExpectComma();
      }
      item->id = ControlId();
      ExpectComma();
      Placement(item);
      item->windowClass = Ordinal(s.cls);
      item->style = kChildVisible | s.style;
      // A style given here is added to the shorthand's own bits and does not replace them: LTEXT
      // with SS_RIGHT gives 0x50020000 | 0x2 = 0x50020002. Bits that are not wanted have to be
      // removed with NOT.
      if (AcceptPunct(',')) item->style = Style(item->style);
      if (AcceptPunct(',')) item->exStyle = Style(0);
      return true;
    }
    Fail("expected a control or END");
    return false;
  }

  void Dialog(const ResourceKey& name) {
    DialogTemplate d;
    d.style = 0x80880000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU
    d.x = Coordinate();
    ExpectComma();
    d.y = Coordinate();
    ExpectComma();
    d.cx = Coordinate();
    ExpectComma();
    d.cy = Coordinate();
    if (d.cx < 0 || d.cy < 0) Fail("negative dialog size");
    bool styleGiven = false;
    // Options may come in any order up to BEGIN. At the end of the script the last branch reports
    // the error and leaves.
    while (!failed_ && !AcceptBegin()) {
      if (AcceptWord("STYLE")) {
        // Starts from 0, so a STYLE line replaces the default style altogether.
        d.style = Style(0);
        styleGiven = true;
      } else if (AcceptWord("EXSTYLE")) {
        d.exStyle = Style(0);
      } else if (AcceptWord("CAPTION")) {
        d.title = Text();
        // With a STYLE line the title bar is up to that line, whichever comes first: a STYLE after
        // the caption overwrites these bits, and one before it keeps them from being added.
        // Without STYLE the result is 0x80C80000.
        if (!styleGiven) d.style |= 0x00C00000u;  // a caption brings its title bar
      } else if (AcceptWord("FONT")) {
        int64_t size = Expression();
        if (size <= 0 || size > 0xFFFF) Fail("bad font size");
        d.pointSize = static_cast<uint16_t>(size);
        ExpectComma();
        d.face = Text();
        // Weight, italic and charset are told apart by position, so a later one can be given only
        // together with those before it.
        if (AcceptPunct(',')) d.weight = static_cast<uint16_t>(Expression());
        if (AcceptPunct(',')) d.italic = static_cast<uint8_t>(Expression() != 0);
        if (AcceptPunct(',')) d.charset = static_cast<uint8_t>(Expression());
      } else if (AcceptWord("CLASS")) {
        if (Peek().kind == Tok::String)
          d.windowClass.text = Text();
        else
          d.windowClass = Ordinal(Id16());
      } else if (AcceptWord("MENU")) {
        ResourceKey menu = Name();
        // A nonzero id marks a numbered menu, since Name refuses the number 0.
        if (menu.id)
          d.menu = Ordinal(menu.id);
        else
          d.menu.text = menu.name;
      } else {
        Fail("expected a dialog option or BEGIN");
        return;
      }
    }
    // Done after all options, because a STYLE line following FONT would otherwise clear the bit
    // again.
    if (d.pointSize) d.style |= 0x40;  // DS_SETFONT
    while (!failed_ && !AcceptEnd()) {
      DialogItemTemplate item;
      if (!Control(&item)) return;
      d.items.push_back(std::move(item));
      if (d.items.size() > plat::kStoreMaxDialogItems) Fail("too many controls");
    }
    if (!failed_) writer_->Add(ResourceKey::Number(plat::kRtDialog), name, plat::EncodeDialog(d));
  }

  // Reads PAINT, the painter's name and its arguments. The name is passed on as written, and
  // judging the name and the arguments is left to the painter.
  bool PainterCall(std::string* painter, std::vector<int64_t>* args) {
    if (!AcceptWord("PAINT")) {
      Fail("images are drawn by a painter: PAINT <name>");
      return false;
    }
    const Token t = Next();
    if (t.kind != Tok::Ident) {
      Fail("expected a painter name");
      return false;
    }
    *painter = t.text;
    while (AcceptPunct(',')) args->push_back(Expression());
    return !failed_;
  }

  void Image(const ResourceKey& name, uint16_t type) {
    std::string painter;
    std::vector<int64_t> args;
    if (!PainterCall(&painter, &args)) return;
    plat::StoreImage image;
    std::string error;
    bool ok = type == plat::kRtCursor ? PaintCursor(painter, args, &image, &error)
                                      : PaintIcon(painter, args, &image, &error);
    if (!ok) {
      // The painter's own message becomes the script error, placed at the token after the call.
      Fail(error);
      return;
    }
    // Replaces the hot spot that came with the painted image. Coordinates count from 0, so for a
    // 32 by 32 cursor 0 to 31 are accepted.
    if (AcceptWord("HOTSPOT")) {
      image.hotX = static_cast<int>(Expression());
      ExpectComma();
      image.hotY = static_cast<int>(Expression());
      if (image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width ||
          image.hotY >= image.height) {
        Fail("hot spot outside the image");
        return;
      }
    }
    writer_->Add(ResourceKey::Number(type), name, plat::EncodeImage(image));
  }

  void Bitmap(const ResourceKey& name) {
    std::string painter;
    std::vector<int64_t> args;
    if (!PainterCall(&painter, &args)) return;
    std::vector<uint8_t> dib;
    std::string error;
    if (!PaintBitmap(painter, args, &dib, &error)) {
      Fail(error);
      return;
    }
    writer_->Add(ResourceKey::Number(plat::kRtBitmap), name, std::move(dib));
  }

  void Palette(const ResourceKey& name) {
    std::string painter;
    std::vector<int64_t> args;
    if (!PainterCall(&painter, &args)) return;
    std::vector<uint8_t> riff;
    std::string error;
    if (!PaintPalette(painter, args, &riff, &error)) {
      Fail(error);
      return;
    }
    // Palettes are filed under a named type, while the other kinds use a numeric one.
    writer_->Add(ResourceKey::Named(plat::kPaletteResourceType), name, std::move(riff));
  }

 private:
  // Neither pointer is owned; both objects must outlive the compiler.
  plat::ResourceStoreWriter* writer_;
  CompileResult* result_;
  // The whole script as lexed. While a #define is being read it briefly holds that macro's value
  // instead.
  std::vector<Token> tokens_;
  std::map<std::string, std::vector<Token>> macros_;
  size_t pos_ = 0;
  // Set by Fail to stop the parser. It can be false while result_->ok is already false, after an
  // Error.
  bool failed_ = false;
  std::string last_;
};

}  // namespace

// Decodes UTF-8 one character at a time and maps it to a single byte. Returns false for malformed
// input or a character without a counterpart, and out then holds what was converted before that
// point.
bool ToWindows1252(const std::string& utf8, std::string* out) {
  // The characters Windows-1252 places at 0x80 to 0x9F, where it differs from Latin-1. The bytes
  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no entry.
  static const std::map<uint32_t, uint8_t> specials = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F}};
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = static_cast<uint8_t>(utf8[i]);
    uint32_t code;
    int extra;
    if (c < 0x80) {
      code = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      extra = 3;
    } else {
      // A continuation byte without its lead byte, or a byte from 0xF8 up, cannot start a
      // character.
      return false;
    }
    // The last continuation byte sits at i + extra and must lie inside the text; a lone C3 at the
    // end has i + 1 equal to the size and is refused.
    if (i + static_cast<size_t>(extra) >= utf8.size() && extra) return false;
    for (int k = 1; k <= extra; ++k) {
      uint8_t d = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to
      // 0x20AC, the euro sign, which the table maps to 0x80.
      code = (code << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // ASCII and 0xA0 to 0xFF have the same numbers in both sets. The codes 0x80 to 0x9F fall
    // through to the table, are not found there and fail.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out->push_back(static_cast<char>(code));
      continue;
    }
    auto it = specials.find(code);
    if (it == specials.end()) return false;
    out->push_back(static_cast<char>(it->second));
  }
  return true;
}

CompileResult CompileText(const std::string& text, const std::string& label,
                          const std::string& folder, plat::ResourceStoreWriter* writer) {
  CompileResult result;
  Compiler compiler(writer, &result);
  compiler.Lex(text, label, folder, 0);
  // Lex does not touch the writer, so after a lexing error nothing has been added. An error found
  // by Run can leave earlier resources in the writer, so callers must check ok before using its
  // content.
  if (result.ok) compiler.Run();
  return result;
}

CompileResult CompileFile(const std::string& path, plat::ResourceStoreWriter* writer) {
  // Read as binary, so the text arrives unchanged; the lexer treats the \r of Windows line ends as
  // a blank.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    CompileResult result;
    result.ok = false;
    result.errors.push_back(path + ": cannot open");
    return result;
  }
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The script's own folder is passed on so that its includes are found beside it, whatever the
  // working directory is.
  return CompileText(text, path, std::filesystem::path(path).parent_path().string(), writer);
}

std::vector<std::string> ScriptsInFolder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception. Subfolders are not searched.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // The comparison is exact, so a name ending in ".RC" is not taken.
    if (entry.is_regular_file() && entry.path().extension() == ".rc")
      files.push_back(entry.path().string());
  }
  // The order of directory entries is unspecified; sorting gives the same sequence on each run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace rescomp
