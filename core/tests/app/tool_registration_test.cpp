// Tool registration at the per-user set-up: the tool list of a folder names the programs
// beside it; those with a title, a description and a number are registered under the
// system's owner with a stand-in tool table, a refused one is reported, and without a tool
// table nothing is claimed. The profile reader takes hostile text without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/paths.h"
#include "test_support.h"
#include "app/tool_registration.h"

namespace {

std::vector<std::string> g_calls;
int RegisterTool(const char *title, const char *description, const char *path, const char *owner,
                 long number) {
  std::string p = path;
  // Only the file name is kept, so the expected lines don't depend on the test folder. With no
  // slash, npos + 1 wraps to 0 and the whole path stays.
  g_calls.push_back(std::string(title) + "|" + description + "|" + p.substr(p.find_last_of('/') + 1) +
                    "|" + owner + "|" + std::to_string(number));
  // The title "Refused" is the one that makes the hook fail; the call is recorded all the same.
  return std::string(title) != "Refused";
}
void UnregisterAll(const char *owner) { g_calls.push_back(std::string("unregister ") + owner); }

struct StandIn {
  StandIn() {
    g_calls.clear();
    cv::ToolTableHooks h;
    h.registerTool = RegisterTool;
    h.unregisterAllByOwner = UnregisterAll;
    cv::SetToolTableHooks(h);
    cvtest::TakeShownMessages();
  }
  ~StandIn() { cv::SetToolTableHooks(cv::ToolTableHooks{}); }
};

// Sections match files whatever the case, so [grid] finds GRID.lxx. NoFlags lacks a number,
// Missing has no file and Other.lxx has no section, so none of these reaches the hook.
TEST(ToolRegistration, ProgramsOfTheToolListAreRegistered) {
  StandIn s;
  const std::string folder = cvtest::FreshFolder("tools");
  cvtest::WriteWhole(folder + "/tools.ini",
                     "; the tools of this folder\r\n"
                     "[Ruler]\r\nTitle = Ruler\r\nDescription=Measures distances\r\nFlags=3\r\n"
                     "[grid]\nTITLE=Grid maker\ndescription=Makes grids\nflags=  7\nflags=9\n"
                     "[NoFlags]\nTitle=x\nDescription=y\n"
                     "[Refuse]\nTitle=Refused\nDescription=z\nFlags=1\n"
                     "[Missing]\nTitle=Gone\nDescription=no file\nFlags=1\n");
  for (const char *name : {"Ruler.LXX", "GRID.lxx", "NoFlags.lxx", "Refuse.lxx", "Other.lxx", "notes.txt"})
    cvtest::WriteWhole(folder + "/" + name, "x");
  // The result is 1 even though one tool is refused.
  EXPECT_EQ(cv::RegisterFolderTools(folder.c_str()), 1);
  // The calls come in alphabetical order, not the list's. Grid has 7 because the first of its two
  // flags lines wins.
  const std::vector<std::string> expected = {
      "Grid maker|Makes grids|GRID.lxx|Corvane|7",
      "Refused|z|Refuse.lxx|Corvane|1",
      "Ruler|Measures distances|Ruler.LXX|Corvane|3",
  };
  EXPECT_EQ(g_calls, expected);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("Refuse.lxx"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Ruler"), std::string::npos) << shown;
}

TEST(ToolRegistration, WithoutAListOrATableNothingIsClaimed) {
  const std::string folder = cvtest::FreshFolder("tools-none");
  cvtest::WriteWhole(folder + "/Ruler.lxx", "x");
  {
    StandIn s;
    EXPECT_EQ(cv::RegisterFolderTools(folder.c_str()), 1);  // no tools.ini
    EXPECT_TRUE(g_calls.empty());
  }
  cvtest::WriteWhole(folder + "/tools.ini", "[Ruler]\nTitle=R\nDescription=D\nFlags=1\n");
  // The list is emptied by hand here, as no StandIn is alive to do it.
  g_calls.clear();
  EXPECT_EQ(cv::RegisterFolderTools(folder.c_str()), 1);  // no tool table installed
  EXPECT_TRUE(g_calls.empty());
}

TEST(ToolRegistration, TheSetUpUnregistersTheOwnersToolsFirst) {
  StandIn s;
  cv::InitUserFolders();
  cv::RegisterSetupTools();
  ASSERT_FALSE(g_calls.empty());
  // Only the first call is checked; registrations may follow it.
  EXPECT_EQ(g_calls.front(), "unregister Corvane");
}

TEST(ToolRegistration, TheProfileReaderTakesOddText) {
  struct Case {
    std::string text;
    // An empty key with a named section checks only that the section exists.
    std::string section, key, value;  // "" section: nothing of it is kept
  } cases[] = {
      {"[A]\nk=v", "a", "k", "v"},
      {"k=v\n[A]\n", "", "", ""},
      {"[A\nk=v\n", "", "", ""},
      {"[ A ]\n  K  =  spaced value  \n", "a", "k", "spaced value"},
      {"[A]\n=novalue\nk\nk=1=2\n", "a", "k", "1=2"},
      {std::string("[A]\nk=") + std::string(5000, 'x'), "a", "k", std::string(299, 'x')},
      {std::string("[A]\n\0k=v\n", 10), "a", "", ""},
  };
  // A line without "=" is skipped and the first "=" splits, so "k=1=2" gives "1=2"; a value of
  // 5000 characters is cut to 299.
  for (const Case &c : cases) {
    cv::ProfileSections p = cv::ParseProfileText(c.text);
    if (c.section.empty()) {
      EXPECT_TRUE(p.empty() || p.begin()->second.empty()) << c.text.substr(0, 40);
      continue;
    }
    // This must precede the lookup below, since operator[] would create a missing section.
    ASSERT_EQ(p.count(c.section), 1u) << c.text.substr(0, 40);
    if (c.key.empty()) continue;
    EXPECT_EQ(p[c.section][c.key], c.value) << c.text.substr(0, 40);
  }
}

}  // namespace
