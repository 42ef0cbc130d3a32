// Group By as a user types it: two texts fall in one group exactly when `=` calls them
// equal (trailing blanks, accents and letter case as comparisons see them, long texts whole),
// and a wide text column groups together with other keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace group_key_launcher_test {

struct Pair {
  std::string a, b;
};

// The lines "PAIR EQUAL GROUPS TOTAL" the run printed, one for each pair: two values make one
// group exactly when `=` said T of them, and the groups of a pair hold all its rows (TOTAL is
// what they add up to).
void ExpectGroupsAsEqualSays(const apptest::ProcessResult &r, const std::vector<Pair> &pairs, int total,
                             const char *quote) {
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream out(r.out);
  std::string line;
  std::size_t seen = 0;
  while (std::getline(out, line)) {
    std::istringstream fields(line);
    std::size_t pair = 0;
    std::string equal;
    int groups = 0, sum = 0;
    ASSERT_TRUE(fields >> pair >> equal >> groups >> sum) << line;
    ASSERT_LT(pair, pairs.size());
    SCOPED_TRACE("pair " + std::to_string(pair) + ": " + quote + pairs[pair].a + quote + " and " + quote +
                 pairs[pair].b + quote);
    EXPECT_EQ(groups, equal == "T" ? 1 : 2);
    EXPECT_EQ(sum, total);  // no row lost or counted twice
    ++seen;
  }
  EXPECT_EQ(seen, pairs.size()) << r.out;
}

TEST(GroupKeyLauncher, TextsGroupTogetherExactlyWhenEqualSaysSo) {
  const std::string folder = cvtest::FreshFolder("group_key_launcher");
  const std::string longText(240, 'x');
  const std::vector<Pair> pairs = {
      {"Rio Grande ", "Rio Grande"},                 // a trailing blank
      {"R\xC3\xADo Grande", "Rio Grande"},           // an accent
      {"RIO GRANDE", "rio grande"},                  // letter case
      {"Stra\xC3\x9F" "e", "STRASSE"},               // no letter folds into two
      {longText + "a", longText + "b"},              // apart past the old key width of one item
      {longText + "same", longText + "same"},
      {"", " "},
  };
  // One table: each pair's two texts under its number, grouped by number and text (a
  // Char(254) key with another key), then per pair what `=` says and how many groups it made.
  std::string input = "Create Table t (pair Integer, name Char(254), v Integer) File \"" + folder + "/t.tab\"\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    input += "Insert Into t (pair, name, v) Values (" + std::to_string(i) + ", \"" + pairs[i].a + "\", 1)\n";
    input += "Insert Into t (pair, name, v) Values (" + std::to_string(i) + ", \"" + pairs[i].b + "\", 2)\n";
  }
  input += "Select pair, name, Count(*), Sum(v) From t Group By pair, name Into g\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string n = std::to_string(i);
    input += "Select Count(*), Sum(col4) From g Where pair = " + n + " Into c" + n + "\n";
    input += "Fetch First From c" + n + "\n";
    input += "Print \"" + n + " \" + Str$((\"" + pairs[i].a + "\" = \"" + pairs[i].b + "\")) + \" \" + Str$(c" + n +
             ".col1) + \" \" + Str$(c" + n + ".col2)\n";
  }
  input += "Rollback Table t\n";
  ExpectGroupsAsEqualSays(apptest::RunLauncher("", input, "", folder), pairs, 3, "\"");
}

// Floats: computed values that `=` takes for the number they stand for group with it, and
// numbers `=` tells apart stay apart.
TEST(GroupKeyLauncher, FloatsGroupTogetherWhenEqualSaysSo) {
  const std::string folder = cvtest::FreshFolder("group_key_float_launcher");
  const std::vector<Pair> pairs = {
      {"0.1 + 0.2", "0.3"},
      {"1 / 3 * 3", "1"},
      {"0.3", "0.3000000000001"},
      {"-0.5 * 0", "0"},
      {"1e300 * 10", "1e301"},
      {"2", "2.000000000000001"},
  };
  std::string input = "Create Table f (pair Integer, x Float) File \"" + folder + "/f.tab\"\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    input += "Insert Into f (pair, x) Values (" + std::to_string(i) + ", " + pairs[i].a + ")\n";
    input += "Insert Into f (pair, x) Values (" + std::to_string(i) + ", " + pairs[i].b + ")\n";
  }
  input += "Select pair, x, Count(*) From f Group By pair, x Into g\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string n = std::to_string(i);
    input += "Select Count(*), Sum(col3) From g Where pair = " + n + " Into c" + n + "\n";
    input += "Fetch First From c" + n + "\n";
    input += "Print \"" + n + " \" + Str$((" + pairs[i].a + ") = (" + pairs[i].b + ")) + \" \" + Str$(c" + n +
             ".col1) + \" \" + Str$(c" + n + ".col2)\n";
  }
  input += "Rollback Table f\n";
  ExpectGroupsAsEqualSays(apptest::RunLauncher("", input, "", folder), pairs, 2, "");
}

// Five keys as wide as keys come, the Char(254) columns among them: every distinct row its
// group, and the groups ordered by wide keys too.
TEST(GroupKeyLauncher, WideKeysTogetherKeepTheirGroups) {
  const std::string folder = cvtest::FreshFolder("group_key_wide_launcher");
  std::string input = "Create Table w (a Char(254), b Char(254), c Char(254), d Char(254), e Integer) File \"" +
                      folder + "/w.tab\"\n";
  const std::string wide(250, 'q');
  // Rows differing only in their last key, only in their first, or not at all.
  const char *rows[][5] = {{"1", "x", "y", "z", "1"}, {"1", "x", "y", "z", "2"}, {"2", "x", "y", "z", "1"},
                           {"1", "x", "y", "z", "1"}, {"1", "x", "y", "zz", "1"}};
  for (const auto &row : rows)
    input += "Insert Into w (a, b, c, d, e) Values (\"" + wide + row[0] + "\", \"" + wide + row[1] + "\", \"" +
             wide + row[2] + "\", \"" + wide + row[3] + "\", " + row[4] + ")\n";
  input += "Select a, b, c, d, e, Count(*) From w Group By a, b, c, d, e Order By d, a, e Desc Into g\n"
           "Print TableInfo(g, 8)\n"
           "Fetch First From g\n";
  for (int i = 0; i < 4; ++i)
    input += std::string(i ? "Fetch Next From g\n" : "") +
             "Print Right$(g.d, 2) + \" \" + Right$(g.a, 1) + \" \" + Str$(g.e) + \" \" + Str$(g.col6)\n";
  input += "Rollback Table w\n";
  const auto r = apptest::RunLauncher("", input, "", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "4\nqz 1 2 1\nqz 1 1 2\nqz 2 1 1\nzz 1 1 1\n");
}

}  // namespace group_key_launcher_test
}  // namespace
