// Commit Table As streams the rows into the copy's files: the copy keeps no pending rows,
// its map file's blocks are held once (in the shared file cache, not in a block cache of
// its own) and neither its files nor the table's are held whole in memory, the files are
// those a save of the same rows as pending edits writes, and the size of the parts
// changes no byte.
#include <gtest/gtest.h>

#include <string>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "tables/open_tables.h"
#include "tables/structure/table_copy_parts.h"
#include "tables/table_hooks.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace table_copy_stream_test {

class TableCopyStream : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetTableCopyPartRows(0);
    cvtest::CloseEverything();
  }
};

std::string Bytes(const std::string &folder, const std::string &name) {
  return cvtest::FileBytes(folder + "/" + name);
}

// What the copy holds at each report of its rows (the end of each part).
struct Seen {
  int reports = 0;
  int pendingRows = 0;      // reports where the copy had an edit store
  int ownBlocks = 0;        // blocks of the copy's map file in a cache of its own
  int sharedBlocks = 0;     // the most blocks of it the shared file cache held
  int heldWhole = 0;        // reports where the map file was held whole in memory
  int sourceHeldWhole = 0;  // reports where the table copied had its map file and row
                            // positions held whole in memory
};
Seen g_seen;
const cv::TableStorage *g_source = nullptr;

void Watch(cv::TableStorage *s) {
  if (s && s->objects.kind == cv::kStoreMapFile && s->objects.map.file && s != g_source) {
    ++g_seen.reports;
    if (s->editStore) ++g_seen.pendingRows;
    cv::MapBlockCacheStats stats{};
    cv::GetMapBlockCacheStats(&s->objects.map, &stats);
    g_seen.ownBlocks += stats.blocks;
    g_seen.sharedBlocks = std::max(g_seen.sharedBlocks, cv::VFileCachedBlocks(s->objects.map.file));
    if (s->objects.map.image && s->objects.rowPositions.image) ++g_seen.heldWhole;
    if (g_source && g_source->objects.map.image && g_source->objects.rowPositions.image) ++g_seen.sourceHeldWhole;
  }
}

TEST_F(TableCopyStream, RowsGoStraightIntoTheFilesAndEachMapBlockIsHeldOnce) {
  cv::VFileCacheInit();  // as the application's start makes it
  const std::string folder = cvtest::FreshFolder("copy_stream_watch");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1) << cvtest::FirstErrorText();
  cv::SetTableCopyPartRows(40);
  cv::TableEvents().storageRowsChanged.Add(Watch);
  g_seen = Seen{};
  g_source = cvtest::StorageOf("places");
  const int ok = cvtest::RunText("Commit Table places As \"" + folder + "/copy.tab\"");
  cv::TableEvents().storageRowsChanged.Remove(Watch);
  ASSERT_EQ(ok, 1) << cvtest::FirstErrorText();
  EXPECT_EQ(g_seen.reports, 5) << "177 rows in parts of 40";
  EXPECT_EQ(g_seen.pendingRows, 0) << "the rows reach the files as they come";
  EXPECT_EQ(g_seen.ownBlocks, 0) << "the copy's map blocks are not kept a second time";
  EXPECT_LE(g_seen.sharedBlocks, 2) << "nor in the shared file cache (but the header the file was made with)";
  // Memory that grows with the rows: neither file is held whole.
  EXPECT_EQ(g_seen.heldWhole, 0) << "the map file is not held whole while the rows come";
  EXPECT_EQ(g_seen.sourceHeldWhole, 0) << "nor is the table's, read by row";
  const cv::TableStorage *source = cvtest::StorageOf("places");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->objects.map.image, nullptr) << "and let go after the copy";
  EXPECT_EQ(source->objects.rowPositions.image, nullptr);
}

// Parts of any size give the same files, and the row positions cover the rows, no more.
TEST_F(TableCopyStream, PartsChangeNoByte) {
  const std::string folder = cvtest::FreshFolder("copy_stream_parts");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1) << cvtest::FirstErrorText();
  const struct {
    int partRows;
    const char *name;
  } cases[] = {{0, "whole"}, {40, "forty"}, {1, "single"}, {176, "all_but_one"}};
  for (const auto &c : cases) {
    cv::SetTableCopyPartRows(c.partRows);
    ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/" + c.name + ".tab\""), 1)
        << c.name << ": " << cvtest::FirstErrorText();
  }
  cv::SetTableCopyPartRows(0);
  EXPECT_EQ(Bytes(folder, "whole.id").size(), 177u * 4);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (const char *ext : {".dat", ".map", ".id"})
      EXPECT_TRUE(Bytes(folder, std::string(c.name) + ext) == Bytes(folder, std::string("whole") + ext)) << ext;
  }
}

// The copy's data and map files are those a save writes when the same rows are inserted
// as pending edits into an empty table of the same structure and committed: points (whose
// records go into their leaves in place), lines, regions and the other kinds.
TEST_F(TableCopyStream, FilesAreThoseASaveOfTheSameRowsWrites) {
  cv::VFileCacheInit();  // as the application's start makes it
  for (const char *fixture : {"world/places", "world/borders", "world/countries", "shapes/shapes"}) {
    SCOPED_TRACE(fixture);
    const std::string name = std::string(fixture).substr(std::string(fixture).find('/') + 1);
    const std::string folder = cvtest::FreshFolder("copy_stream_save_" + name);
    cvtest::CopyFixtureTable(fixture, folder);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/" + name + ".tab\" As src"), 1) << cvtest::FirstErrorText();
    // The index's splits alternate between two choices over the process: both writes
    // start from the same one.
    cv::ResetSplitToggle();
    ASSERT_EQ(cvtest::RunText("Commit Table src As \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
    // An empty table of the same structure and system: a copy's rows deleted and packed.
    ASSERT_EQ(cvtest::RunText("Commit Table src As \"" + folder + "/saved.tab\""), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/saved.tab\""), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Delete From saved"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table saved"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Pack Table saved Graphic Data"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::EvalText("TableInfo(saved, 8)"), "0");
    ASSERT_EQ(cvtest::RunText("Insert Into saved Select * From src"), 1) << cvtest::FirstErrorText();
    cv::ResetSplitToggle();
    ASSERT_EQ(cvtest::RunText("Commit Table saved"), 1) << cvtest::FirstErrorText();
    cvtest::CloseEverything();
    EXPECT_GT(Bytes(folder, "copy.map").size(), 1024u);
    EXPECT_TRUE(Bytes(folder, "saved.dat") == Bytes(folder, "copy.dat"));
    EXPECT_TRUE(Bytes(folder, "saved.map") == Bytes(folder, "copy.map"));
  }
}

// A save of appended rows: the row position file holds one entry per row, a row without an
// object a zero entry at its place, nothing past the last row (the appended rows were once
// counted twice while the save wrote them).
TEST_F(TableCopyStream, ASaveOfAppendedRowsWritesOnePositionPerRow) {
  const std::string folder = cvtest::FreshFolder("appended_positions");
  const std::string tab = folder + "/app.tab";
  ASSERT_EQ(cvtest::RunText("Create Table app (a Integer) File \"" + tab + "\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For app CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  struct Step {
    const char *rows;
    std::size_t entries;
  } const steps[] = {
      {"Insert Into app (a, obj) Values (1, CreatePoint(1, 1))\n"
       "Insert Into app (a, obj) Values (2, CreatePoint(2, 2))\n"
       "Insert Into app (a, obj) Values (3, CreatePoint(3, 3))\n", 3},
      {"Insert Into app (a, obj) Values (4, CreatePoint(4, 4))\nInsert Into app (a) Values (5)\n", 5},
  };
  for (const Step &step : steps) {
    ASSERT_EQ(cvtest::RunText(step.rows), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table app"), 1) << cvtest::FirstErrorText();
    const std::string ids = Bytes(folder, "app.ID").empty() ? Bytes(folder, "app.id") : Bytes(folder, "app.ID");
    EXPECT_EQ(ids.size(), step.entries * 4) << step.rows;
  }
}

}  // namespace table_copy_stream_test
}  // namespace
