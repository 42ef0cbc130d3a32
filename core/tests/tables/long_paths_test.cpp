// Paths as long as the system takes them: tables opened, copied, registered, created and
// exported under a folder far deeper than 260 characters keep their whole names, relative
// names resolve against such a working folder (never against the root), and a name
// longer than the system takes is refused with 1299 and leaves nothing anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "open_table_support.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

namespace fs = std::filesystem;

// A folder below `root` whose path is about `length` characters long.
std::string DeepFolder(const std::string &root, std::size_t length) {
  std::string deep = root;
  while (deep.size() < length) {
    deep += "/" + std::string(90, 'p');
    fs::create_directory(deep);
  }
  return deep;
}

class LongPaths : public ::testing::Test {
 protected:
  void SetUp() override { home_ = fs::current_path().string(); }
  void TearDown() override {
    fs::current_path(home_);
    cvtest::CloseEverything();
  }
  std::string home_;
};

TEST_F(LongPaths, FilesUnderADeepFolderKeepTheirWholeNames) {
  const std::string deep = DeepFolder(cvtest::FreshFolder("long"), 700);
  cvtest::CopyFixtureTable("world/countries", deep);
  cvtest::WriteWhole(deep + "/codes.csv", "code,name\n1,one\n2,two\n");
  const struct {
    std::string statement;
    std::vector<std::string> made;  // below the deep folder
  } cases[] = {
      {"Open Table \"" + deep + "/countries.tab\" As countries", {}},
      {"Commit Table countries As \"" + deep + "/copy.tab\"", {"copy.tab", "copy.dat", "copy.map", "copy.id"}},
      {"Export countries Into \"" + deep + "/out.csv\" Type \"CSV\" Titles", {"out.csv"}},
      {"Register Table \"" + deep + "/codes.csv\" Type ASCII Delimiter \",\" Titles", {"codes.TAB"}},
      {"Create Table made (n Integer) File \"" + deep + "/made.tab\"", {"made.tab", "made.dat"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement.substr(0, 40));
    ASSERT_EQ(cvtest::RunText(c.statement), 1) << cvtest::FirstErrorText();
    for (const std::string &name : c.made) EXPECT_TRUE(fs::exists(deep + "/" + name)) << name;
  }
  cvtest::CloseEverything();
  for (const char *name : {"copy.tab", "codes.TAB", "made.tab"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cvtest::RunText("Open Table \"" + deep + "/" + name + "\""), 1) << cvtest::FirstErrorText();
  }
}

TEST_F(LongPaths, RelativeNamesResolveAgainstADeepWorkingFolder) {
  const std::string deep = DeepFolder(cvtest::FreshFolder("work"), 400);
  cvtest::WriteWhole(deep + "/rel.csv", "code,name\n1,one\n");
  fs::current_path(deep);
  ASSERT_EQ(cvtest::RunText("Create Table inwork (n Integer)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Register Table \"rel.csv\" Type ASCII Delimiter \",\" Titles"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Export inwork Into \"exported.csv\" Type \"CSV\""), 1) << cvtest::FirstErrorText();
  fs::current_path(home_);
  for (const char *name : {"inwork.tab", "rel.TAB", "exported.csv"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(deep + "/" + name));
    EXPECT_FALSE(fs::exists(std::string("/") + name)) << "never at the root";
  }
}

TEST_F(LongPaths, ANameLongerThanTheSystemTakesIsRefused) {
  const std::string root = cvtest::FreshFolder("toolong");
  const std::string deep = DeepFolder(root, 300);
  // A text in quotes holds less than such a name: it is put together in a variable.
  ASSERT_EQ(cvtest::RunText("Dim farFolder As String"), 1);
  ASSERT_EQ(cvtest::RunText("farFolder = \"" + deep + "\""), 1);
  std::size_t length = deep.size();
  while (length <= static_cast<std::size_t>(cv::kMaxPath)) {
    ASSERT_EQ(cvtest::RunText("farFolder = farFolder + \"/" + std::string(200, 'q') + "\""), 1);
    length += 201;
  }
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places"), 1);
  for (const std::string &statement :
       {std::string("Commit Table places As farFolder + \"/copy.tab\""),
        std::string("Export places Into farFolder + \"/out.csv\" Type \"CSV\""),
        std::string("Create Table far (n Integer) File farFolder + \"/far.tab\""),
        std::string("Register Table farFolder + \"/x.csv\" Type ASCII"),
        std::string("Open Table farFolder + \"/places.tab\"")}) {
    SCOPED_TRACE(statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 0);
    EXPECT_TRUE(cv::HasError(1299)) << cvtest::FirstErrorText();
  }
  cvtest::RunText("Undim farFolder");
  int entries = 0;
  for (const auto &e : fs::recursive_directory_iterator(root))
    entries += e.is_regular_file();
  EXPECT_EQ(entries, 0) << "nothing was made, cut or not";
}

}  // namespace
