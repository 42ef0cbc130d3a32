// Buffer and Union over rows through the geometry library, with a list of rows standing
// for a table and a fake meter: one result per group or per row, styles of the source,
// progress within the rows, a stop that keeps what was written, and refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/geometry_conversion.h"
#include "objects/object_operations.h"
#include "dialogs/progress_meter.h"
#include "foundation/message_ids.h"
#include "shape_support.h"

namespace {

using namespace cv;
using objtest::MakeRectLike;
using objtest::MakeRegion;
using objtest::Owned;
using objtest::Ring;

Ring Square(int x, int y, int size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

ObjectHandle PointAt(int x, int y) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  NewObject(&h, &r, kObjPoint, 0);
  IntPoint p{x, y};
  SetPointObject(r, &p, nullptr);
  r->mbr = IntRect{x, y, x, y};
  return h;
}

class ListRows : public GeometryOperationRows {
 public:
  struct Row {
    ObjectHandle object;  // owned
    std::int64_t key;
    double width;
  };
  explicit ListRows(std::vector<Row> rows) : rows_(std::move(rows)) { MakeUnitNonEarthCoordSys(&cs_); }
  ~ListRows() override {
    for (Row &r : rows_) FreeObject(&r.object);
    for (ObjectHandle &h : stored) FreeObject(&h);
  }
  bool Open() override { return opened = true; }
  void Close() override { closed = true; }
  std::int32_t RowCount() override { return static_cast<std::int32_t>(rows_.size()); }
  bool ReadRow(std::int32_t n, ObjectHandle *object, std::uint32_t *rowId, std::int64_t *key) override {
    const Row &r = rows_[static_cast<std::size_t>(n - 1)];
    *object = r.object ? DuplicateObject(r.object) : nullptr;
    *rowId = static_cast<std::uint32_t>(n);
    *key = r.key;
    return true;
  }
  const CoordSys *ObjectCoordSys() override { return &cs_; }
  bool RowWidth(std::int32_t n, double *width) override {
    *width = rows_[static_cast<std::size_t>(n - 1)].width;
    return true;
  }
  bool StoreResult(ObjectHandle *object, std::uint32_t rowId) override {
    stored.push_back(*object);
    storedRows.push_back(rowId);
    *object = nullptr;
    return true;
  }
  void Finish(bool succeeded, bool written) override {
    finishedOk = succeeded;
    finishedWritten = written;
  }
  double Area(std::size_t i) const {
    return ComputeObjectArea(stored[i], &cs_, AreaUnitOf(CoordSysUnits(&cs_)), kMeasureCartesian, nullptr);
  }
  const CoordSys *cs() const { return &cs_; }

  std::vector<ObjectHandle> stored;
  std::vector<std::uint32_t> storedRows;
  bool opened = false, closed = false, finishedOk = false, finishedWritten = false;

 private:
  std::vector<Row> rows_;
  CoordSys cs_;
};

struct FakeMeter {
  std::vector<double> positions;
  int stopAt = -1;  // answer 0 from this call on
  static int Position(void *context, double done, double total) {
    auto *m = static_cast<FakeMeter *>(context);
    m->positions.push_back(done / total);
    return m->stopAt < 0 || static_cast<int>(m->positions.size()) < m->stopAt;
  }
};

BufferWidthBlock Width(double width, int distanceType = kMeasureCartesian, void *list = nullptr) {
  CoordSys cs;
  MakeUnitNonEarthCoordSys(&cs);
  return BufferWidthBlock{list, width, 12, static_cast<std::int16_t>(CoordSysUnits(&cs)), distanceType};
}

double Polygon12(double r) { return 6 * r * r * std::sin(2 * M_PI / 12); }

class GeometryOps : public ::testing::Test {
 protected:
  void SetUp() override { ClearErrors(); }
};

TEST_F(GeometryOps, BufferOneResultPerRowOrPerGroup) {
  // Coordinates are the integers of the grid: circles of 1000 units keep their area to
  // a thousandth.
  ListRows each({{PointAt(0, 0), 1, 0}, {PointAt(10000, 0), 1, 0}, {PointAt(500, 0), 2, 0}});
  const BufferWidthBlock w = Width(1000);
  ASSERT_EQ(RunGeometryOperation(kOpBuffer, &each, &w, 1, 0, nullptr), 1);
  ASSERT_EQ(each.stored.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(each.Area(i), Polygon12(1000), 1e-3 * Polygon12(1000));
  EXPECT_TRUE(each.opened && each.closed && each.finishedOk && each.finishedWritten);

  // Grouped: rows 1 and 2 (key 1) give one result standing for row 1; row 3 its own.
  ListRows grouped({{PointAt(0, 0), 1, 0}, {PointAt(500, 0), 1, 0}, {PointAt(10000, 0), 2, 0}});
  ASSERT_EQ(RunGeometryOperation(kOpBuffer, &grouped, &w, 0, 0, nullptr), 1);
  ASSERT_EQ(grouped.stored.size(), 2u);
  EXPECT_EQ(grouped.storedRows, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_GT(grouped.Area(0), Polygon12(1000) * 1.2);
  EXPECT_LT(grouped.Area(0), Polygon12(1000) * 2);
  EXPECT_NEAR(grouped.Area(1), Polygon12(1000), 1e-3 * Polygon12(1000));
}

TEST_F(GeometryOps, BufferWidthsPerRowFromTheWidthList) {
  int list = 0;  // any non-null list: the rows evaluate the widths
  ListRows rows({{PointAt(0, 0), 1, 500}, {PointAt(10000, 0), 2, 2000}});
  const BufferWidthBlock w = Width(0, kMeasureCartesian, &list);
  ASSERT_EQ(RunGeometryOperation(kOpBuffer, &rows, &w, 1, 0, nullptr), 1);
  ASSERT_EQ(rows.stored.size(), 2u);
  EXPECT_NEAR(rows.Area(0), Polygon12(500), 1e-3 * Polygon12(500));
  EXPECT_NEAR(rows.Area(1), Polygon12(2000), 1e-3 * Polygon12(2000));
}

TEST_F(GeometryOps, UnionDissolvesAGroupAndKeepsTheFirstRowsStyle) {
  ObjectHandle first = MakeRegion({Square(0, 0, 10)});
  first->brush.foreColor = 0x123456;
  ListRows rows({{first, 1, 0}, {MakeRegion({Square(10, 0, 10)}), 1, 0}, {MakeRegion({Square(0, 10, 20)}), 1, 0}});
  ASSERT_EQ(RunGeometryOperation(kOpUnion, &rows, nullptr, 0, 1, nullptr), 1);
  ASSERT_EQ(rows.stored.size(), 1u);
  EXPECT_EQ(rows.stored[0]->type, kObjRegion);
  EXPECT_EQ(rows.stored[0]->u.poly.sectionCount, 1);
  EXPECT_NEAR(rows.Area(0), 600, 1e-9);
  EXPECT_EQ(rows.stored[0]->brush.foreColor, 0x123456u);
}

TEST_F(GeometryOps, ProgressWithinTheRowsAndAStopThatKeepsWhatWasWritten) {
  std::vector<ListRows::Row> list;
  for (int i = 0; i < 5; ++i) list.push_back({PointAt(i * 100, 0), i, 0});
  ListRows rows(std::move(list));
  FakeMeter meter;
  OperationProgress progress{nullptr, FakeMeter::Position, &meter};
  const BufferWidthBlock w = Width(10);
  ASSERT_EQ(RunGeometryOperation(kOpBuffer, &rows, &w, 1, 0, &progress), 1);
  ASSERT_FALSE(meter.positions.empty());
  // Every report lies in the share of the row being buffered and the bar never goes back.
  for (std::size_t i = 1; i < meter.positions.size(); ++i) EXPECT_GE(meter.positions[i], meter.positions[i - 1] - 1e-12);
  EXPECT_NEAR(meter.positions.back(), 1.0, 1e-12);
  bool sawThird = false;
  for (double p : meter.positions) sawThird |= p > 0.4 + 1e-9 && p <= 0.6 + 1e-9;
  EXPECT_TRUE(sawThird);

  // Stopped during the third row: 0, the first two results stay stored.
  ListRows again({{PointAt(0, 0), 1, 0}, {PointAt(100, 0), 2, 0}, {PointAt(200, 0), 3, 0}, {PointAt(300, 0), 4, 0}});
  FakeMeter stopping;
  stopping.stopAt = 5;  // two reports per row: the fifth is the third row's first
  OperationProgress stopper{nullptr, FakeMeter::Position, &stopping};
  EXPECT_EQ(RunGeometryOperation(kOpBuffer, &again, &w, 1, 0, &stopper), 0);
  EXPECT_EQ(again.stored.size(), 2u);
  EXPECT_FALSE(again.finishedOk);
}

// The dialogs' progress meter as the operation's progress (no dialog shown: the state
// alone). The bar ends full; a Cancel pressed stops the run before the first row is
// written and the rows are left as they were.
TEST_F(GeometryOps, TheProgressMeterFollowsAndStopsTheOperation) {
  const BufferWidthBlock w = Width(10);
  std::vector<ListRows::Row> list;
  for (int i = 0; i < 4; ++i) list.push_back({PointAt(i * 100, 0), i, 0});
  ListRows rows(std::move(list));
  ProgressState state;
  InitProgressState(&state, nullptr, "Buffer", kProgressCancel, 4);
  const OperationProgress meter = MeterOperationProgress(&state);
  ASSERT_EQ(RunGeometryOperation(kOpBuffer, &rows, &w, 1, 0, &meter), 1);
  EXPECT_EQ(rows.stored.size(), 4u);
  EXPECT_EQ(state.done, state.total);
  EXPECT_EQ(state.cancelled, 0);

  // The topology sessions' form adds value x step items.
  ProgressState adding;
  InitProgressState(&adding, nullptr, "Combine", kProgressCancel, 10);
  const OperationProgress added = MeterOperationProgress(&adding);
  EXPECT_EQ(added.update(added.context, 0.5, 4), 1);
  EXPECT_EQ(adding.done, 200);

  ListRows stopped({{PointAt(0, 0), 1, 0}, {PointAt(100, 0), 2, 0}});
  ProgressState cancelled;
  InitProgressState(&cancelled, nullptr, "Buffer", kProgressCancel, 2);
  cancelled.stopRequested = 1;  // the user's Cancel
  const OperationProgress stopper = MeterOperationProgress(&cancelled);
  EXPECT_EQ(RunGeometryOperation(kOpBuffer, &stopped, &w, 1, 0, &stopper), 0);
  EXPECT_TRUE(stopped.stored.empty());
  EXPECT_FALSE(stopped.finishedOk);
  EXPECT_EQ(cancelled.cancelled, 1);
}

TEST_F(GeometryOps, RefusedInputsAndConstruction) {
  // A distance type that makes no widget: 0 without a message.
  ListRows rows({{PointAt(0, 0), 1, 0}});
  const BufferWidthBlock odd = Width(10, 2);
  EXPECT_EQ(RunGeometryOperation(kOpBuffer, &rows, &odd, 1, 0, nullptr), 0);
  EXPECT_EQ(GetErrorStack()->postCount, 0);
  // A frame cannot be buffered; a width of 0 needs an area.
  ListRows frame({{MakeRectLike(kObjFrame, 0, 0, 10, 10), 1, 0}});
  const BufferWidthBlock w = Width(10);
  EXPECT_EQ(RunGeometryOperation(kOpBuffer, &frame, &w, 1, 0, nullptr), 0);
  EXPECT_TRUE(HasError(kMsgFrameNotBuffered));
  ClearErrors();
  ListRows zero({{PointAt(0, 0), 1, 0}});
  const BufferWidthBlock none = Width(0);
  EXPECT_EQ(RunGeometryOperation(kOpBuffer, &zero, &none, 1, 0, nullptr), 0);
  EXPECT_TRUE(HasError(kMsgBufferWidth));
  ClearErrors();
  // Union of a text is refused.
  ListRows text({{MakeRectLike(kObjText, 0, 0, 10, 10), 1, 0}});
  EXPECT_EQ(RunGeometryOperation(kOpUnion, &text, nullptr, 0, 0, nullptr), 0);
  EXPECT_TRUE(HasError(kMsgCombineType));
  ClearErrors();
  // Another operation code: 0.
  ListRows any({{PointAt(0, 0), 1, 0}});
  EXPECT_EQ(RunGeometryOperation(1391, &any, nullptr, 0, 0, nullptr), 0);
}

TEST_F(GeometryOps, NothingProducedIsAWarning) {
  ListRows empty({{nullptr, 1, 0}, {nullptr, 1, 0}});
  EXPECT_EQ(RunGeometryOperation(kOpUnion, &empty, nullptr, 0, 0, nullptr), 1);
  EXPECT_TRUE(HasError(kMsgNothingProduced));
  EXPECT_FALSE(empty.finishedWritten);
}

TEST_F(GeometryOps, SingleObjectBufferAndCombineThroughTheLibrary) {
  CoordSys cs;
  MakeUnitNonEarthCoordSys(&cs);
  Owned line(MakePolyObjectFromNodes(std::vector<IntPoint>{{0, 0}, {10000, 0}}.data(), 2, 0));
  Owned b(BufferObjectByWidget(line.get(), 1000, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs));
  ASSERT_NE(b.get(), nullptr);
  const double want = 2000.0 * 10000 + Polygon12(1000);
  EXPECT_NEAR(ComputeObjectArea(b.get(), &cs, AreaUnitOf(CoordSysUnits(&cs)), kMeasureCartesian, nullptr), want,
              1e-4 * want);
  // Width 0: the shape itself (a rectangle as a region, a polyline copied).
  Owned rect(MakeRectLike(kObjRect, 0, 0, 10, 5));
  Owned same(BufferObjectByWidget(rect.get(), -0.0, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs));
  ASSERT_NE(same.get(), nullptr);
  EXPECT_EQ(same->type, kObjRegion);
  // A distance type without a widget fails without harm.
  EXPECT_EQ(BufferObjectByWidget(line.get(), 10, CoordSysUnits(&cs), 2, 12, &cs), nullptr);
  // Combine of a region and a line: a collection of both.
  Owned square(MakeRegion({Square(0, 0, 10)}));
  Owned c(CombineObjectsS2(square.get(), line.get(), &cs));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->type, kObjCollection);
}

}  // namespace
