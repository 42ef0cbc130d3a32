// The Universal Data command: the statements it composes (aliases, view statements, the
// password kept out of every echoed statement) and the command run through its two
// dialogs on a GeoPackage of three layers: the layers kept are registered, opened and
// shown, the one skipped is not; Back returns to the source dialog; Cancel registers
// nothing; the refresh command reloads the chosen translator tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands_support.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "commands/universal_data_command.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;
namespace fs = std::filesystem;

namespace {
namespace universal_data_command_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/translator/";

TEST(UniversalDataStatements, AliasesAreValidAndShort) {
  struct Case {
    const char *featureType;
    int counterBefore;
    const char *alias;
    int counterAfter;
  };
  const Case cases[] = {
      {"roads", 1, "roads", 1},
      {"2009roads", 1, "_2009roads", 1},
      {"a_feature_type_of_forty_characters_long", 1, "a_feature_type_of_forty_char_1", 2},
      {"a_feature_type_of_forty_characters_long", 12, "a_feature_type_of_forty_cha_12", 13},
  };
  for (const Case &c : cases) {
    int counter = c.counterBefore;
    const std::string alias = cv::UniversalDataAlias(c.featureType, &counter);
    EXPECT_EQ(alias, c.alias) << c.featureType;
    EXPECT_LE(alias.size(), 30u);
    EXPECT_EQ(counter, c.counterAfter) << c.featureType;
  }
}

TEST(UniversalDataStatements, APasswordTravelsOnlyInStatementsThatAreNotEchoed) {
  cv::UniversalDataChoices c;
  c.format = "PostgreSQL";
  c.dataSet = "PG:dbname=gis";
  c.database = true;
  c.settings = {"UserName", "joe", "Password", "hunter2"};
  c.folder = "/tmp/tables/";
  c.viewChoice = 16;
  c.layers = {{"public.roads", "roads.tab", "roads", true},
              {"public.rivers", "rivers.tab", "rivers", false},
              {"public.towns", "towns.tab", "towns", true}};
  int counter = 1;
  const auto statements = cv::ComposeUniversalDataStatements(c, &counter);
  ASSERT_EQ(statements.size(), 6u);
  for (const auto &s : statements) {
    if (s.text.find("hunter2") != std::string::npos) { EXPECT_FALSE(s.echo) << s.text; }
    EXPECT_EQ(s.text.find("rivers"), std::string::npos) << s.text;  // unchecked
  }
  EXPECT_EQ(statements[0].kind, 1);
  EXPECT_NE(statements[0].text.find("Type \"FME\" Format \"PostgreSQL\" Schema \"public.roads\" Database "),
            std::string::npos)
      << statements[0].text;
  EXPECT_EQ(statements[1].text, "Open Table \"/tmp/tables/roads.tab\" Password \"hunter2\"");
  EXPECT_EQ(statements[2].text, "Map From \"roads\"");
  EXPECT_EQ(statements[5].text, "Add Map Auto Layer \"towns\"");
  // Without a password everything is echoed, as typed.
  c.settings = {"UserName", "joe"};
  for (const auto &s : cv::ComposeUniversalDataStatements(c, &counter)) EXPECT_TRUE(s.echo) << s.text;
}

class UniversalDataCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder = cvtest::FreshFolder("universal");
    out = cvtest::FreshFolder("universal_out");
    data = folder + "/world.gpkg";
    fs::copy_file(kData + "world.gpkg", data, fs::copy_options::overwrite_existing);
    fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  }
  void TearDown() override { CloseAll(); }
  void Source(const std::string &dataSet) {
    Script(9490, {cv::FwValue(4, "GPKG"), cv::FwValue(6, dataSet), cv::FwPress(1)});
  }
  std::string folder, out, data;
};

TEST_F(UniversalDataCommand, TheLayersKeptAreRegisteredOpenedAndBrowsed) {
  Source(data);
  // Skip the second layer (places), browse the others.
  Script(9500, {cv::FwSelect(11, 1), cv::FwPress(26), cv::FwValue(20, out), cv::FwValue(17, "New Browser"),
                cv::FwPress(1)});
  ASSERT_EQ(RunStatement("Run Menu Command 126"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(fs::exists(out + "/countries.tab"));
  EXPECT_TRUE(fs::exists(out + "/borders.tab"));
  EXPECT_FALSE(fs::exists(out + "/places.tab"));
  EXPECT_EQ(PrintValue("TableInfo(countries, 8)"), "177");
  EXPECT_EQ(PrintValue("TableInfo(borders, 8)"), "177");
  EXPECT_EQ(CountWindowsOfType(cv::kWinBrowser), 2);
  // The refresh command reloads the one chosen.
  Script(2647, {cv::FwSelect(4, 0), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 426"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(countries, 8)"), "177");
}

TEST_F(UniversalDataCommand, BackAndCancelRegisterNothing) {
  // A data set the format cannot read is reported and the source dialog comes back.
  Source(folder + "/missing.gpkg");
  Source(data);
  Script(9500, {cv::FwValue(20, out), cv::FwPress(25)});  // Back
  Script(9490, {cv::FwPress(2)});                          // Cancel
  EXPECT_EQ(RunStatement("Run Menu Command 126"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(fs::is_empty(out));
  // A folder that cannot be written keeps the dialog open; Cancel then ends it.
  Source(data);
  Script(9500, {cv::FwValue(20, folder + "/no/such/folder"), cv::FwPress(1), cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 126"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace universal_data_command_test
}  // namespace
