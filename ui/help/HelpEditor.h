// A developer's tool over context help: it reads the help assignments of helpArray.cpp and
// the headers it includes, lets a developer pick the text of a dialog control, and writes
// the choice back into helpArray.cpp. Where that source is absent it stays closed.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class HelpEditor {
 public:
  // The room of the tables; what passes it is not added, with one debug line.
  static constexpr size_t kDefineBytes = 262144;
  static constexpr size_t kMaxEntries = 2048;
  static constexpr int kMaxIncludeDepth = 16;

  // The dialog over owner for a pop-up's composed key and the text key it showed; its
  // result, or 0 when it did not open (no source, or a dialog without a help number).
  int Open(plat::Hwnd owner, uint32_t composed, uint32_t key);
  // Reads the sources once; true when helpArray.cpp was found and read.
  bool Load();
  // Reads one included header; false when it cannot be opened.
  bool ReadInclude(const std::string& name);
  void AddDefine(const std::string& line);
  // A define's value (a decimal number stands for itself); -1 when there is none.
  int32_t ValueOf(const std::string& name) const;
  // The first define with that value, or null (also for 0).
  const char* NameOf(int32_t value) const;
  // Updates the entries and, when write is set, the assignment lines of the source.
  void SetItem(int32_t dialog, int32_t control, int32_t topic, bool write);
  // The entry's topic for a composed key's dialog and control; 0 when it has none.
  int32_t GetTopic(uint32_t composed) const;
  // The text key context help shows for a composed key it would show as key.
  uint32_t ResolveKey(uint32_t composed, uint32_t key) const;
  void FillTopicList(plat::Hwnd list) const;
  static intptr_t DialogProc(plat::Hwnd dialog, uint32_t message, plat::WParam wParam,
                             plat::LParam lParam);

  void SetOwner(plat::Hwnd window) { owner = window; }
  const std::string& SourcePath() const { return sourcePath; }
  bool Loaded() const { return loaded; }
  // Forgets everything read (tests start each case from their own sources).
  void Reset();

 private:
  struct Define {
    std::string name;
    int32_t value;
  };
  struct Entry {
    int32_t dialog;
    int32_t control;
    int32_t topic;
  };

  std::string FindInclude(const std::string& name) const;
  bool ReadSource(const std::string& path, bool assignments, int depth);
  void AddAssignment(const std::string& line);
  bool RewriteSource(int32_t dialog, int32_t control, int32_t topic);
  std::string NameOrNumber(int32_t value) const;
  void Report(uint32_t textId, uint32_t titleId, uint32_t style, const std::string& detail);

  std::vector<Define> defines;
  size_t defineBytes = 0;
  std::vector<Entry> entries;
  std::set<std::string> filesRead;
  bool loaded = false;
  bool fullReported = false;
  std::string sourcePath;
  plat::Hwnd owner = nullptr;
};

extern HelpEditor gHelpEditor;
