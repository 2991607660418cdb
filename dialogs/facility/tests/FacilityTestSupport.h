// A region for the facility dialogs: the generated USA set with, where a test asks, its own
// facility directory as the loose file beside it, the English pack, and a modal hook that
// plays the user: each dialog that opens gets the next queued hand, message boxes their
// first button, and a dialog waited in again is cancelled so no test waits for ever.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/resources/ResourceSet.h"
#include "app/tests/MessageBoxDriver.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavRadios.h"
#include "navigation/RadioGauges.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"

namespace factest {

template <class T>
std::vector<uint8_t> Bytes(const T& value) {
  std::vector<uint8_t> out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

struct Record {
  uint8_t kind;
  std::string name;
  std::vector<uint8_t> detail;
};

// A facility directory file: header, records in order, the end byte, the detail blocks.
inline std::string Directory(const std::vector<Record>& records) {
  std::vector<uint8_t> out(facility::kDirectoryStart, 0);
  size_t directoryBytes = 0;
  for (const Record& r : records) directoryBytes += 6 + r.name.size();
  const uint32_t end = static_cast<uint32_t>(facility::kDirectoryStart + directoryBytes);
  uint32_t detailAt = end + 1;
  for (const Record& r : records) {
    out.push_back(r.kind);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(detailAt >> (8 * i)));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.push_back(0);
    detailAt += static_cast<uint32_t>(r.detail.size());
  }
  out.push_back(0);
  for (const Record& r : records) out.insert(out.end(), r.detail.begin(), r.detail.end());
  std::memcpy(out.data() + facility::kEndOffsetAt, &end, 4);
  return std::string(out.begin(), out.end());
}

inline std::vector<uint8_t> Airport(const AirportDetailHead& head,
                                    const std::vector<RunwayRecord>& runways) {
  AirportDetailHead h = head;
  h.runwayCount = static_cast<uint8_t>(runways.size());
  std::vector<uint8_t> out = Bytes(h);
  for (const RunwayRecord& r : runways) {
    std::vector<uint8_t> b = Bytes(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

inline RunwayRecord Runway(uint8_t id, uint16_t length, uint16_t width, const char* ils) {
  RunwayRecord r{};
  r.id = id;
  r.x = 1000 * id;
  r.z = -2000 * id;
  r.heading = static_cast<uint16_t>(id * 1000);
  r.length = length;
  r.width = width;
  std::memcpy(r.ilsIdent, ils, std::min<size_t>(std::strlen(ils), 5));
  return r;
}

// Each dialog that waits gets the next hand; a hand may press buttons that open more.
struct Player {
  std::deque<std::function<void(plat::Hwnd)>> hands;
  std::set<plat::Hwnd> seen;
  std::vector<std::string> captions;
};

inline Player& ThePlayer() {
  static Player player;
  return player;
}

inline void Play(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop != plat::ModalLoop::Dialog) return;
  Player& p = ThePlayer();
  if (plat::GetDlgItem(window, kIdcMessageText)) {
    msgbox::Answer(loop, window);
    return;
  }
  if (p.seen.count(window) || p.hands.empty()) {
    plat::PostMessage(window, plat::kWmCommand, plat::kIdCancel, 0);
    return;
  }
  p.seen.insert(window);
  char caption[128] = {};
  plat::GetWindowText(window, caption, sizeof caption);
  p.captions.push_back(caption);
  auto hand = std::move(p.hands.front());
  p.hands.pop_front();
  hand(window);
}

inline void Press(plat::Hwnd dialog, int id, uint32_t code = 0) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), code),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

inline bool Checked(plat::Hwnd dialog, int id) {
  return plat::IsDlgButtonChecked(dialog, id) == plat::kBstChecked;
}

inline void SetCheck(plat::Hwnd dialog, int id, bool on) {
  plat::CheckDlgButton(dialog, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

inline std::string Text(plat::Hwnd dialog, int id) {
  char text[512] = {};
  plat::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

inline uint32_t Number(plat::Hwnd dialog, int id) {
  return plat::GetDlgItemInt(dialog, id, nullptr, false);
}

// The user types into an edit: the text, marked as typed, and its change notice.
inline void Type(plat::Hwnd dialog, int id, const char* text) {
  plat::SetDlgItemText(dialog, id, text);
  plat::SendDlgItemMessage(dialog, id, plat::kEmSetModify, 1, 0);
  Press(dialog, id, plat::kEnChange);
}

// Types a number and leaves the field.
inline void Enter(plat::Hwnd dialog, int id, const char* text) {
  Type(dialog, id, text);
  Press(dialog, id, plat::kEnKillFocus);
}

// The page of a sheet that holds the control.
inline plat::Hwnd PageWith(plat::Hwnd sheet, int control) {
  for (plat::Hwnd child = plat::GetWindow(sheet, plat::kGwChild); child;
       child = plat::GetWindow(child, plat::kGwHwndNext)) {
    if (plat::GetDlgItem(child, control) && plat::IsWindowVisible(child)) return child;
  }
  return nullptr;
}

class FacilityFixture : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                               program_ + "/USA.vol");
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    gApplication.sceneryRegion = 0;
    msgbox::Reset();
    plat::InitCommonControls();
    ThePlayer() = Player();
    plat::headless::SetModalHook(&Play, nullptr);
    gNavRadios.Reset();
    gRadioPanel = RadioPanel();
    gSetupTuneNav1 = gSetupTuneNav2 = gSetupTuneAdf = 0;
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    ThePlayer() = Player();
    gFacilityDirectory.Release();
    gNavAidDatabase.FreeAll();
    gRegionResources.Unmount();
    gApplication.resourceLibrary = nullptr;
    gApplication.sceneryRegion = 0;
    ScratchTest::TearDown();
  }
  // The region set, with this directory in place of the generated one when given.
  void MountRegion(const std::string& directory = {}) {
    if (!directory.empty()) WriteHost(program_ + "/USA/flp.sms", directory);
    ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
    gNavAidDatabase.SetRegion(0);
    gNavAidDatabase.LoadAll();
  }
};

}  // namespace factest
