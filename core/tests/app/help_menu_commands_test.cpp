// The Help menu through the launcher: each command opens the program's help file with the
// desktop's opener, the file handed over as one argument; without an opener, or without the
// file, the run says so and nothing counts as shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace help_menu_commands_test {

struct Home {
  std::string dir, env, helpFile, opened;
};

// User folders of the run's own, the help file among the support files of this version
// when asked, and an opener on the PATH that notes what it was given.
Home MakeHome(const std::string &name, bool withHelpFile, bool withOpener) {
  Home h;
  h.dir = cvtest::FreshFolder(name);
  const std::string support = h.dir + "/data/Corvane/Corvane/Velstar/950";
  std::filesystem::create_directories(support);
  h.helpFile = support + "/ZodavozI.chm";
  if (withHelpFile) cvtest::WriteWhole(h.helpFile, "ITSF");
  h.opened = h.dir + "/opened.txt";
  const std::string bin = h.dir + "/bin";
  std::filesystem::create_directories(bin);
  if (withOpener) {
    const std::string opener = bin + "/xdg-open";
    cvtest::WriteWhole(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + h.opened +
                                   "'\necho >> '" + h.opened + "'\n");
    ::chmod(opener.c_str(), 0755);
  }
  h.env = "XDG_CONFIG_HOME='" + h.dir + "/config' XDG_DATA_HOME='" + h.dir + "/data' XDG_CACHE_HOME='" + h.dir +
          "/cache' PATH='" + bin + "'";
  return h;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HelpMenuCommands, EachCommandOpensTheHelpFileWithTheDesktopsOpener) {
  const Home h = MakeHome("help_menu_opener", true, true);
  // Topics, How to Use Help, Contents, Search, help on the front window (none, then a map).
  const std::string states = cvtest::CopyFixtureTable("us/states", h.dir);
  auto r = apptest::RunLauncher("", "Run Menu Command 1201\nRun Menu Command 1202\nRun Menu Command 1203\n"
                                    "Run Menu Command 1204\nRun Menu Command 1206\n"
                                    "Open Table \"" + states + "\" As states\nMap From states\n"
                                    "Run Menu Command 1206\n",
                                h.env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::string one = "[" + h.helpFile + "]\n";
  std::string six;
  for (int i = 0; i < 6; ++i) six += one;
  EXPECT_EQ(ReadAll(h.opened), six);
}

TEST(HelpMenuCommands, WithoutAnOpenerOrAFileTheRunSaysSo) {
  struct Case {
    const char *name;
    bool file, opener;
    const char *said;
  } cases[] = {
      {"no opener", true, false, "xdg-open is missing"},
      {"no file", false, true, "Cannot open the help file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Home h = MakeHome(std::string("help_menu_") + (c.file ? "file" : "nofile"), c.file, c.opener);
    auto r = apptest::RunLauncher("", "Run Menu Command 1203\nRun Menu Command 1206\n", h.env);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(h.opened), "");
  }
}

// A program's own help file: Set Window Help File opens it, Contents and ID show it again,
// Off and Hide close help (the viewer has nothing to close), Open Window Help shows the
// program's help file.
TEST(HelpMenuCommands, TheHelpWindowStatementsOpenTheirFiles) {
  const Home h = MakeHome("help_window", true, true);
  const std::string own = h.dir + "/own help.chm";
  cvtest::WriteWhole(own, "ITSF");
  auto r = apptest::RunLauncher("", "Set Window Help File \"" + own + "\"\nSet Window Help Contents\n"
                                    "Set Window Help ID 5\nSet Window Help Off\nSet Window Help Hide\n"
                                    "Open Window Help\nClose Window Help\n",
                                h.env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadAll(h.opened), "[" + own + "]\n[" + own + "]\n[" + own + "]\n[" + h.helpFile + "]\n");
  // A file that is not there is forgotten: the program's help file is shown instead.
  r = apptest::RunLauncher("", "Set Window Help File \"" + h.dir + "/none.chm\" Permanent\nSet Window Help Contents\n",
                           h.env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadAll(h.opened), "[" + own + "]\n[" + own + "]\n[" + own + "]\n[" + h.helpFile + "]\n[" + h.helpFile + "]\n");
}

}  // namespace help_menu_commands_test
}  // namespace
