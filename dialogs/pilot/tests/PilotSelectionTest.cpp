/*
 * Checks the choice of a pilot without a window: SelectPilotModel is opened on files laid out in
 * the scratch folder, a name is selected or marked, and Accept settles the matter. Marks stay in
 * the model until Accept succeeds, so the tests compare its names with the files on the host. The
 * last test turns a loaded PilotRecord into the rows of the status list instead.
 */
#include <cstdio>

#include "dialogs/pilot/PilotSelection.h"
#include "dialogs/pilot/tests/PilotTestSupport.h"

namespace {

class PilotSelectionTest : public PilotTest {
 protected:
  // Gives each name an empty logbook but leaves CURRENT alone, so a test that needs a current
  // pilot writes it separately.
  void MakePilots(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::string file = name;
      file.append(".PLT");
      WriteHost(PilotPath(file), PilotBytes({}));
    }
  }
  // Compares the exact spelling and gives -1 for a name that is not listed, as after marking.
  int IndexOf(const SelectPilotModel& model, const std::string& name) {
    for (size_t i = 0; i < model.Names().size(); ++i)
      if (model.Names()[i] == name) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(PilotSelectionTest, WithoutACurrentPilotTheOfferedNameIsSelectedAndCancelRefused) {
  SelectPilotModel model;
  model.Open("New Pilot");
  ASSERT_EQ(model.Names(), std::vector<std::string>{"New Pilot"});
  EXPECT_EQ(model.GetSelected(), 0);
  EXPECT_FALSE(model.HasCurrentPilot());
  EXPECT_FALSE(model.MayCancel());
  EXPECT_FALSE(model.CanDelete());
  EXPECT_EQ(model.Accept(""), SelectPilotModel::Answer::MissingName);
  EXPECT_EQ(model.Accept("a.b"), SelectPilotModel::Answer::BadName);
  EXPECT_EQ(model.Accept("\xC9mile O'Neil"), SelectPilotModel::Answer::Done);
  EXPECT_TRUE(ExistsHost(PilotPath("\xC9mile O'Neil.PLT")));
  // The accepted name is now the current pilot, so there is one to go back to and Cancel is
  // allowed.
  EXPECT_TRUE(model.MayCancel());
}

TEST_F(PilotSelectionTest, DeletionsHappenOnlyOnOkAndNeverToTheNewCurrentPilot) {
  MakePilots({"A", "B", "C"});
  WriteCurrent("A");
  {
    // Delete B, then OK with A: A is current and B's file goes.
    SelectPilotModel model;
    model.Open("New Pilot");
    EXPECT_EQ(model.GetSelected(), IndexOf(model, "A"));
    model.Select(IndexOf(model, "B"));
    model.MarkSelectedForDeletion();
    // Marking takes the name off the list at once, while the file waits for Accept.
    EXPECT_EQ(IndexOf(model, "B"), -1);
    EXPECT_TRUE(ExistsHost(PilotPath("B.PLT")));
    ASSERT_EQ(model.Accept("A"), SelectPilotModel::Answer::Done);
    EXPECT_FALSE(ExistsHost(PilotPath("B.PLT")));
  }
  {
    // Cancel drops the marks.
    SelectPilotModel model;
    model.Open("New Pilot");
    model.Select(IndexOf(model, "C"));
    model.MarkSelectedForDeletion();
    EXPECT_TRUE(model.MayCancel());
    EXPECT_TRUE(ExistsHost(PilotPath("C.PLT")));
  }
  {
    // Marking C and then choosing C keeps C's file.
    SelectPilotModel model;
    model.Open("New Pilot");
    model.Select(IndexOf(model, "C"));
    model.MarkSelectedForDeletion();
    // The lower-case name matches C.PLT, so the mark on C must be dropped whatever the case.
    // CURRENT keeps the name as it was typed.
    ASSERT_EQ(model.Accept("c"), SelectPilotModel::Answer::Done);
    EXPECT_TRUE(ExistsHost(PilotPath("C.PLT")));
    PilotRecord record;
    ASSERT_EQ(record.LoadCurrent(), 1);
    EXPECT_STREQ(record.GetName(), "c");
  }
}

TEST_F(PilotSelectionTest, ChoosingADamagedPilotKeepsItsFileAndSaysWhere) {
  MakePilots({"A"});
  WriteCurrent("A");
  // These 16 bytes are too few for the 106-byte head, so Accept still succeeds but sets the file
  // aside as a copy.
  WriteHost(PilotPath("B.PLT"), std::string("not a pilot file"));
  SelectPilotModel model;
  model.Open("New Pilot");
  EXPECT_TRUE(model.GetDamagedCopy().empty());
  ASSERT_EQ(model.Accept("B"), SelectPilotModel::Answer::Done);
  const std::string copy = model.GetDamagedCopy();
  ASSERT_NE(copy.find("B.PLT.damaged-"), std::string::npos) << copy;
  EXPECT_EQ(ReadHost(PilotPath(copy.substr(copy.rfind('\\') + 1))), "not a pilot file");
  EXPECT_EQ(HostSize(PilotPath("B.PLT")), 106u);
}

TEST_F(PilotSelectionTest, ListsEveryPilotAndKeepsOneForDeletion) {
  for (int i = 0; i < 300; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "P%d.PLT", i);
    WriteHost(PilotPath(file), PilotBytes({}));
  }
  // This name does not end in .PLT, so it must not count as a 301st pilot.
  WriteHost(PilotPath("P1.PLT.damaged-20260101-000000"), std::string("x"));
  WriteCurrent("P7");
  SelectPilotModel model;
  model.Open("New Pilot");
  EXPECT_EQ(model.Names().size(), 300u);
  EXPECT_EQ(model.Names()[static_cast<size_t>(model.GetSelected())], "P7");
  while (model.CanDelete()) model.MarkSelectedForDeletion();
  // CanDelete turns false at the last name, which ends the loop after 299 marks.
  EXPECT_EQ(model.Names().size(), 1u);
  EXPECT_EQ(model.Marked().size(), 299u);
}

TEST_F(PilotSelectionTest, StatusRowsShowTotalsByConditions) {
  WriteCurrent("Ann");
  WriteHost(PilotPath("Ann.PLT"), PilotBytes({Entry(1, 1, 99, 1.5f, 0), Entry(1, 2, 99, 2.0f, 2),
                                              Entry(1, 3, 99, 0.5f, 2)}));
  PilotRecord record;
  ASSERT_EQ(record.LoadCurrent(), 1);
  const std::vector<PilotStatusRow> rows = BuildPilotStatusRows(record);
  ASSERT_EQ(rows.size(), 4u);
  // The hours add up as 1.5 + 2.0 + 0.5 = 4.0, of which 2.0 + 0.5 = 2.5 fall under conditions 2.
  // Conditions 1 has no hours, so its row stays in the list without a mark.
  EXPECT_EQ(rows[0].text, "Total hours: 4.0");
  EXPECT_EQ(rows[0].mark, PilotStatusMark::Green);
  EXPECT_EQ(rows[1].text, std::string(PilotRecord::GetConditionsName(0)) + ": 1.5 hours");
  EXPECT_EQ(rows[2].mark, PilotStatusMark::None);
  EXPECT_EQ(rows[3].text, std::string(PilotRecord::GetConditionsName(2)) + ": 2.5 hours");
  EXPECT_EQ(rows[3].mark, PilotStatusMark::Green);
}

}  // namespace
