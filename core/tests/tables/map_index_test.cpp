// The spatial index of map files: insertion, splits, filtered scans, reads by row,
// deletion and the extent estimate, with a property test over many objects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/map_file/insert_plan.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace map_index_test {

using cv::IntPoint;
using cv::IntRect;

// Row positions kept in memory (the object store keeps them in the .ID file).
struct Positions {
  // Indexed by row number, so slot 0 stays unused. A position of 0 stands for no stored record,
  // which is how rows never inserted are told apart.
  std::vector<std::uint32_t> pos;
  // Matches the callback InsertMapObject takes, with the Positions object coming back through the
  // untyped context. Returns 1 on success and 0 for row 0, which is not a row.
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<Positions *>(c);
    if (row == 0) return 0;
    // Growing fills the gap with 0: storing row 5 into an empty vector gives six slots, and rows 1
    // to 4 still read as absent.
    if (self->pos.size() <= row) self->pos.resize(row + 1, 0);
    self->pos[row] = p;
    return 1;
  }
  // Fails both for a row past the end and for one whose slot holds 0, and sets *p to 0 in either
  // case.
  static int Get(std::uint32_t row, std::uint32_t *p, void *c) {
    auto *self = static_cast<Positions *>(c);
    *p = row < self->pos.size() ? self->pos[row] : 0;
    return *p != 0;
  }
};

// Scan filter whose context is the query window. A result of 0 refuses the rectangle it is asked
// about.
int OverlapFilter(const IntRect *r, int, void *c) {
  return cv::IntRectsOverlap(r, static_cast<const IntRect *>(c)) ? 1 : 0;
}

// A new map file opened for reading and writing, with its write session, row positions and one
// spare record. The spare record, o, is what scans and reads by row fill, so its contents last
// only until the next read.
struct MapFixture {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  cv::MapWriteSession w;
  Positions positions;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  std::string path;
  // The checks are EXPECT because googletest's fatal assertions cannot be used in a constructor. A
  // failed setup step is therefore reported but does not stop the test that follows.
  explicit MapFixture(const std::string &name) {
    path = cvtest::TempDir() + "/" + name;
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    cv::VFileCacheInit();
    EXPECT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    EXPECT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
    EXPECT_EQ(cv::BeginMapWrite(&w, &st), 1);
    EXPECT_EQ(cv::NewObject(&h, &o, cv::kObjRect, 0), 1);
  }
  // The write session ends before the map state it was begun on is freed.
  ~MapFixture() {
    cv::FreeObject(&h);
    cv::EndMapWrite(&w);
    cv::FreeMapFile(&st);
  }
  // Uses a record of its own, so an insertion does not disturb what the last read left in o. The
  // result is kept until the record is freed, so a refused insertion leaks nothing.
  int InsertRect(std::uint32_t row, const IntRect &r) {
    cv::ObjectHandle rh = nullptr;
    cv::ObjectRecord *rr = nullptr;
    cv::NewObject(&rh, &rr, cv::kObjRect, 0);
    rr->mbr = r;
    int ok = cv::InsertMapObject(&w, &st, &image, rr, row, Positions::Set, &positions);
    cv::FreeObject(&rh);
    return ok;
  }
  // Builds the node block by hand: a section header of 28 bytes, then 8 bytes a node, so three
  // nodes need 28 + 24 = 52 bytes. The section's nodeOffset and the record's dataSize must agree
  // with that layout.
  int InsertPolyline(std::uint32_t row, const std::vector<IntPoint> &nodes) {
    cv::ObjectHandle ph = nullptr;
    cv::ObjectRecord *pr = nullptr;
    cv::NewObject(&ph, &pr, cv::kObjPolyline, 0);
    void *block = pr->nodeBlock;
    cv::ResizeObjectBlock(static_cast<std::uint32_t>(28 + 8 * nodes.size()), &block, nullptr, 0);
    // The resize takes the block by address and may change the pointer, so the record has to be
    // given the new one before anything else uses it.
    pr->nodeBlock = block;
    auto *sec = static_cast<cv::ObjectSection *>(block);
    sec->nodeCount = static_cast<std::int32_t>(nodes.size());
    sec->holeCount = 0;
    sec->nodeOffset = 28;
    std::memcpy(static_cast<char *>(block) + 28, nodes.data(), 8 * nodes.size());
    pr->u.poly.sectionCount = 1;
    pr->u.poly.dataSize = static_cast<std::int32_t>(28 + 8 * nodes.size());
    // Runs after the counts and the nodes are in place, because the bounding rectangle is worked
    // out from them and the caller passes none.
    cv::RecomputeObjectMBR(pr);
    int ok = cv::InsertMapObject(&w, &st, &image, pr, row, Positions::Set, &positions);
    cv::FreeObject(&ph);
    return ok;
  }
  // Collects the row of each object the session yields. A null window means no filter at all, and
  // withData is handed on to the reader. Rewinding first lets one session serve any number of
  // scans, also after the index has changed.
  std::set<std::uint32_t> Scan(cv::MapReadSession *s, const IntRect *window, int withData = 0) {
    std::set<std::uint32_t> rows;
    cv::RewindMapRead(s, &st);
    // The code is not looked at here, so a scan cut short by a damaged block ends like a complete
    // one. Tests tell the two apart by the rows returned.
    int code = 0;
    while (cv::ReadNextMapObject(s, &st, withData, window ? OverlapFilter : nullptr, const_cast<IntRect *>(window),
                                 o, &code)) {
      // A set alone would hide an object reached twice, so the result of each insert is checked as
      // well.
      EXPECT_TRUE(rows.insert(o->rowId).second) << "row " << o->rowId << " seen twice";
    }
    return rows;
  }
};

// With a single object the tree is one leaf that is also the root, so the root rectangle, the
// extent and the object's rectangle must all be the same.
TEST(MapIndex, FirstObjectMakesARootLeaf) {
  MapFixture f("first.map");
  const IntRect r{100, 200, 300, 600};
  ASSERT_EQ(f.InsertRect(1, r), 1);
  EXPECT_EQ(f.st.depth, 1);
  EXPECT_EQ(std::memcmp(&f.st.rootRect, &r, sizeof r), 0);
  cv::MapBlockBuffer *b = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&f.st, &b), 1);
  ASSERT_EQ(cv::ReadMapBlock(&f.st, b, f.st.root), 1);
  // Puts four bytes together, low byte first. The top byte is made unsigned before its shift,
  // since a value of 128 or more moved up 24 bits would not fit a signed int.
  auto i32 = [&](int off) {
    return static_cast<std::int32_t>(b->bytes[off] | (b->bytes[off + 1] << 8) | (b->bytes[off + 2] << 16) |
                                     (static_cast<std::uint32_t>(b->bytes[off + 3]) << 24));
  };
  EXPECT_EQ(b->bytes[0], cv::kMapBlockLeaf);
  // The leaf's values at offsets 4 and 8 equal the middle of the object's rectangle: (100 + 300) /
  // 2 = 200 and (200 + 600) / 2 = 400.
  EXPECT_EQ(i32(4), 200);
  EXPECT_EQ(i32(8), 400);
  // The first record lies 20 bytes into the leaf, and the stored row position is the record's
  // address in the file, not an offset within its block.
  EXPECT_EQ(f.positions.pos[1], f.st.root + 20);
  IntRect extent;
  EXPECT_EQ(cv::GetMapIndexExtent(&f.st, &extent), 1);
  EXPECT_EQ(std::memcmp(&extent, &r, sizeof r), 0);
  cv::FreeBlockBuffer(&b);
}

TEST(MapIndex, SplitSideAlternatesOnTies) {
  // The toggle that settles ties outlives a single call, so without this reset the first answer
  // would depend on the splits made by earlier tests.
  cv::ResetSplitToggle();
  const IntRect onLine{-10, 0, 10, 5};  // centre x 0
  EXPECT_EQ(cv::SplitSide(&onLine, 1, 0, 0), 1);
  EXPECT_EQ(cv::SplitSide(&onLine, 1, 0, 0), 0);
  EXPECT_EQ(cv::SplitSide(&onLine, 1, 0, 0), 1);
  const IntRect left{-30, 0, -10, 5};
  // The centre is at -20, clearly off the line. After three ties the next tie would give 0, so the
  // 1 here shows that the toggle has no say in this case. With the last argument set to 1 the
  // answer turns round.
  EXPECT_EQ(cv::SplitSide(&left, 1, 0, 0), 1);
  EXPECT_EQ(cv::SplitSide(&left, 1, 0, 1), 0);
}

// Every window query returns exactly the objects whose bounds meet it; reads by row and
// deletion keep that true.
void RunWindowProperty(int count, bool deleteSome) {
  // The count is part of the name, so the two runs of this property work on different files.
  MapFixture f("property" + std::to_string(count) + ".map");
  // A fixed seed makes a failing run repeat with the same rectangles and windows.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coord(-1000000, 1000000);
  // An extent of 0 can be drawn, so rectangles without width or height are part of the test.
  std::uniform_int_distribution<int> extent(0, 5000);
  // One slot more than there are rows, so that a row number is its own index.
  std::vector<IntRect> rects(static_cast<std::size_t>(count) + 1);
  for (int row = 1; row <= count; ++row) {
    int x = coord(rng), y = coord(rng);
    // Braces evaluate their values from left to right, so the width is always drawn before the
    // height and the sequence stays the same.
    rects[static_cast<std::size_t>(row)] = IntRect{x, y, x + extent(rng), y + extent(rng)};
    if (row % 97 == 0) {
      // Some objects with coordinate data, so that splits move coordinate chains too.
      const IntRect &r = rects[static_cast<std::size_t>(row)];
      // The three nodes touch all four sides of r, so the polyline's bounding rectangle is r
      // itself and the expected results need not tell the two kinds of object apart.
      ASSERT_EQ(f.InsertPolyline(static_cast<std::uint32_t>(row), {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}}), 1);
    } else {
      ASSERT_EQ(f.InsertRect(static_cast<std::uint32_t>(row), rects[static_cast<std::size_t>(row)]), 1) << row;
    }
  }
  // Makes sure the tree has really split: at least one level above the leaves, and two for the
  // large run, where inner nodes come into play.
  EXPECT_GE(f.st.depth, count >= 100000 ? 3 : 2);

  cv::MapReadSession s;
  ASSERT_EQ(cv::BeginMapRead(&s, &f.st), 1);
  std::set<std::uint32_t> deleted;
  // Compares scans with a plain pass over all rectangles. The deleted rows are captured by
  // reference, so the same check works before and after the deletions.
  auto check = [&](int queries) {
    std::uniform_int_distribution<int> size(0, 200000);
    for (int q = 0; q < queries; ++q) {
      int x = coord(rng), y = coord(rng);
      IntRect window{x, y, x + size(rng), y + size(rng)};
      // The first window takes in everything, as no coordinate goes beyond 1000000 + 5000. It
      // catches lost objects that small random windows might miss.
      if (q == 0) window = IntRect{-2000000, -2000000, 2000000, 2000000};
      std::set<std::uint32_t> want;
      for (int row = 1; row <= count; ++row)
        if (!deleted.count(static_cast<std::uint32_t>(row)) && cv::IntRectsOverlap(&rects[static_cast<std::size_t>(row)], &window))
          want.insert(static_cast<std::uint32_t>(row));
      // Every tenth query, the all-covering one included, also loads coordinate data, which must
      // not change the rows found.
      EXPECT_EQ(f.Scan(&s, &window, q % 10 == 0), want) << "window " << q;
    }
  };
  check(40);

  // Reads by row.
  for (int row = 1; row <= count; row += 113) {
    int code = 0;
    // Goes straight to the record through its stored position, so it fails if a split moved a
    // record without updating that position. Rows 1, 114, 227 and so on are tried; row 679 = 7 *
    // 97 is the first polyline among them.
    ASSERT_EQ(cv::ReadMapObjectOfRow(&s, &f.st, static_cast<std::uint32_t>(row), 1, Positions::Get, &f.positions,
                                     nullptr, nullptr, f.o, &code),
              1);
    EXPECT_EQ(std::memcmp(&f.o->mbr, &rects[static_cast<std::size_t>(row)], sizeof(IntRect)), 0);
  }

  if (!deleteSome) {
    cv::EndMapRead(&s);
    return;
  }
  // Deleting marks the record; the row is found no more and the index keeps its rectangles.
  const IntRect rootBefore = f.st.rootRect;
  // Takes rows 5, 12, 19 and so on, each once, so every deletion must find a live record and
  // report it in had.
  for (int row = 5; row <= count; row += 7) {
    int had = 0, type = 0;
    std::uint16_t mask = 0;
    ASSERT_EQ(cv::DeleteMapObject(&f.w, &f.st, &f.image, static_cast<std::uint32_t>(row), Positions::Get,
                                  &f.positions, &had, &type, &mask),
              1);
    EXPECT_EQ(had, 1);
    deleted.insert(static_cast<std::uint32_t>(row));
  }
  // Deleting does not shrink the root rectangle, even if the object that set one of its edges is
  // gone.
  EXPECT_EQ(std::memcmp(&rootBefore, &f.st.rootRect, sizeof rootBefore), 0);
  int code = 0;
  // Row 12 = 5 + 7 was deleted above. Its position is still held, as deletion is only given the
  // means to read positions, so the refusal has to come from the record itself.
  EXPECT_EQ(cv::ReadMapObjectOfRow(&s, &f.st, 12, 0, Positions::Get, &f.positions, nullptr, nullptr, f.o, &code), 0);
  // Draws on from the same generator, so apart from the first window these are new ones. The read
  // session is the one begun before the deletions and must see them.
  check(10);
  cv::EndMapRead(&s);
}

TEST(MapIndex, WindowQueriesReturnExactlyTheObjectsThatMeetThem) { RunWindowProperty(100000, false); }

TEST(MapIndex, DeletionKeepsWindowQueriesExact) { RunWindowProperty(8000, true); }

TEST(MapIndex, ObjectsSurviveClosingAndReopening) {
  // Declared outside the inner block because the fixture and its positions are destroyed before
  // the file is opened again.
  Positions keep;
  std::string path;
  {
    MapFixture f("reopen.map");
    path = f.path;
    for (int row = 1; row <= 500; ++row)
      ASSERT_EQ(f.InsertPolyline(static_cast<std::uint32_t>(row), {{row * 10, 0}, {row * 10 + 5, 7}, {row * 10, 9}}), 1);
    // Inserting does not add to the header's object counts. The caller does so, here for all 500
    // at once, and the lineCount check after reopening relies on it.
    cv::CountMapObject(&f.image, cv::kObjPolyline, 0, 500);
    keep = f.positions;
    // Has to come before the block ends, since the fixture's destructor does not ask for the
    // header to be written and the reopened state starts from it.
    ASSERT_EQ(cv::WriteMapHeader(&f.st, &f.image), 1);
  }
  cv::MapFileState st;
  cv::MapHeaderImage image;
  ASSERT_EQ(cv::OpenMapFile(&st, &image, 0, path.c_str(), -1), 1);
  ASSERT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr), 1);
  EXPECT_EQ(image.lineCount, 500u);
  cv::MapReadSession s;
  ASSERT_EQ(cv::BeginMapRead(&s, &st), 1);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // Made as a point on purpose or not, the record is turned into whatever type is read; the type
  // check below depends on that.
  ASSERT_EQ(cv::NewObject(&h, &o, cv::kObjPoint, 0), 1);
  for (int row = 1; row <= 500; ++row) {
    int code = 0;
    ASSERT_EQ(cv::ReadMapObjectOfRow(&s, &st, static_cast<std::uint32_t>(row), 1, Positions::Get, &keep, nullptr,
                                     nullptr, o, &code),
              1);
    ASSERT_EQ(o->type, cv::kObjPolyline);
    // The nodes are looked up through the section. Row 7 was stored as (70, 0), (75, 7), (70, 9),
    // so its second x must be 75 and its third y must be 9.
    const IntPoint *n = cv::SectionNodes(o->nodeBlock, static_cast<cv::ObjectSection *>(o->nodeBlock));
    EXPECT_EQ(n[1].x, row * 10 + 5);
    EXPECT_EQ(n[2].y, 9);
  }
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::FreeMapFile(&st);
}

// The filter is asked about the root too. Refusing it leaves nothing to visit, so the very first
// read returns 0 although 300 objects are stored.
TEST(MapIndex, FilterRefusingTheRootEndsAtOnce) {
  MapFixture f("refuse.map");
  for (int row = 1; row <= 300; ++row) ASSERT_EQ(f.InsertRect(static_cast<std::uint32_t>(row), IntRect{row, row, row + 3, row + 3}), 1);
  cv::MapReadSession s;
  ASSERT_EQ(cv::BeginMapRead(&s, &f.st), 1);
  auto refuse = [](const IntRect *, int, void *) { return 0; };
  int code = 0;
  EXPECT_EQ(cv::ReadNextMapObject(&s, &f.st, 0, refuse, nullptr, f.o, &code), 0);
  cv::EndMapRead(&s);
}

TEST(MapIndex, DamagedLeafEndsTheScanWithoutLooping) {
  MapFixture f("damaged.map");
  for (int row = 1; row <= 20; ++row) ASSERT_EQ(f.InsertRect(static_cast<std::uint32_t>(row), IntRect{row, row, row + 3, row + 3}), 1);
  // The rest of the test needs all 20 records in one leaf, in the order they were inserted.
  ASSERT_EQ(f.st.depth, 1);
  // A record of code 0 in the middle of the leaf: readers stop there.
  const std::uint32_t pos = f.positions.pos[5];
  const std::uint8_t zero = 0;
  ASSERT_EQ(cv::MapFileWrite(&f.st, pos, &zero, 1), 1);
  // The bytes were written past the sessions, so the generation is raised by hand to mark any
  // buffer that already holds this leaf as out of date.
  ++f.st.generation;
  cv::MapReadSession s;
  ASSERT_EQ(cv::BeginMapRead(&s, &f.st), 1);
  auto rows = f.Scan(&s, nullptr);
  // Rows 1 to 4 lie before the overwritten record. The 16 after it are not reached, because the
  // scan cannot tell where the next record starts.
  EXPECT_EQ(rows.size(), 4u);
  // A leaf claiming more bytes in use than its block holds is refused.
  const std::uint8_t huge[2] = {0xFF, 0x7F};
  // The two bytes at offset 2 are the leaf's count of bytes in use. Low byte first, FF 7F is
  // 32767, far more than the block holds.
  ASSERT_EQ(cv::MapFileWrite(&f.st, f.st.root + 2, huge, 2), 2);
  ++f.st.generation;
  cv::RewindMapRead(&s, &f.st);
  int code = 0;
  EXPECT_EQ(cv::ReadNextMapObject(&s, &f.st, 0, nullptr, nullptr, f.o, &code), 0);
  // An insertion has to go through the same leaf, so it is refused as well instead of writing by
  // the false count.
  EXPECT_EQ(cv::InsertMapObject(&f.w, &f.st, &f.image, f.o, 99, Positions::Set, &f.positions), 0);
  cv::EndMapRead(&s);
}

}  // namespace map_index_test
}  // namespace

namespace {
namespace map_index_test {

// Row positions whose write fails once, after a number of calls (a passing fault of
// the row-position file).
struct FailingPositions {
  // Holds the positions that were written, including those set again after the failure, so a test
  // can take them over.
  Positions inner;
  int callsLeft;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<FailingPositions *>(c);
    // The counter goes on below zero, which is why only one call fails. With callsLeft 2, two
    // calls succeed, the third fails and all later ones pass, so the work of undoing an insertion
    // can still write positions.
    if (self->callsLeft-- == 0) return 0;
    return Positions::Set(row, p, &self->inner);
  }
};

// An object freed on every way out of its scope, the early return of a failed ASSERT
// included, so that one failure is not also reported as a leak.
struct ScopedObject {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  explicit ScopedObject(int type) { cv::NewObject(&h, &r, type, 0); }
  // A copy would hold the same handle and free it a second time.
  ScopedObject(const ScopedObject &) = delete;
  ScopedObject &operator=(const ScopedObject &) = delete;
  ~ScopedObject() {
    if (h) cv::FreeObject(&h);
  }
};

// A read session ended on every way out of its scope.
struct ScopedRead {
  // Cleared from the start, because the destructor ends the session even when the test left the
  // scope before or during BeginMapRead.
  cv::MapReadSession s{};
  ScopedRead() = default;
  ScopedRead(const ScopedRead &) = delete;
  ScopedRead &operator=(const ScopedRead &) = delete;
  ~ScopedRead() { cv::EndMapRead(&s); }
};

// A polyline of one section through the nodes.
void MakePolyline(cv::ObjectRecord *pr, const std::vector<IntPoint> &nodes) {
  // Lays out the block as InsertPolyline does but leaves the insertion to the caller, who can then
  // choose the position callback and insert the same record again after a failure.
  void *block = pr->nodeBlock;
  cv::ResizeObjectBlock(static_cast<std::uint32_t>(28 + 8 * nodes.size()), &block, nullptr, 0);
  pr->nodeBlock = block;
  auto *sec = static_cast<cv::ObjectSection *>(block);
  *sec = cv::ObjectSection{static_cast<std::int32_t>(nodes.size()), 0, {}, 28};
  std::memcpy(static_cast<char *>(block) + 28, nodes.data(), 8 * nodes.size());
  pr->u.poly.sectionCount = 1;
  pr->u.poly.dataSize = static_cast<std::int32_t>(28 + 8 * nodes.size());
  cv::RecomputeObjectMBR(pr);
}

TEST(MapIndex, AFailedFirstInsertLeavesNoIndex) {
  MapFixture f("firstfails.map");
  // With no calls left the very first position write fails, after the insertion has begun to build
  // a root leaf.
  FailingPositions failing{{}, 0};
  f.o->mbr = IntRect{1, 1, 5, 5};
  EXPECT_EQ(cv::InsertMapObject(&f.w, &f.st, &f.image, f.o, 1, FailingPositions::Set, &failing), 0);
  EXPECT_EQ(f.st.depth, 0);
  EXPECT_EQ(f.st.root, 0u);
  // The file is back to 1024 bytes, the address where the first index block would start, so the
  // new leaf's block was given up.
  EXPECT_EQ(cv::MapFileLength(&f.st), 1024);
  EXPECT_EQ(f.InsertRect(1, IntRect{1, 1, 5, 5}), 1);
  EXPECT_EQ(f.st.depth, 1);
}

TEST(MapIndex, ASplitThatFailsHalfWayLeavesTheIndexAsItWas) {
  for (int failAfter : {0, 1, 10, 30}) {
    MapFixture f("halfway" + std::to_string(failAfter) + ".map");
    int rows = 0;
    // Fill the root leaf with polylines (so that the split moves coordinate chains too).
    while (f.st.depth <= 1 && rows < 200) {
      const std::int64_t before = cv::MapFileLength(&f.st);
      const std::uint32_t rootBefore = f.st.root;
      ++rows;
      const std::vector<IntPoint> nodes = {{rows * 100, 0}, {rows * 100 + 50, 30}, {rows * 100 + 20, 60}};
      ScopedObject poly(cv::kObjPolyline);
      cv::ObjectRecord *pr = poly.r;
      MakePolyline(pr, nodes);
      // Only the insert that splits the full root leaf is made to fail.
      FailingPositions failing{f.positions, rows == 1 ? 1000 : failAfter};
      const int ok = cv::InsertMapObject(&f.w, &f.st, &f.image, pr, static_cast<std::uint32_t>(rows),
                                         FailingPositions::Set, &failing);
      // With failAfter 0 the first position write of an insertion already fails, so this branch is
      // taken from row 2 on. Larger values let that many writes through and fail in the middle of
      // a split. Row 1 has 1000 calls to spare, so that there is a tree to compare with.
      if (!ok) {
        // The split failed: same tree, same file, every earlier row where it was.
        EXPECT_EQ(f.st.depth, 1);
        EXPECT_EQ(f.st.root, rootBefore);
        EXPECT_EQ(cv::MapFileLength(&f.st), before) << failAfter;
        // Takes the positions as the failed insertion left them, not the earlier ones, so the
        // reads below show whether every row that had been moved was pointed back to its old
        // record.
        f.positions = failing.inner;
        ScopedRead read;
        cv::MapReadSession &s = read.s;
        ASSERT_EQ(cv::BeginMapRead(&s, &f.st), 1);
        for (int r = 1; r < rows; ++r) {
          int code = 0;
          ASSERT_EQ(cv::ReadMapObjectOfRow(&s, &f.st, static_cast<std::uint32_t>(r), 1, Positions::Get,
                                           &f.positions, nullptr, nullptr, f.o, &code),
                    1)
              << "row " << r << " after failing at " << failAfter;
          // The smallest x of row r is its first node's, r * 100: row 3 has 300, 350 and 320.
          EXPECT_EQ(f.o->mbr.x1, r * 100);
        }
        EXPECT_EQ(f.Scan(&s, nullptr).size(), static_cast<std::size_t>(rows - 1));
        // The same insert goes through once the positions can be written.
        ASSERT_EQ(cv::InsertMapObject(&f.w, &f.st, &f.image, pr, static_cast<std::uint32_t>(rows), Positions::Set,
                                      &f.positions),
                  1);
      } else {
        f.positions = failing.inner;
      }
    }
    EXPECT_EQ(f.st.depth, 2);
    ScopedRead read;
    ASSERT_EQ(cv::BeginMapRead(&read.s, &f.st), 1);
    EXPECT_EQ(f.Scan(&read.s, nullptr, 1).size(), static_cast<std::size_t>(rows));
  }
}


// The references the file's first stored pen holds.
std::uint32_t FirstPenReferences(cv::MapFileState *st) {
  // Stays 0 when the file has no pen yet, so that counts can be compared at any stage.
  std::uint32_t n = 0;
  if (cv::GetMapPenCount(st) < 1 || !st->styleTables[cv::kSlotPen]) return 0;
  cv::ReadStyleRefCount(st, st->styleTables[cv::kSlotPen][0].position, &n);
  return n;
}

TEST(MapIndex, ASplitFailingAtAnyPointGivesBackItsBlocksAndStyleReferences) {
  // Long polylines make the coordinate chains of the new leaves run over several
  // blocks; a second failure straight after the first takes its blocks from the free
  // list the first one left, if it left one.
  for (int nodesPer : {3, 40, 70}) {
    // Says whether the next failure point is worth trying. It is set when an insertion after row 2
    // fails with the tree still one level deep, and cleared when the splitting insertion succeeds
    // at its first attempt, which means failAfter has passed its last position write.
    bool anotherPoint = true;
    for (int failAfter = 0; anotherPoint && failAfter < 100; ++failAfter) {
      anotherPoint = false;
      for (int failures = 1; failures <= 2; ++failures) {
        const std::string what = "nodes " + std::to_string(nodesPer) + " failing at " + std::to_string(failAfter) +
                                 " failures " + std::to_string(failures);
        MapFixture f("anypoint" + std::to_string(nodesPer) + "_" + std::to_string(failAfter) + "_" +
                     std::to_string(failures) + ".map");
        int rows = 0;
        while (f.st.depth <= 1 && rows < 200) {
          ++rows;
          std::vector<IntPoint> nodes;
          // With at most 70 nodes x stays within rows * 100 + 69, and y wraps below 60 (k = 9
          // gives 63 % 60 = 3). The first node has the smallest x, which the reads below compare
          // with r * 100.
          for (int k = 0; k < nodesPer; ++k) nodes.push_back({rows * 100 + k, (k * 7) % 60});
          ScopedObject poly(cv::kObjPolyline);
          MakePolyline(poly.r, nodes);
          // Every polyline gets the same pen, so all rows share one stored pen and its reference
          // count should equal the number of rows.
          poly.r->pen.lineWidth = 3;
          poly.r->pen.pattern = 2;
          poly.r->pen.color = 0xFF0000;
          // The first row goes in without a fault, so that the pen and the root leaf exist before
          // any state is recorded for comparison.
          if (rows == 1) {
            ASSERT_EQ(cv::InsertMapObject(&f.w, &f.st, &f.image, poly.r, 1, Positions::Set, &f.positions), 1);
            ASSERT_EQ(cv::GetMapPenCount(&f.st), 1) << what;
            continue;
          }
          const std::int64_t lengthBefore = cv::MapFileLength(&f.st);
          const std::uint32_t freeBefore = f.st.freeHead;
          const std::uint32_t rootBefore = f.st.root;
          const std::uint32_t refsBefore = FirstPenReferences(&f.st);
          int ok = 0;
          for (int attempt = 0; attempt < failures && !ok; ++attempt) {
            // The second attempt fails one position write later than the first, so it is not
            // stopped at exactly the same place.
            FailingPositions failing{f.positions, failAfter + attempt};
            ok = cv::InsertMapObject(&f.w, &f.st, &f.image, poly.r, static_cast<std::uint32_t>(rows),
                                     FailingPositions::Set, &failing);
            f.positions = failing.inner;
            if (ok) {
              // The insert that splits went through untouched: a later point is left to try.
              if (f.st.depth == 2 && attempt == 0) anotherPoint = false;
              break;
            }
            if (f.st.depth == 1 && rows > 2) anotherPoint = true;
            EXPECT_EQ(f.st.depth, 1) << what;
            EXPECT_EQ(f.st.root, rootBefore) << what;
            // Length and free list are checked together: blocks taken for the failed split may
            // neither stay at the end of the file nor be left on the list.
            EXPECT_EQ(cv::MapFileLength(&f.st), lengthBefore) << what << " row " << rows;
            EXPECT_EQ(f.st.freeHead, freeBefore) << what << " row " << rows;
            // Records copied into new leaves refer to the pen as well, and those references must
            // be given back along with the copies.
            EXPECT_EQ(FirstPenReferences(&f.st), refsBefore) << what << " row " << rows;
            ScopedRead read;
            ASSERT_EQ(cv::BeginMapRead(&read.s, &f.st), 1);
            for (int r = 1; r < rows; ++r) {
              int code = 0;
              ASSERT_EQ(cv::ReadMapObjectOfRow(&read.s, &f.st, static_cast<std::uint32_t>(r), 1, Positions::Get,
                                               &f.positions, nullptr, nullptr, f.o, &code),
                        1)
                  << what << " row " << r << " of " << rows;
              EXPECT_EQ(f.o->mbr.x1, r * 100) << what;
            }
            EXPECT_EQ(f.Scan(&read.s, nullptr, 1).size(), static_cast<std::size_t>(rows - 1)) << what;
          }
          // Reached when all attempts failed. The row is inserted with working positions, so each
          // pass of the loop ends with exactly rows objects stored.
          if (!ok) {
            ASSERT_EQ(cv::InsertMapObject(&f.w, &f.st, &f.image, poly.r, static_cast<std::uint32_t>(rows),
                                          Positions::Set, &f.positions),
                      1)
                << what;
          }
        }
        EXPECT_EQ(f.st.depth, 2) << what;
        // One reference for each row: records moved by the split, or by attempts that were undone,
        // are not counted twice.
        EXPECT_EQ(FirstPenReferences(&f.st), static_cast<std::uint32_t>(rows)) << what;
        ScopedRead read;
        ASSERT_EQ(cv::BeginMapRead(&read.s, &f.st), 1);
        EXPECT_EQ(f.Scan(&read.s, nullptr, 1).size(), static_cast<std::size_t>(rows)) << what;
        for (int r = 1; r <= rows; ++r) {
          int code = 0;
          EXPECT_EQ(cv::ReadMapObjectOfRow(&read.s, &f.st, static_cast<std::uint32_t>(r), 1, Positions::Get,
                                           &f.positions, nullptr, nullptr, f.o, &code),
                    1)
              << what << " row " << r;
        }
      }
    }
  }
}


TEST(MapIndex, ABufferNeverTrustsBytesReadUnderAnEarlierOpen) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  // One state serves both files in turn, while the buffer kept is filled under the first and used
  // again under the second.
  cv::MapFileState st;
  cv::MapHeaderImage image;
  cv::MapBlockBuffer *kept = nullptr;
  cv::MapBlockBuffer *fresh = nullptr;
  {
    // Many changes to one file, then a buffer holding its first leaf.
    ASSERT_EQ(cv::CreateMapFile(&st, &image, 0, (cvtest::TempDir() + "/earlier1.map").c_str(), -1, &cs, 0), 1);
    ASSERT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
    cv::MapWriteSession w;
    ASSERT_EQ(cv::BeginMapWrite(&w, &st), 1);
    Positions positions;
    ScopedObject rect(cv::kObjRect);
    for (int i = 1; i <= 60; ++i) {
      rect.r->mbr = IntRect{i * 10, 0, i * 10 + 5, 5};
      EXPECT_EQ(cv::InsertMapObject(&w, &st, &image, rect.r, static_cast<std::uint32_t>(i), Positions::Set,
                                    &positions),
                1);
    }
    cv::EndMapWrite(&w);
    ASSERT_EQ(cv::AllocBlockBuffer(&st, &kept), 1);
    // Address 1024 is the first block after the header. After this read the buffer holds the first
    // file's bytes for that address.
    EXPECT_EQ(cv::ReadMapBlock(&st, kept, 1024), 1);
    EXPECT_EQ(cv::CloseMapFile(&st, &image), 1);
    cv::FreeMapFile(&st);
  }
  {
    // The same state opens another file, with a single object in the block at the same
    // address: the buffer must read it again rather than offer the first file's bytes.
    ASSERT_EQ(cv::CreateMapFile(&st, &image, 0, (cvtest::TempDir() + "/earlier2.map").c_str(), -1, &cs, 0), 1);
    ASSERT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
    cv::MapWriteSession w;
    ASSERT_EQ(cv::BeginMapWrite(&w, &st), 1);
    Positions positions;
    ScopedObject rect(cv::kObjRect);
    rect.r->mbr = IntRect{1, 1, 5, 5};
    EXPECT_EQ(cv::InsertMapObject(&w, &st, &image, rect.r, 1, Positions::Set, &positions), 1);
    cv::EndMapWrite(&w);
    // Both files must have a block at this address, or reading it through the old buffer would
    // prove nothing.
    EXPECT_EQ(st.root, 1024u);
    ASSERT_EQ(cv::AllocBlockBuffer(&st, &fresh), 1);
    // This buffer has no earlier contents, so it gives the bytes the old one has to match.
    EXPECT_EQ(cv::ReadMapBlock(&st, fresh, 1024), 1);
    EXPECT_EQ(cv::ReadMapBlock(&st, kept, 1024), 1);
    EXPECT_EQ(std::memcmp(kept->bytes, fresh->bytes, 512), 0);
  }
  cv::FreeBlockBuffer(&kept);
  cv::FreeBlockBuffer(&fresh);
  cv::FreeMapFile(&st);
}

}  // namespace map_index_test
}  // namespace


namespace {
namespace map_index_test {

// Every block of the file after the header as it stands, and where its root is: with the
// row positions, the whole index.
std::vector<std::uint8_t> FileBlocks(MapFixture &f) {
  std::vector<std::uint8_t> bytes;
  // The root's rectangle and address go in first, low byte first, so files with equal blocks but
  // different roots do not compare as equal. The address 1024 becomes 0, 4, 0, 0.
  for (std::int32_t v : {f.st.rootRect.x1, f.st.rootRect.y1, f.st.rootRect.x2, f.st.rootRect.y2,
                         static_cast<std::int32_t>(f.st.root)})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  cv::MapBlockBuffer *b = nullptr;
  EXPECT_EQ(cv::AllocBlockBuffer(&f.st, &b), 1);
  const std::int64_t length = cv::MapFileLength(&f.st);
  for (std::int64_t at = f.st.blockSize; b && at < length; at += f.st.blockSize) {
    EXPECT_EQ(cv::ReadMapBlock(&f.st, b, static_cast<std::uint32_t>(at)), 1);
    bytes.insert(bytes.end(), b->bytes, b->bytes + f.st.blockSize);
  }
  cv::FreeBlockBuffer(&b);
  return bytes;
}

// Insertions whose descent was made ahead (taken up, or left stale by a write in between
// or by an object of another rectangle) build the index, block for block, that insertions
// each making their own descent build, over enough objects for leaf and node splits.
TEST(MapIndex, ADescentMadeAheadBuildsTheSameIndex) {
  // The modes differ only in what is planned before an insertion. Rectangles, deletions and
  // insertions are the same in all of them, so any difference in the result comes from the
  // planning.
  enum class Ahead { kNone, kEach, kStaleByDeletion, kOtherRectangle };
  struct Built {
    std::vector<std::uint8_t> blocks;
    std::vector<std::uint32_t> positions;
    int depth = 0;
  };
  auto build = [](Ahead ahead, const char *name) {
    MapFixture f(name);
    // Seeded anew for each build, so every mode gets the same 6000 rectangles.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> at(-1000000, 1000000), size(0, 300);
    std::vector<IntRect> rects;
    for (int i = 0; i < 6000; ++i) {
      const std::int32_t x = at(random), y = at(random);
      rects.push_back(IntRect{x, y, x + size(random), y + size(random)});
    }
    for (std::uint32_t row = 1; row <= rects.size(); ++row) {
      const IntRect &r = rects[row - 1];
      if (ahead == Ahead::kEach || ahead == Ahead::kStaleByDeletion) {
        // Planning needs a root to start from, so it returns 0 before the first row and 1 from
        // then on.
        EXPECT_EQ(cv::PlanMapInsert(&f.w, &f.st, &r), f.st.depth > 0 ? 1 : 0);
      }
      if (ahead == Ahead::kOtherRectangle) {
        // The rectangle is mirrored through the origin, with its corners swapped to keep them in
        // order: (10, 20, 30, 40) becomes (-30, -40, -10, -20). The insertion must notice that the
        // plan is for another rectangle.
        const IntRect other{-r.x2, -r.y2, -r.x1, -r.y1};  // across the middle: another leaf
        cv::PlanMapInsert(&f.w, &f.st, &other);
      }
      // A deletion now and then, in every sequence (after the descent made ahead, in one).
      if (row % 7 == 0) {
        // Row 7 deletes row 4, row 14 deletes row 11, and so on: always a row already stored and
        // never the same one twice. In the modes that plan, this write falls between the plan and
        // the insertion.
        EXPECT_EQ(cv::DeleteMapObject(&f.w, &f.st, &f.image, row - 3, Positions::Get, &f.positions, nullptr,
                                      nullptr, nullptr),
                  1);
      }
      EXPECT_EQ(f.InsertRect(row, r), 1) << "row " << row;
    }
    Built built;
    built.blocks = FileBlocks(f);
    built.positions = f.positions.pos;
    built.depth = f.st.depth;
    return built;
  };
  // Ties in a split follow the shared toggle, so it is reset before every build; otherwise equal
  // insertions could give different trees.
  cv::ResetSplitToggle();
  const Built plain = build(Ahead::kNone, "ahead-none.map");
  // Three levels mean that inner nodes have split as well as leaves.
  EXPECT_GE(plain.depth, 3);
  const struct {
    Ahead ahead;
    const char *name;
  } cases[] = {{Ahead::kEach, "ahead-each.map"},
               {Ahead::kStaleByDeletion, "ahead-stale.map"},
               {Ahead::kOtherRectangle, "ahead-other.map"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ResetSplitToggle();
    const Built planned = build(c.ahead, c.name);
    EXPECT_EQ(planned.depth, plain.depth);
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of elements.
    EXPECT_TRUE(planned.positions == plain.positions);
    ASSERT_EQ(planned.blocks.size(), plain.blocks.size());
    EXPECT_TRUE(planned.blocks == plain.blocks);
  }
}

// The descent made ahead stops at the leaf's entry: the path leads there, the leaf unread.
TEST(MapIndex, ADescentMadeAheadStopsAtTheLeafsEntry) {
  MapFixture f("ahead-path.map");
  const IntRect none{0, 0, 1, 1};
  EXPECT_EQ(cv::PlanMapInsert(&f.w, &f.st, &none), 0);  // no index yet
  for (std::uint32_t row = 1; row <= 3000; ++row) {
    // The multipliers scatter the rows over the area: row 1 is at (7919, 4729) and row 13 has x =
    // 102947 % 100000 = 2947. The largest product, 3000 * 104729, still fits 32 bits.
    const std::int32_t x = static_cast<std::int32_t>(row * 7919 % 100000), y = static_cast<std::int32_t>(row * 104729 % 100000);
    ASSERT_EQ(f.InsertRect(row, IntRect{x, y, x + 10, y + 10}), 1);
  }
  ASSERT_GE(f.st.depth, 2);
  const IntRect r{500, 500, 510, 510};
  ASSERT_EQ(cv::PlanMapInsert(&f.w, &f.st, &r), 1);
  // Levels count from 0 at the root, so in a tree of depth 2 the plan ends at level 1, where the
  // path names the leaf's address.
  EXPECT_EQ(f.w.read.level, f.st.depth - 1);
  EXPECT_EQ(f.w.read.path[0].address, f.st.root);
  for (int level = 1; level < f.st.depth; ++level) {
    const cv::MapPathEntry &e = f.w.read.path[level];
    // Each step below the root must name a real block: not 0, and a whole multiple of the block
    // size.
    EXPECT_TRUE(e.address != 0 && e.address % static_cast<std::uint32_t>(f.st.blockSize) == 0) << level;
  }
  // Inserts the rectangle that was planned, with nothing written in between, so the plan still
  // fits when the insertion starts.
  ASSERT_EQ(f.InsertRect(3001, r), 1);
  std::uint32_t position = 0;
  EXPECT_EQ(Positions::Get(3001, &position, &f.positions), 1);
}

}  // namespace map_index_test
}  // namespace
