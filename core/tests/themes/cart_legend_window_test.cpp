// The cartographic legend window worked as a user works it: the select tool picks a frame
// (the Remove Frame command and the properties command follow the pick), a drag moves it
// (the legend becomes custom and a workspace keeps the place), a double-click opens its
// properties; with nothing picked the properties are the window's own (Set Window); the
// menus while the legend is in front; the question before a changed legend closes; the
// wizard's row label list and its button that keeps a layer's settings in its table.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "themes/cart_legend.h"
#include "app/dialog_answers.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_menus.h"
#include "platform/graphics/graphics.h"
#include "settings/preferences.h"
#include "render/symbols.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

namespace {

int CartWinRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string CartWinId(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }

// Layer 1 states, 2 countries; the legend frames countries (two rows of its own) over
// states (rows from its styles), flowed down a column.
class CartLegendWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    folder_ = cvtest::FreshFolder("cart-window");
    states_ = cvtest::CopyFixtureTable("us/states", folder_);
    for (const std::string &t : {cvtest::FixturePath("world/countries.tab"), states_})
      ASSERT_EQ(CartWinRun("Open Table \"" + t + "\""), 1) << t;
    ASSERT_EQ(CartWinRun("Map From states, countries"), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    unsigned error = 0;
    ASSERT_EQ(CartWinRun("Create Cartographic Legend Portrait Frame From Layer 2 Title \"World\" Style NoRefresh "
                         "Text \"Land\" Region Pen (1, 2, 0) Brush (2, 65280, 16777215) "
                         "Text \"Coast\" Line Pen (2, 2, 255) Frame From Layer 1 Border Pen (1, 2, 0)",
                         &error),
              1)
        << error;
    legend_ = cv::GetFrontWindow();
    record_ = cv::GetCartLegendRecord(legend_);
    ASSERT_NE(record_, nullptr);
    ASSERT_EQ(record_->frames.size(), 2u);
    cv::SetCurrentToolByCommand(1701);
  }
  // The preference record of the test (the close warning reads it), made when the
  // process has none.
  void SetCloseWarning(bool on) {
    if (!cv::GetPreferenceRecord()) {
      ASSERT_EQ(cv::AllocPreferences(), 1);
      ownPreferences_ = true;
    }
    unsigned char warn[2] = {static_cast<unsigned char>(on ? 1 : 0), 0};
    ASSERT_EQ(cv::SetPreference(warn, cv::kPrefLegend, 968, 2), 1);
  }
  void TearDown() override {
    if (ownPreferences_) cv::FreePreferences();
    else if (cv::GetPreferenceRecord()) SetCloseWarning(true);
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  int Answer(const std::string &answers, const std::string &statement) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    unsigned error = 0;
    const int ok = CartWinRun(statement, &error);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u) << answers;
    cv::ForgetDialogAnswers();
    return ok;
  }
  // A frame's centre in the window's pixels.
  cv::IntPoint Centre(int frame) {
    double left = 0, top = 0, right = 0, bottom = 0;
    cv::CartLegendExtent(record_, &left, &top, &right, &bottom);
    const cv::CartFrame *f = record_->frames[static_cast<std::size_t>(frame)].get();
    return cv::IntPoint{static_cast<int>((f->x + f->width / 2 - left) * 96),
                        static_cast<int>((top - f->y + f->height / 2) * 96)};
  }
  void Mouse(std::int16_t code, cv::IntPoint p) {
    cv::FwEvent e{};
    e.code = code;
    e.a = p.x;
    e.b = p.y;
    cv::PostWinEvent(legend_, e);
    cv::ProcessPendingEvents();
  }
  void Click(cv::IntPoint p) {
    Mouse(cv::kEvMouseDown, p);
    Mouse(cv::kEvMouseUp, p);
  }
  std::string folder_, states_;
  int count_ = 0;
  bool ownPreferences_ = false;
  cv::FwObject map_ = 0, legend_ = 0;
  cv::CartLegendRecord *record_ = nullptr;
};

// A click picks the frame under the pointer, and a click beside every frame lets it go;
// the commands follow the pick.
TEST_F(CartLegendWindow, ClickPicksAFrame) {
  ASSERT_EQ(cv::GetFrontWindow(), legend_);
  Click(Centre(1));
  EXPECT_EQ(record_->selected, 1);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(1904), 1);
  EXPECT_STREQ(cv::GetFwMenuCommandText(1901), "Frame Properties...");
  Click(cv::IntPoint{1, 1});
  EXPECT_EQ(record_->selected, -1);
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(1904), 0);
  EXPECT_STREQ(cv::GetFwMenuCommandText(1901), "Legend Window Properties...");
  // A tool that cannot pick frames picks nothing.
  cv::SetCurrentToolByCommand(cv::ToolToCommand(cv::kToolZoomIn));
  Click(Centre(0));
  EXPECT_EQ(record_->selected, -1);
}

// A drag moves the frame by the distance dragged; the legend is custom from then on, so a
// change of the map does not arrange the frames again, and the workspace keeps the place.
TEST_F(CartLegendWindow, DragMovesAFrameAndTheWorkspaceKeepsIt) {
  const double x = record_->frames[0]->x, y = record_->frames[0]->y;
  const double otherX = record_->frames[1]->x, otherY = record_->frames[1]->y;
  const cv::IntPoint from = Centre(0);
  Mouse(cv::kEvMouseDown, from);
  Mouse(cv::kEvMouseMove, cv::IntPoint{from.x + 20, from.y + 10});
  Mouse(cv::kEvMouseMove, cv::IntPoint{from.x + 48, from.y + 24});
  Mouse(cv::kEvMouseUp, cv::IntPoint{from.x + 48, from.y + 24});
  EXPECT_NEAR(record_->frames[0]->x, x + 0.5, 1e-9);
  EXPECT_NEAR(record_->frames[0]->y, y - 0.25, 1e-9);
  EXPECT_EQ(record_->selected, -1);
  EXPECT_EQ(record_->arrangement, -1);
  // A press that stays where it was moves nothing.
  Click(Centre(1));
  EXPECT_DOUBLE_EQ(record_->frames[1]->x, otherX);
  // The map redrawn, the legend refreshed and aligned: the frames stay where they stand.
  ASSERT_EQ(CartWinRun("Set Map Window " + CartWinId(map_) + " Zoom 2000 Units \"mi\""), 1);
  ASSERT_EQ(CartWinRun("Set Cartographic Legend Window " + CartWinId(legend_) + " Refresh Align"), 1);
  EXPECT_EQ(record_->arrangement, -1);
  EXPECT_NEAR(record_->frames[0]->x, x + 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(record_->frames[1]->y, otherY);
  const std::string path = folder_ + "/dragged.wor";
  ASSERT_EQ(CartWinRun("Save Workspace As \"" + path + "\""), 1);
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  unsigned error = 0;
  ASSERT_EQ(CartWinRun("Run Application \"" + path + "\"", &error), 1) << error;
  record_ = cv::GetCartLegendRecord(cv::GetTopWindowOfType(cv::kWinCartLegend));
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->arrangement, -1);
  EXPECT_NEAR(record_->frames[0]->x, x + 0.5, 1e-9);
  EXPECT_NEAR(record_->frames[0]->y, y - 0.25, 1e-9);
  // A legend made again by its workspace has nothing the workspace lacks.
  EXPECT_FALSE(record_->changed);
}

// A double-click opens the frame's properties; Remove Frame takes the picked frame.
TEST_F(CartLegendWindow, DoubleClickEditsAndRemoveTakesThePickedFrame) {
  const std::string answers = "dialog 6820\nset 10 \"Countries\"\nok\n";
  const std::string path = folder_ + "/double.txt";
  cvtest::WriteWhole(path, answers);
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  const cv::IntPoint p = Centre(0);
  Click(p);
  Mouse(cv::kEvDoubleClick, p);
  Mouse(cv::kEvMouseUp, p);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  EXPECT_EQ(record_->frames[0]->title, "Countries");
  const cv::LayerRecord *states = record_->frames[1]->source;
  Click(Centre(0));
  ASSERT_EQ(record_->selected, 0);
  EXPECT_EQ(CartWinRun("Run Menu Command 1904"), 1);
  ASSERT_EQ(record_->frames.size(), 1u);
  EXPECT_EQ(record_->frames[0]->source, states);
  EXPECT_EQ(record_->selected, -1);
  // With nothing picked there is nothing to remove.
  EXPECT_EQ(CartWinRun("Run Menu Command 1904"), 0);
  EXPECT_EQ(record_->frames.size(), 1u);
}

// The properties of a theme frame are those of its theme: the customise dialog opens on
// the layer's theme (Cancel leaves it as it was).
TEST_F(CartLegendWindow, ThemeFramePropertiesCustomiseTheTheme) {
  ASSERT_EQ(CartWinRun("Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), "
                       "1.5 : 200.25 Brush (2, 255, 16777215)"),
            1);
  ASSERT_EQ(CartWinRun("Add Cartographic Frame Window " + CartWinId(legend_) + " Frame From Layer 1"), 1);
  ASSERT_EQ(record_->frames.size(), 3u);
  ASSERT_TRUE(cv::IsCartThemeFrame(record_->frames[2].get()));
  ASSERT_EQ(cv::ActivateAppWindow(legend_), 1);
  Click(Centre(2));
  ASSERT_EQ(record_->selected, 2);
  EXPECT_EQ(Answer("dialog 5080\ncancel\n", "Run Menu Command 1901"), 1);
  EXPECT_EQ(record_->frames.size(), 3u);
}

// With no frame picked the properties are the window's: the changed settings become Set
// Window; nothing changed runs nothing.
TEST_F(CartLegendWindow, WindowPropertiesSetTheWindow) {
  record_->changed = false;
  EXPECT_EQ(Answer("dialog 6830\nok\n", "Run Menu Command 1901"), 1);
  EXPECT_FALSE(record_->changed);
  EXPECT_EQ(Answer("dialog 6830\nset 10 \"Key\"\nset 20 off\nset 40 on\nok\n", "Run Menu Command 1901"), 1);
  char title[256] = "";
  cv::GetWinText(legend_, title, sizeof title);
  EXPECT_STREQ(title, "Key");
  EXPECT_FALSE(record_->scrollbars);
  EXPECT_TRUE(record_->smartPan);
  EXPECT_FALSE(record_->autoscroll);
  EXPECT_TRUE(record_->changed);
  // Cancel changes nothing.
  EXPECT_EQ(Answer("dialog 6830\nset 10 \"Other\"\nset 20 on\ncancel\n", "Run Menu Command 1901"), 1);
  cv::GetWinText(legend_, title, sizeof title);
  EXPECT_STREQ(title, "Key");
  EXPECT_FALSE(record_->scrollbars);
}

// While the legend is in front the row, object and map commands are off and only the
// select and pointer tools stay.
TEST_F(CartLegendWindow, MenusFollowTheLegendInFront) {
  ASSERT_EQ(cv::ActivateAppWindow(map_), 1);
  cv::SetCurrentToolByCommand(cv::ToolToCommand(cv::kToolZoomIn));
  ASSERT_EQ(cv::ActivateAppWindow(legend_), 1);
  ASSERT_EQ(cv::GetFrontWindow(), legend_);
  struct Case {
    unsigned command;
    int enabled;
  } cases[] = {
      {1901, 1}, {1902, 1}, {1903, 1}, {1904, 0}, {111, 1}, {112, 1}, {201, 0}, {303, 0},
      {1701, 1}, {1702, 1}, {1705, 0}, {1710, 0}, {801, 0}, {701, 0}, {203, 1}, {114, 1}, {115, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::IsFwMenuCommandEnabled(c.command), c.enabled) << c.command;
  // The zoom tool gave way to the select tool.
  EXPECT_EQ(cv::GetCurrentMapTool(), cv::kToolSelect);
}

// Close Window Interactive asks before a changed legend goes: Cancel keeps it, Continue
// closes it; with the warning off, or with nothing changed, it closes without a word.
TEST_F(CartLegendWindow, ChangedLegendAsksBeforeClosing) {
  const std::string close = "Close Window " + CartWinId(legend_) + " Interactive";
  SetCloseWarning(true);
  ASSERT_TRUE(record_->changed);
  EXPECT_EQ(Answer("dialog 3622\ncancel\n", close), 1);
  ASSERT_TRUE(cv::IsWindowInList(legend_));
  EXPECT_EQ(Answer("dialog 3622\npress 4\n", close), 1);
  EXPECT_FALSE(cv::IsWindowInList(legend_));
  struct Case {
    bool warning, changed;
  } cases[] = {{false, true}, {true, false}};
  for (const Case &c : cases) {
    ASSERT_EQ(CartWinRun("Create Cartographic Legend From Window " + CartWinId(map_) + " Frame From Layer 1"), 1);
    legend_ = cv::GetFrontWindow();
    record_ = cv::GetCartLegendRecord(legend_);
    ASSERT_NE(record_, nullptr);
    record_->changed = c.changed;
    SetCloseWarning(c.warning);
    // No answers: a question would be cancelled and keep the window.
    EXPECT_EQ(CartWinRun("Close Window " + CartWinId(legend_) + " Interactive"), 1);
    EXPECT_FALSE(cv::IsWindowInList(legend_)) << c.warning << c.changed;
  }
}

// The wizard's frames page: a row label chosen from the list goes into the statement; the
// button keeps the layer's settings in its table, and a later wizard starts from them.
TEST_F(CartLegendWindow, WizardLabelsAndKeepsSettingsInTheTable) {
  ASSERT_EQ(CartWinRun("Close Window " + CartWinId(legend_)), 1);
  ASSERT_EQ(cv::ActivateAppWindow(map_), 1);
  const std::string pick = "dialog 6800\nitem 11 0\npress 12\npress 5\ndialog 6810\npress 5\n";
  EXPECT_EQ(Answer(pick + "dialog 6850\nset 12 \"States\"\nset 16 on\nset 20 name\nset 21 Default\npress 22\ncancel\n",
                   "Run Menu Command 1903"),
            1);
  EXPECT_EQ(cv::GetTopWindowOfType(cv::kWinCartLegend), 0);
  cv::TableRecord *states = cv::FindTable("states");
  ASSERT_NE(states, nullptr);
  struct Case {
    const char *key, *value;
  } cases[] = {
      {"\\Legend\\Title", "States"},
      {"\\Legend\\Column", "name"},
      {"\\Legend\\StylesFrom", "ColumnStyles"},
  };
  for (const Case &c : cases) {
    char value[257] = "?";
    EXPECT_EQ(cv::GetTableMetadata(states, c.key, sizeof value, value), 1) << c.key;
    EXPECT_STREQ(value, c.value) << c.key;
  }
  // The default label is kept as no label at all.
  char label[257] = "";
  EXPECT_EQ(cv::GetTableMetadata(states, "\\Legend\\Label", sizeof label, label), 0);
  EXPECT_STREQ(label, "");
  cv::ClearErrors();
  // The next legend of the table starts from what it keeps: rows by the name column.
  EXPECT_EQ(Answer(pick + "dialog 6850\nok\n", "Run Menu Command 1903"), 1);
  record_ = cv::GetCartLegendRecord(cv::GetFrontWindow());
  ASSERT_NE(record_, nullptr);
  ASSERT_EQ(record_->frames.size(), 1u);
  EXPECT_EQ(record_->frames[0]->styleColumn, "name");
  EXPECT_EQ(record_->frames[0]->title, "States");
  // A label that is an expression labels each row by its first row of the table (one
  // style: Alabama's, whose fips is 1).
  ASSERT_EQ(cv::ActivateAppWindow(map_), 1);
  EXPECT_EQ(Answer(pick + "dialog 6850\nset 15 on\ntype 21 \"fips * 2\"\nok\n", "Run Menu Command 1903"), 1);
  cv::CartLegendRecord *labelled = cv::GetCartLegendRecord(cv::GetFrontWindow());
  ASSERT_NE(labelled, nullptr);
  ASSERT_NE(labelled, record_);
  ASSERT_EQ(labelled->frames.size(), 1u);
  EXPECT_EQ(labelled->frames[0]->labelExpression, "fips*2");
  EXPECT_EQ(labelled->frames[0]->styleColumn, "") << "the objects' styles chosen stand over the kept column";
  ASSERT_EQ(labelled->frames[0]->rows.size(), 1u);
  EXPECT_EQ(labelled->frames[0]->rows[0].text, "2");
}

// The frames page notes, for a layer drawn in one style of its own, that its frame shows
// that style: the note is there for such a layer only (an answer cannot reach a hidden
// control, and its dialog is cancelled).
TEST_F(CartLegendWindow, TheFramesPageNotesALayerDrawnInOneStyle) {
  ASSERT_EQ(CartWinRun("Close Window " + CartWinId(legend_)), 1);
  ASSERT_EQ(cv::ActivateAppWindow(map_), 1);
  const std::string pick = "dialog 6800\nitem 11 0\npress 12\npress 5\ndialog 6810\npress 5\n";
  const std::string touchNote = "dialog 6850\ntype 11 \"seen\"\nok\n";
  cvtest::WriteWhole(folder_ + "/hidden.txt", pick + touchNote);
  ASSERT_TRUE(cv::LoadDialogAnswersFile((folder_ + "/hidden.txt").c_str()));
  CartWinRun("Run Menu Command 1903");
  cv::ForgetDialogAnswers();
  cvtest::TakeShownMessages();
  EXPECT_EQ(cv::GetTopWindowOfType(cv::kWinCartLegend), 0) << "the note is hidden for a layer in its objects' styles";
  ASSERT_EQ(CartWinRun("Set Map Window " + CartWinId(map_) +
                       " Layer 1 Display Global Global Brush (2, 255, 0) Pen (1, 2, 0)"),
            1);
  ASSERT_EQ(cv::ActivateAppWindow(map_), 1);
  EXPECT_EQ(Answer(pick + touchNote, "Run Menu Command 1903"), 1);
  EXPECT_NE(cv::GetTopWindowOfType(cv::kWinCartLegend), 0);
}

// A legend window smaller than its frames scrolls over them by its bars: a page down
// moves the frames up under the pointer, the view never passes the frames' end, and
// with the bars turned off the view is back at the corner and the bars take nothing.
TEST_F(CartLegendWindow, TheScrollBarsMoveTheViewOverTheFrames) {
  cv::MoveAppWindow(legend_, 0, 0, 120, 90);
  cv::RelayoutCartLegend(legend_);
  EXPECT_TRUE(cv::IsWindowScrollBarEnabled(legend_, 1));
  int client[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(legend_, client);
  const int x = 20, y = (client[3] - client[1]) - 4;
  const int before = cv::CartFrameAt(record_, x, y);
  ASSERT_EQ(cv::DeliverScrollBarAction(legend_, 1, 4, 0), 1);
  EXPECT_GT(record_->scrollY, 0);
  EXPECT_EQ(cv::GetWindowScrollPos(legend_, 1), record_->scrollY);
  // What stood a page below is now under the point; the frame there was not.
  const int scrolled = record_->scrollY;
  EXPECT_EQ(cv::CartFrameAt(record_, x, y - scrolled), before);
  for (int i = 0; i < 50; ++i) cv::DeliverScrollBarAction(legend_, 1, 4, 0);
  int low = 0, high = 0;
  cv::GetWindowScrollRange(legend_, 1, &low, &high);
  EXPECT_EQ(record_->scrollY, high);
  ASSERT_EQ(CartWinRun("Set Window " + CartWinId(legend_) + " ScrollBars Off"), 1);
  EXPECT_EQ(record_->scrollY, 0);
  EXPECT_EQ(cv::DeliverScrollBarAction(legend_, 1, 4, 0), 0);
  EXPECT_EQ(record_->scrollY, 0);
  ASSERT_EQ(CartWinRun("Set Window " + CartWinId(legend_) + " ScrollBars On"), 1);
  EXPECT_EQ(cv::DeliverScrollBarAction(legend_, 1, 2, 0), 1);
  EXPECT_GT(record_->scrollY, 0);
}

}  // namespace
