// Position <-> kind tables of the dialogs' type lists.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/file_type_list.h"

namespace {

using namespace cv;

// Checks the functions that turn a row of a dialog's type list into a file kind and back. Each
// entry holds both functions of one list and its kinds in list order, so the index in the vector
// is the expected position and one loop can test both directions. Smaller lists and the
// preferred-view codes are compared with literal values.
struct Table {
  const char *name;
  int (*kindOf)(int);
  int (*positionOf)(int);
  std::vector<int> kinds;
  int fallbackKind;
};

TEST(FileTypeLists, TablesRoundTripAndFallBack) {
  const Table tables[] = {
      {"open", KindFromOpenPosition, OpenPositionFromKind,
       {1, 3, 63, 21, 18, 76, 44, 69, 4, 20, 85}, 1},
      {"import", KindFromImportPosition, ImportPositionFromKind,
       {22, 26, 24, 23, 25, 81, 88, 27}, 22},
      {"export", KindFromExportPosition, ExportPositionFromKind, {22, 4, 26, 18, 85}, 22},
      {"image", KindFromImageSavePosition, ImageSavePositionFromKind,
       {31, 35, 72, 90, 91, 54, 74, 64, 48, 73, 87, 86, 47, 65}, 31},
      {"imageEx", KindFromImageSaveExPosition, ImageSaveExPositionFromKind,
       {31, 35, 72, 90, 91, 54, 74, 64, 89, 48, 73, 87, 86, 47, 65}, 31},
  };
  for (const Table &t : tables) {
    for (int i = 0; i < static_cast<int>(t.kinds.size()); ++i) {
      EXPECT_EQ(t.kindOf(i), t.kinds[i]) << t.name << " " << i;
      // The way back works only while a kind stands once in its list: in "open", position 2 gives
      // 63 and 63 gives 2.
      EXPECT_EQ(t.positionOf(t.kinds[i]), i) << t.name << " " << i;
    }
    // One before the first row and one past the last both give the list's first kind.
    EXPECT_EQ(t.kindOf(-1), t.fallbackKind) << t.name;
    EXPECT_EQ(t.kindOf(static_cast<int>(t.kinds.size())), t.fallbackKind) << t.name;
    // A kind the list does not hold selects the first row.
    EXPECT_EQ(t.positionOf(9999), 0) << t.name;
  }
}

TEST(FileTypeLists, SmallLists) {
  EXPECT_EQ(QueryKindForPosition(3), 67);
  EXPECT_EQ(ReportKindForPosition(0), 70);
  EXPECT_EQ(RasterKindForPosition(7), 44);
  EXPECT_EQ(ImageOpenKindForPosition(1), 0);  // all files: no kind
  EXPECT_EQ(ImageOpenKindForPosition(0), 93);
  EXPECT_EQ(ImageOpenKindForPosition(2), 93);
  EXPECT_EQ(WorkspaceKindForPosition(1), 84);
  EXPECT_EQ(WorkspaceKindForPosition(0), 3);
  // Position 3 has no kind, while position 4, past the end, falls back to 15.
  const int source[] = {15, 37, 38, 0, 15};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KindFromSourceOpenPosition(i), source[i]);
  EXPECT_EQ(KindFromProjectOpenPosition(0), 42);
  EXPECT_EQ(KindFromProjectOpenPosition(1), 0);
  EXPECT_EQ(KindFromProjectOpenPosition(2), 42);
  const int tableSave[] = {1, 18, 63, 2, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KindFromTableSavePosition(i), tableSave[i]);
  EXPECT_EQ(TableSavePositionFromKind(2), 1);
  EXPECT_EQ(TableSavePositionFromKind(18), 2);
  EXPECT_EQ(TableSavePositionFromKind(63), 0);
  const int sourceSave[] = {15, 42, 37, 0, 15};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KindFromSourceSavePosition(i), sourceSave[i]);
  // This index counts from one: kind 15 is at position 0 above but has index 1.
  EXPECT_EQ(SourceSaveIndexFromKind(15), 1);
  EXPECT_EQ(SourceSaveIndexFromKind(42), 2);
  EXPECT_EQ(SourceSaveIndexFromKind(4), 3);  // opens at the third entry
}

TEST(FileTypeLists, PreferredView) {
  const int commands[] = {515, 518, 520, 519, 0};
  const int codes[] = {32, 1, 16, 2, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ViewCommandFromPosition(i), commands[i]);
    // Goes from position to command to code, for example 0 to 515 to 32.
    EXPECT_EQ(ViewCodeFromCommand(commands[i]), codes[i]);
  }
  // A position outside the list gives the same command as the fifth entry, 0.
  EXPECT_EQ(ViewCommandFromPosition(-1), 0);
  // Back from a code to the entry that shows it: no view is the fifth; a code the list does
  // not offer leaves the list alone.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ViewPositionFromCode(codes[i]), i) << codes[i];
  for (int other : {3, 4, 8, 64, -1}) EXPECT_EQ(ViewPositionFromCode(other), -1) << other;
}

}  // namespace
