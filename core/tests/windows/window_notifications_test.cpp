// Notifications: broadcasts in list order that survive windows closing under them, links
// between windows with their dependency counts, and table broadcasts routed through each
// window's shown tables in two passes.
#include <gtest/gtest.h>

#include <memory>

#include "tables/table_record.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

// A table record whose first (object) member is the given storage.
struct FakeTable {
  std::unique_ptr<TableStorage> storage = std::make_unique<TableStorage>();
  std::unique_ptr<TableRecord> table = std::make_unique<TableRecord>();
  FakeTable() {
    table->memberCount = 1;
    table->members[0] = storage.get();
    table->objectMember = 1;
    table->storageClass = kClassBase;
  }
};

std::vector<const Received *> NoticesTo(FwObject w) {
  std::vector<const Received *> out;
  for (const Received &r : Log())
    if (r.window == w && r.code == kEvNotification) out.push_back(&r);
  return out;
}

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    Record(kWinMap);
    Record(kWinBrowser);
    Record(kWinCartLegend);
  }
  void TearDown() override { ResetWindows(); }
};

TEST_F(Notifications, BroadcastSurvivesAReceiverClosingItself) {
  FwObject w[4];
  for (FwObject &x : w) x = MakeWindow(kWinMap);
  // The second window closes itself on notice 13.
  static FwObject closer = 0;
  closer = w[1];
  SetWindowTypeHandler(kWinMap, [](FwObject window, WindowEvent *e, void **) {
    Log().push_back(Received{window, e->code, e->param1, e->param2, 0, nullptr, 0});
    if (e->code == kEvNotification && window == closer) CloseAppWindow(window);
    return 1;
  });
  Log().clear();
  BroadcastWindowNotice(kNoticeLooksChanged);
  std::vector<FwObject> reached;
  for (const Received &r : Log())
    if (r.code == kEvNotification) reached.push_back(r.window);
  EXPECT_EQ(reached, (std::vector<FwObject>{w[0], w[1], w[2], w[3]}));
  Record(kWinMap);
}

TEST_F(Notifications, LinksCountAndDeliverOncePerDependent) {
  FwObject map = MakeWindow(kWinMap), legend = MakeWindow(kWinCartLegend),
           other = MakeWindow(kWinBrowser);
  Log().clear();
  ASSERT_TRUE(AddWindowLink(false, map, legend, 11));
  ASSERT_TRUE(AddWindowLink(false, map, legend, 12));
  EXPECT_EQ(GetWindowDependencyCount(legend), 2);
  // Each new dependent hears notice 25.
  ASSERT_EQ(NoticesTo(legend).size(), 2u);
  EXPECT_EQ(NoticesTo(legend)[0]->notice, 25u);
  Log().clear();
  RedrawWindowByEvent(map);
  auto got = NoticesTo(legend);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->notice, 20u);
  EXPECT_EQ(got[0]->row, 11);  // the argument of its first link
  EXPECT_TRUE(NoticesTo(other).empty());
  EXPECT_TRUE(NoticesTo(map).empty());
  // The owner closing: the dependent hears 21, and its count goes back to 0.
  Log().clear();
  CloseAppWindow(map);
  got = NoticesTo(legend);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->notice, 21u);
  EXPECT_EQ(GetWindowDependencyCount(legend), 0);
}

TEST_F(Notifications, CartLegendsOnly) {
  FwObject map = MakeWindow(kWinMap), l1 = MakeWindow(kWinCartLegend), l2 = MakeWindow(kWinCartLegend);
  Log().clear();
  NotifyCartLegends(static_cast<std::intptr_t>(map), 38);
  EXPECT_TRUE(NoticesTo(map).empty());
  EXPECT_EQ(NoticesTo(l1).size(), 1u);
  EXPECT_EQ(NoticesTo(l2).size(), 1u);
}

TEST_F(Notifications, TableBroadcastFirstPassOncePerWindow) {
  FakeTable t;
  FwObject map = MakeWindow(kWinMap), browser = MakeWindow(kWinBrowser), none = MakeWindow(kWinMap);
  // The map shows the table in two layers.
  AddWindowTable(false, map, t.table.get());
  AddWindowTable(false, map, t.table.get());
  AddWindowTable(false, browser, t.table.get());
  Log().clear();
  NotifyTableRowsChanged(t.storage.get(), 5, -1);
  for (FwObject w : {map, browser}) {
    auto got = NoticesTo(w);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->notice, 9u);
    EXPECT_EQ(got[0]->table, t.table.get());
    EXPECT_EQ(got[0]->row, 5);
  }
  EXPECT_TRUE(NoticesTo(none).empty());
}

TEST_F(Notifications, SecondPassForTablesNotShownVisibly) {
  FakeTable t;
  FwObject map = MakeWindow(kWinMap);
  AddWindowTable(false, map, t.table.get());
  AddWindowTable(false, map, t.table.get());
  // A layer outside its zoom range: not shown visibly, nor through the attached layer.
  WindowTableHooks h;
  h.showsVisibly = [](AppWindowRecord *, TableRecord *) { return false; };
  h.attachedLayerShows = [](AppWindowRecord *, TableRecord *) { return false; };
  SetWindowTableHooks(h);
  Log().clear();
  NotifyTableRowsChanged(t.storage.get(), 1, -1);
  EXPECT_TRUE(NoticesTo(map).empty());
  // Shown through the attached layer: the second pass delivers a storage-matched notice
  // once per matching entry, other notices once.
  h.attachedLayerShows = [](AppWindowRecord *, TableRecord *) { return true; };
  h.isBaseTable = [](const TableRecord *) { return false; };
  SetWindowTableHooks(h);
  Log().clear();
  WindowNotification n{};
  n.notice = kNoticeObjectsChanged;
  WindowEvent e{};
  e.code = kEvProgram;
  e.param1 = kEvNotification;
  e.param2 = reinterpret_cast<std::uintptr_t>(&n);
  BroadcastTableEvent(t.storage.get(), &e);
  EXPECT_EQ(NoticesTo(map).size(), 2u);
  Log().clear();
  NotifyTableRowsChanged(t.storage.get(), 1, -1);
  EXPECT_EQ(NoticesTo(map).size(), 1u);
}

TEST_F(Notifications, SeamlessWindowHearsSelectionOfAMember) {
  FakeTable member;
  FwObject map = MakeWindow(kWinMap);
  AddWindowTable(false, map, kSeamlessEntry);
  Log().clear();
  WindowNotification n{};
  n.notice = kNoticeObjectsChanged;
  WindowEvent e{};
  e.code = kEvProgram;
  e.param1 = kEvNotification;
  e.param2 = reinterpret_cast<std::uintptr_t>(&n);
  BroadcastTableEvent(member.storage.get(), &e);
  EXPECT_TRUE(NoticesTo(map).empty());  // notice 8 needs a matching entry
  n.notice = kNoticeSelectionChanged;
  BroadcastTableEvent(member.storage.get(), &e);
  ASSERT_EQ(NoticesTo(map).size(), 1u);
  EXPECT_EQ(NoticesTo(map)[0]->notice, 1u);
}

TEST_F(Notifications, EditStateIsNotReentered) {
  FakeTable t;
  FwObject map = MakeWindow(kWinMap);
  AddWindowTable(false, map, t.table.get());
  static TableStorage *storage = nullptr;
  storage = t.storage.get();
  static int calls = 0;
  calls = 0;
  SetWindowTypeHandler(kWinMap, [](FwObject, WindowEvent *e, void **) {
    if (e->code == kEvNotification) {
      ++calls;
      NotifyTableEditState(storage, 1);  // dropped: one is running
    }
    return 1;
  });
  NotifyTableEditState(storage, 1);
  EXPECT_EQ(calls, 1);
  Record(kWinMap);
}

TEST_F(Notifications, WindowsListingARenamedTable) {
  FakeTable a, b;
  FwObject m1 = MakeWindow(kWinMap), m2 = MakeWindow(kWinMap), br = MakeWindow(kWinBrowser);
  AddWindowTable(false, m1, a.table.get());
  AddWindowTable(false, m2, kSeamlessEntry);
  AddWindowTable(false, br, b.table.get());
  Log().clear();
  NotifyTableRenamed(a.table.get());
  EXPECT_EQ(NoticesTo(m1).size(), 1u);
  EXPECT_EQ(NoticesTo(m2).size(), 1u);
  EXPECT_TRUE(NoticesTo(br).empty());
  // Clearing the list first leaves only the new entry.
  AddWindowTable(true, m1, b.table.get());
  Log().clear();
  NotifyTableRenamed(a.table.get());
  EXPECT_TRUE(NoticesTo(m1).empty());
}

}  // namespace
