// The Import and Export commands: the statement text composed from the dialogs' choices
// (a table of cases: formats, existing targets, delimiter/titles/charset options, names
// holding quotes and blanks, names that cannot be quoted), and the commands run with
// scripted dialogs on fixture copies: the echoed statement is the composed one, the
// tables and files are those the statement makes, Cancel runs nothing, and the type
// chosen is the next command's starting type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "tables/formats/dbase/dbase_file.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/file_type_list.h"
#include "statements/interchange/import_export_dispatch.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/sources/table_source.h"
#include "test_support.h"

namespace {

std::vector<std::string> g_echoed;
void CaptureEcho(const char *text) { g_echoed.push_back(text ? text : ""); }

class ImportExportDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ictest::FreshFolder("dispatch");
    g_echoed.clear();
    previousSink = cv::SetStatementEchoSink(CaptureEcho);
    cv::ResetRememberedFileTypes();
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::SetStatementEchoSink(previousSink);
    cv::ResetRememberedFileTypes();
    ictest::CloseEverything();
    cvtest::TakeShownMessages();
  }
  // A fixture pair copied under another name (blanks and quotes welcome).
  std::string CopyPair(const std::string &fixture, const std::string &name) {
    const std::string from = cvtest::FixturePath(fixture);
    const std::string to = folder + "/" + name;
    std::filesystem::copy_file(from, to + ".cvf");
    std::filesystem::copy_file(from.substr(0, from.size() - 4) + ".cvd", to + ".cvd");
    return to + ".cvf";
  }
  cv::TableOpenOptions Options(char delimiter, int titles, const char *charset) {
    cv::TableOpenOptions o{};
    o.delimiter = delimiter;
    o.titles = static_cast<std::uint8_t>(titles);
    o.charset = static_cast<std::int16_t>(cv::CharsetFromName(charset));
    return o;
  }
  std::string folder;
  cv::StatementEchoSink previousSink = nullptr;
};

TEST_F(ImportExportDispatch, TheComposedStatementTexts) {
  ictest::WriteWhole(folder + "/old.TAB", "x");
  ictest::WriteWhole(folder + "/old.txt", "x");
  const std::string f = folder;
  struct ImportCase {
    std::string source, target;
    int type;
    std::string want;
  } imports[] = {
      {f + "/a.cvf", f + "/a.TAB", 22, "Import \"" + f + "/a.cvf\" Type \"CVF\" Into \"" + f + "/a.TAB\""},
      // The target exists: the statement replaces it (the save dialog asked already).
      {f + "/old.cvf", f + "/old.TAB", 22, "Import \"" + f + "/old.cvf\" Type \"CVF\" Into \"" + f + "/old.TAB\" Overwrite"},
      {f + "/old.cvf", f + "/OLD.tab", 22, "Import \"" + f + "/old.cvf\" Type \"CVF\" Into \"" + f + "/OLD.tab\" Overwrite"},
      {f + "/my \"big\" map.cvf", f + "/my \"big\" map.TAB", 22,
       "Import \"" + f + "/my \"\"big\"\" map.cvf\" Type \"CVF\" Into \"" + f + "/my \"\"big\"\" map.TAB\""},
      {f + "/d.rvx", f + "/d.TAB", 23, "Import \"" + f + "/d.rvx\" Type \"RVX\" Into \"" + f + "/d.TAB\""},
      {f + "/d.lxi", f + "/d.TAB", 24, "Import \"" + f + "/d.lxi\" Type \"LXI\" Into \"" + f + "/d.TAB\""},
      {f + "/d.img", f + "/d.TAB", 25, "Import \"" + f + "/d.img\" Type \"IMG\" Into \"" + f + "/d.TAB\""},
      {f + "/d.pic", f + "/d.TAB", 27, "Import \"" + f + "/d.pic\" Type \"PIC\" Into \"" + f + "/d.TAB\""},
      // Types with no Import statement of their own here.
      {f + "/d.txt", f + "/d.TAB", 4, ""},
      {f + "/d.dbf", f + "/d.TAB", 18, ""},
  };
  for (const ImportCase &c : imports) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(cv::ImportStatementText(c.source.c_str(), c.target.c_str(), c.type), c.want);
  }
  const char *sys = cv::CharsetName(cv::SystemCharset());
  struct ExportCase {
    std::string output;
    int type;
    cv::TableOpenOptions options;
    std::string want;
  } exports[] = {
      {f + "/p.txt", 4, Options('\t', 0, sys), "Export places Into \"" + f + "/p.txt\" Type \"ASCII\" Charset \"" + sys + "\""},
      // An existing file with a comma and titles: every clause.
      {f + "/old.txt", 4, Options(',', 1, "WindowsCyrillic"),
       "Export places Into \"" + f + "/old.txt\" Type \"ASCII\" Overwrite Delimiter \",\" Charset \"WindowsCyrillic\" Titles"},
      // A quote as the delimiter is written as a quoted quote.
      {f + "/q.txt", 4, Options('"', 0, sys), "Export places Into \"" + f + "/q.txt\" Type \"ASCII\" Delimiter \"\"\"\" Charset \"" + sys + "\""},
      {f + "/c.csv", 85, Options(',', 1, sys),
       "Export places Into \"" + f + "/c.csv\" Type \"ASCII\" Delimiter \",\" Charset \"" + sys + "\" Titles"},
      {f + "/d.dbf", 18, Options('\t', 1, "MacRoman"), "Export places Into \"" + f + "/d.dbf\" Type \"DBF\" Charset \"MacRoman\""},
      {f + "/a b \"c\".dbf", 18, Options('\t', 0, sys),
       "Export places Into \"" + f + "/a b \"\"c\"\".dbf\" Type \"DBF\" Charset \"" + sys + "\""},
      // The interchange and DXF exports are statements of their own.
      {f + "/p.cvf", 22, Options('\t', 0, sys), ""},
  };
  for (const ExportCase &c : exports) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(cv::ExportStatementText("places", c.output.c_str(), c.type, &c.options), c.want);
  }
  // A name the lexer would not read back (a line end) is refused, with its message.
  cv::ClearErrors();
  EXPECT_EQ(cv::ImportStatementText((f + "/a\nb.cvf").c_str(), (f + "/a.TAB").c_str(), 22), "");
  EXPECT_TRUE(cv::HasError(9152));
  cv::ClearErrors();
  EXPECT_EQ(cv::ComposeExportStatement("places", (f + "/a\nb.txt").c_str(), 4, &exports[0].options), 0);
  EXPECT_TRUE(g_echoed.empty());
}

// A composed statement read by the interpreter names the same files: a pair whose name
// holds quotes and blanks imports, and exports back, under exactly that name.
TEST_F(ImportExportDispatch, NamesWithQuotesAndBlanksRoundTrip) {
  const std::string source = CopyPair("interchange/places.cvf", "my \"odd\" places");
  const std::string target = folder + "/my \"odd\" places.TAB";
  const std::string composed = cv::ImportStatementText(source.c_str(), target.c_str(), 22);
  ASSERT_EQ(cv::ComposeImportStatement(nullptr, source.c_str(), target.c_str(), 22), 1) << ictest::FirstErrorText();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], composed);
  EXPECT_TRUE(std::filesystem::exists(target));
  cv::TableRecord *t = cv::FindTable("my__odd__places");
  ASSERT_NE(t, nullptr) << ictest::FirstErrorText();
  const std::int32_t rows = cv::GetTableRowCount(t);
  EXPECT_GT(rows, 100);
  const std::string out = folder + "/back \"again\".txt";
  const cv::TableOpenOptions o = Options(';', 1, cv::CharsetName(cv::SystemCharset()));
  ASSERT_EQ(cv::ComposeExportStatement("my__odd__places", out.c_str(), 4, &o), 1) << ictest::FirstErrorText();
  const std::string text = ictest::ReadWhole(out);
  EXPECT_EQ(text.substr(0, text.find('\n')).find(';') != std::string::npos, true) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows + 1);  // titles and every row
}

TEST_F(ImportExportDispatch, TheImportCommandRunsTheComposedStatement) {
  const std::string source = CopyPair("interchange/countries.cvf", "countries");
  const std::string target = folder + "/countries.tab";  // the source with the table extension
  // Open dialog: the file; save dialog: the proposed target.
  cv::PushScriptedDialog({cv::kOpenDialogTemplate, {cv::FwType(1152, source), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  ASSERT_EQ(cv::RunImportFileDialog(), 1) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Import \"" + source + "\" Type \"CVF\" Into \"" + target + "\"");
  ASSERT_NE(cv::FindTable("countries"), nullptr);
  ictest::CloseEverything();

  // Again over the existing table: the save dialog asks, OK, and the statement replaces.
  g_echoed.clear();
  cv::PushScriptedDialog({cv::kOpenDialogTemplate, {cv::FwType(1152, source), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);  // OK to replacing
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  ASSERT_EQ(cv::RunImportFileDialog(), 1) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Import \"" + source + "\" Type \"CVF\" Into \"" + target + "\" Overwrite");
  ictest::CloseEverything();

  // Cancel in either dialog runs nothing.
  g_echoed.clear();
  cv::PushScriptedDialog({cv::kOpenDialogTemplate, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunImportFileDialog(), 0);
  cv::PushScriptedDialog({cv::kOpenDialogTemplate, {cv::FwType(1152, source), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunImportFileDialog(), 0);
  EXPECT_TRUE(g_echoed.empty());

  // Another type chosen in the list is the statement's and the next command's; its
  // importer refuses a file that is not of its kind, which the statement says.
  const std::string rvx = folder + "/old.rvx";
  ictest::WriteWhole(rvx, "x");
  cv::PushScriptedDialog({cv::kOpenDialogTemplate,
                          {cv::FwSelect(1136, cv::ImportPositionFromKind(23)), cv::FwType(1152, rvx), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  cv::ClearErrors();
  EXPECT_EQ(cv::RunImportFileDialog(), 0);
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Import \"" + rvx + "\" Type \"RVX\" Into \"" + folder + "/old.tab\"");
  EXPECT_NE(cvtest::TakeShownMessages().find("RVX file cannot be read"), std::string::npos);
  EXPECT_EQ(cv::RememberedImportType(), 23);
  // The next Import starts with that type selected.
  g_echoed.clear();
  cv::PushScriptedDialog({cv::kOpenDialogTemplate, {cv::FwType(1152, rvx), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  EXPECT_EQ(cv::RunImportFileDialog(), 0);
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_NE(g_echoed[0].find("Type \"RVX\""), std::string::npos) << g_echoed[0];
  cvtest::TakeShownMessages();
  // DXF and GML read the file first for their own dialogs: a file that is neither is
  // refused with what is wrong, and nothing runs.
  g_echoed.clear();
  EXPECT_EQ(cv::RunImportByFileType(26, source.c_str()), 0);
  EXPECT_EQ(cv::RunImportByFileType(81, source.c_str()), 0);
  EXPECT_TRUE(g_echoed.empty());
  const std::string said = cvtest::TakeShownMessages();
  EXPECT_NE(said.find("DXF file"), std::string::npos) << said;
  EXPECT_NE(said.find("GML file"), std::string::npos) << said;

  // The menu command runs the same dialogs.
  g_echoed.clear();
  cv::PushScriptedDialog({cv::kOpenDialogTemplate,
                          {cv::FwSelect(1136, cv::ImportPositionFromKind(22)), cv::FwType(1152, source), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  EXPECT_EQ(ictest::RunText("Run Menu Command 401"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(g_echoed.size(), 1u);  // the statement the command composed
  EXPECT_EQ(g_echoed[0], "Import \"" + source + "\" Type \"CVF\" Into \"" + target + "\" Overwrite");
  EXPECT_NE(cv::FindTable("countries"), nullptr);
}

TEST_F(ImportExportDispatch, TheExportCommandTakesItsOptionsFromTheOptionsButton) {
  const std::string places = folder + "/places.tab";
  ictest::CopyFixtures({"world/places.tab", "world/places.dat", "world/places.map", "world/places.id"}, folder);
  ASSERT_EQ(ictest::RunText("Open Table \"" + places + "\""), 1) << ictest::FirstErrorText();

  // Delimited text: the type chosen, Options asks delimiter, titles and charset.
  const std::string txt = folder + "/out.txt";
  ictest::WriteWhole(txt, "old");
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(4)), cv::FwPress(516),
                           cv::FwType(1152, txt), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kTextOptionsDialog,
                          {cv::FwType(3, ","), cv::FwCheck(4, 1), cv::FwType(5, "WindowsLatin1"), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);  // OK to replacing out.txt
  ASSERT_EQ(cv::RunExportDialog(), 1) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Export places Into \"" + txt +
                             "\" Type \"ASCII\" Overwrite Delimiter \",\" Charset \"WindowsLatin1\" Titles");
  const std::string text = ictest::ReadWhole(txt);
  const std::string titles = text.substr(0, text.find('\n'));
  EXPECT_EQ(titles[0], '"');
  EXPECT_NE(titles.find("\",\""), std::string::npos) << titles;
  EXPECT_EQ(cv::RememberedExportType(), 4);

  // dBASE with its character set; the next Export starts at the type used last.
  g_echoed.clear();
  const std::string dbf = folder + "/out.dbf";
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(18)), cv::FwPress(516),
                           cv::FwType(1152, dbf), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kCharsetOptionsDialog, {cv::FwType(5, "WindowsCyrillic"), cv::FwPress(1)}});
  ASSERT_EQ(cv::RunExportDialog(), 1) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Export places Into \"" + dbf + "\" Type \"DBF\" Charset \"WindowsCyrillic\"");
  const std::string bytes = ictest::ReadWhole(dbf);
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9);  // the Cyrillic language driver
  EXPECT_EQ(cv::RememberedExportType(), 18);

  // An unknown character set keeps the options dialog open; Cancel there keeps the
  // defaults; the interchange type runs its own statement.
  g_echoed.clear();
  const std::string cvf = folder + "/again.cvf";
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(22)), cv::FwType(1152, cvf), cv::FwPress(1)}});
  ASSERT_EQ(cv::RunExportDialog(), 1) << ictest::FirstErrorText();
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Export places Into \"" + cvf + "\" Type \"CVF\"");
  EXPECT_TRUE(std::filesystem::exists(folder + "/again.cvd"));

  g_echoed.clear();
  const std::string plain = folder + "/plain.txt";
  cv::PushScriptedDialog({cv::kSaveDialogTemplate,
                          {cv::FwSelect(1136, cv::ExportPositionFromKind(4)), cv::FwPress(516),
                           cv::FwType(1152, plain), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kTextOptionsDialog,
                          {cv::FwType(3, ";"), cv::FwType(5, "NoSuchSet"), cv::FwPress(1), cv::FwPress(2)}});
  ASSERT_EQ(cv::RunExportDialog(), 1) << ictest::FirstErrorText();
  EXPECT_NE(cvtest::TakeShownMessages().find("NoSuchSet"), std::string::npos);
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], "Export places Into \"" + plain + "\" Type \"ASCII\" Charset \"" +
                             cv::CharsetName(cv::SystemCharset()) + "\"");

  // Cancel in the save dialog runs nothing.
  g_echoed.clear();
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunExportDialog(), 0);
  EXPECT_TRUE(g_echoed.empty());
}

}  // namespace
