// A file named on the launcher's command line is run under its own name. A name that holds
// a character the system's character set has no room for cannot be: it is refused with a
// message naming the character, not opened under a changed name (which said "File not
// found" of a file that is there), and the run fails.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace command_line_file_names_launcher_test {

using apptest::RunLauncher;

const char *kWorkspace = "!Workspace\n!Version 950\nPrint \"ran\"\n";

TEST(CommandLineFileNames, ANameTheSystemSetCannotHoldIsRefusedClearly) {
  struct Case {
    const char *name;     // UTF-8, as a shell hands it over
    const char *told;     // what standard error must hold ("" for a clean run)
  } cases[] = {
      {"Zo\xc3\xab.wor", ""},                      // e with diaeresis: the set holds it
      {"Zo\xc3\xab \xce\xa9.wor", "U+03A9"},       // Greek capital omega: it does not
      {"\xe5\x9c\xb0\xe5\x9b\xbe.wor", "U+5730"},  // a name wholly outside the set
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = cvtest::FreshFolder("command-line-file-names");
    cvtest::WriteWhole(folder + "/" + c.name, kWorkspace);
    const auto r = RunLauncher(std::string("'") + c.name + "'", "", "", folder);
    if (!*c.told) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "ran\n") << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot hold"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("File not found"), std::string::npos) << r.err;
  }
}

}  // namespace command_line_file_names_launcher_test
}  // namespace
