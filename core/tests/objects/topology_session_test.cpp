// Topology sessions and their runs: live checks, groups and mixing, styles that differ,
// conversions of curves and texts, the memory estimate, tolerances, source-id lists,
// pass-through runs, progress with a fake meter and its stop, collectors, moving
// results into a second session, and the cutter construction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"
#include "shape_support.h"
#include "foundation/system_services.h"
#include "objects/topology_session.h"

namespace {
namespace topology_session_test {

using namespace cv;
using objtest::MakeMultipoint;
using objtest::MakePolyline;
using objtest::MakeRectLike;
using objtest::MakeRegion;
using objtest::Owned;
using objtest::Ring;

Ring Square(int x, int y, int size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

struct Session {
  TopologySession *s = nullptr;
  Session(int mixing, int nonArea, const CoordSys *cs, int expected = 2) {
    EXPECT_TRUE(InitTopologySession(&s, mixing, nonArea, cs, expected));
  }
  ~Session() { FreeTopologySession(&s); }
};

// A fake progress meter: sums what it is given; stops after a number of calls.
struct FakeMeter {
  double total = 0;
  int calls = 0;
  int stopAfter = -1;
  static int Update(void *context, double value, std::int32_t) {
    auto *m = static_cast<FakeMeter *>(context);
    m->total += value;
    ++m->calls;
    return m->stopAfter < 0 || m->calls < m->stopAfter;
  }
};

class Topology : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeUnitNonEarthCoordSys(&cs);
    ClearErrors();
  }
  CoordSys cs;
};

TEST_F(Topology, DeadSessionsDoNothing) {
  TopologySession *none = nullptr;
  EXPECT_FALSE(InitTopologySession(&none, 0, 0, nullptr, 1));
  EXPECT_EQ(none, nullptr);
  Owned r(MakeRegion({Square(0, 0, 10)}));
  EXPECT_EQ(AddObjectToTopology(none, r.get(), 0, 1, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(TopologyItemCount(none), 0);
  EXPECT_FALSE(TopologyNearMemoryLimit(none));
  TopologySession fake{};
  EXPECT_EQ(TopologyItemCount(&fake), 0);  // no mark
  ObjectHandle out = nullptr;
  EXPECT_EQ(GetTopologyResultObject(&fake, kTopoUnion, &out, 1), 0);
  TopologyToleranceSettings t{};
  EXPECT_EQ(SetTopologyTolerances(&fake, &t), 1);
  EXPECT_EQ(SetTopologyTolerances(&fake, nullptr), 0);
}

TEST_F(Topology, GroupsCountAndRefuseWhatTheyMustNot) {
  Session session(0, 0, &cs, 4);
  Owned region(MakeRegion({Square(0, 0, 10)})), line(MakePolyline({{{0, 0}, {5, 5}}}));
  EXPECT_TRUE(AddObjectToTopology(session.s, region.get(), 0, 1, 1, 0, 0, nullptr));
  // No mixing in group 1: a line after a region is refused.
  EXPECT_FALSE(AddObjectToTopology(session.s, line.get(), 0, 1, 2, 0, 0, nullptr));
  EXPECT_TRUE(session.s->group1.mixed);
  // A line cannot cut: refused with 1293 in group 2.
  EXPECT_FALSE(AddObjectToTopology(session.s, line.get(), 1, 2, 3, 0, 0, nullptr));
  EXPECT_TRUE(HasError(kMsgNotAnAreaForCutting));
  EXPECT_TRUE(AddObjectToTopology(session.s, region.get(), 1, 2, 4, 0, 0, nullptr));
  EXPECT_EQ(TopologyGroup1Count(session.s), 1);
  EXPECT_EQ(TopologyGroup2Count(session.s), 1);
  EXPECT_EQ(TopologyItemCount(session.s), 2);
  // An empty object adds nothing and does not fail.
  Owned empty;
  ASSERT_TRUE(NewObject(&empty.h, nullptr, kObjRegion, 0));
  EXPECT_TRUE(AddObjectToTopology(session.s, empty.get(), 0, 1, 5, 0, 0, nullptr));
  EXPECT_EQ(TopologyItemCount(session.s), 2);
  RemoveTopologyTargets(session.s);
  EXPECT_EQ(TopologyGroup1Count(session.s), 0);
  EXPECT_EQ(TopologyGroup2Count(session.s), 1);
  ResetTopologySession(session.s);
  EXPECT_EQ(TopologyItemCount(session.s), 0);
}

TEST_F(Topology, CurvesAndTextsEnterAsNodes) {
  Session session(1, 0, &cs, 4);
  Owned e(MakeRectLike(kObjEllipse, 0, 0, 100, 50));
  Owned t(MakeRectLike(kObjText, 200, 0, 260, 20));
  ASSERT_TRUE(AddObjectToTopology(session.s, e.get(), 0, 1, 1, 0, 0, nullptr));
  ASSERT_TRUE(AddObjectToTopology(session.s, t.get(), 0, 1, 2, 0, 0, nullptr));
  ObjectHandle ellipse = nullptr, text = nullptr;
  ASSERT_TRUE(GetTopologyItem(session.s, 0, 0, &ellipse, nullptr, nullptr));
  ASSERT_TRUE(GetTopologyItem(session.s, 1, 1, &text, nullptr, nullptr));
  Owned oe(ellipse), ot(text);
  EXPECT_EQ(oe->type, kObjRegion);
  // The global curve resolution (plus one for the session, one less for regions).
  EXPECT_GE(objtest::SectionOf(oe.get(), 0).size(), static_cast<std::size_t>(GetCurveResolution()));
  EXPECT_EQ(ot->type, kObjRegion);
  EXPECT_EQ(objtest::SectionOf(ot.get(), 0).size(), 5u);
  EXPECT_EQ(TopologyItemCount(session.s), 1);  // the text was removed
}

TEST_F(Topology, DifferingStylesNegateTheIdOnce) {
  Session session(0, 0, &cs, 4);
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(20, 0, 10)}));
  b->pen.color = a->pen.color ^ 0xFF;
  b->brush.foreColor = a->brush.foreColor ^ 0xFF;
  ASSERT_TRUE(AddObjectToTopology(session.s, a.get(), 0, 1, 7, 0, 0, nullptr));
  ASSERT_TRUE(AddObjectToTopology(session.s, b.get(), 0, 1, 8, 0, 0, nullptr));
  EXPECT_EQ(session.s->items[0].id, 7);
  EXPECT_EQ(session.s->items[1].id, -8);
}

TEST_F(Topology, MemoryLimitIgnoresOneHugeObject) {
  Session session(1, 0, &cs, 4);
  Ring big;
  for (int i = 0; i < 4000; ++i) big.push_back({static_cast<int>(1000 * std::cos(i * 0.00157)), static_cast<int>(1000 * std::sin(i * 0.00157))});
  big.push_back({0, 0});
  Owned huge(MakeRegion({big}));
  Owned small(MakeRegion({Square(0, 0, 10)}));
  ASSERT_TRUE(AddObjectToTopology(session.s, huge.get(), 0, 1, 1, 0, 0, nullptr));
  session.s->memoryBudget = 1000;
  EXPECT_FALSE(TopologyNearMemoryLimit(session.s));  // one object
  ASSERT_TRUE(AddObjectToTopology(session.s, small.get(), 0, 1, 2, 0, 0, nullptr));
  EXPECT_FALSE(TopologyNearMemoryLimit(session.s));  // large because of the one
  for (int i = 0; i < 40; ++i) {
    Owned more(MakeRegion({Square(20 * i, 50, 10)}));
    ASSERT_TRUE(AddObjectToTopology(session.s, more.get(), 0, 1, 3 + i, 0, 0, nullptr));
  }
  // Now the many small ones carry more than a tenth of the estimate.
  session.s->largestEstimate = 100;
  EXPECT_TRUE(TopologyNearMemoryLimit(session.s));
  session.s->memoryBudget = std::int64_t(1) << 40;
  EXPECT_FALSE(TopologyNearMemoryLimit(session.s));
}

// The machine's available memory is read when a batch first asks whether the session is
// near its limit with more than one object, not for every session made (a Buffer of each
// row makes one per row).
TEST_F(Topology, MemoryBudgetIsReadWhenABatchFirstAsks) {
  Session session(1, 0, &cs, 4);
  EXPECT_EQ(session.s->memoryBudget, 0);
  Owned one(MakeRegion({Square(0, 0, 10)}));
  Owned two(MakeRegion({Square(20, 0, 10)}));
  ASSERT_TRUE(AddObjectToTopology(session.s, one.get(), 0, 1, 1, 0, 0, nullptr));
  EXPECT_FALSE(TopologyNearMemoryLimit(session.s));
  EXPECT_EQ(session.s->memoryBudget, 0);
  ASSERT_TRUE(AddObjectToTopology(session.s, two.get(), 0, 1, 2, 0, 0, nullptr));
  EXPECT_FALSE(TopologyNearMemoryLimit(session.s));
  EXPECT_GT(session.s->memoryBudget, 0);
}

TEST_F(Topology, MemoryShareComesFromTheSettings) {
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 50, "TopologyMemoryPercent", kRegWriteNumber);
  ASSERT_TRUE(WriteRegistryValue());
  SetTopologyMemoryShare(0);
  EXPECT_DOUBLE_EQ(GetTopologyMemoryShare(), 0.5);
  SetTopologyMemoryShare(0.25);
  EXPECT_DOUBLE_EQ(GetTopologyMemoryShare(), 0.25);
  // A value outside 1..100 falls back to a fifth.
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 400, "TopologyMemoryPercent", kRegWriteNumber);
  ASSERT_TRUE(WriteRegistryValue());
  SetTopologyMemoryShare(0);
  EXPECT_DOUBLE_EQ(GetTopologyMemoryShare(), 0.2);
  EXPECT_GT(TopologyMemoryBudget(), 0);
}

TEST_F(Topology, ToleranceConversions) {
  CoordSys metric;
  SetUnitNonEarthCoordSys(&metric);
  Session session(1, 0, &metric, 1);
  const int units = CoordSysUnits(&metric);
  TopologyToleranceSettings t{};
  t.enabled = 1;
  t.distance1 = 0;
  t.distance2 = 2;
  t.units = static_cast<std::int16_t>(units);
  t.secondEnabled = 1;
  t.distance3 = -1;
  t.distance4 = 3;
  t.secondUnits = static_cast<std::int16_t>(units);
  t.areaEnabled = 0;
  ASSERT_TRUE(SetTopologyTolerances(session.s, &t));
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance2, 2);
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance1, session.s->tolerances.defaultDistance);
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance3, 0);
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance4, 3);
  t.reuse = 1;
  t.secondEnabled = 0;
  ASSERT_TRUE(SetTopologyTolerances(session.s, &t));
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance1, 2);
  EXPECT_DOUBLE_EQ(session.s->tolerances.distance4, 3);  // a pair not enabled keeps its values
}

TEST_F(Topology, SourceIdListsSkipCuttersForOverlays) {
  SourceIdList list{kTopoErase, {{2, 9, 1}, {1, 4, 1}, {1, 5, 1}}};
  std::int32_t kind = 0, id = 0;
  int cutter = 0;
  ASSERT_TRUE(SourceIdListFirst(&list, &kind, &id, &cutter));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(cutter, 1);
  list.operation = kTopoUnion;
  ASSERT_TRUE(SourceIdListFirst(&list, &kind, &id, &cutter));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(id, 9);
  EXPECT_EQ(SourceIdListCount(&list), 3);
  EXPECT_FALSE(SourceIdListEntry(&list, 3, &kind, &id, &cutter));
  EXPECT_EQ(SourceIdListCount(nullptr), 0);
  SourceIdList empty{kTopoUnion, {}};
  EXPECT_FALSE(SourceIdListFirst(&empty, &kind, &id, &cutter));
}

TEST_F(Topology, IntersectOfOneObjectPassesThrough) {
  Session session(1, 0, &cs, 1);
  Owned a(MakeRegion({Square(0, 0, 10)}));
  ASSERT_TRUE(AddObjectToTopology(session.s, a.get(), 0, 1, 42, 0, 0, nullptr));
  struct Seen {
    int count = 0;
    std::int32_t id = 0;
  } seen;
  auto cb = [](void *c, ObjectHandle *o, const geom::s2_geometry *, SourceIdList **list) {
    auto *s = static_cast<Seen *>(c);
    ++s->count;
    FreeObject(o);  // answering 1 takes the object
    SourceIdListFirst(*list, nullptr, &s->id, nullptr);
    return 1;
  };
  ASSERT_TRUE(RunTopologyWithCallback(session.s, kTopoIntersectAll, cb, &seen, nullptr));
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.id, 42);
}

TEST_F(Topology, TwoResultsForASingleResultGiveNone) {
  // Buffers of two apart objects in one session: two features, one collector.
  Session session(1, 0, &cs, 2);
  Owned a(MakeRegion({Square(0, 0, 10)})), b(MakeRegion({Square(100, 0, 10)}));
  ASSERT_TRUE(AddObjectToTopology(session.s, a.get(), 0, 1, 1, 0, 0, nullptr));
  ASSERT_TRUE(AddObjectToTopology(session.s, b.get(), 0, 1, 2, 0, 0, nullptr));
  SetTopologyBufferWidth(session.s, 1, CoordSysUnits(&cs), kMeasureCartesian, 12, 0, 1);
  ObjectHandle out = nullptr;
  EXPECT_EQ(RunTopologyWithCallback(session.s, kTopoBuffer, TakeSingleResult, &out, nullptr), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Topology, EraseOfEverythingGivesEmptyRegionOnlyWhenAsked) {
  Session session(1, 0, &cs, 2);
  Owned t(MakeRegion({Square(2, 2, 4)})), e(MakeRegion({Square(0, 0, 10)}));
  ASSERT_TRUE(AddObjectToTopology(session.s, e.get(), 1, 2, 1, 0, 0, nullptr));
  ASSERT_TRUE(AddObjectToTopology(session.s, t.get(), 0, 1, 1, 0, 0, nullptr));
  ObjectHandle out = nullptr;
  ASSERT_TRUE(GetTopologyResultObject(session.s, kTopoErase, &out, 0));
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(GetTopologyResultObject(session.s, kTopoErase, &out, 1));
  Owned o(out);
  ASSERT_NE(o.get(), nullptr);
  EXPECT_EQ(o->type, kObjRegion);
  EXPECT_TRUE(IsObjectEmpty(o.get()));
}

TEST_F(Topology, ProgressAddsUpAndAStopEndsTheRun) {
  Session session(1, 0, &cs, 8);
  for (int i = 0; i < 8; ++i) {
    Owned r(MakeRegion({Square(i * 5, 0, 10)}));
    ASSERT_TRUE(AddObjectToTopology(session.s, r.get(), 0, 1, i + 1, 0, 0, nullptr));
  }
  FakeMeter meter;
  OperationProgress progress{FakeMeter::Update, nullptr, &meter};
  SetTopologyProgress(session.s, &progress, 8, 1);
  ObjectHandle out = nullptr;
  ASSERT_TRUE(GetTopologyResultObject(session.s, kTopoUnion, &out, 1));
  Owned o(out);
  // Ten advancing events of a tenth each: the group's 8 objects over a total of 8.
  EXPECT_NEAR(meter.total, 1.0, 1e-9);
  // Stopped by the meter: no result, a failed run, the inputs as they were.
  FakeMeter stopping;
  stopping.stopAfter = 3;
  OperationProgress stopper{FakeMeter::Update, nullptr, &stopping};
  SetTopologyProgress(session.s, &stopper, 8, 1);
  ObjectHandle none = nullptr;
  EXPECT_EQ(GetTopologyResultObject(session.s, kTopoUnion, &none, 1), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(TopologyGroup1Count(session.s), 8);
}

TEST_F(Topology, PolygonsMovedIntoASecondSessionAreNumberedFromOne) {
  Session session(1, 0, &cs, 2);
  // Two crossing lines and a square: polygons from the linework.
  Owned grid(MakePolyline({{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, {{10, -5}, {10, 15}}}));
  ASSERT_TRUE(AddObjectToTopology(session.s, grid.get(), 0, 1, 77, 0, 0, nullptr));
  TopologySession *second = nullptr;
  ASSERT_TRUE(RunTopologyIntoSession(session.s, kTopoPolygons, &second));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(TopologyGroup1Count(second), 2);
  std::vector<std::int32_t> ids;
  for (const auto &item : second->items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
  FreeTopologySession(&second);
}

TEST_F(Topology, SplitAreaByLineExtendsBothEndsToTheBox) {
  // A line wholly inside the rectangle: both ends are carried to the grown box.
  Owned line(MakePolyline({{{4, 2}, {6, 8}}}));
  IntRect rect{0, 0, 10, 10};
  ObjectHandle out = nullptr;
  ASSERT_TRUE(SplitAreaByLine(line.get(), &rect, &cs, &out));
  Owned piece(out);
  ASSERT_NE(piece.get(), nullptr);
  EXPECT_EQ(piece->type, kObjRegion);
  EXPECT_EQ(rect.x1, -1);
  EXPECT_EQ(rect.x2, 11);
  // The box is cut in two: the first piece is smaller than the box.
  const double area = ComputeObjectArea(piece.get(), &cs, AreaUnitOf(CoordSysUnits(&cs)), kMeasureCartesian, nullptr);
  EXPECT_GT(area, 1);
  EXPECT_LT(area, 144 - 1);
}

}  // namespace topology_session_test
}  // namespace
