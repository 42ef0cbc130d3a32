// The owner-drawn controls of the dialogs on the desktop (Qt's offscreen platform): the
// colour control's cells popup opened by a press and a colour picked by a click in it; the
// Layer Control's check list drawn by its own row drawing, a click on a box toggling it and
// the tip of a row; the ButtonPads' tooltips as the Toolbars dialog sets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_drawing.h"
#include "windows/map/map_window.h"
#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "test_support.h"

namespace {
namespace desktop_pickers_test {

using namespace desktoptest;

void KeepPicture(const std::string &png, const std::string &name) {
  std::filesystem::copy_file(png, std::string(CV_BINARY_DIR) + "/dialog_" + name + ".png",
                             std::filesystem::copy_options::overwrite_existing);
}

// Line Style's colour control (9): a press opens its palette as the reference grid, drawn
// with its lettered columns and numbered rows; a click on a cell picks that colour, the
// control's face and then the current pen follow. The palette's first row holds black,
// white, red, green, blue.
TEST(DesktopPickers, ColourPickedInTheReferenceGrid) {
  struct Case {
    int column;
    const char *pen;
  } cases[] = {{2, "Pen (1, 2, 16711680)"}, {4, "Pen (1, 2, 255)"}, {1, "Pen (1, 2, 16777215)"}};
  const std::string dir = cvtest::FreshFolder("desktop_colour_grid");
  std::vector<std::string> pens;
  std::string start, headerClicked, reset;
  const int rc = RunOnDesktop("", [&] {
    start = EvalTextQuiet("CurrentPen()");
    // A cell of the grid: the headers' strips (40 on the left, 24 on top), then the cells
    // as large as a picker's cell with a margin of 8.
    const int w = cv::GetPickerCellMetric(0) + 8, h = cv::GetPickerCellMetric(1) + 8;
    for (const Case &c : cases) {
      const std::string click =
          "click 1 " + std::to_string(40 + c.column * w + w / 2) + " " + std::to_string(24 + h / 2);
      Display()->trigger("dialog later 6150 press 9");
      Display()->trigger(("dialog later 41520 dump " + dir + "/open.txt").c_str());
      Display()->trigger(("dialog later 41520 png " + dir + "/grid.png").c_str());
      Display()->trigger(("dialog later 41520 " + click).c_str());
      Display()->trigger(("dialog later 6150 png " + dir + "/picked.png").c_str());
      Display()->trigger("dialog later 6150 press 1");
      RunStatement("Run Menu Command 501");
      pens.push_back(EvalTextQuiet("CurrentPen()"));
    }
    // A click on a column's letter picks nothing: the grid stays until Esc.
    RunStatement("Set Style Pen MakePen(1, 2, 0)");
    reset = EvalTextQuiet("CurrentPen()");
    Display()->trigger("dialog later 6150 press 9");
    Display()->trigger(("dialog later 41520 click 1 " + std::to_string(40 + 2 * w + w / 2) + " 10").c_str());
    Display()->trigger(("dialog later 41520 dump " + dir + "/header.txt").c_str());
    Display()->trigger("dialog later 41520 key esc");
    Display()->trigger("dialog later 6150 press 1");
    RunStatement("Run Menu Command 501");
    headerClicked = EvalTextQuiet("CurrentPen()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(start, "Pen (1, 2, 0)");
  ASSERT_EQ(pens.size(), std::size(cases));
  for (std::size_t i = 0; i < pens.size(); ++i) EXPECT_EQ(pens[i], cases[i].pen) << cases[i].column;
  EXPECT_EQ(reset, start);
  EXPECT_EQ(headerClicked, start);
  const std::string header = cvtest::ReadWhole(dir + "/header.txt");
  EXPECT_EQ(LinesStarting(header, "dialog\t41520\t").size(), 1u) << header;
  // The grid fills its window.
  const std::string open = cvtest::ReadWhole(dir + "/open.txt");
  const std::vector<std::string> head = LinesStarting(open, "dialog\t41520\t");
  const std::vector<std::string> grid = LinesStarting(open, "control\t41520\t1\t");
  ASSERT_EQ(head.size(), 1u) << open;
  ASSERT_EQ(grid.size(), 1u) << open;
  EXPECT_EQ(Fields(grid[0])[7], Fields(head[0])[5]) << open;
  EXPECT_EQ(Fields(grid[0])[8], Fields(head[0])[6]) << open;
  KeepPicture(dir + "/grid.png", "reference_grid");
  KeepPicture(dir + "/picked.png", "line_style_white");
}

// The Layer Control's list of layers: its rows drawn with their boxes by the list's own
// drawing, and a click on a box of the states' row works that column for the layer; a click
// on the row's name only selects it; the cosmetic layer's visible box cannot change.
TEST(DesktopPickers, LayerControlBoxesClickedToggle) {
  const std::string dir = cvtest::FreshFolder("desktop_layer_checks");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Case {
    const char *name;
    int row, box;  // box -1: the name part
    const char *visible, *selectable;
  } cases[] = {
      {"visible", 1, 0, "0", "T"},
      {"selectable", 1, 2, "1", "F"},
      {"name", 1, -1, "1", "T"},
      {"cosmetic_visible", 0, 0, "1", "T"},
  };
  std::vector<std::string> visible, selectable;
  std::string dump;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    // Where a row's boxes stand in the list's pixels: a box column's middle past the text
    // columns (the column widths of the resource, in dialog units), a row's middle.
    int ascent = 0, descent = 0, leading = 0;
    cv::GetDialogFontMetrics(&ascent, &descent, &leading);
    const int rowHeight = ascent + descent + leading + 2, unit = cv::GetAverageCharWidth();
    auto px = [&](int units) { return units * unit / 4; };
    for (const Case &c : cases) {
      const int x = c.box < 0 ? 20 : px(90) + c.box * px(24) + px(24) / 2;
      const int y = c.row * rowHeight + rowHeight / 2;
      const std::string click = "click 4 " + std::to_string(x) + " " + std::to_string(y);
      ASSERT_EQ(Display()->trigger(("dialog later 1800 " + click).c_str()), 1);
      // The pointer resting on the row's name: its tip.
      Display()->trigger(("dialog later 1800 tip 4 20 " + std::to_string(y) + " " + dir + "/" + c.name + ".tip").c_str());
      Display()->trigger(("dialog later 1800 png " + dir + "/" + c.name + ".png").c_str());
      Display()->trigger(("dialog later 1800 dump " + dir + "/" + c.name + ".txt").c_str());
      Display()->trigger("dialog later 1800 press 1");
      RunStatement("Run Menu Command 801");
      visible.push_back(EvalTextQuiet("LayerInfo(FrontWindow(), 1, 9) <> 0"));
      selectable.push_back(EvalTextQuiet("LayerInfo(FrontWindow(), 1, 3)"));
      // Each case from a visible, selectable layer.
      RunStatement("Set Map Layer 1 Display Graphic Selectable On");
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(visible.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    EXPECT_EQ(visible[i] == "T" || visible[i] == "1" ? "1" : "0", std::string(c.visible)) << c.name << " " << visible[i];
    EXPECT_EQ(selectable[i], c.selectable) << c.name;
    // The row clicked is the selected one.
    const std::string shown = cvtest::ReadWhole(dir + "/" + c.name + ".txt");
    const std::vector<std::string> list = LinesStarting(shown, "control\t1800\t4\t");
    ASSERT_EQ(list.size(), 1u) << shown;
    // (the cosmetic layer is named after its window's number)
    EXPECT_EQ(Fields(list[0])[16].substr(0, 11), c.row == 1 ? "2: states" : "2: Cosmetic") << c.name;
    // The row's tip: the layer's whole name, and for the states their table's file.
    const std::string tip = cvtest::ReadWhole(dir + "/" + c.name + ".tip");
    if (c.row == 1) {
      EXPECT_EQ(tip.substr(0, 7), "states\n") << c.name;
      EXPECT_NE(tip.find("states."), std::string::npos) << tip;
    } else {
      EXPECT_NE(tip.find("Cosmetic"), std::string::npos) << tip;
      EXPECT_EQ(tip.find('\n'), std::string::npos) << tip;
    }
    KeepPicture(dir + "/" + c.name + ".png", std::string("layer_control_") + c.name);
  }
}

// The palette editor (Options > Color Palette): its grid of the palette's colours drawn in
// the place of the template's grid, a click selecting a cell, Edit changing that cell's
// colour through the colour dialog and OK making it the palette's.
TEST(DesktopPickers, PaletteEditorCellClickedAndEdited) {
  const std::string dir = cvtest::FreshFolder("desktop_palette_editor");
  std::uint32_t before2 = 0, after2 = 0, after3 = 0, before3 = 0;
  const int rc = RunOnDesktop("", [&] {
    before2 = cv::GetPaletteColor(2);
    before3 = cv::GetPaletteColor(3);
    // The grid's cells in its place (400 by 130 of the template): 16 a row, a frame of 2.
    const int rows = cv::GetPaletteCount() / 16;
    const int w = (400 - 2) / 16 - 2, h = (130 - 2) / rows - 2;
    const std::string cell2 = std::to_string(2 + 2 * (w + 2) + w / 2) + " " + std::to_string(2 + h / 2);
    Display()->trigger(("dialog later 6380 png " + dir + "/before.png").c_str());
    Display()->trigger(("dialog later 6380 click 9 " + cell2).c_str());
    Display()->trigger(("dialog later 6380 png " + dir + "/selected.png").c_str());
    Display()->trigger("dialog later 6380 press 5");
    // Edit... opens the desktop's colour chooser: red 10, green 20, blue 30 picked there.
    Display()->trigger("answer #0a141e");
    Display()->trigger(("dialog later 6380 png " + dir + "/edited.png").c_str());
    Display()->trigger("dialog later 6380 press 6");
    RunStatement("Run Menu Command 617");
    after2 = cv::GetPaletteColor(2);
    after3 = cv::GetPaletteColor(3);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(before2, 0xFF0000u);
  EXPECT_EQ(after2, 0x0A141Eu);
  EXPECT_EQ(after3, before3);
  for (const char *name : {"before", "selected", "edited"}) {
    ASSERT_TRUE(std::filesystem::exists(dir + "/" + name + ".png")) << name;
    KeepPicture(dir + "/" + name + ".png", std::string("palette_editor_") + name);
  }
}

// A ButtonPad button's tooltip shows when the pointer rests on it, and no longer once the
// Toolbars dialog's Show ToolTips is cleared by a click (and OK); set again, it shows again.
TEST(DesktopPickers, ButtonTooltipsFollowTheToolbarsSetting) {
  int before = -1, cleared = -1, again = -1;
  const int rc = RunOnDesktop("", [&] {
    Dump();
    before = Display()->trigger("tip Main/Zoom In");
    Display()->trigger("dialog later 5022 check 8");
    Display()->trigger("dialog later 5022 press 1");
    RunStatement("Run Menu Command 605");
    Dump();
    cleared = Display()->trigger("tip Main/Zoom In");
    Display()->trigger("dialog later 5022 check 8");
    Display()->trigger("dialog later 5022 press 1");
    RunStatement("Run Menu Command 605");
    Dump();
    again = Display()->trigger("tip Main/Zoom In");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(again, 1);
}

// A map's object tip on the desktop: with the tips' preference on and the Select tool, the
// pointer resting over Kansas shows its label text in the display's tooltip; over the sea
// no tip shows.
TEST(DesktopPickers, ObjectTipShownWhereThePointerRests) {
  const std::string dir = cvtest::FreshFolder("desktop_object_tip");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  int overKansas = -1, overSea = -1, offTheTool = -1;
  const int rc = RunOnDesktop("", [&] {
    const std::int16_t on = 1;
    ASSERT_EQ(cv::SetPreference(&on, cv::kPrefMap, 52, 2), 1);
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Center (-98.4, 38.5) Zoom 400 Units \"mi\"");
    RunStatement("Set Map Layer 1 Label With name");
    Dump();
    const cv::FwObject map = cv::GetFrontWindow();
    int rect[4];
    cv::GetWindowClientRect(map, rect);
    const int x = (rect[2] - rect[0]) / 2, y = (rect[3] - rect[1]) / 2;
    auto rest = [&](int px, int py) {
      CvdInput in{};
      in.kind = CVD_MOVE;
      in.x = px;
      in.y = py;
      Display()->sendInput(static_cast<CvdWindow>(map), &in);
    };
    const std::string id = std::to_string(static_cast<long long>(map));
    rest(x, y);
    overKansas = Display()->trigger(("windowtip " + id + " " + std::to_string(x) + " " + std::to_string(y) + " Kansas").c_str());
    // The tip's tool is a few pixels round where it was armed: farther, none shows.
    offTheTool = Display()->trigger(("windowtip " + id + " " + std::to_string(x + 30) + " " + std::to_string(y) + " Kansas").c_str());
    rest(5, 5);
    overSea = Display()->trigger(("windowtip " + id + " 5 5 ").c_str());
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(overKansas, 1);
  EXPECT_EQ(offTheTool, 0);
  EXPECT_EQ(overSea, 0);
}

}  // namespace desktop_pickers_test
}  // namespace
