// The View Entire Layer command answered by scripts: the chosen layer (or all of them, the
// entry the dialog starts on) becomes the Set Map statement's Zoom Entire clause run as
// typed, and the view is the one that statement gives; Cancel runs nothing; without a map
// window in front the command says a map window is needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

constexpr unsigned kViewEntireDlg = 3810;

std::vector<std::string> g_viewEntireEchoed;
void ViewEntireEcho(const char *text) { g_viewEntireEchoed.push_back(text); }

std::string ViewEntireTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class ViewEntireLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states, countries"), 1);
    ASSERT_EQ(RunStatement("Set Map Center (2.35, 48.85) Zoom 300 Units \"km\""), 1);
    previous_ = cv::SetStatementEchoSink(ViewEntireEcho);
    g_viewEntireEchoed.clear();
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    CloseAll();
  }
  // Runs the command with the script; answers the statements it echoed.
  std::vector<std::string> Run(const std::vector<cv::FwScriptStep> &steps) {
    g_viewEntireEchoed.clear();
    cv::FwDialogScript script{kViewEntireDlg, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    EXPECT_EQ(RunStatement("Run Menu Command 807"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    std::vector<std::string> out;
    for (const std::string &s : g_viewEntireEchoed) out.push_back(ViewEntireTrimmed(s));
    return out;
  }
  // The view the statement gives when typed, from the same starting view.
  cv::DblRect ViewOf(const std::string &statement) {
    cv::MapWindowRecord *map = FrontMapRecord();
    const cv::DblRect before = map->view;
    EXPECT_EQ(RunStatement(statement), 1) << statement;
    const cv::DblRect after = map->view;
    cv::SetMapViewRect(FrontMap(), map, &before, 0, 0);
    return after;
  }
  cv::StatementEchoSink previous_ = nullptr;
};

void ExpectSameView(const cv::DblRect &a, const cv::DblRect &b) {
  const double tolerance = 1e-9 * (b.x2 - b.x1);
  EXPECT_NEAR(a.x1, b.x1, tolerance);
  EXPECT_NEAR(a.y1, b.y1, tolerance);
  EXPECT_NEAR(a.x2, b.x2, tolerance);
  EXPECT_NEAR(a.y2, b.y2, tolerance);
}

TEST_F(ViewEntireLayer, TheChosenLayerIsZoomedToByItsPosition) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const std::string id = Id(FrontMap());
  // countries is the map's second layer.
  const cv::DblRect expected = ViewOf("Set Map Window " + id + " Zoom Entire Layer 2");
  const cv::DblRect states = ViewOf("Set Map Window " + id + " Zoom Entire Layer 1");
  ASSERT_GT(expected.x2 - expected.x1, 2 * (states.x2 - states.x1));
  const auto run = Run({cv::FwValue(4, "countries"), cv::FwPress(1)});
  EXPECT_EQ(run, (std::vector<std::string>{"Set Map Window " + id + " Zoom Entire Layer 2"}));
  ExpectSameView(map->view, expected);
  // And back to the other layer, the first of the list.
  Run({cv::FwSelect(4, 0), cv::FwPress(1)});
  ExpectSameView(map->view, states);
}

TEST_F(ViewEntireLayer, OkAloneZoomsToEveryLayer) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const std::string id = Id(FrontMap());
  const cv::DblRect expected = ViewOf("Set Map Window " + id + " Zoom Entire");
  EXPECT_EQ(Run({cv::FwPress(1)}), (std::vector<std::string>{"Set Map Window " + id + " Zoom Entire"}));
  ExpectSameView(map->view, expected);
  // The all-layers entry can be chosen by its text as well.
  Run({cv::FwSelect(4, 0), cv::FwPress(1)});
  EXPECT_EQ(Run({cv::FwValue(4, "(all layers)"), cv::FwPress(1)}),
            (std::vector<std::string>{"Set Map Window " + id + " Zoom Entire"}));
  ExpectSameView(map->view, expected);
}

TEST_F(ViewEntireLayer, CancelChangesNothing) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const cv::DblRect before = map->view;
  const cv::DblRect previous = map->previousView;
  EXPECT_TRUE(Run({cv::FwValue(4, "countries"), cv::FwPress(2)}).empty());
  EXPECT_EQ(map->view.x1, before.x1);
  EXPECT_EQ(map->view.y1, before.y1);
  EXPECT_EQ(map->view.x2, before.x2);
  EXPECT_EQ(map->view.y2, before.y2);
  EXPECT_EQ(map->previousView.x1, previous.x1);
  EXPECT_EQ(map->previousView.x2, previous.x2);
}

TEST_F(ViewEntireLayer, WithoutAMapWindowTheCommandSaysOneIsNeeded) {
  // The tables stay open; no window is.
  cv::CloseAllAppWindows();
  cv::PushScriptedDialog({kViewEntireDlg, {cv::FwPress(1)}});
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 807", &error), 0);
  EXPECT_EQ(error, cv::kMsgMapWindowRequired);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u) << "no dialog may open";
}

}  // namespace
