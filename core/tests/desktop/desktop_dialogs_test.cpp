// The dialogs on the desktop (Qt's offscreen platform): every template of the resource file
// shown as a window of real widgets at its rectangles, the default button the template's;
// dialogs the menus open worked by clicks and keys on their widgets, reaching the same
// dialog procedures the answers of a batch run do; dialogs drawn to PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands/register_table_dialogs.h"
#include "dialogs/progress_meter.h"
#include "desktop_support.h"
#include "tables/structure/structure_statements.h"
#include "app/dialog_answers.h"
#include "lxx_assembler_support.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "platform/resources/resources.h"
#include "foundation/res_string.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "webservices/dialogs/service_login.h"
#include "windows/map/map_window.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"
#include "test_support.h"

namespace {
namespace desktop_dialogs_test {

using namespace desktoptest;

// The ids of every dialog template of the resource file the run uses.
std::vector<unsigned> TemplateIds() {
  std::vector<unsigned> ids;
  std::ifstream in(cv::DefaultResourcePath());
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("[dialog ", 0) == 0) ids.push_back(static_cast<unsigned>(std::atol(line.c_str() + 8)));
  return ids;
}

int NoEvents(cv::FwObject, cv::FwEvent *) { return 0; }

TEST(DesktopDialogs, EveryTemplateShowsItsControlsAtTheirRectangles) {
  const std::vector<unsigned> ids = TemplateIds();
  ASSERT_GT(ids.size(), 100u) << cv::DefaultResourcePath();
  std::vector<std::string> faults;
  std::size_t checkedControls = 0;
  const int rc = RunOnDesktop("", [&] {
    for (unsigned id : ids) {
      cv::FwDialogTemplate t;
      ASSERT_TRUE(cv::LoadDialogTemplate(id, &t)) << id;
      const auto dialog = static_cast<cv::FwObject>(cv::OpenTemplateDialog(9, id, 0, NoEvents, nullptr));
      if (!dialog) {
        faults.push_back("template " + std::to_string(id) + " did not open");
        continue;
      }
      const std::string dump = Dump();
      const std::vector<std::string> heads = LinesStarting(dump, "dialog\t" + std::to_string(id) + "\t");
      if (heads.size() != 1) {
        faults.push_back("template " + std::to_string(id) + " is not shown once:\n" + dump);
        cv::CloseFwWindow(dialog);
        continue;
      }
      const std::vector<std::string> head = Fields(heads[0]);
      // dialog id title modality shown width height average line units l t r b
      EXPECT_EQ(head[2], t.title) << id;
      EXPECT_EQ(head[3], "modeless") << id;
      EXPECT_EQ(head[4], "shown") << id;
      const int average = std::atoi(head[7].c_str()), lineHeight = std::atoi(head[8].c_str());
      ASSERT_GT(average, 0);
      ASSERT_GT(lineHeight, 0);
      auto px = [&](int v) { return static_cast<int>(std::lround(v * average / 6.0)); };
      auto py = [&](int v) { return static_cast<int>(std::lround(v * lineHeight / 13.0)); };
      const int width = std::atoi(head[5].c_str()), height = std::atoi(head[6].c_str());
      EXPECT_EQ(width, px(t.rect[2] - t.rect[0])) << id;
      EXPECT_EQ(height, py(t.rect[3] - t.rect[1])) << id;
      const std::vector<std::string> controls = LinesStarting(dump, "control\t" + std::to_string(id) + "\t");
      // Each control of the template, in its order (a control of an own class may refuse
      // to be made: it is then absent).
      std::size_t at = 0;
      for (const cv::FwControlDef &def : t.controls) {
        std::size_t found = at;
        while (found < controls.size() && std::atoi(Fields(controls[found])[2].c_str()) != def.id) ++found;
        if (found == controls.size()) {
          faults.push_back("template " + std::to_string(id) + ": control " + std::to_string(def.id) + " not made");
          continue;
        }
        at = found + 1;
        ++checkedControls;
        const std::vector<std::string> c = Fields(controls[found]);
        // control template id class widget x y w h l t r b default enabled shown text
        const int x = std::atoi(c[5].c_str()), y = std::atoi(c[6].c_str());
        const int w = std::atoi(c[7].c_str()), h = std::atoi(c[8].c_str());
        const std::string where = "template " + std::to_string(id) + " control " + std::to_string(def.id);
        EXPECT_EQ(x, px(def.rect[0])) << where;
        EXPECT_EQ(y, py(def.rect[1])) << where;
        EXPECT_EQ(w, px(def.rect[2]) - px(def.rect[0])) << where;
        const int cls = std::atoi(c[3].c_str());
        const std::string widget = c[4];
        // A combo's rectangle holds its dropped list; closed, it shows its edit part only.
        if (widget == "QComboBox") {
          EXPECT_LE(h, py(def.rect[3]) - py(def.rect[1])) << where;
          EXPECT_GT(h, 0) << where;
        } else {
          EXPECT_EQ(h, py(def.rect[3]) - py(def.rect[1])) << where;
        }
        if (x < 0 || y < 0 || x + w > width || y + h > height)
          faults.push_back(where + " falls outside its dialog: " + controls[found]);
        EXPECT_EQ(c[13] == "default", (def.style & cv::kFwStyleDefault) != 0) << where;
        EXPECT_EQ(c[14] == "enabled", (def.style & cv::kFwStyleDisabled) == 0) << where;
        EXPECT_EQ(c[15] == "shown", (def.style & cv::kFwStyleHidden) == 0) << where;
        const char *expected = cls == cv::kFwCtlButton || cls == cv::kFwCtlBitmap ? "QPushButton"
                               : cls == cv::kFwCtlCheckBox                        ? "QCheckBox"
                               : cls == cv::kFwCtlRadio                           ? "QRadioButton"
                               : cls == cv::kFwCtlComboBox                        ? "QComboBox"
                               : cls == cv::kFwCtlListBox                         ? "QListWidget"
                               : cls == cv::kFwCtlGroup                           ? "QGroupBox"
                               : cls == cv::kFwCtlStatic                          ? "QLabel"
                               : cls == cv::kFwCtlTrackBar                        ? "QSlider"
                               : cls == cv::kFwCtlTreeView                        ? "QTreeWidget"
                                                                                  : nullptr;
        if (expected) {
          EXPECT_EQ(widget, expected) << where;
        }
        if (cls == cv::kFwCtlEdit) {
          EXPECT_TRUE(widget == "QLineEdit" || widget == "QPlainTextEdit") << where << " " << widget;
        }
      }
      // Every text shows whole in the dialog font at its rectangle.
      for (const std::string &cut : LinesStarting(dump, "cut\t" + std::to_string(id) + "\t")) {
        const std::vector<std::string> f = Fields(cut);
        faults.push_back("template " + std::to_string(id) + " control " + f[2] + " cuts its text (needs " + f[3] +
                         ", has " + f[4] + ", one line " + (f.size() > 6 ? f[6] : "") +
                         "): " + (f.size() > 5 ? f[5] : ""));
      }
      cv::CloseFwWindow(dialog);
    }
    // Closed by the program, its window goes.
    const std::string after = Dump();
    EXPECT_TRUE(LinesStarting(after, "dialog\t").empty()) << after;
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_GT(checkedControls, 1000u);
  std::string all;
  for (const std::string &f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

// The options of Save Window As say what each of their number fields holds: the label
// nearest on its left in the same row.
TEST(DesktopDialogs, SaveWindowAsOptionsLabelTheirFields) {
  // Save Window As's options, and the output resolution of the System Settings preferences.
  struct Case {
    unsigned templateId;
    int edit;
    const char *label;
  } cases[] = {{5010, 6, "Width:"},        {5010, 8, "Height:"}, {5010, 12, "Resolution:"},
               {5010, 13, "Width:"},       {5010, 15, "Height:"},
               {4110, 26, "Output resolution (dpi):"}};
  std::vector<std::string> dumps;
  const int rc = RunOnDesktop("", [&] {
    for (unsigned templateId : {5010u, 4110u}) {
      const auto dialog = static_cast<cv::FwObject>(cv::OpenTemplateDialog(9, templateId, 0, NoEvents, nullptr));
      ASSERT_TRUE(dialog);
      dumps.push_back(Dump());
      cv::CloseFwWindow(dialog);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(dumps.size(), 2u);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.templateId) + " " + std::to_string(c.edit));
    const std::string &dump = dumps[c.templateId == 5010 ? 0 : 1];
    // control template id class widget x y w h l t r b default enabled shown text
    const std::vector<std::string> controls = LinesStarting(dump, "control\t" + std::to_string(c.templateId) + "\t");
    std::vector<std::string> edit;
    for (const std::string &line : controls)
      if (std::atoi(Fields(line)[2].c_str()) == c.edit) edit = Fields(line);
    ASSERT_FALSE(edit.empty()) << dump;
    const int ex = std::atoi(edit[5].c_str()), ey = std::atoi(edit[6].c_str()), eh = std::atoi(edit[8].c_str());
    std::string label;
    int nearest = 1 << 30;
    for (const std::string &line : controls) {
      const std::vector<std::string> f = Fields(line);
      if (f[4] != "QLabel" || f.size() < 17 || f[16].empty()) continue;
      const int x = std::atoi(f[5].c_str()), y = std::atoi(f[6].c_str()), w = std::atoi(f[7].c_str()),
                h = std::atoi(f[8].c_str());
      if (x + w > ex || y >= ey + eh || y + h <= ey || ex - (x + w) >= nearest) continue;
      nearest = ex - (x + w);
      label = f[16];
    }
    EXPECT_EQ(label, c.label) << dump;
  }
}

// A label draws an ampersand mnemonic as the underlined letter alone, but a text whose
// ampersands are all doubled is no mnemonic: the Find prompt's "&&" (what joins two streets)
// stays "&&".
std::string g_promptText;
int SetPrompt(cv::FwObject dialog, cv::FwEvent *event) {
  if (event->code == cv::kFwEventCreate) cv::SetWinText(cv::GetDlgCtl(dialog, 11), g_promptText.c_str());
  return 0;
}

TEST(DesktopDialogs, LabelsShowDoubledAmpersandsAsTyped) {
  const struct {
    const char *text, *shown;
  } cases[] = {{"two streets joined by &&.", "two streets joined by &&."}, {"&Street:", "Street:"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    g_promptText = c.text;
    std::string dump;
    const int rc = RunOnDesktop("", [&] {
      const auto dialog = static_cast<cv::FwObject>(cv::OpenTemplateDialog(9, 2202, 0, SetPrompt, nullptr));
      ASSERT_TRUE(dialog);
      dump = Dump();
      cv::CloseFwWindow(dialog);
    });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    // control template id class widget x y w h l t r b default enabled shown text
    const std::vector<std::string> prompt = Fields(Line(dump, "control\t2202\t11\t"));
    ASSERT_GE(prompt.size(), 17u) << dump;
    EXPECT_EQ(prompt[16], c.shown);
  }
}

// Each item of Options > Preferences opens the dialog it names: the dialog's title is the
// item's text, as the Preferences dialog's buttons name them too. Cancel leaves each.
TEST(DesktopDialogs, PreferencesItemsOpenTheDialogsTheyName) {
  struct Case {
    const char *item;
    unsigned templateId;
    const char *title;
  } cases[] = {{"System Settings...", 4110, "System Settings"},
               {"Address Matching...", 4140, "Address Matching"},
               {"Map Choices...", 4171, "Map Choices"}};
  std::vector<std::string> titles;
  const std::string dump = cvtest::TempDir() + "/preferences_items.txt";
  const int rc = RunOnDesktop("", [&] {
    Dump();  // the menus brought up to date, as the loop does between two events
    for (const Case &c : cases) {
      std::remove(dump.c_str());
      const std::string id = std::to_string(c.templateId);
      Display()->trigger(("dialog later " + id + " dump " + dump).c_str());
      Display()->trigger(("dialog later " + id + " press 2").c_str());
      EXPECT_EQ(Display()->trigger((std::string("menu Options/Preferences/") + c.item).c_str()), 1) << c.item;
      const std::vector<std::string> head = Fields(Line(cvtest::ReadWhole(dump), "dialog\t" + id + "\t"));
      titles.push_back(head.size() > 2 ? head[2] : "");
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(titles.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(titles[i], cases[i].title) << cases[i].item;
}

// Line Style from the Options menu, worked by the mouse and keys on its widgets: the
// width in points typed into its combo after the Points radio button is clicked, and OK.
TEST(DesktopDialogs, LineStyleWorkedByClicksSetsTheCurrentPen) {
  std::string before, after, shown;
  const int rc = RunOnDesktop("", [&] {
    before = EvalTextQuiet("CurrentPen()");
    for (const char *action : {"dialog later 6150 press 20", "dialog later 6150 type 19 6",
                               "dialog later 6150 press 1"})
      ASSERT_EQ(Display()->trigger(action), 1) << action;
    RunStatement("Run Menu Command 501");
    after = EvalTextQuiet("CurrentPen()");
    shown = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_NE(before, after);
  // 6 points: the width's code is 10 more than ten times the points.
  EXPECT_NE(after.find("(70,"), std::string::npos) << before << " -> " << after;
  // The dialog closed with OK: its window is gone.
  EXPECT_TRUE(LinesStarting(shown, "dialog\t").empty()) << shown;
}

// The same dialog cancelled by Esc and by its close box changes nothing.
TEST(DesktopDialogs, EscapeAndTheCloseBoxCancel) {
  std::string before, afterEsc, afterClose;
  const int rc = RunOnDesktop("", [&] {
    before = EvalTextQuiet("CurrentPen()");
    Display()->trigger("dialog later 6150 press 20");
    Display()->trigger("dialog later 6150 type 19 9");
    Display()->trigger("dialog later 6150 key esc");
    RunStatement("Run Menu Command 501");
    afterEsc = EvalTextQuiet("CurrentPen()");
    Display()->trigger("dialog later 6150 press 20");
    Display()->trigger("dialog later 6150 type 19 9");
    Display()->trigger("dialog later 6150 close");
    RunStatement("Run Menu Command 501");
    afterClose = EvalTextQuiet("CurrentPen()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(before, afterEsc);
  EXPECT_EQ(before, afterClose);
}

// Enter presses the template's default button (OK).
TEST(DesktopDialogs, EnterPressesTheDefaultButton) {
  std::string after;
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger("dialog later 6150 press 20");
    Display()->trigger("dialog later 6150 type 19 4");
    Display()->trigger("dialog later 6150 key enter");
    RunStatement("Run Menu Command 501");
    after = EvalTextQuiet("CurrentPen()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_NE(after.find("(50,"), std::string::npos) << after;
}

// Pictures of dialogs as the user sees them, opened by their menu commands.
TEST(DesktopDialogs, DialogsDrawnToPictures) {
  const std::string dir = cvtest::FreshFolder("desktop_dialog_pictures");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Case {
    const char *name;
    unsigned templateId;
    const char *statement;
  } cases[] = {
      {"line_style", 6150, "Run Menu Command 501"},
      {"region_style", 3300, "Run Menu Command 502"},
      {"layer_control", 1800, "Run Menu Command 801"},
      {"thematic_step1", 5050, "Run Menu Command 307"},
      {"print", 1741, "Run Menu Command 112"},
  };
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    for (const Case &c : cases) {
      const std::string png = dir + "/" + c.name + ".png";
      Display()->trigger(("dialog later " + std::to_string(c.templateId) + " png " + png).c_str());
      Display()->trigger(("dialog later " + std::to_string(c.templateId) + " press 2").c_str());
      RunStatement(c.statement);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (const Case &c : cases) {
    const std::string png = dir + "/" + c.name + ".png";
    ASSERT_TRUE(std::filesystem::exists(png)) << c.name;
    EXPECT_GT(std::filesystem::file_size(png), 2000u) << c.name;
    // Kept beside the build for a look.
    std::filesystem::copy_file(png, std::string(CV_BINARY_DIR) + "/dialog_" + c.name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Layer Control's list on the desktop: each row as tall as the dialog font's line with room
// above and below it (the selected row's band), the first row's text clear of the list's top
// border.
// A comma-separated file opened as a table asks its options in the delimited text dialog:
// its delimiter, which cannot be changed, shows as the comma it is (not empty, which the
// field's label says is a tab), and the check box says what it does when a file is read.
TEST(DesktopDialogs, CommaSeparatedOptionsShowTheirComma) {
  const std::string dir = cvtest::FreshFolder("desktop_csv_options");
  const std::string csv = dir + "/places.csv", dump = dir + "/csv.txt";
  std::filesystem::copy_file(cvtest::FixturePath("text/places.csv"), csv);
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger(("dialog later 2710 dump " + dump).c_str());
    Display()->trigger("dialog later 2710 press 2");
    // As File > Open asks it of a file chosen with the comma-separated kind.
    std::string tab;
    EXPECT_EQ(cv::RunRegisterTableDialog(csv.c_str(), cv::kFileTypeCsv, &tab), 0);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string text = cvtest::ReadWhole(dump);
  // control template id class widget x y w h l t r b default enabled shown text
  const std::vector<std::string> delimiter = Fields(Line(text, "control\t2710\t3\t"));
  const std::vector<std::string> titles = Fields(Line(text, "control\t2710\t4\t"));
  ASSERT_GE(delimiter.size(), 17u) << text;
  ASSERT_GE(titles.size(), 17u) << text;
  EXPECT_EQ(delimiter[16], ",");
  EXPECT_EQ(delimiter[14], "disabled") << text;
  EXPECT_EQ(titles[16], "First line holds the column titles [on]");
  EXPECT_FALSE(std::filesystem::exists(dir + "/places.TAB"));
}

// Map Options offers the coordinate units a map can show its positions in: degrees, and the
// unit of a projected map's system besides; no empty choice.
TEST(DesktopDialogs, MapOptionsOffersTheMapsCoordinateUnits) {
  const struct {
    const char *fixture, *alias, *shown;
  } cases[] = {
      {"us/states", "states", "meters (2)"},       // Albers, in metres
      {"world/countries", "countries", "degrees (1)"},  // longitude and latitude
  };
  for (const auto &c : cases) {
    const std::string dir = cvtest::FreshFolder(std::string("desktop_map_options_") + c.alias);
    const std::string table = cvtest::CopyFixtureTable(c.fixture, dir), dump = dir + "/options.txt";
    const int rc = RunOnDesktop("", [&] {
      RunStatement("Open Table \"" + table + "\" As " + c.alias);
      RunStatement(std::string("Map From ") + c.alias);
      Display()->trigger(("dialog later 3641 dump " + dump).c_str());
      Display()->trigger("dialog later 3641 press 2");
      RunStatement("Run Menu Command 808");
    });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    const std::string text = cvtest::ReadWhole(dump);
    const std::vector<std::string> units = Fields(Line(text, "control\t3641\t4\t"));
    ASSERT_GE(units.size(), 17u) << text;
    EXPECT_EQ(units[16], c.shown) << c.fixture;
  }
}

// SQL Select's Tables picker lists the open tables; the one picked goes into "from Tables",
// and the Columns picker then offers its columns. A column goes in where the caret is in the
// field typed into, and both pickers show their captions again after a pick.
TEST(DesktopDialogs, SqlSelectPickersOfferTheOpenTables) {
  const std::string dir = cvtest::FreshFolder("desktop_sql_select_pickers");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string opened = dir + "/opened.txt", picked = dir + "/picked.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    // The columns offered: 0 fips, 1 name, 2 area_sqdeg.
    for (const std::string &action :
         {"dump " + opened, std::string("select 10 0"), std::string("type 4 fips"), std::string("key home"),
          std::string("select 11 1"), "dump " + picked, std::string("press 2")})
      ASSERT_EQ(Display()->trigger(("dialog later 3700 " + action).c_str()), 1) << action;
    RunStatement("Run Menu Command 302");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string before = cvtest::ReadWhole(opened), after = cvtest::ReadWhole(picked);
  // control template id class widget x y w h l t r b default enabled shown text
  const std::vector<std::string> tables = Fields(Line(before, "control\t3700\t10\t"));
  ASSERT_GE(tables.size(), 17u) << before;
  EXPECT_EQ(tables[16], "Tables (1)") << before;
  const struct {
    const char *id, *shown;
  } fields[] = {{"5", "states"}, {"4", "name, fips"}, {"10", "Tables (1)"}, {"11", "Columns (3)"}};
  for (const auto &f : fields) {
    const std::vector<std::string> control = Fields(Line(after, std::string("control\t3700\t") + f.id + "\t"));
    ASSERT_GE(control.size(), 17u) << after;
    EXPECT_EQ(control[16], f.shown) << f.id << "\n" << after;
  }
}

// The Expression dialog behind Select's Assist: a column picked from the Columns list, a
// condition typed after it, an operator picked, more typed. Each pick goes in where the
// typing left the caret, not where the last pick had put it.
TEST(DesktopDialogs, ExpressionPicksGoWhereTheTypingLeftTheCaret) {
  const std::string dir = cvtest::FreshFolder("desktop_expression_picks");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string dump = dir + "/expression.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    // Assist in Select, then in the Expression dialog 2: area_sqdeg among the columns,
    // 13: And among the operators; both dialogs cancelled.
    for (const std::string &action :
         {std::string("3500 press 6"), std::string("3570 select 4 2"), std::string("3570 keys  > 20"),
          std::string("3570 select 5 13"), std::string("3570 keys fips < 30"), "3570 dump " + dump,
          std::string("3570 press 2"), std::string("3500 press 2")})
      ASSERT_EQ(Display()->trigger(("dialog later " + action).c_str()), 1) << action;
    RunStatement("Run Menu Command 301");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string text = cvtest::ReadWhole(dump);
  const std::vector<std::string> edit = Fields(Line(text, "control\t3570\t7\t"));
  ASSERT_GE(edit.size(), 17u) << text;
  EXPECT_EQ(edit[16], "area_sqdeg > 20 And fips < 30") << text;
}

// The Expression dialog opens with the condition Select holds, all of it selected: what the
// user types replaces it. Each pick list shows its caption again after a pick.
TEST(DesktopDialogs, ExpressionOpensSelectedAndItsPickListsKeepTheirCaptions) {
  const std::string dir = cvtest::FreshFolder("desktop_expression_open");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string opened = dir + "/opened.txt", typed = dir + "/typed.txt", picked = dir + "/picked.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    // The condition typed in Select, then Assist; in the Expression dialog the typing, then
    // one pick from each list (2: area_sqdeg, 0: "+", 0: the first function).
    for (const std::string &action :
         {std::string("3500 type 5 fips > 10"), std::string("3500 press 6"), "3570 dump " + opened,
          std::string("3570 keys fips < 30"),
          "3570 dump " + typed, std::string("3570 select 4 2"), std::string("3570 select 5 0"),
          std::string("3570 select 6 0"), "3570 dump " + picked, std::string("3570 press 2"),
          std::string("3500 press 2")})
      ASSERT_EQ(Display()->trigger(("dialog later " + action).c_str()), 1) << action;
    RunStatement("Run Menu Command 301");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string at = cvtest::ReadWhole(opened), before = cvtest::ReadWhole(typed), after = cvtest::ReadWhole(picked);
  // control template id class widget x y w h l t r b default enabled shown text
  const std::vector<std::string> shown = Fields(Line(at, "control\t3570\t7\t"));
  ASSERT_GE(shown.size(), 17u) << at;
  EXPECT_EQ(shown[16], "fips > 10") << at;
  const std::vector<std::string> edit = Fields(Line(before, "control\t3570\t7\t"));
  ASSERT_GE(edit.size(), 17u) << before;
  EXPECT_EQ(edit[16], "fips < 30") << before;
  const struct {
    const char *id, *caption;
  } lists[] = {{"4", "Columns ("}, {"5", "Operators ("}, {"6", "Functions ("}};
  for (const auto &l : lists) {
    const std::vector<std::string> list = Fields(Line(after, std::string("control\t3570\t") + l.id + "\t"));
    ASSERT_GE(list.size(), 17u) << after;
    EXPECT_EQ(list[16].rfind(l.caption, 0), 0u) << l.id << "\n" << after;
  }
  // The picks went in all the same.
  const std::vector<std::string> composed = Fields(Line(after, "control\t3570\t7\t"));
  ASSERT_GE(composed.size(), 17u) << after;
  EXPECT_NE(composed[16].find("fips < 30area_sqdeg + "), std::string::npos) << after;
}

// The thematic map wizard's field list composes through its "Expression..." item: the
// composed text stands chosen before that item, and composing again replaces it, so the
// list holds one composed expression however often the user composes.
TEST(DesktopDialogs, ThemeFieldListHoldsOneComposedExpression) {
  const std::string dir = cvtest::FreshFolder("desktop_theme_field_expression");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string seen = dir + "/seen.txt", field = dir + "/field.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    // The field list: fips, area_sqdeg, Expression...; each pick of the last composes.
    for (const std::string &action :
         {std::string("5050 press 5"), std::string("5060 select 9 2"), "3570 dump " + seen,
          std::string("3570 keys area_sqdeg * 2"), std::string("3570 press 1"), std::string("5060 select 9 3"),
          "3570 dump " + seen, std::string("3570 keys fips + 1"), std::string("3570 press 1"),
          "5060 dump " + field, std::string("5060 press 2")})
      ASSERT_EQ(Display()->trigger(("dialog later " + action).c_str()), 1) << action;
    RunStatement("Run Menu Command 307");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string text = cvtest::ReadWhole(field);
  // control template id class widget x y w h l t r b default enabled shown text
  const std::vector<std::string> list = Fields(Line(text, "control\t5060\t9\t"));
  ASSERT_GE(list.size(), 17u) << text;
  EXPECT_EQ(list[16], "fips + 1 (4)") << text;
}

// The wizard's table list on the desktop ends with the selection of the layer it is edited
// in: chosen there, the theme shades the selected rows only; a layer's own entry all rows.
TEST(DesktopDialogs, ThemeTableListOffersTheSelection) {
  const std::string dir = cvtest::FreshFolder("desktop_theme_selection");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const struct {
    const char *what;
    int entry;           // in the table list: 0 states, 1 the selection of states
    bool selectionOnly;
  } cases[] = {{"the selection", 1, true}, {"the layer", 0, false}};
  std::vector<int> themed;   // per case: 1 a theme of the selection, 0 of all rows, -1 none
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Select * From states Where area_sqdeg < 50");
    for (const auto &c : cases) {
      for (const std::string &action : {std::string("5050 press 8"), std::string("5050 press 5"),
                                       "5060 select 8 " + std::to_string(c.entry), std::string("5060 press 5"),
                                       std::string("5080 press 1")})
        ASSERT_EQ(Display()->trigger(("dialog later " + action).c_str()), 1) << action;
      RunStatement("Run Menu Command 307");
      const cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
      const cv::LayerRecord *top = map && cv::GetMapLayerCount(map) > 1 ? cv::GetMapLayer(map, 0) : nullptr;
      themed.push_back(top && top->theme ? (top->theme->chartFlags & cv::kChartSelectionOnly ? 1 : 0) : -1);
      if (top && top->theme) RunStatement("Remove Map Layer 1");
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(themed.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(themed[i], cases[i].selectionOnly ? 1 : 0) << cases[i].what;
}

// Page Setup names each margin field: a label ends just left of it on its row.
TEST(DesktopDialogs, PageSetupNamesItsMarginFields) {
  const std::string dir = cvtest::FreshFolder("desktop_page_setup_labels");
  const std::string dump = dir + "/page.txt";
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger(("dialog later 1742 dump " + dump).c_str());
    Display()->trigger("dialog later 1742 press 2");
    RunStatement("Run Menu Command 111");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string text = cvtest::ReadWhole(dump);
  // control template id class widget x y w h l t r b default enabled shown text
  std::vector<std::vector<std::string>> statics;
  for (const std::string &line : LinesStarting(text, "control\t1742\t")) {
    std::vector<std::string> f = Fields(line);
    if (f.size() >= 17 && f[4] == "QLabel" && !f[16].empty()) statics.push_back(f);
  }
  const struct {
    const char *id, *label;
  } margins[] = {{"1155", "Left:"}, {"1156", "Top:"}, {"1157", "Right:"}, {"1158", "Bottom:"}};
  for (const auto &m : margins) {
    const std::vector<std::string> edit = Fields(Line(text, std::string("control\t1742\t") + m.id + "\t"));
    ASSERT_GE(edit.size(), 17u) << text;
    const int left = std::atoi(edit[9].c_str()), top = std::atoi(edit[10].c_str()), bottom = std::atoi(edit[12].c_str());
    std::string named;
    for (const auto &f : statics) {
      const int r = std::atoi(f[11].c_str()), t = std::atoi(f[10].c_str()), b = std::atoi(f[12].c_str());
      if (r <= left && r >= left - 10 && t < bottom && b > top) named = f[16];
    }
    EXPECT_EQ(named, m.label) << m.id << "\n" << text;
  }
}

// The combos that offer a fixed set of choices (the paper of Page Setup, the layout's
// alignments and display quality, the units of the preferences, the printers and papers
// of printing) are lists on the desktop:
// typing into one picks nothing that is not an entry, never a text of its own.
TEST(DesktopDialogs, ChoiceCombosOfTheLayoutAndItsPreferencesAreLists) {
  const std::string dir = cvtest::FreshFolder("desktop_choice_combos");
  const struct {
    unsigned dialog;
    const char *command;
    std::vector<int> combos;
  } dialogs[] = {
      {1742, "Run Menu Command 111", {1137}},
      {1551, "Run Menu Command 901", {24, 26, 28}},
      {1590, "Run Menu Command 908", {4, 5, 6, 7}},
      {4110, "Run Menu Command 210", {8, 32, 33}},
      {1741, "Run Menu Command 112", {1139}},
      {1746, "Run Menu Command 217", {1136, 1137}},
  };
  const int rc = RunOnDesktop("", [&] {
    ASSERT_EQ(RunStatement("Layout Width 5 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Rect Into Window FrontWindow() (1, 1) (2, 2)"), 1);
    ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
    for (const auto &d : dialogs) {
      const std::string id = std::to_string(d.dialog);
      // Enhanced rendering on, so that the display quality lists take keys.
      if (d.dialog == 1551) Display()->trigger("dialog later 1551 check 23");
      // A printer of its own, so that its list and its papers take keys.
      if (d.dialog == 1746) Display()->trigger("dialog later 1746 check 11");
      for (int combo : d.combos) Display()->trigger(("dialog later " + id + " type " + std::to_string(combo) + " Zq").c_str());
      Display()->trigger(("dialog later " + id + " dump " + dir + "/" + id + ".txt").c_str());
      Display()->trigger(("dialog later " + id + " press 2").c_str());
      RunStatement(d.command);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (const auto &d : dialogs) {
    const std::string text = cvtest::ReadWhole(dir + "/" + std::to_string(d.dialog) + ".txt");
    for (int combo : d.combos) {
      const std::string where = std::to_string(d.dialog) + "/" + std::to_string(combo);
      // control template id class widget x y w h l t r b default enabled shown text
      const std::vector<std::string> f =
          Fields(Line(text, "control\t" + std::to_string(d.dialog) + "\t" + std::to_string(combo) + "\t"));
      ASSERT_GE(f.size(), 17u) << where << "\n" << text;
      EXPECT_EQ(f[4], "QComboBox") << where;
      EXPECT_EQ(f[14], "enabled") << where;
      EXPECT_EQ(f[16].find("Zq"), std::string::npos) << where << ": " << f[16];
    }
  }
}

TEST(DesktopDialogs, LayerControlRowsHoldTheirTextInsideTheList) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_control_rows");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string picture = dir + "/layers.png", dump = dir + "/layers.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    Display()->trigger(("dialog later 1800 png " + picture).c_str());
    Display()->trigger(("dialog later 1800 dump " + dump).c_str());
    Display()->trigger("dialog later 1800 press 2");
    RunStatement("Run Menu Command 801");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string text = cvtest::ReadWhole(dump);
  const std::vector<std::string> head = Fields(Line(text, "dialog\t1800\t"));
  const std::vector<std::string> list = Fields(Line(text, "control\t1800\t4\t"));
  ASSERT_GE(head.size(), 9u) << text;
  ASSERT_GE(list.size(), 9u) << text;
  const int lineHeight = std::atoi(head[8].c_str());
  const int x = std::atoi(list[5].c_str()), y = std::atoi(list[6].c_str()), h = std::atoi(list[8].c_str());
  ASSERT_GT(lineHeight, 0);
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  auto at = [&](int i, int j) { return cv::GetDrawPixel(png, i, j) & 0xFFFFFF; };
  // The selected row (the first layer's) is the run of the selection colour down the list.
  // Some columns of the band meet no letter: its longest run there.
  int longest = 0;
  for (int i = x + 2; i < x + 100; ++i)
    for (int j = y, band = 0; j < y + h; ++j) {
      band = at(i, j) == 0x000080 ? band + 1 : 0;
      longest = std::max(longest, band);
    }
  // The first text below the border: the topmost dark pixel of the names' column.
  int first = -1;
  for (int j = y + 2; j < y + h && first < 0; ++j)
    for (int i = x + 3; i < x + 80 && first < 0; ++i) {
      const std::uint32_t p = at(i, j);
      if (p != 0x000080 && ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 300) first = j;
    }
  cv::DestroyDrawTarget(png);
  EXPECT_GE(longest, lineHeight + 4) << "rows of " << longest << " pixels for a line of " << lineHeight << " (" << picture << ")";
  EXPECT_GE(first, y + 4) << "the first row's text starts at " << first << ", the list at " << y;
}

// Preferences > Directories shows each kind of file and its folder in two columns: on the
// desktop the folder of every row starts at the list's tab stop (120 dialog units, in the
// dialog font's pixels), whatever the width of the kind's name before it, and is drawn there.
TEST(DesktopDialogs, DirectoriesFoldersStartAtTheListsTabStop) {
  const std::string dir = cvtest::FreshFolder("desktop_directories_columns");
  const std::string picture = dir + "/directories.png", dump = dir + "/directories.txt";
  // Rows whose names differ in width: Tables, Workspaces, Programs, Interchange files.
  const int positions[] = {0, 256, 512, 5122};
  const int rc = RunOnDesktop("", [&] {
    for (int position : positions) {
      char slot[256] = {};
      std::strncpy(slot, "/maps/world/", sizeof slot - 1);
      ASSERT_EQ(cv::SetPreference(slot, cv::kPrefDirectories, position, sizeof slot), 1);
    }
    cv::ResetDefaultDirectories();
    Display()->trigger(("dialog later 4150 png " + picture).c_str());
    Display()->trigger(("dialog later 4150 dump " + dump).c_str());
    Display()->trigger("dialog later 4150 press 2");
    RunStatement("Run Menu Command 214");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  // Kept beside the build for a look.
  std::filesystem::copy_file(picture, std::string(CV_BINARY_DIR) + "/dialog_directories.png",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string text = cvtest::ReadWhole(dump);
  const std::vector<std::string> head = Fields(Line(text, "dialog\t4150\t"));
  const std::vector<std::string> list = Fields(Line(text, "control\t4150\t4\t"));
  const std::vector<std::string> tabs = Fields(Line(text, "tabs\t4150\t4\t"));
  ASSERT_GE(head.size(), 9u) << text;
  ASSERT_GE(list.size(), 9u) << text;
  ASSERT_EQ(tabs.size(), 4u) << text;
  const int average = std::atoi(head[7].c_str());
  const int stop = static_cast<int>(std::lround(120.0 * average / 4.0));
  EXPECT_EQ(std::atoi(tabs[3].c_str()), stop) << text;
  const int lx = std::atoi(list[5].c_str()), ly = std::atoi(list[6].c_str());
  const std::vector<std::string> rows = LinesStarting(text, "columns\t4150\t4\t");
  ASSERT_EQ(rows.size(), 14u) << text;
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  auto at = [&](int i, int j) { return cv::GetDrawPixel(png, i, j) & 0xFFFFFF; };
  auto inked = [&](int x0, int x1, int y0, int y1, std::uint32_t ground) {
    for (int i = x0; i < x1; ++i)
      for (int j = y0; j < y1; ++j) {
        const std::uint32_t p = at(i, j);
        int diff = 0;
        for (int shift : {0, 8, 16}) diff += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((ground >> shift) & 255));
        if (diff > 150) return true;
      }
    return false;
  };
  for (const std::string &line : rows) {
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 8u) << line;
    const int row = std::atoi(f[3].c_str()), top = ly + std::atoi(f[4].c_str()), height = std::atoi(f[5].c_str());
    const int first = std::atoi(f[6].c_str()), second = std::atoi(f[7].c_str());
    SCOPED_TRACE(line);
    EXPECT_EQ(second - first, stop);
    // The rows given a folder show it from the stop on, with nothing just before it.
    const bool hasFolder = row == 0 || row == 2 || row == 3 || row == 4;
    if (!hasFolder || top + height > ly + std::atoi(list[8].c_str())) continue;
    // The row's own ground (its selection band for the first): the margin before its text.
    const std::uint32_t ground = at(lx + first - 1, top + height / 2);
    EXPECT_FALSE(inked(lx + second - 6, lx + second - 1, top + 1, top + height - 1, ground)) << picture;
    EXPECT_TRUE(inked(lx + second, lx + second + 8, top + 1, top + height - 1, ground)) << picture;
  }
  cv::DestroyDrawTarget(png);
}

// The other lists of tab-separated columns: the digitizer's control points (a name cut to its
// column, map coordinates, the residual) under their headings, and the DXF import's layer
// targets, whose layer names of wide letters and long paths would reach past their columns.
// On the desktop every part of every row starts at its own stop, is drawn there, and a
// heading over the list stands where its column starts.
TEST(DesktopDialogs, TabbedListsKeepEveryPartAtItsStop) {
  const std::string dir = cvtest::FreshFolder("desktop_tabbed_lists");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  {
    // Layers whose names differ in width, one of wide letters, one longer than a name is shown.
    const char *layers[] = {"0", "Roads", "WWWWWWWWWWWWWWW", "Rivers and canals of the north"};
    std::ofstream dxf(dir + "/layers.dxf");
    dxf << "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n4\n";
    for (const char *l : layers) dxf << "0\nLAYER\n2\n" << l << "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    dxf << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    int i = 0;
    for (const char *l : layers)
      dxf << "0\nLINE\n8\n" << l << "\n10\n" << i << "\n20\n0\n30\n0\n11\n" << i + 1 << "\n21\n1\n31\n0\n", ++i;
    dxf << "0\nENDSEC\n0\nEOF\n";
  }
  struct Case {
    const char *name;
    unsigned templateId;
    int list;
    std::vector<int> headings;  // the controls over columns 1, 2, ... of the list
    std::function<void(const std::string &picture, const std::string &dump)> open;
    std::size_t rows, parts;  // the list's rows and each row's parts
    std::size_t inked;        // parts 1 to this one always hold text (the rest may be blank)
  };
  const std::vector<Case> cases = {
      {"digitizer setup", 3740, 4, {12, 13, 14},
       [&](const std::string &picture, const std::string &dump) {
         RunStatement("Open Table \"" + countries + "\" As countries");
         RunStatement("Map From countries");
         RunStatement("Set Digitizer (-122.123456, 47.654321) (100, 200) Label \"Seattle harbour north pier\", "
                      "(151.2, -33.8) (9000, 300) Label \"P2\", (-0.1, 51.5) (5000, 7000) Label \"London\" "
                      "CoordSys Earth Projection 1, 0");
         Display()->trigger(("dialog later 3740 png " + picture).c_str());
         Display()->trigger(("dialog later 3740 dump " + dump).c_str());
         Display()->trigger("dialog later 3740 press 2");
         RunStatement("Run Menu Command 803");
         RunStatement("Close All");
       },
       3, 4, 3},
      {"dxf layer targets", 1650, 7, {},
       [&](const std::string &picture, const std::string &dump) {
         Display()->trigger(("answer " + dir + "/layers.dxf").c_str());
         Display()->trigger("dialog later 1620 check 9");
         Display()->trigger("dialog later 1620 press 1");
         Display()->trigger(("dialog later 1650 png " + picture).c_str());
         Display()->trigger(("dialog later 1650 dump " + dump).c_str());
         Display()->trigger("dialog later 1650 press 2");
         Display()->trigger("dialog later 1620 press 2");
         RunStatement("Run Menu Command 401");
       },
       4, 5, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = dir + "/" + std::to_string(c.templateId) + ".png";
    const std::string dump = dir + "/" + std::to_string(c.templateId) + ".txt";
    const int rc = RunOnDesktop("", [&] { c.open(picture, dump); });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    const std::string text = cvtest::ReadWhole(dump);
    const std::string id = std::to_string(c.templateId) + "\t" + std::to_string(c.list) + "\t";
    const std::vector<std::string> list = Fields(Line(text, "control\t" + id));
    const std::vector<std::string> tabs = Fields(Line(text, "tabs\t" + id));
    ASSERT_GE(list.size(), 9u) << text;
    ASSERT_GE(tabs.size(), 4u) << text;
    std::vector<int> stops;
    for (std::size_t i = 3; i < tabs.size(); ++i) stops.push_back(std::atoi(tabs[i].c_str()));
    const int lx = std::atoi(list[5].c_str()), ly = std::atoi(list[6].c_str());
    const int lw = std::atoi(list[7].c_str()), lh = std::atoi(list[8].c_str());
    const std::vector<std::string> rows = LinesStarting(text, "columns\t" + id);
    ASSERT_EQ(rows.size(), c.rows) << text;
    // Rows that fit their columns fit the list: nothing to scroll sideways.
    const std::vector<std::string> across = Fields(Line(text, "across\t" + id));
    ASSERT_EQ(across.size(), 4u) << text;
    EXPECT_EQ(across[3], "0") << text;
    const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
    ASSERT_NE(png, 0);
    auto at = [&](int i, int j) { return cv::GetDrawPixel(png, i, j) & 0xFFFFFF; };
    auto inked = [&](int x0, int x1, int y0, int y1, std::uint32_t ground) {
      for (int i = x0; i < x1; ++i)
        for (int j = y0; j < y1; ++j) {
          const std::uint32_t p = at(i, j);
          int diff = 0;
          for (int shift : {0, 8, 16})
            diff += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((ground >> shift) & 255));
          if (diff > 150) return true;
        }
      return false;
    };
    std::vector<int> firstStarts;
    for (const std::string &line : rows) {
      const std::vector<std::string> f = Fields(line);
      SCOPED_TRACE(line);
      const int row = std::atoi(f[3].c_str()), top = ly + std::atoi(f[4].c_str()), height = std::atoi(f[5].c_str());
      ASSERT_EQ(f.size(), 6 + c.parts) << "row " << row;
      const int first = std::atoi(f[6].c_str());
      if (firstStarts.empty())
        for (std::size_t k = 6; k < f.size(); ++k) firstStarts.push_back(std::atoi(f[k].c_str()));
      const std::uint32_t ground = at(lx + first - 1, top + height / 2);
      for (std::size_t k = 1; k < c.parts && k - 1 < stops.size(); ++k) {
        const int start = std::atoi(f[6 + k].c_str());
        // Never pushed along to a later stop by the part before it.
        EXPECT_EQ(start - first, stops[k - 1]) << "part " << k;
        // Drawn from its stop, with nothing just before it, inside the list.
        if (k > c.inked || start + 8 > lw || top + height > ly + lh) continue;
        EXPECT_FALSE(inked(lx + start - 5, lx + start - 1, top + 1, top + height - 1, ground)) << picture;
        EXPECT_TRUE(inked(lx + start, lx + start + 8, top + 1, top + height - 1, ground)) << picture;
      }
    }
    // Each heading starts where its column does.
    for (std::size_t k = 0; k < c.headings.size(); ++k) {
      const std::vector<std::string> h =
          Fields(Line(text, "control\t" + std::to_string(c.templateId) + "\t" + std::to_string(c.headings[k]) + "\t"));
      ASSERT_GE(h.size(), 9u) << text;
      ASSERT_LT(k + 1, firstStarts.size());
      EXPECT_NEAR(std::atoi(h[5].c_str()), lx + firstStarts[k + 1], 3) << "heading " << c.headings[k];
      EXPECT_LE(std::atoi(h[5].c_str()) + std::atoi(h[7].c_str()), lx + lw) << "heading " << c.headings[k];
    }
    cv::DestroyDrawTarget(png);
  }
}

// Where Layer Control's list stands and where its selected row is drawn, read from one
// opening of the dialog (drawn to `picture`, dumped to `dump`, then cancelled).
struct LayerListBand {
  int x = 0, y = 0, h = 0;     // the list's left, top and height on the screen
  int th = 0;                  // its height in template pixels
  int top = -1, bottom = -1;   // the selected row's band of the selection colour
};

void MeasureLayerList(const std::string &picture, const std::string &dump, LayerListBand *band) {
  Display()->trigger(("dialog later 1800 png " + picture).c_str());
  Display()->trigger(("dialog later 1800 dump " + dump).c_str());
  Display()->trigger("dialog later 1800 press 2");
  RunStatement("Run Menu Command 801");
  const std::vector<std::string> list = Fields(Line(cvtest::ReadWhole(dump), "control\t1800\t4\t"));
  ASSERT_GE(list.size(), 13u);
  band->x = std::atoi(list[5].c_str());
  band->y = std::atoi(list[6].c_str());
  band->h = std::atoi(list[8].c_str());
  band->th = std::atoi(list[12].c_str()) - std::atoi(list[10].c_str());
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  for (int j = band->y; j < band->y + band->h; ++j)
    if ((cv::GetDrawPixel(png, band->x + 4, j) & 0xFFFFFF) == 0x000080) {
      if (band->top < 0) band->top = j;
      band->bottom = j;
    }
  cv::DestroyDrawTarget(png);
  ASSERT_GT(band->top, band->y);
  ASSERT_GT(band->th, 0);
}

// Layer Control's rows are dragged to a new place: the row's group (a layer with the theme
// layers over it) moves below the row the pointer is let go on, and a drop inside another
// group (between a theme layer and its layer) moves nothing.
TEST(DesktopDialogs, LayerControlRowsAreDraggedToANewPlace) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_control_drag");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  const std::string picture = dir + "/layers.png", dump = dir + "/layers.txt";
  std::string orders[2];
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Open Table \"" + counties + "\" As counties");
    RunStatement("Map From states");
    RunStatement("Add Map Layer counties");
    RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 1000 Brush (2, 65280, 16777215)");
    // Where the rows stand: the selected one (the first layer's, counties) is the band of the
    // selection colour.
    LayerListBand band;
    MeasureLayerList(picture, dump, &band);
    if (::testing::Test::HasFatalFailure()) return;
    const int y = band.y, h = band.h, th = band.th, top = band.top, bottom = band.bottom;
    // In the list's template pixels: the counties row's middle and a row's height.
    const int row = (bottom - top + 1) * th / h, middle = ((top + bottom) / 2 - y) * th / h;
    // Onto the lower half of the theme's row (the second below): inside the states group.
    Display()->trigger(("dialog later 1800 drag 4 20 " + std::to_string(middle) + " 20 " +
                        std::to_string(middle + row + row * 3 / 4)).c_str());
    Display()->trigger("dialog later 1800 press 1");
    RunStatement("Run Menu Command 801");
    orders[0] = EvalTextQuiet("LayerInfo(FrontWindow(), 1, 1) + \",\" + LayerInfo(FrontWindow(), 3, 1)");
    // Below every row: counties goes to the bottom, under the states group.
    Display()->trigger(("dialog later 1800 drag 4 20 " + std::to_string(middle) + " 20 " + std::to_string(th - 2)).c_str());
    Display()->trigger("dialog later 1800 press 1");
    RunStatement("Run Menu Command 801");
    orders[1] = EvalTextQuiet("LayerInfo(FrontWindow(), 1, 1) + \",\" + LayerInfo(FrontWindow(), 3, 1)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(orders[0], "counties,states");
  EXPECT_EQ(orders[1], "states (Ranges),counties");
}

// Layer Control moves rows the same way whether Up or Down is pressed or the rows are
// dragged to the place the button takes them: a base layer with the theme layers over it,
// several base layers at once, a theme layer alone (which trades places with a theme layer
// of its rank beside it, and leaves its own layer's group for no other place), rows taken
// onto the cosmetic layer's row (above every layer), and rows at the top or the bottom
// (which go no further).
TEST(DesktopDialogs, UpDownAndADragToTheSamePlaceMoveLayersAlike) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_control_moves");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // The layer named counties is the world's countries: the map is made and drawn again
  // for each move, and what the moves change is the order of the layers, not their rows
  // (the US counties, 3,000 regions, drawn some forty times were most of the test's time).
  const std::string counties = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  const std::string picture = dir + "/layers.png", dump = dir + "/layers.txt";
  // Rows: 0 the cosmetic layer, 1 places, 2 counties, 3 and 4 two themes of states of one
  // rank (3 ranges over 2), 5 states.
  auto makeMap = [&] {
    RunStatement("Close All");
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Open Table \"" + counties + "\" As counties");
    RunStatement("Open Table \"" + places + "\" As places");
    RunStatement("Map From states");
    RunStatement("Add Map Layer counties");
    RunStatement("Add Map Layer places");
    RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 1000 Brush (2, 65280, 16777215)");
    RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 10 Brush (2, 65280, 16777215), "
                 "10 : 1000 Brush (2, 16711680, 16777215)");
  };
  // The layers top first, a theme by its number of ranges.
  auto order = [] {
    std::string out;
    const cv::FwObject w = cv::GetFrontWindow();
    const cv::MapWindowRecord *map = w ? cv::GetMapRecord(w) : nullptr;
    for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i) {
      const cv::LayerRecord *l = cv::GetMapLayer(map, i);
      char name[80] = "";
      cv::GetLayerName(l, name, sizeof name);
      out += std::string(out.empty() ? "" : ",") + (l->theme ? "theme" + std::to_string(l->theme->rangeCount) : name);
    }
    return out;
  };
  const struct {
    const char *what;
    std::vector<int> rows;   // selected, the first by a click, the others by Ctrl+clicks
    int button;              // 14 Up, 15 Down
    int drop;                // the row the drag lets them go below; 99 below every row
    const char *moved;       // the order both give
  } cases[] = {
      {"a base layer down past a group", {2}, 15, 99, "places,theme3,theme2,states,counties"},
      {"a base layer with its themes up", {5}, 14, 1, "places,theme3,theme2,states,counties"},
      {"a lone theme layer down", {3}, 15, 4, "places,counties,theme2,theme3,states"},
      {"a lone theme layer up", {4}, 14, 2, "places,counties,theme2,theme3,states"},
      {"a theme layer at the top of its group", {3}, 14, 1, "places,counties,theme3,theme2,states"},
      {"two base layers down", {1, 2}, 15, 99, "theme3,theme2,states,places,counties"},
      {"two theme layers of one group", {3, 4}, 14, 1, "places,counties,theme3,theme2,states"},
      {"a base layer up onto the cosmetic layer's row", {2}, 14, 0, "counties,places,theme3,theme2,states"},
      {"the top layer up", {1}, 14, 0, "places,counties,theme3,theme2,states"},
      {"the bottom layer down", {5}, 15, 99, "places,counties,theme3,theme2,states"},
  };
  std::vector<std::string> byButton, byDrag;
  std::string start;
  const int rc = RunOnDesktop("", [&] {
    makeMap();
    start = order();
    // Where the rows stand: the one selected on opening (row 1) is the band of the
    // selection colour.
    LayerListBand band;
    MeasureLayerList(picture, dump, &band);
    if (::testing::Test::HasFatalFailure()) return;
    const int y = band.y, h = band.h, th = band.th, top = band.top, bottom = band.bottom;
    // In the list's template pixels: a row's height and the middle of row r.
    const double row = static_cast<double>(bottom - top + 1) * th / h;
    const double first = ((top + bottom) / 2.0 - y) * th / h;
    auto middle = [&](int r) { return static_cast<int>(std::lround(first + (r - 1) * row)); };
    auto select = [&](const std::vector<int> &rows) {
      for (std::size_t i = 0; i < rows.size(); ++i)
        Display()->trigger(("dialog later 1800 click 4 20 " + std::to_string(middle(rows[i])) + (i ? " ctrl" : "")).c_str());
    };
    for (const auto &c : cases) {
      makeMap();
      select(c.rows);
      Display()->trigger(("dialog later 1800 press " + std::to_string(c.button)).c_str());
      Display()->trigger("dialog later 1800 press 1");
      RunStatement("Run Menu Command 801");
      byButton.push_back(order());
      makeMap();
      select(c.rows);
      // From the last row selected to the lower half of the row to go below.
      const int to = c.drop == 99 ? th - 2 : static_cast<int>(std::lround(first + (c.drop - 1) * row + row / 4));
      Display()->trigger(("dialog later 1800 drag 4 20 " + std::to_string(middle(c.rows.back())) + " 20 " +
                          std::to_string(to)).c_str());
      Display()->trigger("dialog later 1800 press 1");
      RunStatement("Run Menu Command 801");
      byDrag.push_back(order());
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(start, "places,counties,theme3,theme2,states");
  ASSERT_EQ(byButton.size(), std::size(cases));
  ASSERT_EQ(byDrag.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(byButton[i], cases[i].moved);
    EXPECT_EQ(byDrag[i], cases[i].moved);
  }
}

// The cosmetic layer's row dragged below the others: the box says the cosmetic layer cannot
// be moved (answered as the user would), the list keeps its order, and OK leaves the layers
// as they were; a layer's row dragged after it still moves.
TEST(DesktopDialogs, TheCosmeticRowDraggedStaysOnTop) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_control_cosmetic");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  const std::string picture = dir + "/layers.png", dump = dir + "/layers.txt";
  std::string kept, moved, shown;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Open Table \"" + counties + "\" As counties");
    RunStatement("Map From states");
    RunStatement("Add Map Layer counties");
    // Rows: 0 the cosmetic layer, 1 counties (selected on opening), 2 states.
    LayerListBand band;
    MeasureLayerList(picture, dump, &band);
    if (::testing::Test::HasFatalFailure()) return;
    const int row = (band.bottom - band.top + 1) * band.th / band.h;
    const int middle = ((band.top + band.bottom) / 2 - band.y) * band.th / band.h;   // row 1
    const int cosmetic = middle - row, below = band.th - 2;
    cvtest::TakeShownMessages();
    Display()->trigger("press OK");
    Display()->trigger(("dialog later 1800 click 4 20 " + std::to_string(cosmetic)).c_str());
    Display()->trigger(("dialog later 1800 drag 4 20 " + std::to_string(cosmetic) + " 20 " + std::to_string(below)).c_str());
    Display()->trigger("dialog later 1800 press 1");
    RunStatement("Run Menu Command 801");
    shown = cvtest::TakeShownMessages();
    kept = EvalTextQuiet("LayerInfo(FrontWindow(), 1, 1) + \",\" + LayerInfo(FrontWindow(), 2, 1)");
    Display()->trigger(("dialog later 1800 drag 4 20 " + std::to_string(middle) + " 20 " + std::to_string(below)).c_str());
    Display()->trigger("dialog later 1800 press 1");
    RunStatement("Run Menu Command 801");
    moved = EvalTextQuiet("LayerInfo(FrontWindow(), 1, 1) + \",\" + LayerInfo(FrontWindow(), 2, 1)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("The cosmetic layer cannot be moved."), std::string::npos) << shown;
  EXPECT_EQ(kept, "counties,states");
  EXPECT_EQ(moved, "states,counties");
}

// Layer Control on the desktop: a base layer hidden by its button asks whether its theme
// layer follows; Yes hides the theme layer too, No leaves it shown.
TEST(DesktopDialogs, LayerControlAsksWhetherThemeLayersFollow) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_control_follow");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const struct {
    const char *what;
    const char *button;
    bool themeShown;
  } cases[] = {{"yes", "Yes", false}, {"no", "No", true}};
  std::vector<int> shown;   // per case: the theme layer drawn after OK, -1 no theme layer
  const std::string picture = dir + "/layers.png", dump = dir + "/layers.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 1000 Brush (2, 65280, 16777215)");
    // Where the rows stand: row 1 is selected on opening; states is the row below it.
    LayerListBand band;
    MeasureLayerList(picture, dump, &band);
    if (::testing::Test::HasFatalFailure()) return;
    const double row = static_cast<double>(band.bottom - band.top + 1) * band.th / band.h;
    const int states = static_cast<int>(std::lround(((band.top + band.bottom) / 2.0 - band.y) * band.th / band.h + row));
    for (const auto &c : cases) {
      // Both shown again. Rows: 0 cosmetic, 1 the theme, 2 states.
      RunStatement("Set Map Layer 1 Display Value");
      RunStatement("Set Map Layer 2 Display Graphic");
      ASSERT_EQ(Display()->trigger((std::string("press ") + c.button).c_str()), 1);
      for (const std::string &action : {"1800 click 4 20 " + std::to_string(states), std::string("1800 press 5"), std::string("1800 press 1")})
        ASSERT_EQ(Display()->trigger(("dialog later " + action).c_str()), 1) << action;
      RunStatement("Run Menu Command 801");
      const cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
      const cv::LayerRecord *theme = map && cv::GetMapLayerCount(map) == 2 ? cv::GetMapLayer(map, 0) : nullptr;
      shown.push_back(theme && theme->theme ? theme->displayMode != cv::kLayerDisplayOff : -1);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(shown.size(), std::size(cases));
  const std::string messages = cvtest::TakeShownMessages();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(shown[i], cases[i].themeShown ? 1 : 0) << cases[i].what << "\n" << messages;
}

// A face the program paints (the thematic wizard's preview of its template) stands in its
// place at a whole multiple of its own pixels: stretched by a step such as 7/6 some of its
// columns would show twice, and its texts' strokes with them.
TEST(DesktopDialogs, PaintedFacesAreScaledByWholeSteps) {
  const std::string dir = cvtest::FreshFolder("desktop_painted_faces");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string dump = dir + "/wizard.txt";
  cv::FwDialogTemplate t;
  ASSERT_TRUE(cv::LoadDialogTemplate(5050, &t));
  int width = 0, height = 0;
  for (const cv::FwControlDef &c : t.controls)
    if (c.id == 19) {
      width = c.rect[2] - c.rect[0];
      height = c.rect[3] - c.rect[1];
    }
  ASSERT_GT(width, 0);
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    Display()->trigger(("dialog later 5050 dump " + dump).c_str());
    Display()->trigger("dialog later 5050 press 2");
    RunStatement("Run Menu Command 307");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<std::string> face = Fields(Line(text.str(), "face\t5050\t19\t"));
  ASSERT_EQ(face.size(), 7u) << text.str();
  const int w = std::atoi(face[5].c_str()), h = std::atoi(face[6].c_str());
  ASSERT_GT(w, 0);
  EXPECT_EQ(w % width, 0) << w << " for " << width;
  EXPECT_EQ(h % height, 0) << h << " for " << height;
  EXPECT_EQ(w / width, h / height);
  // Inside the control's place.
  const std::vector<std::string> control = Fields(Line(text.str(), "control\t5050\t19\t"));
  ASSERT_GE(control.size(), 9u);
  EXPECT_GE(std::atoi(face[3].c_str()), 0);
  EXPECT_LE(std::atoi(face[3].c_str()) + w, std::atoi(control[7].c_str()));
  EXPECT_LE(std::atoi(face[4].c_str()) + h, std::atoi(control[8].c_str()));
}

// The map a wizard's step covered shows its picture while the next step is open: step 1
// closes and step 2 opens from one command, and the map's pixels then, and once the wizard
// is gone, are those it showed before the wizard. The step 2 dialog is looked at from the
// modal loop's idle turn and closed by its close box.
std::vector<std::uint32_t> g_mapDuringStep2;
cv::FwObject g_wizardMap = 0;
int g_step2Seen = 0;

std::vector<std::uint32_t> GrabMap(cv::FwObject map) {
  std::vector<std::uint32_t> pixels(4u << 20, 0);
  int w = 0, h = 0;
  if (!Display()->grab(map, pixels.data(), static_cast<int>(pixels.size()), &w, &h)) return {};
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  return pixels;
}

int LookAtStep2(cv::FwObject dialog) {
  if (!g_step2Seen && cv::GetFwDialogTemplateId(dialog) == 5060 && cv::IsFwDialogShown(dialog)) {
    g_step2Seen = 1;
    Dump();
    g_mapDuringStep2 = GrabMap(g_wizardMap);
    cv::RequestFwDialogClose(dialog);
    return 0;
  }
  return cv::ProgressIdleHook(dialog);
}

TEST(DesktopDialogs, MapUnderAWizardStepShowsWhileTheNextStepIsOpen) {
  const std::string dir = cvtest::FreshFolder("desktop_wizard_uncovered_map");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::vector<std::uint32_t> before, after;
  g_mapDuringStep2.clear();
  g_step2Seen = 0;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    g_wizardMap = cv::GetTopWindowOfType(cv::kWinMap);
    // Shown at its place in the frame first.
    Dump();
    Dump();
    before = GrabMap(g_wizardMap);
    ASSERT_EQ(Display()->trigger("dialog later 5050 press 5"), 1);   // Next
    cv::SetFwIdleHook(LookAtStep2);
    RunStatement("Run Menu Command 307");
    cv::SetFwIdleHook(cv::ProgressIdleHook);
    Dump();
    after = GrabMap(g_wizardMap);
  });
  cv::SetFwIdleHook(cv::ProgressIdleHook);
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(g_step2Seen, 1);
  ASSERT_FALSE(before.empty());
  // The picture holds the states: more than one colour.
  EXPECT_NE(std::count(before.begin(), before.end(), before.front()), static_cast<std::ptrdiff_t>(before.size()));
  ASSERT_EQ(g_mapDuringStep2.size(), before.size());
  EXPECT_TRUE(g_mapDuringStep2 == before) << "the map while step 2 is open differs from the map before";
  EXPECT_TRUE(after == before) << "the map after the wizard differs from the map before";
}

// The login dialog typed into where its focus stands, as a user types without clicking
// first: a known user name puts the caret in the password, its old text selected so that
// the typing replaces it; an empty one puts it in the user name. A retry shows its notice
// in red, the first attempt none; the password shows as dots.
TEST(DesktopDialogs, LoginTypingGoesWhereTheFocusIs) {
  const std::string dir = cvtest::FreshFolder("desktop_login_focus");
  struct Case {
    const char *name;
    const char *user;
    const char *password;
    int retry;
    const char *typed;
    const char *userAfter, *passwordAfter;
  } cases[] = {
      {"retry", "bob", "wrong", 1, "bobs3cret", "bob", "bobs3cret"},
      {"first", "", "", 0, "carol", "carol", ""},
  };
  std::vector<std::string> dumps;
  std::vector<unsigned> results;
  std::vector<std::string> users, passwords;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      const std::string dump = dir + "/" + c.name + ".txt";
      Display()->trigger(("dialog later 3616 dump " + dump).c_str());
      Display()->trigger((std::string("dialog later 3616 keys ") + c.typed).c_str());
      Display()->trigger("dialog later 3616 press 1");
      char user[64], password[64];
      std::snprintf(user, sizeof user, "%s", c.user);
      std::snprintf(password, sizeof password, "%s", c.password);
      results.push_back(cv::RunServiceLoginDialog("Log in to the geocoder", user, sizeof user, password,
                                                  sizeof password, c.retry));
      users.push_back(user);
      passwords.push_back(password);
      std::ifstream in(dump);
      std::stringstream text;
      text << in.rdbuf();
      dumps.push_back(text.str());
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(results.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(results[i], 1u);
    EXPECT_EQ(users[i], c.userAfter);
    EXPECT_EQ(passwords[i], c.passwordAfter);
    const std::vector<std::string> notice = Fields(Line(dumps[i], "control\t3616\t7\t"));
    ASSERT_GE(notice.size(), 17u) << dumps[i];
    EXPECT_EQ(notice[15], c.retry ? "shown" : "hidden") << dumps[i];
    if (c.retry) {
      EXPECT_EQ(notice[16], cv::LoadResString(8110)) << dumps[i];
      ASSERT_EQ(notice.size(), 18u) << dumps[i];
      EXPECT_EQ(notice[17], "#ff0000") << dumps[i];
    }
    const std::vector<std::string> field = Fields(Line(dumps[i], "control\t3616\t6\t"));
    ASSERT_GE(field.size(), 17u) << dumps[i];
    EXPECT_EQ(field[16], "password") << dumps[i];
  }
}

}  // namespace desktop_dialogs_test
}  // namespace

namespace {
namespace desktop_dialogs_test {

using namespace desktoptest;

std::vector<std::string> TableFiles(const std::string &dir, const std::string &stem) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().stem() == stem) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Typing into the Modify Table Structure dialog a key at a time, as a user does: the
// name typed after Add Field (which gives the name the focus after the button took it
// with the click) and the width reached by Tab are the ones the column gets. The focus
// the button took, told late, once took the focus back from the name, and the two moves
// then chased each other, each selecting the name's text to be typed over.
TEST(DesktopDialogs, TableStructureKeepsWhatIsTypedKeyByKey) {
  const std::string dir = cvtest::FreshFolder("desktop_structure_typing");
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  int ran = 0;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + places + "\" As places");
    for (const char *action : {"dialog later 2560 press 1", "dialog later 2600 press 17", "dialog later 2600 select 12 0",
                               "dialog later 2600 keys c", "dialog later 2600 keys i", "dialog later 2600 keys t",
                               "dialog later 2600 keys y", "dialog later 2600 key tab", "dialog later 2600 key tab",
                               "dialog later 2600 keys 2", "dialog later 2600 keys 5", "dialog later 2600 press 1"})
      ASSERT_EQ(Display()->trigger(action), 1) << action;
    ran = RunStatement("Run Menu Command 404");
    RunStatement("Close Table places");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(ran, 1);
  const std::string definition = cvtest::ReadWhole(places);
  EXPECT_NE(definition.find("    city Char (25) ;"), std::string::npos) << definition;
}

// The field list of Modify Table Structure shows each field's type at the list's tab stop:
// the types of names of different widths start at one place.
TEST(DesktopDialogs, TableStructureTypesStandAtTheListsStop) {
  const std::string dir = cvtest::FreshFolder("desktop_structure_stops");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string picture = dir + "/structure.png", dump = dir + "/structure.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    for (const std::string &action : {std::string("dialog later 2560 press 1"), "dialog later 2600 png " + picture,
                                      "dialog later 2600 dump " + dump, std::string("dialog later 2600 press 2")})
      ASSERT_EQ(Display()->trigger(action.c_str()), 1) << action;
    RunStatement("Run Menu Command 404");
    RunStatement("Close Table states");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::vector<std::string> list = Fields(Line(cvtest::ReadWhole(dump), "control\t2600\t4\t"));
  ASSERT_GE(list.size(), 9u);
  const int lx = std::atoi(list[5].c_str()), ly = std::atoi(list[6].c_str()), lw = std::atoi(list[7].c_str()),
            lh = std::atoi(list[8].c_str());
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  // The text part of the rows (the index boxes stand further right), against the white ground.
  const int x0 = lx + 3, x1 = lx + lw * 3 / 5;
  auto inked = [&](int i, int j) {
    const std::uint32_t p = cv::GetDrawPixel(png, i, j) & 0xFFFFFF;
    int diff = 0;
    for (int shift : {0, 8, 16}) diff += 255 - static_cast<int>((p >> shift) & 255);
    return diff > 150;
  };
  // The bands of lines with ink: the selected first row, then one band a row.
  std::vector<std::pair<int, int>> bands;
  for (int j = ly + 2, start = -1; j < ly + lh - 2; ++j) {
    bool any = false;
    for (int i = x0; i < x1 && !any; ++i) any = inked(i, j);
    if (any && start < 0) start = j;
    if (!any && start >= 0) {
      bands.emplace_back(start, j);
      start = -1;
    }
  }
  if (bands.size() < 3u) cv::DestroyDrawTarget(png);
  ASSERT_GE(bands.size(), 3u) << picture;
  // Rows 2 and 3 (name, area_sqdeg): where the type starts, after the blank run past the name.
  std::vector<int> typeAt;
  for (std::size_t b = 1; b < 3; ++b) {
    int first = -1, gap = 0, type = -1;
    for (int i = x0; i < x1 && type < 0; ++i) {
      bool any = false;
      for (int j = bands[b].first; j < bands[b].second && !any; ++j) any = inked(i, j);
      if (any && first < 0) first = i;
      if (any && first >= 0 && gap >= 12) type = i;
      gap = any ? 0 : gap + 1;
    }
    typeAt.push_back(type);
  }
  cv::DestroyDrawTarget(png);
  ASSERT_GT(typeAt[0], 0) << picture;
  EXPECT_NEAR(typeAt[0], typeAt[1], 1) << picture;
}

// A long Commit Table As cancelled by its progress meter's Cancel button: the table it
// copied is untouched, byte for byte, and no copy is left.
TEST(DesktopDialogs, ProgressMeterCancelStopsCommitTableAs) {
  const std::string dir = cvtest::FreshFolder("desktop_progress_cancel");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string big = dir + "/big.tab", copy = dir + "/copy.tab";
  std::vector<std::string> files;
  std::vector<std::string> bytes;
  std::string rows, error;
  int committed = -1;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Commit Table states As \"" + big + "\"");
    RunStatement("Open Table \"" + big + "\" As big");
    // Doubled: enough rows for the copy to run under the meter (the Cancel is pressed as
    // soon as the meter shows, before its first step).
    for (int i = 0; i < 4; ++i) RunStatement("Insert Into big Select * From big");
    RunStatement("Commit Table big");
    rows = EvalTextQuiet("TableInfo(big, 8)");
    RunStatement("Close Table big");
    files = TableFiles(dir, "big");
    for (const std::string &f : files) bytes.push_back(cvtest::ReadWhole(f));
    RunStatement("Open Table \"" + big + "\" As big");
    ASSERT_EQ(Display()->trigger("dialog later 4000 press 2"), 1);
    committed = RunStatement("Commit Table big As \"" + copy + "\"");
    RunStatement("Close Table big");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(rows, "896");  // the 56 rows of the states, doubled four times
  EXPECT_EQ(committed, 0);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(TableFiles(dir, "big"), files);
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(cvtest::ReadWhole(files[i]) == bytes[i]) << files[i] << " changed";
  EXPECT_TRUE(TableFiles(dir, "copy").empty());
}

}  // namespace desktop_dialogs_test
}  // namespace

namespace {
namespace desktop_dialogs_test {

using namespace desktoptest;

// The same Line Style answers given by an answers file and by clicks: the same pen. With
// answers waiting, the dialog takes them and is never shown.
TEST(DesktopDialogs, AnswersFileAndClicksGiveTheSamePen) {
  const std::string dir = cvtest::FreshFolder("desktop_answers_clicks");
  const std::string answers = dir + "/answers.txt", picture = dir + "/shown.png";
  {
    std::ofstream out(answers);
    out << "dialog 6150\nset 20 on\ntype 19 6\nok\n";
  }
  std::string start, answered, clicked;
  bool shownWhileAnswered = true;
  const int rc = RunOnDesktop("", [&] {
    start = EvalTextQuiet("CurrentPen()");
    ASSERT_TRUE(cv::LoadDialogAnswersFile(answers.c_str()));
    // Waits for a Line Style window; the answered dialog never makes one.
    Display()->trigger(("dialog later 6150 png " + picture).c_str());
    RunStatement("Run Menu Command 501");
    answered = EvalTextQuiet("CurrentPen()");
    shownWhileAnswered = std::filesystem::exists(picture);
    RunStatement("Set Style Pen " + start);
    Display()->trigger("dialog later 6150 press 20");
    Display()->trigger("dialog later 6150 type 19 6");
    Display()->trigger("dialog later 6150 press 1");
    RunStatement("Run Menu Command 501");
    clicked = EvalTextQuiet("CurrentPen()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_NE(answered, start);
  EXPECT_EQ(answered, clicked);
  EXPECT_FALSE(shownWhileAnswered);
  EXPECT_TRUE(std::filesystem::exists(picture));  // the clicked one was shown
}

// A line width picked by a click in the cells popup of Line Style's width picker.
TEST(DesktopDialogs, WidthPickedInThePickersPopup) {
  std::string start, clicked, dump;
  const std::string shown = cvtest::FreshFolder("desktop_picker_popup") + "/shown.txt";
  const int rc = RunOnDesktop("", [&] {
    start = EvalTextQuiet("CurrentPen()");
    Display()->trigger("dialog later 6150 press 8");
    Display()->trigger(("dialog later 6150 dump " + shown).c_str());
    Display()->trigger("dialog later 6150 cell 8 0 2");
    Display()->trigger("dialog later 6150 press 1");
    RunStatement("Run Menu Command 501");
    clicked = EvalTextQuiet("CurrentPen()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  dump = cvtest::ReadWhole(shown);
  const std::vector<std::string> popup = LinesStarting(dump, "popup\t6150\t8\t");
  ASSERT_EQ(popup.size(), 1u) << dump;
  EXPECT_EQ(Fields(popup[0])[5], "shown");
  // The third row of the one column of widths: 3 pixels.
  EXPECT_EQ(start, "Pen (1, 2, 0)");
  EXPECT_EQ(clicked, "Pen (3, 2, 0)");
}

// The range styles dialog lays the samples of its ranges side by side across the row of
// sixteen, so that the first stands under the first range's label and the last reaches the
// row's end under the last range's label.
TEST(DesktopDialogs, RangeSamplesShareTheRow) {
  const std::string folder = cvtest::FreshFolder("desktop_range_samples");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string shown = folder + "/shown.txt";
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 20 Brush (2, 65280, "
                 "16777215), 20 : 1000 Brush (2, 16711680, 16777215)");
    Display()->trigger("dialog later 5080 press 8");
    Display()->trigger(("dialog later 6500 dump " + shown).c_str());
    Display()->trigger("dialog later 6500 press 2");
    Display()->trigger("dialog later 5080 press 2");
    RunStatement("Run Menu Command 308");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string dump = cvtest::ReadWhole(shown);
  // A control's line: its rectangle's left, top, right and bottom in fields 9 to 12.
  auto rect = [&](int id) {
    const std::vector<std::string> lines = LinesStarting(dump, "control\t6500\t" + std::to_string(id) + "\t");
    std::vector<int> r;
    if (lines.size() == 1)
      for (int f = 9; f <= 12; ++f) r.push_back(std::atoi(Fields(lines[0])[static_cast<std::size_t>(f)].c_str()));
    return r;
  };
  const std::vector<int> first = rect(11), second = rect(12), third = rect(13), last = rect(26);
  ASSERT_EQ(first.size(), 4u) << dump;
  ASSERT_EQ(third.size(), 4u) << dump;
  ASSERT_EQ(last.size(), 4u) << dump;
  // The template's row: sixteen samples from 16 to 528.
  EXPECT_EQ(first[0], 16) << dump;
  EXPECT_EQ(second[0], first[2]) << dump;
  EXPECT_EQ(third[0], second[2]) << dump;
  EXPECT_EQ(third[2], 528) << dump;
  EXPECT_EQ(first[1], third[1]) << dump;
}

// A program's own dialog (OK 1, Cancel 2, the others from 3 in the order of their clauses):
// an edit's text typed, a password edit, shown hidden, typed too, the check box clicked, OK;
// its PopupMenu a list to choose from, not to type in;
// the Into variables take what the widgets were given. Texts of wide letters show whole;
// the dialog stands at its Position.
const char *kValues = R"(
global S char
global P char
global B logical
proc Main
  code 235 G:S "before" 255
       252 kw:Dialog kw:Title 253 "Values" 255 kw:Position 253 #30 255 kw:, 253 #20 255
           kw:Control kw:EditText kw:Value 253 "start" 255 kw:Into G:S
           kw:Control kw:EditText kw:Password kw:Into G:P
           kw:Control kw:CheckBox kw:Title 253 "Bold" 255 kw:Into G:B
           kw:Control kw:StaticText kw:Title 253 "WMWM:" 255
           kw:Control kw:CheckBox kw:Title 253 "MWMWMW" 255
           kw:Control kw:PopupMenu kw:Title 253 "p;q" 255
           kw:Control kw:OKButton
           kw:Control kw:CancelButton 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:P 255 254
       252 kw:Print 253 G:B 255 254
       248
endproc
)";

TEST(DesktopDialogs, ProgramDialogWorkedByClicks) {
  const std::string program = cvtest::WriteProgram("desktop_dialog.lxx", kValues);
  const std::string shown = cvtest::FreshFolder("desktop_program_dialog") + "/shown.txt";
  std::string dump, printed;
  int ran = 0;
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger("dialog later 0 type 3 typed here");
    Display()->trigger("dialog later 0 type 4 hidden");
    Display()->trigger("dialog later 0 press 5");
    Display()->trigger(("dialog later 0 dump " + shown).c_str());
    Display()->trigger("dialog later 0 press 1");
    // What the program prints goes to standard output (no message window is open).
    testing::internal::CaptureStdout();
    ran = RunStatement("Run Application \"" + program + "\"");
    std::fflush(stdout);
    printed = testing::internal::GetCapturedStdout();
  });
  dump = cvtest::ReadWhole(shown);
  // Laid out in dialog units; the password edit shows its text hidden.
  const std::vector<std::string> head = LinesStarting(dump, "dialog\t0\tValues\tmodal\tshown\t");
  ASSERT_EQ(head.size(), 1u) << dump;
  EXPECT_EQ(Fields(head[0])[9], "units");
  // Its Position, in dialog units from the corner of the frame's client area, is where it
  // stands on the screen.
  const std::vector<std::string> placed = Fields(head[0]);
  ASSERT_GE(placed.size(), 16u) << dump;
  const int average = std::atoi(placed[7].c_str()), line = std::atoi(placed[8].c_str());
  EXPECT_EQ(std::atoi(placed[14].c_str()), static_cast<int>(std::lround(30 * average / 4.0))) << dump;
  EXPECT_EQ(std::atoi(placed[15].c_str()), static_cast<int>(std::lround(20 * line / 8.0))) << dump;
  const std::vector<std::string> password = LinesStarting(dump, "control\t0\t4\t");
  ASSERT_EQ(password.size(), 1u) << dump;
  EXPECT_EQ(Fields(password[0])[16], "password");
  const std::vector<std::string> edit = LinesStarting(dump, "control\t0\t3\t");
  ASSERT_EQ(edit.size(), 1u) << dump;
  EXPECT_EQ(Fields(edit[0])[16], "typed here");
  // The PopupMenu (8) is a drop-down list: no edit part to type over its items.
  const std::vector<std::string> popup = LinesStarting(dump, "control\t0\t8\t");
  ASSERT_EQ(popup.size(), 1u) << dump;
  EXPECT_EQ(Fields(popup[0])[4], "QComboBox") << dump;
  EXPECT_EQ(Fields(popup[0]).size(), 17u) << popup[0];
  // Laid out from average character widths, texts of wide letters still show whole.
  EXPECT_TRUE(LinesStarting(dump, "cut\t0\t").empty()) << dump;
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(ran, 1);
  // The check box starts checked: the click clears it.
  EXPECT_NE(printed.find("typed here\nhidden\nF"), std::string::npos) << printed;
}

}  // namespace desktop_dialogs_test
}  // namespace
