// Compiled programs in a launcher run as a user starts them: a resident program's end
// handler runs however the application ends, and a program knows the folder of its own
// file whatever name started it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_support.h"
#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace program_session_launcher_test {

using apptest::RunLauncher;

// Assembles the listing into the folder's file; its path.
std::string WriteProgramIn(const std::string &folder, const std::string &name, const std::string &listing) {
  std::string error;
  const std::string bytes = cvtest::AssembleProgram(listing, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out << bytes;
  return folder + "/" + name;
}

// Stays loaded for its selection handler; its end handler says so.
const char *kResident = R"(
proc Main
  code 252 kw:Print 253 "loaded" 255 254 248
endproc
proc SelChangedHandler
  code 248
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";

// Ends the application from its main procedure.
const char *kEndsTheApplication = R"(
proc Main
  code 252 kw:Print 253 "running" 255 254
       228 w:0
       252 kw:Print 253 "not reached" 255 254 248
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";

TEST(ProgramSessionLauncher, AResidentProgramsEndHandlerRunsHoweverTheApplicationEnds) {
  const std::string folder = cvtest::FreshFolder("program-end-handler");
  WriteProgramIn(folder, "resident.lxx", kResident);
  WriteProgramIn(folder, "ender.lxx", kEndsTheApplication);
  struct Case {
    const char *what;
    std::string input;
    std::string out;
  } cases[] = {
      {"the end of input", "Run Application \"resident.lxx\"\nPrint \"typed\"\n", "loaded\ntyped\nended\n"},
      {"End Corvane", "Run Application \"resident.lxx\"\nEnd Corvane\nPrint \"never\"\n", "loaded\nended\n"},
      {"End Corvane Interactive", "Run Application \"resident.lxx\"\nEnd Corvane Interactive\n", "loaded\nended\n"},
      {"Terminate Application", "Run Application \"resident.lxx\"\nTerminate Application \"resident.lxx\"\nPrint \"after\"\n",
       "loaded\nended\nafter\n"},
      {"End Corvane in the program", "Run Application \"ender.lxx\"\nPrint \"never\"\n", "running\nended\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto r = RunLauncher("", c.input, "", folder);
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // A program named on the command line ends with the run as well.
  auto r = RunLauncher("resident.lxx", "Print \"typed\"\n", "", folder);
  EXPECT_EQ(r.out, "loaded\ntyped\nended\n") << r.err;
  EXPECT_EQ(r.status, 0);
}

const char *kTellsItsFolder = R"(
proc Main
  code 252 kw:Print 253 245 fn:ApplicationDirectory$ 0 255 254 248
endproc
)";

TEST(ProgramSessionLauncher, ApplicationDirectoryIsTheFolderOfTheProgramsFileWhateverNameStartedIt) {
  const std::string folder = std::filesystem::canonical(cvtest::FreshFolder("program-folder")).string();
  WriteProgramIn(folder, "tells.lxx", kTellsItsFolder);
  WriteProgramIn(folder, "sub/tells.lxx", kTellsItsFolder);
  struct Case {
    std::string args, input, out;
  } cases[] = {
      {"", "Run Application \"tells.lxx\"\n", folder + "/\n"},
      {"", "Run Application \"sub/tells.lxx\"\n", folder + "/sub/\n"},
      {"", "Run Application \"./sub/../tells.lxx\"\n", folder + "/\n"},
      {"", "Run Application \"" + folder + "/sub/tells.lxx\"\n", folder + "/sub/\n"},
      {"tells.lxx", "", folder + "/\n"},
      {"sub/tells.lxx", "", folder + "/sub/\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args + c.input);
    auto r = RunLauncher(c.args, c.input, "", folder);
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // Typed, no program runs: the folder is empty.
  auto r = RunLauncher("", "Print \"[\" + ApplicationDirectory$() + \"]\"\n", "", folder);
  EXPECT_EQ(r.out, "[]\n") << r.err;
}

}  // namespace program_session_launcher_test
}  // namespace
