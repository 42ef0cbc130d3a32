// The DXF import and export dialogs run with scripted answers: the statement each
// composes (echoed as it runs) for the choices made, the rules that tie the choices
// together (attribute data and blocks, one table per layer, refused target files, options
// of older releases, rectangles without width), and the tables and files the statements
// then make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/file_type_list.h"
#include "statements/interchange/import_export_dispatch.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {

namespace dxf_dialogs_test {

// The tests queue scripted answers first, run a dialog entry point, then read back the statement
// it composed. The fixture routes the statement echo into this list, so its text can be compared
// word for word and an empty list proves that nothing ran. The list is shared by the whole file
// and the sink only appends, so it has to be cleared before each run whose entries are counted.
// Scripts and message box answers are global too, and the fixture drops leftovers at the end of a
// test.
std::vector<std::string> g_echoed;
// A null text is stored as an empty string, so it still counts as one echoed statement.
void CaptureEcho(const char *text) { g_echoed.push_back(text ? text : ""); }

// A drawing of lines on the named layers (release 12 or 13 by the header).
std::string Drawing(const std::vector<std::string> &layers, const char *version) {
  // DXF text is pairs of lines, a group code and then its value. The extents (0, 0) to (100, 50)
  // matter beyond this function: the transform case expects them as the source rectangle and as
  // the defaults of the target fields it leaves untouched.
  std::string t = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + std::string(version) +
                  "\n  9\n$EXTMIN\n 10\n0\n 20\n0\n  9\n$EXTMAX\n 10\n100\n 20\n50\n  0\nENDSEC\n";
  // Group 70 holds the number of layers and has to agree with the LAYER entries that follow.
  t += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n" + std::to_string(layers.size()) + "\n";
  for (const std::string &l : layers) t += "  0\nLAYER\n  2\n" + l + "\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n";
  t += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  int k = 0;
  // Every layer gets one LINE and one POINT, so a table made from one layer has two rows. The step
  // of 20 keeps layers apart: the second layer's line runs from (20, 0) to (30, 50) and its point
  // is at (20, 5). Three layers reach x = 50, inside the header's extents.
  for (const std::string &l : layers) {
    t += "  0\nLINE\n  8\n" + l + "\n 10\n" + std::to_string(k) + "\n 20\n0\n 11\n" + std::to_string(k + 10) + "\n 21\n50\n";
    t += "  0\nPOINT\n  8\n" + l + "\n 10\n" + std::to_string(k) + "\n 20\n5\n";
    k += 20;
  }
  return t + "  0\nENDSEC\n  0\nEOF\n";
}

// Holds what the tests share: a fresh folder, the capturing echo sink and helpers to write files
// and queue scripts. The sink is global, so the one in place before is kept and put back.
class DxfDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ictest::FreshFolder("dxf-dialogs");
    g_echoed.clear();
    previous = cv::SetStatementEchoSink(CaptureEcho);
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave scripts and answers queued; without these two
    // calls the next test's dialogs could take them.
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::SetStatementEchoSink(previous);
    ictest::CloseEverything();
    cvtest::TakeShownMessages();
  }
  std::string Write(const std::string &name, const std::string &text) {
    const std::string path = folder + "/" + name;
    ictest::WriteWhole(path, text);
    return path;
  }
  // Queues the steps for one dialog. Calls go in the order the dialogs will open, because one id
  // can come up twice with different steps, as when Cancel in 1650 leads back to 1620.
  static void Dialog(unsigned id, std::vector<cv::FwScriptStep> steps) {
    cv::FwDialogScript s;
    s.dialogId = id;
    s.steps = std::move(steps);
    cv::PushScriptedDialog(s);
  }
  std::string folder;
  cv::StatementEchoSink previous = nullptr;
};

// The statements the layer and option choices compose, and what they import.
TEST_F(DxfDialogs, ImportChoicesBecomeTheStatement) {
  // The file lists DOORS, WALLS, ROOF, but the expected statements run DOORS, ROOF, WALLS. The
  // cases therefore also fix the sorted order, and list positions in the steps count in it from
  // zero: position 1 is ROOF and position 2 is WALLS.
  const std::string three = Write("three.dxf", Drawing({"DOORS", "WALLS", "ROOF"}, "AC1009"));
  const std::string one = Write("one.dxf", Drawing({"WALLS"}, "AC1009"));
  // Holds the opening quote and the folder; the closing quote comes with the file name in each
  // expected text.
  const std::string q = "\"" + folder;
  struct Case {
    const char *what;
    std::string path;
    // Dialog ids with their steps, in opening order. A dialog opened from another comes after it,
    // although the outer one's remaining steps run later.
    std::vector<std::pair<unsigned, std::vector<cv::FwScriptStep>>> dialogs;
    std::vector<int> answers;  // message boxes
    std::string want;          // "" : nothing runs
  };
  // Two cases worth tracing. Selecting 3 in control 6 of dialog 1650 puts the first three letters
  // of "three" before the layer name, giving thrDOORS.tab. In the rectangle case both x fields are
  // 5, so the first press of 1 is refused; typing 1000 into control 10 gives (5, 0) (1000, 50),
  // with 0 and 50 left from the drawing's extents.
  const Case cases[] = {
      {"a drawing of one layer: one table, the layer kept by name",
       one,
       {{1620, {cv::FwPress(1)}}, {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/one.dxf\" Type \"DXF\" Into " + q + "/one.tab\" Warnings On"},
      {"every layer into one table: no Layer clause",
       three,
       {{1620, {cv::FwValue(11, "on"), cv::FwPress(1)}}, {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q + "/three.tab\" Warnings Off"},
      {"one layer of three chosen",
       three,
       {{1620, {cv::FwValue(4, "WALLS"), cv::FwPress(1)}}, {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q + "/three.tab\" Warnings On Layer \"WALLS\""},
      {"attribute data turn blocks on; turning blocks off is asked, Cancel keeps them",
       three,
       {{1620, {cv::FwValue(6, "on"), cv::FwValue(5, "off"), cv::FwPress(1)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {cv::kFwCancel},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q +
           "/three.tab\" Warnings On Preserve AttributeData Preserve Blocks As MultiPolygonRgns"},
      {"blocks off after attribute data, answered OK",
       three,
       {{1620, {cv::FwValue(6, "on"), cv::FwValue(5, "off"), cv::FwPress(1)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {cv::kFwOk},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q + "/three.tab\" Warnings On Preserve AttributeData"},
      {"one table per layer: a Layer clause with its table each",
       three,
       {{1620, {cv::FwValue(9, "on"), cv::FwPress(1)}}, {1650, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Warnings On Layer \"DOORS\" Into " + q + "/DOORS.tab\" Layer \"ROOF\" Into " +
           q + "/ROOF.tab\" Layer \"WALLS\" Into " + q + "/WALLS.tab\""},
      {"the prefix of the file name before each layer's table, attribute data of one layer",
       three,
       {{1620, {cv::FwValue(9, "on"), cv::FwPress(1)}},
        {1650, {cv::FwValue(5, "on"), cv::FwSelect(6, 3), cv::FwSelect(7, 2), cv::FwValue(9, "on"), cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Warnings On Layer \"DOORS\" Into " + q + "/thrDOORS.tab\" Layer \"ROOF\" Into " +
           q + "/thrROOF.tab\" Layer \"WALLS\" Into " + q +
           "/thrWALLS.tab\" Preserve AttributeData Preserve Blocks As MultiPolygonRgns"},
      {"a layer whose table file is refused three times is left out",
       three,
       {{1620, {cv::FwValue(9, "on"), cv::FwPress(1)}},
        {1650, {cv::FwSelect(7, 1), cv::FwPress(10), cv::FwPress(10), cv::FwPress(10), cv::FwPress(1)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(2)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(2)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(2)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Warnings On Layer \"DOORS\" Into " + q + "/DOORS.tab\" Layer \"WALLS\" Into " +
           q + "/WALLS.tab\""},
      {"Cancel in the tables dialog goes back to the layers",
       three,
       {{1620, {cv::FwValue(9, "on"), cv::FwPress(1)}}, {1650, {cv::FwPress(2)}},
        {1620, {cv::FwValue(9, "off"), cv::FwPress(1)}}, {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q + "/three.tab\" Warnings On"},
      {"options: decimals for integers and reals, elevation; handles need release 13",
       three,
       {{1620, {cv::FwValue(6, "on"), cv::FwPress(10), cv::FwPress(1)}},
        {1660, {cv::FwValue(5, "on"), cv::FwValue(7, "on"), cv::FwValue(8, "on"), cv::FwValue(9, "on"), cv::FwPress(1)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q +
           "/three.tab\" Warnings On Preserve AttributeData Preserve Blocks As MultiPolygonRgns Read Integer As Decimal "
           "Read Float As Decimal Store Elevation"},
      {"a rectangle without width is refused and the dialog stays; then a transform",
       three,
       {{1620, {cv::FwPress(8), cv::FwPress(1)}},
        {1630, {cv::FwType(8, "5"), cv::FwType(10, "5"), cv::FwPress(1), cv::FwType(10, "1000"), cv::FwPress(1)}},
        {cv::kSaveDialogTemplate, {cv::FwPress(1)}}},
       {},
       "Import " + q + "/three.dxf\" Type \"DXF\" Into " + q +
           "/three.tab\" Warnings On Transform (0, 0) (100, 50) (5, 0) (1000, 50)"},
      {"Cancel in the layers dialog runs nothing", three, {{1620, {cv::FwPress(2)}}}, {}, ""},
      {"Cancel in the save dialog runs nothing",
       three,
       {{1620, {cv::FwPress(1)}}, {cv::kSaveDialogTemplate, {cv::FwPress(2)}}},
       {},
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse the same table names, so tables are closed first and their files removed
    // after, as an open file may not be removable. Removing a file that is not there is no error.
    ictest::CloseEverything();
    for (const char *name : {"one", "three", "DOORS", "WALLS", "ROOF", "thrDOORS", "thrWALLS", "thrROOF"})
      for (const char *ext : {".tab", ".dat", ".map", ".id"}) std::filesystem::remove(folder + "/" + name + ext);
    g_echoed.clear();
    cv::ClearErrors();
    // Everything is queued before the call, since the dialogs run to their end inside it.
    for (const auto &d : c.dialogs) Dialog(d.first, d.second);
    for (int a : c.answers) cv::PushScriptedAnswer(a);
    const int ok = cv::RunDxfImportDialogs(c.path.c_str());
    // A script still queued means an expected dialog never opened. The check does not stop the
    // loop, so the queue is cleared next to keep a failing case from disturbing the following one.
    EXPECT_EQ(0u, cv::ScriptedDialogsLeft());
    cv::ClearScriptedDialogs();
    if (c.want.empty()) {
      EXPECT_EQ(0, ok);
      // The message is evaluated only when the check fails, and then the list has an entry, so
      // front() is valid.
      EXPECT_TRUE(g_echoed.empty()) << g_echoed.front();
      continue;
    }
    EXPECT_EQ(1, ok) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
    // An ASSERT, because the next line reads the first entry; a failure here ends the whole test,
    // not just this case.
    ASSERT_EQ(1u, g_echoed.size());
    EXPECT_EQ(c.want, g_echoed[0]);
  }
}

// The tables the composed statements make hold the chosen layers' rows.
TEST_F(DxfDialogs, TheImportCommandMakesTheTables) {
  // With AC1015 in the header the handles option takes effect. The AC1009 drawing above turns on
  // the same control, 8 in dialog 1660, and gets no Store Handles clause.
  const std::string three = Write("three.dxf", Drawing({"DOORS", "WALLS", "ROOF"}, "AC1015"));
  // The type list is set by position, so the file kind is converted first.
  cv::PushScriptedDialog({cv::kOpenDialogTemplate,
                          {cv::FwSelect(1136, cv::ImportPositionFromKind(26)), cv::FwType(1152, three), cv::FwPress(1)}});
  // Pressing 10 opens dialog 1660 while 1620 is still open; the final press of 1 happens after
  // 1660 has closed, and then 1650 opens.
  Dialog(1620, {cv::FwValue(9, "on"), cv::FwPress(10), cv::FwPress(1)});
  Dialog(1660, {cv::FwValue(8, "on"), cv::FwPress(1)});
  Dialog(1650, {cv::FwPress(1)});
  ASSERT_EQ(1, ictest::RunText("Run Menu Command 401")) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(1u, g_echoed.size());
  // With one table per layer, the options stand before the first Layer clause, which the searched
  // text checks.
  EXPECT_NE(std::string::npos, g_echoed[0].find(" Store Handles Layer \"DOORS\"")) << g_echoed[0];
  for (const char *layer : {"DOORS", "ROOF", "WALLS"}) {
    cv::TableRecord *t = cv::FindTable(layer);
    ASSERT_NE(nullptr, t) << layer;
    // Two rows are the layer's one line and one point.
    EXPECT_EQ(2, cv::GetTableRowCount(t)) << layer;
  }
  // The importer's own refusals still reach the user: a damaged file lists nothing.
  g_echoed.clear();
  // The layer count is "xyz" instead of a number. No dialog is scripted, as the call has to give
  // up while reading the layers.
  const std::string bad = Write("bad.dxf", "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\nxyz\n");
  EXPECT_EQ(0, cv::RunDxfImportDialogs(bad.c_str()));
  EXPECT_TRUE(g_echoed.empty());
  EXPECT_NE(std::string::npos, cvtest::TakeShownMessages().find("TABLES")) << "the damage is said";
}

// The export options: binary leaves no decimals to choose, multi-part regions keep the
// attribute data, a rectangle without height is refused; the statement and its file.
TEST_F(DxfDialogs, ExportOptionsBecomeTheStatement) {
  // The four files together make up one table, so they are copied as a set.
  ictest::CopyFixtures({"world/places.tab", "world/places.dat", "world/places.map", "world/places.id"}, folder);
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + folder + "/places.tab\"")) << ictest::FirstErrorText();
  cv::DxfExportOptions o;
  ASSERT_EQ(1, cv::InitDxfExportOptions("places", &o));
  EXPECT_TRUE(o.attributeData);
  const std::string out = folder + "/p.dxf";
  // The defaults serve as the baseline: attribute data on, text output, 6 decimals, version 12.
  EXPECT_EQ("Export places Into \"" + out + "\" Type \"DXF\" Preserve AttributeData ASCII DecimalPlaces 6 Version 12",
            cv::DxfExportStatementText("places", out.c_str(), o));

  // Binary: the decimals list is disabled (a strict script could not choose in it).
  cv::FwDialogScript binary;
  binary.dialogId = 1600;
  binary.strict = true;
  binary.steps = {cv::FwValue(8, "on"), cv::FwValue(9, "3")};
  cv::PushScriptedDialog(binary);
  // Works on a copy, so o still holds the defaults for the next dialog.
  cv::DxfExportOptions b = o;
  EXPECT_EQ(0, cv::RunDxfExportDialog("places", &b));
  cv::ClearScriptedDialogs();

  // Text again with 3 decimals, multi-part regions (attribute data stay on when turned off
  // first), release 13; a transform after a refused one.
  Dialog(1600, {cv::FwValue(8, "on"), cv::FwValue(7, "on"), cv::FwValue(9, "3"), cv::FwValue(4, "off"),
                cv::FwValue(5, "on"), cv::FwValue(10, "on"), cv::FwPress(6), cv::FwPress(1)});
  // Controls 9 and 11 are the two y values. Both at 7 give a rectangle without height, so the
  // first press of 1 is refused and the same script goes on in the open dialog, ending with (0, 0)
  // (1000, 500).
  Dialog(1610, {cv::FwType(9, "7"), cv::FwType(11, "7"), cv::FwPress(1), cv::FwPress(12), cv::FwType(8, "0"), cv::FwType(9, "0"),
                cv::FwType(10, "1000"), cv::FwType(11, "500"), cv::FwPress(1)});
  ASSERT_EQ(1, cv::RunDxfExportDialog("places", &o));
  EXPECT_NE(std::string::npos, cvtest::TakeShownMessages().find("non-zero width")) << "the refused rectangle";
  EXPECT_TRUE(o.attributeData && o.multiPolygonRegions && o.text && o.transformGiven);
  EXPECT_EQ(3, o.decimals);
  EXPECT_EQ(13, o.version);
  const std::string text = cv::DxfExportStatementText("places", out.c_str(), o);
  // A find result of 0 makes this a prefix check that stops at the source rectangle, whose numbers
  // are not compared; the next check covers the target rectangle.
  EXPECT_EQ(0u, text.find("Export places Into \"" + out +
                          "\" Type \"DXF\" Preserve MultiPolygonRgns As Blocks Preserve AttributeData ASCII DecimalPlaces 3 "
                          "Version 13 Transform (")) << text;
  EXPECT_NE(std::string::npos, text.find(") (0, 0) (1000, 500)")) << text;

  // The Export command: the options asked before the export, the statement run.
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(26)), cv::FwType(1152, out), cv::FwPress(1)}});
  Dialog(1600, {cv::FwValue(11, "on"), cv::FwPress(1)});
  g_echoed.clear();
  ASSERT_EQ(1, cv::RunExportDialog()) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(1u, g_echoed.size());
  // 6 decimals and version 12, not the 3 and 13 chosen above: the command starts from fresh
  // options, not from o.
  EXPECT_EQ("Export places Into \"" + out + "\" Type \"DXF\" Preserve AttributeData ASCII DecimalPlaces 6 Version 12",
            g_echoed[0]);
  EXPECT_TRUE(std::filesystem::exists(out));
  ASSERT_EQ(1, ictest::RunText("Import \"" + out + "\" Type \"DXF\" Into \"" + folder + "/back.tab\""))
      << ictest::FirstErrorText();
  // The round trip compares row counts, not shapes or values.
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("places")), cv::GetTableRowCount(cv::FindTable("back")));
  // Cancel in the options runs nothing.
  g_echoed.clear();
  // The export above has already written this file, so unlike the first run this one also meets
  // the question about replacing it.
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(26)), cv::FwType(1152, out), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);  // OK to replacing p.dxf
  Dialog(1600, {cv::FwPress(2)});
  EXPECT_EQ(0, cv::RunExportDialog());
  EXPECT_TRUE(g_echoed.empty());
}

}  // namespace dxf_dialogs_test

}  // namespace
