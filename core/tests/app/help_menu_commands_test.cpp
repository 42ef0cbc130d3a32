// The Help menu through the launcher: the program's help is the user's guide the build made
// into HTML pages beside the program, and each command, Help on a window and a dialog's
// Help button open the page of their topic with the desktop's opener, as one file: address;
// a help file a program set goes to the opener as it is. Without an opener the run says so
// and nothing counts as shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/guide_help.h"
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

// The guide's pages as the build made them beside the program.
std::string GuidePage(const std::string &page) {
  return "file://" + std::filesystem::path(std::string(CV_BINARY_DIR) + "/share/corvane/guide/" + page)
                         .lexically_normal()
                         .string();
}

TEST(HelpMenuCommands, EachCommandOpensTheGuidesPageWithTheDesktopsOpener) {
  // A compiled help file among the support files is not what the help shows on this system.
  const Home h = MakeHome("help_menu_opener", true, true);
  // Topics, How to Use Help, Contents, Search, help on the front window (none, a map, a
  // browser), then the Help button of Options > Preferences > System Settings.
  const std::string states = cvtest::CopyFixtureTable("us/states", h.dir);
  const std::string answers = h.dir + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 4110\npress 19\ncancel\n");
  auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                "Run Menu Command 1201\nRun Menu Command 1202\nRun Menu Command 1203\n"
                                "Run Menu Command 1204\nRun Menu Command 1206\n"
                                "Open Table \"" + states + "\" As states\nMap From states\n"
                                "Run Menu Command 1206\nBrowse * From states\nRun Menu Command 1206\n"
                                "Run Menu Command 210\n",
                                h.env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const std::string index = "[" + GuidePage("index.html") + "]\n";
  EXPECT_EQ(ReadAll(h.opened), index + index + index + index + index + "[" + GuidePage("04-maps.html") + "]\n[" +
                                   GuidePage("06-windows-output.html") + "#browsers]\n[" +
                                   GuidePage("17-preferences.html") + "]\n");
}

// The table of topics picks the first line holding the id, by kind; an id no line holds, a
// page the build did not make and the contents open the index; the path and the anchor
// are percent-encoded, so that no name reads as a query, a fragment or a second address.
TEST(HelpMenuCommands, TheTableOfTopicsGivesThePageAndTheEncodedAddress) {
  const std::string folder = cvtest::FreshFolder("help_topics") + "/a b#c%41?d";
  std::filesystem::create_directories(folder);
  for (const char *page : {"index", "maps", "themes"}) cvtest::WriteWhole(folder + "/" + page + ".html", "<p>");
  cvtest::WriteWhole(folder + "/help_topics.txt",
                     "# comment\n"
                     "dialog 100-199 maps first # the first line wins\n"
                     "dialog 150 themes second\n"
                     "command 307 themes the-wizard\n"
                     "window 1 maps\n"
                     "topic 9000 themes a%b?c\n"
                     "dialog 300 missing\n"
                     "bad line\n");
  const std::string base = "file://" + cv::EncodeUrlPart(folder, true);
  EXPECT_NE(base.find("/a%20b%23c%2541%3Fd"), std::string::npos) << base;
  struct Case {
    bool contents;
    unsigned id;
    std::string url;
  } cases[] = {
      {false, 150, base + "/maps.html#first"},
      {false, 100, base + "/maps.html#first"},
      {false, 0x10000 + 307, base + "/themes.html#the-wizard"},
      {false, 0x10000 + 150, base + "/index.html"},
      {false, 0x20000 + 1, base + "/maps.html"},
      {false, 9000, base + "/themes.html#a%25b%3Fc"},
      {false, 300, base + "/index.html"},
      {false, 600, base + "/index.html"},
      {true, 150, base + "/index.html"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(cv::GuideTopicUrl(folder, c.contents, c.id), c.url);
  }
}

TEST(HelpMenuCommands, WithoutAnOpenerTheRunSaysSo) {
  struct Case {
    const char *name;
    bool file, opener;
    const char *said;
  } cases[] = {
      {"no opener", true, false, "xdg-open is missing"},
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
// program's help, the guide.
TEST(HelpMenuCommands, TheHelpWindowStatementsOpenTheirFiles) {
  const Home h = MakeHome("help_window", true, true);
  const std::string own = h.dir + "/own help.chm";
  cvtest::WriteWhole(own, "ITSF");
  auto r = apptest::RunLauncher("", "Set Window Help File \"" + own + "\"\nSet Window Help Contents\n"
                                    "Set Window Help ID 5\nSet Window Help Off\nSet Window Help Hide\n"
                                    "Open Window Help\nClose Window Help\n",
                                h.env);
  EXPECT_EQ(r.err, "");
  const std::string guide = "[" + GuidePage("index.html") + "]\n";
  EXPECT_EQ(ReadAll(h.opened), "[" + own + "]\n[" + own + "]\n[" + own + "]\n" + guide);
  // A file that is not there is forgotten: the program's help file is shown instead.
  r = apptest::RunLauncher("", "Set Window Help File \"" + h.dir + "/none.chm\" Permanent\nSet Window Help Contents\n",
                           h.env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadAll(h.opened), "[" + own + "]\n[" + own + "]\n[" + own + "]\n" + guide + guide);
}

}  // namespace help_menu_commands_test
}  // namespace
