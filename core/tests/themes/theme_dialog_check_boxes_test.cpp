// The check boxes of the theme dialogs and of the style, data and palette dialogs they and
// the menus open, worked as a user works them: a click turns the box over and the dialog's
// result follows the box, after one click and after two; a box set to the state it already
// shows keeps it (an answers file's "set ID on" on a box that is on). The click comes as a
// press of the box, as the pointer's click on it and as the lines of an answers file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "commands/object_processing_commands.h"
#include "commands/update_column_dialog.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/palette_editor.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/programs/programs.h"
#include "objects/data_aggregation_dialog.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_input.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "tables/open_tables.h"
#include "statement_support.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_legend_dialog.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {
namespace theme_dialog_check_boxes_test {

struct ThemeHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThemeHolder(cv::ThemeRecord *t) : theme(t) {
    EXPECT_TRUE(cv::ResizeThemeBins(theme, 3));
    const char *values[] = {"north", "south", "west"};
    for (int i = 1; i <= 3; ++i) {
      cv::SetBinText(theme, i, values[i - 1]);
      cv::SetThemeRangeLabel(theme, i, values[i - 1], 0);
    }
    for (int i = 0; i <= 3; ++i) cv::SetBinShown(theme, i, 1);
  }
  ~ThemeHolder() {
    cv::ClearScriptedDialogs();
    cv::FreeThemeHandle(&theme);
  }
  ThemeHolder(const ThemeHolder &) = delete;
  ThemeHolder &operator=(const ThemeHolder &) = delete;
};

// One box of one dialog: the theme it opens on, how the dialog runs (1: OK), and what its
// result says of the box once accepted.
struct Box {
  const char *what;
  unsigned dialog;
  int id;
  std::function<cv::ThemeRecord *()> make;
  std::function<void(cv::ThemeRecord *)> prepare;   // the box's starting state
  std::function<int(cv::ThemeRecord *, cv::ThemeLegendTarget *)> run;
  std::function<bool(const cv::ThemeRecord *, const cv::ThemeLegendTarget &)> on;
  bool startsOn;
};

int RunLegend(cv::ThemeRecord *t, cv::ThemeLegendTarget *target) { return cv::RunThemeLegendDialog(t, true, target); }

const std::vector<Box> &Boxes() {
  static const std::vector<Box> boxes = {
      {"legend border", 6030, 20, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *, const cv::ThemeLegendTarget &g) { return g.border.pattern != 1; }, false},
      {"legend displayed", 6030, 9, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->legendFlags |= cv::kLegendDisplayed; },
       RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return (t->legendFlags & cv::kLegendDisplayed) != 0; },
       true},
      {"legend counts", 6030, 10, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return cv::GetLegendCount(t) != 0; }, false},
      {"legend range shown", 6030, 15, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) {
         return cv::GetBinShown(t, cv::LegendPositionToRange(t, 0)) != 0;
       },
       true},
      {"value styles replace", 6580, 9, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->styleReplace = 0; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunValueStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->styleReplace != 0; }, false},
      {"value styles colour", 6580, 6, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->colorOutput = 1; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunValueStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->colorOutput != 0; }, true},
      {"range styles replace", 6500, 42, cv::NewRangesTheme, [](cv::ThemeRecord *t) { t->styleReplace = 1; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunRangeStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->styleReplace != 0; }, true},
  };
  return boxes;
}

// The dialog run with the steps, then OK; what the result says of the box.
bool RunBox(const Box &b, const std::vector<cv::FwScriptStep> &steps) {
  ThemeHolder h(b.make());
  b.prepare(h.theme);
  cv::ThemeLegendTarget target;
  target.offerBorder = true;
  cv::FwDialogScript script{b.dialog, steps};
  script.steps.push_back(cv::FwPress(1));
  script.strict = true;
  cv::PushScriptedDialog(script);
  EXPECT_EQ(b.run(h.theme, &target), 1) << "not accepted";
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
  return b.on(h.theme, target);
}

// The left button pressed and released in the middle of the box.
std::vector<cv::FwScriptStep> PointerClick(int id) {
  cv::FwInput press;
  press.kind = cv::kFwInputPress;
  cv::FwInput release = press;
  release.kind = cv::kFwInputRelease;
  return {cv::FwInputStep(id, press, true), cv::FwInputStep(id, release, true)};
}

TEST(ThemeDialogCheckBoxes, TheResultFollowsTheBoxAfterEachClick) {
  for (const Box &b : Boxes()) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(RunBox(b, {}), b.startsOn) << "the starting state";
    EXPECT_EQ(RunBox(b, {cv::FwPress(b.id)}), !b.startsOn) << "one press";
    EXPECT_EQ(RunBox(b, {cv::FwPress(b.id), cv::FwPress(b.id)}), b.startsOn) << "two presses";
    std::vector<cv::FwScriptStep> once = PointerClick(b.id), twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(RunBox(b, once), !b.startsOn) << "one pointer click";
    EXPECT_EQ(RunBox(b, twice), b.startsOn) << "two pointer clicks";
  }
}

TEST(ThemeDialogCheckBoxes, ABoxSetToTheStateItShowsKeepsIt) {
  for (const Box &b : Boxes()) {
    SCOPED_TRACE(b.what);
    const int shown = b.startsOn ? 1 : 0;
    EXPECT_EQ(RunBox(b, {cv::FwCheck(b.id, shown)}), b.startsOn);
    EXPECT_EQ(RunBox(b, {cv::FwCheck(b.id, 1 - shown), cv::FwCheck(b.id, 1 - shown)}), !b.startsOn);
    EXPECT_EQ(RunBox(b, {cv::FwValue(b.id, b.startsOn ? "on" : "off")}), b.startsOn);
  }
}

// ---- The boxes of the chart, customise, style, data and palette dialogs ----

// A box of a dialog that opens from a call or a statement, worked through an answers file:
// `run` opens the dialog on the box's starting state (the answers loaded) and says through
// *on what the dialog's OK did of the box: the style or theme it set, the statement it ran,
// the file it saved. `before` answers the dialogs that open ahead of it; `accept` the line
// that accepts it.
struct AnsweredBox {
  const char *what;
  unsigned dialog;
  int id;
  bool startsOn;
  std::function<int(bool *on)> run;   // 1: the dialog was accepted
  std::string before{};
  std::string accept = "ok";
};

int g_colourSaves = 0;
int CountColourSave() { return ++g_colourSaves; }

int BoxRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

// The chart styles dialog on a fresh chart theme: what its OK left in the theme.
std::function<int(bool *)> ChartBox(cv::ThemeRecord *(*make)(), std::function<void(cv::ThemeRecord *)> prepare,
                                    std::function<bool(const cv::ThemeRecord *)> on) {
  return [=](bool *result) {
    cv::ThemeRecord *t = make();
    if (!t) return 0;
    t->sizeUnit = 2;   // inches
    t->chartMaxSize = 1;
    t->barWidth = 0.2;
    t->graduatedMaxValue = 100;
    prepare(t);
    const int ok = cv::RunChartStylesDialog(t);
    *result = on(t);
    cv::FreeThemeHandle(&t);
    return ok;
  };
}

std::uint32_t Graduation(const cv::ThemeRecord *t) { return (t->chartFlags & cv::kChartGraduationMask) >> 7; }

// A font symbol of the vector set's face with the given style bits.
cv::SymbolStyle FontSymbol(std::uint32_t style) {
  cv::SymbolStyle s{};
  s.kind = cv::kSymbolFont;
  std::strncpy(s.font.faceName, "Corvane Symbols", sizeof s.font.faceName - 1);
  s.font.style = style;
  s.code = 40;
  s.pointSize = 12;
  s.color = 0xFF0000;
  return s;
}

std::function<int(bool *)> SymbolBox(std::uint32_t startStyle, std::uint32_t bit) {
  return [=](bool *on) {
    cv::SymbolStyle s = FontSymbol(startStyle);
    std::uint32_t changed = 0;
    const int ok = cv::PickSymbolStyle(&s, &changed, 0xFFFFFFFF, 0);
    *on = (s.font.style & bit) != 0;
    return ok;
  };
}

// The first pen pattern that may be interleaved.
int InterleavablePattern() {
  for (int p = 2; p < 128; ++p)
    if (cv::IsInterleavablePattern(p)) return p;
  return -1;
}

class AnsweredBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (!cv::PenPatternsLoaded()) cv::LoadPenPatterns();
    cv::SetChartStylesExpanded(true);
    folder_ = cvtest::FreshFolder("answered-boxes");
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::ForgetDataAggregationChoices();
    cv::ForgetObjectCommandOptions();
    cv::InstallColorFile();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // The box's dialog worked by the lines, then accepted; what its result says of the box.
  bool Answered(const AnsweredBox &b, const std::string &lines) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, b.before + "dialog " + std::to_string(b.dialog) + "\n" + lines + b.accept + "\n");
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    bool on = !b.startsOn;
    EXPECT_EQ(b.run(&on), 1) << "not accepted: " << lines;
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u) << "the dialog did not take its answers: " << lines;
    cv::ForgetDialogAnswers();
    return on;
  }
  std::vector<AnsweredBox> Boxes() {
    const std::string made = folder_ + "/made.tab", picture = folder_ + "/picture.png";
    const std::vector<AnsweredBox> boxes = {
        {"pie graduated", 6590, 8, false,
         ChartBox(cv::NewPieTheme, [](cv::ThemeRecord *t) { t->chartFlags &= ~cv::kChartGraduationMask; },
                  [](const cv::ThemeRecord *t) { return Graduation(t) == 1; })},
        {"pie half", 6590, 9, false,
         ChartBox(cv::NewPieTheme, [](cv::ThemeRecord *t) { t->chartFlags &= ~cv::kChartHalfPie; },
                  [](const cv::ThemeRecord *t) { return (t->chartFlags & cv::kChartHalfPie) != 0; })},
        {"pie clockwise", 6590, 27, true,
         ChartBox(cv::NewPieTheme, [](cv::ThemeRecord *t) { t->chartFlags |= cv::kChartClockwise; },
                  [](const cv::ThemeRecord *t) { return (t->chartFlags & cv::kChartClockwise) != 0; })},
        // Side by side, normalized sizes (box 11 on) against graduated ones.
        {"bar side by side normalized", 6060, 11, true,
         ChartBox(cv::NewBarTheme,
                  [](cv::ThemeRecord *t) {
                    t->chartFlags = (t->chartFlags & ~(cv::kChartGraduationMask | cv::kChartStacked)) | (2u << 7);
                  },
                  [](const cv::ThemeRecord *t) { return Graduation(t) == 2; })},
        // Stacked, graduated (box 10 on) against fixed sizes.
        {"bar stacked graduated", 6060, 10, false,
         ChartBox(cv::NewBarTheme,
                  [](cv::ThemeRecord *t) { t->chartFlags = (t->chartFlags & ~cv::kChartGraduationMask) | cv::kChartStacked; },
                  [](const cv::ThemeRecord *t) { return Graduation(t) == 1; })},
        {"symbol bold", cv::kSymbolDialogId, 17, false, SymbolBox(0, cv::kFontBold)},
        {"symbol shadow", cv::kSymbolDialogId, 18, true, SymbolBox(cv::kFontShadow, cv::kFontShadow)},
        {"line interleave", cv::kLineStyleDialogId, 18, false,
         [](bool *on) {
           cv::PenStyle pen{1, InterleavablePattern(), 0, 0xFF};
           std::uint32_t changed = 0;
           const int ok = cv::PickLineStyle(&pen, &changed, 0xFFFFFFFF, 0);
           *on = (pen.pattern & 128) != 0;
           return ok;
         }},
        {"fill background", cv::kFillStyleDialogId, 12, true,
         [](bool *on) {
           cv::BrushStyle brush{5, 0xFF0000, 0xFFFFFF, 0};
           std::uint32_t changed = 0;
           const int ok = cv::PickBrushStyle(&brush, &changed, 0xFFFFFFFF, 0);
           *on = brush.transparent == 0;
           return ok;
         }},
        // Buffer Objects from the menu; the data dialog's box leaves the Data clause out.
        {"aggregation no data", cv::kDataDialogCombining, 5, false,
         [](bool *on) {
           cv::ForgetDataAggregationChoices();
           if (BoxRun("Select * From states Where name = \"Utah\"") != 1) return 0;
           const int ok = BoxRun("Run Menu Command 1606");
           const std::string &statement = cv::LastObjectCommandStatement();
           *on = statement.find(" Data ") == std::string::npos;
           BoxRun("Rollback Table states");
           return ok && !statement.empty() ? 1 : 0;
         },
         "dialog \"Buffer Objects\"\nset 4 50\nset 6 24\nok\n"},
        // Update Column from the menu: the box opens a browser of the table updated.
        {"update column browse", 6100, 13, true,
         [](bool *on) {
           cv::ForgetUpdateColumnChoices();
           const int ok = BoxRun("Run Menu Command 405");
           *on = cv::GetTopWindowOfType(cv::kWinBrowser) != 0;
           cv::CloseAllAppWindows();
           BoxRun("Rollback Table states");
           return ok;
         },
         "", "item 4 0\nitem 5 1\ntype 9 \"name\"\nok"},
        // New Table from the menu: the structure dialog's box makes the table mappable.
        {"new table mappable", 2600, 6, true,
         [made, this](bool *on) {
           const int ok = BoxRun("Run Menu Command 101") && std::filesystem::exists(made);
           *on = cvtest::EvalTextQuiet("TableInfo(made, 5)") == "T";
           BoxRun("Close Table made");
           for (const char *ext : {".tab", ".dat", ".map", ".id"}) std::filesystem::remove(folder_ + "/made" + ext);
           return ok;
         },
         "dialog 2505\nset 4 off\nset 5 off\nok\n",
         "press 17\ntype 11 \"id\"\nok\ndialog \"New Table\"\ntype 1152 \"" + made + "\"\nok"},
        // Save Window As from the menu on a map: the box registers the image as a table.
        {"save window raster table", 5010, 19, false,
         [picture, this](bool *on) {
           // The registration table beside the image, as the system names it.
           const std::string tab = folder_ + "/picture.TAB";
           std::filesystem::remove(tab);
           std::filesystem::remove(picture);
           if (BoxRun("Map From states") != 1) return 0;
           const int ok = BoxRun("Run Menu Command 609");
           *on = std::filesystem::exists(tab);
           cv::CloseAllAppWindows();
           BoxRun("Close Table picture");
           return ok && std::filesystem::exists(picture) ? 1 : 0;
         },
         "dialog \"Save Window As\"\ntype 1152 \"" + picture + "\"\nok\n"},
        {"palette editor save", cv::kPaletteEditorId, 4, false,
         [](bool *on) {
           cv::ColourFileHooks hooks;
           hooks.save = CountColourSave;
           cv::SetColourFileHooks(hooks);
           g_colourSaves = 0;
           const int ok = cv::RunPaletteEditor();
           *on = g_colourSaves == 1;
           cv::InstallColorFile();
           return ok;
         },
         "", "press 6"},
    };
    return boxes;
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(AnsweredBoxes, WhatOkDoesFollowsTheBox) {
  ASSERT_EQ(BoxRun("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder_) + "\" As states"), 1);
  ASSERT_GE(InterleavablePattern(), 2);
  for (const AnsweredBox &b : Boxes()) {
    SCOPED_TRACE(b.what);
    const std::string box = std::to_string(b.id);
    const std::string shown = b.startsOn ? "on" : "off", other = b.startsOn ? "off" : "on";
    EXPECT_EQ(Answered(b, ""), b.startsOn) << "the starting state";
    EXPECT_EQ(Answered(b, "press " + box + "\n"), !b.startsOn) << "one press";
    EXPECT_EQ(Answered(b, "press " + box + "\npress " + box + "\n"), b.startsOn) << "two presses";
    EXPECT_EQ(Answered(b, "@window " + box + "\n@click\n"), !b.startsOn) << "one click";
    EXPECT_EQ(Answered(b, "@window " + box + "\n@click\n@click\n"), b.startsOn) << "two clicks";
    EXPECT_EQ(Answered(b, "set " + box + " " + shown + "\n"), b.startsOn) << "set as shown";
    EXPECT_EQ(Answered(b, "set " + box + " " + other + "\nset " + box + " " + other + "\n"), !b.startsOn)
        << "set the other way twice";
  }
}

}  // namespace theme_dialog_check_boxes_test
}  // namespace
