// The aircraft selection: an info file of any length read whole, line ends taken off, a
// missing file giving no lines; the dialog offers the types that fly and Cancel answers the
// type it opened with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/resources/ResourceSet.h"
#include "dialogs/aircraft/AircraftSelection.h"
#include "dialogs/options/tests/DialogUser.h"
#include "resources/common/ids.h"

namespace {

class AircraftSelectionTest : public dialoguser::DialogTest {};

// A reader of numbered lines, as many as asked for.
struct CountingReader {
  int given = 0, total = 0;
  static char* Read(void* context, char* buffer, uint32_t size) {
    auto* self = static_cast<CountingReader*>(context);
    if (self->given == self->total) return nullptr;
    std::snprintf(buffer, size, "line %d", self->given++);
    return buffer;
  }
};

TEST_F(AircraftSelectionTest, InfoFilesOfAnyLengthAreReadWhole) {
  CountingReader reader{0, 300};
  const std::vector<std::string> lines = ReadInfoLines(&CountingReader::Read, &reader);
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines.front(), "line 0");
  EXPECT_EQ(lines.back(), "line 299");
  // No file: no lines, and the list stays empty.
  ResourceSet resources;
  resources.Mount("Missing.Vol", "Missing");
  EXPECT_TRUE(LoadAircraftInfoLines(resources, 5).empty());
}

TEST_F(AircraftSelectionTest, OnlyTheTypesThatFlyAreOfferedAndCancelKeepsTheType) {
  int visible172 = -1, visible172R = -1;
  dialoguser::Next() = [&](plat::Hwnd d) {
    visible172 = plat::IsWindowVisible(plat::GetDlgItem(d, IDC_AIRCRAFT_172)) ? 1 : 0;
    visible172R = plat::IsWindowVisible(plat::GetDlgItem(d, IDC_AIRCRAFT_172R)) ? 1 : 0;
    dialoguser::Press(d, IDC_AIRCRAFT_172);  // hidden, but a stray command is harmless
    dialoguser::Press(d, plat::kIdCancel);
  };
  AircraftSelectionDialog dialog;
  EXPECT_EQ(dialog.DoModal(nullptr), 5);
  EXPECT_EQ(visible172, 0);
  EXPECT_EQ(visible172R, 1);
}

}  // namespace
