// File > Open of a foreign file: the options of its kind asked, the Register Table
// statement they mean, the .TAB written and the table opened; kinds not registered yet say
// so and write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands_support.h"
#include "commands/register_table_dialogs.h"
#include "coordsys/coordsys.h"
#include "tables/open_tables.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace register_table_dialogs_test {

class RegisterTableDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("register");
  }
  void TearDown() override { CloseAll(); }
  // A writable copy of a fixture file.
  std::string Copy(const std::string &relative) {
    namespace fs = std::filesystem;
    const fs::path from = cvtest::FixturePath(relative);
    const fs::path to = fs::path(folder_) / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    return to.string();
  }
  // File > Open of one file of the kind chosen in the dialog's type list, then the
  // dialogs that follow it.
  int Open(const std::string &file, const char *kind, const std::vector<std::pair<unsigned, std::vector<cv::FwScriptStep>>> &then) {
    Script(0, {cv::FwValue(1136, kind), cv::FwType(1152, "\"" + file + "\""), cv::FwValue(514, "New Browser"),
               cv::FwPress(1)});
    for (const auto &d : then) Script(d.first, d.second);
    return RunStatement("Run Menu Command 102");
  }
  std::string folder_;
};

TEST_F(RegisterTableDialogs, TheStatementOfEachKind) {
  cv::RegistrationChoices dbf;
  dbf.fileKind = 18;
  dbf.charset = "WindowsLatin1";
  cv::RegistrationChoices text;
  text.fileKind = 4;
  text.charset = "UTF-8";
  text.delimiter = ';';
  text.titles = true;
  cv::RegistrationChoices csv;
  csv.fileKind = 85;
  csv.charset = "UTF-8";
  csv.titles = true;
  cv::RegistrationChoices shp;
  shp.fileKind = 76;
  shp.charset = "WindowsLatin1";
  cv::RegistrationChoices shpCs = shp;
  shpCs.coordSys = "CoordSys Earth Projection 1, 104";
  shpCs.persistentCache = true;
  struct Case {
    const cv::RegistrationChoices *choices;
    const char *data, *statement;
  } cases[] = {
      {&dbf, "/d/a.dbf", "Register Table \"/d/a.dbf\" TYPE DBF Charset \"WindowsLatin1\" Into \"/d/a.TAB\""},
      {&text, "/d/a.txt",
       "Register Table \"/d/a.txt\" TYPE ASCII Delimiter 59 Titles Charset \"UTF-8\" Into \"/d/a.TAB\""},
      {&csv, "/d/a.csv",
       "Register Table \"/d/a.csv\" TYPE ASCII Delimiter 44 Titles Charset \"UTF-8\" Into \"/d/a.TAB\""},
      {&shp, "/d/a.shp",
       "Register Table \"/d/a.shp\" TYPE SHAPEFILE Charset \"WindowsLatin1\" CoordSys Auto PersistentCache Off "
       "Into \"/d/a.TAB\""},
      {&shpCs, "/d/a \"b\".shp",
       "Register Table \"/d/a \"\"b\"\".shp\" TYPE SHAPEFILE Charset \"WindowsLatin1\" CoordSys Earth Projection 1, "
       "104 PersistentCache On Into \"/d/a.TAB\""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cv::ComposeRegisterStatement(c.data, "/d/a.TAB", *c.choices), c.statement) << c.data;
}

// Each kind through File > Open: its dialog, the .TAB beside the file (a shapefile's where
// the save dialog says), the table open with the file's rows.
TEST_F(RegisterTableDialogs, OpenRegistersThenOpens) {
  const std::string dbf = Copy("shape/states.dbf");
  EXPECT_EQ(Open(dbf, "dBASE DBF", {{2720, {cv::FwType(5, "WindowsLatin1"), cv::FwPress(1)}}}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/states.TAB"));
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), "56");
  RunStatement("Close Table states");

  const std::string csv = Copy("text/places.csv");
  EXPECT_EQ(Open(csv, "Comma Delimited CSV", {{2710, {cv::FwType(5, "UTF-8"), cv::FwCheck(4, 1), cv::FwPress(1)}}}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(places, 8)"), "177");
  EXPECT_EQ(PrintValue("ColumnInfo(places, \"COL4\", 1)"), "name");
  RunStatement("Close Table places");

  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) Copy(std::string("shape/places") + ext);
  const std::string shp = folder_ + "/places.shp";
  const std::string tab = folder_ + "/shape_places.tab";
  EXPECT_EQ(Open(shp, "ESRI Shapefiles", {{0, {cv::FwType(1152, tab), cv::FwPress(1)}}, {2725, {cv::FwPress(1)}}}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(tab));
  EXPECT_EQ(PrintValue("TableInfo(shape_places, 8)"), "177");
}

// The Open dialog's copy box: a text or worksheet file is saved as a native table beside
// it and that table opened; the file itself stays as it was and no temporary table is left
// open. A native table chosen with the box ticked opens as it is.
TEST_F(RegisterTableDialogs, TheCopyBoxOpensANativeCopy) {
  const std::string csv = Copy("text/places.csv");
  const std::string before = cvtest::ReadWhole(csv);
  Script(0, {cv::FwValue(1136, "Comma Delimited CSV"), cv::FwCheck(515, 1), cv::FwType(1152, "\"" + csv + "\""),
             cv::FwValue(514, "New Browser"), cv::FwPress(1)});
  Script(2710, {cv::FwType(5, "UTF-8"), cv::FwCheck(4, 1), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 102"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string tab = cvtest::ReadWhole(folder_ + "/places.TAB");
  EXPECT_NE(tab.find("Type NATIVE"), std::string::npos) << tab;
  EXPECT_EQ(tab.find("places.csv"), std::string::npos) << tab;
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/places.DAT"));
  EXPECT_EQ(cvtest::ReadWhole(csv), before);
  EXPECT_EQ(PrintValue("NumTables()"), "1");
  EXPECT_EQ(PrintValue("TableInfo(places, 8)"), "177");
  EXPECT_EQ(PrintValue("ColumnInfo(places, \"COL4\", 1)"), "name");
  // The copy is a table of its own: an edit saved goes into it, not into the text.
  EXPECT_EQ(RunStatement("Update places Set name = \"Renamed\" Where RowID = 1"), 1);
  EXPECT_EQ(RunStatement("Commit Table places"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(cvtest::ReadWhole(csv), before);
  RunStatement("Close Table places");

  // The box stays ticked for the next Open; a native table opens as it is.
  const std::string native = cvtest::CopyFixtureTable("us/states", folder_);
  Script(0, {cv::FwValue(1136, "Corvane Tables"), cv::FwType(1152, "\"" + native + "\""), cv::FwValue(514, "New Browser"),
             cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 102"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(PrintValue("NumTables()"), "1");
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), "56");
  RunStatement("Close Table states");

  // Cleared, the text is registered in place again.
  const std::string other = folder_ + "/others.csv";
  std::filesystem::copy_file(csv, other);
  Script(0, {cv::FwValue(1136, "Comma Delimited CSV"), cv::FwCheck(515, 0), cv::FwType(1152, "\"" + other + "\""),
             cv::FwValue(514, "New Browser"), cv::FwPress(1)});
  Script(2710, {cv::FwType(5, "UTF-8"), cv::FwCheck(4, 1), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 102"), 1) << cvtest::TakeShownMessages();
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/others.TAB").find("others.csv"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/others.DAT"));
}

// A shapefile whose .prj is missing, or names a system that has no form here, is not
// refused after its dialog: the dialog offers the preferences' table system (its own
// system cannot be chosen) and the table opens in it. The statement that asks for the
// shapefile's own system still refuses it, and writes no table.
TEST_F(RegisterTableDialogs, AShapefileWithoutAUsablePrjOpensInTheOfferedSystem) {
  for (const char *ext : {".shp", ".shx", ".dbf", ".cpg"}) Copy(std::string("shape/places") + ext);
  const std::string shp = folder_ + "/places.shp";
  cv::CoordSys preferred{};
  cv::PreferredCoordSys(&preferred);
  char want[512] = "";
  cv::CoordSysToText(&preferred, want, sizeof want, 1);
  const struct {
    const char *prj;  // "" for none
  } cases[] = {
      {""},
      {"PROJCS[\"World_Equidistant_Cylindrical\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
       "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
       "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Equidistant_Cylindrical\"],"
       "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
       "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],UNIT[\"Meter\",1.0]]"},
  };
  int n = 0;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.prj);
    std::filesystem::remove(folder_ + "/places.prj");
    if (k.prj[0]) cvtest::WriteWhole(folder_ + "/places.prj", k.prj);
    const std::string tab = folder_ + "/offered" + std::to_string(++n) + ".tab";
    unsigned error = 0;
    Script(0, {cv::FwValue(1136, "ESRI Shapefiles"), cv::FwType(1152, "\"" + shp + "\""),
               cv::FwValue(514, "New Browser"), cv::FwPress(1)});
    Script(0, {cv::FwType(1152, tab), cv::FwPress(1)});
    Script(2725, {cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 102", &error), 1) << error << cvtest::TakeShownMessages();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    const std::string alias = "offered" + std::to_string(n);
    EXPECT_EQ(PrintValue("TableInfo(" + alias + ", 8)"), "177");
    cv::TableRecord *t = cv::FindTable(alias.c_str());
    cv::CoordSys cs{};
    ASSERT_TRUE(t && cv::GetTableCoordSys(t, &cs));
    char got[512] = "";
    cv::CoordSysToText(&cs, got, sizeof got, 1);
    EXPECT_STREQ(got, want);
    RunStatement("Close Table " + alias);

    const std::string refused = folder_ + "/refused" + std::to_string(n) + ".tab";
    EXPECT_EQ(RunStatement("Register Table \"" + shp + "\" Type SHAPEFILE Charset \"WindowsLatin1\" "
                           "CoordSys Auto Into \"" + refused + "\"", &error), 0);
    EXPECT_EQ(error, 1707u);
    EXPECT_FALSE(std::filesystem::exists(refused));
  }
}

// A wrong option keeps the dialog open with the reason; Cancel writes nothing and is no
// failure; a kind that is not registered yet says so.
TEST_F(RegisterTableDialogs, RefusalsAndCancel) {
  const std::string csv = Copy("text/places.csv");
  EXPECT_EQ(Open(csv, "Comma Delimited CSV", {{2710, {cv::FwType(5, "NoSuchCharset"), cv::FwPress(1), cv::FwPress(2)}}}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find("NoSuchCharset is not the name of a character set"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/places.TAB"));
  const std::string xls = folder_ + "/book.xls";
  cvtest::WriteWhole(xls, "not a workbook");
  unsigned error = 0;
  Script(0, {cv::FwValue(1136, "Microsoft Excel"), cv::FwType(1152, "\"" + xls + "\""), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 102", &error), 0);
  EXPECT_NE(error, 0u);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/book.TAB"));
}

}  // namespace register_table_dialogs_test
}  // namespace
