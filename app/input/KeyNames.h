// Key texts of the key maps: a key code written as its modifier names followed by its key,
// without separators ("ShiftButton1", "CtrlF7", "Alta"). Keys with a name in the key-name
// table are written by name, letters and digits as their (lower-case) character,
// punctuation by its unshifted US-layout character and any other key as "#" with its
// virtual-key code in hexadecimal, so that every code reads back as itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The key code of a key text, up to its end or to an "=" that is not doubled ("==" is the
// = key). Blanks are skipped.
uint32_t ParseKeyName(const char* text);
// The text of a code; empty when the code has no key and no modifier. The repeat bit is
// not part of the text.
std::string FormatKeyName(uint32_t code);
// The key-name table's name of one code; empty text for 0 or a code without a name.
const char* LookupKeyName(uint32_t code);
// True when the text begins with a key in the "#" code form as the formatter writes it:
// "#" with two or four hex digits, then the end of the key. A line that begins so is a key
// line; any other line that begins with "#" is a comment.
bool IsKeyCodeForm(const char* text);

// Key and action names compare without regard to ASCII case.
bool SameNameNoCase(const char* a, const char* b);
// The length of prefix when text begins with it (case aside), else 0.
size_t MatchesPrefixNoCase(const char* text, const char* prefix);
