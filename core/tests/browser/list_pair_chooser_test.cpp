// The two-list chooser as a user works it: chosen items leave the candidates and come
// back to their place in the table's order, the buttons follow what can be done (Add
// stops at the most items, Up and Down at the ends), Up and Down reorder the chosen
// items. The chooser is driven by a dialog of its own over the Pick Fields template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_support.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {

struct ChooserSnapshot {
  std::vector<std::string> source, target;
  bool add = false, remove = false, up = false, down = false, sourceEnabled = false;
};

struct ChooserProbe {
  cv::ListPairChooser chooser;
  std::vector<ChooserSnapshot> snapshots;
};

std::vector<std::string> ChooserTexts(cv::FwObject list) {
  std::vector<std::string> out;
  char text[257];
  for (int i = 0; i < cv::CountListItems(list); ++i) {
    cv::GetListItemText(list, i, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

void ChooserSnap(cv::FwObject dialog, ChooserProbe *p) {
  ChooserSnapshot s;
  s.source = ChooserTexts(p->chooser.sourceList);
  s.target = ChooserTexts(p->chooser.targetList);
  s.add = cv::IsWinEnabled(cv::GetDlgCtl(dialog, 6));
  s.remove = cv::IsWinEnabled(cv::GetDlgCtl(dialog, 7));
  s.up = cv::IsWinEnabled(cv::GetDlgCtl(dialog, 8));
  s.down = cv::IsWinEnabled(cv::GetDlgCtl(dialog, 9));
  s.sourceEnabled = cv::IsWinEnabled(p->chooser.sourceList);
  p->snapshots.push_back(s);
}

// Check box 17 takes a snapshot; OK takes one and closes.
int ChooserProbeProc(cv::FwObject dialog, cv::FwEvent *event) {
  auto *p = static_cast<ChooserProbe *>(cv::GetWinData(dialog));
  if (!p) return 0;
  if (event->code == cv::kFwEventCreate) {
    p->chooser.dialog = dialog;
    cv::InitListPairChooser(&p->chooser, 3736, 3737, 3738, 3739);
    cv::UpdateListPairButtons(&p->chooser);
    return 0;
  }
  if (event->code != cv::kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (cv::IsListPairControl(&p->chooser, id)) {
    cv::HandleListPairCommand(&p->chooser, id, event->a == cv::kFwNotifyDoubleClick ? 1 : 0);
  } else if (id == 17) {
    ChooserSnap(dialog, p);
  } else if (id == 1) {
    ChooserSnap(dialog, p);
    cv::CloseDialogWindow(dialog);
  } else if (id == 2) {
    cv::CloseDialogWindow(dialog);
  }
  return 0;
}

class ListPairChooserDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("list_pair_chooser");
    const std::string path = cvtest::CopyFixtureTable("world/countries", folder);
    ASSERT_EQ(BrowserTestRun("Open Table \"" + path + "\" As countries"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::CloseAllTables();
    cv::ClearErrors();
  }
};

TEST_F(ListPairChooserDialog, ChosenItemsLeaveTheCandidatesAndTheButtonsFollow) {
  ChooserProbe p;
  cv::ListPairChooser &c = p.chooser;
  c.flags = cv::kListPairCopiesItems | cv::kListPairReturnsItems | cv::kListPairExclusive;
  c.sourceId = 4;
  c.targetId = 5;
  c.addId = 6;
  c.removeId = 7;
  c.upId = 8;
  c.downId = 9;
  c.allId = 18;
  c.table = cv::FindTable("countries");
  c.maximum = 3;
  cv::FwDialogScript script{3630,
                            {// name: chosen, gone from the candidates; the next one is selected
                             cv::FwSelect(4, 1), cv::FwPress(6), cv::FwCheck(17, 1),
                             // area_deg (selected after name went), then code: the most
                             cv::FwPress(6), cv::FwSelect(4, 0), cv::FwPress(6), cv::FwCheck(17, 0),
                             // name removed: back at its place; code's turn to go down
                             cv::FwSelect(5, 0), cv::FwPress(7), cv::FwCheck(17, 1), cv::FwPress(9), cv::FwPress(1)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  cv::RunDialog(cv::kDialogKindModal, 3630, cv::kDialogStyle, ChooserProbeProc, &p);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(p.snapshots.size(), 4u);
  using Texts = std::vector<std::string>;
  const ChooserSnapshot &a = p.snapshots[0];
  EXPECT_EQ(a.source, (Texts{"code", "area_deg", "parts", "founded", "updated"}));
  EXPECT_EQ(a.target, (Texts{"name"}));
  EXPECT_TRUE(a.add);
  EXPECT_TRUE(a.remove);
  EXPECT_FALSE(a.up);
  EXPECT_FALSE(a.down);
  const ChooserSnapshot &b = p.snapshots[1];
  EXPECT_EQ(b.target, (Texts{"name", "area_deg", "code"}));
  EXPECT_EQ(b.source, (Texts{"parts", "founded", "updated"}));
  // Three of three: no more can be added, and the candidates are out of reach.
  EXPECT_FALSE(b.add);
  EXPECT_FALSE(b.sourceEnabled);
  // The last chosen is selected: it can go up, not down.
  EXPECT_TRUE(b.up);
  EXPECT_FALSE(b.down);
  const ChooserSnapshot &d = p.snapshots[2];
  EXPECT_EQ(d.source, (Texts{"name", "parts", "founded", "updated"}));
  EXPECT_EQ(d.target, (Texts{"area_deg", "code"}));
  EXPECT_TRUE(d.sourceEnabled);
  // The first chosen is selected after the removal: down, not up.
  EXPECT_FALSE(d.up);
  EXPECT_TRUE(d.down);
  EXPECT_EQ(p.snapshots[3].target, (Texts{"code", "area_deg"}));
}

}  // namespace
