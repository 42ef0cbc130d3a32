// The pen pattern and vector symbol files are found at the start and read when a pattern or
// a symbol is first needed: a run that draws nothing never opens them, and a damaged one is
// told when the drawing that needs it reads it (the start's own messages go nowhere, so the
// damage was once never told at all).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace support_files_launcher_test {

struct Case {
  const char *file;       // the support file
  std::string bytes;      // its damaged content
  const char *statements; // after the table is open and mapped
  const char *message;    // what the drawing tells
};

const Case kCases[] = {
    // A length that the file has, and pattern records that are not there.
    {"corvane.PEN", std::string("\x19\x00", 2) + "not a pattern file at a",
     "Set Map Layer 1 Display Global Global Line (2, 20, 255)\n", "The pen pattern file "},
    {"corvane.FNT", "not a symbol file", "Set Map Layer 1 Display Global Global Symbol (35, 255, 12)\n",
     "The symbol file "},
};

TEST(SupportFilesLauncher, ADamagedFileIsToldByTheDrawingThatReadsIt) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string folder = cvtest::FreshFolder("support_files_launcher");
    const std::string support = folder + "/data/Corvane/Corvane/Velstar/950";
    std::filesystem::create_directories(support);
    cvtest::WriteWhole(support + "/" + c.file, c.bytes);
    const std::string env = apptest::OwnUserFolders(folder, folder + "/home");
    // A run that draws nothing says nothing of it.
    const auto quiet = apptest::RunLauncher("", "Print 1\n", env, folder);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "1\n");
    EXPECT_EQ(quiet.err.find(c.message), std::string::npos) << quiet.err;
    // A drawing that needs it tells the damage, by the file's name, once, and draws.
    const std::string points = folder + "/points.tab";
    const std::string text = "Create Table points (id Integer) File \"" + points + "\"\n"
                             "Create Map For points CoordSys Earth Projection 1, 104\n"
                             "Insert Into points (id, obj) Values (1, CreateLine(-100, 40, -90, 45))\n"
                             "Insert Into points (id, obj) Values (2, CreatePoint(-95, 42))\n"
                             "Commit Table points\n"
                             "Map From points\n" + std::string(c.statements) +
                             "Save Window FrontWindow() As \"" + folder + "/one.png\" Type \"PNG\"\n"
                             "Save Window FrontWindow() As \"" + folder + "/two.png\" Type \"PNG\"\n"
                             "Print \"drawn\"\n";
    const auto drawn = apptest::RunLauncher("", text, env, folder);
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out, "drawn\n") << drawn.err;
    const std::size_t at = drawn.err.find(c.message);
    ASSERT_NE(at, std::string::npos) << drawn.err;
    EXPECT_NE(drawn.err.find(c.file, at), std::string::npos) << drawn.err;
    EXPECT_EQ(drawn.err.find(c.message, at + 1), std::string::npos) << drawn.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/two.png"));
  }
}

}  // namespace support_files_launcher_test
}  // namespace
