// Layer Control: the statements a user's changes compose (checked as text and by their
// effect on the map), nothing at all when nothing changed, and nothing applied when the
// layers could not all be copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands_support.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "commands/layer_control.h"
#include "tables/open_tables.h"
#include "tables/metadata/table_metadata.h"
#include "dialogs/styles/style_dialogs.h"
#include "themes/theme_record.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "dialogs/dialog_controls.h"
#include "platform/framework/fw_dialogs.h"
#include "script_step_faults.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

constexpr unsigned kLayerControlDlg = 1800;
constexpr unsigned kAddLayerDlg = 1850;

class LayerControl : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    NewMap();
  }
  void TearDown() override {
    cv::SetLayerControlCopier(nullptr);
    CloseAll();
  }
  void NewMap() {
    cv::CloseAllAppWindows();
    ASSERT_EQ(RunStatement("Map From places, states, countries"), 1);
    ASSERT_EQ(LayerNames(), "places,states,countries");
  }
  cv::LayerRecord *Layer(int i) { return cv::GetMapLayer(FrontMapRecord(), i); }
};

// A table's metadata value ("" when it has none).
std::string Metadata(const char *table, const char *key) {
  char value[256] = "";
  cv::TableRecord *t = cv::FindTable(table);
  if (!t || !cv::GetTableMetadata(t, key, sizeof value, value)) return "";
  return value;
}

// What the model of a fresh map, changed by `change`, composes, and what running it leaves.
struct LayerControlCase {
  const char *what;
  const char *before;  // a statement run before the model is made, or null
  std::function<void(cv::LayerControlModel &)> change;
  std::vector<std::string> statements;
  std::function<void(cv::MapWindowRecord *)> check;
};

TEST_F(LayerControl, EachChangeComposesTheStatementItMeans) {
  auto names = [](const char *expected) {
    return [expected](cv::MapWindowRecord *) { EXPECT_EQ(LayerNames(), expected); };
  };
  const std::vector<LayerControlCase> cases = {
      {"the bottom layer moved to the top", nullptr,
       [](cv::LayerControlModel &m) {
         std::rotate(m.layers.rbegin(), m.layers.rbegin() + 1, m.layers.rend());
       },
       {"set map redraw off", "Set Map Order 3,1,2 ", "set map redraw on"},
       names("countries,places,states")},
      {"a layer hidden", nullptr,
       [](cv::LayerControlModel &m) { m.layers[1]->layer.displayMode = cv::kLayerDisplayOff; },
       {"set map redraw off", "Set Map Layer 2 Display Off", "set map redraw on"},
       [](cv::MapWindowRecord *map) {
         EXPECT_EQ(cv::GetMapLayer(map, 1)->displayMode, cv::kLayerDisplayOff);
         EXPECT_NE(cv::GetMapLayer(map, 0)->displayMode, cv::kLayerDisplayOff);
       }},
      {"an unselectable layer made editable", "Set Map Layer 2 Selectable Off",
       [](cv::LayerControlModel &m) { m.layers[1]->layer.flags |= cv::kLayerEditable; },
       {"set map redraw off", "Set Map Layer 2 Editable On Selectable On", "set map redraw on"},
       [](cv::MapWindowRecord *map) {
         EXPECT_EQ(map->editable, cv::GetMapLayer(map, 1));
         EXPECT_TRUE(cv::GetMapLayer(map, 1)->flags & cv::kLayerSelectable);
       }},
      {"a zoom range given largest first", nullptr,
       [](cv::LayerControlModel &m) {
         cv::LayerRecord &l = m.layers[2]->layer;
         l.zoomMin = 20;
         l.zoomMax = 10;
         l.flags |= cv::kLayerZoomLayering;
       },
       {"set map redraw off", "Set Map Layer 3 Zoom (10, 20) Units \"mi\" On", "set map redraw on"},
       [](cv::MapWindowRecord *map) {
         const cv::LayerRecord *l = cv::GetMapLayer(map, 2);
         EXPECT_EQ(l->zoomMin, 10);
         EXPECT_EQ(l->zoomMax, 20);
         EXPECT_TRUE(l->flags & cv::kLayerZoomLayering);
       }},
      {"two layers added and the first removed", nullptr,
       [](cv::LayerControlModel &m) {
         m.layers.erase(m.layers.begin());
         m.layers.insert(m.layers.begin(), cv::NewAddedLayerEntry("countries"));
         m.layers.insert(m.layers.begin(), cv::NewAddedLayerEntry("states"));
       },
       {"set map redraw off", "Add Map Layer states, countries Remove Map Layer 3 Interactive ",
        "set map redraw on"},
       names("states,countries,states,countries")},
      {"a HotLink given to a layer", "Set Map Layer 2 Activate Using name On Objects Relative Path Off Enable On",
       [](cv::LayerControlModel &m) {
         cv::SetLayerHotlinks(&m.layers[0]->layer, cv::CopyLayerHotlinkList(m.layers[1]->layer.hotlinks));
       },
       {"set map redraw off", "Set Map Layer 1 Activate Using name On Objects Relative Path Off Enable On",
        "set map redraw on"},
       [](cv::MapWindowRecord *map) {
         ASSERT_EQ(cv::GetLayerHotlinkCount(cv::GetMapLayer(map, 0)), 1);
         EXPECT_STREQ(cv::GetLayerHotlink(cv::GetMapLayer(map, 0), 0)->expression, "name");
       }},
      {"every HotLink removed", "Set Map Layer 2 Activate Using name On Labels Objects Relative Path On Enable Off",
       [](cv::LayerControlModel &m) { cv::SetLayerHotlinks(&m.layers[1]->layer, nullptr); },
       {"set map redraw off", "Set Map Layer 2 Activate Remove All", "set map redraw on"},
       [](cv::MapWindowRecord *map) { EXPECT_EQ(cv::GetLayerHotlinkCount(cv::GetMapLayer(map, 1)), 0); }},
      {"a layer's nodes and transparency", nullptr,
       [](cv::LayerControlModel &m) {
         m.layers[0]->layer.flags |= cv::kLayerNodes;
         m.layers[0]->layer.alpha = 128;
       },
       {"set map redraw off", "Set Window FrontWindow() Enhanced On",
        "Set Map Layer 1 Nodes On Alpha 128", "set map redraw on"},
       [](cv::MapWindowRecord *map) {
         EXPECT_TRUE(cv::GetMapLayer(map, 0)->flags & cv::kLayerNodes);
         EXPECT_EQ(cv::GetMapLayer(map, 0)->alpha, 128);
       }},
  };
  for (const LayerControlCase &c : cases) {
    SCOPED_TRACE(c.what);
    NewMap();
    if (c.before) {
      ASSERT_EQ(RunStatement(c.before), 1);
    }
    cv::LayerControlModel model;
    ASSERT_EQ(cv::BuildLayerControlModel(FrontMap(), FrontMapRecord(), &model), 1);
    c.change(model);
    for (auto &e : model.layers) ASSERT_NE(e, nullptr);
    cv::LayerControlModel again;
    std::vector<std::string> composed = cv::ComposeLayerControlStatements(&model);
    EXPECT_EQ(composed, c.statements);
    // The same changes applied run those statements, and the map shows them.
    ASSERT_EQ(cv::BuildLayerControlModel(FrontMap(), FrontMapRecord(), &again), 1);
    c.change(again);
    cv::ClearErrors();
    EXPECT_EQ(cv::ApplyLayerControl(&again), 1);
    EXPECT_TRUE(cvtest::PostedErrors().empty());
    c.check(FrontMapRecord());
    // Once applied, the same model of the changed map has nothing left to say.
    cv::LayerControlModel after;
    ASSERT_EQ(cv::BuildLayerControlModel(FrontMap(), FrontMapRecord(), &after), 1);
    EXPECT_TRUE(cv::ComposeLayerControlStatements(&after).empty());
  }
}

TEST_F(LayerControl, AcceptedWithoutChangesRunsNothing) {
  cv::LayerControlModel model;
  ASSERT_EQ(cv::BuildLayerControlModel(FrontMap(), FrontMapRecord(), &model), 1);
  EXPECT_TRUE(cv::ComposeLayerControlStatements(&model).empty());
  Script(kLayerControlDlg, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LayerNames(), "places,states,countries");
}

// The cosmetic copy alone failing must not let the rest apply: the list the dialog showed
// is not the window, and nothing of it reaches the map.
TEST_F(LayerControl, AFailedCopyAppliesNothing) {
  cv::SetLayerControlCopier([](const cv::LayerRecord *source, cv::LayerRecord *copy) {
    if (source->flags & cv::kLayerCosmetic) return false;
    return cv::CopyLayerForControl(source, copy);
  });
  cv::ClearErrors();
  cv::LayerControlModel model;
  EXPECT_EQ(cv::BuildLayerControlModel(FrontMap(), FrontMapRecord(), &model), 0);
  std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].id, cv::kMsgNoMemoryForTable);
  for (auto &e : model.layers) e->layer.displayMode = cv::kLayerDisplayOff;
  cv::ClearErrors();
  EXPECT_EQ(cv::ApplyLayerControl(&model), 0);
  posted = cvtest::PostedErrors();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().id, cv::kMsgLayerControlIncomplete);
  // Through the dialog: a layer hidden and OK change nothing either.
  Script(kLayerControlDlg, {cv::FwSelect(4, 1), cv::FwPress(5), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NE(Layer(i)->displayMode, cv::kLayerDisplayOff) << i;
  EXPECT_EQ(LayerNames(), "places,states,countries");
}

TEST_F(LayerControl, TheDialogsChoicesReachTheMap) {
  // Countries up above states, places hidden, countries editable.
  Script(kLayerControlDlg, {cv::FwSelect(4, 3), cv::FwPress(14), cv::FwSelect(4, 1), cv::FwPress(5),
                            cv::FwSelect(4, 2), cv::FwPress(7), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LayerNames(), "places,countries,states");
  EXPECT_EQ(Layer(0)->displayMode, cv::kLayerDisplayOff);
  EXPECT_EQ(FrontMapRecord()->editable, Layer(1));
  // Cancel keeps the map as it is.
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(5), cv::FwPress(15), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(LayerNames(), "places,countries,states");
  EXPECT_NE(Layer(1)->displayMode, cv::kLayerDisplayOff);
}

TEST_F(LayerControl, AddAndRemoveThroughTheDialog) {
  // Remove places, then add states again: a region layer goes below the point layers.
  Script(kLayerControlDlg, {cv::FwSelect(4, 1), cv::FwPress(13), cv::FwPress(12), cv::FwPress(1)});
  Script(kAddLayerDlg, {cv::FwValue(4, "places"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LayerNames(), "places,states,countries");
  // The last base layer cannot be removed: Remove leaves it.
  NewMap();
  ASSERT_EQ(RunStatement("Remove Map Layer 1, 2"), 1);
  ASSERT_EQ(LayerNames(), "countries");
  Script(kLayerControlDlg, {cv::FwSelect(4, 1), cv::FwPress(13), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(LayerNames(), "countries");
}

// The Display button: the display options of the selected layer, applied with the rest.
TEST_F(LayerControl, DisplayOptionsReachTheMap) {
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(9), cv::FwPress(1)});
  Script(4491, {cv::FwCheck(7, 1), cv::FwCheck(9, 1), cv::FwType(11, "100"), cv::FwType(14, "5000"),
                cv::FwCheck(17, 1), cv::FwType(29, "50"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::LayerRecord *l = Layer(1);
  EXPECT_EQ(l->displayMode, cv::kLayerDisplayGlobal);
  EXPECT_TRUE(l->flags & cv::kLayerZoomLayering);
  EXPECT_EQ(l->zoomMin, 100);
  EXPECT_EQ(l->zoomMax, 5000);
  EXPECT_TRUE(l->flags & cv::kLayerNodes);
  EXPECT_EQ(l->alpha, 128);
  // Cancelled display options leave the layer, and Layer Control has nothing to apply.
  Script(kLayerControlDlg, {cv::FwSelect(4, 1), cv::FwPress(9), cv::FwPress(1)});
  Script(4491, {cv::FwCheck(7, 1), cv::FwCheck(16, 1), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(Layer(0)->displayMode, cv::kLayerDisplayGlobal);
  EXPECT_FALSE(Layer(0)->flags & cv::kLayerArrows);
}

// The Label button: Label with lists the columns of the layer's table, then Expression...,
// with the layer's label expression chosen in it: the table's own default (what the layer is
// labelled with until it is given another) or the expression given, as an item of its own
// above the columns when no column is it. A column chosen there and OK in both dialogs label
// the layer with it through the Set Map statement; OK without a choice writes nothing.
TEST_F(LayerControl, LabelWithListsTheColumnsWithTheLabelExpressionChosen) {
  constexpr unsigned kLabelDlg = 5031;
  std::vector<std::string> columns;
  for (int i = 1; i <= std::stoi(PrintValue("TableInfo(states, 4)")); ++i)
    columns.push_back(PrintValue("ColumnInfo(states, \"COL" + std::to_string(i) + "\", 1)"));
  ASSERT_GE(columns.size(), 3u);
  // What the dialog showed when it opened, and the steps it is then given.
  static std::vector<std::string> items;
  static std::string shown;
  static std::vector<cv::FwScriptStep> steps;
  const cv::FwScriptHooks previous = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = previous;
  hooks.source = [](cv::FwObject dialog, unsigned id, cv::FwDialogScript *out) {
    if (id != kLabelDlg) return static_cast<int>(cv::kFwScriptNone);
    items.clear();
    const cv::FwObject combo = cv::GetDlgCtl(dialog, 5);
    for (int i = 0; i < cv::CountListItems(combo); ++i) {
      char text[256] = "";
      cv::GetListItemText(combo, i, text, sizeof text);
      items.emplace_back(text);
    }
    char text[256] = "";
    cv::GetComboText(dialog, 5, text, sizeof text);
    shown = text;
    out->dialogId = id;
    out->steps = steps;
    out->strict = true;
    return static_cast<int>(cv::kFwScriptGiven);
  };
  cv::SetFwScriptHooks(hooks);
  std::vector<std::string> echoed;
  static std::vector<std::string> *sink = nullptr;
  sink = &echoed;
  cv::StatementEchoSink echo = cv::SetStatementEchoSink([](const char *line) { sink->emplace_back(line); });
  char fallback[300] = "";
  ASSERT_EQ(cv::DefaultLabelExpressionText(cv::FindTable("states"), fallback, sizeof fallback), 1);
  std::vector<std::string> listed = columns;
  listed.push_back(cv::LoadResString(cv::kMsgItemExpression));
  const struct {
    const char *what;
    std::string given;        // the statement giving a label expression before, or ""
    std::string shown;        // what Label with shows
    bool ownItem;             // shown as an item above the columns
    std::string chosen;       // the column chosen, or "" for OK alone
  } cases[] = {
      {"the table's default", "", fallback, false, columns[2]},
      {"a column given", "Set Map Layer 2 Label With " + columns[1], columns[1], false, columns[0]},
      // Shown as the layer keeps it, written back from its compiled form.
      {"an expression given", "Set Map Layer 2 Label With name + \"!\"", "name+\"!\"", true, columns[1]},
      {"the default, OK alone", "", fallback, false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    NewMap();
    if (!c.given.empty()) {
      ASSERT_EQ(RunStatement(c.given), 1);
    }
    const std::string before = Layer(1)->labels->expression;
    steps.clear();
    if (!c.chosen.empty()) steps.push_back(cv::FwValue(5, c.chosen));
    steps.push_back(cv::FwPress(1));
    Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(10), cv::FwPress(1)});
    echoed.clear();
    shown = "?";
    EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(shown, c.shown);
    std::vector<std::string> want = listed;
    if (c.ownItem) want.insert(want.begin(), c.shown);
    EXPECT_EQ(items, want);
    if (c.chosen.empty()) {
      EXPECT_TRUE(echoed.empty()) << echoed.front();
      EXPECT_EQ(Layer(1)->labels->expression, before);
      continue;
    }
    ASSERT_EQ(echoed.size(), 3u);
    EXPECT_EQ(echoed[1].rfind("Set Map Layer 2 Label", 0), 0u) << echoed[1];
    EXPECT_EQ(echoed[1].substr(echoed[1].size() - c.chosen.size() - 5), "With " + c.chosen) << echoed[1];
    EXPECT_EQ(Layer(1)->labels->expression, c.chosen);
  }
  cv::SetStatementEchoSink(echo);
  cv::SetFwScriptHooks(previous);
}

// The HotLinks button: the rows made in the HotLink options reach the map as the Activate
// clause of Set Map Layer; a removed list as "Remove All"; Cancel in Layer Control drops
// them, while the table's defaults, when asked for, are written at once.
TEST_F(LayerControl, HotlinkOptionsReachTheMap) {
  constexpr unsigned kHotlinkDlg = 5040;
  std::vector<std::string> echoed;
  static std::vector<std::string> *sink = nullptr;
  sink = &echoed;
  cv::StatementEchoSink previous = cv::SetStatementEchoSink([](const char *text) { sink->emplace_back(text); });
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(21), cv::FwPress(1)});
  Script(kHotlinkDlg, {cv::FwPress(101), cv::FwValue(105, "name"), cv::FwValue(108, "on"), cv::FwValue(106, "on"),
                       cv::FwPress(101), cv::FwType(105, "\"http://x/\" + name"), cv::FwValue(111, "off"),
                       cv::FwPress(103), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[1],
            "Set Map Layer 2 Activate Using \"http://x/\" + name On Labels Relative Path Off Enable Off, "
            "Using name On Objects Relative Path On Enable On");
  ASSERT_EQ(cv::GetLayerHotlinkCount(Layer(1)), 2);
  EXPECT_STREQ(cv::GetLayerHotlink(Layer(1), 1)->expression, "name");
  EXPECT_EQ(cv::GetLayerHotlink(Layer(1), 1)->mode, 1);
  EXPECT_EQ(cv::GetLayerHotlink(Layer(1), 0)->enabled, 0);
  // Opened and accepted unchanged: nothing to apply.
  echoed.clear();
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(21), cv::FwPress(1)});
  Script(kHotlinkDlg, {cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_TRUE(echoed.empty()) << echoed.front();
  // Every row removed.
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(21), cv::FwPress(1)});
  Script(kHotlinkDlg, {cv::FwPress(102), cv::FwPress(102), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[1], "Set Map Layer 2 Activate Remove All");
  EXPECT_EQ(cv::GetLayerHotlinkCount(Layer(1)), 0);
  // Saved as the table's defaults though Layer Control is cancelled: the metadata has it,
  // the map does not.
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(21), cv::FwPress(2)});
  Script(kHotlinkDlg, {cv::FwPress(101), cv::FwValue(105, "name"), cv::FwValue(110, "on"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::GetLayerHotlinkCount(Layer(1)), 0);
  EXPECT_EQ(Metadata("states", "\\ActiveObject\\Expr"), "name");
  cv::SetStatementEchoSink(previous);
}

// The HotLink options' rows are tab-separated columns: each column starts where its title
// above the list stands (the list's stops are 4 to a character, the template's units 6),
// and every column the rows hold has a stop inside the list.
TEST(HotlinkOptionsLayout, TheRowsColumnsStartUnderTheirTitles) {
  cv::FwDialogTemplate t;
  ASSERT_TRUE(cv::LoadDialogTemplate(5040, &t));
  auto control = [&t](int id) -> const cv::FwControlDef * {
    for (const cv::FwControlDef &c : t.controls)
      if (c.id == id) return &c;
    return nullptr;
  };
  const cv::FwControlDef *list = control(100);
  ASSERT_NE(list, nullptr);
  std::vector<int> stops;
  const std::string text = cv::LoadResString(58113);
  for (std::size_t at = 0; at < text.size();) {
    stops.push_back(std::stoi(text.substr(at)));
    const std::size_t semi = text.find(';', at);
    at = semi == std::string::npos ? text.size() : semi + 1;
  }
  ASSERT_EQ(stops.size(), 3u) << text;
  const cv::FwControlDef *first = control(121);
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const cv::FwControlDef *title = control(122 + i);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->rect[0] - first->rect[0], stops[static_cast<std::size_t>(i)] * 6 / 4, 2);
    EXPECT_LT(title->rect[0], list->rect[2]);
  }
  EXPECT_LT(list->rect[0] + stops.back() * 6 / 4 + 60, list->rect[2]) << "no room for the last column";
}

// The Default Styles button: on an editable layer the table's metadata takes the styles;
// on a layer that is not editable the table stays as it was.
TEST_F(LayerControl, DefaultStylesOfAnEditableLayerAreStored) {
  const char *key = "\\DefaultStyles\\Brush\\Pattern";
  // Not editable: the button is disabled, the press is refused and no style dialog opens.
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(22), cv::FwPress(1)});
  RunStatement("Run Menu Command 801");
  EXPECT_EQ(Metadata("states", key), "");
  cv::ClearScriptedDialogs();
  ASSERT_EQ(RunStatement("Set Map Layer 2 Editable On"), 1);
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(22), cv::FwPress(1)});
  Script(5045, {cv::FwPress(26), cv::FwPress(1)});
  Script(cv::kRegionStyleDialogId, {cv::FwPick(4, 3), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Metadata("states", key), "4");
  // The .TAB keeps them: the table reopened has them.
  const std::string file = PrintValue("TableInfo(states, 19)");
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close Table states"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + file + "\""), 1);
  EXPECT_EQ(Metadata("states", key), "4");
}

// The Thematic button: the theme of a thematic layer customised in Layer Control is
// written back with the rest when Layer Control is accepted, at the layer's new place.
TEST_F(LayerControl, ThematicButtonChangesTheThemeOnApply) {
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                    "5 : 400 Brush (2, 65280, 16777215)"),
            1);
  ASSERT_EQ(LayerNames().substr(0, 7), "places,");
  cv::LayerRecord *themed = Layer(1);
  ASSERT_NE(themed->theme, nullptr);
  // Customise: the legend's columns become 2 (the Set Legend part); then Cancel in Layer
  // Control changes nothing.
  Script(kLayerControlDlg, {cv::FwSelect(4, 2), cv::FwPress(11), cv::FwPress(2)});
  Script(5080, {cv::FwType(20, "2"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::GetLegendColumns(Layer(1)->theme), 1);
  // Accepted, and the thematic layer's group moved below countries (Down on its base
  // layer's row): Set Legend names the layer at its new place.
  std::vector<std::string> echoed;
  static std::vector<std::string> *sink = nullptr;
  sink = &echoed;
  cv::StatementEchoSink previous = cv::SetStatementEchoSink([](const char *text) { sink->emplace_back(text); });
  Script(kLayerControlDlg,
         {cv::FwSelect(4, 2), cv::FwPress(11), cv::FwSelect(4, 3), cv::FwPress(15), cv::FwPress(1)});
  Script(5080, {cv::FwType(20, "2"), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  cv::SetStatementEchoSink(previous);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_GE(echoed.size(), 3u);
  EXPECT_EQ(echoed[1].rfind("Set Map Order", 0), 0u) << echoed[1];
  bool legendAtNewPlace = false;
  for (const std::string &e : echoed)
    legendAtNewPlace = legendAtNewPlace || (e.rfind("Set Legend", 0) == 0 && e.find(" Layer 3") != std::string::npos);
  EXPECT_TRUE(legendAtNewPlace) << echoed[2];
  int themedAt = -1;
  for (int i = 0; i < cv::GetMapLayerCount(FrontMapRecord()); ++i)
    if (Layer(i)->theme) themedAt = i;
  ASSERT_EQ(themedAt, 2) << LayerNames();
  EXPECT_EQ(cv::GetLegendColumns(Layer(themedAt)->theme), 2);
}

// Up and Down are greyed wherever a press would move nothing: a strict script's press of
// a greyed button is refused (the dialog then ends cancelled), an enabled one is taken.
TEST_F(LayerControl, UpAndDownAreEnabledOnlyWhereAMoveIsPossible) {
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                         "5 : 400 Brush (2, 65280, 16777215)"),
            1);
  // Rows: 0 cosmetic, 1 places, 2 the theme of states, 3 states, 4 countries.
  ASSERT_EQ(cv::GetMapLayerCount(FrontMapRecord()), 4) << LayerNames();
  ASSERT_NE(Layer(1)->theme, nullptr);
  cvtest::ScriptStepFaults faults;
  const struct {
    const char *what;
    int row;
    bool up, down;
  } cases[] = {
      {"the cosmetic layer", 0, false, false},
      {"the top layer", 1, false, true},
      {"a theme layer alone over its layer", 2, false, false},
      {"a layer under its theme", 3, true, true},
      {"the bottom layer", 4, true, false},
  };
  for (const auto &c : cases)
    for (const int button : {14, 15}) {
      faults.Take();
      Script(kLayerControlDlg, {cv::FwSelect(4, c.row), cv::FwPress(button), cv::FwPress(2)});
      RunStatement("Run Menu Command 801");
      const bool enabled = button == 14 ? c.up : c.down;
      EXPECT_EQ(faults.Take(), enabled ? std::vector<int>{} : std::vector<int>{cv::kFwFaultDisabled})
          << c.what << (button == 14 ? " Up" : " Down");
      EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << c.what;
    }
  // The state follows the selection: Up takes countries above the states group, Down back
  // to the bottom, Up again; each press is taken.
  faults.Take();
  Script(kLayerControlDlg, {cv::FwSelect(4, 4), cv::FwPress(14), cv::FwPress(15), cv::FwPress(14), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_TRUE(faults.Take().empty());
  EXPECT_EQ(LayerNames().rfind("places,countries,", 0), 0u) << LayerNames();
  EXPECT_NE(Layer(2)->theme, nullptr);
}

// Remove is greyed wherever a press would take nothing away: the cosmetic row, and a
// layer whose table forbids the user to remove it; an enabled press removes the layer.
TEST_F(LayerControl, RemoveIsEnabledOnlyWhereALayerMayGo) {
  cvtest::ScriptStepFaults faults;
  // Rows: 0 cosmetic, 1 places, 2 states, 3 countries.
  const struct {
    const char *what;
    const char *before;  // run before the dialog opens, or null
    int row;
    bool enabled;
    const char *after;   // the map's layers afterwards
  } cases[] = {
      {"the cosmetic layer", nullptr, 0, false, "places,states,countries"},
      {"a layer", nullptr, 2, true, "places,countries"},
      {"a layer its table keeps", "Set Table states UserRemoveMap Off", 2, false, "places,states,countries"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    NewMap();
    if (c.before) {
      ASSERT_EQ(RunStatement(c.before), 1);
    }
    faults.Take();
    Script(kLayerControlDlg, {cv::FwSelect(4, c.row), cv::FwPress(13), cv::FwPress(1)});
    RunStatement("Run Menu Command 801");
    EXPECT_EQ(faults.Take(), c.enabled ? std::vector<int>{} : std::vector<int>{cv::kFwFaultDisabled});
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(LayerNames(), c.after);
    ASSERT_EQ(RunStatement("Set Table states UserRemoveMap On"), 1);
  }
}

// A base layer hidden or shown alone asks whether its theme layers follow: the first
// button hides them with it (and shows them by value again), the second leaves them.
TEST_F(LayerControl, ThemeLayersFollowTheirBaseLayerWhenAsked) {
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                         "5 : 400 Brush (2, 65280, 16777215)"),
            1);
  // Rows: 0 cosmetic, 1 places, 2 the theme of states, 3 states, 4 countries.
  ASSERT_NE(Layer(1)->theme, nullptr);
  const struct {
    const char *what;
    int answer;           // the button of the question (0 the first)
    int themeAfterOff;    // the theme layer's display once states is hidden
    int themeAfterOn;     // and once it is shown again
  } cases[] = {
      {"the theme layer follows", 0, cv::kLayerDisplayOff, cv::kLayerDisplayValue},
      {"the theme layer stays", 1, cv::kLayerDisplayValue, cv::kLayerDisplayValue},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    cvtest::TakeShownMessages();
    cv::PushScriptedAnswer(c.answer);
    Script(kLayerControlDlg, {cv::FwSelect(4, 3), cv::FwPress(5), cv::FwPress(1)});
    ASSERT_EQ(RunStatement("Run Menu Command 801"), 1);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << "no question was asked";
    EXPECT_EQ(Layer(2)->displayMode, cv::kLayerDisplayOff);
    EXPECT_EQ(Layer(1)->displayMode, c.themeAfterOff);
    cv::PushScriptedAnswer(0);
    Script(kLayerControlDlg, {cv::FwSelect(4, 3), cv::FwPress(5), cv::FwPress(1)});
    ASSERT_EQ(RunStatement("Run Menu Command 801"), 1);
    EXPECT_NE(Layer(2)->displayMode, cv::kLayerDisplayOff);
    EXPECT_EQ(Layer(1)->displayMode, c.themeAfterOn);
  }
  // A zoom range given to states in its display options: the first button gives it to the
  // theme layer too, the second leaves the theme layer at every zoom.
  for (const int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    for (const char *layer : {"2", "3"})
      ASSERT_EQ(RunStatement(std::string("Set Map Layer ") + layer + " Zoom (1, 2) Units \"mi\" Off"), 1);
    cv::PushScriptedAnswer(answer);
    Script(kLayerControlDlg, {cv::FwSelect(4, 3), cv::FwPress(9), cv::FwPress(1)});
    Script(4491, {cv::FwCheck(9, 1), cv::FwType(11, "100"), cv::FwType(14, "5000"), cv::FwPress(1)});
    ASSERT_EQ(RunStatement("Run Menu Command 801"), 1);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << "no question was asked";
    EXPECT_TRUE(Layer(2)->flags & cv::kLayerZoomLayering);
    EXPECT_EQ((Layer(1)->flags & cv::kLayerZoomLayering) != 0, answer == 0);
    if (answer == 0) {
      EXPECT_EQ(Layer(1)->zoomMin, 100);
      EXPECT_EQ(Layer(1)->zoomMax, 5000);
    }
  }
  // A layer without theme layers asks nothing.
  cv::ClearScriptedAnswers();
  cvtest::TakeShownMessages();
  Script(kLayerControlDlg, {cv::FwSelect(4, 4), cv::FwPress(5), cv::FwPress(1)});
  ASSERT_EQ(RunStatement("Run Menu Command 801"), 1);
  EXPECT_EQ(cvtest::TakeShownMessages().find("theme layers"), std::string::npos);
  EXPECT_EQ(Layer(3)->displayMode, cv::kLayerDisplayOff);
}

TEST_F(LayerControl, WithoutAMapWindowTheCommandSaysSo) {
  cv::CloseAllAppWindows();
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 801", &error), 0);
  EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgMapWindowRequired));
}

}  // namespace
