// Every statement that writes a file refuses a name that is a folder or has no file name
// of its own ("dir/", "..", ".", "dir/.tab", an existing folder): were it taken, the
// extension put on it would make hidden files such as "dir/.tab" or "..dat". The name is
// refused before anything is written: the folders hold exactly the files they held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_name_for_writing.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "statement_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class FileNameForWriting : public cvtest::StatementFolderTest {
 protected:
  FileNameForWriting() : StatementFolderTest("file-name-writing") {}

  // Every file below the folder, with its size.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir_))
      names.insert(e.path().string() + (e.is_regular_file() ? ":" + std::to_string(e.file_size()) : "/"));
    return names;
  }

  static std::string Replace(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  }
};

TEST_F(FileNameForWriting, EveryWriterRefusesANameThatIsNoFile) {
  OpenCopy("world", "places");
  fs::create_directories(dir_ + "/sub");
  { std::ofstream(dir_ + "/r.txt") << "a\n1\n"; }
  ASSERT_EQ(Do("Map From places"), 1) << cvtest::FirstErrorText();
  // NAME stands for the name given, DIR for the test's folder.
  const std::vector<std::string> statements = {
      "Create Table fresh (a Integer) File \"NAME\"",
      "Create Table fresh (a Integer) File \"NAME\" Type DBF",
      "Commit Table places As \"NAME\"",
      "Commit Table places As \"NAME\" Type DBF",
      "Export places Into \"NAME\"",
      "Export places Into \"NAME\" Type \"DBF\"",
      "Save Workspace As \"NAME\"",
      "Import \"DIR/none.mif\" Into \"NAME\"",
      "Register Table \"DIR/r.txt\" Type ASCII Titles Into \"NAME\"",
      "Save File \"DIR/r.txt\" As \"NAME\"",
      "Rename File \"DIR/r.txt\" As \"NAME\"",
      "Create Report From Table places Into \"NAME\"",
      "Save Window FrontWindow() As \"NAME\" Type \"PNG\"",
      "Save Cws Window (FrontWindow()) Default FrontWindow() As \"NAME\"",
      "PrintWin Window FrontWindow() File \"NAME\" Overwrite",
      "Create Grid From places With code Into \"NAME\" Inflect 0 Cell Size 0.5 Interpolate With \"IDW\" Using 0",
  };
  const std::vector<std::string> names = {"DIR/",   "DIR/sub/", "DIR/sub",  "DIR/..",   "DIR/.",
                                          "DIR/.tab", "DIR/..tab", "DIR\\", "DIR/sub/..", "DIR/ . "};
  const std::set<std::string> before = Listing();
  for (const std::string &statement : statements) {
    for (const std::string &name : names) {
      const std::string text = Replace(Replace(statement, "NAME", name), "DIR", dir_);
      SCOPED_TRACE(text);
      EXPECT_EQ(Do(text), 0);
      EXPECT_TRUE(Posted(cv::kMsgNotAFileName));
      EXPECT_EQ(Listing(), before);
    }
  }
  // A name of a file is written as ever.
  EXPECT_EQ(Do("Commit Table places As \"" + dir_ + "/sub/copy\""), 1);
  EXPECT_TRUE(fs::exists(dir_ + "/sub/copy.tab"));
}

// A table opened from a file with no name of its own gets no hidden side files, and a
// table file naming a folder as its data is refused when opened, so that no save writes
// through that name.
TEST_F(FileNameForWriting, NamesReadFromFilesDoNotMakeHiddenFiles) {
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
  {
    fs::copy_file(cvtest::FixturePath(std::string("world/places") + ext), dir_ + "/." + ext);
    fs::permissions(dir_ + "/." + ext, fs::perms::owner_write, fs::perm_options::add);
  }
  fs::create_directories(dir_ + "/sub");
  {
    std::ofstream(dir_ + "/folder.tab") << "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n"
                                           "  File \"sub\"\n  Type DBF Charset \"WindowsLatin1\"\n"
                                           "  Fields 1\n    code Integer ;\n";
    std::ofstream(dir_ + "/up.tab") << "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n"
                                       "  File \"..\"\n  Type DBF Charset \"WindowsLatin1\"\n"
                                       "  Fields 1\n    code Integer ;\n";
  }
  const std::set<std::string> before = Listing();
  ASSERT_EQ(Do("Open Table \"" + dir_ + "/..tab\" As odd"), 1) << cvtest::FirstErrorText();
  for (const char *statement : {"Create Index On odd(Name)", "Create Map For odd CoordSys Earth Projection 1, 104"}) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(Do(statement), 0);
    EXPECT_TRUE(Posted(cv::kMsgNotAFileName));
  }
  EXPECT_EQ(Listing(), before);
  for (const char *file : {"folder.tab", "up.tab"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Do("Open Table \"" + dir_ + "/" + file + "\""), 0);
    EXPECT_TRUE(Posted(cv::kMsgNotAFileName));
    EXPECT_EQ(Listing(), before);
  }
}

}  // namespace
