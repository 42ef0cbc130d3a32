// The style commands: the picker starts from what the selected objects share, and what the
// user sets reaches the current drawing styles and each selected object of that kind,
// while the attributes left alone stay as each object had them.
#include <gtest/gtest.h>

#include <string>

#include "commands_support.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "commands/style_commands.h"
#include "dialogs/styles/style_dialogs.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace style_commands_test {

class StyleCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    cv::ResetCurrentStyleSet();
  }
  void TearDown() override {
    cv::ResetCurrentStyleSet();
    CloseAll();
  }
};

// The object of a row, copied out.
cv::ObjectRecord RowObject(const char *table, std::int32_t row) {
  cv::ObjectRecord out{};
  cv::TableRecord *t = cv::FindTable(table);
  if (!t || !cv::FetchRowById(t, row)) return out;
  char name[64];
  cv::ObjectHandle h = nullptr;
  if (cv::GetRowObjectTypeName(t, name, sizeof name, &h) && h) {
    if (cv::ObjectRecord *o = cv::LockObject(h)) {
      out.type = o->type;
      out.pen = o->pen;
      out.brush = o->brush;
    }
    cv::UnlockObject(h);
  }
  if (h) cv::FreeObject(&h);
  return out;
}

// Two lines of other widths, patterns and colours: all three shown mixed; a width of 2
// points reaches both lines and the drawing style, each line keeping its pattern and colour.
TEST_F(StyleCommands, LineStyleKeepsWhatTheUserLeftAlone) {
  const std::string path = CreateTable("lines", true);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(RunStatement("Set Style Pen (1, 2, 255)"), 1);
  ASSERT_EQ(RunStatement("Insert Into lines (n, obj) Values (1, CreateLine(0, 0, 1, 1))"), 1);
  ASSERT_EQ(RunStatement("Set Style Pen (3, 5, 65280)"), 1);
  ASSERT_EQ(RunStatement("Insert Into lines (n, obj) Values (2, CreateLine(2, 2, 3, 3))"), 1);
  ASSERT_EQ(RunStatement("Select * From lines"), 1);
  cv::StyleSet set{};
  cv::StyleChangeMask mixed = 0;
  EXPECT_EQ(cv::CollectSelectionStyles(&set, 0x4007, &mixed), 2);
  EXPECT_EQ(mixed, 0x7u);
  EXPECT_EQ(set.linePen.color, 255u);  // the first line's, shown as mixed
  Script(cv::kLineStyleDialogId, {cv::FwValue(20, "on"), cv::FwType(19, "2", 0), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 501"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::ObjectRecord a = RowObject("lines", 1), b = RowObject("lines", 2);
  EXPECT_EQ(a.pen.lineWidth, 30);
  EXPECT_EQ(b.pen.lineWidth, 30);
  EXPECT_EQ(cv::CurrentStyles().linePen.lineWidth, 30);
  EXPECT_EQ(a.pen.pattern, 2);
  EXPECT_EQ(a.pen.color, 255u);
  EXPECT_EQ(b.pen.pattern, 5);
  EXPECT_EQ(b.pen.color, 65280u);
}

// Region style over two selected states: the fill changes, each border stays its own;
// without a selection only the drawing style changes; Cancel changes nothing.
TEST_F(StyleCommands, RegionStyleOfTheSelectionAndOfTheDefaults) {
  const cv::ObjectRecord before1 = RowObject("states", 1), before2 = RowObject("states", 2);
  const cv::ObjectRecord third = RowObject("states", 3);
  ASSERT_EQ(before1.type, cv::kObjRegion);
  ASSERT_EQ(RunStatement("Select * From states Where RowID <= 2"), 1);
  Script(cv::kRegionStyleDialogId, {cv::FwPick(4, 3), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 502"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::ObjectRecord after1 = RowObject("states", 1), after2 = RowObject("states", 2);
  EXPECT_EQ(after1.brush.pattern, 4);
  EXPECT_EQ(after2.brush.pattern, 4);
  EXPECT_TRUE(cv::PenStylesEqual(after1.pen, before1.pen));
  EXPECT_TRUE(cv::PenStylesEqual(after2.pen, before2.pen));
  EXPECT_EQ(cv::CurrentStyles().brush.pattern, 4);
  EXPECT_TRUE(cv::BrushStylesEqual(RowObject("states", 3).brush, third.brush));  // not selected
  // Cancel: nothing of either changes.
  ASSERT_EQ(RunStatement("Select * From states Where RowID = 3"), 1);
  Script(cv::kRegionStyleDialogId, {cv::FwPick(4, 5), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 502"), 1);
  EXPECT_TRUE(cv::BrushStylesEqual(RowObject("states", 3).brush, third.brush));
  EXPECT_EQ(cv::CurrentStyles().brush.pattern, 4);
  // No selection: the drawing style alone.
  ASSERT_EQ(RunStatement("Select * From states Where RowID < 0"), 1);
  Script(cv::kRegionStyleDialogId, {cv::FwPick(4, 5), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 502"), 1);
  EXPECT_NE(cv::CurrentStyles().brush.pattern, 4);
  EXPECT_TRUE(cv::BrushStylesEqual(RowObject("states", 3).brush, third.brush));
}

}  // namespace style_commands_test
}  // namespace
